// Part programs from setup-data NC files: the golden set-up sheet of a program, the tool and die
// lines one by one, the missing outline asked for, and the refusals.
#include "workbench/entry/setupsheet.h"

#include "workbench/entry/spofiles.h"
#include "workbench/entry/tests/fixture.h"

#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using entrytest::EntryTest;

// Runs the set-up sheet code against files in a test installation and compares the text it writes
// character by character. SetUp puts one part, PART1, in the shared selection table and installs
// ask as the callback for missing outlines; ask answers from askAnswer and leaves its arguments in
// askedFor, so a test sets the one before a call and checks the other after it. The conversion
// tests go from an NCD file and a tool list to a finished program. The others pass tool records
// straight to the tool or die writer and read the lines back from a scratch file.
std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A line of the tool list file in its columns (the data library's tool list writer's layout).
std::string utlLine(int tool, int station, int type, double x, double y, double s3, double angle,
                    const char* name, int air, int digits, double clearance) {
    // With each value inside its column a line takes 162 characters and the newline, so the buffer
    // has room to spare.
    char line[256];
    // Numbers have minimum widths only: a wider one pushes the columns after it to the right. The
    // name is cut or padded to six characters, so KEY8 gets two trailing blanks.
    std::snprintf(line, sizeof line,
                  "%2d%4d%c%8d%4d%4d%8.3f%8.3f%8.3f%8.3f%-6.6s%4d%4d%4d%4d%-4.4s%c%8.3f%2d%2d%2d%"
                  "2d%4d%2d%8.3f%6s%2d%8d%2d%8d%10s%-6.6s%8.3f\n",
                  5, 0, ' ', tool, station, type, x, y, s3, angle, name, 0, air, digits, 0, "", ' ',
                  0.0, 0, 0, 0, 0, 0, 0, 0.0, "", 0, 0, 0, 0, "", "", clearance);
    return line;
}

// Tool name, part name and inch flag of the last question, such as "NEW1 PART1 0". It stays empty
// while nothing is asked, which is how tests show that an outline was found or that no question
// was due.
std::string askedFor;
// Return value of the next questions. 1 supplies a size; 0 and 2 supply none and come back as the
// result of the tool writer.
int askAnswer = 1;
int ask(const std::string& tool, double& x, double& y, int inch, const std::string& part,
        const std::string&) {
    askedFor = tool + " " + part + " " + std::to_string(inch);
    // The size is in thousandths: 14500 and 4000 are printed as 14.500 x 4.000. With another
    // answer x and y stay as the caller passed them.
    if (askAnswer == 1)
        x = 14500, y = 4000;
    return askAnswer;
}

class SetupSheetProgramTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\PERM"));
        ASSERT_TRUE(winpath::makeFolder("C:\\DL"));
        StordexSelectionTable& table = StordexSelection();
        // The table is shared by the whole process, so it is replaced as a whole; records left by
        // an earlier test could otherwise match a part name.
        table = StordexSelectionTable();
        StordexSelectionRecord& r = table.records[0];
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        nsfield::setText(r.name, "PART1");
        nsfield::setText(r.material, "SPCC");
        nsfield::setText(r.machine, "M1");
        // These values are printed as they stand, giving "500.000, 300.000, 1.600" on the sheet
        // line, unlike the tool sizes, which are in thousandths.
        r.sheet_x = 500, r.sheet_y = 300, r.thickness = 1.6;
        table.count = 1;
        askAnswer = 1;
        askedFor.clear();
        SetMissingSpToolAsk(ask);
    }
    // The callback is a global setting and would otherwise stay installed for tests that do not
    // expect it.
    void TearDown() override {
        SetMissingSpToolAsk(nullptr);
        EntryTest::TearDown();
    }
    // Golden files are read from the source tree with the host's own streams, not through the test
    // installation. A missing file gives an empty string, so it shows up as a failed comparison
    // rather than a read error.
    std::string golden(const std::string& name) const {
        return readHostFile(std::string(NST_SOURCE_DIR) +
                            "/workbench/entry/tests/golden/setupsheet/" + name);
    }
    // The program as its text-mode lines read back.
    std::string program(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(textfile::readAll(path, bytes));
        std::string text;
        // Dropping each carriage return lets the expected texts use plain newlines.
        for (char c : bytes)
            if (c != '\r')
                text += c;
        return text;
    }
    // The tool lines of some tools, written into a file and read back.
    std::string toolLines(std::vector<_tools> tools, int& result) {
        FILE* f = textfile::open("C:\\DL\\T.TXT", "w");
        result = WriteSetupSheetTools(tools.data(), static_cast<int>(tools.size()), f, "PART1");
        // The file has to be closed before it is read back, since buffered lines may not have
        // reached it yet.
        std::fclose(f);
        return program("C:\\DL\\T.TXT");
    }
};

