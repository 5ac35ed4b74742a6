// Timed operations of ZonePost (release build, run by hand): the evaluation of 100,000 hits over
// 5 zones with 3 clamps (sUpdateAttr), and the block concatenation of one combination with 40
// tools and 20,000 block lines (fnCatZoneBlocks).
#include "postpro/zonepost/zonepost.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace zonepost;

namespace {

constexpr int kZones = 5;
constexpr int kHitsPerZone = 20000;
// The number of tools must divide kBlockLines. A remainder would be lost when the sorted lines are
// made, and the final count would no longer match.
constexpr int kTools = 40;
constexpr int kBlockLines = 20000;

// Five zones 2400 mm apart on a 12 m sheet; clamps at 400, 1400 and 2400 mm with dead zones of
// 40 mm to each side, 30 mm deep; X travel 3000 mm.
void setUpZones() {
    // The reset comes first because it would otherwise undo the values set below.
    ResetZonePostState();
    zp.run.sheetX = 12000.0;
    zp.run.sheetY = 1500.0;
    MachineValues& m = zp.mach;
    for (int k = 0; k < 8; ++k) {
        m.clampWidth[k] = 40.0;
        m.clampDepth[k] = 30.0;
    }
    m.spClampWidth = 40.0;
    m.clamps[0] = 400.0;
    m.clamps[1] = 1400.0;
    m.clamps[2] = 2400.0;
    m.numClamps = 3;
    // Travel is in thousandths of a millimetre, the limits in millimetres: 3.81 is kept free at
    // both ends, so the upper limit is 3000 - 3.81 = 2996.19.
    m.travel[0] = 3000000;
    m.upper[0] = 2996.19;
    m.lower[0] = 3.81;
    m.overflowAllowance = 127.0;
    zp.zones.numZones = kZones;
    // Zones count from 1 and their positions are in thousandths: zone 3 stands at 4800000, which
    // is 4800 mm.
    for (int z = 1; z <= kZones; ++z)
        zp.zones.repoList[z] = (z - 1) * 2400000;
    zp.steps.currentStep = SOURCE_BREAK_STEP;
}

void BM_UpdateAttr(benchmark::State& state) {
    setUpZones();
    NsToolEntry tool{};
    tool.tool_no = 101;
    tool.station = 'A';
    tool.saved_station = '0';
    // The fixed seed gives the same hits in every run, so timings can be compared. With y up to
    // 100 and clamp zones 30 deep, hits can fall both within and beyond the clamp depth.
    std::mt19937 rng(26);
    std::vector<std::pair<double, double>> hits;
    for (int i = 0; i < kHitsPerZone; ++i)
        hits.emplace_back(std::uniform_real_distribution<double>(0.0, 2400.0)(rng),
                          std::uniform_real_distribution<double>(0.0, 100.0)(rng));
    int failures = 0;
    for (auto _ : state) {
        for (int z = 1; z <= kZones; ++z) {
            zp.zones.currentZone = static_cast<std::int16_t>(z);
            // The offset matches the zone's position in repoList, so the same hits lie in the same
            // place relative to each zone.
            const double offset = (z - 1) * 2400.0;
            HitAttr attr;
            sInitHitAttr(attr);
            for (const auto& [x, y] : hits)
                failures += sUpdateAttr(attr, offset + x, y, tool) != 0;
            // Keeps the compiler from dropping the evaluation as unused.
            benchmark::DoNotOptimize(attr);
        }
    }
    if (failures != 0)
        state.SkipWithError("a hit could not be evaluated");
    state.SetItemsProcessed(state.iterations() * kZones * kHitsPerZone);
}
BENCHMARK(BM_UpdateAttr)->Unit(benchmark::kMillisecond);

// A step file of the given lines.
std::string stepFile(const std::vector<SourceLine>& lines) {
    NsSourceHead head{};
    head.block_count = 1;
    // The line count is a 16-bit field, so a step file made here can hold at most 65535 lines;
    // kBlockLines fits.
    head.line_count[0] = static_cast<std::uint16_t>(lines.size());
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    for (const SourceLine& l : lines)
        bytes.append(reinterpret_cast<const char*>(l.data()), l.length());
    return bytes;
}

SourceLine hit(int x, int tool, int block) {
    SourceLine line(2);
    line.add(1, x);
    line.add(2, 500000);
    line.add(37, tool);
    // Block 0 stands for a hit without a block number, as in the sorted list, and leaves item 104
    // out.
    if (block != 0)
        line.add(104, block);
    return line;
}

void BM_CatZoneBlocks(benchmark::State& state) {
    testsupport::Installation inst;
    fixtures::writeSetup(inst, fixtures::setupRecord());
    NsReadConfiguration();
    setUpZones();
    // This must follow setUpZones, which sets five zones; the files below are made for zone 1
    // alone.
    zp.zones.numZones = 1;
    for (int t = 0; t < kTools; ++t)
        zp.mach.patternTools[t] = static_cast<std::int16_t>(101 + t);
    zp.mach.patternTools[kTools] = 0;
    // The blocks: per tool begin, middle and end lines; the sorted hits: per tool in list order.
    std::vector<SourceLine> blocks;
    std::vector<SourceLine> sorted;
    for (int i = 0; i < kBlockLines; ++i) {
        const int tool = 101 + i % kTools;
        const int kind = i % 3;
        const int block = kind == 0 ? 1001 + i % 5 : (kind == 1 ? 3000 + tool % 100 : 4001 + i % 5);
        blocks.push_back(hit(i * 10, tool, block));
    }
    for (int t = 0; t < kTools; ++t)
        for (int i = 0; i < kBlockLines / kTools; ++i)
            sorted.push_back(hit(i * 10, 101 + t, 0));
    std::string path;
    fnGetTmpSrcPath(path, 1, 0, 0, DIV_BLOCK_STEP, 0);
    inst.writeFile(path, stepFile(blocks));
    fnGetTmpSrcPath(path, 1, 0, 0, kSortedStep, 0);
    inst.writeFile(path, stepFile(sorted));
    std::int32_t written = 0;
    for (auto _ : state) {
        // Counts and step state are set anew in each iteration, so every pass starts alike; this
        // small cost is part of the measured time.
        fnGetFileInfo(1, 0, 0, DIV_BLOCK_STEP, 0)->lineCount = kBlockLines;
        fnGetFileInfo(1, 0, 0, kSortedStep, 0)->lineCount = kBlockLines;
        *fnGetFileInfo(1, 0, 0, kBlockCatStep, 0) = StepFileCount{};
        fnResetStepState();
        if (fnCatZoneBlocks() != 0)
            state.SkipWithError("the concatenation failed");
        written = fnGetFileInfo(1, 0, 0, kBlockCatStep, 0)->lineCount;
    }
    // The output must hold the lines of both inputs, 40000 in all, or the timing would describe an
    // incomplete run.
    if (written != 2 * kBlockLines)
        state.SkipWithError("not every line was concatenated");
    state.SetItemsProcessed(state.iterations() * 2 * kBlockLines);
}
BENCHMARK(BM_CatZoneBlocks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
