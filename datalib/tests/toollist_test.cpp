// Tests of the .UTL tool list (write, read back, the used columns), the tool reassignment of a
// source file and the compact tool table.
#include "datalib/tests/fixture.h"

#include "datalib/nssource.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"

#include <algorithm>
#include <filesystem>

using datalibtest::bytesOf;
using datalibtest::DataLibTest;

namespace {

// Feeds tool records and hand-built bytes to the library and compares the exact bytes, the records
// read back and the messages collected in sink. Tests of the tool list build records with toolOf
// or raw lines with utlLine and pass them through NsGenerateUtlFile and NsReadUtlFile in the
// temporary folder. ToolReassignTest builds on this fixture and gives NsUpdateZcpSrcTool small
// binary source files put together by sourceLine and sourceFile. The last test calls
// sBuildToolTable directly on records in memory. Output buffers are often filled with a marker
// byte first, so that a field left alone can be told from one set to zero.
class ToolListTest : public DataLibTest {
  protected:
    void SetUp() override {
        DataLibTest::SetUp();
        configure();
    }
};

// Sizes and angle are given in whole units, while the records hold thousandths: 20.0 here comes
// back from a written list as 20000. Fields set straight on a record, such as size3 = 3000 for
// 3.0, must already be in thousandths.
_tools toolOf(int number, char station, const char* shape, double x, double y, double angle,
              char autoIndex = ' ') {
    _tools t = fixtures::tool(number, station, shape, x, y, angle, autoIndex);
    t.tool_flag = 'N';
    return t;
}

// One tool line as the system writes it, for lines a test writes by hand.
std::string utlLine(int tool, int stationIndex, int type, double x, double y, const char* name,
                    int autoIndex) {
    // The fixed widths add up to 162 characters and the newline, so the buffer has room to spare.
    // A value too wide for its field would push the later columns to the right, and a reader that
    // goes by column would then pick up the wrong text.
    char line[256];
    std::snprintf(
        line, sizeof line,
        "%2d%4d%c%8d%4d%4d%8.3f%8.3f%8.3f%8.3f%-6.6s%4d%4d%4d%4d%-4.4s%c%8.3f%2d%2d%2d%2d%"
        "4d%2d%8.3f%6s%2d%8d%2d%8d%10s%-6.6s%8.3f\n",
        5, 0, ' ', tool, stationIndex, type, x, y, 0.0, 0.0, name, 0, 0, 0, 0, "", ' ', 0.0,
        autoIndex, 0, 0, 0, 0, 0, 0.0, "", 0, 0, 0, 0, "", "", 0.0);
    return line;
}

} // namespace

