// The parts-entry view: form 101 around the entry grid, and the chain's messages and timers.
#include "workbench/app/kwbview.h"
#include "workbench/chain/toolmodes.h"

#include "workbench/app/entrydialogs.h"
#include "workbench/app/mainframe.h"
#include "workbench/app/partopendlg.h"
#include "workbench/app/qvtbindlg.h"
#include "workbench/app/selectdlgs.h"
#include "workbench/app/shelldialogs.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/gridmouse.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsmachine.h"
#include "platform/ui/app.h"

#include <algorithm>

using ui::ControlKind;
using namespace workbench;

namespace {

// The mode line's place on the form (dialog units); placeControls widens it with the window.
constexpr int kModeLineX = 312;
// 312 + 104 = 416, which ends 4 units short of the form's width of 420.
constexpr int kModeLineWidth = 104;

} // namespace

// Builds the controls and hooks the grid's events to the view. No frame is attached yet at this
// point (setFrame does that later), so the handlers that use frame_ test it first.
CKWBView::CKWBView() : ui::FormView(420, 260) {
    add(ControlKind::PushButton, kIdcMachine, "Machine:", 4, 4, 40, 13);
    add(ControlKind::Static, kIdcMachineName, "", 48, 6, 80, 10, ui::kStyleSunken);
    // This hidden button takes the same place as the input folder text added next; showing it
    // would cover the text.
    add(ControlKind::PushButton, kIdcDirectory, "Directory:", 136, 4, 40, 13, ui::kStyleHidden);
    add(ControlKind::Static, kIdcInputFolder, "", 136, 6, 170, 10);
    add(ControlKind::Static, kIdcModeLine, "", kModeLineX, 6, kModeLineWidth, 10);
    add(ControlKind::PushButton, kIdcAddFiles, "Add Files", 4, 240, 40, 13,
        ui::kStyleHidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, kIdcF5, "F5", 48, 240, 30, 13,
        ui::kStyleHidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, kIdcChoosePattern, "Choose Pattern", 82, 240, 60, 13,
        ui::kStyleHidden);
    add(ControlKind::Tab, kIdcTabs, "", 0, 22, 420, 14);
    grid_ = &addGrid(kIdcEntryGrid, 2, 38, 416, 200);
    grid_->setCols(kEntryColumns);
    grid_->setFixedRows(1);
    grid_->setFixedCols(1);
    grid_->setEditable(true);
    // The system's font is "MS Sans Serif" 10; the toolkit takes its nearest sans-serif face.
    grid_->setFont("MS Sans Serif", 10);
    // The adapter keeps a reference to the grid, so the grid has to exist first. EntryView gets
    // the plain pointer, while cells_ holds the ownership.
    cells_ = std::make_unique<UiEntryCells>(*grid_);
    setCells(cells_.get());

    // Decides whether a cell may be edited. The title row and the fixed first column are refused
    // outright; for the rest the entry rule decides and supplies the length limit and choice list.
    // BeginEdit runs only once the edit is accepted, so a refused one never reaches it.
    grid_->beforeEdit = [this](int row, int col, ui::EditRequest& request) {
        if (row < 1 || col < 1) {
            request.cancel = true;
            return;
        }
        const EntryEditRule rule = EntryEditRuleFor(row, col);
        if (!rule.allowed) {
            request.cancel = true;
            return;
        }
        request.maxLength = rule.maxLength;
        // Without setList the request's list stays untouched; a rule that sets an empty list still
        // offers the single choice "No".
        if (rule.setList)
            request.comboList = rule.list.empty() ? std::string("No") : rule.list;
        BeginEdit(row, col);
    };
    grid_->mouseUp = [this](int button, int, int x, int y) {
        GridMouseUp(button, grid_->mouseRow(), grid_->mouseCol(), x, y);
    };
    // Row 0 is the title, so with 3 entries the lines are rows 1 to 3, and a selected row 4 is
    // deselected again.
    grid_->selectionChanged = [this] {
        // Rows below the entries are no lines: they are never highlighted.
        const int count = CurrentParts().count;
        for (int row : grid_->selectedRows())
            if (row > count)
                grid_->setRowSelected(row, false);
    };
    grid_->doubleClicked = [this] {
        if (grid_->mouseCol() <= kColPartsNo && frame_)
            frame_->dispatchCommand(GetNestingMode() == 2 ? kPopupLaserAddParts : kPopupAddParts);
    };
    // One row for each wheel event, however many notches it reports. Scrolling up stops at row 1,
    // the first row under the title.
    grid_->mouseWheel = [this](int notches, int) {
        const int top = grid_->topRow();
        if (notches > 0 && top > 1)
            grid_->setTopRow(top - 1);
        else if (notches < 0)
            grid_->setTopRow(top + 1);
    };
    grid_->afterEdit = [this](int row, int col) { AfterEdit(row, col); };
    grid_->keyDown = [this](int& key, int shift) { KeyDown(key, shift); };
    grid_->cellChanged = [this] { showStatusText(); };
    onClicked(kIdcF5, [this] { F5Action(); });
    onClicked(kIdcMachine, [this] {
        if (frame_)
            frame_->dispatchCommand(32771);
    });
    onChanged(kIdcTabs, [this] { switchTab(item(kIdcTabs).curSel()); });
}

