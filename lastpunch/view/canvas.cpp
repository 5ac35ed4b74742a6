// The last-hit program's drawing view.
#include "lastpunch/view/canvas.h"

#include "lastpunch/doc/partdoc.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/view/dlgarm.h"

#include "platform/draw/draw.h"
#include "platform/ui/grid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCanvasSurfaceId = 1;
// The canvas that Instance() hands out, null while there is none. It is not owned here: the
// constructor sets it and the destructor clears it.
Canvas* g_prCanvas = nullptr;

// The stock white pen the records are drawn with.
const Pen& whiteCanvasPen() {
    // Static, because the driver is given a pointer to the pen and must not be left with one to a
    // dead temporary.
    static const Pen pen{draw::PenStyle::Solid, 0, draw::rgb(255, 255, 255)};
    return pen;
}

// The world shift of a scroll action (Part of the driver's scrolling: lines are 5 % of the
// window, pages all of it, the thumb maps onto the world extent).
double canvasScrollShift(bool vertical, int code, int pos, const BoundingBox& window,
                         const BoundingBox& extent, double scale) {
    const double w = window.GetMax().GetX() - window.GetMin().GetX();
    const double h = window.GetMax().GetY() - window.GetMin().GetY();
    switch (code) {
    case ui::kScrollLineUp:
        // World Y grows upwards, so scrolling up is a positive shift vertically, while left is a
        // negative one horizontally. In a window 100 high a line up gives 5 and a page up 100.
        return vertical ? 0.05 * h : -0.05 * w;
    case ui::kScrollLineDown:
        return vertical ? -0.05 * h : 0.05 * w;
    case ui::kScrollPageUp:
        return vertical ? h : -w;
    case ui::kScrollPageDown:
        return vertical ? -h : w;
    case ui::kScrollThumbPosition:
    case ui::kScrollThumbTrack: {
        // The thumb position divided by the scroll scale is the share of the extent; a scale of 0
        // counts as the start.
        const double p = scale != 0 ? pos / scale : 0;
        if (vertical) {
            const double e0 = extent.GetMin().GetY(), e1 = extent.GetMax().GetY();
            // The top of the bar is the extent's upper edge. With an extent from 0 to 200, the
            // window's top at 100 and p = 0.25, the new top is 150 and the shift 50.
            return (e1 - p * (e1 - e0)) - window.GetMax().GetY();
        }
        const double e0 = extent.GetMin().GetX(), e1 = extent.GetMax().GetX();
        return (e0 + p * (e1 - e0)) - window.GetMin().GetX();
    }
    default:
        return 0;
    }
}

DeviceRect bandRect(const ui::Rect& r) {
    DeviceRect d;
    d.left = r.left;
    d.top = r.top;
    d.right = r.right;
    d.bottom = r.bottom;
    return d;
}

} // namespace

CanvasFrame::~CanvasFrame() = default;