TEST_F(ToolListTest, WrittenLineHasTheSystemColumns) {
    fixtures::MachineDesc desc;
    _tools t = toolOf(102, 'C', "RE", 20.0, 5.0, 45.0, 'A');
    t.extra = 7;
    desc.tools = {t};
    const NsGmtHead head = fixtures::gmtHead(desc, "ver2.50");
    // The name is given without folder or extension; the result is PART1.UTL in the temporary
    // folder. The empty last argument means that no special-tool file is used.
    ASSERT_EQ(NsGenerateUtlFile("PART1", head, desc.tools.data(), ""), 1);
    // Checked by hand against the format: type 5, tool 102 in columns 7-14, station index 3 + 5 for
    // an auto-index station in 15-18, type 4 (RE) in 19-22, sizes and angle, the auto-index 1 in
    // 90-91 and the extra number 7 in 120-127 (the head's version begins "ver").
    const std::string expected = std::string(" 5   0 ") + "     102" + "   8" + "   4" +
                                 "  20.000" + "   5.000" + "   0.000" + "  45.000" + "      " +
                                 "   0   0   0   0" + "    " + " " + "   0.000" + " 1 0 0 0" +
                                 "   0" + " 0" + "   0.000" + "      " + " 0" + "       7" + " 0" +
                                 "       0" + "          " + "      " + "   0.000" + "\r\n";
    std::string bytes;
    ASSERT_TRUE(textfile::readAll(tempFile("PART1.UTL"), bytes));
    EXPECT_EQ(bytes, expected);
    // The searched text starts with blanks, so the position found is the start of the
    // right-aligned field and not of its digits.
    EXPECT_EQ(bytes.find("     102"), 7u);
    EXPECT_EQ(bytes.find("       7"), 120u);

    // Without "ver" in the head the extra number is written 0.
    ASSERT_EQ(NsGenerateUtlFile("PART1", fixtures::gmtHead(desc, "2.50"), desc.tools.data(), ""),
              1);
    // The second call replaced the file of the same name, so these bytes come from the head
    // without "ver".
    ASSERT_TRUE(textfile::readAll(tempFile("PART1.UTL"), bytes));
    EXPECT_EQ(bytes.substr(120, 8), "       0");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(ToolListTest, RoundTripKeepsTheUsedColumns) {
    // The part's special-tool file names tool 105.
    const std::string gsp = inst.folder("FMS_INP") + "\\PART2.GSP";
    // The name has ten characters but the name column only six, so tool 105 comes back as LONGNA
    // and the writer reports the cut once.
    inst.writeFile(gsp, "1.00\r\n001\r\n105*LONGNAME12\r\n");

    std::vector<_tools> tools;
    // Size Y is 0 on purpose: a round tool is given by X alone, and 10.0 by 0.0 comes back as
    // 10000 by 10000.
    _tools ro = toolOf(101, 'B', "RO", 10.0, 0.0, 0.0);
    ro.tool_flag = 'Y';
    std::memcpy(ro.numeric, "12", 2);
    tools.push_back(ro);
    tools.push_back(toolOf(102, 'C', "RE", 20.0, 5.0, 45.0, 'A'));
    _tools tr = toolOf(103, 'D', "TR", 8.0, 8.0, 90.0);
    nsfield::setText(tr.sp_short_name, "TRI");
    tools.push_back(tr);
    _tools cr = toolOf(104, 'B', "CR", 6.0, 6.0, 0.0);
    cr.size3 = 3000;
    tools.push_back(cr);
    // Auto-index stations do not share one offset: A goes to index 12, while C of tool 102 goes to
    // 3 + 5 = 8. Reading has to undo both.
    tools.push_back(toolOf(105, 'A', "SP", 0.0, 0.0, 30.0, 'A'));
    _tools sq = toolOf(106, 'E', "SQ", 4.0, 9.0, 0.0);
    // A blank here comes back as the character 0 followed by two zero bytes.
    sq.numeric[0] = ' ';
    // Size 4 is not part of the table of expectations below and is checked on its own after the
    // loop.
    sq.size4 = 1500;
    tools.push_back(sq);
    _tools sd = toolOf(107, 'F', "SD", 2.5, 1.25, -30.0);
    nsfield::setText(sd.sp_short_name, "NAMED"); // not a named type: not read back
    tools.push_back(sd);
    fixtures::MachineDesc desc;
    desc.tools = tools;
    ASSERT_EQ(NsGenerateUtlFile("PART2", fixtures::gmtHead(desc), tools.data(), gsp), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"SP tool file name is too long for QM540G.  "
                                                     "It will be truncated to 6 characters."});

    _tools read[kNsToolTableSize];
    // The fill makes stale bytes visible. A field the reader forgot to set would show 0x55 bytes,
    // which a zeroed array would hide.
    std::memset(read, 0x55, sizeof read);
    int count = 0;
    ASSERT_EQ(NsReadUtlFile(tempFile("PART2.UTL"), count, read), 1);
    // This has to stop the test on a wrong count, because the loop uses count to index the seven
    // expectations.
    ASSERT_EQ(count, 7);
    struct Expect {
        int tool;
        char station;
        const char* shape;
        int x, y, size3, angle;
        const char* name;
        char flag;
        const char* numeric; // 3 bytes
        char autoIndex;
    };
    const Expect expected[] = {
        {101, 'B', "RO", 10000, 10000, 0, 0, "", 'Y', "12\0", ' '},     // Y written as X
        {102, 'C', "RE", 20000, 5000, 0, 45000, "", 'N', "0\0\0", 'A'}, // letter back from H
        {103, 'D', "TR", 8000, 8000, 0, 0, "TRI", 'N', "0\0\0", ' '},   // 90 degrees comes back 0
        {104, 'B', "CR", 6000, 6000, 3000, 0, "", 'N', "0\0\0", ' '},   // Y = X on reading
        {105, 'A', "SP", 0, 0, 0, 30000, "LONGNA", 'N', "0\0\0", 'A'},  // index 12
        {106, 'E', "SQ", 4000, 4000, 0, 0, "", 'N', "0\0\0", ' '},
        {107, 'F', "SD", 2500, 1250, 0, -30000, "", 'N', "0\0\0", ' '},
    };
    for (int i = 0; i < count; ++i) {
        const Expect& e = expected[i];
        const _tools& r = read[i];
        SCOPED_TRACE(e.tool);
        // The unary plus makes a temporary copy of the number. EXPECT_EQ takes its arguments by
        // reference, and a member of a file record may not be aligned for that.
        EXPECT_EQ(+r.tool_no, e.tool);
        EXPECT_EQ(r.station, e.station);
        EXPECT_EQ(std::string(r.shape, 2), e.shape);
        EXPECT_EQ(+r.size_x, e.x);
        EXPECT_EQ(+r.size_y, e.y);
        EXPECT_EQ(+r.size3, e.size3);
        EXPECT_EQ(+r.angle, e.angle);
        EXPECT_EQ(nsfield::text(r.sp_short_name), e.name);
        EXPECT_EQ(r.tool_flag, e.flag);
        // The length is given because the text holds zero bytes. Built from the pointer alone, the
        // string would end at the first of them and the bytes behind it would go unchecked.
        EXPECT_EQ(std::string(r.numeric, 3), std::string(e.numeric, 3));
        EXPECT_EQ(r.auto_index, e.autoIndex);
    }
    EXPECT_EQ(+read[5].size4, 1500);
    // The records are zeroed before they are filled, the rest of the table untouched.
    EXPECT_EQ(+read[0].extra, 0);
    EXPECT_EQ(+read[0].other_tool, 0);
    // Seven tools fill entries 0 to 6, so entry 7 must still hold the two fill bytes.
    EXPECT_EQ(+read[7].tool_no, 0x5555);
}

