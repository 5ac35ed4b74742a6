// The ZRN text: value texts, the block writers with their position and modal memories, the
// opening lines, the block length limit, the thickness-code block and the unloading locations.
#include "postpro/shearpost/zrn.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace nstzrn;

namespace {

// Carries the exit code out of the code under test, so a test can catch the end of a run and check
// the code.
struct ZrnEnded {
    int code;
};

// Installed in place of the real end of the run. It has to throw, since zrn_exit is declared not
// to return and its callers have nothing to do after it; the exception unwinds to the test's
// catch.
[[noreturn]] void throwingExit(int code) {
    throw ZrnEnded{code};
}

// Each test writes into its own temporary file through the one static job state zj. Because that
// state outlives a test, it is reset both before and after.
class NstZrnText : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first: it closes an open output and clears the state, so it would also
        // undo a zj.out set before it.
        ResetZrnJob();
        zj.out = std::tmpfile();
        ASSERT_NE(zj.out, nullptr);
        previous_ = SetZrnExit(throwingExit);
    }
    void TearDown() override {
        SetZrnExit(previous_);
        // Closes the temporary file as well, which the C library then deletes.
        ResetZrnJob();
    }
    // What was written since the last call.
    std::string written() {
        // Reads the stretch from read_ to the current end. The stream is both written and read,
        // and C asks for a flush or a positioning call at each change between the two, so the
        // seeks are needed even where the position already fits.
        std::fflush(zj.out);
        const long end = std::ftell(zj.out);
        std::string text(static_cast<std::size_t>(end - read_), '\0');
        std::fseek(zj.out, read_, SEEK_SET);
        const std::size_t got = std::fread(text.data(), 1, text.size(), zj.out);
        text.resize(got);
        // Back to the end, or the next block would be written over text already there.
        std::fseek(zj.out, end, SEEK_SET);
        read_ = end;
        return text;
    }
    testsupport::RecordingSink sink;

  private:
    long read_ = 0;
    ZrnExit previous_ = nullptr;
};

} // namespace

TEST_F(NstZrnText, ValueTexts) {
    // Codes are padded to two digits and grow beyond that without being cut.
    EXPECT_EQ(code_text(5), "05");
    EXPECT_EQ(code_text(90), "90");
    EXPECT_EQ(code_text(105), "105");
    EXPECT_EQ(code_text(3050), "3050");
    EXPECT_EQ(integer_text(7), "7");
    // 12345.5 is exact in a float, so this pins a tie that goes to 12346, not a representation
    // error.
    EXPECT_EQ(length_text(12345.5f), "12346");
    EXPECT_EQ(length_text(-700.0f), "-700");
    EXPECT_EQ(length_text(0.2f), "0");
    EXPECT_EQ(decimal_text(98765.0f, false), "987.65");
    EXPECT_EQ(decimal_text(12345.0f, false), "123.45");
    // The inch form divides by 1000: 4921.26 becomes 4.92126 and is written as 4.921.
    EXPECT_EQ(decimal_text(4921.26f, true), "4.921");
}

