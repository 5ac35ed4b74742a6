// The parts-entry view without its window: grid rows, the columns shown per configuration, the
// checks after a cell edit, the keys and F5, and the enabling rules of the workbench menu.
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryview.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsfield.h"
#include "fixture.h"

#include <map>
#include <set>

namespace {

using entrytest::EntryTest;
using entrytest::Line;

// A grid in memory.
class MemoryCells : public EntryCells {
  public:
    int rows() const override { return rows_; }
    // Dropping the cells from the new row count on makes a grid that shrinks and grows again show
    // empty rows there, not old text. Widths, hidden columns and the selection stay.
    void setRows(int rows) override {
        rows_ = rows;
        // The loop header has no increment because erase invalidates its iterator and hands back
        // the next one.
        for (auto it = cells_.begin(); it != cells_.end();)
            it = it->first.first >= rows ? cells_.erase(it) : std::next(it);
    }
    // A cell never written reads as empty text, whatever its row or column; nothing is checked
    // against rows_.
    std::string text(int row, int col) const override {
        auto it = cells_.find({row, col});
        return it == cells_.end() ? std::string() : it->second;
    }
    // Writing does not grow the grid: a text beyond the last row is kept, but rows() still gives
    // what setRows set.
    void setText(int row, int col, const std::string& text) override { cells_[{row, col}] = text; }
    int colWidth(int col) const override { return widths_.count(col) ? widths_.at(col) : 0; }
    void setColWidth(int col, int twips) override { widths_[col] = twips; }
    bool colHidden(int col) const override { return hidden_.count(col) != 0; }
    void setColHidden(int col, bool hidden) override {
        if (hidden)
            hidden_.insert(col);
        else
            hidden_.erase(col);
    }
    void setColComboList(int col, const std::string& list) override { lists[col] = list; }
    int row() const override { return row_; }
    int col() const override { return col_; }
    void select(int row, int col) override {
        row_ = row;
        col_ = col;
    }
    std::vector<int> highlightedRows() const override { return highlighted; }
    void setRedraw(bool) override {}

    // The shown columns as a set.
    std::set<int> shownColumns() const {
        // A column counts as shown until it has been hidden, so a fresh grid reports all columns
        // from 0 to kEntryColumns - 1.
        std::set<int> shown;
        for (int col = 0; col < kEntryColumns; ++col)
            if (!colHidden(col))
                shown.insert(col);
        return shown;
    }

    std::map<int, std::string> lists;
    std::vector<int> highlighted;

  private:
    int rows_ = 0;
    // Row 0 holds the headings, so the selection starts on the first line.
    int row_ = 1, col_ = 1;
    std::map<std::pair<int, int>, std::string> cells_;
    std::map<int, int> widths_;
    std::set<int> hidden_;
};

// A view whose dialogs and questions answer as the test says.
class ScriptedView : public EntryView {
  public:
    // An empty binAnswer plays Cancel: the result is 0, though out is still written.
    int RunBinSizeDialog(std::string& out, int) override {
        out = binAnswer;
        return binAnswer.empty() ? 0 : 1;
    }
    // The question is logged before the scripted answer is given, so a test can count questions
    // whichever way they were answered. 0 refuses to leave, 1 agrees.
    int AskLeaveGroupMode() override {
        asked.push_back("group");
        return leaveGroup;
    }
    // Only the request and its grid row are logged; the table is left alone, so a bin changed
    // around this call was changed by the view.
    void RunQvtBinDialog(int row) override { asked.push_back("qvt " + std::to_string(row)); }
    std::string binAnswer;
    int leaveGroup = 1;
    std::vector<std::string> asked;
};

// Joins the view to the grid in memory and registers it as the entry grid, so that library code
// calling the registered grid reaches this view.
class EntryViewTest : public EntryTest {
  protected:
    // The base class must run first, since it resets the entry state and reads a configuration.
    // The view needs its cells before SetUpGrid can write to them.
    void SetUp() override {
        EntryTest::SetUp();
        view.setCells(&cells);
        SetEntryGrid(&view);
        view.SetUpGrid();
    }
    // The view is a member and dies with the fixture, so its registration is taken back before the
    // entry state is reset.
    void TearDown() override {
        SetEntryGrid(nullptr);
        EntryTest::TearDown();
    }

    // Edits a cell as the grid does: the edit begins, the text goes in, the check follows.
    void edit(int row, int col, const std::string& text) {
        // BeginEdit has to come before the new text: it is the last moment at which the old text,
        // put back after a refused edit, is still in the cell.
        view.BeginEdit(row, col);
        cells.setText(row, col, text);
        view.AfterEdit(row, col);
    }