TEST_F(ToolListTest, ReadingTurnsAutoIndexLettersBackAndKeepsToTheTable) {
    const std::string path = tempFile("HAND.UTL");
    // Five tool lines meet a table of four entries, so tool 15 is the one that does not fit. Index
    // 8 appears with and without the auto-index mark, since only the mark decides between C and H.
    inst.writeFile(path, "1 a head line that is not a tool\n" +
                             utlLine(11, 12, 1, 1.0, 1.0, "", 1) + // "L" -> "A"
                             utlLine(12, 8, 1, 1.0, 1.0, "", 1) +  // "H" -> "C"
                             utlLine(13, 8, 1, 1.0, 1.0, "", 0) +  // "H" stays
                             utlLine(14, 2, 16, 1.0, 1.0, "", 0) + // no such tool type
                             utlLine(15, 2, 1, 1.0, 1.0, "", 0));
    // The guard lies directly behind the table, so a fifth record written past the end would
    // change its bytes and fail the comparison below instead of damaging something unnoticed.
    struct {
        _tools table[4];
        _tools guard;
    } buffer;
    std::memset(&buffer, 0x44, sizeof buffer);
    const std::string guard = bytesOf(buffer.guard);
    int count = 0;
    ASSERT_EQ(NsReadUtlFile(path, count, buffer.table, 4), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(buffer.table[0].station, 'A');
    EXPECT_EQ(buffer.table[0].auto_index, 'A');
    EXPECT_EQ(buffer.table[1].station, 'C');
    EXPECT_EQ(buffer.table[2].station, 'H');
    EXPECT_EQ(buffer.table[2].auto_index, ' ');
    // The unknown type 16 does not drop the tool. Its entry stays in the table with a blank shape
    // and counts towards the limit.
    EXPECT_EQ(std::string(buffer.table[3].shape, 2), "  ");
    EXPECT_EQ(bytesOf(buffer.guard), guard);
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[0], "NsReadUtlFile() - invalid tool type detected");
    EXPECT_EQ(sink.texts()[1],
              "NsReadUtlFile() - more than 4 tools, the rest is not read: " + path);

    sink.clear();
    EXPECT_EQ(NsReadUtlFile(tempFile("NONE.UTL"), count, buffer.table), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fail to open .UTL file for reading: " +
                                                     tempFile("NONE.UTL")});
}

