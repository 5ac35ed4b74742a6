// The Nesting program's windows offscreen on a copy of the sample installation: the main window
// with both tabs, its saved placement and column widths, the close refused while a drawing
// program runs, the group manager mode and the JRW parameters, the About box and the New Schedule
// Name dialog (each with its controls checked and a screenshot).
#include "workbench/app/mainframe.h"
#include "workbench/app/nestingapp.h"
#include "workbench/app/shelldialogs.h"
#include "workbench/app/shellhost.h"
#include "workbench/app/tests/dialogchecks.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/runcommands.h"
#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "outside/cellparam/cellparamdlg.h"
#include "outside/partgrouper/partgrouperdlg.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace workbench;

using dialogtest::expectNoFailures;

class ShellWindowTest : public shelltest::ShellFixture {
  protected:
    std::string profile(const char* section, const char* name) {
        return nstsettings::getProfileString("Nesting", section, name, "<none>");
    }
    void setProfile(const std::string& section, const std::string& name, const std::string& v) {
        inst->setUser("Nesting\\" + section, name, v);
    }
    std::string profileValue(const char* section, const char* name) {
        std::string value;
        NstGetRegistryCharStrValue(section, name, value);
        return value;
    }
    bool menuEnabled(int id) {
        ui::MenuPopup popup = frame->menu()->popupOf(id);
        popup.update();
        return popup.enabled(popup.indexOf(id));
    }
};

TEST_F(ShellWindowTest, MainWindowShowsTheSampleJobOnBothTabs) {
    open();
    CKWBView& view = frame->view();
    EXPECT_EQ(frame->caption(), "ORVANE");
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    ASSERT_GT(RegularParts().count, 0);
    ui::Grid& grid = view.grid();
    EXPECT_EQ(grid.text(0, kColFileName), "File Name");
    EXPECT_FALSE(grid.text(1, kColFileName).empty());
    EXPECT_EQ(grid.text(1, kColMachine), "M1");
    EXPECT_EQ(view.item(kIdcMachineName).text(), "M1");
    EXPECT_EQ(view.item(kIdcTabs).count(), 2);
    expectNoFailures(uitest::checkControls(view, {{kIdcMachine, "Machine:"},
                                                  {kIdcMachineName, "M1"},
                                                  {kIdcInputFolder, std::nullopt},
                                                  {kIdcTabs, std::nullopt},
                                                  {kIdcEntryGrid, std::nullopt}}),
                     "form 101");
    for (int hidden : {kIdcDirectory, kIdcAddFiles, kIdcF5, kIdcChoosePattern})
        EXPECT_FALSE(view.item(hidden).visible()) << hidden;
    EXPECT_EQ(frame->menu()->count(), static_cast<int>(EntryMenus().size()));
    EXPECT_EQ(frame->statusBar()->paneCount(), 4);
    EXPECT_TRUE(menuEnabled(kCmdNesting));
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdNesting));
    uitest::screenshot(*frame, "nesting-main-regular");

    view.switchTab(1);
    EXPECT_EQ(view.item(kIdcTabs).curSel(), 1);
    EXPECT_FALSE(menuEnabled(kCmdNesting));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdNesting));
    uitest::screenshot(*frame, "nesting-main-filler");
    view.switchTab(0);
    EXPECT_TRUE(menuEnabled(kCmdNesting));
}

// The toolbar is current right after the start and after each command, with nothing waited for
// (no event loop runs between).
TEST_F(ShellWindowTest, TheToolbarIsCurrentAfterTheStartAndEachCommand) {
    open();
    ASSERT_GT(RegularParts().count, 0);
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdNesting));
    // New (its key) clears the list: nothing to nest, at once.
    sink.script(notice::kIdYes);
    ASSERT_TRUE(frame->pressAccelerator("Ctrl+N"));
    ASSERT_EQ(RegularParts().count, 0);
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdNesting));
    // Load from an MRP file (the toolbar's own button): a list to nest again.
    uitest::Driver driver;
    chooseFile(driver, inst->folder("FMS_INP"), "JOB1.mrp");
    frame->pressToolButton(32786);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_GT(RegularParts().count, 0) << ::testing::PrintToString(sink.texts());
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdNesting));
}