    // Declared before the view, which is given its address, so it is destroyed after the view.
    MemoryCells cells;
    ScriptedView view;
};

// Row counts include the heading row. The expected values follow (lines / 10 + 1) * 10 + 1, at
// least 31 and at most 601: 29 lines give 31, 30 lines give 41 because one spare row must remain,
// and 600 lines would give 611 but stop at 601.
TEST_F(EntryViewTest, FillGrowsTheGridByTensUpTo601Rows) {
    struct Case {
        int lines;
        int rows;
    };
    for (const Case c :
         {Case{0, 31}, Case{29, 31}, Case{30, 41}, Case{45, 51}, Case{595, 601}, Case{600, 601}}) {
        // Each case starts from a newly set up grid and an empty table, so the rows of the case
        // before cannot pass for this one's.
        view.SetUpGrid();
        ClearPartsTable();
        std::vector<PartsData> lines(static_cast<std::size_t>(c.lines), Line{}.build());
        entrytest::addLines(lines);
        view.FillEntryGrid(1);
        EXPECT_EQ(cells.rows(), c.rows) << c.lines << " lines";
        if (c.lines > 0) {
            // Row numbers have three digits: the last of 31 rows reads "030", the last of 601
            // reads "600". One inserted zero is enough because the last row is never below 30.
            EXPECT_EQ(cells.text(c.rows - 1, kColNo),
                      std::to_string(c.rows - 1).insert(0, c.rows - 1 < 100 ? "0" : ""));
        }
    }
}

// Filling is not a pure display step. Values outside the known codes are put right in the record
// as well, so the test looks at both the cells and the table afterwards.
TEST_F(EntryViewTest, FillShowsEachFieldAsItsColumnSays) {
    Line line;
    line.path = "C:\\PARTS\\bracket";
    line.machine = "m2048";
    line.thickness = 1001;
    line.commonCut = 'Q'; // not a code: shown and kept as "No"
    line.rotation = 2;
    line.priority = 3;
    PartsData d = line.build();
    d.source_mode = 1;
    d.file_kind = kPartKindDxf;
    // The two low bits hold the unloading method and bit 4 the support table. The value 7 is shown
    // as "S" and "Y", and the record is left with 1 | 4 = 5.
    d.record.unloading_flags = 3 | 4; // both unloading bits: suction cup
    entrytest::addLines({d});
    view.FillEntryGrid(1);
    // The name is the last part of the path in upper case, followed by the ending for the file
    // kind.
    EXPECT_EQ(cells.text(1, kColFileName), "BRACKET .dxf");
    EXPECT_EQ(cells.text(1, kColUnloading), "S");
    EXPECT_EQ(cells.text(1, kColSupport), "Y");
    EXPECT_EQ(cells.text(1, kColCommonCut), "No");
    EXPECT_EQ(cells.text(1, kColRotation), "180");
    EXPECT_EQ(cells.text(1, kColPriority), "3");
    EXPECT_EQ(cells.text(1, kColThickness), "1.001");
    EXPECT_EQ(cells.text(1, kColMachine), "M2048");
    const NsPartsRecord& r = RegularParts()[0].record;
    // The unary plus hands the macro a promoted copy instead of a reference to the record's
    // member, and makes one-byte fields print as numbers when a check fails.
    EXPECT_EQ(+(r.common_cut), 'N');
    EXPECT_EQ(+(r.unloading_flags), 1 | 4);
    EXPECT_EQ(nsfield::str(r.machine), "M2048");
}

// In these cases laser mode always offers 180. Punch mode offers it for nest types 2 and 3, but
// not when the unloader is 3.
TEST_F(EntryViewTest, ColumnsAndRotationListFollowModeNestTypeAndUnloader) {
    struct Case {
        int mode; // 1 punch, 2 laser
        int nestType;
        int unloader;
        std::set<int> extra; // shown besides 0-3, 6, 11, 14-16
        const char* rotationList;
    };
    const std::set<int> base = {0, 1, 2, 3, 6, 11, 14, 15, 16};
    const Case cases[] = {
        {1, 0, 0, {12}, "Y|N"},
        {1, 0, 2, {10, 12}, "Y|N"},
        {1, 0, 4, {10, 12}, "Y|N"},
        {1, 1, 0, {9, 10, 12}, "Y|N"},
        {1, 2, 0, {9, 12}, "Y|N|180"},
        {1, 2, 2, {9, 10, 12}, "Y|N|180"},
        {1, 3, 4, {10, 12}, "Y|N|180"},
        {1, 2, 3, {4, 9}, "Y|N"}, // unloader 3 is the loader cell JRW
        {2, 0, 0, {12}, "Y|N|180"},
        {2, 1, 0, {10, 12}, "Y|N|180"},
        {2, 3, 2, {10, 12}, "Y|N|180"},
        {2, 2, 4, {12}, "Y|N|180"},
    };
    for (const Case& c : cases) {
        // The record starts at zero for each case, so only the nest type and the unloader differ
        // between configurations.
        NsSetupRecord setup{};
        setup.nest_type = static_cast<std::uint8_t>(c.nestType);
        setup.unloader = static_cast<std::uint8_t>(c.unloader);
        configure(setup);
        // The nesting mode is kept in the workbench settings and not in the setup record, so
        // configure does not carry it.
        WorkbenchEntrySettings().nestingMode = c.mode;
        view.ShowEntryColumns();
        // The sets are compared whole, so a column shown by mistake fails as surely as a missing
        // one. For nest type 2 with unloader 3 the result is 0 to 4, 6, 9, 11 and 14 to 16.
        std::set<int> expected = base;
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(cells.shownColumns(), expected)
            << "mode " << c.mode << " nest type " << c.nestType << " unloader " << c.unloader;
        // If the view never set a list, the index operator yields an empty string and the
        // comparison fails.
        EXPECT_EQ(cells.lists[kColRotation], c.rotationList)
            << "mode " << c.mode << " nest type " << c.nestType << " unloader " << c.unloader;
    }
}

TEST_F(EntryViewTest, WithoutThe180ListEveryLineOf180TurnsToNoRotation) {
    Line line;
    line.rotation = 2;
    entrytest::addLines({line.build()});
    {
        // While the scope lives, the filler table is the current one, so addLines appends there.
        // At the closing brace the regular table is current again.
        FillerTableScope filler;
        entrytest::addLines({line.build()});
    }
    configure([](NsSetupRecord& s) { s.nest_type = 2; });
    view.ShowEntryColumns();
    EXPECT_EQ(+(RegularParts()[0].record.rotation), 2); // shape nesting keeps 180
    // With nest type 0 the list is only "Y|N", so a stored 180 could no longer be chosen.
    // ShowEntryColumns itself sets rotation 2 to 0 in both tables and rewrites the cell; the test
    // never calls FillEntryGrid.
    configure([](NsSetupRecord& s) { s.nest_type = 0; });
    view.ShowEntryColumns();
    EXPECT_EQ(+(RegularParts()[0].record.rotation), 0);
    EXPECT_EQ(+(FillerParts()[0].record.rotation), 0);
    EXPECT_EQ(cells.text(1, kColRotation), "N");
}

// With nest type 1 the common cut field holds a pattern number instead of a letter. Filling turns
// the letter 'Y' into 0, and the typed pattern name is stored as 5.
TEST_F(EntryViewTest, ShearLineShowsPatternNamesAndReadsThemBack) {
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    Line line;
    line.commonCut = 'Y'; // a letter code has no pattern: none
    entrytest::addLines({line.build()});
    view.FillEntryGrid(1);
    EXPECT_EQ(cells.text(1, kColCommonCut), "No");
    EXPECT_EQ(+(RegularParts()[0].record.common_cut), 0);
    edit(1, kColCommonCut, "x_mirror y_shift");
    EXPECT_EQ(+(RegularParts()[0].record.common_cut), 5);
}

// With the loader cell (JRW) taking the parts, the first JRW quantity typed on a regular line
// enters the JRW nesting mode (label and flag), which the view's answer to the Nesting command
// and the JRW commands' rules then see. A 0 enters nothing; the filler list keeps no JRW
// quantity; without the cell the quantity is kept but no mode begins.
TEST_F(EntryViewTest, AJrwQuantityEntersTheLoaderCellsMode) {
    // Works on the current table, so the same helper fills the regular list here and the filler
    // list after the swap below.
    const auto lines = [] {
        ClearPartsTable();
        entrytest::addLines({Line{.quantity = 5}.build(), Line{.quantity = 7}.build()});
    };
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 3;
    });
    // IsJrwMode reports what the configuration allows. The jrwMode flag of the view is separate
    // and stays off until a quantity above 0 is entered.
    ASSERT_TRUE(IsJrwMode());
    lines();
    view.ShowEntryColumns();
    EXPECT_FALSE(cells.colHidden(kColJrw));
    EXPECT_FALSE(view.HasJrwQuantity());

    edit(2, kColJrw, "0");
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_FALSE(view.HasJrwQuantity());
    EXPECT_EQ(view.modeLabel(), "");

    edit(2, kColJrw, "3");
    EXPECT_TRUE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "JRW Nesting Mode");
    EXPECT_TRUE(view.HasJrwQuantity());
    // Quantities are indexed by table line from 0, so the one typed in grid row 2 is found at 1.
    EXPECT_EQ(view.jrw(1).quantity, 3);
    // The enabling rules see only this state, not the view, so the flag has to be copied over for
    // the command to become available.
    EnablingState state;
    state.lines = state.regularLines = 2;
    state.jrwMode = view.modes().jrwMode;
    EXPECT_TRUE(IsEntryCommandEnabled(32804, state)); // "&JRW Parameters..."
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());

    // Past the lines, and on the filler list, the cell takes nothing.
    view.ClearJrwMode();
    // Row 3 is the first row after the two lines; the typed text is wiped from the cell.
    edit(3, kColJrw, "4");
    EXPECT_EQ(cells.text(3, kColJrw), "");
    // The swap makes the filler list current, so the helper fills that one and the regular list
    // keeps its two lines for the last part of the test.
    SwapPartsTables(true);
    lines();
    edit(1, kColJrw, "4");
    EXPECT_EQ(cells.text(1, kColJrw), "");
    SwapPartsTables(false);
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_FALSE(view.HasJrwQuantity());

    // Another unloader: the quantity is kept, no mode begins.
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 4;
    });
    edit(1, kColJrw, "2");
    EXPECT_EQ(view.jrw(0).quantity, 2);
    EXPECT_FALSE(view.modes().jrwMode);
}

