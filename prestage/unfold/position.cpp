// The position model of the converter (origins, mirror and rotation of macro calls, the M12 pitch
// limit, the merge with a pending hit) and the statements that only move the position or punch one
// hit: the plain hit, G70/G74, G72, G92, G93, G16 and the program end G50.
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The current position mirrored in place for an emit (as the pattern's line gives the head), and
// put back afterwards.
struct MirroredPosition {
    double x, y;
    MirroredPosition() {
        UnfoldState& s = Unfold();
        x = s.currentX;
        y = s.currentY;
        UnfoldHeadReference(s.currentX, s.currentY);
    }
    ~MirroredPosition() {
        Unfold().currentX = x;
        Unfold().currentY = y;
    }
};

// A coordinate as the controller holds it (single precision).
float singleOf(double v, float single, double of) {
    return v == of ? single : static_cast<float>(v);
}

// A record's point as the controller holds it: in a list replayed mirrored the point as it
// stands, in single precision; else as the head's single-precision sum keeps it.
float heldX(const UnfoldState& s, double x) {
    return s.mirror ? static_cast<float>(x) : singleOf(x, s.singleX, s.singleOfX);
}

float heldY(const UnfoldState& s, double y) {
    return s.mirror ? static_cast<float>(y) : singleOf(y, s.singleY, s.singleOfY);
}

// The step of the controller's records and of the generated program's words: 0.01 mm, 0.001 inch.
double recordStep() {
    return Unfold().setup.inch ? 0.001 : 0.01;
}

bool offRecordStep(double v) {
    const double n = v / recordStep();
    return std::fabs(n - std::round(n)) > 1e-3;
}

// How far single precision moves a move's two ends where a sheet reaches (below 2^14 mm, 2^10
// inches: half a unit in the last place each, and a hair more).
double m12PlaceSlack() {
    return Unfold().setup.inch ? 1.25e-4 : 2e-3;
}

} // namespace

void UnfoldUpdatePosition() {
    UnfoldState& s = Unfold();
    // The controller sums the word and the position (or origin) in single precision: a move of
    // exactly the M12 pitch is measured between those sums.
    if (const UnfoldWord* x = UnfoldPresent('X')) {
        const double v = UnfoldLengthValue(*x);
        const float from = s.words.xIncremental ? singleOf(s.currentX, s.singleX, s.singleOfX)
                                                : static_cast<float>(s.originX);
        s.currentX = s.words.xIncremental ? s.currentX + v : s.originX + v;
        if (!s.words.xIncremental)
            s.headOffX = 0.0;
        s.singleX = static_cast<float>(v) + from;
        s.singleOfX = s.currentX;
    }
    if (const UnfoldWord* y = UnfoldPresent('Y')) {
        const double v = UnfoldLengthValue(*y);
        const float from = s.words.yIncremental ? singleOf(s.currentY, s.singleY, s.singleOfY)
                                                : static_cast<float>(s.originY);
        s.currentY = s.words.yIncremental ? s.currentY + v : s.originY + v;
        if (!s.words.yIncremental)
            s.headOffY = 0.0;
        s.singleY = static_cast<float>(v) + from;
        s.singleOfY = s.currentY;
    }
}

void UnfoldHeadAtResolution() {
    UnfoldState& s = Unfold();
    // Float noise about a point at the resolution is no offset.
    const double least = s.setup.inch ? 0.00001 : 0.0001;
    const auto split = [least](double& head, double& off) {
        const double x = static_cast<float>(head + off);
        head = UnfoldAsRecorded(x);
        off = std::fabs(x - head) < least ? 0.0 : x - head;
    };
    split(s.currentX, s.headOffX);
    split(s.currentY, s.headOffY);
}

void UnfoldMirrorPoint(double& x, double& y) {
    const UnfoldState& s = Unfold();
    if (!s.mirror)
        return;
    const double centreX = s.originX + s.mirrorWidth / 2.0;
    const double centreY = s.originY + s.mirrorHeight / 2.0;
    if (s.mirrorType == 2 || s.mirrorType == 4)
        x = 2.0 * centreX - x;
    if (s.mirrorType == 3 || s.mirrorType == 4)
        y = 2.0 * centreY - y;
}

