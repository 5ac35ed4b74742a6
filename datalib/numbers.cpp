// Number helpers shared with the post-processor: rounding to thousandths and hundredths, angles,
// points, the box of an arc, the rotation texts and the hit-count and pitch rules.
#include "datalib/nssource.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The base-20 digit character of the rotation code ('0'-'9', then 'A'-'J').
char codeDigit(int d) {
    // Adding 55 puts 10 on character code 65, which is 'A', so 19 gives 'J'. The caller has to
    // keep d between 0 and 19.
    return static_cast<char>(d < 10 ? 48 + d : 55 + d);
}

// count = a / b in thousandths, plus one when it does not divide evenly; false when b rounds to
// 0 thousandths.
bool countUp(double a, double b, int& count) {
    // Both values become whole thousandths first, so the remainder test below is exact integer
    // work and not upset by binary fractions. With a = 10.0 and b = 3.0 this gives 10000 / 3000 =
    // 3 with a remainder, so count is 4.
    const long long num = sRealToMilli(a);
    const long long den = sRealToMilli(b);
    if (den == 0)
        return false;
    long long n = num / den;
    if (num % den != 0)
        ++n;
    count = static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    return true;
}

} // namespace

// There is one settings object, built on the first call. It is handed out by reference, so a
// change made through it is seen by the unit, scale and arc pitch functions below.
PostprocessorSettings& NsPostprocessorSettings() {
    static PostprocessorSettings settings;
    return settings;
}

// Converting a NaN or an out-of-range double to int is undefined in C++, so those cases are
// answered first. Everything else drops its fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int NsTruncateToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// The bias is 0.55 of a thousandth, a little more than half, so a value just under the halfway
// point still goes up: 1.23446 becomes 1.23501 and gives 1235. Negative values mirror this,
// because the final step truncates toward zero.
int sRealToMilli(double x) {
    return NsTruncateToInt(x >= 0.0 ? (x + 0.00055) * 1000.0 : (x - 0.00055) * 1000.0);
}

int sRealToCenti(double x) {
    return NsTruncateToInt(x >= 0.0 ? (x + 0.0055) * 100.0 : (x - 0.0055) * 100.0);
}

double NsMilliToReal(int n) {
    return n * 0.001;
}

int sRealToUnit(double x) {
    if (NsPostprocessorSettings().inch)
        return sRealToMilli(x);
    // Outside inch mode the value is rounded to hundredths and then expressed in thousandths, so
    // 12.346 gives 1235 and then 12350. The product is a double so that a very large value is held
    // at the int limits instead of overflowing.
    return NsTruncateToInt(10.0 * sRealToCenti(x));
}

int sScaleShortToMilli(std::int16_t n) {
    const PostprocessorSettings& s = NsPostprocessorSettings();
    const double scale = s.inch ? s.scaleInch : s.scaleMetric;
    return sRealToMilli(scale * 0.001 * n);
}

void sScalePointToMilli(NsMilliPoint& out, NsShortPoint in) {
    out.x = sScaleShortToMilli(in.x);
    out.y = sScaleShortToMilli(in.y);
}

void sPointToMilli(NsMilliPoint& out, NsPoint in) {
    out.x = sRealToMilli(in.x);
    out.y = sRealToMilli(in.y);
}

// The result is in thousandths of a degree but has a resolution of hundredths. The remainder keeps
// the sign of the input: 450 gives 90000 and -90 gives -90000.
int sNormalizeAngle(double degrees) {
    return (sRealToCenti(degrees) % 36000) * 10;
}

double sTenThousandthsToReal(int n) {
    return n * 0.0001;
}

double sRadToDeg(int n) {
    double d = sTenThousandthsToReal(n) * 57.296083239749734;
    // Whole turns are taken off until the value lies from -360 to 360. Both ends can occur, so a
    // full turn is not folded to 0.
    while (d > 360.0)
        d -= 360.0;
    while (d < -360.0)
        d += 360.0;
    return d;
}

int sRadToDegRounded(int n) {
    return static_cast<int>(std::lround(sRadToDeg(n)));
}

// The rounded degrees are written as two base-20 digits after the letter: 90 is 4 * 20 + 10 and
// gives "4A", 360 gives "I0". The angle must not be negative, since codeDigit has no character for
// a negative digit.
void sMake3CharCode(std::string& out, char letter, int storedAngle) {
    const int r = sRadToDegRounded(storedAngle);
    out.assign(1, letter);
    out += codeDigit(r / 20);
    out += codeDigit(r % 20);
}

// std::max on an empty list is undefined, hence the explicit 0.
double sMaxOf(std::initializer_list<double> values) {
    return values.size() == 0 ? 0.0 : std::max(values);
}

double sMinOf(std::initializer_list<double> values) {
    return values.size() == 0 ? 0.0 : std::min(values);
}

// The turn is about (0, 0) and origin is added afterwards, so origin is a shift and not the centre
// of rotation. With sine 1 and cosine 0, the point (1, 0) becomes (0, 1) plus origin.
void sRotatePoint(NsPoint& out, NsPoint point, double sine, double cosine, NsPoint origin) {
    const NsPoint p = point; // out may be the point itself
    out.x = p.x * cosine - p.y * sine + origin.x;
    out.y = p.x * sine + p.y * cosine + origin.y;
}

// The angle is in radians here, whereas sAngleOf returns degrees.
void sPolarPoint(NsPoint& out, double distance, double angle, NsPoint origin) {
    out.x = origin.x + distance * std::cos(angle);
    out.y = origin.y + distance * std::sin(angle);
}

