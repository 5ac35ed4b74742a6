// stackconv: runs one call of the SY2 conversion library on an installation (developer tool).
//   stackconv sy2torvane SY2 INCH TYPE    the editor's input from an SY2 file
//   stackconv rvanetosy2 SY2              the editor's spots back into the SY2 file
//   stackconv otherrect LIST CREATE TYPE  the other stacks' rectangles (CREATE 0 deletes them)
// Prints the call's result; exit code 0 (its messages go to standard error and the run log), 2 for
// a wrong command line.
#include "stackedit/conv/stackconv.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void stackconvUsage(FILE* out) {
    std::fputs("usage: stackconv sy2torvane SY2 INCH TYPE\n"
               "       stackconv rvanetosy2 SY2\n"
               "       stackconv otherrect LIST CREATE TYPE\n"
               "Runs one call of the SY2 conversion library on the installation of NST_INSTALL\n"
               "and prints its result (1 success, 0 failure, -1 nothing to pick up).\n"
               "INCH 1 writes inch proxy programs, 0 millimetre ones; TYPE 1 reads SY2 files\n"
               "written for Trevant; CREATE 0 deletes the rectangle file.\n",
               out);
}

bool stackconvNumber(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -2147483647L || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            stackconvUsage(stdout);
            return 0;
        }
    }
    const std::string command = argc > 1 ? argv[1] : "";
    int a = 0, b = 0;
    int result = 0;
    if (command == "sy2torvane" && argc == 5 && stackconvNumber(argv[3], a) &&
        stackconvNumber(argv[4], b)) {
        if (!notice::requireInstallation())
            return 1;
        result = StackConv_SY2ToRvane(argv[2], a, b);
    } else if (command == "rvanetosy2" && argc == 3) {
        if (!notice::requireInstallation())
            return 1;
        result = StackConv_RvaneToSY2(argv[2], 0);
    } else if (command == "otherrect" && argc == 5 && stackconvNumber(argv[3], a) &&
               stackconvNumber(argv[4], b)) {
        if (!notice::requireInstallation())
            return 1;
        result = StackConv_MakeOtherStackRect(argv[2], a, b);
    } else {
        stackconvUsage(stderr);
        return 2;
    }
    std::printf("%d\n", result);
    return 0;
}
