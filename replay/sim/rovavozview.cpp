// The simulator view: first update, zooms, mouse, stepping panel, printing.
#include "replay/sim/rovavozview.h"

#include "replay/app/locrun.h"
#include "replay/app/prepare.h"
#include "replay/edit/workcopy.h"
#include "replay/sim/simprint.h"
#include "replay/sim/simrun.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/ui/app.h"
#include "platform/ui/grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The dot counts only behind the last slash: "C:\nc\part.nc" gives "C:\nc\part", but
// "C:\nc.old\part" stays whole.
std::string withoutExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes have to be compared first, because std::equal reads as many characters of `b` as
    // `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// '%', or G10 or G50 as the first G word: a program break.
bool isProgramBreak(const std::string& line) {
    if (line.find('%') != std::string::npos)
        return true;
    const std::size_t g = line.find_first_of("Gg");
    if (g == std::string::npos)
        return false;
    const int code = std::atoi(line.c_str() + g + 1);
    return code == 10 || code == 50;
}

} // namespace

// Builds the panel's list and also lowers the simulation's line count at a program break. It uses
// the error records and the line count of the last run, so it has to be called after the
// simulation. On failure the list is left empty.
bool ReadPanelLines(const std::string& workCopy, std::vector<std::string>& lines) {
    lines.clear();
    std::FILE* f = textfile::open(workCopy, "r");
    if (!f)
        return false;
    SimulationState& s = ReplayState().sim;
    char buffer[256];
    std::string line;
    int number = 0;
    // Ends one list item. `number` counts items from 1, and the error records are matched by it,
    // so a piece of a long line uses up a number of its own.
    auto finish = [&] {
        ++number;
        char head[16];
        std::snprintf(head, sizeof head, "%04d:  ", number);
        std::string text = head + line;
        for (const SimErrorRecord& e : s.shownErrors)
            if (e.line == number)
                text += " ... " + nsfield::str(e.text);
        // A break inside a line with both brackets is passed over. The count can only go down, so
        // the first break wins: from 120 lines a break at item 80 gives 80, and another at 95
        // changes nothing.
        if (isProgramBreak(line) &&
            !(line.find('(') != std::string::npos && line.find(')') != std::string::npos) &&
            number < s.lineCount)
            s.lineCount = number;
        lines.push_back(text);
        line.clear();
    };
    // Read in 254-character pieces: a longer line goes on over several items, as it is read.
    while (std::fgets(buffer, 255, f)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            finish();
        } else if (line.size() >= 254) {
            finish();
        }
    }
    // The last line may have no line end; it still becomes an item.
    if (!line.empty())
        finish();
    std::fclose(f);
    return true;
}

CRovAvozView::CRovAvozView() : ui::FormView(400, 300) {
    canvas_ = &addCanvas(kIdcSimCanvas, 0, 0, 400, 300);
    canvas_->showScrollBars(true);
    // The canvas callbacks hold a plain `this`, so they are valid only as long as the view stays
    // at its address.
    canvas_->onResize = [this](int cx, int cy) { canvasResized(cx, cy); };
    canvas_->onMouseDown = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton)
            OnLButtonDown(e.x, e.y);
        else if (e.button == ui::kRightButton)
            OnRButtonDown(e.x, e.y);
        else if (e.button == ui::kMiddleButton)
            OnMButtonDown(e.x, e.y);
    };
    canvas_->onMouseUp = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton)
            OnLButtonUp(e.x, e.y);
        else if (e.button == ui::kRightButton)
            OnRButtonUp(e.x, e.y);
        else if (e.button == ui::kMiddleButton)
            OnMButtonUp(e.x, e.y);
    };
    // For a move the button field is passed on as a set of held buttons, which OnMouseMove tests
    // by bit. The press and release handlers above compare it with one button.
    canvas_->onMouseMove = [this](const ui::MouseEvent& e) { OnMouseMove(e.x, e.y, e.button); };
    canvas_->onWheel = [this](const ui::MouseEvent& e) {
        OnMouseWheel(e.wheelDelta, (e.shift & 1) != 0);
    };
    canvas_->onScroll = [this](int bar, int code, int pos) { OnScroll(bar, code, pos); };
    window_.SetDeviceArea(canvas_->width(), canvas_->height());
    window_.saved = window_.current;
}

