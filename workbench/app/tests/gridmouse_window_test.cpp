// The parts-entry grid's mouse on the main window of the Nesting program (a copy of the sample
// installation): the title-row sort and change of highlighted lines, the rules before an edit,
// the status texts, the selection below the entries, the line's pop-up menu and the tab switch.
#include "workbench/app/entrydialogs.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/gridmouse.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "outside/autocamlib/autocamlib.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace workbench;

// Each test calls open() before it touches the frame. Grid row 0 is the title row, and row n shows
// RegularParts()[n - 1], so rows 1 and 3 are the table entries 0 and 2.
class GridMouseTest : public shelltest::ShellFixture {
  protected:
    CKWBView& view() { return frame->view(); }
    ui::Grid& grid() { return frame->view().grid(); }
    // Changes one byte of the setup file and reads the file again, so the program sees the value
    // the way it would at a start. The offset comes from offsetof on NsSetupRecord, which relies
    // on the file having the record's layout. The ASSERT at the end leaves only this helper; the
    // calling test goes on.
    void setConfig(std::size_t offset, char value) {
        const std::string path = inst->folder("FMS_DATA") + "NSTSETUP.DAT";
        std::string setup = inst->readFile(path);
        setup[offset] = value;
        inst->writeFile(path, setup);
        ASSERT_EQ(NsRead_NSTSETUP(), 1);
    }
    void highlight(std::initializer_list<int> rows) {
        for (int row : rows)
            grid().setRowSelected(row, true);
    }
};

// Sorts by thickness and by material through a left click on the title row, then tries a sort that
// is refused. An edit is made before each sort so that there is a history for the sort to clear.
TEST_F(GridMouseTest, TitleRowSortsByColumnAndClearsTheHistory) {
    open();
    PartsTable& t = RegularParts();
    ASSERT_GE(t.count, 3);
    // Shown as 12.000 and 2.000. Compared as text, 12.000 would come first, so this pair tells a
    // sort by number from a sort by text.
    t[0].record.thickness = 12000;
    t[1].record.thickness = 2000;
    // In byte order the capital S comes before the small a. Expecting al ahead of SPCC therefore
    // asks for a comparison that ignores case.
    nsfield::setText(t[0].record.material, "SPCC");
    nsfield::setText(t[1].record.material, "al");
    view().FillEntryGrid(1);
    view().EditEntryCell(1, kColQuantity, "5");
    ASSERT_TRUE(CanUndo());

    struct Case {
        int col;
        const char* first;  // the cell of the earlier line
        const char* second; // the cell of the later line
    };
    for (const Case& c :
         {Case{kColThickness, "2.000", "12.000"}, Case{kColMaterial, "al", "SPCC"}}) {
        view().GridMouseUp(ui::kLeftButton, 0, c.col, 5, 5);
        EXPECT_FALSE(CanUndo()) << c.col;
        // Takes the first row with the earlier text and the last row with the later one, so sample
        // lines that share a value do no harm. A text that is not found leaves -1: ASSERT_GT
        // catches it for the first, EXPECT_LT for the second.
        int first = -1, second = -1;
        for (int row = 1; row <= t.count; ++row) {
            if (grid().text(row, c.col) == c.first && first < 0)
                first = row;
            if (grid().text(row, c.col) == c.second)
                second = row;
        }
        ASSERT_GT(first, 0) << c.col << " " << grid().text(1, c.col);
        EXPECT_LT(first, second) << c.col;
        // For the thickness the whole table is checked pair by pair, not just the two lines set
        // above. Row 2 compares entries 0 and 1.
        for (int row = 2; row <= t.count; ++row) {
            const int before = t[row - 2].record.thickness, after = t[row - 1].record.thickness;
            if (c.col == kColThickness) {
                EXPECT_LE(before, after);
            }
        }
        // Gives the next pass a history again; without it the check that CanUndo() is false would
        // hold even if the sort cleared nothing.
        view().EditEntryCell(1, kColQuantity, "6");
    }
    // A part path without a folder refuses the sort and leaves the list.
    nsfield::setText(t[0].part_path, "NOFOLDER");
    // The second line is the one to compare, as the path of the first has just been overwritten by
    // the test.
    const std::string second = nsfield::str(t[1].part_path);
    view().GridMouseUp(ui::kLeftButton, 0, kColFileName, 5, 5);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error 1"});
    EXPECT_EQ(nsfield::str(t[1].part_path), second);
}

