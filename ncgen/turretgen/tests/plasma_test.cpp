// Plasma cutting, in the process: the contour statements with their compensation words, the arc's
// R or I/J by the chord, the torch and its M-codes, the head switch with the thickness M-code, the
// M-code statement's plasma states, post-only output, and the punching statements in plasma mode.
#include "ncgen/core/tests/genfixture.h"
#include "ncgen/turretgen/turretrun.h"

#include <string>
#include <vector>

namespace {

using gentest::joined;

// The shift is made in 64 bits because bit 31 is used below: 1 << 31 would not fit a positive
// 32-bit int.
constexpr std::int64_t bPlasma(int n) {
    return std::int64_t{1} << n;
}

// Builds field 201 with a leading blank, so it can be appended to any statement line. The field is
// written as a signed 32-bit number: bits 8 and 10 give " 201=1280", bit 31 alone gives "
// 201=-2147483648".
std::string flags(std::int64_t value) {
    return " 201=" + std::to_string(static_cast<std::int32_t>(value));
}

// Drives the generator one statement at a time through pat_dispatch, without a source file or a
// whole conversion run. What a statement leaves behind (position, compensation, torch, plasma
// mode) stays in the job for the next one, so the order of a case's lines matters.
class Plasma : public gentest::GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        // The reset comes before the job fields are set; the tests that reset again for each case
        // keep the same order.
        gen_reset(turretGenVariant());
        job().metric = true;
        job().family = 6;
    }
    // Dispatches each line in turn; returns the blocks written.
    std::string run(const std::vector<std::string>& lines) {
        // Empties the NC text but not the job state, so a second run without gen_reset would start
        // with the modal values of the first.
        clearText();
        for (const std::string& line : lines) {
            setLine(line);
            pat_dispatch();
        }
        // The blocks come back as one string with "|" between them, the form of the expected
        // texts.
        return joined(blocks());
    }
};

