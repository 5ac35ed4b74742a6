// The layout editor's drawing view.
#include "unloadlayout/app/layoutcanvas.h"

#include "unloadlayout/app/canvasrules.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/core/layoutstrings.h"
#include "unloadlayout/core/runmode.h"

#include "platform/draw/draw.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"
#include "platform/ui/grid.h"
#include "platform/ui/print.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr int kCanvasControlId = 1;
// A zoom beyond this many times the base scale is refused.
constexpr double kMaxZoomFactor = 80.0;
// Rubber bands: the zoom window needs more than 5 pixels each way, the right button's zoom at
// least 16 (a smaller one opens the popup menu).
constexpr int kZoomWindowMinimum = 5;
constexpr int kRightZoomMinimum = 16;
constexpr int kPopupMenuResource = 158;
// How long a refused nudge shows the refused cursor.
constexpr int kRefusedNudgeMs = 50;

// Set by the constructor, so the canvas built last is the one Instance() returns; the destructor
// clears it just when it still points to the canvas being destroyed.
Canvas* g_canvasInstance = nullptr;

// The second submenu ("POPUPMENU") of menu 158.
ui::MenuItem popupMenu() {
    return ui::MenuItem::subMenu(
        "POPUPMENU",
        {ui::MenuItem::command(kCmdPopupDelete, "&Delete\tDel"),
         ui::MenuItem::command(kCmdPopupTransform, "&Transform..."), ui::MenuItem::line(),
         ui::MenuItem::command(kCmdPopupSelectAll, "Select &All\tCtrl+A")});
}

} // namespace

// Wires the pane's events to the handlers and then joins the document's views. There is no driver
// yet: it comes with the first InitialFit, so the handlers that need one must first test driver_,
// and the paint handler also waits for the draw flag that InitialFit sets last. The selection list
// is built as non-owning; DeleteSelection deletes the layouts itself.
Canvas::Canvas(CTrayRizeroDoc& document)
    : ui::FormView(100, 100), document_(document), selection_(std::make_unique<LayoutList>(false)) {
    g_canvasInstance = this;
    surface_ = &addCanvas(kCanvasControlId, 0, 0, 100, 100);
    surface_->onPaint = [this] {
        if (!driver_ || !driver_->GetDrawFlag())
            return;
        // The driver holds the pane's context just for the length of OnDraw. It is detached
        // afterwards so that nothing can draw through a context whose paint has ended.
        driver_->SetDC(&surface_->dc());
        OnDraw(*driver_);
        driver_->SetDC(nullptr);
    };
    surface_->onResize = [this](int, int) { OnCanvasResize(); };
    surface_->onMouseDown = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton)
            OnLButtonDown(e);
        else if (e.button == ui::kRightButton)
            OnRButtonDown(e);
        else if (e.button == ui::kMiddleButton) {
            // With the capture held, the middle button's release reaches this pane even when the
            // pointer has left it, so panActive_ cannot stay set after such a release.
            surface_->setCapture();
            panActive_ = 1;
            lastPanX_ = e.x;
            lastPanY_ = e.y;
            surface_->setCursor(ui::Cursor::Pan);
        }
    };
    surface_->onMouseUp = [this](const ui::MouseEvent& e) {
        if (e.button == ui::kLeftButton)
            OnLButtonUp(e);
        else if (e.button == ui::kMiddleButton) {
            surface_->releaseCapture();
            panActive_ = 0;
            surface_->setCursor(ui::Cursor::Arrow);
        }
    };
    surface_->onMouseMove = [this](const ui::MouseEvent& e) { OnMouseMove(e); };
    surface_->onWheel = [this](const ui::MouseEvent& e) {
        if (e.wheelDelta > 0)
            ZoomIn();
        else
            ZoomOut();
    };
    surface_->onKeyDown = [this](const ui::KeyEvent& e) { OnKeyDown(e); };
    // Key 16 is Shift. The held state lives in the shared run mode, where NudgeSelection reads it
    // to choose the step, so the press in OnKeyDown and this release must stay a pair.
    surface_->onKeyUp = [](const ui::KeyEvent& e) {
        if (e.key == 16)
            CurrentLayoutRunMode().shiftHeld = 0;
    };
    surface_->onScroll = [this](int bar, int code, int pos) { OnScroll(bar, code, pos); };
    // Losing the capture in the middle of a drag cancels it: the image is erased and the layouts
    // stay where they were, since they are moved in DragDrop alone.
    surface_->onCaptureLost = [this] {
        if (drag_.active)
            EndDrag();
    };
    document_.AddView(this);
}

Canvas::~Canvas() {
    document_.RemoveView(this);
    if (g_canvasInstance == this)
        g_canvasInstance = nullptr;
    selection_->RemoveAll();
}

