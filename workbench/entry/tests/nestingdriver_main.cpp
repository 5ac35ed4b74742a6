// Test driver: runs the Nesting command without a window on the installation of NST_INSTALL.
// nestingdriver JOB.mrp loads the parts-entry file, runs the command (questions are answered from
// the installation's "Answers") and leaves the full file set for the execution chain, whose start
// is only recorded: "StartNestingChain" on standard output, with the program folder made current.
// Exit code 0 when the run was handed over, 1 when a check stopped it, 2 on a usage or set-up
// error.
#include "workbench/chain/partfilechecks.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/staging.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>

namespace {

class RecordedStart : public NestingRunControl {
  public:
    int StartNestingChain(CKWBView*) override {
        ChdirFmsBin();
        std::printf("StartNestingChain\n");
        std::fflush(stdout);
        return 1;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nestingdriver JOB.mrp\n");
        return 2;
    }
    if (!OpenJobWithoutWindow(argv[1]))
        return 2;
    RecordedStart run;
    SetRunControl(&run);
    const int started = OnNesting(nullptr);
    SetRunControl(nullptr);
    return started ? 0 : 1;
}
