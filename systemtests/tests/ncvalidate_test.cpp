// The validator's own parts: the hits of the punching patterns (worked out by hand) and the
// comparison of expected with actual hits.
#include "systemtests/ncvalidate/ncvalidate.h"

#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

namespace {

using ncvalidate::Cut;
using ncvalidate::Hit;

NsToolEntry tool(int number, int shape, float x, float y, float angle = 0.0f) {
    NsToolEntry t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.shape = static_cast<std::uint8_t>(shape);
    t.size_x = x;
    t.size_y = y;
    t.angle = angle;
    return t;
}

// The hits of one line in its readable form, rounded to thousandths and sorted.
std::vector<std::pair<double, double>> hitsOf(const std::string& text,
                                              std::string* error = nullptr) {
    const std::string bytes = fixtures::sourceBytes(text);
    std::vector<unsigned char> line(bytes.begin() + sizeof(NsSourceHead), bytes.end());
    line.resize(kNsSourceLineMax + 1);
    ncvalidate::ToolTable tools{{103, tool(103, 1, 5, 5)}, {211, tool(211, 4, 30, 5)}};
    std::vector<Hit> hits;
    std::string why;
    const bool ok = ncvalidate::ExpandLine(line.data(), tools, hits, why);
    if (error)
        *error = ok ? "" : why;
    std::vector<std::pair<double, double>> out;
    for (const Hit& h : hits)
        out.emplace_back(std::round(h.x * 1000) / 1000, std::round(h.y * 1000) / 1000);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<double, double>> sorted(std::vector<std::pair<double, double>> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(NcValidateHits, PatternsGiveTheHitsTheyStandFor) {
    const double c = 80 + 55 * std::cos(M_PI / 8), s = 80 + 55 * std::sin(M_PI / 8);
    const struct {
        const char* what;
        std::string line;
        std::vector<std::pair<double, double>> hits;
    } cases[] = {
        {"one hit", "pattern=2: 1=10000 2=20000 37=103", {{10, 20}}},
        {"a program's head and end punch nothing", "pattern=27: 1=1000000 2=500000", {}},
        {"a tool's selection line punches nothing", "pattern=2: 37=103", {}},
        // 3 x 3 holes from (10, 10), pitch 5 along X and 10 along Y.
        {"grid",
         "pattern=31: 1=10000 2=10000 11=0 17=3 18=3 21=5000 22=10000 34=72 30=89 37=103",
         {{10, 10},
          {15, 10},
          {20, 10},
          {10, 20},
          {15, 20},
          {20, 20},
          {10, 30},
          {15, 30},
          {20, 30}}},
        // Six steps from 40 to 160 and the end too (30 = 'Y').
        {"holes on a line",
         "pattern=18: 1=40000 2=60000 3=160000 4=60000 16=6 30=89 37=103",
         {{40, 60}, {60, 60}, {80, 60}, {100, 60}, {120, 60}, {140, 60}, {160, 60}}},
        // 120 long at 90 degrees with a 30 x 5 tool: e = 90, 90 / 28.5 gives 4 steps of 22.5;
        // the hits lie half the tool's length in from each end, half its width to the left.
        {"shear proof",
         "pattern=80: 1=0 2=0 5=120000 11=90000 81=30000 82=5000 37=211",
         {{-2.5, 15}, {-2.5, 37.5}, {-2.5, 60}, {-2.5, 82.5}, {-2.5, 105}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        std::string error;
        EXPECT_EQ(hitsOf(t.line, &error), sorted(t.hits));
        EXPECT_EQ(error, "");
    }

    // Eight holes on a circle of 55 around (80, 80), the first at 22.5 degrees.
    const auto circle = hitsOf("pattern=6: 1=80000 2=80000 9=55000 12=22500 16=8 37=103");
    ASSERT_EQ(circle.size(), 8u);
    EXPECT_NE(std::find(circle.begin(), circle.end(),
                        std::make_pair(std::round(c * 1000) / 1000, std::round(s * 1000) / 1000)),
              circle.end());

    // A punching pattern the validator does not read is a fault, never a silent nothing.
    std::string error;
    hitsOf("pattern=30: 1=80000 2=80000 10=60000 37=103", &error);
    EXPECT_NE(error.find("pattern 30 is not read"), std::string::npos) << error;
}

ncvalidate::ExpectedHit expected(double x, double y, const NsToolEntry& t, double angle = 0.0) {
    ncvalidate::ExpectedHit e;
    e.hit.x = x;
    e.hit.y = y;
    e.hit.tool = t.tool_no;
    e.hit.angle = angle;
    e.tool = t;
    e.copy = "PART";
    return e;
}

Hit actual(double x, double y, int t, double angle = 0.0) {
    Hit h;
    h.x = x;
    h.y = y;
    h.tool = t;
    h.angle = angle;
    return h;
}

// Expected against actual: a sound program (positions within 0.01, a rectangle tool half turned,
// another station of the same tool), then one fault of each kind.
TEST(NcValidateCompare, EachFaultIsNamed) {
    const NsToolEntry ro = tool(107, 1, 10, 10), re = tool(112, 4, 10, 3),
                      re2 = tool(113, 4, 10, 3, 180), sq = tool(110, 2, 10, 10);
    const ncvalidate::ToolTable tools{{107, ro}, {112, re}, {113, re2}, {110, sq}};
    const std::vector<ncvalidate::ExpectedHit> want = {
        expected(10, 10, ro), expected(20, 10, re, 90), expected(30, 10, re), expected(40, 10, sq)};
    const std::vector<Hit> good = {actual(10.009, 10, 107), actual(20, 9.995, 112, 270),
                                   actual(30, 10, 113), actual(40, 10, 110, 90)};
    EXPECT_EQ(ncvalidate::CompareHits(want, good, tools, 100, 50), std::vector<std::string>{});

    const struct {
        const char* what;
        std::vector<Hit> hits;
        std::vector<const char*> faults; // each found in one fault, in order
    } cases[] = {
        {"missing", {good[0], good[1], good[2]}, {"missing hit at (40.000, 10.000)"}},
        {"doubled",
         {good[0], good[1], good[2], good[3], actual(10, 10, 107)},
         {"doubled hit at (10.000, 10.000)"}},
        {"moved",
         {good[0], good[1], good[2], actual(40.02, 10, 110)},
         {"hit at (40.000, 10.000) of PART moved to (40.020, 10.000)"}},
        {"moved too far to be paired",
         {good[0], good[1], good[2], actual(46, 10, 110)},
         {"missing hit at (40.000, 10.000)", "hit at (46.000, 10.000)"}},
        {"wrong tool",
         {good[0], actual(20, 10, 112, 0), good[2], good[3]},
         {"hit at (20.000, 10.000) of PART: tool 112"}},
        {"outside",
         {good[0], good[1], good[2], good[3], actual(100.5, 10, 107)},
         {"hit at (100.500, 10.000) (read-back line 0) is outside the sheet",
          "where no part has one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults =
            ncvalidate::CompareHits(want, c.hits, tools, 100, 50);
        ASSERT_EQ(faults.size(), c.faults.size()) << testing::PrintToString(faults);
        for (std::size_t i = 0; i < faults.size(); ++i)
            EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << faults[i];
    }
}

// A hit's tool footprint against the material of the other copies: a copy of 40 x 30 at (0, 0)
// and one at (45, 0) with a 10 x 10 window at (60, 10). Reaching into the other copy by more than
// 0.01 is a fault naming both copies and the line; touching its edge, reaching into its window or
// into the hit's own copy is none.
TEST(NcValidateCompare, HitsReachingIntoAnotherCopy) {
    const NsToolEntry ro10 = tool(107, 1, 10, 10), ro5 = tool(103, 1, 5, 5),
                      re = tool(112, 4, 10, 3), ob = tool(120, 3, 10, 4);
    const ncvalidate::ToolTable tools{{107, ro10}, {103, ro5}, {112, re}, {120, ob}};
    std::vector<ncvalidate::CopyPiece> copies(2);
    copies[0].copy = "A at (0.000, 0.000)";
    copies[0].rings = {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}};
    copies[1].copy = "B at (45.000, 0.000)";
    copies[1].rings = {{{45, 0}, {85, 0}, {85, 30}, {45, 30}},
                       {{60, 10}, {70, 10}, {70, 20}, {60, 20}}};
    const struct {
        const char* what;
        Hit hit;
        NsToolEntry tool;
        bool fault;
    } cases[] = {
        {"inside its own copy", actual(20, 15, 107), ro10, false},
        {"RO 10 two millimetres into the other", actual(42, 15, 107), ro10, true},
        {"RO 5 touching the other's edge", actual(42.5, 15, 103), ro5, false},
        {"RO 5 within the tolerance", actual(42.505, 15, 103), ro5, false},
        {"RO 5 0.05 into the other", actual(42.55, 15, 103), ro5, true},
        {"a rectangle across the gap", actual(43, 15, 112), re, true},
        {"the same turned a quarter stays in the gap", actual(43, 15, 112, 90), re, false},
        {"an obround reaching in along its length", actual(42, 15, 120), ob, true},
        {"in the other copy's window", actual(65, 15, 103), ro5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ncvalidate::ExpectedHit e = expected(c.hit.x, c.hit.y, c.tool, c.hit.angle);
        e.copy = copies[0].copy;
        e.copyIndex = 0;
        Hit h = c.hit;
        h.line = 17;
        const std::vector<std::string> faults =
            ncvalidate::HitsIntoOtherCopies(copies, {e}, {h}, tools, {0});
        ASSERT_EQ(faults.size(), c.fault ? 1u : 0u) << testing::PrintToString(faults);
        if (c.fault) {
            EXPECT_NE(faults[0].find("of A at (0.000, 0.000) (read-back line 17)"),
                      std::string::npos)
                << faults[0];
            EXPECT_NE(faults[0].find("reaches into B at (45.000, 0.000)"), std::string::npos)
                << faults[0];
        }
        // A hit paired with no expected hit is already a fault of its own.
        EXPECT_TRUE(ncvalidate::HitsIntoOtherCopies(copies, {e}, {h}, tools, {-1}).empty());
    }
}

// Copies that share their part's rings, each turned a quarter and moved into its place, are
// judged as copies whose rings were placed one by one: seven copies of a 30 x 30 part with a
// window, 5 apart in a row; hits and cuts of each copy reaching into the next one, into its
// window and across it, taken in an order that makes the judge come back to copies it left.
TEST(NcValidateCompare, CopiesSharingTheirPartsRingsAreJudgedAsPlacedOnes) {
    using Rings = ncvalidate::PieceRings;
    const auto part = std::make_shared<const Rings>(
        Rings{{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{5, 5}, {12, 5}, {12, 12}, {5, 12}}});
    std::vector<ncvalidate::CopyPiece> shared, placed;
    for (int k = 0; k < 7; ++k) {
        ncvalidate::CopyPiece c;
        c.copy = "copy " + std::to_string(k);
        c.part = part;
        c.cosine = 0;
        c.sine = 1;
        c.dx = 35 * k + 30;
        shared.push_back(c);
        ncvalidate::CopyPiece p;
        p.copy = c.copy;
        for (const auto& ring : *part) {
            p.rings.emplace_back();
            for (const auto& [x, y] : ring)
                p.rings.back().emplace_back(c.dx - y, x);
        }
        placed.push_back(p);
    }
    // The window of copy k turned: (18..25, 5..12) from its corner.
    const NsToolEntry ro10 = tool(107, 1, 10, 10), ro5 = tool(103, 1, 5, 5);
    const ncvalidate::ToolTable tools{{107, ro10}, {103, ro5}};
    std::vector<ncvalidate::ExpectedHit> asked;
    std::vector<Hit> punched;
    std::vector<Cut> cutsAsked, cut;
    for (const int k : {0, 5, 1, 4, 2, 3}) {
        const double x = 35 * k;
        for (const auto& [hx, hy, t] : {std::tuple{x + 32, 15.0, ro10},    // 2 into the next
                                        std::tuple{x + 56.5, 8.5, ro5}}) { // in its window
            ncvalidate::ExpectedHit e = expected(hx, hy, t);
            e.copy = shared[static_cast<std::size_t>(k)].copy;
            e.copyIndex = k;
            asked.push_back(e);
            punched.push_back(actual(hx, hy, t.tool_no));
            punched.back().line = static_cast<int>(punched.size());
        }
        Cut across;
        across.x0 = x + 15;
        across.y0 = 20;
        across.x1 = x + 85;
        across.y1 = 20;
        across.line = 100 + k;
        across.copy = shared[static_cast<std::size_t>(k)].copy;
        across.copyIndex = k;
        cutsAsked.push_back(across);
        cut.push_back(across);
    }
    std::vector<int> pairedHits(punched.size()), pairedCuts(cut.size());
    for (std::size_t i = 0; i < pairedHits.size(); ++i)
        pairedHits[i] = static_cast<int>(i);
    for (std::size_t i = 0; i < pairedCuts.size(); ++i)
        pairedCuts[i] = static_cast<int>(i);
    const std::vector<std::string> hits =
        ncvalidate::HitsIntoOtherCopies(shared, asked, punched, tools, pairedHits);
    EXPECT_EQ(hits, ncvalidate::HitsIntoOtherCopies(placed, asked, punched, tools, pairedHits));
    EXPECT_EQ(hits.size(), 6u) << testing::PrintToString(hits);
    const std::vector<std::string> cuts =
        ncvalidate::CutsIntoOtherCopies(shared, cutsAsked, cut, pairedCuts);
    EXPECT_EQ(cuts, ncvalidate::CutsIntoOtherCopies(placed, cutsAsked, cut, pairedCuts));
    EXPECT_EQ(cuts.size(), 11u) << testing::PrintToString(cuts);
}

// The NC text of the two-zone golden read back: the repositionings (G70 and G27 to zone 2 and
// to the dead-zone position) punch nothing and move no hit, as positions stay in the sheet's
// frame; the hits are those the zone post-processor placed.
TEST(NcValidateReadBack, RepositioningKeepsTheSheetsFrame) {
    testsupport::Installation inst;
    fixtures::MachineDesc m1;
    m1.name = "M1";
    m1.model = "TP3015";
    m1.tools = {fixtures::tool(107, 'A', "RO", 10.0)};
    inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
    fixtures::writePar(inst, m1);
    inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                   "*KALDER MACHINE LIST\n*END KALDER MACHINE LIST\n");
    const std::string program = "C:\\KTV9R\\OUT\\P01.GCD";
    inst.writeFile(program, testsupport::golden::readFile(
                                NST_SOURCE_DIR "/ncgen/golden/TurretGen/6/two-zones-dead-zone/"
                                               "expected.GCD"));
    inst.writeFile("C:\\KTV9R\\OUT\\P01.GMT", fixtures::gmtBytes(fixtures::gmtHead(m1), m1));
    // The configuration's folders: the work source goes into FMS_TEMP.
    fixtures::writeSetup(inst, fixtures::setupRecord());
    ASSERT_EQ(NsReadConfiguration(), 1);

    ncvalidate::ToolTable tools;
    std::vector<Hit> hits;
    std::string error;
    ASSERT_TRUE(ncvalidate::ProgramHits(program, tools, hits, error)) << error;
    std::vector<std::pair<double, double>> at;
    for (const Hit& h : hits) {
        at.emplace_back(h.x, h.y);
        EXPECT_EQ(h.tool, 107);
    }
    EXPECT_EQ(sorted(at), sorted({{1000, 600}, {3500, 600}, {2900, 10}}));
    EXPECT_EQ(tools.count(107), 1u);
    EXPECT_TRUE(inst.fileExists(inst.folder("FMS_TEMP") + "NCVALID.SRC"));
    NsResetLibraryState();
}

} // namespace