// The plain block by unit, notch mode and table: one line each, with CR LF.
TEST_F(NstZrnText, PlainBlocks) {
    struct Case {
        const char* what;
        bool inch;
        bool notch;
        std::int32_t tableLength, tableWidth;
        int g;
        float x, y;
        int m;
        const char* line;
    };
    // Lengths go in as hundredths of a millimetre. On an inch machine they come out as thousandths
    // of an inch: 1270 / 2.54 = 500. In notch mode the small negative X of G90 and G70 comes out
    // as -700, in inches -700 / 2.54 = -275.6, so -276, while G25 keeps its -5. The G92 rows
    // expect the table size instead of the X and Y passed: 2500000 thousandths give 250000
    // hundredths, and inch sizes stay in thousandths.
    const Case cases[] = {
        {"a move with M", false, false, 0, 0, 70, 50000.6f, kNoLength, 7, "G70X50001M07"},
        {"a cut without Y", false, false, 0, 0, 90, 12345.4f, kNoLength, kNoCode, "G90X12345"},
        {"a cut with M", false, false, 0, 0, 90, 12345.4f, kNoLength, 5, "G90X12345M05"},
        {"inch", true, false, 0, 0, 90, 1270.0f, 2540.0f, kNoCode, "G90X500Y1000"},
        {"inch move", true, false, 0, 0, 70, 2540.0f, 5080.0f, kNoCode, "G70X1000Y2000"},
        {"metric notch", false, true, 0, 0, 90, -5.0f, 200.0f, kNoCode, "G90X-700Y200"},
        {"inch notch", true, true, 0, 0, 70, -1.0f, 300.0f, kNoCode, "G70X-276Y118"},
        {"notch leaves other codes", false, true, 0, 0, 25, -5.0f, kNoLength, kNoCode, "G25X-5"},
        {"G92 of table index 4", false, false, 2500000, 1525000, 92, 183000.0f, 127000.0f, kNoCode,
         "G92X250000Y152500"},
        {"G92 of table index 3, inch", true, false, 98400, 72000, 92, 183000.0f, 127000.0f, kNoCode,
         "G92X98400Y72000"},
        {"G92 of a 1830 x 1400 table", false, false, 1830000, 1400000, 92, 183000.0f, 127000.0f,
         kNoCode, "G92X183000Y140000"},
        {"no words but M", false, false, 0, 0, kNoCode, kNoLength, kNoLength, 0, "M00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole loop, so each case sets all four fields and inherits
        // nothing from the one before.
        zj.inch = c.inch;
        zj.notch = c.notch;
        zj.tableLength = c.tableLength;
        zj.tableWidth = c.tableWidth;
        put_block(c.g, c.x, c.y, c.m);
        EXPECT_EQ(written(), std::string(c.line) + "\r\n");
    }
}

// The position memory takes the values before the conversions, only for positioning codes.
TEST_F(NstZrnText, PositionMemory) {
    // With both conversions on, the written X differs from the -254 passed in, so the checks tell
    // the raw value from the converted one.
    zj.inch = true;
    zj.notch = true;
    put_block(70, -254.0f, 5080.0f, kNoCode);
    EXPECT_EQ(zj.lastX, -254.0f);
    EXPECT_EQ(zj.lastY, 5080.0f);
    // G25 is no positioning code, so its 9999 must not reach the memory.
    put_block(25, 9999.0f, kNoLength, kNoCode);
    EXPECT_EQ(zj.lastX, -254.0f);
    // An absent Y leaves the remembered one at 5080.
    put_block(90, 300.0f, kNoLength, kNoCode);
    EXPECT_EQ(zj.lastX, 300.0f);
    EXPECT_EQ(zj.lastY, 5080.0f);
    put_block(105, 400.0f, 500.0f, kNoCode);
    EXPECT_EQ(zj.lastX, 400.0f);
    EXPECT_EQ(zj.lastY, 500.0f);
}

// The T block: T and M are modal; G10 repeats the M; M3 becomes M3050 with the flag.
TEST_F(NstZrnText, TBlocks) {
    // -1 matches no code used here, so the first block writes both its T and its M. The second
    // repeats them and writes neither.
    zj.lastT = zj.lastM = -1;
    put_block_t(90, 10000.0f, 20000.0f, 421, 228);
    put_block_t(90, 10000.0f, 20000.0f, 421, 228);
    put_block_t(10, kNoLength, kNoLength, 421, 228);
    // A new T is written although the M is absent; the T block marks that with kNoTMcode, not
    // kNoCode.
    put_block_t(90, 30000.0f, kNoLength, 422, kNoTMcode);
    EXPECT_EQ(written(),
              "G90X10000Y20000T421M228\r\nG90X10000Y20000\r\nG10M228\r\nG90X30000T422\r\n");
    zj.m03Substitution = true;
    // The second M3 is suppressed like other repeated codes, even though the first was written as
    // M3050.
    put_block_t(90, 1.0f, kNoLength, kNoCode, 3);
    put_block_t(90, 2.0f, kNoLength, kNoCode, 3);
    EXPECT_EQ(written(), "G90X1M3050\r\nG90X2\r\n");
}

TEST_F(NstZrnText, OpeningCycleAndOptionalBlocks) {
    // An empty O text leaves just the line with one blank.
    put_opening("O0012");
    put_opening("");
    EXPECT_EQ(written(), " \r\nO0012\r\n \r\n");
    put_cycle_g105(100000.0f, 125000.0f, 2000.0f, 3000.0f, 1, 98765.0f);
    EXPECT_EQ(written(), "G105I1000.00J1250.00P20.00Q30.00K1X987.65\r\n");
    put_optional_m33();
    EXPECT_EQ(written(), "/M33\r\n");
    // The text is written as it stands, so 5 gives M5 and not M05. Both "0" and an empty text
    // write no line.
    for (const auto& [code, line] : std::vector<std::pair<std::string, std::string>>{
             {"45", "/M45\r\n"}, {"5", "/M5\r\n"}, {"0", ""}, {"", ""}}) {
        SCOPED_TRACE(code);
        zj.thicknessCodeText = code;
        put_thickness_code();
        EXPECT_EQ(written(), line);
    }
}

TEST_F(NstZrnText, PartDefinition) {
    // The sizes are written with the spacing added, 195 + 5 = 200.00 and 95 + 5 = 100.00. The
    // expected Q is one below the part's mcode: 61 gives 60.
    zj.spacingX = 5.0f;
    zj.spacingY = 5.0f;
    zj.thickness = 1.6f;
    PartType part;
    part.sizeX = 195.0f;
    part.sizeY = 95.0f;
    part.mcode = 61;
    zj.partTypes = {part};
    put_part_definition(1);
    EXPECT_EQ(written(), "G49S1A200.00B100.00Q60T1.60\r\n");
}

// A word that would pass 49 characters ends the run with 3 after its message; the partial line is
// not written.
TEST_F(NstZrnText, ABlockLongerThan49CharactersEndsTheRun) {
    zj.block.clear();
    // 45 + 5 = 50 characters is one too many; the second half of the test shows that 44 + 5 = 49
    // still fits.
    append_word(std::string(45, 'X'));
    try {
        append_word("Y1234");
        FAIL() << "the run went on";
    } catch (const ZrnEnded& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(written(), "");
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"ZRN post fatal error: String buffer overflow!!"}));
    zj.block.clear();
    append_word(std::string(44, 'X'));
    append_word("Y1234");
    write_block();
    EXPECT_EQ(written(), std::string(44, 'X') + "Y1234\r\n");
}

