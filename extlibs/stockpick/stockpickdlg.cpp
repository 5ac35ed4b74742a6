// The blank-sheet selection dialog (the list with its check column, Select All, Add, Edit, the
// configuration, OK and Cancel) and the sheet size dialog of Add and Edit.
#include "extlibs/stockpick/stockpickdlg.h"

#include "datalib/nsdata.h"
#include "extlibs/stockpick/gridcells.h"
#include "extlibs/setup/nstsetup.h"
#include "platform/ui/app.h"

#include <cstdlib>

namespace stockpick {

namespace {

// Runs the two modal windows in which the operator picks blank sheets. On opening, the list window
// reads the machine facts, lets StockList choose the matching records and copies them into the
// grid. From then on, changed check marks live in the grid alone until OK collects them, has
// StockList judge them, stores them in the records and rewrites the file. Add and Edit send a
// SheetValues through the sheet window and change grid and records together, in memory. Grid row r
// stands for shown()[r - 1], so both must keep the same order.
const char* const kFormat =
    "^No|*|Material|Thickness|X Size|Y Size|Trim|Quantity|Shelf No|Material ID";
// One width per visible column, in column order; the last column is hidden and has none, hence
// kGridCols - 1.
const int kWidths[kGridCols - 1] = {800, 200, 1000, 1000, 800, 800, 800, 800, 850, 800};

} // namespace

// ---- dialog 131: one sheet ----

CStockSheetDlg::CStockSheetDlg(const char* title, const SheetValues& start)
    : ui::Dialog(title, 196, 146), values(start) {
    using ui::ControlKind;
    const int labelX = 7, valueX = 70, width = 70, step = 16;
    const char* labels[] = {"Material", "Thickness", "X Size",   "Y Size",
                            "Trim",     "Quantity",  "Shelf No", "Material ID"};
    // Paired by index with labels, so both arrays must change together. 1008 and 1009 are also ids
    // in the list dialog, with other meanings.
    const int ids[] = {kIdcMaterial, kIdcThickness, kIdcSizeX, kIdcSizeY,
                       kIdcTrim,     kIdcQuantity,  kIdcShelf, kIdcMaterialId};
    for (int i = 0; i < 8; ++i) {
        // Row i starts at 9 + 16 * i: the eighth row starts at 121 and its 13-high field ends at
        // 134, inside the dialog's height of 146.
        int y = 9 + i * step;
        add(ControlKind::Static, ui::kIdStatic, labels[i], labelX, y + 2, 60, 10);
        // Material and thickness are static fields, because a sheet always belongs to the current
        // machine's pair and edit() ignores both.
        if (i < 2)
            add(ControlKind::Static, ids[i], "", valueX, y + 2, width, 10, ui::kStyleSunken);
        else
            add(ControlKind::Edit, ids[i], "", valueX, y, width, 13);
    }
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 146, 9, 43, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 146, 27, 43, 14);
}

// Each value's limit is checked right after its own transfer. The lower bound 0.001 for X and Y is
// one thousandth, the unit in which the records store lengths, so a size cannot become zero.
void CStockSheetDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcMaterial, values.material);
    dx.maxChars(values.material, 8);
    dx.text(kIdcThickness, values.thicknessText);
    dx.maxChars(values.thicknessText, 20);
    dx.text(kIdcSizeX, values.x);
    dx.range(values.x, 0.001, 10000.0);
    dx.text(kIdcSizeY, values.y);
    dx.range(values.y, 0.001, 10000.0);
    dx.text(kIdcTrim, values.trim);
    dx.range(values.trim, 0.0, 10000.0);
    dx.text(kIdcQuantity, values.quantity);
    dx.range(values.quantity, 1, 99999);
    dx.text(kIdcShelf, values.shelf);
    dx.range(values.shelf, 0, 9);
    dx.text(kIdcMaterialId, values.materialId);
    dx.maxChars(values.materialId, 20);
}

