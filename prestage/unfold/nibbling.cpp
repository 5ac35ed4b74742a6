// Nibbling: overlapping hits of the current tool along a line with a two-size tool (G66), around a
// rectangle (G67), along a line (G69, G79) and along an arc (G68, G78).
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

namespace {

bool mirrorsOneAxis() {
    const UnfoldState& s = Unfold();
    return s.mirror && (s.mirrorType == 2 || s.mirrorType == 3);
}

// Words the controller keeps as written, for a later statement that leaves them out: a statement
// that turns them for its own record (by a mirror, by its sides' signs) gives them back at its end.
class WrittenWords {
  public:
    WrittenWords(std::initializer_list<double*> words) {
        for (double* w : words)
            kept_.emplace_back(w, *w);
    }
    WrittenWords(const WrittenWords&) = delete;
    WrittenWords& operator=(const WrittenWords&) = delete;
    ~WrittenWords() {
        for (const auto& [word, value] : kept_)
            *word = value;
    }

  private:
    std::vector<std::pair<double*, double>> kept_;
};

// The pitch check of G68 and G69 (always, on every machine) and of G78 and G79 (in M12 mode,
// which checks nothing on the KALDER list): a pitch that is not positive, or a step longer than
// the largest M12 pitch, is error 147.
bool pitchRefused(bool always, double pitch, double degrees) {
    const UnfoldState& s = Unfold();
    if (!always && (!s.m12 || s.setup.kalder))
        return false;
    if (pitch > 0.0 && !UnfoldStepTooLong(NcHeld(pitch), NcHeld(degrees)))
        return false;
    UnfoldNumberedError(147);
    return true;
}

// A side of G67's ring whose overlap pitch (the controller's rule, the words held) is above the
// largest M12 pitch of the machine (0 where its file gives none).
bool sideAboveLargestPitch(double length, double tool) {
    return UnfoldStepTooLong(NcOverlapRule(std::fabs(NcHeld(length)), NcHeld(tool), 0.0).pitch,
                             0.0);
}

void storeReal(std::int32_t* slots, double value) {
    std::memcpy(slots, &value, sizeof value);
}

// P and Q are the sizes of the tool (either way round, for a tool turned a quarter); a tool the
// files do not hold is taken as written.
bool toolsOwnSizes(int tool, double p, double q) {
    const _tools* t = UnfoldToolRecord(tool);
    if (t == nullptr)
        return true;
    const std::int32_t a = t->size_x, b = t->size_y != 0 ? t->size_y : t->size_x;
    const std::int32_t lp = std::abs(UnfoldLibraryLength(p)), lq = std::abs(UnfoldLibraryLength(q));
    return (lp == a && lq == b) || (lp == b && lq == a);
}

// The controller walks the ring from its first hit in floating point and records each hit by
// truncating it plus a half; the step along Y is worked out from an angle a hair above 90
// degrees, so that X drifts a hair off the exact places as the walk goes on. A hit whose exact
// place lies on a rounding tie (35 mm in 8 steps is 4.375 mm) thus rounds by the way round the
// ring is walked and by the sums on the way. The ring's hits as the controller punches them, each
// place once; true when one of them lies on a tie. `dx` and `dy` lead from the position to the
// first hit; the hits come in millimetres or inches.
bool ringOnTie(double dx, double dy, std::vector<std::pair<double, double>>& hits) {
    const UnfoldState& s = Unfold();
    const double unit = s.setup.inch ? 1000.0 : 100.0;
    const double p = std::fabs(s.toolP), q = std::fabs(s.toolQ);
    if (!(p > 0.0) || !(q > 0.0))
        return false;
    // Each side by the controller's overlap rule for the tool size (NcArith).
    const NcPitchSteps alongX = NcOverlapRule(std::fabs(s.nibLength), p, 0);
    const NcPitchSteps alongY = NcOverlapRule(std::fabs(s.nibSecond), q, 0);
    // The controller appends no ring for counts beyond what its record holds.
    if (alongX.steps >= 32767 || alongY.steps >= 32767)
        return false;
    // The first hit as the controller records it, in single precision.
    double cx = s.currentX, cy = s.currentY;
    UnfoldMirrorPoint(cx, cy);
    float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    fx += static_cast<float>(dx);
    fy += static_cast<float>(dy);
    // A rotated call turns the first hit about its centre and the walk by its angle.
    double rx = fx, ry = fy;
    UnfoldRotatePoint(rx, ry);
    const double x0 = std::round(UnfoldAsRecorded(rx) * unit);
    const double y0 = std::round(UnfoldAsRecorded(ry) * unit);
    // A pitch takes the direction of its side (a side shorter than the tool too).
    const double pa = std::copysign(std::fabs(alongX.pitch), s.nibLength < 0.0 ? -1.0 : 1.0) * unit;
    const double pb = std::copysign(std::fabs(alongY.pitch), s.nibSecond < 0.0 ? -1.0 : 1.0) * unit;
    const double g =
        double{s.rotation ? static_cast<float>(s.rotationAngle) : 0.0f} * kNcRadiansPerDegree;
    double u[2] = {pa * std::cos(g), pa * std::sin(g)};
    double v[2] = {pb * std::cos(g + 90 * kNcRadiansPerDegree),
                   pb * std::sin(g + 90 * kNcRadiansPerDegree)};
    const int nx = alongX.steps + 1, ny = alongY.steps + 1;
    // The walk starts along the longer side; along Y when both are as long.
    const bool xFirst = std::fabs(pa) * nx > std::fabs(pb) * ny;
    if (!xFirst)
        std::swap(u, v);
    const int m1 = xFirst ? nx : ny, m2 = xFirst ? ny : nx;
    double ax = x0 - u[0] + 0.5, ay = y0 - u[1] + 0.5;
    bool tie = false;
    hits.clear();
    std::set<std::pair<double, double>> punched;
    const auto hit = [&]() {
        // Away from a tie a hit stands a step's fraction from the half, far above the drift.
        tie = tie || std::fabs(ax - std::round(ax)) < 1e-4 || std::fabs(ay - std::round(ay)) < 1e-4;
        // The walk comes back to the first hit (on a side of one hit, over the whole side): a
        // place punched already punches nothing more.
        const std::pair<double, double> at{std::trunc(ax) / unit, std::trunc(ay) / unit};
        if (punched.insert(at).second)
            hits.push_back(at);
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m1 - pass; ++i) {
            ax += u[0];
            ay += u[1];
            hit();
        }
        for (int i = 0; i < m2 - 1; ++i) {
            ax += v[0];
            ay += v[1];
            hit();
        }
        for (double* w : {u, v}) {
            w[0] = -w[0];
            w[1] = -w[1];
        }
    }
    return tie;
}