// A refused edit leaves one message and the old text; an accepted one leaves no message and the
// new text, in upper case for the letter codes. The common cut column differs: an unknown word
// gives way to the old text without a message.
TEST_F(EntryViewTest, AfterEditChecksEachColumn) {
    struct Case {
        int col;
        std::string text;
        int nestType = 0;
        int unloader = 0;
        std::string message; // empty: accepted
        std::string cell;    // the cell afterwards
    };
    // The long numbers probe overflow. 4294967296 is 2^32 and would wrap to 0 in 32 bits, and
    // 2147483648 is one more than a signed 32-bit integer can hold; both must be refused, not cut
    // down to a valid value. Bin 16 is refused with unloader 2, whose single bins end at 15, but
    // accepted with unloader 0, whose range is 0 to 99.
    const Case cases[] = {
        {kColQuantity, "12a", 0, 0, "Quantity (Number only)", "5"},
        {kColQuantity, "99999999999", 0, 0, "Quantity (Number only)", "5"},
        {kColQuantity, "", 0, 0, "", ""},
        {kColQuantity, "12", 0, 0, "", "12"},
        {kColNested, "4294967296", 0, 0, "Nested Quantity (Number only)", "0"},
        {kColJrw, "1x", 0, 0, "JRW Nested Quantity (Number only)", ""},
        {kColUnloading, "c", 0, 0, "", "C"},
        {kColUnloading, "x", 0, 0, "Unloading method Suction cup / Clamp", "S"},
        {kColSupport, "y", 0, 0, "", "Y"},
        {kColSupport, "yes", 0, 0, "Apply support table Y/N", "N"},
        {kColCommonCut, "Y only", 0, 0, "", "Y only"},
        {kColCommonCut, "Maybe", 0, 0, "", "No"}, // read, then the old text back
        {kColBin, "16", 2, 2, "QVT Bin number (0-15) or QVT Multi Bin Number (98,99) ", "0"},
        {kColBin, "15", 2, 2, "", "15"},
        {kColBin, "16", 0, 0, "", "16"},
        {kColBin, "100", 0, 0, "Sorting Bin number (0-99)", "0"},
        {kColBin, "2147483648", 0, 0, "Sorting Bin number (0-99)", "0"},
        {kColPriority, "10", 0, 0, "Part priority 1(Highest) through 9 or 0(off)", "0"},
        {kColPriority, "9", 0, 0, "", "9"},
        {kColRotation, "180", 0, 0, "", "180"},
        {kColRotation, "x", 0, 0, "Part rotation Y/N", "Y"},
        {kColSequence, "o", 0, 0, "", "O"},
        {kColSequence, "Q", 0, 0, "Cutting sequence Punch first or Original", "P"},
        {kColPartsNo, "OTHER", 0, 0, "FileName & PartsNo. Only Selected", "P1"},
        {kColMaterial, "AL", 0, 0, "Material & Thickness", "SPC"},
        {kColThickness, "2.000", 0, 0, "Material & Thickness", "1.000"},
        {kColMachine, "M9", 0, 0, "Machine", "M1"},
    };
    for (const Case& c : cases) {
        NsSetupRecord setup{};
        setup.nest_type = static_cast<std::uint8_t>(c.nestType);
        setup.unloader = static_cast<std::uint8_t>(c.unloader);
        configure(setup);
        // A new line for each case gives the same old texts every time, whatever the previous edit
        // stored.
        ClearPartsTable();
        Line line;
        // Differs from the builder's default of 1, so a restored "5" can only come from this line.
        line.quantity = 5;
        entrytest::addLines({line.build()});
        view.FillEntryGrid(1);
        // Cleared after filling, so that only messages caused by the edit are compared.
        sink.clear();
        edit(1, c.col, c.text);
        const std::string where = "column " + std::to_string(c.col) + " \"" + c.text + "\"";
        // Silence is checked as strictly as speech: no message at all for an accepted text,
        // exactly one for a refused one.
        if (c.message.empty())
            EXPECT_TRUE(sink.texts().empty()) << where;
        else
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message}) << where;
        EXPECT_EQ(cells.text(1, c.col), c.cell) << where;
    }
}

