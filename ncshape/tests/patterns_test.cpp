// Tests of the punch pattern handlers: the pitch rules, the records of every pattern, where each
// leaves the current position, their errors, and their turns under a mirror and a rotation.
#include "ncshape/tests/fixture.h"

#include <cmath>

using nctest::NcTest;

namespace {

TEST(NcPitchRules, StepsAndPitches) {
    gNc = NcRunState{};
    gNc.maxPitch = 8;
    struct Case {
        const char* name;
        NcPitchSteps got;
        int steps;
        double pitch;
    };
    const Case cases[] = {
        // Line rule: a pitch that divides the length is kept, else the length is cut evenly.
        {"line 90 / 40", NcLineRule(90, 40), 3, 30},
        {"line 90 / 30", NcLineRule(90, 30), 3, 30},
        {"line 100 / 30", NcLineRule(100, 30), 4, 25},
        {"line 100 / 25", NcLineRule(100, 25), 4, 25},
        {"line of no length", NcLineRule(0, 25), 0, 25},
        {"line 100 / -30 steps stored positive", NcLineRule(100, -30), 3, -100.0 / 3},
        {"less than one step back", NcLineRule(5, -10), 0, -10},
        // Beyond 327.67 steps a 16-bit test of the hundredths would wrap (65536 hundredths).
        {"line 655.36 steps", NcLineRule(655.36, 1), 656, 655.36 / 656},
        // Overlap rule: e = 2d + a - |b|, f = e / 0.95|b|.
        {"overlap 20 / 5", NcOverlapRule(20, 5, 0), 4, 3.75},
        {"overlap 24 / 5 divides", NcOverlapRule(24, 5, 0), 4, 4.75},
        {"overlap 24 / -5 keeps the sign", NcOverlapRule(24, -5, 0), 4, -4.75},
        {"overlap with run-out", NcOverlapRule(20, 5, 1), 4, 4.25},
        {"overlap shorter than the tool", NcOverlapRule(4.5, 5, 0), 0, 5},
        {"overlap as long as the tool", NcOverlapRule(5, 5, 0), 0, 4.75},
        // Arc of 90 degrees at radius 50: 78.54 long.
        {"punching arc", NcArcRulePunching(50, 90, 10), 8, 11.25},
        {"punching arc clockwise", NcArcRulePunching(50, -90, 10), 8, -11.25},
        {"punching arc of no angle", NcArcRulePunching(50, 0, 10), 0, 0},
        // Nibbling: the outer arc at 52.5 is 82.47 long, 10.31 steps of the 8 mm max pitch.
        {"nibbling arc beyond the max pitch", NcArcRuleNibbling(50, 90, 5, 10), 11, 90.0 / 11},
        {"nibbling arc within the max pitch", NcArcRuleNibbling(50, 90, 5, 6), 14, 90.0 / 14},
        {"nibbling arc, negative width", NcArcRuleNibbling(50, -90, -5, 10), 8, -11.25},
        {"nibbling arc of no angle", NcArcRuleNibbling(50, 0, 5, 10), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.steps, c.steps);
        EXPECT_NEAR(c.got.pitch, c.pitch, 1e-4);
    }
}

class NcPatternTest : public NcTest {
  protected:
    // Runs the blocks after a sheet reference and tool 101 at (100, 100); false when the run
    // failed. The pattern's record is then `rec(1)`.
    bool pattern(const std::string& blocks) {
        return run("G92X1000.Y1000.\nG90X100.Y100.T101\n" + blocks + "G50\n") == 0;
    }
    // The records from the third on (the pattern's and after) as ncshape-dump lists them, the
    // end record left out.
    std::vector<std::string> after() const {
        std::vector<std::string> lines;
        for (int i = 1; i < count(); ++i)
            if (rec(i).cls != 50 || rec(i).errorNo != 0)
                lines.push_back(NcRecordText(rec(i)));
        return lines;
    }
};

std::string recordHead(int cls, int x, int y, int line = 3, int stored = 0, int tool = 101) {
    return "cls=" + std::to_string(cls) + " skip=0 x=" + std::to_string(x) +
           " y=" + std::to_string(y) + " tool=" + std::to_string(tool) +
           " index=0 cAngle=0 errorNo=0 line=" + std::to_string(line) +
           " storedLine=" + std::to_string(stored);
}

// The record of each pattern and where the pattern leaves the tool (the X block after it
// records the position, 1 mm further along X).
TEST_F(NcPatternTest, RecordsAndEndPositions) {
    struct Case {
        const char* name;
        const char* block;
        std::string record; // the pattern's record, after its header
        float endX, endY;
    };
    const Case cases[] = {
        {"G79: 3 steps of 30", "G79 I90. J0 P0 Q40.", " pitch=3000.0000 angle=0 hits=4", 190, 100},
        {"G79: Q30. keeps the pitch", "G79 I90. J0 P0 Q30.", " pitch=3000.0000 angle=0 hits=4", 190,
         100},
        {"G79: 4 steps of 25", "G79 I100. J90. P0 Q30.", " pitch=2500.0000 angle=9000 hits=5", 100,
         200},
        {"G79: a negative length turns the line", "G79 I-50. J0 Q10.",
         " pitch=1000.0000 angle=18000 hits=6", 50, 100},
        {"G69 along the line", "G69 I20. J45. P0 Q5.", " pitch=500.0000 angle=4500 hits=5",
         100 + 20 * std::cos(0.785398163f), 100 + 20 * std::sin(0.785398163f)},
        {"G28 I-20. J0 K3 reads as I20. J180.", "G28 I-20. J0 K3",
         " spacing=2000 angle=18000 holes=3", 40, 100},
        {"G26: the position stays at the centre", "G26 I30. J10. K6",
         " radius=3000 startAngle=1000 holes=6", 100, 100},
        {"G26 K0 keeps its count of 0", "G26 I30. J10. K0", " radius=3000 startAngle=1000 holes=0",
         100, 100},
        {"G29: ends at the last hole", "G29 I10. J0 P90. K3",
         " radius=1000 startAngle=0 angleStep=9000 holes=3", 90, 100},
        {"G36 K even ends at the far X", "G36 I10. J5. P3 K2",
         " angle=0.0000 pitchX=1000 countP=4 pitchY=500 countK=3", 130, 110},
        {"G36 K odd ends at the start X", "G36 I10. J5. P3 K1",
         " angle=0.0000 pitchX=1000 countP=4 pitchY=500 countK=2", 100, 105},
        {"G37 P odd ends at the start Y", "G37 I10. J5. P1 K3 Q30.",
         " angle=30.0000 pitchX=1000 countP=2 pitchY=500 countK=4", 110, 100},
        {"G37 P even ends at the far Y", "G37 I10. J5. P2 K3",
         " angle=0.0000 pitchX=1000 countP=3 pitchY=500 countK=4", 120, 115},
        {"G68 arc", "G68 I50. J0 K90. P5. Q8.",
         " radius=5250 startAngle=0 angleStep=818.1818 steps=12", 100, 150},
        {"G78 arc", "G78 I50. J90. K-90. P5. Q10.",
         " radius=5250 startAngle=9000 angleStep=-1125.0000 steps=9", 150, 100},
        {"G67 square", "G67 I20. J10. P5.",
         " angle=0.0000 pitchX=375.0000 stepsX=5 pitchY=250.0000 stepsY=3", 100, 100},
        {"G66 shear proof", "G66 I20. J0 P5. Q3.",
         " angle=0 stepsAlong=5 stepsAcross=1 pitchAlong=375.0000 pitchAcross=0.0000", 120, 100},
        {"G66 with a width across", "G66 I20. J0 P5. Q5. K9.75",
         " angle=0 stepsAlong=5 stepsAcross=2 pitchAlong=375.0000 pitchAcross=475.0000", 120, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pattern(std::string(c.block) + "\nG91X1.\n")) << errorNo();
        ASSERT_GE(count(), 4);
        const std::string text = NcRecordText(rec(1));
        EXPECT_EQ(text.substr(text.find(" storedLine=0") + 13), c.record);
        EXPECT_EQ(+rec(2).cls, 101);
        EXPECT_NEAR(+rec(2).x, std::lround((c.endX + 1) * 100), 1);
        EXPECT_NEAR(+rec(2).y, std::lround(c.endY * 100), 1);
    }
}

// Where each record is placed: the side of a tool width, one spacing on, the first hit of a
// shear proof, the corner of a square.
TEST_F(NcPatternTest, RecordPositions) {
    struct Case {
        const char* name;
        const char* block;
        int x, y;
    };
    const Case cases[] = {
        {"G79: a width puts the line to its left", "G79 I50. J0 P6. Q10.", 10000, 10300},
        {"G79: a negative width to its right", "G79 I50. J90. P-6. Q10.", 10300, 10000},
        {"G28: one spacing along the angle", "G28 I20. J90. K2", 10000, 12000},
        {"G26, G29, G36, G68: the current position", "G26 I20. K4", 10000, 10000},
        {"G66: the half tool turned along the line", "G66 I20. J90. P6. Q4.", 9800, 10300},
        {"G66: a run-out moves the start back", "G66 I20. J0 P6. Q0 D2.", 10100, 10000},
        {"G66: a negative length reverses the line and the tool", "G66 I-20. J0 P6. Q4.", 9700,
         10200},
        {"G67: up and to the right", "G67 I20. J10. P6. Q4.", 10300, 10200},
        {"G67: a negative I puts the tool left", "G67 I-20. J10. P6. Q4.", 9700, 10200},
        {"G67: a negative J puts the tool below", "G67 I20. J-10. P6. Q4.", 10300, 9800},
        {"G67: an I of 0 counts as positive", "G67 I0 J10. P6. Q4.", 10300, 10200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pattern(std::string(c.block) + "\n")) << errorNo();
        EXPECT_EQ(+rec(1).x, c.x);
        EXPECT_EQ(+rec(1).y, c.y);
    }
}

// G22 runs from the current position to its target, short by J: absolute targets are taken as
// they stand (no local origin added), incremental ones are the line itself.
TEST_F(NcPatternTest, LineToAPoint) {
    ASSERT_TRUE(pattern("G22 X130. Y140. J10. Q10.\nG91X0\n"));
    // 50 long less 10: 4 steps of 10 along 53.13 degrees; the tool stops 10 short.
    EXPECT_EQ(NcRecordText(rec(1)),
              recordHead(22, 10000, 10000) + " pitch=1000.0000 angle=5313 hits=5");
    EXPECT_EQ(+rec(2).x, 12400);
    EXPECT_EQ(+rec(2).y, 13200);

    ASSERT_TRUE(pattern("G93X50.\nG90X100.Y100.\nG22 X130. Y140. Q10.\n"));
    EXPECT_EQ(+rec(2).cls, 22);
    EXPECT_EQ(+paramsOf<LineHitsParams>(rec(2)).angle, 11657);
    EXPECT_EQ(+paramsOf<LineHitsParams>(rec(2)).hits, 6);

    ASSERT_TRUE(pattern("G91\nG22 X30. Y40. J10. Q10.\nX0\n"));
    EXPECT_EQ(NcRecordText(rec(1)),
              recordHead(22, 10000, 10000, 4) + " pitch=1000.0000 angle=5313 hits=5");
    EXPECT_EQ(+rec(2).x, 12400);
    // The G22 flag ends with its block: a G79 after it is a G79.
    ASSERT_TRUE(pattern("G22 X130. Y100. Q10.\nG79 I10. J0 Q10.\n"));
    EXPECT_EQ(+rec(2).cls, 79);
}

// The errors of the handlers: the checks of the nibbling mode, the machine's C step, the shear
// proof's length, divisions by 0 and counts a record field cannot hold. Nothing is appended.
TEST_F(NcPatternTest, Errors) {
    struct Case {
        const char* name;
        const char* blocks;
        int error;
    };
    const Case cases[] = {
        {"G69 with Q0 outside M12", "G69 I20. J0 Q0\n", 147},
        {"G69 pitch above the max pitch", "G69 I20. J0 Q9.\n", 147},
        {"G69 pitch above the max pitch along Y", "G69 I20. J90. Q9.\n", 147},
        {"G79 with Q0 outside M12", "G79 I20. J0 Q0\n", 3},
        {"G22 with Q0 outside M12", "G22 X200. Y100. Q0\n", 3},
        {"G78 with Q0 outside M12", "G78 I20. J0 K90. Q0\n", 3},
        {"G78 with I0", "G78 I0 J0 K90. Q5.\n", 3},
        {"G68 with I0", "G68 I0 J0 K90. Q5.\n", 3},
        {"G78 with a negative radius", "G78 I-10. J0 K90. Q5.\n", 3},
        {"G78 with a negative pitch outside M12", "G78 I10. J0 K90. Q-5.\n", 3},
        {"G68 with Q0", "G68 I20. J0 K90. Q0\n", 147},
        {"G68 above the C step", "T12\nG68 I2. J0 K180. Q8. P-1.\n", 148},
        {"G66 with P0", "G66 I20. J0 P0\n", 3},
        {"G66 with K and Q0", "G66 I20. J0 P5. Q0 K10.\n", 3},
        {"G67 with P0", "G67 I20. J10. P0\n", 3},
        {"G67 with Q0", "G67 I20. J10. P5. Q0\n", 3},
        {"G66 shorter than 1.5 tools", "G66 I20. J0 P15.\n", 400},
        {"G66 shorter than 1.5 tools, reversed", "G66 I-20. J0 P15.\n", 400},
        {"G79 pitch above the max pitch in M12", "M12\nG79 I20. J0 Q9.\n", 147},
        {"G79 with Q0 in M12", "M12\nG79 I20. J0 Q0\n", 147},
        {"G28 spacing above the max pitch in M12", "M12\nG28 I9. J0 K2\n", 147},
        {"G26 hole distance above the max pitch in M12", "M12\nG26 I20. K4\n", 147},
        {"G29 hole distance above the max pitch in M12", "M12\nG29 I20. P90. K2\n", 147},
        {"G36 row pitch above the max pitch in M12", "M12\nG36 I9. J5. P1 K1\n", 147},
        {"G37 column pitch above the max pitch in M12", "M12\nG37 I5. J9. P1 K1\n", 147},
        {"G67 pitch above the max pitch in M12", "M12\nG67 I40. J10. P20.\n", 147},
        {"G66 pitch above the max pitch in M12", "M12\nG66 I40. J0 P20.\n", 147},
        {"G78 pitch above the max pitch in M12", "M12\nG78 I40. J0 K90. Q9.\n", 147},
        {"G26 C step above the machine's in M12", "T12\nM12\nG26 I1. K3\n", 148},
        {"G29 C step above the machine's in M12", "T12\nM12\nG29 I1. P-100. K3\n", 148},
        {"G36 P + 1 beyond 16 bits", "G36 I1. J1. P32767 K1\n", 3},
        {"G28 K beyond 16 bits", "G28 I1. J0 K40000\n", 3},
        {"G79 steps + 1 beyond 16 bits", "G79 I9999. J0 Q0.1\n", 3},
        {"a C angle for a tool that does not turn", "G28 I10. J0 K2 C30.\n", 324},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pattern(c.blocks));
        EXPECT_EQ(errorNo(), c.error);
        // The error record follows the position record (and the T block's record) directly.
        for (int i = 0; i + 1 < count(); ++i)
            EXPECT_TRUE(rec(i).cls == 101 || rec(i).cls == 102) << NcRecordText(rec(i));
    }
}