// A list from elsewhere may hold any number in a size column: beyond the int range the size is
// the range's end, not-a-number gives 0 (the conversion alone would be undefined).
TEST_F(ToolListTest, ReadingSizesBeyondTheIntRange) {
    std::string line = utlLine(1, 1, 4, 1.0, 1.0, "", 0);
    // Each replacement is exactly eight characters long, so the columns behind it stay where they
    // are. In thousandths 99999999 becomes 99999999000, far above the largest int of 2147483647.
    line.replace(23, 8, "99999999"); // size X, columns 23-30
    line.replace(31, 8, "-9999999"); // size Y
    line.replace(39, 8, "     nan"); // size 3
    // The exponent form is accepted as a number too, and the angle is held to the int range just
    // like the sizes.
    line.replace(47, 8, "1e300   "); // angle
    const std::string path = tempFile("HUGE.UTL");
    inst.writeFile(path, line);
    _tools read[2] = {};
    int count = 0;
    ASSERT_EQ(NsReadUtlFile(path, count, read, 2), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(+read[0].size_x, INT32_MAX);
    EXPECT_EQ(+read[0].size_y, INT32_MIN);
    EXPECT_EQ(+read[0].size3, 0);
    EXPECT_EQ(+read[0].angle, INT32_MAX);
}

TEST_F(ToolListTest, WriterMessages) {
    fixtures::MachineDesc desc;
    // The first tool has a shape code that is not known, the second a CR whose X of 1.0 differs
    // from its Y of 2.0. Each causes one message, in tool order.
    desc.tools = {toolOf(1, 'A', "XX", 1.0, 1.0, 0.0), toolOf(2, 'A', "CR", 1.0, 2.0, 0.0)};
    ASSERT_EQ(NsGenerateUtlFile("PART3", fixtures::gmtHead(desc), desc.tools.data(), ""), 1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "NsGenerateUtlFile() - invalid tool type detected",
                                "Invalid CR tool size (X not = Y) for QM540G is detected."}));
    std::string bytes;
    ASSERT_TRUE(textfile::readAll(tempFile("PART3.UTL"), bytes));
    EXPECT_EQ(bytes.substr(19, 4), "   0"); // type 0 for the unknown code
    // Both complaints are warnings only: the call returned 1 and both tools have their line in the
    // file.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);

    sink.clear();
    const std::string path = tempFile("NOFOLDER\\PART4.UTL");
    // The folder in the part name does not exist, so the file cannot be created. This is the case
    // that returns 0, unlike the warnings above.
    EXPECT_EQ(NsGenerateUtlFile("NOFOLDER\\PART4", fixtures::gmtHead(desc), desc.tools.data(), ""),
              0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fail to open .UTL file for writing: " + path});
}

// ---- tool reassignment ----------------------------------------------------------------------

namespace {

struct Item {
    // The code decides how many bytes follow it: 40 characters for item 38, a four-byte value for
    // other codes. The value given with item 38 is not written.
    std::int16_t code;
    std::int32_t value;
};

// A source line: length, reserved byte, pattern code, items (item 38 with a 40-character text).
std::string sourceLine(std::int16_t pattern, const std::vector<Item>& items) {
    std::string body(1, '\0');
    body += bytesOf(pattern);
    for (const Item& item : items) {
        body += bytesOf(item.code);
        if (item.code == 38)
            body += std::string(40, 'T');
        else
            body += bytesOf(item.value);
    }
    // The length byte counts itself. Pattern 10 with the single item 37 has a body of 1 + 2 + 2 +
    // 4 = 9 bytes and the length 10. One byte holds the length, so a body may not exceed 254
    // bytes.
    return std::string(1, static_cast<char>(body.size() + 1)) + body;
}

// The lines follow the head without separators, so a reader finds the next line only through the
// length byte. All lines go into one block, and the head must carry their exact number.
std::string sourceFile(const std::vector<std::string>& lines) {
    NsSourceHead head{};
    head.block_count = 1;
    head.line_count[0] = static_cast<std::uint16_t>(lines.size());
    std::string out = bytesOf(head);
    for (const std::string& line : lines)
        out += line;
    return out;
}

class ToolReassignTest : public ToolListTest {
  protected:
    // These initialisers run when the fixture is constructed, before SetUp. They can use inst
    // because base class members are constructed first.
    std::string source = inst.folder("FMS_INP") + "\\ZCP1.SRC";
    std::string list = inst.folder("FMS_TEMP") + "ZCP1.ZcpToolAsin";
};

} // namespace