// One right click on the title row changes a column for the highlighted lines. The columns differ
// in how they ask: a plain question, a dialog, or a refusal with a message, and for the rotation
// the nest type decides which.
TEST_F(GridMouseTest, TitleRowRightClickChangesTheHighlightedLines) {
    open();
    uitest::Driver driver;
    // Nested quantities reset on two lines.
    RegularParts()[0].record.nested = 3;
    RegularParts()[2].record.nested = 4;
    view().FillEntryGrid(1);
    // The lines are highlighted again before each change, so no step depends on what the one
    // before left selected.
    highlight({1, 3});
    sink.script(notice::kIdYes);
    view().GridMouseUp(ui::kRightButton, 0, kColNested, 5, 5);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Reset Nested Quantities to ZERO ? "});
    // int{} makes a plain copy, so the field is compared and printed as a number whatever its
    // integer type.
    EXPECT_EQ(int{RegularParts()[0].record.nested}, 0);
    EXPECT_EQ(int{RegularParts()[2].record.nested}, 0);
    EXPECT_FALSE(CanUndo());

    // The sequence dialog: Keep Original.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting");
        w.click(kIdcKeepOriginal);
    });
    highlight({1, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColSequence, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(grid().text(1, kColSequence), "O");
    EXPECT_EQ(RegularParts()[2].record.sequence, 'O');

    // The bin with the bin-sorting unloader: its message, no dialog.
    setConfig(offsetof(NsSetupRecord, unloader), 2);
    sink.clear();
    view().GridMouseUp(ui::kRightButton, 0, kColBin, 5, 5);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Bin selection is not available for QVT "
                                                     "unloader.\nPlease use Unloading Layout to "
                                                     "assign bins."});

    // The rotation: the dialog with nest type 2, the question with nest type 0.
    setConfig(offsetof(NsSetupRecord, nest_type), 2);
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Rotation ");
        // Only the 180 box stays set, which is stored as rotation 2. The question used with nest
        // type 0 stores 0 for No, and the cell then shows N.
        w.item(kIdcRotation180).setCheck(1);
        w.item(kIdcYes).setCheck(0);
        w.click(ui::kIdOk);
    });
    highlight({1, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColRotation, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(int{RegularParts()[0].record.rotation}, 2);
    setConfig(offsetof(NsSetupRecord, nest_type), 0);
    sink.clear();
    sink.script(notice::kIdNo);
    highlight({1, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColRotation, 5, 5);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Change Rotation preference of highlighted parts\n\n"
                                       "        Yes - change to Yes\n        No  - change to No"});
    EXPECT_EQ(int{RegularParts()[0].record.rotation}, 0);
    EXPECT_EQ(grid().text(3, kColRotation), "N");
}

