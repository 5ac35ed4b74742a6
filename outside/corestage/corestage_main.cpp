// CoreStage: the free-shape preprocessor as the launcher starts it ("corestage" and the run's
// 3-character code). Exit 0 when the part files are written, -2 after its own message, -1 when it
// cannot start (no installation, a wrong code).
#include "datalib/nsdata.h"
#include "outside/corestage/corestage.h"
#include "outside/nstnotice/nstnotice.h"

#include <cstdio>

int main(int argc, char** argv) {
    corestage::StageCode code;
    if (argc != 2 || !corestage::ParseStageCode(argv[1], code)) {
        std::fputs("usage: CoreStage <code>   (filler 0/1, machine kind 0-6, pass 0/1)\n", stderr);
        return corestage::kStageFailed;
    }
    if (!notice::requireInstallation())
        return corestage::kStageFailed;
    NsReadConfiguration();
    return corestage::RunCoreStage(code);
}
