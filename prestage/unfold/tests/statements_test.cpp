// Tests of the block frame, the dispatcher, the statement handlers and the line builder, run in the
// process on a machine set up field by field: a program's lines go through the block frame as the
// main pass gives them, and the test reads the position model and the source written.
#include "prestage/unfold/tests/statementsfixture.h"

#include <cmath>
#include <vector>

namespace {

using Statements = unfoldtest::StatementsFixture;

// X and Y words, the origin offset of G93, the reference of G92 and the program end.
TEST_F(Statements, PositionsAndOrigins) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        double x, y;
        double offsetX;
    } cases[] = {
        {"G91 X10. after G90 X50.", {"G90 X50. T101", "G91 X10."}, 60.0, 0.0, 0.0},
        {"G90 X10. after G93 X100.", {"G93 X100.", "G90 X10. T101"}, 110.0, 0.0, 100.0},
        {"G93 X5. twice under G91", {"G91", "G93 X5.", "G93 X5."}, 10.0, 0.0, 10.0},
        {"G93 X5. twice under G90", {"G90 G93 X5.", "G93 X5."}, 5.0, 0.0, 5.0},
        {"G93 after G92 starts from no offset", {"G93 X5.", "G92 X300.", "G93 X2."}, 2.0, 0.0, 2.0},
        {"Y without X keeps X", {"X3. Y4. T101", "Y7."}, 3.0, 7.0, 0.0},
        {"G70 moves", {"G70 X30. Y40."}, 30.0, 40.0, 0.0},
        {"G72 moves", {"G72 X-5. Y2."}, -5.0, 2.0, 0.0},
        {"G50 after G92 X1000. Y500.",
         {"G92 X1000. Y500.", "X10. Y10. T101", "G50"},
         1000.0,
         500.0,
         0.0},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program(c.program), 0) << c.what;
        const UnfoldState& s = Unfold();
        expectNear(s.currentX, c.x, c.what);
        expectNear(s.currentY, c.y, c.what);
        expectNear(s.offsetX, c.offsetX, c.what);
    }
}

// What the positioning statements write: G70 and G72 nothing outside contour mode; G92 pattern 27
// with its reference point, also without words; G50 the program end; G16 pattern 5 with the
// values given.
TEST_F(Statements, PositioningLines) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        const char* lines;
    } cases[] = {
        {"G70 and G72 write nothing",
         {"G70 X30. Y40.", "G72 X1. Y1.", "G50"},
         "  [1] pattern=28 len=4 res=0:\n"},
        {"G92 without words keeps the old reference point",
         {"G92 X100. Y50.", "G93 X7. Y8.", "G92", "X1. T101", "G50"},
         "  [1] pattern=27 len=22 res=0: 1=100000 2=50000 211=0\n"
         "  [2] pattern=27 len=22 res=0: 1=100000 2=50000 211=0\n"
         // The position G93 left stays: absent words change neither reference nor position.
         "  [3] pattern=2 len=34 res=0: 1=1000 2=8000 15=0 37=101 211=0\n"
         "  [4] pattern=28 len=4 res=0:\n"},
        {"G16 with the values given",
         {"T101", "G16 X10. Y5. I1.5 Q2. K3 F2", "G16 X11."},
         "  [1] pattern=5 len=40 res=0: 1=10000 2=5000 3=1500 22=2000 32=3 88=2\n"
         "  [2] pattern=5 len=16 res=0: 1=11000 2=5000\n"},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program(c.program), 0) << c.what;
        EXPECT_EQ(endLines(), c.lines) << c.what;
    }
}

// A plain hit inside a mirrored call is written mirrored; the position stays unmirrored.
TEST_F(Statements, MirroredHit) {
    UnfoldState& s = Unfold();
    s.mirror = true;
    s.mirrorType = 2;
    s.mirrorWidth = 100.0;
    program({"X30. Y10. T101"});
    expectNear(s.currentX, 30.0, "position");
    s.mirrorType = 4;
    s.mirrorHeight = 40.0;
    program({"X20."});
    s.mirror = false;
    program({"G50"});
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=70000 2=10000 15=0 37=101 211=0\n"
                          "  [2] pattern=2 len=34 res=0: 1=80000 2=30000 15=0 37=101 211=0\n"
                          "  [3] pattern=28 len=4 res=0:\n");
}

