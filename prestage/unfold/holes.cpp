// Hole patterns: a circle (G26), a line (G28), an arc (G29) and a grid (G36 rows along X, G37
// columns along Y) of holes punched with the current tool from one block.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr double kPiHoles = 3.14159265358979323846;

// The index-tool angle step limit of the machine (a machine without a value has none).
bool angleStepTooLarge(double step) {
    const UnfoldSetup& setup = Unfold().setup;
    return setup.maxAngleStep > 0 && step > setup.maxAngleStep * 0.001;
}

// The M12 checks of the circle and the arc: the chord-like step along the circle, and the index
// tool's angle step (lifted on a KALDER-list machine like the pitch).
bool circleStepRefused(double radius, double step, double indexStep) {
    const UnfoldState& s = Unfold();
    if (!s.m12)
        return false;
    if (UnfoldM12Check(radius * step * kPiHoles / 180.0, step))
        return true;
    if (s.cState != 0 && !s.setup.kalder && angleStepTooLarge(indexStep)) {
        UnfoldNumberedError(148);
        return true;
    }
    return false;
}

// A count the controller's 16-bit record cannot hold (a grid's P and K one short of its holes,
// `extra` 1) is refused as the controller refuses it; kept in 16 bits here, it would wrap.
bool countRefused(char letter, long long extra) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (!w)
        return false;
    const long long count = static_cast<long long>(UnfoldIntegerValue(*w)) + extra;
    if (count >= -32768 && count <= 32767)
        return false;
    UnfoldNumberedError(3);
    return true;
}

// The W form of a pattern of holes (its words read and checked): the list replayed at the holes
// in place of the pattern's hits.
void replayAtHoles(int code) {
    if (const int slot = UnfoldPatternList(); slot > 0)
        UnfoldReplayAtHoles(code, slot);
}

// The controller's degree in radians (its pi is a hair off), with which it works a pattern's first
// hole and a circle's holes out.
constexpr double kControllerRadians = 0.017453292522222223;
constexpr double kControllerRadiansPerHundredth = 0.00017453292522222222;

// Record units of a value (0 when out of range).
long long recordUnits(double v, double unit) {
    long long units = 0;
    UnfoldRecordUnits(v, unit, units);
    return units;
}

// The controller's cosine table: cos times 16384, rounded, for each hundredth of a degree.
long long tableCos(long long a) {
    a %= 36000;
    if (a < 0)
        a += 36000;
    const auto entry = [](long long i) {
        return std::llround(std::cos(double(i) * 0.01 * kPiHoles / 180.0) * 16384);
    };
    if (a <= 9000)
        return entry(a);
    if (a <= 18000)
        return -entry(18000 - a);
    if (a <= 27000)
        return -entry(a - 18000);
    return entry(36000 - a);
}

// The controller holds the point a pattern's record is about in single precision: a point that
// close to a rounding tie rounds one way at the part's zero point and may round the other where the
// pattern is written at its place on the sheet (farther from the zero point, where single precision
// is coarser: up to 0.012 of a step on a sheet of 4 m, 0.008 on one of 250 inches). A wider margin
// would take lines that merely pass near a tie off the pattern, and a pattern that goes on from
// where they leave the head could then only start at a point the generators round.
bool nearTie(double exact, double unit) {
    const double v = exact * unit;
    return std::fabs(v - std::floor(v) - 0.5) < 0.015;
}

// A pattern's holes as the controller records each one at the part's zero point, in the unit.
struct RecordedHoles {
    std::vector<std::pair<double, double>> at;
    // Whether the pattern written at its place on the sheet may record a hole elsewhere.
    bool differs = false;
};

// Holes may be worked out hole by hole where no rotation, index tool or macro written as blocks
// moves or turns them after the converter.
bool holesAtTheirPlace() {
    const UnfoldState& s = Unfold();
    return !s.rotation && !s.writingMacros && s.cState == 0;
}

// The point a pattern's record is about, exactly and in single precision as the controller holds
// it: the position, turned by a running mirror.
struct HeldPoint {
    double x, y;
    float heldX, heldY;
};

HeldPoint mirroredPosition() {
    const UnfoldState& s = Unfold();
    HeldPoint p{s.currentX, s.currentY, static_cast<float>(s.currentX),
                static_cast<float>(s.currentY)};
    UnfoldMirrorPoint(p.x, p.y);
    if (!s.mirror)
        return p;
    const float axisX = static_cast<float>(s.originX) + static_cast<float>(s.mirrorWidth) / 2;
    const float axisY = static_cast<float>(s.originY) + static_cast<float>(s.mirrorHeight) / 2;
    if (s.mirrorType == 2 || s.mirrorType == 4)
        p.heldX = 2 * axisX - p.heldX;
    if (s.mirrorType == 3 || s.mirrorType == 4)
        p.heldY = 2 * axisY - p.heldY;
    return p;
}

