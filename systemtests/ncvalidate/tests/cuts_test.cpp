// The comparison of a laser program's cuts with the cuts asked for: a closed contour of four lines
// and an arc, and each fault the check must name; cuts that enter another copy.
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/ncvalidate.h"

#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;
using ncvalidate::PassedWords;

Cut line(double x0, double y0, double x1, double y1, int lineNo) {
    Cut c;
    c.kind = CutKind::Line;
    c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
    c.line = lineNo;
    return c;
}

Cut arc(double x0, double y0, double x1, double y1, double cx, double cy, bool ccw, int lineNo) {
    Cut c = line(x0, y0, x1, y1, lineNo);
    c.kind = CutKind::Arc;
    c.cx = cx, c.cy = cy, c.ccw = ccw;
    return c;
}

Cut shape(int cls, double x, double y, std::vector<double> sizes, int lineNo) {
    Cut c;
    c.kind = CutKind::Shape;
    c.shapeClass = cls;
    c.x0 = x, c.y0 = y;
    c.sizes = std::move(sizes);
    c.line = lineNo;
    return c;
}

// The contour the source asks for: four lines and a counter-clockwise corner arc, and a G111.
std::vector<Cut> contour() {
    return {
        line(10, 10, 100, 10, 1), line(100, 10, 100, 50, 2), arc(100, 50, 90, 60, 90, 50, true, 3),
        line(90, 60, 10, 60, 4),  line(10, 60, 10, 10, 5),   shape(111, 50, 35, {31, 10}, 6)};
}