// The hole patterns' parameters and where they leave the position.
TEST_F(Statements, HolePatternPositions) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        double x, y;
    } cases[] = {
        {"G28 I-10. J30. K3 turns to 210 degrees",
         {"T101", "G28 I-10. J30. K3"},
         30.0 * std::cos(210.0 * M_PI / 180.0),
         30.0 * std::sin(210.0 * M_PI / 180.0)},
        {"G28 without K after G29 K5",
         {"T101", "G29 I10. J0 P10. K5", "G28 I5. J0"},
         10.0 * std::cos(40.0 * M_PI / 180.0) + 25.0,
         10.0 * std::sin(40.0 * M_PI / 180.0)},
        {"G26 stays at the centre", {"X20. Y30. T101", "G26 I50. J0 K8"}, 20.0, 30.0},
        {"G36 I5. P2 J10. K1", {"T101", "G36 I5. P2 J10. K1"}, 0.0, 10.0},
        {"G36 I5. P2 J10. K2", {"T101", "G36 I5. P2 J10. K2"}, 10.0, 20.0},
        {"G37 I5. P1 J10. K3", {"T101", "G37 I5. P1 J10. K3"}, 5.0, 0.0},
        {"G37 I5. P2 J10. K3", {"T101", "G37 I5. P2 J10. K3"}, 10.0, 30.0},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program(c.program), 0) << c.what;
        // Where the controller holds the head: in single precision.
        expectNear(Unfold().currentX, static_cast<float>(c.x), c.what);
        expectNear(Unfold().currentY, static_cast<float>(c.y), c.what);
    }
    start();
    program({"T101", "G28 I-10. J30. K3"});
    expectNear(Unfold().lineAngle, 210.0, "G28 angle");
    expectNear(Unfold().linePitch, 10.0, "G28 pitch");
    start();
    program({"T101", "G29 I10. J0 P10. K5", "G28 I5. J0"});
    EXPECT_EQ(Unfold().holeCount, 5);
}

// An index tool with a C word turns with the circle: G26 K8 raises the tool angle by 315 degrees
// and leaves the arc step the G29 before it gave (the controller keeps P); G29 by (count - 1) x
// step. Without an index tool nothing turns.
TEST_F(Statements, IndexToolTurnsWithTheCircle) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        double toolAngle, arcStep;
    } cases[] = {
        {"G26 with an index tool and C", {"T305", "G26 I50. J0 K8 C10."}, 325.0, 0.0},
        {"G26 with C after a G29",
         {"T305", "G29 I50. J0 P20. K2 C10.", "G26 I50. J0 K8 C10."},
         325.0,
         20.0},
        {"G26 with an index tool without C", {"T305", "G26 I50. J0 K8"}, 0.0, 0.0},
        {"G29 with an index tool and C", {"T305", "G29 I50. J0 P20. K4 C10."}, 70.0, 20.0},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program(c.program), 0) << c.what;
        expectNear(Unfold().cValue, c.toolAngle, c.what);
        expectNear(Unfold().arcStep, c.arcStep, c.what);
    }
}

// The nibbling statements' pitch checks, start points and end positions.
TEST_F(Statements, Nibbling) {
    struct Case {
        const char* what;
        bool kalder;
        std::vector<std::string> program;
        int status;
        double startX, startY, x, y;
    } cases[] = {
        {"G69 Q0 outside the KALDER list, outside M12",
         false,
         {"T101", "G69 I50. J0 P10. Q0"},
         1,
         0,
         0,
         0,
         0},
        // G69 is checked on every machine: M12 alone checks nothing on the KALDER list.
        {"G69 Q0 on a KALDER machine", true, {"T101", "G69 I50. J0 P10. Q0"}, 1, 0, 0, 0, 0},
        {"G79 Q0 outside M12", false, {"T101", "G79 I50. J0 P10. Q0"}, 0, 0, 5, 50, 0},
        {"G69 pitch above the largest M12 pitch",
         false,
         {"T101", "G69 I50. J0 P10. Q9."},
         1,
         0,
         0,
         0,
         0},
        {"G69 I-50. J0 P10. Q5.", false, {"T101", "G69 I-50. J0 P10. Q5."}, 0, 0, -5, -50, 0},
        {"G69 with a negative width: the other side",
         false,
         {"T101", "G69 I50. J90. P-10. Q5."},
         0,
         5,
         0,
         0,
         50},
        {"G66 two sizes, D before the start",
         false,
         {"G70 X10. Y20. T210", "G66 I100. J0 P30. Q5. D2."},
         0,
         23.0,
         22.5,
         110,
         20},
        {"G68 ends on the arc",
         false,
         {"X50. Y50. T101", "G68 I20. J0 K90. P0 Q4."},
         0,
         50,
         50,
         50,
         70},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.kalder = c.kalder;
        EXPECT_EQ(program(c.program), c.status) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(Unfold().record.error, 147) << c.what;
            continue;
        }
        expectNear(Unfold().pendingX, c.startX, c.what);
        expectNear(Unfold().pendingY, c.startY, c.what);
        expectNear(Unfold().currentX, c.x, c.what);
        expectNear(Unfold().currentY, c.y, c.what);
    }
}