// A length and an angle as the line carries them and a generator writes them (the controller
// then holds the written word in single precision).
double lineLength(double v) {
    return UnfoldLibraryLength(v) / 1000.0;
}

double lineAngle(double degrees) {
    return sRealToCenti(degrees) / 100.0;
}

// The hits a path's record gives (record units), each place once as the controller's record
// punches it; `points` runs the record from its point.
using PathHits = std::vector<std::pair<std::int64_t, std::int64_t>>;

template <class Points> PathHits pathHits(float x, float y, Points points) {
    UnfoldHeldRotation(x, y);
    const bool metric = !Unfold().setup.inch;
    PathHits hits;
    std::set<std::pair<std::int64_t, std::int64_t>> punched;
    points(NcRecordLength(x, metric), NcRecordLength(y, metric),
           [&](std::int64_t hx, std::int64_t hy, std::int64_t) {
               if (punched.insert({hx, hy}).second)
                   hits.emplace_back(hx, hy);
               return true;
           });
    return hits;
}

// A path from the controller's head by the words as held, and from each head the generated
// program's may stand at by the words written for it (in a rotated call, the controller's head,
// which the line builder turns); `path(x, y, written)` gives the hits. The written path is the
// first that steps otherwise than the controller's, else the controller's own.
struct Paths {
    PathHits controller, written;
};