Canvas* Canvas::Instance() {
    return g_canvasInstance;
}

// ---- life ----

void Canvas::InitialFit() {
    // Each fit builds a new driver, so the font, draw flag and scales of the old one are gone and
    // are set again below. EndPrinting relies on this to drop the paper's scale.
    driver_ = std::make_unique<WndDriver>(static_cast<DriverView*>(this));
    driver_->SetDrawMode(1);
    const BoundingBox& sheet = document_.GetTableBox();
    driver_->SetView(sheet.GetMin().GetX(), sheet.GetMin().GetY(), sheet.GetMax().GetX(),
                     sheet.GetMax().GetY(), 1);
    driver_->SetWorldExtent(sheet.GetMin().GetX(), sheet.GetMin().GetY(), sheet.GetMax().GetX(),
                            sheet.GetMax().GetY());
    // The first scroll bars took their room from the client area: fit to what is left.
    driver_->SetView(sheet.GetMin().GetX(), sheet.GetMin().GetY(), sheet.GetMax().GetX(),
                     sheet.GetMax().GetY(), 1);
    driver_->SetDrawFlag(1);
    // The scale of the whole sheet is the reference for zoom factors, for the zoom limit and for
    // OnCanvasResize's test of whether the whole sheet is shown.
    baseScale_ = driver_->GetXScale();
    const double scale = driver_->GetXScale();
    // The text height follows the scale, with a larger multiplier for small scales so that the
    // text stays legible: a scale of 2 gives 20, a scale of 0.5 gives 30. The result is cut to a
    // whole number.
    driver_->SetFont(nullptr, static_cast<int>(scale > 1 ? 10 * scale : 60 * scale), 0);
}

void Canvas::OnInitialUpdate() {
    ui::FormView::onInitialUpdate();
    InitialFit();
    // Kept from the first fit, because EndPrinting sets this size again after its own InitialFit
    // has chosen another.
    if (driver_)
        textSize_ = driver_->GetFontSize();
    Invalidate();
}

void Canvas::OnUpdate(LayoutView*, int hint, void* object) {
    switch (hint) {
    case kHintRefreshAll:
        Invalidate();
        [[fallthrough]];
    // A full refresh ignores the object and walks the canvas's own selection, as does a redraw
    // hint without a list. The hint's object is cast unchecked, so a sender must pass a LayoutList
    // with the redraw hint and a Layout with the added hint.
    case kHintRedrawSelection: {
        const auto* list = static_cast<const LayoutList*>(object);
        if (hint == kHintRefreshAll || !list)
            list = selection_.get();
        for (const Layout* item : list->GetItems())
            InvalidateLayout(item);
        break;
    }
    case kHintLayoutAdded:
        if (object)
            InvalidateLayout(static_cast<const Layout*>(object));
        break;
    default:
        break;
    }
}

void Canvas::OnDraw(DoubleDC&) {}

void Canvas::Repaint() {
    Invalidate();
}

void Canvas::Invalidate() {
    surface_->invalidate();
}

void Canvas::UpdateWindow() {
    surface_->updateNow();
}

void Canvas::onSize(int cx, int cy) {
    ui::FormView::onSize(cx, cy);
    item(kCanvasControlId).setRect(ui::Rect{0, 0, cx, cy});
}

void Canvas::OnCanvasResize() {
    if (settingBars_) {
        // The bars the driver sets change the client area: refit once they are set.
        refitPending_ = true;
        return;
    }
    // A refit can change the scroll bars, and so the client size, and thus call this method again
    // from inside itself. The depth count lets three nested calls through and stops the fourth,
    // which ends a possible endless loop.
    if (!driver_ || !driver_->GetDrawFlag() || refitDepth_ > 2)
        return;
    ++refitDepth_;
    // At the base scale the whole sheet is in view, so it is fitted again and the new scale
    // becomes the base. At any other scale the user has zoomed, and the same world corners are
    // kept for the new pane size.
    if (std::fabs(driver_->GetXScale() - baseScale_) <= 0.0001) {
        ZoomToWindow(0, 0, 0, 0, kZoomAll);
        baseScale_ = driver_->GetXScale();
    } else {
        double x0, y0, x1, y1;
        driver_->GetCorners(&x0, &y0, &x1, &y1);
        driver_->SetView(x0, y0, x1, y1, 0);
        driver_->SetCorners(x0, y0, x1, y1);
    }
    Invalidate();
    --refitDepth_;
}

// ---- DriverView ----

void Canvas::GetClientSize(int& width, int& height) const {
    width = surface_->width();
    height = surface_->height();
}

