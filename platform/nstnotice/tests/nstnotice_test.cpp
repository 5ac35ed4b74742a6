// Tests of message display: what each wrapper hands to the sink, the message file, scripted and
// closing answers, the console sink's run log and the strict-answers exit of a child program.
#include "platform/nstnotice/nstnotice.h"
#include "platform/log/log.h"

#include "platform/nstsettings/nstsettings.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "testsupport/scopedenv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using notice::Buttons;
using notice::Icon;
using notice::Kind;
using testsupport::Installation;
using testsupport::RecordingSink;
using testsupport::ScopedEnv;

namespace {

// No sink installed: the console sink answers, as in a console program.
class ConsoleSink {
  public:
    // setSink hands back the sink it replaces. It is kept here so that the destructor can put it
    // back and the next test does not inherit the console sink.
    ConsoleSink() : previous_(notice::setSink(nullptr)) {}
    ~ConsoleSink() { notice::setSink(previous_); }

  private:
    notice::Sink* previous_;
};

// The name is joined on as it stands, so the folder value must already end in its separator.
std::string msgFile(const Installation& inst, const char* name) {
    return inst.folder("FMS_BIN") + name;
}

} // namespace

// Each wrapper is called once and the recorded messages are then compared, field by field, with a
// table in the same order.
TEST(Wrappers, EachReachesTheSinkWithItsKindNumbersTextAndName) {
    Installation inst;
    // In the file this is a backslash followed by the letter n, which the lookup turns into a line
    // break. "967" and two blanks fill columns 0 to 4, so the text starts at column 5 with the S.
    inst.writeFile(msgFile(inst, "NSTERROR.MSG"), "967  Section too long\\nfor the zone\n");
    RecordingSink sink;

    disp_error("Cannot open C:\\A.DAT");
    wfcermsg("Fail to open file for reading", "C:\\KTV9R\\FMS\\DATA\\NSTPARTS.DAT");
    EXPECT_EQ(NsDispErrorSub(9008, -2, 0), -2);
    EXPECT_EQ(NsFMSError(-1, "Can not get message for ESC key input"), -1);
    EXPECT_EQ(NsFMSError(967, "PART1"), 967);
    // An answer has to be queued before the question is asked, because show returns it at once.
    // Without it the recording sink would report a failure for the question.
    sink.script(notice::kIdYes);
    EXPECT_EQ(NstAskYesNo("Save the job?", "Nesting", 12), notice::kIdYes);
    sink.script(notice::kIdRetry);
    EXPECT_EQ(notice::messageBox("Disk full", "Saving", Buttons::RetryCancel, Icon::Warning),
              notice::kIdRetry);

    struct Expected {
        Kind kind;
        int number, value1, value2;
        const char* text;
        const char* name;
        const char* caption;
        Buttons buttons;
        Icon icon;
        int answer;
    };
    // The rows follow the order of the calls above and are matched by index, so a call added or
    // moved there needs the same change here.
    const Expected expected[] = {
        {Kind::Text, -1, 0, 0, "Cannot open C:\\A.DAT", "", "", Buttons::Ok, Icon::Error, 1},
        {Kind::TextWithName, -1, 0, 0,
         "Fail to open file for reading\nC:\\KTV9R\\FMS\\DATA\\NSTPARTS.DAT",
         "C:\\KTV9R\\FMS\\DATA\\NSTPARTS.DAT", "", Buttons::Ok, Icon::Error, 1},
        {Kind::LibraryError, 9008, -2, 0, "Data library error 9008 (-2, 0)", "", "", Buttons::Ok,
         Icon::Error, 1},
        {Kind::Numbered, -1, 0, 0, "Can not get message for ESC key input",
         "Can not get message for ESC key input", "", Buttons::Ok, Icon::Error, 1},
        {Kind::Numbered, 967, 0, 0, "Section too long\nfor the zone\nPART1", "PART1", "",
         Buttons::Ok, Icon::Error, 1},
        {Kind::Question, 12, 0, 0, "Save the job?", "", "Nesting", Buttons::YesNo, Icon::Question,
         notice::kIdYes},
        {Kind::Box, -1, 0, 0, "Disk full", "", "Saving", Buttons::RetryCancel, Icon::Warning,
         notice::kIdRetry},
    };
    // This has to stop the test rather than just record a failure: the loop indexes the records by
    // the table's length and would read past the end of a shorter list.
    ASSERT_EQ(sink.records().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const notice::Message& m = sink.records()[i].message;
        const Expected& e = expected[i];
        // Adds the row's text to a failure message, since the checks below look the same for every
        // row.
        SCOPED_TRACE(e.text);
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.number, e.number);
        EXPECT_EQ(m.value1, e.value1);
        EXPECT_EQ(m.value2, e.value2);
        EXPECT_EQ(m.text, e.text);
        EXPECT_EQ(m.name, e.name);
        EXPECT_EQ(m.caption, e.caption);
        EXPECT_EQ(m.buttons, e.buttons);
        EXPECT_EQ(m.icon, e.icon);
        // The plain messages expect 1, which is kIdOk; the two questions expect the answers queued
        // for them.
        EXPECT_EQ(sink.records()[i].answer, e.answer);
    }
    // Both queued answers must have been used up by the question and the box. One left over would
    // mean that a call never asked.
    EXPECT_EQ(sink.unusedAnswers(), 0u);
}

