// What the pattern choice calls of work that is not built yet (see outside/README.md).
#include "workbench/results/unloadinglayout.h"

// The trim of the unloading layout to the chosen patterns is not built: the layout stays whole.
int FilterLayoutByPatterns(const std::string&, const std::vector<PartsAngleEntry>&) {
    return 0;
}
