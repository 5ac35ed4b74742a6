// BeamGen's macro statements of pattern 336 in each phase, the sub-program numbers and the
// rewrite of an NC text, in the process.
#include "ncgen/beamgen/beammacros.h"
#include "ncgen/beamgen/beamstatements.h"
#include "ncgen/beamgen/beamsubprog.h"
#include "ncgen/beamgen/tests/beamfixture.h"

#include <string>
#include <vector>

namespace {

using gentest::joined;

class BeamMacroStatement : public beamtest::BeamTest {
  protected:
    std::string phase(char letter, const std::string& form) {
        clearText();
        job().macroPhase = letter;
        setLine(form);
        beam_dispatch();
        return joined(blocks());
    }
};

TEST_F(BeamMacroStatement, EachPhase) {
    const std::string call = "pattern=336: 325=3 307=100000 308=50000";
    // A controller that stores a macro without running it.
    job().head.multi_part_kind = '2';
    struct Case {
        char phase;
        const char* expected;
    };
    const Case cases[] = {
        {'U', "G93X100.Y50.|U3"},
        {'V', "V3|W3|G93X0.Y0."},
        {'W', "G93X100.Y50.|W3|G93X0.Y0."},
        {'P', "G93X100.Y50."},
        {'Q', "G93X0.Y0."},
        {'S', "U3"},
        {'T', "V3|W3"},
        {'R', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phase(c.phase, call), c.expected) << c.phase;
    // Without a macro number, or one outside 1-99: nothing.
    EXPECT_EQ(phase('W', "pattern=336: 307=100000"), "");
    EXPECT_EQ(phase('W', "pattern=336: 325=150 307=100000"), "");
}

// The end of a storage is followed by its call where the controller only stored the macro, and
// where the rewrite makes the storage a sub-program that only the call runs; a controller that
// runs the blocks as it stores them has cut the macro once already.
TEST_F(BeamMacroStatement, StorageEndsWithTheCallOnlyWhereNothingRanYet) {
    const std::string call = "pattern=336: 325=3 307=100000 308=50000";
    struct Case {
        const char* what;
        char mode;   // the machine/tool file's head byte 122
        int rewrite; // FNCONF.DAT 85
        const char* end;
        const char* pieceEnd;
    };
    const Case cases[] = {
        {"stored only (mode 3)", '3', 0, "V3|W3|G93X0.Y0.", "V3|W3"},
        {"run as stored (mode 0)", '0', 0, "V3|G93X0.Y0.", "V3"},
        {"run as stored (mode 4 before any G98)", '4', 0, "V3|G93X0.Y0.", "V3"},
        {"run as stored, rewritten into sub-programs", '0', 1, "V3|W3|G93X0.Y0.", "V3|W3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job().head.multi_part_kind = c.mode;
        beam().rewriteSwitch = c.rewrite;
        EXPECT_EQ(phase('V', call), c.end);
        EXPECT_EQ(phase('T', call), c.pieceEnd);
    }
}

TEST_F(BeamMacroStatement, StorageNumberOffFamily6AndInchOffsets) {
    job().family = 200;
    job().macros[3].storage = 2;
    EXPECT_EQ(phase('W', "pattern=336: 325=3 307=1000 308=0"), "G93X1.Y0.|W2|G93X0.Y0.");
    // Inch offsets come in ten-thousandths and are written from thousandths.
    job().family = 6;
    job().metric = false;
    beam().digits = '4';
    EXPECT_EQ(phase('W', "pattern=336: 325=3 307=12345 308=20000"), "G93X1.234Y2.|W3|G93X0.Y0.");
}

TEST_F(BeamMacroStatement, NumberedG93BlocksWhenBothOffsetsAreSet) {
    beam().nNumberSwitch = 1;
    EXPECT_EQ(phase('U', "pattern=336: 325=3 307=100000 308=50000"), "N0001 G93X100.Y50.|U3");
    EXPECT_EQ(phase('W', "pattern=336: 325=3 307=300000 308=50000"),
              "N0002 G93X300.Y50.|W3|G93X0.Y0.");
    EXPECT_EQ(phase('W', "pattern=336: 325=3 307=300000 308=0"), "G93X300.Y0.|W3|G93X0.Y0.");
}

TEST_F(BeamMacroStatement, CalledStoredSizeSettles) {
    job().macros[3].size = -120;
    phase('W', "pattern=336: 325=3");
    EXPECT_EQ(job().macros[3].size, 120);
}

TEST(BeamSubNumbers, RunFromTheBaseAndWrapTo1000) {
    EXPECT_EQ(beam_sub_number(1, 1000), 1000);
    EXPECT_EQ(beam_sub_number(3, 2500), 2502);
    EXPECT_EQ(beam_sub_number(20, 7980), 7999);
    EXPECT_EQ(beam_sub_number(21, 7980), 1000);
    EXPECT_EQ(beam_sub_number(2, 7999), 1000);
}

TEST(BeamSubNumbers, BaseOfTheFileBytes) {
    auto bytes = [](std::int16_t v) {
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    };
    EXPECT_EQ(beam_sub_base_of(bytes(2500)), 2500);
    EXPECT_EQ(beam_sub_base_of(bytes(1000)), 1000);
    EXPECT_EQ(beam_sub_base_of(bytes(8000)), 8000);
    for (std::int16_t v : {0, 500, 999, 8001, 9000, -2500})
        EXPECT_EQ(beam_sub_base_of(bytes(v)), 1000) << v;
    EXPECT_EQ(beam_sub_base_of(""), 1000);
    EXPECT_EQ(beam_sub_base_of(std::string("\xc4", 1)), 1000);
    EXPECT_EQ(beam_sub_base_of(bytes(2500) + "x"), 1000);
}

// Lines joined with LF line ends.
std::string textOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ncLines() {
    return textOf({"",
            "O0012",
            "M102(SUS3042.0)",
            "G90G92X3050.Y1550.",
            "M100",
            "G93X100.Y50.",
            "U3",
            "G01X10.",
            "V3",
            "W3",
            "G93X0.Y0.",
            "G93X300.Y50.",
            "W3",
            "G93X0.Y0.",
            "U5",
            "G01Y10.",
            "V5",
            "W5",
            "M101",
            "M30",
            "%"});
}

TEST(BeamSubRewrite, MacrosBecomeSubProgramsWithADriver) {
    long long highest = 0;
    EXPECT_EQ(beam_sub_rewrite(ncLines(), 2500, 'b', true, highest),
              "\nO0012\nM102(SUS3042.0)\nG90G92X3050.Y1550.\nM100\nG93X100.Y50.\nM98P2502\n"
              "G93X0.Y0.\nG93X300.Y50.\nM98P2502\nG93X0.Y0.\nM98P2504\nM101\nM30\n"
              "\nO2502\nG01X10.\nM99\n"
              "\nO2504\nG01Y10.\nM99\n"
              "\nO2505\nM98P0001\nM30\n%\n");
    EXPECT_EQ(highest, 6);
    EXPECT_EQ(beam_sub_number(highest + 1, 2500), 2506);
}

TEST(BeamSubRewrite, OtherStyleAndNoDriver) {
    long long highest = 0;
    const std::string text = beam_sub_rewrite(ncLines(), 2500, 'a', false, highest);
    EXPECT_NE(text.find("M96P2502\n"), std::string::npos);
    EXPECT_NE(text.find("\nO2504\nG01Y10.\nM97\n%\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("M98"), std::string::npos);
    EXPECT_EQ(highest, 5);
}

TEST(BeamSubRewrite, ErasePairsAndUncalledMacros) {
    long long highest = 0;
    // An erase pair is an empty sub-program; a stored macro never called raises nothing.
    const std::string lines = textOf({"O0001", "U7", "V7", "U2", "G01X1.", "V2", "M30"});
    EXPECT_EQ(beam_sub_rewrite(lines, 1000, 'b', true, highest),
              "O0001\nM30\n\nO1006\nM99\n\nO1001\nG01X1.\nM99\n\nO1000\nM98P0001\nM30\n%\n");
    EXPECT_EQ(highest, 1);
}

TEST(BeamSubRewrite, AnEraseNeverReplacesAStoredMacro) {
    long long highest = 0;
    // Macro 1 stored, called and erased to make room for macro 2; storage 7 erased twice.
    const std::string lines = textOf({"U1", "G01X1.", "V1", "W1", "U1", "V1", "U2", "G01Y1.", "V2",
                                      "W2", "U7", "V7", "U7", "V7", "M30"});
    EXPECT_EQ(beam_sub_rewrite(lines, 1000, 'b', false, highest),
              "M98P1000\nM98P1001\nM30\n\nO1000\nG01X1.\nM99\n\nO1001\nG01Y1.\nM99\n"
              "\nO1006\nM99\n%\n");
    EXPECT_EQ(highest, 2);
}

// A storage number handed out again (family 3000 wraps at 5), or a macro cut into two storages of
// one number: each body gets a number of its own, beyond every storage number of the text, and
// each call names the body its storage holds at that point.
TEST(BeamSubRewrite, EveryBodyHasANumberOfItsOwn) {
    long long highest = 0;
    const std::string lines = textOf(
        {"U1", "G01X1.", "V1", "W1",     "U2", "G01X2.", "V2", "W2",     "U1", "G01X6.", "V1",
         "W1", "W2",     "U2", "G01X7.", "V2", "W2",     "U2", "G01X8.", "V2", "W2",     "M30"});
    EXPECT_EQ(beam_sub_rewrite(lines, 1000, 'b', true, highest),
              "M98P1000\nM98P1001\nM98P1002\nM98P1001\nM98P1003\nM98P1004\nM30\n"
              "\nO1000\nG01X1.\nM99\n\nO1001\nG01X2.\nM99\n\nO1002\nG01X6.\nM99\n"
              "\nO1003\nG01X7.\nM99\n\nO1004\nG01X8.\nM99\n"
              "\nO1005\nM98P0001\nM30\n%\n");
    EXPECT_EQ(highest, 6);
}

TEST(BeamSubRewrite, LongLinesStayWhole) {
    // A block longer than any line buffer, whose rest would begin with "W" or "U".
    const std::string longBlock = "G01X1.(ERR: " + std::string(90, 'x') + ")W3";
    const std::string longBlock2 = "G01X2.(" + std::string(93, 'y') + "U1";
    long long highest = 0;
    EXPECT_EQ(beam_sub_rewrite(textOf({longBlock, longBlock2}), 1000, 'b', false, highest),
              longBlock + "\n" + longBlock2 + "\n%\n");
    EXPECT_EQ(highest, 0);
}

} // namespace