template <class Path> Paths pathsFromHeads(Path path) {
    Paths p;
    float x[2] = {}, y[2] = {};
    UnfoldHeldMirroredHead(x[0], y[0]);
    p.controller = path(x[0], y[0], false);
    const int heads = Unfold().rotation ? 1 : UnfoldWrittenHeads(x, y);
    for (int i = 0; i < heads; ++i) {
        p.written = path(x[i], y[i], true);
        if (p.written != p.controller)
            break;
    }
    return p;
}

// A path whose words divide or step it otherwise than the words written for it (a word past the
// resolution a generated program writes) is punched hit by hit where the controller records each
// hit; where no hit may stand at its place (an index tool turning with it, a macro written as
// blocks) it is refused. True when the path went so.
bool hitByHit(const Paths& paths) {
    const PathHits& controller = paths.controller;
    if (controller == paths.written)
        return false;
    UnfoldState& s = Unfold();
    if (s.cState != 0 || s.writingMacros) {
        UnfoldRefuseLine("a nibbling path whose words a generated program writes step it "
                         "otherwise, with an index tool or in a macro written as blocks: its hits "
                         "cannot be written where the controller punches them.");
        return true;
    }
    const double unit = s.setup.inch ? 1000.0 : 100.0;
    std::vector<std::pair<double, double>> at;
    for (const auto& [x, y] : controller)
        at.emplace_back(double(x) / unit, double(y) / unit);
    UnfoldHitsOneByOne(at, "a nibbling path under M12 whose words a generated program writes "
                           "step it otherwise: its hits one by one would move farther than the "
                           "largest pitch, which the controller refuses.");
    return true;
}

// The hits of a line path (G69, G79) from the head, of its length, direction, tool width and
// pitch (NcArith): half the tool width beside the line, steps of the line rule.
PathHits linePath(double length, double along, double width, double pitch, float x, float y) {
    const UnfoldState& s = Unfold();
    if (length < 0) {
        along += 180;
        length = -length;
    }
    const double turned = UnfoldHeldMirrorAngle(along);
    if (mirrorsOneAxis())
        width = -width;
    NcHeldStep(x, y, std::fabs(width) / 2, width >= 0 ? turned + 90 : turned - 90);
    const LineHitsParams p =
        NcLineHitsRecord(NcLineRule(length, pitch), UnfoldHeldTurn(turned), !s.setup.inch);
    return pathHits(x, y, [&](std::int64_t hx, std::int64_t hy, NcPointSink at) {
        return NcLineHitPoints(hx, hy, p, at);
    });
}

// The hits of an arc path (G68 nibbling, G78 punching) about the head.
PathHits arcPath(bool nibbling, float radius, double start, double sweep, float width, float pitch,
                 float x, float y) {
    const UnfoldState& s = Unfold();
    if (s.mirror && s.mirrorType >= 2 && s.mirrorType <= 4) {
        start = UnfoldHeldMirrorAngle(start);
        if (s.mirrorType != 4)
            sweep = -sweep;
    }
    // The machine's largest pitch as the converter's M12 checks take it (the controller's).
    const double largest = NcHeld(s.setup.maxPitch * 0.001);
    const NcPitchSteps rule = nibbling ? NcArcRuleNibbling(radius, sweep, width, pitch, largest)
                                       : NcArcRulePunching(radius, sweep, pitch);
    const ArcNibbleParams p =
        NcArcHitsRecord(radius, width, UnfoldHeldTurn(start), rule, !s.setup.inch);
    return pathHits(x, y, [&](std::int64_t hx, std::int64_t hy, NcPointSink at) {
        return NcArcHitPoints(hx, hy, p, at);
    });
}

