// The pattern list as the main dialog's logic sees it: a grid of texts with a fixed header row
// and a fixed number column, column formats, row data, bold cells, a selection of whole rows and
// the generic sort. The window host gives the grid control behind it; tests and the run without a
// display use MemoryGrid, which follows the same rules (platform/gridtext).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace nstplan {

// One column of the list.
struct GridColumn {
    enum class Align { Default, Left, Center, Right };
    std::string header;
    int twips = 0;      // width; 0: the grid's default width
    std::string format; // display format of numbers ("######.000"), empty: as written
    Align align = Align::Default;
};

class ListGrid {
  public:
    virtual ~ListGrid();
    // Columns (header row texts in bold, centred) and their formats.
    virtual void setColumns(const std::vector<GridColumn>& columns) = 0;
    virtual int cols() const = 0;
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;
    // Removes a row below the header row; the rows below move up with their data and highlight.
    virtual void removeRow(int row) = 0;
    // The text as written, and as the cell shows it through its column's format.
    virtual std::string text(int row, int col) const = 0;
    virtual std::string shownText(int row, int col) const = 0;
    virtual void setText(int row, int col, const std::string& text) = 0;
    virtual void setCellBold(int row, int col, bool bold) = 0;
    virtual bool cellBold(int row, int col) const = 0;
    virtual std::string rowData(int row) const = 0;
    virtual void setRowData(int row, const std::string& data) = 0;
    // Clears every cell below the header row and right of the number column, and the row data.
    virtual void clearScrollable() = 0;
    // The current row (-1 none) and the selected range: rows row..row2 highlighted.
    virtual int row() const = 0;
    virtual void select(int row, int col, int row2, int col2) = 0;
    virtual std::vector<int> selectedRows() const = 0;
    virtual void setRowSelected(int row, bool selected) = 0;
    virtual int topRow() const = 0;
    virtual void setTopRow(int row) = 0;
    virtual void setRedraw(bool on) = 0;
    // The generic sort of rows row..row2 by columns col..col2; whole rows move.
    virtual void sort(bool ascending, int row, int col, int row2, int col2) = 0;

    bool isRowSelected(int row) const;
    void select(int row, int col) { select(row, col, row, col); }
};

// The grid without a window.
class MemoryGrid : public ListGrid {
  public:
    MemoryGrid();
    void setColumns(const std::vector<GridColumn>& columns) override;
    int cols() const override { return static_cast<int>(columns_.size()); }
    int rows() const override { return static_cast<int>(cells_.size()); }
    void setRows(int rows) override;
    void removeRow(int row) override;
    std::string text(int row, int col) const override;
    std::string shownText(int row, int col) const override;
    void setText(int row, int col, const std::string& text) override;
    void setCellBold(int row, int col, bool bold) override;
    bool cellBold(int row, int col) const override;
    std::string rowData(int row) const override;
    void setRowData(int row, const std::string& data) override;
    void clearScrollable() override;
    int row() const override { return row_; }
    void select(int row, int col, int row2, int col2) override;
    std::vector<int> selectedRows() const override;
    void setRowSelected(int row, bool selected) override;
    int topRow() const override { return topRow_; }
    void setTopRow(int row) override;
    void setRedraw(bool on) override { redraw_ = on; }
    bool redraw() const { return redraw_; }
    void sort(bool ascending, int row, int col, int row2, int col2) override;
    const std::vector<GridColumn>& columns() const { return columns_; }

  private:
    struct Cell {
        std::string text;
        bool bold = false;
    };
    bool inside(int row, int col) const {
        return row >= 0 && row < rows() && col >= 0 && col < cols();
    }
    std::vector<GridColumn> columns_;
    std::vector<std::vector<Cell>> cells_;
    std::vector<std::string> data_;
    std::set<int> selected_;
    int row_ = -1;
    int topRow_ = 1;
    bool redraw_ = true;
};

} // namespace nstplan