TEST_F(SetupSheetProgramTest, GoldenProgramOfAServerPart) {
    inst.writeFile("C:\\DL\\PART1.ncd", golden("PART1.ncd"));
    inst.writeFile("C:\\DL\\PART1.utl", utlLine(2, 2, 2, 10, 10, 0, 45, "", 0, 0, 0) +
                                            utlLine(3, 3, 3, 20, 5, 0, 90, "", 1, 201, 0) +
                                            utlLine(4, 3, 9, 10, 5, 1.5, 0, "", 0, 0, 0) +
                                            utlLine(9, 2, 11, 6.35, 6.35, 0, 0, "", 0, 0, 0) +
                                            utlLine(7, 4, 10, 0, 0, 0, 0, "KEY8", 0, 0, 0) +
                                            utlLine(12, 1, 1, 5, 5, 0, 0, "", 0, 0, 0.15));
    NsSpoFile& outline = SpoOutlineBuffer();
    SetSpoLine(outline, 0, 0, 0, 12000, 4000);
    // Tool 7 has the name KEY8 but a size of 0 x 0, so its outline must be on disk before the
    // conversion. The empty askedFor at the end shows that it was found.
    ASSERT_EQ(WriteSpoFile("C:\\KTV9R\\PERM\\KEY8.SPO", outline, 1), 1);
    ASSERT_EQ(ConvertNcdToPartProgram("C:\\DL\\PART1.ncd", "C:\\DL\\PART1.utl",
                                      "C:\\DL\\~stordex\\PART1.NC", "part1"),
              0); // the output folder does not exist
    ASSERT_TRUE(winpath::makeFolder("C:\\DL\\~stordex"));
    ASSERT_EQ(ConvertNcdToPartProgram("C:\\DL\\PART1.ncd", "C:\\DL\\PART1.utl",
                                      "C:\\DL\\~stordex\\PART1.NC", "PART1"),
              1);
    EXPECT_EQ(program("C:\\DL\\~stordex\\PART1.NC"), golden("expected-PART1.NC"));
    // This covers both conversions: the one refused for its missing folder shows no message
    // either.
    EXPECT_TRUE(sink.texts().empty());
    // The TP's default outline was written under its generated name.
    double w = 0, h = 0;
    EXPECT_EQ(GetSpoExtents("C:\\KTV9R\\PERM\\TP6350.SPO", w, h), 1);
    // The tool size of 6.35 is 6350 in thousandths and acts as a radius in the outline, so the
    // width is 2 x 6350 = 12700.
    EXPECT_DOUBLE_EQ(w, 12700);
    EXPECT_TRUE(askedFor.empty());
}