// Under a G73 mirror each pattern turns its angle, side and way round as its table says; the
// record position is the mirrored current position; the tool then moves as unmirrored.
TEST_F(NcPatternTest, MirroredPatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        int type;
        std::string record;
    };
    // The list runs from the origin (0, 0) with extent X 200 and Y 100: axes X = 100, Y = 50.
    // Every list starts at X10. Y20., mirrored to (190, 20), (10, 80) or (190, 80).
    const Case cases[] = {
        {"G79 type 2: 180 - J, the width to the other side", "G79 I20. J30. P4. Q5.", 2,
         recordHead(79, 19100, 2173) + " pitch=500.0000 angle=15000 hits=5"},
        {"G79 type 3: -J", "G79 I20. J30. P4. Q5.", 3,
         recordHead(79, 900, 7827) + " pitch=500.0000 angle=-3000 hits=5"},
        {"G79 type 4: J + 180, the width kept", "G79 I20. J30. P4. Q5.", 4,
         recordHead(79, 19100, 7827) + " pitch=500.0000 angle=21000 hits=5"},
        {"G28 type 2", "G28 I10. J0 K2", 2,
         recordHead(28, 18000, 2000) + " spacing=1000 angle=18000 holes=2"},
        {"G26 type 3", "G26 I10. J30. K4", 3,
         recordHead(26, 1000, 8000) + " radius=1000 startAngle=-3000 holes=4"},
        {"G29 type 2: -P", "G29 I10. J30. P20. K3", 2,
         recordHead(29, 19000, 2000) + " radius=1000 startAngle=15000 angleStep=-2000 holes=3"},
        {"G36 type 2: 180 - Q, -J", "G36 I10. J5. P1 K1 Q10.", 2,
         recordHead(36, 19000, 2000) + " angle=170.0000 pitchX=1000 countP=2 pitchY=-500 countK=2"},
        {"G36 type 4: Q + 180, J kept", "G36 I10. J5. P1 K1 Q10.", 4,
         recordHead(36, 19000, 8000) + " angle=190.0000 pitchX=1000 countP=2 pitchY=500 countK=2"},
        {"G67 type 2: -I", "G67 I20. J10. P6. Q4.", 2,
         recordHead(67, 18700, 2200) +
             " angle=0.0000 pitchX=-466.6667 stepsX=4 pitchY=300.0000 stepsY=3"},
        {"G67 type 4: -I and -J", "G67 I20. J10. P6. Q4.", 4,
         recordHead(67, 18700, 7800) +
             " angle=0.0000 pitchX=-466.6667 stepsX=4 pitchY=-300.0000 stepsY=3"},
        {"G68 type 3: -J, -K", "G68 I50. J10. K90. P-5. Q8.", 3,
         recordHead(68, 1000, 8000) + " radius=4750 startAngle=-1000 angleStep=-900.0000 steps=11"},
        {"G66 type 2: 180 - J, -P, -Q", "G66 I20. J0 P6. Q4.", 2,
         recordHead(66, 18700, 2200) +
             " angle=18000 stepsAlong=4 stepsAcross=1 pitchAlong=-466.6667 pitchAcross=0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = "G92X1000.Y1000.\nT101\nU1\nG90X10.Y20.\n" +
                                    std::string(c.pattern) + "\nG91X1.\nV1\nG73 Q" +
                                    std::to_string(c.type) + " X200. Y100. W1\nG50\n";
        ASSERT_EQ(run(program), 0) << errorNo();
        // The list ran once while stored (records 1 to 3), then mirrored from line 8; two end
        // records (G50 and the end of the file).
        ASSERT_EQ(count(), 9);
        std::string record = c.record;
        record.replace(record.find("line=3 storedLine=0"), 19, "line=8 storedLine=5");
        EXPECT_EQ(NcRecordText(rec(5)), record);
        // The tool moved as the unmirrored pattern moves it, then the X block is mirrored.
        const bool aboutX = c.type != 3, aboutY = c.type != 2;
        EXPECT_EQ(+rec(6).x, aboutX ? 20000 - rec(3).x : +rec(3).x);
        EXPECT_EQ(+rec(6).y, aboutY ? 10000 - rec(3).y : +rec(3).y);
    }
}