double UnfoldMirrorAngle(double degrees) {
    const UnfoldState& s = Unfold();
    if (!s.mirror)
        return degrees;
    switch (s.mirrorType) {
    case 2:
        return 180.0 - degrees;
    case 3:
        return -degrees;
    case 4:
        return degrees + 180.0;
    default:
        return degrees;
    }
}

void UnfoldMirrorToolAngle() {
    UnfoldState& s = Unfold();
    // Not put back afterwards: the tool keeps the mirrored angle.
    if (s.mirror && s.cState == 1)
        s.cValue = UnfoldMirrorAngle(s.cValue);
}

void UnfoldRotatePoint(double& x, double& y) {
    if (!Unfold().rotation)
        return;
    // As the controller turns a record's point: held, about the held centre.
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    UnfoldHeldRotation(fx, fy);
    x = fx;
    y = fy;
}

bool UnfoldStepTooLong(double d, double degrees) {
    // A machine file without a largest pitch gives 0, which the controller checks against as it
    // stands: any step is then too long.
    return NcStepAbovePitch(d, degrees, NcHeld(Unfold().setup.maxPitch * 0.001));
}

bool UnfoldAngleStepTooLarge(double step) {
    const UnfoldSetup& setup = Unfold().setup;
    return setup.maxAngleStep > 0 && NcAngleStepAbove(step, NcHeld(setup.maxAngleStep * 0.001));
}

bool UnfoldM12Check(double d, double degrees) {
    const UnfoldState& s = Unfold();
    if (!s.m12 || s.setup.kalder || !UnfoldStepTooLong(d, degrees))
        return false;
    UnfoldNumberedError(147);
    return true;
}

bool UnfoldM12RecordRefused(double x, double y) {
    UnfoldState& s = Unfold();
    const bool measured = s.m12 && !s.setup.kalder && s.m12Records > 0 && s.headEndKnown;
    if (s.m12)
        ++s.m12Records;
    if (!measured)
        return false;
    // The controller holds both points in single precision and goes through the move's
    // direction in degrees with its own radians factor: a move of exactly the pitch on an axis,
    // but not along it, is refused or not by that rounding, so it is done the same way.
    const float fx = heldX(s, x);
    const float fy = heldY(s, y);
    const double dx = double{fx} - s.headEndX;
    const double dy = double{fy} - s.headEndY;
    const double along = NcMoveLargerPart(dx, dy);
    const double pitch = static_cast<float>(s.setup.maxPitch * 0.001);
    if (along > pitch) {
        UnfoldNumberedError(147);
        return true;
    }
    // The generated program makes the move elsewhere on the sheet, from its own words: single
    // precision there rounds each end otherwise, and a word written at the records' step stands
    // up to half a step from a point off it. A move that close to the pitch stops some placed
    // programs (147) and not the part at its own place: refused, not left to the place.
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        return false;
    const double slack = m12PlaceSlack() + s.headEndSlack +
                         (offRecordStep(fx) || offRecordStep(fy) ? recordStep() / 2.0 : 0.0);
    char text[64];
    std::snprintf(text, sizeof text, "%g %s", pitch, s.setup.inch ? "in" : "mm");
    if (along > 0.0 && !(along < pitch - slack)) {
        UnfoldRefuseLine(std::string("a move of the largest nibbling pitch (") + text +
                         ") under M12: the controller measures it in single precision where the "
                         "generated program places the part on the sheet, and stops some placed "
                         "programs there (147).");
        return true;
    }
    // The generated program measures from its own last record, which a clamp block or a
    // positioning it does not write, or a mirrored list's hit, leaves elsewhere.
    if (!s.writtenEndKnown || (s.writtenEndX == s.headEndX && s.writtenEndY == s.headEndY))
        return false;
    if (NcMoveLargerPart(double{fx} - s.writtenEndX, double{fy} - s.writtenEndY) < pitch - slack)
        return false;
    UnfoldRefuseLine(std::string("a record under M12 within the largest nibbling pitch (") + text +
                     ") of where the controller measures it from, and not of the generated "
                     "program's record before it (it writes no clamp block or positioning among "
                     "the hits, and a mirrored list's hit where it lands): the generated program "
                     "would stop there (147).");
    return true;
}

