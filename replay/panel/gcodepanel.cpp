// The G-code panel: its controls, the stepping on the view's timer, the modes, the tool display
// and the edit entry.
#include "replay/panel/gcodepanel.h"

#include "replay/app/replaystate.h"
#include "replay/edit/gcodeeditdlgs.h"
#include "replay/edit/workcopy.h"
#include "replay/panel/tooldisplay.h"
#include "replay/panel/toolchange.h"
#include "replay/sim/simkind.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The panel's fixed height and least width, and the list's least width (pixels).
constexpr int kPanelHeight = 302;
// Both OpenSteps and onSize hold the window to this width, so the two agree on what a valid size
// is.
constexpr int kPanelMinWidth = 290;
constexpr int kListMinWidth = 260;

// These are switched together by setTabControls, which adds the overlap edit itself.
constexpr int kTabControls[] = {kIdcNinety, kIdcAddHit, kIdcModeTabL, kIdcModeSlide, kIdcModeTabT,
                                kIdcModeTabLine};
// The position in this table is the mode number that setMode and modeStatusText use. Reordering
// the entries would give the buttons the wrong mode and text.
constexpr int kModeButtons[] = {kIdcModeStep, kIdcModeSelect, kIdcModeTabL, kIdcModeSlide,
                                kIdcModeTabT, kIdcModeTabLine};

const char* modeStatusText(int mode) {
    switch (mode) {
    case 1:
        return "Pick a tool path or G-code line to reference each other";
    case 2:
        return "Pick 2 tool paths to add/remove tab at intersection";
    case 3:
        return "Hold a tool path and slide. Pick a pattern start/end to stretch or shrink, middle "
               "to move";
    case 4:
        return "Pick 2 tool paths to add/remove tab at intersection. 1st path to edit, 2nd for "
               "reference";
    case 5:
        return "Pick 2 parallel tool paths to add/remove tab in between. 1st path to edit, 2nd for "
               "reference";
    default:
        return "Simulate G-code step by step";
    }
}

// A host that does nothing (a panel made without a view, as in the tests of its controls).
class NoPanelHost : public GcodePanelHost {
  public:
    // With this host, stepping and drawing calls do nothing. Tool changes are reported as not
    // allowed, so OpenSteps leaves that button disabled.
    void Start(int) override {}
    void Stop() override {}
    void RepaintView(bool) override {}
    void DrawView(bool) override {}
    void SetStatusText(const std::string&) override {}
    void SimulateAgain() override {}
    void MarkModified() override {}
    ui::Rect FrameRect() const override { return {}; }
    bool ToolChangeAllowed() const override { return false; }
    int StartEditor(const std::string&) override { return -1; }
    void PanelClosed() override {}
};

NoPanelHost& noPanelHost() {
    // The object is static because panels keep a pointer to it for their whole life.
    static NoPanelHost host;
    return host;
}

} // namespace

GcodePanelMemory& PanelMemory() {
    // The memory outlives the panel, so a panel opened later finds the place where the last one
    // was closed.
    static GcodePanelMemory memory;
    return memory;
}

// A null host is swapped for the empty one, so host_ can be used everywhere without a check. The
// controls must exist before the handlers are connected to them.
CGcodePanelDlg::CGcodePanelDlg(GcodePanelHost* host)
    : ui::Dialog("G-Code", 196, 172), host_(host ? host : &noPanelHost()) {
    layout();
    connectHandlers();
    // The size rule of onSize holds the window rectangle; the client may be smaller.
    setResizable(kPanelMinWidth / 2, kPanelHeight / 2);
}

