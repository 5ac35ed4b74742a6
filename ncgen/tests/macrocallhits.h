// Stored macros called by layouts (pattern 23), symmetric calls (pattern 38) and plain calls
// (pattern 7), run through a punch generator and read back by the interpreter (our controller,
// ncshape-dump --records) on every storage mode of the machine/tool file: each place the source
// asks for is hit once, and none other; or the run is refused with its message and leaves no NC
// text. Shared by the tests of the builds that write these statements.
#pragma once

#include "ncgen/tests/genjob.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace genjob {

// A hit of the interpreter: its position in hundredths of a millimetre, as its records hold it.
using HitPoint = std::pair<long, long>;

// The single hits ("cls=101") the interpreter makes of the job's NC text, sorted; false with the
// dump's error text when the interpreter stops on an error.
inline bool interpretedHits(Job& job, std::vector<HitPoint>& hits, std::string& error) {
    fixtures::writeInterpreterFiles(job.installation());
    testsupport::RunOptions o;
    o.env = job.installation().environment();
    o.args = {"--records", std::string(kJob) + job.files().nc};
    o.timeoutSeconds = 60;
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("ncshape-dump"), o);
    hits.clear();
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        long x = 0, y = 0;
        const std::size_t at = line.find("cls=101 ");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "cls=101 skip=%*d x=%ld y=%ld", &x, &y) == 2)
            hits.emplace_back(x, y);
    }
    std::sort(hits.begin(), hits.end());
    error = r.err;
    return r.exitCode == 0;
}

// Macros 1 and 2 are one hit of tool 105 at (10, 10) from their call point each. The layout asks
// for 3 x 2 parts from (100, 50), pitches 100 and 80.
constexpr const char* kMacros = "pattern=28:\nblock 1\npattern=2: 1=10000 2=10000 37=105\n"
                                "block 2\npattern=2: 1=10000 2=10000 37=105\n";
constexpr const char* kLayout3x2 = "pattern=23: 17=3 18=2 21=100000 22=80000 23=100000 24=50000 "
                                   "25=1 29=1 34=72\n";
constexpr const char* kStoredByACall = "pattern=7: 23=0 24=0 29=1\n";

struct MacroCallCase {
    const char* what;
    char mode;                               // the machine/tool file's storage mode (head byte 122)
    std::string source;                      // the lines after the program start, then macro 1
    std::vector<std::pair<int, int>> places; // in mm; each hit once
    std::string refusal; // the message of a refused run after the source's path; empty when
                         // converted
};

