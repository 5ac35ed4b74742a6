// HitOrder as ZonePost starts it: the command line, the files it needs at start, broken input,
// the copy rules of groups and kept-together blocks, the options of the method choice, the
// tables' limits and HITORDER.QUD from the workbench's folder.
#include "postpro/hitorder/tests/hitordertest.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/sourcefiles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

using hitordertest::Job;
using hitordertest::ProgramTest;

namespace {

// A single hit as written in an input and as read back from the output.
std::string hit(int tool, std::int32_t x, std::int32_t y, const std::string& more = "") {
    return "pattern=2: 1=" + std::to_string(x) + " 2=" + std::to_string(y) +
           " 37=" + std::to_string(tool) + (more.empty() ? "" : " " + more);
}
std::string out(int tool, std::int32_t x, std::int32_t y, const std::string& more = "") {
    // The length is worked out from the bytes of a pattern 2 line: a 4-byte start and three 6-byte
    // items make 22, and the items in `more`, set apart by single blanks, add 6 each. With
    // "101=768" the result is 28. A text item (38) takes more than 6 bytes, so it cannot be passed
    // here.
    const int length =
        22 +
        (more.empty() ? 0 : 6 * (1 + static_cast<int>(std::count(more.begin(), more.end(), ' '))));
    return "pattern=2 len=" + std::to_string(length) + " res=0: 1=" + std::to_string(x) +
           " 2=" + std::to_string(y) + " 37=" + std::to_string(tool) +
           (more.empty() ? "" : " " + more);
}
// It has no item 37, so it ends a group. One item after the 4-byte start gives the 10 bytes seen
// in kStopOut.
const std::string kStop = "pattern=9: 31=1";
const std::string kStopOut = "pattern=9 len=10 res=0: 31=1";

std::string lines(const std::vector<std::string>& forms) {
    std::string text;
    for (const std::string& f : forms)
        text += f + "\n";
    return text;
}

// A job with tools 101 and 102 in the machine/tool file, a free-shape configuration (loader 0:
// the first tool starts top right).
Job standardJob() {
    Job job;
    job.setup = fixtures::setupRecord();
    // Hits of tools that are not listed here are still sorted; they come after these two tools, in
    // the order of their first lines.
    job.machine.tools = {hitordertest::tool(101), hitordertest::tool(102)};
    return job;
}

class HitOrderProgram : public ProgramTest {
  protected:
    // The standard files are in place before a test body runs, so a test that only writes an input
    // can start the program. A test that needs other settings writes its own job over them.
    void SetUp() override {
        ProgramTest::SetUp();
        writeJob(standardJob());
    }
    // A complete run leaves no INDEX.DAT in the FMS_BIN folder, while a run stopped by broken
    // input does, so this tells the two ends apart.
    bool indexFileLeft() const { return inst.fileExists(inst.folder("FMS_BIN") + "INDEX.DAT"); }
    // Runs and expects a complete run.
    std::vector<std::string> sorted(const std::string& input) {
        const testsupport::RunResult r = run(input);
        // Exit code 1, not 0, stands for a complete run. These checks are EXPECT because ASSERT
        // cannot be used in a function that returns a value; after a failure the lines are still
        // read and handed to the caller.
        EXPECT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_FALSE(indexFileLeft());
        return outputLines();
    }
};

TEST_F(HitOrderProgram, WrongArgumentCountsPrintTheUsageAndEndWithMinusOne) {
    const std::string usage = "\nU.S.Velmor HitOrder  Version 2.22\n"
                              "Orders the punch hits of a source file along short paths\n"
                              "\nUsage : HITORDER  input.src  output.src  input.gmt  exit_switch\n";
    // Four arguments are what the program takes, so the list tries 0, 1, 3 and 5. "--help" has no
    // meaning of its own here: it brings up the usage because it is a single argument. The usage
    // goes to standard output and the error stream stays empty.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"--help"},
                                               {kInput, kOutput, kToolFile},
                                               {kInput, kOutput, kToolFile, "1", "2"}}) {
        SCOPED_TRACE(args.size());
        const testsupport::RunResult r = runWith(args);
        EXPECT_TRUE(r.clean());
        EXPECT_EQ(r.exitCode, -1);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(inst.fileExists(kOutput));
}