// An angle turned by a running mirror, in single precision as the controller turns it.
double mirroredAngle(double degrees) {
    const UnfoldState& s = Unfold();
    if (!s.mirror)
        return degrees;
    const float d = static_cast<float>(degrees);
    switch (s.mirrorType) {
    case 2:
        return 180 - d;
    case 3:
        return -d;
    case 4:
        return d + 180;
    default:
        return d;
    }
}

// The holes of a circle (each from the centre's record, `bolt` rounding by truncating the value
// plus a half) or an arc (the centre's record plus the rounded offset), the start and step angles
// in the record's hundredths. A circle's hole left of or below the zero point comes up towards it
// (-0.4545 is recorded -0.44), where the circle written at its place on the sheet would round it
// to -0.45; a hole on a tie there, which the controller rounds either way, does not count.
RecordedHoles holesAroundCentre(long long startCenti, long long stepCenti, int count, bool bolt) {
    const UnfoldState& s = Unfold();
    const double unit = s.setup.inch ? 1000.0 : 100.0;
    const HeldPoint centre = mirroredPosition();
    RecordedHoles h;
    h.differs = nearTie(centre.x, unit) || nearTie(centre.y, unit);
    const double cx = double(recordUnits(centre.heldX, unit));
    const double cy = double(recordUnits(centre.heldY, unit));
    const double radius = double(recordUnits(s.circleRadius, unit));
    const auto recorded = [&](double c, double offset) {
        if (!bolt)
            return c + std::floor(offset + 0.5);
        const double half = c + offset + 0.5;
        if (half < 0 && std::fabs(half - std::round(half)) > 1e-4)
            h.differs = true;
        return std::trunc(half);
    };
    for (int i = 0; i < count; ++i) {
        const double a = double(startCenti + i * stepCenti) * kControllerRadiansPerHundredth;
        h.at.emplace_back(recorded(cx, radius * std::cos(a)) / unit,
                          recorded(cy, radius * std::sin(a)) / unit);
    }
    return h;
}

// The holes of a line: the first one spacing from the position, worked out in single precision,
// then each one step of the cosine table from the one before.
RecordedHoles holesAlongLine(double spacing, double angle, int count) {
    const UnfoldState& s = Unfold();
    const double unit = s.setup.inch ? 1000.0 : 100.0;
    const HeldPoint from = mirroredPosition();
    const double turned = mirroredAngle(angle);
    const double dx = spacing * std::cos(turned * kControllerRadians);
    const double dy = spacing * std::sin(turned * kControllerRadians);
    RecordedHoles h;
    h.differs = nearTie(from.x + dx, unit) || nearTie(from.y + dy, unit);
    long long x = recordUnits(from.heldX + static_cast<float>(dx), unit);
    long long y = recordUnits(from.heldY + static_cast<float>(dy), unit);
    long long length = recordUnits(spacing, unit), scale = 1;
    while (length > 131071) {
        length >>= 3;
        scale *= 8;
    }
    const long long a = recordUnits(turned, 100.0) % 36000;
    const long long stepX = length * tableCos(a) / 16384 * scale;
    const long long stepY = length * tableCos(9000 - a) / 16384 * scale;
    for (int i = 0; i < count; ++i, x += stepX, y += stepY)
        h.at.emplace_back(double(x) / unit, double(y) / unit);
    return h;
}

// A pattern the controller would record otherwise than the pattern written at its place on the
// sheet is punched hole by hole where the controller records each hole.
bool punchedHoleByHole(const RecordedHoles& holes) {
    if (!holes.differs)
        return false;
    UnfoldState& s = Unfold();
    // Under M12 the controller would measure each hole's move, where it measures the pattern's
    // one record: the generated program's moves are not the part's.
    if (s.m12 && !s.setup.kalder) {
        UnfoldRefuseLine("a pattern whose holes are punched one by one under M12 cannot be "
                         "carried: the controller measures each hole's move against the largest "
                         "nibbling pitch, where it measures the pattern's one record.");
        return true;
    }
    for (const auto& [x, y] : holes.at) {
        s.pendingX = x;
        s.pendingY = y;
        s.record.kind = 1001;
        if (UnfoldEmit() != 0)
            break;
    }
    return true;
}

} // namespace