// The handlers capture this view. They are cleared first because the members, the cell adapter
// among them, are destroyed before the base classes, and a late grid event must not call into a
// half-destroyed view.
CKWBView::~CKWBView() {
    grid_->mouseUp = nullptr;
    grid_->selectionChanged = nullptr;
    grid_->doubleClicked = nullptr;
    grid_->mouseWheel = nullptr;
    grid_->beforeEdit = nullptr;
    grid_->afterEdit = nullptr;
    grid_->keyDown = nullptr;
    grid_->cellChanged = nullptr;
}

// The base class does its part first; the label text is then read from it and put on the form.
void CKWBView::ShowInputDirectory() {
    EntryView::ShowInputDirectory();
    item(kIdcInputFolder).setText(inputLabel());
}

void CKWBView::ShowMachineName() {
    EntryView::ShowMachineName();
    item(kIdcMachineName).setText(machineLabel());
}

// NestingView's form of the call. The name passed in is ignored: the label comes from EntryView's
// own state, as in the overload without a parameter.
void CKWBView::ShowMachineName(const std::string&) {
    ShowMachineName();
}

// The order fixes the tab numbers that currentTab and switchTab rely on: 0 regular, 1 filler.
void CKWBView::InsertTabs() {
    ui::Control tabs = item(kIdcTabs);
    tabs.resetContent();
    tabs.addString("Regular Parts");
    tabs.addString(" Filler Parts");
    tabs.setCurSel(0);
}

void CKWBView::SetModeLabel(const std::string& text) {
    EntryView::SetModeLabel(text);
    item(kIdcModeLine).setText(text);
}

// The workbench:: qualifier matters: without it the call would find this member again and recurse
// without end. The same holds for the other dialog forwarders below.
int CKWBView::RunBinSizeDialog(std::string& out, int changeMode) {
    return workbench::RunBinSizeDialog(out, changeMode);
}

int CKWBView::RunMaterialSelectDialog(std::string& material, std::string& thickness) {
    return workbench::RunMaterialSelectDialog(material, thickness);
}

void CKWBView::RunQvtBinDialog(int row) {
    workbench::RunQvtBinDialog(row);
}

// Reports true in every case, so the caller cannot learn from the result whether an edit was in
// progress.
bool CKWBView::CommitGridEdit() {
    // Setting the current cell to itself ends an edit in progress.
    grid_->finishEdit();
    return true;
}

void CKWBView::BeginLongOperation() {
    if (frame_)
        frame_->BeginLongOperation();
}

