// Tests of the command records: unit conversion, the common header, the store's capacity, the
// nibbling check, the end, error and repeat records, and the transforms of replays.
#include "ncshape/tests/fixture.h"

#include <cmath>
#include <limits>

using nctest::NcTest;

namespace {

TEST(NcUnits, LastDigitDroppedHalvesAwayFromZero) {
    struct Case {
        double value;
        double factor;
        std::int32_t units;
    };
    const Case cases[] = {
        {1.2345, 1000, 123},
        {1.2355, 1000, 124},
        {-1.2355, 1000, -124},
        {-1.2345, 1000, -123},
        {0.00049, 10000, 0},
        {0.00051, 10000, 1},
        {123.45f, 1000, 12345}, // the float 123.449997 still reaches 12345
        {-90, 1000, -9000},
        {2.5, 10000, 2500},
        {1e12, 1000, 2147483647},
        {-1e12, 1000, -2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NcScaleRound(c.value, c.factor), c.units) << c.value << " x " << c.factor;
}

TEST_F(NcTest, AutoIndexStateAndCAngleOfRecords) {
    ASSERT_EQ(run("G92X100.Y100.\n"
                  "G90X10.Y20.T12C-90.\n" // auto-index tool with C
                  "X20.\n"                // no C: index 2, the angle carries over
                  "X30.C450.\n"           // remainder of 36000
                  "X40.T305\n"            // another auto-index tool: the angle restarts
                  "X50.T101\n"            // not an auto-index tool
                  "G16X60.Y60.\n"         // offset clamp until the next T word
                  "X70.\n"
                  "T101\n"
                  "X80.\n"
                  "G50\n"),
              0);
    const std::vector<std::string> expected = {
        "cls=101 skip=0 x=1000 y=2000 tool=12 index=1 cAngle=-9000 errorNo=0 line=2 storedLine=0",
        "cls=101 skip=0 x=2000 y=2000 tool=12 index=2 cAngle=-9000 errorNo=0 line=3 storedLine=0",
        "cls=101 skip=0 x=3000 y=2000 tool=12 index=1 cAngle=9000 errorNo=0 line=4 storedLine=0",
        "cls=101 skip=0 x=4000 y=2000 tool=305 index=2 cAngle=0 errorNo=0 line=5 storedLine=0",
        "cls=101 skip=0 x=5000 y=2000 tool=101 index=0 cAngle=0 errorNo=0 line=6 storedLine=0",
        "cls=16 skip=0 x=6000 y=6000 tool=101 index=0+clamp cAngle=0 errorNo=0 line=7 "
        "storedLine=0",
        "cls=101 skip=0 x=7000 y=6000 tool=101 index=0+clamp cAngle=0 errorNo=0 line=8 "
        "storedLine=0",
        "cls=102 skip=0 x=7000 y=6000 tool=101 index=0 cAngle=0 errorNo=0 line=9 storedLine=0",
        "cls=101 skip=0 x=8000 y=6000 tool=101 index=0 cAngle=0 errorNo=0 line=10 storedLine=0",
        "cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 storedLine=0",
        "cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 storedLine=0",
    };
    EXPECT_EQ(listing(), expected);
}

TEST_F(NcTest, InchRecordsInThousandths) {
    inch();
    ASSERT_EQ(run("G90X2.5Y1.2345T101\nX2500Y-12345\nG50\n"), 0);
    EXPECT_EQ(+rec(0).x, 2500);
    EXPECT_EQ(+rec(0).y, 1235); // 12345 ten-thousandths, the 5 rounded away from zero
    EXPECT_EQ(+rec(1).x, 2500); // X2500 without a point: 2.500 inch
    EXPECT_EQ(+rec(1).y, -12345);
}

TEST_F(NcTest, FullStoreEndsWithError339) {
    NcSetStoreCapacity(4);
    EXPECT_EQ(run("G90X1.T101\nX2.\nX3.\nX4.\nX5.\nG50\n"), -1);
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(+rec(2).cls, 101);
    EXPECT_EQ(+rec(3).cls, 50);
    EXPECT_EQ(+rec(3).errorNo, 339);
    EXPECT_EQ(+rec(3).line, 4);

    // Room for every record: the end records may take the last place.
    EXPECT_EQ(run("G90X1.T101\nX2.\nG50\n"), 0);
    EXPECT_EQ(count(), 4);
}

TEST_F(NcTest, NibblingCheckMeasuresEachAxis) {
    struct Case {
        const char* name;
        const char* moves;
        int result;
        int records; // the records of the moves, the error record included
    };
    const Case cases[] = {
        {"short moves", "X0.Y0.\nX8.Y0.\nX15.Y7.\n", 0, 3},
        {"long diagonal, each axis within 8 mm", "X0.Y0.\nX7.Y7.\n", 0, 2},
        {"9 mm along X", "X0.Y0.\nX9.Y0.\n", -1, 2},
        {"9 mm along Y downwards", "X0.Y0.\nX0.Y-9.\n", -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(std::string("T101\nM12\n") + c.moves + "M13\nG50\n"), c.result);
        // The T record first, then the moves.
        ASSERT_EQ(count(), 1 + c.records + (c.result == 0 ? 2 : 0));
        if (c.result != 0) {
            EXPECT_EQ(errorNo(), 147);
        }
    }
}

TEST_F(NcTest, RecordsOfStoredLinesCarryBothLines) {
    // Lines 4 and 5 stored (and run) under U1; W1 on line 12 replays them; after a change to a
    // tool that does not turn, the replay from line 14 fails on line 5, with the error record's
    // lines the other way round.
    const char program[] = "G92X100.Y100.\n" // 1
                           "T12\n"           // 2
                           "U1\n"            // 3
                           "G90X10.Y10.\n"   // 4
                           "X20.C45.\n"      // 5
                           "V1\n"            // 6
                           "(7)\n(8)\n(9)\n(10)\n(11)\n"
                           "W1\n"   // 12
                           "T101\n" // 13
                           "W1\n"   // 14
                           "G50\n";
    EXPECT_EQ(run(program), -1);
    const std::vector<std::string> expected = {
        "cls=102 skip=0 x=10000 y=10000 tool=12 index=2 cAngle=0 errorNo=0 line=2 storedLine=0",
        "cls=101 skip=0 x=1000 y=1000 tool=12 index=2 cAngle=0 errorNo=0 line=4 storedLine=0",
        "cls=101 skip=0 x=2000 y=1000 tool=12 index=1 cAngle=4500 errorNo=0 line=5 storedLine=0",
        "cls=101 skip=0 x=1000 y=1000 tool=12 index=2 cAngle=4500 errorNo=0 line=12 storedLine=4",
        "cls=101 skip=0 x=2000 y=1000 tool=12 index=1 cAngle=4500 errorNo=0 line=12 storedLine=5",
        "cls=102 skip=0 x=2000 y=1000 tool=101 index=0 cAngle=0 errorNo=0 line=13 storedLine=0",
        "cls=101 skip=0 x=1000 y=1000 tool=101 index=0 cAngle=0 errorNo=0 line=14 storedLine=4",
        "cls=50 skip=0 x=0 y=0 tool=101 index=0 cAngle=0 errorNo=324 line=5 storedLine=14",
    };
    EXPECT_EQ(listing(), expected);
}

TEST_F(NcTest, HeaderFromTheRunState) {
    ASSERT_EQ(run("G92X0.Y0.\n"), 0);
    NcRunState& s = gNc;
    s.store.clear();
    s.error = false;
    s.commandClass = 103;
    s.markingNo = 4;
    s.recordX = 1.5f;
    s.recordY = -2.25f;
    s.tool = 101;
    s.pendingWarning = 11;
    s.lineNo = 7;
    CommandRecord* r = NcAppendCommand();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(NcRecordText(*r), "cls=103 skip=0 x=150 y=-225 tool=101 index=0 cAngle=0 errorNo=11 "
                                "line=7 storedLine=0 mode=4");
    // The warning goes with one record; laser head mode hides the tool.
    s.laserHead = true;
    r = NcAppendCommand();
    EXPECT_EQ(+r->errorNo, 0);
    EXPECT_EQ(+r->tool, -2);
    // Under a call from line 0 every record is marked -1.
    s.callDepth = 1;
    s.calls[1] = CallLevel{0, 5};
    r = NcAppendCommand();
    EXPECT_EQ(+r->errorNo, -1);
    EXPECT_EQ(+r->line, 0);
    EXPECT_EQ(+r->storedLine, 7);
}

TEST_F(NcTest, RepeatCopiesClassAndParameters) {
    ASSERT_EQ(run("G92X0.Y0.\n"), 0);
    NcRunState& s = gNc;
    s.store.clear();
    s.error = false;
    s.commandClass = 11;
    s.lineNo = 0;
    s.recordX = 1;
    CommandRecord* r = NcAppendCommand();
    setParams(*r, LaserShapeParams{1, -1, 500, 600, 4500, 10, 20, 30});
    s.commandClass = 102;
    s.recordX = 3;
    NcRepeatLastRecord();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(NcRecordText(rec(1)), "cls=11 skip=0 x=300 y=0 tool=0 index=0 cAngle=0 errorNo=0 "
                                    "line=0 storedLine=0 cutState=1 side=-1 i=500 j=600 k=4500 "
                                    "r=10 h=20 q=30");
}

TEST_F(NcTest, EndOfProgramReturnsToTheSheetReference) {
    ASSERT_EQ(run("G92X300.Y200.\nG93X50.Y50.\nG90X10.Y10.T101\nG50\nX99.\n"), 0);
    EXPECT_FLOAT_EQ(gNc.curX, 300);
    EXPECT_FLOAT_EQ(gNc.curY, 200);
    EXPECT_FLOAT_EQ(gNc.originX, 0);
    ASSERT_EQ(count(), 3); // the position, the G50 record and the end of the reading pass
    EXPECT_EQ(+rec(0).x, 6000);
    EXPECT_EQ(NcRecordText(rec(1)),
              "cls=50 skip=0 x=0 y=0 tool=0 index=0 cAngle=0 errorNo=0 line=0 storedLine=0");
    // The line after the end has its entry, but no record.
    ASSERT_EQ(gNc.blocks.count(), 5);
    EXPECT_STREQ(gNc.blocks.at(4).text, "X99.\n");
    EXPECT_DOUBLE_EQ(gNc.blocks.at(3).startX, 60.0);
}

TEST_F(NcTest, MirrorAndRotationOfReplays) {
    ASSERT_EQ(run("G92X0.Y0.\n"), 0);
    NcRunState& s = gNc;
    s.originX = 10;
    s.originY = 20;
    s.mirrorExtentX = 200;
    s.mirrorExtentY = 100;
    struct Case {
        int type;
        float x, y, angle;
    };
    // Axes X = 10 + 100, Y = 20 + 50.
    const Case cases[] = {
        {2, 190, 40, 150}, {3, 30, 100, -30}, {4, 190, 100, 210}, {1, 30, 40, 30}};
    for (const Case& c : cases) {
        s.mirror = true;
        s.mirrorType = c.type;
        float x = 30, y = 40;
        NcMirrorPoint(x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.type;
        EXPECT_FLOAT_EQ(y, c.y) << c.type;
        EXPECT_FLOAT_EQ(NcMirrorAngle(30), c.angle) << c.type;
    }
    s.mirror = false;

    // A quarter turn about (100, 100) of the point 10 to the right of the origin.
    s.store.clear();
    s.error = false;
    s.rotation = true;
    s.rotationAngle = 90;
    s.centreX = 100;
    s.centreY = 100;
    s.recordX = 20;
    s.recordY = 20;
    s.cState = 1;
    s.cAngle = 45;
    s.commandClass = 101;
    CommandRecord* r = NcAppendCommand();
    EXPECT_EQ(+r->x, 10000);
    EXPECT_EQ(+r->y, 11000);
    EXPECT_EQ(+r->cAngle, 13500);
}

} // namespace