// The canvas joins the drawing surface to CanvasLogic. Surface events go to the handlers below,
// which pass them on to the logic; the logic holds the modes, the driver and the cups, and reaches
// the window again through methods such as Invalidate and SetScrollInfo. Drawing happens in
// OnDraw, when the surface asks for it. The canvas itself keeps just the state of a pan or an arm
// drag and the arm panel.
Canvas::Canvas(CPartReleaseDoc& doc, CanvasFrame& frame)
    : ui::FormView(100, 100), doc_(doc), frame_(frame) {
    g_prCanvas = this;
    surface_ = &addCanvas(kCanvasSurfaceId, 0, 0, 100, 100);
    // Made after the surface, because the logic is handed this canvas, whose window methods use
    // surface_.
    logic_ = std::make_unique<CanvasLogic>(*this, doc_);
    // The parts and the cups ask the process's view for its modes, redraws and status text.
    SetCurrentView(logic_.get());
    surface_->onPaint = [this] { OnDraw(); };
    surface_->onResize = [this](int, int) { OnCanvasResize(); };
    surface_->onMouseDown = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton) {
            OnLButtonDown(e.x, e.y);
        } else if (e.button == ui::kRightButton) {
            OnRButtonDown(e.x, e.y);
        } else if (e.button == ui::kMiddleButton && doc_.GetParts().GetCount() > 0) {
            // With the capture the moves keep coming when the pointer leaves the surface during a
            // pan.
            surface_->setCapture();
            surface_->setCursor(ui::Cursor::Pan);
            panning_ = true;
            panX_ = e.x;
            panY_ = e.y;
        }
    };
    surface_->onMouseUp = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton) {
            OnLButtonUp(e.x, e.y);
        } else if (e.button == ui::kMiddleButton && panning_) {
            panning_ = false;
            surface_->releaseCapture();
            surface_->setCursor(ui::Cursor::Arrow);
        }
    };
    surface_->onMouseMove = [this](const ui::MouseEvent& e) { OnMouseMove(e.x, e.y, e.button); };
    surface_->onWheel = [this](const ui::MouseEvent& e) {
        // The wheel goes through RunCommand, so it does nothing while the zoom commands are
        // disabled.
        if (e.wheelDelta > 0)
            RunCommand(kCmdZoomIn);
        else
            RunCommand(kCmdZoomOut);
    };
    surface_->onKeyDown = [this](const ui::KeyEvent& e) {
        if (e.key == ui::kKeyReturn)
            RunCommand(kCmdZoomAll);
    };
    surface_->onScroll = [this](int bar, int code, int pos) { OnScroll(bar, code, pos); };
    surface_->onCaptureLost = [this] {
        // When the capture is taken away, the button's release may never arrive here, so an arm
        // drag is ended now and a pan is dropped.
        if (dragging_) {
            dragging_ = false;
            logic_->EndArmDrag();
        }
        panning_ = false;
    };
}

Canvas::~Canvas() {
    // Closing only moves the panel to retiredPanel_, so that is emptied next: the panel refers to
    // this canvas and must go while the canvas is still whole.
    CloseArmPanel();
    retiredPanel_.reset();
    // A canvas made later may have taken this place, and the view below, so each is cleared only
    // if it is still this one's.
    if (g_prCanvas == this)
        g_prCanvas = nullptr;
    if (CurrentView() == logic_.get())
        SetCurrentView(nullptr);
}

Canvas* Canvas::Instance() {
    return g_prCanvas;
}

void Canvas::OnInitialUpdate() {
    ui::FormView::onInitialUpdate();
    // The mode starts cleared; the driver is bound to this view by the logic.
    Invalidate(nullptr);
}

// ---- drawing ----------------------------------------------------------------------------------

void Canvas::OnDraw() {
    draw::Context& dc = surface_->dc();
    // The background is filled before the draw flag is tested, so a driver that has nothing to
    // show still leaves a clean surface.
    dc.fillRect(0, 0, surface_->width(), surface_->height(), logic_->GetPens().background);
    WndDriver& driver = logic_->GetDriver();
    if (!driver.GetDrawFlag())
        return;
    // The driver borrows the context for this one paint; it is taken away again at the end, as
    // other code uses the same driver between paints.
    driver.SetDC(&dc);
    const Pen* before = driver.SelectPen(&whiteCanvasPen());
    doc_.DrawDocument(&driver, logic_.get());
    // Drawn after the document so that the highlight lies on top of the records; the cups follow
    // on top of both.
    if (Element* highlighted = logic_->GetHighlighted()) {
        driver.SelectPen(&logic_->GetPens().highlight);
        driver.DrawPath(*highlighted);
    }
    if (logic_->IsArmShown() && logic_->GetCups())
        logic_->GetCups()->Draw(&driver, logic_.get());
    if (before)
        driver.SelectPen(before);
    driver.SetDC(nullptr);
}

