// Tests of the Machine Select command's list and its steps after OK, of the tool sort list, and
// of the Material Select dialog's table.
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/machineselect.h"
#include "workbench/entry/materialselect.h"

#include "datalib/nshitorderqud.h"
#include "extlibs/setup/confcopy.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"

using entrytest::bytesOf;
using entrytest::NestingTest;

namespace {

// Runs the code behind the machine and material dialogs on the fixture's installation, without a
// dialog, and compares return values, files, messages and view state. SetUp puts several machines
// beside the current one and registers the view, so a test can list them, apply one by name and
// read the outcome back. The current machine, the configuration and the registered view are state
// outside the calls, which is why the base SetUp must run first. The material tests need only
// stock records: they fill a table from them and then ask for the choice by line index.
class MachineSelectTest : public NestingTest {
  protected:
    void SetUp() override {
        NestingTest::SetUp();
        // ApplyMachineSelection gets no view argument; registering the view here is what lets the
        // tests see its modes and label change.
        SetEntryGrid(&view);
        inst.writeFile(dataFile("FNCONF.DAT"), bytesOf(NsFnConfRecord{}));
        fixtures::writePar(inst, machine);
        for (const char* name : {"M2", "A.B"}) {
            fixtures::MachineDesc desc = machine;
            // The record in A.B.PAR is named AB, so a list that shows "A.B" must have taken it
            // from the file name, cutting only the last extension. The std::string makes this a
            // comparison of text, not of pointers.
            desc.name = name == std::string("A.B") ? "AB" : name;
            desc.model = "XJ2000";
            desc.tools = fixtures::numberedTools(3);
            inst.writeFile(permFile(std::string(name) + ".PAR"), fixtures::parBytes(desc));
        }
        // A valid machine file whose name starts with a dot; the list test expects no line for it.
        inst.writeFile(permFile(".X.PAR"), fixtures::parBytes(machine));
    }
    std::string permFile(const std::string& name) const {
        std::string path;
        NsMakePermPath(name, path);
        return path;
    }
    std::string qudPath() const {
        std::string path;
        NsMakeHitOrderQudPath(path);
        return path;
    }
    std::string sortListPath() const { return inst.folder("FMS_TEMP") + "AiSortToolList.dat"; }
    // Searches the raw sink for a question. shown() does not serve here: it is expected to be
    // empty in a test where the copy question was asked.
    bool asked(const char* text) const {
        for (const std::string& t : sink.texts())
            if (t == text)
                return true;
        return false;
    }

    EntryView view;
};

} // namespace

TEST_F(MachineSelectTest, TheListShowsTheParFilesAndStartsOnTheCurrentMachine) {
    const ListedNames listed = StartMachineSelect();
    EXPECT_EQ(listed.lines, (std::vector<std::string>{"A.B", "M1", "M2"}));
    EXPECT_EQ(listed.selected, 1);
    EXPECT_TRUE(shown().empty());

    // With no file for the current machine the selection falls back to index 0 and a message tells
    // why.
    NsSetCurMachineName("GONE");
    const ListedNames missing = StartMachineSelect();
    EXPECT_EQ(missing.selected, 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Current machine does not exist. "});
}

TEST_F(MachineSelectTest, ChoosingAMachineLoadsItAndClearsTheSortFiles) {
    entrytest::addLines({part("P1")});
    inst.writeFile(permFile("M2.PSP"), "1.00\r\n000\r\n");
    inst.writeFile(qudPath(), "old sort settings");
    inst.writeFile(sortListPath(), "T1\r\nT2\r\n");
    // Mode and label are set beforehand so that their reset by the selection can be observed.
    view.modes().jrwMode = true;
    view.SetModeLabel("JRW Nesting");

    ASSERT_EQ(ApplyMachineSelection("M2"), 1);
    EXPECT_EQ(NsCurMachineName(), "M2");
    const std::string nstPr = inst.readFile(dataFile("NST.PR"));
    // NST.PR holds a head and then the machine record, so the comparison skips sizeof(NsNstPrHead)
    // bytes and takes exactly one _machine.
    EXPECT_EQ(nstPr.substr(sizeof(NsNstPrHead), sizeof(_machine)), bytesOf(NsCurMachineRecord()));
    EXPECT_EQ(std::string(nsfield::text(NsCurMachineRecord().model)), "XJ2000");
    EXPECT_EQ(inst.readFile(dataFile("NST.PSP")), "1.00\r\n000\r\n");
    // M2 has no stored configuration: it is offered the current one (string 23, answered No).
    EXPECT_TRUE(asked(kSetupStrAskCopyToMachine));
    // The two sort files end differently: the hit order file is deleted, while the tool sort list
    // is left with no content.
    EXPECT_FALSE(inst.fileExists(qudPath()));
    EXPECT_EQ(inst.readFile(sortListPath()), "");
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "");
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
}

TEST_F(MachineSelectTest, AMachineWithStoredCopiesMakesThemCurrentWithoutAsking) {
    NsSetupRecord own{};
    // A recognisable value: finding 3 in the configuration afterwards shows that M2's stored
    // record became the current one.
    own.nest_type = 3;
    inst.writeFile(permFile("M2.Ncnf"), bytesOf(own));
    inst.writeFile(permFile("M2.Fcnf"), bytesOf(NsFnConfRecord{}));
    inst.writeFile(permFile("M2.Pcnf"), "C:\\KTV9R\\OUT\n.\n.\n.\n");
    ASSERT_EQ(ApplyMachineSelection("M2"), 1);
    EXPECT_FALSE(asked(kSetupStrAskCopyToMachine));
    EXPECT_EQ(NsConfiguration().nest_type, 3);
}

