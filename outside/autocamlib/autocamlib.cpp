// The automatic tooling library stand-in: no tooling set-up needs anything.
#include "outside/autocamlib/autocamlib.h"

int IsScrapCutToolingNeeded(const char* /*tcfPath*/) {
    return 0;
}

int IsEndingCutToolingNeeded(const char* /*tcfPath*/, int* endingCutMode) {
    if (endingCutMode)
        *endingCutMode = 0;
    return 0;
}

int GetPreCutInspectionRect(const char* /*tcfPath*/, double& /*first*/, double& /*second*/,
                            double /*trim*/, int /*a*/, int /*b*/) {
    return 0;
}

int GetAutoToolingScrapCutRangeX(AutoToolingScrapCutParams /*params*/, double* range, int* force) {
    if (range)
        *range = 0.0;
    if (force)
        *force = 0;
    return 0;
}
