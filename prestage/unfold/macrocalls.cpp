// The statements that replay stored macros: G73 mirrored, G98 and G75/G76 over a multi-part
// layout (row by row or column by column, in serpentine order), G77 rotated about a centre, and
// the punched patterns of holes with W, which replay a list at every hole. On
// machine kind 6 G73, G75 and G76 write a macro reference line instead and the later stages
// expand it. Replayed lines run through the block frame like the program's own.
#include "prestage/unfold/unfoldsteps.h"

#include "ncshape/core/ncarith.h"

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
    // Kinds 1 and 5 write one part, which the later stages repeat; kind 2 leaves out the part at
    // the start corner. The origin moves as the controller moves it (ncarith.h): each part's
    // hits stand where its record rounds them.
    const bool one = kind == 1 || kind == 5;
    const NcLayoutWalk walk = NcLayoutWalkOf(
        rows, usesCorner ? corner : 1, one ? 0 : s.layoutCountX, one ? 0 : s.layoutCountY,
        NcHeld(s.layoutPitchX), NcHeld(s.layoutPitchY), kind == 2);
    const bool atHole = s.originAtHole;
    s.originAtHole = true;
    // The head starts at the layout's origin and moves with it; each part's lines go on from
    // where the part before left it.
    const float fromX = NcHeld(s.offsetX + s.layoutX), fromY = NcHeld(s.offsetY + s.layoutY);
    // Each part's place is the walk's origin less the offset the walk started from: a G93 among
    // the lines of one part moves no later part's place.
    const double walkOffsetX = s.offsetX, walkOffsetY = s.offsetY;
    const auto moveHead = [&s](float dx, float dy) {
        float x, y;
        UnfoldHeldHead(x, y);
        s.currentX = x + dx;
        s.currentY = y + dy;
        s.headOffX = s.headOffY = 0.0;
    };
    for (int member : UnfoldMacroMembers(slot)) {
        float originX = fromX, originY = fromY;
        s.currentX = fromX;
        s.currentY = fromY;
        s.headOffX = s.headOffY = 0.0;
        const auto move = [&](float dx, float dy) {
            originX += dx;
            originY += dy;
            moveHead(dx, dy);
        };
        NcLayoutStart(walk, move);
        NcWalkLayout(walk, move, [&] {
            s.layoutX = originX - walkOffsetX;
            s.layoutY = originY - walkOffsetY;
            s.originX = originX;
            s.originY = originY;
            s.rotationCentreFollowsX = s.rotationCentreFollowsY = true;
            UnfoldReplayMacroLines(member);
            return s.status == 0;
        });
    }
    // The walk steps across once more than it has rows; the head steps back.
    moveHead(-walk.acrossX, -walk.acrossY);
    --s.callDepth;
    s.originAtHole = atHole;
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
    // The holes as the controller works them out (ncarith.h) from where it holds the head.
    const UnfoldPatternWords& w = s.patternWords;
    float x0, y0;
    UnfoldHeldHead(x0, y0);
    NcOrigins holes;
    if (code == 26 || code == 29) {
        const double step = code == 29 ? w.step : w.count == 0 ? 0.0 : 360.0 / w.count;
        holes = NcCircleReplayOrigins(x0, y0, w.count, w.radius, w.startAngle, step);
    } else if (code == 28) {
        holes = NcLineReplayOrigins(x0, y0, w.count, std::fabs(w.pitch),
                                    w.pitch < 0.0 ? w.angle + 180.0 : w.angle);
    } else {
        double q = 0.0;
        UnfoldReadAngle('Q', q);
        holes = NcGridReplayOrigins(code == 36, x0, y0, w.first, w.columns, w.second, w.rows, q);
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