TEST_F(EntryViewTest, AcceptedEditsReachTheRecordAndTheEditHistory) {
    Line line;
    line.thickness = 1001; // 1.001: the read-back kept 1.000 before
    line.quantity = 5;
    entrytest::addLines({line.build()});
    view.FillEntryGrid(1);
    // An emptied quantity is accepted and stored as 0.
    edit(1, kColQuantity, "");
    edit(1, kColCommonCut, "Y only");
    edit(1, kColUnloading, "c");
    edit(1, kColRotation, "180");
    // A reference into the table, not a copy, so the checks after the later unloading edit read
    // the current values.
    const NsPartsRecord& r = RegularParts()[0].record;
    EXPECT_EQ(+(r.quantity), 0);
    // "Y only" has a code of its own, 'Z'; a plain yes would be 'Y'.
    EXPECT_EQ(+(r.common_cut), 'Z');
    // The two low bits give the method: 2 for "C", 1 for "S". The mask keeps the support bit out
    // of the comparison.
    EXPECT_EQ(+(r.unloading_flags & 3), 2);
    EXPECT_EQ(+(r.rotation), 2);
    // Nobody edited the thickness, so it must come through four edits of other cells unchanged.
    EXPECT_EQ(+(r.thickness), 1001);
    edit(1, kColUnloading, "s"); // over "C": upper-cased and read as suction cup
    EXPECT_EQ(cells.text(1, kColUnloading), "S");
    EXPECT_EQ(+(r.unloading_flags & 3), 1);
    ASSERT_TRUE(CanUndo());
    // Five edits were accepted, the second unloading edit included, and each is one step of
    // history. Only the fifth Undo reaches the quantity, which was edited first.
    for (int step = 0; step < 5; ++step)
        Undo();
    EXPECT_EQ(+(RegularParts()[0].record.quantity), 5);
    EXPECT_EQ(+(RegularParts()[0].record.common_cut), 'N');
}

