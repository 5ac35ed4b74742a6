// The data manager's windows offscreen: the main dialog 102 in both modes with its menus, context
// menu and status bar, the schedule choice 140, the find dialog 131 and the About box 100; every
// control is there, visible, inside its dialog and carries its label (screenshots under
// build/screenshots/). Also what the window adds to the logic: Enter does not end the dialog, and
// a click or a close while a started program runs is refused with a beep.
#include "datamanager/dialogs/selectschedule.h"
#include "datamanager/main/nstplandlg.h"
#include "datamanager/main/tests/planfixture.h"

#include "platform/ui/app.h"
#include "platform/ui/uitest.h"
#include "testsupport/recordingstub.h"

#include <QTest>
#include <QWidget>

#include <chrono>

namespace {

using namespace plantest;
using namespace nstplan;

const char* const kSchedules = "C:\\KTV9R\\SCHEDULE";

class PlanWindowTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        uitest::ensureApplication();
        pattern(out, "P1", fixtures::SchDesc(), utc(2012, 3, 2));
        pattern(out, "P2", fixtures::SchDesc(), utc(2012, 3, 1));
        inst.writeFile(std::string(kSchedules) + "\\WEEK1.LIN",
                       fixtures::linText("5.00", "WEEK1", 1, {"1,C:\\KTV9R\\OUT,P1"}));
        inst.writeFile(std::string(kSchedules) + "\\week2.lin",
                       fixtures::linText("5.00", "WEEK2", 0, {}));
    }
    uitest::Driver driver;
};

TEST_F(PlanWindowTest, MainDialogInBothModesAndTheScheduleChoice) {
    CNstPlanDlg dialog(StartOptions{true, false});
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Data Manager");
        expectNoFailures(uitest::checkControls(dialog, {{kIdcMode, "STORAGE"},
                                                        {kIdcFolder, "C:\\KTV9R\\OUT"},
                                                        {kCmdFolderButton, "..."},
                                                        {kCmdReturn, "Return to &Choose Pattern"},
                                                        {kIdcSeparator, ""},
                                                        {kIdcGrid, std::nullopt}}),
                         "dialog 102, STORAGE");
        expectNoFailures(uitest::checkLabels(w.window(), {"Mode:", "Dir:"}), "dialog 102");
        EXPECT_FALSE(dialog.item(kIdcScheduleName).visible());
        ui::Grid& g = dialog.listGrid();
        EXPECT_EQ(g.rows(), kStartRows);
        EXPECT_EQ(g.text(0, kColRatio), "Ratio %");
        EXPECT_TRUE(g.cellBold(0, kColName));
        EXPECT_EQ(g.text(1, kColName), "P2"); // oldest first
        EXPECT_EQ(g.shownText(1, kColThickness), "1.600");
        ASSERT_NE(dialog.menu(), nullptr);
        EXPECT_EQ(dialog.menu()->count(), 6);
        ASSERT_NE(dialog.statusBar(), nullptr);
        EXPECT_EQ(dialog.statusBar()->text(0), "Ready");
        w.screenshot("nstplan-main-storage");

        // Sizing: the list keeps its top and 10 pixels each side and ends 30 above the bottom;
        // the status bar starts 10 from the left; the window is never narrower than 200 pixels.
        const int top = dialog.item(kIdcGrid).rect().top;
        w.window()->resize(900, 520);
        QTest::qWait(20);
        const ui::Rect client = dialog.clientRect();
        const ui::Rect list = dialog.item(kIdcGrid).rect();
        EXPECT_EQ(list.top, top);
        EXPECT_EQ(list.left, 10);
        EXPECT_EQ(list.right, client.width() - 10);
        EXPECT_EQ(list.bottom, client.height() - 30);
        EXPECT_EQ(dialog.statusBar()->rect().left, 10);
        EXPECT_EQ(dialog.statusBar()->rect().bottom, client.height());
        w.window()->resize(100, 520);
        QTest::qWait(20);
        EXPECT_GE(dialog.clientRect().width(), 200);
        w.window()->resize(900, 520);
        QTest::qWait(20);

        // Enter in the grid ends nothing.
        w.pressKey(ui::kKeyReturn);
        EXPECT_TRUE(w.visible());

        // The menus open with their rules; the prompt of a highlighted command shows below.
        ui::MenuPopup file = dialog.menu()->popup(0);
        file.update();
        EXPECT_TRUE(file.enabled(file.indexOf(kCmdChangeDirectory)));
        EXPECT_FALSE(file.enabled(file.indexOf(kCmdGetSchedule)));
        dialog.dispatchMenuSelect(kCmdGetSchedule);
        EXPECT_EQ(dialog.statusBar()->text(0), "List the patterns of another schedule");
        dialog.dispatchMenuSelect(ui::kMenuClosed);
        EXPECT_EQ(dialog.statusBar()->text(0), "Ready");

        // SCHEDULE through the mode box: the schedule choice lists both lists.
        driver.then([&](uitest::Opened& choice) {
            EXPECT_EQ(choice.caption(), "Select Schedule");
            ASSERT_NE(choice.host(), nullptr);
            expectNoFailures(
                uitest::checkControls(*choice.host(), {{CSelectScheduleDlg::kIdcList, std::nullopt},
                                                       {CSelectScheduleDlg::kIdcName, ""},
                                                       {ui::kIdOk, "OK"},
                                                       {ui::kIdCancel, "Cancel"}}),
                "dialog 140");
            expectNoFailures(uitest::checkLabels(choice.window(), {"Schedule Name:"}),
                             "dialog 140");
            ui::Control list = choice.item(CSelectScheduleDlg::kIdcList);
            ASSERT_EQ(list.count(), 2);
            EXPECT_EQ(list.itemText(0), "WEEK1");
            EXPECT_EQ(list.itemText(1), "WEEK2");
            list.setCurSel(0);
            EXPECT_EQ(choice.item(CSelectScheduleDlg::kIdcName).text(), "WEEK1");
            choice.screenshot("nstplan-select-schedule");
            choice.click(ui::kIdOk);
        });
        dialog.item(kIdcMode).setCurSel(1);
        dialog.dispatchChanged(kIdcMode);
        EXPECT_EQ(dialog.core().state().listMode, kScheduleMode);
        EXPECT_EQ(dialog.core().state().listedCount, 1);
        expectNoFailures(uitest::checkControls(dialog, {{kIdcNameLabel, "Schedule Name:"},
                                                        {kIdcScheduleName, "WEEK1"},
                                                        {kIdcFolder, "C:\\KTV9R\\SCHEDULE\\"}}),
                         "dialog 102, SCHEDULE");
        EXPECT_FALSE(dialog.item(kCmdFolderButton).visible());
        w.screenshot("nstplan-main-schedule");

        // The About box from the Help menu.
        driver.then([](uitest::Opened& about) {
            EXPECT_EQ(about.caption(), "About Zudo Vuvodivu");
            ASSERT_NE(about.host(), nullptr);
            expectNoFailures(uitest::checkControls(*about.host(), {{1078, "Nesting Data Manager "},
                                                                   {1079, "Version 5.0.1"},
                                                                   {1080, kAboutNotice},
                                                                   {ui::kIdOk, "OK"}}),
                             "dialog 100");
            about.screenshot("nstplan-about");
            about.click(ui::kIdOk);
        });
        EXPECT_TRUE(dialog.menu()->popupOf(kCmdAbout).choose(kCmdAbout));
        EXPECT_EQ(driver.pending(), 0u);

        w.click(kCmdReturn);
    });
    EXPECT_EQ(dialog.doModal(), kReturnCode);
    EXPECT_EQ(dialog.exitCode(), kReturnCode);
    EXPECT_EQ(driver.pending(), 0u);
}