// G67 inside a mirrored call: type 2 negates I for its own ring, and the words stay as written
// (the controller keeps them so), so that a later G67 without I is mirrored from them again.
TEST_F(Statements, MirroredRectangleKeepsItsSides) {
    UnfoldState& s = Unfold();
    s.mirror = true;
    s.mirrorType = 2;
    s.mirrorWidth = 100.0;
    program({"G70 X10. Y10. T102", "G67 I40. J20. P10."});
    expectNear(s.nibLength, 40.0, "I after the mirrored G67");
    expectNear(s.nibSecond, 20.0, "J after the mirrored G67");
    expectNear(s.toolP, 10.0, "P after the mirrored G67");
    expectNear(s.currentX, 10.0, "the position stays");
    EXPECT_NE(endLines().find(" 5=-40000 6=20000 "), std::string::npos) << "the ring runs to -X";
}

// The numbered errors of the handlers: the M12 pitch (lifted on a KALDER-list machine), the
// index-tool step, and the divisions by zero refused as error 3.
TEST_F(Statements, HandlerErrors) {
    struct Case {
        const char* what;
        bool kalder;
        std::vector<std::string> program;
        int error;
    } cases[] = {
        {"G28 pitch 10 in M12 mode", false, {"T101 M12", "G28 I10. J0 K3"}, 147},
        {"G28 pitch 10 in M12 mode, KALDER", true, {"T101 M12", "G28 I10. J0 K3"}, 0},
        {"G28 pitch 10 outside M12 mode", false, {"T101", "G28 I10. J0 K3"}, 0},
        {"G28 diagonal pitch 10 in M12 mode (7.07 on each axis)",
         false,
         {"T101 M12", "G28 I10. J45. K3"},
         0},
        {"G36 pitch 9 in M12 mode", false, {"T101 M12", "G36 I9. P2 J5. K2"}, 147},
        {"G26 K3 with an index tool in M12 mode: 120 degrees",
         false,
         {"T305 M12", "G26 I2. J0 K3"},
         148},
        {"G29 P-100. with an index tool in M12 mode",
         false,
         {"T305 M12", "G29 I2. J0 P-100. K2"},
         148},
        {"G68 with a negative arc: its step counts by size",
         false,
         {"T305 C0", "G68 I1. J0 K-180. P0 Q4."},
         148},
        {"G78 with a negative arc in M12 mode",
         false,
         {"T305 M12", "G78 I1. J0 K-180. P0 Q4."},
         148},
        {"G26 K0", false, {"T101", "G26 I50. J0 K0"}, 3},
        {"G68 pitch 0 on a KALDER machine", true, {"T101", "G68 I20. J0 K90. P0 Q0"}, 147},
        {"G78 pitch 0 outside M12 mode", false, {"T101", "G78 I20. J0 K90. P0 Q0"}, 3},
        {"G68 radius 0", false, {"T101", "G68 I0 J0 K90. P0 Q4."}, 3},
        {"G78 with I + P/2 = 0", false, {"T101", "G78 I-5. J0 K90. P10. Q4."}, 3},
        {"G68 radius 0 with K0 is a single hit", false, {"T101", "G68 I0 J0 K0 P0 Q4."}, 0},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.kalder = c.kalder;
        program(c.program);
        EXPECT_EQ(Unfold().record.error, c.error) << c.what;
    }
}

