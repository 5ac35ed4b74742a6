// The window-free pattern list.
#include "datamanager/main/listgrid.h"

#include "platform/gridtext/gridtext.h"

#include <algorithm>

namespace nstplan {

// Keeps the pattern list in memory as rows of text cells, with a string of row data beside each
// row, a set of selected rows and a current row. Row 0 holds the column headers, and selecting,
// removing and sorting work from row 1 on. Resizing, removing and sorting change cells and row
// data alike, so one index names the same row in both. Reads outside the grid give empty values
// and writes there are dropped.
ListGrid::~ListGrid() = default;

bool ListGrid::isRowSelected(int row) const {
    const std::vector<int> rows = selectedRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

MemoryGrid::MemoryGrid() {
    setColumns({GridColumn(), GridColumn()});
    setRows(2);
}

void MemoryGrid::setColumns(const std::vector<GridColumn>& columns) {
    columns_ = columns;
    for (auto& row : cells_)
        row.resize(columns_.size());
    // The constructor calls this before any row exists, so the header row is made here before its
    // cells are written.
    if (cells_.empty())
        cells_.resize(1);
    cells_[0].resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        cells_[0][c].text = columns_[c].header;
        cells_[0][c].bold = true;
    }
}

void MemoryGrid::setRows(int rows) {
    rows = std::max(rows, 1);
    cells_.resize(static_cast<std::size_t>(rows), std::vector<Cell>(columns_.size()));
    data_.resize(static_cast<std::size_t>(rows));
    // Rows that are cut off leave the selection too; a current row among them becomes -1.
    selected_.erase(selected_.lower_bound(rows), selected_.end());
    if (row_ >= rows)
        row_ = -1;
}

void MemoryGrid::removeRow(int row) {
    if (row < 1 || row >= rows())
        return;
    cells_.erase(cells_.begin() + row);
    data_.erase(data_.begin() + row);
    // Selected rows below the removed one shift up: with 2, 3 and 5 selected, removing row 3
    // leaves 2 and 4.
    std::set<int> moved;
    for (int r : selected_)
        if (r != row)
            moved.insert(r > row ? r - 1 : r);
    selected_ = std::move(moved);
    if (row_ >= rows())
        row_ = rows() - 1;
}

std::string MemoryGrid::text(int row, int col) const {
    return inside(row, col) ? cells_[row][col].text : std::string();
}

std::string MemoryGrid::shownText(int row, int col) const {
    return inside(row, col) ? gridtext::formatCell(columns_[col].format, cells_[row][col].text)
                            : std::string();
}

void MemoryGrid::setText(int row, int col, const std::string& text) {
    if (inside(row, col))
        cells_[row][col].text = text;
}

void MemoryGrid::setCellBold(int row, int col, bool bold) {
    if (inside(row, col))
        cells_[row][col].bold = bold;
}

bool MemoryGrid::cellBold(int row, int col) const {
    return inside(row, col) && cells_[row][col].bold;
}

std::string MemoryGrid::rowData(int row) const {
    return row >= 0 && row < rows() ? data_[row] : std::string();
}

void MemoryGrid::setRowData(int row, const std::string& data) {
    if (row >= 0 && row < rows())
        data_[row] = data;
}

void MemoryGrid::clearScrollable() {
    for (int r = 1; r < rows(); ++r) {
        for (int c = 1; c < cols(); ++c)
            cells_[r][c] = Cell();
        data_[r].clear();
    }
}

void MemoryGrid::select(int row, int col, int row2, int col2) {
    // As the grid control: only cells below the header row take the selection.
    if (row < 1 || row >= rows() || col < 0 || col >= cols())
        return;
    (void)col2;
    row_ = row;
    selected_.clear();
    // The check above has proved that row 1 exists, so the clamp's bounds are in order. row2 may
    // lie above row.
    row2 = std::clamp(row2, 1, rows() - 1);
    for (int r = std::min(row, row2); r <= std::max(row, row2); ++r)
        selected_.insert(r);
}

std::vector<int> MemoryGrid::selectedRows() const {
    return std::vector<int>(selected_.begin(), selected_.end());
}

void MemoryGrid::setRowSelected(int row, bool selected) {
    if (row < 1 || row >= rows())
        return;
    if (selected)
        selected_.insert(row);
    else
        selected_.erase(row);
}

void MemoryGrid::setTopRow(int row) {
    topRow_ = std::clamp(row, 1, std::max(1, rows() - 1));
}

void MemoryGrid::sort(bool ascending, int row, int col, int row2, int col2) {
    // The range is cut to the rows below the header; fewer than two rows leave nothing to sort.
    const int r1 = std::max(1, std::min(row, row2));
    const int r2 = std::min(rows() - 1, std::max(row, row2));
    const int c1 = std::max(0, std::min(col, col2));
    const int c2 = std::min(cols() - 1, std::max(col, col2));
    if (r1 >= r2 || c1 > c2)
        return;
    const std::vector<std::size_t> place = gridtext::sortRows(
        r1, r2, c1, c2, [this](int r, int c) { return cells_[r][c].text; }, ascending);
    // Both vectors take the same order, or row data would end up beside another pattern's cells.
    // The selection and current row keep their numbers, not their patterns.
    gridtext::applyOrder(cells_, r1, place);
    gridtext::applyOrder(data_, r1, place);
}

} // namespace nstplan