void CGcodePanelDlg::layout() {
    using ui::ControlKind;
    constexpr unsigned hidden = ui::kStyleHidden;
    // In a multiple-selection list the caret and the selected items are separate things, so the
    // code below asks for each on its own.
    add(ControlKind::ListBox, kIdcGcodeList, "", 4, 4, 188, 52, ui::kStyleMultiSelect);
    // Stepping row: runs, pause, the single steps by line, hit and error.
    add(ControlKind::PushButton, kIdcRunBackward, "<<", 4, 60, 20, 12);
    add(ControlKind::PushButton, kIdcPause, "||", 26, 60, 20, 12);
    add(ControlKind::PushButton, kIdcRunForward, ">>", 48, 60, 20, 12);
    // These two share the places of the run buttons "<<" and ">>", so only one pair can be shown
    // at a time.
    add(ControlKind::PushButton, kIdcLineBack, "<", 4, 60, 20, 12, hidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, kIdcLineForward, ">", 48, 60, 20, 12,
        hidden | ui::kStyleDisabled);
    add(ControlKind::UpDown, kIdcSpin1, "", 74, 60, 24, 12);
    add(ControlKind::UpDown, kIdcSpin3, "", 102, 60, 24, 12);
    add(ControlKind::UpDown, kIdcSpin2, "", 134, 60, 24, 12);
    add(ControlKind::Static, kIdcErrorLabel, "Error", 160, 62, 30, 8);
    // Speed.
    add(ControlKind::Static, ui::kIdStatic, "Speed", 4, 78, 24, 8);
    add(ControlKind::Trackbar, kIdcSpeed, "", 30, 75, 110, 14);
    add(ControlKind::PushButton, kIdcSpeedMinus, "-", 142, 76, 14, 12, hidden);
    add(ControlKind::PushButton, kIdcSpeedPlus, "+", 158, 76, 14, 12, hidden);
    // Modes and the tab editor's values.
    add(ControlKind::Radio, kIdcModeStep, "&Step", 4, 92, 40, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcModeSelect, "Sele&ct", 48, 92, 40, 10);
    add(ControlKind::Radio, kIdcModeTabL, "Tab - L", 92, 92, 46, 10);
    add(ControlKind::Radio, kIdcModeSlide, "Slide", 142, 92, 40, 10);
    add(ControlKind::Radio, kIdcModeTabT, "Tab - T", 4, 104, 40, 10);
    add(ControlKind::Radio, kIdcModeTabLine, "Tab - line", 48, 104, 44, 10);
    add(ControlKind::Static, ui::kIdStatic, "Overlap:", 94, 105, 30, 8);
    add(ControlKind::Edit, kIdcOverlap, "", 124, 103, 30, 12);
    add(ControlKind::CheckBox, kIdcNinety, "90", 158, 104, 26, 10);
    // Edit operations.
    add(ControlKind::PushButton, kIdcGcodeInsert, "&Insert", 4, 118, 44, 12);
    add(ControlKind::PushButton, kIdcGcodeDelete, "&Delete", 52, 118, 44, 12);
    add(ControlKind::PushButton, kIdcGcodeEdit, "&Edit", 100, 118, 44, 12);
    add(ControlKind::PushButton, kIdcGcodeFind, "&Find", 148, 118, 44, 12);
    add(ControlKind::PushButton, kIdcGcodeUndo, "&Undo", 4, 132, 44, 12);
    add(ControlKind::PushButton, kIdcGcodeRedo, "&Redo", 52, 132, 44, 12);
    add(ControlKind::PushButton, kIdcAddHit, "&Add hit", 100, 132, 44, 12);
    add(ControlKind::PushButton, kIdcToolChange, "&Tool Change", 148, 132, 44, 12);
    add(ControlKind::PushButton, kIdcTextEditor, "&Gcode text editor", 4, 146, 92, 12);
    add(ControlKind::PushButton, kIdcRemnantCut, "Re&mnant Cut", 100, 146, 92, 12);
    // The tool in force at the current line.
    add(ControlKind::Static, kIdcToolText, "", 4, 160, 188, 9, ui::kStyleSunken);
    // Kept from the panel's earlier forms: hidden, with their handlers.
    add(ControlKind::CheckBox, kIdcOneHit, "One Hit", 4, 146, 40, 10, hidden);
    add(ControlKind::PushButton, kIdcOneHitForward, "one hit >>", 48, 146, 40, 12, hidden);
    add(ControlKind::PushButton, kIdcOneHitBack, "<< one hit ", 92, 146, 40, 12, hidden);
    add(ControlKind::CheckBox, kIdcOtCheck, "OT", 136, 146, 24, 10, hidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, ui::kIdOk, "OK", 4, 146, 30, 12, hidden);
    add(ControlKind::PushButton, ui::kIdCancel, "Close", 36, 146, 30, 12, hidden);
}

