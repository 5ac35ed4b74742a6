// The drawing driver: the fitted world window, the mapping, the drawing objects and the element
// drawing.
#include "geometry/drawdriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Codes without a counterpart here fall back to plain copying.
draw::Rop ContextRop(int rop) {
    switch (rop) {
    case kRopXorPen:
        return draw::Rop::Xor;
    case kRopNotXorPen:
        return draw::Rop::NotXor;
    case kRopNot:
        return draw::Rop::Not;
    default:
        return draw::Rop::Copy;
    }
}

// The chain's vertices, the first repeated at the end when closed.
std::vector<Point> Vertices(const G_Polyline& chain, bool closed) {
    // Only the start vertex of each segment is taken, so an arc that was not flattened before is
    // drawn as its chord.
    std::vector<Point> points;
    points.reserve(chain.GetCount() + 1);
    for (const auto& s : chain.GetSegments())
        points.emplace_back(s->GetX(), s->GetY());
    if (closed && !points.empty())
        points.push_back(points.front());
    return points;
}

// Corner, width and height of a window; zeros when it is not valid. Null outputs are skipped.
void ReportWindow(bool valid, double x0, double y0, double x1, double y1, double* x, double* y,
                  double* width, double* height) {
    if (x)
        *x = valid ? x0 : 0;
    if (y)
        *y = valid ? y0 : 0;
    if (width)
        *width = valid ? x1 - x0 : 0;
    if (height)
        *height = valid ? y1 - y0 : 0;
}

} // namespace

// A cast of NaN or of a value beyond the int range is undefined, so NaN becomes 0 and the rest is
// clamped first. The cast drops the fraction towards 0: 2.7 gives 2 and -0.5 gives 0.
int TruncateToDevice(double v) {
    if (!(v == v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lo, hi));
}

// A static object, because the driver keeps the address of the selected pen and hands it out again
// as the previous one.
const Pen& StockBlackPen() {
    static const Pen pen{draw::PenStyle::Solid, 0, draw::rgb(0, 0, 0)};
    return pen;
}

const Brush& StockWhiteBrush() {
    static const Brush brush{draw::rgb(255, 255, 255), false};
    return brush;
}

// Tenths of a point to pixels at 96 per inch, with 720 tenths to the inch: 120 tenths give 16
// pixels.
int PointFontPixels(int tenths) {
    return static_cast<int>(std::lround(tenths * 96.0 / 720.0));
}

// The build decides the pen set: the layout editor has one pen, which SetPen replaces, while the
// other build keeps its first pen and lets SetPen replace the second.
DoubleDC::DoubleDC(DriverBuild build) : build_(build), secondBrush_(&StockWhiteBrush()) {
    if (build_ == DriverBuild::LayoutEditor) {
        pens_[0] = Pen{draw::PenStyle::Solid, 1, draw::rgb(0, 255, 0)};
    } else {
        pens_[0] = Pen{draw::PenStyle::Solid, 1, draw::rgb(255, 0, 0)};
        pens_[1] = Pen{draw::PenStyle::Solid, 1, draw::rgb(0, 255, 255)};
    }
}

DoubleDC::~DoubleDC() = default;

Pen& DoubleDC::ReplaceablePen() {
    return build_ == DriverBuild::LayoutEditor ? pens_[0] : pens_[1];
}

// Any index outside the build's own pens gives null, including index 1 in the layout editor.
const Pen* DoubleDC::GetPen(int index) const {
    const int count = build_ == DriverBuild::LayoutEditor ? 1 : 2;
    return index >= 0 && index < count ? &pens_[static_cast<std::size_t>(index)] : nullptr;
}

// Needs a context. Only the pointer is remembered, so the pen must outlive its selection; the
// pointer returned lets the caller select the former pen again.
const Pen* DoubleDC::ApplyPen(const Pen* pen) {
    const Pen* before = selectedPen_;
    dc_->setPen(pen->color, pen->width, pen->style);
    selectedPen_ = pen;
    return before;
}

// Null selects the default font. The face and the height converted to pixels are all that reaches
// the context; the size and style given to SetFont are merely stored.
const PointFont* DoubleDC::ApplyFont(const PointFont* font) {
    const PointFont* before = selectedFont_;
    draw::Font f; // the context's system font when none is given
    if (font) {
        f.face = font->face;
        f.height = PointFontPixels(font->tenths);
    }
    dc_->setFont(f);
    selectedFont_ = font;
    return before;
}