// G66's record as the controller places it: D back from the head along the line, then the tool's
// centre half its sizes on (at the corner's direction when it has a cross size).
bool overlapLineRecordRefused() {
    const UnfoldState& s = Unfold();
    double angle = s.lineAngle, p = s.toolP, q = s.toolQ;
    if (s.nibLength < 0.0) {
        angle += 180.0;
        p = -p;
        q = -q;
    }
    const double a = UnfoldMirrorAngle(angle);
    if (mirrorsOneAxis()) {
        p = -p;
        q = -q;
    }
    double h = std::fabs(p) / 2.0, t = a;
    if (q != 0.0) {
        h = std::sqrt(p * p + q * q) / 2.0;
        t = p > 0.0 ? a + NcVectorAngle(p / 2.0, q / 2.0) : a - NcVectorAngle(-p / 2.0, -q / 2.0);
    }
    return UnfoldM12PatternRecordRefused(
        -s.d66 * std::cos(a * kNcRadiansPerDegree) + h * std::cos(t * kNcRadiansPerDegree),
        -s.d66 * std::sin(a * kNcRadiansPerDegree) + h * std::sin(t * kNcRadiansPerDegree));
}

} // namespace

void UnfoldOverlapLine() {
    UnfoldState& s = Unfold();
    // A W word calls a list, which must be there; the pattern punches itself.
    if (UnfoldPatternList() < 0)
        return;
    UnfoldReadLength('I', s.nibLength);
    UnfoldReadAngle('J', s.lineAngle);
    UnfoldReadLength('P', s.toolP);
    if (!UnfoldReadLength('Q', s.toolQ))
        s.toolQ = s.toolP;
    const bool second = UnfoldReadLength('K', s.nibSecond);
    if (!second)
        s.nibSecond = 0.0;
    if (!UnfoldReadLength('D', s.d66))
        s.d66 = 0.0;
    // The controller checks one pitch, the words held: across the line where K gives its width,
    // else along it (a line run backwards turns the tool's sizes too).
    const float heldLength = NcHeld(s.nibLength);
    const double sign = heldLength < 0 ? -1.0 : 1.0;
    const double heldP = sign * NcHeld(s.toolP), heldQ = sign * NcHeld(s.toolQ);
    if (s.m12 && !s.setup.kalder && heldP != 0.0 && (!second || heldQ != 0.0)) {
        const double pitch = second
                                 ? NcOverlapRule(NcHeld(s.nibSecond), heldQ, 0.0).pitch
                                 : NcOverlapRule(std::fabs(heldLength), heldP, NcHeld(s.d66)).pitch;
        if (UnfoldStepTooLong(pitch, NcHeld(s.lineAngle) + (heldLength < 0 ? 180.0 : 0.0))) {
            UnfoldNumberedError(147);
            return;
        }
    }
    if (overlapLineRecordRefused())
        return;
    // Past the controller's own checks: it counts the rows of a negative K toward zero and lays
    // them on Q's side at a pitch of its own; no G66 the generators write (K positive) gives them.
    if (second && s.nibSecond < 0.0) {
        UnfoldRefuseLine("G66 with a negative K cannot be carried: the controller lays its rows "
                         "at a count and pitch no positive K gives.");
        return;
    }
    const double angle = s.lineAngle;
    // The tool sizes take the mirrored side for this line only.
    const WrittenWords written{&s.toolP, &s.toolQ};
    s.lineAngle = UnfoldMirrorAngle(angle);
    if (mirrorsOneAxis()) {
        s.toolP = -s.toolP;
        s.toolQ = -s.toolQ;
    }
    UnfoldMirrorToolAngle();
    double a = s.lineAngle, p = s.toolP, q = s.toolQ;
    if (s.nibLength < 0.0) {
        a += 180.0;
        p = -p;
        q = -q;
    }
    // The tool's near end sits D before the line start, its centre line half the cross size
    // beside the line.
    const double along = std::fabs(p) / 2.0 - s.d66, across = q / 2.0;
    int nA = 0, nB = 0;
    sPitchLengthNum(nA, std::fabs(s.nibLength), p, s.d66);
    // The line builder reads the step count from the hole count, which the controller keeps for
    // the hole patterns' K: it is given back after the line.
    const std::int16_t keptCount = s.holeCount;
    s.holeCount = static_cast<std::int16_t>(nA);
    if (second) {
        sPitchLengthNum(nB, s.nibSecond, q, 0.0);
        s.holeCount = static_cast<std::int16_t>(nB);
    }
    UnfoldRecord& r = s.record;
    r.kind = 66;
    r.p[1] = sRealToCenti(a);
    r.p[2] = UnfoldHalves(nA + 1, second ? nB + 1 : 1);
    UnfoldEmitMirrored(along * UnfoldCos(a) - across * UnfoldSin(a),
                       along * UnfoldSin(a) + across * UnfoldCos(a));
    s.holeCount = keptCount;
    s.lineAngle = angle;
    UnfoldPunchedPatternMove(s.statement);
}