// G68 and G78 with an arc angle of 0 write the single hit at the arc's start with no hits counted;
// the edge letter follows the width word against the tool's dimension across the arc.
TEST_F(Statements, ArcNibblingLines) {
    const std::string hit = "  [1] pattern=2 len=34 res=0: 1=50000 2=50000 15=0 37=";
    struct Case {
        const char* what;
        const char* tool;
        const char* statement;
        const char* line;
    } cases[] = {
        // An arc of no angle in the punched arc's form: its one hit at I + P/2 along J, its own
        // I, P and Q for the statement a generator writes.
        {"K0: the punched form, sweep 0", "101", "G68 I20. J90. K0 P0 Q4.",
         "  [2] pattern=13 len=88 res=0: 1=50000 2=50000 8=67 9=20000 12=90000 14=0 19=0 28=70 "
         "76=20000 84=0 77=4000 15=0 37=101 211=0\n"},
        {"P equal to the tool: outside, the radius and the pitch word", "101",
         "G68 I20. J0 K90. P10. Q4.",
         "  [2] pattern=13 len=70 res=0: 1=50000 2=50000 8=79 9=20000 12=0 14=90000 19=4000 28=70 "
         "15=0 37=101 211=0\n"},
        {"P of minus the tool: inside", "101", "G68 I20. J0 K90. P-10. Q4.",
         "  [2] pattern=13 len=70 res=0: 1=50000 2=50000 8=73 9=20000 12=0 14=90000 19=4000 28=70 "
         "15=0 37=101 211=0\n"},
        // 8 hits on the radius 20 (31.416 over 4); on the radius 25.005 each 4.910 apart.
        {"P other than the tool: on the circle of radius + P/2, the adjusted pitch", "101",
         "G68 I20. J0 K90. P10.01 Q4.",
         "  [2] pattern=13 len=70 res=0: 1=50000 2=50000 8=67 9=25010 12=0 14=90000 19=4910 28=70 "
         "15=0 37=101 211=0\n"},
        // The tool 211 stands at 90 degrees: at the start angle 0 its second size (5) is across.
        {"a turned rectangle: its second size across the arc", "211", "G68 I20. J0 K90. P5. Q4.",
         "  [2] pattern=13 len=70 res=0: 1=50000 2=50000 8=79 9=20000 12=0 14=90000 19=4000 28=70 "
         "15=0 37=211 211=0\n"},
        // A punched arc steps by the arc of I over Q, rounded up: 8 steps of 31.416 by 4. Its line
        // stands on the circle of its hits with the pitch that gives 8 steps there (the arc over
        // 7.5), whatever the tool, and carries its own I, P and Q (76, 84, 77).
        {"G78 with P0: on the circle", "101", "G78 I20. J0 K-90. P0 Q4.",
         "  [2] pattern=13 len=88 res=0: 1=50000 2=50000 8=67 9=20000 12=0 14=-90000 19=4189 "
         "28=70 76=20000 84=0 77=4000 15=0 37=101 211=0\n"},
        {"G78 with P equal to the tool: on the circle of radius + P/2", "211",
         "G78 I20. J0 K90. P5. Q4.",
         "  [2] pattern=13 len=88 res=0: 1=50000 2=50000 8=67 9=22500 12=0 14=90000 19=4712 28=70 "
         "76=20000 84=5000 77=4000 15=0 37=211 211=0\n"},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program({std::string("X50. Y50. T") + c.tool, c.statement}), 0) << c.what;
        EXPECT_EQ(endLines(), hit + c.tool + " 211=0\n" + c.line) << c.what;
    }
}

