// Control, repositioning and plain move statements: their blocks, the states they switch, the
// sheet moving against the clamps, the fixed blocks that never carry the skip mark, and the plain
// moves of converted programs.
#include "ncgen/core/tests/handlerfixture.h"
#include "testsupport/installation.h"

#include <functional>
#include <vector>

namespace {

using gentest::HandlerTest;
using gentest::Sequence;

// Feeds source lines in readable form to pat_dispatch and compares the blocks they write, joined
// by '|', with the expected text. The lines of one table row share a job, so a state switched by
// the first line reaches the next, while check() starts each row from fresh(). Where the blocks
// alone don't show the effect, a test sets fields of job() itself, dispatches, and reads them
// back. run() doesn't reset the job, so whatever a test stores there beforehand stays in force.
class ControlTest : public HandlerTest {};

// Lengths in the items are thousandths: 1=1000000 comes out as X1000. and the dwell 27=1500 as
// X1.5. A row with res=1 asks for the skip mark, and the expected '/' shows which blocks take it:
// G50 does, while the % after it and the G170 and G171 blocks stay bare. Item 354 picks among
// three codes: absent gives G170, 1 gives G171 and 7 gives G172.
TEST_F(ControlTest, Statements) {
    check({
        {"program start", {}, {"pattern=27: 1=1000000 2=500000"}, "G92X1000.Y500.|G90"},
        {"program start with byte-99 mode 2",
         [](GenJob& j) { j.byte99Mode2 = true; },
         {"pattern=27: 1=1000000"},
         "G92X1000.|/M33|G90"},
        {"program end and its own %, also on a skip line", {}, {"pattern=28 res=1:"}, "/G50|%"},
        {"end statement with its X and M", {}, {"pattern=29: 26=100000 31=30"}, "G10X100.M30"},
        {"G16", {}, {"pattern=5: 1=10000 2=20000 3=5000 21=3000 31=12"}, "G16X10.Y20.I5.M12"},
        {"G16 on a CRVXJ machine: P and the feed of item 88 in the block",
         [](GenJob& j) { j.crvxj = true; },
         {"pattern=5: 1=10000 2=20000 21=3000 88=3 103=262144"},
         "G16X10.Y20.P3.F3"},
        {"G05 and its K", {}, {"pattern=11: 1=400000 3=1400000 87=5000"}, "G05I400.J1400.K5."},
        {"G15", {}, {"pattern=33: 26=2500 31=12"}, "G15X2.5M12"},
        {"dwell", {}, {"pattern=34: 27=1500"}, "G04X1.5"},
        {"move without punching, with the tool call",
         {},
         {"pattern=15: 1=10000 2=20000 37=1"},
         "G70X10.Y20.T1"},
        {"move without punching on a VESK machine with letter Y",
         [](GenJob& j) { j.vesk = true; },
         {"pattern=15: 1=10000 2=20000 37=1 44=89"},
         "G74X10.Y20."},
        {"letter Y elsewhere: G70 without the tool call",
         {},
         {"pattern=15: 1=10000 2=20000 37=1 44=89"},
         "G70X10.Y20."},
        {"G170 without selector, G171, G172, none with the skip mark",
         {},
         {"pattern=170 res=1:", "pattern=170 res=1: 354=1", "pattern=170: 354=7"},
         "G170|G171|G172"},
        {"M692 and M693", {}, {"pattern=192 res=1:"}, "M692|M693"},
        {"G00 block", {}, {"pattern=203 res=1:"}, "G00"},
    });
}

// The table checks the text and the loop after it the job's fields. The M12 state is what
// suppresses a repeat: the second M13 finds it already off and writes nothing. With s1 at 1, the
// value M8 leaves behind, a further M8 is preceded by M09, and that M09 alone takes the slash.
TEST_F(ControlTest, MCodeStatements) {
    check({
        {"without item 31: M0, states alone", {}, {"pattern=9:"}, "M0"},
        {"M12 and M13 switch the M12 state; a repeated M13 written once",
         {},
         {"pattern=9: 31=12", "pattern=9: 31=13", "pattern=9: 31=13"},
         "M12|M13"},
        {"never skipped, but the codes before it are",
         [](GenJob& j) { j.s1 = 1; },
         {"pattern=9 res=1: 31=8"},
         "/M09|M8"},
    });
    // A predicate instead of an expected value, because the codes change different fields and M13
    // has to be checked on two at once.
    struct StateCase {
        int code;
        std::function<bool(const GenJob&)> holds;
    };
    const StateCase states[] = {
        {8, [](const GenJob& j) { return j.s1 == 1; }},
        {12, [](const GenJob& j) { return j.s4 == 1; }},
        {13, [](const GenJob& j) { return j.s4 == 0 && j.toolMCode == 0; }},
        {683, [](const GenJob& j) { return j.indexStep == 3; }},
        {530, [](const GenJob& j) { return j.toolMCode == 30; }},
        {690, [](const GenJob& j) { return j.autoIndex == 1; }},
    };
    for (const StateCase& c : states) {
        SCOPED_TRACE(c.code);
        fresh();
        // Both fields start nonzero so that M13 has something to clear. The 12 also differs from
        // the 30 that code 530 must put in its place.
        job().s4 = 1;
        job().toolMCode = 12;
        setLine("pattern=9: 31=" + std::to_string(c.code));
        pat_dispatch();
        EXPECT_TRUE(c.holds(job()));
    }
    // The end statement's M13 leaves the tool M code at 500.
    fresh();
    // The same M13 as in the loop, now as item 31 of an end statement: s4 drops from 1 to 0 as
    // before, but the tool M code ends elsewhere than at the 0 a pattern 9 line leaves.
    job().s4 = 1;
    setLine("pattern=29: 31=13");
    pat_dispatch();
    EXPECT_EQ(job().s4, 0);
    EXPECT_EQ(job().toolMCode, 500);
    EXPECT_EQ(gentest::joined(blocks()), "G10M13");
}

// The travel of item 26 is added to everything measured along X: the first clamp goes from 400000
// to 400000 + 750000 = 1150000, and the low and high range limits move by the same amount. The
// travel total accumulates instead of being replaced, so 1000 becomes 751000.
TEST_F(ControlTest, RepositioningMovesTheClampsRangesAndTravel) {
    job().clamps[0] = 400000;
    job().clamps[1] = 1400000;
    job().machine.x_low[0] = 100000;
    job().machine.x_high[0] = 3000000;
    // A small value far down the array shows that the shift isn't limited to the first range: 5 +
    // 750000 = 750005.
    job().machine.x_high[14] = 5;
    job().repositionTravel = 1000;
    EXPECT_EQ(run({"pattern=8: 1=100000 2=50000 26=750000"}), "G70X100.Y50.|G25X750.");
    EXPECT_EQ(job().clamps[0], 1150000);
    EXPECT_EQ(job().clamps[1], 2150000);
    // A clamp at 0 counts as not set and must stay 0; adding the travel would make up a clamp at
    // 750000.
    EXPECT_EQ(job().clamps[2], 0);
    EXPECT_EQ(job().clamps[3], 0);
    // The machine record is packed: its fields are read by value.
    EXPECT_EQ(std::int32_t{job().machine.x_low[0]}, 850000);
    EXPECT_EQ(std::int32_t{job().machine.x_high[0]}, 3750000);
    EXPECT_EQ(std::int32_t{job().machine.x_high[14]}, 750005);
    EXPECT_EQ(job().repositionTravel, 751000);
    // The position follows the sheet: X100. from the first block plus 750 of travel, held in
    // millimetres and not in thousandths, hence the tolerance.
    EXPECT_NEAR(job().curX, 850.0, 1e-3);

    // These rows fix the order around the shift: M56 comes ahead of the positioning block, F4
    // between positioning and shift. The value 89 is the letter Y, and item 44 with it turns G25
    // into G27, as the first pattern 83 row shows by itself. A travel of 0 drops the shift block
    // but not the M-code of item 101.
    check({
        {"G27 by letter, G74 on VESK machines",
         [](GenJob& j) { j.vesk = true; },
         {"pattern=8: 1=100000 2=50000 26=500 44=89 85=89"},
         "G74X100.Y50.|G27X.5"},
        {"M56 for unloaders of mode 4 and 5 with KZ type 2",
         [](GenJob& j) {
             j.setup.unloader = 5;
             j.fnconf.kz_type = 2;
         },
         {"pattern=8: 1=100000 2=50000 26=500"},
         "M56|G70X100.Y50.|G25X.5"},
        {"unloader mode 2 feeds F4 before the shift",
         [](GenJob& j) { j.unloaderMode2 = true; },
         {"pattern=8: 1=100000 2=50000 26=500"},
         "G70X100.Y50.|F4|G25X.5"},
        {"pattern 83: only the shift, and the clamps",
         [](GenJob& j) { j.clamps[0] = 400000; },
         {"pattern=83: 26=500 44=89"},
         "G27X.5"},
        {"pattern 83 without travel: no block, the M-codes still",
         {},
         {"pattern=83: 26=0 101=67108864"},
         "M80"},
    });
}

// The setting must be in the installation before the line is dispatched. It replaces only the Y of
// the positioning block, 50 by 37.5; X and the shift keep the programmed values. Unlike the items,
// it is written in millimetres.
TEST_F(ControlTest, HoldDownReplacesY) {
    testsupport::Installation inst;
    inst.setMachine("File Path", "HOLD_DOWN", "37.5");
    EXPECT_EQ(run({"pattern=8: 1=100000 2=50000 26=500"}), "G70X100.Y37.5|G25X.5");
}

TEST_F(ControlTest, PlainMoves) {
    check({
        {"a rapid move after G01 writes G00, the next one does not",
         {},
         {"pattern=201: 328=10000 329=20000", "pattern=200: 1=30000 2=20000",
          "pattern=200: 1=40000 2=20000"},
         "G01X10.Y20.|G00X30.Y20.|X40.Y20."},
        {"a rapid move with a new tool",
         {},
         {"pattern=200: 1=30000 2=20000 37=1", "pattern=200: 37=1"},
         "G00X30.Y20.T1|T1"},
        {"G01 with its feed", {}, {"pattern=201: 328=10000 305=12345"}, "G01X10.F123.45"},
        {"a full circle: I and J",
         {},
         {"pattern=202: 307=10000 308=0 328=10000 329=0 330=0 331=0 332=1"},
         "G03X10.Y0I-10.J0"},
        {"a quarter counter-clockwise",
         {},
         {"pattern=202: 307=10000 308=0 328=0 329=10000 330=0 331=0 332=1"},
         "G03X0Y10.R10."},
        {"three quarters clockwise: a negative radius",
         {},
         {"pattern=202: 307=10000 308=0 328=0 329=10000 330=0 331=0"},
         "G02X0Y10.R-10."},
        {"the start from the current position, full circle by item 355",
         {},
         {"pattern=201: 328=10000 329=0",
          "pattern=202: 328=0 329=10000 330=0 331=0 332=1 355=1 305=50000"},
         "G01X10.Y0|G03X0Y10.I-10.J0F500."},
    });
}

} // namespace
