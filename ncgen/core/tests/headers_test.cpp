// Header comments and set-up sheet: the plain comments, the QM540G-style lines, the set-up sheet,
// the blank test of the head's text fields and the pattern name from the output list.
#include "ncgen/core/headers.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

namespace {

using gentest::GenTest;
using gentest::joined;

// Sets up the head record, tool table and output list of a small job, then compares the header
// comments, the fixed-width QM lines and the set-up sheet with their exact text. The put_
// functions write to the job's memory stream, read back through blocks() or text(), while the hdr_
// functions and NsGenQM540gHeaderStr fill strings passed to them. Messages go to the recording
// sink, so a test can also tell whether a problem was reported. Head fields have a fixed width:
// setField zero-fills them and cuts longer text, so a field filled completely has no terminator.
template <std::size_t N> void setField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

// Derives from GenTest and not from HandlerTest, since no source line is dispatched here: the
// tests fill the job directly and call the header functions.
class HeaderTest : public GenTest {
  protected:
    // The base SetUp has to run first, because it resets the job that standard() then fills and
    // opens the stream for the NC text.
    void SetUp() override {
        GenTest::SetUp();
        standard();
    }
    // The job of the sheet: metric, family 6, 3000 x 1500 x 1.6 SPCC, no clamps, listed as
    // PANEL-A in the output list.
    void standard() {
        // Sizes in the head are thousandths: 3000000 is 3000 mm and a thickness of 1600 is 1.6 mm.
        // The material stands both in the job and, padded with blanks, in the head.
        GenJob& j = job();
        j.jobBase = "P01";
        j.metric = true;
        j.family = 6;
        j.material = "SPCC";
        setField(j.head.unit_text, "METR");
        setField(j.head.material, "SPCC                ");
        setField(j.head.machine_name, "M1");
        j.head.sheet_x = 3000000;
        j.head.sheet_y = 1500000;
        j.head.thickness = 1600;
        // The pattern name is looked up here by the job's base name, P01 giving PANEL-A. The list
        // is written again on each call, so a test that needs another name must write its own list
        // after standard().
        fixtures::writeText(inst, inst.folder("FMS_TEMP") + "RealOutput.dat",
                            fixtures::realOutputList({{"P01", "C:\\OUT", "PANEL-A"}}));
    }
    // Fills the table from the first entry and sets the count to match. Entries past the new list
    // keep their content, so the count is what marks the end; the list must fit the job's tool
    // array.
    void tools(std::initializer_list<_tools> list) {
        int i = 0;
        for (const _tools& t : list)
            job().tools[i++] = t;
        job().toolCount = i;
    }
    // The tools of the acceptance sheet: a round tool, an oblong, a rectangle turned 90 degrees,
    // a tool with an alternative number and a corner-rounded rectangle.
    void sheetTools() {
        // The alternative number shows only in the plain comments, which write T*4 for this tool;
        // the set-up sheet still calls it T20. The sizes passed to fixtures::tool are millimetres,
        // but size3 is set directly in thousandths, so 2000 is the radius of 2 mm.
        _tools alt = fixtures::tool(20, 'B', "RO", 8.0);
        alt.other_tool = 4;
        _tools cr = fixtures::tool(30, 'C', "CR", 10.0, 10.0, 45.0);
        cr.size3 = 2000;
        tools({fixtures::tool(105, 'A', "RO", 6.5), fixtures::tool(111, 'A', "OB", 8.0, 4.0),
               fixtures::tool(12, 'B', "RE", 10.0, 5.0, 90.0), alt, cr});
    }
    // A member, so that it exists before SetUp: standard() already writes the output list into its
    // folders.
    testsupport::Installation inst;
    // Collects the messages shown during a test. A test that checks more than one call has to
    // clear it in between, or earlier messages are counted again.
    testsupport::RecordingSink sink;
};

// The test for blanks also edits the field: when it finds text it cuts the trailing blanks in
// place, so "AB CD   " becomes "AB CD" with the inner blank kept. A field of blanks only returns 1
// and is left as it was.
TEST_F(HeaderTest, FieldBlankTestLooksAtEveryPosition) {
    struct Case {
        std::string field; // 8 bytes
        int blank;
        const char* kept; // the text after the test
    };
    // Each field must be 8 bytes long, because the loop copies that many. The all-zero one is
    // built by count, as a literal would end at its first zero byte. The row with H in the last
    // position catches a test that stops looking early.
    const Case cases[] = {
        {std::string(8, '\0'), 1, ""},
        {"        ", 1, "        "},
        {std::string("A       "), 0, "A"},
        {std::string(" B      "), 0, " B"},
        {std::string("       H"), 0, "       H"},
        {std::string("AB CD   "), 0, "AB CD"},
        {std::string("\tx\t     "), 0, "\tx"},
        {std::string("-", 1) + std::string(7, ' '), 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.field + "]");
        // One byte more than the field, zeroed, so that a field with text in its eighth byte still
        // ends when it is read as a string.
        char field[9] = {};
        std::memcpy(field, c.field.data(), 8);
        EXPECT_EQ(field_is_blank(field, 8), c.blank);
        EXPECT_EQ(std::string(field), c.kept);
    }
}

// The order is fixed: name, size line, free text, then one comment for each tool. A round tool has
// one size and no angle; the oblong shows its angle even at 0 as A0; the corner-rounded rectangle
// puts its radius, R2., between the sizes and the angle.
TEST_F(HeaderTest, PlainHeaderComments) {
    sheetTools();
    setField(job().head.part_text, "PART TEXT");
    put_header_comments();
    EXPECT_EQ(joined(blocks()), "(PANEL-A)|(3000. x 1500., 1.6  SPCC)|(PART TEXT)|"
                                "(T105, 6.5  RO)|(T111, 8. x 4., A0  OB)|(T12, 10. x 5., A90.  RE)|"
                                "(T*4, 8.  RO)|(T30, 10. x 10., R2., A45.  CR)");
    // An empty sink shows that the name came from the output list, since a failed lookup shows a
    // message.
    EXPECT_TRUE(sink.texts().empty());
}

// Each row changes one part of the standard head and expects the rest of the comment lines
// unchanged, which shows what makes a line appear or vanish.
TEST_F(HeaderTest, PlainHeaderLinesByField) {
    struct Case {
        const char* what;
        std::function<void(GenJob&)> setup;
        const char* expected;
    };
    const Case cases[] = {
        {"the pattern text before the name; clamps",
         [](GenJob& j) {
             // Clamps are set at entries 0 and 2 with a gap between them. Entries at 0 are left
             // out and not written as zeros, so the line reads (400., 1400.).
             setField(j.head.pattern_text, "P-01");
             j.head.clamp_x[0] = 400000;
             j.head.clamp_x[2] = 1400000;
         },
         "(P-01, PANEL-A)|(3000. x 1500., 1.6  SPCC)|(400., 1400.)"},
        {"a pattern text whose only visible character is its first",
         [](GenJob& j) { setField(j.head.pattern_text, "7         "); },
         "(7, PANEL-A)|(3000. x 1500., 1.6  SPCC)"},
        {"no size line without sizes, thickness and material",
         [](GenJob& j) {
             // All three numbers and the material have to be empty for the size line to go. The
             // next row clears only the numbers, and the line stays with zeros in front of the
             // material.
             j.head.sheet_x = j.head.sheet_y = j.head.thickness = 0;
             setField(j.head.material, "                    ");
         },
         "(PANEL-A)"},
        {"a material alone makes the size line",
         [](GenJob& j) { j.head.sheet_x = j.head.sheet_y = j.head.thickness = 0; },
         "(PANEL-A)|(0 x 0, 0  SPCC)"},
        {"the second free text", [](GenJob& j) { setField(j.head.comment, "SECOND"); },
         "(PANEL-A)|(3000. x 1500., 1.6  SPCC)|(SECOND)"},
        {"inch lengths",
         [](GenJob& j) {
             // Inch values use the same scale, thousandths of the unit: 96500 is 96.5 and 60 is
             // .06, written without a leading zero.
             j.metric = false;
             j.head.sheet_x = 48000;
             j.head.sheet_y = 96500;
             j.head.thickness = 60;
         },
         "(PANEL-A)|(48. x 96.5, .06  SPCC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before clearText(), which gives the job its new stream, and standard()
        // before the row's set-up, so that the row overrides the standard values and not the
        // reverse.
        gen_reset(comboGenVariant());
        clearText();
        standard();
        c.setup(job());
        put_header_comments();
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// Goes through three states of the output list with one job: base name not listed, a name too long
// for the header comment, and one too long for the set-up sheet. clearText() empties the text but
// keeps the job, so the base name stays P02 and the later lists must use it.
TEST_F(HeaderTest, PatternName) {
    // Not listed: the message, and the base name.
    job().jobBase = "P02";
    // A missing entry doesn't stop the header: the base name stands in for the pattern name and
    // the message tells the user.
    EXPECT_EQ(header_pattern_name(), "P02");
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Cannot get pattern name from list file");
    // A long name is cut to fit the 78 characters of the line.
    const std::string longName(90, 'N');
    // Of the 90 letters 70 remain, and the '~' behind them marks the cut.
    fixtures::writeText(inst, inst.folder("FMS_TEMP") + "RealOutput.dat",
                        fixtures::realOutputList({{"P02", "C:\\OUT", longName}}));
    clearText();
    setField(job().head.pattern_text, "P-01");
    // With the sizes, thickness and material cleared there is no size line, so the name comment is
    // the whole text and can be compared in full.
    job().head.sheet_x = job().head.sheet_y = job().head.thickness = 0;
    setField(job().head.material, "");
    put_header_comments();
    EXPECT_EQ(text(), "(P-01, " + std::string(70, 'N') + "~)\n");
    // The set-up sheet cuts a name of 70 at 65.
    fixtures::writeText(inst, inst.folder("FMS_TEMP") + "RealOutput.dat",
                        fixtures::realOutputList({{"P02", "C:\\OUT", std::string(70, 'S')}}));
    clearText();
    put_setup_sheet();
    // Only this line is searched for, since the rest of the sheet has its own test. The line end
    // in the pattern proves that nothing follows the '~'.
    EXPECT_NE(text().find("FILE NAME  : " + std::string(65, 'S') + "~\n"), std::string::npos);
}

// The flag picks three decimals over two, while the column width stays the same, so 1600 gives "
// 1.60" and 125 gives "   0.125". The arguments are thousandths in the order thickness, X, Y.
// Reusing one string also shows that each call replaces its content instead of appending.
TEST_F(HeaderTest, QmHeaderLines) {
    std::string out;
    hdr_wk_str(false, 1600, 3000000, 1500000, out);
    EXPECT_EQ(out, "(WK/    1.60T 3000.00X 1500.00)");
    hdr_wk_str(true, 125, 120000, 60000, out);
    EXPECT_EQ(out, "(WK/   0.125T 120.000X  60.000)");
    hdr_wk_str(true, 60, 48000, 96000, out);
    EXPECT_EQ(out, "(WK/   0.060T  48.000X  96.000)");
    hdr_wk_str(false, 1000, 2500000, 1250000, out);
    EXPECT_EQ(out, "(WK/    1.00T 2500.00X 1250.00)");
    // Unlike the plain comments, this line has a fixed place for each of the four clamps, so unset
    // ones are written as zero.
    hdr_cl_str(false, 0, 0, 0, 0, out);
    EXPECT_EQ(out, "(CL/    0.00     0.00     0.00     0.00)");
    hdr_cl_str(true, 400000, 1400000, 0, 0, out);
    EXPECT_EQ(out, "(CL/ 400.000 1400.000    0.000    0.000)");
    // The short name is padded with blanks, which keeps the closing bracket in its column.
    hdr_ma_str("SPCC", out);
    EXPECT_EQ(out, "(MA/SPCC                )");
}

// Covers how a tool record maps to the columns of the UT line. A round tool repeats its size in
// YL. A TR tool's angle is written 90 degrees less than recorded: 90 becomes 0.00 and 0 becomes
// -90.00. The function returns 1 even for a shape it doesn't know, so the message is the only sign
// of trouble.
TEST_F(HeaderTest, UtAndVtLines) {
    struct Case {
        const char* what;
        _tools tool;
        bool three;
        const char* ut;
    };
    // Auto-index tools don't show their class letter as it is: A becomes L and C becomes H. The
    // flag 'Y' set on this tool adds the A near the end of the line, which the second auto-index
    // tool lacks.
    _tools ai = fixtures::tool(7, 'A', "RO", 10.0, 0.0, 0.0, 'A');
    ai.tool_flag = 'Y';
    _tools aiC = fixtures::tool(8, 'C', "SQ", 10.0, 0.0, 0.0, 'A');
    _tools rc = fixtures::tool(9, 'B', "RC", 20.0, 10.0, 0.0);
    // For RC the third size goes to RL and the fourth to DC, both in thousandths: 2500 gives 2.50
    // and 150 gives 0.15.
    rc.size3 = 2500;
    rc.size4 = 150;
    _tools unknown = fixtures::tool(11, 'B', "ZZ", 20.0, 10.0, 30.0);
    const Case cases[] = {
        {"a round tool", fixtures::tool(105, 'A', "RO", 6.5), false,
         "(UT/T105AROXL    6.50YL    6.50 AN    0.00         DC    0.00RL    0.00P     0I        "
         ")"},
        {"auto-index: class A is L, the M690 flag", ai, false,
         "(UT/T  7LROXL   10.00YL   10.00 AN    0.00         DC    0.00RL    0.00P     0I      A "
         ")"},
        {"auto-index: class C is H", aiC, false,
         "(UT/T  8HSQXL   10.00YL   10.00 AN    0.00         DC    0.00RL    0.00P     0I        "
         ")"},
        {"RC is RR, DC and RL", rc, false,
         "(UT/T  9BRRXL   20.00YL   10.00 AN    0.00         DC    0.15RL    2.50P     0I        "
         ")"},
        {"TR at 90 degrees", fixtures::tool(12, 'B', "TR", 10.0, 8.0, 90.0), false,
         "(UT/T 12BTRXL   10.00YL    8.00 AN    0.00         DC    0.00RL    0.00P     0I        "
         ")"},
        {"TR at 0 degrees", fixtures::tool(12, 'B', "TR", 10.0, 8.0, 0.0), false,
         "(UT/T 12BTRXL   10.00YL    8.00 AN  -90.00         DC    0.00RL    0.00P     0I        "
         ")"},
        {"three decimals, the angle keeps two", fixtures::tool(3, 'A', "OB", 0.5, 0.25, 45.0), true,
         "(UT/T  3AOBXL   0.500YL   0.250 AN   45.00         DC   0.000RL   0.000P     0I        "
         ")"},
        {"a shape outside the list is written as it stands", unknown, false,
         "(UT/T 11BZZXL   20.00YL   10.00 AN   30.00         DC    0.00RL    0.00P     0I        "
         ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        std::string ut, vt;
        EXPECT_EQ(NsGenQM540gHeaderStr(c.tool, "", "", c.three, false, ut, vt), 1);
        EXPECT_EQ(ut, c.ut);
        EXPECT_EQ(vt, "");
    }
    // The last row of the loop used this same tool and left its message in the sink; without
    // clearing, the joined text would hold it twice.
    sink.clear();
    std::string ut, vt;
    NsGenQM540gHeaderStr(unknown, "", "", false, false, ut, vt);
    EXPECT_EQ(joined(sink.texts()), "NsGenQM540gHeaderStr() - invalid tool type detected.");

    // A CR tool: YL is its corner radius; unequal sizes are reported and the line still made.
    _tools cr = fixtures::tool(30, 'C', "CR", 10.0, 8.0, 0.0);
    // YL comes from this radius, 2.00, and not from the second size of 8. The sizes 10 and 8
    // differ on purpose, to bring up the message.
    cr.size3 = 2000;
    sink.clear();
    NsGenQM540gHeaderStr(cr, "", "", false, false, ut, vt);
    EXPECT_NE(ut.find("XL   10.00YL    2.00"), std::string::npos) << ut;
    EXPECT_EQ(joined(sink.texts()),
              "Invalid CR tool size (X not = Y) for QM540G header is detected.");

    // Special tools: the listed name, else the special-tool file's, else the record's; cut to 4.
    _tools sp = fixtures::tool(40, 'D', "SP", 20.0, 5.0);
    // The record's own name, used as the last resort. The file written next names tool 40 LOUV, so
    // the source of the name can be told from the result.
    std::memcpy(sp.sp_name, "?001", 4);
    fixtures::writeText(inst, "C:\\JOBS\\P01.GSP", fixtures::specialToolFile({{40, "LOUV"}}));
    struct Sp {
        const char* listed;
        const char* file;
        const char* i;
        bool longMessage;
    };
    // One row for each source of the name. SH is padded to four characters, SHEAR50 is cut to SHEA
    // and reported, and the last two rows have no listed name: one takes LOUV from the file, the
    // other falls back to ?001.
    const Sp sps[] = {{"SH", "", "ISH  ", false},
                      {"SHEAR50", "", "ISHEA", true},
                      {"", "C:\\JOBS\\P01.GSP", "ILOUV", false},
                      {"", "", "I?001", false}};
    for (const Sp& s : sps) {
        SCOPED_TRACE(s.i);
        sink.clear();
        NsGenQM540gHeaderStr(sp, s.listed, s.file, false, false, ut, vt);
        EXPECT_NE(ut.find(std::string("P     0") + s.i), std::string::npos) << ut;
        EXPECT_EQ(!sink.texts().empty(), s.longMessage);
    }

    // The VT line of a Kalder machine: the tool's M-code digits.
    _tools kal = fixtures::tool(6, 'B', "SP", 10.0, 5.0);
    // Three digits give the VT line, but only with the Kalder flag, the fifth argument.
    std::memcpy(kal.numeric, "530", 3);
    NsGenQM540gHeaderStr(kal, "", "", false, true, ut, vt);
    EXPECT_EQ(vt, "(VT/T  6M530M  0    )");
    // The string still holds the line of the call before, so an empty result shows that it is
    // cleared when there is no VT line to write.
    NsGenQM540gHeaderStr(kal, "", "", false, false, ut, vt);
    EXPECT_EQ(vt, "");
    // A blank in the first place means the field isn't three digits, and no VT line is made even
    // with the flag set.
    std::memcpy(kal.numeric, " 53", 3);
    NsGenQM540gHeaderStr(kal, "", "", false, true, ut, vt);
    EXPECT_EQ(vt, "");
}

// Here the single lines come together as blocks in the order MA, WK, CL, UT. One tool is enough to
// show that its UT line follows the three fixed ones.
TEST_F(HeaderTest, QmHeader) {
    tools({fixtures::tool(105, 'A', "RO", 6.5)});
    put_qm540g_header();
    EXPECT_EQ(
        joined(blocks()),
        "(MA/SPCC                )|(WK/    1.60T 3000.00X 1500.00)|"
        "(CL/    0.00     0.00     0.00     0.00)|"
        "(UT/T105AROXL    6.50YL    6.50 AN    0.00         DC    0.00RL    0.00P     0I        )");
    // With the unit 'E': three decimals.
    clearText();
    setField(job().head.unit_text, "ENGL");
    // The head's values stay in thousandths whatever the unit, so 125 is 0.125. Two decimals would
    // lose its last digit.
    job().head.thickness = 125;
    job().head.sheet_x = 120000;
    job().head.sheet_y = 60000;
    put_qm540g_header();
    EXPECT_EQ(blocks()[1], "(WK/   0.125T 120.000X  60.000)");
}

// Compares the whole sheet, because column positions and empty lines matter to its reader. Sizes
// are listed Y before X, so the 8 x 4 oblong reads 4.00 X 8.00. A round tool leaves the angle
// empty, and only the CR tool fills the radius column. With no clamps set, the clamp line keeps
// its label and ends in a blank.
TEST_F(HeaderTest, SetupSheet) {
    sheetTools();
    put_setup_sheet();
    EXPECT_EQ(text(), "%\n"
                      "                SET-UP SHEET\n"
                      "\n"
                      "FILE NAME  : PANEL-A\n"
                      "MATERIAL   : SPCC\n"
                      "THICKNESS  :   1.60\n"
                      "BLANK SIZE : 3000.00 X 1500.00\n"
                      "\n"
                      "          TOOL LIST\n"
                      "\n"
                      "STATION     TYPE    ANGLE    SIZE (Y,X)       RADIUS\n"
                      "\n"
                      "T105        RO               6.50\n"
                      "T111        OB      0.00     4.00 X   8.00\n"
                      "T12        RE     90.00     5.00 X  10.00\n"
                      "T20        RO               8.00\n"
                      "T30        CR     45.00    10.00 X  10.00      2.00\n"
                      "\n"
                      "CLAMPS       : \n"
                      "MACHINE FILE : M1\n");
}

TEST_F(HeaderTest, SetupSheetDecimalsAndSpecialTools) {
    // The list links the name in the tool record to the one printed: ?001 in the record appears as
    // (LOUVRE) on the sheet.
    fixtures::writeText(inst, inst.folder("FMS_TEMP") + "SpToolNameList.txt",
                        fixtures::countedList({"?001*LOUVRE"}));
    _tools sp = fixtures::tool(40, 'D', "SP", 0.5, 0.25, 90.0);
    std::memcpy(sp.sp_name, "?001", 4);
    tools({fixtures::tool(2, 'A', "SQ", 0.5, 0.0, 45.0), sp});
    // Set at the first and last of the four clamps; the two at 0 between them are skipped, so the
    // values stand side by side.
    job().head.clamp_x[0] = 10000;
    job().head.clamp_x[3] = 40500;
    struct Case {
        const char* unit;
        const char* thickness;
        const char* square;
        const char* special;
        const char* clamps;
    };
    // The number of decimals follows the head's unit text and not the job's metric flag, which
    // stays true in both rows: ENGL gives three decimals and INCH two, for the thickness, tool
    // sizes and clamps. Angles keep two in either case.
    const Case cases[] = {
        {"ENGL", "THICKNESS  :  1.600", "T2        SQ     45.00    0.500",
         "T40        SP     90.00  (LOUVRE)  0.250 X  0.500",
         "CLAMPS       :  10.000    40.500   "},
        {"INCH", "THICKNESS  :   1.60", "T2        SQ     45.00     0.50",
         "T40        SP     90.00  (LOUVRE)   0.25 X   0.50",
         "CLAMPS       :   10.00     40.50   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        setField(job().head.unit_text, c.unit);
        clearText();
        put_setup_sheet();
        const std::string sheet = text();
        // The line ends on both sides make this a match of whole lines, so a wrong indent or a
        // missing trailing blank fails too.
        for (const char* l : {c.thickness, c.square, c.special, c.clamps})
            EXPECT_NE(sheet.find(std::string("\n") + l + "\n"), std::string::npos) << l << sheet;
    }
}

} // namespace
