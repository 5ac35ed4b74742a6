// Tests of the small entry dialogs' logic without windows: the remembered answers and codes, the
// Quantity Change range, the bin list's tab stops and line numbers, the start of a list dialog on
// the folder list, and the program listing.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/entrydialogs.h"
#include "workbench/entry/folderlist.h"

#include "testsupport/fixtures/machinefiles.h"

using entrytest::EntryTest;

namespace {

// The tests call the functions behind the entry dialogs directly, without opening a window.
// Accepted answers go into one shared memory that EntryDialogAnswers returns, and the tests read
// it back to see what was kept. The list functions turn the machine's unit, the folder names or a
// program file into what a dialog would show, while their messages land in the fixture's sink.
class EntryDialogsLogicTest : public EntryTest {};

} // namespace

TEST_F(EntryDialogsLogicTest, CommonLineCodesAndTheRadioTheyOpenOn) {
    EXPECT_EQ(EntryDialogAnswers().commonLine, 0);
    const struct {
        char code;
        // A code of 0, meaning nothing answered yet, and an unknown code both open on the first
        // button, Yes.
        int radio;
    } opens[] = {{0, 0}, {'Y', 0}, {'N', 1}, {'X', 2}, {'Z', 3}, {'?', 0}};
    for (const auto& c : opens)
        EXPECT_EQ(CommonLineRadio(c.code), c.radio) << c.code;
    // Yes, No and X only are tested in this order; none of them checked is Y only.
    EXPECT_EQ(CommonLineCode(true, false, false), 'Y');
    EXPECT_EQ(CommonLineCode(false, true, false), 'N');
    EXPECT_EQ(CommonLineCode(false, false, true), 'X');
    EXPECT_EQ(CommonLineCode(false, false, false), 'Z');
    EXPECT_EQ(CommonLineCode(true, true, true), 'Y');
}

TEST_F(EntryDialogsLogicTest, QuantityChangeRemembersOnlyValuesWithinRange) {
    // A copy of the memory, taken before any change is offered.
    const EntryDialogMemory start = EntryDialogAnswers();
    EXPECT_EQ(start.quantity, 0);
    EXPECT_EQ(start.quantityMode, 0);
    EXPECT_EQ(start.multiplier, 1);
    // The arguments are mode, quantity and multiplier. A quantity of 12000 or -1 and a multiplier
    // of 10000 are refused, while 9999 is still a good quantity.
    EXPECT_FALSE(AcceptQuantityChange(0, 12000, 1));
    EXPECT_FALSE(AcceptQuantityChange(1, 5, 10000));
    EXPECT_FALSE(AcceptQuantityChange(0, -1, 1));
    // A refused change leaves the remembered quantity untouched.
    EXPECT_EQ(EntryDialogAnswers().quantity, 0);
    EXPECT_TRUE(AcceptQuantityChange(1, 9999, 3));
    EXPECT_EQ(EntryDialogAnswers().quantityMode, 1);
    EXPECT_EQ(EntryDialogAnswers().quantity, 9999);
    EXPECT_EQ(EntryDialogAnswers().multiplier, 3);
}

TEST_F(EntryDialogsLogicTest, BinListTabStopsFollowTheMachinesUnit) {
    fixtures::MachineDesc machine;
    for (const auto& [unit, stops] : std::vector<std::pair<char, std::vector<int>>>{
             {'M', {15, 50, 85, 120}}, {'E', {20, 50, 85, 115}}}) {
        machine.unit = unit;
        // The unit goes through the machine file and is read back, because the tab stops follow
        // the current machine and not the test's own description.
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
        EXPECT_EQ(BinListTabStops(), stops) << unit;
    }
    // The number is the text before the first tab without its leading blanks; an empty line gives
    // "0".
    EXPECT_EQ(BinNumberOfLine("12\t100.00  -\t200.00"), "12");
    EXPECT_EQ(BinNumberOfLine(" 8\t 10.00"), "8");
    EXPECT_EQ(BinNumberOfLine(""), "0");
}

TEST_F(EntryDialogsLogicTest, AListDialogStartsOnItsNameOrOnTheFirstLine) {
    // Added unsorted and in mixed case; the dialog lists them sorted and in capitals.
    for (const char* name : {"job2", "Alpha", "JOB1"})
        AddFolderListItem(name);
    ListedNames listed = StartFolderListDialog("job1", "Current directory does not exist. ");
    EXPECT_EQ(listed.lines, (std::vector<std::string>{"ALPHA", "JOB1", "JOB2"}));
    // "job1" is found without regard to case, at index 1 behind ALPHA.
    EXPECT_EQ(listed.selected, 1);
    EXPECT_TRUE(sink.texts().empty());

    listed = StartFolderListDialog("NOWHERE", "Current directory does not exist. ");
    // An unknown name falls back to the first line, and the text passed in by the caller is shown.
    EXPECT_EQ(listed.selected, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Current directory does not exist. "});
}

TEST_F(EntryDialogsLogicTest, ProgramListingNumbersTheLinesAndKeepsALastLinesCharacters) {
    // Each line gets a four-digit number, a colon and two blanks. The CR before an LF or at the
    // end of the file is dropped, an empty line keeps its number, and an empty file succeeds with
    // no lines at all.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF lines", "G92X1000.Y500.\r\nM30\r\n", {"0001:  G92X1000.Y500.", "0002:  M30"}},
        {"no line end at the end", "G92X1000.\nM30", {"0001:  G92X1000.", "0002:  M30"}},
        {"a lone CR at the end", "M30\r", {"0001:  M30"}},
        {"an empty line", "A\n\nB\n", {"0001:  A", "0002:  ", "0003:  B"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile("C:\\PARTS\\Prog.GCD", c.text);
        std::string shown;
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadProgramListing("C:\\PARTS\\Prog.GCD", shown, lines));
        // The path is shown in small letters, however the caller wrote it.
        EXPECT_EQ(shown, "c:\\parts\\prog.gcd");
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(EntryDialogsLogicTest, ProgramListingReadsLongLinesInPiecesAndReportsAMissingFile) {
    inst.writeFile("C:\\PARTS\\LONG.GCD", std::string(300, 'X') + "\n");
    std::string shown;
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadProgramListing("C:\\PARTS\\LONG.GCD", shown, lines));
    ASSERT_EQ(lines.size(), 2u);
    // A line is read in pieces of at most 253 characters and each piece is numbered like a line of
    // its own: 300 becomes 253 and 47.
    EXPECT_EQ(lines[0], "0001:  " + std::string(253, 'X'));
    EXPECT_EQ(lines[1], "0002:  " + std::string(47, 'X'));

    EXPECT_FALSE(ReadProgramListing("C:\\PARTS\\NONE.GCD", shown, lines));
    // The lines of the earlier listing are gone after a failure, yet the path is still filled in.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(shown, "c:\\parts\\none.gcd");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Open Error"});
}