TEST_F(ToolReassignTest, ToolNumbersOfTheListAreReplaced) {
    // The first number is the count of pairs, followed by old and new tool number. Tool 9 is not
    // listed and keeps its number, and a 5 or 7 stored under another item than 37 must stay as
    // well.
    inst.writeFile(list, "2\n5 105\n7 107\n");
    const std::string before = sourceFile({
        sourceLine(10, {{1, 1000}, {37, 5}}),
        sourceLine(10, {{38, 0}, {37, 7}, {2, 5}}),                 // item 37 behind the text item
        sourceLine(10, {{37, 9}}), sourceLine(3, {{1, 5}, {2, 7}}), // no tool item: unchanged
    });
    inst.writeFile(source, before);
    ASSERT_EQ(NsUpdateZcpSrcTool(source, list), 1);
    const std::string after = sourceFile({
        sourceLine(10, {{1, 1000}, {37, 105}}),
        sourceLine(10, {{38, 0}, {37, 107}, {2, 5}}),
        sourceLine(10, {{37, 9}}),
        sourceLine(3, {{1, 5}, {2, 7}}),
    });
    // The comparison is made inside EXPECT_TRUE so that a failure does not print the binary
    // contents.
    EXPECT_TRUE(inst.readFile(source) == after);
    // The temporary copy remains in the folder after a successful run.
    EXPECT_TRUE(inst.fileExists(tempFile("ZcpTempSrc.SRC")));
    EXPECT_TRUE(sink.records().empty());

    // An empty list: nothing to do.
    inst.writeFile(list, "0\n");
    inst.writeFile(source, before);
    // A count of 0 is a success and not an error, which separates it from the unreadable lists of
    // the next test.
    ASSERT_EQ(NsUpdateZcpSrcTool(source, list), 1);
    EXPECT_TRUE(inst.readFile(source) == before);
}

