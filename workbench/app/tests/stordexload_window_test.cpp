// The Stordex load dialog (1537) offscreen on a recording key-manager control: its start in both
// nesting modes, the settings file restored and written back, the item click, Load into the
// selection table; the folder server in the dialog's view; and the Stordex Load command of the
// main window.
#include "workbench/app/stordexloaddlg.h"
#include "workbench/app/tests/dialogchecks.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "platform/ui/uitest.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/stordexfake.h"

#include <gtest/gtest.h>

namespace {

using namespace workbench;
using testsupport::StordexFakeItem;
using testsupport::StordexFakeScript;

class StordexLoadDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        NsResetLibraryState();
        ResetWorkbenchEntryState();
        fixtures::writeSetup(inst, NsSetupRecord{});
        ASSERT_EQ(NsReadConfiguration(), 1);
        // The model and the single entry of the machine list written next agree; in this state the
        // first test finds Corvel preselected as machine type.
        nsfield::setText(NsCurMachineRecord().model, "CV2510");
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\nCV2510\n*END CORVEL MACHINE LIST\n");
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        // Unit 1 makes the dialog open on "Inch" and send 17:1 to the control; index 0 of the unit
        // box sends 17:0.
        StordexFileUnit() = 1;
    }
    // gtest destroys the fixture's members only after TearDown, so the installation and the fake
    // still exist while the global state is reset.
    void TearDown() override {
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }
    std::string ini() const { return inst.folder("FMS_DATA") + "stordexManager.ini"; }
    // The calls recorded from the first one that matches `from` on.
    std::vector<std::string> callsFrom(const std::string& from) const {
        // The whole string is compared, so "15" does not stop at "44:15". If nothing matches, the
        // result is an empty vector and the caller's comparison fails in the normal way.
        auto it = std::find(script.calls.begin(), script.calls.end(), from);
        return std::vector<std::string>(it, script.calls.end());
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
    StordexFakeScript script;
    // Has to stay below script: members are built in this order and destroyed in reverse, so the
    // script outlives the fake that uses it.
    testsupport::StordexFakeInstall fake{script};
};

