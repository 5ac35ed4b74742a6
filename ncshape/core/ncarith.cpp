// The controller's arithmetic: rounding into records, the cosine table, a pattern's steps out of
// its words and the points of each pattern record.
#include "ncshape/core/ncarith.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A spacing above this would overflow the fixed-point product with the cosine table.
constexpr std::int64_t kFixedPointLimitArith = 131071;
// The arc rules' pi, to nine places.
constexpr double kPiOfTheArcRules = 3.141592654;

// The hundredths (thousandths) of a count that does not divide evenly. Wider than the 16 bits
// the count would otherwise wrap at, so that a long line still reaches its end.
bool hasFraction(double n, double scale) {
    // Works on whole hundredths (thousandths), so a smaller remainder counts as none: with scale
    // 100, n = 2.5 gives 250 and has a fraction, while n = 3.004 gives 300 and has none.
    const double v = std::floor(scale * n);
    // The negated test also catches not-a-number and infinity, which the cast below could not
    // take.
    if (!(std::fabs(v) < 1e15))
        return false;
    return static_cast<long long>(v) % static_cast<long long>(scale) != 0;
}

// A count of steps as an int; counts far beyond what a record holds (or not a number) are held
// to a value that the record's 16-bit field then refuses.
int steps(double n) {
    if (!(n == n))
        return 1 << 30;
    // Infinity, as from a pitch of 0, ends at 1e9 here; the callers can still take the absolute
    // value or add 1 without overflow.
    return static_cast<int>(std::clamp(n, -1e9, 1e9));
}

double cosOfHundredths(double angle) {
    return std::cos(angle * kNcRadiansPerHundredth);
}

double sinOfHundredths(double angle) {
    return std::sin(angle * kNcRadiansPerHundredth);
}

// A point's coordinate from a floating value held to the int range.
std::int64_t heldWhole(double v) {
    // std::clamp passes not-a-number through, and casting it to an integer is undefined, hence the
    // separate test.
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A grid's steps: sign(p) times trunc(|p| cos a + 0.5), and the same with the sine.
void gridStepArith(std::int32_t pitch, double radians, std::int64_t& dx, std::int64_t& dy) {
    // The size is rounded first and the sign put back afterwards, so that opposite pitches give
    // opposite steps: -10 at 0 degrees gives -10, where trunc(-10 + 0.5) would give -9.
    const double length = std::fabs(static_cast<double>(pitch));
    const int sign = pitch < 0 ? -1 : 1;
    dx = sign * static_cast<std::int64_t>(std::trunc(length * std::cos(radians) + 0.5));
    dy = sign * static_cast<std::int64_t>(std::trunc(length * std::sin(radians) + 0.5));
}

// `outer` lines of `inner` positions, zigzag; the first line from `first` on.
bool zigzag(std::int64_t x, std::int64_t y, int inner, int outer, int first, std::int64_t innerX,
            std::int64_t innerY, std::int64_t outerX, std::int64_t outerY, NcPointSink at) {
    for (int line = 0; line < outer; ++line) {
        // The step to the next line starts from where the last line ended, which is why the inner
        // step is reversed after each line instead of returning to the line's start.
        if (line > 0)
            x += outerX, y += outerY;
        // A `first` of 1 leaves out the start point, 0 includes it. With inner 3 and outer 2 that
        // makes 5 or 6 positions. Position 0 of a line needs no inner step, as the outer step has
        // already reached it.
        for (int j = line == 0 ? first : 0; j < inner; ++j) {
            if (j > 0)
                x += innerX, y += innerY;
            if (!at(x, y))
                return false;
        }
        innerX = -innerX;
        innerY = -innerY;
    }
    return true;
}

std::int64_t truncatedArith(double v) {
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -1e15, 1e15));
}

} // namespace

// The factor is ten times finer than the result; the extra digit then rounds the value, halves
// away from zero. With factor 1000, 0.125 becomes 125 and then 13, and -0.125 becomes -13. Digits
// beyond the extra one are cut, so 0.1249 becomes 124 and then 12.
std::int32_t NcScaleRound(double v, double factor) {
    double scaled = std::trunc(v * factor);
    // Held to the range an int32 keeps after the last digit is dropped; not-a-number is 0.
    if (!(scaled == scaled))
        return 0;
    if (scaled > 21474836470.0)
        scaled = 21474836470.0;
    if (scaled < -21474836470.0)
        scaled = -21474836470.0;
    const std::int64_t whole = static_cast<std::int64_t>(scaled);
    std::int64_t q = whole / 10;
    // The remainder takes the sign of the dividend, so negative values need their own test against
    // -5.
    const std::int64_t digit = whole % 10;
    if (digit >= 5)
        ++q;
    else if (digit <= -5)
        --q;
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(q);
}