void CGcodePanelDlg::connectHandlers() {
    // The counter is above zero while the panel itself changes the list. Without the test, each
    // such change would run onListChanged and stop the stepping.
    onChanged(kIdcGcodeList, [this] {
        if (!quiet_)
            onListChanged();
    });
    onClicked(kIdcRunBackward, [this] {
        // The second argument is the direction: 0 runs backward, 1 forward.
        StartRun(*host_, 0);
        host_->RepaintView(true);
        draw(false);
    });
    onClicked(kIdcRunForward, [this] {
        StartRun(*host_, 1);
        host_->RepaintView(true);
        draw(false);
    });
    onClicked(kIdcPause, [this] { StopRun(); });
    onClicked(kIdcLineBack, [this] {
        StopRun();
        SteppingState& st = ReplayState().step;
        if (st.line > 1) {
            st.line -= 1;
            host_->RepaintView(true);
            draw(false);
        }
    });
    onClicked(kIdcLineForward, [this] {
        StopRun();
        // Stepping forward draws the current line before moving on, so afterwards the line already
        // points at the next one to draw. It does not pass the last line.
        host_->RepaintView(true);
        draw(false);
        SteppingState& st = ReplayState().step;
        if (st.line < SteppingLineCount())
            st.line += 1;
    });
    onChanged(kIdcSpin1, [this] { onSpin1(); });
    onChanged(kIdcSpin2, [this] { onSpin2(); });
    onChanged(kIdcSpin3, [this] { onSpin3(item(kIdcSpin3).delta()); });
    onClicked(kIdcOneHitForward, [this] { onSpin3(-1); });
    onClicked(kIdcOneHitBack, [] {});
    onChanged(kIdcSpeed, [this] { SpeedSliderReleased(*host_, item(kIdcSpeed).pos()); });
    onClicked(kIdcOneHit, [this] {
        SteppingState& st = ReplayState().step;
        // The state is the master here: it is flipped first and the check mark then set from it.
        // The hit counters restart, because a count begun under the other setting would no longer
        // fit.
        st.oneHit = st.oneHit ? 0 : 1;
        item(kIdcOneHit).setCheck(st.oneHit);
        st.hitCount = st.hitIndex = 0;
    });
    onClicked(kIdcOtCheck, [this] {
        SteppingState& st = ReplayState().step;
        st.otDisplay = st.otDisplay ? 0 : 1;
        item(kIdcOtCheck).setCheck(st.otDisplay);
        host_->RepaintView(true);
        draw(false);
    });
    // The mode is captured by value, so each button keeps its own number after the loop has ended.
    for (int mode = 0; mode < 6; ++mode)
        onClicked(kModeButtons[mode], [this, mode] { setMode(mode); });
    onChanged(kIdcOverlap, [this] {
        // OpenSteps fills this edit with three decimals. Without the test, a profile value of
        // 0.12345 would come back as 0.123 and be stored just by opening the panel.
        if (quiet_)
            return;
        StopRun();
        // The overlap is the profile's "TabRemoverTrim", replaced by every change of the edit.
        NcReplayState& state = ReplayState();
        // Text that does not start with a number gives 0, so an emptied edit stores an overlap of
        // 0.
        state.step.overlap = std::atof(item(kIdcOverlap).text().c_str());
        state.settings.tabRemoverTrim = state.step.overlap;
    });
    onClicked(kIdcNinety, [this] {
        StopRun();
        SteppingState& st = ReplayState().step;
        st.ninety = st.ninety ? 0 : 1;
        item(kIdcNinety).setCheck(st.ninety);
    });
    onClicked(kIdcAddHit, [this] { onAddHit(); });
    onClicked(kIdcToolChange, [this] { onToolChange(); });
    onClicked(kIdcGcodeEdit, [this] { onEditOperation(kIdcGcodeEdit); });
    onClicked(kIdcGcodeInsert, [this] { onEditOperation(kIdcGcodeInsert); });
    onClicked(kIdcGcodeFind, [this] { onEditOperation(kIdcGcodeFind); });
    onClicked(kIdcGcodeDelete, [this] { onEditOperation(kIdcGcodeDelete); });
    onClicked(kIdcGcodeUndo, [this] {
        StopRun();
        UndoWorkEdit();
    });
    onClicked(kIdcGcodeRedo, [this] {
        StopRun();
        RedoWorkEdit();
    });
    onClicked(kIdcTextEditor, [this] { onTextEditor(); });
    onClicked(kIdcRemnantCut, [this] { onRemnantCut(); });
    onClicked(kIdcSpeedMinus, [] {});
    onClicked(kIdcSpeedPlus, [] {});
}

