// Raster operations on a sheet of 3000 x 1500 cells (a 1 mm grid): building and filling an area
// grid, painting the placed parts of a sheet into it, and the free-space profile of its rows; the
// word-wide painting beside a cell-by-cell walk of the same cells.
#include "engine/core/nstengine.h"
#include "engine/core/tests/shapes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kSheetW = 3000, kSheetH = 1500;

// A star-shaped outline of radius up to r in its own box.
aBound star_bound(std::mt19937& rng, int r) {
    const int n = 5 + static_cast<int>(rng() % 8), box = 2 * r + 3;
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(std::uniform_real_distribution<double>(0, 6.283185307)(rng));
    std::sort(angles.begin(), angles.end());
    std::vector<enginetest::Point> pts;
    for (double a : angles) {
        const double d = std::uniform_real_distribution<double>(r * 0.5, r)(rng);
        pts.push_back(
            {std::round(box / 2.0 + d * std::cos(a)), std::round(box / 2.0 + d * std::sin(a))});
    }
    return enginetest::make_bound(box, box, enginetest::polygon_cells(pts));
}

// A sheet with 20 parts placed 300 times over it.
void load_sheet() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::mt19937 rng(2026);
    Reset_part_table();
    Reset_nest_tables();
    part_count = 20;
    for (int p = 0; p < 20; ++p) {
        aShape shape(0, 0, 0, 0, nullptr, 10000,
                     star_bound(rng, 30 + static_cast<int>(rng() % 80)));
        Fparts.push_back(aPart(static_cast<int16_t>(p), "P", 0, 1, 1, 1, &shape, aCombiShape(),
                               aArray{}, aArray{}, 0));
    }
    Fpartsr.assign(20, r_aPart{});
    for (int i = 0; i < 300; ++i) {
        aNestPart& e = FnestParts[i];
        e = aNestPart{};
        e.part = static_cast<int16_t>(rng() % 20);
        const aShape& s = Fparts[static_cast<size_t>(e.part)].shape(0);
        e.size = CellPos{s.width, s.height};
        e.pos = CellPos{static_cast<int16_t>(rng() % (kSheetW - s.width)),
                        static_cast<int16_t>(rng() % (kSheetH - s.height))};
    }
    nest_count = 300;
    for (aPart& p : Fparts)
        p.shape(0).fill_boundgrid();
}

void BM_BuildAndFillAreaGrid(benchmark::State& state) {
    for (auto _ : state) {
        aGrid g(kSheetW, kSheetH);
        g.fill(1);
        benchmark::DoNotOptimize(g.row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildAndFillAreaGrid);

void BM_PaintPlacedParts(benchmark::State& state) {
    load_sheet();
    aGrid g(kSheetW, kSheetH);
    for (auto _ : state) {
        g.fill(1);
        int32_t counter = 0;
        occupy_placed(g, CellPos{0, 0}, CellPos{kSheetW, kSheetH}, counter);
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_PaintPlacedParts);

// The same cells painted one by one, as a cell-by-cell engine would.
void BM_PaintPlacedPartsCellByCell(benchmark::State& state) {
    load_sheet();
    aGrid g(kSheetW, kSheetH);
    for (auto _ : state) {
        g.fill(1);
        int32_t counter = 0;
        for (int i = 0; i < nest_count; ++i) {
            const aNestPart& e = FnestParts[i];
            const aGrid& bg = Fparts[static_cast<size_t>(e.part)].shape(0).bound_grid();
            for (int y = 0; y < bg.height(); ++y)
                for (int x = 0; x < bg.width(); ++x)
                    if (!bg.bit(x, y)) {
                        g.clear_cell(e.pos.x + x, e.pos.y + y);
                        --counter;
                    }
        }
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_PaintPlacedPartsCellByCell);

// The sheet with its placed parts painted in.
aGrid placed_sheet() {
    load_sheet();
    aGrid g(kSheetW, kSheetH);
    g.fill(1);
    int32_t counter = 0;
    occupy_placed(g, CellPos{0, 0}, CellPos{kSheetW, kSheetH}, counter);
    return g;
}

void BM_RowProfiles(benchmark::State& state) {
    const aGrid g = placed_sheet();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int y = 0; y < kSheetH; ++y) {
            int32_t free = 0, longest = 0;
            g.row_profile(y, free, longest);
            sum += free + longest;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RowProfiles);

// The open space of the sheet: the row and the column profiles the raster placement counts for
// every area it fills (the column counts are the larger part).
void BM_OpenSpace(benchmark::State& state) {
    const aGrid g = placed_sheet();
    OpenSpace profile;
    for (auto _ : state) {
        Open_space(g, CellPos{kSheetW, kSheetH}, profile, 0);
        benchmark::DoNotOptimize(profile.max_col_free);
    }
}
BENCHMARK(BM_OpenSpace)->Unit(benchmark::kMillisecond);

void BM_RowProfilesCellByCell(benchmark::State& state) {
    const aGrid g = placed_sheet();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int y = 0; y < kSheetH; ++y) {
            int32_t free = 0, longest = 0, run = 0;
            for (int x = 0; x < kSheetW; ++x) {
                if (g.bit(x, y)) {
                    ++free;
                    longest = std::max(longest, ++run);
                } else {
                    run = 0;
                }
            }
            sum += free + longest;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RowProfilesCellByCell);

void BM_BuildBoundGrids(benchmark::State& state) {
    load_sheet();
    for (auto _ : state)
        for (const aPart& p : Fparts)
            benchmark::DoNotOptimize(p.shape(0).fill_boundgrid());
}
BENCHMARK(BM_BuildBoundGrids);

} // namespace

BENCHMARK_MAIN();
