// The numeric functions of the converter: the encodings of lengths and angles, directions, polar
// points and the division of an arc into hits.
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kPiNumbers = 3.14159265358979323846;

// Callers do their tenfold scaling in 64 bits and narrow here, so an oversized value stops at the
// 32-bit limit instead of wrapping to the other sign.
std::int32_t held(long long v) {
    return static_cast<std::int32_t>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

// The smallest whole number not below x, as a count (0 for what is no positive number).
int ceilCount(double x) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(x > 0.0))
        return 0;
    // Must precede the cast: converting a double beyond int's range is undefined. Infinity ends
    // here too.
    if (x >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(std::ceil(x));
}

} // namespace

std::int32_t UnfoldCoordinate(double value) {
    const UnfoldState& s = Unfold();
    const long long v = sRealToMilli(value);
    // Only an inch value in contour mode gains the extra digit; the merge with a pending hit
    // compares this same form for a rotated call.
    return held(s.contour && s.setup.inch ? v * 10 : v);
}

std::int32_t UnfoldAngleCode(double degrees) {
    // The remainder drops full turns but keeps the sign: 360 degrees gives 0, and -90 stays
    // negative.
    const long long v = sRealToCenti(degrees) % 36000;
    return held(Unfold().contour ? v * 10 : v);
}

std::int32_t UnfoldTurnCode(double degrees) {
    // Unlike UnfoldAngleCode, the angle passes through the controller's held form before it is
    // rounded.
    const long long v = NcRecordAngle(NcHeld(degrees)) % 36000;
    return held(Unfold().contour ? v * 10 : v);
}

std::int32_t UnfoldLibraryLength(double value) {
    if (Unfold().setup.inch)
        return sRealToMilli(value);
    // Metric lengths are rounded to hundredths first and then scaled, so 12.34 becomes 12340 and
    // the last digit carries no finer detail.
    return held(10LL * sRealToCenti(value));
}

double UnfoldAtResolution(double value) {
    const double unit = Unfold().setup.inch ? 1000.0 : 100.0;
    return std::round(value * unit) / unit;
}

std::int32_t UnfoldHeldUnits(double value) {
    return NcRecordLength(NcHeld(value), !Unfold().setup.inch);
}

double UnfoldAsRecorded(double value) {
    // The divisor must match the unit UnfoldHeldUnits chose, or the value comes back tenfold off.
    return static_cast<double>(UnfoldHeldUnits(value)) / (Unfold().setup.inch ? 1000.0 : 100.0);
}

std::int32_t UnfoldRecordedCoordinate(double value) {
    const UnfoldState& s = Unfold();
    const long long units = UnfoldHeldUnits(value);
    // Inch outside contour mode is the one case left unscaled.
    return held(s.setup.inch && !s.contour ? units : 10 * units);
}

std::int32_t UnfoldRecordedAngleCode(double degrees) {
    return held(10LL * (NcRecordAngle(NcHeld(degrees)) % 36000));
}

std::int32_t UnfoldRecordedLength(double value) {
    const std::int32_t units = UnfoldHeldUnits(value);
    return Unfold().setup.inch ? units : held(10LL * units);
}

double UnfoldDirection(double a, double b) {
    return sAngleOf(a, b);
}

void UnfoldPolar(double& x, double& y, double r, double degrees, double x0, double y0) {
    const double radians = degrees * kPiNumbers / 180.0;
    // The centre comes by value, so a caller may pass the same variables as centre and result.
    x = r * std::cos(radians) + x0;
    y = r * std::sin(radians) + y0;
}

double UnfoldHypotenuse(double a, double b) {
    return sHypot(a, b);
}

double UnfoldCos(double degrees) {
    return std::cos(degrees * kPiNumbers / 180.0);
}

double UnfoldSin(double degrees) {
    return std::sin(degrees * kPiNumbers / 180.0);
}

double UnfoldLeg(double a, double b) {
    // Needs |a| >= |b|; otherwise the root is NaN.
    return std::sqrt(a * a - b * b);
}

UnfoldArcSteps UnfoldArcDivision(double r, double arcDegrees, double p, double t, double largest) {
    UnfoldArcSteps out;
    // For r = 100, 90 degrees and p = 50 the length is 157.08, giving 4 hits, a pitch of 39.27 and
    // a step of 22.5 degrees.
    const double length = kPiNumbers * r * std::fabs(arcDegrees) / 180.0;
    if (!(p != 0.0) || !(length > 0.0))
        return out; // no hit count is defined
    out.count = ceilCount(length / p);
    // A negative or NaN p arrives here with count 0, which must not become a divisor.
    if (out.count == 0)
        return out;
    out.pitch = length / out.count;
    // The step takes the arc's sign, so a negative arc runs backwards while count and pitch stay
    // positive.
    out.step = std::copysign(out.pitch / (kPiNumbers * r) * 180.0, arcDegrees);
    // With a width t the pitch is measured on the outer edge, r + t/2, while count and step stay
    // unless that pitch exceeds the limit. Continuing the example, t = 10 gives 41.23; with
    // largest = 40 the arc is divided again into 5 hits of 18 degrees. A largest of 0 or less sets
    // no limit.
    if (t != 0.0) {
        const double outerRadius = r + t / 2.0;
        const double outer = kPiNumbers * outerRadius * std::fabs(arcDegrees) / 180.0;
        out.pitch = outer / out.count;
        if (out.pitch > largest && largest > 0.0) {
            out.count = ceilCount(outer / largest);
            if (out.count == 0)
                return UnfoldArcSteps{};
            out.pitch = outer / out.count;
            out.step = std::copysign(out.pitch / (kPiNumbers * outerRadius) * 180.0, arcDegrees);
        }
    }
    return out;
}

UnfoldArcSteps UnfoldOuterArcDivision(double r, double arcDegrees, double p, double t) {
    UnfoldArcSteps out;
    const double outerRadius = r + t / 2.0;
    const double outer = kPiNumbers * outerRadius * std::fabs(arcDegrees) / 180.0;
    if (!(p != 0.0) || !(outer > 0.0))
        return out;
    // Here p applies to the outer edge from the start: r = 100, t = 10, 90 degrees and p = 40 give
    // 5 hits, where the centre line would give 4.
    out.count = ceilCount(outer / p);
    if (out.count == 0)
        return out;
    out.pitch = outer / out.count;
    out.step = std::copysign(out.pitch / (kPiNumbers * outerRadius) * 180.0, arcDegrees);
    return out;
}

const NsToolEntry* UnfoldToolEntry(int tool) {
    const UnfoldSetup& setup = Unfold().setup;
    const int byNumber = sFindToolByNo(tool, setup.toolTable, kNsToolTableSize);
    if (byNumber >= 0)
        return &setup.toolTable[byNumber];
    // With no match by number, the last two digits serve as a 1-based place: 203 takes the third
    // entry, while 300 or a negative number takes none.
    const int position = tool % 100;
    if (position >= 1 && position <= kNsToolTableSize)
        return &setup.toolTable[position - 1];
    return nullptr;
}

const _tools* UnfoldToolRecord(int tool) {
    const UnfoldSetup& setup = Unfold().setup;
    // Tool 0 is kept from matching records whose number is 0; the fallback by place passes over
    // those records too.
    for (const _tools& t : setup.tools)
        if (t.tool_no == tool && tool != 0)
            return &t;
    const int position = tool % 100;
    if (position >= 1 && position <= kNsToolTableSize && setup.tools[position - 1].tool_no != 0)
        return &setup.tools[position - 1];
    return nullptr;
}
