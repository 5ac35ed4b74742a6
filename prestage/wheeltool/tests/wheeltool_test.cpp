// Tests of the wheel-tool routines: the two M-code lists, the scan of a program's main part and
// the block marking (golden program pairs under golden/).
#include "prestage/wheeltool/wheeltool.h"

#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the wheel-tool routines against list files and programs written into a test installation,
// while a recording sink collects the messages. A test writes its lists before the first query,
// because that query fixes what the lists hold until the next reset. Return codes, message texts
// and the program files left on disk are then compared with the expected ones. Most programs are
// built inline; the marking test takes pairs of input and expected output from the golden folders
// of the source tree.
const char kWheelList[] = "*VERSION 1.00\n"
                          "// M code, kind\n"
                          "120,WHEEL\n"
                          "121,WHEEL TOOL 2\n";
// M8 and M9 leave a block open under this list, so the M5 in the programs below closes one.
const char kKeepOpenList[] = "*VERSION 1.00\n"
                             "// codes that leave a wheel-tool block open\n"
                             "8\n"
                             "9\n";

// Binary mode keeps the line endings as they are in the file, so a comparison also covers them. A
// file that cannot be opened gives an empty string, not an error.
std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WheelToolTest : public ::testing::Test {
  protected:
    // The lists are process-wide, so without a reset a test would get the codes that an earlier
    // test in the same process had loaded.
    void SetUp() override { NsResetWheelToolLists(); }
    void TearDown() override { NsResetWheelToolLists(); }

    // Writing the files does not touch lists that are already loaded; call this before the first
    // query or after a reset.
    void writeLists(const std::string& wheel = kWheelList,
                    const std::string& keepOpen = kKeepOpenList) {
        inst.writeFile(dataFile("McodeList.dat"), wheel);
        inst.writeFile(dataFile("WheelToolMcodeNotCancel.dat"), keepOpen);
    }
    std::string dataFile(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    // Uses the same PART.GCD each time, so a new program replaces the one before it, including any
    // marking done to it.
    std::string program(const std::string& text) const {
        const std::string path = inst.folder("FMS_INP") + "\\PART.GCD";
        inst.writeFile(path, text);
        return path;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(WheelToolTest, WheelCodesFromTheListFile) {
    writeLists("*VERSION 2.00\n"
               "//120,WHEEL is a comment\n"
               "120,WHEEL\n"
               "-7,WHEELS\n"  // only the first 5 characters after the comma count
               ",WHEEL\n"     // no digits: code 0
               "122, WHEEL\n" // a blank after the comma
               "123,wheel\n"  // exact case
               "124,PUNCH,WHEEL\n"
               "125\n");
    struct Case {
        int code;
        int wheel;
    };
    // M120 comes from the third line of the list, since the second is skipped as a comment. M1 is
    // not in the file at all and shows the answer for an unknown code.
    const Case cases[] = {{120, 1}, {-7, 1},  {0, 1},   {122, 0},
                          {123, 0}, {124, 0}, {125, 0}, {1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NsIsWheelTool(c.code), c.wheel) << "M" << c.code;
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(WheelToolTest, NonCancellingCodesFromTheListFile) {
    // M5 appears only in the skipped comment line and therefore still cancels, while "+9 air" is
    // stored as code 9.
    writeLists(kWheelList, "*VERSION 1.00\n// M5 stays open\n8\n+9 air\n\n");
    struct Case {
        int code;
        int cancels;
    };
    // The empty last line reads as code 0.
    const Case cases[] = {{8, 0}, {9, 0}, {0, 0}, {5, 1}, {120, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NsIsWheelToolCancel(c.code), c.cancels) << "M" << c.code;
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(WheelToolTest, ListsKeepWhatFitsTheirTables) {
    std::string wheel, keepOpen;
    // Codes 201 to 221 are one more than the 20 wheel codes that fit, and 301 to 401 below are one
    // more than the 100 keep-open codes, so the last of each is dropped.
    for (int i = 1; i <= 21; ++i)
        wheel += std::to_string(200 + i) + ",WHEEL\n";
    for (int i = 1; i <= 101; ++i)
        keepOpen += std::to_string(300 + i) + "\n";
    writeLists(wheel, keepOpen);
    EXPECT_EQ(NsIsWheelTool(220), 1);
    EXPECT_EQ(NsIsWheelTool(221), 0);
    // The answers are inverted here: 0 shows that 400 was stored as the 100th code, 1 shows that
    // 401 was left out.
    EXPECT_EQ(NsIsWheelToolCancel(400), 0);
    EXPECT_EQ(NsIsWheelToolCancel(401), 1);
    // Four queries give two messages, because each list reports its overflow only while it is
    // being loaded.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "NsIsWheelTool - Number of wheel tool M code exceeded the limit.",
                  "NsIsWheelTool - Number of M code in WheelToolMcodeNotCancel.dat exceeded the "
                  "limit."}));
}

TEST_F(WheelToolTest, MissingListsAndSettingsAreReportedOnceAndNotRetried) {
    // No McodeList.dat: silently no wheel tools. No WheelToolMcodeNotCancel.dat: the first call
    // answers 0 after its message, later calls 1.
    EXPECT_EQ(NsIsWheelTool(120), 0);
    EXPECT_EQ(NsIsWheelToolCancel(8), 0);
    // The files exist from here on, but both lists already count as loaded and empty, so M120 is
    // still no wheel code and M8 now cancels.
    writeLists();
    EXPECT_EQ(NsIsWheelTool(120), 0);
    EXPECT_EQ(NsIsWheelToolCancel(8), 1);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Missing system file.\nPlease install "
                                        "WheelToolMcodeNotCancel.dat file.\nFile path\n" +
                                        dataFile("WheelToolMcodeNotCancel.dat")}));

    sink.clear();
    // Makes both lists load again; this time the empty FMS_DATA setting stops them before a file
    // is opened.
    NsResetWheelToolLists();
    inst.setMachine("File Path", "FMS_DATA", "");
    EXPECT_EQ(NsIsWheelTool(120), 0);
    EXPECT_EQ(NsIsWheelToolCancel(8), 0);
    EXPECT_EQ(NsIsWheelToolCancel(8), 1);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"NsIsWheelTool - Cannot find FMS_DATA in registry",
                                        "NsIsWheelToolCancel - Cannot find FMS_DATA in registry"}));
}

