// Timed listing of the folder list (release build, run by hand): ListFolderFiles over a folder of
// 5,000 part programs, which stops at the list's 1024 names with its message.
#include "workbench/entry/folderlist.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 5000;

// Answers every message at once, so that the timing holds no message box or run-log line.
class QuietSink : public notice::Sink {
  public:
    int show(const notice::Message&) override {
        ++shown;
        return notice::kIdOk;
    }
    int shown = 0;
};

} // namespace

static void BM_ListFolderFiles(benchmark::State& state) {
    testsupport::Installation inst;
    for (int i = 0; i < kFiles; ++i)
        inst.writeFile(NsFormat("C:\\BIG\\PART%04d.GCD", i), "");
    QuietSink quiet;
    notice::Sink* previous = notice::setSink(&quiet);
    int listed = 0;
    for (auto _ : state)
        listed = ListFolderFiles("C:\\BIG\\*.GCD");
    notice::setSink(previous);
    state.counters["listed"] = listed;
    state.counters["messages"] = static_cast<double>(quiet.shown) / state.iterations();
}
BENCHMARK(BM_ListFolderFiles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