void UnfoldOverlapRectangle() {
    UnfoldState& s = Unfold();
    // A W word calls a list, which must be there; the pattern punches itself.
    if (UnfoldPatternList() < 0)
        return;
    UnfoldReadLength('I', s.nibLength);
    UnfoldReadLength('J', s.nibSecond);
    UnfoldReadLength('P', s.toolP);
    if (!UnfoldReadLength('Q', s.toolQ))
        s.toolQ = s.toolP;
    int nX = 0, nY = 0;
    if (s.m12 && !s.setup.kalder && s.toolP != 0.0 && s.toolQ != 0.0 &&
        (sideAboveLargestPitch(s.nibLength, s.toolP) ||
         sideAboveLargestPitch(s.nibSecond, s.toolQ))) {
        UnfoldNumberedError(147);
        return;
    }
    // The controller steps the ring by P and Q as written; the generators nibble with the tool's
    // own sizes, so a ring for other sizes would be punched elsewhere.
    if (UnfoldCurrentBuild().build != UnfoldBuild::HitList &&
        !toolsOwnSizes(s.tool, s.toolP, s.toolQ)) {
        UnfoldRefuseLine("G67 with P and Q other than the tool's sizes cannot be carried: the "
                         "generated program nibbles with the tool's own.");
        return;
    }
    // The mirror turns the sides, and the tool sizes take their signs, for this ring only.
    const WrittenWords written{&s.nibLength, &s.nibSecond, &s.toolP, &s.toolQ};
    if (s.mirror && (s.mirrorType == 2 || s.mirrorType == 4))
        s.nibLength = -s.nibLength;
    if (s.mirror && (s.mirrorType == 3 || s.mirrorType == 4))
        s.nibSecond = -s.nibSecond;
    // The controller's record is the first hit, half the tool in from the corner (I or J of 0
    // counting as positive).
    if (UnfoldM12PatternRecordRefused(
            (s.nibLength < 0.0 ? -std::fabs(s.toolP) : std::fabs(s.toolP)) / 2.0,
            (s.nibSecond < 0.0 ? -std::fabs(s.toolQ) : std::fabs(s.toolQ)) / 2.0))
        return;
    UnfoldMirrorToolAngle();
    // The first hit sits half a tool inside the corner; the tool sizes take the sides' signs.
    double dx = s.toolP / 2.0, dy = s.toolQ / 2.0;
    if (!(s.nibLength > 0.0)) {
        dx = -dx;
        s.toolP = -s.toolP;
    }
    if (!(s.nibSecond > 0.0)) {
        dy = -dy;
        s.toolQ = -s.toolQ;
    }
    std::vector<std::pair<double, double>> ring;
    if (UnfoldCurrentBuild().build != UnfoldBuild::HitList && ringOnTie(dx, dy, ring)) {
        // A rotated call turns the walk, whose drift no written ring carries; a macro written as
        // blocks runs its sums on the numbers of each place.
        if (s.rotation || s.writingMacros) {
            UnfoldRefuseLine("G67 with a hit on a rounding tie cannot be carried in a rotated "
                             "call or a macro: the generated program rounds the tie another way.");
            return;
        }
        // The generators walk the ring from the corner with the largest coordinates, and even
        // from the part's own corner (I negative) at its place on the sheet the walk's sums run on
        // other numbers (seeds 352, 3694, 28301): the ring is punched hit by hit.
        for (const auto& [x, y] : ring) {
            s.pendingX = x;
            s.pendingY = y;
            s.record.kind = 1001;
            if (UnfoldEmit() != 0)
                return;
        }
        return;
    }
    const double pitchX = sPitchLengthNum(nX, std::fabs(s.nibLength), s.toolP, 0.0);
    const double pitchY = sPitchLengthNum(nY, std::fabs(s.nibSecond), s.toolQ, 0.0);
    const std::int16_t keptCount = s.holeCount;
    s.holeCount = static_cast<std::int16_t>(nY);
    UnfoldRecord& r = s.record;
    r.kind = 67;
    // The hit-list build keeps the record two slots lower, where its single hits read it.
    const int at = UnfoldCurrentBuild().build == UnfoldBuild::HitList ? 1 : 3;
    storeReal(&r.p[at], pitchX * 1000.0);
    r.p[at + 2] = UnfoldHalves(nX + 1, 0);
    storeReal(&r.p[at + 4], pitchY * 1000.0);
    r.p[at + 6] = UnfoldHalves(nY + 1, 0);
    UnfoldEmitMirrored(dx, dy);
    s.holeCount = keptCount;
}

