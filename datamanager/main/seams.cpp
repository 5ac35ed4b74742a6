// Seams of the data manager that later work replaces (outside/README.md lists them).
#include "datamanager/main/maindialog.h"

namespace nstplan {

// The Draw menu's classification of a pattern is not built yet: kind 0 ("none"), which leaves
// every Draw command to its other rules.
bool WorkOutDrawKind(const PatternFileSet&, int& drawKind) {
    drawKind = 0;
    return true;
}

} // namespace nstplan
