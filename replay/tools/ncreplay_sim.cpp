// ncreplay-sim: the simulator's core without its window, on a program of the installation named by
// NST_INSTALL: input preparation, work copy and simulation as NcReplay runs them, then the results.
//   ncreplay-sim [--records] [--ot] BASE [FAMILY [KIND]]
// BASE is the program's path without extension (Windows path text), FAMILY the program family
// ('0' punch, the default; '1' laser; '2' shear), KIND the file kind (slot 4). A shear program
// waiting behind a punch program of the same name is simulated after it ("pass 2"). --ot switches
// the over-travel check on single parts on (the view's "OTReference"): its errors are listed too.
// Exit 0 after a simulation; 1 after a refusal or a message that stops the simulation (its text
// on standard error); 2 for a wrong command line.
#include "replay/app/prepare.h"
#include "replay/edit/workcopy.h"
#include "replay/sim/simrun.h"
#include "replay/tools/simdump.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: ncreplay-sim [--records] [--ot] BASE [FAMILY [KIND]]\n"
                      "  Prepares and simulates the program BASE (Windows path text without\n"
                      "  extension; FAMILY 0 punch, 1 laser, 2 shear; KIND the file kind) in the\n"
                      "  installation named by NST_INSTALL, as the simulator NcReplay does, and\n"
                      "  prints the simulator kind, the unit and sub-program flags, and per line\n"
                      "  its records, sub-step marks, line record and errors (--records: every\n"
                      "  drawing record too; --ot: the over-travel errors of a single part too).\n";

// One preparation and simulation; false after a refusal or a pending message (shown).
bool simulate(const std::string& base) {
    NcReplayState& state = ReplayState();
    MakeSimWorkFolders();
    if (!Prepare(base))
        return false;
    if (state.messagePending) {
        disp_error(state.message.c_str());
        return false;
    }
    return PrepareSimWorkCopy() == 1 && RunSimulation() == 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    bool records = false, overTravel = false;
    while (!args.empty() && (args[0] == "--records" || args[0] == "--ot")) {
        (args[0] == "--ot" ? overTravel : records) = true;
        args.erase(args.begin());
    }
    if (args.empty() || args.size() > 3 || args[0].empty() || args[0][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    const std::string base = args[0];
    std::vector<std::string> words = {base, "0", args.size() > 1 ? args[1] : "0"};
    if (args.size() > 2)
        words.push_back(args[2]);
    NcReplayState& state = ReplayState();
    state.cmd = MakeCommandLine(words);
    state.sim.overTravelCheck = overTravel;
    int exitCode = 0;
    if (simulate(state.cmd.text(1))) {
        std::fputs(SimulationText(records).c_str(), stdout);
        // A shear program of the same name runs after the punch program.
        if (state.prepare.shearState == 1) {
            state.prepare.shearState = 2;
            state.cmd.set(2, "0");
            ResetSimulationLines();
            std::fputs("pass 2\n", stdout);
            if (simulate(base))
                std::fputs(SimulationText(records).c_str(), stdout);
            else
                exitCode = 1;
        }
    } else {
        exitCode = 1;
    }
    DeleteTempMachineFile();
    ResetReplayState();
    return exitCode;
}
