// TurretGen's word, block and M-code layer, in the process: the number formats of each family and
// unit, the block writer's drop rule, its plasma post-only rule and its counting between "U" and
// "V" blocks, and the M-codes that differ from the combination machine's.
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/turretgen/layer.h"
#include "ncgen/turretgen/turretrun.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cstdio>

namespace {

using gentest::joined;

class TurretLayer : public gentest::GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        job().variant = &turretGenVariant();
    }
};

std::string item(int code, std::int64_t value) {
    return " " + std::to_string(code) + "=" + std::to_string(static_cast<std::int32_t>(value));
}

constexpr std::int64_t b(int n) {
    return std::int64_t{1} << n;
}

TEST_F(TurretLayer, WordFormatsByFamilyAndUnit) {
    struct Case {
        const char* what;
        double value;
        int kind;
        bool metric;
        int family;
        const char* expected;
    };
    // Values come from single-precision job state, as the generator rounds them.
    const Case cases[] = {
        {"metric length to hundredths", 12.345f, kWordLength, true, 6, "12.35"},
        {"metric 12.3", 12.3f, kWordLength, true, 6, "12.3"},
        {"metric 0.25 loses its zero", 0.25f, kWordLength, true, 6, ".25"},
        {"metric -0.25", -0.25f, kWordLength, true, 6, "-.25"},
        {"zero", 0.0, kWordLength, true, 6, "0"},
        {"whole number keeps its point", 12.0, kWordLength, true, 6, "12."},
        {"inch length to thousandths", 1.2345f, kWordLength, false, 6, "1.235"},
        {"family 200 inch in thousandths", 1.2345f, kWordLength, false, 200, "1235"},
        {"family 200 metric in hundredths", 1.2345f, kWordLength, true, 200, "123"},
        {"family 3000 metric in hundredths", 7.25f, kWordLength, true, 3000, "725"},
        {"angle folded", 725.5f, kWordAngle, true, 6, "5.5"},
        {"negative angle folded", -400.0f, kWordAngle, false, 6, "-40."},
        {"angle in inch stays hundredths", 1.2345f, kWordAngle, false, 6, "1.23"},
        {"kind 2", 0.5f, kWordHundred, false, 6, ".5"},
        {"kind 4 is raw here", 12500.0, kWordSource, false, 6, "12500"},
        {"kind 6 is raw here", 1250.0, kWordMilli3, true, 6, "1250"},
        {"raw", 690.0, kWordRaw, true, 6, "690"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job().metric = c.metric;
        job().family = c.family;
        EXPECT_EQ(turret_word_text(c.value, c.kind), c.expected);
    }
    job().metric = true;
    job().family = 6;
    put_word_c("X", 0, 0, 10.0, 0, kWordLength);
    put_word_c("T", 12, 0, 0.0, 1, kWordRaw);
    EXPECT_EQ(job().block, "X10.T12");
}

TEST_F(TurretLayer, RepeatedMBlocksAndThePlasmaPostOnlyRule) {
    struct Case {
        const char* what;
        bool unloaderMode2;
        bool postOnly;
        bool plasma;
        const char* expected;
    };
    const Case cases[] = {
        {"repeated M12 dropped", false, false, false, "M12|G00X1.|%|M12"},
        {"kept with unloader mode 2", true, false, false, "M12|M12|G00X1.|%|M12|M12"},
        {"post-only outside plasma mode writes all", false, true, false, "M12|G00X1.|%|M12"},
        {"post-only in plasma mode writes only %", false, true, true, "%"},
        {"plasma mode without post-only writes all", false, false, true, "M12|G00X1.|%|M12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearText();
        job().lastBlock.clear();
        job().unloaderMode2 = c.unloaderMode2;
        job().plasmaPostOnly = c.postOnly;
        job().plasmaMode = c.plasma;
        job().metric = true;
        for (const char* code : {"M12", "M12"})
            put_code_block(code);
        put_text("G00");
        put_word_c("X", 0, 0, 1.0, 0, kWordLength);
        put_block_c();
        put_code_block("%");
        put_code_block("M12");
        put_code_block("M12");
        put_code_block("M"); // a block shorter than 2 characters is never written
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// In the working file, counting runs from a "U" block to a "V" block; "U", "V" and skipped
// blocks count as empty (2 in family 6), comments are cut off, family 200 counts capitals.
TEST_F(TurretLayer, WorkingFileCountingBetweenUAndV) {
    struct Case {
        const char* what;
        int family;
        long size;
        long blocks;
    };
    const Case cases[] = {
        {"family 6", 6, 2 + 8 + 5 + 2, 4},
        {"family 200", 200, 0 + 2 + 1 + 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* buffer = nullptr;
        std::size_t size = 0;
        FILE* mwk = open_memstream(&buffer, &size);
        job().mwk = mwk;
        job().macroWriting = true;
        job().counting = false;
        job().family = c.family;
        job().sizeCount = 0;
        job().blockCount = 0;
        job().lastBlock.clear();
        put_code_block("G98");     // before the "U": not counted
        put_code_block("U12");     // empty: 2, or no capitals
        put_code_block("X1.Y2.");  // 6 + 2, or 2 capitals
        put_code_block("G01 (X)"); // cut at the blank: 3 + 2, or 1 capital
        job().skip = true;
        put_code_block("M12"); // "/M12": counts as empty
        job().skip = false;
        EXPECT_TRUE(job().lastBlock.empty());
        put_code_block("V12"); // ends the counting, not counted
        put_code_block("G00"); // after the "V": not counted
        std::fclose(mwk);
        const std::string text(buffer, size);
        std::free(buffer);
        job().mwk = nullptr;
        job().macroWriting = false;
        EXPECT_EQ(text, "G98\nU12\nX1.Y2.\nG01 (X)\n/M12\nV12\nG00\n");
        EXPECT_EQ(job().blockCount, c.blocks);
        EXPECT_EQ(job().sizeCount, c.size);
        EXPECT_EQ(job().lastBlock, "G00");
        EXPECT_TRUE(blocks().empty()); // nothing went to the NC text
    }
}

TEST_F(TurretLayer, MCodesThatDifferFromTheCombinationMachine) {
    struct Case {
        const char* what;
        bool kalder;
        bool lorka;
        int mcodeFamily;
        char autoIndexFlag;             // the tool record's byte 54
        std::vector<std::string> lines; // "b:" before, "a:" after
        const char* expected;
    };
    const std::string p = "pattern=2: 37=1";
    const Case cases[] = {
        {"bit 30 writes M83 on family 0",
         false,
         false,
         0,
         'N',
         {"b:" + p + item(101, b(30)), "b:" + p + item(101, b(31))},
         "M83|M82"},
        {"bit 30 writes M83 on family 2",
         false,
         false,
         2,
         'N',
         {"b:" + p + item(101, b(30))},
         "M83"},
        {"Kalder: auto-index on from the tool record without item 211",
         true,
         false,
         0,
         'Y',
         {"b:" + p},
         "M690"},
        {"auto-index by family 1", false, false, 1, 'Y', {"b:" + p}, "M80"},
        {"auto-index by family 2", false, false, 2, 'Y', {"b:" + p}, "M84"},
        {"auto-index by family 0", false, false, 0, 'Y', {"b:" + p}, "M82"},
        {"Kalder: S8 on bit 11 between S6 and S7",
         true,
         false,
         0,
         'N',
         {"b:" + p + item(211, b(10) | b(11) | b(12)), "b:" + p + item(211, 0)},
         "M694|M696|M120|M695|M697|M121"},
        {"LORKA step once per change, M681-M686",
         false,
         true,
         0,
         'N',
         {"b:" + p + item(211, 6 << 16), "b:" + p + item(211, 6 << 16),
          "b:" + p + item(211, 2 << 16), "b:" + p + item(211, 7 << 16)},
         "M686|M682"},
        {"Kalder keeps S4 on after bit 10",
         true,
         false,
         0,
         'N',
         {"b:" + p + item(101, b(8)), "a:" + p + item(101, b(10))},
         "M12"},
        {"another machine ends S4 after bit 10",
         false,
         false,
         0,
         'N',
         {"b:" + p + item(101, b(8)), "a:" + p + item(101, b(10))},
         "M12|M13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(turretGenVariant());
        clearText();
        job().kalder = c.kalder;
        job().lorka = c.lorka;
        job().mcodeFamily = c.mcodeFamily;
        job().toolCount = 1;
        job().tools[0] = fixtures::tool(1, 'B', "RO", 5.0);
        job().tools[0].tool_flag = c.autoIndexFlag;
        for (const std::string& line : c.lines) {
            if (line[0] == 'b')
                mcodesBefore(line.substr(2));
            else
                mcodesAfter(line.substr(2));
        }
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

} // namespace

namespace {

// The one table of 44 patterns: the patterns without a row write nothing; pattern 5 with a
// position is the converter's G16, without one "G34" between the M-codes, then the feed of item
// 102.
TEST_F(TurretLayer, PatternTable) {
    struct Case {
        const char* line;
        const char* expected;
        int lastKind = 0; // 0: not asked
    };
    const Case cases[] = {
        {"pattern=12:", ""},
        {"pattern=14:", ""},
        {"pattern=17:", ""},
        {"pattern=20:", ""},
        {"pattern=32:", ""},
        {"pattern=204:", ""},
        {"pattern=301:", ""},
        {"pattern=1:", ""},
        {"pattern=5: 101=1073741825 102=3", "M08|M83|G34|F3", 90},
        {"pattern=5:", "G34", 90},
        {"pattern=5: 1=100000 2=50000 3=20000 31=30", "G16X100.Y50.I20.M30", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gen_reset(turretGenVariant());
        clearText();
        setLine(c.line);
        pat_dispatch();
        EXPECT_EQ(joined(blocks()), c.expected);
        if (c.lastKind != 0) {
            EXPECT_EQ(job().lastKind, c.lastKind);
        }
    }
}

} // namespace

namespace {

// The retract before a tool change next to a clamp (clamps at 200 and 800, width 100, depth 10,
// metric): strict comparisons, X above the safe range by the modulo rule (the high end itself when
// it is below 1), the M13/M12 pair only on Kalder machines.
TEST_F(TurretLayer, RetractBeforeAToolChange) {
    struct Case {
        const char* what;
        float x, y;
        double xHigh;
        bool m12, kalder;
        int result;
        const char* expected;
    };
    const Case cases[] = {
        {"inside", 300, 50, 1000.0, false, false, 1, "G70Y130.|T230"},
        {"on the margin is outside here", 1400, 50, 1000.0, false, false, 0, ""},
        {"on the Y limit is outside here", 300, 130, 1000.0, false, false, 0, ""},
        {"above the safe range: xp less (xp mod high end)", 950, 50, 300.0, false, false, 1,
         "G70X900.Y130.|T230"},
        {"a high end below 1 is taken itself", 950, 50, 0.5, false, false, 1, "G70X.5Y130.|T230"},
        {"M12 on, not a Kalder machine: no M13/M12", 300, 50, 1000.0, true, false, 1,
         "G70Y130.|T230"},
        {"M12 on, Kalder machine", 300, 50, 1000.0, true, true, 1, "M13|G70Y130.|T230|M12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(turretGenVariant());
        clearText();
        GenJob& j = job();
        j.metric = true;
        j.clamps[0] = 200000;
        j.clamps[1] = 800000;
        j.machine.clamp_size1 = 100000;
        j.machine.clamp_size2 = 10000;
        int i = 0;
        for (int station : {105, 120, 230})
            j.tools[i++] = fixtures::tool(station, 'B', "RO", 5.0);
        j.curX = c.x;
        j.curY = c.y;
        j.curStation = 120;
        j.s4 = c.m12;
        j.kalder = c.kalder;
        EXPECT_EQ(clamp_retract_check(c.x, c.y, 0.0, c.xHigh, true, 230, false, 0, true), c.result);
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// Tool words and "G70": no station takes the current one (its angle word still goes out); no
// comment for an unknown station; on family 200 only a last kind 70 lets a word out.
TEST_F(TurretLayer, ToolWordsAndG70) {
    GenJob& j = job();
    j.metric = true;
    j.tools[0] = fixtures::tool(305, 'B', "SQ", 10.0);
    j.tools[0].auto_index = 'A';
    j.curStation = 305;
    put_tool_words(false, 0, true, 45000);
    put_block_c();
    put_tool_words(true, 999, false, 0);
    put_block_c();
    EXPECT_EQ(joined(blocks()), "C45.|T999");

    struct Case {
        int family;
        int lastKind;
        const char* expected;
    };
    const Case cases[] = {
        {6, 90, "G70Y20."},    {6, 70, "G70Y20."},          {200, 90, "G70X1000Y2000"},
        {200, 70, "G70Y2000"}, {3000, 90, "G70X1000Y2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " after kind " + std::to_string(c.lastKind));
        clearText();
        j.family = c.family;
        j.lastKind = c.lastKind;
        j.curX = 10.0f;
        j.curY = 5.0f;
        put_g70(10.0, 20.0);
        put_block_c();
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

} // namespace