void CKWBView::EndLongOperation() {
    if (frame_)
        frame_->EndLongOperation();
}

int CKWBView::RunScheduleNameDialog(std::string& name) {
    return workbench::RunScheduleNameDialog(name);
}

bool CKWBView::HasJrwQuantity() {
    return EntryView::HasJrwQuantity();
}

void CKWBView::RegularLinesReordered(const std::vector<int>& order) {
    ReorderJrwTable(order);
}

int CKWBView::currentTab() const {
    return FillerTableIsCurrent() ? 1 : 0;
}

// Makes the regular or filler list the current one and redraws the grid from it. A call for the
// list already current does nothing, so the swaps run only on a real change.
void CKWBView::switchTab(int tab) {
    const bool toFiller = tab == 1;
    if (toFiller == FillerTableIsCurrent())
        return;
    // The edit must end before the tables are swapped, while the cell still belongs to the list it
    // was typed into.
    CommitGridEdit();
    // The filler list cannot be shown in the group manager and JRW modes.
    if (toFiller && (modes().groupMode || modes().jrwMode)) {
        ui::messageBox(modes().groupMode
                           ? "Filler parts are not available in the Group Manager mode. "
                           : "Filler parts are not available in the JRW Nesting mode. ");
        // The tab control may already show the filler tab when this runs, but no table has been
        // swapped; setting it back keeps the two in agreement.
        item(kIdcTabs).setCurSel(0);
        return;
    }
    // The edit history changes along with the table, so that undo and redo work on the list that
    // is shown.
    SwapEditHistory(toFiller);
    SwapPartsTables(toFiller);
    ResetEntryGrid();
    FillEntryGrid(1);
    item(kIdcTabs).setCurSel(tab);
    // The filler parts keep the machine of the regular ones.
    item(kIdcMachine).enable(!toFiller);
    // The other list is a mode of its own (no nesting from the filler list): the toolbar follows.
    if (frame_)
        frame_->updateToolBar();
}

// Silent while a title-row change is running, and before a frame is attached.
void CKWBView::showStatusText() {
    if (statusSuppress_ || !frame_)
        return;
    frame_->ShowStatusText(EntryStatusText(grid_->row(), grid_->col()));
}

// Left on the title row sorts, right on the title row changes the highlighted lines, and right on
// a line runs the F5 action and then opens the pop-up menu. Other releases do nothing more than
// clear the menu suppression.
void CKWBView::GridMouseUp(int button, int row, int col, int x, int y) {
    menuSuppress_ = false;
    // With fewer than two lines there is nothing to sort.
    if (button == ui::kLeftButton && row == 0 && CurrentParts().count >= 2) {
        if (SortEntries(col)) {
            FillEntryGrid(1);
            // A sort moves lines to other rows, so the edit history gathered before it is dropped.
            // When SortEntries returns false, both the grid and the history are left alone.
            ClearEditHistory();
        }
        return;
    }
    if (button != ui::kRightButton)
        return;
    if (row == 0) {
        // The dialogs go in as callbacks, so ChangeHighlightedLines does not depend on the dialog
        // classes; it gets the clicked column along with them. The bin dialog runs in change mode
        // 1, the form for highlighted parts.
        HeaderDialogs dialogs;
        dialogs.quantity = [] { return workbench::RunQuantityChangeDialog(); };
        dialogs.commonLine = [] { return workbench::RunCommonLineDialog(); };
        dialogs.bin = [](std::string& out) { return workbench::RunBinSizeDialog(out, 1); };
        dialogs.rotation = [] { return workbench::RunRotationDialog(); };
        dialogs.sequence = [] { return workbench::RunPunchFirstDialog(); };
        // Cell changes made during the operation would otherwise rewrite the status text through
        // cellChanged. This flag is reset right after the call, while menuSuppress_ stays set
        // until the next release or the next contextMenu call.
        statusSuppress_ = true;
        menuSuppress_ = true;
        ChangeHighlightedLines(*this, col, dialogs);
        statusSuppress_ = false;
        return;
    }
    if (row >= 1 && col >= 1) {
        // The JRW question is asked only if the first one was answered with leaving. Refusing
        // either ends the click with no F5 action and no menu.
        if ((col == kColFileName || col == kColPartsNo) &&
            (!AskLeaveGroupMode() || !AskLeaveJrwMode()))
            return;
        const int unloader = NsConfiguration().unloader;
        // With these unloader settings a bin cell of an existing line gets its F5 action alone,
        // without the menu.
        if (col == kColBin && row <= CurrentParts().count &&
            (unloader == 2 || unloader == 4 || unloader == 5)) {
            menuSuppress_ = true;
            F5AtCell(row, col);
            return;
        }
        // Selecting the cell here also makes its row current, which is the row PopupCommand later
        // acts on.
        F5AtCell(row, col);
    }
    contextMenu(row, col, x, y);
}