// Opens the quantity dialog three times: multiplying, setting one value, and cancelling. Row 2 is
// left out of the first two, so it must still show 5 at the end.
TEST_F(GridMouseTest, TitleRowRightClickOnQuantityMultipliesInItsMultiplyMode) {
    open();
    ASSERT_GE(RegularParts().count, 3);
    uitest::Driver driver;
    RegularParts()[0].record.quantity = 2;
    RegularParts()[1].record.quantity = 5;
    RegularParts()[2].record.quantity = 4000;
    view().FillEntryGrid(1);
    // Puts the current cell in a column that the change does not touch, so that a cell moved while
    // the lines are written is noticed below.
    grid().select(3, kColPartsNo);
    // Multiply by 3: each highlighted line's own quantity times the factor, held to 9999; the
    // line not highlighted keeps its quantity and the current cell stays where it was.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Quantity Change");
        // The chosen mode enables its own field and disables the other, so the radio has to be
        // clicked before the factor is typed.
        w.click(kIdcMultiplyRadio);
        EXPECT_TRUE(w.item(kIdcMultiplier).enabled());
        EXPECT_FALSE(w.item(kIdcQuantity).enabled());
        w.setText(kIdcMultiplier, "3");
        w.screenshot("nesting-quantity-multiply");
        w.click(ui::kIdOk);
    });
    highlight({1, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColQuantity, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    struct Line {
        int row;
        const char* cell;
        int quantity;
    };
    for (const Line& l : {Line{1, "6", 6}, Line{2, "5", 5}, Line{3, "9999", 9999}}) {
        EXPECT_EQ(grid().text(l.row, kColQuantity), l.cell) << l.row;
        EXPECT_EQ(int{RegularParts()[l.row - 1].record.quantity}, l.quantity) << l.row;
    }
    EXPECT_EQ(grid().row(), 3);
    EXPECT_EQ(grid().col(), kColPartsNo);
    // The change from the title row leaves nothing to undo.
    EXPECT_FALSE(CanUndo());

    // The dialog opens in the mode it was left in; the quantity mode writes the one value.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcMultiplyRadio).check(), 1);
        EXPECT_EQ(w.item(kIdcMultiplier).text(), "3");
        w.click(kIdcQuantityRadio);
        w.setText(kIdcQuantity, "12");
        w.click(ui::kIdOk);
    });
    highlight({1, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColQuantity, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(grid().text(1, kColQuantity), "12");
    EXPECT_EQ(grid().text(3, kColQuantity), "12");
    EXPECT_EQ(grid().text(2, kColQuantity), "5");

    // Cancel writes nothing.
    driver.then([](uitest::Opened& w) { w.click(ui::kIdCancel); });
    highlight({2});
    view().GridMouseUp(ui::kRightButton, 0, kColQuantity, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(grid().text(2, kColQuantity), "5");
}

TEST_F(GridMouseTest, TitleRowRightClickOnCommonLineWritesTheChoice) {
    open();
    // Nest type 0 lets the column be changed from the title row; the last part of the test
    // switches to 1, where the same click does nothing.
    setConfig(offsetof(NsSetupRecord, nest_type), 0);
    ASSERT_GE(RegularParts().count, 3);
    uitest::Driver driver;
    struct Case {
        int radio;
        const char* cell;
        char code;
    };
    const Case cases[] = {{kIdcXOnly, "X only", 'X'},
                          {kIdcYOnly, "Y only", 'Z'},
                          {kIdcNo, "No", 'N'},
                          {kIdcYes, "Yes", 'Y'}};
    // Updated after each pass, as the dialog opens on the radio chosen last. The first pass
    // expects Yes.
    int remembered = kIdcYes; // the radio the dialog opens on: the last choice
    for (const Case& c : cases) {
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Common Line");
            EXPECT_EQ(w.item(remembered).check(), 1) << c.cell;
            w.click(c.radio);
            w.click(ui::kIdOk);
        });
        highlight({1, 3});
        view().GridMouseUp(ui::kRightButton, 0, kColCommonCut, 5, 5);
        EXPECT_EQ(driver.pending(), 0u) << c.cell;
        for (int row : {1, 3}) {
            EXPECT_EQ(grid().text(row, kColCommonCut), c.cell) << row;
            EXPECT_EQ(RegularParts()[row - 1].record.common_cut, c.code) << row;
        }
        remembered = c.radio;
    }
    const std::string untouched = grid().text(2, kColCommonCut);

    // Cancel writes nothing; in a ZRN nest the column is not changed from the title row at all
    // (no dialog opens: the driver has no step for one).
    driver.then([](uitest::Opened& w) { w.click(ui::kIdCancel); });
    highlight({1, 2, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColCommonCut, 5, 5);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(grid().text(2, kColCommonCut), untouched);
    setConfig(offsetof(NsSetupRecord, nest_type), 1);
    highlight({1, 2, 3});
    view().GridMouseUp(ui::kRightButton, 0, kColCommonCut, 5, 5);
    EXPECT_EQ(grid().text(2, kColCommonCut), untouched);
    EXPECT_EQ(grid().text(1, kColCommonCut), "Yes");
}

// Checks which cells may be edited and with what limits, then the status text of the current cell
// and the clipping of a selection. Rows 1 to count hold the entries and row count + 1 is the empty
// one for a new part.
TEST_F(GridMouseTest, EditRulesAndStatusTexts) {
    open();
    const int count = RegularParts().count;
    struct Case {
        int row, col;
        bool allowed;
        int maxLength;
        const char* list; // nullptr: no list set
    };
    // A file name is typed only in the row right below the entries, up to 128 characters; one row
    // further down it is refused. A quantity needs an existing line and takes 4 characters, enough
    // for the limit of 9999. The common line cell offers a fixed list in place of a length.
    const Case cases[] = {
        {1, kColThickness, false, 0, nullptr},
        {1, kColPartsNo, false, 0, nullptr},
        {count + 1, kColFileName, true, 128, nullptr},
        {count + 2, kColFileName, false, 0, nullptr},
        {count + 1, kColQuantity, false, 0, nullptr},
        {1, kColQuantity, true, 4, nullptr},
        {1, kColNested, true, 4, nullptr},
        {1, kColCommonCut, true, 0, "Yes|No|X only|Y only"},
        {1, kColJrw, false, 0, nullptr}, // the loader cell takes no parts here
    };
    for (const Case& c : cases) {
        const EntryEditRule rule = EntryEditRuleFor(c.row, c.col);
        EXPECT_EQ(rule.allowed, c.allowed) << c.row << "," << c.col;
        // For a refused cell the length and the list are not compared, so the zeros and null
        // pointers of those cases are only fillers.
        if (!c.allowed)
            continue;
        EXPECT_EQ(rule.maxLength, c.maxLength) << c.row << "," << c.col;
        EXPECT_EQ(rule.setList, c.list != nullptr) << c.row << "," << c.col;
        if (c.list) {
            EXPECT_EQ(rule.list, c.list);
        }
    }
    // With the loader cell taking the parts, the JRW quantities of the lines are typed.
    const char unloader = static_cast<char>(NsConfiguration().unloader);
    setConfig(offsetof(NsSetupRecord, unloader), 3);
    EXPECT_TRUE(EntryEditRuleFor(1, kColJrw).allowed);
    EXPECT_EQ(EntryEditRuleFor(1, kColJrw).maxLength, 4);
    EXPECT_FALSE(EntryEditRuleFor(count + 1, kColJrw).allowed);
    setConfig(offsetof(NsSetupRecord, unloader), unloader);
    // The status bar follows the current cell.
    grid().select(1, kColPriority);
    EXPECT_EQ(frame->statusBar()->text(0),
              "Part priority. enter 1 (highest) through 9 (lowest) or 0 (off)     " +
                  nsfield::str(RegularParts()[0].part_path));
    // This column has no hint and the row no part, and the text is then a single blank, not an
    // empty string.
    grid().select(count + 1, kColReserved);
    EXPECT_EQ(frame->statusBar()->text(0), " ");

    // A selection dragged below the entries keeps only the entry rows.
    grid().select(count - 1, 1, count + 3, 3);
    EXPECT_EQ(grid().selectedRows(), (std::vector<int>{count - 1, count}));
}

// Right-clicks a line in nesting modes 1 and 2 and runs one command from each pop-up menu. Both
// menus have five items, so the id of the last one tells them apart: 32829 for punch and 32840 for
// laser.
TEST_F(GridMouseTest, LinePopUpMenuOfEachMode) {
    open();
    uitest::Driver driver;
    struct Case {
        int mode;
        const char* name;
        int lastId;
    };
    for (const Case& c : {Case{1, "POPUP_PUNCH", 32829}, Case{2, "POPUP_LASER", 32840}}) {
        WorkbenchEntrySettings().nestingMode = c.mode;
        // The step must be queued before the click, since the menu is handled while GridMouseUp is
        // still running. ASSERT leaves only the step, not the test.
        driver.then([&](uitest::Opened& popup) {
            ui::MenuPopup menu = popup.popupMenu();
            ASSERT_TRUE(menu.valid());
            ASSERT_EQ(menu.count(), 5);
            EXPECT_EQ(menu.id(4), c.lastId);
            EXPECT_TRUE(menu.enabled(0));
            popup.screenshot(std::string("nesting-") +
                             (c.mode == 1 ? "popup-punch" : "popup-laser"));
            // The laser menu runs its last item, 32840, which gives no message here. The punch
            // menu runs 32818, which ends in the NcReplay message.
            if (c.mode == 2)
                EXPECT_TRUE(popup.chooseMenuCommand(32840));
            else
                EXPECT_TRUE(popup.chooseMenuCommand(32818));
        });
        sink.clear();
        view().GridMouseUp(ui::kRightButton, 1, kColPartsNo, 20, 30);
        EXPECT_EQ(driver.pending(), 0u) << c.name;
        EXPECT_EQ(view().lastPopupMenu(), c.name);
        // Drawing starts the viewer through the chain (the fixture installation has no viewer
        // program, so its start fails); the analyzer refuses a line without a CAD drawing quietly.
        EXPECT_EQ(sink.texts(), c.mode == 2 ? std::vector<std::string>{}
                                            : std::vector<std::string>{"NcReplay Error Result:-1"});
    }
    // Column 5 has no menu.
    sink.clear();
    const std::string before = view().lastPopupMenu();
    view().GridMouseUp(ui::kRightButton, 1, kColReserved, 20, 30);
    EXPECT_TRUE(sink.texts().empty());
}

// Tab 1 holds the filler parts and tab 0 the regular ones. A refused switch must put the tab
// control back to 0 and keep the regular table current, otherwise the tab shown and the table
// being edited would differ.
TEST_F(GridMouseTest, FillerTabRefusedInTheEntryModes) {
    open();
    struct Case {
        bool group;
        const char* text;
    };
    for (const Case& c :
         {Case{true, "Filler parts are not available in the Group Manager mode. "},
          Case{false, "Filler parts are not available in the JRW Nesting mode. "}}) {
        // Exactly one of the two modes is set in each pass, so each message can be tied to its own
        // mode.
        view().modes().groupMode = c.group;
        view().modes().jrwMode = !c.group;
        sink.clear();
        view().switchTab(1);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(view().item(kIdcTabs).curSel(), 0);
        EXPECT_FALSE(FillerTableIsCurrent());
    }
    // With both modes off the switch goes through. The machine control is disabled as long as the
    // filler tab is shown and comes back with the regular parts.
    view().modes().groupMode = view().modes().jrwMode = false;
    view().switchTab(1);
    EXPECT_TRUE(FillerTableIsCurrent());
    EXPECT_FALSE(view().item(kIdcMachine).enabled());
    view().switchTab(0);
    EXPECT_TRUE(view().item(kIdcMachine).enabled());
}

// What the forming-tool display was given.
std::string& shownForming() {
    static std::string shown;
    return shown;
}

// Stands in for the tool list source and fills the list with two fixed tools, whose names are then
// expected in this order.
int listTwoFormingTools(FormingToolList* list) {
    list->tools = {{"EMBOSS", 0.0}, {"LOUVER", 90.0}};
    return 1;
}

// Joins the part file, the TCF path and the tool names with bars, so that one comparison covers
// them all. The number beside each tool name is left out.
int recordForming(const FormingToolList* list) {
    std::string& out = shownForming();
    out = list->partFile + "|" + list->tcfPath;
    for (const FormingToolList::Tool& t : list->tools)
        out += "|" + t.name;
    return 0;
}

// Follows the used-tool command from the current line through the list source to the display
// source, then repeats it with both sources removed.
TEST_F(GridMouseTest, UsedToolOfADrawingShowsItsFormingTools) {
    open();
    SetFormingToolListSource(listTwoFormingTools);
    SetKWBUsedToolFormingSource(recordForming);
    PartsData& line = RegularParts()[0];
    // Turns the first line into a DXF drawing. The file name handed on is the part path with a dot
    // and the extension added, for example NAME.DXF for a path NAME.
    line.file_kind = 4;
    nsfield::setText(line.extension, "DXF");
    const std::string part = nsfield::str(line.part_path);
    std::string tcf;
    NstRegistryGetTcfFilePath(tcf);
    // The command works on the current line, so the prepared one has to be selected first.
    grid().select(1, 1);
    frame->dispatchCommand(kPopupUsedTool);
    EXPECT_EQ(shownForming(), part + ".DXF|" + tcf + "|EMBOSS|LOUVER");
    // Both sources stay set beyond this test unless they are removed. The single message expected
    // below also shows that the first command gave none.
    SetFormingToolListSource(nullptr);
    SetKWBUsedToolFormingSource(nullptr);
    // Without the component: its message.
    frame->dispatchCommand(kPopupUsedTool);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"KWBUsedToolForming is not available here."});
}

} // namespace