// Multiplying a decimal such as 1.001 by 1000 in binary floating point can land just below 1001,
// and cutting off the fraction would then store 1000.
TEST_F(EntryViewTest, ThicknessReadsToTheNearestThousandth) {
    entrytest::addLines({Line{}.build()});
    view.FillEntryGrid(1);
    for (const auto& [text, thousandths] : std::vector<std::pair<std::string, int>>{
             {"1.001", 1001}, {"0.999", 999}, {"2.345", 2345}, {"12.000", 12000}}) {
        // The text is written straight into the cell and the line read directly, because a typed
        // change in the thickness column is refused by the check after an edit.
        cells.setText(1, kColThickness, text);
        view.ReadEntryLine(1);
        EXPECT_EQ(+(RegularParts()[0].record.thickness), thousandths) << text;
    }
}

TEST_F(EntryViewTest, QvtMultiBinOpensTheBinDialogAndKeepsTheOldText) {
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 2;
    });
    entrytest::addLines({Line{}.build()});
    view.FillEntryGrid(1);
    // 98 stands for several bins and goes into the record, while the cell returns to its old "0".
    // The dialog receives the grid row, counted from 1.
    edit(1, kColBin, "98");
    EXPECT_EQ(view.asked, std::vector<std::string>{"qvt 1"});
    EXPECT_EQ(+(RegularParts()[0].record.bin), 98);
    EXPECT_EQ(cells.text(1, kColBin), "0");
}

