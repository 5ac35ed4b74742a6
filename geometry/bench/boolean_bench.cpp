// Timings of the polygon Boolean operations on punched-frame layouts: a part punched free by
// overlapping square hits along its outline and round hits nibbling circular holes inside it.
#include "geometry/geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kSide = 5;     // square hit
constexpr double kRadius = 2.5; // round hit
constexpr double kStep = 2.5;   // pitch of the hits along a contour
constexpr int kHitsPerHole = 50;

Boundary* SquareHit(double cx, double cy) {
    auto* p = new G_Polygon;
    const double h = kSide / 2;
    for (const Point& v : {Point(cx - h, cy - h), Point(cx + h, cy - h), Point(cx + h, cy + h),
                           Point(cx - h, cy + h)})
        p->AddSegment(new Line_Seg(v.GetX(), v.GetY()));
    auto* b = new Boundary(p);
    b->SetOperandA(true);
    return b;
}

// As the layout editor builds a round hit: a circle turned into a flattened polygon.
Boundary* RoundHit(double cx, double cy) {
    Circle c;
    c.SetCentre(cx, cy);
    c.SetRadius(kRadius);
    auto* p = new G_Polygon;
    c.ToPolygon(*p, GetArcAccuracy());
    p->ConvertArcs(GetArcAccuracy());
    auto* b = new Boundary(p);
    b->SetOperandA(true);
    return b;
}

// squares hits along the outline of a part of aspect 3:2, rounds hits around circular holes in a
// row inside it.
std::unique_ptr<ElementList> PunchedFrame(int squares, int rounds) {
    auto list = std::make_unique<ElementList>();
    const double perimeter = squares * kStep;
    const double w = perimeter * 0.3, h = perimeter * 0.2;
    double x = 0, y = 0;
    for (int i = 0; i < squares; ++i) {
        const double t = i * kStep;
        if (t < w) {
            x = t, y = 0;
        } else if (t < w + h) {
            x = w, y = t - w;
        } else if (t < 2 * w + h) {
            x = w - (t - w - h), y = h;
        } else {
            x = 0, y = h - (t - 2 * w - h);
        }
        list->AddTail(SquareHit(x, y));
    }
    const double ring = kHitsPerHole * kStep / (2 * std::numbers::pi);
    const int holes = rounds / kHitsPerHole;
    for (int k = 0; k < holes; ++k) {
        const double cx = w * (k + 1) / (holes + 1), cy = h / 2;
        for (int i = 0; i < kHitsPerHole; ++i) {
            const double a = 2 * std::numbers::pi * i / kHitsPerHole;
            list->AddTail(RoundHit(cx + ring * std::cos(a), cy + ring * std::sin(a)));
        }
    }
    list->CalcBoundingBox();
    return list;
}

struct Scope {
    GeometryScope geometry;
};
Scope& TheScope() {
    static Scope scope;
    return scope;
}

void BM_Union(benchmark::State& state) {
    TheScope();
    const int hits = static_cast<int>(state.range(0));
    auto list = PunchedFrame(hits * 4 / 5, hits / 5);
    for (auto _ : state)
        list->Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    int polygons = 0;
    for (const auto& e : list->GetElements())
        polygons += static_cast<const Shape&>(*e).GetLayer() == 1;
    state.counters["polygons"] = polygons;
}

void BM_PartPunchedFree(benchmark::State& state) {
    TheScope();
    auto list = PunchedFrame(2000, 500);
    for (auto _ : state)
        list->Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    // The frame around the freed part, with the part as its one hole.
    const auto* frame = dynamic_cast<const Boundary*>(list->GetFirst());
    if (!frame || frame->GetPolygon()->GetState() != 1)
        state.SkipWithError("the part is not punched free");
}

// The correction of the united frame, as the last-hit program runs it on its pieces.
void BM_Correction(benchmark::State& state) {
    BoolSettings& settings = TheScope().geometry.Settings();
    const int hits = static_cast<int>(state.range(0));
    auto list = PunchedFrame(hits * 4 / 5, hits / 5);
    list->Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    list->AddFlagsToAll(kOperandAFlag, false);
    const double previous = settings.GetCorrection();
    settings.SetCorrection(1e-5);
    for (auto _ : state)
        list->Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    settings.SetCorrection(previous);
}

Boundary* Gon(int edges, double radius, double wobble, std::uint16_t flag) {
    auto* p = new G_Polygon;
    for (int i = 0; i < edges; ++i) {
        const double a = 2 * std::numbers::pi * i / edges;
        const double r = radius + (i % 2 ? wobble : 0);
        p->AddSegment(new Line_Seg(r * std::cos(a), r * std::sin(a)));
    }
    auto* b = new Boundary(p);
    b->AddFlags(flag);
    b->CalcBoundingBox();
    return b;
}

// Two 500-edge outlines, one just inside the other: every pair of neighbouring edges is tested
// and none meets (the slowest answer).
void BM_HasOverlap(benchmark::State& state) {
    TheScope();
    ElementList list;
    list.AddTail(Gon(500, 100, 0.5, kOperandAFlag));
    list.AddTail(Gon(500, 99, 0.5, kOperandBFlag));
    bool overlap = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(overlap = list.HasOverlap(kOperandAFlag, kOperandBFlag));
    if (overlap)
        state.SkipWithError("the outlines should not meet");
}

} // namespace

BENCHMARK(BM_Union)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartPunchedFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Correction)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HasOverlap)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