namespace {

// The line of G69 or G79 (G22's too) from its words in the state: length, angle, width, pitch.
// G22's length and direction are the controller's own reading of the line to its point, which it
// keeps in double precision (`worked`), not words it holds.
void nibbledLine(bool g69, bool worked = false) {
    UnfoldState& s = Unfold();
    if (pitchRefused(g69, s.nibPitch, s.lineAngle))
        return;
    const double heldLength = worked ? s.nibLength : NcHeld(s.nibLength);
    const double heldAngle = worked ? s.lineAngle : NcHeld(s.lineAngle);
    // The controller's hits from the words as held, and from the words the line carries.
    if (UnfoldCurrentBuild().build != UnfoldBuild::HitList && s.nibPitch != 0.0 &&
        hitByHit(pathsFromHeads([&](float x, float y, bool written) {
            return written
                       ? linePath(NcHeld(lineLength(s.nibLength)), NcHeld(lineAngle(s.lineAngle)),
                                  NcHeld(lineLength(s.toolP)), NcHeld(lineLength(s.nibPitch)), x, y)
                       : linePath(heldLength, heldAngle, NcHeld(s.toolP), NcHeld(s.nibPitch), x, y);
        }))) {
        UnfoldPunchedPatternMove(s.statement);
        return;
    }
    const double angle = s.lineAngle;
    // The width takes the mirrored side for this line; the controller keeps the word as written
    // for a line that leaves it out.
    const double width = s.toolP;
    s.lineAngle = UnfoldMirrorAngle(angle);
    if (mirrorsOneAxis())
        s.toolP = -s.toolP;
    UnfoldMirrorToolAngle();
    const double a = s.lineAngle + (s.nibLength < 0.0 ? 180.0 : 0.0);
    // The first hit sits half a tool width beside the line, on the side the width's sign gives.
    const double side = a + (s.toolP >= 0.0 ? 90.0 : -90.0);
    const double half = std::fabs(s.toolP) / 2.0;
    if (UnfoldM12PatternRecordRefused(half * UnfoldCos(side), half * UnfoldSin(side))) {
        s.lineAngle = angle;
        s.toolP = width;
        return;
    }
    int n = 0;
    sPitchAdjustNum(n, std::fabs(s.nibLength), s.nibPitch);
    const std::int16_t keptCount = s.holeCount;
    s.holeCount = static_cast<std::int16_t>(n);
    UnfoldRecord& r = s.record;
    r.kind = static_cast<std::int16_t>(g69 ? 69 : 79);
    r.p[3] = sRealToCenti(a);
    r.p[4] = UnfoldHalves(n + 1, 0);
    float wx, wy;
    UnfoldWrittenHead(wx, wy);
    UnfoldEmitMirrored(half * UnfoldCos(side), half * UnfoldSin(side));
    // The generated program's head after it: its length along its direction as written.
    double length = NcHeld(lineLength(s.nibLength)), along = NcHeld(lineAngle(s.lineAngle));
    if (length < 0) {
        along += 180;
        length = -length;
    }
    NcHeldStep(wx, wy, length, along);
    UnfoldWrittenHeadAfter(wx, wy);
    s.holeCount = keptCount;
    s.lineAngle = angle;
    s.toolP = width;
    UnfoldPunchedPatternMove(s.statement);
}

} // namespace