// The encodings the builder makes itself: library lengths (0.01 mm resolution in metric work) and
// angle items in thousandths of a degree, turned by a rotated call.
TEST_F(Statements, BuilderEncodings) {
    start();
    program({"T101", "G69 I12.344 J0 P10. Q4."});
    EXPECT_NE(end().find(" 5=12340 "), std::string::npos) << "metric";
    start(true);
    program({"T101", "G69 I12.344 J0 P10. Q4."});
    EXPECT_NE(end().find(" 5=12344 "), std::string::npos) << "inch";

    struct Case {
        const char* word;
        double rotation; // 0: no rotated call
        const char* item12;
    } cases[] = {{"J450.", 0.0, " 12=450000 "},
                 {"J-90.", 0.0, " 12=-90000 "},
                 {"J450.", 30.0, " 12=120000 "}};
    for (const Case& c : cases) {
        start();
        UnfoldState& s = Unfold();
        s.rotation = c.rotation != 0.0;
        s.rotationAngle = c.rotation;
        // Centred on the sheet: a circle about the zero point has holes the controller rounds
        // up below it, punched hole by hole.
        program({"X50. Y50. T101", std::string("G26 I10. K4 ") + c.word});
        EXPECT_NE(end().find(c.item12), std::string::npos) << c.word << " " << c.rotation;
    }
}

// The line of holes takes the place of a single hit just punched at its start with the same tool
// (item 30 'Y'); with another tool, another position or the single-hits flag of G28 the hit stays
// and the line starts one pitch on (item 30 'N').
TEST_F(Statements, LineOfHolesMerge) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        unsigned singleHits;
        const char* lines;
    } cases[] = {
        {"merged",
         {"X40. Y60. T103", "G28 I20. J0 K6"},
         0,
         "  [1] pattern=18 len=70 res=0: 1=40000 2=60000 3=160000 4=60000 16=6 30=89 11=0 5=20000 "
         "15=0 "
         "37=103 "
         "211=0\n"},
        {"another tool",
         {"X40. Y60. T103", "G28 I20. J0 K6 T101"},
         0,
         "  [1] pattern=2 len=34 res=0: 1=40000 2=60000 15=0 37=103 211=0\n"
         "  [2] pattern=18 len=70 res=0: 1=40000 2=60000 3=160000 4=60000 16=6 30=78 11=0 5=20000 "
         "15=0 "
         "37=101 "
         "211=0\n"},
        {"single-hits flag of G28",
         {"X40. Y60. T103", "G28 I20. J0 K6"},
         kSingleHitG28,
         "  [1] pattern=2 len=34 res=0: 1=40000 2=60000 15=0 37=103 211=0\n"
         "  [2] pattern=18 len=70 res=0: 1=40000 2=60000 3=160000 4=60000 16=6 30=78 11=0 5=20000 "
         "15=0 "
         "37=103 "
         "211=0\n"},
        // Hits are kept in thousandths, the test compares hundredths: 40.005 never merges. The
        // line's hole (60.005) lies on a tie: it is punched where the controller records it.
        {"off the 0.01 grid",
         {"X40.005 Y60. T103", "G28 I20. J0 K1"},
         0,
         "  [1] pattern=2 len=34 res=0: 1=40005 2=60000 15=0 37=103 211=0\n"
         "  [2] pattern=2 len=34 res=0: 1=60010 2=60000 15=0 37=103 211=0\n"},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.singleHits = c.singleHits;
        EXPECT_EQ(program(c.program), 0) << c.what;
        EXPECT_EQ(endLines(), c.lines) << c.what;
        EXPECT_FALSE(Unfold().mergeRequest) << c.what;
    }
}

// The statements without effect write nothing and say nothing; an unsupported code stops the
// conversion with its message, the earlier lines kept and the head written.
TEST_F(Statements, Dispatcher) {
    for (const char* code : {"G20", "G5", "G6", "G10", "G15"}) {
        start();
        EXPECT_EQ(program({"X1. T101", code, "G50"}), 0) << code;
        EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                              "  [2] pattern=28 len=4 res=0:\n")
            << code;
    }
    EXPECT_TRUE(sink_.texts().empty());
    for (int code : {138, 99, -1, 17}) {
        start();
        sink_.clear();
        const std::string line = "G" + std::to_string(code);
        EXPECT_EQ(program({"X1. T101", line, "X2."}), 1) << code;
        EXPECT_EQ(Unfold().record.error, 0) << code;
        EXPECT_EQ(sink_.texts(),
                  std::vector<std::string>{"\nUnsupported G-code " + std::to_string(code)});
        EXPECT_EQ(end(), "blocks 1\nlines 0=1\nblock 0\n"
                         "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                         "after 0\n")
            << code;
    }
    // G21 leaves inch work for millimetres.
    start(true);
    program({"X1000 T101", "G21", "X1000"});
    EXPECT_FALSE(Unfold().setup.inch);
    expectNear(Unfold().currentX, 10.0, "X1000 after G21");
}