// ---- the list ----

void CGcodePanelDlg::SetLines(const std::vector<std::string>& lines) {
    ui::Control l = list();
    // A counter and not a flag, so that quiet sections may nest without the inner one ending the
    // outer.
    ++quiet_;
    l.setItems(lines);
    std::size_t widest = 0;
    // Four horizontal dialog units make one average character. If they come to 6 pixels, a longest
    // line of 40 characters gives an extent of 248 with the 8 pixels of margin.
    for (const std::string& line : lines)
        widest = std::max(widest, line.size());
    // The widest text in the dialog font's average character width.
    l.setHorizontalExtent(dluToPixelsX(4) * static_cast<int>(widest) + 8);
    --quiet_;
}

std::vector<std::string> CGcodePanelDlg::Lines() const {
    std::vector<std::string> lines;
    const ui::Control l = list();
    const int n = l.count();
    lines.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        lines.push_back(l.itemText(i));
    return lines;
}

void CGcodePanelDlg::EnableEditButtons() {
    // Insert, Edit and Find work on a single line, so they need exactly one selected item, while
    // Delete takes several.
    const std::size_t n = SelectedItems().size();
    item(kIdcGcodeInsert).enable(n == 1);
    item(kIdcGcodeDelete).enable(n >= 1);
    item(kIdcGcodeEdit).enable(n == 1);
    item(kIdcGcodeFind).enable(n == 1);
}

int CGcodePanelDlg::Count() const {
    return list().count();
}

void CGcodePanelDlg::SetTopIndex(int index) {
    top_ = index;
}

void CGcodePanelDlg::SetCurrent(int index) {
    ui::Control l = list();
    if (index < 0 || index >= l.count())
        return;
    ++quiet_;
    l.setCurSel(index);
    --quiet_;
}

std::vector<int> CGcodePanelDlg::SelectedItems() const {
    return list().selectedItems();
}

void CGcodePanelDlg::ClearSelection(int first, int last) {
    ++quiet_;
    list().selectRange(first, last, false);
    --quiet_;
}

void CGcodePanelDlg::SelectLine(int line) {
    ReplayState().step.line = line;
    SetCurrent(line - 1);
}

void CGcodePanelDlg::ShowToolAt(int listLine) {
    // This call fills the shared tool display, and the next line reads its text, so the order
    // matters.
    ShowToolOfLine(listLine);
    item(kIdcToolText).setText(ToolDisplay().text);
}

std::string CGcodePanelDlg::toolText() const {
    return item(kIdcToolText).text();
}

