// Tests of the start-up of window programs (numeric locale under a comma-decimal locale, the
// offscreen platform and its console answers, a missing installation, single instance) and of the
// message-box sink that window programs use on a display.
#include "platform/ui/app.h"
#include "platform/ui/uitest.h"

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using testsupport::Installation;
using testsupport::RunOptions;
using testsupport::RunResult;

const std::string kProbe = std::string(NST_TEST_BIN_DIR) + "/nst_ui_probe";

// The probe as a child without a display, so the start-up chooses the platform itself.
RunResult runProbe(const Installation& inst, std::vector<std::string> args,
                   std::map<std::string, std::string> env = {}, bool strict = true) {
    RunOptions o;
    o.args = std::move(args);
    o.env = inst.environment();
    for (auto& [k, v] : env)
        o.env[k] = v;
    o.env["DISPLAY"] = "";
    o.env["WAYLAND_DISPLAY"] = "";
    o.env["QT_QPA_PLATFORM"] = "";
    o.env["LSAN_OPTIONS"] =
        "suppressions=" + std::string(NST_SOURCE_DIR) + "/testsupport/lsan.supp";
    o.strictAnswers = strict;
    o.timeoutSeconds = 60;
    return testsupport::runProgram(kProbe, o);
}

TEST(StartUp, NumbersStayInTheCLocaleUnderACommaDecimalLocale) {
    Installation inst;
    RunResult r = runProbe(inst, {"locale"}, {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The character locale shows that the comma-decimal locale was in effect.
    EXPECT_EQ(r.out, "2.500 1.25 de_DE.UTF-8\n");
}

TEST(StartUp, WithoutADisplayTheProgramRunsOffscreen) {
    Installation inst;
    RunResult r = runProbe(inst, {"platform"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.out, "offscreen 0\n");
}

TEST(StartUp, WithoutADisplayQuestionsAreAnsweredAsConsoleProgramsDo) {
    Installation inst;
    // Nobody scripted it: the closing answer, and the question and answer in the run log.
    RunResult r = runProbe(inst, {"ask"}, {}, false);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.out, "No\n");
    EXPECT_NE(r.err.find("Overwrite the stock list?"), std::string::npos) << r.err;
    std::string log = inst.readFile(inst.folder("FMS_TEMP") + "run.log");
    EXPECT_NE(log.find("Overwrite the stock list?"), std::string::npos) << log;
    EXPECT_NE(log.find("answer: No (closing)"), std::string::npos) << log;

    // Scripted in "Answers" by its text.
    inst.answer("Overwrite the stock list?", "Yes");
    r = runProbe(inst, {"ask"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.out, "Yes\n");
}

TEST(StartUp, UnscriptedQuestionUnderStrictAnswersEndsTheProgram) {
    Installation inst;
    RunResult r = runProbe(inst, {"ask"});
    EXPECT_EQ(r.exitCode, notice::kUnscriptedQuestionExit) << r.err;
}

TEST(StartUp, MissingInstallationIsOneMessageAndMinusOne) {
    Installation inst;
    RunResult r = runProbe(inst, {"locale"}, {{"NST_INSTALL", "/nonexistent/velmor"}});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
}

TEST(StartUp, SecondStartActivatesTheFirst) {
    Installation inst;
    testsupport::TempFolder tmp;
    std::string mark = tmp.path() + "/holding";
    auto first = std::async(std::launch::async, [&] {
        return runProbe(inst, {"instance"}, {{"NST_PROBE_MARK", mark}});
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(mark)) << "the first instance never held the lock";

    RunResult second = runProbe(inst, {"instance"});
    EXPECT_EQ(second.exitCode, 3) << second.out << second.err;
    EXPECT_EQ(second.out, "activated the other\n");

    RunResult r = first.get();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "holding\nactivated\n");
}

// The sink window programs install on a display: a real box, its caption, buttons and answer.
TEST(MessageBoxSink, ShowsTheBoxAndReturnsTheButtonPressed) {
    uitest::ensureApplication();
    ui::MessageBoxSink sink;
    notice::Sink* previous = notice::setSink(&sink);
    ui::setMessageCaption("Nesting");

    uitest::Driver driver;
    std::string caption, text;
    driver.then([&](uitest::Opened& w) {
        caption = w.caption();
        text = w.text();
        w.screenshot("message-box");
        w.press(notice::kIdNo);
    });
    int answer = ui::messageBox("Reset Nested Quantities to ZERO ? ", notice::Buttons::YesNo,
                                notice::Icon::Question);
    EXPECT_EQ(answer, notice::kIdNo);
    EXPECT_EQ(caption, "Nesting");
    EXPECT_EQ(text, "Reset Nested Quantities to ZERO ? ");

    // A library's message with its own caption; closing the box gives the closing answer.
    driver.then([&](uitest::Opened& w) {
        caption = w.caption();
        w.close();
    });
    answer = ui::messageBox("Are you sure?", "Confirm Cancel", notice::Buttons::YesNoCancel,
                            notice::Icon::Question);
    EXPECT_EQ(answer, notice::kIdCancel);
    EXPECT_EQ(caption, "Confirm Cancel");

    // Messages of the data library reach the same box.
    driver.answer(notice::kIdOk);
    disp_error("NstStockPick - fail to read NST.PR");
    ASSERT_EQ(driver.boxTexts().size(), 1u);
    EXPECT_EQ(driver.boxTexts()[0], "NstStockPick - fail to read NST.PR");

    notice::setSink(previous);
    ui::setMessageCaption("");
}

// Tests record the window program's own boxes like every other message.
TEST(MessageBoxHelper, GoesThroughTheNoticeSink) {
    testsupport::RecordingSink sink;
    ui::setMessageCaption("Nesting");
    sink.script(notice::kIdYes);
    EXPECT_EQ(ui::messageBox("Continue?", notice::Buttons::YesNo, notice::Icon::Question),
              notice::kIdYes);
    ASSERT_EQ(sink.records().size(), 1u);
    const notice::Message& m = sink.records()[0].message;
    EXPECT_EQ(m.kind, notice::Kind::Box);
    EXPECT_EQ(m.caption, "Nesting");
    EXPECT_EQ(m.buttons, notice::Buttons::YesNo);
    EXPECT_EQ(m.icon, notice::Icon::Question);
    ui::setMessageCaption("");
}

} // namespace