// The block frame's macros, line memory, condition blocks and C words.
TEST_F(Statements, MacrosOnKindZeroRunWhileStoredAndWhenCalled) {
    // The macro moves incrementally: 5 while it is stored, 10 when it is called.
    EXPECT_EQ(program({"T101", "U1", "G91 X5.", "V1", "W1", "G90 G50"}), 0);
    EXPECT_EQ(end(), "blocks 1\nlines 0=3\nblock 0\n"
                     "  [1] pattern=2 len=34 res=0: 1=5000 2=0 15=0 37=101 211=0\n"
                     "  [2] pattern=2 len=34 res=0: 1=10000 2=0 15=0 37=101 211=0\n"
                     "  [3] pattern=28 len=4 res=0:\n"
                     "after 0\n");
}

TEST_F(Statements, MacrosOnKindSixAreBlocksOfTheirOwn) {
    Unfold().setup.kind = 6;
    EXPECT_EQ(program({"T101", "U1", "X10.", "X20.", "V1", "X5.", "W1", "G50"}), 0);
    EXPECT_EQ(end(), "blocks 2\nlines 0=4 1=2\nblock 0\n"
                     "  [1] pattern=7 len=28 res=0: 23=0 24=0 29=1 211=0\n"
                     "  [2] pattern=2 len=34 res=0: 1=5000 2=0 15=0 37=101 211=0\n"
                     "  [3] pattern=7 len=28 res=0: 23=0 24=0 29=1 211=0\n"
                     "  [4] pattern=28 len=4 res=0:\n"
                     "block 1\n"
                     "  [1] pattern=2 len=34 res=0: 1=10000 2=0 15=0 37=101 211=0\n"
                     "  [2] pattern=2 len=34 res=0: 1=20000 2=0 15=0 37=101 211=0\n"
                     "after 0\n");
}

TEST_F(Statements, FrameErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        int error;
        int line1, line2;
    } cases[] = {
        {"a W call three deep",
         {"T101", "U60", "X1.", "V60", "U61", "W60", "V61", "U62", "W61", "V62", "U63", "W62",
          "V63", "W63"},
         189,
         14,
         6},
        {"calls two deep run", {"T101", "U60", "X1.", "V60", "U61", "W60", "V61", "W61"}, 0, 0, 0},
        {"B3 on an empty slot", {"T101", "A2 X1.", "B2", "B3"}, 320, 4, 0},
        {"B2 replaying itself", {"T101", "A2 B2"}, 320, 2, 2},
        {"A6", {"A6 X1."}, 184, 1, 0},
        {"B0", {"B0"}, 184, 1, 0},
        {"UM5 then VM6", {"UM5", "X1. T101", "VM6"}, 1005, 3, 0},
        {"UM5 then US1", {"UM5", "US1"}, 1004, 2, 0},
        {"a C word with a tool that is not an index tool", {"T101 C10.", "X1."}, 324, 1, 0},
        {"a second open definition", {"U1", "U2"}, 321, 2, 0},
        {"V without its U", {"U1", "V2"}, 185, 2, 0},
        {"U100", {"U100"}, 186, 1, 0},
        {"W of an empty macro", {"W7"}, 188, 1, 0},
        {"F5", {"X1. T101 F5"}, 11, 1, 0},
        {"M97 outside a sub-program", {"M97"}, 325, 1, 0},
        {"another tool in M12 mode after a hit", {"T101 M12", "X1.", "T103"}, 144, 3, 0},
        {"another M code in M12 mode", {"T101 M12", "M08"}, 144, 2, 0},
        {"M12 after M13 again", {"T101 M12", "X1.", "M13", "M12", "T103"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        start();
        program(c.program);
        const UnfoldRecord& r = Unfold().record;
        EXPECT_EQ(r.error, c.error) << c.what;
        if (c.error != 0) {
            EXPECT_EQ(r.line1, c.line1) << c.what;
            EXPECT_EQ(r.line2, c.line2) << c.what;
        }
    }
}

// Machine types 2 and 3 allow no nested call; types other than 1 only the macros 1-5 and the
// groups.
TEST_F(Statements, MachineTypeLimits) {
    struct Case {
        int type;
        std::vector<std::string> program;
        int error;
    } cases[] = {
        {2, {"U1", "X1. T101", "V1", "U2", "W1", "V2", "W2"}, 323},
        {0, {"U1", "X1. T101", "V1", "U2", "W1", "V2", "W2"}, 0},
        {0, {"U6"}, 186},
        {3, {"U90", "V90"}, 0},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.machineType = c.type;
        program(c.program);
        EXPECT_EQ(Unfold().record.error, c.error) << c.type;
    }
}

// A2 keeps the line, B2 runs it again; the condition code travels as item 104 until it is closed.
TEST_F(Statements, LineMemoryAndConditions) {
    EXPECT_EQ(program({"T101", "A2 X1.", "X5.", "B2", "UM5", "X2.", "VM5", "X3.", "G50"}), 0);
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [2] pattern=2 len=34 res=0: 1=5000 2=0 15=0 37=101 211=0\n"
                          "  [3] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [4] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 104=3005 211=0\n"
                          "  [5] pattern=2 len=34 res=0: 1=3000 2=0 15=0 37=101 211=0\n"
                          "  [6] pattern=28 len=4 res=0:\n");
}

