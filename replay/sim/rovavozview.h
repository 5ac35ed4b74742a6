// The simulator view CRovAvozView: a canvas with scroll bars filling the main frame. It runs the
// simulation (input preparation, work copy, simulator), keeps the window onto the sheet, turns
// menu commands and mouse actions into zooms, pans, picks and the panel's edit gestures, draws the
// picture into the canvas's image, and prepares printing.
#pragma once

#include "replay/panel/gcodepanel.h"
#include "replay/sim/simdraw.h"
#include "replay/sim/simview.h"

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/print.h"

#include <functional>
#include <memory>
#include <string>

// Command ids of the view.
enum : int {
    kIdZoomLast = 32771,
    kIdZoomAll = 32772,
    kIdZoomIn = 32773,
    kIdZoomOut = 32774,
    kIdZoomWindow = 32775,
    kIdStepStart = 32778,
    kIdStepCancel = 32779,
    kIdPrintOptions = 32786,
    kIdFilePrint = 57607,
    kIdFilePrintPreview = 57609,
    kIdAppExit = 57665,
    kIdcSimCanvas = 1200,
    kIdStepTimer = 1,
};

// What the view asks of its frame and document.
class SimViewHost {
  public:
    virtual ~SimViewHost() = default;
    virtual void SetStatusText(int pane, const std::string& text) { (void)pane, (void)text; }
    virtual std::string Title() const { return {}; }
    virtual void SetTitle(const std::string& title) { (void)title; }
    virtual void Minimize() {}
    virtual void Close() {}
    // The first update's first-time step after the part-location run: the quantity file.
    virtual void FirstTimeSteps() {}
    // Whether the document edits a single sheet of a pattern (the tool-file copy-back is off).
    virtual bool SingleSheetEdit() const { return false; }
    // The frame's window rectangle (the panel is placed by it).
    virtual ui::Rect FrameRect() const { return {}; }
    // The outside text editor on a file (-1 cannot start).
    virtual int StartEditor(const std::string& file) {
        (void)file;
        return -1;
    }
};

// The edit gestures of the panel's modes, which the pattern and tab editors fill in.
struct SimViewGestures {
    std::function<bool(double x, double y)> slideStart; // mode 3: true when on the pattern
    std::function<void(double x, double y)> slideMove;  // the mouse's sheet point
    std::function<void(bool moved)> slideEnd;
    std::function<void(int mode, double x, double y)> tabPick; // modes 2, 4, 5
    std::function<void()> tabApply;
    std::function<void(double x)> remnantPosition; // while the Remnant Cut dialog is open
    std::function<double()> remnantLocation;       // set exactly while that dialog is open
    std::function<void()> panelGoing;              // the panel is about to be destroyed
};

class CRovAvozView : public ui::FormView, public GcodePanelHost {
  public:
    CRovAvozView();
    ~CRovAvozView() override;

    void setHost(SimViewHost* host) { host_ = host; }
    ui::Canvas& canvas() const { return *canvas_; }
    SimViewWindow& window() { return window_; }
    CGcodePanelDlg* panel() const { return panel_.get(); }
    SimViewGestures& gestures() { return gestures_; }

    // The first update (and again after a reset). False when the run ends here (a failed
    // preparation, a batch run).
    bool FirstUpdate();
    bool endOfRun() const { return endOfRun_; }
    // A reset: line index and error list cleared, the first update again without its first-time
    // steps.
    void Reset();
    void setDrawingSuppressed(bool on) { suppressed_ = on; }
    // Save copies the work copy's tool file back (simulator kinds 1-3 of a program edited where
    // it is).
    bool copyBackGmt() const { return copyBackGmt_; }

    // The picture drawn anew into the canvas's image.
    void Redraw();
    // A command of the view; false when it is not one.
    bool RunCommand(int id);
    bool IsCommandEnabled(int id) const;

    // ---- the mouse, as the canvas reports it ----
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnRButtonUp(int x, int y);
    void OnMButtonDown(int x, int y);
    void OnMButtonUp(int x, int y);
    void OnMouseMove(int x, int y, int buttons);
    void OnMouseWheel(int delta, bool shift);
    void OnScroll(int bar, int code, int pos);
    int zoomWindowState() const { return zoomWindowState_; }

    void StepStart();
    void StepCancel();

    // ---- GcodePanelHost: the step timer is the view's timer 1 ----
    void Start(int milliseconds) override;
    void Stop() override;
    void RepaintView(bool erase) override;
    void DrawView(bool panelRedraw) override;
    void SetStatusText(const std::string& text) override;
    void SimulateAgain() override;
    void MarkModified() override;
    ui::Rect FrameRect() const override;
    bool ToolChangeAllowed() const override { return copyBackGmt_; }
    int StartEditor(const std::string& file) override;
    void PanelClosed() override;

    // ---- printing ----
    // The print preparation for a client width in pixels; the page offset of the printed page.
    void BeginPrinting(int clientWidth);
    void EndPrinting();
    int printPageOffset() const { return printPageOffset_; }
    bool printing() const { return printing_; }
    // The pages: the sheet image, then the report pages.
    ui::PageSource PrintPages();
    // The print job's name: the program's file name without extension.
    std::string PrintJobName() const;
    // Prints through a job (the print dialog first when asked); true when the file was written.
    bool Print(bool showDialog);
    void PrintPreview();

    // The view's timers other than stepping (the frame's editor watch, timer 2).
    std::function<void(int id)> timerHook;
    // Called with each new panel before it shows (the pattern editors fill its hooks).
    std::function<void(CGcodePanelDlg&)> panelReady;

  protected:
    void onSize(int cx, int cy) override;
    void onTimer(int id) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    SimDrawTarget target();
    void bandDraw();
    void bandStart(int x, int y);
    void bandEnd();
    void canvasResized(int cx, int cy);
    void zoomAll();

    SimViewHost* host_ = nullptr;
    ui::Canvas* canvas_ = nullptr;
    SimViewWindow window_;
    std::unique_ptr<CGcodePanelDlg> panel_;
    SimViewGestures gestures_;
    SimMapping beforePrint_;
    bool firstDone_ = false;
    bool resimulating_ = false;
    bool endOfRun_ = false;
    bool suppressed_ = false;
    bool printing_ = false;
    bool copyBackGmt_ = false;
    int printPageOffset_ = 0;
    // Rubber band (device points) and the other interaction states.
    bool band_ = false;
    int bandX0_ = 0, bandY0_ = 0, bandX1_ = 0, bandY1_ = 0;
    int zoomWindowState_ = 0;
    bool pan_ = false;
    int panX_ = 0, panY_ = 0;
    bool slideDrag_ = false;
    int slideX_ = 0, slideY_ = 0;
    bool remnantDrag_ = false;
    int lastX_ = -1, lastY_ = -1;
};

// The line list of the panel from the work copy: "%04d:  %s", an error of the line appended as
// " ... " and its text; false when the work copy cannot be read. The line index's line count
// shrinks to the first program break that is no comment.
bool ReadPanelLines(const std::string& workCopy, std::vector<std::string>& lines);