TEST(Wrappers, NullTextsShowEmpty) {
    Installation inst;
    RecordingSink sink;
    disp_error(nullptr);
    wfcermsg(nullptr, nullptr);
    // A null counts as an empty text. wfcermsg still puts its line break between text and name, so
    // two nulls leave just that break.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"", "\n"}));
}

TEST(MessageFile, Lookup) {
    Installation inst;
    const std::string file = "123  First\\\n"
                             "Second\n"
                             "5    Windows line\r\n"
                             "6    a\\nb\\\\c\\d C:\\KTV9R\r\n"
                             "10   a\\\n"
                             "11   b\n"
                             "13\tTabbed\n"
                             "14      indented\n"
                             "15   one\n"
                             "15   two\n"
                             "1    first\n"
                             "16   ends with doubled\\\\\n"
                             "more\n"
                             "not a message\n"
                             "  17 led by blanks\n"
                             "123456 six digits\n"
                             "+18  signed\n"
                             "19\n"
                             "99   at the end\\";
    inst.writeFile("C:\\M\\TEST.MSG", file);
    struct Case {
        int number;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {123, 123, "FirstSecond"},
        {5, 5, "Windows line"},
        {6, 6, "a\nb\\c\\d C:\\KTV9R"},
        {10, 10, "a11   b"}, // the whole next line continues the text
        {11, 11, "b"},
        {13, 13, "bbed"},        // column 5, whatever stands before it
        {14, 14, "   indented"}, // the text begins at column 5
        {15, 15, "one"},         // the first line wins
        {1, 1, "first"},
        {16, 16, "ends with doubledmore"},
        {17, 17, "led by blanks"},
        {123456, 123456, "6 six digits"},
        {18, 18, "signed"},     // the number is read as the run-time reads a decimal integer
        {19, 19, ""},           // a line of the number alone
        {99, 99, "at the end"}, // the file ends after a continued line
        {42, -1, ""},
        {0, -1, ""},
        {-5, -1, ""},
    };
    for (const Case& c : cases) {
        // A value that no line of the file holds, so that a lookup which finds nothing can be seen
        // to leave the caller's text alone.
        std::string text = "unchanged";
        EXPECT_EQ(notice::lookupMessage("C:\\M\\TEST.MSG", c.number, text), c.result) << c.number;
        // A positive result means found and the text is compared; for -1 the starting value must
        // still be there.
        EXPECT_EQ(text, c.result > 0 ? c.text : "unchanged") << c.number;
    }
    std::string text;
    EXPECT_EQ(notice::lookupMessage("C:\\M\\MISSING.MSG", 5, text), -1);
    EXPECT_EQ(notice::lookupMessage("C:\\M\\test.msg", 5, text), 5); // found without case
}

TEST(MessageFile, NumberedMessagesFromBothFiles) {
    Installation inst;
    // The continued line ends in a backslash before CR and LF, so the line end must be taken off
    // before the backslash can be seen as the last character. The blank that opens the next line
    // is kept and separates "data" from "is".
    inst.writeFile(msgFile(inst, "NSTERROR.MSG"), "1    Too many patterns\r\n"
                                                  "911  Zone data\\\r\n"
                                                  " is missing\r\n");
    // Number 911 stands in both files with different texts, which shows that NSTERROR.MSG is asked
    // first. Number 2001 is only here, so it is found after the first file has failed.
    inst.writeFile(msgFile(inst, "WFDERROR.MSG"), "911  not this one\n"
                                                  "2001 From the second file\n");
    RecordingSink sink;
    NsFMSError(1);
    // An empty name adds no line of its own, unlike "NAME" in the next call.
    NsFMSError(911, "");
    NsFMSError(2001, "NAME");
    // A number in neither file still produces a message that says so, with the name below it, so
    // the caller's error is not lost.
    NsFMSError(42, "PART7");
    NsFMSError(43);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Too many patterns", "Zone data is missing",
                                        "From the second file\nNAME", "Message 42 not found\nPART7",
                                        "Message 43 not found"}));
}