TEST_F(StordexLoadDialogTest, ControlsAndThePunchStartOnACorvelMachine) {
    std::vector<std::string> startCalls;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Stordex Load");
        ui::ControlHost* host = w.host();
        ASSERT_NE(host, nullptr);
        dialogtest::expectNoFailures(
            uitest::checkControls(*host, {{kIdcStordexKeyManager, std::nullopt},
                                          {kIdcStordexGroup, std::nullopt},
                                          {kIdcStordexUnitLabel, "Display Unit"},
                                          {kIdcStordexUnit, std::nullopt},
                                          {kIdcStordexTypeLabel, "Machine type"},
                                          {kIdcStordexMachineType, std::nullopt},
                                          {kIdcStordexCommentLabel, "Stordex Comment"},
                                          {kIdcStordexComment, std::nullopt},
                                          {kIdcStordexPartsLabel, "&Parts Name"},
                                          {kIdcStordexPartsName, std::nullopt},
                                          {kIdcStordexRestore, "Restore Server Next Time"},
                                          {ui::kIdOk, "Load"},
                                          {ui::kIdCancel, "Cancel"}}),
            "1537");
        // The list of kinds stays hidden until an item has been clicked, so it is checked here and
        // not in the table of controls above.
        EXPECT_FALSE(w.item(kIdcStordexKinds).visible());
        EXPECT_FALSE(w.item(kIdcStordexComment).enabled());
        EXPECT_FALSE(w.item(kIdcStordexPartsName).enabled());
        EXPECT_EQ(w.item(kIdcStordexUnit).itemText(w.item(kIdcStordexUnit).curSel()), "Inch");
        ui::Control types = w.item(kIdcStordexMachineType);
        ASSERT_EQ(types.count(), 2);
        EXPECT_EQ(types.itemText(0), "Corvel");
        EXPECT_EQ(types.itemText(1), "Punch");
        EXPECT_EQ(types.curSel(), 0);
        // The layout: Load and Cancel 500 and 600 pixels right of the group's left edge.
        const ui::Rect group = w.item(kIdcStordexGroup).rect();
        EXPECT_EQ(w.item(ui::kIdOk).rect().left, group.left + 500);
        EXPECT_EQ(w.item(ui::kIdCancel).rect().top, group.top + 70);
        w.screenshot("nesting-stordex-load-1537");

        // Copied before the log is cleared, so that the start and the two changes below are
        // compared separately. Closing the dialog adds calls of its own, so the copy has to be
        // taken while it is still open.
        startCalls = script.calls;
        script.calls.clear();
        // The selection is set first and the change is then announced by hand, because the
        // dialog's handler reads the box when dispatchChanged runs it.
        types.setCurSel(1);
        host->dispatchChanged(kIdcStordexMachineType);
        ui::Control unit = w.item(kIdcStordexUnit);
        unit.setCurSel(0);
        host->dispatchChanged(kIdcStordexUnit);
        // Punch sends 44:20 and 13:20, the unit at index 0 sends 17:0, and a 36 follows each of
        // the two changes.
        EXPECT_EQ(script.calls, (std::vector<std::string>{"44:20", "13:20", "36", "17:0", "36"}));
        w.click(ui::kIdCancel);
    });
    StordexFolders folders;
    EXPECT_EQ(RunStordexLoadDialog(folders), 0);
    // The folders are filled in although the dialog was cancelled. They come from the input folder
    // in lower case: C:\KTV9R\INP gives c:\ktv9r\inp\~nc for the downloads and
    // c:\ktv9r\inp\~stordex for the work files.
    EXPECT_EQ(folders.downloadFolder, "c:\\ktv9r\\inp\\~nc");
    EXPECT_EQ(folders.workFolder, "c:\\ktv9r\\inp\\~stordex");
    // Without a settings file nothing is restored: the start's own calls only.
    EXPECT_EQ(startCalls, (std::vector<std::string>{"49:-1", "44:20", "13:20", "44:20", "13:20",
                                               "44:15", "13:15", "44:15", "13:15", "36", "17:1",
                                               "36", "1"}));
    // Zero means the queued callback has run; without this check a dialog that never opened would
    // leave the expectations inside it unnoticed.
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(StordexLoadDialogTest, LaserModeOffersLaserOnly) {
    // Has to be set before the dialog opens, since the machine types are filled at its start. Mode
    // 2 leaves "Laser" as the only entry.
    WorkbenchEntrySettings().nestingMode = 2;
    driver.then([&](uitest::Opened& w) {
        ui::Control types = w.item(kIdcStordexMachineType);
        ASSERT_EQ(types.count(), 1);
        EXPECT_EQ(types.itemText(0), "Laser");
        w.click(ui::kIdCancel);
    });
    StordexFolders folders;
    RunStordexLoadDialog(folders);
    // Only the first five calls matter here. The pair 44 and 13 carries 10 both times, where the
    // punch start goes from 20 to 15.
    const std::vector<std::string> start(script.calls.begin(), script.calls.begin() + 5);
    EXPECT_EQ(start, (std::vector<std::string>{"49:-1", "44:10", "13:10", "44:10", "13:10"}));
}

