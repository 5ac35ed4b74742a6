// Hole patterns: a circle (G26), a line (G28), an arc (G29) and a grid (G36 rows along X, G37
// columns along Y) of holes punched with the current tool from one block. Each is read as the
// controller reads it (ncarith.h): its words as held and recorded, its point where the controller
// holds the head. The line carries the recorded words, which a generator writes as they stand; a
// pattern whose holes the written words would still put elsewhere goes out hole by hole.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

// The M12 checks of the circle and the arc: the chord-like step along the circle, and the index
// tool's angle step (lifted on a KALDER-list machine like the pitch).
bool circleStepRefused(double radius, double step, double indexStep) {
    const UnfoldState& s = Unfold();
    if (!s.m12)
        return false;
    if (UnfoldM12Check(NcHeld(radius) * step * kNcRadiansPerDegree, step))
        return true;
    if (s.cState != 0 && !s.setup.kalder && UnfoldAngleStepTooLarge(indexStep)) {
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

// A pattern goes out hole by hole up to this many holes.
constexpr long long kMostHolesOneByOne = 100000;

bool metricHoles() {
    return !Unfold().setup.inch;
}

// A recorded length as the line holds a library length (hundredths times 10 in millimetres).
std::int32_t libraryOf(std::int32_t units) {
    return metricHoles() ? 10 * units : units;
}

// The pattern's holes as the controller punches them at the part's own zero point (program
// units), and whether the pattern written at its place on the sheet may punch one elsewhere.
struct Holes {
    std::vector<std::pair<double, double>> at;
    bool differs = false;
};

// The holes a record gives from its point (record units), `points` running the record's points
// into a sink. A hole worked out off the record's point by a rounding that depends on where the
// point lies (a circle's hole left of or below the zero point comes up towards it: -0.4545 is
// recorded -0.44, where the circle at its place on the sheet rounds it to -0.45) differs: the
// points are worked out again about the point moved far up and right, as a place on the sheet
// moves it, and compared.
template <class Points> Holes holesOf(std::int64_t x, std::int64_t y, Points points) {
    constexpr std::int64_t kFar = 10000000;
    const double unit = metricHoles() ? 100.0 : 1000.0;
    Holes h;
    points(x, y, [&](std::int64_t px, std::int64_t py, std::int64_t) {
        h.at.emplace_back(double(px) / unit, double(py) / unit);
        return true;
    });
    std::size_t i = 0;
    points(x + kFar, y + kFar, [&](std::int64_t px, std::int64_t py, std::int64_t) {
        if (i >= h.at.size() || double(px - kFar) / unit != h.at[i].first ||
            double(py - kFar) / unit != h.at[i].second)
            h.differs = true;
        ++i;
        return true;
    });
    return h;
}

// Holes may be worked out hole by hole where no index tool turns with them (a circle's and an
// arc's holes turn it; a line's and a grid's hit at its angle) and no macro written as blocks
// moves them after the converter.
bool holesAtTheirPlace(bool turning = true) {
    const UnfoldState& s = Unfold();
    return !s.writingMacros && (s.cState == 0 || !turning);
}

// A pattern the controller would record otherwise than the pattern written at its place on the
// sheet is punched hole by hole where the controller records each hole. A place the pattern
// punches again is one hole of it, as the controller's record of the pattern punches it.
bool punchedHoleByHole(const Holes& holes) {
    if (!holes.differs)
        return false;
    // Under M12 the controller would measure each hole's move, where it measures the pattern's
    // one record: the generated program's moves are not the part's.
    const UnfoldState& s = Unfold();
    if (s.m12 && !s.setup.kalder) {
        UnfoldRefuseLine("a pattern whose holes are punched one by one under M12 cannot be "
                         "carried: the controller measures each hole's move against the largest "
                         "nibbling pitch, where it measures the pattern's one record.");
        return true;
    }
    UnfoldPunchOneByOne(holes.at);
    return true;
}

// The point the controller records a pattern at the head by (mirrored), in record units, and
// whether its exact place lies so near a rounding tie that a place on the sheet may round it
// otherwise.
struct RecordPoint {
    std::int64_t x, y;
    bool nearTie;
};

// The point held, turned by a running rotated call as the controller turns a record's point.
RecordPoint recordAt(float x, float y) {
    UnfoldHeldRotation(x, y);
    return {NcRecordLength(x, metricHoles()), NcRecordLength(y, metricHoles()),
            UnfoldNearTie(x) || UnfoldNearTie(y)};
}

// Whether a point the generated program works out from its head (`x`, `y`) is recorded elsewhere
// than the controller's, or may be (near a tie) where `nearTies`.
bool recordsApart(float x, float y, const RecordPoint& point, bool nearTies = true) {
    return (nearTies && (UnfoldNearTie(x) || UnfoldNearTie(y))) ||
           NcRecordLength(x, metricHoles()) != point.x ||
           NcRecordLength(y, metricHoles()) != point.y;
}

// Where the generated program's head stands before a pattern from the head (unrotated), and
// whether the controller records the pattern's point elsewhere from there, or from another head
// the program may stand at, than from its own head (or may, near a tie, where `nearTies`).
bool writtenApart(const RecordPoint& point, float& wx, float& wy, bool nearTies = true) {
    if (Unfold().rotation)
        return false;
    float x[2] = {}, y[2] = {};
    const int heads = UnfoldWrittenHeads(x, y);
    wx = x[0];
    wy = y[0];
    for (int i = 0; i < heads; ++i)
        if (recordsApart(x[i], y[i], point, nearTies))
            return true;
    return false;
}

// A circle or an arc of holes whose index tool turns with them cannot go hole by hole: from a
// head the generated program records elsewhere than the controller it is refused. (Near a tie,
// where it may only, it goes as written.) True when refused.
bool refusedTurningFromHead(const RecordPoint& centre) {
    float wx, wy;
    if (!writtenApart(centre, wx, wy, false))
        return false;
    UnfoldRefuseLine("a circle or an arc of holes of an index tool from where a pattern of words "
                     "past the resolution left the head: the generated program starts it from "
                     "another hundredth than the controller, and its holes turn the tool.");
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
    const double start = s.circleStart;
    float cx, cy;
    UnfoldHeldMirroredHead(cx, cy);
    const BoltCircleParams p =
        NcBoltCircleRecord(NcHeld(s.circleRadius), UnfoldHeldTurn(UnfoldHeldMirrorAngle(start)),
                           s.holeCount, metricHoles());
    const RecordPoint centre = recordAt(cx, cy);
    float wx = cx, wy = cy;
    const bool apart = writtenApart(centre, wx, wy);
    if (holesAtTheirPlace()) {
        Holes holes = holesOf(centre.x, centre.y, [&](auto x, auto y, NcPointSink at) {
            return NcBoltCirclePoints(x, y, p, at);
        });
        holes.differs = holes.differs || centre.nearTie || apart;
        if (punchedHoleByHole(holes)) {
            s.circleStart = UnfoldMirrorAngle(s.circleStart);
            return;
        }
    } else if (refusedTurningFromHead(centre)) {
        return;
    }
    // The mirrored start angle stays.
    s.circleStart = UnfoldMirrorAngle(s.circleStart);
    UnfoldMirrorToolAngle();
    UnfoldRecord& r = s.record;
    r.kind = 26;
    r.p[1] = libraryOf(p.radius);
    r.p[2] = UnfoldTurnedAngleItem(UnfoldHeldMirrorAngle(start));
    r.p[3] = UnfoldHalves(s.holeCount, 0);
    UnfoldEmitMirrored();
    UnfoldWrittenHeadAfter(wx, wy);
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
    if (UnfoldM12Check(NcHeld(s.linePitch), s.lineAngle))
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
    const float spacing = NcHeld(s.linePitch);
    const double turned = UnfoldHeldMirrorAngle(angle);
    const HoleLineParams p =
        NcHoleLineRecord(spacing, UnfoldHeldTurn(turned), count, metricHoles());
    if (count > 0 && holesAtTheirPlace(false)) {
        // The first hole one spacing from the head as the controller holds both (the record's
        // point turned by a running rotated call), and as the generated program works it out
        // from the head the line gives with the recorded words.
        float x, y;
        UnfoldHeldMirroredHead(x, y);
        float wx[2], wy[2];
        int heads = 1;
        if (s.rotation) {
            double headX, headY;
            UnfoldHeadReference(headX, headY);
            UnfoldRotatePoint(headX, headY);
            wx[0] = NcHeld(UnfoldAsRecorded(headX));
            wy[0] = NcHeld(UnfoldAsRecorded(headY));
        } else {
            heads = UnfoldWrittenHeads(wx, wy);
        }
        NcHeldStep(x, y, spacing, turned);
        const RecordPoint first = recordAt(x, y);
        Holes holes = holesOf(first.x, first.y, [&](auto hx, auto hy, NcPointSink at) {
            return NcHoleLinePoints(hx, hy, p, NcStandardCosTable(), at);
        });
        // (A first hole the generated program works out near a tie may round elsewhere where
        // the program stands at its place on the sheet.)
        holes.differs = holes.differs || first.nearTie;
        for (int i = 0; i < heads; ++i) {
            NcHeldStep(wx[i], wy[i], double(p.spacing) / (metricHoles() ? 100.0 : 1000.0),
                       double(p.angle) * 0.01);
            holes.differs = holes.differs || recordsApart(wx[i], wy[i], first);
        }
        // An index tool punches them at its angle, turned by a running mirror.
        if (holes.differs)
            UnfoldMirrorToolAngle();
        if (punchedHoleByHole(holes)) {
            UnfoldPunchedPatternMove(28);
            return;
        }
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
        r.p[1] = libraryOf(p.spacing);
        r.p[2] = UnfoldTurnedAngleItem(turned);
        r.p[3] = UnfoldHalves(count, 0);
        float wx, wy;
        if (!s.rotation)
            UnfoldWrittenHead(wx, wy);
        UnfoldEmitMirrored(step * UnfoldCos(s.lineAngle), step * UnfoldSin(s.lineAngle));
        if (!s.rotation) {
            NcHoleLineEnd(wx, wy, NcHeld(p.spacing / (metricHoles() ? 100.0 : 1000.0)),
                          NcHeld(r.p[2] * 0.01), count);
            UnfoldWrittenHeadAfter(wx, wy);
        }
    }
    s.lineAngle = angle;
    s.holeCount = count;
    UnfoldPunchedPatternMove(28);
}

void UnfoldArcOfHoles() {
    UnfoldState& s = Unfold();
    UnfoldReadLength('I', s.circleRadius);
    UnfoldReadAngle('J', s.circleStart);
    UnfoldReadAngle('P', s.arcStep);
    UnfoldReadCount('K', s.holeCount);
    if (circleStepRefused(s.circleRadius, NcHeld(s.arcStep), std::fabs(NcHeld(s.arcStep))))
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
    const bool flips = s.mirror && (s.mirrorType == 2 || s.mirrorType == 3);
    // No holes or a negative count still punches the hole at the start angle.
    const int holes = std::max<int>(s.holeCount, 1);
    const HoleArcParams p =
        NcHoleArcRecord(NcHeld(s.circleRadius), UnfoldHeldTurn(UnfoldHeldMirrorAngle(start)),
                        flips ? -double{NcHeld(step)} : double{NcHeld(step)}, holes, metricHoles());
    float cx, cy;
    UnfoldHeldMirroredHead(cx, cy);
    const RecordPoint centre = recordAt(cx, cy);
    if (!holesAtTheirPlace() && refusedTurningFromHead(centre))
        return;
    if (holesAtTheirPlace()) {
        float wx, wy;
        const bool apart = writtenApart(centre, wx, wy);
        Holes h = holesOf(centre.x, centre.y, [&](auto x, auto y, NcPointSink at) {
            return NcHoleArcPoints(x, y, p, at);
        });
        h.differs = h.differs || centre.nearTie || apart;
        if (punchedHoleByHole(h)) {
            UnfoldPunchedPatternMove(29);
            return;
        }
    }
    s.circleStart = UnfoldMirrorAngle(start);
    if (flips)
        s.arcStep = -step;
    UnfoldMirrorToolAngle();
    UnfoldRecord& r = s.record;
    r.kind = 29;
    r.p[1] = libraryOf(p.radius);
    r.p[2] = UnfoldTurnedAngleItem(UnfoldHeldMirrorAngle(start));
    r.p[3] = p.angleStep;
    r.p[4] = UnfoldHalves(holes, 0);
    float wx, wy;
    if (!s.rotation)
        UnfoldWrittenHead(wx, wy);
    UnfoldEmitMirrored();
    if (!s.rotation) {
        NcHeldStep(wx, wy, NcHeld(p.radius / (metricHoles() ? 100.0 : 1000.0)),
                   NcHeld(r.p[2] * 0.01) + (s.holeCount - 1) * double{NcHeld(r.p[3] * 0.01)});
        UnfoldWrittenHeadAfter(wx, wy);
    }
    s.circleStart = start;
    s.arcStep = step;
    // The position ends on the last hole.
    if (s.cState == 1)
        s.cValue += (s.holeCount - 1) * step;
    UnfoldPunchedPatternMove(29);
}

void UnfoldGridOfHoles() {
    UnfoldState& s = Unfold();
    const bool rows = s.statement == 36;
    // The controller's pitches are the words of X and I (Y and J): the later one in the block.
    UnfoldReadOneWord('X', 'I', s.gridPitchX);
    UnfoldReadCount('P', s.gridCountX);
    UnfoldReadOneWord('Y', 'J', s.gridPitchY);
    UnfoldReadCount('K', s.gridCountY);
    // The controller checks the pitches along the grid's angle Q and across it.
    double gridQ = 0.0;
    UnfoldReadAngle('Q', gridQ);
    const double q90 = NcHeld(gridQ) + 90.0;
    if (s.m12 && !s.setup.kalder &&
        (UnfoldStepTooLong(NcHeld(s.gridPitchX), NcHeld(gridQ)) ||
         UnfoldStepTooLong(NcHeld(s.gridPitchY), q90))) {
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
    // The controller turns the grid by its Q and a running rotated call; a pitch it records as 0
    // punches its holes again where they stand, which a generator leaves out of the grid it
    // writes. Such a grid goes out hole by hole, where the controller records each hole.
    // (A mirror turns the grid's angle and, but for one of both axes, its second pitch.)
    double q = 0.0;
    UnfoldReadAngle('Q', q);
    double pitchJ = pitchY;
    if (s.mirror && s.mirrorType >= 2 && s.mirrorType <= 4) {
        q = UnfoldHeldMirrorAngle(q);
        if (s.mirrorType != 4)
            pitchJ = -pitchY;
    }
    const float gridAngle = NcHeld(UnfoldHeldTurn(q));
    const std::int32_t unitsX = UnfoldHeldUnits(pitchX), unitsY = UnfoldHeldUnits(pitchY);
    const bool turned = gridAngle != 0.0f;
    const bool again = (unitsX == 0 && s.gridCountX > 0) || (unitsY == 0 && s.gridCountY > 0);
    // (A grid of more holes than a program would write one by one is refused.)
    const long long holeCount = (s.gridCountX + 1LL) * (s.gridCountY + 1LL);
    if ((turned || again) && holesAtTheirPlace(false) && holeCount > kMostHolesOneByOne) {
        UnfoldRefuseLine("a grid of holes turned or punching its holes again, of more holes than "
                         "are written one by one.");
        return;
    }
    const bool oneByOne =
        holesAtTheirPlace(false) && !(s.setup.singleHits & (rows ? kSingleHitG36 : kSingleHitG37));
    float headX, headY;
    UnfoldHeldMirroredHead(headX, headY);
    const RecordPoint first = recordAt(headX, headY);
    const auto holeByHole = [&] {
        const GridParams p = NcGridRecord(gridAngle, NcHeld(pitchX), s.gridCountX, NcHeld(pitchJ),
                                          s.gridCountY, metricHoles());
        Holes holes = holesOf(first.x, first.y, [&](auto hx, auto hy, NcPointSink at) {
            return NcGridPoints(rows, hx, hy, p, at);
        });
        holes.differs = true;
        s.gridPitchX = pitchX;
        s.gridPitchY = pitchY;
        s.mergeRequest = false;
        punchedHoleByHole(holes);
        UnfoldPunchedPatternMove(s.statement);
    };
    if ((turned || again) && oneByOne) {
        holeByHole();
        return;
    }
    if (turned) {
        UnfoldRefuseLine("a grid of holes turned by Q, a mirror or a rotated call in a macro "
                         "written as blocks: the generated grid would not turn its holes as the "
                         "controller does.");
        return;
    }
    // From where the generated program's head stands: where the controller records it as its
    // own, or hole by hole.
    float writtenX, writtenY;
    if (oneByOne && writtenApart(first, writtenX, writtenY) && holeCount <= kMostHolesOneByOne) {
        holeByHole();
        return;
    }
    UnfoldRecord& r = s.record;
    r.kind = static_cast<std::int16_t>(rows ? 36 : 37);
    r.p[1] = UnfoldRecordedLength(s.gridPitchX);
    r.p[2] = UnfoldHalves(s.gridCountX + 1, 0);
    r.p[3] = UnfoldRecordedLength(s.gridPitchY);
    r.p[4] = UnfoldHalves(s.gridCountY + 1, 0);
    float wx, wy;
    if (!s.rotation)
        UnfoldWrittenHead(wx, wy);
    UnfoldEmitMirrored(startX, startY);
    if (!s.rotation) {
        // (Library lengths: thousandths of the unit.)
        NcGridEnd(rows, wx, wy, NcHeld(r.p[1] / 1000.0), s.gridCountX, NcHeld(r.p[3] / 1000.0),
                  s.gridCountY);
        UnfoldWrittenHeadAfter(wx, wy);
    }
    s.gridPitchX = pitchX;
    s.gridPitchY = pitchY;
    UnfoldPunchedPatternMove(s.statement);
}