void CKWBView::F5AtCell(int row, int col) {
    // F5Action takes no cell, so the wanted one has to be made current first.
    grid_->select(row, col);
    F5Action();
}

ui::MenuItem CKWBView::EntryPopupMenu(int nestingMode) {
    using ui::MenuItem;
    // Mode 2 gives the laser menu; any other value falls through to the punch menu. Only the laser
    // menu offers the DXF analyzer, and only the punch menu the used tools.
    if (nestingMode == 2)
        return MenuItem::subMenu("POPUP_LASER", {MenuItem::command(32823, "&Add Parts..."),
                                                 MenuItem::command(32822, "&Drawing"),
                                                 MenuItem::command(32830, "&G-code source"),
                                                 MenuItem::command(32831, "&Set directory"),
                                                 MenuItem::command(32840, "D&xf Analyzer")});
    return MenuItem::subMenu("POPUP_PUNCH", {MenuItem::command(32819, "&Add Parts..."),
                                             MenuItem::command(32818, "&Drawing"),
                                             MenuItem::command(32817, "&Used Tool..."),
                                             MenuItem::command(32828, "&G-code source"),
                                             MenuItem::command(32829, "&Set directory")});
}

void CKWBView::contextMenu(int row, int col, int x, int y) {
    // The suppression is used up by one call, so it cannot swallow a later menu.
    if (menuSuppress_) {
        menuSuppress_ = false;
        return;
    }
    // Only columns 0 to kColPartsNo of a row below the title open a menu.
    if (row < 1 || col < 0 || col > kColPartsNo || !frame_)
        return;
    const ui::MenuItem menu = EntryPopupMenu(GetNestingMode());
    lastPopup_ = menu.text;
    // The menu belongs to the main window: the grid's point in the frame's pixels.
    const ui::Rect at = item(kIdcEntryGrid).rect();
    // Three offsets add up: with the view at top 30, the grid at 60 within it and a click at y 20,
    // the menu opens at 110.
    const ui::Rect view = frame_->viewRect();
    frame_->trackPopupMenu(menu, view.left + at.left + x, view.top + at.top + y);
}

