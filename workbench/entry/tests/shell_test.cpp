// The workbench shell's logic without windows: its profile entries, the file-name list upgrade and
// reload of the parts, blank-nesting preparation and the view's first update.
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/entry/modechange.h"
#include "workbench/entry/runcommands.h"
#include "workbench/entry/shellsettings.h"

#include "datalib/nsfield.h"
#include "datalib/nslists.h"
#include "fixture.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "workbench/chain/runservices.h"

#include "testsupport/fixtures/machinefiles.h"
#include <algorithm>

namespace {

using entrytest::EntryTest;
using entrytest::Line;

// Checks the shell's settings, list files and commands by preparing profile entries and data
// files, calling one function and reading the outcome back. Much of the state is global (the parts
// tables, the current machine, the edited and drawing flags), so the tests set it explicitly.
// Machine tests write NST.PR, load it with NsReadCurMachine before the call, and load it again
// afterwards so that the checks see what was stored. Messages go to the sink, which collects them
// in order and must be cleared between steps that are checked separately.
class ShellTest : public EntryTest {};

TEST_F(ShellTest, NcFileExtensionSetFromTheProfile) {
    struct Case {
        std::string value;
        NcFileExtensionSet set;
    };
    // The default set, expected for each value that is not a dot followed by one to three
    // characters: ".ABCD" is too long, "PUN" has no dot and "" is empty.
    const NcFileExtensionSet nc;
    const Case cases[] = {
        {".PUN", {".PUN", "*.PUN", "\\*.PUN", "PUN"}},
        {".N", {".N", "*.N", "\\*.N", "N"}},
        {".ABCD", nc},
        {"PUN", nc},
        {"", nc},
    };
    for (const Case& c : cases) {
        inst.setUser("Nesting\\Configuration", "NC file extension", c.value);
        // The profile is read at this call, so it has to follow setUser in each round; the set of
        // the round before would be checked otherwise.
        InitNcFileExtension();
        const NcFileExtensionSet& got = NcFileExtension();
        EXPECT_EQ(got.extension, c.set.extension) << c.value;
        EXPECT_EQ(got.search, c.set.search) << c.value;
        EXPECT_EQ(got.folder, c.set.folder) << c.value;
        EXPECT_EQ(got.bare, c.set.bare) << c.value;
        // The extension is held in the entry settings as well, and the two must agree.
        EXPECT_EQ(WorkbenchEntrySettings().ncExtension, c.set.extension) << c.value;
    }
}

TEST_F(ShellTest, WindowPosNeedsTenNumbersAndNeverOpensMinimised) {
    WindowPos pos;
    // Nine numbers are refused, and so is a tenth that is no number: a position is taken whole or
    // not at all.
    EXPECT_FALSE(ParseWindowPos("0,1,-1,-1,-1,-1,10,20,810", pos));
    EXPECT_FALSE(ParseWindowPos("", pos));
    EXPECT_FALSE(ParseWindowPos("0,1,-1,-1,-1,-1,10,20,810,x", pos));
    ASSERT_TRUE(ParseWindowPos("0,2,-1,-1,-1,-1,10,20,810,620", pos));
    // The second number is the show state. 2 means minimised and is turned into normal, while 3,
    // maximised, is kept.
    EXPECT_EQ(pos.showCmd, kShowNormal);
    EXPECT_EQ(pos.right, 810);
    ASSERT_TRUE(ParseWindowPos("2,3,-1,-1,-8,-8,10,20,810,620", pos));
    EXPECT_EQ(pos.showCmd, kShowMaximized);
    WriteWindowPos(pos);
    WindowPos back;
    ASSERT_TRUE(ReadWindowPos(back));
    // Writing, reading and formatting give back the same ten numbers, including the leading flags
    // value and the negative corners.
    EXPECT_EQ(FormatWindowPos(back), "2,3,-1,-1,-8,-8,10,20,810,620");
}

TEST_F(ShellTest, SavedColumnWidthsBelow200OrWithAGapGiveTheDefaults) {
    // Stores 17 widths as C00 to C16: the first as given, a 0 at gapAt, and 700 plus the column
    // number elsewhere. With gapAt -1 no column matches, so there is no gap.
    auto save = [&](int first, int gapAt) {
        for (int col = 0; col < 17; ++col) {
            const int width = col == 0 ? first : col == gapAt ? 0 : 700 + col;
            inst.setUser("Nesting\\Main Grid", entry::formatC("C%02d", col), std::to_string(width));
        }
    };
    save(199, -1);
    // A 0 in the first column stands for "use the defaults". 199 is just under the limit and 200
    // just on it.
    EXPECT_EQ(ReadMainGridWidths()[0], 0);
    save(200, -1);
    MainGridWidths widths = ReadMainGridWidths();
    EXPECT_EQ(widths[0], 200);
    EXPECT_EQ(widths[16], 716);
    // The first column is wide enough here, but the 0 in column 5 discards the whole set, not just
    // that column.
    save(600, 5);
    EXPECT_EQ(ReadMainGridWidths()[0], 0);

    MainGridWidths kept{};
    kept.fill(500);
    MainGridWidths current{};
    current[3] = 999; // hidden columns read 0: their kept width stays
    const MainGridWidths written = WriteMainGridWidths(kept, current);
    EXPECT_EQ(written[3], 999);
    EXPECT_EQ(written[4], 500);
    // The merged widths can be read again because each of the 17 is filled and the first, 500, is
    // above the limit. Storing the zeros of hidden columns would make the next read fall back to
    // the defaults.
    EXPECT_EQ(ReadMainGridWidths()[3], 999);
}

TEST_F(ShellTest, ModeInputsKeepTheOtherModesValues) {
    inst.setUser("Nesting\\Settings", "Laser Input Directory", "C:\\KTV9R\\LASER\\INP\\JOB");
    inst.setUser("Nesting\\Settings", "Extension Laser Input", "9"); // out of range: 0
    inst.setUser("Nesting\\Settings", "Extension Punch Input", "3");
    ModeInputs in = ReadModeInputs();
    EXPECT_EQ(in.laserType, 0);
    EXPECT_EQ(in.punchType, 3);
    // Mode 1 replaces the punch folder and type, 3 becoming 2. The laser folder is written back
    // from the values read before, so a caller has to read the inputs first.
    WriteModeInputs(in, 1, "C:\\KTV9R\\INP\\A", 2);
    const ModeInputs back = ReadModeInputs();
    EXPECT_EQ(back.punchFolder, "C:\\KTV9R\\INP\\A");
    EXPECT_EQ(back.punchType, 2);
    EXPECT_EQ(back.laserFolder, "C:\\KTV9R\\LASER\\INP\\JOB");
}

TEST_F(ShellTest, ProgramFolderAndQuotedPaths) {
    EXPECT_EQ(ProgramFolderOf("C:\\KTV9R\\FMS\\BIN\\Nesting.exe"), "C:\\KTV9R\\FMS\\BIN\\");
    EXPECT_TRUE(sink.texts().empty());
    // A name without a backslash is reported, but still comes back with one added, so the result
    // can be used as a folder prefix.
    EXPECT_EQ(ProgramFolderOf("Nesting"), "Nesting\\");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error\nExecBasePath"});
    std::string quoted;
    // The return value counts the closing zero of a C string: eight characters, two quotes and the
    // zero make 11. A path already in quotes is left alone, so "q" with its quotes gives 3 + 1 =
    // 4.
    EXPECT_EQ(QuotePath(quoted, "C:\\A B\\x"), 11);
    EXPECT_EQ(quoted, "\"C:\\A B\\x\"");
    EXPECT_EQ(QuotePath(quoted, "\"q\""), 4);
    EXPECT_EQ(quoted, "\"q\"");
}

// ---- file-name lists and the reload
// --------------------------------------------------------------

TEST_F(ShellTest, ConvertFileNameListWritesTheExtendedForm) {
    struct Case {
        std::string plain;
        int result;
        std::string extended;
        std::string message;
    };
    // The leading number is copied, not counted again: in the third case the line without a tab is
    // dropped, but the header stays 002. Zero entries are valid; 601 and -1 are refused with the
    // number in the message.
    const Case cases[] = {
        {"002\n~N001\tC:\\PARTS\\A B\n~N002\tC:\\P\\C\n", 1,
         "002\r\n~N001|0|0|0||C:\\PARTS\\A B\r\n~N002|0|0|0||C:\\P\\C\r\n", ""},
        {"000\n", 1, "000\r\n", ""},
        {"002\nno tab here\n~N002\tC:\\P\\C\n", 1, "002\r\n~N002|0|0|0||C:\\P\\C\r\n", ""},
        {"601\n", 0, "",
         "File Read Error: \nC:\\KTV9R\\FMS\\DATA\\FileNameList.txt \nNumber of "
         "Line is incorrect = 601 "},
        {"-1\n", 0, "",
         "File Read Error: \nC:\\KTV9R\\FMS\\DATA\\FileNameList.txt \nNumber of "
         "Line is incorrect = -1 "},
    };
    const std::string plain = dataFile("FileNameList.txt");
    const std::string ext = dataFile("FileNameList_Ext.txt");
    for (const Case& c : cases) {
        inst.writeFile(plain, c.plain);
        sink.clear();
        EXPECT_EQ(ConvertFileNameList(plain, ext), c.result) << c.plain;
        // The cases share one output file, so the empty text expected after a refusal also shows
        // that the list of the case before does not survive it.
        EXPECT_EQ(inst.readFile(ext), c.extended) << c.plain;
        EXPECT_EQ(sink.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message});
    }
    sink.clear();
    EXPECT_EQ(ConvertFileNameList(dataFile("NONE.txt"), ext), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File Open Error \nC:\\KTV9R\\FMS\\DATA\\NONE.txt "});
}

TEST_F(ShellTest, UpgradeMakesOnlyTheMissingExtendedLists) {
    inst.writeFile(dataFile("FileNameList.txt"), "001\n~N001\tC:\\P\\A\n");
    inst.writeFile(dataFile("PFileNameListFiller.txt"), "001\n~F001\tC:\\P\\F\n");
    inst.writeFile(dataFile("FileNameListFiller.txt"), "000\n");
    // The content is no valid list on purpose: finding it unchanged proves that an existing
    // extended file is neither converted again nor rewritten.
    inst.writeFile(dataFile("FileNameListFiller_Ext.txt"), "kept");
    EXPECT_EQ(UpgradeFileNameLists(), 1);
    EXPECT_EQ(inst.readFile(dataFile("FileNameList_Ext.txt")), "001\r\n~N001|0|0|0||C:\\P\\A\r\n");
    EXPECT_EQ(inst.readFile(dataFile("PFileNameListFiller_Ext.txt")),
              "001\r\n~F001|0|0|0||C:\\P\\F\r\n");
    EXPECT_EQ(inst.readFile(dataFile("FileNameListFiller_Ext.txt")), "kept");
    EXPECT_TRUE(sink.texts().empty()); // the sets without plain lists have nothing to upgrade
}

TEST_F(ShellTest, ReloadReadsBothTablesAndShowsTheRegularOne) {
    Line a;
    a.path = "C:\\PARTS\\A";
    entrytest::addLines({a.build()});
    ASSERT_EQ(WriteRegularParts(), 1);
    {
        // While this object lives the filler table is the current one, so the same addLines call
        // fills the other table. The inner block ends it before the reload is set up.
        FillerTableScope filler;
        Line f;
        f.path = "C:\\PARTS\\F";
        entrytest::addLines({f.build()});
        ASSERT_EQ(WriteFillerParts(), 1);
    }
    ClearPartsTable();
    // The tables are swapped before the reload, so the check that the regular one is current
    // afterwards tests the reload itself.
    SwapPartsTables(true);
    EXPECT_EQ(ReloadPartsFiles(), 1);
    EXPECT_FALSE(FillerTableIsCurrent());
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\PARTS\\A");
    ASSERT_EQ(FillerParts().count, 1);
    EXPECT_EQ(nsfield::str(FillerParts()[0].part_path), "C:\\PARTS\\F");
}

// ---- blank nesting
// -------------------------------------------------------------------------------

TEST_F(ShellTest, PrepareBlankNestingTakesTheFirstBlankRunRecord) {
    NsNstPrHead head{};
    head.batch = 1;
    nsfield::setText(head.schedule_name, "OLD");
    fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
    ASSERT_EQ(NsReadCurMachine(), 1);
    NsBlankRunRecord blank{};
    nsfield::setText(blank.material, "AL5052");
    blank.thickness = 1500;
    // The file is a 32-bit record count followed by the records.
    inst.writeFile(dataFile("BLANKRUN.DAT"),
                   entrytest::bytesOf(std::int32_t{1}) + entrytest::bytesOf(blank));
    EXPECT_EQ(PrepareBlankNesting(nullptr), 1);
    // Loading the machine again makes the checks below look at NST.PR rather than at the header
    // the call changed in memory. Batch 1 and the name OLD were set at the start so that their
    // clearing can be seen.
    ASSERT_EQ(NsReadCurMachine(), 1);
    const NsNstPrHead& written = NsCurMachineHead();
    EXPECT_EQ(nsfield::str(written.material), "AL5052");
    // The unary plus hands the macro a value instead of a reference to the record's field.
    EXPECT_EQ(+(written.thickness), 1500);
    EXPECT_EQ(+(written.blank_nesting), 1);
    EXPECT_EQ(+(written.batch), 0);
    EXPECT_EQ(nsfield::str(written.schedule_name), ""); // outside schedule mode
}

TEST_F(ShellTest, PrepareBlankNestingWithoutARecordChangesAndWritesNothing) {
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPC");
    head.thickness = 1000;
    const std::string nstPr = fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
    ASSERT_EQ(NsReadCurMachine(), 1);
    const std::string before = inst.readFile(nstPr);
    // Two ways of having no record: a file too short to hold its count, and a count of 0.
    for (const std::string& blankRun : {std::string(), entrytest::bytesOf(std::int32_t{0})}) {
        if (blankRun.empty())
            inst.writeFile(dataFile("BLANKRUN.DAT"), "");
        else
            inst.writeFile(dataFile("BLANKRUN.DAT"), blankRun);
        sink.clear();
        EXPECT_EQ(PrepareBlankNesting(nullptr), 0);
        EXPECT_FALSE(sink.texts().empty());
        EXPECT_EQ(inst.readFile(nstPr), before);
        // The header in memory is checked besides the file, since a half-applied change would
        // reach NST.PR with the next write.
        EXPECT_EQ(nsfield::str(NsCurMachineHead().material), "SPC");
        EXPECT_EQ(+(NsCurMachineHead().blank_nesting), 0);
    }
}

TEST_F(ShellTest, PrepareBlankNestingInScheduleModeAsksTheName) {
    configure([](NsSetupRecord& s) { s.fms_schedule = 1; });
    fixtures::writeNstPr(inst, NsNstPrHead{}, fixtures::MachineDesc{});
    ASSERT_EQ(NsReadCurMachine(), 1);
    NsBlankRunRecord blank{};
    nsfield::setText(blank.material, "SPCC");
    blank.thickness = 2300;
    inst.writeFile(dataFile("BLANKRUN.DAT"),
                   entrytest::bytesOf(std::int32_t{1}) + entrytest::bytesOf(blank));
    // The name must be stored before the call, because the view offers the stored one for
    // confirmation.
    NsSetScheduleName("sched1");
    // The view without a window accepts the name it shows: the stored one, upper-cased.
    EXPECT_EQ(PrepareBlankNesting(nullptr), 1);
    std::string stored;
    NsGetScheduleName(stored);
    EXPECT_EQ(stored, "SCHED1");
    ASSERT_EQ(NsReadCurMachine(), 1);
    // The header gets the fixed name ~TEMP, while the confirmed name SCHED1 is kept in the stored
    // schedule name. The two are not interchangeable.
    EXPECT_EQ(nsfield::str(NsCurMachineHead().schedule_name), "~TEMP");
    EXPECT_EQ(+NsCurMachineHead().thickness, 2300);
}

TEST_F(ShellTest, BlankPartsNestingFlagsTheRunAndStartsTheChain) {
    // Records the calls that would start a run, so no nesting program is launched and the test can
    // check which start was requested.
    entrytest::RecordingRunControl run;
    NsNstPrHead head{};
    head.batch = 1;
    fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
    ASSERT_EQ(NsReadCurMachine(), 1);
    entrytest::addLines({Line{}.build()});
    // Set beforehand so that the check after the command shows that it was cleared.
    LayoutEditedFlag() = true;
    sink.script(notice::kIdNo); // no stored configuration of the machine: none made
    EXPECT_EQ(OnBlankPartsNesting(nullptr), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(run.calls, std::vector<std::string>{"StartNestingChain"});
    EXPECT_FALSE(LayoutEditedFlag());
    ASSERT_EQ(NsReadCurMachine(), 1); // as written for the run
    EXPECT_EQ(+NsCurMachineHead().blank_nesting, 1);
    EXPECT_EQ(+NsCurMachineHead().batch, 0);
    // The configuration is loaded from its file again: the command must have stored drive C and
    // folder ~SYS for the run.
    ASSERT_EQ(NsRead_NSTSETUP(), 1);
    EXPECT_EQ(NsConfiguration().output_drive, 'C');
    EXPECT_EQ(nsfield::str(NsConfiguration().output_dir), "~SYS");
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 1u);

    // While a drawing program runs the command refuses.
    run.calls.clear();
    DrawingWindowOpen() = true;
    EXPECT_EQ(OnBlankPartsNesting(nullptr), 0);
    EXPECT_TRUE(run.calls.empty());
    // The flag is global, so it is put back for whatever runs next.
    DrawingWindowOpen() = false;
}

// ---- first update
// --------------------------------------------------------------------------------

TEST_F(ShellTest, FirstUpdateRepairsABrokenStationCountAndEnds) {
    fixtures::MachineDesc machine;
    // A count of 120 is treated as damage: the update reports it, stores 99 and asks the shell to
    // end with code 1 instead of going on with the bad machine.
    machine.stations = 120;
    inst.writeFile(dataFile("FNCONF.DAT"), std::string(320, '\0'));
    const std::string nstPr = fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
    EntryView view;
    const FirstUpdateResult result = EntryFirstUpdate(view, nullptr);
    EXPECT_TRUE(result.exit);
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> texts = sink.texts();
    // The message is searched for in the whole list, so other messages around it do not matter.
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "NST.PR is broken !!! \nPlease Reload Machine "),
        texts.end());
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(+(NsCurMachineRecord().station_count), 99);
}