double sAngleOf(double x, double y) {
    if (std::fabs(x) < 1e-30)
        return y >= 0.0 ? 90.0 : 270.0;
    // The arctangent covers only -90 to 90 degrees, so the signs of x and y pick the quadrant:
    // (-1, -1) gives 45 + 180 = 225 and (1, -1) gives -45 + 360 = 315.
    double a = std::atan(y / x) * 180.0 / kPi;
    if (x > 0.0 && y < 0.0)
        a += 360.0;
    else if (x < 0.0)
        a += 180.0;
    return a;
}

double sHypot(double x, double y) {
    return std::sqrt(x * x + y * y);
}

void sSwapPoints(NsPoint& a, NsPoint& b) {
    std::swap(a, b);
}

void sArcBoundBox(NsBox& box, NsPoint centre, double radius, double start, double sweep) {
    // A negative sweep is turned into the same arc run the other way, so the code below can rely
    // on start coming before end: start 90 with sweep -90 becomes start 0 with sweep 90.
    if (sweep < 0.0) {
        start += sweep;
        sweep = -sweep;
    }
    const NsBox full{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
    if (sRealToMilli(sweep) >= 360000) {
        box = full;
        return;
    }
    double s = std::fmod(start, 360.0);
    if (s < 0.0)
        s += 360.0;
    const double e = s + sweep;
    NsPoint a, b;
    sPolarPoint(a, radius, s * kPi / 180.0, centre);
    sPolarPoint(b, radius, e * kPi / 180.0, centre);
    // The two end points give the smallest possible box. The loop then pushes a side out to the
    // full circle wherever the arc crosses an axis: from 350 with sweep 20 it passes 360, so maxX
    // becomes centre.x + radius.
    box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The axis directions the arc passes (it starts below 360 and sweeps less than 360, so it can
    // pass the axes of the next turn up to 630 degrees).
    for (int k = 0; k < 8; ++k) {
        const double axis = 90.0 * k;
        if (axis < s || axis > e)
            continue;
        switch (k % 4) {
        case 0:
            box.maxX = full.maxX;
            break;
        case 1:
            box.maxY = full.maxY;
            break;
        case 2:
            box.minX = full.minX;
            break;
        default:
            box.minY = full.minY;
            break;
        }
    }
}

// The return value tells whether the combination is known, and out holds the text. An empty text
// with 1 is a valid answer for kind 0, so callers must test the result and not the text.
int sGetAngleText(int layoutType, int rotationKind, int flag, std::string& out) {
    out.clear();
    if (rotationKind == 0 && (layoutType == 1 || layoutType == 2 || layoutType == 4))
        return 1;
    if (layoutType == 2 && rotationKind == 1) {
        out = flag == 0 ? "180" : "90";
        return 1;
    }
    if (layoutType == 4 && rotationKind >= 1 && rotationKind <= 3) {
        static const char* const texts[] = {"90", "180", "270"};
        out = texts[rotationKind - 1];
        return 1;
    }
    return 0;
}

// The distance e is split into equal steps of at most 0.95 of the size. Length 100, size 10 and
// width 0 give e = 90 and a step of 9.5, hence count 10 and pitch 9. The pitch takes the sign of
// size.
double sPitchLengthNum(int& count, double length, double size, double width) {
    const double e = length + 2.0 * width - std::fabs(size);
    const double step = 0.95 * std::fabs(size);
    if (size == 0.0 || !countUp(e, step, count)) {
        disp_error("sPitchLengthNum - Fatal error, punch_x is 0.");
        count = 0;
        return 0.0;
    }
    // countUp has succeeded, so the step is not 0 in thousandths and the remainder is defined.
    if (sRealToMilli(e) % sRealToMilli(step) == 0)
        return 0.95 * size;
    const double pitch = e / count;
    return size < 0.0 ? -pitch : pitch;
}

// The pitch is shortened to fit a whole number of steps: length 100 with pitch 30 gives count 4
// and 25. A length that divides evenly returns the pitch unchanged.
double sPitchAdjustNum(int& count, double length, double pitch) {
    if (pitch == 0.0 || !countUp(length, pitch, count)) {
        disp_error("sPitchAdjustNum - Fatal error, pitch is 0.");
        count = 0;
        return 0.0;
    }
    if (sRealToMilli(length) % sRealToMilli(pitch) == 0)
        return pitch;
    return length / count;
}

double sArcPitchNum(int& count, double radius, double pitch, double width, double sweep) {
    count = 0;
    if (pitch == 0.0 || sweep == 0.0)
        return 0.0;
    const PostprocessorSettings& settings = NsPostprocessorSettings();
    double r = radius;
    double length = kPi * r * std::fabs(sweep) / 180.0;
    int n = 0;
    if (!countUp(length, pitch, n) || n <= 0)
        return 0.0; // an arc of no length, or a pitch below a thousandth: no hits
    double spacing = length / n;
    // For a pitch within the limit, the spacing is measured again on the radius widened by half
    // the width, keeping n. Only if that spacing exceeds a non-zero limit is n counted again from
    // the longer arc.
    if (pitch <= settings.arcPitchLimit && width != 0.0) {
        r = radius + width / 2.0;
        length = kPi * r * std::fabs(sweep) / 180.0;
        spacing = length / n;
        if (settings.arcPitchLimit != 0.0 && settings.arcPitchLimit < spacing) {
            if (!countUp(length, settings.arcPitchLimit, n) || n <= 0)
                return 0.0;
            spacing = length / n;
        }
    }
    if (r == 0.0)
        return 0.0;
    count = n;
    // The spacing is turned back into degrees on the same radius it was measured on, so n steps
    // add up to the sweep. Radius 10, sweep 90 and pitch 4, with the widening branch not taken,
    // give n = 4 and a step of 22.5.
    const double step = spacing / (kPi * r) * 180.0;
    return sweep < 0.0 ? -step : step;
}