// The C state: 1 for an index tool with a C word, -1 without one (a new tool clears the angle),
// 0 for any other tool; the line of an index tool with C carries 'R'.
TEST_F(Statements, ToolAndCState) {
    struct Case {
        std::vector<std::string> program;
        int cState;
        double cValue;
    } cases[] = {
        {{"T305 C45."}, 1, 45.0},         {{"T305 C45.", "X1."}, -1, 45.0},
        {{"T305 C45.", "T306"}, -1, 0.0}, {{"T305 C45.", "T101"}, 0, 0.0},
        {{"T305 C4500"}, 1, 45.0},
    };
    for (const Case& c : cases) {
        start();
        program(c.program);
        EXPECT_EQ(Unfold().cState, c.cState) << c.program.back();
        expectNear(Unfold().cValue, c.cValue, c.program.back());
    }
    start();
    program({"X10. T305 C90.", "G26 I5. J0 K4 C90."});
    EXPECT_NE(end().find(" 12=0 16=4 28=82 15=90000 37=305 "), std::string::npos);
    EXPECT_EQ(Unfold().usedTools, std::vector<std::int16_t>{305});
}

// Hit combining, armed: a hit, line punching along it, the further mark and one more hole become
// one line-punching pattern from the hit; anything else writes what was held.
TEST_F(Statements, HitCombining) {
    // The combination: one pattern-92 line at the hit over 3 + 1 pitches of 5.
    start();
    Unfold().combine = kCombineArmed;
    program({"X10. Y20. T101", "G28 I5. J0 K3"});
    EXPECT_EQ(UnfoldCombineOffer(-13), 1);
    EXPECT_EQ(program({"G28 I5. J0 K1"}), 0);
    EXPECT_EQ(Unfold().combine, kCombineArmed);
    EXPECT_EQ(endLines(), "  [1] pattern=92 len=70 res=0: 1=10000 2=20000 5=20000 11=0 19=5000 "
                          "81=10000 82=0 92=0 15=0 37=101 211=0\n");

    // A hit held and then another statement: the hit is written, then the statement.
    start();
    Unfold().combine = kCombineArmed;
    program({"X10. Y20. T101", "G70 X0", "X30."});
    EXPECT_EQ(Unfold().combine, kCombineArmed | kCombineHit);
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=10000 2=20000 15=0 37=101 211=0\n"
                          "  [2] pattern=2 len=34 res=0: 1=30000 2=20000 15=0 37=101 211=0\n");

    // A hit and line punching, then another statement: the line from the hit, merged with it.
    start();
    Unfold().combine = kCombineArmed;
    program({"X10. Y20. T101", "G28 I5. J0 K3", "G70 X0"});
    EXPECT_EQ(endLines(), "  [1] pattern=18 len=70 res=0: 1=10000 2=20000 3=25000 4=20000 16=3 "
                          "30=89 11=0 5=5000 15=0 37=101 211=0\n");

    // A line whose pitch lies past the resolution (20.0046, recorded 20.00 by the controller)
    // combines with nothing: it is written as the controller records it, not held at the
    // library's 20.01.
    start();
    Unfold().combine = kCombineArmed;
    program({"X10. Y20. T101", "G28 I20.0046 J0 K3", "G70 X0"});
    EXPECT_EQ(endLines(), "  [1] pattern=18 len=70 res=0: 1=10000 2=20000 3=70000 4=20000 16=3 "
                          "30=89 11=0 5=20000 15=0 37=101 211=0\n");

    // Not armed: nothing is absorbed.
    start();
    EXPECT_EQ(UnfoldCombineOffer(1001), 0);
    EXPECT_EQ(UnfoldCombineOffer(-13), 0);
}

