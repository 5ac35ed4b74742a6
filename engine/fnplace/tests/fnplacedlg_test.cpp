// The windows of FnPlace offscreen: the progress dialog 102 while its worker runs and the
// part-too-big question 129 with both answers; every control is there, visible, inside its
// dialog and carries its label (screenshots under build/screenshots/).
#include "engine/fnplace/fnplacedlg.h"

#include "platform/ui/uitest.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The labels without an id: each text must be shown by a visible label inside the window.
std::vector<std::string> checkLabels(QWidget* window, const std::vector<std::string>& texts) {
    std::vector<std::string> failures;
    for (const std::string& text : texts) {
        bool found = false;
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->text().toStdString() != text)
                continue;
            found = true;
            if (!l->isVisible())
                failures.push_back("label \"" + text + "\" is not visible");
            if (l->width() <= 0 || l->height() <= 0 || !window->rect().contains(l->geometry()))
                failures.push_back("label \"" + text + "\" does not lie inside the window");
        }
        if (!found)
            failures.push_back("no label \"" + text + "\"");
    }
    return failures;
}

// The worker of the progress dialog's test: runs until the test lets it end.
std::atomic<int> release_worker{0};
int waitingWorker() {
    while (release_worker.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 5;
}

class FnPlaceWindows : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }
    uitest::Driver driver;
};

TEST_F(FnPlaceWindows, ProgressDialogShowsItsControlsWhileTheWorkerRuns) {
    release_worker = 0;
    fnplace::CFnPlaceDlg dialog(waitingWorker);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting - Pattern Generation");
        ASSERT_NE(w.host(), nullptr);
        for (const std::string& f : uitest::checkControls(*w.host(), {{1000, "message"}}))
            ADD_FAILURE() << "dialog 102: " << f;
        for (const std::string& f : checkLabels(w.window(), {"Pattern generation in progress ..."}))
            ADD_FAILURE() << "dialog 102: " << f;
        // Cancel (button 2) exists but is hidden, and neither Esc nor the close box ends the
        // dialog while the worker runs.
        ui::Control cancel = w.item(ui::kIdCancel);
        ASSERT_TRUE(cancel.valid());
        EXPECT_FALSE(cancel.visible());
        EXPECT_EQ(cancel.text(), "Cancel");
        w.screenshot("fnplace-pattern-generation");
        w.pressKey(ui::kKeyEscape);
        w.window()->close(); // the close box: a close event the dialog may refuse
        EXPECT_TRUE(w.visible());
        EXPECT_EQ(dialog.exitCode(), fnplace::kRunning);
        release_worker = 1;
    });
    // The next tick of the one-second timer sees the worker's end and closes the dialog.
    EXPECT_EQ(dialog.doModal(), 5);
    EXPECT_EQ(dialog.exitCode(), 5);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(FnPlaceWindows, WithoutADisplayTheDialogEndsWithItsWorker) {
    // With a poll of a minute, only the worker's own word can end the dialog in time.
    release_worker = 0;
    fnplace::CFnPlaceDlg dialog(waitingWorker);
    dialog.setEndWithWorker(true);
    dialog.setPollInterval(60000);
    driver.then([](uitest::Opened&) { release_worker = 1; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.doModal(), 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(dialog.exitCode(), 5);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(FnPlaceWindows, PartTooBigQuestionShowsThePartAndBothAnswers) {
    struct Case {
        const char* what;
        int press; // a button id, or 0 for the Esc key
        int answer;
    };
    for (const Case c : {Case{"Skip This Part", ui::kIdOk, 1},
                         Case{"Quit Nesting", ui::kIdCancel, 0}, Case{"Esc", 0, 0}}) {
        SCOPED_TRACE(c.what);
        fnplace::CPartTooBigDlg dialog("C:\\PARTS\\BRACKET-12");
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Nesting - Part is Too Big");
            ASSERT_NE(w.host(), nullptr);
            for (const std::string& f :
                 uitest::checkControls(*w.host(), {{1001, "Part :"},
                                                   {1002, "C:\\PARTS\\BRACKET-12"},
                                                   {ui::kIdOk, "&Skip This Part"},
                                                   {ui::kIdCancel, "&Quit Nesting"}}))
                ADD_FAILURE() << "dialog 129: " << f;
            for (const std::string& f : checkLabels(
                     w.window(), {"This part is too big for any of selected blank sheets."}))
                ADD_FAILURE() << "dialog 129: " << f;
            if (c.press == ui::kIdOk)
                w.screenshot("fnplace-part-too-big");
            if (c.press != 0)
                w.click(c.press);
            else
                w.pressKey(ui::kKeyEscape);
        });
        dialog.doModal();
        EXPECT_EQ(dialog.answer(), c.answer);
        EXPECT_EQ(driver.pending(), 0u);
    }
}

} // namespace
