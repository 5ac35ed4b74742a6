// The setup-data load without its window: the settings file read and written, machine types and
// kinds, the Load of the selected items into the selection table, and the Stordex Load command on
// a scripted dialog.
#include "workbench/entry/stordexload.h"

#include "workbench/entry/folderlist.h"
#include "workbench/entry/tests/fixture.h"

#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/stordexfake.h"

#include <gtest/gtest.h>

namespace {

using entrytest::EntryTest;
using testsupport::StordexFakeScript;

// Every test starts from file unit 1 and the same input folder. The tests fill script after fake
// has been built from it and still see their values answered, so they set it up first, call the
// load code, then compare script.calls, the ordered log of calls the control received.
class StordexLoadLogicTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        // The unit is shared state reached through a reference, so it is set again for each test;
        // otherwise a test that sets 0 would change what the next one starts from.
        StordexFileUnit() = 1;
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
    }
    std::string ini() const { return dataFile("stordexManager.ini"); }
    StordexFakeScript script;
    // Must stay below script: members are initialized in declaration order, and fake is built from
    // script.
    testsupport::StordexFakeInstall fake{script};
};

// The lines are read by position: server, position, the count of numbers and the numbers, the
// unit, the count of history entries and the entries, then the relocate line. Here the 2 makes 7
// and 8 numbers, so "Inch" falls on the unit line.
TEST_F(StordexLoadLogicTest, SettingsFileFieldsAndTheirEdges) {
    inst.writeFile(ini(), "srv1\r\nJOBS\r\n2\r\n7\r\n8\r\nInch\r\n12\r\n"
                          "h0\r\nh1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
                          "Relocate_Yes\r\n");
    StordexFileUnit() = 0;
    StordexManagerSettings s;
    ASSERT_TRUE(ReadStordexManagerIni(ini(), s));
    EXPECT_EQ(s.server, "srv1");
    EXPECT_EQ(s.position, "JOBS");
    EXPECT_EQ(StordexFileUnit(), 0); // "Inch" is no unit of the file: left as it was
    ASSERT_EQ(s.history.size(), 10u); // twelve listed, ten taken
    EXPECT_EQ(s.history[9], "h9");
    EXPECT_TRUE(s.restore); // the line after all twelve entries

    // Bare line feeds, empty server and position, and a count of 0 that puts the unit directly
    // after it. The same s is read into again, so the old ten entries and restore must be
    // replaced; the 300-character entry is cut to 259.
    inst.writeFile(ini(), "\n\n0\ninch\n1\n" + std::string(300, 'x') + "\nRelocate_No\n");
    ASSERT_TRUE(ReadStordexManagerIni(ini(), s));
    EXPECT_EQ(StordexFileUnit(), 1);
    EXPECT_EQ(s.history.at(0).size(), 259u);
    EXPECT_FALSE(s.restore);

    EXPECT_FALSE(ReadStordexManagerIni(dataFile("none.ini"), s));
}

TEST_F(StordexLoadLogicTest, WritesTenHistoryEntriesAndTheNumbers) {
    script.server = "srv2";
    script.position = "A\\B";
    script.numbers = {120, 45, 9};
    for (int i = 0; i < 10; ++i)
        script.history.push_back("e" + std::to_string(i));
    StordexFileUnit() = 0;
    auto control = stordex::CreateKeyManager();
    // The last argument false gives the closing Relocate_No line, and the unit 0 set above is
    // written as "mm". Both lists are preceded by their counts, 3 and 10, which the reader needs
    // to find the lines after them.
    WriteStordexManagerIni(ini(), *control, false);
    EXPECT_EQ(inst.readFile(ini()), "srv2\nA\\B\n3\n120\n45\n9\nmm\n10\ne0\ne1\ne2\ne3\ne4\ne5\ne6\n"
                                    "e7\ne8\ne9\nRelocate_No\n");
    // Pins the order of the calls as well as their number: an added or repeated query of the
    // control fails here even when the file text is right.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"15", "31", "41", "40", "38"}));
}