void CKWBView::PopupCommand(int id) {
    const int row = grid_->row();
    // Adding parts and opening the drawing are allowed while a drawing window is open; every other
    // command is stopped by the message below.
    const bool drawingCheck = id != kPopupAddParts && id != kPopupLaserAddParts &&
                              id != kPopupDrawing && id != kPopupLaserDrawing;
    if (drawingCheck && DrawingWindowOpen()) {
        ui::messageBox("Drawing window is open. \nPlease close drawing window first. ");
        return;
    }
    switch (id) {
    case kPopupAddParts:
    case kPopupLaserAddParts:
        if (workbench::AddPartsWithOpenDialog())
            AddPartsFromList();
        return;
    case kPopupDrawing:
    case kPopupLaserDrawing:
        if (frame_)
            frame_->dispatchCommand(kCmdDrawing);
        return;
    case kPopupUsedTool:
        // The general command is only the fallback for when the entry's forming tools could not be
        // shown.
        if (!ShowFormingToolsOfEntry(row) && frame_)
            frame_->dispatchCommand(32777);
        return;
    case kPopupSource:
    case kPopupLaserSource:
        // Grid rows count from 1 and entries from 0, so row 3 reads entry 2. The bounds are tested
        // before the index is used, and an entry with source_mode 0 lists nothing.
        if (row >= 1 && row <= CurrentParts().count && CurrentParts()[row - 1].source_mode != 0)
            workbench::ShowProgramListing(EntryPartFile(row));
        return;
    case kPopupSetDirectory:
    case kPopupLaserSetDirectory:
        SetDirectoryOfEntry(*this, row);
        return;
    case kPopupDxfAnalyzer:
        RunDxfAnalyzer(this, row);
        return;
    default:
        return;
    }
}

// Takes a snapshot for the enabling rules. `lines` counts the list now current and `regularLines`
// the regular one, so the two can differ on the filler tab. The casts are there because modes()
// cannot be called on a const view; the flags are only read.
EnablingState CKWBView::enablingState() const {
    EnablingState s;
    s.lines = CurrentParts().count;
    s.regularLines = RegularParts().count;
    s.fillerTab = FillerTableIsCurrent();
    s.groupMode = const_cast<CKWBView*>(this)->modes().groupMode;
    s.jrwMode = const_cast<CKWBView*>(this)->modes().jrwMode;
    s.currentRow = grid_->row();
    s.someHighlighted = !grid_->selectedRows().empty();
    s.stordexInstalled = RegistryKeyExists(kStordexClientKey);
    s.canUndo = CanUndo();
    s.canRedo = CanRedo();
    return s;
}

// Works in pixels, while the constructor placed the controls in dialog units.
void CKWBView::placeControls(int width, int height) {
    // The mode line reaches to the window's right edge: the group manager's label with its counts
    // and storage name is longer than the room the form gives it.
    ui::Control modeLine = item(kIdcModeLine);
    const ui::Rect mode = modeLine.rect();
    const int formRight = dluToPixelsX(kModeLineX + kModeLineWidth);
    // The label never gets narrower than on the form: a width of 1000 puts its right edge at 992,
    // and a small window keeps formRight.
    modeLine.setRect(ui::Rect{mode.left, mode.top, std::max(formRight, width - 8), mode.bottom});
    // The tab row keeps its own height: the grid below it is the tab's page.
    item(kIdcTabs).setRect(ui::Rect{0, 36, width - 1, 60});
    // The grid never reaches past the view (the frame's bars take their own heights here).
    const ui::Rect client = clientRect();
    // A height of 600 asks for 60 + 483 = 543, but a client area ending at 500 cuts that to 496.
    // For very small heights the inner max keeps 20 pixels below the tab row.
    const int bottom = std::min(60 + std::max(20, height - 117), client.bottom - 4);
    // The right edge comes to width - 7, so 793 for a width of 800. The floor of 80 wins over the
    // client limit, which keeps the grid at least 20 pixels high.
    item(kIdcEntryGrid).setRect(ui::Rect{4, 60, 4 + width - 11, std::max(80, bottom)});
}

void CKWBView::onTimer(int id) {
    OnTimerPoll(this, id);
}

// The three chain messages are answered here with the dispatcher's result and do not reach the
// form; everything else takes the base class's path.
std::intptr_t CKWBView::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == static_cast<unsigned>(kChainMessage1) ||
        message == static_cast<unsigned>(kChainMessage2) ||
        message == static_cast<unsigned>(kChainMessage3))
        return DispatchChainMessage(this, static_cast<int>(message), static_cast<int>(wParam),
                                    lParam);
    return ui::FormView::onMessage(message, wParam, lParam);
}