TEST(CompareCuts, NamesEachFault) {
    struct Row {
        const char* what;
        std::function<void(std::vector<Cut>&)> mutate;
        std::string fault; // empty: no fault
    };
    const Row rows[] = {
        {"the program cuts what the source asks", [](std::vector<Cut>&) {}, ""},
        {"a line left out", [](std::vector<Cut>& p) { p.erase(p.begin() + 1); },
         "missing line (100.000, 10.000)-(100.000, 50.000) of source line 2"},
        {"a line 0.5 off", [](std::vector<Cut>& p) { p[3].y0 = p[3].y1 = 60.5; },
         "line (90.000, 60.000)-(10.000, 60.000) of source line 4 moved: the program cuts line "
         "(90.000, 60.500)-(10.000, 60.500) (program line 4)"},
        {"the arc twice", [](std::vector<Cut>& p) { p.push_back(p[2]); },
         "doubled counter-clockwise arc (100.000, 50.000)-(90.000, 60.000) about (90.000, "
         "50.000) (program line 3)"},
        {"the arc reversed", [](std::vector<Cut>& p) { p[2].ccw = false; },
         "the program cuts clockwise arc"},
        {"a line with the beam off", [](std::vector<Cut>& p) { p[4].beamOn = false; },
         "line (10.000, 60.000)-(10.000, 10.000) of source line 5 cut with the beam off (program "
         "line 5)"},
        {"a line past the sheet",
         [](std::vector<Cut>& p) { p.push_back(line(100, 10, 1300, 10, 7)); },
         "line (100.000, 10.000)-(1300.000, 10.000) (program line 7) is outside the sheet"},
        {"an extra circle", [](std::vector<Cut>& p) { p.push_back(shape(126, 300, 300, {5}, 8)); },
         "shape 126 at (300.000, 300.000) 5.000 (program line 8) where no part asks for a cut"},
        {"a G111 with I 30 for 31", [](std::vector<Cut>& p) { p[5].sizes.edit()[0] = 30; },
         "shape 111 at (50.000, 35.000) 31.000 10.000 of source line 6: the program cuts shape "
         "111 at (50.000, 35.000) 30.000 10.000 (program line 6)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Cut> program = contour();
        row.mutate(program);
        const std::vector<std::string> faults =
            ncvalidate::CompareCuts(contour(), program, 0.01, 1250, 1000);
        if (row.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_FALSE(faults.empty());
        bool named = false;
        for (const std::string& f : faults)
            named = named || f.find(row.fault) != std::string::npos;
        EXPECT_TRUE(named) << row.fault << "\n not in: " << faults.front();
    }
}

// Checked against a source alone there is no sheet size: only the zero point bounds the sheet,
// and the fault says so; a slot's and a double D's corner word is not compared (they have none).
TEST(CompareCuts, WithoutASheetAndCornerlessShapes) {
    const double anywhere = std::numeric_limits<double>::max();
    std::vector<Cut> program = contour();
    program.push_back(line(100, 10, 5000, 10, 7)); // far right: only no part's cut
    program.push_back(line(10, 10, -5, 10, 8));
    const std::vector<std::string> faults =
        ncvalidate::CompareCuts(contour(), program, 0.01, anywhere, anywhere);
    std::string outside;
    for (const std::string& f : faults)
        if (f.find("outside") != std::string::npos)
            outside += f + "\n";
    EXPECT_EQ(outside, "line (10.000, 10.000)-(-5.000, 10.000) (program line 8) is outside the "
                       "sheet (below its zero point)\n");

    for (const int cls : {111, 112, 113}) {
        SCOPED_TRACE(cls);
        const std::vector<Cut> asked = {shape(cls, 50, 35, {31, 10, 1.5, 0, 0.5, 5}, 1)};
        std::vector<Cut> cut = asked;
        cut[0].sizes.edit()[2] = 0;
        EXPECT_EQ(ncvalidate::CompareCuts(asked, cut, 0.01, 1250, 1000).empty(), cls != 111);
    }
}

// Within the tolerance a cut is the one asked for; a travel with the beam off that nobody asked
// for is no fault.
TEST(CompareCuts, ToleranceAndTravel) {
    std::vector<Cut> program = contour();
    program[0].x1 += 0.009;
    program.insert(program.begin(), line(0, 0, 10, 10, 0));
    program.front().beamOn = false;
    EXPECT_TRUE(ncvalidate::CompareCuts(contour(), program, 0.01, 1250, 1000).empty());
    program[1].x1 += 0.002; // now 0.011 off
    EXPECT_FALSE(ncvalidate::CompareCuts(contour(), program, 0.01, 1250, 1000).empty());
    // Inch programs: within 0.001.
    std::vector<Cut> inch = contour();
    inch[0].y1 += 0.0009;
    EXPECT_TRUE(ncvalidate::CompareCuts(contour(), inch, 0.001, 1250, 1000).empty());
    inch[0].y1 += 0.0002;
    EXPECT_FALSE(ncvalidate::CompareCuts(contour(), inch, 0.001, 1250, 1000).empty());
}

// Many shapes at one place (a pattern whose steps all fall on its start) are compared one by one
// when they are asked for: each pairs with one cut, an extra one is doubled. A program with far
// more cuts than asked for (a hole arc of 30,000 shapes for 3) gets one fault naming both counts,
// not one per cut.
TEST(CompareCuts, ManyCutsAtOnePlace) {
    const double anywhere = std::numeric_limits<double>::max();
    const Cut hole = shape(112, 60, 90, {3, 3}, 5);
    std::vector<Cut> asked(30000, hole), cut(30000, hole);
    EXPECT_TRUE(ncvalidate::CompareCuts(asked, cut, 0.01, anywhere, anywhere).empty());
    cut.push_back(hole);
    std::vector<std::string> faults = ncvalidate::CompareCuts(asked, cut, 0.01, anywhere, anywhere);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "doubled shape 112 at (60.000, 90.000) 3.000 3.000 (program line 5)");

    asked.assign(3, hole);
    faults = ncvalidate::CompareCuts(asked, cut, 0.01, anywhere, anywhere);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "the program makes 30001 cuts where 3 are asked for: far more than asked, "
                         "not compared one by one");
    // Travel is no cut: a program that only travels more is compared as usual.
    std::vector<Cut> travel(5000, line(0, 0, 10, 10, 1));
    for (Cut& t : travel)
        t.beamOn = false;
    travel.push_back(hole);
    EXPECT_TRUE(ncvalidate::CompareCuts({hole}, travel, 0.01, anywhere, anywhere).empty());
}

