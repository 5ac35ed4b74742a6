// The QVT Bin Number dialog on the bin files of the result data.
#include "workbench/app/qvtbindlg.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/qvtbin.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "extlibs/stockpick/gridcells.h"
#include "platform/ui/grid.h"

#include <algorithm>

namespace workbench {

namespace {

constexpr int kQvtBinRows = 16; // the header and 15 bins
constexpr int kNumberColumnTwips = 1600;
constexpr int kBinColumnTwips = 1200;

} // namespace

CQvtBinDlg::CQvtBinDlg(const std::string& name)
    : ui::Dialog(NsFormat("Qvt Bin Number - %s", name.c_str()), 216, 214) {
    // Both columns and a scroll bar: twips at 15 a pixel, about 1.5 pixels a dialog unit.
    const int width = (kNumberColumnTwips + kBinColumnTwips) / 15 * 2 / 3 + 14;
    grid_ = &addGrid(kIdcQvtBinGrid, 7, 7, width, 200);
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "&Close", width + 14, 7, 50, 14);
}

bool CQvtBinDlg::onInitDialog() {
    ui::Grid& g = *grid_;
    g.setRows(kQvtBinRows);
    g.setCols(2);
    g.setFormatString("^Number of Bin(s)|^Bin Number");
    g.setColWidth(0, kNumberColumnTwips);
    g.setColWidth(1, kBinColumnTwips);
    const std::int16_t(&bins)[kQvtSlots] = QvtBinList();
    for (int r = 1; r < kQvtBinRows; ++r) {
        SetGridCellText(g, r, 0, NsFormat("%02d", r));
        const int bin = bins[r - 1];
        SetGridCellText(g, r, 1, bin > 0 ? NsFormat("%d", bin) : std::string());
    }
    // The bins come from the unloading layout: they are shown, never edited here.
    g.beforeEdit = [](int, int, ui::EditRequest& request) { request.cancel = true; };
    SelectGridCell(g, 1, 1);
    return ui::Dialog::onInitDialog();
}

bool RunQvtBinDialog(int row) {
    const PartsTable& parts = RegularParts();
    if (row < 1 || row > parts.count)
        return false;
    const PartsData& part = parts[row - 1];
    const std::string path(nsfield::text(part.part_path));
    std::string name;
    if (!QvtPartName(path, name)) {
        results::message(NsFormat("Internal Error !\nInitialQvtBin\n%s", path.c_str()));
        return false;
    }
    const int remaining = std::max(0, part.record.quantity - part.record.nested);
    PurgeQvtBinRecords();
    if (!NsBinLoadData2(name)) {
        results::message("Error : can not load QVTBIN.DAT ");
        return false;
    }
    CQvtBinDlg dialog(name);
    if (dialog.doModal() == ui::kIdOk && !SaveQvtBinRecord(name, row, remaining, 0))
        results::message("Error : can not save QVTBIN.DAT ");
    return true;
}

} // namespace workbench
