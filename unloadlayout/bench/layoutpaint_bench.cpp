// Timings of the layout canvas: a full repaint of 200 placed parts of 500 elements each, and a
// mouse move of a drag (which moves only the XOR image). Offscreen, release profile only.
#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/runmode.h"

#include "platform/ui/app.h"
#include "platform/ui/grid.h"
#include "platform/ui/splitter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A square outline of side `size` at (x, y).
Boundary* square(double x, double y, double size) {
    auto* polygon = new G_Polygon;
    for (const Point& p :
         {Point(x, y), Point(x + size, y), Point(x + size, y + size), Point(x, y + size)})
        polygon->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    auto* outline = new Boundary(polygon);
    outline->CalcBoundingBox();
    return outline;
}

// A plate of 10 x 10 with 499 small holes on a grid: 500 elements.
Ul_Part* platePart() {
    auto* boundary = new Structure(kBoundaryStructureName);
    boundary->AddTail(square(0, 0, 10));
    for (int i = 0; i < 499; ++i)
        boundary->AddTail(square(0.3 + (i % 23) * 0.42, 0.3 + (i / 23) * 0.42, 0.2));
    auto* part = new Ul_Part;
    part->number = 1;
    part->quantity = 200;
    part->comment.lastHitTool = 200;
    part->AddStructure(boundary);
    return part;
}

// The editor's frame on a document of 200 plates on a 340 x 140 table, the drawing column wide.
struct PaintFixture {
    PaintFixture() {
        ResetLayoutRunMode();
        LayoutRunMode& run = CurrentLayoutRunMode();
        run.metric = true;
        run.title = "KZ/KZ-UL Manual Rizero";
        run.kzp.XStackingTable = 340;
        run.kzp.YB_Home = 140;
        run.kzp.Xhome = 650;
        run.kzp.Xstack = 300;
        doc.SetTableBox(BoundingBox(0, 0, 340, 140));
        doc.GetParts().Append(platePart());
        for (int i = 0; i < 200; ++i) {
            doc.AddLayoutItem(0, 1);
            Layout* item = doc.GetLayout().GetAt(doc.GetLayout().GetCount() - 1);
            item->MoveTo(Point(5 + (i % 25) * 13, 5 + (i / 25) * 16), nullptr);
        }
        frame = std::make_unique<CMainFrame>(doc);
        frame->show();
        frame->GetOuterSplitter().setColumnInfo(0, 700, 0);
        frame->GetOuterSplitter().recalcLayout();
        frame->InitialUpdate();
    }
    ~PaintFixture() { frame.reset(); }
    CTrayRizeroDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

void BM_FullRepaint200Parts(benchmark::State& state) {
    PaintFixture f;
    Canvas& canvas = f.frame->GetCanvas();
    for (auto _ : state) {
        canvas.Surface().invalidate();
        canvas.UpdateWindow();
    }
    state.counters["items"] = f.doc.GetLayout().GetCount();
    state.counters["canvas_px"] = canvas.Surface().width() * canvas.Surface().height();
}

// One mouse move of a drag of 20 selected plates: the XOR image erased and drawn again, the limit
// test of each plate; no repaint.
void BM_DragMove20Parts(benchmark::State& state) {
    PaintFixture f;
    Canvas& canvas = f.frame->GetCanvas();
    for (int i = 0; i < 20; ++i)
        canvas.Select(f.doc.GetLayout().GetAt(i), 1);
    WndDriver& d = *canvas.GetDriver();
    const Point p = f.doc.GetLayout().GetAt(0)->GetBox().GetMin();
    const int x = static_cast<int>(d.WorldToDeviceX(p.GetX() + 5));
    const int y = static_cast<int>(d.WorldToDeviceY(p.GetY() + 5));
    canvas.UpdateWindow();
    ui::MouseEvent press;
    press.button = ui::kLeftButton;
    press.x = x;
    press.y = y;
    canvas.Surface().onMouseDown(press);
    int step = 0;
    for (auto _ : state) {
        ui::MouseEvent move;
        move.button = ui::kLeftButton;
        move.x = x + (step % 40);
        move.y = y - (step % 30);
        ++step;
        canvas.Surface().onMouseMove(move);
    }
    ui::MouseEvent release = press;
    canvas.Surface().onMouseUp(release);
}

} // namespace

BENCHMARK(BM_FullRepaint200Parts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMove20Parts)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::ensureToolkit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
