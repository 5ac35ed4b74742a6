// ncshape-dump: runs the interpreter over a part program in the installation of NST_INSTALL and
// prints what it made.
//   ncshape-dump --records PROG   one line per command record
//   ncshape-dump --blocks PROG    the exported blocks, tools and shapes of NcShapeLib
// Exit 0 after a clean run, 1 when the run failed (the records up to the error are printed and
// the error text goes to standard error; the blocks are not printed), 2 for a wrong command line.
#include "ncshape/core/ncshapecore.h"
#include "ncshape/ncshapelib.h"
#include "ncshape/tools/blockdump.h"
#include "ncshape/tools/recorddump.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: ncshape-dump --records PROG\n"
                      "       ncshape-dump --blocks PROG\n"
                      "  Interprets the part program PROG (Windows path text, its machine/tool\n"
                      "  file beside it) in the installation named by NST_INSTALL and prints one\n"
                      "  line per command record (--records), or the blocks, tools and shapes\n"
                      "  that NcShapeLib hands to its callers (--blocks).\n";

// The records as the reading pass left them.
int records(const char* path) {
    const int result = NcReadProgram(path);
    std::fputs(NcStoreText(gNc.store).c_str(), stdout);
    if (result < 0 && !gNcKeep.errorText.empty())
        std::fprintf(stderr, "%s\n", gNcKeep.errorText.c_str());
    NcFreeRunBuffers();
    return result < 0 ? 1 : 0;
}

// Through the library's own interface (its messages, the error text among them, go to the
// message sink).
int blocks(const char* path) {
    NcShapeLib lib;
    if (!lib.AnalyzeGCode(path))
        return 1;
    std::fputs(NcBlocksText(lib).c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool listRecords = argc == 3 && std::strcmp(argv[1], "--records") == 0;
    const bool listBlocks = argc == 3 && std::strcmp(argv[1], "--blocks") == 0;
    if (!listRecords && !listBlocks) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    return listRecords ? records(argv[2]) : blocks(argv[2]);
}