bool Canvas::SetScrollInfo(int bar, const ScrollInfo& info, bool) {
    if (!surface_->scrollBarsShown()) {
        // The bars take their room from the client area: the refit follows once both are set.
        settingBars_ = true;
        // Showing the bars shrinks the client area while the driver is still fitting. With
        // settingBars_ set, OnCanvasResize just notes the refit instead of entering the driver
        // halfway through its work.
        surface_->showScrollBars(true);
        settingBars_ = false;
    }
    // A proportional thumb: the range ends where the last page starts.
    const int page = static_cast<int>(info.page);
    // Example: a range of 0 to 1000 with a page of 100 ends at 901, where the last page covers 901
    // to 1000. A page larger than the range leaves the end at the minimum, and a page of 0 takes
    // nothing off.
    surface_->setScrollRange(bar, info.min, std::max(info.min, info.max - std::max(0, page - 1)));
    surface_->setScrollPage(bar, page);
    surface_->setScrollPos(bar, info.pos);
    // The vertical bar acts as the signal that both bars are set, so the driver has to set the
    // horizontal one first. The flag is cleared before the refit, which may set the bars again.
    if (refitPending_ && bar == kScrollBarVert) {
        refitPending_ = false;
        OnCanvasResize();
    }
    return true;
}

bool Canvas::SetScrollRange(int bar, int min, int max, bool) {
    surface_->setScrollRange(bar, min, max);
    return true;
}

// ---- selection ----

bool Canvas::IsSelected(const Layout* layout) const {
    return selection_->Contains(layout);
}

void Canvas::InvalidateLayout(const Layout*) {
    // The image is drawn whole; the item's area is part of it.
    Invalidate();
}

const Pen* Canvas::HighlightPen() const {
    return driver_ ? driver_->GetFurtherPen(0) : nullptr;
}

// With keep 0 the layout replaces the selection, and a null layout then simply empties it; any
// other keep adds to it. A layout already selected is not inserted a second time.
void Canvas::Select(Layout* layout, int keep) {
    if (keep == 0) {
        // The redraw is asked for before the list is emptied, because OnUpdate takes the layouts
        // to redraw from that same list.
        OnUpdate(this, kHintRedrawSelection, nullptr);
        selection_->RemoveAll();
    }
    if (layout && !selection_->Contains(layout)) {
        selection_->Insert(layout);
        InvalidateLayout(layout);
    }
}

// ---- zoom ----

double Canvas::ZoomToWindow(double x1, double y1, double x2, double y2, int kind) {
    if (!driver_)
        return 0;
    unsigned char margin = 0;
    if (kind == kZoomAll) {
        const BoundingBox& sheet = document_.GetTableBox();
        x1 = sheet.GetMin().GetX();
        y1 = sheet.GetMin().GetY();
        x2 = sheet.GetMax().GetX();
        y2 = sheet.GetMax().GetY();
        margin = 1;
    } else if (kind == kZoomLast) {
        // Without a stored window there is nothing to go back to: the view stays as it is and the
        // current factor is returned.
        if (!previous_.GetValid())
            return driver_->GetXScale() / baseScale_;
        x1 = previous_.GetMin().GetX();
        y1 = previous_.GetMin().GetY();
        x2 = previous_.GetMax().GetX();
        y2 = previous_.GetMax().GetY();
    }
    double a, b, c, d;
    // The window on view is stored before the new one is set. For zoom last, x1 to y2 were already
    // read from previous_, so using it twice in a row swaps between two views.
    driver_->GetCorners(&a, &b, &c, &d);
    previous_ = BoundingBox(a, b, c, d);
    previous_.SetValid(1);
    driver_->SetView(x1, y1, x2, y2, margin);
    const double factor = driver_->GetXScale() / baseScale_;
    // The scale is known only after the driver has fitted the window, so the limit is tested
    // afterwards and the old corners are put back. With a base scale of 0.5, a scale above 40 is
    // refused. The caller gets the refused factor, not the one in force.
    if (factor > kMaxZoomFactor) {
        driver_->SetView(a, b, c, d, 0);
        return factor;
    }
    Invalidate();
    return factor;
}

void Canvas::ZoomAll() {
    ZoomToWindow(0, 0, 0, 0, kZoomAll);
    // The pane may have another size than at the last fit, so the fitted scale becomes the new
    // base; otherwise later factors and the resize test would compare with an outdated one.
    if (driver_)
        baseScale_ = driver_->GetXScale();
}

void Canvas::ZoomIn() {
    if (!driver_)
        return;
    double x0, y0, x1, y1;
    driver_->GetCorners(&x0, &y0, &x1, &y1);
    // An eighth goes from each side, so three quarters of the width and height remain: 800 wide
    // becomes 600. ZoomOut adds an eighth of the current size to each side, so it does not undo
    // this exactly: 600 becomes 750.
    const double d = std::fabs(x1 - x0) / 8, e = std::fabs(y1 - y0) / 8;
    ZoomToWindow(x0 + d, y0 + e, x1 - d, y1 - e, kZoomBox);
}

