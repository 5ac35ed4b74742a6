// The statements of the punch controller: their words, the last statement kind they leave and
// where the tool stands after them; the tool call words, the block-tool comments and the two
// program ends.
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cmath>
#include <functional>

namespace {

using gentest::GenTest;
using gentest::joined;

// Expected end points are given by angles in degrees, like the statements' own angle words. Pi is
// cut to nine decimals, far finer than the 0.0005 allowed for positions.
double cosd(double a) {
    return std::cos(a * 3.141592654 / 180.0);
}
double sind(double a) {
    return std::sin(a * 3.141592654 / 180.0);
}

// One call of a statement function: the position and last kind it starts from, and the open block,
// position and kind it must leave. The starting kind matters because a move that follows its own
// kind (70 or 90) leaves out an axis that did not change; the rows starting from 100 write their
// axes in full.
struct StatementCase {
    const char* what;
    float x0, y0;
    int lastKind0;
    std::function<void()> write;
    const char* block;
    double x, y;
    int lastKind;
};

class StatementsTest : public GenTest {};

// Hole patterns leave the tool on the last hole: G26 with four holes from 30 degrees ends 3 x 90
// further at 300, and a negative start angle turns the other way, to -300. Cuts allow for half the
// tool: G66 over 100 with P10 and Q6 ends at 100 - 5 = 95 and 6 / 2 = 3.
TEST_F(StatementsTest, WordsKindsAndPositions) {
    // P and K of G36 and G37 count steps, not holes. From (1, 1), G36 with three steps of 10 and
    // two of 5 walks three rows back and forth and ends on the far side at (31, 11); a third row
    // step makes four rows and brings x back to 1. G37 does the same by columns. put_g98 writes
    // its counts of 3 and 2 one lower, as P2K1.
    const StatementCase cases[] = {
        {"G26 from (10, 10)", 10, 10, 100, [] { put_g26(2.0, 30.0, 4); }, "G26I2.J30.K4",
         10 + 2 * cosd(300), 10 + 2 * sind(300), 26},
        {"G26 with a negative start angle", 10, 10, 100, [] { put_g26(2.0, -30.0, 4); },
         "G26I2.J-30.K4", 10 + 2 * cosd(-300), 10 + 2 * sind(-300), 26},
        {"G26 of one hole", 10, 10, 100, [] { put_g26(2.0, 30.0, 1); }, "G26I2.J30.K1",
         10 + 2 * cosd(30), 10 + 2 * sind(30), 26},
        {"G28 with a negative count", 0, 0, 100, [] { put_g28(5.0, 90.0, -3); }, "G28I5.J90.K3",
         15 * cosd(90), 15.0, 28},
        {"G29", 0, 0, 100, [] { put_g29(10.0, 0.0, 15.0, 3); }, "G29I10.J0P15.K3", 10 * cosd(30),
         10 * sind(30), 29},
        {"G29 with a negative start", 0, 0, 100, [] { put_g29(10.0, -10.0, 15.0, 3); },
         "G29I10.J-10.P15.K3", 10 * cosd(-40), 10 * sind(-40), 29},
        {"G36 of an even row count", 1, 1, 100, [] { put_g36_g37('H', 10.0, 3, 5.0, 2); },
         "G36I10.P3J5.K2", 31, 11, 36},
        {"G36 of an odd row count", 1, 1, 100, [] { put_g36_g37('H', 10.0, 3, 5.0, 3); },
         "G36I10.P3J5.K3", 1, 16, 36},
        {"G37 of an odd column count", 1, 1, 100, [] { put_g36_g37('V', 10.0, 3, 5.0, 2); },
         "G37I10.P3J5.K2", 31, 1, 37},
        {"G37 of an even column count", 1, 1, 100, [] { put_g36_g37('V', 10.0, 2, 5.0, 2); },
         "G37I10.P2J5.K2", 21, 11, 37},
        {"G66 along then across", 0, 0, 100, [] { put_g66(100.0, 0.0, 10.0, 6.0, false, 0); },
         "G66I100.J0P10.Q6.", 95, 3, 66},
        {"G66 backwards with an offset", 0, 0, 100,
         [] { put_g66(-100.0, 0.0, 10.0, 6.0, true, 2000); }, "G66I-100.J0P10.Q6.D2.", -93, 3, 66},
        {"G66 with a width, odd count", 0, 0, 100,
         [] { put_g66_offset(100.0, 0.0, 10.0, 6.0, 20.0); }, "G66I100.J0P10.Q6.K20.", 95, 17, 66},
        {"G66 with a negative width", 0, 0, 100,
         [] { put_g66_offset(100.0, 0.0, 10.0, 6.0, -6.0); }, "G66I100.J0P-10.Q-6.K6.", 95, -9, 66},
        {"G67", 5, 5, 100, [] { put_g67(-1.0, 1.0, 10.0, 4.0); }, "G67I-1.J1.P10.Q4.", 0, 7, 67},
        {"G68", 0, 0, 100, [] { put_g68(10.0, 0.0, 90.0, 2.0, 1.0); }, "G68I10.J0K90.P2.Q1.",
         11 * cosd(90), 11.0, 68},
        {"G69", 0, 0, 100, [] { put_g69(-50.0, 0.0, 4.0, 1.0); }, "G69I-50.J0P4.Q1.", -50, 2, 69},
        {"G70", 1, 1, 100, [] { put_g70(12.34449, 5.0); }, "G70X12.34Y5.", 12.344, 5, 70},
        {"second G70 to the same point", 12.344f, 5, 70, [] { put_g70(12.344, 5.0); }, "G70",
         12.344, 5, 70},
        {"G70 after a move leaves out the unchanged axis", 3, 5, 90, [] { put_g70(4.0, 5.0); },
         "G70X4.", 4, 5, 70},
        {"G72", 1, 1, 100, [] { put_g72(2.5, 3.0); }, "G72X2.5Y3.", 2.5, 3, 72},
        {"G73", 1, 1, 100, [] { put_g73(2, 5); }, "G73Q2W5", 1, 1, 73},
        {"G74", 1, 1, 100, [] { put_g74(2.5, 3.0); }, "G74X2.5Y3.", 2.5, 3, 74},
        {"G75", 1, 1, 100, [] { put_g75(5, 1); }, "G75W5Q1", 1, 1, 75},
        {"G76", 1, 1, 100, [] { put_g76(5, 1); }, "G76W5Q1", 1, 1, 76},
        {"G78", 0, 0, 100, [] { put_g78(10.0, 90.0, 90.0, 2.0, 1.0, 0.5); },
         "G78I10.J90.K90.P2.Q1.D.5", -11, 11 * sind(180), 78},
        {"G79", 0, 0, 100, [] { put_g79(50.0, 90.0, -4.0, 1.0, 0.5); }, "G79I50.J90.P-4.Q1.D.5", 2,
         50, 79},
        {"X/Y move", 1, 1, 100, [] { put_xy(2.0, 3.0); }, "X2.Y3.", 2, 3, 90},
        {"X/Y move after a move keeps the changed axis", 2, 3, 90, [] { put_xy(2.0, 4.0); }, "Y4.",
         2, 4, 90},
        {"second X/Y move to the same point writes both", 2, 3, 90, [] { put_xy(2.0, 3.0); },
         "X2.Y3.", 2, 3, 90},
        {"G15", 1, 1, 100, [] { put_g15(true, 2500, true, 12); }, "G15X2.5M12", 1, 1, 15},
        {"G16 keeps the last of X, I, P and of Y, J", 1, 1, 100,
         [] { put_g16(10.0, 20.0, true, 1000, false, 0, true, 3000, false, 0); },
         "G16X10.Y20.I1.P3.", 3, 20, 16},
        {"G25", 1, 1, 100, [] { put_g25(100.0); }, "G25X100.", 101, 1, 25},
        {"G27", 1, 1, 100, [] { put_g27(-10.0); }, "G27X-10.", -9, 1, 27},
        {"G93", 1, 1, 100, [] { put_g93(1000, 2000); }, "G93X1.Y2.", 1, 1, 93},
        {"G98", 1, 1, 100, [] { put_g98(1000, 2000, 50000, 60000, 3, 2); }, "G98X1.Y2.I50.J60.P2K1",
         1, 1, 98},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the state one statement leaves would carry over into the next row.
        gen_reset(comboGenVariant());
        job().metric = true;
        job().curX = c.x0;
        job().curY = c.y0;
        job().lastKind = c.lastKind0;
        c.write();
        // These functions only add words to the open block, so the text is read from job().block
        // and not from the written blocks.
        EXPECT_EQ(job().block, c.block);
        // Half a thousandth absorbs the float storage of the position and lets 12.34449 pass for
        // 12.344.
        EXPECT_NEAR(job().curX, c.x, 0.0005);
        EXPECT_NEAR(job().curY, c.y, 0.0005);
        EXPECT_EQ(job().lastKind, c.lastKind);
    }
}

TEST_F(StatementsTest, ProgramStartEndsItsBlockAndLeavesG90) {
    put_g92_c(true, 1270000, false, 0);
    EXPECT_EQ(job().block, "G90");
    job().byte99Mode2 = true;
    // put_g92_c ends the G92 block itself and leaves G90 open. That G90 is dropped here so the
    // second call starts on an empty block, which is why G90 is absent from the written blocks.
    job().block.clear();
    put_g92_c(false, 0, true, 500);
    EXPECT_EQ(job().block, "G90");
    EXPECT_EQ(joined(blocks()), "G92X1270.|G92Y.5|/M33");
    EXPECT_EQ(job().lastKind, 92);
}

TEST_F(StatementsTest, G25WritesF4FirstInUnloaderMode2) {
    job().unloaderMode2 = true;
    // F4 goes out as a block of its own before the first G25; the second, equal call writes only
    // G25.
    put_g25(10.0);
    put_block_c();
    put_g25(10.0);
    put_block_c();
    EXPECT_EQ(joined(blocks()), "F4|G25X10.|G25X10.");
}

TEST_F(StatementsTest, ToolCallWords) {
    struct Case {
        const char* what;
        int station;
        bool angleGiven;
        int angle;
        bool crvxj;
        const char* expected;
    };
    // Angles come in thousandths of a degree and are reduced by the turn after which the shape
    // repeats: 90 for the square (135 gives 45), 180 for rectangle and obround (270 gives 90, -45
    // gives 135), 360 for the triangle, which keeps 270. A round tool gets no C word.
    const Case cases[] = {
        {"auto-index square at 135", 2, true, 135000, false, "T2C45."},
        {"auto-index rectangle at 270", 3, true, 270000, false, "T3C90."},
        {"auto-index triangle at 270", 4, true, 270000, false, "T4C270."},
        {"auto-index round tool: no C", 1, true, 90000, false, "T1"},
        {"negative angle on an obround", 5, true, -45000, false, "T5C135."},
        {"no station record", 77, false, 0, false, "T77 (ERR: abnormal tool number entered)"},
        {"no station record on a CRVXJ", 77, false, 0, true, "T77"},
        {"not an auto-index station", 6, true, 45000, false, "T6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        // The last argument 'A' makes a station auto-index. Station 6 has a blank there, so its
        // angle is dropped.
        job().tools[0] = fixtures::tool(1, 'A', "RO", 5.0, 0, 0, 'A');
        job().tools[1] = fixtures::tool(2, 'B', "SQ", 5.0, 5.0, 0, 'A');
        job().tools[2] = fixtures::tool(3, 'B', "RE", 5.0, 2.0, 0, 'A');
        job().tools[3] = fixtures::tool(4, 'B', "TR", 5.0, 5.0, 0, 'A');
        job().tools[4] = fixtures::tool(5, 'B', "OB", 5.0, 2.0, 0, 'A');
        job().tools[5] = fixtures::tool(6, 'B', "RE", 5.0, 2.0, 0, ' ');
        job().crvxj = c.crvxj;
        put_tool_words(true, c.station, c.angleGiven, c.angle);
        EXPECT_EQ(job().block, c.expected);
        // Station 77 has no tool record: its T word is written, but the current station stays 0.
        EXPECT_EQ(job().curStation, c.station == 77 ? 0 : c.station);
    }
    // The same station again writes no T; after a G70 in unloader mode 2 it does.
    gen_reset(comboGenVariant());
    job().tools[0] = fixtures::tool(1, 'A', "RO", 5.0);
    put_tool_words(true, 1, false, 0);
    put_tool_words(true, 1, false, 0);
    // With false as the first argument the call adds no T word, even for another station.
    put_tool_words(false, 2, false, 0);
    EXPECT_EQ(job().block, "T1");
    // The same station is now called once more. The block was not written out in between, so the
    // new word joins the old one as T1T1.
    job().unloaderMode2 = true;
    job().lastKind = 70;
    put_tool_words(true, 1, false, 0);
    EXPECT_EQ(job().block, "T1T1");
}

TEST_F(StatementsTest, BlockToolComments) {
    job().tools[0] = fixtures::tool(105, 'A', "RO", 5.0);
    job().tools[1] = fixtures::tool(1007, 'A', "RO", 5.0);
    // A line is compared with the comment still open: the same block tool writes nothing, a line
    // without one writes the closing comment with the same text as the opening one. The 2999 line
    // closes 3042 and opens nothing, so the last line has nothing to end and eight lines give six
    // blocks.
    const char* lines[] = {
        "pattern=2: 104=3005", // begins: station 105 (105 % 100 = 5)
        "pattern=2: 104=3005", // still active
        "pattern=2:",          // ends
        "pattern=2: 104=3007", // station 1007: a number of 1000 or more
        "pattern=2:",
        "pattern=2: 104=3042", // no station: the value itself
        "pattern=2: 104=2999", // not a block tool
        "pattern=2:",
    };
    for (const char* line : lines) {
        setLine(line);
        put_block_tool_mark();
    }
    EXPECT_EQ(joined(blocks()), "(UM105)|(VM105)|(UM1007 : bad block tool #)|"
                                "(VM1007 : bad block tool #)|(UM3042 : bad block tool #)|"
                                "(VM3042 : bad block tool #)");
}

TEST_F(StatementsTest, ProgramEnds) {
    struct Case {
        const char* what;
        bool kalder;
        int unloader;
        int kzType;
        int manualUnload;
        bool metric;
        std::int32_t returnX, returnY, travel;
        bool xGiven;
        const char* expected;
        int lastKind;
    };
    // Lengths are in thousandths, so 150000 gives X150. With the combined switch the return point
    // is kept within bounds: X is raised to the reposition travel of 5 or lowered to the machine's
    // 3000, and Y is held between 40 and 1500 - 75.4 = 1424.6. In an inch program the lower Y
    // bound is 40 / 25.4 = 1.575.
    const Case cases[] = {
        {"G10 with X", false, 0, 0, 0, true, 0, 0, 0, true, "G10X150.", 10},
        {"G10 in unloader mode 2 adds the blank's Y", false, 2, 0, 0, true, 0, 0, 0, false,
         "G10Y1250.", 10},
        {"Kalder blocks and M56", true, 5, 2, 0, true, 0, 0, 0, false, "M13|M692|M56|G10", 10},
        {"combined switch, limits from below", false, 1, 0, 1, true, 0, 0, 5000, false,
         "G70X5.Y40.|M00|G50", 50},
        {"combined switch, limits from above", false, 1, 0, 1, true, 9000000, 9000000, 0, false,
         "G70X3000.Y1424.6|M00|G50", 50},
        {"combined switch, inch limits", false, 1, 0, 1, false, 100000, 1000, 0, false,
         "G70X100.Y1.575|M00|G50", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().kalder = c.kalder;
        job().setup.unloader = static_cast<std::uint8_t>(c.unloader);
        // This flag and combinedSwitch below follow from the unloader settings; the test derives
        // them itself because it writes those settings straight into the job.
        job().unloaderMode2 = c.unloader == 2;
        job().fnconf.kz_type = static_cast<std::uint8_t>(c.kzType);
        job().fnconf.manual_unload = static_cast<std::uint8_t>(c.manualUnload);
        job().combinedSwitch = c.unloader == 1 && c.manualUnload == 1;
        job().metric = c.metric;
        job().fnconf.sheet_return_x = c.returnX;
        job().fnconf.sheet_return_y = c.returnY;
        job().repositionTravel = c.travel;
        job().machine.size_x = 3000000;
        job().machine.size_y = 1500000;
        job().head.sheet_y = 1250000;
        // The same X value is passed in all rows, so the rows with xGiven false also show that it
        // is then ignored.
        put_program_end(c.xGiven, 150000);
        // The last block is still open after put_program_end and reaches blocks() through this
        // call.
        put_block_c();
        EXPECT_EQ(joined(blocks()), c.expected);
        EXPECT_EQ(job().lastKind, c.lastKind);
    }
}

TEST_F(StatementsTest, EndOfProgram) {
    // The laser head is left with the beam on: it goes off and the punching head comes back.
    job().kalder = true;
    job().laserTable = true;
    // With the beam-off not pending, put_g50 writes M104 and M101 before G50 and clears
    // laserTable. In the second half the flag is left as gen_reset sets it, and laserTable stays
    // true.
    job().laserShutterPending = false;
    // A position other than 0, to show that the program end sets X back to 0.
    job().curX = 5.0f;
    put_g50();
    put_block_c();
    EXPECT_EQ(joined(blocks()), "M13|M692|M104|M101|G50");
    EXPECT_FALSE(job().laserTable);
    EXPECT_EQ(job().curX, 0.0f);
    EXPECT_EQ(job().lastKind, 50);

    // Beam-off pending, as at set-up: no laser block.
    gen_reset(comboGenVariant());
    clearText();
    job().laserTable = true;
    put_g50();
    put_block_c();
    EXPECT_EQ(joined(blocks()), "G50");
    EXPECT_TRUE(job().laserTable);
}

} // namespace