CRovAvozView::~CRovAvozView() {
    // The hook runs while the panel still exists, so that whoever holds on to it can let go first.
    // StepCancel and the closing message keep the same order.
    if (panel_ && gestures_.panelGoing)
        gestures_.panelGoing();
}

// Gathers the drawing state anew for each use. A target kept over a zoom, a resize or the end of
// the panel could describe a state that is gone.
SimDrawTarget CRovAvozView::target() {
    SimDrawTarget t{canvas_->dc(), window_.current};
    t.panel = panel_.get();
    t.printing = printing_;
    t.deviceWidth = canvas_->width();
    t.deviceHeight = canvas_->height();
    if (gestures_.remnantLocation) {
        t.remnantOpen = true;
        t.remnantLocation = gestures_.remnantLocation();
    }
    return t;
}

void CRovAvozView::onSize(int cx, int cy) {
    item(kIdcSimCanvas).setRect(ui::Rect{0, 0, cx, cy});
}

void CRovAvozView::onTimer(int id) {
    // Without a panel a step tick falls through to the hook like other timers.
    if (id == kIdStepTimer && panel_) {
        panel_->OnStepTimer();
        return;
    }
    if (timerHook)
        timerHook(id);
}

namespace {
// Posted by the panel when it closed itself: the view lets it go once its handler returned.
constexpr unsigned kPanelClosedMessage = ui::kUserMessage + 30;
} // namespace

std::intptr_t CRovAvozView::onMessage(unsigned message, std::intptr_t wParam,
                                      std::intptr_t lParam) {
    if (message == kPanelClosedMessage) {
        // By the time the posted message arrives StepCancel may have removed the panel, or a new
        // one may be showing. Only a panel that exists and is hidden is let go.
        if (panel_ && !panel_->visible()) {
            if (gestures_.panelGoing)
                gestures_.panelGoing();
            panel_.reset();
        }
        Redraw();
        return 0;
    }
    return ui::FormView::onMessage(message, wParam, lParam);
}

void CRovAvozView::canvasResized(int cx, int cy) {
    const NcReplayState& s = ReplayState();
    const bool refit = window_.Resize(cx, cy, s.cmd.batch || suppressed_);
    // The range lies evenly around 0: a width of 800 gives -400 to 400. The thumb rests in the
    // middle, since the bars move the picture by steps and do not show a position; OnScroll sets
    // it back too.
    canvas_->setScrollRange(ui::kScrollHorz, -cx / 2, cx / 2);
    canvas_->setScrollRange(ui::kScrollVert, -cy / 2, cy / 2);
    canvas_->setScrollPos(ui::kScrollHorz, 0);
    canvas_->setScrollPos(ui::kScrollVert, 0);
    if (refit)
        zoomAll();
    Redraw();
}

void CRovAvozView::zoomAll() {
    const SimulationState& s = ReplayState().sim;
    window_.ZoomAll(s.minX, s.minY, s.maxX, s.maxY);
}