TEST_F(WheelToolTest, OnlyTheMainPartOfAProgramCounts) {
    writeLists();
    struct Case {
        const char* name;
        std::string text;
        int wheel;
    };
    // Together the rows mark out the part that counts: it begins after the G92 line and ends at a
    // line that starts with G50, G10 or %. Text in parentheses is ignored, and only the first M of
    // a line is looked at. In the last row 265 characters stand before M120, which puts it in a
    // later piece of the line, where it is the first M again.
    const Case cases[] = {
        {"main part", "G92X0.Y0.\nX1.Y1.M120\nG50\n", 1},
        {"before G92", "M120\nG92X0.Y0.\nG50\n", 0},
        {"on the G92 line", "G92X0.Y0.M120\nG50\n", 0},
        {"G92 inside a comment", "(G92)\nM120\nG50\n", 0},
        {"after G50", "G92X0.Y0.\ng50\nM120\n", 0},
        {"after G10", "G92X0.Y0.\nG10X0.\nM120\n", 0},
        {"after %", "G92X0.Y0.\n%\nM120\n", 0},
        {"in a comment", "G92X0.Y0.\nX1.(M120)\nG50\n", 0},
        {"second M of a line", "G92X0.Y0.\nM5M120\nG50\n", 0},
        {"G50 not at the start", "G92X0.Y0.\nX1.G50\nM121\n", 1},
        {"second piece of a long line", "G92X0.Y0.\nX1.M5" + std::string(260, ' ') + "M120\nG50\n",
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NsIsWheelToolGcode(program(c.text)), c.wheel) << c.name;
    EXPECT_TRUE(sink.records().empty());

    // An unreadable program gives 0, the same as one without wheel tools; only the message tells
    // the two apart.
    const std::string missing = inst.folder("FMS_INP") + "\\NONE.GCD";
    EXPECT_EQ(NsIsWheelToolGcode(missing), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "NsIsWheelToolGcode - Fail to open G-ocde file for reading:\n" + missing}));
}