TEST_F(HitOrderProgram, TheFourthArgumentMayBeAnyText) {
    fixtures::writeSource(inst, kInput, lines({hit(101, 0, 0)}));
    // The empty text is still an argument and keeps the count at four, so it must not bring up the
    // usage.
    for (const char* exitSwitch : {"20", "", "any text at all", "-7"}) {
        SCOPED_TRACE(exitSwitch);
        const testsupport::RunResult r = runWith({kInput, kOutput, kToolFile, exitSwitch});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(outputLines(), std::vector<std::string>{out(101, 0, 0)});
    }
}

TEST_F(HitOrderProgram, StartUpFailuresEndWithThree) {
    struct Case {
        const char* what;
        std::function<void(testsupport::Installation&)> damage;
        const char* message;
    };
    const std::string data = "C:\\KTV9R\\FMS\\DATA\\";
    // A file that is missing and one that is too short give different messages. The 5 bytes of
    // "short" and the 100 bytes of 'x' let the file open, so the failure has to come from the
    // read.
    const Case cases[] = {
        {"no FMS_DATA setting",
         [](testsupport::Installation&) {
             nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_DATA");
         },
         "HitOrder - Fail to get FMS_DATA from registry."},
        {"no NSTSETUP.DAT",
         [&](testsupport::Installation&) { winpath::removeFile(data + "NSTSETUP.DAT"); },
         "HitOrder - Fail to open NSTSETUP.DAT."},
        {"NSTSETUP.DAT cut short",
         [&](testsupport::Installation& i) { i.writeFile(data + "NSTSETUP.DAT", "short"); },
         "HitOrder - Fail to read NSTSETUP.DAT."},
        {"no NST.PR", [&](testsupport::Installation&) { winpath::removeFile(data + "NST.PR"); },
         "fopen NST.PR error"},
        {"NST.PR without its machine record",
         [&](testsupport::Installation& i) { i.writeFile(data + "NST.PR", std::string(100, 'x')); },
         "fread NST.PR error"},
        {"no machine/tool file", [](testsupport::Installation&) { winpath::removeFile(kToolFile); },
         "tool file open error"},
        {"no input file", [](testsupport::Installation&) { winpath::removeFile(kInput); },
         "input file open error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a whole set of files, because the damage done by the one before is
        // still on disk or in the settings. FMS_DATA is set again for the same reason: the first
        // case removes it.
        writeJob(standardJob());
        inst.setMachine("File Path", "FMS_DATA", data);
        fixtures::writeSource(inst, kInput, lines({hit(101, 0, 0)}));
        // An output already present would defeat the check below that a failed start writes none.
        winpath::removeFile(kOutput);
        c.damage(inst);
        const testsupport::RunResult r = runWith({kInput, kOutput, kToolFile, "20"});
        EXPECT_TRUE(r.clean()) << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        // The message with a blank for its name.
        EXPECT_EQ(r.err, std::string(c.message) + "\n \n");
        EXPECT_FALSE(inst.fileExists(kOutput));
    }
}

// The input built from a valid form, then cut or patched.
struct BrokenCase {
    const char* what;
    std::string form;
    std::function<std::string(std::string)> damage;
    const char* message;
};

TEST_F(HitOrderProgram, BrokenInputIsReportedNeverReadPast) {
    const std::string two = lines({hit(101, 0, 0), "pattern=5: 38=\"TEXT\" 37=101"});
    const std::size_t second = 256 + 22; // where the second line starts
    // Both helpers return a function that changes its own copy of the bytes. The numbers are
    // captured by value, since the helper's arguments are gone by the time the damage is done.
    auto cutAt = [](std::size_t n) { return [n](std::string b) { return b.substr(0, n); }; };
    auto patch = [](std::size_t at, char value) {
        return [at, value](std::string b) {
            b[at] = value;
            return b;
        };
    };
    // The cuts follow the order of reading. Counted from the second line's start, byte 0 is the
    // length, byte 1 is skipped, 2 and 3 hold the pattern, and the text item starts at 4 with a
    // 2-byte code. A cut at 30 lies inside the text. The tool item starts at 46 and its value at
    // 48, so a cut at 50 leaves two of four value bytes. Patching byte 2 of the head raises the
    // line count from 2 to 3, and the third length is then not there.
    const BrokenCase cases[] = {
        {"empty file", two, cutAt(0), "read used macros error"},
        {"head without its line count", two, cutAt(3), "read no of lines error"},
        {"head cut short", two, cutAt(200), "read dummy error"},
        {"a line length of 3", two, patch(second, 3), "read no of bytes error"},
        {"a line length of 185", two, patch(second, char(185)), "read no of bytes error"},
        {"a head counting more lines than the file holds", two, patch(2, 3),
         "read no of bytes error"},
        {"file ends after a length byte", two, cutAt(second + 1), "read block skip error"},
        {"file ends in a pattern number", two, cutAt(second + 3), "read pattern type error"},
        {"file ends in an item code", two, cutAt(second + 5), "read item no error"},
        {"file ends in a text item", two, cutAt(second + 30), "read item value error"},
        {"file ends before an item value", two, cutAt(second + 6 + 42 + 2),
         "read item value error"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = fixtures::sourceBytes(c.form);
        if (c.damage)
            bytes = c.damage(bytes);
        inst.writeFile(kInput, bytes);
        const testsupport::RunResult r = runWith({kInput, kOutput, kToolFile, "20"});
        EXPECT_TRUE(r.clean()) << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, std::string(c.message) + "\n \n");
        // Left as found for a look at what happened.
        EXPECT_TRUE(indexFileLeft());
    }
}

TEST_F(HitOrderProgram, BrokenMachineToolFilesAreReported) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* message;
    };
    // The tool count is a 16-bit number at byte 124 of the head. The first 200 bytes include it
    // but end inside the head, so the head itself is refused. 30000 passes as a count, and the
    // error comes later, when the records run out. The last cut keeps the head, one record of 64
    // bytes and 10 bytes of the second.
    const Case cases[] = {
        {"shorter than its head", [](std::string b) { return b.substr(0, 200); },
         "read header data error"},
        {"a negative tool count",
         [](std::string b) {
             const std::int16_t n = -3;
             std::memcpy(b.data() + 124, &n, 2);
             return b;
         },
         "read header data error"},
        {"more tools counted than the file holds",
         [](std::string b) {
             const std::int16_t n = 30000;
             std::memcpy(b.data() + 124, &n, 2);
             return b;
         },
         "read used tool error"},
        {"a tool record cut short", [](std::string b) { return b.substr(0, 686 + 64 + 10); },
         "read used tool error"},
    };
    fixtures::writeSource(inst, kInput, lines({hit(101, 0, 0)}));
    const Job job = standardJob();
    const std::string gmt = fixtures::gmtBytes(fixtures::gmtHead(job.machine), job.machine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inst.writeFile(kToolFile, c.damage(gmt));
        const testsupport::RunResult r = runWith({kInput, kOutput, kToolFile, "20"});
        EXPECT_TRUE(r.clean()) << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, std::string(c.message) + "\n \n");
    }
}

