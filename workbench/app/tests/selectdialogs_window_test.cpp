// Machine Select (131), Material Select (139) and Change Nesting Mode (171) in the Nesting
// program's main window on a copy of the sample installation: each dialog with its controls
// checked and a screenshot, the machine chosen with its files and labels, F5 on a material cell,
// and the mode change refused on a sample that has no laser set, then made on one that has.
#include "workbench/app/selectdlgs.h"
#include "workbench/app/tests/dialogchecks.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entrycommands.h"
#include "workbench/entry/modechange.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nshitorderqud.h"
#include "extlibs/setup/confcopy.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cstring>

namespace {

using namespace workbench;

using dialogtest::expectNoFailures;
using dialogtest::listLines;

// Shared base of the three dialog groups below: the main window fixture with short ways to the
// machine files, the data folder and the stored nesting mode.
class SelectWindowTest : public shelltest::ShellFixture {
  protected:
    std::string perm(const std::string& name) const { return "C:\\KTV9R\\PERM\\" + name; }
    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }
    // Reads the mode from the stored settings. It starts at 0, which is neither punch (1) nor
    // laser (2), so a read that sets nothing cannot pass for either mode.
    int settingsMode() const {
        int mode = 0;
        NstRegistryGetNestingMode(mode);
        return mode;
    }
};

class MachineSelectWindowTest : public SelectWindowTest {
  protected:
    // The base SetUp goes first because the machine files are written through inst, which it
    // provides.
    void SetUp() override {
        SelectWindowTest::SetUp();
        // A punch M2 in place of the sample's laser machine of that name.
        m2.name = "M2";
        m2.model = "XJ2000";
        m2.tools = {fixtures::tool(1, 'A', "RO", 10.0), fixtures::tool(2, 'B', "SP", 20.0)};
        fixtures::writePar(*inst, m2);
        // The record inside says AB while the files are called A.B.PAR and .X.PAR. The expected
        // list has "A.B" and neither "AB" nor ".X", so names come from the file name and one that
        // starts with a dot is left out.
        fixtures::MachineDesc other = m2;
        other.name = "AB";
        inst->writeFile(perm("A.B.PAR"), fixtures::parBytes(other));
        inst->writeFile(perm(".X.PAR"), fixtures::parBytes(other));
    }
    // Kept as a member because the test builds the expected NST.PR record from the same
    // description that wrote M2.PAR.
    fixtures::MachineDesc m2;
};

class MaterialSelectWindowTest : public SelectWindowTest {};
class ModeChangeWindowTest : public SelectWindowTest {};

} // namespace

TEST_F(MachineSelectWindowTest, OkOnAMachineLoadsItAndShowsItsName) {
    open();
    // This file and the sort list below get contents for M1 first, so that the checks at the end
    // can tell whether the machine change cleared them.
    std::string qud;
    NsMakeHitOrderQudPath(qud);
    inst->writeFile(qud, "sort settings of M1");
    const std::string sortList = inst->folder("FMS_TEMP") + "AiSortToolList.dat";
    inst->writeFile(sortList, "T1\r\n");
    // M2 has no configuration copies: it is offered the current one (string 23).
    sink.script(notice::kIdNo);
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Machine Select");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcSelectList, std::nullopt},
                                                           {kIdcMachineChosen, "M1"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 131");
        const ui::Control list = w.item(kIdcSelectList);
        EXPECT_EQ(listLines(list), (std::vector<std::string>{"A.B", "M1", "M2", "M3"}));
        // The dialog opens on the current machine: M1 is at index 1, behind A.B.
        EXPECT_EQ(list.curSel(), 1);
        w.screenshot("nesting-machine-select");
        // Index 2 is M2. The label of the chosen machine has to follow the selection at once,
        // before OK.
        w.item(kIdcSelectList).setCurSel(2);
        EXPECT_EQ(w.item(kIdcMachineChosen).text(), "M2");
        w.click(ui::kIdOk);
    });
    // The view's "Machine:" button runs the command.
    frame->view().item(kIdcMachine).click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kSetupStrAskCopyToMachine});
    EXPECT_EQ(NsCurMachineName(), "M2");
    const std::string nstPr = inst->readFile(data("NST.PR"));
    const _machine record = fixtures::machineRecord(m2);
    // The size is asserted first because memcmp would otherwise read past the end of a short file.
    // The machine record starts directly behind the head.
    ASSERT_GE(nstPr.size(), sizeof(NsNstPrHead) + sizeof record);
    EXPECT_EQ(std::memcmp(nstPr.data() + sizeof(NsNstPrHead), &record, sizeof record), 0);
    // No M2.PSP: NST.PSP is made from M2's special tools.
    EXPECT_EQ(inst->readFile(data("NST.PSP")), "1.00\r\n001\r\n002*\r\n");
    // The two files are treated differently: the hit order file has to be gone, while the sort
    // list has to read back empty.
    EXPECT_FALSE(inst->fileExists(qud));
    EXPECT_EQ(inst->readFile(sortList), "");
    EXPECT_EQ(frame->view().item(kIdcMachineName).text(), "M2");
}

