// The comparison of a laser program's cuts with the cuts asked for: a closed contour of four lines
// and an arc, and each fault the check must name.
#include "systemtests/ncvalidate/cuts.h"

#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ncvalidate::Cut;
using ncvalidate::CutKind;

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
        {"a G111 with I 30 for 31", [](std::vector<Cut>& p) { p[5].sizes[0] = 30; },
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
pattern=303: 309=31000 310=10000 311=45000 313=2000 314=500 327=1 336=0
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
    // The shape at the current position, I J R H with K as its turn.
    EXPECT_EQ(ncvalidate::CutText(cuts[3]),
              "shape 111 at (50.000, 50.000) 31.000 10.000 2.000 0.000 0.500 0.000 turned 45.000");

    // In inches the lengths count in ten-thousandths.
    cuts.clear();
    ASSERT_TRUE(ncvalidate::ExpandSourceCuts(path, 10000.0, cuts, error)) << error;
    EXPECT_EQ(ncvalidate::CutText(cuts[0]), "line (1.000, 1.000)-(10.000, 1.000)");

    // A pattern the reading does not know yet is said, not passed over.
    const std::string later = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\HOLES.LRC",
                                                    "pattern=308: 330=1000 331=1000 315=5000\n"
                                                    "pattern=28:\n");
    EXPECT_FALSE(ncvalidate::ExpandSourceCuts(later, 1000.0, cuts, error));
    EXPECT_NE(error.find("pattern 308"), std::string::npos) << error;
    EXPECT_FALSE(ncvalidate::ExpandSourceCuts("C:\\NONE.LRC", 1000.0, cuts, error));
}

} // namespace
