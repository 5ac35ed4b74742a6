// BeamGen's words, blocks, rapid move and laser steps, in the process.
#include "ncgen/beamgen/tests/beamfixture.h"
#include "ncgen/core/ncwords.h"

namespace {

using beamtest::BeamTest;
using gentest::joined;

constexpr std::int32_t bit(int n) {
    return static_cast<std::int32_t>(std::uint32_t{1} << n);
}

TEST_F(BeamTest, WordFormsByUnitDecimalsAndFamily) {
    struct Case {
        bool metric;
        char digits;
        int family;
        int kind;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        // Inch lengths to 0.0001 with '4': the point stays, a leading zero too.
        {false, '4', 6, kWordSource, 7500, "0.75"},
        {false, '4', 6, kWordSource, 250000, "25."},
        {false, '4', 6, kWordSource, -12, "-0.0012"},
        {false, '4', 6, kWordSource, 12345, "1.2345"},
        {false, '4', 6, kWordSource, -5, "-0.0005"},
        {false, '4', 6, kWordLength, 0.0, "0."},
        {false, '4', 200, kWordSource, 20000, "2."},
        // Inch without '4': whole thousandths.
        {false, '3', 6, kWordSource, 5000, "500"},
        {false, '3', 6, kWordSource, 12346, "1235"},
        {false, '3', 6, kWordMilli3, 1500, "1500"},
        // Metric with '3': to 0.001, on every family.
        {true, '3', 6, kWordSource, 1005, "1.005"},
        {true, '3', 6, kWordSource, 40000, "40."},
        {true, '3', 6, kWordSource, 12300, "12.3"},
        {true, '3', 3000, kWordSource, 12345, "12.345"},
        {true, '3', 6, kWordMilli3, 1500, "1.5"},
        // Metric without '3': hundredths (whole hundredths off family 6); kind 6 in thousandths.
        {true, '0', 6, kWordSource, 1234, "1.23"},
        {true, '0', 6, kWordSource, 4, "0."},
        {true, '0', 6, kWordSource, 12346, "12.35"},
        {true, '0', 6, kWordSource, 500, ".5"},
        {true, '0', 200, kWordSource, 1234, "123"},
        {true, '0', 6, kWordMilli3, 1500, "1500"},
        // Hundredths, angles, thousandths to hundredths, raw.
        {true, '3', 6, kWordMilli2, 500, ".5"},
        {true, '3', 6, kWordMilli2, -500, "-.5"},
        {true, '3', 6, kWordHundred, 0.0, "0."},
        {true, '3', 200, kWordHundred, 1.5, "150"},
        {true, '3', 6, kWordAngle, 370.0, "10."},
        {true, '3', 6, kWordRaw, 7.0, "7"},
    };
    for (const Case& c : cases) {
        job().metric = c.metric;
        job().family = c.family;
        beam().digits = c.digits;
        EXPECT_EQ(beam_word_text(c.value, c.kind), c.expected)
            << (c.metric ? "metric " : "inch ") << c.digits << " family " << c.family << " kind "
            << c.kind << " value " << c.value;
    }
}

TEST_F(BeamTest, RepeatedShortMBlockIsDroppedAlsoWithUnloaderMode2) {
    setLine("pattern=301:");
    put_code_block("M80");
    put_code_block("M80");
    job().unloaderMode2 = true;
    put_code_block("M80");
    EXPECT_EQ(joined(blocks()), "M80");
    // A line of pattern 316 writes its M block again.
    setLine("pattern=316:");
    put_code_block("M80");
    EXPECT_EQ(joined(blocks()), "M80|M80");
}

TEST_F(BeamTest, RapidMoveWritesChangedWordsAndNothingForShapes) {
    setLine("pattern=300:");
    job().curX = 35.0f;
    job().curY = 12.0f;
    EXPECT_EQ(beam_rapid(35000, 12000), 0);
    EXPECT_EQ(joined(blocks()), "");

    beam().omitUnchanged = true;
    EXPECT_EQ(beam_rapid(35000, 80000), 1);
    EXPECT_EQ(joined(blocks()), "G00Y80.");

    // After a shape both words go out.
    clearText();
    job().curY = 12.0f;
    beam().lastCutting = 303;
    EXPECT_EQ(beam_rapid(35000, 80000), 1);
    EXPECT_EQ(joined(blocks()), "G00X35.Y80.");

    // During a shape the point is only stored.
    clearText();
    setLine("pattern=305:");
    EXPECT_EQ(beam_rapid(50000, 60000), 1);
    EXPECT_EQ(joined(blocks()), "");
    EXPECT_FLOAT_EQ(job().curX, 50.0f);
    EXPECT_FLOAT_EQ(job().curY, 60.0f);
}

TEST_F(BeamTest, ClampDetourTestsEveryClampAlsoWhenTheFirstIsNone) {
    setLine("pattern=300:");
    job().clamps[0] = 0;
    job().clamps[1] = 500000;
    job().machine.dead_zone_x = 50000;
    job().machine.dead_zone_y = 30000;
    job().curX = 100.0f;
    job().curY = 10.0f;
    EXPECT_EQ(beam_rapid(900000, 10000), 1);
    EXPECT_EQ(joined(blocks()), "G00X100.Y30.|G00X900.Y30.|G00X900.Y10.");

    // Off on a shuttle-clamp machine of the QY list: straight through.
    clearText();
    beam().clampAvoidance = false;
    job().curX = 100.0f;
    job().curY = 10.0f;
    EXPECT_EQ(beam_rapid(900000, 10000), 1);
    EXPECT_EQ(joined(blocks()), "G00X900.Y10.");
}

TEST_F(BeamTest, MCodeStepsOfTheFlagWord) {
    setLine("pattern=301:");
    // Bits 27 and 29 with the M80 state clear: "M80" then "M81".
    beam_mcodes_before(bit(27) | bit(29));
    EXPECT_EQ(joined(blocks()), "M80|M81");
    EXPECT_FALSE(beam().m80);

    // Bit 26 after one statement, bit 28 after the next.
    clearText();
    beam_mcodes_after(bit(26));
    put_code_block("G01X1.");
    beam_mcodes_after(bit(28));
    EXPECT_EQ(joined(blocks()), "M80|G01X1.|M81");

    // Bit 30 after a statement and bit 31 before the next: one "M00".
    clearText();
    beam_mcodes_after(bit(30));
    put_code_block("G01X2.");
    beam_mcodes_before(bit(31));
    put_code_block("G01X3.");
    // Bit 31 before two statements: "M00" before each.
    beam_mcodes_before(bit(31));
    put_code_block("G01X4.");
    beam_mcodes_before(bit(31));
    EXPECT_EQ(joined(blocks()), "M00|G01X2.|G01X3.|M00|G01X4.|M00");
}

TEST_F(BeamTest, EWordStepWithItsFallback) {
    setLine("pattern=301:");
    job().laser.tb2DefaultCondition = 4;
    job().laser.condition = 12;
    beam_e_word();
    beam_e_word();
    EXPECT_EQ(joined(blocks()), "E5");

    clearText();
    job().laser.tb2DefaultCondition = 2;
    job().laser.condition = 0;
    beam_e_word();
    EXPECT_EQ(joined(blocks()), "E3");

    // A default that leaves the condition at 0 or below gives E2.
    clearText();
    job().laser.tb2DefaultCondition = -1;
    job().laser.condition = 0;
    beam_e_word();
    EXPECT_EQ(joined(blocks()), "E2");

    clearText();
    job().conditionSwitch = 1;
    job().laser.condition = 7;
    beam_e_word();
    EXPECT_EQ(joined(blocks()), "");
}

TEST_F(BeamTest, ShapesAreTheStatementsThatCarryTheirPoint) {
    for (int p : {303, 304, 305, 306, 307, 308, 309, 335, 339})
        EXPECT_TRUE(beam_is_shape(p)) << p;
    for (int p : {300, 301, 302, 310, 334, 336, 338})
        EXPECT_FALSE(beam_is_shape(p)) << p;
}

} // namespace
