// Part programs from seeds through every road: any difference between what the part program
// cuts and punches and what the generated program does fails with the seed and both programs.
// A fixed set of seeds runs here; NST_PARTGEN_SEEDS="FIRST COUNT" runs others (scripts/fuzz
// --programs runs thousands, in several processes), NST_PARTGEN_SECONDS stops a run in time.
#include "systemtests/roundtrip/partgen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

using roundtrip::Road;

struct Seeds {
    std::uint64_t first = 1, count = 40;
    double seconds = 0.0; // 0: no limit
};

Seeds seedsAsked() {
    Seeds s;
    if (const char* text = std::getenv("NST_PARTGEN_SEEDS")) {
        std::istringstream words(text);
        words >> s.first >> s.count;
    }
    if (const char* text = std::getenv("NST_PARTGEN_SECONDS"))
        s.seconds = std::atof(text);
    return s;
}

std::string lines(const std::vector<std::string>& l) {
    std::string text;
    for (const std::string& s : l)
        text += s + "\n";
    return text;
}

// The fixed seeds hold every form the generator writes, so that CI walks them all.
TEST(PartGen, TheFixedSeedsHoldEveryForm) {
    std::string all;
    bool inch = false, copies = false, tableAWithBeamOff = false;
    bool refusedByTheRoad = false; // another family's beam switch where the head stands
    std::set<Road> roads;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const roundtrip::Row row = partgen::Generate(seed);
        all += lines(row.punch) + lines(row.laser);
        bool beamOff = false;
        for (const std::string& l : row.laser) {
            beamOff = l == "M104" || (beamOff && l != "M103");
            const bool tableA = l.size() > 3 && l.compare(0, 2, "G1") == 0 && l[2] >= '1' &&
                                l[2] <= '3' && l[3] == ' ';
            tableAWithBeamOff = tableAWithBeamOff || (beamOff && tableA);
        }
        inch = inch || row.inch;
        refusedByTheRoad = refusedByTheRoad || !row.refused.empty();
        copies = copies || row.copies > 1;
        roads.insert(row.roads.begin(), row.roads.end());
    }
    for (const char* form :
         {"G02 ",  "G03 ",  " R",    "M104",  "M103",  "G111 ", "G112 ", "G113 ", "G114 ", "G115 ",
          "G116 ", "G126 ", "G128 ", "G129 ", "G136 ", "G137 ", " K0\n", " K-",   " K7\n", "G04 ",
          "G72 ",  "G31 ",  "G70 ",  "G24",   " F",    "G91",   "U1",    "W1",    "G26 ",  "G28 ",
          "G29 ",  "G36 ",  "G37 ",  "G68 ",  "G69 ",  "G78 ",  "M12",   "G11 ",  "G12 ",  "G13 "})
        EXPECT_NE(all.find(form), std::string::npos) << form;
    EXPECT_TRUE(inch);
    EXPECT_TRUE(copies);
    EXPECT_TRUE(tableAWithBeamOff);
    EXPECT_TRUE(refusedByTheRoad);
    EXPECT_EQ(roads.size(), 3u);
    // The same seed, the same program.
    EXPECT_EQ(lines(partgen::Generate(7).laser), lines(partgen::Generate(7).laser));
}

TEST(PartGen, EveryProgramRunsThroughItsRoadsAsThePartProgramCuts) {
    const Seeds seeds = seedsAsked();
    roundtrip::Runner runner;
    const auto start = std::chrono::steady_clock::now();
    std::size_t programs = 0, runs = 0, refused = 0, roadRefused = 0;
    std::vector<std::string> differing;
    for (std::uint64_t seed = seeds.first; seed < seeds.first + seeds.count; ++seed) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seeds.seconds > 0 && elapsed >= seeds.seconds)
            break;
        const roundtrip::Row row = partgen::Generate(seed);
        ++programs;
        bool differs = false;
        for (const Road road : row.roads) {
            const roundtrip::Verdict v = runner.run(row, road);
            ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
            ++runs;
            refused += v.controllerRefused ? 1 : 0;
            roadRefused += v.refused ? 1 : 0;
            if (v.differences.empty())
                continue;
            differs = true;
            ADD_FAILURE() << "seed " << seed << ", " << roundtrip::RoadName(road)
                          << (row.inch ? ", inch" : ", mm") << ":\n"
                          << roundtrip::DifferenceText(row, road, v);
        }
        if (differs)
            differing.push_back(std::to_string(seed));
    }
    std::string list;
    for (const std::string& s : differing)
        list += " " + s;
    std::printf("generated programs: %zu (seeds from %llu), %zu road runs, %zu refused as the "
                "controller refuses them, %zu refused by the road, %zu differ%s\n",
                programs, static_cast<unsigned long long>(seeds.first), runs, refused, roadRefused,
                differing.size(), differing.empty() ? "" : (":" + list).c_str());
}

} // namespace
