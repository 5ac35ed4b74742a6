// Tests of the macro calls: G73 mirrored, G98 with G75/G76 over the layout, G77 rotated, and the
// numbered errors of all of them.
#include "prestage/unfold/tests/statementsfixture.h"

#include <sstream>
#include <utility>
#include <vector>

namespace {

using MacroCalls = unfoldtest::StatementsFixture;
using Points = std::vector<std::pair<double, double>>;

// The positions of the single hits (pattern 2) of a readable form, in program units (mm).
Points hits(const std::string& form) {
    Points out;
    std::istringstream in(form);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" pattern=2 ") == std::string::npos)
            continue;
        const std::size_t x = line.find(" 1="), y = line.find(" 2=");
        out.emplace_back(std::stod(line.substr(x + 3)) / 1000.0,
                         std::stod(line.substr(y + 3)) / 1000.0);
    }
    return out;
}

// Errors of the macro statements, with the line they name (line 2 inside a replay).
TEST_F(MacroCalls, NumberedErrors) {
    struct Case {
        const char* what;
        int kind;
        std::vector<std::string> program;
        int error, line1, line2;
    } cases[] = {
        {"G73 without W", 0, {"G73 X10."}, 186, 1, 0},
        {"G73 W0", 0, {"G73 W0"}, 186, 1, 0},
        {"G73 W100", 0, {"G73 W100"}, 186, 1, 0},
        {"G73 W12, 12 undefined", 0, {"G73 W12"}, 199, 1, 0},
        {"G73 W95, empty group", 0, {"G73 W95"}, 199, 1, 0},
        // G73 inside a G73 is error 10: the W calls make the first three.
        {"G73 as the fourth nested call",
         0,
         {"U61", "W62", "V61", "U62", "W63", "V62", "U63", "G73 W64", "V63", "U64", "X1. T101",
          "V64", "W61"},
         122,
         13,
         8},
        {"G77 as the fourth nested call",
         0,
         {"U61", "W62", "V61", "U62", "W63", "V62", "U63", "G77 W64", "V63", "U64", "X1. T101",
          "V64", "W61"},
         122,
         13,
         8},
        {"a W call after a G73 and two W calls",
         0,
         {"U61", "W62", "V61", "U62", "G73 W63", "V62", "U63", "W64", "V63", "U64", "X1. T101",
          "V64", "W61"},
         189,
         13,
         8},
        {"G73 inside a mirrored call", 0, {"U61", "G73 W62", "V61", "G73 W61"}, 10, 4, 2},
        {"G77 inside a mirrored call", 0, {"U61", "G77 W62", "V61", "G73 W61"}, 10, 4, 2},
        {"G98 inside a rotated call", 0, {"U61", "G98 X0", "V61", "G77 W61"}, 10, 4, 2},
        {"G50 inside a rotated call", 0, {"U61", "G50", "V61", "G77 W61"}, 10, 4, 2},
        {"G77 without W", 0, {"G77 J30."}, 186, 1, 0},
        {"G77 on a group", 0, {"U90", "U1", "X1. T101", "V1", "V90", "G77 W90"}, 186, 6, 0},
        {"G77 W12, 12 undefined", 0, {"G77 W12"}, 199, 1, 0},
        {"G75 on kind 0", 0, {"G98 P1 K1", "G75 W1"}, 193, 2, 0},
        {"G75 during a definition", 4, {"U1", "G75 W2"}, 194, 2, 0},
        {"G75 after P0",
         3,
         {"G98 X0 Y0 I50. J40. P0 K1", "U1", "X1. T101", "V1", "G75 W1"},
         196,
         5,
         0},
        {"G76 after K0", 3, {"G98 I50. J40. P1 K0", "U1", "X1. T101", "V1", "G76 W1"}, 196, 5, 0},
        {"G75 with K0 from corner 3",
         3,
         {"G98 I50. P1 K0", "U1", "X1. T101", "V1", "G75 W1 Q3"},
         197,
         5,
         0},
        {"G76 with P0 from corner 2",
         3,
         {"G98 J40. P0 K1", "U1", "X1. T101", "V1", "G76 W1 Q2"},
         197,
         5,
         0},
        {"G75 from corner 5", 3, {"G98 P1 K1", "U1", "X1. T101", "V1", "G75 W1 Q5"}, 197, 5, 0},
        {"G75 from corner 0", 4, {"G98 P1 K1", "U1", "X1. T101", "V1", "G75 W1 Q0"}, 197, 5, 0},
        {"G75 W12, 12 undefined", 3, {"G98 P1 K1", "G75 W12"}, 192, 2, 0},
        {"G75 without W", 3, {"G98 P1 K1", "G75 Q1"}, 186, 2, 0},
        {"G98 while G75 runs", 3, {"G98 P1 K1", "U1", "G98 X0", "V1", "G75 W1"}, 196, 5, 3},
    };
    for (const Case& c : cases) {
        start();
        UnfoldSetKind(Unfold().setup, static_cast<char>('0' + c.kind));
        program(c.program);
        const UnfoldRecord& r = Unfold().record;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.line1, c.line1) << c.what;
        EXPECT_EQ(r.line2, c.line2) << c.what;
    }
    // Kinds 1, 2 and 5 walk from corner 1 whatever Q says; kind 1 also takes a P0 layout.
    for (int kind : {1, 2, 5}) {
        start();
        UnfoldSetKind(Unfold().setup, static_cast<char>('0' + kind));
        EXPECT_EQ(program({"G98 P1 K1", "U1", "X1. T101", "V1", "G75 W1 Q7"}), 0) << kind;
    }
    start();
    UnfoldSetKind(Unfold().setup, '1');
    EXPECT_EQ(program({"G98 P0 K0", "U1", "X1. T101", "V1", "G75 W1"}), 0);
}

