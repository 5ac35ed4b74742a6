// The "Choose Pattern" dialog and its Rename dialog: the grid of patterns with its check-box and
// name columns, the usage, the twelve buttons and their enabling.
#include "workbench/app/choosepatterndlg.h"

#include "workbench/app/tooldialogs.h"
#include "workbench/results/resultdata.h"

#include "extlibs/setup/nstsetup.h"
#include "extlibs/stockpick/gridcells.h"

namespace workbench {

namespace {

// Lets the user select, rename and inspect patterns in a grid that mirrors a PatternChoice
// document. Edits and buttons change the document first; the grid, the usage text and the button
// enabling are then refreshed from it. The dialog records itself in a static pointer when it is
// initialised and removes itself when destroyed, which is how the free functions for the host
// reach it. NsPslInit runs before the document is created, and again before it is reloaded.
constexpr int kNameLimit = 127;

// Returns a reference to the pointer, so the same function serves to read, set and clear it. It
// stays null until a dialog reaches onInitDialog.
CChoosePatternDlg*& openDialog() {
    static CChoosePatternDlg* dialog = nullptr;
    return dialog;
}

// The bars part the columns, and the sign before each title aligns it: ^ centred, < left, > right.
// Titles must keep the order of the column numbers used with cellText and the widths in
// kPatternWidths.
const char* const kFormat =
    "^No.|^*|<File Name|>Shelf|>Qnty|<Material|>Thick|>X-size|>Y-size|>Trim|>Ratio%";

} // namespace

// ---- dialog 144 ----

CRenameDlg::CRenameDlg(const PatternChoice& choice)
    : ui::Dialog("Rename", 186, 58), choice_(choice) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "New File Name:", 7, 9, 60, 10);
    add(ControlKind::Edit, kIdcNewFileName, "", 7, 21, 118, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
}

// Carries the name between the edit field and the member in both directions and holds it to 127
// characters.
void CRenameDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcNewFileName, name);
    dx.maxChars(name, kNameLimit);
}

void CRenameDlg::onOK() {
    if (!updateData(true))
        return;
    // A refused name keeps the dialog open with its text selected, ready to be typed over. Nothing
    // is renamed here; the caller does that after OK.
    if (!choice_.renameAllTextAcceptable(name)) {
        item(kIdcNewFileName).setFocus();
        item(kIdcNewFileName).selectAll();
        return;
    }
    endDialog(ui::kIdOk);
}

// ---- dialog 142 ----

// The grid is as wide as its columns (9450 twips) and a scroll bar.
CChoosePatternDlg::CChoosePatternDlg() : ui::Dialog("Choose Pattern", 468, 250) {
    using ui::ControlKind;
    grid_ = &addGrid(kIdcPatternGrid, 7, 7, 372, 206);
    add(ControlKind::Static, ui::kIdStatic, "Total Material Usage:", 7, 222, 80, 10);
    add(ControlKind::Static, kIdcUsage, "", 90, 221, 60, 12, ui::kStyleSunken);
    add(ControlKind::PushButton, kIdcReturnToBlankSheet, "Return to &Blank Sheet Selection", 229,
        219, 150, 14);
    // The column starts 7 units right of the grid (7 + 372 + 7), and 386 + 75 leaves 7 units at
    // the edge of the 468 wide dialog.
    const int x = 386, width = 75;
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", x, 7, width, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", x, 25, width, 14);
    struct Button {
        int id;
        const char* label;
    } const buttons[] = {
        {kIdcSelectAll, "Select &All"},
        {kIdcDeselectAll, "De&Select All"},
        {kIdcRenameAll, "&Rename All..."},
        {kIdcPartsList, "&Parts List..."},
        {kIdcTool, "&Tool..."},
        {kIdcEditLayout, "&Edit Layout"},
        {kIdcDrawLayout, "&Draw Layout"},
        {kIdcConfiguration, "&Configuration"},
        {kIdcKzUnload, "KZ &Unload"},
    };
    // Nine buttons 18 units apart: the last one starts at 52 + 8 * 18 = 196 and ends at 210.
    int y = 52;
    for (const Button& b : buttons) {
        add(ControlKind::PushButton, b.id, b.label, x, y, width, 14);
        y += 18;
    }

    onClicked(kIdcSelectAll, [this] {
        choice_.selectAll(true);
        fillGrid();
    });
    onClicked(kIdcDeselectAll, [this] {
        choice_.selectAll(false);
        fillGrid();
    });
    onClicked(kIdcRenameAll, [this] { renameAll(); });
    onClicked(kIdcPartsList, [this] { ShowNestedPartsList(currentPattern()); });
    onClicked(kIdcTool, [this] { ShowToolInformation(currentPattern()); });
    onClicked(kIdcEditLayout, [this] { choice_.editLayout(); });
    // Takes the grid row, where the first pattern is 1, unlike the parts list and tool calls
    // above, which take an index from 0.
    onClicked(kIdcDrawLayout, [this] { choice_.drawLayout(grid_->row()); });
    onClicked(kIdcConfiguration, [this] { configure(); });
    onClicked(kIdcKzUnload, [this] {
        choice_.kzUnload();
        updateEnabling();
    });
    onClicked(kIdcReturnToBlankSheet, [this] { returnToBlankSheet(); });
}