bool UnfoldM12PatternRecordRefused(double dx, double dy) {
    const UnfoldState& s = Unfold();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    return UnfoldM12RecordRefused(static_cast<float>(x) + dx, static_cast<float>(y) + dy);
}

void UnfoldM12HeadAt(double x, double y, int steps) {
    UnfoldState& s = Unfold();
    s.headEndKnown = true;
    s.headEndX = static_cast<float>(x);
    s.headEndY = static_cast<float>(y);
    double wx = x, wy = y;
    UnfoldMirrorPoint(wx, wy);
    s.writtenEndKnown = true;
    s.writtenEndX = static_cast<float>(wx);
    s.writtenEndY = static_cast<float>(wy);
    s.headEndSlack = offRecordStep(s.headEndX) || offRecordStep(s.headEndY)
                         ? std::max(steps, 1) * recordStep() / 2.0
                         : 0.0;
}

bool UnfoldM12MoveRefused(double x, double y, bool written) {
    UnfoldState& s = Unfold();
    if (UnfoldM12RecordRefused(x, y))
        return true;
    if (written) {
        s.writtenEndKnown = true;
        s.writtenEndX = heldX(s, x);
        s.writtenEndY = heldY(s, y);
    }
    s.headEndKnown = true;
    s.headEndX = singleOf(s.currentX, s.singleX, s.singleOfX);
    s.headEndY = singleOf(s.currentY, s.singleY, s.singleOfY);
    s.headEndSlack =
        offRecordStep(s.headEndX) || offRecordStep(s.headEndY) ? recordStep() / 2.0 : 0.0;
    return false;
}

bool UnfoldMergesWithPendingHit() {
    const UnfoldState& s = Unfold();
    const UnfoldLine& line = s.pending;
    // A single hit: items 1, 2, then the trailer 15 and 37.
    if (line.length < kNsSourceLineMin + 4 * 6 || nssource::patternCode(line.bytes) != 2)
        return false;
    // The position as the pattern's line will hold it: mirrored, and placed by a rotated call.
    double px = s.currentX, py = s.currentY;
    UnfoldMirrorPoint(px, py);
    std::int32_t x, y;
    // The hit-list build writes library length values in a rotated call too.
    if (s.rotation && UnfoldCurrentBuild().build != UnfoldBuild::HitList) {
        UnfoldRotatePoint(px, py);
        // As the rotated hit's line holds it (buildPendingLine).
        px = UnfoldAsRecorded(px);
        py = UnfoldAsRecorded(py);
        x = UnfoldCoordinate(px);
        y = UnfoldCoordinate(py);
    } else {
        if (s.rotation)
            UnfoldRotatePoint(px, py);
        x = UnfoldLibraryLength(px);
        y = UnfoldLibraryLength(py);
    }
    const int first = kNsSourceLineMin;
    if (nssource::itemValue(line.bytes, first) != x ||
        nssource::itemValue(line.bytes, first + 6) != y ||
        nssource::itemValue(line.bytes, first + 18) != s.tool)
        return false;
    if (UnfoldCurrentBuild().build == UnfoldBuild::HitList)
        return true;
    // An index tool's hit at another angle than the pattern's stays a hit of its own: item 15 as
    // the line builder finishes it (a rotated call's turn added, thousandths of a degree).
    std::int64_t angle = UnfoldTurnCode(s.cValue);
    if (s.rotation)
        angle = (angle + UnfoldAngleCode(s.rotationAngle)) % 36000;
    return nssource::itemValue(line.bytes, first + 12) ==
           static_cast<std::int32_t>(static_cast<std::uint32_t>(angle) * 10u);
}

