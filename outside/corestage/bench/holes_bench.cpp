// The part builder on a perforated plate of 2000 x 1000 mm with 2913 holes at a 1 mm grid: one
// orientation built whole (raster, outline, holes, area) and the hole outlines alone, worked out
// in each hole's own box and, for the record, in the whole raster.
#include "outside/corestage/shapes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace corestage;

constexpr Length kMm = 10000;

// 2913 holes: a grid of 97 x 30 round holes (16-gons of 10 mm) and three slots.
Outline perforated_plate() {
    Outline plate;
    plate.outer = {Point{0, 0}, Point{2000 * kMm, 0}, Point{2000 * kMm, 1000 * kMm},
                   Point{0, 1000 * kMm}};
    for (int i = 0; i < 97; ++i)
        for (int j = 0; j < 30; ++j) {
            const double cx = 30.0 + 20.0 * i, cy = 40.0 + 30.0 * j;
            Ring hole;
            for (int k = 0; k < 16; ++k) {
                const double a = 6.283185307 * k / 16;
                hole.push_back(Point{std::llround((cx + 5.0 * std::cos(a)) * kMm),
                                     std::llround((cy + 5.0 * std::sin(a)) * kMm)});
            }
            plate.holes.push_back(std::move(hole));
        }
    for (int s = 0; s < 3; ++s)
        plate.holes.push_back(
            Ring{Point{(100 + 600 * s) * kMm, 960 * kMm}, Point{(500 + 600 * s) * kMm, 960 * kMm},
                 Point{(500 + 600 * s) * kMm, 980 * kMm}, Point{(100 + 600 * s) * kMm, 980 * kMm}});
    return plate;
}

void BM_BuildPartOneOrientation(benchmark::State& state) {
    PartSpec desc;
    desc.name = "PLATE";
    desc.quantity = 1;
    desc.outline = perforated_plate();
    desc.shape_count = 1;
    for (auto _ : state) {
        BuiltPart part;
        std::string error;
        if (!BuildPart(desc, GridSpec{kMm, 3, 3}, part, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(part.part.shapes.front().holes.size());
    }
}
BENCHMARK(BM_BuildPartOneOrientation)->Unit(benchmark::kMillisecond);

void BM_HoleOutlines(benchmark::State& state) {
    const CellRaster cells = Rasterise(perforated_plate(), kMm);
    const HoleFrame frame = state.range(0) == 0 ? HoleFrame::RegionBox : HoleFrame::WholeRaster;
    for (auto _ : state)
        benchmark::DoNotOptimize(OutlineOfCells(cells, frame).holes.size());
}
// The whole-raster form takes about a minute: one iteration.
BENCHMARK(BM_HoleOutlines)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoleOutlines)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