// ---- dialog 129: the list ----

CStockPickDlg::CStockPickDlg() : ui::Dialog(kCaption, 442, 232) {
    using ui::ControlKind;
    grid_ = &addGrid(kIdcGrid, 7, 7, 362, 192);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 378, 7, 57, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 378, 25, 57, 14);
    add(ControlKind::PushButton, kIdcSelectAll, "Select &All", 378, 55, 57, 14);
    add(ControlKind::PushButton, kIdcDeselectAll, "De&select All", 378, 73, 57, 14);
    add(ControlKind::PushButton, kIdcAdd, "A&dd", 378, 103, 57, 14);
    add(ControlKind::PushButton, kIdcEdit, "&Edit", 378, 121, 57, 14);
    add(ControlKind::PushButton, kIdcConfiguration, "&Configuration", 378, 151, 57, 14);
    add(ControlKind::Static, kIdcHelpLine, kHelpLine, 7, 205, 362, 20);

    // The handlers capture this, so the dialog object must stay at its address while they can be
    // called.
    onClicked(kIdcSelectAll, [this] { selectAll(true); });
    onClicked(kIdcDeselectAll, [this] { selectAll(false); });
    onClicked(kIdcAdd, [this] { addSheet(); });
    onClicked(kIdcEdit, [this] { editSheet(); });
    onClicked(kIdcConfiguration, [this] { configure(); });
}

// Must run before any row is filled. The format string holds ten headings; setCols makes room for
// the eleventh column, the record index.
void CStockPickDlg::setUpGrid() {
    ui::Grid& g = *grid_;
    g.setRows(kInitialGridRows);
    g.setFormatString(kFormat);
    g.setCols(kGridCols);
    for (int c = 0; c < kGridCols - 1; ++c)
        g.setColWidth(c, kWidths[c]);
    g.setColHidden(kColRecord, true);
    g.setEditable(true);
    // Only the check column of a shown row can be changed.
    g.beforeEdit = [this](int row, int col, ui::EditRequest& request) {
        // Row 0 holds the headings, and rows past shownRows() are blank filler of the 26 initial
        // rows.
        request.cancel = col != kColCheck || row < 1 || row > shownRows();
    };
    g.cellChanged = [this] { keepCursorInCheckColumn(); };
    g.selectionChanged = [this] { keepSelectionInShownRows(); };
    // The handler just moves the cursor to the check column; key is left as it is, so the toggle
    // itself remains the grid's work.
    g.keyDown = [this](int& key, int) {
        // The space bar toggles the check of the current row, from whichever column.
        if (key == ui::kKeySpace && grid_->row() >= 1)
            SelectGridCell(*grid_, grid_->row(), kColCheck);
    };
    g.doubleClicked = [this] { editSheet(); };
}

