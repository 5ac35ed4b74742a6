// The recording drawing context and the world-to-device mapping.
#include "platform/draw/draw.h"

#include <algorithm>
#include <cstdio>

namespace draw {
namespace {

// Three independent pieces of drawing support. Recorder formats each drawing call as one text line
// with the helpers here and keeps no drawing state except the font height, which setFont stores
// for textExtent. DevicePage forwards each call to another context, negating y coordinates and
// angles on the way. Mapping converts points between world and device: fit works out a scale and
// two centres and hands them to set, and toDevice and toWorld then use those stored values.
std::string num(double v) {
    char buffer[40];
    // Six significant digits at most, without trailing zeros: 3.5 gives "3.5", 4.0 gives "4", and
    // 1234567 gives "1.23457e+06". Recorded numbers are therefore rounded.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string color(Color c) {
    char buffer[16];
    // Written red first, although red is the lowest byte of the value: 0x00563412 becomes
    // "#123456". Each part is masked to one byte, so two digits are enough.
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", red(c), green(c), blue(c));
    return buffer;
}

const char* name(PenStyle s) {
    switch (s) {
    case PenStyle::Solid:
        return "solid";
    case PenStyle::Dash:
        return "dash";
    case PenStyle::Dot:
        return "dot";
    case PenStyle::DashDot:
        return "dashdot";
    case PenStyle::Null:
        return "null";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new style lacks a name.
    return "?";
}

const char* name(Rop r) {
    switch (r) {
    case Rop::Copy:
        return "copy";
    case Rop::Xor:
        return "xor";
    case Rop::NotXor:
        return "notxor";
    case Rop::Not:
        return "not";
    }
    return "?";
}

const char* name(TextAlign a) {
    switch (a) {
    case TextAlign::LeftTop:
        return "left-top";
    case TextAlign::LeftBaseline:
        return "left-baseline";
    case TextAlign::LeftBottom:
        return "left-bottom";
    case TextAlign::CenterTop:
        return "center-top";
    case TextAlign::CenterBaseline:
        return "center-baseline";
    case TextAlign::RightTop:
        return "right-top";
    case TextAlign::RightBaseline:
        return "right-baseline";
    case TextAlign::RightBottom:
        return "right-bottom";
    case TextAlign::Center:
        return "center";
    case TextAlign::CenterBottom:
        return "center-bottom";
    }
    return "?";
}

std::string points(const char* what, const std::vector<Point>& pts) {
    std::string line = what;
    for (const Point& p : pts)
        line += " " + num(p.x) + " " + num(p.y);
    return line;
}

} // namespace

Context::~Context() = default;

void Recorder::setPen(Color c, int width, PenStyle style) {
    add("pen " + color(c) + " " + std::to_string(width) + " " + name(style));
}
void Recorder::setBrush(Color c) {
    add("brush " + color(c));
}
void Recorder::setNullBrush() {
    add("brush null");
}
void Recorder::setRop(Rop rop) {
    add(std::string("rop ") + name(rop));
}
void Recorder::setFont(const Font& font) {
    // Kept because textExtent measures with it; face, bold and italic have no effect on the
    // measured size.
    fontHeight_ = font.height;
    add("font " + font.face + " " + std::to_string(font.height) + (font.bold ? " bold" : "") +
        (font.italic ? " italic" : ""));
}
void Recorder::setTextColor(Color c) {
    add("textcolor " + color(c));
}
void Recorder::setTextBackground(bool opaque, Color c) {
    // The colour is left out of the line when the background is transparent, so tests cannot see
    // which one was passed.
    add(opaque ? "textbackground " + color(c) : std::string("textbackground transparent"));
}
void Recorder::setTextAlign(TextAlign align) {
    add(std::string("textalign ") + name(align));
}
void Recorder::moveTo(double x, double y) {
    add("move " + num(x) + " " + num(y));
}
void Recorder::lineTo(double x, double y) {
    add("line " + num(x) + " " + num(y));
}
void Recorder::rectangle(double l, double t, double r, double b) {
    add("rectangle " + num(l) + " " + num(t) + " " + num(r) + " " + num(b));
}
void Recorder::fillRect(double l, double t, double r, double b, Color c) {
    add("fill " + num(l) + " " + num(t) + " " + num(r) + " " + num(b) + " " + color(c));
}
void Recorder::ellipse(double l, double t, double r, double b) {
    add("ellipse " + num(l) + " " + num(t) + " " + num(r) + " " + num(b));
}
void Recorder::arc(double cx, double cy, double radius, double start, double sweep) {
    add("arc " + num(cx) + " " + num(cy) + " " + num(radius) + " " + num(start) + " " + num(sweep));
}
void Recorder::polyline(const std::vector<Point>& pts) {
    add(points("polyline", pts));
}
void Recorder::polygon(const std::vector<Point>& pts) {
    add(points("polygon", pts));
}
void Recorder::setPixel(double x, double y, Color c) {
    add("pixel " + num(x) + " " + num(y) + " " + color(c));
}
void Recorder::textOut(double x, double y, std::string_view text) {
    // The text comes last and unquoted, so spaces in it cannot be mistaken for further fields.
    add("text " + num(x) + " " + num(y) + " " + std::string(text));
}
Size Recorder::textExtent(std::string_view text) {
    // Counts bytes: "abcd" at height 20 is 4 * 20 / 2 = 40 wide and 20 tall. The cast to double
    // comes first, so an odd height such as 13 gives 6.5 per byte.
    return Size{static_cast<double>(text.size()) * fontHeight_ / 2.0,
                static_cast<double>(fontHeight_)};
}

void DevicePage::setPen(Color color, int width, PenStyle style) {
    p_.setPen(color, width, style);
}
void DevicePage::setBrush(Color color) {
    p_.setBrush(color);
}
void DevicePage::setNullBrush() {
    p_.setNullBrush();
}
void DevicePage::setRop(Rop rop) {
    p_.setRop(rop);
}
void DevicePage::setFont(const Font& font) {
    p_.setFont(font);
}
void DevicePage::setTextColor(Color color) {
    p_.setTextColor(color);
}
void DevicePage::setTextBackground(bool opaque, Color color) {
    p_.setTextBackground(opaque, color);
}
void DevicePage::setTextAlign(TextAlign align) {
    p_.setTextAlign(align);
}
void DevicePage::moveTo(double x, double y) {
    p_.moveTo(x, -y);
}
void DevicePage::lineTo(double x, double y) {
    p_.lineTo(x, -y);
}
void DevicePage::rectangle(double left, double top, double right, double bottom) {
    // Top and bottom keep their places and only change sign: 20 and 40 become -20 and -40. On a
    // page with y upwards, -20 is still the upper edge.
    p_.rectangle(left, -top, right, -bottom);
}
void DevicePage::fillRect(double left, double top, double right, double bottom, Color color) {
    p_.fillRect(left, -top, right, -bottom, color);
}
void DevicePage::ellipse(double left, double top, double right, double bottom) {
    p_.ellipse(left, -top, right, -bottom);
}
void DevicePage::arc(double cx, double cy, double radius, double startDeg, double sweepDeg) {
    // Turning y over mirrors the circle, so start and sweep both change sign: 30 through 90
    // becomes -30 through -90. The radius is a length and stays.
    p_.arc(cx, -cy, radius, -startDeg, -sweepDeg);
}

namespace {
// Takes its own copy, so the caller's points stay unchanged. A y of 0 turns into negative zero,
// which Recorder writes as "-0".
std::vector<Point> turnedOver(std::vector<Point> points) {
    for (Point& p : points)
        p.y = -p.y;
    return points;
}
} // namespace

void DevicePage::polyline(const std::vector<Point>& points) {
    p_.polyline(turnedOver(points));
}
void DevicePage::polygon(const std::vector<Point>& points) {
    p_.polygon(turnedOver(points));
}
void DevicePage::setPixel(double x, double y, Color color) {
    p_.setPixel(x, -y, color);
}
void DevicePage::textOut(double x, double y, std::string_view text) {
    p_.textOut(x, -y, text);
}
Size DevicePage::textExtent(std::string_view text) {
    // A size is a length, not a position, so its height is not negated.
    return p_.textExtent(text);
}

void Mapping::set(double scale, double worldX, double worldY, double deviceX, double deviceY) {
    // Zero, negative and NaN scales all fail the comparison and become 1; toWorld divides by this
    // value and must not meet zero.
    scale_ = scale > 0 ? scale : 1;
    worldX_ = worldX;
    worldY_ = worldY;
    deviceX_ = deviceX;
    deviceY_ = deviceY;
}

void Mapping::fit(double wl, double wb, double wr, double wt, double dl, double dt, double dr,
                  double db, double margin) {
    // World y grows upwards and device y downwards, hence top minus bottom here but bottom minus
    // top below. A reversed rectangle gives a negative extent and counts as empty.
    double ww = wr - wl, wh = wt - wb;
    double dw = (dr - dl) - 2 * margin, dh = (db - dt) - 2 * margin;
    double scale = 1;
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
        scale = std::min(dw / ww, dh / wh);
    else if (ww > 0 && dw > 0)
        scale = dw / ww;
    else if (wh > 0 && dh > 0)
        scale = dh / wh;
    // The centre of the world rectangle lands on the centre of the device rectangle.
    set(scale, (wl + wr) / 2, (wb + wt) / 2, (dl + dr) / 2, (dt + db) / 2);
}

Point Mapping::toDevice(double x, double y) const {
    // With scale 2 and world (10, 20) on device (100, 200), the point (11, 21) lands on (102,
    // 198). The minus sign turns y over.
    return Point{deviceX_ + (x - worldX_) * scale_, deviceY_ - (y - worldY_) * scale_};
}

Point Mapping::toWorld(double px, double py) const {
    // Exact inverse of toDevice apart from rounding; y is subtracted here too, because the flip
    // undoes itself.
    return Point{worldX_ + (px - deviceX_) / scale_, worldY_ - (py - deviceY_) / scale_};
}

} // namespace draw