void CGcodePanelDlg::EnableAddHit(bool on) {
    // Without the hook the button would do nothing, so it stays disabled whatever the caller asks.
    item(kIdcAddHit).enable(on && addHit != nullptr);
}

void CGcodePanelDlg::setTabControls(bool on) {
    for (int id : kTabControls)
        item(id).enable(on);
    item(kIdcOverlap).enable(on);
}

void CGcodePanelDlg::SetTabButtonsForLine(int) {
    const NcReplayState& s = ReplayState();
    // OpenSteps has already switched the tab controls off for these kinds, and they stay that way.
    if (s.sim.kind >= 2 && s.sim.kind <= 6)
        return;
    SteppingState& st = ReplayState().step;
    // A line marked as a pattern line counts as kind 0 and falls through to the last branch,
    // whatever its motion kind is.
    const int kind = st.patternLine ? 0 : st.motionKind;
    if (kind == 1 || kind == 66) {
        // "90" and "&Add hit" come on only for kind 1 in slide mode. Kind 66 gets the tab modes
        // and the overlap without them.
        if (kind == 1 && st.mode == 3) {
            item(kIdcNinety).enable(true);
            item(kIdcAddHit).enable(addHit != nullptr);
        }
        for (int id : {kIdcModeTabL, kIdcModeSlide, kIdcModeTabT, kIdcModeTabLine})
            item(id).enable(true);
        item(kIdcOverlap).enable(true);
    } else if (kind == 28) {
        // Everything is switched off first, and then only the slide mode comes back on.
        setTabControls(false);
        item(kIdcModeSlide).enable(true);
    } else {
        setTabControls(false);
        // The mark lasts beyond this call: until it is cleared elsewhere, later calls take this
        // branch too.
        st.patternLine = 1;
    }
}

void CGcodePanelDlg::draw(bool panelRedraw) {
    // The member holds the request only while the host draws, so code called back during the
    // drawing can read it.
    askedRedraw_ = panelRedraw;
    host_->DrawView(panelRedraw);
    askedRedraw_ = false;
}

void CGcodePanelDlg::onListChanged() {
    StopRun();
    ui::Control l = list();
    const std::vector<int> selected = SelectedItems();
    // A new selection drops the found state of the edit buffers.
    EditBuffers().found = false;
    // A click can leave nothing selected. The caret item is then selected again, quietly, and the
    // line of the stepping stays as it is.
    if (selected.empty()) {
        SetCurrent(l.caretIndex());
        return;
    }
    item(kIdcGcodeInsert).enable(selected.size() == 1);
    item(kIdcGcodeEdit).enable(selected.size() == 1);
    item(kIdcGcodeFind).enable(selected.size() == 1);
    item(kIdcGcodeDelete).enable(true);
    // The caret is the item last touched, which may differ from the first selected one. The first
    // selected item serves only when there is no caret.
    const int caret = l.caretIndex() >= 0 ? l.caretIndex() : selected.front();
    ShowToolAt(caret);
    if (!SelectListLine(caret, Lines()))
        return;
    host_->RepaintView(true);
    draw(false);
}

// ---- stepping ----

void CGcodePanelDlg::StopRun() {
    ::StopRun(*host_);
}

void CGcodePanelDlg::OnStepTimer() {
    const bool erase = StepTick(*host_);
    if (erase)
        host_->RepaintView(true);
    // The list would otherwise keep highlighting lines the run has passed, since selecting one
    // item does not deselect the others.
    ClearSelection(0, Count() - 1);
    draw(true);
}

void CGcodePanelDlg::onSpin1() {
    ClearSelection(0, Count() - 1);
    // The view is erased and redrawn only when the step asks for it, but the draw with the panel's
    // redraw follows in either case.
    if (StepLine(*host_, item(kIdcSpin1).delta()) == StepAction::Draw) {
        host_->RepaintView(true);
        draw(false);
    }
    draw(true);
    // The buttons come on without counting the selection, unlike in EnableEditButtons.
    for (int id : {kIdcGcodeInsert, kIdcGcodeDelete, kIdcGcodeEdit, kIdcGcodeFind})
        item(id).enable(true);
}

