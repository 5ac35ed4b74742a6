// The last-hit program's only view (Canvas): the part program's geometry, the assigned hits and
// the suction-cup model drawn through the window driver on a canvas with scroll bars; the mouse
// and the commands go to the canvas's logic (canvaslogic.h), the rubber bands to the tracker; the
// arm panel (dialog 133) opens from here; printing through the platform's printer.
#pragma once

#include "lastpunch/view/canvaslogic.h"

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/print.h"
#include "platform/ui/tracker.h"

#include <memory>
#include <string>

class CPartReleaseDoc;
class DlgArm;

// The canvas's commands.
enum CanvasCommandId : int {
    kCmdZoomLast = 32771,
    kCmdZoomAll = 32772,
    kCmdZoomIn = 32773,
    kCmdZoomOut = 32774,
    kCmdZoomWindow = 32775,
    kCmdAssignLastHit = 32777,
    kCmdAssignCornerHit = 32778,
    kCmdUndo = 32783,
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdPrintPreview = 57609,
};

// What the canvas asks of the frame around it: the status-bar panes.
class CanvasFrame {
  public:
    virtual ~CanvasFrame();
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetCoordinateText(double x, double y, int metric) = 0;
};

class Canvas : public ui::FormView, public CanvasWindow {
  public:
    Canvas(CPartReleaseDoc& doc, CanvasFrame& frame);
    ~Canvas() override;

    // The one canvas of the run; null without one.
    static Canvas* Instance();

    CanvasLogic& Logic() { return *logic_; }
    ui::Canvas& Surface() const { return *surface_; }
    CPartReleaseDoc& GetDocument() const { return doc_; }
    DlgArm* ArmPanel() const { return armPanel_.get(); }

    // The platform's first update: the mode cleared.
    void OnInitialUpdate();
    // Paints the view through the driver attached to the canvas's image.
    void OnDraw();
    // Brings a stale image up to date now (the next paint would).
    void UpdateWindow();

    // Runs a canvas command (only while it is enabled); false when the id is not the canvas's.
    bool RunCommand(int id);
    // The enable state of a command; std::nullopt: the platform's default (enabled).
    std::optional<bool> CommandEnabled(int id) const;
    // Whether the command shows a check mark.
    bool CommandChecked(int id) const;

    // Prints the current window on one page of a PDF at a Windows path; false when the file
    // cannot be written.
    bool PrintTo(const std::string& path);
    void PrintPreview();
    // The printed page of the current window.
    ui::PageSource PrintPage();

    // The mouse as the user moves it (tests and the canvas's own events).
    void OnLButtonDown(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnMouseMove(int x, int y, int buttons);
    void OnLButtonUp(int x, int y);

    // ---- CanvasWindow ----
    bool IsWindow() const override { return true; }
    void GetClientSize(int& width, int& height) const override;
    bool SetScrollInfo(int bar, const ScrollInfo& info, bool redraw) override;
    bool SetScrollRange(int bar, int min, int max, bool redraw) override;
    void Invalidate(const DeviceRect* rect) override;
    void SetCoordinateText(double x, double y, int metric) override;
    void SetPaneText(const std::string& text) override;
    bool IsArmPanelOpen() const override;
    void OpenArmPanel() override;
    void CloseArmPanel() override;
    void RefreshArmPanel() override;

  protected:
    void onSize(int cx, int cy) override;
    void onCommand(int id) override;

  private:
    void OnScroll(int bar, int code, int pos);
    void OnCanvasResize();
    Point toWorld(int x, int y) const;

    CPartReleaseDoc& doc_;
    CanvasFrame& frame_;
    ui::Canvas* surface_ = nullptr;
    std::unique_ptr<CanvasLogic> logic_;
    std::unique_ptr<DlgArm> armPanel_;
    std::unique_ptr<DlgArm> retiredPanel_;
    ui::RubberBand tracker_;
    bool panning_ = false;
    int panX_ = 0, panY_ = 0;
    bool dragging_ = false;
};