void DoubleDC::ApplyRop() {
    dc_->setRop(ContextRop(rop_));
}

// Size and style are recorded even when the font is null. The font itself is copied, so the caller
// need not keep it, and it is applied at once only if there is a context.
const PointFont* DoubleDC::SetFont(const PointFont* font, int pointSize, int style) {
    fontSize_ = pointSize;
    fontStyle_ = style;
    if (!font)
        return nullptr;
    font_ = *font;
    return dc_ ? ApplyFont(&*font_) : nullptr;
}

const Pen* DoubleDC::SetPen(const Pen& pen) {
    Pen& slot = ReplaceablePen();
    slot = pen;
    return dc_ ? ApplyPen(&slot) : nullptr;
}

// Works on a copy held by the driver, whereas SelectBrush keeps the caller's pointer. A hollow
// brush becomes the context's null brush, and its colour is not used.
const Brush* DoubleDC::SetBrush(const Brush& brush) {
    brush_ = brush;
    if (!dc_)
        return nullptr;
    const Brush* before = selectedBrush_;
    if (brush.hollow)
        dc_->setNullBrush();
    else
        dc_->setBrush(brush.color);
    selectedBrush_ = &*brush_;
    return before;
}

const Brush* DoubleDC::SelectBrush(const Brush* brush) {
    secondBrush_ = brush;
    // Without a context, or for a null brush, the result is the pointer just passed in, not the
    // one selected before.
    if (!dc_ || !brush)
        return secondBrush_;
    const Brush* before = selectedBrush_;
    if (brush->hollow)
        dc_->setNullBrush();
    else
        dc_->setBrush(brush->color);
    selectedBrush_ = brush;
    return before;
}

// The mode is only recorded; the mapping below does not depend on it. The result is 0 when there
// is no context.
int DoubleDC::SetMapMode(int mode) {
    const int before = mapMode_;
    mapMode_ = mode;
    return dc_ ? before : 0;
}

const Palette* DoubleDC::SetPalette(const Palette& palette) {
    palette_ = palette;
    if (!dc_)
        return nullptr;
    // The palette is kept as state and not sent to the context.
    const Palette* before = selectedPalette_;
    selectedPalette_ = &*palette_;
    return before;
}

// The mode is remembered even without a context, and SetDC applies it when one arrives.
int DoubleDC::SetROP2(int rop) {
    const int before = rop_;
    rop_ = rop;
    if (!dc_)
        return 0;
    ApplyRop();
    return before;
}

void DoubleDC::GetWindowArea(double* x, double* y, double* width, double* height) const {
    ReportWindow(flags_ & kWindowAreaFlag, areaX0_, areaY0_, areaX1_, areaY1_, x, y, width, height);
}

void DoubleDC::GetFittedWindow(double* x, double* y, double* width, double* height) const {
    // Nothing sets the report flag, so this reports zeros; kept for its callers.
    ReportWindow(flags_ & kFittedReportFlag, x0_, y0_, x1_, y1_, x, y, width, height);
}

// Returns the masked flag bit itself, so callers should test it against 0 instead of comparing it
// with 1.
unsigned char DoubleDC::IsValid() const {
    return flags_ & kValidFlag;
}

void DoubleDC::SetForegroundColor(const draw::Color* color) {
    if (color)
        foreground_ = *color;
}

void DoubleDC::SetBackgroundColor(const draw::Color* color) {
    if (color)
        background_ = *color;
}

void DoubleDC::ExtendExtent(double x, double y) {
    // The first point after a reset sets all four limits. Starting from the zeros left by SetDC
    // would wrongly draw the origin into the extent.
    if (!(flags_ & kExtentFlag)) {
        extentX0_ = extentX1_ = x;
        extentY0_ = extentY1_ = y;
        flags_ |= kExtentFlag;
        return;
    }
    extentX0_ = std::min(extentX0_, x);
    extentY0_ = std::min(extentY0_, y);
    extentX1_ = std::max(extentX1_, x);
    extentY1_ = std::max(extentY1_, y);
}

bool DoubleDC::GetExtent(BoundingBox& box) const {
    if (!(flags_ & kExtentFlag))
        return false;
    box = BoundingBox(extentX0_, extentY0_, extentX1_, extentY1_);
    return true;
}