// Runs the chain from the part locations over preparation and work copy to simulation, title and
// first zoom. False means that the program is to end, with endOfRun_ set. Reset comes through here
// again, so one-time work has to stay behind firstDone_.
bool CRovAvozView::FirstUpdate() {
    NcReplayState& st = ReplayState();
    NcReplayCommandLine& cmd = st.cmd;
    if (cmd.print && host_)
        host_->Minimize();
    if (cmd.family() == '1')
        st.sim.laser = true;
    if (!firstDone_) {
        firstDone_ = true;
        const bool located = RunPartLocations();
        if (host_)
            host_->FirstTimeSteps();
        // A batch run is complete once the locations are done, so it ends here without a
        // simulation in the view.
        if (cmd.batch || !located) {
            endOfRun_ = true;
            return false;
        }
    }
    // The name found by the preparation replaces the first argument, without its extension, so
    // that Prepare and later runs start from the same program.
    if (!st.prepare.programName.empty())
        cmd.set(1, withoutExtension(st.prepare.programName));
    MakeSimWorkFolders();
    if (!Prepare(cmd.text(1))) {
        endOfRun_ = true;
        return false;
    }
    // With a message pending the view stays open, but nothing is simulated yet.
    if (st.messagePending)
        return true;
    PrepareSimWorkCopy();
    if (!RunSimulation(resimulating_)) {
        // A refusal of the first run ends the program after its message.
        if (st.sim.refused && !st.sim.records)
            endOfRun_ = true;
        return !endOfRun_;
    }
    // The title: the program's name (with the angle in angle mode), or the title of slot 7.
    if (host_) {
        std::string title = host_->Title();
        const std::string name = st.prepare.programName;
        // A title is replaced only if it is empty or still names this program. "part.nc  (30)" is
        // cut at its last dot to "part", so a new angle replaces the old one instead of being
        // added to it.
        if (title.empty() || sameIgnoringCase(withoutExtension(title), withoutExtension(name))) {
            title = name;
            if (st.prepare.angleMode) {
                char angle[32];
                std::snprintf(angle, sizeof angle, "  (%d)", st.prepare.angle);
                title += angle;
            }
        }
        if (!cmd.title().empty())
            title = cmd.title();
        host_->SetTitle(title);
    }
    const int kind = st.sim.kind;
    copyBackGmt_ = kind >= 1 && kind <= 3 && !(host_ && host_->SingleSheetEdit()) &&
                   !st.prepare.ncConverted && !st.prepare.patternConverted && !st.prepare.angleMode;
    if (!suppressed_) {
        // The lower limit of 2 keeps the device area positive in a tiny window: a canvas 8 wide
        // would otherwise give -2.
        window_.SetDeviceArea(std::max(2, canvas_->width() - 10),
                              std::max(2, canvas_->height() - 50));
        zoomAll();
        // Zoom Last then starts from this fit and not from a window set before the program was
        // loaded.
        window_.previous = window_.current;
        Redraw();
    }
    return true;
}

void CRovAvozView::Reset() {
    ResetSimulationLines();
    // The flag is up only during this call and tells RunSimulation that this is a repeat.
    resimulating_ = true;
    FirstUpdate();
    resimulating_ = false;
}

// Draws the whole picture from a blank canvas. While drawing is suppressed the canvas is only
// cleared.
void CRovAvozView::Redraw() {
    canvas_->clear(draw::rgb(255, 255, 255));
    if (!suppressed_) {
        canvas_->dc().setRop(draw::Rop::Copy);
        SimDrawTarget t = target();
        // Clearing has wiped out the band as well. It has to be drawn again, or the next bandDraw,
        // meant to erase it, would leave a rectangle behind.
        OnDrawImage(t);
        if (band_)
            bandDraw();
    }
    canvas_->invalidate();
}

bool CRovAvozView::IsCommandEnabled(int id) const {
    const NcReplayState& s = ReplayState();
    switch (id) {
    case kIdStepStart:
        // A step line of -1 means that no stepping is going on. Start and cancel therefore exclude
        // each other, and printing waits until stepping is over.
        return s.step.line == -1 && s.sim.lineCount > 1;
    case kIdStepCancel:
        return s.step.line != -1;
    case kIdFilePrint:
    case kIdFilePrintPreview:
        return s.step.line == -1;
    default:
        return true;
    }
}

bool CRovAvozView::RunCommand(int id) {
    switch (id) {
    case kIdZoomAll:
        window_.RememberForZoomLast();
        zoomAll();
        break;
    case kIdZoomIn:
        window_.RememberForZoomLast();
        window_.ZoomIn();
        break;
    case kIdZoomOut:
        window_.RememberForZoomLast();
        window_.ZoomOut();
        break;
    // Zoom Last does not remember the current window first, as the other zooms do; that would
    // overwrite the window it is to return to.
    case kIdZoomLast:
        window_.ZoomLast();
        break;
    case kIdZoomWindow:
        window_.RememberForZoomLast();
        // This only arms the zoom: the first left click starts the band (state 2), and the second
        // one zooms and goes back to state 0.
        zoomWindowState_ = 1;
        return true;
    case kIdStepStart:
        StepStart();
        return true;
    case kIdStepCancel:
        StepCancel();
        return true;
    default:
        return false;
    }
    Redraw();
    return true;
}