// The row must lie in 1 to shownRows(). The check mark is taken from the record, so filling a row
// again would discard a mark changed in the grid since.
void CStockPickDlg::fillRow(int row) {
    const std::size_t index = list_.shown()[static_cast<std::size_t>(row - 1)];
    const NsStockRecord r = list_.record(index);
    ui::Grid& g = *grid_;
    SetGridCellNumber(g, row, kColNumber, row, 3);
    // A selected value other than 1 shows as unchecked.
    g.setChecked(row, kColCheck,
                 r.selected == 1 ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    SetGridCellText(g, row, kColMaterial, nsfield::str(r.material));
    SetGridCellText(g, row, kColThickness, FormatSheetReal(NsMilliToReal(r.thickness)));
    SetGridCellText(g, row, kColSizeX, FormatSheetReal(NsMilliToReal(r.sheet_x)));
    SetGridCellText(g, row, kColSizeY, FormatSheetReal(NsMilliToReal(r.sheet_y)));
    SetGridCellText(g, row, kColTrim, FormatSheetReal(NsMilliToReal(r.trim)));
    SetGridCellInt(g, row, kColQuantity, r.quantity);
    SetGridCellInt(g, row, kColShelf, r.shelf);
    SetGridCellText(g, row, kColMaterialId, nsfield::str(r.material_id));
    SetGridCellInt(g, row, kColRecord, static_cast<int>(index));
}

// A new shown row: the grid grows by one row whenever the shown rows fill it.
void CStockPickDlg::showRow(int row) {
    // Row indices start at 0, so 26 rows end at index 25; showing row 26 grows the grid to 27.
    if (row >= grid_->rows())
        grid_->setRows(row + 1);
    fillRow(row);
}

// The result tells whether the focus is still to be set: false after the grid has taken it, true
// otherwise.
bool CStockPickDlg::onInitDialog() {
    setUpGrid();
    if (ReadCurrentMachine()) {
        machine_ = CurrentMachineFacts();
        // Missing is treated like Loaded: the grid stays empty and the dialog remains open for
        // Add.
        StockList::Load loaded = list_.load(machine_);
        if (loaded == StockList::Load::Broken || loaded == StockList::Load::NoMemory) {
            // The message was shown; the dialog ends without touching the stock list.
            endDialog(ui::kIdCancel);
            return true;
        }
        grid_->setRedraw(false);
        for (int row = 1; row <= shownRows(); ++row)
            showRow(row);
        grid_->setRedraw(true);
    }
    if (shownRows() >= 1) {
        SelectGridCell(*grid_, 1, kColCheck);
        item(kIdcGrid).setFocus();
        return false;
    }
    return true;
}

// Element i belongs to grid row i + 1 and to shown()[i], the order that check() and
// applySelection() rely on.
std::vector<bool> CStockPickDlg::checkStates() const {
    std::vector<bool> checked;
    for (int row = 1; row <= shownRows(); ++row)
        checked.push_back(grid_->checked(row, kColCheck) == ui::CheckState::Checked);
    return checked;
}

void CStockPickDlg::selectAll(bool check) {
    // The range ends may come in either order, so without this test an empty list would give rows
    // 1 to 0 and reach the heading row.
    if (shownRows() >= 1)
        SetGridCellSetting(*grid_, static_cast<int>(ui::CellSetting::Checked), 1, kColCheck,
                           shownRows(), kColCheck, check);
}

void CStockPickDlg::keepCursorInCheckColumn() {
    if (adjusting_)
        return;
    int row = grid_->row(), col = grid_->col();
    if (row < 1)
        return;
    // With 3 shown rows, a cursor on row 10 goes back to row 3. With none shown, the row stays and
    // just the column is corrected.
    int wantRow = shownRows() >= 1 && row > shownRows() ? shownRows() : row;
    if (col == kColCheck && wantRow == row)
        return;
    // Moving the cursor can raise the grid's events again; the flag, shared with
    // keepSelectionInShownRows, makes both handlers ignore them.
    adjusting_ = true;
    SelectGridCell(*grid_, wantRow, kColCheck);
    adjusting_ = false;
}

void CStockPickDlg::keepSelectionInShownRows() {
    if (adjusting_)
        return;
    adjusting_ = true;
    bool dropped = false;
    for (int row : grid_->selectedRows())
        if (row > shownRows()) {
            SetGridRowSelected(*grid_, row, false);
            dropped = true;
        }
    // A selection that lay wholly below the list leaves the cursor's cell selected.
    int row = grid_->row();
    if (dropped && grid_->selectedRows().empty() && row >= 1 && row <= shownRows())
        SelectGridCell(*grid_, row, kColCheck);
    adjusting_ = false;
}

void CStockPickDlg::addSheet() {
    CStockSheetDlg sheet(kAddTitle, list_.newSheet(machine_));
    if (sheet.doModal() != ui::kIdOk)
        return;
    std::size_t shown = 0;
    // The list comes first: if it refuses the record, the grid has not changed yet.
    if (!list_.add(sheet.values, shown))
        return;
    int row = static_cast<int>(shown) + 1;
    showRow(row);
    SelectGridCell(*grid_, row, kColCheck);
}

// Takes the start values from the row's cells and puts accepted ones back into the cells and the
// record. The check mark is not touched, and the file changes with OK.
void CStockPickDlg::editSheet() {
    std::vector<int> rows = grid_->selectedRows();
    if (rows.size() != 1 || rows[0] < 1 || rows[0] > shownRows()) {
        ui::messageBox(kSelectSingleLine, caption(), notice::Buttons::Ok,
                       notice::Icon::Information);
        return;
    }
    int row = rows[0];
    ui::Grid& g = *grid_;
    SheetValues values = list_.newSheet(machine_);
    values.x = GetGridCellValue(g, row, kColSizeX);
    values.y = GetGridCellValue(g, row, kColSizeY);
    values.trim = GetGridCellValue(g, row, kColTrim);
    values.quantity = static_cast<int>(GetGridCellValue(g, row, kColQuantity));
    values.shelf = static_cast<int>(GetGridCellValue(g, row, kColShelf));
    values.materialId = GetGridCellText(g, row, kColMaterialId);
    CStockSheetDlg sheet(kEditTitle, values);
    if (sheet.doModal() != ui::kIdOk)
        return;
    const SheetValues& v = sheet.values;
    SetGridCellText(g, row, kColSizeX, FormatSheetReal(v.x));
    SetGridCellText(g, row, kColSizeY, FormatSheetReal(v.y));
    SetGridCellText(g, row, kColTrim, FormatSheetReal(v.trim));
    SetGridCellInt(g, row, kColQuantity, v.quantity);
    SetGridCellInt(g, row, kColShelf, v.shelf);
    SetGridCellText(g, row, kColMaterialId, v.materialId);
    // The hidden column is needed because row and record differ: if records 0 and 4 are shown, row
    // 2 is record 4.
    list_.edit(static_cast<std::size_t>(std::atoi(GetGridCellText(g, row, kColRecord).c_str())), v);
}

// machine_ is not refreshed either, so check() goes on with the facts read at opening.
void CStockPickDlg::configure() {
    // Mode 1: opened from the blank-sheet selection. The list is not read again.
    DlgNstSetup(nullptr, 0, 1);
}

// Judges before storing, so a refused OK leaves the records as they were.
void CStockPickDlg::onOK() {
    std::vector<bool> checked = checkStates();
    switch (list_.check(checked, machine_)) {
    case StockList::Verdict::NoneChecked:
        ui::messageBox(kSelectASheet, caption(), notice::Buttons::Ok, notice::Icon::Information);
        return;
    case StockList::Verdict::OverLimit:
        ui::messageBox(kOverLimit, caption(), notice::Buttons::Ok, notice::Icon::Information);
        return;
    // The one verdict the operator can override: Yes goes on to the save.
    case StockList::Verdict::AskLargeSheet:
        if (ui::messageBox(kLargerThanMachine, caption(), notice::Buttons::YesNo,
                           notice::Icon::Question) != notice::kIdYes)
            return;
        break;
    case StockList::Verdict::Accept:
        break;
    }
    // Must come before write(), which saves the flags held in the records.
    list_.applySelection(checked);
    if (!list_.write(caption()))
        return; // the message was shown; the old stock list is unchanged and the dialog stays
    endDialog(ui::kIdOk);
}

// Nothing needs undoing, as Add and Edit changed memory alone. The failed load in onInitDialog
// calls endDialog directly and so skips this question.
void CStockPickDlg::onCancel() {
    if (ui::messageBox(kConfirmCancel, "Confirm Cancel", notice::Buttons::YesNo,
                       notice::Icon::Question) == notice::kIdYes)
        endDialog(ui::kIdCancel);
}

} // namespace stockpick