// A plain start: no way back to the pattern choice; the context menu of a selected row leads to
// the find dialog, whose answer selects the row found; Escape ends as "&Exit".
TEST_F(PlanWindowTest, ContextMenuFindAndThePlainWayOut) {
    CNstPlanDlg dialog(StartOptions{});
    driver.then([&](uitest::Opened& w) {
        EXPECT_FALSE(dialog.item(kCmdReturn).visible());
        ui::Grid& g = dialog.listGrid();
        driver.then([&](uitest::Opened& popup) {
            ui::MenuPopup menu = popup.popupMenu();
            ASSERT_TRUE(menu.valid());
            ASSERT_EQ(menu.count(), 4);
            EXPECT_EQ(menu.text(3), "&Edit");
            EXPECT_TRUE(popup.chooseMenuCommand(kCmdFind));
        });
        driver.then([&](uitest::Opened& find) {
            EXPECT_EQ(find.caption(), "Find File");
            ASSERT_NE(find.host(), nullptr);
            expectNoFailures(
                uitest::checkControls(*find.host(),
                                      {{1004, ""}, {ui::kIdOk, "OK"}, {ui::kIdCancel, "Cancel"}}),
                "dialog 131");
            expectNoFailures(
                uitest::checkLabels(find.window(), {"Please Enter File Name", "File Name"}),
                "dialog 131");
            find.screenshot("nstplan-find");
            // A name no row has: the message, and the dialog stays.
            find.setText(1004, "NONE");
            find.click(ui::kIdOk);
            EXPECT_TRUE(find.visible());
            EXPECT_EQ(sink.texts().back(), "NONE not found, Please try again ");
            find.setText(1004, " p1 ");
            find.click(ui::kIdOk);
        });
        uitest::clickCell(g, 2, kColName, ui::kRightButton);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(g.row(), 2);
        EXPECT_EQ(g.text(g.row(), kColName), "P1");

        w.pressKey(ui::kKeyEscape);
    });
    EXPECT_EQ(dialog.doModal(), kExitCode);
}

