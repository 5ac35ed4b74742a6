// The M-code state machine: each state written only when it changes, the code families of the
// auto-index and S3 states, the Kalder machine's index step and tool M codes, the codes after a
// statement with their dwell, the feed blocks and the Kalder start block.
#include "ncgen/core/mcodes.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

namespace {

using gentest::GenTest;
using gentest::joined;

// Bits of item 101.
constexpr std::int64_t b(int n) {
    // The shift is done in 64 bits, so b(31) is the positive value 2147483648 and does not run
    // into the sign bit of an int.
    return std::int64_t{1} << n;
}

// The value is narrowed to 32 bits with sign, so b(31) is written as -2147483648 and a test can
// set the top bit of an item. The leading space lets the result be appended straight to a
// statement.
std::string item(int code, std::int64_t value) {
    return " " + std::to_string(code) + "=" + std::to_string(static_cast<std::int32_t>(value));
}

class MCodesTest : public GenTest {
  protected:
    // Fills one slot of the job's tool table. Statements pick the tool by its number in item 37,
    // not by the slot index, so slot 0 with number 5 answers to "37=5".
    void station(int index, int number, const char* digits, char autoIndexWanted = 'N',
                 const char* shape = "RO") {
        _tools& t = job().tools[index];
        t = fixtures::tool(number, 'B', shape, 5.0);
        // This has to follow the assignment above, which replaces the whole record. Exactly three
        // characters are copied and no terminator is added, so digits must point to at least
        // three.
        std::memcpy(t.numeric, digits, 3);
        t.tool_flag = autoIndexWanted;
    }
};

// One row is a run of statements against a single generator state. The expected text is the blocks
// joined by "|".
struct SequenceMcodes {
    const char* what;
    int mcodeFamily;
    std::vector<std::string> lines; // "b:<form>" before, "a:<form>" after
    const char* expected;
};

// For S2, bit 26 switches on and bit 28 off before a statement, while bits 25 and 27 do so after
// it. Both bits of a pair make a pulse that returns to the starting state: M80|M81 from off,
// M81|M80 from on. Item 75 is the dwell in thousandths, so 1500 gives G04X1.5. S1 and the M12 of
// bit 8 instead go off at the next statement before which their bit is missing.
TEST_F(MCodesTest, StatesAreWrittenOnlyWhenTheyChange) {
    const std::string p = "pattern=2:";
    const SequenceMcodes sequences[] = {
        {"S2 on by bit 26, twice",
         0,
         {"b:" + p + item(101, b(26)), "b:" + p + item(101, b(26))},
         "M80"},
        {"S2 pulse before, twice: S2 stays off",
         0,
         {"b:" + p + item(101, b(26) | b(28)), "b:" + p + item(101, b(26) | b(28))},
         "M80|M81|M80|M81"},
        {"S2 pulse with S2 on",
         0,
         {"b:" + p + item(101, b(26)), "b:" + p + item(101, b(26) | b(28))},
         "M80|M81|M80"},
        {"S2 off by bit 28",
         0,
         {"b:" + p + item(101, b(26)), "b:" + p + item(101, b(28))},
         "M80|M81"},
        {"S1 on and off",
         0,
         {"b:" + p + item(101, 1), "b:" + p + item(101, 1), "b:" + p},
         "M08|M09"},
        {"stops before", 0, {"b:" + p + item(101, b(17) | b(19))}, "M00|M01"},
        {"S3 family 2", 2, {"b:" + p + item(101, b(30)), "b:" + p + item(101, b(31))}, "M83|M82"},
        {"S3 family 1", 1, {"b:" + p + item(101, b(31)), "b:" + p + item(101, b(31))}, "M82"},
        {"S3 family 0", 0, {"b:" + p + item(101, b(30)), "b:" + p + item(101, b(31))}, "M85|M84"},
        {"M12 by bit 8 and kept",
         0,
         {"b:" + p + item(101, b(8)), "b:" + p + item(101, b(8)), "b:" + p},
         "M12|M13"},
        {"M12 by bit 9 for one statement, off by bit 10 after",
         0,
         {"b:" + p + item(101, b(9)), "a:" + p + item(101, b(10))},
         "M12|M13"},
        {"S2 on after with dwell",
         0,
         {"a:" + p + item(101, b(25)) + item(75, 1500)},
         "M80|G04X1.5"},
        {"S2 on after with M692", 0, {"a:" + p + item(101, b(25) | b(29))}, "M692|M80"},
        {"pulse after with S2 off",
         0,
         {"a:" + p + item(101, b(25) | b(27)) + item(75, 250)},
         "M80|G04X.25|M81"},
        {"pulse after ending with M180",
         0,
         {"a:" + p + item(101, b(25) | b(27) | b(7) | b(29)) + item(75, 250)},
         "M692|G04X.25|M180"},
        {"pulse after with S2 on",
         0,
         {"b:" + p + item(101, b(26)), "a:" + p + item(101, b(25) | b(27))},
         "M80|M81|M80"},
        {"S2 off after, no dwell without item 75",
         0,
         {"b:" + p + item(101, b(26)), "a:" + p + item(101, b(27))},
         "M80|M81"},
        {"stops after", 0, {"a:" + p + item(101, b(16) | b(18))}, "M00|M01"},
    };
    for (const SequenceMcodes& s : sequences) {
        SCOPED_TRACE(s.what);
        // The M-code states outlive a call, so without a reset a row would inherit the states of
        // the row above and leave out codes it expects. The family is set afterwards so that the
        // reset cannot overwrite it.
        gen_reset(comboGenVariant());
        clearText();
        job().mcodeFamily = s.mcodeFamily;
        for (const std::string& line : s.lines) {
            // Any tag other than 'b' runs the codes after the statement. substr(2) removes the tag
            // and colon and throws if a line is shorter than two characters.
            if (line[0] == 'b')
                mcodesBefore(line.substr(2));
            else
                mcodesAfter(line.substr(2));
        }
        EXPECT_EQ(joined(blocks()), s.expected);
    }
}

// The same M code means different things by family: M84 and M85 switch auto-index in family 2 but
// belong to S3 in family 0. The Kalder row also has family 0, yet writes M690 and M691, so the
// machine flag takes precedence over the family.
TEST_F(MCodesTest, AutoIndexStateFollowsTheToolRecord) {
    struct Case {
        const char* what;
        bool kalder;
        int family;
        const char* expected;
    };
    const Case cases[] = {
        {"Kalder machine without item 211", true, 0, "M690|M691"},
        {"family 1", false, 1, "M80|M81"},
        {"family 2", false, 2, "M84|M85"},
        {"family 0", false, 0, "M82|M83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().kalder = c.kalder;
        job().mcodeFamily = c.family;
        // Tool 5 wants auto-index and tool 6 does not, so the three statements must give on,
        // nothing, off. The digits "000" keep a tool M code out of the Kalder row.
        station(0, 5, "000", 'Y');
        station(1, 6, "000", 'N');
        mcodesBefore("pattern=2: 37=5");
        mcodesBefore("pattern=2: 37=5");
        mcodesBefore("pattern=2: 37=6");
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// The index step sits above bit 16 of item 211: 3 << 16 gives M683, and the repeat adds nothing.
// Bits 9, 10 and 12 switch on M692, M694 and M120, and an item of 0 writes the matching off codes
// in the same order.
TEST_F(MCodesTest, KalderMachineFollowsItem211) {
    struct Case {
        const char* what;
        int argB;
        std::vector<std::string> lines;
        const char* expected;
    };
    const std::string p = "pattern=2: 37=5";
    const Case cases[] = {
        {"index step 3 once", 0, {p + item(211, 3 << 16), p + item(211, 3 << 16)}, "M683"},
        {"index step 7 is no step", 0, {p + item(211, 7 << 16)}, ""},
        {"auto-index by bit 8", 0, {p + item(211, b(8)), p + item(211, 0)}, "M690|M691"},
        {"auto-index by the tool record with argument 6",
         1,
         {p + item(211, 0), p + item(211, b(8))},
         "M690"},
        {"S5, S6, S7",
         0,
         {p + item(211, b(9) | b(10) | b(12)), p + item(211, 0)},
         "M692|M694|M120|M693|M695|M121"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().kalder = true;
        job().argA = 1; // keeps item 211's tool M code out of these cases
        job().argB = c.argB;
        // The record asks for auto-index throughout. With argB at 0, item 211 overrides it, so a
        // clear bit 8 writes no M690 or switches it off. With argB at 1 the record decides and bit
        // 8 makes no difference.
        station(0, 5, "000", 'Y');
        for (const std::string& line : c.lines)
            mcodesBefore(line);
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// A code from item 211 is 500 plus bits 24-31 plus 100 times bits 0-2: (12 << 24) | 1 gives 500 +
// 12 + 100 = M612. Item 212 with 3 << 24 gives M503. M13 is written only when a code was active,
// which is why digits 650 alone leave no block at all. With the sign bit set, the number in item
// 211 is passed over and the tool's digits 512 are used.
TEST_F(MCodesTest, ToolMCodes) {
    struct Case {
        const char* what;
        bool kalder;
        bool fvoxa;
        int argA;
        std::vector<std::string> lines;
        const char* expected;
    };
    const Case cases[] = {
        {"Kalder tool digits 512, then the same tool, then digits 000",
         true,
         false,
         0,
         {"pattern=2: 37=5", "pattern=2: 37=5", "pattern=2: 37=7"},
         "M512|M13"},
        {"Kalder digits 650 are not written", true, false, 0, {"pattern=2: 37=6"}, ""},
        {"Kalder digits 696 are", true, false, 0, {"pattern=2: 37=8"}, "M696"},
        {"item 211: bits 24-31 plus 100 x bits 0-2",
         false,
         false,
         0,
         {"pattern=2:" + item(211, (12 << 24) | 1), "pattern=2:" + item(211, (12 << 24) | 1)},
         "M612"},
        {"item 211 code 0 after a code",
         false,
         false,
         0,
         {"pattern=2:" + item(211, 12 << 24), "pattern=2:" + item(211, 0)},
         "M512|M13"},
        {"F-VOXA: M13 between codes and the code of item 212",
         false,
         true,
         0,
         {"pattern=2:" + item(211, 12 << 24),
          "pattern=2:" + item(211, 14 << 24) + item(212, 3 << 24)},
         "M512|M13|M514|M503"},
        {"argument 5 ignores item 211", false, false, 1, {"pattern=2:" + item(211, 12 << 24)}, ""},
        {"sign bit: from the tool record (Kalder)",
         true,
         false,
         0,
         {"pattern=2: 37=5" + item(211, static_cast<std::int64_t>(0x80000000u))},
         "M512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().kalder = c.kalder;
        job().fvoxa = c.fvoxa;
        job().argA = c.argA;
        // The four tools differ in their number and digits, so item 37 alone chooses which digits
        // a Kalder row tests.
        station(0, 5, "512");
        station(1, 6, "650");
        station(2, 7, "000");
        station(3, 8, "696");
        for (const std::string& line : c.lines)
            mcodesBefore(line);
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// A Kalder special tool whose listed name begins with "KAL": its code and "M13" on every single
// hit; other patterns than 3 take no code from it.
TEST_F(MCodesTest, KalderSpecialToolOfASingleHit) {
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    // The list must exist before the first statement looks up the tool. In its entry the part
    // before "*" is the name stored in the tool record, and the part after it is the listed name
    // that begins with "KAL".
    inst.writeFile(inst.folder("FMS_TEMP") + "SpToolNameList.txt",
                   fixtures::countedList({"?001*KALSLOT10"}));
    gen_reset(comboGenVariant());
    clearText();
    job().kalder = true;
    station(0, 5, "530", 'N', "SP");
    ASSERT_TRUE(nsfield::setText(job().tools[0].sp_name, "?001"));
    // The second identical statement writes M530 and M13 again, unlike an ordinary tool code,
    // which is written once while it stays the same. Pattern 16 then adds no block.
    mcodesBefore("pattern=2: 37=5");
    mcodesBefore("pattern=2: 37=5");
    mcodesBefore("pattern=16: 37=5");
    EXPECT_EQ(joined(blocks()), "M530|M13|M530|M13");
    EXPECT_TRUE(sink.records().empty());
}

// put_feed_hi takes the feed from the upper 16 bits: 196608 is 3 x 65536, so F3. The value 5 has
// nothing there, and a feed of 0 becomes 1. Both functions share the last feed written, so
// put_feed(0) after F1 stays silent and six calls leave three blocks.
TEST_F(MCodesTest, FeedBlocks) {
    put_feed_hi(196608);
    put_feed_hi(196608);
    put_feed_hi(5); // feed 1
    put_feed_hi(5);
    put_feed(0); // 1 as well
    put_feed(4);
    EXPECT_EQ(joined(blocks()), "F3|F1|F4");
}

// A given thickness is in thousandths (3200 gives A3.2) and replaces the job's value, as a given
// code replaces the one taken from the material: "AL" alone would give B2, but the last row
// expects B5. The material is matched without regard to case. A job thickness of 0 falls back to
// 6.3, or to .248 in an inch job.
TEST_F(MCodesTest, KalderStartBlock) {
    struct Case {
        const char* what;
        bool metric;
        float thickness;
        const char* material;
        bool thicknessGiven;
        int thicknessMilli;
        bool codeGiven;
        int code;
        const char* expected;
    };
    const Case cases[] = {
        {"aluminium, job thickness", true, 2.0f, "al5052", false, 0, false, 0, "G06A2.B2|M13"},
        {"stainless", true, 1.5f, "SUS304", false, 0, false, 0, "G06A1.5B1|M13"},
        {"mild steel", false, 0.06f, "SPCC", false, 0, false, 0, "G06A.06B0|M13"},
        {"no thickness, metric default", true, 0.0f, "SPCC", false, 0, false, 0, "G06A6.3B0|M13"},
        {"no thickness, inch default", false, 0.0f, "SPCC", false, 0, false, 0, "G06A.248B0|M13"},
        {"given values", true, 2.0f, "AL", true, 3200, true, 5, "G06A3.2B5|M13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        job().metric = c.metric;
        job().thickness = c.thickness;
        job().material = c.material;
        put_kalder_start(c.thicknessGiven, c.thicknessMilli, c.codeGiven, c.code);
        EXPECT_EQ(joined(blocks()), c.expected);
        // The start block leaves kind 6 behind whichever source its values came from.
        EXPECT_EQ(job().lastKind, 6);
    }
}

} // namespace
