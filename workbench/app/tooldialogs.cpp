// The tool information dialogs: Tool Information, Quadrant and Nested Parts List.
#include "workbench/app/tooldialogs.h"

#include "workbench/app/entrydialogs.h"
#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "extlibs/stockpick/gridcells.h"

namespace workbench {

using ui::ControlKind;

// Puts three modal dialogs on screen over data classes that do the real work. Each dialog owns its
// list or document object, builds its controls in the constructor, and sets up and fills its grid
// when it opens. A grid only holds copies of texts, so after a change in the list the rows
// concerned are written again. In the quadrant grid an edit or a right click goes to the list
// first and then back to the cells, and nothing is stored until OK. The free functions at the end
// create a dialog for one run and return its result.
const char* const kQuadrantChoices =
    "0  auto assign|1  start from Bottom Left|2  start from Bottom Right|3  start from Top Left "
    "|4  start from Top Right";
const char* const kDirectionChoices = "      Auto|H  horizontal|V  vertical|S  sectioning";

namespace {

const char* const kQuadrantFormat =
    "^No.|^Quad|^HVS|^AI|^Key|^Size|^Type|>X-size|>Y-size|>Angle|>Radius|<SP-file";
constexpr int kQuadrantCols = 12;
const int kQuadrantWidths[kQuadrantCols] = {700, 600, 500, 380, 500, 500,
                                            500, 700, 700, 700, 700, 1200};

const char* const kNestedPartsFormat = "^No.|<File Name|<Parts No.|>Qnty|>Bin";

// One row per notch of the wheel, never above the first row below the head.
void scrollOneRowPerNotch(ui::Grid& g, int notches) {
    // Positive notches move towards the head: from top row 3, five notches stop at row 1 after two
    // steps.
    for (; notches > 0 && g.topRow() > 1; --notches)
        g.setTopRow(g.topRow() - 1);
    // Negative notches move down until the last row is on top: with 10 rows the top row stops at
    // 9.
    for (; notches < 0 && g.topRow() < g.rows() - 1; ++notches)
        g.setTopRow(g.topRow() + 1);
}

} // namespace

// ---- Tool Information (148) ------------------------------------------------------------------

CToolInformationDlg::CToolInformationDlg(int pattern)
    : ui::Dialog("Tool Information", 170, 84), tools_(pattern) {
    add(ControlKind::PushButton, kIdcOnePattern, "&One Pattern", 7, 7, 70, 14);
    add(ControlKind::PushButton, kIdcAllPattern, "&All Pattern", 7, 25, 70, 14);
    add(ControlKind::PushButton, kIdcSelectedPatterns, "&Selected", 7, 43, 70, 14);
    add(ControlKind::PushButton, kIdcToolPriority, "&Priority", 93, 7, 70, 14);
    add(ControlKind::PushButton, kIdcToolQuadrant, "&Quadrant", 93, 25, 70, 14);
    add(ControlKind::DefPushButton, ui::kIdCancel, "&Close", 93, 63, 70, 14);
    onClicked(kIdcOnePattern, [this] { tools_.showOnePattern(this); });
    onClicked(kIdcAllPattern, [this] { tools_.showAllPatterns(this); });
    onClicked(kIdcSelectedPatterns, [this] { tools_.showSelectedPatterns(this); });
    onClicked(kIdcToolPriority, [this] { tools_.editPriorities(this); });
    // The quadrant dialog opens only when the preparation succeeds, and its OK or Cancel result is
    // not used here.
    onClicked(kIdcToolQuadrant, [this] {
        if (tools_.prepareQuadrant())
            RunQuadrantDialog2();
    });
}

bool CToolInformationDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Only as the dialog opens: the selection cannot change while it is open.
    if (!ToolInformationDocument::anyPatternSelected())
        for (int id : {kIdcToolPriority, kIdcToolQuadrant, kIdcSelectedPatterns})
            item(id).enable(false);
    return true;
}