// While a started program runs a click on the list and closing beep and are refused, and the
// menus are disabled; when it ends the window's timer gives everything back.
TEST_F(PlanWindowTest, AStartedProgramHoldsTheWindow) {
    testsupport::linkStub(inst, "NcReplay", {testsupport::StubAnswer(0, 800)});
    ProgramFolder folder(inst.folder("FMS_BIN"));
    CNstPlanDlg dialog(StartOptions{});
    driver.then([&](uitest::Opened& w) {
        ui::Grid& g = dialog.listGrid();
        g.select(1, kColName);
        ASSERT_TRUE(dialog.core().StartWatchedProgram("NcReplay", {}, ""));
        const int beeps = ui::beepCount();
        uitest::clickCell(g, 2, kColName);
        EXPECT_EQ(g.row(), 1);
        w.window()->close(); // the close box: a close the dialog may refuse
        EXPECT_TRUE(w.visible());
        EXPECT_EQ(ui::beepCount(), beeps + 2);
        EXPECT_FALSE(dialog.item(kIdcMode).enabled());
        ui::MenuPopup file = dialog.menu()->popup(0);
        file.update();
        EXPECT_FALSE(file.enabled(file.indexOf(kCmdExit)));

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (dialog.core().Busy() && std::chrono::steady_clock::now() < deadline)
            QTest::qWait(50);
        ASSERT_FALSE(dialog.core().Busy());
        EXPECT_TRUE(dialog.item(kIdcMode).enabled());
        file.update();
        EXPECT_TRUE(file.choose(kCmdExit));
    });
    EXPECT_EQ(dialog.doModal(), kExitCode);
    EXPECT_EQ(testsupport::stubLines(inst), std::vector<std::string>{"NcReplay"});
}

// The commands open their dialogs through the window: "&Rename..." (dialog 151) renames the
// pattern of the current row, "&Setup..." offers the two tool files (dialog 133) and opens the
// setup sheet (dialog 132), "&Parts List..." the parts list (dialog 141).
TEST_F(PlanWindowTest, CommandsOpenTheirDialogs) {
    inst.writeFile(out + "\\P2.GMT", toolFileBytes("P2", '\0'));
    inst.writeFile(out + "\\P2.LMT", toolFileBytes("P2", ' '));
    CNstPlanDlg dialog(StartOptions{});
    driver.then([&](uitest::Opened& w) {
        ui::Grid& g = dialog.listGrid();
        ASSERT_EQ(g.text(1, kColName), "P2");
        g.select(1, kColName);

        driver.then([](uitest::Opened& choice) {
            EXPECT_EQ(choice.caption(), "Nesting Data Manager-File Selection");
            EXPECT_EQ(choice.item(1019).text(), "P2.GMT");
            choice.click(1020);
            choice.click(ui::kIdOk);
        });
        driver.then([](uitest::Opened& setup) {
            EXPECT_EQ(setup.caption(), "Nesting Data Manager - Setup ");
            EXPECT_EQ(setup.item(1073).text(), "C:\\KTV9R\\OUT\\P2.LMT");
            setup.click(ui::kIdCancel);
        });
        EXPECT_TRUE(dialog.menu()->popupOf(kCmdSetup).choose(kCmdSetup));

        driver.then([](uitest::Opened& list) {
            EXPECT_EQ(list.caption(), "Nesting Data Manager - Parts List");
            list.click(ui::kIdOk);
        });
        EXPECT_TRUE(dialog.menu()->popupOf(kCmdPartsList).choose(kCmdPartsList));

        driver.then([](uitest::Opened& rename) {
            EXPECT_EQ(rename.caption(), "Rename ");
            EXPECT_EQ(rename.item(1062).text(), "P2");
            rename.setText(1062, "Plx9");
            rename.click(ui::kIdOk);
        });
        EXPECT_TRUE(dialog.menu()->popupOf(kCmdRename).choose(kCmdRename));
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(g.text(1, kColName), "Plx9");
        EXPECT_TRUE(inst.fileExists(out + "\\Plx9.LMT"));
        w.pressKey(ui::kKeyEscape);
    });
    EXPECT_EQ(dialog.doModal(), kExitCode);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