TEST_F(MachineSelectTest, ASortFolderEndingInABackslashGetsNoSecondOne) {
    inst.setUser("File Path", "KTV9R", "C:\\KTV9R\\");
    EXPECT_EQ(qudPath(), "C:\\KTV9R\\PMET\\HITORDER.QUD");
    inst.writeFile(qudPath(), "old");
    // M1 is already current, yet applying it again still removes the hit order file.
    ASSERT_EQ(ApplyMachineSelection("M1"), 1);
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\PMET\\HITORDER.QUD"));
}

TEST_F(MachineSelectTest, AFailedLoadChangesNothingElse) {
    inst.writeFile(qudPath(), "old");
    inst.writeFile(sortListPath(), "T1\r\n");
    view.modes().jrwMode = true;
    // A load that fails returns 0 before any of the later steps, so the sort files, the mode and
    // the current machine must all survive.
    EXPECT_EQ(ApplyMachineSelection("NOPE"), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Machine parameter file does not exist\nNOPE"});
    EXPECT_EQ(NsCurMachineName(), "M1");
    EXPECT_TRUE(inst.fileExists(qudPath()));
    EXPECT_EQ(inst.readFile(sortListPath()), "T1\r\n");
    EXPECT_TRUE(view.modes().jrwMode);
}

TEST_F(MachineSelectTest, ASortListThatCannotBeWrittenIsReported) {
    // A folder in the place of the list makes opening it for writing fail.
    ASSERT_TRUE(winpath::makeFolder(sortListPath()));
    EXPECT_EQ(ResetToolSortList(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"File open error\n" + sortListPath() + " "});
    // The machine change stands.
    sink.clear();
    // The result stays 1 although the list could not be reset: that failure is only shown, and the
    // new machine remains current.
    EXPECT_EQ(ApplyMachineSelection("M2"), 1);
    EXPECT_EQ(NsCurMachineName(), "M2");
    EXPECT_EQ(shown(), std::vector<std::string>{"File open error\n" + sortListPath() + " "});
}

// ---- Material Select ---------------------------------------------------------------------------

namespace {

class MaterialSelectTest : public NestingTest {
  protected:
    // Writes one stock record per pair in the given order and keeps duplicates, leaving it to the
    // table to merge them.
    void writeSheets(const std::vector<std::pair<std::string, double>>& sheets) {
        std::vector<NsStockRecord> records;
        for (const auto& [material, thickness] : sheets) {
            fixtures::SheetDesc sheet;
            sheet.material = material;
            sheet.thickness = thickness;
            records.push_back(fixtures::stockRecord(sheet));
        }
        fixtures::writeStock(inst, records);
    }
};

} // namespace

TEST_F(MaterialSelectTest, TheTableListsTheStockInFileOrderAndGivesTheChosenLine) {
    writeSheets({{"SPCC", 1.0}, {"SPCC", 1.6}, {"SPCC", 1.0}, {"AL", 2.0}});
    MaterialTable table;
    std::vector<std::string> lines;
    // Four sheets give three lines, because the second SPCC 1.0 repeats both material and
    // thickness of the first; SPCC 1.6 differs in thickness and gets its own line.
    EXPECT_EQ(table.Fill([&](const std::string& line) { lines.push_back(line); }), 3);
    ASSERT_EQ(lines.size(), 3u);
    // rfind with position 0 tests for a prefix, so whatever follows the thickness is not compared.
    EXPECT_EQ(lines[0].rfind(" 1\tSPCC  \t1.000", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind(" 3\tAL    \t2.000", 0), 0u) << lines[2];
    std::string material, thickness;
    EXPECT_TRUE(table.Choice(1, material, thickness));
    EXPECT_EQ(material, "SPCC");
    EXPECT_EQ(thickness, "1.600");
    // An index outside 0 to 2 returns false and also empties both strings, so the SPCC and 1.600
    // of the call before cannot linger.
    EXPECT_FALSE(table.Choice(-1, material, thickness));
    EXPECT_EQ(material, "");
    EXPECT_EQ(thickness, "");
    EXPECT_FALSE(table.Choice(3, material, thickness));
    EXPECT_EQ(MaterialListTabStops(), (std::vector<int>{14, 46}));
    EXPECT_TRUE(shown().empty());
}

TEST_F(MaterialSelectTest, AFullTableKeepsEveryListedLineOnItsOwnMaterial) {
    std::vector<std::pair<std::string, double>> sheets;
    // One sheet more than the table holds. The names must differ, since equal pairs would be
    // merged and the table would never fill.
    for (int i = 0; i < kMaterialSlots + 1; ++i)
        sheets.push_back({"M" + std::to_string(i), 1.0});
    writeSheets(sheets);
    MaterialTable table;
    int lines = 0;
    // The surplus material is reported and never reaches the callback, so listed lines and stored
    // slots stay equal in number and a line's index still finds its own material.
    EXPECT_EQ(table.Fill([&](const std::string&) { ++lines; }), kMaterialSlots);
    EXPECT_EQ(lines, kMaterialSlots);
    EXPECT_EQ(shown(), std::vector<std::string>{"Internal Error\nAddMaterialListBox"});
    std::string material, thickness;
    // The first line still names the first material (the table once started over and let the
    // 1025th overwrite it).
    ASSERT_TRUE(table.Choice(0, material, thickness));
    EXPECT_EQ(material, "M0");
    // The last valid index is kMaterialSlots - 1, which holds M1023; the surplus M1024 has no
    // slot, so asking for index kMaterialSlots fails.
    ASSERT_TRUE(table.Choice(kMaterialSlots - 1, material, thickness));
    EXPECT_EQ(material, "M1023");
    EXPECT_FALSE(table.Choice(kMaterialSlots, material, thickness));
}