TEST_F(EntryViewTest, AnUnchangedTextIsNoEdit) {
    entrytest::addLines({Line{}.build()});
    view.FillEntryGrid(1);
    // The cell holds "M1". A really different text in this column would bring the "Machine"
    // message, so silence shows that the comparison ignores case and ends before the column's
    // check.
    edit(1, kColMachine, "m1"); // the same text in another case: no check
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_FALSE(CanUndo());
}

// The key is passed by reference, and setting it to 0 is how the view keeps it from the grid.
TEST_F(EntryViewTest, TypingInTheQuantityColumnsAsksToLeaveTheModes) {
    entrytest::addLines({Line{}.build()});
    view.FillEntryGrid(1);
    cells.select(1, kColQuantity);
    int key = '7';
    view.leaveGroup = 0;
    view.KeyDown(key, 0);
    EXPECT_EQ(key, 0); // cancelled: the grid does not take the key
    // A letter asks too, although it could never be part of a quantity; the answer 1 lets the key
    // through unchanged.
    key = 'A';
    view.leaveGroup = 1;
    view.KeyDown(key, 0);
    EXPECT_EQ(key, 'A');
    key = '7';
    // Neither this call nor the one on the part number column may ask, so the log still holds just
    // the two questions from above.
    view.KeyDown(key, 1); // with Shift the view ignores keys
    cells.select(1, kColPartsNo);
    view.KeyDown(key, 0);
    EXPECT_EQ(view.asked, (std::vector<std::string>{"group", "group"}));
}

TEST_F(EntryViewTest, DeleteKeyDeletesTheHighlightedLines) {
    Line a, b;
    b.path = "C:\\PARTS\\P2";
    b.bin = 4;
    entrytest::addLines({a.build(), b.build()});
    view.FillEntryGrid(1);
    cells.highlighted = {1};
    int key = 0x2E; // Delete
    view.KeyDown(key, 0);
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\PARTS\\P2");
    EXPECT_EQ(+RegularParts()[0].record.bin, 4); // no part remover: bins stay
}

TEST_F(EntryViewTest, DeleteWithAPartRemoverClearsEveryBinFirst) {
    // Takes the place of the run control for the whole test, so that nothing the deletion starts
    // there reaches a real one.
    entrytest::RecordingRunControl run;
    configure([](NsSetupRecord& s) { s.unloader = 5; });
    Line a, b;
    a.bin = 3;
    b.path = "C:\\PARTS\\P2";
    b.bin = 4;
    entrytest::addLines({a.build(), b.build()});
    // Set by hand so the test can see it fall: once the bins are cleared, the unloading layout no
    // longer counts as defined.
    view.modes().layoutDefined = true;
    view.FillEntryGrid(1);
    cells.highlighted = {1};
    view.DeleteCommand();
    ASSERT_EQ(RegularParts().count, 1);
    // This is the line that was not deleted. Its bin 4 is cleared as well.
    EXPECT_EQ(+RegularParts()[0].record.bin, 0);
    EXPECT_FALSE(view.modes().layoutDefined);
    EXPECT_EQ(view.asked, std::vector<std::string>{"group"});
}

