// ListMake: the chain's last step of every batch file ("1" nested, "0" nothing nested). Writes the
// file's .BER and .RES in the batch folder and exits 1 whatever happened; the chain does not judge
// its code.
#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "outside/listmake/listmake.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: ListMake 1|0\n"
    "  After a batch file has run: writes <name>.BER and <name>.RES in the batch folder of\n"
    "  NST_INSTALL, <name> being the schedule name of the run. 1: the run's patterns were\n"
    "  post-processed; 0: nothing was nested. Outside a batch run it writes nothing.\n"
    "  Exit 1 (the chain does not judge it); 2 for a wrong argument.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "0") != 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return listmake::kListMakeExit;
    NsReadConfiguration();
    NsReadCurMachine();
    listmake::RunListMake(argv[1][0] == '1' ? 1 : 0);
    return listmake::kListMakeExit;
}
