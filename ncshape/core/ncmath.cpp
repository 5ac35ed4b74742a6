// Angle and rounding helpers of the handlers and generators.
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>

// Table cosines read the kept table and length conversion the run's metric flag, so both must be
// set before use; the rest depends on its arguments alone.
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

// Halves go up: -2.5 gives -2.
double nearest(double v) {
    return NcNearest(v);
}

// Not-a-number when the leg is longer than the hypotenuse; 5 and 3 give 4.
double NcLeg(double hypotenuse, double leg) {
    return std::sqrt(hypotenuse * hypotenuse - leg * leg);
}

void NcCirclePoint(double radius, double degrees, double& x, double& y) {
    x = radius * std::cos(degrees * kNcRadiansPerDegree);
    y = radius * std::sin(degrees * kNcRadiansPerDegree);
}

// Truncates, so -19 gives -1.
std::int32_t NcDiv10(std::int32_t v) {
    return v / 10;
}

std::int32_t NcLengthUnits(double v) {
    return NcRecordLength(v, gNc.metric);
}

std::int32_t NcAngleUnits(double degrees) {
    return NcRecordAngle(degrees);
}
