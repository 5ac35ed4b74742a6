// The parts-entry view: form 101 around the entry grid, and the chain's messages and timers.
#include "workbench/app/kwbview.h"

#include "workbench/app/entrydialogs.h"
#include "workbench/app/mainframe.h"
#include "workbench/app/selectdlgs.h"
#include "workbench/app/shelldialogs.h"

#include "workbench/chain/chain.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsmachine.h"

using ui::ControlKind;
using namespace workbench;

CKWBView::CKWBView() : ui::FormView(420, 260) {
    add(ControlKind::PushButton, kIdcMachine, "Machine:", 4, 4, 40, 13);
    add(ControlKind::Static, kIdcMachineName, "", 48, 6, 80, 10, ui::kStyleSunken);
    add(ControlKind::PushButton, kIdcDirectory, "Directory:", 136, 4, 40, 13, ui::kStyleHidden);
    add(ControlKind::Static, kIdcInputFolder, "", 136, 6, 170, 10);
    add(ControlKind::Static, kIdcModeLine, "", 312, 6, 104, 10);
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
    cells_ = std::make_unique<UiEntryCells>(*grid_);
    setCells(cells_.get());

    grid_->beforeEdit = [this](int row, int col, ui::EditRequest& request) {
        if (row < 1 || col < 1) {
            request.cancel = true;
            return;
        }
        BeginEdit(row, col);
    };
    grid_->afterEdit = [this](int row, int col) { AfterEdit(row, col); };
    grid_->keyDown = [this](int& key, int shift) { KeyDown(key, shift); };
    grid_->cellChanged = [this] {
        if (frame_)
            frame_->ShowStatusText("");
    };
    onClicked(kIdcF5, [this] { F5Action(); });
    onClicked(kIdcMachine, [this] {
        if (frame_)
            frame_->dispatchCommand(32771);
    });
    onChanged(kIdcTabs, [this] { switchTab(item(kIdcTabs).curSel()); });
}

CKWBView::~CKWBView() {
    grid_->beforeEdit = nullptr;
    grid_->afterEdit = nullptr;
    grid_->keyDown = nullptr;
    grid_->cellChanged = nullptr;
}

void CKWBView::ShowInputDirectory() {
    EntryView::ShowInputDirectory();
    item(kIdcInputFolder).setText(inputLabel());
}

void CKWBView::ShowMachineName() {
    EntryView::ShowMachineName();
    item(kIdcMachineName).setText(machineLabel());
}

void CKWBView::ShowMachineName(const std::string&) {
    ShowMachineName();
}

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

int CKWBView::RunBinSizeDialog(std::string& out, int changeMode) {
    return workbench::RunBinSizeDialog(out, changeMode);
}

int CKWBView::RunMaterialSelectDialog(std::string& material, std::string& thickness) {
    return workbench::RunMaterialSelectDialog(material, thickness);
}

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

int CKWBView::currentTab() const {
    return FillerTableIsCurrent() ? 1 : 0;
}

void CKWBView::switchTab(int tab) {
    const bool toFiller = tab == 1;
    if (toFiller == FillerTableIsCurrent())
        return;
    // The filler list cannot be shown in the group manager and JRW modes.
    if (toFiller && (modes().groupMode || modes().jrwMode)) {
        item(kIdcTabs).setCurSel(0);
        return;
    }
    CommitGridEdit();
    SwapEditHistory(toFiller);
    SwapPartsTables(toFiller);
    ResetEntryGrid();
    FillEntryGrid(1);
    item(kIdcTabs).setCurSel(tab);
}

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

void CKWBView::placeControls(int width, int height) {
    // The tab row keeps its own height: the grid below it is the tab's page.
    item(kIdcTabs).setRect(ui::Rect{0, 36, width - 1, 60});
    // The grid never reaches past the view (the frame's bars take their own heights here).
    const ui::Rect client = clientRect();
    const int bottom = std::min(60 + std::max(20, height - 117), client.bottom - 4);
    item(kIdcEntryGrid).setRect(ui::Rect{4, 60, 4 + width - 11, std::max(80, bottom)});
}

void CKWBView::onTimer(int id) {
    OnTimerPoll(this, id);
}

std::intptr_t CKWBView::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == static_cast<unsigned>(kChainMessage1) ||
        message == static_cast<unsigned>(kChainMessage2) ||
        message == static_cast<unsigned>(kChainMessage3))
        return DispatchChainMessage(this, static_cast<int>(message), static_cast<int>(wParam),
                                    lParam);
    return ui::FormView::onMessage(message, wParam, lParam);
}