// Used only by DevicePoints, so it moves polylines and polygons but not single lines, arcs or
// ellipses.
void DoubleDC::SetWorldOffset(double ox, double oy) {
    offsetX_ = ox;
    offsetY_ = oy;
}

draw::Context* DoubleDC::SetDC(draw::Context* dc, bool printing) {
    draw::Context* before = dc_;
    dc_ = dc;
    printing_ = dc && printing;
    // An area chosen through SetWindowArea survives a change of context; otherwise the area
    // follows the fitted window.
    if (!(flags_ & kWindowAreaFlag))
        ResetWindowArea();
    // Each context starts with an empty extent, and the selections are forgotten because they
    // belonged to the former context.
    flags_ &= static_cast<unsigned char>(~kExtentFlag);
    extentX0_ = extentY0_ = extentX1_ = extentY1_ = 0;
    selectedPen_ = nullptr;
    selectedBrush_ = nullptr;
    selectedFont_ = nullptr;
    selectedPalette_ = nullptr;
    if (!dc_)
        return before;
    // A context may keep what an earlier pass selected: start from the stock objects, as a fresh
    // device context does.
    ApplyPen(&StockBlackPen());
    dc_->setBrush(StockWhiteBrush().color);
    selectedBrush_ = &StockWhiteBrush();
    ApplyRop();
    // This build starts with its replaceable pen, so a pen given to SetPen before the context was
    // attached takes effect here.
    if (build_ == DriverBuild::LastHit)
        ApplyPen(&pens_[1]);
    return before;
}

void DoubleDC::SetWindow(int width, int height, double x0, double y0, double x1, double y1,
                         unsigned char margin) {
    // An empty range would make the divisions below fail, so it gets an arbitrary width. A device
    // size of 0 is raised to 1 for the same reason.
    if (x1 == x0)
        x1 = x0 + 100000;
    if (y1 == y0)
        y1 = y0 + 100000;
    const double w = x1 - x0, h = y1 - y0;
    const double dw = width == 0 ? 1 : width, dh = height == 0 ? 1 : height;
    double fittedW = w, fittedH = h;
    // The window is enlarged on one axis around its centre until it has the device's proportions.
    // A world of 100 by 100 on 200 by 100 pixels has 1 >= 0.5, so the width becomes 100 * 200 /
    // 100 = 200 and x runs from -50 to 150 for a window that began at 0.
    if (h / w >= dh / dw) {
        fittedW = h * dw / dh;
        x0 -= (fittedW - w) / 2;
        x1 += (fittedW - w) / 2;
    } else {
        fittedH = w * dh / dw;
        y0 -= (fittedH - h) / 2;
        y1 += (fittedH - h) / 2;
    }
    // The margin adds 5 percent of the fitted size on every side, so both axes grow by the same
    // factor and the proportions hold. In the example, 10 units go to the left and right and 5 to
    // the top and bottom.
    if (margin) {
        x0 -= 0.05 * fittedW;
        x1 += 0.05 * fittedW;
        y0 -= 0.05 * fittedH;
        y1 += 0.05 * fittedH;
    }
    x0_ = x0;
    y0_ = y0;
    x1_ = x1;
    y1_ = y1;

    // Both scales come out equal, apart from rounding, because the window was fitted first;
    // circles stay round.
    xScale_ = dw / (x1_ - x0_);
    yScale_ = dh / (y1_ - y0_);
    // The order matters: the upper left world corner (x0, y1) moves to the origin, then the scale
    // applies, then y is flipped because device y grows downwards. The y1 edge lands on row 0 and
    // the y0 edge on the device height.
    mapping_.SetIdentity();
    mapping_.Translate(-x0_, -y1_);
    mapping_.Scale(xScale_, yScale_, 0, 0);
    mapping_.Mirror(true, false);
    // The inverse has to be rebuilt with every change of the mapping, or the device to world
    // conversions would answer for the old window.
    inverse_ = mapping_;
    inverse_.Invert();
    // A new window discards any area set before, so SetWindowArea has to be called after this.
    ResetWindowArea();
}

// The area is stored for reporting; it changes neither the mapping nor the fitted corners.
void DoubleDC::SetWindowArea(double x0, double y0, double x1, double y1) {
    areaX0_ = x0;
    areaY0_ = y0;
    areaX1_ = x1;
    areaY1_ = y1;
    flags_ |= kWindowAreaFlag;
}

