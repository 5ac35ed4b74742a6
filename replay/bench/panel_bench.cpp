// Timings of the G-code panel on a long program (offscreen, release profile only, run by hand
// from run_panel_bench.sh in the installation's program folder): the panel's opening (the list of
// every line filled, the opening steps, the picture at line 1), one run tick at the fastest speed
// code (204: a hundred lines) near the program's end with the tool display, and Replace All of a
// tool number on 1,000 lines (each line rewritten in the work copy with its undo copy, then the
// re-simulation and the list filled again).
//
//   ncreplay-panel-bench BASE [benchmark options]   BASE: the program without its extension
#include "replay/app/commandline.h"
#include "replay/app/mainframe.h"
#include "replay/edit/gcodeeditdlgs.h"
#include "replay/panel/gcodepanel.h"
#include "replay/panel/tooldisplay.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string gPanelBenchBase;

// Nobody answers: every message is taken as read; the last one is kept.
class QuietPanelSink : public notice::Sink {
  public:
    int show(const notice::Message& m) override {
        last = m.text;
        return notice::kIdOk;
    }
    std::string last;
};
QuietPanelSink gPanelBenchSink;

// The frame on the program, simulated; the panel open.
struct PanelBenchFrame {
    PanelBenchFrame() {
        ReplayState().cmd = MakeCommandLine({gPanelBenchBase, "0", "0"});
        frame = std::make_unique<CMainFrame>();
        frame->show();
        ui::pumpMessages();
        simulated = frame->view().FirstUpdate();
        ui::pumpMessages();
        if (simulated)
            frame->view().RunCommand(kIdStepStart);
    }
    ~PanelBenchFrame() {
        frame.reset();
        ResetReplayState();
    }
    CGcodePanelDlg* panel() const { return frame->view().panel(); }
    bool ok(benchmark::State& state) const {
        if (!simulated || !panel()) {
            state.SkipWithError("the program was not simulated or the panel did not open");
            return false;
        }
        return true;
    }

    std::unique_ptr<CMainFrame> frame;
    bool simulated = false;
};

void BM_PanelOpen(benchmark::State& state) {
    PanelBenchFrame f;
    if (!f.ok(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        f.frame->view().StepCancel();
        ui::pumpMessages();
        state.ResumeTiming();
        f.frame->view().StepStart();
        ui::pumpMessages();
    }
    state.counters["list_lines"] = f.panel() ? f.panel()->Count() : 0;
    state.counters["sim_lines"] = ReplayState().sim.lineCount;
}

// A forward tick of the run at code 204 from 1,000 lines before the end: a hundred lines on, the
// picture drawn to there, the list's line selected and the tool display of that line.
void BM_RunTick204(benchmark::State& state) {
    PanelBenchFrame f;
    if (!f.ok(state))
        return;
    NcReplayState& s = ReplayState();
    s.settings.speed = 204;
    const int from = s.sim.lineCount - 1000;
    for (auto _ : state) {
        s.step.line = from;
        s.step.runTimer = 1;
        s.step.direction = 1;
        s.step.hitCount = s.step.hitIndex = 0;
        f.panel()->OnStepTimer();
        ui::pumpMessages();
    }
    if (s.step.line != from + 100 || ToolDisplay().tool == 0)
        state.SkipWithError("the tick did not reach its line or showed no tool");
    state.counters["line"] = s.step.line;
    state.counters["tool"] = ToolDisplay().tool;
}

// The tool display alone at the same line (from the line states of the simulation).
void BM_ToolDisplayNearEnd(benchmark::State& state) {
    PanelBenchFrame f;
    if (!f.ok(state))
        return;
    const SimulationState& s = ReplayState().sim;
    const int item = s.lineIndex[s.lineCount - 900 - 1].line - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowToolOfLine(item));
    state.counters["item"] = item;
}

// Replace All of "T211" by "T210" on the 1,000 lines that call it, and back (the next
// repetition), so that every repetition replaces 1,000 lines.
void BM_ReplaceAll1000(benchmark::State& state) {
    PanelBenchFrame f;
    if (!f.ok(state))
        return;
    bool back = false;
    int replaced = 0;
    for (auto _ : state) {
        CReplaceGcodeDlg dialog(*f.panel());
        dialog.item(kIdcGcodeText).setText(back ? "T210" : "T211");
        dialog.item(kIdcReplaceWith).setText(back ? "T211" : "T210");
        dialog.ReplaceAll();
        back = !back;
        int count = 0;
        if (std::sscanf(gPanelBenchSink.last.c_str(), "%d strings replaced", &count) == 1)
            replaced = count;
        if (count != 1000) {
            state.SkipWithError(("Replace All said: " + gPanelBenchSink.last).c_str());
            return;
        }
    }
    state.counters["replaced"] = replaced;
}

} // namespace

BENCHMARK(BM_PanelOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunTick204)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolDisplayNearEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceAll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: ncreplay-panel-bench BASE [benchmark options]\n  Times the G-code "
                   "panel's opening, a run tick at code 204 and Replace All on the program BASE "
                   "(offscreen).\n",
                   stderr);
        return 2;
    }
    gPanelBenchBase = argv[1];
    ui::Application app(argc, argv, "ncreplay-panel-bench");
    if (!app.ok())
        return app.status();
    notice::setSink(&gPanelBenchSink);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    notice::setSink(nullptr);
    return 0;
}
