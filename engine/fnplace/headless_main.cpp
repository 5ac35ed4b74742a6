// FnPlace: the free-shape nesting program of the execution chain. With a display it becomes its
// window host FnPlaceWindow (the same process: the progress dialog and its worker thread);
// without one it runs the engine itself and ends with the engine's exit code as soon as the
// engine ends. This program links no window library: loading one costs more CPU than a small job.
#include "engine/core/nestrun.h"
#include "engine/fnplace/question.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/log/log.h"
#include "platform/process/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int ask_part_too_big(const char* name) {
    return fnplace::askPartTooBig(name);
}

} // namespace

int main(int argc, char** argv) {
    const int own = fnplace::takeOwnOptions(argc, argv);
    if (own >= 0)
        return own;
    if (fnplace::windowWanted()) {
        process::replace("FnPlaceWindow", std::vector<std::string>(argv + 1, argv + argc));
        nstlog::warn(std::string("FnPlaceWindow cannot be started (") + std::strerror(errno) +
                     "); FnPlace runs without its window");
    }
    if (!notice::requireInstallation())
        return -1;
    fnplace::keepCommandLine(argc, argv);
    // Nobody reads the progress: no pause after each pattern.
    progress_pause_ms = 0;
    part_too_big_hook = ask_part_too_big;
    int code = kExitFatal;
    try {
        code = Nest_thread();
    } catch (const process::WorkerExit& e) {
        code = e.code;
    }
    return code;
}
