// CoreStage: the free-shape preprocessor as the launcher starts it ("corestage" and the run's
// 3-character code). Exit 0 when the part files are written, -2 after its own message, -1 when it
// cannot start (no installation, a wrong code).
#include "datalib/nsdata.h"
#include "outside/corestage/corestage.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: CoreStage <code>\n"
    "  Prepares the parts of the staged job (NSTPARTS.DAT) for the nesting engine: writes\n"
    "  NSTTMP.DAT, FNPARTS.DAT and FNPARTSR.DAT in the data folder of NST_INSTALL. Run it in the\n"
    "  program folder. <code> is three digits, as the launcher passes them:\n"
    "    1st  filler parts: 1 when the job's filler parts are nested too, else 0\n"
    "    2nd  machine kind 0-6, the type code of the current machine (0 for the sample's M1)\n"
    "    3rd  pass: 1 for the common-cut pass, 0 for the final pass (which also lists the\n"
    "         part programs in NSTSRLST.DAT of the temporary folder)\n"
    "  e.g. CoreStage 000. Exit 0 done, -2 stopped after a message, -1 could not start.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    corestage::StageCode code;
    if (argc != 2 || !corestage::ParseStageCode(argv[1], code)) {
        std::fputs(kUsage, stderr);
        return corestage::kStageFailed;
    }
    if (!notice::requireInstallation())
        return corestage::kStageFailed;
    NsReadConfiguration();
    return corestage::RunCoreStage(code);
}