void CGcodePanelDlg::onSpin2() {
    // Only a result above 0 moves the display; otherwise view and selection stay as they are.
    if (StepToError(*host_, item(kIdcSpin2).delta()) > 0) {
        host_->RepaintView(true);
        ClearSelection(0, Count() - 1);
        draw(true);
    }
    for (int id : {kIdcGcodeInsert, kIdcGcodeDelete, kIdcGcodeEdit, kIdcGcodeFind})
        item(id).enable(true);
}

void CGcodePanelDlg::onSpin3(int delta) {
    // The selection is cleared and the picture drawn only for a step that asks for it, while the
    // repaint below runs each time.
    if (StepHit(delta) == StepAction::Draw) {
        ClearSelection(0, Count() - 1);
        draw(true);
    }
    host_->RepaintView(true);
}

// ---- modes ----

bool CGcodePanelDlg::sameLineKind101() const {
    const SimulationState& s = ReplayState().sim;
    const int L = ReplayState().step.line;
    // The line may be -1 after ClosePanel, and the simulation's arrays may not exist yet. Both
    // must be ruled out before the index is read.
    if (L < 1 || L > s.lineCount || !s.lineIndex || !s.lineRecords)
        return false;
    const int lr = s.lineIndex[L - 1].line_record;
    // The record number is checked against the allocated count before it is used, so a line
    // without a record, for example -1, gives false.
    return lr >= 0 && lr < s.lineRecordAlloc && s.lineRecords[lr].kind == kSimLineSingle;
}

void CGcodePanelDlg::setMode(int mode) {
    SteppingState& st = ReplayState().step;
    // Modes 0 and 1 let a run go on, while the tab and slide modes stop it.
    if (mode >= 2)
        StopRun();
    st.mode = mode;
    // A first path picked under the old mode must not be paired with a pick made in the new one.
    if (clearTabPick)
        clearTabPick();
    st.referenceLine = 0;
    // The buttons are set by hand because this is also called from code, by onRemnantCut and
    // ClosePanel, where no button was clicked.
    for (int m = 0; m < 6; ++m)
        item(kModeButtons[m]).setCheck(m == mode ? 1 : 0);
    host_->SetStatusText(modeStatusText(mode));
    item(kIdcOverlap).enable(mode == 2 || mode == 4 || mode == 5);
    if (mode == 3) {
        ReplayState().sim.preview.clear();
        // Both buttons need a current line whose record is of the single kind, and "&Add hit"
        // needs its hook as well.
        const bool on = st.line > 0 && sameLineKind101();
        item(kIdcNinety).enable(on);
        item(kIdcAddHit).enable(on && addHit != nullptr);
    } else {
        item(kIdcNinety).enable(false);
        item(kIdcAddHit).enable(false);
    }
    host_->RepaintView(true);
    draw(false);
}

// ---- opening, closing, size ----