void Canvas::UpdateWindow() {
    surface_->updateNow();
}

void Canvas::onSize(int cx, int cy) {
    ui::FormView::onSize(cx, cy);
    // The surface fills the whole view. The logic is not told here but in OnCanvasResize, which
    // the surface calls when its own size changes.
    item(kCanvasSurfaceId).setRect(ui::Rect{0, 0, cx, cy});
}

void Canvas::OnCanvasResize() {
    logic_->OnSize();
    Invalidate(nullptr);
}

// ---- CanvasWindow -----------------------------------------------------------------------------

void Canvas::GetClientSize(int& width, int& height) const {
    width = surface_->width();
    height = surface_->height();
}

bool Canvas::SetScrollInfo(int bar, const ScrollInfo& info, bool) {
    if (!surface_->scrollBarsShown())
        surface_->showScrollBars(true);
    const int page = static_cast<int>(info.page);
    // The highest position is a page less one below the maximum, so that the last page ends at the
    // end of the range: 0 to 99 with a page of 20 gives 99 - 19 = 80. A page of 0 takes nothing
    // off, and the result never falls below the minimum.
    surface_->setScrollRange(bar, info.min, std::max(info.min, info.max - std::max(0, page - 1)));
    surface_->setScrollPage(bar, page);
    surface_->setScrollPos(bar, info.pos);
    return true;
}

bool Canvas::SetScrollRange(int bar, int min, int max, bool) {
    surface_->setScrollRange(bar, min, max);
    return true;
}

void Canvas::Invalidate(const DeviceRect*) {
    // The image is drawn whole; a rectangle is part of it.
    surface_->invalidate();
}

void Canvas::SetCoordinateText(double x, double y, int metric) {
    frame_.SetCoordinateText(x, y, metric);
}

void Canvas::SetPaneText(const std::string& text) {
    frame_.SetStatusText(text);
}

bool Canvas::IsArmPanelOpen() const {
    return armPanel_ != nullptr;
}

void Canvas::OpenArmPanel() {
    if (armPanel_)
        return;
    armPanel_ = std::make_unique<DlgArm>(*this);
    // The rest of the process finds the open panel through this pointer, which does not own it;
    // CloseArmPanel clears it before the panel is put away.
    CurrentProcessState().armPanel = armPanel_.get();
    armPanel_->Open();
}

void Canvas::CloseArmPanel() {
    if (!armPanel_)
        return;
    // The move below also destroys a panel retired earlier, so at most one hidden panel is kept.
    // From then on armPanel_ is null and IsArmPanelOpen answers false, though the closed panel
    // still exists.
    CurrentProcessState().armPanel = nullptr;
    // The panel may be closing itself (its OK): it is hidden now and goes at the next close.
    retiredPanel_ = std::move(armPanel_);
    retiredPanel_->show(false);
}

void Canvas::RefreshArmPanel() {
    if (armPanel_)
        armPanel_->RefreshValues();
}

// ---- the mouse --------------------------------------------------------------------------------

Point Canvas::toWorld(int x, int y) const {
    WndDriver& driver = logic_->GetDriver();
    return Point(driver.DeviceToWorldX(x), driver.DeviceToWorldY(y));
}

void Canvas::OnLButtonDown(int x, int y) {
    // In zoom mode the press starts a rubber band and goes no further, so it cannot also take hold
    // of an arm.
    if (logic_->GetModeBits() & kModeZoomWindow) {
        tracker_.track(*surface_, x, y, true, [this](bool, const ui::Rect& r) {
            logic_->ZoomWindowBand(bandRect(r));
        });
        return;
    }
    // True means that the press began a drag; the capture then keeps it alive outside the surface
    // until the button is released.
    if (logic_->LeftButtonDown(x, y)) {
        dragging_ = true;
        surface_->setCapture();
    }
}