// Where the machine's tables choose the cutting condition, each cut stands under the one its row
// and size take: the first size of the row at least as large. A size within two steps of the
// resolution of a boundary may take either; a size no entry takes (the generators' default), a
// pattern's shape cut under the condition in force after other cuts and a controller of another
// family are not checked. A pattern's shape whose condition was written for it (or for the shape
// it repeats) stands under its shape's condition.
// Cuts made alike hold one record of their words and sizes: a change to one cut stays its own,
// and the machine's tables clear the words they bring in every cut, keeping the rest.
TEST(SharedCutWords, AChangeStaysWithTheCutItIsMadeTo) {
    PassedWords words;
    words.known = true;
    words.feed = 1200;
    words.condition = 3;
    words.dwells = {0.5};
    Cut first = shape(112, 10, 10, {5, 5, 0, 0, 0, 2}, 7);
    first.passed = words;
    std::vector<Cut> cuts(4, first);
    cuts[1].passed.edit().condition = 4;
    cuts[2].sizes.edit()[0] = 6;
    EXPECT_EQ(cuts[0].passed->condition, 3);
    EXPECT_EQ(cuts[1].passed->condition, 4);
    EXPECT_EQ(cuts[3].passed->condition, 3);
    EXPECT_EQ(cuts[0].sizes[0], 5);
    EXPECT_EQ(cuts[2].sizes[0], 6);
    EXPECT_TRUE(cuts[0].passed.sameAs(cuts[3].passed));

    ncvalidate::ConditionsFromTables(cuts);
    for (const Cut& c : cuts) {
        EXPECT_TRUE(std::isnan(c.passed->condition));
        EXPECT_TRUE(std::isnan(c.passed->feed));
        EXPECT_TRUE(c.passed->known);
        EXPECT_EQ(c.passed->dwells, std::vector<double>{0.5});
    }
    EXPECT_TRUE(cuts[0].passed.sameAs(cuts[3].passed));
    // A cut that held no words of its own reads the empty record.
    const Cut none;
    EXPECT_FALSE(none.passed->known);
    EXPECT_TRUE(none.sizes.empty());
}

TEST(ConditionFaults, EachCutUnderTheConditionItsSizeTakes) {
    ncvalidate::ConditionRule rule;
    rule.fs = true;
    const auto setRow = [&rule](int row, std::vector<std::pair<std::int32_t, std::int16_t>> sizes) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            rule.record.groups[row].values[k] = sizes[k].first;
            rule.record.groups[row].codes[k] = sizes[k].second;
        }
    };
    setRow(0, {{12000, 3}, {60000, 2}});
    setRow(4, {{12000, 3}, {60000, 2}, {10000000, 1}});
    setRow(5, {{12000, 3}, {60000, 2}, {10000000, 1}});
    const auto under = [](Cut c, double condition) {
        c.passed.edit().condition = condition;
        return c;
    };
    struct Row {
        const char* what;
        Cut cut;
        std::string fault; // empty: none
    };
    Cut pattern = under(shape(112, 50, 50, {3, 3, 0, 0, 0, 1.5}, 7), 1);
    pattern.ofPattern = true;
    Cut written = pattern;
    written.passed.edit().conditionWritten = true;
    const Row rows[] = {
        {"a short line under E3", under(line(0, 0, 2.75, 0, 1), 3), ""},
        {"a long line under E3", under(line(0, 0, 200, 0, 2), 3),
         "line (0.000, 0.000)-(200.000, 0.000) (program line 2) is cut under E3 where the "
         "machine's table gives its size 200.000 in row 4 the condition E1"},
        {"a line of 12.01 under E3: either side of the boundary", under(line(0, 0, 12.01, 0, 3), 3),
         ""},
        {"a line of 12.03 under E3", under(line(0, 0, 12.03, 0, 4), 3), "condition E2"},
        {"an arc of radius 2.75 by the mean of its radii",
         under(arc(2.75, 0, 2.75, 0, 0, 0, true, 5), 3), ""},
        {"a hole D3 under E1", under(shape(112, 50, 50, {3, 3, 0, 0, 0, 1.5}, 6), 1),
         "in row 0 the condition E3"},
        {"a pattern's hole D3 under the E1 in force", pattern, ""},
        {"a pattern's hole D3 under an E1 written for it", written, "in row 0 the condition E3"},
        {"a shape no size of its row takes", under(shape(112, 50, 50, {80, 80}, 8), 7), ""},
        {"no condition at all", line(0, 0, 200, 0, 9), "is cut under no cutting condition"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> faults = ncvalidate::ConditionFaults({row.cut}, rule);
        if (row.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(row.fault), std::string::npos) << faults[0];
    }
    rule.fs = false;
    EXPECT_TRUE(ncvalidate::ConditionFaults({under(line(0, 0, 200, 0, 2), 3)}, rule).empty());
}