// ---- rubber band ----

void CRovAvozView::bandDraw() {
    draw::Context& dc = canvas_->dc();
    // Drawing in XOR with white twice at the same corners restores the picture. Each corner change
    // therefore needs one call before it and one after it. The mode is put back to Copy for the
    // other drawing.
    dc.setRop(draw::Rop::Xor);
    dc.setPen(draw::rgb(255, 255, 255));
    dc.setNullBrush();
    dc.rectangle(bandX0_, bandY0_, bandX1_, bandY1_);
    dc.setRop(draw::Rop::Copy);
    canvas_->invalidate();
}

void CRovAvozView::bandStart(int x, int y) {
    band_ = true;
    bandX0_ = bandX1_ = x;
    bandY0_ = bandY1_ = y;
    bandDraw();
}

void CRovAvozView::bandEnd() {
    if (!band_)
        return;
    bandDraw();
    // Cleared before the zoom, since Redraw would otherwise draw the band into the new picture.
    band_ = false;
    window_.RememberForZoomLast();
    window_.ZoomToBand(bandX0_, bandY0_, bandX1_, bandY1_);
    Redraw();
}

// ---- mouse ----

void CRovAvozView::OnLButtonDown(int x, int y) {
    SteppingState& step = ReplayState().step;
    step.hitCount = step.hitIndex = 0;
    if (zoomWindowState_ == 1) {
        bandStart(x, y);
        zoomWindowState_ = 2;
        return;
    }
    if (zoomWindowState_ == 2) {
        bandX1_ = x, bandY1_ = y;
        bandEnd();
        zoomWindowState_ = 0;
        return;
    }
    double wx, wy;
    window_.current.ToSheet(x, y, wx, wy);
    if (panel_ && step.mode >= 1 && step.mode <= 5) {
        // The picture is drawn afresh first, so whatever the pick draws does not pile up on that
        // of an earlier click.
        Redraw();
        SimDrawTarget t = target();
        PickToolPath(t, wx, wy);
        canvas_->invalidate();
        // The drag begins only if the hook accepts the point. The pixel is kept so that the
        // release can tell a click from a drag.
        if (step.mode == 3 && gestures_.slideStart && gestures_.slideStart(wx, wy)) {
            slideDrag_ = true;
            slideX_ = x, slideY_ = y;
        } else if ((step.mode == 2 || step.mode == 4 || step.mode == 5) && gestures_.tabPick) {
            gestures_.tabPick(step.mode, wx, wy);
        }
    }
    if (gestures_.remnantPosition) {
        remnantDrag_ = true;
        // The hook gets the sheet X as it is for an inch program and ten times that otherwise:
        // 12.5 becomes 125.
        gestures_.remnantPosition(ReplayState().sim.inch ? wx : wx * 10);
        Redraw();
    }
}

void CRovAvozView::OnLButtonUp(int x, int y) {
    remnantDrag_ = false;
    if (slideDrag_) {
        slideDrag_ = false;
        // The flag compares the release point with the press point alone, so a drag that returns
        // to its starting pixel counts as not moved.
        if (gestures_.slideEnd)
            gestures_.slideEnd(x != slideX_ || y != slideY_);
    }
    if (gestures_.tabApply)
        gestures_.tabApply();
}

void CRovAvozView::OnRButtonDown(int x, int y) {
    SteppingState& step = ReplayState().step;
    step.hitCount = step.hitIndex = 0;
    bandStart(x, y);
}

void CRovAvozView::OnRButtonUp(int x, int y) {
    if (!band_)
        return;
    // Erases the band at its old corner before the corner changes, then draws it at the new one,
    // so that the erasing in bandEnd meets what is on the canvas.
    bandDraw();
    bandX1_ = x, bandY1_ = y;
    bandDraw();
    bandEnd();
}

void CRovAvozView::OnMButtonDown(int x, int y) {
    pan_ = true;
    panX_ = x, panY_ = y;
}