void Canvas::OnLButtonUp(int, int) {
    if (!dragging_)
        return;
    // Cleared before the capture is released, so that onCaptureLost, should the release set it
    // off, does not end the drag a second time.
    dragging_ = false;
    surface_->releaseCapture();
    logic_->EndArmDrag();
}

void Canvas::OnRButtonDown(int x, int y) {
    // The point of the press is copied into the callback, since the logic needs it together with
    // the finished band.
    tracker_.track(*surface_, x, y, true, [this, x, y](bool, const ui::Rect& r) {
        logic_->RightBand(x, y, bandRect(r));
    });
}

void Canvas::OnMouseMove(int x, int y, int) {
    if (panning_) {
        logic_->GetDriver().Pan(x - panX_, y - panY_);
        // The next pan counts from here: a press at 100 followed by moves to 110 and 125 pans by
        // 10 and then 15. Keeping the first point would add the early steps again.
        panX_ = x;
        panY_ = y;
        Invalidate(nullptr);
        return;
    }
    if (dragging_) {
        if (logic_->GetModeBits() & (kModeLastHit | kModeCornerHit))
            surface_->setCursor(ui::Cursor::Cross);
        logic_->DragArmTo(toWorld(x, y));
        return;
    }
    const unsigned mode = logic_->GetModeBits();
    // This compares the whole mode, unlike the bit test during a drag: with a second mode bit set
    // the arrow is shown.
    surface_->setCursor(mode == kModeLastHit || mode == kModeCornerHit ? ui::Cursor::Cross
                                                                        : ui::Cursor::Arrow);
    logic_->MouseMove(x, y);
}

void Canvas::OnScroll(int bar, int code, int pos) {
    WndDriver& driver = logic_->GetDriver();
    if (!driver.GetDrawFlag())
        return;
    double x0, y0, x1, y1;
    driver.GetCorners(&x0, &y0, &x1, &y1);
    BoundingBox extent;
    driver.GetWorldExtent(extent);
    const bool vertical = bar == ui::kScrollVert;
    // Line and page steps are measured on the visible window, thumb positions on the world extent,
    // so both are passed.
    const double shift = canvasScrollShift(vertical, code, pos, BoundingBox(x0, y0, x1, y1),
                                           extent, driver.GetScrollScale());
    if (shift == 0)
        return;
    driver.Scroll(shift, vertical ? 1 : 0);
    Invalidate(nullptr);
}

// ---- commands ---------------------------------------------------------------------------------

std::optional<bool> Canvas::CommandEnabled(int id) const {
    // There are three answers: enabled, disabled, and no value for an id this method does not
    // judge. The print commands belong to the last kind.
    switch (id) {
    case kCmdZoomAll:
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdZoomLast:
        return doc_.CanClearOrZoom();
    case kCmdZoomWindow:
        return doc_.CanClearOrZoom() && logic_->CanZoomWindow();
    case kCmdAssignLastHit:
        return logic_->CanAssignLastHit();
    case kCmdAssignCornerHit:
        return logic_->CanAssignCornerHit();
    case kCmdUndo:
        return logic_->CanUndo();
    default:
        return std::nullopt;
    }
}

bool Canvas::CommandChecked(int id) const {
    if (id == kCmdAssignLastHit)
        return (logic_->GetModeBits() & kModeLastHit) != 0;
    if (id == kCmdAssignCornerHit)
        return (logic_->GetModeBits() & kModeCornerHit) != 0;
    return false;
}