// The beam is part of every cut: a move the part makes without the beam may be made or left out
// (a rapid move instead), but never cut; a cut the part asks for is never made without the beam.
// A part that cuts a line and comes back over it without the beam pairs each with its own.
TEST(CompareCuts, TheBeamOfEveryCut) {
    const double anywhere = std::numeric_limits<double>::max();
    const Cut off = [] {
        Cut c = line(10, 10, 100, 10, 7);
        c.beamOn = false;
        return c;
    }();
    std::vector<Cut> asked = contour();
    asked.push_back(off);
    struct Row {
        const char* what;
        std::function<void(std::vector<Cut>&)> mutate;
        std::string fault; // empty: no fault
    };
    const Row rows[] = {
        {"the move made without the beam", [](std::vector<Cut>&) {}, ""},
        {"the move left out", [](std::vector<Cut>& p) { p.pop_back(); }, ""},
        {"the move cut", [](std::vector<Cut>& p) { p.back().beamOn = true; },
         "line (10.000, 10.000)-(100.000, 10.000) of source line 7 is a move without the beam: "
         "the program cuts it (program line 7)"},
        {"the line beneath the move made without the beam, the move left out",
         [](std::vector<Cut>& p) {
             p.front().beamOn = false;
             p.pop_back();
         },
         "line (10.000, 10.000)-(100.000, 10.000) of source line 1 cut with the beam off"},
        {"the line cut by the move's statement and the line's moved without the beam",
         [](std::vector<Cut>& p) { p.front().beamOn = false, p.back().beamOn = true; }, ""},
        {"a move without the beam where the part asks none",
         [](std::vector<Cut>& p) {
             p.push_back(line(100, 10, 10, 60, 8));
             p.back().beamOn = false;
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Cut> program = asked;
        row.mutate(program);
        std::vector<int> matched;
        const std::vector<std::string> faults =
            ncvalidate::CompareCuts(asked, program, 0.01, anywhere, anywhere, &matched);
        std::string text;
        for (const std::string& f : faults)
            text += f + "\n";
        if (row.fault.empty()) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_NE(text.find(row.fault), std::string::npos) << row.fault << "\n not in: " << text;
    }
    // The cut and the move over it back again, the cut first or last in the program: each pairs
    // with its own, and the program's count of cuts is the part's.
    for (const bool moveFirst : {false, true}) {
        std::vector<Cut> program = asked;
        if (moveFirst)
            std::rotate(program.rbegin(), program.rbegin() + 1, program.rend());
        std::vector<int> matched;
        EXPECT_TRUE(
            ncvalidate::CompareCuts(asked, program, 0.01, anywhere, anywhere, &matched).empty());
        EXPECT_EQ(ncvalidate::CutCount(program), 6u);
        EXPECT_EQ(ncvalidate::CutCount(asked), 6u);
    }
}

// The source's own reading: a rapid move, a contour of lines and an arc (its start and end
// defaulted), a G111 without a point of its own, and the lines that cut nothing.
TEST(ExpandSourceCuts, ReadsLinesArcsAndShapes) {
    testsupport::Installation inst;
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\PART.LRC", R"(
pattern=48: 62=1
pattern=331: 352=1 353=1500 354=1 355=0
pattern=300: 307=10000 308=10000 336=0
pattern=301: 307=10000 308=10000 328=100000 329=10000 336=0
pattern=302: 328=90000 329=20000 330=90000 331=10000 332=1 336=0
pattern=302: 307=50000 308=50000 330=40000 331=50000 336=0
pattern=303: 307=50000 309=31000 310=10000 311=45000 313=2000 314=500 327=1 336=0
pattern=48: 62=0
pattern=28:
)");
    std::vector<Cut> cuts;
    std::string error;
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 1000.0, cuts, error)) << error;
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_EQ(ncvalidate::CutText(cuts[0]), "line (10.000, 10.000)-(100.000, 10.000)");
    EXPECT_EQ(cuts[0].line, 4);
    // The arc starts where the line ended.
    EXPECT_EQ(ncvalidate::CutText(cuts[1]),
              "counter-clockwise arc (100.000, 10.000)-(90.000, 20.000) about (90.000, 10.000)");
    // A full circle: its end is its start.
    EXPECT_EQ(ncvalidate::CutText(cuts[2]),
              "clockwise arc (50.000, 50.000)-(50.000, 50.000) about (40.000, 50.000)");
    // The shape at its X and the current Y, I J R H with K as its turn; without Q the lead the
    // interpreter gives it (half of I, at most 5 mm).
    EXPECT_EQ(ncvalidate::CutText(cuts[3]),
              "shape 111 at (50.000, 50.000) 31.000 10.000 2.000 0.000 0.500 5.000 turned 45.000");

    // In inches the lengths count in ten-thousandths.
    cuts.clear();
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 10000.0, cuts, error)) << error;
    EXPECT_EQ(ncvalidate::CutText(cuts[0]), "line (1.000, 1.000)-(10.000, 1.000)");

    // A pattern of shapes with no shape before it, and a call of a macro without lines, are said.
    const std::string holes = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\HOLES.LRC",
                                                    "pattern=308: 330=1000 331=1000 315=5000\n"
                                                    "pattern=28:\n");
    EXPECT_FALSE(ncvalidate::ExpandSourceCuts(holes, 1000.0, cuts, error));
    EXPECT_NE(error.find("line 1: a pattern of shapes with no shape before it"), std::string::npos)
        << error;
    const std::string call = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\CALL.LRC",
                                                   "pattern=336: 325=4 307=1000 308=1000\n"
                                                   "pattern=28:\n");
    EXPECT_FALSE(ncvalidate::ExpandSourceCuts(call, 1000.0, cuts, error));
    EXPECT_NE(error.find("line 1 calls macro 4, which has no lines"), std::string::npos) << error;
    EXPECT_FALSE(ncvalidate::ExpandSourceCuts("C:\\NONE.LRC", 1000.0, cuts, error));
}