void DoubleDC::ResetWindowArea() {
    areaX0_ = x0_;
    areaY0_ = y0_;
    areaX1_ = x1_;
    areaY1_ = y1_;
    flags_ &= static_cast<unsigned char>(~kWindowAreaFlag);
}

// Stores the corners alone. The mapping, its inverse and the scales stay those of the last
// SetWindow.
void DoubleDC::SetCorners(double x0, double y0, double x1, double y1) {
    x0_ = x0;
    y0_ = y0;
    x1_ = x1;
    y1_ = y1;
}

void DoubleDC::GetCorners(double* x0, double* y0, double* x1, double* y1) const {
    if (x0)
        *x0 = x0_;
    if (y0)
        *y0 = y0_;
    if (x1)
        *x1 = x1_;
    if (y1)
        *y1 = y1_;
}

double DoubleDC::WorldToDeviceX(double x) const {
    return mapping_.Get(2, 0) + mapping_.Get(0, 0) * x + 0.5;
}

double DoubleDC::WorldToDeviceY(double y) const {
    return mapping_.Get(2, 1) + mapping_.Get(1, 1) * y + 0.5;
}

// The half pixel added on the way to the device is not subtracted here, so going there and back
// shifts a value by half a pixel.
double DoubleDC::DeviceToWorldX(double x) const {
    return inverse_.Get(2, 0) + inverse_.Get(0, 0) * x;
}

double DoubleDC::DeviceToWorldY(double y) const {
    return inverse_.Get(2, 1) + inverse_.Get(1, 1) * y;
}

