// The statements that replay stored macros: G73 mirrored, G98 and G75/G76 over a multi-part
// layout (row by row or column by column, in serpentine order), G77 rotated about a centre, and
// the punched patterns of holes with W, which replay a list at every hole. On
// machine kind 6 G73, G75 and G76 write a macro reference line instead and the later stages
// expand it. Replayed lines run through the block frame like the program's own.
#include "prestage/unfold/unfoldsteps.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

int integerWord(char letter, int otherwise) {
    const UnfoldWord* w = UnfoldPresent(letter);
    return w ? UnfoldIntegerValue(*w) : otherwise;
}

// The macro number of a G73 (layoutCall false) or a G75/G76 (true): the slot, or 0 after a
// numbered error. An empty macro or group is 199 for G73 and 192 for the layout calls; the depth
// check comes before the number range for G73 and after it for the layout calls.
int macroNumber(bool layoutCall) {
    UnfoldState& s = Unfold();
    const int n = integerWord('W', 0);
    if (n == 0 || (s.setup.kind == 6 && (n < 0 || n >= kUnfoldMacroSlots))) {
        UnfoldNumberedError(186);
        return 0;
    }
    const int slot = UnfoldMacroSlot(n);
    const bool tooDeep = s.callDepth >= kUnfoldCallDepth;
    if (!layoutCall && tooDeep) {
        UnfoldNumberedError(122);
        return 0;
    }
    bool empty;
    if (slot >= 1 && slot <= 89) {
        empty = s.macro[slot].empty();
    } else if (slot >= 90 && slot <= 99) {
        empty = s.groupCount[slot - 90] == 0;
    } else {
        UnfoldNumberedError(186);
        return 0;
    }
    if (empty) {
        UnfoldNumberedError(layoutCall ? 192 : 199);
        return 0;
    }
    if (layoutCall && tooDeep) {
        UnfoldNumberedError(122);
        return 0;
    }
    return slot;
}

// Machine kind 6: one macro reference line per macro of the number, in place of the replay.
void referenceLines(int slot) {
    UnfoldState& s = Unfold();
    const std::int16_t kind = s.record.kind;
    for (int member : UnfoldMacroMembers(slot)) {
        if (s.status != 0)
            break;
        for (std::int32_t& p : s.record.p)
            p = 0;
        s.record.kind = kind;
        s.record.p[1] = member;
        s.pendingX = s.originX;
        s.pendingY = s.originY;
        UnfoldEmit();
    }
}

void toOrigin() {
    UnfoldState& s = Unfold();
    s.currentX = s.originX;
    s.currentY = s.originY;
    s.headOffX = s.headOffY = 0.0;
}

void layoutOrigin() {
    UnfoldState& s = Unfold();
    s.originX = s.offsetX + s.layoutX;
    s.originY = s.offsetY + s.layoutY;
}

} // namespace

