// The drawing context every window, canvas and printout draws through, free of any window toolkit:
// device coordinates in pixels (x to the right, y downwards), pens, brushes, raster operations and
// text, as a device context offers them. A world-to-device mapping (y upwards) sits beside it.
// The recording context writes every call as a line of text, for tests and tools without a
// display; platform/ui paints the same calls on images, windows and PDF pages.
#pragma once

#include "platform/nstexport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draw {

// A colour as the system stores it: 0x00BBGGRR.
using Color = std::uint32_t;
constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr int red(Color c) {
    return static_cast<int>(c & 0xff);
}
constexpr int green(Color c) {
    return static_cast<int>((c >> 8) & 0xff);
}
constexpr int blue(Color c) {
    return static_cast<int>((c >> 16) & 0xff);
}

enum class PenStyle { Solid, Dash, Dot, DashDot, Null };

// How a drawn pixel combines with the one below: copy, XOR (drawing twice restores the picture),
// NOT XOR, or inverting the destination.
enum class Rop { Copy, Xor, NotXor, Not };

// Where textOut's point lies on the text.
enum class TextAlign {
    LeftTop,
    LeftBaseline,
    LeftBottom,
    CenterTop,
    CenterBaseline,
    RightTop,
    RightBaseline,
    RightBottom,
    Center,
    CenterBottom
};

struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double cx = 0;
    double cy = 0;
};

struct Font {
    std::string face = "MS Sans Serif";
    int height = 13; // pixels
    bool bold = false;
    bool italic = false;
};

class NST_EXPORT Context {
  public:
    virtual ~Context();

    // Drawing state. The pen draws lines and outlines (width 0 is one pixel); the brush fills
    // rectangles, ellipses and polygons (a null brush leaves them hollow).
    virtual void setPen(Color color, int width = 0, PenStyle style = PenStyle::Solid) = 0;
    virtual void setBrush(Color color) = 0;
    virtual void setNullBrush() = 0;
    virtual void setRop(Rop rop) = 0;
    virtual void setFont(const Font& font) = 0;
    virtual void setTextColor(Color color) = 0;
    // Text background: opaque fills the text's box with `color`, transparent leaves it.
    virtual void setTextBackground(bool opaque, Color color = rgb(255, 255, 255)) = 0;
    virtual void setTextAlign(TextAlign align) = 0;

    // Figures, in device pixels.
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    void line(double x1, double y1, double x2, double y2) {
        moveTo(x1, y1);
        lineTo(x2, y2);
    }
    virtual void rectangle(double left, double top, double right, double bottom) = 0;
    // Fills with a colour, whatever the brush and pen (raster operation applies).
    virtual void fillRect(double left, double top, double right, double bottom, Color color) = 0;
    virtual void ellipse(double left, double top, double right, double bottom) = 0;
    // An arc of a circle: from `startDeg` (0 at the right, counter-clockwise on the screen)
    // through `sweepDeg` (positive counter-clockwise).
    virtual void arc(double cx, double cy, double radius, double startDeg, double sweepDeg) = 0;
    virtual void polyline(const std::vector<Point>& points) = 0;
    virtual void polygon(const std::vector<Point>& points) = 0;
    virtual void setPixel(double x, double y, Color color) = 0;
    // Text as 8-bit bytes (shown as Windows-1252).
    virtual void textOut(double x, double y, std::string_view text) = 0;
    virtual Size textExtent(std::string_view text) = 0;
};

// Records every call as one line ("line 1 2 3 4"), numbers with "%g".
class NST_EXPORT Recorder : public Context {
  public:
    void setPen(Color color, int width = 0, PenStyle style = PenStyle::Solid) override;
    void setBrush(Color color) override;
    void setNullBrush() override;
    void setRop(Rop rop) override;
    void setFont(const Font& font) override;
    void setTextColor(Color color) override;
    void setTextBackground(bool opaque, Color color = rgb(255, 255, 255)) override;
    void setTextAlign(TextAlign align) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void rectangle(double left, double top, double right, double bottom) override;
    void fillRect(double left, double top, double right, double bottom, Color color) override;
    void ellipse(double left, double top, double right, double bottom) override;
    void arc(double cx, double cy, double radius, double startDeg, double sweepDeg) override;
    void polyline(const std::vector<Point>& points) override;
    void polygon(const std::vector<Point>& points) override;
    void setPixel(double x, double y, Color color) override;
    void textOut(double x, double y, std::string_view text) override;
    // Without a font engine: half the font height per character, the font height tall.
    Size textExtent(std::string_view text) override;

    const std::vector<std::string>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

  private:
    void add(std::string line) { calls_.push_back(std::move(line)); }
    std::vector<std::string> calls_;
    int fontHeight_ = Font().height;
};

// A printed page as the drawing drivers draw it, in device units with y downwards from the top of
// the printable area, passed on to a page context whose y runs upwards: every y, and the sense of
// every angle, turned over; everything else passed on as it is.
class NST_EXPORT DevicePage : public Context {
  public:
    explicit DevicePage(Context& page) : p_(page) {}
    void setPen(Color color, int width = 0, PenStyle style = PenStyle::Solid) override;
    void setBrush(Color color) override;
    void setNullBrush() override;
    void setRop(Rop rop) override;
    void setFont(const Font& font) override;
    void setTextColor(Color color) override;
    void setTextBackground(bool opaque, Color color = rgb(255, 255, 255)) override;
    void setTextAlign(TextAlign align) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void rectangle(double left, double top, double right, double bottom) override;
    void fillRect(double left, double top, double right, double bottom, Color color) override;
    void ellipse(double left, double top, double right, double bottom) override;
    void arc(double cx, double cy, double radius, double startDeg, double sweepDeg) override;
    void polyline(const std::vector<Point>& points) override;
    void polygon(const std::vector<Point>& points) override;
    void setPixel(double x, double y, Color color) override;
    void textOut(double x, double y, std::string_view text) override;
    Size textExtent(std::string_view text) override;

  private:
    Context& p_;
};

// The world-to-device mapping of a view: world units (millimetres or inches, y upwards) to device
// pixels (y downwards). One scale for both axes, so shapes keep their proportions.
class NST_EXPORT Mapping {
  public:
    // World point (worldX, worldY) lands on device point (deviceX, deviceY); `scale` pixels per
    // world unit.
    void set(double scale, double worldX, double worldY, double deviceX, double deviceY);
    // Shows the world rectangle as large as it fits into the device rectangle less `margin`
    // pixels on each side, centred. An empty world rectangle keeps scale 1.
    void fit(double worldLeft, double worldBottom, double worldRight, double worldTop,
             double deviceLeft, double deviceTop, double deviceRight, double deviceBottom,
             double margin = 0);

    Point toDevice(double x, double y) const;
    Point toWorld(double px, double py) const;
    double toDevice(double length) const { return length * scale_; }
    double toWorld(double pixels) const { return pixels / scale_; }
    double scale() const { return scale_; }

  private:
    double scale_ = 1;
    double worldX_ = 0, worldY_ = 0;
    double deviceX_ = 0, deviceY_ = 0;
};

} // namespace draw