// Sides and letters are characters: 'C' 67, 'L' 76, 'R' 82, 'A' 65.
TEST_F(Plasma, ContourStatements) {
    struct Case {
        const char* what;
        bool metric;
        std::vector<std::string> lines;
        const char* expected;
    };
    const Case cases[] = {
        {"rapid, then a line with side R and offset 2",
         true,
         {"pattern=48: 62=1", "pattern=43: 45=25000 46=40000",
          "pattern=44: 45=60000 46=40000 52=2 53=82"},
         "M78|G00X25.Y40.|G01X60.D2G42"},
        {"an unchanged axis is left out; the switch back",
         true,
         {"pattern=48: 62=1", "pattern=43: 45=10000 46=20000",
          "pattern=44: 45=10000 46=50000 52=1 53=76", "pattern=48: 62=0"},
         "M78|G00X10.Y20.|G01Y50.D1G41|M79"},
        {"the same side and offset write no words again; a new side repeats the offset",
         true,
         {"pattern=48: 62=1", "pattern=44: 45=1000 46=0 52=1 53=76",
          "pattern=44: 45=2000 46=0 53=76", "pattern=44: 45=3000 46=0 53=67"},
         "M78|G01X1.D1G41|G01X2.|G01X3.D1G40"},
        {"S and F blocks only when they change",
         true,
         {"pattern=48: 62=1", "pattern=43: 45=1000 61=12345 59=2500",
          "pattern=43: 45=2000 61=12349 59=2500", "pattern=43: 45=3000 61=12350"},
         "M78|S1234|F2.5|G00X1.|G00X2.|S1235|G00X3."},
        {"line by length and angle from the current point",
         true,
         {"pattern=48: 62=1", "pattern=43: 45=10000 46=10000", "pattern=45: 47=20000 60=90000"},
         "M78|G00X10.Y10.|G01Y30."},
        {"metric arc, chord 5.079: I and J",
         true,
         {"pattern=48: 62=1", "pattern=47: 45=5079 46=0 48=2540 49=1000 50=2700 54=67"},
         "M78|G02X5.08Y0I2.54J1."},
        {"metric arc, chord 5.08: R",
         true,
         {"pattern=48: 62=1", "pattern=47: 45=5080 46=0 48=2540 49=1000 50=2730 54=65"},
         "M78|G03X5.08Y0R2.73"},
        {"inch arc, chord 0.25, large-arc flag 1: negative R",
         false,
         {"pattern=48: 62=1", "pattern=47: 45=250 46=0 48=125 49=100 50=160 54=67 64=1"},
         "M78|G02X.25Y0R-.16"},
        {"inch arc, flag 2: no R",
         false,
         {"pattern=48: 62=1", "pattern=47: 45=250 46=0 48=125 49=100 50=160 54=67 64=2"},
         "M78|G02X.25Y0"},
        {"inch arc, chord 0.15: I and J",
         false,
         {"pattern=48: 62=1", "pattern=47: 45=150 46=0 48=75 49=-20 50=77 54=65"},
         "M78|G03X.15Y0I.075J-.02"},
        {"arc with another direction letter: no G word",
         true,
         {"pattern=48: 62=1", "pattern=47: 45=10000 46=0 50=5000 54=88"},
         "M78|X10.Y0R5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh state: a side, offset, S or F kept from the case before would
        // suppress words that the expected text contains.
        gen_reset(turretGenVariant());
        job().metric = c.metric;
        EXPECT_EQ(run(c.lines), c.expected);
    }
}

TEST_F(Plasma, TorchAndItsMCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* expected;
    };
    // The flags of a cutting statement. They give M70 only once a rapid move has been made in
    // plasma mode, and the M70 goes before the cutting move, not before the rapid that carries the
    // same flags.
    const std::string on = flags(bPlasma(8) | bPlasma(10));
    // Bits 17 and 19 put M00 and M01 before the move, bits 16 and 18 after it. Bit 30 gives M83
    // and bit 31 M82; a repeated bit 30 writes nothing. At the program end M71 appears only if the
    // torch is still on: after an M71 statement no second one is written. An M79 statement writes
    // G40 first, whereas the head switch with 62=0 writes M79 alone. In the last case the same
    // dwell statement runs in plasma mode and after M79, and M08 comes before its G04 only the
    // second time.
    const Case cases[] = {
        {"no torch before the first rapid move",
         {"pattern=48: 62=1", "pattern=44: 45=1000" + on, "pattern=43: 45=2000" + on,
          "pattern=44: 45=3000" + on},
         "M78|G01X1.|G00X2.|M70|G01X3."},
        {"leaving compensation: M71 and G00G40 before the move",
         {"pattern=48: 62=1", "pattern=43: 45=1000" + on, "pattern=44: 45=2000 52=1 53=76" + on,
          "pattern=43: 45=3000" + flags(0)},
         "M78|G00X1.|M70|G01X2.D1G41|M71|G00G40|G00X3."},
        {"torch off after the statement (bit 11), stops and M88/M89",
         {"pattern=48: 62=1", "pattern=43: 45=1000" + on,
          "pattern=44: 45=2000" + flags(bPlasma(8) | bPlasma(10) | bPlasma(11) | bPlasma(25) |
                                        bPlasma(27) | bPlasma(16) | bPlasma(18))},
         "M78|G00X1.|M70|G01X2.|M71|M88|M89|M00|M01"},
        {"stops before, M83 then M82 once each",
         {"pattern=48: 62=1",
          "pattern=43: 45=1000" + flags(bPlasma(17) | bPlasma(19) | bPlasma(30)),
          "pattern=43: 45=2000" + flags(bPlasma(30)), "pattern=43: 45=3000" + flags(bPlasma(31))},
         "M78|M00|M01|M83|G00X1.|G00X2.|M82|G00X3."},
        {"the program end switches the torch off",
         {"pattern=48: 62=1", "pattern=43: 45=1000" + on, "pattern=44: 45=2000" + on,
          "pattern=28:"},
         "M78|G00X1.|M70|G01X2.|M71|G50|%"},
        {"M-code statements: M70/M71 set the torch; M79 ends plasma mode with G40",
         {"pattern=9: 31=78", "pattern=9: 31=70", "pattern=28:", "pattern=48: 62=1",
          "pattern=9: 31=79"},
         "M78|M70|M71|G50|%|M78|G40|M79"},
        {"punching statements in plasma mode: the plasma M-codes, a G00 for the repositioning",
         {"pattern=48: 62=1", "pattern=43: 45=1000 46=1000",
          "pattern=8: 1=5000 2=1000 26=100000 101=1 103=196608" + flags(bPlasma(17)),
          "pattern=34: 27=500 101=1 103=196608", "pattern=48: 62=0",
          "pattern=34: 27=500 101=1 103=196608"},
         "M78|G00X1.Y1.|M00|G00X5.|G25X100.|F3|G04X.5|M79|M08|G04X.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(turretGenVariant());
        job().metric = true;
        EXPECT_EQ(run(c.lines), c.expected);
    }
}

TEST_F(Plasma, ThicknessMCodeOfTheHeadSwitch) {
    struct Case {
        float thickness;
        char type;
        bool postOnly;
        const char* expected;
    };
    // The M-code rises with the thickness, from M72 at 0.06 to M77 at 0.5, and neighbouring values
    // can share one: 0.25 and 0.3 both give M76. A value too thin (0.03) or too thick (0.6) gives
    // a comment block in place of the M-code. Type letter L gets neither, and post-only output
    // drops even the M78.
    const Case cases[] = {
        {0.06f, 'Y', false, "M78|M72"},
        {0.1f, 'Y', false, "M78|M73"},
        {0.2f, 'P', false, "M78|M74"},
        {0.23f, 'Y', false, "M78|M75"},
        {0.25f, 'Y', false, "M78|M76"},
        {0.3f, 'Y', false, "M78|M76"},
        {0.4f, 'Y', false, "M78|M77"},
        {0.5f, 'Y', false, "M78|M77"},
        {0.6f, 'Y', false, "M78|(THICKNESS 0.600000, UNABLE TO WRITE CORRECT MCODE)"},
        {0.03f, 'Y', false, "M78|(THICKNESS 0.030000, UNABLE TO WRITE CORRECT MCODE)"},
        {0.06f, 'L', false, "M78"},
        {0.06f, 'Y', true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.thickness));
        gen_reset(turretGenVariant());
        // Set to inch because the thicknesses in the table are inch values.
        job().metric = false;
        job().thickness = c.thickness;
        job().machine.type_letter = c.type;
        job().plasmaPostOnly = c.postOnly;
        EXPECT_EQ(run({"pattern=48: 62=1"}), c.expected);
        // Plasma mode must be on in every case, also where no M-code fits the thickness or nothing
        // at all was written: the mode does not depend on the output.
        EXPECT_TRUE(job().plasmaMode);
    }
}

// Post-only output leaves the whole section from M78 to M79 out; "%" blocks still go out, and an
// M79 given as an M-code statement ends the mode first, so its G40 and M79 are written.
TEST_F(Plasma, PostOnlyOutput) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* expected;
    };
    // The M8 before the switch and the G50 after it show that output stops and resumes with the
    // mode. In the last case the mode is still on at the program end, so the G50 is left out and
    // "%" stands alone.
    const Case cases[] = {
        {"head switches",
         {"pattern=9: 31=8", "pattern=48: 62=1", "pattern=43: 45=1000", "pattern=48: 62=0",
          "pattern=28:"},
         "M8|G50|%"},
        {"M79 statement",
         {"pattern=48: 62=1", "pattern=44: 45=1000 52=1 53=76", "pattern=9: 31=79"},
         "G40|M79"},
        {"a % in plasma mode", {"pattern=48: 62=1", "pattern=28:"}, "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(turretGenVariant());
        job().metric = true;
        job().plasmaPostOnly = true;
        // With type letter Y a head switch can also write a thickness block, so the expected texts
        // show that this block is held back along with M78.
        job().machine.type_letter = 'Y';
        EXPECT_EQ(run(c.lines), c.expected);
    }
}

} // namespace
