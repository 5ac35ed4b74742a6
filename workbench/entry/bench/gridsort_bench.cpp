// Timed title-row sort of a full list (release build, run by hand): 600 entries sorted by file
// name (each compared without case), then the grid refilled from the table, as a click on the
// "File Name" title does.
#include "workbench/entry/entryview.h"
#include "workbench/entry/gridmouse.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A grid of plain cells.
class VectorCellsGridSort : public EntryCells {
  public:
    int rows() const override { return rows_; }
    void setRows(int rows) override {
        rows_ = rows;
        // The column count is fixed, so a resize keeps the text of the rows that remain and gives
        // new rows empty cells.
        cells_.resize(static_cast<std::size_t>(rows) * kEntryColumns);
    }
    std::string text(int row, int col) const override { return cells_[index(row, col)]; }
    void setText(int row, int col, const std::string& text) override {
        cells_[index(row, col)] = text;
    }
    int colWidth(int) const override { return 500; }
    void setColWidth(int, int) override {}
    bool colHidden(int) const override { return false; }
    void setColHidden(int, bool) override {}
    void setColComboList(int, const std::string&) override {}
    int row() const override { return row_; }
    int col() const override { return col_; }
    void select(int row, int col) override { row_ = row, col_ = col; }
    std::vector<int> highlightedRows() const override { return {}; }
    void setRedraw(bool) override {}

  private:
    // Cells lie row by row, so row 2, column 3 is at 2 * kEntryColumns + 3. There is no range
    // check: the row must be below the count last given to setRows.
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(row) * kEntryColumns + static_cast<std::size_t>(col);
    }
    int rows_ = 0, row_ = 1, col_ = 1;
    std::vector<std::string> cells_;
};

} // namespace

static void BM_SortAndRefill600(benchmark::State& state) {
    testsupport::Installation inst;
    NsSetupRecord setup{};
    std::string bytes(sizeof setup, '\0');
    std::memcpy(bytes.data(), &setup, sizeof setup);
    // The all-zero set-up record must be on disk before NsReadConfiguration runs, so that the sort
    // and refill work under a known configuration.
    inst.writeFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT", bytes);
    NsReadConfiguration();
    VectorCellsGridSort cells;
    EntryView view;
    view.setCells(&cells);
    view.ResetEntryGrid();
    // The unsorted master copy. SortEntries reorders the current parts table itself, so each pass
    // needs fresh input from here.
    std::vector<PartsData> lines(kPartsTableSize);
    for (int i = 0; i < kPartsTableSize; ++i) {
        PartsData& d = lines[static_cast<std::size_t>(i)];
        // Clears the whole record, padding included, so that fields not set below are zero in
        // every entry.
        std::memset(static_cast<void*>(&d), 0, sizeof d);
        // Names in an order far from sorted: descending, with mixed case.
        nsfield::setText(d.part_path,
                         NsFormat("C:\\PARTS\\%sPART%03d", i % 2 ? "p" : "P", kPartsTableSize - i));
        // Part names rise while file names fall: entry 0 is N000 with PPART600, entry 1 is N001
        // with pPART599.
        nsfield::setText(d.record.part_name, NsFormat("N%03d", i));
        nsfield::setText(d.record.material, "SPCC");
        d.record.thickness = 1000 + i;
        d.record.quantity = 1;
        d.record.rotation = 1;
        d.record.common_cut = 'N';
        d.record.sequence = 'P';
    }
    for (auto _ : state) {
        // Restoring the unsorted list stays outside the measured time. Without the restore, every
        // pass after the first would sort a list already in order.
        state.PauseTiming();
        PartsTable& table = CurrentParts();
        for (int i = 0; i < kPartsTableSize; ++i)
            table[i] = lines[static_cast<std::size_t>(i)];
        table.count = kPartsTableSize;
        state.ResumeTiming();
        // The sort takes only the column and works on CurrentParts(), which is why the loop fills
        // that table rather than passing a list.
        SortEntries(kColFileName);
        view.FillEntryGrid(1);
    }
    // Detaches the grid while it still exists, since cells is local to this function.
    view.setCells(nullptr);
}
BENCHMARK(BM_SortAndRefill600)->Unit(benchmark::kMillisecond);
