// The drawing view of the layout editor (Canvas): the sheet and the placed parts in a canvas pane,
// zoomed, scrolled and panned through its window driver; picking, dragging with the live limit
// test of the part-removal arm, nudging, deleting, selecting all, the popup menu, the position
// read-out and printing. Each mode derives its canvas and paints in OnDraw.
#pragma once

#include "geometry/wnddriver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/print.h"
#include "unloadlayout/app/tracker.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/layoutview.h"

#include <memory>
#include <string>

class CMainFrame;

// The canvas's commands and their texts.
enum CanvasCommand : int {
    kCmdZoomLast = 32771,
    kCmdZoomAll = 32772,
    kCmdZoomIn = 32773,
    kCmdZoomOut = 32774,
    kCmdZoomWindow = 32775,
    kCmdSelectAll = 32776,
    kCmdReferenceGrid = 32777,
    kCmdPopupDelete = 32779,
    kCmdDelete = 32780,
    kCmdProperty = 32781,
    kCmdPopupTransform = 32782,
    kCmdPopupSelectAll = 32783,
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdPrintPreview = 57609,
};

// The kinds of ZoomToWindow.
enum ZoomKind : int { kZoomAll = 0, kZoomBox = 1, kZoomBoxOut = 2, kZoomLast = 3 };

// The print job of the layout (its PDF file's name).
constexpr const char* kPrintJobName = "RVANE_PARTS";

// The colour of the drag image.
constexpr draw::Color kDragImageColor = draw::rgb(80, 255, 0);

class Canvas : public ui::FormView, public LayoutCanvas, public DriverView {
  public:
    explicit Canvas(CTrayRizeroDoc& document);
    ~Canvas() override;

    // The one canvas of the run (the Transform dialog and the nudge use it); null without one.
    static Canvas* Instance();

    CTrayRizeroDoc& GetDocument() const { return document_; }
    void SetFrame(CMainFrame* frame) { frame_ = frame; }
    ui::Canvas& Surface() const { return *surface_; }
    WndDriver* GetDriver() const { return driver_.get(); }
    const LayoutList& GetSelection() const { return *selection_; }
    double GetBaseScale() const { return baseScale_; }
    bool IsZoomWindowArmed() const { return zoomWindow_ != 0; }
    bool IsDragging() const { return drag_.active; }

    // ---- the view's life ----
    // The initial fit: the driver bound to this view, the sheet with margin, the base scale and
    // the text size.
    void OnInitialUpdate();
    void OnUpdate(LayoutView* sender, int hint, void* object) override;
    // Paints the view through the driver (attached to the canvas's image); the mode canvases
    // override it.
    virtual void OnDraw(DoubleDC& driver);
    // Brings a stale image up to date now (the next paint would).
    void UpdateWindow();
    // Redraws the whole view (the dialogs changed what it shows).
    void Repaint();

    // ---- what the document and the other views ask of the canvas ----
    bool IsSelected(const Layout* layout) const override;
    void InvalidateLayout(const Layout* layout) override;
    const Pen* HighlightPen() const override;
    void Select(Layout* layout, int keep);
    double ZoomToWindow(double x1, double y1, double x2, double y2, int kind);
    bool IsMoveBlocked(double sx, double sy) const;
    void OffsetSelection(double sx, double sy);
    void NudgeSelection(int direction);
    void ShowPopupMenu(int x, int y);
    // The popup point of the last popup menu (screen pixels).
    void GetPopupPoint(int& x, int& y) const;
    // Starts the drag of the selection from the press at (x, y) on the layout: 1 when the drag
    // runs (it ends at the left button's release), 0 when nothing can move.
    virtual int DragSelection(int x, int y, Layout* layout);
    int MakeSelectionDragImage(const BoundingBox& box, draw::Color color);
    int MakeLayoutDragImage(const Layout& layout, draw::Color color);
    void GetDragImageSize(int& width, int& height) const;
    const ui::Bitmap* GetDragImage() const { return dragImage_.get(); }