void UnfoldNibbleLine() {
    UnfoldState& s = Unfold();
    // A W word calls a list, which must be there; the pattern punches itself.
    if (UnfoldPatternList() < 0)
        return;
    UnfoldReadLength('I', s.nibLength);
    UnfoldReadAngle('J', s.lineAngle);
    UnfoldReadLength('P', s.toolP);
    UnfoldReadLength('Q', s.nibPitch);
    UnfoldReadLength('D', s.nibD);
    nibbledLine(s.statement == 69);
}

void UnfoldLineToPointPattern() {
    UnfoldState& s = Unfold();
    // In the laser head's section the controller punches the line, which a generated laser
    // section cannot (a punching statement there stops it, 359).
    if (s.contour) {
        UnfoldRefuseLine("G22 in the laser head's section cannot be carried: the controller "
                         "punches its line there, which a generated program does outside it.");
        return;
    }
    if (UnfoldPatternList() < 0)
        return;
    UnfoldReadLength('P', s.toolP);
    UnfoldReadLength('Q', s.nibPitch);
    double length = 0.0, degrees = 0.0;
    UnfoldLineToPoint(length, degrees);
    // It goes out as the G79 of its length and direction where the controller records the same
    // hits for that G79 as for the G22 (the line compares the two paths), else hit by hit.
    // The controller's G22 keeps the G79's own length and direction words.
    const double keptLength = s.nibLength, keptAngle = s.lineAngle;
    s.nibLength = length;
    s.lineAngle = degrees;
    nibbledLine(false, true);
    s.nibLength = keptLength;
    s.lineAngle = keptAngle;
}

