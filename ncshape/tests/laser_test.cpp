// The laser cutting handlers: moves, arcs, shape cycles, the FS cycles and their repeats, the
// beam settings and every error of their words.
#include "ncshape/tests/fixture.h"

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

    // The shape beam override: the record carries the shape beam state.
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I1J0P0Q0\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 1);
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I0J0P1Q0\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 1);
    ASSERT_EQ(runLaser("M100\nG00F100\nG31I1J0P1Q0\nM104\nG11I30.J10.K0E3.\nG50\n"), 0);
    EXPECT_EQ(+paramsOf<LaserShapeParams>(rec(0)).cutState, 0);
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
    ASSERT_EQ(runLaser("E1\nM100\nG114I30.J6\nG50\n"), 0);
    EXPECT_EQ(gNc.cutState, 0);
    EXPECT_EQ(gNc.shapeBeamState, 0);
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

// The FS reading of the shape handlers is the machine name; the M codes and the E word go by
// the controller field.
TEST_F(NcLaserTest, FsReadings) {
    laserMachine(false);
    std::memcpy(machine.controller, "FS", 2); // FS controller, laser name
    ASSERT_EQ(runLaser("E1\nM100\nG112I20.\nG50\n"), -1);
    EXPECT_EQ(errorNo(), 703);
    laserMachine(true);
    std::memcpy(machine.controller, "0\0", 2); // FS name, other controller: M100 sets laser mode
    ASSERT_EQ(runLaser("M100\nG112I20.\nG50\n"), 0);
    EXPECT_EQ(+rec(0).cls, 112);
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