CChoosePatternDlg::~CChoosePatternDlg() {
    // Clears the pointer only if it names this dialog, so one that was never initialised leaves
    // another's entry alone.
    if (openDialog() == this)
        openDialog() = nullptr;
}

void CChoosePatternDlg::setUpGrid() {
    ui::Grid& g = *grid_;
    g.setFormatString(kFormat);
    for (int c = 0; c < kPatternGridCols; ++c)
        g.setColWidth(c, kPatternWidths[c]);
    g.setFont("MS Sans Serif", 10);
    g.setEditable(true);
    // The document decides which cells may be edited; a refusal cancels the edit before it starts.
    g.beforeEdit = [this](int row, int col, ui::EditRequest& request) {
        request.cancel = !choice_.mayEdit(row, col);
    };
    g.afterEdit = [this](int row, int col) { afterEdit(row, col); };
    g.mouseWheel = [this](int notches, int) { scroll(notches); };
}

void CChoosePatternDlg::fillRow(int row) {
    ui::Grid& g = *grid_;
    for (int col = 0; col < kPatternGridCols; ++col)
        if (col != kPcolSelect)
            SetGridCellText(g, row, col, choice_.cellText(row, col));
    // The selection column holds a check box instead of text, and a row without a pattern gets no
    // box at all.
    g.setChecked(row, kPcolSelect,
                 !choice_.isPatternRow(row) ? ui::CheckState::None
                 : choice_.selected(row)    ? ui::CheckState::Checked
                                            : ui::CheckState::Unchecked);
}

// Every cell of every row; the current row stays where it was.
void CChoosePatternDlg::fillGrid() {
    ui::Grid& g = *grid_;
    // Read before the row count changes. If row 8 was current and only 5 rows are left, the old
    // position is not restored.
    const int row = g.row(), col = g.col();
    g.setRedraw(false);
    g.setRows(choice_.gridRows());
    for (int r = 1; r < g.rows(); ++r)
        fillRow(r);
    g.setRedraw(true);
    if (row >= 1 && row < g.rows())
        SelectGridCell(g, row, col >= 0 ? col : kPcolSelect);
    showUsage();
}

void CChoosePatternDlg::showUsage() {
    // The enabling is renewed along with the usage, so fillGrid and a changed check box need no
    // call of their own for it.
    item(kIdcUsage).setText(choice_.usageText());
    updateEnabling();
}

bool CChoosePatternDlg::onInitDialog() {
    openDialog() = this;
    setUpGrid();
    fillGrid();
    if (choice_.patternCount() >= 1)
        SelectGridCell(*grid_, 1, kPcolSelect);
    ui::Dialog::onInitDialog();
    item(kIdcPatternGrid).setFocus();
    return false;
}

// The answers come from choice_, so code that changes it has to call updateEnabling afterwards.
void CChoosePatternDlg::enablingRules() {
    item(kIdcTool).enable(choice_.toolEnabled());
    item(kIdcEditLayout).enable(choice_.editLayoutEnabled());
    item(kIdcKzUnload).enable(choice_.kzUnloadEnabled());
}

