// Tests of the block tokenizer: the number readers, skipped words, comments, block delete, the
// G-code dispatch's mode checks and the M codes.
#include "ncshape/tests/fixture.h"

#include <climits>

using nctest::NcTest;

namespace {

// Feeds short NC programs and single words to the tokenizer and checks what it leaves behind. The
// number readers are called directly: prepare() runs a small program so that the shared state gNc
// is set up, then readFrom() points gNc at a text and calls the reader. The other tests pass whole
// programs to run() and compare the stored records, the error number or the mode flags in gNc.
// Machine, header and list files are set before run(), and since gNc keeps the result of the
// latest run, checks after a loop see its last case.
class NcTokenizerTest : public NcTest {
  protected:
    // A run's state to read words in: the machine as described, nothing recorded yet.
    void prepare() {
        ASSERT_EQ(run("G92X0.Y0.\n"), 0);
        // Emptying the store and the error flag lets a later count() see just what the readers
        // add, whatever the G92 line left.
        gNc.store.clear();
        gNc.error = false;
    }
    // Reads the number after the first character of `text`.
    template <class F> auto readFrom(const char* text, F reader) {
        // The cursor starts on the address letter, index 0, and the reader begins behind it.
        gNc.block = text;
        gNc.cursor = 0;
        return reader();
    }
};

// Without a decimal point a length counts in hundredths for metric and thousandths for inch, so
// X2500 is 25.0 or 2.5. Angles count in hundredths of a degree in both systems: J4500 is 45.0.
TEST_F(NcTokenizerTest, NumberReaders) {
    prepare();
    struct Case {
        const char* text;
        bool inch;
        char kind; // 'L' length, 'A' angle
        float value;
        int cursor; // where the reader leaves it: the number's last character
    };
    // X1,5 collects the digits 15 and, having no point, becomes 0.15. X1.2.3 collects 123 with one
    // digit after the last point, giving 12.3. With no digits at all the value is 0 and the cursor
    // stays on the letter.
    const Case cases[] = {
        {"X2500", false, 'L', 25.0f, 4},    {"X2500", true, 'L', 2.5f, 4},
        {"X12.5", false, 'L', 12.5f, 4},    {"X12.5", true, 'L', 12.5f, 4},
        {"X1,5", false, 'L', 0.15f, 3}, // the comma is passed over
        {"X 7.", false, 'L', 7.0f, 3},      {"X100", true, 'L', 0.1f, 3},
        {"X-1.5Y2.", false, 'L', -1.5f, 4}, {"X+2(C)", false, 'L', 0.02f, 2},
        {"X1.2.3", false, 'L', 12.3f, 5}, // a second point starts the fraction again
        {"X", false, 'L', 0.0f, 0},         {"X99999.", false, 'L', 99999.0f, 6},
        {"X9999.", true, 'L', 9999.0f, 5},  {"J4500", true, 'A', 45.0f, 4},
        {"J45.", true, 'A', 45.0f, 3},      {"J-9000", false, 'A', -90.0f, 5},
    };
    for (const Case& c : cases) {
        gNc.inchNumbers = c.inch;
        const float v = readFrom(c.text, c.kind == 'L' ? NcReadLength : NcReadAngle);
        EXPECT_FLOAT_EQ(v, c.value) << c.text << (c.inch ? " inch" : " metric");
        // In X-1.5Y2. the cursor must stop at 4, on the 5, so that the Y word is still unread.
        EXPECT_EQ(gNc.cursor, c.cursor) << c.text;
    }
    // A number out of range adds an error record, so an empty store proves that metric X99999. and
    // inch X9999. are still accepted.
    EXPECT_EQ(gNc.store.size(), 0);

    struct IntCase {
        const char* text;
        int value;
    };
    // The integer reader passes over a point, so 1.01 reads as 101, and gives 0 without digits.
    // Too many digits clamp to INT_MAX, or to -INT_MAX rather than INT_MIN when negative.
    const IntCase ints[] = {{"N0012", 12},
                            {"L-3", -3},
                            {"T 1.01", 101},
                            {"M", 0},
                            {"P123456789012345", INT_MAX},
                            {"P-123456789012345", -INT_MAX}};
    for (const IntCase& c : ints)
        EXPECT_EQ(readFrom(c.text, NcReadInt), c.value) << c.text;
}

// The sign does not matter to the limit: inch X-10000000 has no point, means -10000.000 and fails
// like X10000. does. The last case fails although its value is only 1, through its long row of
// decimals. A failed read returns 1.0 and sets gNc.error.
TEST_F(NcTokenizerTest, NumbersOutOfRangeStopWithError3) {
    struct Case {
        const char* text;
        bool inch;
        char kind;
    };
    const Case cases[] = {{"X123456.", false, 'L'},
                          {"X10000.", true, 'L'},
                          {"X-10000000", true, 'L'},
                          {"J100000.", true, 'A'},
                          {"X1.0000000000000000000000000000000000000000", false, 'L'}};
    for (const Case& c : cases) {
        // Needed for each case: the previous one leaves its error record and flag behind, and
        // count() would then be 2.
        prepare();
        gNc.inchNumbers = c.inch;
        const float v = readFrom(c.text, c.kind == 'L' ? NcReadLength : NcReadAngle);
        EXPECT_FLOAT_EQ(v, 1.0f) << c.text;
        ASSERT_EQ(count(), 1) << c.text;
        EXPECT_EQ(+rec(0).errorNo, 3) << c.text;
        EXPECT_TRUE(gNc.error);
    }
    // In a program: the block stops at the error.
    inch();
    // Inch units matter here, since 10000. is within the metric range. X1. gives record 0, the
    // error is record 1, and X2. adds nothing.
    EXPECT_EQ(run("G90X1.T101\nX10000.\nX2.\n"), -1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(errorNo(), 3);
}

TEST_F(NcTokenizerTest, SkippedWordsCommentsAndBlockDelete) {
    struct Case {
        const char* name;
        std::string program;
        char blockDelete;
        std::vector<int> xs; // X of the 101 records
    };
    // Expected values are hundredths of a millimetre, so X10. is 1000. An open comment runs over
    // line ends up to the next closing bracket. A line that starts with an unhandled letter loses
    // its X word too: F100X5. records nothing.
    const Case cases[] = {
        {"sequence number and comment", "N10(NOTE)G90X10.T101\n", ' ', {1000}},
        {"blanks and program number", "  O1234 G90X10.T101\n", ' ', {1000}},
        {"comment left open", "G90X1.T101(OPEN\nX5.)X10.\n", ' ', {100, 1000}},
        {"comment open over a whole line", "(OPEN\nX5.\nX6.)X7.\n", ' ', {700}},
        {"block delete on", "G90X1.T101\n/X5.\nX6.\n", 'Y', {100, 600}},
        {"block delete off", "G90X1.T101\n/X5.\nX6.\n", 'N', {100, 500, 600}},
        {"unhandled letters", "G90X1.T101\nF100X5.\nx6.\n", ' ', {100}},
        {"X block passes over other words", "G90X1.T101\nX5.M12Z9Y2.\n", ' ', {100, 500}},
        {"S word takes the tool", "S305\nX5.\n", ' ', {500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head.block_delete = c.blockDelete;
        EXPECT_EQ(run(c.program + "G50\n"), 0);
        std::vector<int> xs;
        for (int i = 0; i < count(); ++i)
            if (rec(i).cls == 101)
                xs.push_back(+rec(i).x);
        EXPECT_EQ(xs, c.xs);
    }
    // Reads the store of the last run, so the S305 case has to stay at the end of the table.
    EXPECT_EQ(+rec(0).tool, 305);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(NcTokenizerTest, ModeChecksOfTheDispatch) {
    // This list is what makes KD2510 a KALDER machine in the cases below; TP3015 is not in it.
    inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat", fixtures::kalderList({"KD2510"}));
    struct Case {
        const char* name;
        const char* model;
        const char* controller;
        const char* program;
        int error; // 0: a clean run
    };
    // Several cases differ in one step only. G40 on FS gives 701 after M100 alone but passes when
    // an E word came first. A tool change after M12 gives 144 once X1. has made a record, and
    // passes directly after M12.
    const Case cases[] = {
        {"G0 on a KALDER machine is ignored", "KD2510", "0", "G0X10.\nG1X5.\n", 0},
        {"G0 elsewhere needs laser head mode", "TP3015", "0", "G0X10.\n", 358},
        {"G0 on FS with the laser head closed", "TP3015", "FS", "E1\nM100\nM101\nG0X10.\n", 0},
        {"G1 on FS with the laser head closed", "TP3015", "FS", "E1\nM100\nM101\nG1X10.\n", 358},
        {"G41 outside laser head mode", "KD2510", "0", "G41\n", 358},
        {"G40 in laser head mode with laser mode", "TP3015", "0", "M100\nG40\n", 0},
        {"G40 on FS: laser head mode without laser mode", "TP3015", "FS", "M100\nG40\n", 701},
        {"E word outside FS", "TP3015", "0", "E5\n", 704},
        {"E word on FS", "TP3015", "FS", "E5\nM100\nG40\n", 0},
        {"punching in laser head mode", "TP3015", "0", "M100\nG28I10.J0K3\n", 359},
        {"M0 with the beam on", "TP3015", "0", "M100\nM0\n", 334},
        {"M0 with the beam on, FS", "TP3015", "FS", "M100\nM1\n", 0},
        {"M0 after M101", "TP3015", "0", "M100\nM101\nM0\n", 0},
        {"M code in the nibbling check", "TP3015", "0", "M12\nM5\n", 144},
        {"M code in the nibbling check, KALDER", "KD2510", "0", "M12\nM5\nM13\n", 0},
        {"M13 without M12", "TP3015", "0", "M13\n", 322},
        {"M13 without M12, KALDER", "KD2510", "0", "M13\n", 0},
        {"tool change in the nibbling check", "TP3015", "0", "T101\nM12\nX1.\nT12\n", 144},
        {"tool change before a record", "TP3015", "0", "T101\nM12\nT12\nX1.\nM13\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are cleared first because memcpy brings no terminator: "0" copied over "FS"
        // would otherwise leave "0S". The names must fit in the 8 bytes.
        std::memset(machine.model, 0, 8);
        std::memcpy(machine.model, c.model, std::strlen(c.model));
        std::memset(machine.controller, 0, 8);
        std::memcpy(machine.controller, c.controller, std::strlen(c.controller));
        EXPECT_EQ(run(std::string(c.program) + "G50\n"), c.error ? -1 : 0);
        EXPECT_EQ(errorNo(), c.error);
    }
}

TEST_F(NcTokenizerTest, ModesOfMCodes) {
    // The first list makes M120 a wheel tool code, the second names M8 as a code that does not end
    // wheel mode. That is why M8 keeps all flags in the table while M5 drops wheel, laser head and
    // laser mode.
    inst.writeFile(inst.folder("FMS_DATA") + "McodeList.dat", "120,WHEEL\n");
    inst.writeFile(inst.folder("FMS_DATA") + "WheelToolMcodeNotCancel.dat", "8\n");
    struct Case {
        const char* program;
        bool laserMode, laserHead, wheel, marking;
        int cut, moveClass;
    };
    // The cut state moves separately from the laser flags: M103 sets it without laser mode, M104
    // clears it and leaves both laser flags on, and M5 after M120 leaves it at 1.
    const Case cases[] = {
        {"M100\n", true, true, false, false, 1, 0},
        {"M100\nM101\n", false, false, false, false, 0, 0},
        {"M100\nM104\n", true, true, false, false, 0, 0},
        {"M103\n", false, false, false, false, 1, 0},
        {"M113\n", false, false, false, true, 0, 0},
        {"M113\nM110\n", false, false, false, false, 0, 0},
        // A wheel tool: laser head and laser mode, beam on; its first G1 is a G0.
        {"M120\n", true, true, true, false, 1, 0},
        {"M120\nG1\n", true, true, true, false, 1, 0},
        {"M120\nG3\n", true, true, true, false, 1, 3},
        {"M120\nM8\n", true, true, true, false, 1, 0},
        {"M120\nM5\n", false, false, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(run(c.program), 0);
        EXPECT_EQ(gNc.laserMode, c.laserMode);
        EXPECT_EQ(gNc.laserHead, c.laserHead);
        EXPECT_EQ(gNc.wheelMode, c.wheel);
        EXPECT_EQ(gNc.marking, c.marking);
        EXPECT_EQ(gNc.cutState, c.cut);
        EXPECT_EQ(gNc.moveClass, c.moveClass);
    }
    // Laser head mode hides the tool; marking mode makes class 103 with its number.
    ASSERT_EQ(run("M100\nT101\nM101\nG90X1.\nM113\nX2.\nM110\nX3.\nG50\n"), 0);
    EXPECT_EQ(listing()[0],
              "cls=102 skip=0 x=0 y=0 tool=-2 index=0 cAngle=0 errorNo=0 line=2 storedLine=0");
    EXPECT_EQ(+rec(1).cls, 101);
    EXPECT_EQ(NcRecordText(rec(2)), "cls=103 skip=0 x=200 y=0 tool=101 index=0 cAngle=0 "
                                    "errorNo=0 line=6 storedLine=0 mode=3");
    EXPECT_EQ(+rec(3).cls, 101);
}

TEST_F(NcTokenizerTest, NumberUnitsOfG21AndTheLastEndOfG34) {
    inch();
    ASSERT_EQ(run("G90X1250T101\nG34\nG21\nX1234\nG50\n"), 0);
    // Records of an inch program hold thousandths of an inch. G21 changes how a number without a
    // point is read, not this unit, so 1234 becomes 12.34 and is stored as 12340.
    EXPECT_EQ(+rec(0).x, 1250); // 1.250 inch
    // G34 moves to the last end position as an absolute G90 X of its own.
    EXPECT_EQ(+rec(1).cls, 101);
    EXPECT_EQ(+rec(1).x, 1250);
    EXPECT_EQ(+rec(1).line, 2);
    EXPECT_EQ(+rec(2).x, 12340); // hundredths after G21: 12.34 inch
}

} // namespace
