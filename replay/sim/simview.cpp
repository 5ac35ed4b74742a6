// The view's mapping and zoom rules.
#include "replay/sim/simview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Converts between sheet coordinates and device pixels, and turns zoom, pan, scroll and size
// changes into a new origin and scale in current. The zoom steps, Zoom All and a large enough band
// work out a world rectangle and hand it to SetWindow, which picks the scale and then has CentreOn
// set the origin. The device area must be set first, because both use its size. Zoom All sets
// fitted, the other view changes clear it, and Resize reads it.
int RoundPixel(double t) {
    const double r = std::floor(std::fabs(t) + 0.5);
    return static_cast<int>(t < 0 ? -r : r);
}

void SimMapping::ToDevice(double x, double y, int& h, int& v) const {
    h = left + RoundPixel((x - originX) / unitsPerPixel);
    // Rounding comes before the subtraction: with bottom 99 and an offset of 2.5 pixels v is 96,
    // while rounding 96.5 would give 97.
    v = bottom - RoundPixel((y - originY) / unitsPerPixel);
}

void SimMapping::ToSheet(int h, int v, double& x, double& y) const {
    x = originX + (h - left) * unitsPerPixel;
    y = originY + (bottom - v) * unitsPerPixel;
}

void SimViewWindow::SetDeviceArea(int cx, int cy) {
    current.left = 0;
    current.top = 0;
    // right is the index of the last pixel, so 500 pixels give a device width of 499; the floor of
    // 1 keeps the width above zero in a collapsed window.
    current.right = std::max(1, cx - 1);
    current.bottom = std::max(1, cy - 1);
}

void SimViewWindow::SetWindow(double x0, double y0, double x1, double y1) {
    const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
    const double dw = std::max(1, current.deviceWidth()), dh = std::max(1, current.deviceHeight());
    // The larger ratio keeps the whole rectangle in view: 100 x 20 on 500 x 400 gives max(0.2,
    // 0.05) = 0.2, so 100 x 80 is shown.
    double upp = std::max(w / dw, h / dh);
    // True for NaN as well as zero; a zero scale would make ToDevice divide by zero.
    if (!(upp > 0))
        upp = current.unitsPerPixel > 0 ? current.unitsPerPixel : 0.1;
    current.unitsPerPixel = upp;
    CentreOn((x0 + x1) / 2, (y0 + y1) / 2);
}

void SimViewWindow::CentreOn(double x, double y) {
    current.originX = x - current.deviceWidth() * current.unitsPerPixel / 2;
    current.originY = y - current.deviceHeight() * current.unitsPerPixel / 2;
}

bool SimViewWindow::ZoomAll(double minX, double minY, double maxX, double maxY) {
    const double dx = (maxX - minX) * 0.06, dy = (maxY - minY) * 0.06;
    minX -= dx;
    maxX += dx;
    minY -= dy;
    maxY += dy;
    // A flat extent got no margin above, so it is given 10 units, all on the upper side.
    if (maxX - minX == 0)
        maxX += 10;
    if (maxY - minY == 0)
        maxY += 10;
    if (minX > maxX)
        return false;
    SetWindow(minX, minY, maxX, maxY);
    fitted = true;
    return true;
}

bool SimViewWindow::ZoomIn(double f) {
    const double w = current.WindowWidth(), h = current.WindowHeight();
    if (!(w > 0.03 && h > 0.03))
        return false;
    const double cx = current.originX + w / 2, cy = current.originY + h / 2;
    const double nw = w * (1 - f), nh = h * (1 - f);
    SetWindow(cx - nw / 2, cy - nh / 2, cx + nw / 2, cy + nh / 2);
    fitted = false;
    return true;
}

bool SimViewWindow::ZoomOut(double f) {
    const double w = current.WindowWidth(), h = current.WindowHeight();
    // Tested before the step, so one step may pass the limit: 4900 with f = 0.2 becomes 5880.
    if (w >= 5000 || h >= 5000)
        return false;
    const double cx = current.originX + w / 2, cy = current.originY + h / 2;
    const double nw = w * (1 + f), nh = h * (1 + f);
    SetWindow(cx - nw / 2, cy - nh / 2, cx + nw / 2, cy + nh / 2);
    fitted = false;
    return true;
}

void SimViewWindow::Wheel(int delta, bool shift) {
    RememberForZoomLast();
    if (delta > 0)
        ZoomIn(shift ? 0.4 : 0.2);
    else if (delta < 0)
        ZoomOut(shift ? 0.6 : 0.2);
}

void SimViewWindow::ZoomLast() {
    std::swap(current, previous);
    fitted = false;
}

void SimViewWindow::ZoomToBand(int h0, int v0, int h1, int v1) {
    const int left = std::min(h0, h1), right = std::max(h0, h1);
    const int top = std::min(v0, v1), bottom = std::max(v0, v1);
    double x0, y0, x1, y1;
    // Device rows count downwards, so the band's bottom row gives the smaller y.
    current.ToSheet(left, bottom, x0, y0);
    current.ToSheet(right, top, x1, y1);
    if (right - left < 5 || bottom - top <= 4) {
        CentreOn(x0, y0);
        fitted = false;
        return;
    }
    if (x1 - x0 > 0.03 && y1 - y0 > 0.03) {
        SetWindow(x0, y0, x1, y1);
        fitted = false;
    }
}

void SimViewWindow::Pan(double dx, double dy) {
    current.originX += current.unitsPerPixel * dx;
    current.originY += current.unitsPerPixel * dy;
    fitted = false;
}

bool SimViewWindow::Scroll(int bar, int code, int pos) {
    // Codes as the scroll bar sends them: line up/down, page up/down, thumb position, track.
    const bool horizontal = bar == 0;
    double pixels = 0;
    bool back = false;
    switch (code) {
    case 0:
        // The vertical signs are opposite because y grows upwards: line up has to raise originY.
        pixels = horizontal ? -10 : 10;
        break;
    case 1:
        pixels = horizontal ? 10 : -10;
        break;
    case 2:
        pixels = horizontal ? -100 : 100;
        break;
    case 3:
        pixels = horizontal ? 100 : -100;
        break;
    case 4:
        pixels = horizontal ? pos : -pos;
        back = true;
        break;
    default:
        return false; // thumb tracking does nothing
    }
    if (horizontal)
        Pan(pixels, 0);
    else
        Pan(0, pixels);
    return back;
}

bool SimViewWindow::Resize(int cx, int cy, bool keep) {
    if (!keep && !fitted && saved.deviceWidth() > 0 && saved.deviceHeight() > 0) {
        // The world shown before keeps its middle and as much of itself as the new size holds
        // at the old scale grown or shrunk with the window.
        const double w = current.WindowWidth(), h = current.WindowHeight();
        // Taken before SetDeviceArea, since the window size follows the device area. With origin
        // 0, scale 1 and a width going from 100 to 200, the middle 50 stays and the origin becomes
        // -50.
        const double midX = current.originX + w / 2, midY = current.originY + h / 2;
        const double upp = current.unitsPerPixel;
        SetDeviceArea(cx, cy);
        current.unitsPerPixel = upp;
        CentreOn(midX, midY);
    } else {
        SetDeviceArea(cx, cy);
    }
    saved = current;
    // True asks the caller to run ZoomAll again, as the extents are not kept here.
    return fitted;
}

std::string SheetPositionText(double x, double y, bool inch) {
    char text[96];
    if (inch)
        std::snprintf(text, sizeof text, "%.3f, %.3f\"", x, y);
    else
        std::snprintf(text, sizeof text, "%.2f, %.2fmm", x * 10, y * 10);
    return text;
}