void Canvas::ZoomOut() {
    if (!driver_)
        return;
    double x0, y0, x1, y1;
    driver_->GetCorners(&x0, &y0, &x1, &y1);
    const double d = std::fabs(x1 - x0) / 8, e = std::fabs(y1 - y0) / 8;
    ZoomToWindow(x0 - d, y0 - e, x1 + d, y1 + e, kZoomBoxOut);
}

void Canvas::ZoomLast() {
    ZoomToWindow(0, 0, 0, 0, kZoomLast);
}

// ---- scrolling ----

void Canvas::OnScroll(int bar, int code, int pos) {
    if (!driver_)
        return;
    double x0, y0, x1, y1;
    driver_->GetCorners(&x0, &y0, &x1, &y1);
    BoundingBox extent;
    driver_->GetWorldExtent(extent);
    const bool vertical = bar == ui::kScrollVert;
    const double shift = ScrollShift(vertical, code, pos, BoundingBox(x0, y0, x1, y1), extent,
                                     driver_->GetScrollScale());
    // A zero shift ends here without a repaint, except for the line, page and thumb codes, which
    // reach the driver even then.
    if (shift == 0 && code != kSbLineUp && code != kSbLineDown && code != kSbPageUp &&
        code != kSbPageDown && code != kSbThumbPosition && code != kSbThumbTrack)
        return;
    driver_->Scroll(shift, vertical ? 1 : 0);
    Invalidate();
}

// ---- mouse ----

Point Canvas::DeviceToWorld(int x, int y) const {
    return Point(driver_->DeviceToWorldX(x), driver_->DeviceToWorldY(y));
}

void Canvas::ShowStatus(const Point& cursor, bool partOnly) {
    if (frame_)
        frame_->ShowCoordinates(cursor, partOnly);
}

void Canvas::OnLButtonDown(const ui::MouseEvent& e) {
    if (!driver_)
        return;
    // The zoom window tool is armed by its command and stays armed until a band has been large
    // enough. A band of 5 pixels either way is ignored and the user can try again; 6 by 6 zooms
    // and disarms it. While armed, no press picks a layout.
    if (zoomWindow_) {
        tracker_.TrackRubberBand(
            *surface_, e.x, e.y, true, [this](bool changed, const ui::Rect& r) {
                const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
                if (!changed || w <= kZoomWindowMinimum || h <= kZoomWindowMinimum)
                    return;
                // Device y grows downwards and world y upwards, so the band's top-left pixel is
                // not the lower world corner. The minima and maxima put the corners in the order
                // ZoomToWindow expects.
                const Point a = DeviceToWorld(r.left, r.top), b = DeviceToWorld(r.right, r.bottom);
                ZoomToWindow(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
                             std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()), kZoomBox);
                zoomWindow_ = 0;
            });
        return;
    }
    PickAt(e.x, e.y, e.shift);
}

void Canvas::PickAt(int x, int y, int shift) {
    Layout* layout = document_.HitLayoutItem(DeviceToWorld(x, y));
    if (layout) {
        // The views get the address of this local, so they may read it during the call but must
        // not keep the pointer.
        int number = layout->partPosition;
        document_.UpdateAllViews(nullptr, kHintPartNumber, &number);
        // A press on a layout that is already selected leaves the selection alone, so that a group
        // can be dragged by any of its members. On an unselected one, Ctrl adds it and a plain
        // press replaces the selection.
        if (!IsSelected(layout))
            Select(layout, (shift & ui::kCtrlMask) ? 1 : 0);
        DragSelection(x, y, layout);
    } else {
        Select(nullptr, 0);
        CurrentLayoutRunMode().partLocation = kNoPartLocation;
        ShowStatus(kNoPartLocation, true);
    }
    RefreshTransformDialog();
}

void Canvas::OnRButtonDown(const ui::MouseEvent& e) {
    if (!driver_)
        return;
    const int x = e.x, y = e.y;
    const bool started = tracker_.TrackRubberBand(
        *surface_, x, y, true, [this, x, y](bool changed, const ui::Rect& r) {
            const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
            if (changed && w >= kRightZoomMinimum && h >= kRightZoomMinimum) {
                const Point a = DeviceToWorld(r.left, r.top), b = DeviceToWorld(r.right, r.bottom);
                ZoomToWindow(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
                             std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()), kZoomBox);
            } else {
                ShowPopupMenu(x, y);
            }
        });
    // When the tracker cannot start, its callback is not relied on for the menu, so the menu is
    // opened here directly.
    if (!started)
        ShowPopupMenu(x, y);
}

