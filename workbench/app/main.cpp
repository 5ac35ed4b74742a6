// Nesting: the nesting workbench. One main window holds the parts-entry list of the current job;
// its commands check the job and hand it to the execution chain.
#include "workbench/app/nestingapp.h"

#include "platform/process/process.h"

namespace {

const char kUsage[] = "usage: Nesting\n"
                      "  The nesting workbench of the installation named by NST_INSTALL: the\n"
                      "  parts-entry list of the current job and the nesting runs. A second start\n"
                      "  raises the running one.\n";

} // namespace

int main(int argc, char** argv) {
    const int own = process::takeUsageOptions(argc, argv, "Nesting", kUsage);
    if (own >= 0)
        return own;
    return workbench::RunNestingProgram(argc, argv);
}
