// The rules of the layout canvas that need no window: the part-removal arm's placement limits, the
// world shift of a scroll action, the step of a nudge and the texts of the status panes.
#pragma once

#include "geometry/primitives.h"

#include <string>

class Layout;
struct KzpRecord;

// Whether the item, moved by (sx, sy), breaks a placement limit of the part-removal arm on the
// stacking table (the parameters of the part-removal file, in the editor's unit; the item's own
// last-hit and arm values). The run state gives the unit and the forced last hit.
bool IsOutsideArmLimits(double sx, double sy, const Layout& layout);
// The same on given parameters (tests, and callers that hold their own copy).
bool IsOutsideArmLimits(double sx, double sy, const Layout& layout, const KzpRecord& kzp,
                        bool metric, bool forcedLastHit);

// Scroll-bar codes as the canvas's scroll bars report them (the platform's SB_ codes).
enum CanvasScrollCode : int {
    kSbLineUp = 0,
    kSbLineDown = 1,
    kSbPageUp = 2,
    kSbPageDown = 3,
    kSbThumbPosition = 4,
    kSbThumbTrack = 5,
};

// The world shift of a scroll action on the window (x0, y0)-(x1, y1) of a drawing whose extent is
// (e0, e1) per axis and whose bars count `scale` units for the whole extent; 0 for other codes.
// Line and page codes of the horizontal bar move left for "up" and right for "down".
double ScrollShift(bool vertical, int code, int pos, const BoundingBox& window,
                   const BoundingBox& extent, double scale);

// The nudge of an arrow key: direction 1 left, 2 up, 3 right, 4 down; 0.1 world units, five times
// that with Shift held. False for other directions.
bool NudgeStep(int direction, bool shift, double& sx, double& sy);

// The texts of the status panes: the cursor and the part location in the editor's unit (inch, or
// millimetres from centimetres), "Part Location" for a part location of -998 or less or 9998 or
// more on both axes, and no part text outside mode 0.
struct CoordinateTexts {
    std::string cursor;
    std::string part;
};
CoordinateTexts FormatCoordinates(const Point& cursor, const Point& part, bool metric, int mode);
