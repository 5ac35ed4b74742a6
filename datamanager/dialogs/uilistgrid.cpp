// A list of the data manager on the window layer's grid.
#include "datamanager/dialogs/uilistgrid.h"

namespace nstplan {

// Lays out a ui::Grid from a list of column descriptions and turns the list's sort direction into
// the grid's own sort order. Header texts go into row 0, so setColumns has to run before rows are
// filled below it.
void UiListGrid::setColumns(const std::vector<GridColumn>& columns) {
    g_.setFixedRows(1);
    g_.setFixedCols(1);
    // The column count is set before the loop, which addresses columns 0 to size - 1.
    g_.setCols(static_cast<int>(columns.size()));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const GridColumn& column = columns[static_cast<std::size_t>(c)];
        g_.setText(0, c, column.header);
        g_.setCellBold(0, c, true);
        // A width of zero or less leaves the grid's own column width.
        if (column.twips > 0)
            g_.setColWidth(c, column.twips);
        if (!column.format.empty())
            g_.setColFormat(c, column.format);
        switch (column.align) {
        case GridColumn::Align::Left:
            g_.setColAlignment(c, ui::Align::Left);
            break;
        case GridColumn::Align::Center:
            g_.setColAlignment(c, ui::Align::Center);
            break;
        case GridColumn::Align::Right:
            g_.setColAlignment(c, ui::Align::Right);
            break;
        case GridColumn::Align::Default:
            break;
        }
    }
}

void UiListGrid::sort(bool ascending, int row, int col, int row2, int col2) {
    // The range corners go through unchanged; only the direction is translated.
    g_.sort(ascending ? ui::SortOrder::GenericAscending : ui::SortOrder::GenericDescending, row,
            col, row2, col2);
}

} // namespace nstplan