void CGcodePanelDlg::OpenSteps(bool errorsOnly) {
    const NcReplayState& s = ReplayState();
    const bool errors = !s.sim.shownErrors.empty();
    item(kIdcSpin2).enable(errors);
    item(kIdcErrorLabel).enable(errors);
    // ResimulateAfterEdit stops here: the errors may have changed, but the window must not move
    // and the speed and mode buttons must keep their state.
    if (errorsOnly)
        return;
    // Placement: the right edge 3 and the bottom 23 pixels inside the frame, or where it was.
    ui::Rect r = windowRect();
    const int width = std::max(r.width(), kPanelMinWidth);
    const GcodePanelMemory& memory = PanelMemory();
    int left, top;
    // A remembered top of 0 counts as no memory, and the panel then goes to its place in the
    // frame.
    if (memory.saved && memory.rect.top != 0) {
        left = memory.rect.left;
        top = memory.rect.top;
    } else {
        const ui::Rect frame = host_->FrameRect();
        // For a frame from 0,0 to 1280,1024 and a width of 290, the panel lands at left 987 (1280
        // - 3 - 290) and top 699 (1024 - 23 - 302).
        left = frame.right - 3 - width;
        top = frame.bottom - 23 - kPanelHeight;
    }
    // Negative positions are moved to 0. Right and bottom are counted from the corrected corner,
    // so the size stays the same.
    setWindowRect(ui::Rect{std::max(left, 0), std::max(top, 0), std::max(left, 0) + width,
                           std::max(top, 0) + kPanelHeight});

    const SteppingState& st = s.step;
    ui::Control speed = item(kIdcSpeed);
    // The range is set before the position, because a trackbar limits the position to the range it
    // has at that time.
    speed.setRange(1, 9);
    speed.setTickFrequency(1);
    speed.setPos(SliderOfSpeedCode(s.settings.speed));
    for (int m = 0; m < 6; ++m)
        item(kModeButtons[m]).setCheck(m == 0 ? 1 : 0);
    item(kIdcOtCheck).setCheck(st.otDisplay);
    EnableUndoRedo(s.work.history.undoAvailable != 0, s.work.history.redoAvailable != 0);

    const int kind = s.sim.kind;
    // For kinds 2 to 6 the tab controls are off as a whole, and the overlap is not loaded from the
    // profile.
    if (kind >= 2 && kind <= 6) {
        setTabControls(false);
    } else {
        item(kIdcOverlap).enable(st.mode == 2);
        char text[64];
        ReplayState().step.overlap = s.settings.tabRemoverTrim;
        std::snprintf(text, sizeof text, "%.3f", s.settings.tabRemoverTrim);
        ++quiet_;
        item(kIdcOverlap).setText(text);
        --quiet_;
        item(kIdcNinety).setCheck(st.ninety);
        item(kIdcNinety).enable(false);
        item(kIdcAddHit).enable(false);
    }
    item(kIdcOneHit).setCheck(st.oneHit);
    // This needs the hook and a kind outside 4 to 6. Kinds 2 and 3 can still make a remnant cut
    // although their tab controls are off.
    item(kIdcRemnantCut).enable(remnantCut != nullptr && !(kind >= 4 && kind <= 6));
    item(kIdcToolChange).enable(host_->ToolChangeAllowed());
}

void CGcodePanelDlg::onSize(int cx, int cy) {
    ui::Dialog::onSize(cx, cy);
    ui::Control l = list();
    ui::Rect r = l.rect();
    // The list follows the right edge at 4 pixels but keeps its least width. With its left at 6, a
    // client width of 300 gives a right edge of 296, and one of 200 gives 266.
    r.right = std::max(cx - 4, r.left + kListMinWidth);
    l.setRect(r);
    const ui::Rect w = windowRect();
    // The corrected rectangle passes this test, so a size message caused by the correction does
    // not start another one.
    if (w.height() != kPanelHeight || w.width() < kPanelMinWidth)
        setWindowRect(ui::Rect{w.left, w.top, w.left + std::max(w.width(), kPanelMinWidth),
                               w.top + kPanelHeight});
}

void CGcodePanelDlg::onOK() {
    // Enter keeps the panel open.
    host_->SetStatusText("Ready");
}

void CGcodePanelDlg::onCancel() {
    ClosePanel();
}

void CGcodePanelDlg::ClosePanel() {
    GcodePanelMemory& memory = PanelMemory();
    // The rectangle is kept for the next opening, where OpenSteps reads it.
    memory.rect = windowRect();
    memory.saved = true;
    SteppingState& st = ReplayState().step;
    // The run is stopped before the line is reset, so no timer step works on a line of -1.
    StopRun();
    st.hitCount = st.hitIndex = 0;
    // From here on no line is current. onEditOperation refuses to work in this state, and the
    // redraw in setMode below already sees it.
    st.line = -1;
    host_->RepaintView(false);
    setMode(0);
    // This must follow setMode, which puts the text of the step mode into the status bar.
    host_->SetStatusText("Ready");
    // The jump is held at 0 or above, while listItem keeps the raw caret, which may be -1 for
    // none.
    st.jump = list().caretIndex() > 0 ? list().caretIndex() : 0;
    st.listItem = list().caretIndex();
    show(false);
    // The host is told last, when the state is settled and nothing here touches the panel any
    // more.
    host_->PanelClosed();
}