TEST_F(ShellWindowTest, SavedPlacementAndColumnWidths) {
    struct Case {
        const char* what;
        std::string windowPos;
        int firstWidth;
        bool placed;  // the saved rectangle applied
        int gridCol0; // the grid's width of column 0
    };
    const Case cases[] = {
        {"nine numbers", "0,1,-1,-1,-1,-1,30,40,730", 199, false, 600},
        {"minimised", "0,2,-1,-1,-1,-1,30,40,730,540", 200, true, 200},
        {"normal", "0,1,-1,-1,-1,-1,30,40,730,540", 300, true, 300},
    };
    for (const Case& c : cases) {
        setProfile("Settings", "WindowPos", c.windowPos);
        for (int col = 0; col < kEntryColumns; ++col) {
            char name[8];
            std::snprintf(name, sizeof name, "C%02d", col);
            setProfile("Main Grid", name, std::to_string(col == 0 ? c.firstWidth : 900));
        }
        open();
        const ui::Placement p = frame->placement();
        EXPECT_FALSE(p.minimized) << c.what;
        EXPECT_TRUE(frame->visible()) << c.what;
        if (c.placed) {
            EXPECT_EQ(p.normal.width(), 700) << c.what;
            EXPECT_EQ(p.normal.height(), 500) << c.what;
        } else {
            EXPECT_EQ(p.normal.width(), 900) << c.what;
        }
        // Widths are whole pixels of 15 twips.
        EXPECT_NEAR(frame->view().grid().colWidth(0), c.gridCol0, 14) << c.what;
        close();
        reset();
    }
}

TEST_F(ShellWindowTest, ClosingWhileADrawingProgramRunsKeepsTheWindowAndWritesNothing) {
    open();
    DrawingWindowOpen() = true;
    frame->requestClose();
    EXPECT_FALSE(frame->closed());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Drawing window is open. \nPlease close drawing window first. "});
    EXPECT_EQ(profile("Settings", "WindowPos"), "<none>");
    EXPECT_EQ(profile("Main Grid", "C00"), "<none>");
    EXPECT_EQ(profile("Settings", "Punch Input Directory"), "<none>");

    DrawingWindowOpen() = false;
    frame->dispatchCommand(kCmdExit);
    EXPECT_TRUE(frame->closed());
    EXPECT_NE(profile("Settings", "WindowPos"), "<none>");
    EXPECT_EQ(profile("Main Grid", "C01"), "1800");
    EXPECT_EQ(profile("Settings", "Punch Input Directory"), "C:\\KTV9R\\INP");
    EXPECT_EQ(profile("Settings", "Extension Punch Input"), "0");
}

// "Nesting &Group..." opens the group dialog: a group puts the workbench into the group manager
// mode with its label and counts; Delete All's question leaves it with the filler list back, and
// so does the program's end, which deletes GenMode.txt.
TEST_F(ShellWindowTest, NestingGroupEntersTheModeAndLeavingRestoresTheFillerTable) {
    inst->setMachine("WKT File Path", "Storage Database", "C:\\KTV9R\\WKT\\STORE.MDB");
    open();
    // Nesting Group is enabled in schedule mode with the WKT tool change.
    NsConfiguration().fms_schedule = 1;
    NsConfiguration().wkt_tool_change = 1;
    CKWBView& view = frame->view();
    const int regular = RegularParts().count;
    const int fillers = FillerParts().count;
    ASSERT_GE(regular, 2);
    const std::string second = view.grid().text(2, kColFileName);
    sink.clear();
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Group");
        w.item(partgrouper::kIdcGroupParts).setSelected(1, true);
        w.setText(partgrouper::kIdcGroupStorage, "C:\\KTV9R\\WKT\\STORE2.MDB");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(32802);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(view.item(kIdcModeLine).text(), "Group Manager Mode ... Storage:1 Nesting:" +
                                                  std::to_string(regular - 1) + " STORE2.MDB");
    // The whole label on one line of the view.
    const ui::Control label = view.item(kIdcModeLine);
    EXPECT_LE(label.textWidth(label.text()), label.rect().width());
    // The storage group's line comes first.
    EXPECT_EQ(view.grid().text(1, kColFileName), second);
    EXPECT_EQ(FillerParts().count, 0);
    EXPECT_EQ(profileValue("WKT File Path", "Storage Database"), "C:\\KTV9R\\WKT\\STORE2.MDB");
    uitest::screenshot(*frame, "nesting-group-mode");
    // No filler list and no mode change while the mode is on.
    view.switchTab(1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Filler parts are not available in the Group Manager mode. "});
    EXPECT_FALSE(FillerTableIsCurrent());
    EXPECT_FALSE(menuEnabled(kCmdChangeMode));

    // Delete All asks first: Yes leaves the mode, then "Clear All Data ?" is answered No.
    sink.clear();
    sink.script(notice::kIdYes);
    sink.script(notice::kIdNo);
    frame->dispatchCommand(kCmdDeleteAll);
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[1], "Clear All Data ?");
    EXPECT_EQ(view.item(kIdcModeLine).text(), "");
    EXPECT_EQ(FillerParts().count, fillers);
    EXPECT_EQ(RegularParts().count, regular);
    EXPECT_EQ(profileValue("WKT File Path", "Storage Database"), "C:\\KTV9R\\WKT\\STORE.MDB");
    EXPECT_TRUE(menuEnabled(kCmdChangeMode));

    // Again with no storage part (the plain label), and the program's end leaves it.
    const std::string genMode = inst->folder("FMS_DATA") + "GenMode.txt";
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    frame->dispatchCommand(32802);
    EXPECT_EQ(view.item(kIdcModeLine).text(), "Group Manager Mode");
    EXPECT_TRUE(inst->fileExists(genMode));
    frame->dispatchCommand(kCmdExit);
    EXPECT_TRUE(frame->closed());
    EXPECT_FALSE(inst->fileExists(genMode));
    EXPECT_EQ(FillerParts().count, fillers);
    EXPECT_EQ(profileValue("WKT File Path", "Storage Database"), "C:\\KTV9R\\WKT\\STORE.MDB");
}

