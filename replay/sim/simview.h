// The simulator view's window onto the sheet, without a window system: the mapping from sheet
// coordinates (world units, y upwards) to the view's pixels, its three copies (current, previous
// for "Zoom Last", and the one saved at the last size change), the zoom commands, the rubber band,
// scrolling and the size rule, and the text of the mouse position in the status bar.
#pragma once

#include <cstdint>
#include <string>

// The mapping (64 bytes in the original's layout): sheet origin (the sheet point at the left and
// bottom device edge), world units per pixel, the device rectangle, and the mirror and swap flags
// (0 in this program).
struct SimMapping {
    double originX = 0;
    double originY = 0;
    double unitsPerPixel = 0.1;
    std::int32_t right = 0, bottom = 0, left = 0, top = 0;
    std::int32_t mirrorX = 0, mirrorY = 0, swapAxes = 0;
    std::uint8_t reserved_52[12] = {};

    int deviceWidth() const { return right - left; }
    int deviceHeight() const { return bottom - top; }
    // Sheet to device: halves round away from zero.
    void ToDevice(double x, double y, int& h, int& v) const;
    // The same without rounding to whole pixels (the picture's lines).
    double DeviceX(double x) const { return left + (x - originX) / unitsPerPixel; }
    double DeviceY(double y) const { return bottom - (y - originY) / unitsPerPixel; }
    void ToSheet(int h, int v, double& x, double& y) const;
    // The world rectangle shown.
    double WindowWidth() const { return deviceWidth() * unitsPerPixel; }
    double WindowHeight() const { return deviceHeight() * unitsPerPixel; }
};
static_assert(sizeof(SimMapping) == 64);

// Halves away from zero: sign(t) x floor(|t| + 0.5).
int RoundPixel(double t);

class SimViewWindow {
  public:
    SimMapping current, previous, saved;
    bool fitted = false; // the last zoom was Zoom All

    // The device area: (0, 0)-(cx - 1, cy - 1).
    void SetDeviceArea(int cx, int cy);
    // Shows a world rectangle: the scale fits the larger of width and height per device size,
    // centred on the rectangle's middle.
    void SetWindow(double x0, double y0, double x1, double y1);
    // Moves the view so that a world point is in the middle, scale kept.
    void CentreOn(double x, double y);

    // Before every zoom command the current mapping becomes the previous one.
    void RememberForZoomLast() { previous = current; }
    // Zoom All over the extents; false (view unchanged) when min X is above max X.
    bool ZoomAll(double minX, double minY, double maxX, double maxY);
    // Each side moves inward (in) or outward by f/2 of the size; Zoom In only when both sizes
    // exceed 0.03, Zoom Out only while both are below 5000. False when nothing changed.
    bool ZoomIn(double f = 0.2);
    bool ZoomOut(double f = 0.2);
    // The wheel: forward zooms in by 0.2 (0.4 with Shift), backward out by 0.2 (0.6 with Shift).
    void Wheel(int delta, bool shift);
    void ZoomLast();
    // Zoom to a rubber band given by two device points: a band less than 5 pixels wide or 4 or
    // less high only centres the view on its lower-left corner.
    void ZoomToBand(int h0, int v0, int h1, int v1);
    // Pans by pixels (origin += units per pixel x pixels).
    void Pan(double dx, double dy);
    // A scroll message: bar 0 horizontal, 1 vertical; codes of ui::ScrollCode. True when the
    // thumb goes back to 0.
    bool Scroll(int bar, int code, int pos);
    // The size rule: unless `keep` (a batch run, drawing suppressed), an unfitted view follows the
    // change of the device size since the mapping was last saved; the mapping is saved again and
    // the device area set; a fitted view is to be fitted again (the result says so).
    bool Resize(int cx, int cy, bool keep);
};

// The mouse position in status pane 1: "%.3f, %.3f\"" for inch programs, "%.2f, %.2fmm" (world
// times 10) for millimetre programs.
std::string SheetPositionText(double x, double y, bool inch);