TEST_F(StordexLoadDialogTest, SettingsFileRestoresTheServerAndIsWrittenBackAfterCancel) {
    // The 3 in the seventh line is the number of history lines that follow it; the last line holds
    // the state of the restore box.
    const std::string file =
        "srv1\nJOBS\\2024\n2\n100\n50\nmm\n3\nsrv1\\JOBS\nsrv1\nsrv2\\A\nRelocate_Yes\n";
    inst.writeFile(ini(), file);
    // The control reports the same server, position and history as the file, so what the dialog
    // saves on closing can match what it read, byte for byte.
    script.server = "srv1";
    script.position = "JOBS\\2024";
    script.history = {"srv1\\JOBS", "srv1", "srv2\\A"};
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcStordexRestore).check(), 1);
        w.click(ui::kIdCancel);
    });
    StordexFolders folders;
    EXPECT_EQ(RunStordexLoadDialog(folders), 0);
    const std::vector<std::string> restore(script.calls.begin(), script.calls.begin() + 6);
    // The order counts: the history goes in first, then the unit ("mm" gives 17:0), then the
    // server, and the position last, because it lies within that server.
    EXPECT_EQ(restore, (std::vector<std::string>{"39:srv1\\JOBS|srv1|srv2\\A", "17:0", "16:srv1",
                                                 "1", "2:srv1", "30:JOBS\\2024"}));
    EXPECT_EQ(inst.readFile(ini()), file);
    // These five calls end the log, so nothing else reaches the control once the settings have
    // been collected.
    EXPECT_EQ(callsFrom("15"), (std::vector<std::string>{"15", "31", "41", "40", "38"}));

    // Cleared: the next start hands the history over but leaves the control on its own server.
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcStordexRestore);
        w.click(ui::kIdCancel);
    });
    RunStordexLoadDialog(folders);
    std::string cleared = file;
    // 12 is the length of "Relocate_Yes". Only this line may differ; server, position and history
    // are still saved when the box is cleared.
    cleared.replace(cleared.find("Relocate_Yes"), 12, "Relocate_No");
    EXPECT_EQ(inst.readFile(ini()), cleared);
    // Drops the calls of the two earlier runs, so that index 0 is the first call of the third.
    script.calls.clear();
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcStordexRestore).check(), 0);
        w.click(ui::kIdCancel);
    });
    RunStordexLoadDialog(folders);
    EXPECT_EQ(script.calls.at(0), "39:srv1\\JOBS|srv1|srv2\\A");
    // With the box cleared the start goes on with 49:-1, the call that also opens a start without
    // a settings file.
    EXPECT_EQ(script.calls.at(1), "49:-1");
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(StordexLoadDialogTest, ClickShowsTheItemsKindsAndComment) {
    driver.then([&](uitest::Opened& w) {
        // Two bits are set in the value, and the list shows two entries with the first one
        // selected.
        script.kinds = 0x10010;
        script.comment = "rush order";
        // Left-over text, to show that a click on an item empties the parts name.
        w.item(kIdcStordexPartsName).setText("old");
        script.current->FireEvent(stordex::kEventClick);
        ui::Control kinds = w.item(kIdcStordexKinds);
        ASSERT_EQ(kinds.count(), 2);
        EXPECT_EQ(kinds.itemText(0), "FS");
        EXPECT_EQ(kinds.itemText(1), "KALDER");
        EXPECT_EQ(kinds.curSel(), 0);
        EXPECT_EQ(w.item(kIdcStordexComment).text(), "rush order");
        EXPECT_EQ(w.item(kIdcStordexPartsName).text(), "");
        script.current->FireEvent(stordex::kEventOne); // accepted and ignored

        script.kinds = -1; // nothing to show: the controls are refilled from the members
        // The typed text is lost: with -1 the box gets the comment of the last item shown, "rush
        // order", back.
        w.item(kIdcStordexComment).setText("typed");
        script.current->FireEvent(stordex::kEventClick);
        EXPECT_EQ(w.item(kIdcStordexComment).text(), "rush order");

        script.calls.clear();
        // With -2 the control gets the calls 14 and 36, and the user gets the one message checked
        // after the dialog has closed.
        script.kinds = -2;
        script.current->FireEvent(stordex::kEventClick);
        EXPECT_EQ(script.calls, (std::vector<std::string>{"14", "36"}));
        w.click(ui::kIdCancel);
    });
    StordexFolders folders;
    RunStordexLoadDialog(folders);
    // Exactly one message for the whole run, so neither the -1 click nor the ignored event may
    // report anything.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"This item cannot be shown."});
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(StordexLoadDialogTest, LoadFillsTheSelectionTable) {
    // The position is put before each item's own folder: "JOBS" and "A" give JOBS\A, while the
    // second item, which has no folder, gives "JOBS\" with the backslash kept.
    script.position = "JOBS";
    StordexFakeItem a;
    a.key = "K1";
    a.folder = "A";
    a.data.name = "PART-A";
    a.data.material = "SPCC";
    a.data.sizeText = "1250-2500";
    a.data.machine = "CV2510";
    a.data.text = "note";
    a.data.thickness = 406400;
    StordexFakeItem b;
    b.key = "K2";
    b.data.name = "PART-B";
    b.data.sizeText = "48x96";
    driver.then([&](uitest::Opened& w) {
        w.click(ui::kIdOk); // nothing selected: the dialog stays
        EXPECT_TRUE(w.visible());
        script.selected = {a, b};
        // Drops the calls of the start and of the refused Load, so the nine compared below begin
        // with the accepted one.
        script.calls.clear();
        w.click(ui::kIdOk);
    });
    StordexFolders folders;
    EXPECT_EQ(RunStordexLoadDialog(folders), 1);
    // Three calls prepare the download, then each item takes three: 80 with its index, and 56 and
    // 57 with its key and folder.
    EXPECT_EQ(std::vector<std::string>(script.calls.begin(), script.calls.begin() + 9),
              (std::vector<std::string>{"79", "10:c:\\ktv9r\\inp\\~nc", "31", "80:0", "56:K1|JOBS\\A",
                                        "57:K1|JOBS\\A", "80:1", "56:K2|JOBS\\", "57:K2|JOBS\\"}));
    const StordexSelectionTable& table = StordexSelection();
    ASSERT_EQ(table.count, 2);
    const StordexSelectionRecord& r = table.records[0];
    EXPECT_EQ(nsfield::str(r.name), "PART-A");
    EXPECT_EQ(nsfield::str(r.material), "SPCC");
    EXPECT_EQ(nsfield::str(r.size_text), "1250-2500");
    EXPECT_EQ(nsfield::str(r.machine), "CV2510");
    EXPECT_EQ(nsfield::str(r.text), "note");
    EXPECT_DOUBLE_EQ(r.sheet_x, 1250);
    EXPECT_DOUBLE_EQ(r.sheet_y, 2500);
    // The factor is 1/254000, so 406400 becomes 1.6.
    EXPECT_DOUBLE_EQ(r.thickness, 406400 * 3.937007874015748e-6);
    // "48x96" is not split at the "x": both sizes stay 0, while "1250-2500" gave 1250 and 2500.
    // The record is loaded all the same.
    EXPECT_DOUBLE_EQ(table.records[1].sheet_x, 0);
    EXPECT_DOUBLE_EQ(table.records[1].sheet_y, 0);
    EXPECT_EQ(callsFrom("15").size(), 5u); // the settings written after Load
}

// The folder server itself in the dialog's view: browse, select two programs, Load.
TEST(StordexLoadFolderServerTest, BrowsesAndLoadsFromTheFolderServer) {
    uitest::ensureApplication();
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
    // This test has no fixture class, so it resets the global state itself, here and again at its
    // end.
    NsResetLibraryState();
    ResetWorkbenchEntryState();
    fixtures::writeSetup(inst, NsSetupRecord{});
    ASSERT_EQ(NsReadConfiguration(), 1);
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
    WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
    StordexFileUnit() = 1;
    // The server's root folder comes from this machine setting. The folder "main" below it becomes
    // the server name, as the first line of the settings file shows at the end.
    inst.setMachine(stordex::kClientSection, "Root", "C:\\SRV");
    inst.writeFile("C:\\SRV\\main\\JOBS\\P1.ncd", "G90\n");
    inst.writeFile("C:\\SRV\\main\\JOBS\\P1.utl", "T\n");
    inst.writeFile("C:\\SRV\\main\\JOBS\\P2.ncd", "G91\n");
    ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\INP\\~nc"));
    driver.then([&](uitest::Opened& w) {
        ui::Control view = w.item(kIdcStordexKeyManager);
        ASSERT_EQ(view.count(), 2);
        EXPECT_EQ(view.itemText(1), "[JOBS]");
        view.setCurSel(1);
        w.host()->dispatchDoubleClicked(kIdcStordexKeyManager);
        ASSERT_EQ(view.count(), 3);
        // The 4 equals the length of P1.ncd, "G90" and a line feed. P1.utl gets no row of its own:
        // the three rows are the first one, P1 and P2.
        EXPECT_EQ(view.itemText(1), "P1\t4");
        view.setCurSel(1);
        view.setSelected(2, true);
        w.screenshot("nesting-stordex-load-1537-folder-server");
        w.click(ui::kIdOk);
    });
    StordexFolders folders;
    EXPECT_EQ(RunStordexLoadDialog(folders), 1);
    EXPECT_EQ(StordexSelection().count, 2);
    EXPECT_EQ(nsfield::str(StordexSelection().records[1].name), "P2");
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\INP\\~nc\\P1.ncd"), "G90\n");
    // The .utl file comes along with its program although only P1 was selected in the view.
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\INP\\~nc\\P1.utl"), "T\n");
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\INP\\~nc\\P2.ncd"), "G91\n");
    // No settings file existed, so this shows the defaults: restore is on, the unit is inch, and
    // the history has one line, the folder browsed to.
    EXPECT_EQ(inst.readFile(inst.folder("FMS_DATA") + "stordexManager.ini"),
              "main\nJOBS\n2\n160\n60\ninch\n1\nmain\\JOBS\nRelocate_Yes\n");
    EXPECT_TRUE(sink.texts().empty());
    ResetWorkbenchEntryState();
    NsResetLibraryState();
}

// The main window's command on the sample installation; the programs' own conversion is not the
// command's (it answers "converted, nothing to read").
class StordexLoadCommandTest : public shelltest::ShellFixture {
  protected:
    struct NoConversion : PartConverter {
        int ConvertNcToWorkFolder(const std::string&, std::string&) override { return 9; }
    };
    void SetUp() override {
        ShellFixture::SetUp();
        previous_ = SetPartConverter(&converter_);
    }
    void TearDown() override {
        // Put back before the base class closes the frame; converter_ dies with the fixture, so
        // the program must not keep a pointer to it.
        SetPartConverter(previous_);
        ShellFixture::TearDown();
    }

  private:
    NoConversion converter_;
    PartConverter* previous_ = nullptr;
};

TEST_F(StordexLoadCommandTest, TwoDownloadedProgramsBecomeTwoEntryLines) {
    inst->setMachine(stordex::kClientSection, "Root", "C:\\NOSERVER");
    StordexFakeScript script;
    // Installed before the window opens, so the items come from the script; no files are written
    // for the root folder set above.
    testsupport::StordexFakeInstall fake(script);
    for (const char* name : {"SA", "SB"}) {
        StordexFakeItem item;
        item.key = name;
        item.data.name = name;
        item.data.sizeText = "1000-500";
        // The text has no NAME line, yet "(NAME: SB)" is looked for in SB.NC below, so the load
        // has to add it.
        item.ncd = "(FROM SERVER)\nG92X1000.Y500.\nG90X100.Y100.T201\nG50\n";
        script.selected.push_back(item);
    }
    open();
    // Counted after open(), whose first update may already have brought in parts; only the
    // difference of 2 is tested.
    const int before = CurrentParts().count;
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Stordex Load");
        w.click(ui::kIdOk);
    });
    // Returns after the dialog has closed and the programs are processed, so the work files and
    // the parts can be checked right away.
    frame->dispatchCommand(32810);
    EXPECT_EQ(driver.pending(), 0u);
    std::string folder, name;
    GetCustomerDirectory(folder, name);
    const std::string work = folder + "~stordex\\";
    EXPECT_TRUE(winpath::exists(work + "SA.NC"));
    std::string program;
    EXPECT_TRUE(textfile::readAll(work + "SB.NC", program));
    EXPECT_NE(program.find("(NAME: SB)"), std::string::npos);
    // If the count is wrong, the messages the program raised are printed with the failure.
    EXPECT_EQ(CurrentParts().count, before + 2) << testing::PrintToString(sink.texts());
}

} // namespace