// "&JRW Parameters..." (JRW mode) opens the cell's parameters in the machine's unit; a disabled
// command does not run (Print Setup never).
TEST_F(ShellWindowTest, JrwParametersOpenTheCellDialogInTheMachinesUnit) {
    open();
    frame->view().modes().jrwMode = true;
    sink.clear();
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "JRW Parameters");
        EXPECT_EQ(w.item(cellparam::kIdcCellUnit).text(), "Unit: Metric");
        EXPECT_TRUE(w.item(ui::kIdOk).enabled());
        w.click(ui::kIdCancel);
    });
    frame->dispatchCommand(32804);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    frame->view().modes().jrwMode = false;
    frame->dispatchCommand(32804);
    frame->dispatchCommand(kCmdPrintSetup);
    EXPECT_TRUE(sink.texts().empty());
}

// With a part remover (unloader 4) of KZ type 1, the machine's parameter file is edited with the
// KZ-P V2 template behind Default.
TEST_F(ShellWindowTest, KzParametersEditTheMachinesParameterFile) {
    const std::string setupPath = inst->folder("FMS_DATA") + "NSTSETUP.DAT";
    std::string setup = inst->readFile(setupPath);
    setup[offsetof(NsSetupRecord, unloader)] = 4;
    inst->writeFile(setupPath, setup);
    const std::string fnconfPath = inst->folder("FMS_DATA") + "FNCONF.DAT";
    std::string fnconf = inst->readFile(fnconfPath);
    fnconf[offsetof(NsFnConfRecord, kz_type)] = 1;
    inst->writeFile(fnconfPath, fnconf);
    inst->writeFile(inst->folder("FMS_DATA") + "KZ_P_V2_TEMPLATE.DAT",
                    "Xhome:\r\n5000\r\nSuctionCup:\r\n1\r\n11, 22, 33\r\nKzType:\r\n1\r\n");
    open();
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "KZ/KZUL Parameter Setup");
        w.click(1006); // "&Default"
        EXPECT_EQ(w.item(1010).text(), "5000");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(32832);
    EXPECT_EQ(driver.pending(), 0u);
    const std::string text = inst->readFile("C:\\KTV9R\\PERM\\M1.kzp");
    EXPECT_NE(text.find("Xhome:\t\t// X Home \r\n5000.0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("11, 22, 33"), std::string::npos) << text;
}

TEST_F(ShellWindowTest, ConfigurationTemplatesEditTheChosenMachinesConfiguration) {
    open();
    const std::string perm = "C:\\KTV9R\\PERM\\";
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Edit Nesting Configuration");
        // The punch machines with configuration copies: M1 and the combination machine M3.
        ui::Control list = w.item(1281);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.itemText(1), "M3");
        EXPECT_EQ(list.itemText(list.curSel()), "M1");
        w.click(1282); // "&Edit"
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        ui::PropertySheet* s = w.sheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->activePage()->title(), "System");
        // The sample sets no LIN file version.
        EXPECT_FALSE(s->setActivePage(1));
        EXPECT_EQ(sink.texts().back(),
                  "Please select desired LIN file version.\nSelect version 2 if you are standard "
                  "Kelnix or Tavory user, otherwise select version 5.");
        w.item(1399).setCurSel(2); // "5"
        ASSERT_TRUE(s->setActivePage(1));
        EXPECT_EQ(s->activePage()->title(), "Nesting");
        w.setText(1048, "3.5"); // "Parts Distance X :"
        // The punch's NCT page with the sample's two clamps.
        ASSERT_TRUE(s->setActivePage(2));
        EXPECT_EQ(s->activePage()->title(), "NCT");
        EXPECT_EQ(w.item(1085).text(), "400.000");
        EXPECT_EQ(w.item(1086).text(), "1400.000");
        EXPECT_EQ(w.item(1087).text(), "");
        EXPECT_EQ(w.item(1232).text(), "");
        w.setText(1086, "1350.5"); // "Clamp 2 :"
        s->pressOk();
    });
    frame->dispatchCommand(32814);
    EXPECT_EQ(driver.pending(), 0u);
    for (const std::string& path : {inst->folder("FMS_DATA") + "NSTSETUP.DAT", perm + "M1.Ncnf"}) {
        const std::string bytes = inst->readFile(path);
        ASSERT_EQ(bytes.size(), 256u) << path;
        std::int32_t gap = 0, clamp2 = 0;
        std::memcpy(&gap, bytes.data() + 172, sizeof gap);
        std::memcpy(&clamp2, bytes.data() + 88, sizeof clamp2);
        EXPECT_EQ(gap, 3500) << path;
        EXPECT_EQ(clamp2, 1350500) << path;
    }
}