TEST_F(StordexLoadLogicTest, MachineTypesAndKinds) {
    auto control = stordex::CreateKeyManager();
    EXPECT_EQ(StordexMachineTypes(*control, false, true),
              (std::vector<std::string>{"Corvel", "Punch"}));
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"44:20", "13:20", "44:20", "13:20", "44:15", "13:15"}));
    // The log grows across calls, so it is emptied for the next comparison to cover only the call
    // that follows.
    script.calls.clear();
    EXPECT_EQ(StordexMachineTypes(*control, true, true), std::vector<std::string>{"Laser"});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"44:10", "13:10"}));

    script.calls.clear();
    EXPECT_EQ(ApplyStordexMachineType(*control, "Corvel"), 1);
    EXPECT_EQ(ApplyStordexMachineType(*control, "Plasma"), 0);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"44:15", "13:15", "36", "36"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error \nNot Match ComboType "});

    EXPECT_EQ(StordexMachineKinds(0x10010), (std::vector<std::string>{"FS", "KALDER"}));
    // The kinds come from single bits: 0xF003F has bits 0 to 5 and 16 to 19 set, which makes ten
    // names. Bit 6 alone, 0x40 below, lies between the two groups and gives none.
    EXPECT_EQ(StordexMachineKinds(0xF003F).size(), 10u);
    EXPECT_EQ(StordexMachineKinds(0xF003F).back(), "FENO");
    EXPECT_TRUE(StordexMachineKinds(0x40).empty());
}

// The result tells only whether a dash was found; a side missing next to the dash reads as 0. A
// leading dash is the separator and no minus sign, so "-2500" gives x 0 and y 2500.
TEST_F(StordexLoadLogicTest, SheetSizeTexts) {
    struct Case {
        const char* text;
        bool dash;
        double x, y;
    } cases[] = {
        {"1250-2500", true, 1250, 2500},
        {"1219.2-2438.4", true, 1219.2, 2438.4},
        {"1250x2500", false, 0, 0},
        {"", false, 0, 0},
        {"-2500", true, 0, 2500},
        {"1250-", true, 1250, 0},
    };
    for (const Case& c : cases) {
        // Preset to -1 so that the comparison with 0 proves both outputs are written even when the
        // parser returns false.
        double x = -1, y = -1;
        EXPECT_EQ(ParseStordexSheetSize(c.text, x, y), c.dash) << c.text;
        EXPECT_DOUBLE_EQ(x, c.x) << c.text;
        EXPECT_DOUBLE_EQ(y, c.y) << c.text;
    }
}

TEST_F(StordexLoadLogicTest, LoadStopsAtTheTableSize) {
    testsupport::StordexFakeItem item;
    item.key = "P";
    item.data.name = "P";
    script.selected = {item};
    // One item is listed but 201 are reported, one more than the load takes. It still returns 1
    // with a full table and one message, and the last item asked for is P199.
    script.selectedCount = 201;
    script.position = "JOBS";
    auto control = stordex::CreateKeyManager();
    StordexFolders folders = MakeStordexFolders();
    auto table = std::make_unique<StordexSelectionTable>();
    EXPECT_EQ(LoadStordexSelection(*control, folders, *table), 1);
    EXPECT_EQ(table->count, kStordexSelectionMax);
    EXPECT_EQ(nsfield::str(table->records[0].name), "P");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kStordexTooManyItems});
    EXPECT_EQ(script.calls.back(), "57:P199|JOBS\\");
}