// ---- Quadrant (149) --------------------------------------------------------------------------

// The grid is as wide as its columns (7680 twips) and a scroll bar.
CQuadrantListDlg::CQuadrantListDlg() : ui::Dialog("Quadrant", 366, 184) {
    // The pointer is null until this line. The methods below use it without a test, so the grid
    // has to be made in the constructor.
    grid_ = &addGrid(kIdcQuadrantGrid, 7, 7, 298, 170);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 311, 7, 48, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 311, 25, 48, 14);
    add(ControlKind::PushButton, kIdcQuadrantPrint, "&Print", 311, 61, 48, 14);
    add(ControlKind::PushButton, kIdcQuadrantReset, "&Reset", 311, 79, 48, 14);
    // Prints the list in memory, so edits that have not been confirmed with OK are in the printout
    // too.
    onClicked(kIdcQuadrantPrint, [this] { PrintQuadrantList(list_, QuadrantPrintDate()); });
    // Resetting changes only the list; the grid keeps its old texts until it is filled again.
    onClicked(kIdcQuadrantReset, [this] {
        list_.reset();
        fillGrid();
    });
}

void CQuadrantListDlg::setUpGrid() {
    ui::Grid& g = *grid_;
    g.setFormatString(kQuadrantFormat);
    for (int c = 0; c < kQuadrantCols; ++c)
        g.setColWidth(c, kQuadrantWidths[c]);
    g.setFont("MS Sans Serif", 10);
    g.setEditable(true);
    g.beforeEdit = [this](int row, int col, ui::EditRequest& request) {
        // Row 0 is the head, and only Quad (1) and HVS (2) can be edited. With 5 tools, rows 1 to
        // 5 pass and row 6 is cancelled.
        if (row < 1 || row > list_.toolCount() || (col != 1 && col != 2)) {
            request.cancel = true;
            return;
        }
        request.comboList = col == 1 ? kQuadrantChoices : kDirectionChoices;
    };
    g.afterEdit = [this](int row, int col) { afterEdit(row, col); };
    g.mouseDown = [this](int button, int, int, int) {
        if (button == ui::kRightButton)
            rightClick(grid_->mouseCol());
    };
    g.selectionChanged = [this] { dropRowsPastTools(); };
}

// Grid rows count from 1 and list entries from 0 because of the head: row 1 shows entry 0.
void CQuadrantListDlg::fillRow(int row) {
    for (int col = 0; col < kQuadrantCols; ++col)
        SetGridCellText(*grid_, row, col, list_.cell(row - 1, col));
}

void CQuadrantListDlg::fillGrid() {
    ui::Grid& g = *grid_;
    // Drawing is off while the rows change, so a half-filled grid is not painted. It must be
    // switched on again at the end.
    g.setRedraw(false);
    g.setRows(list_.rowCount());
    for (int r = 1; r < g.rows(); ++r)
        fillRow(r);
    g.setRedraw(true);
}

bool CQuadrantListDlg::onInitDialog() {
    // Only the setting value 1 passes true; another nonzero value counts as false here.
    list_.load(NsConfiguration().wkt_tool_change == 1);
    setUpGrid();
    fillGrid();
    ui::Dialog::onInitDialog();
    item(kIdcQuadrantGrid).setFocus();
    // False goes with the focus having been set by hand to the grid; the other dialogs set no
    // focus and return true.
    return false;
}

void CQuadrantListDlg::afterEdit(int row, int col) {
    // The list takes the chosen text, and the whole row is then read back, so the cells show what
    // the list holds and not the raw choice.
    list_.edit(row - 1, col, grid_->text(row, col));
    fillRow(row);
}

