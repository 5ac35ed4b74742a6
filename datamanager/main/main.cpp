// NstPlan: the nesting data manager. One modal dialog lists the stored patterns or one schedule;
// the program ends with the dialog's code (1 "&Exit", 2 back to the pattern choice). Without a
// display it lists, logs the rows and answers as a console program does.
#include "datalib/nsdata.h"
#include "datamanager/main/headless.h"
#include "datamanager/main/nstplandlg.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: NstPlan [EnableReverse | PrintOnly]\n"
    "  The nesting data manager of the installation named by NST_INSTALL: lists the stored\n"
    "  patterns or one schedule. Exit 1 \"Exit\", 2 back to the pattern choice.\n";

} // namespace

int main(int argc, char** argv) {
    // Our own options first; the system's words are searched in the whole command line.
    const int own = process::takeUsageOptions(argc, argv, "NstPlan", kUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "NstPlan");
    if (!app.ok())
        return app.status();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    const nstplan::StartOptions options = nstplan::ParseCommandLine(line);
    // Ends the program with -1 and its message when the configuration cannot be read.
    NsReadConfiguration();
    if (!app.hasDisplay())
        return nstplan::RunWithoutDisplay(options);
    nstplan::CNstPlanDlg dialog(options);
    dialog.doModal();
    return dialog.exitCode();
}