bool Canvas::RunCommand(int id) {
    // The first switch sorts out ids that are not handled here; false lets onCommand pass them to
    // the form view.
    switch (id) {
    case kCmdZoomAll:
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdZoomLast:
    case kCmdZoomWindow:
    case kCmdAssignLastHit:
    case kCmdAssignCornerHit:
    case kCmdUndo:
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
        break;
    default:
        return false;
    }
    // An optional without a value is not equal to false, so the print commands go on. A disabled
    // command ends here but counts as handled.
    if (CommandEnabled(id) == false)
        return true;
    switch (id) {
    case kCmdZoomAll:
        logic_->ZoomTo(CanvasLogic::Zoom::All);
        break;
    case kCmdZoomIn:
        logic_->ZoomIn();
        break;
    case kCmdZoomOut:
        logic_->ZoomOut();
        break;
    case kCmdZoomLast:
        logic_->ZoomTo(CanvasLogic::Zoom::Last);
        break;
    case kCmdZoomWindow:
        logic_->OnZoomWindow();
        break;
    case kCmdAssignLastHit:
        logic_->OnAssignLastHit();
        break;
    case kCmdAssignCornerHit:
        logic_->OnAssignCornerHit();
        break;
    case kCmdUndo:
        logic_->OnUndo();
        break;
    case kCmdPrint:
    case kCmdPrintDirect: {
        const std::string path = ui::printTarget("PartRelease");
        if (!PrintTo(path))
            PrMessage("Cannot write the printout " + path);
        break;
    }
    case kCmdPrintPreview:
        PrintPreview();
        break;
    default:
        break;
    }
    return true;
}

void Canvas::onCommand(int id) {
    if (!RunCommand(id))
        ui::FormView::onCommand(id);
}

// ---- printing ---------------------------------------------------------------------------------

ui::PageSource Canvas::PrintPage() {
    WndDriver& driver = logic_->GetDriver();
    // The corners are read now and copied into the page function, because drawing a page changes
    // the driver's window. A preview that asks for the page again thus gets the same section.
    double x0, y0, x1, y1;
    driver.GetCorners(&x0, &y0, &x1, &y1);
    return ui::PageSource{1, [this, x0, y0, x1, y1](draw::Context& dc, int, int width, int height) {
                              // The current window, kept in proportion, on the printable area;
                              // printed black on white.
                              WndDriver& d = logic_->GetDriver();
                              if (!d.GetDrawFlag())
                                  return;
                              draw::DevicePage page(dc);
                              // The screen and the page share one driver, so this replaces the
                              // screen's window with one of the page's size. PrintTo and
                              // PrintPreview set the old one again afterwards.
                              d.SetWindow(width, height, x0, y0, x1, y1, 0);
                              d.SetDC(&page, true);
                              const Pen* before = d.SelectPen(&StockBlackPen());
                              doc_.DrawDocument(&d, logic_.get());
                              if (before)
                                  d.SelectPen(before);
                              // The page object is local to this function, so the driver must drop
                              // it before it goes out of scope.
                              d.SetDC(nullptr);
                          }};
}

bool Canvas::PrintTo(const std::string& path) {
    WndDriver& driver = logic_->GetDriver();
    // Saved before the job runs, as PrintPage leaves the driver with the page's window.
    double x0, y0, x1, y1;
    driver.GetCorners(&x0, &y0, &x1, &y1);
    ui::PrintJob job("PartRelease");
    job.setTarget(path);
    // The result is kept and not returned at once, so the screen's window is restored after a
    // failed printout too.
    const bool ok = ui::printPages(job, PrintPage());
    // The screen's window comes back.
    int width = 0, height = 0;
    GetClientSize(width, height);
    driver.SetWindow(width, height, x0, y0, x1, y1, 0);
    Invalidate(nullptr);
    return ok;
}

void Canvas::PrintPreview() {
    WndDriver& driver = logic_->GetDriver();
    double x0, y0, x1, y1;
    driver.GetCorners(&x0, &y0, &x1, &y1);
    ui::PrintPreview preview(kPartReleaseAppName, ui::programPrintSetup(), PrintPage());
    // doModal returns when the preview is closed; the screen's window is set again only then,
    // since the preview can draw the page while it is open.
    preview.doModal();
    int width = 0, height = 0;
    GetClientSize(width, height);
    driver.SetWindow(width, height, x0, y0, x1, y1, 0);
    Invalidate(nullptr);
}