    // ---- commands ----
    bool IsCommandEnabled(int id) const;
    // Runs a canvas command (only while it is enabled); false when the id is not the canvas's.
    bool RunCommand(int id);
    void ZoomAll();
    void ZoomIn();
    void ZoomOut();
    void ZoomLast();
    void DeleteSelection();
    void SelectAll();
    // Prints the current window on one landscape page of a PDF at a Windows path (the screen fit
    // and text size come back afterwards); false when the file cannot be written.
    bool PrintTo(const std::string& path);
    // The print preview: the page in a window.
    void PrintPreview();
    // The PDF file of a print: the print folder, named after the parts list.
    std::string PrintFilePath() const;

    // ---- DriverView ----
    bool IsWindow() const override { return true; }
    void GetClientSize(int& width, int& height) const override;
    bool SetScrollInfo(int bar, const ScrollInfo& info, bool redraw) override;
    bool SetScrollRange(int bar, int min, int max, bool redraw) override;

  protected:
    void onSize(int cx, int cy) override;
    void onCommand(int id) override;
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    // The Transform dialog shows the selection (it lives with the mode's dialogs).
    virtual void RefreshTransformDialog() {}
    // Whether the Transform dialog is open.
    virtual bool TransformDialogOpen() const { return false; }
    // After a deletion: the part-removal info view recolours its rows.
    virtual void RefreshInfoRows() {}
    // The Transform (32782) and reference grid (32777) commands: the mode's dialogs.
    virtual void RunDialogCommand(int id);
    CMainFrame* Frame() const { return frame_; }
    // The left button's press: the zoom window's rubber band, else the pick (and the drag slot).
    virtual void OnLButtonDown(const ui::MouseEvent& e);
    // The drag of the selection after its start: each move and the release.
    virtual void DragMove(int x, int y);
    virtual void DragDrop(int x, int y);
    // What a mode's own drag shares: the drag started with the drag image made (the press and
    // the image's hot spot, device pixels), the image drawn (XOR) with its hot spot at the
    // pointer, erased, and the drag ended (image erased, capture released).
    void BeginDrag(int pressX, int pressY, int hotX, int hotY);
    void MoveDragImage(int x, int y);
    void EraseDragImage();
    bool DragMoved() const { return drag_.moved; }
    void EndDrag();

  private:
    // The fit of the initial update (also after printing).
    void InitialFit();
    // The page of a print: the current window on the landscape page; afterwards the screen fit.
    ui::PageSource PrintPage();
    void EndPrinting();
    void Invalidate();
    void OnCanvasResize();
    void ShowStatus(const Point& cursor, bool partOnly);
    Point DeviceToWorld(int x, int y) const;
    void OnRButtonDown(const ui::MouseEvent& e);
    void OnMouseMove(const ui::MouseEvent& e);
    void OnLButtonUp(const ui::MouseEvent& e);
    void OnKeyDown(const ui::KeyEvent& e);
    void OnScroll(int bar, int code, int pos);
    void PickAt(int x, int y, int shift);

    CTrayRizeroDoc& document_;
    CMainFrame* frame_ = nullptr;
    ui::Canvas* surface_ = nullptr;
    int zoomWindow_ = 0;
    int panActive_ = 0;
    int lastPanX_ = 0, lastPanY_ = 0;
    std::unique_ptr<ui::Bitmap> dragImage_;
    BoundingBox previous_;
    double baseScale_ = 1;
    int textSize_ = 0;
    std::unique_ptr<WndDriver> driver_;
    std::unique_ptr<LayoutList> selection_;
    Tracker tracker_;
    int popupX_ = 0, popupY_ = 0;
    // Scroll bars set while the driver fits: a size change they cause is handled after.
    bool settingBars_ = false;
    bool refitPending_ = false;
    int refitDepth_ = 0;

    // The drag of the selection: the press, the hot spot, the image's last place, the start.
    struct Drag {
        bool active = false;
        bool moved = false;
        bool refused = false;
        bool drawn = false;
        int pressX = 0, pressY = 0;
        int hotX = 0, hotY = 0;
        int imageX = 0, imageY = 0;
        Point start;
    } drag_;
};