void UnfoldNibbleArc() {
    UnfoldState& s = Unfold();
    // A W word calls a list, which must be there; the pattern punches itself.
    if (UnfoldPatternList() < 0)
        return;
    const bool g68 = s.statement == 68;
    UnfoldReadLength('I', s.circleRadius);
    UnfoldReadAngle('J', s.circleStart);
    UnfoldReadAngle('K', s.arcAngle);
    UnfoldReadLength('P', s.toolP);
    UnfoldReadLength('Q', s.nibPitch);
    UnfoldReadLength('D', s.nibD);
    if (pitchRefused(g68, s.nibPitch, s.arcAngle))
        return;
    // An arc angle of 0 gives no hits and the single hit of the line builder. Any other arc needs
    // a positive pitch and radius, or its hit count would divide by 0.
    UnfoldArcSteps steps;
    const bool arc = sRealToCenti(s.arcAngle) != 0;
    if (arc && (!(s.nibPitch > 0.0) || !(s.circleRadius > 0.0))) {
        UnfoldNumberedError(3);
        return;
    }
    // G78 steps as the controller punches it: the arc of its radius I divided by the pitch Q,
    // rounded up (the hits stand half the tool width P outside that arc).
    if (arc)
        steps = g68 ? UnfoldArcDivision(s.circleRadius, s.arcAngle, s.nibPitch, s.toolP,
                                        s.setup.maxPitch * 0.001)
                    : UnfoldArcDivision(s.circleRadius, s.arcAngle, s.nibPitch, 0.0, 0.0);
    else
        steps.pitch = s.nibPitch;
    // The index tool's angle step, whichever way the arc runs.
    if (s.cState != 0 && (g68 || (s.m12 && !s.setup.kalder)) &&
        UnfoldAngleStepTooLarge(steps.step)) {
        UnfoldNumberedError(148);
        return;
    }
    // The controller's hits from the words as held, and from the words a generator writes: a
    // punched arc's as the line carries them; a nibbled one's it works out itself, so those must
    // be at the resolution.
    if (UnfoldCurrentBuild().build != UnfoldBuild::HitList && s.nibPitch > 0.0 &&
        s.circleRadius > 0.0) {
        const bool atResolution = UnfoldWordAtResolution(s.circleRadius, false) &&
                                  UnfoldWordAtResolution(s.circleStart, true) &&
                                  UnfoldWordAtResolution(s.arcAngle, true) &&
                                  UnfoldWordAtResolution(s.toolP, false) &&
                                  UnfoldWordAtResolution(s.nibPitch, false);
        const Paths paths = pathsFromHeads([&](float x, float y, bool writtenWords) {
            if (!writtenWords || (g68 && atResolution))
                return arcPath(g68, NcHeld(s.circleRadius), NcHeld(s.circleStart),
                               NcHeld(s.arcAngle), NcHeld(s.toolP), NcHeld(s.nibPitch), x, y);
            if (g68)
                return PathHits{};
            return arcPath(false, NcHeld(lineLength(s.circleRadius)),
                           NcHeld(lineAngle(s.circleStart)), NcHeld(lineAngle(s.arcAngle)),
                           NcHeld(lineLength(s.toolP)), NcHeld(lineLength(s.nibPitch)), x, y);
        });
        if (hitByHit(paths)) {
            UnfoldPunchedPatternMove(s.statement);
            return;
        }
    }
    // The controller's record stands at the centre.
    if (UnfoldM12PatternRecordRefused(0.0, 0.0))
        return;
    const double start = s.circleStart, arcAngle = s.arcAngle;
    s.circleStart = UnfoldMirrorAngle(start);
    if (mirrorsOneAxis()) {
        s.arcAngle = -arcAngle;
        steps.step = -steps.step;
    }
    UnfoldMirrorToolAngle();
    const std::int16_t keptCount = s.holeCount;
    s.holeCount = static_cast<std::int16_t>(steps.count);
    s.adjustedPitch = steps.pitch;
    UnfoldRecord& r = s.record;
    r.kind = static_cast<std::int16_t>(g68 ? 68 : 78);
    r.p[1] = UnfoldLibraryLength(s.circleRadius + s.toolP / 2.0);
    r.p[2] = sRealToCenti(s.circleStart);
    r.p[5] = UnfoldHalves(steps.count + 1, 0);
    float wx, wy;
    UnfoldWrittenHead(wx, wy);
    UnfoldEmitMirrored();
    // The generated program's head after it: its radius along the end of its words as written.
    NcHeldStep(wx, wy, NcHeld(lineLength(s.circleRadius)),
               NcHeld(sRealToCenti(s.circleStart) / 100.0) +
                   NcHeld(sRealToCenti(s.arcAngle) / 100.0));
    UnfoldWrittenHeadAfter(wx, wy);
    s.holeCount = keptCount;
    s.circleStart = start;
    s.arcAngle = arcAngle;
    if (s.cState == 1)
        s.cValue += steps.count * steps.step;
    UnfoldPunchedPatternMove(s.statement);
}