bool UnfoldRoundsApartFromHead(double dx, double dy) {
    UnfoldState& s = Unfold();
    if (s.headOffX == 0.0 && s.headOffY == 0.0)
        return false;
    const auto apart = [](double head, double off, double d) {
        return UnfoldAsRecorded(head + d) != UnfoldAsRecorded(head + off + d);
    };
    if (!apart(s.currentX, s.headOffX, dx) && !apart(s.currentY, s.headOffY, dy))
        return false;
    UnfoldRefuseLine("a pattern whose first hole stands beside where a list replayed at holes "
                     "(W) left the head: the controller works the head out past its resolution "
                     "and rounds the hole to another hundredth than a program written from the "
                     "head's place can.");
    return true;
}

int UnfoldEmitMirrored(double dx, double dy) {
    UnfoldState& s = Unfold();
    if (UnfoldRoundsApartFromHead(dx, dy))
        return s.status;
    const MirroredPosition saved;
    s.pendingX = s.currentX + dx;
    s.pendingY = s.currentY + dy;
    return UnfoldEmit();
}

void UnfoldPlainHit() {
    UnfoldState& s = Unfold();
    UnfoldUpdatePosition();
    // From a head the controller holds past its resolution (G91): the hit where it records it.
    if (s.headOffX != 0.0 || s.headOffY != 0.0)
        UnfoldHeadAtResolution();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    if (UnfoldM12MoveRefused(x, y))
        return;
    if (s.originAtHole || s.words.xIncremental || s.words.yIncremental) {
        // Kept to the library's thousandths, a generator would round the point a second time (a
        // G91 hit from where an arc of holes left the head, 234.8646 + 4.3, is 239.16 to the
        // controller, 239.165 to the library and 239.17 to a generator). The controller records
        // the word summed with the hole or the head in single precision: a list's hit at a grid's
        // hole, 4.1595 - 0.36, is 3.7994999 to it and 3.800 summed in double.
        if (!s.mirror) {
            x = singleOf(x, s.singleX, s.singleOfX);
            y = singleOf(y, s.singleY, s.singleOfY);
        }
        x = UnfoldAsRecorded(x);
        y = UnfoldAsRecorded(y);
    }
    s.pendingX = x;
    s.pendingY = y;
    if (UnfoldCombineOffer(1001))
        return;
    s.record.kind = 1001;
    UnfoldEmit();
}

void UnfoldPositionOnly() {
    UnfoldState& s = Unfold();
    UnfoldUpdatePosition();
    double x = s.currentX, y = s.currentY;
    UnfoldMirrorPoint(x, y);
    // The controller keeps a record of the move, which its M12 check measures.
    if (!s.contour && UnfoldM12MoveRefused(x, y, false))
        return;
    if (!s.contour)
        return; // a move without output
    // Where the controller holds the head, as a move's point is (after a pattern of shapes that
    // left it between two of its steps, 205.105 for the controller's 205.10: the generators
    // would write 205.11).
    s.pendingX = UnfoldAtResolution(x);
    s.pendingY = UnfoldAtResolution(y);
    UnfoldEmit();
}

void UnfoldOriginMove() {
    UnfoldUpdatePosition();
}

void UnfoldCoordinateReference() {
    UnfoldState& s = Unfold();
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    if (const UnfoldWord* x = UnfoldPresent('X'))
        s.referenceX = s.currentX = UnfoldLengthValue(*x);
    if (const UnfoldWord* y = UnfoldPresent('Y'))
        s.referenceY = s.currentY = UnfoldLengthValue(*y);
    // The laser build cuts from the reference point as its zero.
    if (UnfoldCurrentBuild().g92ToZero)
        s.currentX = s.currentY = 0.0;
    // A layout's sheet offset (G98) stays in the controller's reckoning, as in the laser head's
    // section: the origin is 0 until a G93 measures it from the offset again.
    s.headOffX = s.headOffY = 0.0;
    s.originX = s.originY = 0.0;
    s.offsetX = -s.layoutX;
    s.offsetY = -s.layoutY;
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    UnfoldEmit();
}