// Under a G77 rotation the stored angles get the rotation angle, the record position is turned
// about the centre, G67 stores the angle.
TEST_F(NcPatternTest, RotatedPatterns) {
    ASSERT_EQ(run("G92X1000.Y1000.\nT101\nU1\nG90X10.Y0\nG79 I20. J30. Q5.\nG26 I5. J10. K3\n"
                  "G29 I5. J10. P10. K3\nG36 I5. J5. P1 K1\nG67 I20. J10. P6.\n"
                  "G68 I50. J10. K90. Q8.\nG28 I10. J10. K2\nV1\nG77 J90. W1\nG50\n"),
              0)
        << errorNo();
    // Stored run: records 0 (T) and 1 to 8; the turned run from record 9 on.
    ASSERT_EQ(count(), 19);
    EXPECT_EQ(NcRecordText(rec(9)), recordHead(101, 0, 1000, 13, 4));
    EXPECT_EQ(+paramsOf<LineHitsParams>(rec(10)).angle, 12000);
    EXPECT_EQ(+paramsOf<BoltCircleParams>(rec(11)).startAngle, 10000);
    EXPECT_EQ(+paramsOf<HoleArcParams>(rec(12)).startAngle, 10000);
    EXPECT_EQ(+paramsOf<HoleArcParams>(rec(12)).angleStep, 1000);
    EXPECT_FLOAT_EQ(+paramsOf<GridParams>(rec(13)).angle, 90.0f);
    EXPECT_FLOAT_EQ(+paramsOf<SquareNibbleParams>(rec(14)).angle, 90.0f);
    EXPECT_EQ(+paramsOf<ArcNibbleParams>(rec(15)).startAngle, 10000);
    EXPECT_EQ(+paramsOf<HoleLineParams>(rec(16)).angle, 10000);
    // Each record position is its unturned one turned a quarter about the origin.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_NEAR(+rec(8 + i).x, -+rec(i).y, 1) << i;
        EXPECT_NEAR(+rec(8 + i).y, +rec(i).x, 1) << i;
    }
}

