// The grid cell helpers every window that shows the grid uses: cells read and written by row and
// column number (from 0; row 0 is the header row) with plain texts and numbers, row highlighting,
// single-cell and range selection, and boolean cell settings over a range.
#pragma once

#include "platform/ui/grid.h"

#include <optional>
#include <string>

// The cell's text.
std::string GetGridCellText(ui::Grid& grid, int row, int col);
void SetGridCellText(ui::Grid& grid, int row, int col, const std::string& text);
// The text of an integer: "%02d", "%03d" or "%04d" for widths 2, 3 and 4, "%d" for any other.
void SetGridCellNumber(ui::Grid& grid, int row, int col, int value, int width);
// "%d".
void SetGridCellInt(ui::Grid& grid, int row, int col, int value);
// "%f" of a single-precision value.
void SetGridCellReal(ui::Grid& grid, int row, int col, float value);
// The number the cell's text begins with (0 when none).
double GetGridCellValue(ui::Grid& grid, int row, int col);
// Highlights a row or takes its highlight away.
void SetGridRowSelected(ui::Grid& grid, int row, bool flag);
// The grid's select: (row, col) becomes the current cell; with both ends missing it is the only
// selection, else the range reaches to (row2, col2) (a missing end is the current cell's).
void SelectGridCells(ui::Grid& grid, int row, int col, std::optional<int> row2,
                     std::optional<int> col2);
void SelectGridCell(ui::Grid& grid, int row, int col);
void SelectGridRange(ui::Grid& grid, int row, int col, int row2, int col2);
// Sets one boolean cell setting (0: the check box) on the cells of the range.
void SetGridCellSetting(ui::Grid& grid, int setting, int row, int col, int row2, int col2,
                        bool flag);
