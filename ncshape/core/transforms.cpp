// The mirror transform of a mirrored replay and the rotation of a rotated replay's records.
#include "ncshape/core/ncshapecore.h"

#include <cmath>

void NcMirrorPoint(float& x, float& y) {
    const NcRunState& s = gNc;
    if (!s.mirror)
        return;
    const float axisX = s.originX + s.mirrorExtentX / 2;
    const float axisY = s.originY + s.mirrorExtentY / 2;
    if (s.mirrorType == 2 || s.mirrorType == 4)
        x = 2 * axisX - x;
    if (s.mirrorType == 3 || s.mirrorType == 4)
        y = 2 * axisY - y;
}

float NcMirrorAngle(float degrees) {
    switch (gNc.mirrorType) {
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

void NcRotateRecordPosition() {
    NcRunState& s = gNc;
    NcHeldRotation(s.recordX, s.recordY, s.originX, s.originY, s.centreX, s.centreY,
                   s.rotationAngle);
}