void UnfoldCircleOfHoles() {
    UnfoldState& s = Unfold();
    UnfoldReadLength('I', s.circleRadius);
    UnfoldReadAngle('J', s.circleStart);
    UnfoldReadCount('K', s.holeCount);
    if (UnfoldPresent('W')) {
        // Without holes nothing is replayed.
        const double step = s.holeCount != 0 ? 360.0 / s.holeCount : 0.0;
        if (s.holeCount == 0 || !circleStepRefused(s.circleRadius, step, step))
            replayAtHoles(26);
        return;
    }
    if (countRefused('K', 0))
        return;
    // A circle without holes has no angle step.
    if (s.holeCount == 0) {
        UnfoldNumberedError(3);
        return;
    }
    const double step = 360.0 / s.holeCount;
    if (circleStepRefused(s.circleRadius, step, step))
        return;
    // The controller's record stands at the centre.
    if (UnfoldM12PatternRecordRefused(0.0, 0.0))
        return;
    if (holesAtTheirPlace() && punchedHoleByHole(holesAroundCentre(
                                   recordUnits(mirroredAngle(s.circleStart), 100.0) % 36000,
                                   36000 / s.holeCount, std::abs(int{s.holeCount}), true))) {
        s.circleStart = UnfoldMirrorAngle(s.circleStart);
        return;
    }
    // The mirrored start angle stays.
    s.circleStart = UnfoldMirrorAngle(s.circleStart);
    UnfoldMirrorToolAngle();
    UnfoldRecord& r = s.record;
    r.kind = 26;
    r.p[1] = UnfoldLibraryLength(s.circleRadius);
    r.p[2] = sRealToCenti(s.circleStart);
    r.p[3] = UnfoldHalves(s.holeCount, 0);
    UnfoldEmitMirrored();
    // The circle's division turns the index tool but is no arc step: a G29 after it that leaves
    // P out steps by the P the controller keeps.
    if (s.cState == 1)
        s.cValue += (s.holeCount - 1) * step;
}

void UnfoldLineOfHoles() {
    UnfoldState& s = Unfold();
    UnfoldReadLength('I', s.linePitch);
    UnfoldReadAngle('J', s.lineAngle);
    UnfoldReadCount('K', s.holeCount);
    if (s.linePitch < 0.0) {
        s.lineAngle += 180.0;
        s.linePitch = -s.linePitch;
    }
    if (UnfoldM12Check(s.linePitch, s.lineAngle))
        return;
    if (UnfoldPresent('W')) {
        // What the hit combining holds is punched before the list's hits.
        UnfoldCombineFlush();
        replayAtHoles(28);
        return;
    }
    if (countRefused('K', 0))
        return;
    // The controller's record is its first hole, one pitch on.
    const double recordAngle = UnfoldMirrorAngle(s.lineAngle);
    if (UnfoldM12PatternRecordRefused(s.linePitch * UnfoldCos(recordAngle),
                                      s.linePitch * UnfoldSin(recordAngle)))
        return;
    // The controller's first hole is one pitch on, whether or not the line starts at a hit.
    if (UnfoldRoundsApartFromHead(s.linePitch * UnfoldCos(s.lineAngle),
                                  s.linePitch * UnfoldSin(s.lineAngle)))
        return;
    const double angle = s.lineAngle;
    const std::int16_t count = s.holeCount;
    if (count > 0 && holesAtTheirPlace() &&
        punchedHoleByHole(holesAlongLine(s.linePitch, angle, count))) {
        s.currentX += count * s.linePitch * UnfoldCos(angle);
        s.currentY += count * s.linePitch * UnfoldSin(angle);
        return;
    }
    s.lineAngle = UnfoldMirrorAngle(angle);
    UnfoldMirrorToolAngle();
    if (!UnfoldCombineOffer(28)) {
        // The line starts at a single hit just punched here, or one pitch from the position.
        const bool merge =
            (s.setup.singleHits & kSingleHitG28) == 0 && UnfoldMergesWithPendingHit();
        const double step = merge ? 0.0 : s.linePitch;
        s.mergeRequest = merge;
        UnfoldRecord& r = s.record;
        r.kind = 28;
        r.p[1] = UnfoldLibraryLength(s.linePitch);
        r.p[2] = sRealToCenti(s.lineAngle);
        r.p[3] = UnfoldHalves(count, 0);
        UnfoldEmitMirrored(step * UnfoldCos(s.lineAngle), step * UnfoldSin(s.lineAngle));
    }
    s.lineAngle = angle;
    s.holeCount = count;
    s.currentX += count * s.linePitch * UnfoldCos(angle);
    s.currentY += count * s.linePitch * UnfoldSin(angle);
}

