// Times the simulator's window offscreen on a program of the installation: the first paint (frame,
// preparation, work copy, simulation, Zoom All and the picture), a step tick at the last line (the
// step drawing of every line), and Zoom All with its redraw. Prints one line per measure in ms.
#include "replay/app/commandline.h"
#include "replay/app/mainframe.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: ncreplay-bench BASE\n  Times NcReplay's first paint, a step tick at the "
                   "last line and Zoom All on the program BASE (offscreen).\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    ui::Application app(argc, argv, "ncreplay-bench");
    if (!app.ok())
        return app.status();
    ReplayState().cmd = MakeCommandLine({argv[1], "0", "0"});
    auto start = std::chrono::steady_clock::now();
    CMainFrame frame;
    frame.show();
    ui::pumpMessages();
    if (!frame.view().FirstUpdate())
        return 1;
    ui::pumpMessages();
    std::printf("first paint: %.1f ms\n", msSince(start));
    SteppingState& step = ReplayState().step;
    step.line = ReplayState().sim.lineCount;
    step.runTimer = 1;
    start = std::chrono::steady_clock::now();
    frame.view().Redraw();
    std::printf("step tick at line %d: %.1f ms\n", step.line, msSince(start));
    step.line = -1;
    step.runTimer = 0;
    start = std::chrono::steady_clock::now();
    frame.view().RunCommand(kIdZoomAll);
    std::printf("zoom all: %.1f ms\n", msSince(start));
    std::printf("records: %d\n", ReplayState().sim.recordCount);
    return 0;
}
