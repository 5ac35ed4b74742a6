// The window drawing driver: view binding, zoom, scroll bars, scrolling and panning.
#include "geometry/wnddriver.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr Pen kRedPen{draw::PenStyle::Solid, 1, draw::rgb(255, 0, 0)};

} // namespace

DriverView::~DriverView() = default;

// Leaves the view null: until SetWindowHandle binds one, SetView works with a client area of 0 by
// 0 and SetScrollBar gives 0.
WndDriver::WndDriver(DriverBuild build) : DoubleDC(build) {
    if (build == DriverBuild::LayoutEditor) {
        firstPen_ = Pen{draw::PenStyle::Dot, 1, draw::rgb(0, 0, 0)};
        furtherPens_ = {kRedPen};
    } else {
        firstPen_ = Pen{draw::PenStyle::Solid, 1, draw::rgb(0, 0, 0)};
        furtherPens_ = {kRedPen,
                        {draw::PenStyle::Solid, 1, draw::rgb(0, 255, 0)},
                        {draw::PenStyle::Solid, 1, draw::rgb(255, 255, 0)},
                        {draw::PenStyle::Dot, 1, draw::rgb(0, 0, 0)}};
    }
}

// firstPen_ stays empty here, which GetFirstPen turns into a null pointer, so callers must check
// it.
WndDriver::WndDriver(DriverView* view) : DoubleDC(DriverBuild::LayoutEditor), view_(view) {
    try {
        spare_ = std::make_unique<Matrix>();
    } catch (const std::bad_alloc&) {
        notice::messageBox("Cannot allocate memory for the mapping matrix", "", notice::Buttons::Ok,
                           notice::Icon::None);
        throw;
    }
    furtherPens_ = {kRedPen};
}

WndDriver::~WndDriver() = default;

void WndDriver::SetWindowHandle(DriverView* view) {
    view_ = view;
    // The null test must come first, as IsWindow is called through the pointer.
    if (!view || !view->IsWindow()) {
        char text[32];
        std::snprintf(text, sizeof text, "%x",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(view)));
        notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::None);
    }
}

// The negative test comes before the cast, which would turn -1 into a huge index. The pointer
// leads into the driver's own list, so it must not outlive the driver.
const Pen* WndDriver::GetFurtherPen(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < furtherPens_.size()
               ? &furtherPens_[static_cast<std::size_t>(index)]
               : nullptr;
}

void WndDriver::SetView(double x0, double y0, double x1, double y1, unsigned char margin) {
    int width = 0, height = 0;
    if (view_)
        view_->GetClientSize(width, height);
    // Must run before the bars are set: SetWorldExtent reads the window corners and would place
    // the bars by the old window.
    SetWindow(width, height, x0, y0, x1, y1, margin);
    if (scrollBarsSet_)
        SetWorldExtent(extentX0_, extentY0_, extentX1_, extentY1_);
}

void WndDriver::SetWorldExtent(double x0, double y0, double x1, double y1) {
    extentX0_ = x0;
    extentY0_ = y0;
    extentX1_ = x1;
    extentY1_ = y1;
    // Never cleared again, so from here on each SetView, and with it Scroll and Pan, sets the bars
    // too.
    scrollBarsSet_ = 1;
    const double s = scrollScale_;
    // An extent without width or height shows whole: position 0, one page.
    const double w = x1 - x0, h = y1 - y0;
    const double hPos = w != 0 ? (x0_ - x0) / w * s : 0;
    const double hPage = w != 0 ? (x1_ - x0_) / w * s : s;
    // World y grows upwards but the bar counts from the top, so the position is the gap between
    // the two tops: in an extent of 0 to 50, a window of 0 to 25 gives (50 - 25) / 50 * 1000 =
    // 500.
    const double vPos = h != 0 ? (y1 - y1_) / h * s : 0;
    const double vPage = h != 0 ? (y1_ - y0_) / h * s : s;
    SetScrollBars(TruncateToDevice(hPos), TruncateToDevice(hPage), TruncateToDevice(s),
                  TruncateToDevice(vPos), TruncateToDevice(vPage), TruncateToDevice(s));
}

bool WndDriver::GetWorldExtent(BoundingBox& box) const {
    if (!scrollBarsSet_)
        return false;
    box = BoundingBox(extentX0_, extentY0_, extentX1_, extentY1_);
    return true;
}

int WndDriver::SetScrollBars(int hPosition, int hPage, int hRange, int vPosition, int vPage,
                             int vRange) {
    // Both results are taken before they are joined; calling inside the && would skip the vertical
    // bar when the horizontal one fails.
    const int h = SetScrollBar(kScrollBarHorz, hPosition, hPage, hRange);
    const int v = SetScrollBar(kScrollBarVert, vPosition, vPage, vRange);
    return h && v;
}

int WndDriver::SetScrollBar(int bar, int position, int page, int range) {
    if (!view_)
        return 0;
    ScrollInfo info;
    info.mask = kScrollInfoPos | kScrollInfoPage | kScrollInfoRange;
    info.min = 0;
    info.pos = position;
    info.page = static_cast<unsigned>(page);
    // The maximum is itself a position, so a range of 1000 runs from 0 to 999.
    info.max = page > 1 && range > 0 ? range - 1 : range - page;
    const bool done = view_->SetScrollInfo(bar, info, true);
    // The fallback carries neither page nor position, and the result stays 0 even if it succeeds.
    if (!done)
        view_->SetScrollRange(bar, 0, range, true);
    return done ? 1 : 0;
}

void WndDriver::Scroll(double amount, unsigned char vertical) {
    const int d = TruncateToDevice(amount * xScale_);
    // Cut on the absolute value, with the sign put back from amount. At scale 0.5, -40 gives -20
    // device units, cut to 16, so the window moves by -32 world units.
    const int cut = std::abs(d) / 8 * 8;
    const double step = (amount < 0 ? -cut : cut) / xScale_;
    double x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
    if (vertical) {
        y0 += step;
        y1 += step;
    } else {
        x0 += step;
        x1 += step;
    }
    SetView(x0, y0, x1, y1, 0);
}

void WndDriver::Pan(double u, double w) {
    const int du = TruncateToDevice(u), dw = TruncateToDevice(w);
    // The window moves against the drag in x, so the drawing goes with the mouse. In y the two
    // axes already run opposite ways, so the sign stays: 4 units down at scale 2 raise the window
    // by 2.
    const double dx = -du / xScale_, dy = dw / yScale_;
    SetView(x0_ + dx, y0_ + dy, x1_ + dx, y1_ + dy, 0);
}

int WndDriver::SetDrawMode(int mode) {
    if (mode == 0) {
        // The mode before is left as it was, so a second 0 gives the same mode again. The fill is
        // not touched.
        drawMode_ = previousDrawMode_;
        return drawMode_;
    }
    previousDrawMode_ = drawMode_;
    drawMode_ = mode;
    if (mode == 1)
        return SetPolygonFill(false) ? 1 : 0;
    if (mode == 2)
        return SetPolygonFill(true) ? 1 : 0;
    return mode - 2;
}