// The beam as the source's lines switch it: M103 and M104 (a cut frame with item 352 1) on and
// off; a shape's own frame (352 0) leaves it as it was; the laser head's selection switches it on.
TEST(ExpandSourceCuts, TheBeamSwitchedByTheSource) {
    testsupport::Installation inst;
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\BEAM.LRC", R"(
pattern=48: 62=1
pattern=301: 307=0 308=0 328=10000 329=0
pattern=331: 352=1 353=0 354=0 355=0
pattern=301: 328=20000
pattern=331: 352=0 353=-1 354=1 355=1
pattern=304: 307=50000 308=0 309=3000
pattern=331: 352=0 353=0 354=0 355=0
pattern=302: 307=20000 308=0 328=40000 329=0 330=30000 331=0 332=1
pattern=331: 352=1 353=-1 354=1 355=1
pattern=301: 307=40000 308=0 328=50000 329=0
pattern=331: 352=1 353=0 354=0 355=0
pattern=48: 62=1
pattern=301: 328=60000
pattern=28:
)");
    std::vector<Cut> cuts;
    std::string error;
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 1000.0, cuts, error)) << error;
    ASSERT_EQ(cuts.size(), 6u);
    const bool beam[] = {true, false, true, false, true, true};
    for (std::size_t k = 0; k < cuts.size(); ++k)
        EXPECT_EQ(cuts[k].beamOn, beam[k]) << k << ": " << ncvalidate::CutText(cuts[k]);
    EXPECT_EQ(ncvalidate::CutCount(cuts), 4u);
}