// Gives hundredths of the length unit when metric, thousandths otherwise; the factors hold one
// digit more for the rounding in NcScaleRound.
std::int32_t NcRecordLength(double v, bool metric) {
    return NcScaleRound(v, metric ? 1000.0 : 10000.0);
}

// Gives hundredths of a degree: 45.5 becomes 4550. The angle is not reduced to one turn here; the
// record builders do that where they need it.
std::int32_t NcRecordAngle(double degrees) {
    return NcScaleRound(degrees, 1000.0);
}

// Halves go up, towards positive infinity: 2.5 gives 3, but -2.5 gives -2. NcRound055 treats both
// signs alike instead.
double NcNearest(double v) {
    return std::floor(v + 0.5);
}

// Rounds away from zero from a fraction of about 0.45 on: 2.46 gives 3 and 2.44 gives 2, with
// -2.46 giving -3.
double NcRound055(double v) {
    return v < 0 ? -std::floor(-v + 0.55) : std::floor(v + 0.55);
}

std::int64_t NcWhole(double v) {
    return heldWhole(v);
}

double NcHypot(double a, double b) {
    return std::sqrt(a * a + b * b);
}

// Returns degrees from 0 up to but not including 360. A vector with no x part is answered without
// atan2, and one of no length gives 90.
double NcVectorAngle(double x, double y) {
    if (std::fabs(x) < 1e-30)
        return y < 0 ? 270.0 : 90.0;
    double a = std::atan2(y, x) / kNcRadiansPerDegree;
    if (a < 0)
        a += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
    // the range.
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

// The larger of the X and Y parts of a move, without sign: 10 at 45 degrees gives about 7.07.
double NcLargerPart(double v, double degrees) {
    return std::max(std::fabs(v * std::cos(degrees * kNcRadiansPerDegree)),
                    std::fabs(v * std::sin(degrees * kNcRadiansPerDegree)));
}

// The limit applies to the larger axis part of the step, not to its length. The slack lets a step
// equal to the limit pass despite rounding in the cosine and sine.
bool NcStepAbovePitch(double v, double degrees, float maxPitch) {
    constexpr double kSlack = 0.00001;
    return NcLargerPart(v, degrees) > maxPitch + kSlack;
}

// The sign of the step, which is its direction, does not count, and the slack again lets a step
// equal to the limit pass.
bool NcAngleStepAbove(double step, float maxStep) {
    constexpr double kSlack = 0.00001;
    return std::fabs(step) - kSlack > maxStep;
}

double NcMoveLargerPart(double dx, double dy) {
    return NcLargerPart(NcHypot(dx, dy), NcVectorAngle(dx, dy));
}

// The length is cut short by endDistance while the direction stays that of the full vector: 30, 40
// with 5 gives 45 at about 53.13 degrees. An endDistance beyond the vector's length gives a
// negative length.
void NcLineToPoint(float dx, float dy, float endDistance, double& length, double& degrees) {
    length = NcHypot(dx, dy) - endDistance;
    degrees = NcVectorAngle(dx, dy);
}

// The centre lies on the perpendicular through the chord's middle, at distance t from it. From
// (0,0) to (6,0) with r = 5 counterclockwise, h is 3 and t is 4, so the centre is (3,4); r = -5
// selects the other arc and gives (3,-4). On false, cx and cy are left unset.
bool NcArcCentre(double sx, double sy, double ex, double ey, double r, bool clockwise, bool metric,
                 double& cx, double& cy) {
    const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
    double h = NcHypot(sx - mx, sy - my);
    const double radius = std::fabs(r);
    // A half circle whose ends were rounded may miss the radius by a hair; it is taken as exact.
    if (std::fabs(radius - h) < 0.001)
        h = radius;
    const std::int32_t radiusUnits = NcRecordLength(radius, metric);
    const std::int32_t halfChord = NcRecordLength(h, metric);
    // The comparison is made in record units, so a radius too short by less than they can show is
    // still accepted.
    if (radiusUnits < halfChord)
        return false;
    // With equal record units the radius may still be slightly below h, and the square root would
    // then be taken of a negative number.
    const double t = radiusUnits == halfChord ? 0.0 : std::sqrt(radius * radius - h * h);
    const bool left = (r < 0 && clockwise) || (r > 0 && !clockwise);
    const double direction = NcVectorAngle(ex - mx, ey - my) + (left ? 90.0 : -90.0);
    cx = mx + t * std::cos(direction * kNcRadiansPerDegree);
    cy = my + t * std::sin(direction * kNcRadiansPerDegree);
    return true;
}

const NcCosTable& NcStandardCosTable() {
    // Built once, on the first call, and shared afterwards. An entry is the cosine of its index in
    // 0.01 degree, with 16384 standing for 1: entry 6000 is 8192. NcTableCos reads entries 0 to
    // 9000.
    static const NcCosTable table = [] {
        NcCosTable t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<std::int16_t>(
                std::lround(std::cos(double(i) * 0.01 * M_PI / 180.0) * 16384));
        return t;
    }();
    return table;
}

// Folds any angle into the quarter turn the table holds and sets the sign by quadrant: 12000 reads
// entry 6000 negated, 30000 reads entry 6000 as it is.
int NcTableCos(const NcCosTable& t, int angle) {
    int a = angle % 36000;
    if (a < 0)
        a += 36000;
    if (a <= 9000)
        return t[static_cast<std::size_t>(a)];
    if (a <= 18000)
        return -t[static_cast<std::size_t>(18000 - a)];
    if (a <= 27000)
        return -t[static_cast<std::size_t>(a - 18000)];
    return t[static_cast<std::size_t>(36000 - a)];
}

// Uses sin a = cos(90 - a): 3000 reads the cosine of 6000.
int NcTableSin(const NcCosTable& t, int angle) {
    // Reduced first so that 9000 - angle cannot overflow.
    return NcTableCos(t, 9000 - angle % 36000);
}

// Large radii lose their low bits in steps of three before the product and are scaled back after
// it: 200001 is worked as 25000 and comes out as 200000 for a cosine of 1. The caller passes a
// radius without sign, since the loop would not reduce a negative one.
std::int64_t NcTableScale(std::int64_t r, int t) {
    int shift = 0;
    while (r > kFixedPointLimitArith) {
        r >>= 3;
        shift += 3;
    }
    return r * t / 16384 * (std::int64_t{1} << shift);
}

// Shortens the pitch so that whole steps fill the length: 100 at pitch 30 is 3.33, so 4 steps of
// 25. A remainder under a hundredth of a step is dropped and the pitch kept, as for 90.1 at 30,
// which gives 3 steps.
NcPitchSteps NcLineRule(double length, double pitch) {
    const double n = length / pitch;
    NcPitchSteps r;
    if (hasFraction(n, 100)) {
        r.steps = steps(std::ceil(n));
        // Less than one step back: no step, and the pitch as given.
        r.pitch = r.steps == 0 ? pitch : length / r.steps;
    } else {
        r.steps = steps(std::floor(n));
        r.pitch = pitch;
    }
    // Must come after the division above: the signed count gives the new pitch the sign of the
    // given one, even for a negative length.
    r.steps = std::abs(r.steps);
    return r;
}

// The tool centre travels e, the length plus both run-outs less the tool, in steps of at most 95%
// of the tool so that hits overlap. Length 100 with tool 20 and no run-out gives e = 80 and f =
// 4.21, so 5 steps of 16. The pitch keeps the tool's sign.
NcPitchSteps NcOverlapRule(double length, double tool, double runOut) {
    const double e = 2 * runOut + length - std::fabs(tool);
    const double f = e / (0.95 * std::fabs(tool));
    NcPitchSteps r;
    if (hasFraction(f, 1000)) {
        r.steps = std::abs(steps(std::ceil(f)));
        r.pitch = r.steps == 0 ? tool : std::copysign(e / r.steps, tool);
    } else {
        r.steps = std::abs(steps(std::floor(f)));
        r.pitch = 0.95 * tool;
    }
    return r;
}

// Counts steps by pitchQ on the programmed radius, then checks them on the tool centre's path.
// Radius 100, arc 90, width 20 and pitchQ 10 give 16 steps, about 10.8 each on the centre path of
// radius 110. With maxPitch 8 that is too far, so 172.8 / 8 = 21.6 makes 22 steps. The resulting
// pitch is in degrees, here about 4.09.
NcPitchSteps NcArcRuleNibbling(double radius, double arc, double toolWidth, double pitchQ,
                               double maxPitch) {
    const double s = radius * std::fabs(arc) * kNcRadiansPerDegree;
    NcPitchSteps r;
    r.steps = std::max(1, steps(std::ceil(s / pitchQ)));
    const double m = radius + toolWidth / 2;
    // A negative width puts the centre path inside the programmed radius, where the steps are
    // shorter, so the limit is not tested.
    if (toolWidth < 0 || maxPitch >= s * (m / radius) / r.steps) {
        r.pitch = s / r.steps / (radius * kPiOfTheArcRules) * 180;
    } else {
        const double t = std::fabs(arc) * m * kNcRadiansPerDegree;
        const double n = t / maxPitch;
        r.steps = steps(std::trunc(n)) + (hasFraction(n, 100) ? 1 : 0);
        r.pitch = r.steps == 0 ? 0 : t / r.steps / (m * kPiOfTheArcRules) * 180;
    }
    // The steps were worked out on the arc without sign; the direction goes back in here.
    r.pitch = std::copysign(r.pitch, arc);
    return r;
}

// Unlike nibbling, this ignores the tool width and has no minimum of one step. Radius 100, arc 90
// and pitchQ 50 give 157.08 / 50 = 3.14, so 4 steps of 22.5 degrees.
NcPitchSteps NcArcRulePunching(double radius, double arc, double pitchQ) {
    const double s = radius * std::fabs(arc) * kNcRadiansPerDegree;
    NcPitchSteps r;
    r.steps = steps(std::ceil(s / pitchQ));
    // An arc of no length has no step.
    r.pitch =
        r.steps == 0 ? 0 : std::copysign(s / r.steps / (radius * kPiOfTheArcRules) * 180, arc);
    return r;
}

// The same units as NcRecordLength but unrounded, so that a pitch's fraction is not lost over many
// hits.
double NcUnitsWithFraction(double v, bool metric) {
    return v * (metric ? 100.0 : 1000.0);
}

// A rule counts steps between hits, so the record holds one hit more. The cast does not check its
// range: the count has to fit 16 bits before this call.
LineHitsParams NcLineHitsRecord(const NcPitchSteps& rule, double degrees, bool metric) {
    return LineHitsParams{NcUnitsWithFraction(rule.pitch, metric), NcRecordAngle(degrees) % 36000,
                          static_cast<std::int16_t>(rule.steps + 1)};
}

ArcNibbleParams NcArcHitsRecord(float radius, float toolWidth, double startDegrees,
                                const NcPitchSteps& rule, bool metric) {
    ArcNibbleParams p{};
    // The record's radius is that of the tool centre's path, so a negative width moves it inwards.
    p.radius = NcRecordLength(radius + toolWidth / 2, metric);
    p.startAngle = NcRecordAngle(startDegrees) % 36000;
    // Scaled to hundredths of a degree without NcRecordAngle's rounding; NcArcHitPoints sums this
    // value from hit to hit.
    p.angleStep = rule.pitch * 100;
    p.steps = static_cast<std::int16_t>(rule.steps + 1);
    return p;
}

// The offset is rounded to float before it is added. NcHeldSum adds in double and rounds once, so
// the two can differ in the last digit and are not interchangeable.
void NcHeldStep(float& x, float& y, double length, double degrees) {
    x += static_cast<float>(length * std::cos(degrees * kNcRadiansPerDegree));
    y += static_cast<float>(length * std::sin(degrees * kNcRadiansPerDegree));
}

void NcHeldSum(float& x, float& y, double length, double degrees) {
    x = static_cast<float>(x + length * std::cos(degrees * kNcRadiansPerDegree));
    y = static_cast<float>(y + length * std::sin(degrees * kNcRadiansPerDegree));
}

// Type 2 mirrors X, 3 mirrors Y, 4 both, and others leave the point alone: x = 30 about axisX = 50
// becomes 70.
void NcHeldMirror(int type, float axisX, float axisY, float& x, float& y) {
    if (type == 2 || type == 4)
        x = 2 * axisX - x;
    if (type == 3 || type == 4)
        y = 2 * axisY - y;
}

// Matches the types of NcHeldMirror: 30 degrees becomes 150, -30 or 210. The result is not reduced
// to one turn.
float NcHeldMirrorAngle(int type, float degrees) {
    switch (type) {
    case 2:
        return 180 - degrees;
    case 3:
        return -degrees;
    case 4:
        return degrees + 180;
    default:
        return degrees;
    }
}

void NcHeldRotation(float& x, float& y, float originX, float originY, float centreX, float centreY,
                    float degrees) {
    const double a = degrees * kNcRadiansPerDegree;
    // Both offsets are taken before x is overwritten, since the new y needs the old x. The point
    // (15,10) with origin (10,10), centre (0,0) and 90 degrees lands on (0,5).
    const double dx = double{x} - originX;
    const double dy = double{y} - originY;
    x = static_cast<float>(centreX + dx * std::cos(a) - dy * std::sin(a));
    y = static_cast<float>(centreY + dx * std::sin(a) + dy * std::cos(a));
}

// The radius keeps its sign, because the shape patterns read a negative radius as the order to
// turn the shapes.
BoltCircleParams NcBoltCircleRecord(double radius, double startDegrees, int holes, bool metric) {
    return BoltCircleParams{NcRecordLength(radius, metric), NcRecordAngle(startDegrees) % 36000,
                            static_cast<std::int16_t>(holes)};
}

HoleLineParams NcHoleLineRecord(double spacing, double degrees, int holes, bool metric) {
    return HoleLineParams{NcRecordLength(spacing, metric), NcRecordAngle(degrees) % 36000,
                          static_cast<std::int16_t>(holes)};
}

HoleArcParams NcHoleArcRecord(double radius, double startDegrees, double stepDegrees, int holes,
                              bool metric) {
    // The start angle is reduced to one turn, the step is not.
    return HoleArcParams{NcRecordLength(radius, metric), NcRecordAngle(startDegrees) % 36000,
                         NcRecordAngle(stepDegrees), static_cast<std::int16_t>(holes)};
}

// P and K count steps, the record counts positions, hence the 1 added to both: 3 steps are 4
// positions. The angle stays in degrees here, unlike the hundredths in the other pattern records.
GridParams NcGridRecord(float degrees, double pitchX, int columns, double pitchY, int rows,
                        bool metric) {
    return GridParams{degrees, NcRecordLength(pitchX, metric),
                      static_cast<std::int16_t>(columns + 1), NcRecordLength(pitchY, metric),
                      static_cast<std::int16_t>(rows + 1)};
}

void NcHoleLineEnd(float& x, float& y, double spacing, double degrees, int count) {
    x += static_cast<float>(count * (spacing * std::cos(degrees * kNcRadiansPerDegree)));
    y += static_cast<float>(count * (spacing * std::sin(degrees * kNcRadiansPerDegree)));
}

void NcGridEnd(bool rows, float& x, float& y, double pitchX, int columns, double pitchY,
               int rowCount) {
    // An even number of steps across means an odd number of lines, so the zigzag ends on the far
    // side. With rows, 4 columns and a rowCount of 2 end at both far edges; a rowCount of 3 ends
    // back at the starting X.
    const bool farAlong = (rows ? rowCount : columns) % 2 == 0;
    if (rows || farAlong)
        y += static_cast<float>(rowCount * pitchY);
    if (!rows || farAlong)
        x += static_cast<float>(columns * pitchX);
}

// Unlike in NcGridEnd, the zigzag's parity plays no part: at angle 0 the end is the corner
// opposite the point, whichever way the lines ran.
void NcShapeGridEnd(float& x, float& y, float pointX, float pointY, double pitchX, int columns,
                    double pitchY, int rowCount, float degrees) {
    const double q = degrees * kNcRadiansPerDegree;
    x = static_cast<float>(pointX + static_cast<double>(columns) * pitchX * std::cos(q));
    y = static_cast<float>(pointY + static_cast<double>(rowCount) * pitchY *
                                        std::sin(q + 90 * kNcRadiansPerDegree));
}

NcOrigins NcCircleReplayOrigins(float x, float y, int holes, double radius, double startDegrees,
                                double stepDegrees) {
    NcOrigins origins;
    for (int i = 0; i < holes; ++i) {
        float ox = x, oy = y;
        // Each origin is worked out from the centre, so rounding does not build up from one to the
        // next.
        NcHeldSum(ox, oy, radius, startDegrees + i * stepDegrees);
        origins.emplace_back(ox, oy);
    }
    return origins;
}

NcOrigins NcLineReplayOrigins(float x, float y, int holes, double spacing, double degrees) {
    NcOrigins origins;
    for (int i = 0; i < holes; ++i) {
        // The step comes before the entry, so the start point is not listed: spacing 10 from 0
        // with 3 holes gives 10, 20 and 30.
        NcHeldStep(x, y, spacing, degrees);
        origins.emplace_back(x, y);
    }
    return origins;
}

// Walks the grid in zigzag and leaves out the start point: 2 columns and a rowCount of 1 by rows
// give 5 origins for 6 positions. The sums run in double, and only the listed values are rounded
// to float.
NcOrigins NcGridReplayOrigins(bool rows, float x0, float y0, double pitchX, int columns,
                              double pitchY, int rowCount, double degrees) {
    const double g = degrees * kNcRadiansPerDegree, g90 = (degrees + 90) * kNcRadiansPerDegree;
    const double iX = pitchX * std::cos(g), iY = pitchX * std::sin(g);
    const double jX = pitchY * std::cos(g90), jY = pitchY * std::sin(g90);
    double inX = rows ? iX : jX, inY = rows ? iY : jY;
    const double outX = rows ? jX : iX, outY = rows ? jY : iY;
    const int lines = (rows ? rowCount : columns) + 1, perLine = (rows ? columns : rowCount) + 1;
    NcOrigins origins;
    double x = x0, y = y0;
    for (int line = 0; line < lines; ++line) {
        if (line > 0) {
            x += outX;
            y += outY;
            origins.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
        for (int at = 1; at < perLine; ++at) {
            x += inX;
            y += inY;
            origins.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
        inX = -inX;
        inY = -inY;
    }
    return origins;
}

NcLayoutWalk NcLayoutWalkOf(bool rows, int corner, int countP, int countK, float pitchI,
                            float pitchJ, bool skipFirst) {
    // Offsets not assigned below are still read by NcLayoutStart and NcWalkLayout, so the type's
    // defaults have to leave them 0.
    NcLayoutWalk w;
    float stepX = pitchI, stepY = pitchJ;
    // Starting at a far corner means beginning at the full extent and stepping back: countP 3 and
    // pitch 20 with corner 2 start at 60 and step by -20.
    if (corner == 2 || corner == 4) {
        w.cornerX = static_cast<float>(countP) * pitchI;
        stepX = -stepX;
    }
    if (corner == 3 || corner == 4) {
        w.cornerY = static_cast<float>(countK) * pitchJ;
        stepY = -stepY;
    }
    w.rows = (rows ? countK : countP) + 1;
    w.perRow = (rows ? countP : countK) + 1;
    w.firstRow = skipFirst ? w.perRow - 1 : w.perRow;
    w.skipFirst = skipFirst;
    if (rows) {
        w.rowX = stepX;
        w.acrossY = stepY;
    } else {
        w.rowY = stepY;
        w.acrossX = stepX;
    }
    return w;
}

// The moves are relative. With the first position skipped, the walk begins one step along, which
// matches the shorter first row in NcWalkLayout.
void NcLayoutStart(const NcLayoutWalk& w, const std::function<void(float, float)>& move) {
    move(w.cornerX, w.cornerY);
    if (w.skipFirst)
        move(w.rowX, w.rowY);
}

bool NcWalkLayout(const NcLayoutWalk& walk, const std::function<void(float, float)>& move,
                  const std::function<bool()>& part) {
    float rowX = walk.rowX, rowY = walk.rowY;
    for (int r = 0; r < walk.rows; ++r) {
        const int count = r == 0 ? walk.firstRow : walk.perRow;
        for (int i = 0; i < count; ++i) {
            if (!part())
                return false;
            // The move also follows the last part of a row, so it ends one step too far; the move
            // after the loop takes that back. This also holds for a first row of no parts, where
            // it undoes the extra step of NcLayoutStart.
            move(rowX, rowY);
        }
        move(-rowX, -rowY);
        rowX = -rowX;
        rowY = -rowY;
        // Made after the last row too, so a full walk ends one line beyond the layout.
        move(walk.acrossX, walk.acrossY);
    }
    return true;
}

bool NcBoltCirclePoints(std::int64_t x0, std::int64_t y0, const BoltCircleParams& p,
                        NcPointSink at) {
    // No holes given still punches the one at the start angle (36000 / 0 has no step).
    const int holes = p.holes == 0 ? 1 : std::abs(int{p.holes});
    // A negative count gives a negative step, so the holes run the other way round. The division
    // drops the remainder: 7 holes are 5142 apart, not 5142.86.
    const int step = p.holes == 0 ? 0 : 36000 / p.holes;
    for (int i = 0; i < holes; ++i) {
        const std::int64_t a = std::int64_t{p.startAngle} + std::int64_t{i} * step;
        const std::int64_t x =
            heldWhole(std::trunc(double(x0) + p.radius * cosOfHundredths(double(a)) + 0.5));
        const std::int64_t y =
            heldWhole(std::trunc(double(y0) + p.radius * sinOfHundredths(double(a)) + 0.5));
        if (!at(x, y, a))
            return false;
    }
    return true;
}

bool NcHoleArcPoints(std::int64_t x, std::int64_t y, const HoleArcParams& p, NcPointSink at) {
    const int holes = std::max<int>(p.holes, 1);
    for (int i = 0; i < holes; ++i) {
        // The angle is passed on without reduction to one turn, so it may exceed 36000.
        const std::int64_t a = std::int64_t{p.startAngle} + std::int64_t{i} * p.angleStep;
        if (!at(x + heldWhole(NcNearest(p.radius * cosOfHundredths(double(a)))),
                y + heldWhole(NcNearest(p.radius * sinOfHundredths(double(a)))), a))
            return false;
    }
    return true;
}

bool NcArcHitPoints(std::int64_t x, std::int64_t y, const ArcNibbleParams& p, NcPointSink at) {
    const int count = std::max<int>(p.steps, 1);
    // The angle is summed in double precision; each hit takes it truncated.
    double angle = p.startAngle;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            angle += p.angleStep;
        // Truncating the sum instead of the step keeps the fractions: a step of 562.5 from 0 gives
        // 562, 1125 and 1687.
        const std::int64_t a = i == 0 ? p.startAngle : heldWhole(std::trunc(angle));
        if (!at(x + heldWhole(NcNearest(p.radius * cosOfHundredths(double(a)))),
                y + heldWhole(NcNearest(p.radius * sinOfHundredths(double(a)))), a))
            return false;
    }
    return true;
}

bool NcHoleLinePoints(std::int64_t x, std::int64_t y, const HoleLineParams& p,
                      const NcCosTable& table, NcPointSink at) {
    std::int64_t spacing = p.spacing, scale = 1;
    // The same reduction as in NcTableScale, done once here because both steps share the spacing.
    while (spacing > kFixedPointLimitArith) {
        spacing >>= 3;
        scale *= 8;
    }
    // The step is cut to whole units once and then repeated: 1000 at 45 degrees gives 707 for each
    // hole, so the tenth hole lies 6363 from the start on each axis.
    const std::int64_t stepX = spacing * NcTableCos(table, p.angle) / 16384 * scale;
    const std::int64_t stepY = spacing * NcTableSin(table, p.angle) / 16384 * scale;
    if (!at(x, y))
        return false;
    // The start point is the first hole, so a count of 0 or 1 gives that one alone.
    for (int done = 1; done < p.holes; ++done) {
        x += stepX;
        y += stepY;
        if (!at(x, y))
            return false;
    }
    return true;
}

bool NcLineHitPoints(std::int64_t x, std::int64_t y, const LineHitsParams& p, NcPointSink at) {
    const double c = cosOfHundredths(p.angle), s = sinOfHundredths(p.angle);
    // Each hit is worked out from the start with the unrounded pitch: 33.3 puts the fourth hit at
    // 99.9, rounded to 100, where summing rounded steps would give 99. A count of 0 gives no hits
    // and still returns true.
    for (int i = 0; i < p.hits; ++i)
        if (!at(x + static_cast<std::int64_t>(std::floor(i * p.pitch * c + 0.5)),
                y + static_cast<std::int64_t>(std::floor(i * p.pitch * s + 0.5))))
            return false;
    return true;
}

bool NcGridPoints(bool rows, std::int64_t x, std::int64_t y, const GridParams& p, NcPointSink at) {
    const double g = double{p.angle} * kNcRadiansPerDegree;
    const double g90 = g + 90 * kNcRadiansPerDegree;
    std::int64_t alongX, alongY, acrossX, acrossY;
    if (rows) {
        gridStepArith(p.pitchX, g, alongX, alongY);
        gridStepArith(p.pitchY, g90, acrossX, acrossY);
        // The 1 leaves out the grid's start point: 4 by 3 positions give 11 hits.
        return zigzag(x, y, p.countP, p.countK, 1, alongX, alongY, acrossX, acrossY, at);
    }
    gridStepArith(p.pitchY, g90, alongX, alongY);
    gridStepArith(p.pitchX, g, acrossX, acrossY);
    return zigzag(x, y, p.countK, p.countP, 1, alongX, alongY, acrossX, acrossY, at);
}

bool NcShearProofPoints(std::int64_t x0, std::int64_t y0, const ShearProofParams& p,
                        const NcCosTable& table, NcPointSink at) {
    // The sign of pitchAcross picks the side on which the next row lies; the sizes below are
    // therefore taken without sign.
    const int across = p.angle % 36000 + (p.pitchAcross > 0 ? 9000 : -9000);
    double sx = std::fabs(p.pitchAlong) * NcTableCos(table, p.angle) / 16384;
    double sy = std::fabs(p.pitchAlong) * NcTableSin(table, p.angle) / 16384;
    const double qx = std::fabs(p.pitchAcross) * NcTableCos(table, across) / 16384;
    const double qy = std::fabs(p.pitchAcross) * NcTableSin(table, across) / 16384;
    double exactX = double(x0), exactY = double(y0);
    std::int64_t x = x0, y = y0;
    for (int row = 0; row < p.stepsAcross; ++row) {
        if (!at(x, y))
            return false;
        for (int i = 1; i < p.stepsAlong; ++i) {
            // The sums stay in double and each position is rounded from them, so the rounding does
            // not accumulate.
            exactX += sx;
            exactY += sy;
            x = heldWhole(NcRound055(exactX));
            y = heldWhole(NcRound055(exactY));
            if (!at(x, y))
                return false;
        }
        exactX += qx;
        exactY += qy;
        x = heldWhole(NcRound055(exactX));
        y = heldWhole(NcRound055(exactY));
        sx = -sx;
        sy = -sy;
    }
    return true;
}

// Walks once round the rectangle's edge and back onto its first hit. With 4 by 3 steps, X the
// longer side, the hits are 4, 2, 3 and 2 along the sides: 11 for 10 different positions.
bool NcSquareNibblePoints(std::int64_t x, std::int64_t y, const SquareNibbleParams& p,
                          NcPointSink at, std::int64_t& endX, std::int64_t& endY) {
    const double g = double{p.angle} * kNcRadiansPerDegree;
    const double xs[2] = {p.pitchX * std::cos(g), p.pitchX * std::sin(g)};
    const double ys[2] = {p.pitchY * std::cos(g + 90 * kNcRadiansPerDegree),
                          p.pitchY * std::sin(g + 90 * kNcRadiansPerDegree)};
    // The walk starts along the longer side; along Y when both are as long.
    const bool alongX = std::fabs(p.pitchX) * p.stepsX > std::fabs(p.pitchY) * p.stepsY;
    double u[2] = {alongX ? xs[0] : ys[0], alongX ? xs[1] : ys[1]};
    double v[2] = {alongX ? ys[0] : xs[0], alongX ? ys[1] : xs[1]};
    const int m1 = alongX ? p.stepsX : p.stepsY, m2 = alongX ? p.stepsY : p.stepsX;
    // Starts one step before the point, because each hit steps first. The 0.5 stays in the sums
    // and turns the truncation in `hit` into rounding for positive coordinates.
    double ax = double(x) - u[0] + 0.5, ay = double(y) - u[1] + 0.5;
    const auto hit = [&] {
        endX = heldWhole(std::trunc(ax));
        endY = heldWhole(std::trunc(ay));
        return at(endX, endY);
    };
    // Gives the end point a value even when no hit follows.
    endX = heldWhole(std::trunc(ax));
    endY = heldWhole(std::trunc(ay));
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass has one step less on this side, because its corner was already hit at
        // the end of the first.
        for (int i = 0; i < m1 - pass; ++i) {
            ax += u[0];
            ay += u[1];
            if (!hit())
                return false;
        }
        for (int i = 0; i < m2 - 1; ++i) {
            ax += v[0];
            ay += v[1];
            if (!hit())
                return false;
        }
        u[0] = -u[0];
        u[1] = -u[1];
        v[0] = -v[0];
        v[1] = -v[1];
    }
    endX = heldWhole(std::trunc(ax));
    endY = heldWhole(std::trunc(ay));
    return true;
}

bool NcShapeCirclePoints(std::int64_t x, std::int64_t y, const BoltCircleParams& p,
                         const NcCosTable& table, NcPointSink at) {
    // The sign only says whether the shapes turn, which the caller reads from the record itself,
    // so the positions use the size.
    std::int64_t radius = p.radius;
    if (radius < 0)
        radius = -radius;
    // A circle of no shapes cuts the one shape at its start angle.
    const int step = p.holes != 0 ? 36000 / p.holes : 0;
    const int count = std::max(std::abs(int{p.holes}), 1);
    for (int i = 0; i < count; ++i) {
        const std::int64_t angle = std::int64_t{p.startAngle} + std::int64_t{i} * step;
        // Reduced to one turn before it is narrowed to int for the table, while the callback gets
        // the full angle.
        const int a = static_cast<int>(angle % 36000);
        if (!at(x + radius * NcTableCos(table, a) / 16384,
                y + radius * NcTableSin(table, a) / 16384, angle))
            return false;
    }
    return true;
}

bool NcShapeLinePoints(std::int64_t x, std::int64_t y, const HoleLineParams& p, NcPointSink at) {
    // The step is rounded once and then multiplied, so all the gaps in the line are equal.
    const auto stepX = static_cast<std::int64_t>(NcNearest(p.spacing * cosOfHundredths(p.angle)));
    const auto stepY = static_cast<std::int64_t>(NcNearest(p.spacing * sinOfHundredths(p.angle)));
    const int count = std::max(int{p.holes}, 0);
    // The count is of steps, not shapes: 3 gives 4 shapes including the one at the start, where
    // NcHoleLinePoints gives 3 holes. A count of 0 or less leaves the start alone.
    for (int i = 0; i <= count; ++i)
        if (!at(x + i * stepX, y + i * stepY))
            return false;
    return true;
}

bool NcShapeArcPoints(std::int64_t x, std::int64_t y, const HoleArcParams& p,
                      const NcCosTable& table, NcPointSink at) {
    // Besides ignoring the turn sign, this gives NcTableScale the radius without sign that its
    // reduction needs.
    std::int64_t radius = p.radius;
    if (radius < 0)
        radius = -radius;
    const int count = std::max(int{p.holes}, 1);
    double angle = p.startAngle;
    for (int i = 0; i < count; ++i, angle += p.angleStep) {
        const std::int64_t a = truncatedArith(angle);
        const int t = static_cast<int>(a % 36000);
        if (!at(x + NcTableScale(radius, NcTableCos(table, t)),
                y + NcTableScale(radius, NcTableSin(table, t)), a))
            return false;
    }
    return true;
}

// The steps are truncated, unlike the rounded ones of gridStepArith: a pitch of 15 at 45 degrees
// gives 10 here and 11 there.
NcGridSteps NcShapeGridSteps(const GridParams& p) {
    const double g = static_cast<double>(p.angle) * kNcRadiansPerDegree;
    const double g90 = g + 90 * kNcRadiansPerDegree;
    return {truncatedArith(p.pitchX * std::cos(g)), truncatedArith(p.pitchX * std::sin(g)),
            truncatedArith(p.pitchY * std::cos(g90)), truncatedArith(p.pitchY * std::sin(g90))};
}

bool NcShapeGridPoints(bool rows, std::int64_t x, std::int64_t y, const GridParams& p,
                       NcPointSink at) {
    // One set of steps serves both directions; for columns the call below swaps the counts and the
    // steps together. The 0 passed to zigzag includes the start point, unlike in NcGridPoints.
    const NcGridSteps s = NcShapeGridSteps(p);
    if (rows)
        return zigzag(x, y, p.countP, p.countK, 0, s.alongX, s.alongY, s.acrossX, s.acrossY, at);
    return zigzag(x, y, p.countK, p.countP, 0, s.acrossX, s.acrossY, s.alongX, s.alongY, at);
}