TEST_F(ToolReassignTest, FailuresLeaveTheSourceFileAsItWas) {
    // Two lines are needed for the cut record: the first line is complete and the failure comes in
    // the second, after part of the work is done. The source must still be unchanged then.
    const std::string good = sourceFile({sourceLine(10, {{37, 5}}), sourceLine(10, {{37, 6}})});
    struct Case {
        const char* what;
        std::string listPath;
        std::string listText; // empty: no list
        std::string sourceBytes;
        std::string message; // text and path as shown; empty: the source reader's own message
    };
    const std::string noExtension = inst.folder("FMS_TEMP") + "ZCP1";
    const Case cases[] = {
        {"no extension", noExtension, "1\n5 6\n", good,
         "NsUpdateZcpSrcTool - wrong file path\n" + noExtension},
        {"no backslash", "ZCP1.ZcpToolAsin", "1\n5 6\n", good,
         "NsUpdateZcpSrcTool - wrong file path\nZCP1.ZcpToolAsin"},
        {"no list", list, "", good,
         "NsUpdateZcpSrcTool - fail to open tool reassign list\n" + list},
        {"more pairs than the table", list, "100\n5 6\n", good,
         "NsUpdateZcpSrcTool - fail to read tool reassign list\n" + list},
        {"pair missing", list, "2\n5 6\n", good,
         "NsUpdateZcpSrcTool - fail to read tool reassign list\n" + list},
        {"no source", list, "1\n5 6\n", "",
         "NsUpdateZcpSrcTool - fail to read header of src file\n" + source},
        {"record cut short", list, "1\n5 6\n", good.substr(0, good.size() - 2), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sink.clear();
        // Files of the previous case would hide a missing one. Removing a file that does not exist
        // is not an error for this call, so no check is needed.
        std::filesystem::remove(inst.host(list));
        std::filesystem::remove(inst.host(source));
        if (!k.listText.empty())
            inst.writeFile(list, k.listText);
        if (!k.sourceBytes.empty())
            inst.writeFile(source, k.sourceBytes);
        // The path passed differs from the place where the list was written only in the two
        // wrong-path cases.
        EXPECT_EQ(NsUpdateZcpSrcTool(source, k.listPath), 0);
        ASSERT_EQ(sink.texts().size(), 1u);
        const std::string message =
            k.message.empty() ? "sReadSourceCode- can't read remain bytes " : k.message;
        EXPECT_EQ(sink.texts()[0], message);
        if (!k.sourceBytes.empty()) {
            // The bytes are compared after each failure, so a source that is shortened or half
            // replaced is noticed.
            EXPECT_TRUE(inst.readFile(source) == k.sourceBytes);
        }
    }
}

// ---- compact tool table ---------------------------------------------------------------------

TEST_F(ToolListTest, CompactTableFromTheToolRecords) {
    inst.writeFile(tempFile("SpToolNameList.txt"), "002\r\n?001*SHR100\r\n?002*PUN2\r\n");
    fixtures::MachineDesc desc;
    _machine machine = fixtures::machineRecord(desc);
    // The name may fill its field without a closing zero, hence the optional terminator. The test
    // makes sense only if the whole name was stored, so this one is asserted.
    ASSERT_TRUE(nsfield::setText(machine.sp_tool_name1, "SHR100", nsfield::Terminator::Optional));
    nsfield::setText(machine.sp_tool_name2, "PUN2");

    std::vector<_tools> tools(9);
    tools[0] = toolOf(1, 'B', "RO", 10.0, 0.0, 0.0, 'A');
    tools[1] = toolOf(2, 'C', "RE", 20.0, 5.0, 90.0);
    tools[2] = toolOf(0, 'C', "RE", 20.0, 5.0, 90.0); // empty station
    tools[3] = toolOf(7, 'C', "\0\0", 0.0, 0.0, 0.0); // no shape: number and letter only
    tools[4] = toolOf(8, 'D', "SP", 0.0, 0.0, 0.0);
    // The short name leads to SHR100 through the name list, and this matches the machine's first
    // named tool. The entry therefore moves from station D to G and keeps D as the saved letter.
    nsfield::setText(tools[4].sp_short_name, "?001");
    tools[5] = toolOf(9, 'B', "SP", 5.0, 5.0, 45.0);
    nsfield::setText(tools[5].sp_short_name, "?002");
    // X is 3 but Y is 0, and both sizes come out as 152.4. Tool 9 with 5 by 5 keeps its own sizes.
    tools[6] = toolOf(10, 'Z', "SP", 3.0, 0.0, 0.0);
    nsfield::setText(tools[6].sp_short_name, "?003");
    tools[7] = toolOf(11, 'A', "KI", 1.0, 2.0, 0.0);
    tools[8] = toolOf(12, 'E', "BR", 6.0, 3.0, 0.0);

    NsToolEntry entries[10];
    // The fill proves that an empty station is cleared and not just skipped: its entry must be
    // zero in each compared field.
    std::memset(entries, 0x66, sizeof entries);
    const std::string guard = bytesOf(entries[9]);
    sBuildToolTable(entries, machine, tools.data(), 9);
    struct Expect {
        int tool, shape, autoIndex;
        char station;
        float x, y, angle;
        // The digit character 0 means that no letter was saved. A zero byte stands in the entries
        // of an empty station and of a tool without shape.
        char saved;
    };
    const Expect expected[9] = {
        {1, 1, 1, 'B', 10.0f, 10.0f, 0.0f, '0'}, // round: Y = X
        {2, 4, 0, 'C', 20.0f, 5.0f, 90.0f, '0'},
        {0, 0, 0, '\0', 0.0f, 0.0f, 0.0f, '\0'}, // all zero
        {7, 0, 0, 'C', 0.0f, 0.0f, 0.0f, '\0'},
        {8, 12, 0, 'G', 88.9f, 88.9f, 0.0f, 'D'},    // first named tool, "SHR": letter saved
        {9, 12, 0, 'H', 5.0f, 5.0f, 45.0f, '0'},     // second named tool
        {10, 12, 0, 'Z', 152.4f, 152.4f, 0.0f, '0'}, // unknown name; any letter past F is F
        {11, 0, 0, 'A', 1.0f, 2.0f, 0.0f, '0'},      // no compact code
        {12, 8, 0, 'E', 6.0f, 6.0f, 0.0f, '0'},      // BR: Y = X
    };
    for (int i = 0; i < 9; ++i) {
        const Expect& e = expected[i];
        const NsToolEntry& entry = entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(+entry.tool_no, e.tool);
        EXPECT_EQ(+entry.shape, e.shape);
        EXPECT_EQ(+entry.auto_index, e.autoIndex);
        EXPECT_EQ(entry.station, e.station);
        EXPECT_FLOAT_EQ(+entry.size_x, e.x);
        EXPECT_FLOAT_EQ(+entry.size_y, e.y);
        EXPECT_FLOAT_EQ(+entry.angle, e.angle);
        EXPECT_EQ(entry.saved_station, e.saved);
    }
    EXPECT_EQ(bytesOf(entries[9]), guard);
    // The unknown short name was reported by the name list.
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_NE(sink.records()[0].message.text.find("?003"), std::string::npos);

    // Inch machines take the inch sizes.
    sink.clear();
    machine.unit[0] = 'E';
    // Only tool 8 is converted again, now into entry 0. Its station size of 88.9 mm is 88.9 / 25.4
    // = 3.5 inches.
    sBuildToolTable(entries, machine, tools.data() + 4, 1);
    EXPECT_FLOAT_EQ(+entries[0].size_x, 3.5f);
}
