// What the pattern choice calls of work that is not built yet (see outside/README.md).
#include "workbench/results/arrangelink.h"
#include "workbench/results/unloadinglayout.h"

// The exchange with the layout editor is not built: nothing is written, and the callers go on as
// after a successful export (the part-list library then finds no parts).
int LeExportDataToLE(ui::Window*) {
    return 1;
}

// The trim of the unloading layout to the chosen patterns is not built: the layout stays whole.
int FilterLayoutByPatterns(const std::string&, const std::vector<PartsAngleEntry>&) {
    return 0;
}