TEST_F(SetupSheetProgramTest, WithoutAToolListAndWithoutAMatchingName) {
    inst.writeFile("C:\\DL\\PART1.ncd", "G92X500.Y300.\nG50\n");
    // The tool list named here does not exist. That is no error: the sheet goes from the machine
    // line straight to its end, and the NC text follows unchanged.
    ASSERT_EQ(
        ConvertNcdToPartProgram("C:\\DL\\PART1.ncd", "C:\\DL\\NONE.utl", "C:\\DL\\P.NC", "PART1"),
        1);
    EXPECT_EQ(program("C:\\DL\\P.NC"),
              "\n(ORVANE SETUP SHEET)\n(NAME: PART1)\n(SHEET: 500.000, 300.000, 1.600, SPCC)\n"
              "(MACHINE: M1)\n(END)\n\nG92X500.Y300.\nG50\n");
    // The NCD file is there, so the refusal comes from the name, which the selection table does
    // not hold.
    EXPECT_EQ(ConvertNcdToPartProgram("C:\\DL\\PART1.ncd", "", "C:\\DL\\Q.NC", "OTHER"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File cannot convert: \nNot match name "
                                                     "between stordex & NCD file "});
    sink.clear();
    EXPECT_EQ(ConvertNcdToPartProgram("C:\\DL\\MISSING.ncd", "", "C:\\DL\\Q.NC", "PART1"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Internal Error: NCD file does not exist \nC:\\DL\\MISSING.ncd "});
}

// Each shape has its own line form. CR prints its first size twice and adds size3 as a radius,
// 2000 becoming R2.000; BR 12.7 turns into an SP line with the generated outline EX127; the blank
// shape gives no line, yet the result stays 1.
TEST_F(SetupSheetProgramTest, ToolLinesByShape) {
    _tools cr = fixtures::tool(5, 'B', "CR", 10, 5);
    cr.size3 = 2000;
    _tools cp = fixtures::tool(6, 'B', "CP", 1);
    _tools br = fixtures::tool(8, 'C', "BR", 12.7);
    _tools dd = fixtures::tool(10, 'C', "DD", 8, 6, 30);
    _tools blank = fixtures::tool(11, 'C', "  ", 8);
    int result = 0;
    EXPECT_EQ(toolLines({cr, cp, br, dd, blank}, result),
              "(T  5, CR, 10.000 x 10.000, R2.000, A0.000)\n(T  6, CP, 0)\n"
              "(T  8, SP, 12.700 x 12.700, A0.000, EX127)\n"
              "(T 10, DD, 8.000 x 6.000, A30.000)\n");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(winpath::exists("C:\\KTV9R\\PERM\\EX127.SPO"));
    EXPECT_EQ(FindToolShapeIndex("tp"), 14);
    EXPECT_EQ(FindToolShapeIndex("KI"), -2);
}

TEST_F(SetupSheetProgramTest, DieItemsAreJoined) {
    _tools a = fixtures::tool(3, 'B', "RO", 5);
    // Just the three digits are copied, without a terminating zero.
    std::memcpy(a.numeric, "201", 3);
    a.tool_flag = 'Y';
    _tools b = fixtures::tool(12, 'B', "RO", 5);
    std::memcpy(b.numeric, "045", 3); // a leading 0: no M item
    b.size4 = 150;
    _tools c = fixtures::tool(5, 'B', "RO", 5);
    std::memcpy(c.numeric, "123", 3);
    c.tool_flag = 'Y';
    c.size4 = 200;
    const _tools none = fixtures::tool(6, 'B', "RO", 5);
    const std::vector<_tools> tools = {a, b, c, none};
    FILE* f = textfile::open("C:\\DL\\D.TXT", "w");
    // Four tools give three lines: the last has no M number, air flag or clearance, and a die
    // without items is left out. The items keep the order M, AIR, DC, and a size4 of 150 prints as
    // DC0.150.
    EXPECT_EQ(WriteSetupSheetDies(tools.data(), 4, f, "P"), 1);
    std::fclose(f);
    EXPECT_EQ(program("C:\\DL\\D.TXT"),
              "(D  3, M201, AIR)\n(D 12, DC0.150)\n(D  5, M123, AIR, DC0.200)\n");
    std::string list;
    AppendListItem(list, "A");
    AppendListItem(list, "B");
    EXPECT_EQ(list, "A, B");
}

TEST_F(SetupSheetProgramTest, MissingOutlineIsAskedFor) {
    _tools sp = fixtures::tool(7, 'D', "SP", 0);
    nsfield::setText(sp.sp_short_name, "NEW1");
    int result = 0;
    EXPECT_EQ(toolLines({sp}, result), "(T  7, SP, 14.500 x 4.000, A0.000, NEW1)\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(askedFor, "NEW1 PART1 0");
    // toolLines works on a copy of sp, so the size answered before is not in it and the question
    // comes again. The answers 2 and 0 are passed on as the result.
    askAnswer = 2;
    toolLines({sp}, result);
    EXPECT_EQ(result, 2);
    askAnswer = 0;
    toolLines({sp}, result);
    EXPECT_EQ(result, 0);
}

// Names from the server become file names: only plain ones count.
TEST_F(SetupSheetProgramTest, NamesThatAreNoPlainFileNamesCountAsNoName) {
    _tools sp = fixtures::tool(7, 'D', "SP", 10, 10);
    nsfield::setText(sp.sp_short_name, "..\\X");
    _tools tp = fixtures::tool(9, 'D', "TP", 5);
    nsfield::setText(tp.sp_short_name, "A:B");
    int result = 0;
    // The two shapes differ once their name is rejected: SP is reported and skipped without a
    // question, while TP falls back to a default outline named from its size, 5 giving TP50. The
    // result is 1 in both cases.
    EXPECT_EQ(toolLines({sp, tp}, result), "(T  9, SP, 5.000 x 5.000, A0.000, TP50)\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Used tool: SP does not have special tool name"});
    EXPECT_TRUE(askedFor.empty());
    EXPECT_TRUE(winpath::exists("C:\\KTV9R\\PERM\\TP50.SPO"));
}

} // namespace
