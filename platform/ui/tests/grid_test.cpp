// Tests of the grid control: edits through the before- and after-edit hooks (a numbers-only
// column refuses "1a" and the old text comes back), edit length and lists, check-box cells,
// widths in twips and their profile, the header format, keys, mouse rows and columns on the fixed
// row, the wheel, highlighted rows and the redraw switch.
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include "testsupport/installation.h"

#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kGridId = 1000;

class GridTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        view = std::make_unique<ui::FormView>(300, 200);
        grid = &view->addGrid(kGridId, 0, 0, 300, 200);
        grid->setRows(6);
        grid->setFormatString("^No.|<File Name|Quantity|UL|*");
        grid->setEditable(true);
        for (int r = 1; r < 6; ++r) {
            char no[8];
            std::snprintf(no, sizeof no, "%03d", r);
            grid->setText(r, 0, no);
            grid->setText(r, 1, "PART" + std::to_string(r) + ".GCD");
            grid->setText(r, 2, std::to_string(r * 10));
            grid->setText(r, 3, "S");
            grid->setChecked(r, 4, ui::CheckState::Unchecked);
        }
        grid->setColComboList(3, "S|C");
        view->show();
    }

    std::unique_ptr<ui::FormView> view;
    ui::Grid* grid = nullptr;
};

