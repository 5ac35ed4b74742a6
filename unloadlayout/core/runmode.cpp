// The unloading layout editor's program-wide state.
#include "unloadlayout/core/runmode.h"

// Holds one state object, created on first use; a reset assigns fresh defaults into it, so
// references to it stay valid.
LayoutRunMode::LayoutRunMode() : partLocation(kNoPartLocation) {
    tables.gridPitchX = kDefaultGridPitch;
    tables.gridPitchY = kDefaultGridPitch;
}

LayoutRunMode& CurrentLayoutRunMode() {
    static LayoutRunMode mode;
    return mode;
}

void ResetLayoutRunMode() {
    CurrentLayoutRunMode() = LayoutRunMode{};
}
