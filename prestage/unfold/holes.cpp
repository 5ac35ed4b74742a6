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

// The controller works a hole of the circle out from its record at its resolution and rounds it
// by truncating the value plus a half: a hole left of or below the zero point comes up towards
// it (-0.4545 is recorded -0.44), where the circle written at its place on the sheet would round
// it to -0.45. Such a circle is punched hole by hole where the controller records each hole; a
// tie, which the controller rounds either way, does not count.
bool holesRoundUpBelowZero(std::vector<std::pair<double, double>>& holes) {
    const UnfoldState& s = Unfold();
    const double unit = s.setup.inch ? 1000.0 : 100.0;
    const double cx = std::round(s.currentX * unit), cy = std::round(s.currentY * unit);
    const double radius = std::round(s.circleRadius * unit);
    const long long start = std::llround(s.circleStart * 100.0), step = 36000 / s.holeCount;
    const int count = std::abs(int{s.holeCount});
    bool differs = false;
    const auto recorded = [&](double v) {
        const double half = v + 0.5;
        if (half < 0 && std::fabs(half - std::round(half)) > 1e-4)
            differs = true;
        return std::trunc(half) / unit;
    };
    holes.clear();
    for (int i = 0; i < count; ++i) {
        const double a = double(start + i * step) * kPiHoles / 18000.0;
        const double x = recorded(cx + radius * std::cos(a));
        const double y = recorded(cy + radius * std::sin(a));
        holes.emplace_back(x, y);
    }
    return differs;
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
    std::vector<std::pair<double, double>> holes;
    if (!s.mirror && !s.rotation && !s.writingMacros && s.cState == 0 &&
        holesRoundUpBelowZero(holes)) {
        for (const auto& [x, y] : holes) {
            s.pendingX = x;
            s.pendingY = y;
            s.record.kind = 1001;
            if (UnfoldEmit() != 0)
                return;
        }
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
    // The controller's first hole is one pitch on, whether or not the line starts at a hit.
    if (UnfoldRoundsApartFromHead(s.linePitch * UnfoldCos(s.lineAngle),
                                  s.linePitch * UnfoldSin(s.lineAngle)))
        return;
    const double angle = s.lineAngle;
    const std::int16_t count = s.holeCount;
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
    const double start = s.circleStart, step = s.arcStep;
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