TEST_F(HitOrderProgram, ZeroLinesCopyTheHead) {
    const std::string form = "zrn flag=1 204=0 208=0 h=10000 v=20000\nreserved "
                             "0102030405060708090a0b0c0d0e0f101112\n";
    const std::string input = fixtures::sourceBytes(form);
    // Called for its checks of the exit code and the index file. The comparison below takes the
    // raw bytes, so the reserved part of the head counts too.
    sorted(form);
    EXPECT_EQ(inst.readFile(kOutput), input);
}

TEST_F(HitOrderProgram, LinesWithoutToolsAreCopiedByteForByte) {
    // None of these lines has item 37, so nothing may move. The second carries the block flag
    // 101=768 and must still stay where it is, and the third has no items at all.
    const std::string form = lines({"pattern=9: 31=1", "pattern=5 res=1: 38=\"A TEXT\" 101=768",
                                    "pattern=28:", "pattern=8: 26=10000 44=89"}) +
                             "after 0\n";
    sorted(form);
    EXPECT_EQ(inst.readFile(kOutput), fixtures::sourceBytes(form));
}

// Groups, tool order and kept-together blocks. One hit per place, so that each tool's order is
// the greedy path's from the top right corner (the first tool) or from the nearer path end.
struct CopyCase {
    const char* what;
    std::vector<std::string> input;
    std::vector<std::string> output;
    bool kalder = false;
};