void Canvas::OnMouseMove(const ui::MouseEvent& e) {
    if (!driver_)
        return;
    // A running drag comes before a pan, and both come before the plain coordinate read-out.
    if (drag_.active) {
        DragMove(e.x, e.y);
        return;
    }
    if (panActive_) {
        if (lastPanX_ == 0)
            lastPanX_ = e.x;
        if (lastPanY_ == 0)
            lastPanY_ = e.y;
        // The pan is relative to the previous move, so the last position has to be updated at each
        // step: from x 100 to 130 pans by 30, and the next move counts from 130.
        driver_->Pan(e.x - lastPanX_, e.y - lastPanY_);
        Invalidate();
        lastPanX_ = e.x;
        lastPanY_ = e.y;
        surface_->setCursor(ui::Cursor::Pan);
        return;
    }
    ShowStatus(DeviceToWorld(e.x, e.y), false);
}

void Canvas::OnLButtonUp(const ui::MouseEvent& e) {
    if (drag_.active)
        DragDrop(e.x, e.y);
}

// ---- the drag ----

int Canvas::DragSelection(int x, int y, Layout*) {
    if (surface_->captureHeldElsewhere())
        return 0;
    surface_->setCapture();
    // The drag depends on the capture, since its end comes with the button's release, which may
    // happen outside the pane. Without it nothing is started.
    if (!surface_->hasCapture())
        return 0;
    const BoundingBox box = selection_->GetBox();
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.partLocation = box.GetMin();
    if (MakeSelectionDragImage(box, kDragImageColor) == -1) {
        surface_->releaseCapture();
        return 0;
    }
    // The hot spot is the press measured from the image's top-left pixel; the top edge is the
    // box's largest world y. With the press at (120, 80) and the box's corner at (100, 50) it is
    // (20, 30), and MoveDragImage subtracts it from the pointer.
    BeginDrag(x, y, x - static_cast<int>(driver_->WorldToDeviceX(box.GetMin().GetX())),
              y - static_cast<int>(driver_->WorldToDeviceY(box.GetMax().GetY())));
    // This must follow BeginDrag, which resets the whole drag record, including the start.
    drag_.start = box.GetMin();
    return 1;
}

void Canvas::BeginDrag(int pressX, int pressY, int hotX, int hotY) {
    drag_ = Drag{};
    drag_.hotX = hotX;
    drag_.hotY = hotY;
    drag_.pressX = pressX;
    drag_.pressY = pressY;
    drag_.active = true;
}

void Canvas::MoveDragImage(int x, int y) {
    drag_.moved = true;
    if (!dragImage_)
        return;
    // Drawing the same bitmap twice with XOR restores the pixels below it. The old image must
    // therefore be removed at its old place before imageX and imageY change.
    if (drag_.drawn)
        surface_->drawBitmap(*dragImage_, drag_.imageX, drag_.imageY, draw::Rop::Xor);
    drag_.imageX = x - drag_.hotX;
    drag_.imageY = y - drag_.hotY;
    surface_->drawBitmap(*dragImage_, drag_.imageX, drag_.imageY, draw::Rop::Xor);
    drag_.drawn = true;
}

// The drawn flag makes a second call do nothing. DragDrop erases and then EndDrag erases again; a
// second XOR would paint the image back.
void Canvas::EraseDragImage() {
    if (drag_.drawn && dragImage_)
        surface_->drawBitmap(*dragImage_, drag_.imageX, drag_.imageY, draw::Rop::Xor);
    drag_.drawn = false;
}

void Canvas::DragMove(int x, int y) {
    MoveDragImage(x, y);
    surface_->setCursor(ui::Cursor::Move);
    LayoutRunMode& run = CurrentLayoutRunMode();
    // In JRW mode just the image follows the pointer; the position read-out and the arm limits
    // below do not apply.
    if (run.mode == kModeJrw)
        return;
    const Point press = DeviceToWorld(drag_.pressX, drag_.pressY);
    const Point at = DeviceToWorld(x, y);
    // The offset counts from the press, not from the last move, because the layouts stay in place
    // until the drop. With the low corner at (10, 20), a press at (50, 50) and the pointer at (60,
    // 45), the position shown is (20, 15).
    const double sx = at.GetX() - press.GetX(), sy = at.GetY() - press.GetY();
    Point low, high;
    selection_->GetExtents(low, high);
    run.partLocation = Point(low.GetX() + sx, low.GetY() + sy);
    ShowStatus(at, false);
    RefreshTransformDialog();
    // Judged anew at each move, so dragging back within the limits allows the drop again. One
    // layout outside the limits refuses the whole selection, and the position falls back to where
    // the drag began.
    drag_.refused = false;
    for (const Layout* item : selection_->GetItems())
        if (IsOutsideArmLimits(sx, sy, *item)) {
            drag_.refused = true;
            break;
        }
    if (drag_.refused) {
        surface_->setCursor(ui::Cursor::Refused);
        run.partLocation = drag_.start;
    }
}

