// Timed calls of StackConv (release build, run by hand; see README.md): the conversion of an SY2
// file of 300 records, and the other stacks' rectangles of 100 SY2 files of 50 records each.
#include "stackedit/conv/stackconv.h"

#include "datalib/nsformat.h"
#include "testsupport/fixtures/sy2files.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

namespace {

testsupport::Installation& benchInstallation() {
    static testsupport::Installation inst;
    return inst;
}

// An SY2 file of `records` picked-up records of 20 parts at four angles, each at its own spot.
std::string writeBenchSy2(const std::string& name, int records) {
    std::vector<fixtures::Sy2Section> parts;
    for (int i = 1; i <= records; ++i) {
        fixtures::Sy2PartValues v;
        v.name = NsFormat("PART-%02d", i % 20);
        v.angle = NsFormat("%d.0", (i / 20 % 4) * 90);
        v.ax = 10.0 * i;
        v.ay = 5.0 * i;
        parts.push_back(fixtures::sy2Part(i, v));
    }
    const std::string path = "C:\\KTV9R\\OUT\\" + name;
    benchInstallation().writeFile(path, fixtures::sy2Text(fixtures::sy2Header(1, records), parts));
    return path;
}

void BM_Sy2ToRvane300Records(benchmark::State& state) {
    testsupport::Installation& inst = benchInstallation();
    inst.writeFile(inst.folder("FMS_DATA") + "STACKCONV_TEMPLATE_MM.GMT", std::string(1200, 'T'));
    const std::string sy2 = writeBenchSy2("BIG.SY2", 300);
    for (auto _ : state)
        if (StackConv_SY2ToRvane(sy2.c_str(), 0, 0) != 1)
            state.SkipWithError("the conversion failed");
}
BENCHMARK(BM_Sy2ToRvane300Records)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_OtherStackRect100Files(benchmark::State& state) {
    testsupport::Installation& inst = benchInstallation();
    std::string list = "00100\r\n";
    for (int f = 0; f < 100; ++f)
        list += writeBenchSy2(NsFormat("S%03d.SY2", f), 50) + "\r\n";
    const std::string listPath = inst.folder("FMS_TEMP") + "STACKCONV_OtherSY2List.dat";
    inst.writeFile(listPath, list);
    for (auto _ : state)
        if (StackConv_MakeOtherStackRect(listPath.c_str(), 1, 0) != 1)
            state.SkipWithError("the rectangles failed");
}
BENCHMARK(BM_OtherStackRect100Files)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
