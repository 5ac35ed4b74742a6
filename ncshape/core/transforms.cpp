// The mirror transform of a mirrored replay and the rotation of a rotated replay's records.
#include "ncshape/core/ncshapecore.h"

#include <cmath>

void NcMirrorPoint(float& x, float& y) {
    const NcRunState& s = gNc;
    if (!s.mirror)
        return;
    NcHeldMirror(s.mirrorType, s.originX + s.mirrorExtentX / 2, s.originY + s.mirrorExtentY / 2, x,
                 y);
}

float NcMirrorAngle(float degrees) {
    return NcHeldMirrorAngle(gNc.mirrorType, degrees);
}

void NcRotateRecordPosition() {
    NcRunState& s = gNc;
    NcHeldRotation(s.recordX, s.recordY, s.originX, s.originY, s.centreX, s.centreY,
                   s.rotationAngle);
}