DeviceRect DoubleDC::BoxToRect(const BoundingBox& box) const {
    const int xa = TruncateToDevice(WorldToDeviceX(box.GetMin().GetX()));
    const int ya = TruncateToDevice(WorldToDeviceY(box.GetMin().GetY()));
    const int xb = TruncateToDevice(WorldToDeviceX(box.GetMax().GetX()));
    const int yb = TruncateToDevice(WorldToDeviceY(box.GetMax().GetY()));
    // The flip of y makes the box's lower edge the larger device value, so the corners are sorted
    // to keep left <= right and top <= bottom.
    return DeviceRect{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// Without a context the layout editor gets its own pen back and the other build gets null. A null
// pen leaves the current selection alone.
const Pen* DoubleDC::SelectPen(const Pen* pen) {
    if (!dc_)
        return build_ == DriverBuild::LayoutEditor ? pen : nullptr;
    if (!pen)
        return nullptr;
    return ApplyPen(pen);
}

std::vector<draw::Point> DoubleDC::DevicePoints(const std::vector<Point>& points) const {
    // The offset moves the drawing by a world distance: y upwards, so up the screen.
    int dx = 0, dy = 0;
    if (build_ == DriverBuild::LastHit) {
        // The offset is truncated once to whole pixels and added to points already truncated, so a
        // shape keeps exactly the same pixels relative to each other wherever it is moved.
        dx = TruncateToDevice(LengthToDeviceX(offsetX_));
        dy = -TruncateToDevice(LengthToDeviceY(offsetY_));
    }
    std::vector<draw::Point> device;
    device.reserve(points.size());
    for (const Point& p : points)
        device.push_back(
            draw::Point{static_cast<double>(TruncateToDevice(WorldToDeviceX(p.GetX())) + dx),
                        static_cast<double>(TruncateToDevice(WorldToDeviceY(p.GetY())) + dy)});
    return device;
}

void DoubleDC::Polyline(const std::vector<Point>& points) {
    if (!dc_ || points.empty())
        return;
    const std::vector<draw::Point> device = DevicePoints(points);
    // Only the layout editor draws two points as a single line; the other build passes them on as
    // a polyline.
    if (build_ == DriverBuild::LayoutEditor && device.size() == 2)
        dc_->line(device[0].x, device[0].y, device[1].x, device[1].y);
    else
        dc_->polyline(device);
}

void DoubleDC::Polygon(const std::vector<Point>& points) {
    if (!dc_ || points.empty())
        return;
    dc_->polygon(DevicePoints(points));
}

void DoubleDC::Outline(const std::vector<Point>& points) {
    if (flags_ & kPolygonFillFlag)
        Polygon(points);
    else
        Polyline(points);
}

void DoubleDC::DrawLine(double x1, double y1, double x2, double y2) {
    if (!dc_)
        return;
    dc_->line(TruncateToDevice(WorldToDeviceX(x1)), TruncateToDevice(WorldToDeviceY(y1)),
              TruncateToDevice(WorldToDeviceX(x2)), TruncateToDevice(WorldToDeviceY(y2)));
}

void DoubleDC::DrawArc(double x1, double y1, double x2, double y2, double cx, double cy) {
    if (!dc_)
        return;
    // The radius comes from the start point alone; the end point contributes just its angle.
    const double r = std::hypot(x1 - cx, y1 - cy);
    const DeviceRect box = BoxToRect(BoundingBox(cx - r, cy - r, cx + r, cy + r));
    // The centre is taken from the truncated box, not from the world centre, so that it matches
    // the circle that is drawn. It can lie on half a pixel.
    const double dcx = (box.left + box.right) / 2.0, dcy = (box.top + box.bottom) / 2.0;
    // Angles on the screen (device y grows downwards), counter-clockwise from the start point to
    // the end point; equal points make a full circle.
    const auto angle = [&](double x, double y) {
        return std::atan2(-(TruncateToDevice(WorldToDeviceY(y)) - dcy),
                          TruncateToDevice(WorldToDeviceX(x)) - dcx) *
               180.0 / std::numbers::pi;
    };
    double start = angle(x1, y1) + 0.0; // no negative zero
    if (start < 0)
        start += 360;
    double sweep = angle(x2, y2) - start;
    // The start lies in [0, 360) but the end angle can be negative, so one turn may not be enough:
    // a start of 350 and an end of -170 give -520, then -160, then 200.
    while (sweep <= 0)
        sweep += 360;
    dc_->arc(dcx, dcy, (box.right - box.left) / 2.0, start, sweep);
}

void DoubleDC::DrawPolyline(int count, const Point* points) {
    if (count <= 0 || !points)
        return;
    Polyline(std::vector<Point>(points, points + count));
}

void DoubleDC::DrawPolygon(int count, const Point* points) {
    if (count <= 0 || !points)
        return;
    Polygon(std::vector<Point>(points, points + count));
}

void DoubleDC::DrawCircle(double cx, double cy, double r) {
    DrawEllipse(BoundingBox(cx - r, cy - r, cx + r, cy + r));
}

void DoubleDC::DrawEllipse(const BoundingBox& box) {
    if (!dc_)
        return;
    const DeviceRect r = BoxToRect(box);
    dc_->ellipse(r.left, r.top, r.right, r.bottom);
}

void DoubleDC::DrawPath(const Element& element) {
    if (element.GetType() == kBoundaryType) {
        const auto& b = static_cast<const Boundary&>(element);
        if (b.GetPolygon())
            Outline(Vertices(*b.GetPolygon(), true));
    } else if (element.GetType() == kPathType) {
        const auto& p = static_cast<const Path&>(element);
        // A path with a width is drawn as a closed outline; one of width 0 stays an open line.
        if (p.GetPolyline())
            Outline(Vertices(*p.GetPolyline(), p.GetWidth() != 0));
    }
}

void DoubleDC::DrawElementList(const ElementList* list, int layer) {
    if (!list)
        return;
    for (const auto& owned : list->GetElements()) {
        const Element& e = *owned;
        // An element that refers to a structure has no shape to draw itself. A structure reference
        // draws its structure's elements with the same layer, and other kinds are skipped. A
        // structure must not contain itself, since nothing here limits the recursion.
        if (e.GetStructure()) {
            if (e.GetType() == kStructureReferenceType)
                DrawElementList(e.GetStructure(), layer);
            continue;
        }
        // The layer filter applies in this build alone and only to shapes; the layout editor draws
        // every layer.
        if (build_ == DriverBuild::LastHit) {
            const auto* shape = dynamic_cast<const Shape*>(&e);
            if (shape && shape->GetLayer() != layer)
                continue;
        }
        switch (e.GetType()) {
        case kBoundaryType:
        case kPathType:
            DrawPath(e);
            break;
        case kCircleType: {
            const auto& c = static_cast<const Circle&>(e);
            DrawCircle(c.GetCentre()->GetX(), c.GetCentre()->GetY(), c.GetRadius());
            break;
        }
        default:
            break;
        }
    }
}
