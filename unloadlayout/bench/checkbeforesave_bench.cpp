// Timings of the checks before saving on a full layout: 2,400 placed items side by side (the
// most the stacking-cell document accepts).
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/runmode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A part whose outline runs through the points (the document's parts hold it as "Boundary").
Ul_Part* outlinePart(int number, const std::vector<Point>& points) {
    auto* polygon = new G_Polygon;
    for (const Point& p : points)
        polygon->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    auto* outline = new Boundary(polygon);
    outline->CalcBoundingBox();
    auto* boundary = new Structure(kBoundaryStructureName);
    boundary->AddTail(outline);
    auto* part = new Ul_Part;
    part->number = number;
    part->AddStructure(boundary);
    return part;
}

// A regular polygon of n corners inscribed in a square of side `size` at the origin.
std::vector<Point> roundOutline(int n, double size) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        points.emplace_back(size / 2 * (1 + std::cos(a)), size / 2 * (1 + std::sin(a)));
    }
    return points;
}

// Places `count` items of the parts in rows of 60 cells of `pitch`; the parts of one cell share
// it.
void placeGrid(CTrayRizeroDoc& doc, int count, double pitch) {
    for (int i = 0; i < count; ++i) {
        const int part = i % doc.PartCount();
        const int cell = i / doc.PartCount();
        doc.AddLayoutItem(part, 1);
        Layout* item = nullptr;
        for (Layout* l : doc.GetLayout().GetItems())
            if (l->partPosition == part + 1)
                item = l;
        const Point offset =
            doc.GetPart(part)->GetBoundary()->GetFirst()->GetBoundingBox()->GetMin();
        item->MoveTo(
            Point((cell % 60) * pitch + offset.GetX(), (cell / 60) * pitch + offset.GetY()),
            nullptr);
    }
}

void timeChecks(benchmark::State& state, CTrayRizeroDoc& doc) {
    for (auto _ : state) {
        const bool ok = doc.CheckBeforeSave();
        if (!ok)
            state.SkipWithError("the layout was refused");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["items"] = doc.GetLayout().GetCount();
}

// 2,400 round parts (64 corners), 0.5 apart: every pair's boxes are compared, none overlap.
void BM_CheckBeforeSave_RoundPartsApart(benchmark::State& state) {
    ResetLayoutRunMode();
    CurrentLayoutRunMode().mode = kModeJrw;
    CTrayRizeroDoc doc;
    doc.SetTableBox(BoundingBox(0, 0, 1000, 1000));
    doc.GetParts().Append(outlinePart(1, roundOutline(64, 10)));
    placeGrid(doc, 2400, 10.5);
    timeChecks(state, doc);
}

// 1,200 cells each holding two triangles that fill it but for a gap along its diagonal: every
// pair of one cell has overlapping boxes and goes through the crossing test.
void BM_CheckBeforeSave_InterlockedPairs(benchmark::State& state) {
    ResetLayoutRunMode();
    CurrentLayoutRunMode().mode = kModeJrw;
    CTrayRizeroDoc doc;
    doc.SetTableBox(BoundingBox(0, 0, 1000, 1000));
    doc.GetParts().Append(outlinePart(1, {{0, 0}, {10, 0}, {10, 9.5}}));
    doc.GetParts().Append(outlinePart(2, {{0, 0.5}, {9.5, 10}, {0, 10}}));
    placeGrid(doc, 2400, 11);
    timeChecks(state, doc);
}

} // namespace

BENCHMARK(BM_CheckBeforeSave_RoundPartsApart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBeforeSave_InterlockedPairs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