// The unloading locations: the least used of an order number, the first on ties; a missing order
// number keeps the location; the layout file's limit and read failures.
TEST_F(NstZrnText, UnloadingLocations) {
    testsupport::Installation inst;
    fixtures::writeSetup(inst, fixtures::setupRecord());
    ASSERT_EQ(NsReadConfiguration(), 1);
    const std::string layout = inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT";
    // The first line is the number of locations. In each row the first field is the order number
    // and the last two are the position, read into thousandths: 100.5 becomes 100500.
    inst.writeFile(layout, "3\r\n"
                           "7,a,b,c,d,100.5,200.25\r\n"
                           "8,a,b,c,d,300,400\r\n"
                           "7,a,b,c,d,500,600\r\n");
    ASSERT_EQ(zrn_load_unload_layout(), 1);
    // Order 7 has two locations. The use counts go from 0/0 to 1/0 to 1/1, so the calls give the
    // first, the second, and on the tie the first again.
    std::vector<std::pair<int, int>> given;
    for (int k = 0; k < 3; ++k) {
        zrn_next_unload_location(7);
        given.push_back({zj.unloadX, zj.unloadY});
    }
    EXPECT_EQ(given, (std::vector<std::pair<int, int>>{
                         {100500, 200250}, {500000, 600000}, {100500, 200250}}));
    zrn_next_unload_location(9);
    EXPECT_EQ(zj.unloadX, 100500);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Faital error:Cannot find matching order "
                                                      "number in unloading location data"}));
    PartType part;
    // The unloading move finds its location through the order number of the part type, here the
    // single row for 8.
    part.orderNumber = 8;
    zj.partTypes = {part};
    put_unload_move(1);
    EXPECT_EQ(written(), "G10H300.00V400.00S1\r\n");

    sink.clear();
    // The count alone, one above kUnloadLocationsMax, is enough for the refusal; no rows follow
    // it. The locations loaded earlier must be gone too.
    inst.writeFile(layout, "501\r\n");
    EXPECT_EQ(zrn_load_unload_layout(), 0);
    EXPECT_TRUE(zj.unloadLayout.empty());
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Number of unloading location data exceeds the maximum"}));
    sink.clear();
    // Two rows are announced but one is there, so the read fails at the end of the file.
    inst.writeFile(layout, "2\r\n7,a,b,c,d,1,2\r\n");
    EXPECT_EQ(zrn_load_unload_layout(), 0);
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_NE(sink.texts()[0].find("Unable to read file"), std::string::npos) << sink.texts()[0];

    // A position beyond the int range is held at its end; not-a-number is 0.
    sink.clear();
    // 1e10 and -1e300 overflow an int once taken in thousandths. The load still succeeds and gives
    // no message.
    inst.writeFile(layout, "2\r\n7,a,b,c,d,1e10,-1e300\r\n8,a,b,c,d,nan,-2.5\r\n");
    ASSERT_EQ(zrn_load_unload_layout(), 1);
    zrn_next_unload_location(7);
    EXPECT_EQ(std::make_pair(zj.unloadX, zj.unloadY), std::make_pair(INT32_MAX, INT32_MIN));
    zrn_next_unload_location(8);
    EXPECT_EQ(std::make_pair(zj.unloadX, zj.unloadY), std::make_pair(0, -2500));
    EXPECT_TRUE(sink.texts().empty());
}
