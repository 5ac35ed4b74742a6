// The layout canvas's window-free rules.
#include "unloadlayout/app/canvasrules.h"

#include "datalib/nsformat.h"
#include "unloadlayout/core/kzpfile.h"
#include "unloadlayout/core/layoutitems.h"
#include "unloadlayout/core/runmode.h"

#include <algorithm>

// Works out where an item may lie for the arm, how far a scroll or arrow key moves things, and
// what the status panes say. The functions keep no state: results come from the arguments, except
// that this overload takes the parameters, unit and forced last hit from the current run state and
// forwards them to the full test.
bool IsOutsideArmLimits(double sx, double sy, const Layout& layout) {
    const LayoutRunMode& run = CurrentLayoutRunMode();
    return IsOutsideArmLimits(sx, sy, layout, run.kzp, run.metric, run.forcedLastHit);
}

bool IsOutsideArmLimits(double sx, double sy, const Layout& layout, const KzpRecord& kzp,
                        bool metric, bool forcedLastHit) {
    // The box is shifted here and the item itself stays put, so a move can be tested before it is
    // made. One broken limit is enough for true, and the comparisons are strict: a value exactly
    // on a limit passes.
    const BoundingBox& box = layout.GetBox();
    const double x0 = box.GetMin().GetX() + sx;
    const double y0 = box.GetMin().GetY() + sy;
    const double x1 = box.GetMax().GetX() + sx;
    const KzInfo& k = layout.comment;
    // Metric lengths are centimetres here, so the tolerance is 1 mm, or 0.04 inch.
    const double tol = metric ? 0.1 : 0.04;
    // The arm needs room below a part whose last hit is a punch (tool 199 or lower).
    const double a = k.lastHitTool <= 199 ? (metric ? 4.0 : 40.0 / 25.4) : 0.0;
    const double m = forcedLastHit ? 1.0 : 0.0;
    // A negative armO raises the lower y limit by its size, a positive one leaves it alone. In
    // metric with tool 150 and armO -2, y0 must be at least 0.1 + 2 + 4 = 6.1.
    return x0 < tol || x0 + k.offsetX + k.armY > kzp.Xhome - kzp.Xstack - tol ||
           x1 > kzp.XStackingTable - tol || y0 + k.offsetY + k.armO > kzp.YB_Home - tol ||
           y0 + k.offsetY + k.armO - k.armX < kzp.Ymin + tol + a ||
           y0 < tol + std::max(0.0, -k.armO) + a ||
           y0 + k.offsetY + m * k.armO < kzp.MinArmOpening + kzp.Ymin + tol;
}

double ScrollShift(bool vertical, int code, int pos, const BoundingBox& window,
                   const BoundingBox& extent, double scale) {
    const double x0 = window.GetMin().GetX(), x1 = window.GetMax().GetX();
    const double y0 = window.GetMin().GetY(), y1 = window.GetMax().GetY();
    const double h = y1 - y0, w = x1 - x0;
    switch (code) {
    case kSbLineUp:
        return vertical ? 0.05 * h : -0.05 * w;
    case kSbLineDown:
        return vertical ? -0.05 * h : 0.05 * w;
    case kSbPageUp:
        return vertical ? h : -w;
    case kSbPageDown:
        return vertical ? -h : w;
    case kSbThumbPosition:
    case kSbThumbTrack: {
        // Vertical positions count from the top of the extent. With scale 100, pos 25 and an
        // extent of 0 to 40, the window's top belongs at 30; if it is at 35, the shift is -5. A
        // zero scale counts as position 0.
        const double p = scale != 0 ? pos / scale : 0;
        if (vertical) {
            const double ey0 = extent.GetMin().GetY(), ey1 = extent.GetMax().GetY();
            return (ey1 - p * (ey1 - ey0)) - y1;
        }
        const double ex0 = extent.GetMin().GetX(), ex1 = extent.GetMax().GetX();
        return (ex0 + p * (ex1 - ex0)) - x0;
    }
    default:
        return 0;
    }
}

bool NudgeStep(int direction, bool shift, double& sx, double& sy) {
    // Cleared first, so an unknown direction returns false with no movement left in the outputs.
    sx = sy = 0;
    switch (direction) {
    case 1:
        sx = -0.1;
        break;
    case 2:
        sy = 0.1;
        break;
    case 3:
        sx = 0.1;
        break;
    case 4:
        sy = -0.1;
        break;
    default:
        return false;
    }
    if (shift) {
        sx *= 5;
        sy *= 5;
    }
    return true;
}

CoordinateTexts FormatCoordinates(const Point& cursor, const Point& part, bool metric, int mode) {
    CoordinateTexts t;
    if (metric) {
        t.cursor = NsFormat("Cur: %.2f, %.2fmm", cursor.GetX() * 10, cursor.GetY() * 10);
        t.part = NsFormat("Part: %.2f, %.2fmm", part.GetX() * 10, part.GetY() * 10);
    } else {
        t.cursor = NsFormat("Cur: %.4f, %.4f in.", cursor.GetX(), cursor.GetY());
        t.part = NsFormat("Part: %.4f, %.4f in.", part.GetX(), part.GetY());
    }
    // Both axes must be out of range: a part at (-998, 5) still shows its numbers.
    if ((part.GetX() <= -998 && part.GetY() <= -998) ||
        (part.GetX() >= 9998 && part.GetY() >= 9998))
        t.part = "Part Location";
    // Comes last so that it also clears the placeholder text.
    if (mode != kModeKz)
        t.part.clear();
    return t;
}