static bool digitsOnly(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST_F(GridTest, NumbersOnlyColumnRefusesLettersAndTheOldTextComesBack) {
    // The entry grid's rule: the text at the start of the edit is kept; after the edit a
    // quantity that is not all digits is refused and the old text put back.
    std::string startText;
    std::vector<std::string> refused;
    grid->beforeEdit = [&](int row, int col, ui::EditRequest& req) {
        startText = grid->text(row, col);
        if (col == 2)
            req.maxLength = 4;
    };
    grid->afterEdit = [&](int row, int col) {
        if (col == 2 && !digitsOnly(grid->text(row, col))) {
            refused.push_back(grid->text(row, col));
            grid->setText(row, col, startText);
        }
    };
    ASSERT_TRUE(uitest::editCell(*grid, 2, 2, "1a"));
    EXPECT_EQ(grid->text(2, 2), "20");
    EXPECT_EQ(refused, std::vector<std::string>{"1a"});
    ASSERT_TRUE(uitest::editCell(*grid, 2, 2, "150"));
    EXPECT_EQ(grid->text(2, 2), "150");
    // The edit takes at most four characters.
    ASSERT_TRUE(uitest::editCell(*grid, 3, 2, "123456"));
    EXPECT_EQ(grid->text(3, 2), "1234");
    EXPECT_FALSE(grid->editing());
}

TEST_F(GridTest, BeforeEditCancelsAndListsGiveTheirItems) {
    int afterEdits = 0;
    grid->beforeEdit = [&](int, int col, ui::EditRequest& req) { req.cancel = col == 1; };
    grid->afterEdit = [&](int, int) { ++afterEdits; };
    EXPECT_FALSE(uitest::editCell(*grid, 1, 1, "OTHER.GCD"));
    EXPECT_EQ(grid->text(1, 1), "PART1.GCD");
    EXPECT_EQ(afterEdits, 0);
    // The column's list.
    ASSERT_TRUE(uitest::editCell(*grid, 1, 3, "C"));
    EXPECT_EQ(grid->text(1, 3), "C");
    EXPECT_EQ(afterEdits, 1);
    // A list given for one edit only.
    grid->beforeEdit = [&](int, int col, ui::EditRequest& req) {
        if (col == 2)
            req.comboList = "0|5|10";
    };
    ASSERT_TRUE(uitest::editCell(*grid, 1, 2, "5"));
    EXPECT_EQ(grid->text(1, 2), "5");
    // A grid that is not editable opens no editor.
    grid->setEditable(false);
    EXPECT_FALSE(uitest::editCell(*grid, 1, 2, "7"));
}

TEST_F(GridTest, CheckCellsToggleByClickAndSpaceThroughTheHooks) {
    std::vector<std::pair<int, int>> edits;
    bool refuse = false;
    grid->beforeEdit = [&](int, int, ui::EditRequest& req) { req.cancel = refuse; };
    grid->afterEdit = [&](int r, int c) { edits.push_back({r, c}); };
    uitest::clickCell(*grid, 2, 4);
    EXPECT_EQ(grid->checked(2, 4), ui::CheckState::Checked);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 4);
    uitest::pressKey(*grid, ui::kKeySpace);
    EXPECT_EQ(grid->checked(2, 4), ui::CheckState::Unchecked);
    EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{2, 4}, {2, 4}}));
    refuse = true;
    uitest::pressKey(*grid, ui::kKeySpace);
    EXPECT_EQ(grid->checked(2, 4), ui::CheckState::Unchecked);
    EXPECT_EQ(edits.size(), 2u);
    // A range of cells at once; cells without a box get one.
    grid->setCellSetting(ui::CellSetting::Checked, 1, 4, 5, 4, true);
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(grid->checked(r, 4), ui::CheckState::Checked) << r;
    EXPECT_EQ(grid->checked(1, 3), ui::CheckState::None);
    EXPECT_EQ(viewOf(*grid)->model()->index(0, 3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(GridTest, WidthsInTwipsAndTheirProfile) {
    grid->setColWidth(1, 1800);
    grid->setColWidth(0, 600);
    QTableView* v = ui::viewOf(*grid);
    EXPECT_EQ(v->columnWidth(0), 1800 / ui::kTwipsPerPixel);
    EXPECT_EQ(v->verticalHeader()->width(), 600 / ui::kTwipsPerPixel);
    EXPECT_EQ(grid->colWidth(1), 1800);
    // A width the user drags is read back in twips.
    v->horizontalHeader()->resizeSection(1, 100);
    EXPECT_EQ(grid->colWidth(2), 1500);
    grid->setColHidden(3, true);
    EXPECT_TRUE(v->isColumnHidden(2));
    EXPECT_EQ(grid->colWidth(3), 960);

    testsupport::Installation inst;
    std::vector<int> widths;
    for (int c = 0; c < grid->cols(); ++c)
        widths.push_back(grid->colWidth(c));
    ASSERT_TRUE(ui::writeColumnWidths("Nesting", "Main Grid", "C%02d", widths));
    EXPECT_EQ(ui::readColumnWidths("Nesting", "Main Grid", "C%02d", grid->cols()), widths);
    EXPECT_EQ(ui::readColumnWidths("Nesting", "Other Grid", "C%02d", 2), (std::vector<int>{0, 0}));
}

TEST_F(GridTest, FormatStringGivesHeadersAndAlignment) {
    EXPECT_EQ(grid->cols(), 5);
    EXPECT_EQ(grid->text(0, 0), "No.");
    EXPECT_EQ(grid->text(0, 1), "File Name");
    EXPECT_EQ(grid->text(0, 4), "*");
    QAbstractItemModel* m = ui::viewOf(*grid)->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString().toStdString(), "File Name");
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString().toStdString(), "002");
    auto align = [&](int r, int c) {
        return m->index(r - 1, c - 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(1, 1), Qt::AlignLeft);
    // Without a mark numbers go right and texts left.
    EXPECT_EQ(align(1, 2), Qt::AlignRight);
    EXPECT_EQ(align(1, 3), Qt::AlignLeft);
    EXPECT_DOUBLE_EQ(grid->value(3, 2), 30.0);
    grid->setText(3, 2, "12.5mm");
    EXPECT_DOUBLE_EQ(grid->value(3, 2), 12.5);
    EXPECT_DOUBLE_EQ(grid->value(3, 1), 0.0);
}

TEST_F(GridTest, KeysReachTheHandlerWhichMayKeepThemFromTheGrid) {
    std::vector<std::pair<int, int>> keys;
    grid->keyDown = [&](int& key, int shift) {
        keys.push_back({key, shift});
        if (key == ui::kKeyF1 + 4)
            key = 0; // F5 is the program's own
    };
    grid->select(2, 4);
    uitest::pressKey(*grid, ui::kKeyF1 + 4);
    uitest::pressKey(*grid, ui::kKeyDelete, ui::kShiftMask);
    uitest::pressKey(*grid, 'Q');
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{
                        {0x74, 0}, {ui::kKeyDelete, ui::kShiftMask}, {'Q', 0}}));
    uitest::pressKey(*grid, ui::kKeyDown);
    EXPECT_EQ(grid->row(), 3);
}