void Canvas::DragDrop(int x, int y) {
    // A press and release without a move is a plain click: nothing is shifted and the document is
    // not marked as modified.
    if (drag_.moved) {
        EraseDragImage();
        const Point press = DeviceToWorld(drag_.pressX, drag_.pressY);
        const Point at = DeviceToWorld(x, y);
        if (!drag_.refused || CurrentLayoutRunMode().mode == kModeJrw) {
            selection_->MoveAll(at.GetX() - press.GetX(), at.GetY() - press.GetY(), this);
            document_.SetModifiedFlag();
        }
    }
    EndDrag();
}

void Canvas::EndDrag() {
    EraseDragImage();
    // Cleared before the capture is released: the capture-lost handler tests this flag, and would
    // otherwise end the drag a second time.
    drag_.active = false;
    drag_.drawn = false;
    surface_->releaseCapture();
}

int Canvas::MakeSelectionDragImage(const BoundingBox& box, draw::Color color) {
    dragImage_.reset();
    if (selection_->GetCount() == 0 || !driver_)
        return -1;
    const double w = box.GetMax().GetX() - box.GetMin().GetX();
    const double h = box.GetMax().GetY() - box.GetMin().GetY();
    // One pixel more than the scaled length, so that lines on the far edges still fall inside the
    // bitmap.
    dragImage_ = std::make_unique<ui::Bitmap>(static_cast<int>(driver_->LengthToDeviceX(w) + 1),
                                              static_cast<int>(driver_->LengthToDeviceY(h) + 1));
    WndDriver image(DriverBuild::LayoutEditor);
    image.SetWindow(dragImage_->width(), dragImage_->height(), 0, 0, w, h, 0);
    image.SetDrawFlag(1);
    image.SetDC(&dragImage_->dc());
    const Pen pen{draw::PenStyle::Solid, 1, color};
    const Pen* before = image.SelectPen(&pen);
    Matrix shift;
    // The bitmap's window starts at (0, 0), so the layouts are shifted by the box's low corner to
    // land in it. For a box starting at (300, 200) the shift is (-300, -200).
    shift.Translate(-box.GetMin().GetX(), -box.GetMin().GetY());
    for (const Layout* item : selection_->GetItems())
        item->DrawThrough(image, shift);
    // The pen is a local that is destroyed before the driver, so the former pen is selected again
    // and the context detached before either goes.
    image.SelectPen(before);
    image.SetDC(nullptr);
    return 0;
}

int Canvas::MakeLayoutDragImage(const Layout& layout, draw::Color color) {
    // Shares the one bitmap with MakeSelectionDragImage, so each call replaces the image the other
    // made. Here the layout is drawn by DrawUnplaced, without the shift matrix.
    dragImage_.reset();
    if (!driver_)
        return -1;
    const BoundingBox& box = layout.GetBox();
    const double w = box.GetMax().GetX() - box.GetMin().GetX();
    const double h = box.GetMax().GetY() - box.GetMin().GetY();
    dragImage_ = std::make_unique<ui::Bitmap>(static_cast<int>(driver_->LengthToDeviceX(w) + 1),
                                              static_cast<int>(driver_->LengthToDeviceY(h) + 1));
    WndDriver image(DriverBuild::LayoutEditor);
    image.SetWindow(dragImage_->width(), dragImage_->height(), 0, 0, w, h, 0);
    image.SetDrawFlag(1);
    image.SetDC(&dragImage_->dc());
    const Pen pen{draw::PenStyle::Solid, 1, color};
    const Pen* before = image.SelectPen(&pen);
    layout.DrawUnplaced(image);
    image.SelectPen(before);
    image.SetDC(nullptr);
    return 0;
}

void Canvas::GetDragImageSize(int& width, int& height) const {
    width = dragImage_ ? dragImage_->width() : 0;
    height = dragImage_ ? dragImage_->height() : 0;
}

// ---- moves ----

bool Canvas::IsMoveBlocked(double sx, double sy) const {
    // The move is blocked as soon as one selected layout would leave the arm's limits; an empty
    // selection blocks nothing.
    for (const Layout* item : selection_->GetItems())
        if (IsOutsideArmLimits(sx, sy, *item))
            return true;
    return false;
}

