// Timed conversion of a setup-data NC file (release build, run by hand): ConvertNcdToPartProgram of
// a 5 MB program with a tool list of 99 round tools into a part program with its set-up sheet.
#include "workbench/entry/setupsheet.h"

#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "testsupport/installation.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

static void BM_ConvertNcdToPartProgram(benchmark::State& state) {
    testsupport::Installation inst;
    std::string ncd;
    for (int i = 0; ncd.size() < 5 * 1024 * 1024; ++i)
        ncd += NsFormat("G90X%d.%03dY%d.%03dT%d\n", i % 2500, i % 1000, i % 1250, i % 997,
                        i % 99 + 1);
    inst.writeFile("C:\\DL\\BIG.ncd", ncd);
    // The tool list's columns as the data library's writer lays them out (shape 1 round).
    std::string utl;
    for (int t = 1; t <= 99; ++t)
        utl += NsFormat("%2d%4d%c%8d%4d%4d%8.3f%8.3f%8.3f%8.3f%-6.6s%4d%4d%4d%4d%-4.4s%c%8.3f%2d%2d"
                        "%2d%2d%4d%2d%8.3f%6s%2d%8d%2d%8d%10s%-6.6s%8.3f\n",
                        5, 0, ' ', t, t, 1, 5.0 + t * 0.1, 0.0, 0.0, 0.0, "", 0, 0, 0, 0, "", ' ',
                        0.0, 0, 0, 0, 0, 0, 0, 0.0, "", 0, 0, 0, 0, "", "", 0.0);
    inst.writeFile("C:\\DL\\BIG.utl", utl);
    StordexSelectionTable& table = StordexSelection();
    std::memset(static_cast<void*>(&table.records[0]), 0, sizeof table.records[0]);
    nsfield::setText(table.records[0].name, "BIG");
    table.count = 1;
    int result = 0;
    for (auto _ : state)
        result = ConvertNcdToPartProgram("C:\\DL\\BIG.ncd", "C:\\DL\\BIG.utl", "C:\\DL\\BIG.NC",
                                         "BIG");
    state.counters["result"] = result;
    state.counters["bytes"] = static_cast<double>(ncd.size());
}
BENCHMARK(BM_ConvertNcdToPartProgram)->Unit(benchmark::kMillisecond);
