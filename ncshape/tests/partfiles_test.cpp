// The part-program and machine/tool file utilities: the line scan and its comment rules, the
// current tool, the special-tool mode, the dummy tool and hit, the last-cut mark, the tool angles,
// the rotation list, the tool texts and the conversion of foreign NC files.
#include "ncshape/ncshapefiles.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "ncshape/tests/fixture.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cstdlib>
#include <filesystem>

namespace {

using nctest::tool;

// Keeps one program, PART.GCD, and its machine/tool file, PART.GMT, in the input folder. `program`
// builds the machine/tool file from the fixture's `tools` at the time of the call, so a test must
// fill `tools` before calling it. Later changes reach the disk only through another call.
class PartFiles : public nctest::NcTest {
  protected:
    // Writes a program (and, unless told otherwise, its machine/tool file).
    std::string program(const std::string& text, bool withToolFile = true) {
        // The name is fixed, so a second call in a test replaces the first program and a path
        // taken earlier then reads the new text.
        const std::string path = inputFile("PART.GCD");
        inst.writeFile(path, text);
        // Without the tool file, one left by an earlier call of the same test has to be removed,
        // or the lookup would still find it.
        if (withToolFile)
            inst.writeFile(inputFile("PART.GMT"), machineFile());
        else
            std::filesystem::remove(inst.host(inputFile("PART.GMT")));
        return path;
    }
    // The tool records of the machine/tool file as it now stands.
    std::vector<_tools> toolsOnDisk() const {
        // The file is a head, one machine record, then the tool records. The number of records
        // comes from the head, not from the file's length, so bytes after the tools are left out.
        const std::string bytes = inst.readFile(inputFile("PART.GMT"));
        NsGmtHead h;
        std::memcpy(&h, bytes.data(), sizeof h);
        std::vector<_tools> out(static_cast<std::size_t>(h.tool_count));
        std::memcpy(out.data(), bytes.data() + sizeof h + sizeof(_machine),
                    sizeof(_tools) * out.size());
        return out;
    }
};

// Programs are written back as text: CR LF line ends.
std::string crlf(const std::string& text) {
    std::string out;
    // Expects bare LF input; a CR already in the text would be doubled.
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

_tools special(int number, const char* mCode) {
    // `mCode` must hold at least three characters: exactly three are copied, without a terminator.
    _tools t = tool(number, 'B', "SP", 0);
    std::memcpy(t.numeric, mCode, 3);
    return t;
}

TEST(PartFileLines, BreakLinesAreAPercentOrAFirstGWordOf10Or50) {
    struct Case {
        // Only the first G word decides, wherever it stands: X1.G50 breaks, G01G50 does not. The
        // whole number is compared, so G100 is not taken for G10, nor G5 for G50.
        const char* line;
        bool breaks;
    } cases[] = {{"%", true},      {"X1.%", true},    {"G50", true},      {"G10X1.Y1.", true},
                 {"X1.G50", true}, {"G01G50", false}, {"G100X1.", false}, {"G5", false},
                 {"M30", false},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsGcodeBreakLine(c.line), c.breaks) << c.line;
}

// Lines 5 and 9 (from 0): T101 and M100; comments and comment blocks are passed over; a line
// longer than any buffer is read whole.
TEST_F(PartFiles, TheCurrentToolFollowsTWordsM100AndComments) {
    // 306 characters with the T word at the very end: a reader that cut the line short would still
    // answer 7 for it.
    const std::string longLine = "X1." + std::string(300, ' ') + "T55";
    const std::string path = program("G92X100.Y50.\n(T201)\n(BLOCK\nT202\n)\nT101\nX1.T7(T9)\n" +
                                     longLine + "\n(A)(B)T8\nM100\nX2.Y2.\nG50\nT303\n");
    struct Case {
        int line;
        int tool;
    } cases[] = {{0, 0}, {4, 0}, {5, 101}, {6, 7}, {7, 55}, {8, 55}, {9, 0}, {10, 0}, {12, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CetCurrentTool(c.line, path.c_str()), c.tool) << "line " << c.line;
    // Without the machine/tool file beside it: 0.
    program("T101\nX1.\n", false);
    // The program text does hold T101, so the 0 comes from the absent tool file alone, and no
    // message is shown.
    EXPECT_EQ(CetCurrentTool(1, path.c_str()), 0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartFiles, TheSpecialToolModeNeedsAnSpToolWithMCode506To509) {
    // The M codes lie on both sides of each limit: 505 and 510 are just outside, 506 and 509 just
    // inside.
    tools = {special(201, "505"), special(202, "506"), special(203, "509"), special(204, "510"),
             tool(205, 'B', "RE", 1000, 1000)};
    // An M code inside the range on an RE tool, so that only the shape can turn it down. T999
    // below is in no record at all.
    std::memcpy(tools.back().numeric, "507", 3);
    const char* lines[] = {"T201", "T202", "T203", "T204", "T205", "T999"};
    const int modes[] = {0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const std::string path = program(std::string("G92X1.Y1.\n") + lines[i] + "\nX1.\n");
        EXPECT_EQ(Check_in_M50X_mode(2, path.c_str()), modes[i]) << lines[i];
    }
    // A broken machine/tool file: its message and 0.
    const std::string path = program("T202\n");
    // Five bytes cannot fill the head. The message spells the extension in lower case because the
    // call gets only the program's path and derives the tool file's name from it.
    inst.writeFile(inputFile("PART.GMT"), "short");
    EXPECT_EQ(Check_in_M50X_mode(0, path.c_str()), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"read error (HEADER_DS_SIZE)\n" + inputFile("PART.gmt")});
}

// The one-pass form answers for every line what the two line-by-line calls answer, also past the
// end and before the start, and all 0 without the machine/tool file.
TEST_F(PartFiles, ToolsInForceForManyLinesAnswerAsTheCallsLineByLine) {
    tools = {special(202, "506"), tool(101, 'A', "RO", 1000), special(204, "510")};
    const std::string path = program("G92X100.Y50.\n(T201)\n(BLOCK\nT202\n)\nT202\nX1.T101(T9)\n"
                                     "(A)(B)T204\nM100\nX2.T202\nG50\nT101\nX3.\n");
    std::vector<int> lines;
    for (int line = -1; line <= 14; ++line)
        lines.push_back(line);
    // From here on this `tools` hides the fixture's tool table, which is already written to disk.
    std::vector<int> tools, m50x;
    ASSERT_EQ(ReadToolsInForce(path.c_str(), lines, tools, m50x), 1);
    ASSERT_EQ(tools.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(tools[i], CetCurrentTool(lines[i], path.c_str())) << "line " << lines[i];
        EXPECT_EQ(m50x[i], Check_in_M50X_mode(lines[i], path.c_str())) << "line " << lines[i];
    }
    // Fixed values beside the comparison, which would also hold if both forms answered 0
    // throughout.
    EXPECT_EQ(tools[6], 202); // line 5
    EXPECT_EQ(m50x[6], 1);
    program("T202\nX1.\n", false);
    // The vectors still hold sixteen answers from the first call; they must come back with exactly
    // one entry per line asked for.
    ASSERT_EQ(ReadToolsInForce(path.c_str(), {0, 1}, tools, m50x), 0);
    EXPECT_EQ(tools, (std::vector<int>{0, 0}));
    EXPECT_EQ(m50x, (std::vector<int>{0, 0}));
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartFiles, TheDummyToolIsAppendedUnlessTheTableIsNearlyFull) {
    // 98 tools: the first "RO" station, the file unchanged.
    tools.clear();
    // Numbers 300 to 397, with the only RO at index 40, hence the 340 expected below.
    for (int i = 0; i < 98; ++i)
        tools.push_back(tool(300 + i, 'B', i == 40 ? "RO" : "SQ", 1000));
    program("X1.\n");
    const std::string gmt = inputFile("PART.GMT");
    const std::string before = inst.readFile(gmt);
    EXPECT_EQ(Add_Dummy_UsedTool_GMT(gmt.c_str()), 340);
    EXPECT_EQ(inst.readFile(gmt), before);
    // Turns that RO into another SQ, leaving no round tool to fall back on.
    tools[40].shape[0] = 'S', tools[40].shape[1] = 'Q';
    program("X1.\n");
    EXPECT_EQ(Add_Dummy_UsedTool_GMT(gmt.c_str()), 300); // no "RO": the first tool

    // Three tools and entries after them: the dummy goes after the tools, the rest is kept.
    tools = {tool(101, 'A', "RO", 3000), tool(12, 'C', "RE", 50000, 5000)};
    program("X1.\n");
    // Seven bytes after the last tool record: the new record must go in before them and push them
    // back unchanged.
    inst.writeFile(gmt, inst.readFile(gmt) + "ENTRIES");
    ASSERT_EQ(Add_Dummy_UsedTool_GMT(gmt.c_str()), 299);
    const std::vector<_tools> now = toolsOnDisk();
    ASSERT_EQ(now.size(), 3u);
    const _tools& d = now[2];
    // The unary plus hands the check a value instead of a reference to the record's field.
    EXPECT_EQ(+d.tool_no, 299);
    // Reads two bytes from `key` on, so it also covers the field that follows it in the record.
    EXPECT_EQ(std::string(&d.key, 2), "KA");
    EXPECT_EQ(std::string(d.shape, 2), "SQ");
    EXPECT_EQ(+d.size_x, 2);
    EXPECT_EQ(+d.size_y, 2);
    EXPECT_EQ(d.tool_flag, 'N');
    EXPECT_EQ(d.letter_56, 'N');
    EXPECT_EQ(+d.angle, 0);
    const std::string after = inst.readFile(gmt);
    EXPECT_EQ(after.substr(after.size() - 7), "ENTRIES");
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartFiles, ToolAnglesTurnButRoundAndAutoIndexTools) {
    // Angles are in thousandths of a degree, so 90 adds 90000: the third tool goes from 1000 to
    // 91000 and the fourth from 0 to 90000. The RO keeps its 5000 and the auto-index tool its 0.
    tools = {tool(101, 'A', "RO", 3000, 0, 5000), tool(12, 'C', "RE", 50000, 5000, 0, 'A'),
             tool(13, 'C', "RE", 50000, 5000, 1000), tool(14, 'C', "sp", 1000)};
    program("X1.\n");
    const std::string gmt = inputFile("PART.GMT");
    ASSERT_EQ(Update_Gmt_UsedTool_by_Angle(gmt.c_str(), 90), 1);
    std::vector<int> angles;
    for (const _tools& t : toolsOnDisk())
        angles.push_back(+t.angle);
    EXPECT_EQ(angles, (std::vector<int>{5000, 0, 91000, 90000}));
    // No tools: 1, nothing changed; a missing file: its message and 0.
    tools.clear();
    program("X1.\n");
    const std::string empty = inst.readFile(gmt);
    EXPECT_EQ(Update_Gmt_UsedTool_by_Angle(gmt.c_str(), 90), 1);
    EXPECT_EQ(inst.readFile(gmt), empty);
    EXPECT_EQ(Update_Gmt_UsedTool_by_Angle("C:\\NONE.GMT", 90), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"open error \nC:\\NONE.GMT"});
}

// The hit lies halfway along the G1 move: from X10 to X30 at Y10 gives X20.000Y10.000. It is
// written near the top but depends on moves further down, so these must be read before the line
// can be written. T299 is the number Add_Dummy_UsedTool_GMT gives its tool.
TEST_F(PartFiles, TheDummyHitGoesAfterTheG92Line) {
    const std::string out = inputFile("OUT.GCD");
    struct Case {
        const char* what;
        std::string program;
        std::string written;
        double hitX, hitY, lastX, lastY;
    } cases[] = {
        {"a long G1 move", "G92X100.Y50.\nG00X10.Y10.\nG01X30.Y10.\nM104\nG01X30.05\n%\nX99.\n",
         "G92X100.Y50.\nG90X20.000Y10.000T299\nG00X10.Y10.\nG01X30.Y10.\nM104\nG01X30.05\n%\nX99."
         "\n",
         20, 10, 30.05, 10},
        {"no G92 line", "G00X10.Y10.\nG01X30.Y10.\n", "G00X10.Y10.\nG01X30.Y10.\n", -1, -1, 30, 10},
        {"no G1 move", "G92X1.Y1.\n(G01X5.)\nX5.\n",
         "G92X1.Y1.\nG90X0.000Y0.000T299\n(G01X5.)\nX5.\n", -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = program(c.program);
        // The -1 shows whether the hit was set: without a G92 line or a G1 move both values stay
        // as the caller left them, even though the latter case still writes a hit at 0,0.
        double hx = -1, hy = -1, lx = 0, ly = 0;
        EXPECT_EQ(Add_Dummy_Tool_GCD(path.c_str(), out.c_str(), &hx, &hy, &lx, &ly), 1) << c.what;
        // Lines after the % are copied too, although X99. does not count as the last position.
        EXPECT_EQ(inst.readFile(out), crlf(c.written)) << c.what;
        EXPECT_EQ(std::vector<double>({hx, hy, lx, ly}),
                  std::vector<double>({c.hitX, c.hitY, c.lastX, c.lastY}))
            << c.what;
    }
    double v[4] = {};
    EXPECT_EQ(Add_Dummy_Tool_GCD("C:\\NONE.GCD", out.c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to open file  C:\\NONE.GCD"});
    // An output that cannot be opened gives -1, which sets it apart from the 0 for a missing
    // input.
    EXPECT_EQ(Add_Dummy_Tool_GCD(program("G92X1.Y1.\n").c_str(), "C:\\NO\\SUCH\\OUT.GCD", &v[0],
                                 &v[1], &v[2], &v[3]),
              -1);
}

TEST_F(PartFiles, TheLastCutLineBeforeTheEndIsMarked) {
    // The mark goes on the G03: arcs count as cuts, while the G01 inside a comment and the one
    // after M30 and % do not. The file is rewritten in place.
    const std::string path =
        program("G92X0Y0\nG01X10.\n(G01X50.)\nG03X5.Y5.I1.J1.\nM30\n%\nG01X20.\n");
    ASSERT_EQ(Add_Last_Laser_GCD(path.c_str()), 1);
    EXPECT_EQ(inst.readFile(path),
              crlf("G92X0Y0\nG01X10.\n(G01X50.)\nG03X5.Y5.I1.J1.(LAST)\nM30\n%\nG01X20.\n"));
    EXPECT_EQ(Add_Last_Laser_GCD("C:\\NONE.GCD"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to open file  C:\\NONE.GCD"});
}

TEST_F(PartFiles, TheLastCutRunsAlongYWhenItsXStays) {
    // The last cut must be a straight one. The G02 ends at the X it started from and still gives
    // 0, and a bare X20. after G01Y5. continues the cut and changes the answer. After the %
    // nothing counts, and a program without a cut gives 0.
    struct Case {
        const char* program;
        int along;
    } cases[] = {{"G01X10.Y0\nG01Y20.\n", 1},          {"G01X10.Y0\nG01X20.Y20.\n", 0},
                 {"G01X10.\nG02X10.Y5.I0J1.\n", 0},    {"G01X10.\nG01Y5.\nX20.\n", 0},
                 {"G01X10.\nG01Y5.\n%\nG01X20.\n", 1}, {"X10.\n", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Check_Last_LaserCut(program(c.program).c_str()), c.along) << c.program;
}

TEST_F(PartFiles, TheRotationListKeepsNamesAndTenValuesPerPart) {
    // The first line is the number of parts, then each part has a name line and ten value lines.
    // Text from // on is dropped, with or without a tab before it. PART3 stops after one value to
    // cover a file that ends early.
    std::string text = "003\t// number of parts data\nPART1\t// note\n";
    for (int k = 0; k < 10; ++k)
        text += std::to_string(k) + "\t// x\n";
    text += "PART2//x\n";
    for (int k = 0; k < 10; ++k)
        text += std::to_string(10 * k) + "\n";
    text += "PART3\n1\n";
    inst.writeFile("C:\\KTV9R\\FMS\\TEMP\\UL_PartsAngleList.dat", text);
    UL_PartsAngleList list[3] = {};
    int count = -1;
    EXPECT_EQ(Read_UL_PartsAngleList(list, &count, 3), 3);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(list[0].name, "PART1");
    EXPECT_EQ(list[0].angle[3], 3);
    EXPECT_STREQ(list[1].name, "PART2");
    EXPECT_EQ(list[1].angle[9], 90);
    EXPECT_STREQ(list[2].name, "PART3");
    EXPECT_EQ(list[2].angle[0], 1);
    EXPECT_EQ(list[2].angle[1], 0); // the file ends
    // The names are allocated by the reader and belong to the caller, who releases them with
    // `free`, not `delete`.
    for (UL_PartsAngleList& p : list)
        std::free(p.name);
    // Room for one: one is read.
    UL_PartsAngleList one[1] = {};
    // The count reports the parts stored, not the 3 the file announces.
    EXPECT_EQ(Read_UL_PartsAngleList(one, &count, 1), 1);
    EXPECT_EQ(count, 1);
    std::free(one[0].name);
    std::filesystem::remove(inst.host("C:\\KTV9R\\FMS\\TEMP\\UL_PartsAngleList.dat"));
    EXPECT_EQ(Read_UL_PartsAngleList(one, &count, 1), 0);
    EXPECT_EQ(count, 0);

    std::string temp;
    GetCustomerPath_Temp(temp);
    // The path ends in a backslash, so a file name can be appended directly.
    EXPECT_EQ(temp, "c:\\ktv9r\\fms\\temp\\");
}

TEST_F(PartFiles, ToolTextsShowTheShapeAndSizes) {
    // The tool table is shared library state: it is reset before the rows go in and again at the
    // end, to keep them out of other tests.
    NsResetLibraryState();
    _tools* table = NsCurToolTable();
    const _tools rows[] = {tool(12, 'C', "RE", 30000, 5000),
                           tool(13, 'C', "ob", 20000, 8000, 45000), tool(101, 'A', "RO", 10000),
                           tool(102, 'A', "SQ", 10000, 0, 90000, 'A'),
                           tool(103, 'A', "BR", 10000, 0, 0, 'A')};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        table[i] = rows[i];
    // Gives row 102 a second identity, station 7 with 345, for the lookup by code below.
    table[3].other_tool = 7;
    table[3].extra = 345;
    struct Case {
        // Sizes and angles are thousandths shown with three decimals, so 30000 reads 30.000. A
        // zero angle is left out, and BR shows neither its size nor the (AI) its flag would give.
        int tool;
        const char* text;
    } cases[] = {{12, "RE 30.000 x 5.000 "},
                 {13, "ob 20.000 x 8.000  45.000 "},
                 {101, "RO 10.000 "},
                 {102, "SQ 10.000  90.000  (AI)"},
                 {103, "BR "},
                 {104, ""}};
    for (const Case& c : cases) {
        // Starts with old text to show that a tool not found, 104, empties the string as well as
        // returning 0.
        std::string text = "old";
        EXPECT_EQ(GetToolTextByNumber(c.tool, text), *c.text ? 1 : 0) << c.tool;
        EXPECT_EQ(text, c.text) << c.tool;
    }
    std::string text;
    EXPECT_EQ(GetToolTextByCode(7, 3456, text), 1); // T0073456: station 7, second half 345
    EXPECT_EQ(text, "SQ 10.000  90.000  (AI)");
    EXPECT_EQ(GetToolTextByCode(102, 3450, text), 1); // by its own number
    // 3466 gives 346 once its last digit is dropped, which no row has; 3456 and 3450 both give
    // 345.
    EXPECT_EQ(GetToolTextByCode(7, 3466, text), 0);
    EXPECT_EQ(text, "");
    NsResetLibraryState();
}

// The conversion library of this installation converts nothing: its message, and 0. A
// configuration that cannot be read fails the conversion and leaves the host program running.
TEST_F(PartFiles, TheNcConversionFailsWithTheLibrarysMessage) {
    NsResetLibraryState();
    const std::string gcd = inputFile("NEW.GCD"), gmt = inputFile("NEW.GMT"),
                      gsp = inputFile("NEW.GSP");
    // No configuration has been written yet, so this call fails before it gets to the conversion
    // itself.
    EXPECT_EQ(NC_2_GCDGMT_Conversion("C:\\NC\\A.NC", gcd.c_str(), gmt.c_str(), gsp.c_str(), 0), 0);
    ASSERT_FALSE(sink.texts().empty());
    // `rfind` from position 0 can match only at the start, so this checks the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(sink.texts().front().rfind("Can't read configuration data", 0), 0u)
        << sink.texts().front();
    sink.clear();

    // With both configuration files in place the same call gets as far as the conversion. There is
    // no reset in between: the failed read before must not stick.
    fixtures::writeSetup(inst, fixtures::setupRecord());
    fixtures::writeNstPr(inst, NsNstPrHead{}, fixtures::MachineDesc{});
    EXPECT_EQ(NC_2_GCDGMT_Conversion("C:\\NC\\A.NC", gcd.c_str(), gmt.c_str(), gsp.c_str(), 0), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Part file conversion is not available.\nC:\\NC\\A.NC"});
    EXPECT_FALSE(inst.fileExists(gcd));
    NsResetLibraryState();
}

} // namespace