// Moves without testing the limits, so a caller that must respect them asks IsMoveBlocked with the
// same offset first. The position is read again after the move, from the new extents.
void Canvas::OffsetSelection(double sx, double sy) {
    selection_->MoveAll(sx, sy, this);
    Point low, high;
    selection_->GetExtents(low, high);
    CurrentLayoutRunMode().partLocation = low;
    ShowStatus(kNoPartLocation, true);
    document_.SetModifiedFlag();
}

void Canvas::NudgeSelection(int direction) {
    LayoutRunMode& run = CurrentLayoutRunMode();
    if (run.mode == kModeQvt || run.mode == kModeJrw)
        return;
    double sx = 0, sy = 0;
    if (!NudgeStep(direction, run.shiftHeld != 0, sx, sy))
        return;
    Canvas* canvas = Instance() ? Instance() : this;
    if (canvas->IsMoveBlocked(sx, sy)) {
        // The thread sleeps while the refused cursor shows, so the window handles no input for
        // those 50 milliseconds. The former cursor is put back before the capture goes.
        surface_->setCapture();
        const ui::Cursor before = surface_->cursor();
        surface_->setCursor(ui::Cursor::Refused);
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefusedNudgeMs));
        surface_->setCursor(before);
        surface_->releaseCapture();
        return;
    }
    selection_->MoveAll(sx, sy, this);
    document_.SetModifiedFlag();
    Point low, high;
    selection_->GetExtents(low, high);
    run.partLocation = low;
    ShowStatus(kNoPartLocation, true);
    RefreshTransformDialog();
}

// ---- keys ----

void Canvas::OnKeyDown(const ui::KeyEvent& e) {
    switch (e.key) {
    case ui::kKeyReturn:
        ZoomAll();
        break;
    case 16:
        CurrentLayoutRunMode().shiftHeld = 1;
        break;
    case ui::kKeyPageUp:
        ZoomOut();
        break;
    case ui::kKeyPageDown:
        ZoomIn();
        break;
    case ui::kKeyLeft:
        NudgeSelection(1);
        break;
    case ui::kKeyUp:
        NudgeSelection(2);
        break;
    case ui::kKeyRight:
        NudgeSelection(3);
        break;
    case ui::kKeyDown:
        NudgeSelection(4);
        break;
    case ui::kKeyDelete:
        DeleteSelection();
        break;
    default:
        break;
    }
}

// ---- delete and select all ----

void Canvas::DeleteSelection() {
    // The views hear of the deletion while the layouts still exist, so they can still read them
    // from the list that is passed.
    document_.UpdateAllViews(nullptr, kHintSelectionDeleting, selection_.get());
    OnUpdate(this, kHintRedrawSelection, nullptr);
    // The loop runs over a copy of the pointers. Each layout leaves the document before it is
    // deleted, so the document does not keep a pointer to freed memory.
    const std::vector<Layout*> items = selection_->GetItems();
    for (Layout* item : items) {
        document_.RemoveLayoutItem(item);
        delete item;
    }
    // Must come before the refresh hint: OnUpdate walks the selection, which until now still holds
    // pointers to the deleted layouts.
    selection_->RemoveAll();
    document_.UpdateAllViews(nullptr, kHintRefreshAll);
    RefreshTransformDialog();
    RefreshInfoRows();
    CurrentLayoutRunMode().partLocation = kNoPartLocation;
}

void Canvas::SelectAll() {
    // Adds to what is already selected; Select skips the layouts that are in the list.
    for (Layout* item : document_.GetLayout().GetItems())
        Select(item, 1);
    Point low, high;
    selection_->GetExtents(low, high);
    CurrentLayoutRunMode().partLocation = low;
    ShowStatus(kNoPartLocation, false);
    RefreshTransformDialog();
}

// ---- the popup menu and commands ----

void Canvas::ShowPopupMenu(int x, int y) {
    int sx = x, sy = y;
    // The screen point is stored for GetPopupPoint, while the menu itself is opened with the
    // pane's own coordinates.
    surface_->toScreen(sx, sy);
    popupX_ = sx;
    popupY_ = sy;
    (void)kPopupMenuResource;
    trackPopupMenu(popupMenu(), x, y);
}

void Canvas::GetPopupPoint(int& x, int& y) const {
    x = popupX_;
    y = popupY_;
}

// The one place that decides what may run: RunCommand asks it before acting and onInitMenuPopup
// uses it to grey the entries, so the menus and the commands agree.
bool Canvas::IsCommandEnabled(int id) const {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    const int selected = selection_->GetCount();
    const int placed = document_.GetLayout().GetCount();
    switch (id) {
    case kCmdDelete:
    case kCmdPopupDelete:
        return selected > 0;
    case kCmdPopupTransform:
        return selected > 0 && !TransformDialogOpen() && run.mode != kModeQvt &&
               run.mode != kModeJrw;
    case kCmdPopupSelectAll:
        return placed > 0 && selected < placed;
    case kCmdSelectAll:
        return document_.IsCommandEnabled(kCmdSelectAll);
    case kCmdReferenceGrid:
        return run.mode != kModeQvt;
    case kCmdProperty:
        return false;
    default:
        return true;
    }
}