TEST_F(HitOrderProgram, GroupsToolsAndBlocksKeepTheirPlaces) {
    // 768 is 0x300, 1280 is 0x500, 67108864 and 134217728 are bits 26 and 27; 67109632 and
    // 134219008 carry both kinds. In the first block case tool 101 goes from 100000 to 0, while
    // its hit at 60000 stays in the block, which is written under 102, the tool of its last line.
    // In the text case "%", a zero byte and "f" stand four bytes into the text, where the next
    // item would start if item 38 took 6 bytes; they would read as 37=102.
    const CopyCase cases[] = {
        {"tools in the order of the machine/tool file, the others after them by first line",
         {hit(102, 0, 0), hit(104, 0, 0), hit(103, 0, 0), hit(101, 0, 0), hit(104, 5000, 0)},
         {out(101, 0, 0), out(102, 0, 0), out(104, 0, 0), out(104, 5000, 0), out(103, 0, 0)}},
        {"a line without a tool ends the group and keeps its place; one tool's groups stay apart",
         {hit(101, 0, 0), hit(102, 5000, 0), kStop, hit(102, 0, 0), hit(101, 20000, 0)},
         {out(101, 0, 0), out(102, 5000, 0), kStopOut, out(101, 20000, 0), out(102, 0, 0)}},
        {"a block from 0x300 to 0x500 travels whole under its last tool",
         {hit(101, 0, 0), hit(102, 50000, 0, "101=768"), hit(101, 60000, 0),
          hit(102, 70000, 0, "101=1280"), hit(101, 100000, 0)},
         {out(101, 100000, 0), out(101, 0, 0), out(102, 50000, 0, "101=768"), out(101, 60000, 0),
          out(102, 70000, 0, "101=1280")}},
        {"on a KALDER machine 0x300 opens no block",
         {hit(101, 0, 0), hit(102, 50000, 0, "101=768"), hit(101, 60000, 0),
          hit(102, 70000, 0, "101=1280"), hit(101, 100000, 0)},
         {out(101, 100000, 0), out(101, 60000, 0), out(101, 0, 0), out(102, 50000, 0, "101=768"),
          out(102, 70000, 0, "101=1280")},
         true},
        {"bits 26 and 27 keep a block also on a KALDER machine",
         {hit(101, 0, 0), hit(102, 50000, 0, "101=67108864"), hit(101, 60000, 0),
          hit(102, 70000, 0, "101=134217728"), hit(101, 100000, 0)},
         {out(101, 100000, 0), out(101, 0, 0), out(102, 50000, 0, "101=67108864"),
          out(101, 60000, 0), out(102, 70000, 0, "101=134217728")},
         true},
        {"flag items before the tool item count the same",
         {"pattern=2: 1=0 2=0 37=101", "pattern=2: 101=768 1=50000 2=0 37=102",
          "pattern=2: 1=60000 2=0 37=101", "pattern=2: 101=1280 1=70000 2=0 37=102",
          "pattern=2: 1=100000 2=0 37=101"},
         {out(101, 100000, 0), out(101, 0, 0), "pattern=2 len=28 res=0: 101=768 1=50000 2=0 37=102",
          out(101, 60000, 0), "pattern=2 len=28 res=0: 101=1280 1=70000 2=0 37=102"}},
        {"a line closing both blocks belongs to them once",
         {hit(102, 0, 0, "101=67109632"), hit(101, 10000, 0), hit(102, 20000, 0, "101=134219008"),
          hit(101, 30000, 0)},
         {out(101, 30000, 0), out(102, 0, 0, "101=67109632"), out(101, 10000, 0),
          out(102, 20000, 0, "101=134219008")}},
        {"a block still open at the end is written with the last group",
         {hit(101, 0, 0), hit(102, 50000, 0, "101=768"), hit(101, 60000, 0)},
         {out(102, 50000, 0, "101=768"), out(101, 60000, 0), out(101, 0, 0)}},
        {"a text whose bytes read like a tool item is no tool: the line ends the group",
         {hit(101, 0, 0), "pattern=5: 38=\"ABCD%\\x00f\\x00\\x00\\x00\"", hit(101, 10000, 0)},
         {out(101, 0, 0), "pattern=5 len=46 res=0: 38=\"ABCD%\\x00f\"", out(101, 10000, 0)}},
        {"a block is closed by a line without a tool",
         {hit(102, 50000, 0, "101=768"), hit(101, 60000, 0), kStop, hit(101, 0, 0)},
         {out(102, 50000, 0, "101=768"), out(101, 60000, 0), kStopOut, out(101, 0, 0)}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The job is written anew because the machine differs between cases: the third and fourth
        // have the same input and differ in kalder alone.
        Job job = standardJob();
        job.kalder = c.kalder;
        writeJob(job);
        EXPECT_EQ(sorted(lines(c.input)), c.output);
    }
}

TEST_F(HitOrderProgram, ALineCountInTheHeadOfEveryOutput) {
    // A grid split adds a line; the head counts what is written.
    const std::vector<std::string> got = sorted(
        lines({"pattern=31: 1=0 2=0 11=0 17=2 18=4 21=10000 22=20000 30=78 34=86 37=101", kStop}));
    EXPECT_EQ(got.size(), 3u);
    const std::string bytes = inst.readFile(kOutput);
    // The line count sits in bytes 2 and 3. ASSERT ends the test here if they are missing, before
    // byte 2 is read.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 3);
    EXPECT_EQ(fixtures::sourceText(bytes).find("broken"), std::string::npos);
}

// Five hits that the greedy path (from the highest) and the strips (along the bottom first) order
// differently: (0,0), (10,0), (0,1000), (0,500), (0,250) mm.
struct MethodCaseProgram {
    const char* what;
    const char* patternSize; // nullptr: not set
    int hits;
    std::vector<int> order; // 1-based indices of the hits above
};

TEST_F(HitOrderProgram, PatternSizeSettingChoosesTheMethod) {
    // Coordinates are thousandths of a millimetre. The greedy path starts at 1000 mm, comes down
    // the left side and ends on the right: 3, 4, 5, 1, 2. The strips take the bottom from the
    // right and then climb: 2, 1, 5, 4, 3.
    const std::vector<std::pair<int, int>> points = {
        {0, 0}, {10000, 0}, {0, 1000000}, {0, 500000}, {0, 250000}};
    // Sectioning begins when there are more hits than the size: 4 hits with size 4 are greedy, 5
    // hits with size 4 are sectioned, and 5 hits with size 5 are greedy again. With size 0, four
    // hits are already above it.
    const MethodCaseProgram cases[] = {
        {"size 4, one hit below: greedy", "4", 4, {3, 4, 1, 2}},
        {"size 4, at the size: sectioning", "4", 5, {2, 1, 5, 4, 3}},
        {"size 5: greedy", "5", 5, {3, 4, 5, 1, 2}},
        {"no setting: size 10", nullptr, 5, {3, 4, 5, 1, 2}},
        {"size 0: sectioning", "0", 4, {2, 1, 4, 3}},
        {"a text without a number: size 0", "none", 4, {2, 1, 4, 3}},
    };
    for (const MethodCaseProgram& c : cases) {
        SCOPED_TRACE(c.what);
        Job job = standardJob();
        // The setting outlives a case, so leaving it out of the job is not enough: the value of
        // the case before would still be there and has to be removed.
        if (c.patternSize)
            job.options["Hitorder pattern size"] = c.patternSize;
        else
            nstsettings::remove(nstsettings::Layer::Machine, "Option", "Hitorder pattern size");
        writeJob(job);
        std::vector<std::string> input;
        std::vector<std::string> expected;
        for (int i = 0; i < c.hits; ++i)
            input.push_back(hit(101, points[i].first, points[i].second));
        // The orders count from 1 and the points from 0, hence the i - 1.
        for (int i : c.order)
            expected.push_back(out(101, points[i - 1].first, points[i - 1].second));
        EXPECT_EQ(sorted(lines(input)), expected);
    }
}

TEST_F(HitOrderProgram, PatternSizeAbove89ActsAs89) {
    // The places are whole millimetres from 0 to 999, drawn with a fixed seed. No expected list is
    // written out; the runs are compared with one another.
    std::mt19937 random(7);
    std::vector<std::string> ninety;
    for (int i = 0; i < 90; ++i)
        ninety.push_back(hit(101, static_cast<int>(random() % 1000) * 1000,
                             static_cast<int>(random() % 1000) * 1000));
    const std::vector<std::string> eightyNine(ninety.begin(), ninety.begin() + 89);
    // A blank hvs asks for no sort settings, so the size and the number of hits choose the method.
    // 'S' puts tool 101 under sectioning whatever its number of hits and so gives the order to
    // compare with.
    auto sortedWith = [&](const char* size, const std::vector<std::string>& input, char hvs) {
        Job job = standardJob();
        job.options["Hitorder pattern size"] = size;
        if (hvs != ' ') {
            job.writeQud = true;
            job.qud = {{101, 0, hvs}};
        }
        writeJob(job);
        return sorted(lines(input));
    };
    const std::vector<std::string> sectioned = sortedWith("10", ninety, 'S');
    // 90 hits show the cap. Taken as 95 the size would leave them greedy, since 90 is not above
    // 95; taken as 89 it sends them to sectioning.
    EXPECT_EQ(sortedWith("95", ninety, ' '), sectioned);
    EXPECT_EQ(sortedWith("89", ninety, ' '), sectioned);
    const std::vector<std::string> greedy = sortedWith("89", eightyNine, ' ');
    EXPECT_EQ(sortedWith("95", eightyNine, ' '), greedy);
    // The two methods do order these hits differently. If they did not, the equalities above would
    // prove nothing.
    EXPECT_NE(sortedWith("10", eightyNine, 'S'), greedy);
}

// The workbench writes HITORDER.QUD under KTV9R + "PMET\"; the program finds it through
// KTV9R_PMET.
TEST_F(HitOrderProgram, SortSettingsComeFromTheWorkbenchsFile) {
    const std::vector<std::string> input = {hit(101, 0, 0), hit(101, 10000, 0),
                                            hit(101, 0, 1000000), hit(101, 0, 500000)};
    const std::vector<std::string> greedy = {out(101, 0, 1000000), out(101, 0, 500000),
                                             out(101, 0, 0), out(101, 10000, 0)};
    const std::vector<std::string> horizontal = {out(101, 10000, 0), out(101, 0, 0),
                                                 out(101, 0, 500000), out(101, 0, 1000000)};
    Job job = standardJob();
    job.writeQud = true;
    // Tool 101 is listed twice and its first entry, 'H', is the one that counts. The entry of tool
    // 102 before it must not be applied to 101.
    job.qud = {{102, 0, 'V'}, {101, 0, 'H'}, {101, 0, 'V'}};
    writeJob(job);
    EXPECT_EQ(sorted(lines(input)), horizontal);
    // Another folder: no file there, every tool automatic.
    inst.setMachine("File Path", "KTV9R_PMET", "C:\\KTV9R\\PERM\\");
    EXPECT_EQ(sorted(lines(input)), greedy);
    // A cut file is read as far as it goes.
    inst.setMachine("File Path", "KTV9R_PMET", "C:\\KTV9R\\PMET\\");
    std::string path;
    NsMakeHitOrderQudPath(path);
    // The whole content is kept before the first cut, because the second cut is made from it as
    // well.
    const std::string bytes = inst.readFile(path);
    // After a 2-byte start an entry takes 4 bytes. These 12 bytes hold the entry of 102, the first
    // one of 101 and half of the third, so 'H' still applies. The 9 bytes of the next cut lack the
    // last byte of 101's entry, and the tool is then automatic.
    inst.writeFile(path, bytes.substr(0, 2 + 4 + 4 + 2));
    EXPECT_EQ(sorted(lines(input)), horizontal);
    inst.writeFile(path, bytes.substr(0, 2 + 4 + 3));
    EXPECT_EQ(sorted(lines(input)), greedy);
}

TEST_F(HitOrderProgram, AToolTableOfMoreThanAHundredToolsDropsNoLine) {
    Job job = standardJob();
    job.machine.stations = 99;
    // The 99 tools of the file and the foreign 900, 901 and 902 make 102 in all. Tool 1 comes
    // first because the file lists it; the foreign ones follow by first line, 901 before 900.
    job.machine.tools = fixtures::numberedTools(99);
    writeJob(job);
    EXPECT_EQ(
        sorted(lines({hit(901, 0, 0), hit(900, 0, 0), hit(1, 0, 0), hit(902, 0, 0)})),
        (std::vector<std::string>{out(1, 0, 0), out(901, 0, 0), out(900, 0, 0), out(902, 0, 0)}));
}

TEST_F(HitOrderProgram, AToolListedTwiceIsOrderedOnce) {
    Job job = standardJob();
    // The first place in the list decides: 102 goes before 101, and its second entry must not
    // write the hit again.
    job.machine.tools = {hitordertest::tool(102), hitordertest::tool(101), hitordertest::tool(102)};
    writeJob(job);
    EXPECT_EQ(sorted(lines({hit(101, 0, 0), hit(102, 0, 0)})),
              (std::vector<std::string>{out(102, 0, 0), out(101, 0, 0)}));
}

TEST_F(HitOrderProgram, ABlockLongerThan32767BytesStaysWhole) {
    // The block has 1601 lines: 28 bytes each for the first and the last, which carry a flag, and
    // 1599 times 22 between them, 35234 bytes together. Its lines change tool all the time and
    // must still come out in input order.
    std::vector<std::string> input = {hit(101, 0, 0, "101=768")};
    for (int i = 1; i < 1600; ++i)
        input.push_back(hit(101 + i % 2, i * 1000, 0));
    input.push_back(hit(102, 0, 5000, "101=1280"));
    // This hit lies outside the block. Its tool is 101, while the block goes under 102, the tool
    // of its last line, so the hit is written ahead of the block.
    input.push_back(hit(101, 900000, 0));
    std::vector<std::string> expected = {out(101, 900000, 0)};
    expected.push_back(out(101, 0, 0, "101=768"));
    for (int i = 1; i < 1600; ++i)
        expected.push_back(out(101 + i % 2, i * 1000, 0));
    expected.push_back(out(102, 0, 5000, "101=1280"));
    EXPECT_EQ(sorted(lines(input)), expected);
}

TEST_F(HitOrderProgram, HitsOfOneToolStopBelow32768) {
    std::vector<std::string> input;
    // Rows of 200 hits, 1 mm apart, so no two hits share a place.
    for (int i = 0; i < hitorder::kHitLimit; ++i)
        input.push_back(hit(101, (i % 200) * 1000, (i / 200) * 1000));
    EXPECT_EQ(sorted(lines(input)).size(), input.size());

    // The input has as many lines as the one that passed, but the slot put in for the last hit
    // needs more than one place in the table and takes the tool over the limit. A check that
    // counted lines would let it through.
    input.resize(hitorder::kHitLimit - 1);
    input.push_back("pattern=3: 1=0 2=500000 3=10000 4=500000 36=82 82=1000 37=101");
    const testsupport::RunResult r = run(lines(input));
    EXPECT_TRUE(r.clean()) << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);
    // The system's text names neither the tool nor the limit: a line beside it does.
    EXPECT_EQ(r.err, "pattern size over limit\n \nHitOrder: the sheet has more than 32767 hits of "
                     "tool 101 to order at once, the most the path sort takes for one tool: the "
                     "parts punched with it need fewer copies on one sheet, or fewer single hits "
                     "of it.\n");
}

} // namespace