namespace {

// One axis of G93 as the controller reads it. Once a G98 gave a sheet offset, the origin is
// measured from it, in G91 too, where the offset counts again on top of the origin before; within
// a layout's walk it is measured from the part's place, G91 or not, and the origin the walk leaves
// behind takes the word as outside it.
void originAxis(double v, bool incremental, double layout, double sheetOffset, double& origin,
                double& offset, double& base) {
    const UnfoldState& s = Unfold();
    if (!s.layoutOffsetGiven) {
        origin = v + (incremental ? origin : 0.0);
    } else if (!s.layoutRunning) {
        origin = v + sheetOffset + (incremental ? origin : 0.0);
        base = origin;
    } else {
        origin = v + layout;
        base = v + sheetOffset + (incremental ? base : 0.0);
    }
    offset = origin - layout;
}

} // namespace

void UnfoldOriginOffset() {
    UnfoldState& s = Unfold();
    // A rotation's centre follows the new origin (within a rotated replay it stays).
    if (!s.rotation)
        s.rotationCentreFollowsX = s.rotationCentreFollowsY = true;
    if (const UnfoldWord* x = UnfoldPresent('X')) {
        originAxis(UnfoldLengthValue(*x), s.words.xIncremental, s.layoutX, s.layoutFirstX,
                   s.originX, s.offsetX, s.layoutBaseX);
        s.currentX = s.originX;
        s.headOffX = 0.0;
    }
    if (const UnfoldWord* y = UnfoldPresent('Y')) {
        originAxis(UnfoldLengthValue(*y), s.words.yIncremental, s.layoutY, s.layoutFirstY,
                   s.originY, s.offsetY, s.layoutBaseY);
        s.currentY = s.originY;
        s.headOffY = 0.0;
    }
}

void UnfoldPositionWithValues() {
    UnfoldState& s = Unfold();
    UnfoldRecord& r = s.record;
    // I, J, P, Q as library lengths, K, M, F as integers: each a presence flag and its value.
    static const char kLetters[7] = {'I', 'J', 'P', 'Q', 'K', 'M', 'F'};
    for (int i = 0; i < 7; ++i) {
        const UnfoldWord* w = UnfoldPresent(kLetters[i]);
        r.p[1 + 2 * i] = w != nullptr;
        r.p[2 + 2 * i] = !w      ? 0
                         : i < 4 ? UnfoldLibraryLength(UnfoldLengthValue(*w))
                                 : UnfoldIntegerValue(*w);
    }
    UnfoldUpdatePosition();
    if (UnfoldPresent('X') || UnfoldPresent('Y')) {
        double x = s.currentX, y = s.currentY;
        UnfoldMirrorPoint(x, y);
        if (UnfoldM12MoveRefused(x, y))
            return;
    }
    UnfoldEmitMirrored();
}

void UnfoldEndOfProgramStatement() {
    UnfoldState& s = Unfold();
    s.currentX = s.referenceX;
    s.currentY = s.referenceY;
    s.headOffX = s.headOffY = 0.0;
    s.originX = s.originY = 0.0;
    s.offsetX = s.offsetY = 0.0;
    s.layoutX = s.layoutY = 0.0;
    s.layoutGiven = false;
    s.record.kind = 50;
    // An M12 or M80 left open on the last line is closed there.
    UnfoldFlags& pending = s.pendingFlags;
    if (pending.line[2] & 1) {
        pending.line[2] |= 4;
        s.statementFlags.line[2] = 0;
    }
    if (pending.line[0] & 1) {
        pending.line[0] |= 8;
        s.statementFlags.line[0] = static_cast<std::uint8_t>((s.statementFlags.line[0] & ~1) | 16);
    }
    s.pendingX = s.currentX;
    s.pendingY = s.currentY;
    UnfoldEmit();
}