// FS machines: a pending E value and the M codes become lines of their own (315, 316); M100 and
// M101 write the contour mode switch (pattern 48) on every machine.
TEST_F(Statements, FsLinesAndContourSwitch) {
    Unfold().setup.fs = true;
    EXPECT_EQ(program({"T101", "E5 X1.", "M08", "M100", "M101", "G50"}), 0);
    EXPECT_EQ(endLines(), "  [1] pattern=315 len=10 res=0: 362=5\n"
                          "  [2] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [3] pattern=316 len=10 res=0: 301=8\n"
                          "  [4] pattern=316 len=10 res=0: 301=100\n"
                          "  [5] pattern=48 len=10 res=0: 62=1\n"
                          "  [6] pattern=48 len=10 res=0: 62=0\n"
                          "  [7] pattern=28 len=4 res=0:\n");
    // Elsewhere an E word after the block's command writes nothing (as the block's command the
    // controller refuses it: Contour.Lines).
    start();
    EXPECT_EQ(program({"T101", "X1. E5", "M08", "M100", "M101", "G50"}), 0);
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [2] pattern=48 len=10 res=0: 62=1\n"
                          "  [3] pattern=48 len=10 res=0: 62=0\n"
                          "  [4] pattern=28 len=4 res=0:\n");
}

// A QX machine skips the M0 blocks at the start of the program, and only those.
TEST_F(Statements, QxSkipsTheLeadingM0Blocks) {
    Unfold().setup.qx = true;
    EXPECT_EQ(program({"M0", "M00 X3. T101", "X1. T101", "M0", "X2.", "G50"}), 0);
    // The M0 that is not skipped marks the hit before it (line byte 2 bit 0) and the next line
    // (line byte 2 = 2).
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=65536 211=0\n"
                          "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 101=131072 211=0\n"
                          "  [3] pattern=28 len=4 res=0:\n");
}

// Another family's controller stops on M00 and M01 while its beam is on (334), in either
// section: M100, M103, M134, M135 and G31 with P switch it on, M104, M101 and G31 P0 off. An FS
// controller runs them.
TEST_F(Statements, StopsWhileTheBeamIsOn) {
    struct Case {
        const char* what;
        bool fs;
        std::vector<std::string> program;
        int error;
    } cases[] = {
        {"M00 after M103", false, {"X1. T101", "M103", "M00", "X2.", "G50"}, 334},
        {"M01 after M134", false, {"X1. T101", "M134", "X2.", "M01", "G50"}, 334},
        {"M00 after M135 and M104", false, {"X1. T101", "M135", "M104", "M00", "X2.", "G50"}, 0},
        {"M00 after M100 and M101", false, {"X1. T101", "M100", "M101", "M00", "X2.", "G50"}, 0},
        {"M00 at the start", false, {"M00", "X1. T101", "G50"}, 0},
        {"M00 after G31 P0", false, {"M100", "G31 P0 Q1", "M00", "M101", "G50"}, 0},
        {"M01 after G31 P1", false, {"M100", "G31 P0 Q1", "G31 P1 Q1", "M01", "M101", "G50"}, 334},
        {"an FS controller", true, {"X1. T101", "M103", "M00", "X2.", "G50"}, 0},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.fs = c.fs;
        EXPECT_EQ(program(c.program), c.error != 0 ? 1 : 0) << c.what;
        if (c.error != 0) {
            EXPECT_EQ(Unfold().record.error, c.error) << c.what;
        }
    }
}

} // namespace
