// Tests of the M-code flags of source lines: the marks on the pending line, the statement bytes
// the next line takes over, what stays and what is cleared, the OR on a merged hit and the
// machines that accept M500 and above.
#include "prestage/unfold/tests/statementsfixture.h"

#include <vector>

namespace {

using Flags = unfoldtest::StatementsFixture;

// Every line of short programs of plain hits (tool 101) and contour moves.
TEST_F(Flags, Lines) {
    // Item 101 packs four line bytes, byte 1 highest, and is left out while all of them are 0;
    // each item adds 6 to len, so a marked plain hit has 40 instead of 34. M12 gives 768 = 3 * 256
    // (bits 0 and 1 of byte 3), and the last hit before M13 gives 1280 = 5 * 256 (bits 0 and 2).
    // With G50 closing both, 218105600 is 13 in byte 1 (1 + 4 + 8) and 7 in byte 3 (1 + 2 + 4).
    struct Case {
        const char* what;
        // Must be true for a program with a code of M500 or above, such as M681 or M512; without
        // it the run stops with error 10 and the expected status 0 fails.
        bool kalder;
        // One block per string, run in order. The order matters because a code in a block of its
        // own can still mark the line written before it: M01 after X1. puts 262144 (4 in byte 2)
        // on the hit at 1000 and 524288 (8 in byte 2) on the following one.
        std::vector<std::string> program;
        // The complete dump, so an extra line or item fails the case too. Values are signed
        // decimals: the top bit alone reads -2147483648. Contour lines carry their flags in item
        // 336, where the M80 field starts at bit 26: 67108864 is 1, 402653184 is 6 and 536870912
        // is 8 there. The path flags of G61 start at bit 16, so 65536 is 1.
        const char* lines;
    } cases[] = {
        {"M12 between hits, then M13: line byte 3 = 3, 1, then bit 2 on the last hit",
         false,
         {"T101", "X1.", "M12", "X2.", "X3.", "M13", "X4.", "G50"},
         "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
         "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 101=768 211=0\n"
         "  [3] pattern=2 len=40 res=0: 1=3000 2=0 15=0 37=101 101=1280 211=0\n"
         "  [4] pattern=2 len=34 res=0: 1=4000 2=0 15=0 37=101 211=0\n"
         "  [5] pattern=28 len=4 res=0:\n"},
        {"M08 stays in line byte 4 until M09",
         false,
         {"T101", "M08", "X1.", "X2.", "M09", "X3.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=1 211=0\n"
         "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 101=1 211=0\n"
         "  [3] pattern=2 len=34 res=0: 1=3000 2=0 15=0 37=101 211=0\n"
         "  [4] pattern=28 len=4 res=0:\n"},
        {"M01 marks the hit before it (bit 2) and the next line (8); a block without it clears",
         false,
         {"T101", "X1.", "X2. M01", "X3.", "X4.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=262144 211=0\n"
         "  [2] pattern=2 len=34 res=0: 1=2000 2=0 15=0 37=101 211=0\n"
         "  [3] pattern=2 len=40 res=0: 1=3000 2=0 15=0 37=101 101=524288 211=0\n"
         "  [4] pattern=2 len=34 res=0: 1=4000 2=0 15=0 37=101 211=0\n"
         "  [5] pattern=28 len=4 res=0:\n"},
        {"M80 and M81: bit 1 and 3 on the pending line, bits 0 and 2, then 4 on the next",
         false,
         {"T101", "X1.", "M80", "X2.", "X3.", "M81", "X4.", "X5.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=33554432 211=0\n"
         "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 101=83886080 211=0\n"
         "  [3] pattern=2 len=40 res=0: 1=3000 2=0 15=0 37=101 101=150994944 211=0\n"
         "  [4] pattern=2 len=40 res=0: 1=4000 2=0 15=0 37=101 101=268435456 211=0\n"
         "  [5] pattern=2 len=34 res=0: 1=5000 2=0 15=0 37=101 211=0\n"
         "  [6] pattern=28 len=4 res=0:\n"},
        {"G50 closes an open M80 and an open M12 on the last line",
         false,
         {"T101", "M80", "M12", "X1.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=218105600 211=0\n"
         "  [2] pattern=28 len=4 res=0:\n"},
        {"M82 and M83 stay; each replaces the other",
         false,
         {"T101", "M82", "X1.", "X2.", "M83", "X3.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 101=-2147483648 211=0\n"
         "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 101=-2147483648 211=0\n"
         "  [3] pattern=2 len=40 res=0: 1=3000 2=0 15=0 37=101 101=1073741824 211=0\n"
         "  [4] pattern=28 len=4 res=0:\n"},
        {"M681 and M690 in item 211, M691 clears its bit",
         true,
         {"T101", "M681", "M690", "X1.", "M691", "X2.", "G50"},
         "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=65792\n"
         "  [2] pattern=2 len=34 res=0: 1=2000 2=0 15=0 37=101 211=65536\n"
         "  [3] pattern=28 len=4 res=0:\n"},
        {"a feed code goes into item 102 of every later line",
         false,
         {"T101", "X1. F2", "X2.", "G50"},
         "  [1] pattern=2 len=40 res=0: 1=1000 2=0 15=0 37=101 102=2 211=0\n"
         "  [2] pattern=2 len=40 res=0: 1=2000 2=0 15=0 37=101 102=2 211=0\n"
         "  [3] pattern=28 len=4 res=0:\n"},
        {"a merged hit keeps its mark and takes the statement bytes: byte 2 = 4 | 8",
         false,
         {"T101", "X1.", "M01", "G28 I5. J0 K2", "G50"},
         "  [1] pattern=18 len=76 res=0: 1=1000 2=0 3=11000 4=0 16=2 30=89 11=0 5=5000 15=0 37=101 "
         "101=786432 211=0\n"
         "  [2] pattern=28 len=4 res=0:\n"},
        {"KALDER list: M512 gives the tool M value 12, M570 changes nothing",
         true,
         {"T101", "M512", "X1.", "M570", "X2.", "G50"},
         "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=201326592\n"
         "  [2] pattern=2 len=34 res=0: 1=2000 2=0 15=0 37=101 211=201326592\n"
         "  [3] pattern=28 len=4 res=0:\n"},
        {"contour mode: M00 marks the pending line's field (1), the next line's bit 1 (the "
         "beam off: the controller stops on M00 while it is on)",
         false,
         {"M100", "G01 X1.", "M104", "M00", "G00 X1.", "M103", "G01 X2.", "G01 X3.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=1000 329=0 336=1073741824\n"
         "  [3] pattern=300 len=16 res=0: 307=1000 336=-2147483648\n"
         "  [4] pattern=301 len=34 res=0: 307=1000 308=0 328=2000 329=0 336=0\n"
         "  [5] pattern=301 len=34 res=0: 307=2000 308=0 328=3000 329=0 336=0\n"
         "  [6] pattern=48 len=10 res=0: 62=0\n"},
        {"contour mode: M80 and M81 in the M80 field",
         false,
         {"M100", "G01 X1.", "M80", "G01 X2.", "M81", "G01 X3.", "G01 X4.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=1000 329=0 336=67108864\n"
         "  [3] pattern=301 len=34 res=0: 307=1000 308=0 328=2000 329=0 336=402653184\n"
         "  [4] pattern=301 len=34 res=0: 307=2000 308=0 328=3000 329=0 336=536870912\n"
         "  [5] pattern=301 len=34 res=0: 307=3000 308=0 328=4000 329=0 336=0\n"
         "  [6] pattern=48 len=10 res=0: 62=0\n"},
        {"contour mode: after a line marked by both M80 and M81 the next field is 0",
         false,
         {"M100", "G01 X1.", "M80", "M81", "G01 X2.", "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=1000 329=0 336=335544320\n"
         "  [3] pattern=301 len=34 res=0: 307=1000 308=0 328=2000 329=0 336=0\n"
         "  [4] pattern=48 len=10 res=0: 62=0\n"},
        {"path flags G61, G62, G64 and the L flag of G24 on its own line",
         false,
         {"M100", "G01 X1.", "G61", "G01 X2.", "G62", "G01 X3.", "G64", "G24 L1", "G01 X4.",
          "M101"},
         "  [1] pattern=48 len=10 res=0: 62=1\n"
         "  [2] pattern=301 len=34 res=0: 307=0 308=0 328=1000 329=0 336=65536\n"
         "  [3] pattern=301 len=34 res=0: 307=1000 308=0 328=2000 329=0 336=1179648\n"
         "  [4] pattern=301 len=34 res=0: 307=2000 308=0 328=3000 329=0 336=2359296\n"
         "  [5] pattern=330 len=16 res=0: 349=1 336=17301504\n"
         "  [6] pattern=301 len=34 res=0: 307=3000 308=0 328=4000 329=0 336=0\n"
         "  [7] pattern=48 len=10 res=0: 62=0\n"},
    };
    for (const Case& c : cases) {
        // A new start for each case, so that flags which stay, such as those of M08 or M82, cannot
        // leak into the next program.
        start();
        // Set after start(), which puts the setup back, and before the program runs, because the M
        // codes are checked against it as they are read.
        Unfold().setup.kalder = c.kalder;
        EXPECT_EQ(program(c.program), 0) << c.what;
        EXPECT_EQ(endLines(), c.lines) << c.what;
    }
}

// M500 and above belong to the KALDER-list machines: elsewhere error 10 after the statement ran.
// M506-M509 start the hit combining unless G28 punches single hits.
TEST_F(Flags, KalderCodesAndHitCombining) {
    // The hit and the code share a block to show the order: the move to X2. is carried out first,
    // and only then does M500 end the run with status 1.
    EXPECT_EQ(program({"T101", "X1.", "X2. M500"}), 1);
    EXPECT_EQ(Unfold().record.error, 10);
    EXPECT_EQ(Unfold().record.line1, 3);
    // Both hits are there, the one of the refused block included, and neither has an item 101. No
    // pattern 28 line follows because the program has no G50.
    EXPECT_EQ(endLines(), "  [1] pattern=2 len=34 res=0: 1=1000 2=0 15=0 37=101 211=0\n"
                          "  [2] pattern=2 len=34 res=0: 1=2000 2=0 15=0 37=101 211=0\n");

    // 506 and 509 are the two ends of the range that arms the combining, 505 and 510 their
    // neighbours outside it. 507 lies inside, so only the single-hit setting can keep it unarmed.
    struct Case {
        int m;
        unsigned singleHits;
        bool armed;
    } cases[] = {
        {506, 0, true},
        {509, 0, true},
        {505, 0, false},
        {510, 0, false},
        {507, kSingleHitG28, false},
    };
    for (const Case& c : cases) {
        start();
        Unfold().setup.kalder = true;
        // Has to be in place before the program runs, since the M code decides on arming when it
        // is read.
        Unfold().setup.singleHits = c.singleHits;
        // Status 0 is expected for 505 and 510 as well: they are accepted without arming anything,
        // so an unarmed result does not come from a refusal. The program has no hit, which leaves
        // the M code as the only cause of arming.
        EXPECT_EQ(program({"T101", "M" + std::to_string(c.m)}), 0) << c.m;
        // Only the armed bit is looked at, so other bits of combine may change without failing
        // this; the comparison with 0 turns the masked value into the bool that armed holds.
        EXPECT_EQ((Unfold().combine & kCombineArmed) != 0, c.armed) << c.m;
    }
}

} // namespace