TEST_F(MachineSelectWindowTest, CancelChangesNothingAndAMissingMachineStartsOnTheFirstLine) {
    open();
    // Taken before the dialog opens and compared after each of the two cancels, so any write to
    // NST.PR shows up.
    const std::string nstPr = inst->readFile(data("NST.PR"));
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) { w.click(ui::kIdCancel); });
    frame->dispatchCommand(32771);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(inst->readFile(data("NST.PR")), nstPr);
    EXPECT_EQ(NsCurMachineName(), "M1");
    EXPECT_TRUE(sink.texts().empty());

    // Removes the file of the current machine. M1 drops out of the list, the selection falls back
    // to index 0 and a message reports the missing machine.
    ASSERT_TRUE(winpath::removeFile(perm("M1.PAR")));
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(listLines(w.item(kIdcSelectList)),
                  (std::vector<std::string>{"A.B", "M2", "M3"}));
        EXPECT_EQ(w.item(kIdcSelectList).curSel(), 0);
        w.click(ui::kIdCancel);
    });
    frame->dispatchCommand(32771);
    // The sink was still empty after the first dialog, so this one message belongs to the second.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Current machine does not exist. "});
    EXPECT_EQ(inst->readFile(data("NST.PR")), nstPr);
}

// ---- Material Select ---------------------------------------------------------------------------

TEST_F(MaterialSelectWindowTest, F5OnAMaterialCellWritesBothCells) {
    open();
    CKWBView& view = frame->view();
    PartsData& first = RegularParts()[0];
    // Starting values that differ from the sample's stock, so that the choice has to change both
    // material and thickness. Thickness is held in thousandths: 2000 is 2.000 and the 1.600 chosen
    // below becomes 1600.
    nsfield::setText(first.record.material, "AL");
    first.record.thickness = 2000;
    // The part was changed directly in the table, so the grid has to be filled again before its
    // text and the key press are tested.
    view.FillEntryGrid(1);
    ui::Grid& grid = view.grid();
    ASSERT_EQ(grid.text(1, kColMaterial), "AL");
    grid.select(1, kColMaterial);
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Material Select");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcSelectList, std::nullopt},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 139");
        expectNoFailures(uitest::checkLabels(w.window(), {kMaterialListHeading}), "dialog 139");
        const ui::Control list = w.item(kIdcSelectList);
        EXPECT_EQ(list.tabStops(), (std::vector<int>{14, 46}));
        // The sample's stock: SPCC 1.6 in three sizes.
        ASSERT_EQ(list.count(), 1);
        // rfind with position 0 matches at the start of the text alone, so this checks the
        // beginning of the line and leaves the rest open.
        EXPECT_EQ(list.itemText(0).rfind(" 1\tSPCC  \t1.600", 0), 0u) << list.itemText(0);
        // Nothing is preselected, as the part's AL is not in the list; the handler has to select a
        // line before OK.
        EXPECT_EQ(list.curSel(), -1);
        w.screenshot("nesting-material-select");
        w.item(kIdcSelectList).setCurSel(0);
        w.click(ui::kIdOk);
    });
    // Four keys after F1 is F5. It goes to the grid while the material cell is selected, and the
    // dialog runs inside this call.
    uitest::pressKey(grid, ui::kKeyF1 + 4);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(grid.text(1, kColMaterial), "SPCC");
    EXPECT_EQ(grid.text(1, kColThickness), "1.600");
    // The choice has to reach the part record as well as the grid cells.
    EXPECT_EQ(std::string(nsfield::text(RegularParts()[0].record.material)), "SPCC");
    const std::int32_t thick = RegularParts()[0].record.thickness;
    EXPECT_EQ(thick, 1600);
    EXPECT_TRUE(view.materialChanged());
    EXPECT_TRUE(sink.texts().empty());

    // Cancel: nothing chosen.
    driver.then([](uitest::Opened& w) {
        // A line is selected before Cancel to show that a selection alone does not count as a
        // choice.
        w.item(kIdcSelectList).setCurSel(0);
        w.click(ui::kIdCancel);
    });
    // Both start with a text so that the checks below prove that Cancel empties them and does not
    // just leave them alone.
    std::string material = "x", thickness = "y";
    EXPECT_EQ(RunMaterialSelectDialog(material, thickness), 0);
    EXPECT_EQ(material, "");
    EXPECT_EQ(thickness, "");
}