TEST_F(WheelToolTest, MarkingMatchesTheGoldenPrograms) {
    writeLists();
    const fs::path golden = fs::path(NST_SOURCE_DIR) / "prestage/wheeltool/tests/golden";
    int folders = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(golden)) {
        SCOPED_TRACE(e.path().filename().string());
        ++folders;
        const std::string path = program(readHostFile(e.path() / "in.gcd"));
        EXPECT_EQ(NsAddBlockToWheelToolGcode(path), 1);
        EXPECT_EQ(inst.readFile(path), readHostFile(e.path() / "expected.gcd"));
        // Marking rewrites the program in place, so this second call works on the output of the
        // first and shows what marking an already marked program gives.
        if (fs::exists(e.path() / "expected-2.gcd")) {
            EXPECT_EQ(NsAddBlockToWheelToolGcode(path), 1);
            EXPECT_EQ(inst.readFile(path), readHostFile(e.path() / "expected-2.gcd"));
        }
        // Neither temporary file may remain after a successful marking.
        EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "WheelToolTempGcode_1.gcd"));
        EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "WheelToolTempGcode_2.gcd"));
    }
    // With an empty golden folder the loop would check nothing and the test would still pass.
    EXPECT_GT(folders, 0);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(WheelToolTest, ProgramsThatCannotBeMarkedStayUnchanged) {
    writeLists();
    // Each M120 opens a block and the M5 after it closes it, which makes 51 complete blocks, a
    // number the marking refuses.
    std::string fiftyOne = "G92X0.Y0.\n";
    for (int i = 0; i < 51; ++i)
        fiftyOne += "M120\nM5\n";
    fiftyOne += "G50\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* message; // followed by the program path; nullptr: none
    };
    // Result 2 means there was nothing to mark and comes without a message, while 0 is a refusal
    // with one. In both last-hit rows an M5 does follow, but the mark comes while the block is
    // still open, and that alone is enough to refuse the program.
    const Case cases[] = {
        {"no wheel tool", "G92X0.Y0.\nM5\nG50\n", 2, nullptr},
        {"last-hit mark inside a block", "G92X0.Y0.\nM120\nX1.(LAST)\nM5\nG50\n", 0,
         "NsAddBlockToWheelToolGcode - Invalid wheel tool G code progam. Missing cancel-M or "
         "program end command:"},
        {"last-hit comment line inside a block", "G92X0.Y0.\nM120\n(last hit)\nM5\nG50\n", 0,
         "NsAddBlockToWheelToolGcode - Invalid wheel tool G code progam. Missing cancel-M or "
         "program end command:"},
        {"no end", "G92X0.Y0.\nM120\nX1.\n", 0,
         "NsAddBlockToWheelToolGcode - Invalid wheel tool G code progam. Missing cancel-M or "
         "program end command:"},
        {"51 blocks", fiftyOne, 0,
         "NsAddBlockToWheelToolGcode - Number of wheel tool block exceeded the limit:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the comparison below sees only the messages of this program.
        sink.clear();
        const std::string path = program(c.text);
        EXPECT_EQ(NsAddBlockToWheelToolGcode(path), c.result);
        EXPECT_EQ(inst.readFile(path), c.text);
        // The inner parentheses build a std::string from the newline and the path first; without
        // them two character pointers would be added, which does not compile.
        const std::vector<std::string> expected =
            c.message ? std::vector<std::string>{c.message + ("\n" + path)}
                      : std::vector<std::string>{};
        EXPECT_EQ(sink.texts(), expected);
    }
}

TEST_F(WheelToolTest, MarkingWithoutATemporaryFolder) {
    writeLists();
    // The program below holds a complete block from M120 to M5, so the empty FMS_TEMP setting is
    // what stops the marking.
    inst.setMachine("File Path", "FMS_TEMP", "");
    const std::string text = "G92X0.Y0.\nM120\nM5\nG50\n";
    const std::string path = program(text);
    EXPECT_EQ(NsAddBlockToWheelToolGcode(path), 0);
    EXPECT_EQ(inst.readFile(path), text);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "NsAddBlockToWheelToolGcode - Cannot find FMS_TEMP in registry"}));
}

} // namespace