void CChoosePatternDlg::afterEdit(int row, int col) {
    ui::Grid& g = *grid_;
    if (col == kPcolSelect) {
        const ui::CheckState state = g.checked(row, col);
        // A box that is neither checked nor unchecked is passed on as -1. The row is then written
        // again from choice_, so it shows what the document holds and not merely what was clicked.
        choice_.setSelection(row, state == ui::CheckState::Checked     ? 1
                                  : state == ui::CheckState::Unchecked ? 0
                                                                       : -1);
        fillRow(row);
        showUsage();
    } else if (col == kPcolName) {
        // The cell gets the text that rename returns, which need not be the text typed.
        g.setText(row, col, choice_.rename(row, g.text(row, col)));
    }
}

// The current row's pattern (from 0); the first while the head row is current.
int CChoosePatternDlg::currentPattern() const {
    return grid_->row() >= 1 ? grid_->row() - 1 : 0;
}

void CChoosePatternDlg::renameAll() {
    CRenameDlg rename(choice_);
    if (rename.doModal() != ui::kIdOk)
        return;
    choice_.renameAll(rename.name);
    fillGrid();
}

void CChoosePatternDlg::configure() {
    if (DlgNstSetup(this, 0, 2))
        choice_.configurationChanged();
    // Runs after a cancelled setup too; only configurationChanged depends on the answer.
    updateEnabling();
}

void CChoosePatternDlg::returnToBlankSheet() {
    // This way ends with Cancel's id as well, so the dialog result alone cannot tell it from a
    // plain Cancel.
    if (choice_.returnToBlankSheet())
        endDialog(ui::kIdCancel);
}

// One row per notch: up while the top row is below the head, down otherwise.
void CChoosePatternDlg::scroll(int notches) {
    ui::Grid& g = *grid_;
    // From top row 3, three notches up stop at row 1 with one notch unused; the loop below then
    // does not run, because notches is still positive.
    for (; notches > 0 && g.topRow() > 1; --notches)
        g.setTopRow(g.topRow() - 1);
    for (; notches < 0; ++notches)
        g.setTopRow(g.topRow() + 1);
}

void CChoosePatternDlg::reload() {
    // The same order as at the start of the step: NsPslInit first, then the document, and the grid
    // last because it is filled from the document.
    NsPslInit();
    choice_.reload();
    choice_.refresh();
    fillGrid();
}

void CChoosePatternDlg::onOK() {
    // Ends an edit still open in a cell, so that its text can reach choice_ before ok() judges the
    // patterns.
    grid_->finishEdit();
    switch (choice_.ok()) {
    case PatternChoice::OkAnswer::Close:
        endDialog(ui::kIdOk);
        break;
    // Runs the unloading step but leaves the dialog open, so OK has to be pressed again to close
    // it.
    case PatternChoice::OkAnswer::AssignUnloading:
        choice_.kzUnload();
        updateEnabling();
        break;
    case PatternChoice::OkAnswer::StayOpen:
        break;
    }
}

void CChoosePatternDlg::onCancel() {
    // The document may refuse the cancel, and the dialog then stays open.
    if (choice_.cancel())
        endDialog(ui::kIdCancel);
}

CChoosePatternDlg* OpenPatternDialog() {
    return openDialog();
}

void DisableOpenPatternDialog() {
    if (CChoosePatternDlg* d = openDialog())
        d->enable(false);
}

void EnableOpenPatternDialog() {
    if (CChoosePatternDlg* d = openDialog()) {
        // Enabled before it is raised, since a disabled window cannot take the input focus.
        d->enable(true);
        d->activate();
    }
}

void ReloadOpenPatternDialog() {
    if (CChoosePatternDlg* d = openDialog())
        d->reload();
}

} // namespace workbench

int RunChoosePatternDialog() {
    NsPslInit();
    workbench::CChoosePatternDlg dialog;
    // The dialog object lives until FinishPatternChoice has returned, so OpenPatternDialog still
    // finds it during that call.
    return FinishPatternChoice(dialog.doModal() == ui::kIdOk);
}