// The command on a dialog that "downloads" programs as the server would.
StordexFolders* seenFolders = nullptr;
// Takes the place of the dialog: copies the folders out for the test, fills the selection table
// with three records and writes their files into the download folder. seenFolders must point at
// something before this runs.
int downloadTwo(StordexFolders& folders) {
    *seenFolders = folders;
    StordexSelectionTable& table = StordexSelection();
    table.count = 0;
    for (const char* name : {"PA", "PB", "PC"}) {
        StordexSelectionRecord& r = table.records[table.count++];
        // Clears the whole record, so fields not set below are zero rather than left from an
        // earlier selection.
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        nsfield::setText(r.name, name);
        r.sheet_x = 1000;
    }
    const std::string dl = folders.downloadFolder + "\\";
    FILE* f;
    for (const char* name : {"PA", "PB", "PC"}) {
        f = textfile::open(dl + name + ".ncd", "wb");
        std::fputs("(COMMENT)\nG90\nM30\n", f);
        std::fclose(f);
    }
    // PC uses a special tool without an outline: the user skips it. The tool list's columns as
    // the data library's writer lays them out (shape 10 a special tool).
    f = textfile::open(dl + "PC.utl", "wb");
    std::fprintf(f,
                 "%2d%4d%c%8d%4d%4d%8.3f%8.3f%8.3f%8.3f%-6.6s%4d%4d%4d%4d%-4.4s%c%8.3f%2d%2d%2d%"
                 "2d%4d%2d%8.3f%6s%2d%8d%2d%8d%10s%-6.6s%8.3f\n",
                 5, 0, ' ', 7, 4, 10, 0.0, 0.0, 0.0, 0.0, "KEYX", 0, 0, 0, 0, "", ' ', 0.0, 0, 0,
                 0, 0, 0, 0, 0.0, "", 0, 0, 0, 0, "", "", 0.0);
    std::fclose(f);
    return 1;
}
int cancelDialog(StordexFolders&) {
    return 0;
}
// Answers 2, the skip, to the question about a special tool without an outline, which is what
// keeps PC out of the parts table.
int skipAsk(const std::string&, double&, double&, int, const std::string&, const std::string&) {
    return 2;
}

TEST_F(StordexLoadLogicTest, CommandConvertsTheDownloadedProgramsAndAddsThem) {
    entrytest::FakeConverter converter;
    entrytest::RecordingGrid grid;
    StordexFolders folders;
    // Has to be set before OnStordexLoad, because downloadTwo writes through the pointer.
    seenFolders = &folders;
    SetMissingSpToolAsk(skipAsk);
    SetStordexLoadDialog(downloadTwo);
    inst.writeFile("C:\\KTV9R\\PERM\\KEEP", "");
    OnStordexLoad();
    // Both hooks are global, so they are taken out again before the checks; a failed ASSERT below
    // then can't leave them set for later tests.
    SetStordexLoadDialog(nullptr);
    SetMissingSpToolAsk(nullptr);

    EXPECT_TRUE(winpath::exists(folders.workFolder + "\\PA.NC"));
    EXPECT_TRUE(winpath::exists(folders.workFolder + "\\PB.NC"));
    // PC is missing although it was downloaded: a skipped program never reaches the converter.
    EXPECT_EQ(converter.converted, (std::vector<std::string>{folders.workFolder + "\\PA.NC",
                                                             folders.workFolder + "\\PB.NC"}));
    const PartsTable& table = CurrentParts();
    ASSERT_EQ(table.count, 2);
    // The path is kept without its extension, which stands in a field of its own, so folder\PA.NC
    // is stored as folder\PA and NC.
    EXPECT_EQ(nsfield::str(table[0].part_path), folders.workFolder + "\\PA");
    EXPECT_EQ(table[1].file_kind, kPartKindOwnExtension);
    EXPECT_EQ(nsfield::str(table[1].extension), "NC");
    EXPECT_EQ(WorkbenchEntrySettings().fileTypeIndex, 0); // the user's choice stays
    EXPECT_TRUE(sink.texts().empty());
}

// A cancelled dialog ends silently, while a dialog that was accepted but left no files gives the
// message. The texts add up over both runs, so the first check has to come before the second
// command.
TEST_F(StordexLoadLogicTest, CommandWithoutDownloadsOrCancelled) {
    SetStordexLoadDialog(cancelDialog);
    OnStordexLoad();
    EXPECT_TRUE(sink.texts().empty());
    SetStordexLoadDialog([](StordexFolders&) { return 1; });
    OnStordexLoad();
    SetStordexLoadDialog(nullptr);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Couldn't get local copy of file(s) from STORDEX! "});
}

} // namespace
