// The automatic tooling library stand-in: no tooling set-up needs anything, and no tooling set-up
// editor is installed.
#include "outside/autocamlib/autocamlib.h"

#include "platform/nstnotice/nstnotice.h"

#include <utility>

// The path is not looked at, so the answer is the same for any argument, null included.
int IsScrapCutToolingNeeded(const char* /*tcfPath*/) {
    return 0;
}

int IsEndingCutToolingNeeded(const char* /*tcfPath*/, int* endingCutMode) {
    // The mode is optional; when asked for it is set, so the caller does not read an uninitialised
    // value.
    if (endingCutMode)
        *endingCutMode = 0;
    return 0;
}

namespace {
PreCutInspectionSource preCutSource = nullptr;
}

int GetPreCutInspectionRect(const char* tcfPath, double& first, double& second, double trim,
                            double a, double b) {
    // Without a source first and second stay untouched, so they mean something only after a result
    // of 1.
    return preCutSource ? preCutSource(tcfPath, first, second, trim, a, b) : 0;
}

// Handing back the previous source lets a test restore it afterwards.
PreCutInspectionSource SetPreCutInspectionSource(PreCutInspectionSource source) {
    const PreCutInspectionSource previous = preCutSource;
    preCutSource = source;
    return previous;
}

int GetAutoToolingScrapCutRangeX(AutoToolingScrapCutParams /*params*/, double* range, int* force) {
    // Both outputs are optional and are zeroed even though the result already says there is no
    // range.
    if (range)
        *range = 0.0;
    if (force)
        *force = 0;
    return 0;
}

namespace {

AutoToolingConfigSource autoToolingConfigSource = nullptr;

} // namespace

int AutoToolingConfig(const char* tcfPath, int laser) {
    // An installed source replaces the message box as well, so no dialog appears.
    if (autoToolingConfigSource)
        return autoToolingConfigSource(tcfPath, laser);
    notice::messageBox(kAutoToolingNotAvailable, "", notice::Buttons::Ok,
                       notice::Icon::Information);
    return 0;
}

AutoToolingConfigSource SetAutoToolingConfigSource(AutoToolingConfigSource source) {
    return std::exchange(autoToolingConfigSource, source);
}