// Only unloader 0 gets as far as the bin dialog. The other two answer with a message and leave the
// bin at 0, although the script holds "7" ready.
TEST_F(EntryViewTest, F5OnTheBinColumnPerUnloader) {
    entrytest::addLines({Line{}.build()});
    view.FillEntryGrid(1);
    struct Case {
        int unloader;
        std::string answer;
        std::string message;
        int bin;
    };
    const Case cases[] = {
        {2, "7",
         "Bin selection is not available for QVT unloader.\nPlease use Unloading Layout to "
         "assign bins.",
         0},
        {4, "7",
         "Please use Unloading Layout under the Nesting menu to assign unloading position to the "
         "parts.",
         0},
        {0, "7", "", 7},
        {0, "", "", 0}, // Cancel
    };
    for (const Case& c : cases) {
        configure([](NsSetupRecord&) {});
        // Changes the configuration already in memory, after configure has set it back to a zero
        // record.
        NsConfiguration().unloader = static_cast<std::uint8_t>(c.unloader);
        // Takes away the 7 an earlier case may have stored, and the fill that follows brings the
        // cell in line with it.
        RegularParts()[0].record.bin = 0;
        view.FillEntryGrid(1);
        cells.select(1, kColBin);
        view.binAnswer = c.answer;
        sink.clear();
        view.F5Action();
        EXPECT_EQ(sink.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message})
            << "unloader " << c.unloader;
        EXPECT_EQ(+(RegularParts()[0].record.bin), c.bin) << "unloader " << c.unloader;
    }
    // Past the last line F5 does nothing.
    cells.select(5, kColBin);
    // Row 5 lies beyond the single line; the empty sink shows that not even a message appears.
    sink.clear();
    view.F5Action();
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(EntryViewTest, F5MaterialOnlyOnTheFirstRegularLineAndWithoutItsDialogSaysSo) {
    entrytest::addLines({Line{}.build(), Line{}.build()});
    view.FillEntryGrid(1);
    cells.select(2, kColMaterial);
    // A plain view has no material dialog, so a request that gets through shows itself as the
    // message. On row 2 there is none, which proves that the row is tested before the dialog is
    // tried.
    EntryView plain;
    plain.setCells(&cells);
    plain.F5Action();
    EXPECT_TRUE(sink.texts().empty());
    // The thickness column leads to the same material selection as the material column.
    cells.select(1, kColThickness);
    plain.F5Action();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Material Select is not available here."});
    EXPECT_FALSE(plain.materialChanged());
    // Makes sure the fixture's view is the registered grid before the local one goes out of scope.
    SetEntryGrid(&view);
}

TEST_F(EntryViewTest, ResetLeavesThirtyNumberedEmptyRows) {
    std::vector<PartsData> lines(45, Line{}.build());
    entrytest::addLines(lines);
    view.FillEntryGrid(1);
    view.ResetEntryGrid();
    // The 45 lines had grown the grid to 51 rows; the reset takes it back to the smallest size,
    // with headings and row numbers written again.
    EXPECT_EQ(cells.rows(), 31);
    EXPECT_EQ(cells.text(30, kColNo), "030");
    EXPECT_EQ(cells.text(1, kColFileName), "");
    EXPECT_EQ(cells.text(0, kColQuantity), "Quantity");
}

// ---- enabling ----------------------------------------------------------------------------------

class EnablingTest : public EntryTest {};