void UnfoldMirroredCall() {
    UnfoldState& s = Unfold();
    if (s.mirror || s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    UnfoldReadLength('X', s.mirrorWidth);
    UnfoldReadLength('Y', s.mirrorHeight);
    s.mirrorType = integerWord('Q', s.mirrorType);
    const int slot = macroNumber(false);
    if (slot == 0)
        return;
    if (s.setup.kind == 6) {
        referenceLines(slot);
    } else {
        UnfoldEnterCall();
        s.mirror = true;
        toOrigin();
        // The local origin comes back after the replay: a G93 among its lines ends with it.
        const double originX = s.originX, originY = s.originY;
        const double offsetX = s.offsetX, offsetY = s.offsetY;
        for (int member : UnfoldMacroMembers(slot))
            UnfoldReplayMacroLines(member);
        --s.callDepth;
        s.mirror = false;
        s.originX = originX;
        s.originY = originY;
        s.offsetX = offsetX;
        s.offsetY = offsetY;
    }
    toOrigin();
}

void UnfoldLayout() {
    UnfoldState& s = Unfold();
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    if (s.layoutRunning) {
        UnfoldNumberedError(196);
        return;
    }
    s.layoutGiven = true;
    const bool x = UnfoldReadLength('X', s.layoutFirstX);
    const bool y = UnfoldReadLength('Y', s.layoutFirstY);
    s.layoutOffsetGiven = s.layoutOffsetGiven || x || y;
    UnfoldReadLength('I', s.layoutPitchX);
    UnfoldReadLength('J', s.layoutPitchY);
    s.layoutCountX = integerWord('P', s.layoutCountX);
    s.layoutCountY = integerWord('K', s.layoutCountY);
    // Kind 5 keeps its parts at the layout origin: the layout line tells the rest.
    if (s.setup.kind != 5) {
        s.layoutX = s.layoutFirstX;
        s.layoutY = s.layoutFirstY;
    }
    s.pendingX = s.layoutX;
    s.pendingY = s.layoutY;
    UnfoldRecord& r = s.record;
    r.p[1] = UnfoldCoordinate(s.layoutPitchX);
    r.p[3] = UnfoldCoordinate(s.layoutPitchY);
    r.p[2] = UnfoldHalves(s.layoutCountX + 1, 0);
    r.p[4] = UnfoldHalves(s.layoutCountY + 1, 0);
    if (s.setup.kind == 5)
        UnfoldEmit();
    layoutOrigin();
    toOrigin();
    s.layoutBaseX = s.originX;
    s.layoutBaseY = s.originY;
}

void UnfoldLayoutCall() {
    UnfoldState& s = Unfold();
    const bool rows = s.record.kind == 75; // G75 walks rows along X, G76 columns along Y
    const int kind = s.setup.kind;
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    // The controller reads the head's byte as its multiple-part kind: without one (0, or no
    // digit at all) it refuses the layout, whatever kind the converter takes the machine for.
    if (kind == 0 || s.setup.layoutKind == 0) {
        UnfoldNumberedError(193);
        return;
    }
    if (s.defining != 0 || s.groupRecording != 0) {
        UnfoldNumberedError(194);
        return;
    }
    if (kind != 1 && (rows ? s.layoutCountX : s.layoutCountY) == 0) {
        UnfoldNumberedError(196);
        return;
    }
    s.startCorner = integerWord('Q', s.startCorner);
    const int slot = macroNumber(true);
    if (slot == 0)
        return;
    const int corner = s.startCorner;
    // A single row cannot start at a far row, nor a single column at a far column; a corner
    // outside 1-4 names no corner at all (the kinds that walk from corner 1 ignore it).
    const bool farRow = rows ? (s.layoutCountY == 0 && (corner == 3 || corner == 4))
                             : (s.layoutCountX == 0 && (corner == 2 || corner == 4));
    const bool usesCorner = kind != 1 && kind != 2 && kind != 5;
    if ((kind != 1 && farRow) || (usesCorner && (corner < 1 || corner > 4))) {
        UnfoldNumberedError(197);
        return;
    }
    if (kind == 6) {
        referenceLines(slot);
        return;
    }

    UnfoldEnterCall();
    s.layoutRunning = true;
    const double savedX = s.layoutX, savedY = s.layoutY;
    int inner = rows ? s.layoutCountX : s.layoutCountY;
    int outer = rows ? s.layoutCountY : s.layoutCountX;
    const double farX = s.layoutX + s.layoutPitchX * s.layoutCountX;
    const double farY = s.layoutY + s.layoutPitchY * s.layoutCountY;
    double stepX = s.layoutPitchX, stepY = s.layoutPitchY;
    switch (usesCorner ? corner : 1) {
    case 2:
        stepX = -stepX;
        s.layoutX = farX;
        break;
    case 3:
        stepY = -stepY;
        s.layoutY = farY;
        break;
    case 4:
        stepX = -stepX;
        stepY = -stepY;
        s.layoutX = farX;
        s.layoutY = farY;
        break;
    default:
        break;
    }
    const double innerX = rows ? stepX : 0.0, innerY = rows ? 0.0 : stepY;
    const double outerX = rows ? 0.0 : stepX, outerY = rows ? stepY : 0.0;
    int start = 0;
    if (kind == 1 || kind == 5) {
        inner = outer = 0; // one part: the later stages repeat it
    } else if (kind == 2) {
        // The part at the start corner is not replayed.
        s.layoutX += innerX;
        s.layoutY += innerY;
        start = 1;
    }
    const double fromX = s.layoutX, fromY = s.layoutY;
    for (int member : UnfoldMacroMembers(slot)) {
        s.layoutX = fromX;
        s.layoutY = fromY;
        double dx = innerX, dy = innerY;
        int first = start;
        for (int o = 0; o <= outer && s.status == 0; ++o) {
            for (int i = first; i <= inner && s.status == 0; ++i) {
                layoutOrigin();
                toOrigin();
                s.rotationCentreFollowsX = s.rotationCentreFollowsY = true;
                UnfoldReplayMacroLines(member);
                if (i < inner) {
                    s.layoutX += dx;
                    s.layoutY += dy;
                }
            }
            // Serpentine: the next row (column) runs back.
            dx = -dx;
            dy = -dy;
            first = 0;
            if (o < outer) {
                s.layoutX += outerX;
                s.layoutY += outerY;
            }
        }
    }
    --s.callDepth;
    s.layoutX = savedX;
    s.layoutY = savedY;
    // The controller's origin after the walk is the one it kept aside for it (a G92 since the
    // layout leaves that one); kind 1 walks nothing and keeps its origin.
    if (kind != 1) {
        s.offsetX = s.layoutBaseX - s.layoutX;
        s.offsetY = s.layoutBaseY - s.layoutY;
    }
    layoutOrigin();
    s.layoutRunning = false;
}

void UnfoldRotatedCall() {
    UnfoldState& s = Unfold();
    if (s.mirror || s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    const int n = integerWord('W', 0);
    if (n < 1 || n > 89) {
        UnfoldNumberedError(186);
        return;
    }
    const int slot = UnfoldMacroSlot(n);
    if (s.callDepth >= kUnfoldCallDepth) {
        UnfoldNumberedError(122);
        return;
    }
    if (slot < 1 || slot > 89 || s.macro[slot].empty()) {
        UnfoldNumberedError(199);
        return;
    }
    // X and Y place the centre from the origin (in G91 from the centre before) and hold it
    // there until a G93 lets it follow the origin again, as the controller keeps it.
    if (const UnfoldWord* x = UnfoldPresent('X')) {
        const double v = UnfoldLengthValue(*x);
        s.rotationCentreX =
            v + (s.words.xIncremental && s.rotationCentreSet ? s.rotationCentreX : s.originX);
        s.rotationCentreFollowsX = false;
    }
    if (const UnfoldWord* y = UnfoldPresent('Y')) {
        const double v = UnfoldLengthValue(*y);
        s.rotationCentreY =
            v + (s.words.yIncremental && s.rotationCentreSet ? s.rotationCentreY : s.originY);
        s.rotationCentreFollowsY = false;
    }
    s.rotationCentreSet = true;
    UnfoldReadAngle('J', s.rotationAngle);
    s.rotationOriginX = s.originX;
    s.rotationOriginY = s.originY;
    if (s.rotationCentreFollowsX)
        s.rotationCentreX = s.originX;
    if (s.rotationCentreFollowsY)
        s.rotationCentreY = s.originY;
    UnfoldEnterCall();
    s.rotation = true;
    UnfoldReplayMacroLines(slot);
    --s.callDepth;
    toOrigin();
    s.rotation = false;
}

// The controller turns only the point of each record a rotated replay makes: a line's start but
// not its end, neither an arc's end nor its centre, nor a polygon's, an arc slot's or a pattern's
// direction. What it cuts is no turned copy of the lines, and no line of the source can ask for
// it: the part is refused rather than cut otherwise.
void UnfoldLaserRotatedCall() {
    // A punched list replayed rotated runs its statements, whose pattern words the controller
    // keeps (a later pattern of shapes takes them) and which leave the head at the origin.
    if (!Unfold().contour) {
        UnfoldRotatedCall();
        return;
    }
    UnfoldRefuseLine("a rotated replay (G77) of laser statements: the controller turns each "
                     "statement's point but not a line's end, an arc's centre or a polygon's "
                     "angle.");
}

int UnfoldPatternList() {
    if (!UnfoldPresent('W'))
        return 0;
    const int slot = macroNumber(false);
    return slot == 0 ? -1 : slot;
}

void UnfoldReplayAtHoles(int code, int slot) {
    UnfoldState& s = Unfold();
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    // The controller places the holes of a mirrored call by rules of its own (the centre of a
    // circle reflected about the origin, a line and a grid from the unmirrored position) and
    // mirrors the replayed blocks again.
    if (s.mirror) {
        UnfoldRefuseLine("a pattern of holes that replays a stored list (W) is not converted "
                         "inside a mirrored call.");
        return;
    }
    // The holes in the controller's single precision and its degrees.
    constexpr double kRadians = 0.017453292522222223;
    const UnfoldPatternWords& w = s.patternWords;
    std::vector<std::pair<float, float>> holes;
    const float x0 = static_cast<float>(s.currentX + s.headOffX);
    const float y0 = static_cast<float>(s.currentY + s.headOffY);
    if (code == 26 || code == 29) {
        // Hole i of a circle or an arc at the centre + radius along start + i step.
        const double step = code == 29 ? w.step : w.count == 0 ? 0.0 : 360.0 / w.count;
        for (int i = 0; i < w.count; ++i) {
            const double a = (w.startAngle + i * step) * kRadians;
            holes.emplace_back(static_cast<float>(x0 + w.radius * std::cos(a)),
                               static_cast<float>(y0 + w.radius * std::sin(a)));
        }
    } else if (code == 28) {
        // One spacing on from the position for each hole.
        const double spacing = std::fabs(w.pitch);
        const double a = (w.pitch < 0.0 ? w.angle + 180.0 : w.angle) * kRadians;
        float x = x0, y = y0;
        for (int i = 0; i < w.count; ++i) {
            x += static_cast<float>(spacing * std::cos(a));
            y += static_cast<float>(spacing * std::sin(a));
            holes.emplace_back(x, y);
        }
    } else {
        // Every grid position but the first (the block before punched it), in the zigzag order
        // of the grid's hits: along the rows (G36) or the columns (G37), the grid turned by Q.
        const bool rows = code == 36;
        double q = 0.0;
        UnfoldReadAngle('Q', q);
        const double iX = w.first * std::cos(q * kRadians), iY = w.first * std::sin(q * kRadians);
        const double jX = w.second * std::cos((q + 90.0) * kRadians);
        const double jY = w.second * std::sin((q + 90.0) * kRadians);
        double inX = rows ? iX : jX, inY = rows ? iY : jY;
        const double outX = rows ? jX : iX, outY = rows ? jY : iY;
        const int lines = (rows ? w.rows : w.columns) + 1;
        const int perLine = (rows ? w.columns : w.rows) + 1;
        double x = x0, y = y0;
        for (int line = 0; line < lines; ++line) {
            if (line > 0) {
                x += outX;
                y += outY;
                holes.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
            for (int at = 1; at < perLine; ++at) {
                x += inX;
                y += inY;
                holes.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
            inX = -inX;
            inY = -inY;
        }
    }
    // The list runs with the origin at each hole; the head stays where its blocks leave it.
    const double originX = s.originX, originY = s.originY;
    const bool atHole = s.originAtHole;
    s.originAtHole = true;
    UnfoldEnterCall();
    for (const auto& [x, y] : holes) {
        if (s.status != 0)
            break;
        s.originX = x;
        s.originY = y;
        for (int member : UnfoldMacroMembers(slot))
            UnfoldReplayMacroLines(member);
    }
    --s.callDepth;
    s.originX = originX;
    s.originY = originY;
    s.originAtHole = atHole;
    // The generated program's hits leave its head where the last one is recorded.
    UnfoldHeadAtResolution();
}
