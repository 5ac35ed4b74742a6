// Nesting: the nesting workbench. One main window holds the parts-entry list of the current job;
// its commands check the job and hand it to the execution chain.
#include "workbench/app/nestingapp.h"

#include "platform/process/process.h"
#include "platform/ui/app.h"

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
    ui::Application app(argc, argv, "Nesting");
    if (!app.ok())
        return app.status();
    workbench::CNestingApp nesting;
    if (!nesting.InitInstance(app))
        return nesting.exitCode();
    return app.exec();
}
