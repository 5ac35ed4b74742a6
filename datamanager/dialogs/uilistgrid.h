// A list of the data manager on the window layer's grid: the ListGrid that the logic of the main
// dialog and of the small dialogs fills, shown by a ui::Grid.
#pragma once

#include "datamanager/main/listgrid.h"
#include "platform/ui/grid.h"

namespace nstplan {

// Lets list logic written against ListGrid work on a ui::Grid. Most calls go straight through to
// the grid with the same arguments, while setColumns and sort first translate their types. The
// adapter keeps no rows, texts or selection of its own, so a change made directly on the grid
// shows in the next call here.
class UiListGrid : public ListGrid {
  public:
    // Only binds the grid; columns and rows stay as they are until setColumns or setRows is
    // called.
    explicit UiListGrid(ui::Grid& grid) : g_(grid) {}
    void setColumns(const std::vector<GridColumn>& columns) override;
    int cols() const override { return g_.cols(); }
    int rows() const override { return g_.rows(); }
    void setRows(int rows) override { g_.setRows(rows); }
    void removeRow(int row) override { g_.removeRow(row); }
    std::string text(int row, int col) const override { return g_.text(row, col); }
    std::string shownText(int row, int col) const override { return g_.shownText(row, col); }
    void setText(int row, int col, const std::string& text) override { g_.setText(row, col, text); }
    void setCellBold(int row, int col, bool bold) override { g_.setCellBold(row, col, bold); }
    bool cellBold(int row, int col) const override { return g_.cellBold(row, col); }
    std::string rowData(int row) const override { return g_.rowData(row); }
    void setRowData(int row, const std::string& data) override { g_.setRowData(row, data); }
    void clearScrollable() override { g_.clearScrollable(); }
    int row() const override { return g_.row(); }
    void select(int row, int col, int row2, int col2) override { g_.select(row, col, row2, col2); }
    std::vector<int> selectedRows() const override { return g_.selectedRows(); }
    void setRowSelected(int row, bool selected) override { g_.setRowSelected(row, selected); }
    int topRow() const override { return g_.topRow(); }
    void setTopRow(int row) override { g_.setTopRow(row); }
    void setRedraw(bool on) override { g_.setRedraw(on); }
    void sort(bool ascending, int row, int col, int row2, int col2) override;

  private:
    // Not owned: the grid must outlive this adapter. Being a reference, it cannot be pointed at
    // another grid later.
    ui::Grid& g_;
};

} // namespace nstplan