// ---- Change Nesting Mode -----------------------------------------------------------------------

TEST_F(ModeChangeWindowTest, ToLaserStopsOnTheFirstFileTheInstallationLacks) {
    open();
    // An installation whose laser set was never parked.
    ASSERT_TRUE(winpath::removeFile("C:\\KTV9R\\LASER\\DATA\\LASER.PR"));
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Change Nesting Mode");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcModePunch, "Punch"},
                                                           {kIdcModeLaser, "Laser"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 171");
        expectNoFailures(uitest::checkLabels(w.window(), {"Nesting Mode"}), "dialog 171");
        EXPECT_EQ(w.item(kIdcModePunch).check(), 1);
        w.screenshot("nesting-change-mode");
        w.click(kIdcModeLaser);
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(32809);
    EXPECT_EQ(driver.pending(), 0u);
    // The message names the file removed above. Everything checked after it has to be as before
    // the command: mode 1 in the settings and in the program, the punch data folder, machine M1
    // and the loaded parts.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Part File Does Not Exist\nC:\\KTV9R\\LASER\\DATA\\LASER.PR"});
    EXPECT_EQ(settingsMode(), 1);
    EXPECT_EQ(GetNestingMode(), 1);
    EXPECT_EQ(NstRegi_getenv("FMS_DATA").value_or(""), "C:\\KTV9R\\FMS\\DATA\\");
    EXPECT_EQ(frame->view().item(kIdcMachineName).text(), "M1");
    EXPECT_GT(RegularParts().count, 0);
    // The command makes the work folders afterwards.
    EXPECT_TRUE(winpath::isFolder("C:\\KTV9R\\INP\\~SYS"));
}

TEST_F(ModeChangeWindowTest, ToLaserShowsTheLaserMachineAndJob) {
    open();
    // A parked laser set: a laser machine and an empty job.
    const std::string laser = "C:\\KTV9R\\LASER\\DATA\\";
    fixtures::MachineDesc l1;
    l1.name = "L1";
    l1.model = "VJ3000";
    // The parked set uses its own names: LASER.PR for the machine file, and an L in front of the
    // usual name for the others written below.
    inst->writeFile(laser + "LASER.PR", fixtures::nstPrBytes(NsNstPrHead{}, l1));
    // The setup and configuration are copied from the punch set, so they are valid files without
    // being built here.
    for (const char* name : {"NSTSETUP.DAT", "FNCONF.DAT"})
        inst->writeFile(laser + "L" + name, inst->readFile(data(name)));
    for (const char* name : {"NSTPARTS.DAT", "PARTSBENCH.DAT"})
        inst->writeFile(laser + "L" + name, std::string(4, '\0'));
    for (const char* name : {"FileNameList.txt", "FileNameListFiller.txt", "FileNameList_Ext.txt",
                             "FileNameListFiller_Ext.txt"})
        inst->writeFile(laser + "L" + name, "000\r\n");
    // Read before the switch, because NST.PR is compared afterwards with the parked PUNCH.PR.
    const std::string punchNstPr = inst->readFile(data("NST.PR"));
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        w.click(kIdcModeLaser);
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(32809);
    // googletest evaluates the streamed text when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(settingsMode(), 2);
    CKWBView& view = frame->view();
    EXPECT_EQ(view.item(kIdcMachineName).text(), "L1");
    EXPECT_EQ(view.item(kIdcInputFolder).text(), "C:\\KTV9R\\LASER\\INP");
    // The sample job had parts before the switch; the count of 0 and the empty first file name
    // show that the laser set's empty job has replaced it in both the table and the grid.
    EXPECT_EQ(RegularParts().count, 0);
    EXPECT_EQ(view.grid().text(1, kColFileName), "");
    EXPECT_EQ(std::string(ProgramExtension()), ".LCD");
    // The punch set is parked in the punch data folder.
    EXPECT_EQ(inst->readFile(data("PUNCH.PR")), punchNstPr);
    // The parked file stays in place, and the active NST.PR in the laser folder has the same
    // bytes.
    EXPECT_EQ(inst->readFile(laser + "NST.PR"), inst->readFile(laser + "LASER.PR"));
    view.grid().select(1, kColFileName);
    uitest::screenshot(*frame, "nesting-main-laser");

    // The dialog opens on Laser now; the same mode again changes nothing.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcModeLaser).check(), 1);
        // OK without touching the radio buttons asks for the mode that is already set; the mode
        // has to stay 2 and no message may appear.
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(32809);
    EXPECT_EQ(settingsMode(), 2);
    EXPECT_TRUE(sink.texts().empty());
}