void CRovAvozView::OnMButtonUp(int, int) {
    pan_ = false;
}

void CRovAvozView::OnMouseMove(int x, int y, int buttons) {
    // A repeated report of the same position is dropped, which saves the redraws below.
    if (x == lastX_ && y == lastY_)
        return;
    lastX_ = x, lastY_ = y;
    if (slideDrag_ && gestures_.slideMove) {
        double sx, sy;
        window_.current.ToSheet(x, y, sx, sy);
        gestures_.slideMove(sx, sy);
    }
    // The held button is tested as well as the flag, so a release that the canvas did not get does
    // not leave the picture stuck to the mouse.
    if (pan_ && (buttons & ui::kMiddleButton)) {
        // The picture moves with the mouse.
        window_.Pan(-(x - panX_), y - panY_);
        // The base point moves along, so that each move pans only by the distance since the last
        // one.
        panX_ = x, panY_ = y;
        Redraw();
    }
    double wx, wy;
    // Converted after the pan, which changes the window; the status text and the remnant position
    // have to match the picture now shown.
    window_.current.ToSheet(x, y, wx, wy);
    if (remnantDrag_ && gestures_.remnantPosition) {
        gestures_.remnantPosition(ReplayState().sim.inch ? wx : wx * 10);
        Redraw();
    }
    if (host_)
        host_->SetStatusText(1, SheetPositionText(wx, wy, ReplayState().sim.inch == 1));
    if (band_) {
        bandDraw();
        bandX1_ = x, bandY1_ = y;
        bandDraw();
    }
}

void CRovAvozView::OnMouseWheel(int delta, bool shift) {
    window_.Wheel(delta, shift);
    Redraw();
}

void CRovAvozView::OnScroll(int bar, int code, int pos) {
    if (window_.Scroll(bar, code, pos))
        canvas_->setScrollPos(bar, 0);
    Redraw();
}

// ---- the panel ----

void CRovAvozView::StepStart() {
    NcReplayState& st = ReplayState();
    if (st.sim.subPrograms) {
        disp_error("Sorry, step-drawing is not available for a program that contains sub-program "
                   "calls. ");
        return;
    }
    if (!panel_) {
        panel_ = std::make_unique<CGcodePanelDlg>(this);
        if (panelReady)
            panelReady(*panel_);
        panel_->show();
        std::vector<std::string> lines;
        if (!ReadPanelLines(st.work.workCopy, lines))
            disp_error("Open Error");
        panel_->SetLines(lines);
        panel_->OpenSteps();
    }
    // The item comes from the last StepCancel, and the list may have become shorter since, hence
    // the range check.
    if (st.step.listItem >= 0 && st.step.listItem < panel_->Count())
        panel_->SetCurrent(st.step.listItem);
    // From here on stepping counts as active: IsCommandEnabled offers cancel and blocks start and
    // printing.
    st.step.line = 1;
    panel_->EnableEditButtons();
    Redraw();
}

void CRovAvozView::StepCancel() {
    SteppingState& step = ReplayState().step;
    // The timer goes first, so that no further tick is asked for while the panel is taken down.
    killTimer(kIdStepTimer);
    step.mode = 0;
    step.runTimer = 0;
    step.hitCount = step.hitIndex = 0;
    step.line = -1;
    if (panel_) {
        // Read while the panel still exists; StepStart selects this item again.
        const std::vector<int> selected = panel_->SelectedItems();
        if (!selected.empty())
            step.listItem = selected.front();
        // The next opening puts the panel where it was.
        PanelMemory().rect = panel_->windowRect();
        PanelMemory().saved = true;
        if (gestures_.panelGoing)
            gestures_.panelGoing();
        panel_.reset();
    }
    Redraw();
}

// ---- what the panel asks ----

void CRovAvozView::Start(int milliseconds) {
    setTimer(kIdStepTimer, milliseconds);
}

void CRovAvozView::Stop() {
    killTimer(kIdStepTimer);
}

// Shows the canvas as it stands, including what was drawn onto it since the last full picture.
// DrawView builds the picture anew and loses that.
void CRovAvozView::RepaintView(bool) {
    canvas_->invalidate();
}

