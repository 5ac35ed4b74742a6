// ncshape-dump: runs the interpreter over a part program in the installation of NST_INSTALL and
// prints what it made.
//   ncshape-dump --records PROG   one line per command record
// Exit 0 after a clean run, 1 when the run failed (the records up to the error are printed and
// the error text goes to standard error), 2 for a wrong command line.
#include "ncshape/core/ncshapecore.h"
#include "ncshape/tools/recorddump.h"

#include "outside/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: ncshape-dump --records PROG\n"
                      "  Interprets the part program PROG (Windows path text, its machine/tool\n"
                      "  file beside it) in the installation named by NST_INSTALL and prints one\n"
                      "  line per command record.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "--records") != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    const int result = NcInterpretProgram(argv[2]);
    std::fputs(NcStoreText(gNc.store).c_str(), stdout);
    if (result < 0 && !gNcKeep.errorText.empty())
        std::fprintf(stderr, "%s\n", gNcKeep.errorText.c_str());
    NcFreeRunBuffers();
    return result < 0 ? 1 : 0;
}