// The set-up lines that move the head: a hold-down move to its point (its own X travel is the
// clamps' repositioning, not a head move over the sheet) and a move with an M code; a line that
// starts where the head stands starts there.
TEST(ExpandSourceCuts, SetUpMovesCarryTheHead) {
    testsupport::Installation inst;
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\MOVES.LRC", R"(
pattern=48: 62=1
pattern=315: 307=100000 308=100000 301=52
pattern=301: 328=150000
pattern=312: 307=200000 308=100000 322=12500
pattern=301: 328=300000
pattern=315: 308=120000
pattern=301: 328=350000
pattern=48: 62=0
pattern=28:
)");
    std::vector<Cut> cuts;
    std::string error;
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 1000.0, cuts, error)) << error;
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(ncvalidate::CutText(cuts[0]), "line (100.000, 100.000)-(150.000, 100.000)");
    EXPECT_EQ(ncvalidate::CutText(cuts[1]), "line (200.000, 100.000)-(300.000, 100.000)");
    EXPECT_EQ(ncvalidate::CutText(cuts[2]), "line (300.000, 120.000)-(350.000, 120.000)");
}

// A shape's absent words read as the interpreter fills them in: J as I for a rectangle or a slot,
// the lead half of I (all of I for a polygon, half of J for an arc slot) up to 5 mm or 0.2 inch;
// a polygon's J is its count and an arc slot's I its angle, in inches as in millimetres.
TEST(ExpandSourceCuts, ShapeWordsAsTheInterpreterFillsThemIn) {
    testsupport::Installation inst;
    const struct {
        const char* line;
        double scale;
        const char* cut;
    } rows[] = {
        {"pattern=303: 307=0 308=0 309=20000", 1000,
         "shape 111 at (0.000, 0.000) 20.000 20.000 "
         "0.000 0.000 0.000 5.000"},
        {"pattern=304: 307=0 308=0 309=6000 312=-9990000", 1000,
         "shape 112 at (0.000, 0.000) 6.000 6.000 0.000 0.000 0.000 3.000"},
        {"pattern=305: 307=0 308=0 309=20000 310=-15000", 1000,
         "shape 113 at (0.000, 0.000) 20.000 -15.000 0.000 0.000 0.000 5.000"},
        {"pattern=306: 307=0 308=0 309=3000 310=6 313=-500", 1000,
         "shape 114 at (0.000, 0.000) 3.000 6.000 -0.500 0.000 0.000 3.000"},
        {"pattern=307: 307=0 308=0 309=90000 310=4000 315=50000", 1000,
         "shape 115 at (0.000, 0.000) 90.000 4.000 0.000 50.000 0.000 2.000"},
        {"pattern=335: 307=0 308=0 309=45000 315=80000 312=1000", 1000,
         "shape 116 at (0.000, 0.000) 45.000 45.000 0.000 80.000 0.000 1.000"},
        {"pattern=303: 307=0 308=0 309=20000 310=10000", 10000,
         "shape 111 at (0.000, 0.000) 2.000 1.000 0.000 0.000 0.000 0.200"},
        {"pattern=307: 307=0 308=0 309=90000 310=4000 315=50000", 10000,
         "shape 115 at (0.000, 0.000) 90.000 0.400 0.000 5.000 0.000 0.200"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\ONE.LRC",
                                                       std::string(row.line) + "\npattern=28:\n");
        std::vector<Cut> cuts;
        std::string error;
        ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, row.scale, cuts, error)) << error;
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(ncvalidate::CutText(cuts[0]), row.cut);
    }
}