TEST_F(GridTest, MouseOnTheFixedRowAndColumn) {
    std::vector<std::string> events;
    grid->mouseUp = [&](int button, int, int, int) {
        events.push_back(std::to_string(button) + ":" + std::to_string(grid->mouseRow()) + "," +
                         std::to_string(grid->mouseCol()));
    };
    int doubles = 0;
    grid->doubleClicked = [&] { ++doubles; };
    uitest::clickCell(*grid, 0, 2, ui::kRightButton);
    uitest::clickCell(*grid, 3, 0);
    uitest::clickCell(*grid, 4, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"2:0,2", "1:3,0", "1:4,1"}));
    // A click on the header row moves nothing; the row number highlights its row.
    EXPECT_EQ(grid->row(), 4);
    uitest::doubleClickCell(*grid, 2, 1);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GridTest, WheelGoesToItsHandlerOrScrollsTheGrid) {
    grid->setRows(60);
    uitest::wheelGrid(*grid, -2);
    EXPECT_GT(grid->topRow(), 1) << "without a handler the grid scrolls itself";
    grid->setTopRow(1);
    std::vector<int> notches;
    grid->mouseWheel = [&](int n, int) { notches.push_back(n); };
    uitest::wheelGrid(*grid, -3);
    uitest::wheelGrid(*grid, 1);
    EXPECT_EQ(notches, (std::vector<int>{-3, 1}));
    EXPECT_EQ(grid->topRow(), 1) << "the handler takes the wheel";
}

TEST_F(GridTest, SelectionRangeAndHighlightedRows) {
    int changes = 0;
    grid->selectionChanged = [&] { ++changes; };
    int moves = 0;
    grid->cellChanged = [&] { ++moves; };
    grid->select(2, 1, 4, 3);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 1);
    EXPECT_EQ(grid->rowSel(), 4);
    EXPECT_EQ(grid->colSel(), 3);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_GT(changes, 0);
    EXPECT_GT(moves, 0);
    grid->setRowSelected(3, false);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{2, 4}));
    grid->setRowSelected(5, true);
    EXPECT_TRUE(grid->isRowSelected(5));
    grid->select(1, 1);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{1});
    // Ctrl-clicks highlight several rows.
    uitest::clickCell(*grid, 3, 2, ui::kLeftButton, ui::kCtrlMask);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 3}));
    // Out of the data cells: nothing changes.
    grid->select(0, 1);
    EXPECT_EQ(grid->row(), 3);
}

TEST_F(GridTest, RowsGrowAndShrinkAndRedrawOffStillFills) {
    grid->setRedraw(false);
    grid->setRows(31);
    for (int r = 6; r < 31; ++r)
        grid->setText(r, 1, "LINE" + std::to_string(r));
    grid->setRedraw(true);
    EXPECT_EQ(grid->rows(), 31);
    EXPECT_EQ(ui::viewOf(*grid)->model()->rowCount(), 30);
    EXPECT_EQ(grid->text(2, 1), "PART2.GCD");
    EXPECT_EQ(ui::viewOf(*grid)->model()->index(29, 0).data().toString().toStdString(), "LINE30");
    grid->setRows(1);
    EXPECT_EQ(grid->rows(), 1);
    grid->setRows(3);
    EXPECT_EQ(grid->text(2, 1), "");
    EXPECT_EQ(grid->text(0, 1), "File Name");
    EXPECT_FALSE(uitest::screenshot(*view, "ui-grid").empty());
}

// Removing a row closes the list up: the rows below move up with their data, bold cells and
// highlight; the fixed row and rows outside the list cannot be removed.
TEST_F(GridTest, RemovedRowClosesTheListUp) {
    for (int r = 1; r < 6; ++r)
        grid->setRowData(r, "ROW" + std::to_string(r));
    grid->setCellBold(4, 1, true);
    grid->setSelectionMode(ui::SelectionMode::ListBox);
    grid->select(4, 1);
    grid->removeRow(2);
    EXPECT_EQ(grid->rows(), 5);
    EXPECT_EQ(ui::viewOf(*grid)->model()->rowCount(), 4);
    std::vector<std::string> data;
    for (int r = 1; r < grid->rows(); ++r)
        data.push_back(grid->rowData(r) + " " + grid->text(r, 1));
    EXPECT_EQ(data, (std::vector<std::string>{"ROW1 PART1.GCD", "ROW3 PART3.GCD", "ROW4 PART4.GCD",
                                              "ROW5 PART5.GCD"}));
    EXPECT_TRUE(grid->cellBold(3, 1));
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{3});
    grid->removeRow(0);
    grid->removeRow(5);
    EXPECT_EQ(grid->rows(), 5);
    EXPECT_EQ(grid->text(0, 1), "File Name");
}