void CGcodePanelDlg::EnableUndoRedo(bool undo, bool redo) {
    item(kIdcGcodeUndo).enable(undo);
    item(kIdcGcodeRedo).enable(redo);
}

// ---- edits ----

void CGcodePanelDlg::ResimulateAfterEdit() {
    NcReplayState& s = ReplayState();
    // The flag covers the whole simulation and the refresh after it, so calls coming back into the
    // panel can tell this case apart.
    resimulating_ = true;
    // The caret is read before the simulation, which may fill the list anew, and is set again
    // afterwards. If the program has become shorter and the item is gone, SetCurrent ignores it.
    const int caret = list().caretIndex();
    s.step.jump = caret > 0 ? caret : 0;
    host_->SimulateAgain();
    if (caret >= 0)
        SetCurrent(caret);
    OpenSteps(true);
    resimulating_ = false;
    host_->MarkModified();
}

void CGcodePanelDlg::onEditOperation(int which) {
    StopRun();
    // The line is 0 or -1 when nothing is current, and then there is nothing to edit.
    if (ReplayState().step.line <= 0)
        return;
    if (which == kIdcGcodeDelete) {
        onDelete();
        return;
    }
    int result = ui::kIdCancel;
    if (which == kIdcGcodeEdit) {
        result = RunEditGcodeDialog(*this);
    } else if (which == kIdcGcodeInsert) {
        result = RunInsertGcodeDialog(*this);
    } else {
        // The result of this dialog is not used here, and no re-simulation follows from this
        // method.
        RunReplaceGcodeDialog(*this);
        return;
    }
    if (result == ui::kIdOk)
        ResimulateAfterEdit();
}

void CGcodePanelDlg::onDelete() {
    if (NstAskYesNo("Are you sure? ") != notice::kIdYes)
        return;
    const std::vector<int> selected = SelectedItems();
    if (!selected.empty()) {
        // When nothing was deleted the simulation still fits the copy, so it is not run again.
        if (!DeleteWorkLines(static_cast<int>(selected.size()), selected.data()))
            return;
        SelectLine(selected.front() + 1);
    }
    ResimulateAfterEdit();
}

void CGcodePanelDlg::onTextEditor() {
    StopRun();
    // The frame's launcher takes the undo snapshot, remembers the copy's time and quotes the
    // path.
    host_->StartEditor(ReplayState().work.workCopy);
}

void CGcodePanelDlg::onToolChange() {
    // A cancelled or failed change returns before the re-simulation and leaves undo and redo as
    // they were.
    if (!RunToolChange(this))
        return;
    ResimulateAfterEdit();
    EditHistory& h = ReplayState().work.history;
    // The history and the buttons are set separately because the buttons do not read the history
    // themselves. Undo checks the history, so it does nothing from here until the next edit.
    h.undoAvailable = h.redoAvailable = 0;
    EnableUndoRedo(false, false);
}

void CGcodePanelDlg::onRemnantCut() {
    StopRun();
    // The select mode comes before the hook, so the dialog opens with any slide preview or tab
    // pick of the old mode already ended.
    setMode(1);
    if (remnantCut) {
        remnantCut();
        // The panel is disabled only when a hook has run. Without one, nothing would be there to
        // enable it again.
        enable(false);
    }
}

void CGcodePanelDlg::onAddHit() {
    StopRun();
    // The hook is tested here as well, because the handler can run whatever the state of the
    // button.
    if (addHit)
        addHit();
}
