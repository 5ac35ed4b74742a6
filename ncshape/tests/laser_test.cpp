// The laser cutting handlers: moves, arcs, shape cycles, the FS cycles and their repeats, the
// beam settings and every error of their words.
#include "ncshape/tests/fixture.h"

#include "ncshape/gcodes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

using nctest::NcTest;

class NcLaserTest : public NcTest {
  protected:
    // A laser machine; `fs`: its name begins "FS" and its controller is "FS".
    void laserMachine(bool fs) {
        std::memset(machine.model, 0, 8);
        std::memcpy(machine.model, fs ? "FS3015" : "LC3015", 6);
        std::memset(machine.controller, 0, 8);
        std::memcpy(machine.controller, fs ? "FS" : "0", fs ? 2 : 1);
    }
    int runLaser(const std::string& program) { return run(program, "PART.LCD"); }
    const CommandRecord* first(int cls) const {
        for (int i = 0; i < count(); ++i)
            if (rec(i).cls == cls)
                return &rec(i);
        return nullptr;
    }
};

// Moves: the rapid move records a move of no length at its target; the line needs a feed and
// the beam; an arc without feed carries warning 11 once; the FS laser mode waits for an E word;
// laser codes outside laser head mode and punching codes inside it are refused.
TEST_F(NcLaserTest, MovesAndTheirModes) {
    laserMachine(false);
    ASSERT_EQ(runLaser("M100\nG00X10.Y10.\nG01X20.F500\nG50\n"), 0);
    EXPECT_EQ(NcRecordText(rec(0)), "cls=0 skip=0 x=1000 y=1000 tool=-2 index=0 cAngle=0 "
                                    "errorNo=0 line=2 storedLine=0 cutState=1 endX=1000 "
                                    "endY=1000");
    EXPECT_EQ(NcRecordText(rec(1)), "cls=1 skip=0 x=1000 y=1000 tool=-2 index=0 cAngle=0 "
                                    "errorNo=0 line=3 storedLine=0 cutState=1 endX=2000 "
                                    "endY=1000");
    EXPECT_EQ(gNc.lastEndX, 20.0f);

    struct Case {
        const char* name;
        bool fs;
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"G01 without any feed", false, "M100\nG01X10.\n", 11},
        {"G01 with the beam off", false, "M100\nM104\nG01X10.F100\n", 330},
        {"G01 with the beam off after G31 P0", false, "M100\nG31P0Q1\nG01X1.F9\n", 330},
        {"G01 on FS waits for an E word", true, "M100\nG01X10.F100\n", 701},
        {"G01 on FS after the E word needs no feed", true, "E1\nM100\nM104\nG01X10.\n", 0},
        {"G01 on FS with the condition's E word on the line", true, "M100\nG01X10.E4\n", 0},
        {"G02 on FS with the E word on the line", true, "M100\nG02X10.R5.E10\n", 0},
        // A condition the controller does not know is the program's fault where it stands,
        // not a laser mode that is off later.
        {"an E word on the line beyond 10", true, "M100\nG01X10.E11\n", 3},
        {"an E block beyond 10", true, "E99\nM100\nG01X10.\n", 3},
        {"an E block of 0", true, "E0\nM100\nG01X10.\n", 3},
        {"an E word on a G40 line", true, "M100\nG40E4\n", 701},
        {"G01 outside laser head mode", false, "G01X10.F100\n", 358},
        {"G79 in laser head mode", false, "M100\nG79I10.J0P1\n", 359},
        {"G02 with the beam off", false, "M100\nG00F10\nM104\nG02X10.R5.\n", 330},
        {"G02 laser mode off on FS", true, "M100\nG02X10.R5.\n", 701},
        {"G40 with laser mode", false, "M100\nG40\n", 0},
        {"G00 without X and Y draws nothing", false, "M100\nG00\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        laserMachine(c.fs);
        EXPECT_EQ(runLaser(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
    }

    // One warning 11 for the arcs without a feed; a modal X continues the arc.
    laserMachine(false);
    ASSERT_EQ(runLaser("M100\nG02X10.R5.\nG03X0R5.\nX10.R5.\nG50\n"), 0);
    EXPECT_EQ(+rec(0).errorNo, 11);
    EXPECT_EQ(+rec(1).errorNo, 0);
    EXPECT_EQ(+rec(2).cls, 3);
    EXPECT_EQ(+rec(2).errorNo, 0);
}

// Arc centres from R (either sign, either direction, a radius of half the chord) and from I, J;
// G02 is stored reversed.
TEST_F(NcLaserTest, ArcCentres) {
    laserMachine(false);
    struct Case {
        const char* block;
        int x, y, pointX, pointY, centreX, centreY;
    };
    const Case cases[] = {
        {"G02X0Y30.R25.", 0, 3000, 0, 0, 2000, 1500},
        {"G02X0Y30.R-25.", 0, 3000, 0, 0, -2000, 1500},
        {"G03X0Y30.R25.", 0, 0, 0, 3000, -2000, 1500},
        {"G03X0Y30.R-25.", 0, 0, 0, 3000, 2000, 1500},
        // Half the chord within 0.001: the centre is the midpoint.
        {"G02X0Y30.R15.0009", 0, 3000, 0, 0, 0, 1500},
        {"G03X0Y30.R15.", 0, 0, 0, 3000, 0, 1500},
        {"G03X20.Y0I10.J0", 0, 0, 2000, 0, 1000, 0},
        {"G02X20.Y0I10.J5.", 2000, 0, 0, 0, 1000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        ASSERT_EQ(runLaser(std::string("M100\nG00X0Y0F100\n") + c.block + "\nG50\n"), 0);
        const CommandRecord& r = rec(1);
        const auto p = paramsOf<LaserArcParams>(r);
        EXPECT_EQ(+r.x, c.x);
        EXPECT_EQ(+r.y, c.y);
        EXPECT_EQ(+p.pointX, c.pointX);
        EXPECT_EQ(+p.pointY, c.pointY);
        EXPECT_EQ(+p.centreX, c.centreX);
        EXPECT_EQ(+p.centreY, c.centreY);
    }
    ASSERT_EQ(runLaser("M100\nG02X0Y30.R14.99F100\nG50\n"), -1);
    EXPECT_EQ(errorNo(), 331);
}

// Shape cycles: the record of each, the class-14 single D, the side flags, the lead rules and
// the shape beam override.
TEST_F(NcLaserTest, ShapeCycleRecords) {
    laserMachine(false);
    ASSERT_EQ(runLaser("M100\nG41\nG13X50.Y40.I10.J-6.K30.E2.F100\n"
                       "G42\nG12X10.I20.K0E3.H1.\n"
                       "G11I30.J10.K45.R2.E4.G41\n"
                       "G40\nG11I30.J10.K0Q6.\nG11I30.J10.K0E3.\n"
                       "G11I30.J10.K0Q-8.\nG50\n"),
              0);
    EXPECT_EQ(NcRecordText(rec(0)),
              "cls=14 skip=0 x=5000 y=4000 tool=-2 index=0 cAngle=0 errorNo=0 line=3 "
              "storedLine=0 cutState=1 side=1 i=1000 j=600 k=3000 r=0 h=0 q=500");
    // The default lead: half of I, at most 5 mm; a circle takes J from I.
    EXPECT_EQ(NcRecordText(rec(1)),
              "cls=12 skip=0 x=1000 y=4000 tool=-2 index=0 cAngle=0 errorNo=0 line=5 "
              "storedLine=0 cutState=1 side=-1 i=2000 j=2000 k=0 r=0 h=100 q=500");
    // A G41 word inside the block raises the left side; the left side wins.
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(2)).side, 1);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(3)).side, 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(3)).q, 600);
    // A Q of an earlier block makes a later E the lead.
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(4)).q, 300);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(5)).q, -800);

    // With an E word in the block, a Q after it is a cutting value beside S, F and P: the lead
    // stays the E. Without E the Q is the lead as before, and an E after a Q replaces it.
    const struct {
        const char* block;
        int q;
    } leads[] = {
        {"G11I40.J20.K0E5.S900F2500P400Q30", 500},
        {"G13I25.J20.K0E2.5F15.Q7.", 250},
        {"G11I40.J20.K0S900Q6.", 600},
        {"G11I40.J20.K0Q6.E5.", 500},
    };
    for (const auto& c : leads) {
        SCOPED_TRACE(c.block);
        ASSERT_EQ(runLaser(std::string("M100\nG00F100\nG31P1Q1\n") + c.block + "\nG50\n"), 0);
        EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).q, c.q);
    }

    // The shape beam override: the record carries the shape beam state.
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I1J0P0Q0\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 1);
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I0J0P1Q0\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 1);
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I1J0P1Q0\nM104\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 0);
    // An inch program: the default lead is held to 0.2 inch.
    inch();
    ASSERT_EQ(runLaser("M100\nG12X1.I1.K0E.1F10\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).i, 1000); // 0.001 inch
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).q, 200);
    std::memcpy(machine.unit, "METR", 4);
    head.unit = 'M';
    // Without any feed the shape carries warning 11.
    ASSERT_EQ(runLaser("M100\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+rec(0).errorNo, 11);
}

// The FS cycles: a definition without X, its repeat, the polygon and the arc slots; each keeps
// or switches off the beam as it should.
TEST_F(NcLaserTest, FsCyclesAndRepeats) {
    laserMachine(true);
    ASSERT_EQ(runLaser("E1\nM100\nG112I20.\nG112X50.Y50.\n"
                       "G114X10.Y5.I30.J6K4599R2.H1.\nG114X20.\n"
                       "G115X30.I9000J4.K0R20.Q1.\nG116X40.I-9000J4.R20.\n"
                       "G113X60.I20.J-12.K0\nG111X70.I30.J10.C2.\nG50\n"),
              0);
    EXPECT_EQ(NcRecordText(rec(0)),
              "cls=112 skip=1 x=0 y=0 tool=-2 index=0 cAngle=0 errorNo=0 line=3 "
              "storedLine=0 cutState=1 side=0 i=2000 j=2000 k=0 r=0 h=0 q=500");
    EXPECT_EQ(NcRecordText(rec(1)),
              "cls=112 skip=0 x=5000 y=5000 tool=-2 index=0 cAngle=0 errorNo=0 line=4 "
              "storedLine=0 cutState=1 side=0 i=2000 j=2000 k=0 r=0 h=0 q=500");
    // The polygon: the lead of |I| held to 5 mm; the beam goes off after it.
    EXPECT_EQ(NcRecordText(rec(2)),
              "cls=114 skip=0 x=1000 y=500 tool=-2 index=0 cAngle=0 errorNo=0 line=5 "
              "storedLine=0 cutState=1 i=3000 j=6 k=4599 r=200 h=100 q=500");
    EXPECT_EQ(+rec(3).cls, 114);
    EXPECT_EQ(+rec(3).x, 2000);
    EXPECT_EQ(+paramsOf<LaserCutParams>(rec(3)).cutState, 1);
    // The arc slots: I in 0.01 degree; the default lead is half of J.
    EXPECT_EQ(NcRecordText(rec(4)),
              "cls=115 skip=0 x=3000 y=500 tool=-2 index=0 cAngle=0 errorNo=0 line=7 "
              "storedLine=0 cutState=1 i=9000 j=400 k=0 r=2000 h=0 q=100");
    EXPECT_EQ(+paramsOf<LaserCutParams>(rec(5)).i, -9000);
    EXPECT_EQ(+paramsOf<LaserCutParams>(rec(5)).q, 200);
    // G113 with a negative J is class 14; a C word of G111 is a chamfer (R = -C).
    EXPECT_EQ(+rec(6).cls, 14);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(6)).j, 1200);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(7)).r, -200);
    EXPECT_EQ(gNc.cutState, 1);
    // G114 to G116 cut with their own beam and leave the program's as it was before them, so
    // that the lines after a cycle cut as the lines before it did.
    const struct {
        const char* program;
        int cutState;
    } afterCycle[] = {
        {"E1\nM100\nG114I30.J6\n", 1},
        {"E1\nM100\nM104\nG114X5.Y5.I30.J6\n", 0},
        {"E1\nM100\nG115X5.Y5.I9000J4.R20.\n", 1},
        {"E1\nM100\nM104\nG116X5.Y5.I9000J4.R20.\n", 0},
    };
    for (const auto& c : afterCycle) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(runLaser(std::string(c.program) + "G01X50.\nG50\n"), 0);
        EXPECT_EQ(gNc.shapeBeamState, 0);
        EXPECT_EQ(+paramsOf<LaserMoveParams>(*first(1)).cutState, c.cutState);
    }

    // A Q of the source's "no value" (-9990 mm, -999 inch) gives no lead: the default holds.
    ASSERT_EQ(runLaser("E1\nM100\nG116X40.I9000J4.R20.Q-9990.\nG111X70.I30.J10.Q-9990.\n"
                       "G111X80.I30.J10.Q-9989.\nG50\n"),
              0);
    EXPECT_EQ(+paramsOf<LaserCutParams>(rec(0)).q, 200);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(1)).q, 500);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(2)).q, -998900);
    inch();
    ASSERT_EQ(runLaser("E1\nM100\nG111X1.I1.J.5Q-999.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).q, 200); // 0.2 inch in 0.001 inch
}

// Every error of the laser words, each on its own program.
TEST_F(NcLaserTest, ErrorsOfTheWords) {
    struct Case {
        bool fs;
        const char* program;
        int error;
    };
    const Case cases[] = {
        {true, "E1\nM100\nG112I20.H-1.\n", 6},
        {true, "E1\nM100\nG114I30.J6H-1.\n", 6},
        {true, "E1\nM100\nG115I9000J4.R20.H-1.\n", 6},
        {false, "M100\nM104\nG00F1\nG31P0Q0\nG11I30.J10.K0E3.\n", 330},
        {false, "M100\nG00F1\nG31P0Q0\nG11I30.J10.K0E3.\n", 330},
        {false, "M100\nM104\nG24\n", 334},
        {false, "M100\nG24L1\n", 0},
        {false, "M100\nG00F1\nG11J10.K0E3.\n", 341},
        {false, "M100\nG00F1\nG11I-5.K0E3.\n", 341},
        {true, "E1\nM100\nG112X5.\n", 341},
        {true, "E1\nM100\nG112I20.\nG111X5.\n", 341},
        {false, "M100\nG00F1\nG13I10.K0E3.\n", 342},
        {false, "M100\nG00F1\nG13I10.J0K0E3.\n", 342},
        {true, "E1\nM100\nG113I10.J0\n", 342},
        {true, "E1\nM100\nG113I10.\n", 342},
        {false, "M100\nG00F1\nG12I10.J-2.K0E3.\n", 343},
        {true, "E1\nM100\nG112I10.J-2.\n", 343},
        {false, "M100\nG00F1\nG13I10.J-5.K0E3.\n", 344},
        {false, "M100\nG00F1\nG13I10.J10.K0E3.\n", 344},
        {true, "E1\nM100\nG113I10.J-4.\n", 344},
        // Refused instead of arcsine arguments beyond 1: a single D deeper than its circle, a
        // micro-joint longer than the arc it ends.
        {false, "M100\nG00F1\nG13I10.J-11.K0E3.\n", 344},
        {true, "E1\nM100\nG113I10.J-11.\n", 344},
        {false, "M100\nG00F1\nG12I30.J10.K0E3.H6.\n", 344},
        {false, "M100\nG00F1\nG13I10.J6.K0E3.H9.\n", 344},
        {false, "M100\nG00F1\nG13I10.J-6.K0E3.H7.\n", 344},
        {false, "M100\nG00F1\nG12I30.J10.K0E3.H5.\n", 0},
        {false, "M100\nG00F1\nG11I30.J10.E3.\n", 345},
        {false, "M100\nG00F1\nG11I30.J10.K0R0E3.\n", 346},
        {false, "M100\nG00F1\nG11I30.J10.K0R5.E3.\n", 347},
        {true, "E1\nM100\nG111I30.J10.R5.\n", 347},
        {true, "E1\nM100\nG114I30.J6R15.\n", 347},
        {false, "M100\nG00F1\nG11I30.J10.K0H-1.E3.\n", 348},
        {false, "M100\nG00F1\nG11I30.J10.K0\n", 349},
        {false, "M100\nG00F1\nG11I30.J10.K0E16.\n", 350},
        {false, "M100\nG00F1\nG11I30.J10.K0E3.L2\n", 351},
        {false, "M100\nG00F1\nG11I30.J10.K0E3.D-1.\n", 352},
        {false, "M100\nG31I1P1Q1\n", 353},
        {false, "M100\nG31J1P1Q1\n", 354},
        {false, "M100\nG31Q1\n", 355},
        {false, "M100\nG31P1\n", 356},
        {false, "M100\nG32L2\n", 357},
        // A cut opened by G31 cuts with the controller's condition and its feed: no F needed.
        {false, "M100\nG00X0Y0\nG31P1Q1\nG01X10.\n", 0},
        {false, "M100\nG00X0Y0\nG31P0Q0\nM103\nG01X10.\n", 11},
        {false, "M100\nG32L1\n", 0},
        {false, "M100\nM101\nG41\n", 358},
        {true, "M100\nG112I20.\n", 701},
        {true, "M100\nG41\n", 701},
        {true, "E1\nG114I30.J6\n", 702},
        {true, "E1\nG116I9000J4.R20.\n", 702},
        {false, "M100\nG111I30.\n", 703},
        {true, "E1\nM100\nG112I20.H5.\n", 705},
        {true, "E1\nM100\nG114I30.H7.5J6\n", 705},
        {true, "E1\nM100\nG115I9000J4.R20.H7.1\n", 706},
        {true, "E1\nM100\nG114I30.J-1\n", 709},
        {true, "E1\nM100\nG114I30.J2\n", 710},
        {true, "E1\nM100\nG115I9000J4.R-20.\n", 711},
        {true, "E1\nM100\nG115I9000J4.\n", 712},
        {true, "E1\nM100\nG115I9000J-4.R20.\n", 713},
        {true, "E1\nM100\nG115I9000J40.R20.\n", 714},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        laserMachine(c.fs);
        EXPECT_EQ(runLaser(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
        // The failing block left no record of its own beside the error record.
        for (int i = 0; c.error && i + 1 < count(); ++i)
            EXPECT_NE(+rec(i).line, +rec(count() - 1).line);
    }
}

// The FS laser statements go with an FS controller whatever the model name, as the combination
// generator writes them for it, and with an FS model name under another controller, as BeamGen
// writes them for its lasers of other controller families (there the E word stays refused).
TEST_F(NcLaserTest, FsLaserStatementsByTheControllerOrTheModel) {
    struct Case {
        const char* what;
        const char* model;
        const char* controller;
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"an FS controller with another model name: a line without a feed", "CRV3015", "FS16",
         "E1\nM100\nG01X10.\n", 0},
        {"an FS controller with another model name: an FS shape", "CRV3015", "FS16",
         "E1\nM100\nG112I20.\n", 0},
        {"an FS model name with another controller: a line without a feed", "FS3015", "5170N",
         "M100\nG01X10.\n", 0},
        {"an FS model name with another controller: no E word", "FS3015", "5170N", "E1\nM100\n",
         704},
        {"neither: a line needs its feed", "LC3015", "0", "M100\nG01X10.\n", 11},
        {"neither: no FS shape", "LC3015", "0", "M100\nG112I20.\n", 703},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(machine.model, 0, 8);
        std::memcpy(machine.model, c.model, std::strlen(c.model));
        std::memset(machine.controller, 0, 8);
        std::memcpy(machine.controller, c.controller, std::strlen(c.controller));
        EXPECT_EQ(runLaser(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
    }
}

// A wheel tool: its first G1 is a G0 (a move that needs no feed), every later G0 is a G1.
TEST_F(NcLaserTest, WheelToolMoves) {
    inst.writeFile(inst.folder("FMS_DATA") + "McodeList.dat", "120,WHEEL\n");
    inst.writeFile(inst.folder("FMS_DATA") + "WheelToolMcodeNotCancel.dat", "8\n");
    ASSERT_EQ(runLaser("M120\nG1X10.\nG0X20.\nG0X30.\nG50\n"), 0);
    EXPECT_EQ(+rec(0).cls, 0);
    EXPECT_EQ(+rec(1).cls, 1);
    EXPECT_EQ(+rec(2).cls, 1);
    EXPECT_EQ(gNc.wheelMoves, 1);
}

} // namespace

namespace {

// The groups filed under a program line, one text each: "ref x,y:" then the primitives as
// "L a,b-c,d" (line), "W a,b-c,d" (laser line), "A centre a,b from c,d to e,f".
std::vector<std::string> groupsOf(int line) {
    std::vector<std::string> out;
    for (const PrimNode* n = gNc.blocks.at(line - 1).primitives; n; n = n->next) {
        std::ostringstream s;
        s << "ref " << n->refX << "," << n->refY << ":";
        for (int i = 0; i < n->count; ++i) {
            const DrawPrimRecord& p = n->prims[i];
            if (p.type == kPrimArc)
                s << " A " << p.a << "," << p.b << " from " << p.c << "," << p.d << " to " << p.e
                  << "," << p.f;
            else
                s << (p.type == kPrimLaserLine ? " W " : " L ") << p.a << "," << p.b << "-" << p.c
                  << "," << p.d;
        }
        out.push_back(s.str());
    }
    return out;
}

int primCount(int line) {
    int n = 0;
    for (const PrimNode* g = gNc.blocks.at(line - 1).primitives; g; g = g->next)
        n += g->count;
    return n;
}

class NcLaserPaths : public NcLaserTest {
  protected:
    int cut(const std::string& program) { return run(program + "G50\n", "PART.LCD", true); }
};

// The moves: a laser line about its midpoint, an arc about its centre (a G02 runs reversed, so
// every arc is counter-clockwise); the rapid move draws nothing.
TEST_F(NcLaserPaths, MovesDrawLaserLinesAndArcs) {
    laserMachine(false);
    ASSERT_EQ(cut("M100\nG00X10.Y10.\nG01X15.01Y-3.F100\nG02X0Y30.R25.\n"), 0);
    EXPECT_TRUE(groupsOf(2).empty());
    EXPECT_EQ(groupsOf(3), std::vector<std::string>{"ref 1250,350: W 1000,1000-1501,-300"});
    // From (15.01, -3) to (0, 30): the arc is stored from the end back to the start.
    ASSERT_EQ(groupsOf(4).size(), 1u);
    EXPECT_EQ(groupsOf(4)[0].substr(0, groupsOf(4)[0].find(':')),
              "ref " + std::to_string(paramsOf<LaserArcParams>(rec(2)).centreX) + "," +
                  std::to_string(paramsOf<LaserArcParams>(rec(2)).centreY));
    EXPECT_NE(groupsOf(4)[0].find("from 0,3000 to 1501,-300"), std::string::npos);
    EXPECT_EQ(gNc.blocks.at(2).toolState->shape, -1);
}

// A rectangle: lead, half side, three sides and the last part ending H short of the start; the
// left side with a negative lead turns clockwise; rounded and chamfered corners add four.
TEST_F(NcLaserPaths, RectangleSidesAndCorners) {
    laserMachine(false);
    ASSERT_EQ(cut("M100\nG11X100.Y100.I40.J20.K0E3.H1.F100\n"), 0);
    EXPECT_EQ(groupsOf(2),
              std::vector<std::string>{
                  "ref 10000,10000: L 11500,10000-12000,10000 L 12000,10000-12000,11000 "
                  "L 12000,11000-8000,11000 L 8000,11000-8000,9000 "
                  "L 8000,9000-12000,9000 L 12000,9000-12000,9900"});
    ASSERT_EQ(cut("M100\nG41\nG11X100.Y100.I40.J20.K0Q-3.H1.F100\n"), 0);
    const std::vector<std::string> clockwise = groupsOf(3);
    ASSERT_EQ(clockwise.size(), 1u);
    // The lead comes from outside (a negative lead), then the side runs down first.
    EXPECT_EQ(clockwise[0].substr(0, 64),
              "ref 10000,10000: L 12300,10000-12000,10000 L 12000,10000-12000,9");
    ASSERT_EQ(cut("M100\nG11X100.Y100.I40.J20.K0R2.E3.H1.F100\n"), 0);
    EXPECT_EQ(primCount(2), 10);
    // The first rounded corner: a quarter arc about (118, 108) from the side to the top.
    EXPECT_NE(groupsOf(2)[0].find("A 11800,10800 from 12000,10800 to 11800,11000"),
              std::string::npos);
    ASSERT_EQ(cut("E1\nM100\nG111X100.Y100.I40.J20.K0C2.\n"), -1); // C needs an FS machine
    laserMachine(true);
    ASSERT_EQ(cut("E1\nM100\nG111X100.Y100.I40.J20.K0C2.\n"), 0);
    EXPECT_EQ(primCount(3), 10);
    EXPECT_NE(groupsOf(3)[0].find("L 12000,10800-11800,11000"), std::string::npos);
}

// Slots and circles: a circle is one arc short of the full turn by arcsin(H / r); a slot is
// six pieces; the cut direction follows the side.
TEST_F(NcLaserPaths, SlotsAndCircles) {
    laserMachine(false);
    ASSERT_EQ(cut("M100\nG12X0Y0I20.J20.K0E3.H1.F100\n"), 0);
    // asin(0.1) = 5.739 degrees: the arc ends at (995, -100).
    EXPECT_EQ(groupsOf(2),
              std::vector<std::string>{"ref 0,0: L 500,0-1000,0 A 0,0 from 1000,0 to 995,-100"});
    ASSERT_EQ(cut("M100\nG42\nG12X0Y0I20.J20.K0E3.H1.F100\n"), 0);
    EXPECT_EQ(groupsOf(3),
              std::vector<std::string>{"ref 0,0: L 500,0-1000,0 A 0,0 from 995,100 to 1000,0"});
    ASSERT_EQ(cut("M100\nG12X0Y0I40.J10.K0E3.F100\n"), 0);
    EXPECT_EQ(groupsOf(2), std::vector<std::string>{
                               "ref 0,0: L 1500,0-2000,0 A 1500,0 from 2000,0 to 1500,500 "
                               "L 1500,500--1500,500 A -1500,0 from -1500,500 to -1500,-500 "
                               "L -1500,-500-1500,-500 A 1500,0 from 1500,-500 to 2000,0"});
}

// Double D and single D, laser and FS forms: the counts of pieces and where they start.
TEST_F(NcLaserPaths, DoubleAndSingleD) {
    struct Case {
        bool fs;
        const char* block;
        int pieces;
        const char* start; // the lead-in line
    };
    const Case cases[] = {
        // Diameter 20, flats 12 apart: t = asin(0.6) = 36.87; P1 at -36.87 degrees.
        {false, "G13X0Y0I20.J12.K0E3.", 5, "L 446,-246-800,-600"},
        {false, "G41\nG13X0Y0I20.J12.K0Q-3.", 5, "L 1012,-812-800,-600"},
        // Single D, laser form: J 15, f = asin(0.5) = 30 degrees.
        {false, "G13X0Y0I20.J-15.K0E3.", 3, "L 512,146-866,500"},
        {false, "G41\nG13X0Y0I20.J-15.K0Q-3.", 3, "L 1078,712-866,500"},
        // FS forms: single D with f = acos(0.5) = 60, P1 at 150 degrees.
        {true, "G113X0Y0I20.J-15.K0", 3, "L -512,146--866,500"},
        {true, "G113X0Y0I20.J12.K0", 5, "L -446,246--800,600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        laserMachine(c.fs);
        ASSERT_EQ(cut(std::string(c.fs ? "E1\n" : "") + "M100\nG01X0Y0F1\n" + c.block + "\n"), 0);
        const int line = gNc.store.at(1).line;
        EXPECT_EQ(primCount(line), c.pieces);
        EXPECT_NE(groupsOf(line)[0].find(std::string(": ") + c.start + " "), std::string::npos)
            << groupsOf(line)[0];
    }
}

// Polygons turn by whole degrees of K and add a corner piece per side when R is given; arc
// slots end in half circles (G115) or straight lines (G116).
TEST_F(NcLaserPaths, PolygonsAndArcSlots) {
    laserMachine(true);
    auto groupsFor = [&](const std::string& block) {
        EXPECT_EQ(cut("E1\nM100\n" + block + "\n"), 0);
        return groupsOf(3);
    };
    const std::vector<std::string> turned = groupsFor("G114X0Y0I10.J4K4599");
    // Apothem 10 at 45 degrees: the lead from (354, -354) to the side's middle (708, -708).
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].substr(0, 39), "ref 0,0: L 354,-354-708,-708 L 708,-708");
    EXPECT_EQ(primCount(3), 6);
    EXPECT_EQ(groupsFor("G114X0Y0I10.J4K4500"), turned);
    EXPECT_NE(groupsFor("G114X0Y0I10.J4K4600"), turned);
    groupsFor("G114X0Y0I10.J6K0R1.");
    EXPECT_EQ(primCount(3), 14);
    groupsFor("G114X0Y0I10.J6K0C1.");
    EXPECT_EQ(primCount(3), 14);

    auto capTypes = [&](const std::string& block) {
        EXPECT_EQ(cut("E1\nM100\n" + block + "\n"), 0);
        const PrimNode* n = gNc.blocks.at(2).primitives;
        std::string types;
        for (int i = 0; n && i < n->count; ++i)
            types += n->prims[i].type == kPrimArc ? 'A' : 'L';
        return types;
    };
    EXPECT_EQ(capTypes("G115X0Y0I9000J6.K0R30."), "LAAAAA");
    EXPECT_EQ(capTypes("G116X0Y0I9000J6.K0R30."), "LALALA");
    // Arc 90 degrees about (0, -30): the lead runs from the centre line down to the inner
    // radius 27.
    EXPECT_EQ(groupsOf(3)[0].substr(0, 27), "ref 0,0: L 0,0-0,-300 A 0,-");
}

// The patterns of shapes: positions, turning shapes, zigzag grids, the defining shape found
// backwards (also a definition without X), the FS form of a repeated single D, and a pattern
// without any definition.
TEST_F(NcLaserPaths, PatternsRepeatTheDefiningShape) {
    laserMachine(true);
    auto refs = [](int line) {
        std::vector<std::pair<int, int>> out;
        for (const PrimNode* n = gNc.blocks.at(line - 1).primitives; n; n = n->next)
            out.emplace_back(n->refX, n->refY);
        return out;
    };
    using Refs = std::vector<std::pair<int, int>>;
    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG128X10.Y20.I15.K3\n"), 0);
    EXPECT_TRUE(groupsOf(3).empty()); // a definition without X is not cut itself
    EXPECT_EQ(refs(4), (Refs{{1000, 2000}, {2500, 2000}, {4000, 2000}, {5500, 2000}}));
    EXPECT_EQ(gNc.exec.curX, 5500);

    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG126X0Y0I-50.J0K2\n"), 0);
    EXPECT_EQ(groupsOf(4),
              (std::vector<std::string>{
                  "ref 5000,0: L 5000,0-5500,0 A 5000,0 from 5500,0 to 5500,0",
                  "ref -5000,0: L -5000,0--5500,0 A -5000,0 from -5500,0 to -5500,0"}));
    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG126X0Y0I50.J0K2\n"), 0);
    EXPECT_EQ(groupsOf(4)[1], "ref -5000,0: L -5000,0--4500,0 A -5000,0 from -4500,0 to -4500,0");
    // No shapes: the one shape at the start angle.
    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG126X0Y0I50.J9000K0\n"), 0);
    EXPECT_EQ(refs(4), (Refs{{0, 5000}}));

    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG136X0Y0I20.J30.P2K1\n"), 0);
    EXPECT_EQ(refs(4), (Refs{{0, 0}, {2000, 0}, {4000, 0}, {4000, 3000}, {2000, 3000}, {0, 3000}}));
    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG137X0Y0I20.J30.P1K2\n"), 0);
    EXPECT_EQ(refs(4), (Refs{{0, 0}, {0, 3000}, {0, 6000}, {2000, 6000}, {2000, 3000}, {2000, 0}}));

    // An arc of three shapes 90 degrees apart from 0, the nearest definition (the later one).
    ASSERT_EQ(cut("E1\nM100\nG112I10.\nG111I20.J10.K0\nG129X0Y0I50.J0P90.K3\n"), 0);
    EXPECT_EQ(refs(5), (Refs{{5000, 0}, {0, 5000}, {-5000, 0}}));
    EXPECT_EQ(primCount(5), 18);

    ASSERT_EQ(cut("E1\nM100\nG128X10.Y20.I15.K3\n"), 0);
    EXPECT_TRUE(groupsOf(3).empty());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Internal Error - 74"});
    EXPECT_EQ(gNc.exec.curX, 0);

    // A single D repeated by a pattern on a laser that is not FS: its FS form.
    laserMachine(false);
    ASSERT_EQ(run("M100\nG01X0F1\nG13X0Y0I20.J-15.K0E3.\n(PATTERN)\nG50\n", "PART.LCD"), 0);
    CommandRecord& pattern = gNc.store.at(2);
    pattern = CommandRecord{};
    pattern.cls = 128;
    pattern.x = 5000;
    pattern.line = 4;
    gNc.store.at(3).cls = 50;
    ASSERT_EQ(RunCommands(), 0);
    EXPECT_NE(groupsOf(4)[0].find(": L 4488,146-4134,500 A"), std::string::npos) << groupsOf(4)[0];
    EXPECT_EQ(primCount(3), 3);
    EXPECT_NE(groupsOf(3)[0].find(": L 512,146-866,500 L"), std::string::npos) << groupsOf(3)[0];
}

// The pattern records: words kept or reset, the grid angle kept from a grid of the same pitches,
// the moves of the current position, and the errors.
TEST_F(NcLaserTest, PatternRecords) {
    laserMachine(true);
    ASSERT_EQ(runLaser("E1\nM100\nG137X0Y0I20.J30.P1K1Q30.\nG137X100.I20.J30.\n"
                       "G137X0I25.J30.\nG128X10.Y20.I15.J9000K3\nG128X10.Y20.I15.K3\n"
                       "G126X50.Y50.I-20.J4500K8\nG129X0Y0I10.J0K4\n"),
              0);
    EXPECT_EQ(NcRecordText(rec(0)), "cls=137 skip=0 x=0 y=0 tool=-2 index=0 cAngle=0 errorNo=0 "
                                    "line=3 storedLine=0 angle=30.0000 pitchX=2000 countP=2 "
                                    "pitchY=3000 countK=2");
    EXPECT_FLOAT_EQ(paramsOf<GridParams>(rec(1)).angle, 30.0f);
    EXPECT_FLOAT_EQ(paramsOf<GridParams>(rec(2)).angle, 0.0f);
    EXPECT_EQ(+paramsOf<HoleLineParams>(rec(3)).angle, 9000);
    EXPECT_EQ(+paramsOf<HoleLineParams>(rec(4)).angle, 0); // J not given: 0
    EXPECT_EQ(NcRecordText(rec(5)), "cls=126 skip=0 x=5000 y=5000 tool=-2 index=0 cAngle=0 "
                                    "errorNo=0 line=8 storedLine=0 radius=-2000 startAngle=4500 "
                                    "holes=8");
    // Without P the arc's shapes share the full turn.
    EXPECT_EQ(+paramsOf<HoleArcParams>(rec(6)).angleStep, 9000);
    // G128 and G129 move the current position from where it was: the line by K pitches along
    // J, the arc by I along (K - 1) * P + J (P from K when not given). Run as blocks after the
    // program, whose end moves the position to the sheet reference.
    gNc.curX = gNc.curY = 5;
    NcTokenizeBlock("G128X10.Y20.I15.J90.K3", 20);
    EXPECT_NEAR(gNc.curX, 5.0f, 1e-4);
    EXPECT_NEAR(gNc.curY, 50.0f, 1e-4);
    EXPECT_EQ(gNc.lastEndY, 20.0f);
    NcTokenizeBlock("G129X0Y0I10.J0K4", 21);
    EXPECT_NEAR(gNc.curX, 5.0f, 1e-4);
    EXPECT_NEAR(gNc.curY, 40.0f, 1e-4);
    EXPECT_EQ(gNc.lastEndY, gNc.curY);
    EXPECT_FALSE(gNc.error);

    // G126 after a C angle: the step word and the C angle follow the circle; a circle of no
    // shapes leaves both (no division by 0).
    ASSERT_EQ(runLaser("X0Y0T305C10.\nE1\nM100\nG126X0Y0I50.K4\n"), 0);
    EXPECT_FLOAT_EQ(gNc.cAngle, 280.0f);
    EXPECT_FLOAT_EQ(gNc.words.angleStep, 90.0f);
    ASSERT_EQ(runLaser("X0Y0T305C10.\nE1\nM100\nG126X0Y0I50.K0\n"), 0);
    EXPECT_FLOAT_EQ(gNc.cAngle, 10.0f);
    EXPECT_FLOAT_EQ(gNc.words.angleStep, 0.0f);

    struct Case {
        bool fs;
        const char* program;
        int error;
    };
    const Case cases[] = {
        {false, "M100\nG126X0Y0I50.K4\n", 703},           {false, "M100\nG128X0Y0I50.K4\n", 703},
        {false, "M100\nG136X0Y0I50.J5.P1K1\n", 703},      {true, "M100\nG129X0Y0I50.K4\n", 701},
        {true, "E1\nM100\nG136X0Y0I50.J5.P32767K1\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        laserMachine(c.fs);
        EXPECT_EQ(runLaser(std::string(c.program) + "G50\n"), -1);
        EXPECT_EQ(errorNo(), c.error);
    }
}

// Every shape, with each side, lead sign and corner kind, is one closed cut: each piece starts
// where the one before ended (arcs are stored counter-clockwise, so a clockwise piece is entered
// at its stored end), and the cut stops about H short of where the lead-in reached the contour.
TEST_F(NcLaserPaths, EveryShapeIsOneCutEndingAtItsMicroJoint) {
    struct Case {
        bool fs;
        const char* block;
        int pieces;
    };
    const Case cases[] = {
        {false, "G40\nG11X50.Y50.I40.J20.K30.E3.H1.", 6},
        {false, "G41\nG11X50.Y50.I40.J20.K30.R3.E3.H1.", 10},
        {false, "G42\nG11X50.Y50.I40.J20.K30.R3.Q-3.H1.", 10},
        {false, "G41\nG12X50.Y50.I40.J10.K120.E3.H1.", 6},
        {false, "G42\nG12X50.Y50.I40.J10.K120.E3.H1.", 6},
        {false, "G41\nG12X50.Y50.I20.J20.K0E3.H1.", 2},
        {false, "G41\nG13X50.Y50.I20.J12.K15.E3.H1.", 5},
        {false, "G42\nG13X50.Y50.I20.J12.K15.E3.H1.", 5},
        {false, "G41\nG13X50.Y50.I20.J-15.K15.E3.H1.", 3},
        {false, "G42\nG13X50.Y50.I20.J-15.K15.E3.H1.", 3},
        {true, "G111X50.Y50.I40.J20.K30.C3.H1.", 10},
        {true, "G111X50.Y50.I40.J20.K30.R3.H1.", 10},
        {true, "G112X50.Y50.I40.J10.K120.H1.", 6},
        {true, "G113X50.Y50.I20.J12.K15.H1.", 5},
        {true, "G113X50.Y50.I20.J-15.K15.H1.", 3},
        {true, "G114X50.Y50.I20.J5K1000H1.", 7},
        {true, "G114X50.Y50.I20.J5K1000R2.H1.", 12},
        {true, "G114X50.Y50.I20.J5K1000C2.H1.", 12},
        {true, "G115X50.Y50.I12000J6.K3000R30.H1.", 6},
        {true, "G116X50.Y50.I12000J6.K3000R30.H1.", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        laserMachine(c.fs);
        ASSERT_EQ(cut(std::string(c.fs ? "E1\n" : "") + "M100\nG01X0Y0F1\n" + c.block + "\n"), 0);
        const int line = gNc.store.at(1).line;
        const PrimNode* n = gNc.blocks.at(line - 1).primitives;
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->count, c.pieces);
        auto near = [](double ax, double ay, double bx, double by) {
            return std::hypot(ax - bx, ay - by) <= 2.5;
        };
        const DrawPrimRecord& lead = n->prims[0];
        const double joinX = lead.c, joinY = lead.d;
        double x = joinX, y = joinY;
        for (int i = 1; i < n->count; ++i) {
            const DrawPrimRecord& p = n->prims[i];
            const bool arc = p.type == kPrimArc;
            const double sx = arc ? p.c : p.a, sy = arc ? p.d : p.b;
            const double ex = arc ? p.e : p.c, ey = arc ? p.f : p.d;
            if (near(x, y, sx, sy)) {
                x = ex, y = ey;
            } else {
                ASSERT_TRUE(arc && near(x, y, ex, ey)) << "piece " << i << " at " << x << "," << y;
                x = sx, y = sy;
            }
        }
        const double gap = std::hypot(x - joinX, y - joinY);
        EXPECT_GE(gap, 100 - 2.5);
        EXPECT_LE(gap, 200 + 2.5);
    }
}

// The dispatch table's record column is what the handlers do: after a record of another command,
// each block leaves the command the table names as the last one where it says the block makes a
// record, and the one before where it says none. (The converter reads the column: a grid without
// Q and a shape without I look at the last record.)
TEST_F(NcLaserTest, TheDispatchTableSaysWhichBlocksLeaveARecord) {
    struct Case {
        const char* before; // ends with a record of the command `last`
        int last;
        std::vector<const char*> blocks;
    };
    const Case cases[] = {
        {"E1\nM100\nG111 X5. Y5. I6. J4.\n",
         111,
         {"G00 X20.",
          "G00",
          "G01 X20.",
          "G03 X20. R10.",
          "G04 X1.",
          "G05 X1. Y1.",
          "G16 X5.",
          "G16",
          "G21",
          "G24 L1",
          "G25 X5.",
          "G31 P1 Q1",
          "G32 L1",
          "G33",
          "G34",
          "G40",
          "G61",
          "G70 X5. Y5.",
          "G72 X5.",
          "G90",
          "G90 X5.",
          "G91 Y5.",
          "G92 X250. Y200.",
          "G93 X1. Y1.",
          "G112 X30. I3.",
          "G114 X1. I5. J4",
          "G126 X50. Y50. I10. K4",
          "G128 X1. I5. K2",
          "G129 X1. I5. P30. K2",
          "G136 X1. I5. J5. P1 K1",
          "G137 X1. I5. J5. P1 K1",
          "G50"}},
        {"T101\n",
         102,
         {"G26 I10. J0 K4", "G28 I5. J0 K3", "G29 I10. J0 P20. K3", "G36 I5. P2 J5. K1",
          "G37 I5. P2 J5. K1", "G68 I10. J0 K90. P3. Q2.", "G69 I20. J0 P3. Q2.",
          "G78 I10. J0 K90. P3. Q2.", "G79 I20. J0 P3. Q2.", "G70 X1.", "G72 X5.", "G74 X1.",
          "G90 X5.", "G93 X1."}},
    };
    laserMachine(true);
    for (const Case& c : cases)
        for (const char* block : c.blocks) {
            SCOPED_TRACE(block);
            ASSERT_EQ(runLaser(c.before + std::string(block) + "\n"), 0);
            const NcGCode g = NcGCodeOf(std::atoi(block + 1));
            const bool point = std::strpbrk(block, "XY") != nullptr;
            const bool leaves = g.record == NcGRecord::Own || g.record == NcGRecord::OwnUnlessW ||
                                (g.record == NcGRecord::WithPoint && point);
            EXPECT_EQ(gNc.previousCommand, leaves ? g.command : c.last);
        }
}

} // namespace
