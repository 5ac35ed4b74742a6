// The last-hit program's process-wide state and the view it draws for.
#include "lastpunch/model/processstate.h"

namespace {

ProcessState gLastHitState;
AppState gLastHitApp;
LastHitView* gLastHitView = nullptr;

} // namespace

ProcessState& CurrentProcessState() {
    return gLastHitState;
}

AppState& CurrentApp() {
    return gLastHitApp;
}

// Both records are overwritten in place, so references obtained from CurrentProcessState and
// CurrentApp stay valid and read the start values. gLastHitView is left alone: the current canvas
// stays set across a reset.
void ResetProcessState() {
    gLastHitState = ProcessState{};
    gLastHitApp = AppState{};
}

double ProgramUnitFactor(int metric) {
    return metric ? 10.0 : 1.0;
}

LastHitView::~LastHitView() = default;

LastHitView* CurrentView() {
    return gLastHitView;
}

void SetCurrentView(LastHitView* view) {
    gLastHitView = view;
}