// With tool rows highlighted, the chooser of the clicked column gives them all one value.
void CQuadrantListDlg::rightClick(int col) {
    if (col != 1 && col != 2)
        return;
    std::vector<int> rows;
    // Highlighted rows that hold no tool are left out and the rest become list indexes: with 5
    // tools, rows 4, 5 and 6 give 3 and 4.
    for (int r : grid_->selectedRows())
        if (r >= 1 && r <= list_.toolCount())
            rows.push_back(r - 1);
    if (rows.empty())
        return;
    const int value = col == 1 ? RunQuadrantDialog() : RunHvsDialog();
    // A negative result means that no value was chosen. Zero is a valid value and goes on to the
    // rows.
    if (value < 0)
        return;
    list_.setRows(rows, col, static_cast<char>(value));
    fillGrid();
}

void CQuadrantListDlg::dropRowsPastTools() {
    if (dropping_)
        return;
    // Taking a row out of the selection can raise the selection event again; the flag makes such a
    // nested call return at once.
    dropping_ = true;
    for (int r : grid_->selectedRows())
        if (r > list_.toolCount())
            grid_->setRowSelected(r, false);
    dropping_ = false;
}

void CQuadrantListDlg::onOK() {
    // Closes an open cell editor first, so that its text can reach the list before the list is
    // stored.
    grid_->finishEdit();
    // A failed write has been reported; the dialog closes all the same.
    list_.ok();
    endDialog(ui::kIdOk);
}

// ---- Nested Parts List (145) -----------------------------------------------------------------

// The grid is as wide as its columns (6300 twips) and a scroll bar.
CNestedPartsListDlg::CNestedPartsListDlg(int pattern)
    : ui::Dialog("Nested Parts List", 316, 176), list_(pattern) {
    grid_ = &addGrid(kIdcNestedPartsGrid, 7, 7, 246, 162);
    add(ControlKind::Radio, kIdcPartsOne, "One", 262, 9, 48, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcPartsAll, "All", 262, 23, 48, 10);
    add(ControlKind::Radio, kIdcPartsSelected, "Selected", 262, 37, 48, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "Close", 262, 155, 48, 14);
    onClicked(kIdcPartsOne, [this] { show(kQntyOnePattern); });
    onClicked(kIdcPartsAll, [this] { show(kQntyAllPatterns); });
    onClicked(kIdcPartsSelected, [this] { show(kQntyMarkedPatterns); });
}

bool CNestedPartsListDlg::onInitDialog() {
    ui::Grid& g = *grid_;
    g.setFormatString(kNestedPartsFormat);
    for (int c = 0; c < kNestedPartsCols; ++c)
        g.setColWidth(c, kNestedPartsWidths[c]);
    g.setFont("MS Sans Serif", 10);
    // No cell is edited.
    g.setEditable(false);
    g.mouseWheel = [this](int notches, int) { scroll(notches); };
    ui::Dialog::onInitDialog();
    // Setting the radio button does not fill the grid, so the matching list is shown by the call
    // that follows.
    item(kIdcPartsOne).setCheck(1);
    show(kQntyOnePattern);
    return true;
}

void CNestedPartsListDlg::show(int kind) {
    // The list is computed first because both the row count and the cell texts come from it.
    list_.compute(kind);
    ui::Grid& g = *grid_;
    g.setRedraw(false);
    g.clearScrollable();
    g.setRows(list_.gridRows());
    // Here the list takes grid row numbers as they are, unlike the quadrant list, which is called
    // with the row less one.
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 0; c < kNestedPartsCols; ++c)
            SetGridCellText(g, r, c, list_.cellText(r, c));
    g.setRedraw(true);
    g.setTopRow(1);
}

void CNestedPartsListDlg::scroll(int notches) {
    scrollOneRowPerNotch(*grid_, notches);
}

} // namespace workbench

int ShowToolInformation(int pattern) {
    workbench::CToolInformationDlg dialog(pattern);
    return dialog.doModal();
}

int RunQuadrantDialog2() {
    workbench::CQuadrantListDlg dialog;
    return dialog.doModal();
}

int ShowNestedPartsList(int pattern) {
    workbench::CNestedPartsListDlg dialog(pattern);
    return dialog.doModal();
}
