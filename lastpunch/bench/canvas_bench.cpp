// Timings of the last-hit program's canvas (offscreen, release profile only, run by hand from
// run_bench.sh in the installation's program folder after "partreleasebench write"): the main
// frame on PLATE2K (2,000 hits) at Zoom All, a full redraw of the canvas, and one hover step in
// "Assign last hit" (the pick, the highlight, the arm placed, the redraw).
#include "lastpunch/app/mainframe.h"
#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/partdoc.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/kzpparams.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kCanvasBenchPlate = "C:\\KTV9R\\INP\\PLATE2K.GCD";
constexpr const char* kCanvasBenchKzp = "C:\\KTV9R\\PERM\\M1.KZP";

// Nobody answers: every message is taken as read.
class QuietCanvasSink : public notice::Sink {
  public:
    int show(const notice::Message& m) override {
        std::fprintf(stderr, "message: %s\n", m.text.c_str());
        return notice::kIdOk;
    }
};

// The frame of a punch start (type 5) with PLATE2K loaded at Zoom All, 1280 x 1024 pixels.
struct CanvasBenchFrame {
    CanvasBenchFrame() {
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        ProcessState& st = CurrentProcessState();
        st.deviceType = 5;
        st.argText[1] = "5";
        st.argText[2] = kCanvasBenchKzp;
        st.argCount = 3;
        app = std::make_unique<CPartReleaseApp>();
        frame = std::make_unique<CMainFrame>(*app, false);
        SetCurrentHost(frame.get());
        SetCurrentView(&frame->GetCanvas().Logic());
        frame->ShowFirst();
        ui::Placement p;
        p.normal = ui::Rect{0, 0, 1280, 1024};
        frame->setPlacement(p);
        ui::pumpMessages();
        opened = app->GetDocument().OpenDocument(kCanvasBenchPlate);
        ui::pumpMessages();
        frame->GetCanvas().RunCommand(kCmdZoomAll);
        frame->GetCanvas().UpdateWindow();
    }
    ~CanvasBenchFrame() {
        SetCurrentView(nullptr);
        SetCurrentHost(nullptr);
        frame.reset();
        app.reset();
    }
    Canvas& canvas() const { return frame->GetCanvas(); }
    int dx(double x) const {
        return static_cast<int>(canvas().Logic().GetDriver().WorldToDeviceX(x));
    }
    int dy(double y) const {
        return static_cast<int>(canvas().Logic().GetDriver().WorldToDeviceY(y));
    }

    GeometryScope geometry;
    std::unique_ptr<CPartReleaseApp> app;
    std::unique_ptr<CMainFrame> frame;
    bool opened = false;
};

void BM_FullRedrawPlate2K(benchmark::State& state) {
    CanvasBenchFrame f;
    if (!f.opened) {
        state.SkipWithError("PLATE2K was not opened");
        return;
    }
    for (auto _ : state) {
        f.canvas().Surface().invalidate();
        f.canvas().UpdateWindow();
    }
    state.counters["records"] =
        static_cast<double>(f.app->GetDocument().GetGeoList().GetRecords().size());
    state.counters["canvas_px"] = f.canvas().Surface().width() * f.canvas().Surface().height();
}

// The mouse goes from one hole of the plate to the next (D8, 50 mm apart, in centimetres): each
// move picks the hole, highlights it, places the arm and redraws the canvas.
void BM_HoverStepPlate2K(benchmark::State& state) {
    CanvasBenchFrame f;
    if (!f.opened) {
        state.SkipWithError("PLATE2K was not opened");
        return;
    }
    f.frame->dispatchCommand(kCmdAssignLastHit);
    if (f.canvas().Logic().GetModeBits() != kModeLastHit) {
        state.SkipWithError("Assign last hit is not on");
        return;
    }
    const int x0 = f.dx(7.5), x1 = f.dx(12.5), y = f.dy(10.0);
    int highlighted = 0, armShown = 0;
    bool second = false;
    for (auto _ : state) {
        f.canvas().OnMouseMove(second ? x1 : x0, y, 0);
        f.canvas().UpdateWindow();
        second = !second;
        highlighted += f.canvas().Logic().GetHighlighted() != nullptr;
        armShown += f.canvas().Logic().IsArmShown();
    }
    if (highlighted != state.iterations() || armShown != state.iterations())
        state.SkipWithError("a hover step highlighted no hole or placed no arm");
}

} // namespace

BENCHMARK(BM_FullRedrawPlate2K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverStepPlate2K)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ensureToolkit();
    std::string error;
    if (!nstsettings::openInstallation(error)) {
        std::fprintf(stderr, "partrelease_canvas_bench: %s\n", error.c_str());
        return 1;
    }
    QuietCanvasSink sink;
    notice::setSink(&sink);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    notice::setSink(nullptr);
    return 0;
}