bool Canvas::RunCommand(int id) {
    // The first switch only sorts out foreign ids: false lets onCommand hand them to the base
    // class. A canvas command that is disabled returns true below, so it counts as handled and
    // goes no further.
    switch (id) {
    case kCmdZoomAll:
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdZoomLast:
    case kCmdZoomWindow:
    case kCmdSelectAll:
    case kCmdPopupSelectAll:
    case kCmdDelete:
    case kCmdPopupDelete:
    case kCmdReferenceGrid:
    case kCmdPopupTransform:
    case kCmdProperty:
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
        break;
    default:
        return false;
    }
    if (!IsCommandEnabled(id))
        return true;
    switch (id) {
    case kCmdZoomAll:
        ZoomAll();
        break;
    case kCmdZoomIn:
        ZoomIn();
        break;
    case kCmdZoomOut:
        ZoomOut();
        break;
    case kCmdZoomLast:
        ZoomLast();
        break;
    case kCmdZoomWindow:
        // Just arms the tool; the zoom follows at the next press of the left button, in
        // OnLButtonDown.
        zoomWindow_ = 1;
        break;
    case kCmdSelectAll:
    case kCmdPopupSelectAll:
        SelectAll();
        break;
    case kCmdDelete:
    case kCmdPopupDelete:
        DeleteSelection();
        break;
    case kCmdPrint:
    case kCmdPrintDirect: {
        const std::string path = PrintFilePath();
        if (!PrintTo(path))
            LayoutMessage("Cannot write the printout " + path);
        break;
    }
    case kCmdPrintPreview:
        PrintPreview();
        break;
    default:
        // Reached by the Transform and reference grid commands, which a mode's canvas handles in
        // its override.
        RunDialogCommand(id);
        break;
    }
    return true;
}

void Canvas::RunDialogCommand(int id) {
    // The Transform and reference grid dialogs belong to the mode's views.
    LayoutMessage(ui::loadString(id).substr(0, ui::loadString(id).find('\n')) +
                  " is not available here.");
}

void Canvas::onCommand(int id) {
    if (!RunCommand(id))
        ui::FormView::onCommand(id);
}

void Canvas::onInitMenuPopup(ui::MenuPopup& popup) {
    // Entries with id 0 carry no command and keep their state.
    for (int i = 0; i < popup.count(); ++i)
        if (const int id = popup.id(i))
            popup.enable(i, IsCommandEnabled(id));
}

// ---- printing ----

std::string Canvas::PrintFilePath() const {
    return ui::printTarget(kPrintJobName);
}

ui::PageSource Canvas::PrintPage() {
    // The corners are read now and copied into the page function, because SetWindow there refits
    // the driver to the paper. Both callers test driver_ first, which this method needs.
    double x0, y0, x1, y1;
    driver_->GetCorners(&x0, &y0, &x1, &y1);
    return ui::PageSource{1, [this, x0, y0, x1, y1](draw::Context& dc, int, int width, int height) {
                              // The current window, kept in proportion, fills the printable
                              // area without margin.
                              draw::DevicePage page(dc);
                              driver_->SetWindow(width, height, x0, y0, x1, y1, 0);
                              driver_->SetDC(&page, true);
                              OnDraw(*driver_);
                              driver_->SetDC(nullptr);
                          }};
}

void Canvas::EndPrinting() {
    // The screen fit (the whole sheet) and the screen's text size come back.
    InitialFit();
    if (driver_)
        driver_->SetFont(nullptr, textSize_, 0);
    Invalidate();
}

bool Canvas::PrintTo(const std::string& path) {
    if (!driver_)
        return false;
    ui::PrintJob job(kPrintJobName, ui::PrintSetup{ui::Paper::Letter, true});
    // The driver is back on the screen's fit even when writing failed, because EndPrinting runs
    // before the result is returned.
    job.setTarget(path);
    const bool ok = ui::printPages(job, PrintPage());
    EndPrinting();
    return ok;
}

void Canvas::PrintPreview() {
    if (!driver_)
        return;
    ui::PrintPreview preview(CurrentLayoutRunMode().title, ui::PrintSetup{ui::Paper::Letter, true},
                             PrintPage());
    // Returns when the preview is closed. The pages were drawn through the canvas's own driver, so
    // the screen fit must be restored after it, not before.
    preview.doModal();
    EndPrinting();
}
