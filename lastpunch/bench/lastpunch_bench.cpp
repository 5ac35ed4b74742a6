// Timings of the last-hit core where the operator waits for it: the pick of a hit under the mouse
// on a long program, and the arms' move over a large part with many holes (every mouse move of an
// arm drag).
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "platform/winpath/winpath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

Boundary* BenchSquare(double x, double y, double h) {
    auto* p = new G_Polygon;
    p->AddSegment(new Line_Seg(x - h, y - h));
    p->AddSegment(new Line_Seg(x + h, y - h));
    p->AddSegment(new Line_Seg(x + h, y + h));
    p->AddSegment(new Line_Seg(x - h, y + h));
    auto* b = new Boundary(p, 0);
    b->CalcBoundingBox();
    return b;
}

// A program of 5,000 blocks as the document builds its records: rows of single hits, every fourth
// block a G66 run of five hits, on a sheet of 100 by 50.
void BuildLongProgram(GcdGeoList& list) {
    for (int block = 0; block < 5000; ++block) {
        const bool run = block % 4 == 3;
        auto* record = new PunchGeo(new Tool(5, 0.2, 0.2, 0, 0), 0);
        record->SetLineIndex(block);
        record->SetPatternType(run ? 66 : 101);
        record->SetText(run ? "G66I2.J0P0.4" : "X1.Y1.");
        const double x = (block % 100) * 1.0, y = (block / 100) * 1.0;
        record->SetPosition(x, y);
        for (int h = 0; h < (run ? 5 : 1); ++h) {
            record->AddHitPoint(x + 0.15 * h, y);
            record->AddElement(BenchSquare(x + 0.15 * h, y, 0.05));
        }
        record->SetToolInForce(5, false);
        list.Append(record);
    }
    list.CalcBoundingBox();
}

class QuietView : public LastHitView {
  public:
    unsigned GetModeBits() const override { return kModeLastHit; }
    void RedrawBox(const BoundingBox&) override {}
    void SetStatusText(const std::string&) override {}
    const CanvasPens& GetPens() const override { return pens_; }

  private:
    CanvasPens pens_;
};

// Argument 0: a point between the hits, so that every record is asked; 1: the last run's last hit.
void BM_PickHit(benchmark::State& state) {
    GeometryScope geometry;
    QuietView view;
    SetCurrentView(&view);
    GcdGeoList list;
    BuildLongProgram(list);
    const Point p = state.range(0) == 0 ? Point(50.5, 25.5) : Point(99.6, 49);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.PickHit(p.GetX(), p.GetY()));
    SetCurrentView(nullptr);
}
BENCHMARK(BM_PickHit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A part of 60 by 40 inch whose outline has 2,000 segments, with 200 square holes, and two arms of
// 32 cups (diameter 30 mm, 20 mm apart) placed on it.
struct ArmsOnAPart {
    ArmsOnAPart() {
        auto* outline = new G_Polygon;
        const double w = 60, h = 40;
        const int perSide[4] = {600, 400, 600, 400};
        for (int i = 0; i < perSide[0]; ++i)
            outline->AddSegment(new Line_Seg(w * i / perSide[0], 0));
        for (int i = 0; i < perSide[1]; ++i)
            outline->AddSegment(new Line_Seg(w, h * i / perSide[1]));
        for (int i = 0; i < perSide[2]; ++i)
            outline->AddSegment(new Line_Seg(w - w * i / perSide[2], h));
        for (int i = 0; i < perSide[3]; ++i)
            outline->AddSegment(new Line_Seg(0, h - h * i / perSide[3]));
        auto* outer = new Boundary(outline, 0);
        auto* contours = new ElementList;
        contours->AddTail(outer->Clone());
        for (int i = 0; i < 200; ++i)
            contours->AddTail(BenchSquare(1.5 + (i % 20) * 2.9, 2 + (i / 20) * 3.9, 0.25));
        part = std::make_unique<Part>(contours, outer);

        folder = std::filesystem::temp_directory_path() /
                 ("lastpunch-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::string kzp = "Version:\n1.10\nXpickmin:\n90\nYmin:\n3\nYpickmax:\n1229\n"
                          "MinArmOpening:\n200\nX_Wait:\n2000\nSuctionCup:\n32\n";
        for (int i = 0; i < 32; ++i)
            kzp += std::to_string(20 + 20 * i) + ", 20, 30\n";
        kzp += "ArmShape:\n6\n0,0\n700,0\n700,100\n600,100\n600,40\n0,40\n";
        std::ofstream(folder / "M1.KZP") << kzp;
        ResetProcessState();
        ResetSuctionCupState();
        CurrentProcessState().deviceType = 5;
        CurrentProcessState().argText[2] = winpath::fromHost((folder / "M1.KZP").string()).value();
        cups = std::make_unique<SuctionCup>(0);
        cups->PlaceAt(Point(5, 5), &view, part.get(), 250);
    }
    ~ArmsOnAPart() {
        std::filesystem::remove_all(folder);
        ResetSuctionCupState();
        ResetProcessState();
    }
    GeometryScope geometry;
    QuietView view;
    std::unique_ptr<Part> part;
    std::filesystem::path folder;
    std::unique_ptr<SuctionCup> cups;
};

void BM_MoveArms(benchmark::State& state) {
    ArmsOnAPart arms;
    double step = 0.05;
    for (auto _ : state) {
        arms.cups->MoveArms(step, 0.02, -0.02);
        step = -step;
    }
    unsigned long a = 0, b = 0;
    arms.cups->GetCupMasks(a, b);
    state.counters["cupsOnA"] = static_cast<double>(__builtin_popcountl(a));
    state.counters["cupsOnB"] = static_cast<double>(__builtin_popcountl(b));
}
BENCHMARK(BM_MoveArms)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
