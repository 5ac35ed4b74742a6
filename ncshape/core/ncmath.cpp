// Angle and rounding helpers of the handlers and generators.
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kRadiansPerDegree = 0.017453292522222223;
constexpr double kRadiansPerHundredth = 0.00017453292522222222;

} // namespace

int cosT(int angle) {
    int a = angle % 36000;
    if (a < 0)
        a += 36000;
    const auto& t = gNcKeep.cosTable;
    if (a <= 9000)
        return t[static_cast<std::size_t>(a)];
    if (a <= 18000)
        return -t[static_cast<std::size_t>(18000 - a)];
    if (a <= 27000)
        return -t[static_cast<std::size_t>(a - 18000)];
    return t[static_cast<std::size_t>(36000 - a)];
}

int sinT(int angle) {
    // Reduced first so that 9000 - angle cannot overflow.
    return cosT(9000 - angle % 36000);
}

double cosF(double angle) {
    return std::cos(angle * kRadiansPerHundredth);
}

double sinF(double angle) {
    return std::sin(angle * kRadiansPerHundredth);
}

double nearest(double v) {
    return std::floor(v + 0.5);
}

double NcHypot(double a, double b) {
    return std::sqrt(a * a + b * b);
}

double NcLeg(double hypotenuse, double leg) {
    return std::sqrt(hypotenuse * hypotenuse - leg * leg);
}

double NcVectorAngle(double x, double y) {
    if (std::fabs(x) < 1e-30)
        return y < 0 ? 270.0 : 90.0;
    double a = std::atan2(y, x) / kRadiansPerDegree;
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

void NcCirclePoint(double radius, double degrees, double& x, double& y) {
    x = radius * std::cos(degrees * kRadiansPerDegree);
    y = radius * std::sin(degrees * kRadiansPerDegree);
}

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

std::int32_t NcDiv10(std::int32_t v) {
    return v / 10;
}

std::int32_t NcLengthUnits(double v) {
    return NcScaleRound(v, gNc.metric ? 1000.0 : 10000.0);
}

std::int32_t NcAngleUnits(double degrees) {
    return NcScaleRound(degrees, 1000.0);
}
