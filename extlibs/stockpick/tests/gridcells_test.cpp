// Table test of the grid cell helpers: what each one writes into or reads from the grid, the
// number formats and their 40-character bound, selection and the check-box setting.
#include "extlibs/stockpick/gridcells.h"

#include "platform/ui/dialog.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace {

// Checks the grid cell helpers against a real grid of 8 rows and 6 columns that is made anew for
// each test. A test calls a helper and then reads the result from the grid itself, so helper and
// grid must agree on row, column and setting.
class GridCellsTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        view = std::make_unique<ui::FormView>(300, 200);
        grid = &view->addGrid(1000, 0, 0, 300, 200);
        grid->setRows(8);
        grid->setCols(6);
    }
    std::unique_ptr<ui::FormView> view;
    ui::Grid* grid = nullptr;
};

// Every case writes to the same cell, so a writer must also replace the text left by the case
// before. The sign counts towards the width: -5 at width 3 gives "-05". Width 5 adds no zeros.
TEST_F(GridCellsTest, WritersFormatNumbers) {
    struct Case {
        const char* what;
        std::function<void(ui::Grid&)> write;
        std::string text;
    };
    const Case cases[] = {
        {"number width 2", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 7, 2); }, "07"},
        {"number width 3", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 7, 3); }, "007"},
        {"number width 4", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 7, 4); }, "0007"},
        {"number width 5", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 7, 5); }, "7"},
        {"number width 1", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 1234, 1); }, "1234"},
        {"number wider than its width", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, 12345, 3); },
         "12345"},
        {"negative number", [](ui::Grid& g) { SetGridCellNumber(g, 1, 1, -5, 3); }, "-05"},
        {"int", [](ui::Grid& g) { SetGridCellInt(g, 1, 1, -42); }, "-42"},
        {"real", [](ui::Grid& g) { SetGridCellReal(g, 1, 1, 1.6f); }, "1.600000"},
        {"real of a float", [](ui::Grid& g) { SetGridCellReal(g, 1, 1, 0.1f); }, "0.100000"},
        // The largest float has 39 digits before the point: the text stops at the buffer's end.
        {"real beyond the buffer", [](ui::Grid& g) { SetGridCellReal(g, 1, 1, FLT_MAX); },
         "340282346638528859811704183484516925440"},
        {"text", [](ui::Grid& g) { SetGridCellText(g, 1, 1, "SPCC \xb0"); }, "SPCC \xb0"},
    };
    // FLT_MAX would need 39 digits, a point and 6 decimals, 46 characters; 39 remain, which with
    // the terminator fill a 40-character buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(*grid);
        EXPECT_EQ(GetGridCellText(*grid, 1, 1), c.text);
        EXPECT_EQ(grid->text(1, 1), c.text);
    }
}

// Reading stops at the first character that does not belong to the number, and text without a
// number gives 0. The forms "1500." and ".5" matter because FormatSheetReal produces them.
TEST_F(GridCellsTest, ValueReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1500.", 1500.0}, {".5", 0.5},  {"12.5mm", 12.5}, {"abc", 0.0},
                          {"", 0.0},         {"-3", -3.0}, {" 7", 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetGridCellText(*grid, 2, 2, c.text);
        EXPECT_DOUBLE_EQ(GetGridCellValue(*grid, 2, 2), c.value);
    }
}

// The arguments are the cursor's row and column, then the opposite corner, so 2, 1, 4, 3 selects
// rows 2 to 4.
TEST_F(GridCellsTest, SelectionAndHighlight) {
    SelectGridRange(*grid, 2, 1, 4, 3);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->col(), 1);
    EXPECT_EQ(grid->rowSel(), 4);
    EXPECT_EQ(grid->colSel(), 3);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{2, 3, 4}));

    SelectGridCell(*grid, 5, 2);
    EXPECT_EQ(grid->row(), 5);
    EXPECT_EQ(grid->col(), 2);
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{5});

    // One end given: the other is the current cell's.
    SelectGridCells(*grid, 3, 1, 6, std::nullopt);
    EXPECT_EQ(grid->rowSel(), 6);
    EXPECT_EQ(grid->colSel(), 1);

    // Rows 3 to 6 are selected at this point; adding 7 and dropping 4 leaves a selection with a
    // gap and must not disturb the others.
    SetGridRowSelected(*grid, 7, true);
    SetGridRowSelected(*grid, 4, false);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{3, 5, 6, 7}));
}

TEST_F(GridCellsTest, CheckSettingOverARange) {
    SetGridCellSetting(*grid, 0, 1, 1, 5, 1, true);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid->checked(r, 1), ui::CheckState::Checked) << r;
    // A cell whose check was never set reports None, which differs from Unchecked.
    EXPECT_EQ(grid->checked(6, 1), ui::CheckState::None);
    SetGridCellSetting(*grid, 0, 4, 1, 2, 1, false); // ends in any order
    // Row 1 lies outside the reversed range 4 to 2 and so keeps its mark.
    EXPECT_EQ(grid->checked(1, 1), ui::CheckState::Checked);
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(grid->checked(r, 1), ui::CheckState::Unchecked) << r;
    // A setting the grid does not have changes nothing.
    SetGridCellSetting(*grid, 7, 1, 1, 5, 1, false);
    EXPECT_EQ(grid->checked(1, 1), ui::CheckState::Checked);
}

} // namespace