TEST_F(GridTest, ColoursOfCells) {
    grid->setCellForeColor(1, 1, draw::rgb(0, 0, 255));
    grid->setCellBackColor(1, 2, draw::rgb(255, 224, 128));
    QAbstractItemModel* m = ui::viewOf(*grid)->model();
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 224, 128));
    grid->clearCellColors();
    EXPECT_FALSE(m->index(0, 0).data(Qt::ForegroundRole).isValid());
}

// A list of the data manager's kind: numbers shown through their column's format, a text kept
// with every row, bold numbers.
TEST_F(GridTest, FormatsRowDataAndBoldCells) {
    grid->setColFormat(2, "######.000");
    grid->setText(1, 2, "1.600000");
    grid->setText(2, 2, "0.500000");
    grid->setRowData(1, "C:\\KTV9R\\OUT\\P1");
    grid->setCellBold(1, 0, true);
    grid->setCellBold(0, 2, true);
    QAbstractItemModel* m = ui::viewOf(*grid)->model();
    EXPECT_EQ(grid->text(1, 2), "1.600000");
    EXPECT_EQ(grid->shownText(1, 2), "1.600");
    EXPECT_EQ(m->index(0, 1).data().toString().toStdString(), "1.600");
    EXPECT_EQ(m->index(1, 1).data().toString().toStdString(), ".500");
    EXPECT_EQ(m->index(0, 1).data(Qt::EditRole).toString().toStdString(), "1.600000");
    EXPECT_EQ(grid->shownText(1, 1), "PART1.GCD"); // no format: as written
    EXPECT_EQ(grid->rowData(1), "C:\\KTV9R\\OUT\\P1");
    EXPECT_EQ(grid->rowData(2), "");
    EXPECT_TRUE(grid->cellBold(1, 0));
    EXPECT_TRUE(m->headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->headerData(1, Qt::Vertical, Qt::FontRole).isValid());
    EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Rows appended later carry no data; clearing keeps the fixed cells.
    grid->setRows(8);
    EXPECT_EQ(grid->rowData(7), "");
    grid->clearScrollable();
    EXPECT_EQ(grid->text(1, 1), "");
    EXPECT_EQ(grid->rowData(1), "");
    EXPECT_EQ(grid->text(1, 0), "001");
    EXPECT_EQ(grid->text(0, 1), "File Name");
    EXPECT_EQ(grid->checked(1, 4), ui::CheckState::None);
}

// The generic sort over a range: whole rows move with their number, marks and data; the rows
// outside the range stay.
TEST_F(GridTest, SortMovesWholeRowsInTheGenericOrder) {
    const char* dates[] = {"", "01/02/00", "12/31/99", "01/02/00", "06/15/99", "12/31/99"};
    for (int r = 1; r < 6; ++r) {
        grid->setText(r, 3, dates[r]);
        grid->setRowData(r, "ROW" + std::to_string(r));
    }
    grid->setCellBold(2, 1, true);
    grid->setChecked(2, 4, ui::CheckState::Checked);
    auto column = [&](int col) {
        std::vector<std::string> out;
        for (int r = 1; r < 6; ++r)
            out.push_back(grid->text(r, col));
        return out;
    };
    grid->sort(ui::SortOrder::GenericAscending, 1, 3, 5, 3);
    EXPECT_EQ(column(3), (std::vector<std::string>{"06/15/99", "12/31/99", "12/31/99", "01/02/00",
                                                   "01/02/00"}));
    // Equal dates keep their order (rows 2 and 5, rows 1 and 3).
    EXPECT_EQ(column(0), (std::vector<std::string>{"004", "002", "005", "001", "003"}));
    EXPECT_EQ(grid->rowData(2), "ROW2");
    EXPECT_EQ(grid->rowData(1), "ROW4");
    EXPECT_TRUE(grid->cellBold(2, 1));
    EXPECT_EQ(grid->checked(2, 4), ui::CheckState::Checked);
    // Quantities as numbers, descending, over rows 1-3 only.
    grid->sort(ui::SortOrder::GenericDescending, 1, 2, 3, 2);
    EXPECT_EQ(column(2), (std::vector<std::string>{"50", "40", "20", "10", "30"}));
    EXPECT_EQ(grid->rowData(1), "ROW5");
}

