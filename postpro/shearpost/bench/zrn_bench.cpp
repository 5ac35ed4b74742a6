// Timed runs of NstZrn (release build, run by hand; see README.md): the real program on a job of
// 200 blanks, 20 x 10 of 145 x 120 at a pitch of 150 x 125 on a 3000 x 1250 sheet, table index 2
// (2500 x 1400), blade index 1. The counters report the job's cut points, the candidates of the
// first ordering step, the repositioning groups and the program's lines.
#include "postpro/shearpost/tests/zrnjob.h"
#include "postpro/shearpost/zrn.h"
#include "postpro/shearpost/zrncut.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zrntest;

namespace {

Job benchJob() {
    Job job = metricJob();
    job.types = {PartTypeDesc{145.0, 120.0}};
    Pattern p;
    p.name = "B200";
    p.length = 3000.0;
    p.width = 1250.0;
    p.locations = {Location{1, 5.0, 5.0, 20, 10, 150.0, 125.0}};
    job.patterns = {p};
    return job;
}

// The job's planning in this process, with the values the program gives a metric job.
void planCounts(benchmark::State& state) {
    std::vector<nstzrn::PlacedPart> parts;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 20; ++col) {
            nstzrn::PlacedPart p;
            p.x1 = 5.0f + 150.0f * col;
            p.y1 = 5.0f + 125.0f * row;
            p.x2 = p.x1 + 145.0f;
            p.y2 = p.y1 + 120.0f;
            p.type = 1;
            p.mcode = 60;
            parts.push_back(p);
        }
    nstzrn::CutSetting s;
    s.sheetLength = 3000.0f;
    s.sheetWidth = 1250.0f;
    s.clampX = 119.99f;
    s.clampY = 100.0f;
    s.bladeStepX = 1000.0f;
    s.bladeStepY = 1000.0f;
    s.bladeLength = 1000.0f;
    s.tableLength = 2500.0f;
    nstzrn::CutPlan plan = nstzrn::make_cut_points(parts, s);
    int candidates = 0;
    for (const nstzrn::CutPoint& c : plan.points) {
        bool blocked = false;
        for (std::size_t j = 0; j < parts.size() && !blocked; ++j)
            blocked = static_cast<int>(j) + 1 != c.released && c.x < parts[j].x2 - 0.001f && c.y < parts[j].y2 - 0.001f;
        if ((c.x >= 0.01f || c.y >= 0.01f) && !blocked)
            ++candidates;
    }
    state.counters["cut_points"] = static_cast<double>(plan.points.size());
    state.counters["first_candidates"] = candidates;
    nstzrn::plan_cuts(plan, parts, s);
    state.counters["groups"] = plan.groups.count();
}

void BM_NstZrnRun(benchmark::State& state) {
    ZrnRunner zrn;
    zrn.write(benchJob());
    int exitCode = 1;
    for (auto _ : state) {
        const testsupport::RunResult r = zrn.run({"1"});
        exitCode = r.exitCode;
    }
    if (exitCode != 1)
        state.SkipWithError("NstZrn did not finish the job");
    const std::string text = zrn.program("B200");
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    planCounts(state);
}
BENCHMARK(BM_NstZrnRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
BENCHMARK_MAIN();
