// The window of FnStage offscreen: dialog 102 while its worker runs (controls, the hidden Cancel,
// the progress bar following the worker's reports, close and Esc ignored), the About entry of the
// system menu and the About box 100 (screenshots under build/screenshots/).
#include "prestage/fnstage/fnstagedlg.h"

#include "platform/ui/app.h"
#include "platform/ui/uitest.h"
#include "prestage/launcher/launcher.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The test's worker: once the dialog has published its window (reports before are not shown)
// it reports 10 and 30, then runs until the test lets it end.
std::atomic<int> release_worker{0};
std::atomic<int> reported{0};
int waitingWorker() {
    while (ui::ProgressFrame::published() == nullptr && release_worker.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int percent : {10, 30}) {
        FnStageSetProgress(percent);
        reported = percent;
    }
    while (release_worker.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 4;
}

class FnStageWindow : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        release_worker = 0;
        reported = 0;
    }
    uitest::Driver driver;
};

TEST_F(FnStageWindow, ProgressDialogFollowsTheWorkerAndEndsWithItsCode) {
    fnstage::CFnStageDlg dialog(waitingWorker);
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting - Pre Processor");
        ASSERT_NE(w.host(), nullptr);
        for (const std::string& f :
             uitest::checkControls(*w.host(), {{1000, "ANALYZING PARTS . . ."}, {1001, {}}}))
            ADD_FAILURE() << "dialog 102: " << f;
        ui::Control cancel = w.item(ui::kIdCancel);
        ASSERT_TRUE(cancel.valid());
        EXPECT_FALSE(cancel.visible());
        EXPECT_EQ(cancel.text(), "Cancel");
        // The worker's reports reach the bar through the dialog's thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (dialog.progress() != 30 && std::chrono::steady_clock::now() < until)
            ui::pumpMessages();
        EXPECT_EQ(w.item(1001).pos(), 30);
        w.screenshot("fnstage-pre-processor");
        // Neither Esc nor the close box ends the dialog while the worker runs.
        w.pressKey(ui::kKeyEscape);
        w.window()->close();
        EXPECT_TRUE(w.visible());
        EXPECT_EQ(dialog.exitCode(), ui::kWorkerRunning);
        release_worker = 1;
    });
    EXPECT_EQ(dialog.doModal(), 4);
    EXPECT_EQ(dialog.exitCode(), 4);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(FnStageWindow, SystemMenuOpensTheAboutBox) {
    fnstage::CFnStageDlg dialog(waitingWorker);
    dialog.setEndWithWorker(true);
    driver.then([&](uitest::Opened& w) {
        const std::vector<ui::MenuItem>& entries = dialog.systemMenuItems();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries[0].separator);
        EXPECT_EQ(entries[1].id, fnstage::kIdmAboutBox);
        EXPECT_EQ(entries[1].text, "&About FnStage...");
        (void)w;
        dialog.dispatchCommand(fnstage::kIdmAboutBox);
        release_worker = 1;
    });
    driver.then([](uitest::Opened& about) {
        EXPECT_EQ(about.caption(), "About FnStage");
        ASSERT_NE(about.host(), nullptr);
        for (const std::string& f : uitest::checkControls(*about.host(), {{ui::kIdOk, "OK"}}))
            ADD_FAILURE() << "dialog 100: " << f;
        for (const std::string& f : uitest::checkLabels(about.window(), {"FnStage", "Version 1.0"}))
            ADD_FAILURE() << "dialog 100: " << f;
        about.screenshot("fnstage-about");
        about.click(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(), 4);
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