// A refused press changes nothing: no selection, no mouse events, no click; the header row too.
TEST_F(GridTest, BeforeMouseDownMayRefuseThePress) {
    bool refuse = true;
    int refused = 0;
    grid->beforeMouseDown = [&](int, int, int, int, bool& cancel) {
        cancel = refuse;
        refused += refuse ? 1 : 0;
    };
    std::vector<std::string> events;
    grid->mouseDown = [&](int, int, int, int) { events.push_back("down"); };
    grid->clicked = [&] { events.push_back("click"); };
    grid->select(1, 1);
    uitest::clickCell(*grid, 3, 2);
    uitest::clickCell(*grid, 0, 2);
    uitest::clickCell(*grid, 4, 0);
    EXPECT_EQ(refused, 3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(grid->row(), 1);
    refuse = false;
    uitest::clickCell(*grid, 3, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click"}));
    EXPECT_EQ(grid->row(), 3);
}

// List-box selection: whole rows; a click takes one row, Ctrl+click adds or removes one.
TEST_F(GridTest, ListBoxSelectionTakesWholeRows) {
    grid->setSelectionMode(ui::SelectionMode::ListBox);
    uitest::clickCell(*grid, 2, 1);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{2});
    uitest::clickCell(*grid, 4, 3, ui::kLeftButton, ui::kCtrlMask);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{2, 4}));
    QItemSelectionModel* sm = ui::viewOf(*grid)->selectionModel();
    EXPECT_TRUE(sm->isRowSelected(3, QModelIndex())); // every cell of row 4
    uitest::clickCell(*grid, 2, 2, ui::kLeftButton, ui::kCtrlMask);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{4});
    uitest::clickCell(*grid, 3, 1);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{3});
    grid->select(1, 1, 2, 1);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 2}));
}

// A column keeps the width it was given, in twips; one never given keeps the grid's own. Shown
// as wide as its texts need, a column still reports (and a profile stores) that width. The test
// helper measures the titles of the columns without a given width, and on demand every text.
TEST_F(GridTest, ColumnsShownAsWideAsTheirTextsKeepTheirWidths) {
    const int own = grid->colWidth(2);
    grid->setColWidth(1, 300);
    const int given = grid->colWidth(1); // as the header's narrowest section takes it
    EXPECT_TRUE(grid->colWidthGiven(1));
    EXPECT_FALSE(grid->colWidthGiven(2));
    grid->setText(0, 2, "A title far wider than the grid's own width");
    QWidget* window = ui::widgetOf(*view);
    // The long title of a column without a given width is cut; the cut file names of the given
    // narrow width are the system's and count only for the full measure.
    EXPECT_EQ(uitest::checkTextsFit(window).size(), 1u);
    const std::vector<std::string> all = uitest::checkGridTextsFit(*grid);
    EXPECT_NE(
        std::find_if(all.begin(), all.end(),
                     [](const std::string& f) { return f.find("PART1.GCD") != std::string::npos; }),
        all.end())
        << ::testing::PrintToString(all);

    for (int c = 0; c < grid->cols(); ++c)
        grid->widenColToText(c);
    EXPECT_EQ(uitest::checkTextsFit(window), std::vector<std::string>{});
    EXPECT_EQ(uitest::checkGridTextsFit(*grid), std::vector<std::string>{});
    EXPECT_GT(ui::viewOf(*grid)->columnWidth(1), given / ui::kTwipsPerPixel);
    EXPECT_EQ(grid->colWidth(1), given);
    EXPECT_EQ(grid->colWidth(2), own);
    EXPECT_FALSE(grid->colWidthGiven(2));
}

} // namespace