// Each case joins a configuration, a state and a nesting mode. Most come in pairs that differ in
// one condition, so a failing pair points at the rule concerned.
TEST_F(EnablingTest, OneRowPerRule) {
    struct Case {
        const char* what;
        int id;
        // A plain function pointer, so the lambdas below must not capture anything; its type also
        // selects the overload of configure that changes a zero record.
        void (*setup)(NsSetupRecord&);
        EnablingState state;
        int mode;
        bool enabled;
    };
    auto none = [](NsSetupRecord&) {};
    EnablingState lines;
    lines.lines = lines.regularLines = 3;
    lines.currentRow = 2;
    // Copied from lines after its fields were set, as are the states below except empty, so each
    // differs from the ordinary case in a single field.
    EnablingState filler = lines;
    filler.fillerTab = true;
    EnablingState empty;
    EnablingState group = lines;
    group.groupMode = true;
    EnablingState jrw = lines;
    jrw.jrwMode = true;
    EnablingState pastEnd = lines;
    // Three lines, so row 4 is the first one past them.
    pastEnd.currentRow = 4;
    EnablingState highlighted = lines;
    highlighted.someHighlighted = true;
    EnablingState stordex = lines;
    stordex.stordexInstalled = true;
    auto schedule = [](NsSetupRecord& s) { s.fms_schedule = 1; };
    // Schedule with tool storage switches Batch off but Nesting Group on, which is why it needs
    // its own setup.
    auto scheduleStorage = [](NsSetupRecord& s) {
        s.fms_schedule = 1;
        s.wkt_tool_change = 1;
    };
    auto zrn = [](NsSetupRecord& s) { s.nest_type = 1; };
    auto zrnLegacy = [](NsSetupRecord& s) {
        s.nest_type = 1;
        s.legacy_flags = 1;
    };
    auto qvt = [](NsSetupRecord& s) { s.unloader = 2; };
    auto kz = [](NsSetupRecord& s) { s.unloader = 4; };
    const Case cases[] = {
        {"Nesting with lines", kCmdNesting, none, lines, 1, true},
        {"Nesting on an empty table", kCmdNesting, none, empty, 1, false},
        {"Nesting on the filler tab", kCmdNesting, none, filler, 1, false},
        {"Batch in schedule mode", kCmdBatch, schedule, lines, 1, true},
        {"Batch outside schedule mode", kCmdBatch, none, lines, 1, false},
        {"Batch in group mode", kCmdBatch, schedule, group, 1, false},
        {"Batch with tool storage", kCmdBatch, scheduleStorage, lines, 1, false},
        {"Blank nesting in ZRN", kCmdBlankNesting, zrn, lines, 1, true},
        {"Blank nesting outside ZRN", kCmdBlankNesting, none, lines, 1, false},
        {"Blank nesting with legacy flags", kCmdBlankNesting, zrnLegacy, lines, 1, false},
        {"Blank nesting in JRW mode", kCmdBlankNesting, zrn, jrw, 1, false},
        {"Reload on the regular tab", 32800, none, lines, 1, true},
        {"Reload on the filler tab", 32800, none, filler, 1, false},
        {"Print Setup never", kCmdPrintSetup, none, lines, 1, false},
        {"Nesting Group, storage, punch", 32802, scheduleStorage, lines, 1, true},
        {"Nesting Group in laser mode", 32802, scheduleStorage, lines, 2, false},
        {"Turret by Parts with lines", kCmdCreateTurretByParts, none, lines, 1, true},
        {"Turret by Parts in laser mode", kCmdCreateTurretByParts, none, lines, 2, false},
        {"Turret by Parts on the filler tab", kCmdCreateTurretByParts, none, filler, 1, false},
        {"Turret by Parts on an empty table", kCmdCreateTurretByParts, none, empty, 1, false},
        {"Unloading Layout with QVT", 32803, qvt, lines, 1, true},
        {"Unloading Layout in JRW mode", 32803, none, jrw, 1, true},
        {"Unloading Layout without unloader", 32803, none, lines, 1, false},
        {"JRW Parameters in JRW mode", 32804, none, jrw, 1, true},
        {"JRW Parameters in laser mode", 32804, none, jrw, 2, false},
        {"Change Mode in group mode", 32809, none, group, 1, false},
        {"Last Hit with KZ", 32807, kz, lines, 1, true},
        {"Last Hit with KZ in laser mode", 32807, kz, lines, 2, false},
        {"Tool Change in laser mode", 32774, none, lines, 2, false},
        {"Used tool within the lines", 32777, none, lines, 1, true},
        {"Used tool past the lines", 32777, none, pastEnd, 1, false},
        {"ZRN pattern", 32825, zrn, lines, 1, true},
        {"ZRN pattern with legacy flags", 32825, zrnLegacy, lines, 1, false},
        {"Stordex Load installed", 32810, none, stordex, 1, true},
        {"Stordex Load not installed", 32810, none, lines, 1, false},
        {"Delete with highlighted lines", kCmdDelete, none, highlighted, 1, true},
        {"Delete without", kCmdDelete, none, lines, 1, false},
        {"Delete All past the lines", kCmdDeleteAll, none, pastEnd, 1, false},
        {"Edit TCF in laser mode", 32838, none, lines, 2, true},
        {"Edit TCF in punch mode", 32838, none, lines, 1, false},
        {"KZ parameters with KZ", 32832, kz, lines, 1, true},
        {"an unknown command", 1, none, lines, 1, false},
    };
    for (const Case& c : cases) {
        // Writes the whole record anew, so no setting of the previous case remains.
        configure(c.setup);
        WorkbenchEntrySettings().nestingMode = c.mode;
        EXPECT_EQ(IsEntryCommandEnabled(c.id, c.state), c.enabled) << c.what;
    }
}

TEST_F(EnablingTest, EveryCommandOnceAndItsNotAvailableText) {
    std::set<int> ids;
    // The second member of the result is false when the id was already in the set, which exposes a
    // command listed twice.
    for (const EntryCommand& c : EntryCommands())
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // The lookup result is dereferenced directly, so these ids have to be in the command table.
    EXPECT_EQ(NotAvailableText(*FindEntryCommand(32771)), "Machine Select is not available here.");
    EXPECT_EQ(NotAvailableText(*FindEntryCommand(kCmdUndo)), "Undo is not available here.");
    EXPECT_EQ(EntryMenus().front(), "&File");
}

TEST_F(EnablingTest, RegistryKeyExistsForAMachineWideSection) {
    // Checked first, so that the later success can only come from the value written in between.
    EXPECT_FALSE(RegistryKeyExists(kStordexClientKey));
    inst.setMachine(kStordexClientKey, "Server", "x");
    // Asked for in lower case, because registry key names do not depend on case.
    EXPECT_TRUE(RegistryKeyExists("software\\velmor\\stordexclient\\2.1\\setup data"));
}

} // namespace