TEST(Answers, ScriptedByNumberOrTextElseTheSinkFails) {
    Installation inst;
    // The key is the message number, so the text of the question asked with 894 needs no entry.
    // The lower-case value shows that answers are read without regard to case.
    inst.answer("894", "yes");
    // The key holds a real line break, which the settings file has to store as an escape; written
    // raw, it would split the entry into two lines.
    inst.answer("Overwrite?\nC:\\A.DAT", "No");
    // A value may also be the number of the answer: 6 is kIdYes.
    inst.answer("Numeric", "6");
    inst.answer("Both layers", "No");
    // The two layers disagree on purpose. Yes is expected below, which can only come from the
    // per-user layer.
    inst.setUser("Answers", "Both layers", "Yes");
    // Neither a known word nor a number, so the entry must count as no answer at all.
    inst.answer("Nonsense", "Maybe");
    RecordingSink sink;

    EXPECT_EQ(NstAskYesNo("Stop with ESC?", nullptr, 894), notice::kIdYes);
    EXPECT_EQ(NstAskYesNo("Overwrite?\nC:\\A.DAT"), notice::kIdNo);
    EXPECT_EQ(NstAskYesNo("Numeric"), notice::kIdYes);
    EXPECT_EQ(NstAskYesNo("Both layers"), notice::kIdYes);
    int answer = 0;
    // scriptedAnswer is called directly here, because asking through the recording sink would fail
    // the test for want of an answer. The number stays at its default of -1, so the text is the
    // key.
    notice::Message m;
    m.text = "Nonsense";
    EXPECT_FALSE(notice::scriptedAnswer(m, answer));
    m.text = "Overwrite?";
    EXPECT_FALSE(notice::scriptedAnswer(m, answer)); // the exact text only

    // A question nobody scripted fails the test and takes the closing answer.
    int got = 0;
    // The recording sink reports the unscripted question as a test failure. The macro catches that
    // failure and requires its message to contain the question. It is the nonfatal form, so the
    // statement can assign to a local variable.
    EXPECT_NONFATAL_FAILURE(got = NstAskYesNo("Unexpected question?"), "Unexpected question?");
    EXPECT_EQ(got, notice::kIdNo);
    EXPECT_NONFATAL_FAILURE(
        got = notice::messageBox("Retry it?", "", Buttons::AbortRetryIgnore, Icon::None),
        "Retry it?");
    // This set of buttons has neither Cancel, No nor OK, so closing it counts as Abort.
    EXPECT_EQ(got, notice::kIdAbort);
}

TEST(Answers, ClosingAnswers) {
    struct Case {
        Buttons buttons;
        int answer;
    };
    const Case cases[] = {
        {Buttons::Ok, notice::kIdOk},
        {Buttons::OkCancel, notice::kIdCancel},
        {Buttons::YesNo, notice::kIdNo},
        {Buttons::YesNoCancel, notice::kIdCancel},
        {Buttons::RetryCancel, notice::kIdCancel},
        {Buttons::AbortRetryIgnore, notice::kIdAbort},
    };
    // The cast is needed because a scoped enumeration has no stream output; a failing row shows
    // its position in the enumeration.
    for (const Case& c : cases)
        EXPECT_EQ(notice::closingAnswer(c.buttons), c.answer) << static_cast<int>(c.buttons);
}

