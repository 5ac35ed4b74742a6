// The grid cell helpers over the grid control.
#include "extlibs/stockpick/gridcells.h"

#include <cstdio>

namespace {

// The formatted numbers fit the helpers' 40-character buffers; a longer text is cut there rather
// than written past the buffer.
constexpr std::size_t kNumberBuffer = 40;

} // namespace

// Thin helpers that turn plain values into cell texts and pass reads, selections and settings on
// to the grid. They keep no state of their own; numbers are formatted in a local buffer and stored
// as text, and the single-cell and range selections both go through SelectGridCells.
std::string GetGridCellText(ui::Grid& grid, int row, int col) {
    return grid.text(row, col);
}

void SetGridCellText(ui::Grid& grid, int row, int col, const std::string& text) {
    grid.setText(row, col, text);
}

void SetGridCellNumber(ui::Grid& grid, int row, int col, int value, int width) {
    // The width is a minimum: 7 at width 3 gives "007", while 1234 at width 2 stays "1234".
    const char* format = width == 2 ? "%02d" : width == 3 ? "%03d" : width == 4 ? "%04d" : "%d";
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof buffer, format, value);
    grid.setText(row, col, buffer);
}

void SetGridCellInt(ui::Grid& grid, int row, int col, int value) {
    char buffer[kNumberBuffer];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    grid.setText(row, col, buffer);
}

void SetGridCellReal(ui::Grid& grid, int row, int col, float value) {
    char buffer[kNumberBuffer];
    // Six decimals are written whatever the value, so 2.5 becomes "2.500000".
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    grid.setText(row, col, buffer);
}

double GetGridCellValue(ui::Grid& grid, int row, int col) {
    return grid.value(row, col);
}

void SetGridRowSelected(ui::Grid& grid, int row, bool flag) {
    grid.setRowSelected(row, flag);
}

void SelectGridCells(ui::Grid& grid, int row, int col, std::optional<int> row2,
                     std::optional<int> col2) {
    if (!row2 && !col2) {
        grid.select(row, col);
        return;
    }
    // A missing end falls back to the start: from (3, 2) with only row2 = 5 the range is (3, 2) to
    // (5, 2).
    grid.select(row, col, row2.value_or(row), col2.value_or(col));
}

void SelectGridCell(ui::Grid& grid, int row, int col) {
    SelectGridCells(grid, row, col, std::nullopt, std::nullopt);
}

// Both ends are given here, so even a range of one cell uses the grid's four-number select.
void SelectGridRange(ui::Grid& grid, int row, int col, int row2, int col2) {
    SelectGridCells(grid, row, col, row2, col2);
}

void SetGridCellSetting(ui::Grid& grid, int setting, int row, int col, int row2, int col2,
                        bool flag) {
    if (setting != static_cast<int>(ui::CellSetting::Checked))
        return; // the grid has no other boolean cell setting the system uses
    grid.setCellSetting(ui::CellSetting::Checked, row, col, row2, col2, flag);
}