// The patterns of shapes repeat the shape before them (here a definition without X) at each
// position, a circle with a negative radius turning it; the macro calls give the macro's cuts at
// their offset, at each place of a layout and mirrored into a quadrant, named by the calling line.
// "G117" is said as not read and cuts nothing.
TEST(ExpandSourceCuts, PatternsOfShapesAndMacroCalls) {
    testsupport::Installation inst;
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\MACROS.LRC", R"(
block 0
pattern=304: 309=8000
pattern=308: 330=100000 331=100000 315=-50000 316=0 317=4 318=90000
pattern=309: 307=10000 308=10000 320=20000 311=0 317=3
pattern=309: 307=10000 308=200000 320=20000 321=30000 317=2 319=2 363=1
pattern=7: 29=1 23=500000 24=100000
pattern=23: 29=1 23=0 24=300000 17=2 18=1 21=100000 22=0 25=1
pattern=38: 29=1 23=800000 24=800000 41=1
pattern=339: 307=5000 308=5000 309=3000
pattern=28:
block 1
pattern=301: 307=0 308=0 328=10000 329=0
)");
    std::vector<Cut> cuts;
    std::vector<std::string> notRead;
    std::string error;
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 1000.0, cuts, error, &notRead)) << error;
    const std::string slot = " 8.000 8.000 0.000 0.000 0.000 4.000";
    const std::vector<std::string> want = {
        "shape 112 at (150.000, 100.000)" + slot,
        "shape 112 at (100.000, 150.000)" + slot + " turned 90.000",
        "shape 112 at (50.000, 100.000)" + slot + " turned 180.000",
        "shape 112 at (100.000, 50.000)" + slot + " turned 270.000",
        "shape 112 at (10.000, 10.000)" + slot,
        "shape 112 at (30.000, 10.000)" + slot,
        "shape 112 at (50.000, 10.000)" + slot,
        "shape 112 at (10.000, 200.000)" + slot,
        "shape 112 at (30.000, 200.000)" + slot,
        "shape 112 at (10.000, 230.000)" + slot,
        "shape 112 at (30.000, 230.000)" + slot,
        "line (500.000, 100.000)-(510.000, 100.000)",
        "line (0.000, 300.000)-(10.000, 300.000)",
        "line (100.000, 300.000)-(110.000, 300.000)",
        "line (800.000, 800.000)-(790.000, 800.000)",
    };
    ASSERT_EQ(cuts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(ncvalidate::CutText(cuts[i]), want[i]) << i;
    EXPECT_EQ(cuts[11].line, 5);
    EXPECT_EQ(*cuts[11].copy, "macro 1 line 1 at (500.000, 100.000)");
    EXPECT_EQ(cuts[14].line, 7);
    ASSERT_EQ(notRead.size(), 1u);
    EXPECT_EQ(notRead[0], "source line 8: G117 is not read by the interpreter");
}

// A circle or an arc of shapes is the statement its line names (item 334): a circle of seven
// steps by the whole hundredths of a turn (51.42 degrees, not the step 51.428 the line carries),
// an arc whose P and K make a whole turn cuts its one shape, and a circle of no shapes its one
// shape at the start.
TEST(ExpandSourceCuts, CirclesAndArcsOfShapesAsTheLineNamesThem) {
    testsupport::Installation inst;
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\CIRCLES.LRC", R"(
block 0
pattern=304: 309=8000
pattern=308: 330=100000 331=100000 315=100000 316=0 317=7 318=51428 334=0
pattern=308: 330=300000 331=100000 315=10000 316=0 317=-4 318=-90000 334=1
pattern=308: 330=500000 331=100000 315=10000 316=30000 317=0 318=0 334=0
pattern=28:
)");
    std::vector<Cut> cuts;
    std::string error;
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 1000.0, cuts, error)) << error;
    ASSERT_EQ(cuts.size(), 9u);
    const std::string slot = " 8.000 8.000 0.000 0.000 0.000 4.000";
    EXPECT_EQ(ncvalidate::CutText(cuts[6]), "shape 112 at (162.279, 21.761)" + slot);
    EXPECT_EQ(ncvalidate::CutText(cuts[7]), "shape 112 at (310.000, 100.000)" + slot);
    EXPECT_EQ(ncvalidate::CutText(cuts[8]), "shape 112 at (508.660, 105.000)" + slot);
}

} // namespace