// G73 replays a macro, or a group member by member, mirrored in the area given; the position
// returns to the origin after it.
TEST_F(MacroCalls, MirroredCall) {
    struct Case {
        const char* call;
        Points expected;
    } cases[] = {
        {"G73 W61 X100. Y50. Q1", {{10, 5}}},          {"G73 W61 X100. Y50. Q2", {{90, 5}}},
        {"G73 W61 X100. Y50. Q3", {{10, 45}}},         {"G73 W61 X100. Y50. Q4", {{90, 45}}},
        {"G73 W90 X100. Y50. Q2", {{90, 5}, {97, 5}}},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program({"T101", "U90", "U61", "X10. Y5.", "V61", "U62", "X3. Y5.", "V62", "V90",
                           "G93 X0", c.call}),
                  0)
            << c.call;
        EXPECT_EQ(Unfold().currentX, 0.0) << c.call;
        EXPECT_EQ(Unfold().currentY, 0.0) << c.call;
        EXPECT_EQ(hits(end()), c.expected) << c.call;
    }
    // Type and area stay for the next call; the program continues unmirrored.
    start();
    EXPECT_EQ(
        program({"T101", "U61", "X10. Y5.", "V61", "G73 W61 X100. Y50. Q2", "G73 W61", "X10. Y5."}),
        0);
    EXPECT_EQ(hits(end()), (Points{{90, 5}, {90, 5}, {10, 5}}));
}

