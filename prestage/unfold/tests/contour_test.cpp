// Tests of the contour statements: what each writes in contour mode and outside it, the arc
// centre, the feed words, cutter compensation and the cut frames.
#include "prestage/unfold/tests/statementsfixture.h"

#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Contour = unfoldtest::StatementsFixture;

// Whole programs and every line they write (machine M1 in millimetres).
TEST_F(Contour, Lines) {
    struct Case {
        const char* what;
        std::vector<std::string> program;
        const char* lines;
    } cases[] = {
        {"rapid moves: X only, Y with Z, G72 keeps its pattern",
         {"M100", "G00 X5.", "G00 Y2. Z5.0", "G72 X1. Z3.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=300 len=16 res=0: 307=5000 336=0\n"
         "  [3] pattern=321 len=22 res=0: 308=2000 337=5000 336=0\n"
         "  [4] pattern=314 len=22 res=0: 307=1000 337=3000 336=0\n"
         "  [5] pattern=48 len=10 res=0: 62=0\n"},
        {"dwell, then the previous dwell",
         {"M100", "G04 X1.5", "G04", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=313 len=16 res=0: 323=15000 336=0\n"
         "  [3] pattern=313 len=16 res=0: 323=15000 336=0\n"
         "  [4] pattern=48 len=10 res=0: 62=0\n"},
        {"linear moves without and with every word; a block without G repeats G01",
         {"M100", "G01 X10.", "G01 X20. Y5. Z2. S3 F1.5 P4 Q5", "Y7.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=10000 329=0 336=0\n"
         "  [3] pattern=301 len=64 res=0: 307=10000 308=0 328=20000 329=5000 337=2000 303=3 "
         "305=150 350=4 351=5 336=0\n"
         "  [4] pattern=301 len=34 res=0: 307=20000 308=5000 328=20000 329=7000 336=0\n"
         "  [5] pattern=48 len=10 res=0: 62=0\n"},
        {"compensation: D 1-31 only; G40 without D",
         {"M100", "G41 D5", "G40", "G40 D32", "G42 D31", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=318 len=22 res=0: 324=41 304=5 336=0\n"
         "  [3] pattern=318 len=16 res=0: 324=40 336=0\n"
         "  [4] pattern=318 len=16 res=0: 324=40 336=0\n"
         "  [5] pattern=318 len=22 res=0: 324=42 304=31 336=0\n"
         "  [6] pattern=48 len=10 res=0: 62=0\n"},
        {"G11 is cut at its block's X and Y and stands there; without them where it stood",
         {"M100", "G01 X5. Y5.", "G11 X50. Y60. I2. K30. L2 H1.", "G01 X6.", "G11 I2. K30.",
          "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=5000 329=5000 336=0\n"
         "  [3] pattern=303 len=46 res=0: 307=50000 308=60000 309=2000 311=30000 312=0 349=2 "
         "336=0\n"
         "  [4] pattern=301 len=34 res=0: 307=50000 308=60000 328=6000 329=60000 336=0\n"
         "  [5] pattern=303 len=46 res=0: 307=6000 308=60000 309=2000 311=30000 312=0 349=0 "
         "336=0\n"
         "  [6] pattern=48 len=10 res=0: 62=0\n"},
        {"G111 and G114 between their frames: R below 0 chamfers; G114 never writes 306",
         {"M100", "G111 X1. Q5 S2 P3 I4. R-2.", "G114 X2. I3. Q5 S2 R-2.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=331 len=22 res=0: 352=0 354=1 355=1\n"
         "  [3] pattern=303 len=70 res=0: 302=3 303=2 306=5 307=1000 308=0 309=4000 311=0 312=50 "
         "313=-2000 349=-1 336=0\n"
         "  [4] pattern=331 len=28 res=0: 352=0 353=0 354=0 355=0\n"
         "  [5] pattern=331 len=22 res=0: 352=0 354=1 355=1\n"
         "  [6] pattern=306 len=52 res=0: 303=2 307=2000 308=0 309=3000 311=0 312=50 349=-1 336=0\n"
         "  [7] pattern=331 len=28 res=0: 352=0 353=0 354=0 355=0\n"
         "  [8] pattern=48 len=10 res=0: 62=0\n"},
        {"G24, G25 (X is a length), G30, G32 with and without words, G33",
         {"M100", "G01 X3. Y4.", "G24 S3 R1.5 Q2 P4", "G25 X7.", "G30 P2 R1.5", "G32 P1.5 L3",
          "G32", "G33", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=3000 329=4000 336=0\n"
         "  [3] pattern=330 len=34 res=0: 303=3 323=1500 350=4 351=2 336=0\n"
         "  [4] pattern=312 len=28 res=0: 307=3000 308=4000 322=7000 336=0\n"
         "  [5] pattern=332 len=22 res=0: 347=2 348=1500 336=0\n"
         "  [6] pattern=333 len=22 res=0: 337=1500 349=3 336=0\n"
         "  [7] pattern=333 len=10 res=0: 336=0\n"
         "  [8] pattern=334 len=10 res=0: 336=0\n"
         "  [9] pattern=48 len=10 res=0: 62=0\n"},
        {"G27 carries the selector G25 leaves out",
         {"M100", "G01 X3. Y4.", "G27 X-7.", "G25 X2.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=3000 329=4000 336=0\n"
         "  [3] pattern=312 len=34 res=0: 307=3000 308=4000 322=-7000 363=1 336=0\n"
         "  [4] pattern=312 len=28 res=0: 307=3000 308=4000 322=2000 336=0\n"
         "  [5] pattern=48 len=10 res=0: 62=0\n"},
        {"G25 after a line from where a pattern left the head (9.1925) stands at the line's end",
         {"M100", "G112 I3.", "G128 X0 Y0 I12. J50. K1", "G01 X20.", "G25 X7.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=331 len=22 res=0: 352=0 354=1 355=1\n"
         "  [3] pattern=304 len=46 res=0: 307=0 308=0 309=3000 311=0 312=0 349=-1 336=0\n"
         "  [4] pattern=331 len=28 res=0: 352=0 353=0 354=0 355=0\n"
         "  [5] pattern=301 len=34 res=0: 307=7710 308=9190 328=20000 329=9190 336=0\n"
         "  [6] pattern=312 len=28 res=0: 307=20000 308=9190 322=7000 336=0\n"
         "  [7] pattern=48 len=10 res=0: 62=0\n"},
        {"G115-G137 leave no line of their own",
         {"M100", "G01 X1.", "G115 X2. I90.", "G126 I5.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=1000 329=0 336=0\n"
         "  [3] pattern=331 len=22 res=0: 352=0 354=1 355=1\n"
         "  [4] pattern=331 len=28 res=0: 352=0 353=0 354=0 355=0\n"
         "  [5] pattern=48 len=10 res=0: 62=0\n"},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program(c.program), 0) << c.what;
        EXPECT_EQ(endLines(), c.lines) << c.what;
    }
    // A KALDER controller passes over G00 and G01 outside contour mode: nothing is written and
    // the head does not move.
    start();
    Unfold().setup.kalder = true;
    EXPECT_EQ(program({"T101", "X1.", "G00 X5.", "G01 X10. Y3.", "G50"}), 0);
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [2] pattern=28 len=4 res=0:\n");
    start();
    Unfold().setup.kalder = true;
    program({"T101", "X1.", "G00 X5.", "G01 X10. Y3."});
    expectNear(Unfold().currentX, 1.0, "outside contour mode");
    // Any other controller stops on a laser statement before M100 (an FS controller's rapid move
    // passes) and on a punching statement after it, and so does the conversion.
    const std::pair<std::vector<std::string>, int> refused[] = {
        {{"T101", "X1.", "G00 X5."}, 358},
        {{"T101", "X1.", "G01 X10."}, 358},
        {{"T101", "X1.", "G41 D5"}, 358},
        {{"T101", "X1.", "G31 P1 Q1"}, 358},
        {{"M100", "G01 X5.", "G26 I5. J0 K4"}, 359},
        {{"M100", "G01 X5.", "G69 I40. J0 P2. Q1."}, 359},
        // An M13 that ends no M12; a turn of the punch's tool in the laser head's section.
        {{"T101", "X1.", "M13"}, 322},
        {{"M100", "G01 X5.", "C90."}, 324},
        // A cutting condition on a controller other than FS.
        {{"T101", "X1.", "E2"}, 704},
    };
    for (const auto& [lines, error] : refused) {
        start();
        EXPECT_EQ(program(lines), 1) << lines.back();
        EXPECT_EQ(Unfold().record.error, error) << lines.back();
    }
    // M12 in the laser head's section: the generators write M codes between its cuts.
    // So is a clamp offset there.
    for (const char* line : {"M12", "G16 X5."}) {
        start();
        EXPECT_EQ(program({"M100", "G01 X5.", line}), 1) << line;
        EXPECT_TRUE(Unfold().refused) << line;
    }
    // A second sheet reference there is where the head stands, the local origin gone.
    start();
    EXPECT_EQ(program({"M100", "G93 X20. Y30.", "G01 X5.", "G92 X250. Y200."}), 0);
    expectNear(Unfold().currentX, 250.0, "G92");
    expectNear(Unfold().currentY, 200.0, "G92");
    expectNear(Unfold().originX, 0.0, "G92");
    start();
    Unfold().setup.fs = true;
    EXPECT_EQ(program({"T101", "X1.", "G00 X5.", "G50"}), 0);
    // The position after them: G25 and G04 do not move, G11 moves to its block's point (from the
    // position in G91).
    start();
    program({"M100", "G01 X5. Y5.", "G11 X50. Y60. I2. K30.", "G25 X7.", "G04 X3."});
    expectNear(Unfold().currentX, 50.0, "G11, G25, G04");
    expectNear(Unfold().currentY, 60.0, "G11, G25, G04");
    start();
    program({"M100", "G01 X5. Y5.", "G91", "G11 X10. I2. K30."});
    expectNear(Unfold().currentX, 15.0, "G11 in G91");
    expectNear(Unfold().currentY, 5.0, "G11 in G91");
}

// The centre of G02/G03 from R (both signs) or from I and J, as items 330 and 331.
TEST_F(Contour, ArcCentres) {
    struct Case {
        const char* arc;
        const char* centre;
    } cases[] = {
        {"G03 X0 Y10. R10.", " 330=-8660 331=5000 332=1 "},
        {"G02 X0 Y10. R10.", " 330=8660 331=5000 332=0 "},
        {"G03 X10. Y0 I5.", " 330=5000 331=0 332=1 "},
        {"G02 X10. Y0 R5.", " 330=5000 331=0 332=0 "},
        {"G02 X10. Y0 R-5.", " 330=5000 331=0 332=0 "},
        {"G02 X10. Y0 R10.", " 330=5000 331=-8660 332=0 "},
        {"G02 X10. Y0 R-10.", " 330=5000 331=8660 332=0 "},
        {"G03 X10. Y0 R-10.", " 330=5000 331=-8660 332=1 "},
        {"G02 X10. Y0 R4.9995", " 330=5000 331=0 332=0 "},
        {"G02 X10. Y10. J10.", " 330=0 331=10000 332=0 "},
    };
    for (const Case& c : cases) {
        start();
        EXPECT_EQ(program({"M100", c.arc, "M101"}), 0) << c.arc;
        const std::string form = end();
        EXPECT_NE(form.find(c.centre), std::string::npos) << c.arc << "\n" << form;
    }
    // A radius shorter than half the chord is refused, and no line is written for the arc.
    for (const char* arc : {"G02 X10. Y0 R4.99", "G03 X10. Y0 R-1."}) {
        start();
        EXPECT_EQ(program({"M100", arc, "G50"}), 1) << arc;
        EXPECT_EQ(Unfold().record.error, 3) << arc;
        EXPECT_EQ(endLines(), "  [1] pattern=48 len=10 res=0: 62=1\n") << arc;
    }
}

// The F word of the motion, word-set and framed statements, metric and inch, with and without a
// decimal point.
TEST_F(Contour, Feeds) {
    struct Case {
        bool inch;
        const char* block;
        const char* item;
    } cases[] = {
        {false, "G01 X1. F1.5", " 305=150 "},          {false, "G01 X1. F2.3", " 305=230 "},
        {false, "G01 X1. F250", " 305=250 "},          {false, "G11 F2.5", " 305=2500 "},
        {false, "G111 X1. I5. F2.5", " 305=2500 "},    {true, "G01 X1. F2.5", " 305=250 "},
        {true, "G01 X1. F250", " 305=250 "},           {true, "G11 F2.5", " 305=25000 "},
        {true, "G11 F250", " 305=2500000 "},           {true, "G111 X1. I5. F2.5", " 305=250000 "},
        {true, "G111 X1. I5. F250", " 305=25000000 "},
    };
    for (const Case& c : cases) {
        start(c.inch);
        EXPECT_EQ(program({"M100", c.block, "M101"}), 0) << c.block;
        const std::string form = end();
        EXPECT_NE(form.find(c.item), std::string::npos) << c.block << "\n" << form;
    }
}

// The no-position flag of G111-G137; the words of G126 as a later G26 takes them.
TEST_F(Contour, NoPositionAndCircleParameters) {
    program({"M100", "G111 I1."});
    EXPECT_EQ(Unfold().record.noPosition, 1);
    program({"G111 X1."});
    EXPECT_EQ(Unfold().record.noPosition, 0);

    // A G126's J is the angle of a line of holes: the punched G26 after it keeps its own start
    // angle.
    start();
    EXPECT_EQ(
        program({"T101", "G26 I10. J0 K4", "M100", "G112 I3.", "G126 I5. J30. K8", "M101", "G26"}),
        0);
    EXPECT_EQ(Unfold().circleRadius, 5.0);
    EXPECT_EQ(Unfold().circleStart, 0.0);
    EXPECT_EQ(Unfold().lineAngle, 30.0);
    EXPECT_EQ(Unfold().holeCount, 8);
}

// The controller refuses a pattern of shapes outside laser mode (701, on its line): before M100
// and after M101 the conversion stops there instead of leaving its shapes out.
TEST_F(Contour, PatternsOfShapesOutsideLaserModeAreRefused) {
    const std::vector<std::vector<std::string>> before = {
        {"T101"},
        {"M100", "G01 X1.", "M101", "T101", "X5."},
    };
    for (const char* pattern :
         {"G126 X10. Y10. I5. K4", "G128 X1. Y1. I5. K3", "G129 X1. Y1. I10. J30. K3",
          "G136 X1. Y1. I5. J5. K2 P2", "G137 X1. Y1. I5. J5. K2 P2"}) {
        for (std::vector<std::string> lines : before) {
            SCOPED_TRACE(pattern + std::string(" after ") + lines.front());
            lines.push_back(pattern);
            start();
            EXPECT_EQ(program(lines), 1);
            EXPECT_EQ(Unfold().record.error, 701);
            EXPECT_EQ(Unfold().record.line1, static_cast<int>(lines.size()));
        }
        // In laser mode, after a shape, the same block is converted.
        start();
        EXPECT_EQ(program({"M100", "G01 X1.", "G112 I3.", pattern, "M101"}), 0) << pattern;
    }
}

// A shape of size 0 or below is refused on its line (the interpreter would draw a shape of a
// negative size); a negative J turns G11-G13 and G113 over, a negative I of G111-G114 is the
// shape of |I| (which a pattern turns) and an arc's I is its angle, so those pass, and so does a
// word the statement does not take as a size.
TEST_F(Contour, ShapesOfNoSizeAreRefused) {
    const struct {
        const char* shape;
        const char* refusal; // none: converted
    } cases[] = {
        {"G112 X40. Y90. I-3.", nullptr},
        {"G111 X1. I-10. J5.", nullptr},
        {"G113 X1. I-10. J6.", nullptr},
        {"G114 X1. I-5. J6", nullptr},
        {"G112 X40. Y90. I0", "the shape's size I0 is 0."},
        {"G111 X1. I10. J0", "the shape's size J0 is 0 or below."},
        {"G111 X1. I10. J5. R0 H0", nullptr},
        {"G113 X1. I10. J0", "the shape's size J0 is 0."},
        {"G113 X1. I10. J-6.", nullptr},
        {"G114 X1. I0 J6", "the shape's size I0 is 0."},
        {"G115 X1. I9000 J4. R-20.", "the shape's size R-20 is 0 or below."},
        {"G116 X1. I-9000 J4. R20.", nullptr},
        {"G12 I-500", "the shape's size I-500 is 0 or below."},
        {"G13 I10. J-6.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        start();
        sink_.clear();
        const int status = program({"M100", c.shape, "G01 X5.", "M101"});
        if (c.refusal == nullptr) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(sink_.texts().empty()) << testing::PrintToString(sink_.texts());
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(Unfold().refused);
        EXPECT_EQ(sink_.texts(), std::vector<std::string>{"\nLine 2: " + std::string(c.refusal)});
        // Nothing of the shape (its cut frame opens before it), nor of the move after it.
        const std::string lines = endLines();
        EXPECT_FALSE(std::regex_search(lines, std::regex("pattern=3(0[1-9]|35) "))) << lines;
    }
}

// The counts of a grid of holes are K + 1 and P + 1 in the low half of their slot: a count at the
// end of the int range wraps there as the slot's 16 bits do, without an overflow on the way.
// A grid whose columns or rows plus one leave the 16 bits of the controller's record is refused
// on its line (error 3), as the controller refuses it; one within them is written. A grid of no
// column or no row cuts nothing and is refused on its line. A line of shapes keeps its count K in
// the record: K32767 (32768 shapes) is the controller's, and the line holds the count whole.
TEST_F(Contour, HoleGridCountsBeyondTheRecordAreRefused) {
    for (const char* grid :
         {"G136 X1. Y1. I5. J5. K2147483647 P2", "G137 X1. Y1. I5. J5. K2 P99999999999",
          "G136 X1. Y1. I5. J5. K32767 P2", "G137 X1. Y1. I5. J5. K2 P-32770",
          "G128 X1. Y1. I5. K32768"}) {
        SCOPED_TRACE(grid);
        start();
        EXPECT_EQ(program({"M100", "G112 I3.", "G01 X0", grid, "M101"}), 1);
        EXPECT_EQ(Unfold().record.error, 3);
        EXPECT_EQ(Unfold().record.line1, 4);
    }
    for (const char* grid : {"G136 X1. Y1. I5. J5. K-1 P2", "G137 X1. Y1. I5. J5. K2 P-3"}) {
        SCOPED_TRACE(grid);
        start();
        sink_.clear();
        EXPECT_EQ(program({"M100", "G112 I3.", grid, "M101"}), 1);
        EXPECT_TRUE(Unfold().refused);
        ASSERT_EQ(sink_.texts().size(), 1u);
        EXPECT_NE(sink_.texts()[0].find("\nLine 3: the grid of shapes P"), std::string::npos)
            << sink_.texts()[0];
    }
    start();
    EXPECT_EQ(program({"M100", "G112 I3.", "G136 X1. Y1. I5. J5. K32766 P32766"}), 0);
    EXPECT_EQ(Unfold().record.p[3], UnfoldHalves(32767, 0));
    EXPECT_EQ(Unfold().record.p[5], UnfoldHalves(32767, 0));
    start();
    EXPECT_EQ(program({"M100", "G112 I3.", "G128 X1. Y1. I5. K32767"}), 0);
    EXPECT_EQ(Unfold().record.p[3], 32768);
}

// A shape without I repeats the controller's last record at its X. The controller refuses it
// (341, on its line) without X or when its last record is of another statement; the repeat of the
// same shape is converted.
TEST_F(Contour, ShapeRepeatsTheControllerRefusesAreRefused) {
    struct Case {
        std::vector<std::string> blocks; // after M100; the last is the shape without I
        bool refused;
    } cases[] = {
        {{"G112 X1. I3.", "G126 X10. Y10. I5. K4", "G112 X20."}, true},
        // A positioning mark and a move leave records of their own, a dwell none.
        {{"G112 X1. I3.", "G70 X5. Y5.", "G112 X20."}, true},
        {{"G112 X1. I3.", "G90 X5.", "G112 X20."}, true},
        {{"G112 X1. I3.", "G04 X1.", "G90", "G112 X20."}, false},
        {{"G112 X1. I3.", "G112"}, true},
        {{"G112 X1. I3.", "G112 Y5."}, true},
        {{"G112 X1. I3.", "G01 X5.", "G112 X20."}, true},
        {{"G111 X1. I3.", "G112 X20."}, true},
        {{"G115 X1. I90. J4. R5.", "G116 X20."}, true},
        {{"G112 X1. I3.", "M101", "T101", "X50.", "M100", "G112 X20."}, true},
        {{"G112 X1. I3.", "G112 X20."}, false},
        {{"G112 X1. I3.", "G112 X20.", "G112 X30. Y4."}, false},
        {{"G115 X1. I90. J4. R5.", "G115 X20."}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines{"M100"};
        lines.insert(lines.end(), c.blocks.begin(), c.blocks.end());
        SCOPED_TRACE(testing::PrintToString(lines));
        start();
        EXPECT_EQ(program(lines), c.refused ? 1 : 0);
        EXPECT_EQ(Unfold().record.error, c.refused ? 341 : 0);
        if (c.refused) {
            EXPECT_EQ(Unfold().record.line1, static_cast<int>(lines.size()));
        }
    }
}

// Outside laser mode the controller refuses G111-G116 (701), a G114 without I first as a repeat
// (341); in laser mode a G113 with I needs J (342) unless it stands on X after a G113. Each is
// refused on its line; the blocks the controller cuts are converted.
TEST_F(Contour, ShapesTheControllerRefusesAreRefused) {
    struct Case {
        std::vector<std::string> lines; // the last is the block looked at
        int error;                      // 0: converted
    } cases[] = {
        {{"G111 X1. I5."}, 701},
        {{"T101", "X5.", "G112 X1. I5."}, 701},
        {{"G113 X1. I5. J2."}, 701},
        {{"G114 X1. I5. J4"}, 701},
        {{"G115 X1. I90. J4. R5."}, 701},
        {{"M100", "G01 X1.", "M101", "G116 X1. I90. J4. R5."}, 701},
        {{"M100", "G111 X1. I5.", "M101", "G111 X20."}, 701},
        {{"G114 X1."}, 341},
        {{"M100", "G111 X1. I5.", "M101", "G114 X20."}, 341},
        {{"M100", "G114 X1. I5. J4", "M101", "G114 Y20."}, 341},
        // The controller cuts this repeat, but no shape is written outside laser mode.
        {{"M100", "G114 X1. I5. J4", "M101", "G114 X20."}, 701},
        {{"M100", "G113 I5."}, 342},
        {{"M100", "G113 X1. I5."}, 342},
        {{"M100", "G112 X1. I3.", "G113 X1. I5."}, 342},
        {{"M100", "G113 X1. I5. J2.", "G113 I5."}, 342},
        {{"M100", "G113 X1. I5. J2.", "G113 X9. I5."}, 0},
        {{"M100", "G113 I5. J2."}, 0},
        {{"M100", "G114 X1. I5. J4", "G114 X20."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines));
        start();
        EXPECT_EQ(program(c.lines), c.error != 0 ? 1 : 0);
        EXPECT_EQ(Unfold().record.error, c.error);
        if (c.error != 0) {
            EXPECT_EQ(Unfold().record.line1, static_cast<int>(c.lines.size()));
        }
    }
}

// A punched pattern after a pattern of shapes takes the words the controller kept from it, each
// letter as the controller reads it (G126's J is the angle of a line of holes, not a circle's
// start angle; G129 forgets its start angle and step): the same lines as the words written out.
TEST_F(Contour, PunchedPatternsTakeTheWordsOfPatternsOfShapes) {
    struct Case {
        const char* shapes;
        const char* punched;
        const char* written;
    } cases[] = {
        {"G126 X50. Y50. I20. J15. K4", "G26", "G26 I20. J0 K4"},
        {"G126 X50. Y50. I20. J15. K4", "G28 I5.", "G28 I5. J15. K4"},
        {"G128 X1. Y1. I5. K3", "G28", "G28 I5. J0 K3"},
        {"G129 X1. Y1. I10. J30. P20. K3", "G26", "G26 I10. J0 K3"},
        {"G136 X1. Y1. I6. J7. P3 K2 Q30.", "G36", "G36 I6. J7. P3 K2"},
    };
    // The lines from the tool's first one on, without their numbers.
    const auto punchedLines = [this](const std::vector<std::string>& program) {
        start();
        EXPECT_EQ(this->program(program), 0);
        const std::string all = std::regex_replace(endLines(), std::regex(R"(\[\d+\] )"), "");
        return all.substr(all.rfind('\n', all.find("37=101")) + 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapes + std::string(" then ") + c.punched);
        EXPECT_EQ(punchedLines({"M100", "G112 I3.", c.shapes, "M101", "T101", "X100. Y100.",
                                c.punched, "G50"}),
                  punchedLines({"T101", "X100. Y100.", c.written, "G50"}));
    }
}

// X and I (Y and J) of G05, G36 and G37 set one controller word: the later one in the block
// stands, and a circle of shapes without X and Y is cut there.
TEST_F(Contour, PunchedXAndISetOneWordInTheirOrder) {
    struct Case {
        const char* grid;
        double first, second;
    } cases[] = {
        {"G36 X10. Y20. I5. J6. P1 K1", 5.0, 6.0},  {"G36 I5. J6. X10. Y20. P1 K1", 10.0, 20.0},
        {"G37 I5. Y20. X10. J6. P1 K1", 10.0, 6.0}, {"G05 I5. J6. X10. Y20. K1", 10.0, 20.0},
        {"G05 X10. J6. I5. K1", 5.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        start();
        // The controller passes over the first G05 of a program without its words.
        EXPECT_EQ(program({"T101", "G05 X1. Y1.", c.grid}), 0);
        EXPECT_EQ(Unfold().patternWords.first, c.first);
        EXPECT_EQ(Unfold().patternWords.second, c.second);
    }
}

// M103 and M104 on an FS machine: the cut frame switching the beam on (the A condition) and off
// (Z, the M code after M104). A B word is the line memory's in this converter, so item 353 of a
// beam-on line never comes from a program.
TEST_F(Contour, BeamSwitchingOnFsMachines) {
    Unfold().setup.fs = true;
    EXPECT_EQ(program({"M103 A0", "M104 M180 Z10.", "M103 A3", "M104 M00", "M104"}), 0);
    EXPECT_EQ(endLines(), "  [1] pattern=331 len=22 res=0: 352=1 354=1 355=0\n"
                          "  [2] pattern=331 len=28 res=0: 352=1 353=10 354=0 355=2\n"
                          "  [3] pattern=331 len=22 res=0: 352=1 354=1 355=4\n"
                          "  [4] pattern=331 len=28 res=0: 352=1 353=0 354=0 355=1\n"
                          "  [5] pattern=331 len=28 res=0: 352=1 353=0 354=0 355=0\n");
    // Elsewhere M103 and M104 write nothing.
    start();
    EXPECT_EQ(program({"M103 A1", "M104 M180"}), 0);
    EXPECT_EQ(endLines(), "");
}

} // namespace
