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

namespace {
PreCutInspectionSource preCutSource = nullptr;
}

int GetPreCutInspectionRect(const char* tcfPath, double& first, double& second, double trim,
                            double a, double b) {
    return preCutSource ? preCutSource(tcfPath, first, second, trim, a, b) : 0;
}

PreCutInspectionSource SetPreCutInspectionSource(PreCutInspectionSource source) {
    const PreCutInspectionSource previous = preCutSource;
    preCutSource = source;
    return previous;
}

int GetAutoToolingScrapCutRangeX(AutoToolingScrapCutParams /*params*/, double* range, int* force) {
    if (range)
        *range = 0.0;
    if (force)
        *force = 0;
    return 0;
}