// An auto-index tool's C angle follows the holes of a circle, an arc and an arc of hits.
TEST_F(NcPatternTest, CAngleAfterThePattern) {
    struct Case {
        const char* pattern;
        int c;
    };
    const Case cases[] = {
        {"G26 I20. K4 C10.", 28000},
        {"G29 I20. P20. K3 C10.", 5000},
        {"G68 I50. J0 K90. P-5. Q8. C10.", 10000},
        {"G78 I50. J0 K-90. Q10. C10.", -8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ASSERT_TRUE(pattern(std::string("T12\n") + c.pattern + "\nG90X0\n")) << errorNo();
        EXPECT_EQ(+rec(2).cAngle, 1000);
        EXPECT_EQ(+rec(3).cAngle, c.c);
    }
}

// An inch program: pitches in thousandths of an inch, the sizes as given.
TEST_F(NcPatternTest, InchPatterns) {
    inch();
    ASSERT_TRUE(pattern("G79 I9. J0 Q0.3\nG67 I2. J1. P0.5\n")) << errorNo();
    EXPECT_EQ(NcRecordText(rec(1)).substr(NcRecordText(rec(1)).find(" pitch")),
              " pitch=300.0000 angle=0 hits=31");
    // 1.5 / 0.475 = 3.16: 4 steps of 0.375 along X; 0.5 / 0.475 = 1.05: 2 of 0.25 along Y.
    EXPECT_EQ(NcRecordText(rec(2)).substr(NcRecordText(rec(2)).find(" angle")),
              " angle=0.0000 pitchX=375.0000 stepsX=5 pitchY=250.0000 stepsY=3");
    EXPECT_EQ(+rec(2).x, 109250);
    EXPECT_EQ(+rec(2).y, 100250);
}

} // namespace