void CRovAvozView::DrawView(bool) {
    Redraw();
}

void CRovAvozView::SetStatusText(const std::string& text) {
    if (host_)
        host_->SetStatusText(0, text);
}

void CRovAvozView::SimulateAgain() {
    // Nothing is drawn while the simulation and the list are rebuilt.
    const bool suppressed = suppressed_;
    // With drawing suppressed FirstUpdate also skips its fit, so the user's zoom survives. The
    // earlier value is put back afterwards and not simply false, in case the caller had suppressed
    // drawing itself.
    suppressed_ = true;
    Reset();
    suppressed_ = suppressed;
    if (panel_) {
        std::vector<std::string> lines;
        // Read after Reset, because the error texts and the line count come from the new run. No
        // redraw follows here, so the canvas is left to the caller.
        if (!ReadPanelLines(ReplayState().work.workCopy, lines))
            disp_error("Open Error");
        panel_->SetLines(lines);
    }
}

void CRovAvozView::MarkModified() {
    ReplayHostOf().MarkModified();
}

ui::Rect CRovAvozView::FrameRect() const {
    return host_ ? host_->FrameRect() : ui::Rect{};
}

int CRovAvozView::StartEditor(const std::string& file) {
    return host_ ? host_->StartEditor(file) : -1;
}

void CRovAvozView::PanelClosed() {
    postMessage(kPanelClosedMessage);
}

// ---- printing ----

std::string CRovAvozView::PrintJobName() const {
    const NcReplayState& st = ReplayState();
    std::string name = st.prepare.programName.empty() ? st.cmd.text(1) : st.prepare.programName;
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return withoutExtension(name);
}

// Zooms the sheet window for the page and works out the image offset, both from the client width:
// 1000 gives x of about 0.629 and an offset of 809 + 50 = 859. EndPrinting has to follow, or the
// view keeps the print zoom.
void CRovAvozView::BeginPrinting(int clientWidth) {
    const double x = std::fabs(0.97 - 0.00034090909090909 * clientWidth);
    printPageOffset_ = static_cast<int>(1444.4444444444 * x - 98.888888888889) + 50;
    beforePrint_ = window_.current;
    window_.previous = window_.current;
    window_.ZoomIn(x);
    printing_ = true;
}

void CRovAvozView::EndPrinting() {
    window_.current = beforePrint_;
    printing_ = false;
    Redraw();
}

ui::PageSource CRovAvozView::PrintPages() {
    ui::PageSource pages;
    pages.pageCount = 1 + CountReportPages();
    // Page 1 is the sheet image, and page 2 is report page 0. The window is read when a page is
    // drawn, so the pages have to be drawn between BeginPrinting and EndPrinting while the view
    // exists.
    pages.drawPage = [this](draw::Context& dc, int page, int, int) {
        if (page == 1)
            PrintSheetImagePage(dc, SheetPrint{window_.current, printPageOffset_});
        else
            PrintReportPage(dc, page - 2);
    };
    return pages;
}

bool CRovAvozView::Print(bool showDialog) {
    // The sheet prints landscape on letter paper.
    ui::PrintJob job(PrintJobName(), ui::PrintSetup{ui::Paper::Letter, true});
    if (showDialog) {
        ui::PrintDialog dialog(job);
        // Cancelling leaves before BeginPrinting, so there is no zoom to undo.
        if (dialog.doModal() != ui::kIdOk)
            return false;
    }
    BeginPrinting(clientRect().width());
    const bool ok = ui::printPages(job, PrintPages());
    EndPrinting();
    return ok;
}

void CRovAvozView::PrintPreview() {
    // The title is taken before the preview and set again after it, so a change made while the
    // preview is open does not last.
    const std::string title = host_ ? host_->Title() : std::string();
    BeginPrinting(clientRect().width());
    ui::PrintPreview preview(PrintJobName(), ui::PrintSetup{ui::Paper::Letter, true}, PrintPages());
    preview.doModal();
    EndPrinting();
    if (host_)
        host_->SetTitle(title);
}
