// Angle and rounding helpers of the handlers and generators.
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>

int cosT(int angle) {
    return NcTableCos(gNcKeep.cosTable, angle);
}

int sinT(int angle) {
    return NcTableSin(gNcKeep.cosTable, angle);
}

double cosF(double angle) {
    return std::cos(angle * kNcRadiansPerHundredth);
}

double sinF(double angle) {
    return std::sin(angle * kNcRadiansPerHundredth);
}

double nearest(double v) {
    return NcNearest(v);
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
    double a = std::atan2(y, x) / kNcRadiansPerDegree;
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

void NcCirclePoint(double radius, double degrees, double& x, double& y) {
    x = radius * std::cos(degrees * kNcRadiansPerDegree);
    y = radius * std::sin(degrees * kNcRadiansPerDegree);
}

std::int32_t NcDiv10(std::int32_t v) {
    return v / 10;
}

std::int32_t NcLengthUnits(double v) {
    return NcRecordLength(v, gNc.metric);
}

std::int32_t NcAngleUnits(double degrees) {
    return NcRecordAngle(degrees);
}