// G75 walks rows along X, G76 columns along Y, in serpentine order from the start corner; the
// machine kind decides how many parts are replayed; the layout origin is restored after it.
TEST_F(MacroCalls, LayoutWalks) {
    struct Case {
        const char* what;
        int kind;
        const char* layout;
        const char* call;
        Points expected;
    } cases[] = {
        {"kind 4, rows from corner 1",
         4,
         "G98 X10. Y10. I100. J50. P2 K1",
         "G75 W1 Q1",
         {{10, 10}, {110, 10}, {210, 10}, {210, 60}, {110, 60}, {10, 60}}},
        {"kind 4, rows from corner 4",
         4,
         "G98 X10. Y10. I100. J50. P2 K1",
         "G75 W1 Q4",
         {{210, 60}, {110, 60}, {10, 60}, {10, 10}, {110, 10}, {210, 10}}},
        {"kind 3, columns from corner 1",
         3,
         "G98 X0 Y0 I50. J40. P1 K1",
         "G76 W1 Q1",
         {{0, 0}, {0, 40}, {50, 40}, {50, 0}}},
        {"kind 3, columns from corner 2",
         3,
         "G98 X0 Y0 I50. J40. P1 K1",
         "G76 W1 Q2",
         {{50, 0}, {50, 40}, {0, 40}, {0, 0}}},
        {"kind 3, rows from corner 3",
         3,
         "G98 X0 Y0 I50. J40. P1 K1",
         "G75 W1 Q3",
         {{0, 40}, {50, 40}, {50, 0}, {0, 0}}},
        {"kind 2 skips the start corner's part and walks from corner 1",
         2,
         "G98 X10. Y10. I100. J50. P2 K1",
         "G75 W1 Q4",
         {{110, 10}, {210, 10}, {210, 60}, {110, 60}, {10, 60}}},
        {"kind 1 replays one part", 1, "G98 X10. Y10. I100. J50. P2 K1", "G75 W1", {{10, 10}}},
        {"kind 4, a group member by member",
         4,
         "G98 X0 Y0 I100. P1 K0",
         "G75 W90 Q1",
         {{0, 0}, {100, 0}, {1, 0}, {101, 0}}},
    };
    for (const Case& c : cases) {
        start();
        UnfoldSetKind(Unfold().setup, static_cast<char>('0' + c.kind));
        // The macros come after the layout: kinds 1, 4 and 5 only store them then.
        EXPECT_EQ(program({"T101", c.layout, "U90", "U1", "X0 Y0", "V1", "U2", "X1. Y0", "V2",
                           "V90", c.call}),
                  0)
            << c.what;
        const UnfoldState& s = Unfold();
        EXPECT_EQ(s.originX, s.layoutFirstX) << c.what;
        EXPECT_EQ(s.originY, s.layoutFirstY) << c.what;
        EXPECT_FALSE(s.layoutRunning) << c.what;
        EXPECT_EQ(hits(end()), c.expected) << c.what;
    }
}

// Kind 5: G98 writes the layout line (pattern 23) and keeps the layout origin; G75 replays the
// macro once there, into block 1.
TEST_F(MacroCalls, Kind5LayoutLine) {
    UnfoldSetKind(Unfold().setup, '5');
    EXPECT_EQ(program({"T101", "G98 X10. Y20. I100. J50. P2 K1", "U1", "X5. Y5.", "V1", "G75 W1 Q3",
                       "G50"}),
              0);
    const std::string form = end();
    EXPECT_NE(form.find("pattern=23 len=58 res=0: 17=3 18=2 21=100000 22=50000 23=0 24=0 25=1 "
                        "29=1 34=72\n"),
              std::string::npos)
        << form;
    EXPECT_NE(form.find("block 1\n  [1] pattern=2 len=34 res=0: 1=5000 2=5000 15=0 37=101 211=0"),
              std::string::npos)
        << form;
}

// G77 places the replayed positions about the centre and turns the angles by its angle.
TEST_F(MacroCalls, RotatedCall) {
    EXPECT_EQ(program({"T101", "U61", "X10. Y0", "V61", "G77 W61 J90. X100. Y0"}), 0);
    EXPECT_EQ(hits(end()), (Points{{100, 10}}));
    EXPECT_FALSE(Unfold().rotation);

    // The offset adds up under G91; the position is back at the origin afterwards.
    start();
    EXPECT_EQ(program({"T101", "G93 X50.", "U61", "G90 X10. Y0", "V61", "G90 G77 W61 J180. X100.",
                       "G91 G77 W61 X10."}),
              0);
    EXPECT_EQ(Unfold().currentX, 50.0);
    EXPECT_EQ(hits(end()), (Points{{140, 0}, {150, 0}}));

    // A circle of holes started at 450 degrees during a call of 30 degrees: item 12 = 120000.
    // (Its holes right of and above the zero point: the controller rounds those left of or below
    // it towards it, which a circle at its place on the sheet does not, and they go hole by hole.)
    start();
    EXPECT_EQ(program({"T101", "U61", "X100. Y100.", "G26 I10. J450. K4", "V61", "G77 W61 J30."}),
              0);
    EXPECT_NE(end().find(" 12=120000 16=4 "), std::string::npos) << end();
}

} // namespace