TEST_F(ShellTest, FirstUpdateLoadsTheJobAndTheProfile) {
    fixtures::writeNstPr(inst, NsNstPrHead{}, fixtures::MachineDesc{});
    inst.writeFile(dataFile("FNCONF.DAT"), std::string(320, '\0'));
    inst.setUser("File Path", "Zcp_bin", "C:\\KTV9R\\ZCP\\BIN");
    inst.setUser("Nesting\\Settings", "Punch Input Directory", "C:\\KTV9R\\INP");
    Line a;
    a.path = "C:\\PARTS\\A";
    entrytest::addLines({a.build()});
    ASSERT_EQ(WriteRegularParts(), 1);
    // Resetting after the files are written means the update has to get the job and the settings
    // from disk and profile, not from what the lines above left in memory.
    ResetWorkbenchEntryState();
    EntryView view;
    const FirstUpdateResult result = EntryFirstUpdate(view, nullptr);
    EXPECT_FALSE(result.exit);
    // The text after the macro is evaluated only when the check fails, that is when the list is
    // not empty, so front() is valid there.
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(RegularParts().count, 1);
    EXPECT_EQ(view.machineLabel(), "TESTMACH");
    EXPECT_EQ(view.inputLabel(), "C:\\KTV9R\\INP");
    // The library path is built from the Zcp_bin entry plus a backslash and the file name.
    EXPECT_EQ(std::string(CommonCutLibraryPath()), "C:\\KTV9R\\ZCP\\BIN\\CommonCutLib.dll");
    std::string mrpKey;
    EXPECT_EQ(NstGetRegistryCharStrValue("File Path", "KTV9R_MRP", mrpKey), 1);
    EXPECT_EQ(mrpKey, "A");
}

} // namespace