TEST_F(ShellWindowTest, BatchOpensTheBatchNestingDialogInScheduleMode) {
    open();
    uitest::Driver driver; // a dialog opened while Batch is disabled would fail the test
    EXPECT_FALSE(menuEnabled(kCmdBatch)); // the sample shop nests outside schedule mode
    frame->dispatchCommand(kCmdBatch);
    NsConfiguration().fms_schedule = 1;
    ASSERT_TRUE(menuEnabled(kCmdBatch));
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Batch Nesting");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kCmdBatch);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(driver.captions(), std::vector<std::string>{"Batch Nesting"});
    // The job is the one of before the dialog.
    EXPECT_GT(RegularParts().count, 0);
    EXPECT_FALSE(frame->view().grid().text(1, kColFileName).empty());
}

TEST_F(ShellWindowTest, AboutBox) {
    open();
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "About Nesting");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcAboutText, kAboutText},
                                                           {kIdcAboutIcon, "ORVANE"},
                                                           {ui::kIdOk, "OK"}}),
                         "dialog 100");
        w.screenshot("nesting-about");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kCmdAbout);
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(ShellWindowTest, ScheduleNameDialogChecksTheNameOnOk) {
    open();
    // A schedule of that name exists already: its .LIN file.
    std::string lin;
    NstRegistryMakeSchedulePath("OLDJOB.LIN", lin);
    inst->writeFile(lin, "");
    struct Case {
        const char* what;
        int linVersion;
        std::vector<std::string> typed; // texts tried with OK, the last one accepted or cancelled
        std::vector<int> answers;       // scripted answers of the questions
        std::vector<std::string> messages;
        int result;
        std::string name;
    };
    const Case cases[] = {
        {"an illegal character",
         0,
         {"A,B", "AB"},
         {},
         {"Error:\nContains illegal character !"},
         1,
         "AB"},
        {"seven characters with LIN version 0", 0, {"SEVENCH"}, {}, {}, 1, "SEVENCH"},
        {"seven characters with LIN version 2",
         2,
         {"SEVENCH", "SIXCHR"},
         {},
         {kLinV2NameMessage},
         1,
         "SIXCHR"},
        {"an existing schedule, No then Yes",
         0,
         {"OLDJOB", "OLDJOB"},
         {notice::kIdNo, notice::kIdYes},
         {"This schedule file already exists !\nDo you want to overwrite it ?",
          "This schedule file already exists !\nDo you want to overwrite it ?"},
         1,
         "OLDJOB"},
    };
    for (const Case& c : cases) {
        std::string fnconf = inst->readFile(inst->folder("FMS_DATA") + "FNCONF.DAT");
        fnconf[42] = static_cast<char>(c.linVersion);
        inst->writeFile(inst->folder("FMS_DATA") + "FNCONF.DAT", fnconf);
        ASSERT_EQ(Read_FNCONF(), 1);
        for (int a : c.answers)
            sink.script(a);
        sink.clear();
        uitest::Driver driver;
        const bool shot = std::string(c.what) == "an illegal character";
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "New Schedule Name");
            expectNoFailures(uitest::checkControls(*w.host(), {{kIdcScheduleName, std::nullopt},
                                                               {ui::kIdOk, "OK"},
                                                               {ui::kIdCancel, "Cancel"}}),
                             "dialog 151");
            expectNoFailures(uitest::checkLabels(w.window(), {"Schedule Name:"}), "dialog 151");
            for (const std::string& text : c.typed) {
                w.setText(kIdcScheduleName, text);
                if (shot)
                    w.screenshot("nesting-schedule-name");
                w.click(ui::kIdOk);
            }
        });
        std::string name = "JOB1";
        EXPECT_EQ(RunScheduleNameDialog(name), c.result) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(sink.texts(), c.messages) << c.what;
        EXPECT_EQ(driver.pending(), 0u) << c.what;
    }
}

} // namespace
