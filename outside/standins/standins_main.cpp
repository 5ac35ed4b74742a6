// standins: one program for every outside program this installation does not have. Started under
// a row's name (a link in FMS_BIN) it says "<name> is not available here." through the message
// layer and ends with the row's exit code, its arguments ignored; a row with an action of its own
// (FnPathOrder) runs it instead.
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/rows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage(FILE* out) {
    std::fputs("usage: <name> [arguments]   (standins linked under one of these names)\n"
               "Says \"<name> is not available here.\" and exits with the code shown:\n",
               out);
    for (const standins::Row& row : standins::rows())
        std::fprintf(out, "  %-12s %d\n", row.name, row.exitCode);
}

} // namespace

int main(int argc, char** argv) {
    const standins::Row* row = standins::findRow(argc > 0 ? argv[0] : "");
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (!row) {
        usage(stderr);
        return 2;
    }
    // Without an installation the message still goes to standard error; with one, to the run log
    // as well.
    std::string error;
    nstsettings::openInstallation(error);
    if (row->action)
        return row->action(std::vector<std::string>(argv + 1, argv + argc));
    const std::string text = std::string(row->name) + " is not available here.";
    notice::messageBox(text, row->name, notice::Buttons::Ok, notice::Icon::Information);
    return row->exitCode;
}