void UnfoldArcOfHoles() {
    UnfoldState& s = Unfold();
    UnfoldReadLength('I', s.circleRadius);
    UnfoldReadAngle('J', s.circleStart);
    UnfoldReadAngle('P', s.arcStep);
    UnfoldReadCount('K', s.holeCount);
    if (circleStepRefused(s.circleRadius, s.arcStep, std::fabs(s.arcStep)))
        return;
    if (UnfoldPresent('W')) {
        replayAtHoles(29);
        return;
    }
    if (countRefused('K', 0))
        return;
    // The controller's record stands at the centre.
    if (UnfoldM12PatternRecordRefused(0.0, 0.0))
        return;
    const double start = s.circleStart, step = s.arcStep;
    // No holes or a negative count still punches the hole at the start angle.
    const int holes = std::max<int>(s.holeCount, 1);
    if (holesAtTheirPlace() &&
        punchedHoleByHole(holesAroundCentre(
            recordUnits(mirroredAngle(start), 100.0) % 36000,
            recordUnits(s.mirror && (s.mirrorType == 2 || s.mirrorType == 3) ? -step : step, 100.0),
            holes, false))) {
        const double total = (s.holeCount - 1) * step;
        s.currentX += s.circleRadius * UnfoldCos(start + total);
        s.currentY += s.circleRadius * UnfoldSin(start + total);
        return;
    }
    s.circleStart = UnfoldMirrorAngle(start);
    if (s.mirror && (s.mirrorType == 2 || s.mirrorType == 3))
        s.arcStep = -step;
    UnfoldMirrorToolAngle();
    UnfoldRecord& r = s.record;
    r.kind = 29;
    r.p[1] = UnfoldLibraryLength(s.circleRadius);
    r.p[2] = sRealToCenti(s.circleStart);
    r.p[3] = sRealToCenti(s.arcStep);
    // No holes or a negative count still punches the hole at the start angle.
    r.p[4] = UnfoldHalves(std::max<std::int16_t>(s.holeCount, 1), 0);
    UnfoldEmitMirrored();
    s.circleStart = start;
    s.arcStep = step;
    // The position ends on the last hole.
    const double total = (s.holeCount - 1) * step;
    if (s.cState == 1)
        s.cValue += total;
    s.currentX += s.circleRadius * UnfoldCos(start + total);
    s.currentY += s.circleRadius * UnfoldSin(start + total);
}

void UnfoldGridOfHoles() {
    UnfoldState& s = Unfold();
    const bool rows = s.statement == 36;
    // The controller's pitches are the words of X and I (Y and J): the later one in the block.
    UnfoldReadOneWord('X', 'I', s.gridPitchX);
    UnfoldReadCount('P', s.gridCountX);
    UnfoldReadOneWord('Y', 'J', s.gridPitchY);
    UnfoldReadCount('K', s.gridCountY);
    if (s.m12 && !s.setup.kalder &&
        (UnfoldStepTooLong(s.gridPitchX, 0.0) || UnfoldStepTooLong(s.gridPitchY, 90.0))) {
        UnfoldNumberedError(147);
        return;
    }
    if (countRefused('P', 1) || countRefused('K', 1))
        return;
    if (UnfoldPresent('W')) {
        replayAtHoles(s.statement);
        return;
    }
    // The controller's record stands at the grid's first hole, where the head stands.
    if (UnfoldM12PatternRecordRefused(0.0, 0.0))
        return;
    const double pitchX = s.gridPitchX, pitchY = s.gridPitchY;
    if (s.mirror && (s.mirrorType == 2 || s.mirrorType == 4))
        s.gridPitchX = -pitchX;
    if (s.mirror && (s.mirrorType == 3 || s.mirrorType == 4))
        s.gridPitchY = -pitchY;
    UnfoldMirrorToolAngle();
    double startX = 0.0, startY = 0.0;
    if (s.setup.singleHits & (rows ? kSingleHitG36 : kSingleHitG37)) {
        // The first hole was punched as a single hit: the grid starts one pitch on.
        if (rows)
            startX = s.gridPitchX;
        else
            startY = s.gridPitchY;
    } else {
        s.mergeRequest = UnfoldMergesWithPendingHit();
    }
    UnfoldRecord& r = s.record;
    r.kind = static_cast<std::int16_t>(rows ? 36 : 37);
    r.p[1] = UnfoldLibraryLength(s.gridPitchX);
    r.p[2] = UnfoldHalves(s.gridCountX + 1, 0);
    r.p[3] = UnfoldLibraryLength(s.gridPitchY);
    r.p[4] = UnfoldHalves(s.gridCountY + 1, 0);
    UnfoldEmitMirrored(startX, startY);
    s.gridPitchX = pitchX;
    s.gridPitchY = pitchY;
    // The grid is walked in serpentine order.
    if (rows) {
        if (s.gridCountY % 2 == 0)
            s.currentX += s.gridCountX * pitchX;
        s.currentY += s.gridCountY * pitchY;
    } else {
        if (s.gridCountX % 2 == 0)
            s.currentY += s.gridCountY * pitchY;
        s.currentX += s.gridCountX * pitchX;
    }
}