// A cut that enters the material of a copy other than its own is named with both copies: a cut of
// A gone astray through B, an arc of A bulging into B; a cut ending on B's edge, B's own cut
// inside B's blank and a travel through B with the beam off are none; a cut no part asks for
// belongs to no copy.
TEST(CutsIntoOtherCopies, NamesTheCutAndTheCopyItEnters) {
    auto rect = [](double x0, double y0, double x1, double y1) {
        return std::vector<std::pair<double, double>>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const std::vector<ncvalidate::CopyPiece> copies = {{"A", {rect(0, 0, 100, 50)}},
                                                       {"B", {rect(103, 0, 203, 50)}}};
    auto of = [](Cut c, int copy) {
        c.copyIndex = copy;
        c.copy = copy == 0 ? "A" : "B";
        return c;
    };
    std::vector<Cut> asked = {of(line(0, 0, 100, 0, 1), 0),    of(line(100, 0, 100, 50, 2), 0),
                              of(line(100, 50, 0, 50, 3), 0),  of(line(0, 50, 0, 0, 4), 0),
                              of(line(50, -2, 50, 0, 5), 0),   of(line(103, 0, 203, 0, 6), 1),
                              of(line(203, 0, 203, 50, 7), 1), of(line(203, 50, 103, 50, 8), 1),
                              of(line(103, 50, 103, 0, 9), 1)};
    const struct {
        const char* what;
        Cut cut; // asked for and cut, of its copy (-1: cut only, asked by none)
        int copy;
        const char* fault; // none: no fault
    } rows[] = {
        {"a cut of A through B", line(0, 25, 160, 25, 10), 0,
         "line (0.000, 25.000)-(160.000, 25.000) (program line 10) of A cuts 56.990 into B"},
        {"an arc of A bulging into B", arc(100, 20, 100, 30, 100, 25, true, 10), 0, "of A cuts"},
        {"a cut of A ending on B's edge", line(100, 25, 103, 25, 10), 0, nullptr},
        {"B's own cut inside its blank", line(120, 25, 180, 25, 10), 1, nullptr},
        {"a cut no part asks for", line(10, 25, 90, 25, 10), -1,
         "line (10.000, 25.000)-(90.000, 25.000) (program line 10) of no part cuts 80.000 into A"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Cut> expected = asked;
        std::vector<Cut> program = asked;
        program.push_back(row.cut);
        if (row.copy >= 0)
            expected.push_back(of(row.cut, row.copy));
        std::vector<int> matched;
        ncvalidate::CompareCuts(expected, program, 0.01, 1250, 1000, &matched);
        ASSERT_EQ(matched.size(), program.size());
        EXPECT_EQ(matched.back(), row.copy >= 0 ? static_cast<int>(expected.size()) - 1 : -1);
        const std::vector<std::string> faults =
            ncvalidate::CutsIntoOtherCopies(copies, expected, program, matched);
        if (row.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
        EXPECT_NE(faults.front().find(row.fault), std::string::npos) << faults.front();
    }
    // A travel with the beam off crosses B freely.
    std::vector<Cut> program = asked;
    program.push_back(line(0, 25, 160, 25, 10));
    program.back().beamOn = false;
    std::vector<int> matched;
    ncvalidate::CompareCuts(asked, program, 0.01, 1250, 1000, &matched);
    EXPECT_TRUE(ncvalidate::CutsIntoOtherCopies(copies, asked, program, matched).empty());
}