TEST(ConsoleSink, StandardErrorRunLogAndAnswers) {
    Installation inst;
    // Strict answers must be off here. With them on, the unscripted "Really?" below would end the
    // whole test program with 87 instead of taking the closing answer.
    ScopedEnv strict("NST_STRICT_ANSWERS", nullptr);
    ConsoleSink console;
    inst.answer("Keep going?", "Yes");

    // Capturing has to begin before the first message and end after the last, since the text is
    // compared as a whole.
    testing::internal::CaptureStderr();
    disp_error("Two\nlines");
    EXPECT_EQ(NstAskYesNo("Keep going?"), notice::kIdYes);
    EXPECT_EQ(notice::messageBox("Really?", "", Buttons::YesNoCancel, Icon::Question),
              notice::kIdCancel);
    std::string err = testing::internal::GetCapturedStderr();
    // Each question is followed by a line with its answer and where that came from: the settings
    // or the closing rule.
    EXPECT_EQ(err, "Two\nlines\n"
                   "Keep going?\nanswer: Yes (scripted)\n"
                   "Really?\nanswer: Cancel (closing)\n");

    std::string log = inst.readFile(inst.folder("FMS_TEMP") + "run.log");
    // Date, time and program name open each entry. The name is that of this test program, so
    // renaming the program means changing it here too.
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d nstnotice_tests )";
    // Five entries on six lines: the second line of "Two\nlines" carries a tab in place of a
    // stamp. The whole log has to match, so an extra or missing entry fails.
    std::regex expected(stamp + R"(Two\n\tlines\n)" + stamp + R"(Keep going\?\n)" + stamp +
                        R"(answer: Yes \(scripted\)\n)" + stamp + R"(Really\?\n)" + stamp +
                        R"(answer: Cancel \(closing\)\n)");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST(ConsoleSink, RunLogNeedsTheTempFolder) {
    Installation inst;
    // Without this entry the log has no folder, and appendRunLog must report that by returning
    // false.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_TEMP");
    EXPECT_FALSE(notice::appendRunLog("nowhere to go"));
}

TEST(Installation, RequireInstallationShowsWhyNot) {
    RecordingSink sink;
    // No Installation object is made in this test, as the point is what happens when nothing says
    // where the installation lies.
    ScopedEnv install("NST_INSTALL", nullptr);
    EXPECT_FALSE(notice::requireInstallation());
    // Stops the test when nothing was recorded, because the next line reads the first record.
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_NE(sink.records()[0].message.text.find("NST_INSTALL"), std::string::npos);
    nstsettings::closeInstallation();
}

TEST(Installation, PlatformWarningsReachTheRunLogOnceOpened) {
    Installation inst;
    // Opening the installation comes before the warning, as only then does the run log receive
    // platform warnings.
    ASSERT_TRUE(notice::requireInstallation());
    nstlog::warn("two names for one file");
    // Replaces the log's sink with an empty one while inst still exists.
    nstlog::setSink({});
    std::string log = inst.readFile(inst.folder("FMS_TEMP") + "run.log");
    EXPECT_NE(log.find("warning: two names for one file"), std::string::npos) << log;
}

// ---- a console program asking a question ----

namespace {

// Runs nst_notice_ask as a child with the environment of the given installation, so it reads the
// same answers and writes to the same run log. Strict answers are on unless the caller turns them
// off.
testsupport::RunResult ask(const Installation& inst, const std::string& question,
                           bool strict = true) {
    testsupport::RunOptions options;
    options.args = {question};
    options.env = inst.environment();
    options.strictAnswers = strict;
    return testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/nst_notice_ask", options);
}

} // namespace

TEST(ConsoleProgram, ScriptedUnscriptedAndStrict) {
    Installation inst;
    inst.answer("Scripted?", "Yes");

    testsupport::RunResult r = ask(inst, "Scripted?");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    // The child's exit code is the answer itself, 6 for Yes.
    EXPECT_EQ(r.exitCode, notice::kIdYes) << r.err;

    r = ask(inst, "Nobody answers?");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, notice::kUnscriptedQuestionExit) << r.err;
    EXPECT_NE(r.err.find("unscripted question"), std::string::npos) << r.err;

    // The same question as before, now without strict answers: the child takes the closing answer
    // and exits with 7 instead of 87.
    r = ask(inst, "Nobody answers?", false);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, notice::kIdNo) << r.err;

    // All three children appended to this one log, so it is read after the last has ended. The
    // program name in each search text tells their entries from those of the test program.
    std::string log = inst.readFile(inst.folder("FMS_TEMP") + "run.log");
    EXPECT_NE(log.find(" nst_notice_ask answer: Yes (scripted)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" nst_notice_ask unscripted question, the program ends with 87\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" nst_notice_ask answer: No (closing)\n"), std::string::npos) << log;

    testsupport::RunOptions options;
    options.args = {"Anything?"};
    // Names a folder that is not there. The child then returns -1 before it looks at its
    // arguments, so the question is never asked.
    options.env = {{"NST_INSTALL", inst.root() + "/none"}};
    r = testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/nst_notice_ask", options);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}