inline std::vector<MacroCallCase> macroCallCases() {
    const std::vector<std::pair<int, int>> layout = {{110, 60},  {210, 60},  {310, 60},
                                                     {110, 140}, {210, 140}, {310, 140}};
    auto plus = [](std::vector<std::pair<int, int>> a, std::pair<int, int> b) {
        a.push_back(b);
        return a;
    };
    // The source's line 1 is the program start.
    auto refused = [](int line) {
        return "line " + std::to_string(line) +
               ": macro 1 cannot be cut once at each of the 3 x 2 parts of its layout on a "
               "controller of storage mode ";
    };
    const std::string layoutRefused = refused(2);
    return {
        // A layout that stores its macro.
        {"storing only, every part walked (mode 3)", '3', kLayout3x2, layout, ""},
        {"storing only, the walk without its start part (mode 2)", '2', kLayout3x2, layout, ""},
        {"storing runs the macro at the first part, the walk cuts it again (mode 6)",
         '6',
         kLayout3x2,
         {},
         layoutRefused + "6 (storing the macro cuts the first part, and the layout call cuts it "
                         "again)\n"},
        {"no layout call (mode 0)",
         '0',
         kLayout3x2,
         {},
         layoutRefused + "0 (it takes no layout call)\n"},
        {"a layout call that cuts nothing (mode 1)",
         '1',
         kLayout3x2,
         {},
         layoutRefused + "1 (its layout call cuts no part)\n"},
        {"at most two by two (mode 4)",
         '4',
         kLayout3x2,
         {},
         layoutRefused + "4 (its layout call cuts at most 2 x 2 parts)\n"},
        {"two by two on mode 4",
         '4',
         "pattern=23: 17=2 18=2 21=100000 22=80000 23=100000 24=50000 25=4 29=1 34=72\n",
         {{110, 60}, {210, 60}, {110, 140}, {210, 140}},
         ""},
        // The layout of a macro that a plain call stored before.
        {"a stored macro walked by the layout (mode 6)", '6',
         std::string(kStoredByACall) + kLayout3x2, plus(layout, {10, 10}), ""},
        {"a stored macro and the walk without its start part (mode 2)", '2',
         std::string(kStoredByACall) + kLayout3x2, plus(layout, {10, 10}), ""},
        {"a stored macro and no layout call (mode 0)",
         '0',
         std::string(kStoredByACall) + kLayout3x2,
         {},
         refused(3) + "0 (it takes no layout call)\n"},
        // A single part stored by its layout: called at once only where storing did not run it.
        {"a single part, storing runs it (mode 0)",
         '0',
         "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=1 34=72\n",
         {{110, 60}},
         ""},
        {"a single part, storing runs it (mode 6)",
         '6',
         "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=1 34=72\n",
         {{110, 60}},
         ""},
        {"a single part, storing only (mode 3)",
         '3',
         "pattern=23: 17=1 18=1 23=100000 24=50000 25=1 29=1 34=72\n",
         {{110, 60}},
         ""},
        // A symmetric call that stores its macro, as a converted mirrored call writes it (all
        // four quadrant items, the one asked for 1): mirrored in X about 100.
        {"a symmetric call storing only (mode 3)",
         '3',
         "pattern=38: 23=100000 24=0 29=1 40=0 41=1 42=0 43=0\n",
         {{90, 10}},
         ""},
        {"a symmetric call storing only (mode 2)",
         '2',
         "pattern=38: 23=100000 24=0 29=1 40=0 41=1 42=0 43=0\n",
         {{90, 10}},
         ""},
        {"a symmetric call where storing runs the macro unmirrored (mode 0)",
         '0',
         "pattern=38: 23=100000 24=0 29=1 40=0 41=1 42=0 43=0\n",
         {},
         "line 2: macro 1 cannot be stored by its symmetric call on a controller of storage "
         "mode 0 (storing it cuts it unmirrored)\n"},
        {"likewise on mode 6",
         '6',
         "pattern=38: 23=100000 24=0 29=1 40=0 41=1 42=0 43=0\n",
         {},
         "line 2: macro 1 cannot be stored by its symmetric call on a controller of storage "
         "mode 6 (storing it cuts it unmirrored)\n"},
        // Symmetric calls of a macro that a plain call stored before: one quadrant each, every
        // quadrant of a line about its call point.
        {"converted mirrored calls of a stored macro (mode 0)",
         '0',
         std::string(kStoredByACall) + "pattern=38: 23=600000 24=300000 29=1 40=0 41=1 42=0 43=0\n"
                                       "pattern=38: 23=600000 24=400000 29=1 40=0 41=0 42=0 43=1\n",
         {{10, 10}, {590, 310}, {590, 390}},
         ""},
        {"two quadrants on one line (mode 6)",
         '6',
         std::string(kStoredByACall) + "pattern=38: 23=800000 24=250000 29=1 40=1 42=1\n",
         {{10, 10}, {810, 260}, {810, 240}},
         ""},
        // A symmetric call that stores macro 2 right after a layout: its call point is not moved
        // by the layout's origin.
        {"a symmetric call storing its macro after a layout (mode 3)", '3',
         std::string(kLayout3x2) + "pattern=38: 23=800000 24=250000 29=2 40=1\n",
         plus(layout, {810, 260}), ""},
    };
}

// Runs every case through the program and the interpreter.
inline void expectEachPlaceCutOnce(const std::string& program) {
    const char* const gmt = "unit METR\nmachine_unit METR\nthickness 1.6\nblank 1000 500\n"
                            "material SPCC\nmodel TP3015\ncontroller 0\nnibble 8 10\n"
                            "tool 105 A RO 6.5\nmacro_memory 8000\nmulti_part_kind ";
    for (const MacroCallCase& c : macroCallCases()) {
        SCOPED_TRACE(program + ": " + c.what);
        Job job;
        std::string error;
        ASSERT_TRUE(job.prepare("pattern=27: 1=1000000 2=500000\n" + c.source + kMacros,
                                gmt + std::string(1, c.mode) + "\n", "", error))
            << error;
        const Result r = job.run(program, "/nest %JOB% 1");
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        if (!c.refusal.empty()) {
            EXPECT_EQ(r.run.exitCode, 3) << r.gcd;
            EXPECT_EQ(r.run.err.rfind("C:\\JOBS\\P01.SRC\n" + c.refusal, 0), 0u) << r.run.err;
            EXPECT_FALSE(r.gcdExists);
            continue;
        }
        ASSERT_EQ(r.run.exitCode, 1) << r.run.err;
        std::vector<HitPoint> hits;
        EXPECT_TRUE(interpretedHits(job, hits, error)) << error << r.gcd;
        std::vector<HitPoint> expected;
        for (const auto& [x, y] : c.places)
            expected.emplace_back(x * 100L, y * 100L);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hits, expected) << r.gcd;
    }
}

} // namespace genjob
