// Process tests of NcUnfold (command line, options, set-up, report, exit codes, hostile inputs)
// and in-process tests of its set-up steps.
#include "prestage/unfold/tests/unfoldrun.h"

#include "datalib/tools/sourceform.h"
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <map>
#include <random>

namespace {

const char* const kHits = "X10. Y10. T103\nX20.\nG50\n";

std::string formOf(const std::optional<std::string>& bytes) {
    std::string text;
    if (bytes)
        sourceform::format(*bytes, text);
    return text;
}

TEST(NcUnfold, VersionBannerAndUsage) {
    unfoldtest::UnfoldRun run;
    testsupport::RunResult r = run.run({"/ver"});
    ASSERT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Version 0.29  04-16-1993\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NcUnfold"), std::string::npos) << r.out;

    const std::string usage =
        "\n\n\aUsage: NcUnfold in_GCDname in_GMTname out_SRCname [options...]\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"A.GCD"}, {"A.GCD", "A.GMT"}, {"/ver", "x"}}) {
        r = run.run(args);
        ASSERT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find(usage), std::string::npos) << r.err;
    }
    // Asked for, the usage comes on standard output with the same exit code and no message.
    r = run.run({"--help"});
    ASSERT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out.rfind("Usage: NcUnfold in_GCDname in_GMTname out_SRCname [options...]\n", 0),
              0u)
        << r.out;
    EXPECT_EQ(r.err, "");
}

// Exit 0 after a conversion; argument 2 is never read: the tool file is found beside the
// program.
TEST(NcUnfold, ConvertsWithTheToolFileBesideTheProgram) {
    unfoldtest::UnfoldRun run;
    const unfoldtest::Result r = run.convert("PART", kHits, {}, "C:\\NO\\SUCH\\FILE.GMT");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(formOf(r.source), "blocks 1\nlines 0=3\nblock 0\n"
                                "  [1] pattern=2 len=34 res=0: 1=10000 2=10000 15=0 37=103 211=0\n"
                                "  [2] pattern=2 len=34 res=0: 1=20000 2=10000 15=0 37=103 211=0\n"
                                "  [3] pattern=28 len=4 res=0:\n"
                                "after 0\n");
    // A program name without an extension takes ".GMT" appended.
    run.prepare("NOEXT", kHits, {});
    run.installation().writeFile("C:\\KTV9R\\INP\\NOEXT", kHits);
    const testsupport::RunResult r2 =
        run.run({"C:\\KTV9R\\INP\\NOEXT", "x", "C:\\KTV9R\\INP\\NOEXT.SRC"});
    EXPECT_EQ(r2.exitCode, 0) << r2.err;
}

TEST(NcUnfold, ToolFilePath) {
    struct Case {
        const char* gcd;
        const char* gmt;
    } cases[] = {{"C:\\A\\PART.GCD", "C:\\A\\PART.GMT"},
                 {"C:\\A\\PART", "C:\\A\\PART.GMT"},
                 {"C:\\A.B\\PART", "C:\\A.B\\PART.GMT"},
                 {"C:PART.X.GCD", "C:PART.X.GMT"},
                 {"PART.gcd", "PART.GMT"},
                 {"C:\\A/B.C/PART", "C:\\A/B.C/PART.GMT"}};
    for (const Case& c : cases)
        EXPECT_EQ(UnfoldToolFilePath(c.gcd), c.gmt) << c.gcd;
}

// /M0-/M6 in any case, the last valid one winning, the program name included.
TEST(NcUnfold, MachineKindOption) {
    struct Case {
        std::vector<const char*> args;
        int kind;
    } cases[] = {
        {{"NcUnfold", "a", "b", "c"}, -1},
        {{"NcUnfold", "a", "b", "c", "/m3"}, 3},
        {{"NcUnfold", "a", "b", "c", "/M3"}, 3},
        {{"NcUnfold", "a", "b", "c", "/M7"}, -1},
        {{"NcUnfold", "a", "b", "c", "/M1", "/M6"}, 6},
        {{"NcUnfold", "a", "b", "c", "/M6", "/M7"}, 6},
        {{"NcUnfold", "a", "b", "c", "/M2x", "/M-1"}, 2},
        {{"NcUnfold", "a", "b", "c", "/MX"}, -1},
        {{"/M4", "a", "b", "c"}, 4},
        {{"NcUnfold", "/M5", "b", "c"}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnfoldMachineKindOption(static_cast<int>(c.args.size()), c.args.data()), c.kind)
            << c.args.back();

    // Through the program: kind 5 writes no end line; /M0 overrides a tool file's 5.
    unfoldtest::UnfoldRun run;
    unfoldtest::Setup setup;
    setup.options = {"/m5"};
    unfoldtest::Result r = run.convert("KIND5", kHits, setup);
    EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
    EXPECT_EQ(formOf(r.source).find("pattern=28"), std::string::npos) << formOf(r.source);
    setup.kind = '5';
    setup.options = {"/M0"};
    r = run.convert("KIND0", kHits, setup);
    EXPECT_NE(formOf(r.source).find("pattern=28"), std::string::npos) << formOf(r.source);
}

// A numbered error is shown with the text GCODE.ERR holds for it on the next line; a number
// without a text there is shown alone.
TEST(NcUnfold, ErrorsShowTheirTextOfGcodeErr) {
    // An arc whose radius is shorter than half its chord: error 3 on line 4.
    const std::string program = "T103\nM100\nG01 X1.\nG02 X11. Y0 R4.99\nG01 X20.\nM101\nG50\n";
    struct Row {
        const char* what;
        std::map<int, std::string> texts;
        const char* shown;
    };
    const Row rows[] = {
        {"with its text",
         {{3, "Arc radius too short"}},
         "Error 3  Line 1 4  Line 2 0\nArc radius too short\n"},
        {"without a text", {{5, "Word missing"}}, "Error 3  Line 1 4  Line 2 0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        unfoldtest::UnfoldRun run;
        unfoldtest::Setup setup;
        setup.files = {{"C:\\KTV9R\\BIN\\GCODE.ERR", fixtures::gcodeErrBytes(row.texts)}};
        const unfoldtest::Result r = run.convert("ARC", program, setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.err, row.shown);
    }
}

// Set-up failures: each shows its message, writes no source and exits 3.
TEST(NcUnfold, SetUpFailures) {
    struct Case {
        const char* what;
        unfoldtest::Setup setup;
        bool writeProgram;
        const char* message;
    } cases[] = {
        {"units differ",
         [] {
             unfoldtest::Setup s;
             s.toolFileUnit = 'E';
             return s;
         }(),
         true, "UNITS INCONSISTENT IN HEADER AND MACHINE"},
        {"no machine file",
         [] {
             unfoldtest::Setup s;
             s.writeMachineFile = false;
             return s;
         }(),
         true, "C:\\KTV9R\\PERM\\M1.PAR: No such file or directory"},
        {"no tool file",
         [] {
             unfoldtest::Setup s;
             s.writeToolFile = false;
             return s;
         }(),
         true, "C:\\KTV9R\\INP\\FAIL.GMT: No such file or directory"},
    };
    for (const Case& c : cases) {
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r = run.convert("FAIL", kHits, c.setup);
        ASSERT_TRUE(r.run.clean()) << c.what << r.run.err;
        EXPECT_EQ(r.run.exitCode, 3) << c.what;
        EXPECT_NE(r.run.err.find(c.message), std::string::npos) << c.what << ": " << r.run.err;
        EXPECT_FALSE(r.source.has_value()) << c.what;
    }

    // A missing program and a source folder that does not exist: their paths' system error.
    unfoldtest::UnfoldRun run;
    run.prepare("PART", kHits, {});
    testsupport::RunResult r =
        run.run({"C:\\KTV9R\\INP\\PART.GCD", "x", "C:\\KTV9R\\NOWHERE\\PART.SRC"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("C:\\KTV9R\\NOWHERE\\PART.SRC: No such file or directory"),
              std::string::npos)
        << r.err;
    run.installation().writeFile("C:\\KTV9R\\INP\\GONE.GMT",
                                 run.installation().readFile("C:\\KTV9R\\INP\\PART.GMT"));
    r = run.run({"C:\\KTV9R\\INP\\GONE.GCD", "x", "C:\\KTV9R\\INP\\GONE.SRC"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("C:\\KTV9R\\INP\\GONE.GCD: No such file or directory"), std::string::npos)
        << r.err;
    EXPECT_FALSE(run.installation().fileExists("C:\\KTV9R\\INP\\GONE.SRC"));

    // Without an installation the start fails like a conversion.
    testsupport::RunOptions options;
    options.args = {"A.GCD", "A.GMT", "A.SRC"};
    options.env = {{"NST_INSTALL", "/nonexistent/nst"}};
    r = testsupport::runProgram(testsupport::builtProgram("NcUnfold"), options);
    EXPECT_EQ(r.exitCode, 3) << r.err;
}

// A tool file whose head counts tool records no file holds, or whose records stray bytes have
// shifted, would give the program other tools (or none) without a word: the set-up refuses it
// with the file's name.
TEST(NcUnfold, DamagedToolFilesAreRefused) {
    unfoldtest::UnfoldRun run;
    testsupport::RecordingSink sink;
    run.prepare("PART", kHits, {});
    const std::string path = "C:\\KTV9R\\INP\\PART.GMT";
    const std::string good = run.installation().readFile(path);
    const std::size_t countAt = offsetof(NsGmtHead, tool_count);
    const std::size_t toolsAt = sizeof(NsGmtHead) + sizeof(_machine);
    auto withCount = [&](std::int16_t count) {
        std::string bytes = good;
        std::memcpy(bytes.data() + countAt, &count, sizeof count);
        return bytes;
    };
    std::string shifted = good;
    shifted.insert(toolsAt, "\x01\x02\x03", 3);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a negative tool count", withCount(-1),
         "C:\\KTV9R\\INP\\PART.GMT: the machine/tool file counts -1 tool records; it is damaged."},
        {"more records than a table holds", withCount(100),
         "C:\\KTV9R\\INP\\PART.GMT: the machine/tool file counts 100 tool records; it is damaged."},
        {"records shifted by three bytes", shifted,
         "C:\\KTV9R\\INP\\PART.GMT: the machine/tool file holds no tool in tool record 1; it is "
         "damaged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run.installation().writeFile(path, c.bytes);
        sink.clear();
        UnfoldResetAll();
        EXPECT_EQ(UnfoldSetUp(path), kUnfoldToolFileFailed);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
    }
    run.installation().writeFile(path, good);
    UnfoldResetAll();
    EXPECT_EQ(UnfoldSetUp(path), 0);
    UnfoldResetAll();
}

// The set-up values from the machine file and the tool file, and the single-hits flags.
TEST(NcUnfold, SetUpValues) {
    unfoldtest::UnfoldRun run;
    testsupport::RecordingSink sink;
    unfoldtest::Setup setup;
    setup.kind = '3';
    setup.blockDelete = true;
    run.prepare("PART", kHits, setup);
    UnfoldResetAll();
    ASSERT_EQ(UnfoldSetUp("C:\\KTV9R\\INP\\PART.GMT"), 0) << testing::PrintToString(sink.texts());
    const UnfoldSetup& s = Unfold().setup;
    EXPECT_EQ(s.kind, 3);
    EXPECT_TRUE(s.blockDelete);
    EXPECT_FALSE(s.inch);
    EXPECT_EQ(s.machineType, 1); // controller "0"
    EXPECT_FALSE(s.fs);
    EXPECT_FALSE(s.vo);
    EXPECT_FALSE(s.kalder);
    EXPECT_EQ(s.maxPitch, 8000);
    EXPECT_EQ(s.maxAngleStep, 90000);
    EXPECT_EQ(s.indexStation1, 305);
    EXPECT_EQ(s.macroTextLimit, 8000);
    // Every tool of the tool file replaced its station and took its place in the file's order;
    // the machine's stations not in the tool file keep their order raised by 100.
    EXPECT_EQ(s.tools[0].tool_no, 101);
    EXPECT_EQ(s.tools[0].order, 1);
    EXPECT_EQ(s.tools[31].order, 32);
    EXPECT_EQ(s.tools[40].order, 100);
    EXPECT_EQ(s.toolTable[2].tool_no, 103);
    EXPECT_EQ(s.toolTable[2].shape, 1);
    EXPECT_FLOAT_EQ(s.toolTable[2].size_x, 5.0f);
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());

    struct Flags {
        const char* file;
        unsigned bits;
    } flags[] = {
        {"G28 0\n", 0},
        {"G28 1\n", kSingleHitG28},
        {"NO LETTER 1 1\nG26 1\r\nXG29 5\nG37 1 extra\nG99 1\nG36\n",
         kSingleHitG26 | kSingleHitG29 | kSingleHitG37},
        {"G66 1\nG67 1\nG68 1\nG69 1\nG78 1\nG79 1\nG36 2\n",
         kSingleHitG66 | kSingleHitG67 | kSingleHitG68 | kSingleHitG69 | kSingleHitG78 |
             kSingleHitG79 | kSingleHitG36},
    };
    for (const Flags& f : flags) {
        run.installation().writeFile("C:\\KTV9R\\PERM\\SINGHITS.FLG", f.file);
        UnfoldReadSingleHits();
        EXPECT_EQ(Unfold().setup.singleHits, f.bits) << f.file;
    }
    // With machine kind 6 the file is not read at all.
    run.installation().writeFile("C:\\KTV9R\\PERM\\SINGHITS.FLG", "G28 1\n");
    EXPECT_EQ(UnfoldConvert("C:\\KTV9R\\INP\\PART.GCD", "C:\\KTV9R\\INP\\PART.SRC", 6), 1);
    EXPECT_EQ(Unfold().setup.singleHits, 0u);
    EXPECT_EQ(UnfoldConvert("C:\\KTV9R\\INP\\PART.GCD", "C:\\KTV9R\\INP\\PART.SRC", 1), 1);
    EXPECT_EQ(Unfold().setup.singleHits, kSingleHitG28);
    // A missing file sets no flag.
    std::remove(run.installation().host("C:\\KTV9R\\PERM\\SINGHITS.FLG").c_str());
    UnfoldReadSingleHits();
    EXPECT_EQ(Unfold().setup.singleHits, 0u);
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    UnfoldResetAll();
}

// Hostile programs: a numbered error or a clean source whose counted lines read back, or a damaged
// program refused without a source; exit 0 or 3, never a crash or a hang.
TEST(NcUnfold, HostileInputs) {
    std::mt19937 random(20261214);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xff);
    std::string printable(20000, ' ');
    for (char& c : printable)
        c = static_cast<char>(' ' + random() % 95);
    struct Case {
        const char* what;
        std::string program;
        int exit;
        const char* message;
        bool source; // a source is left
    } cases[] = {
        {"random bytes", noise, 3, "the control character", false},
        {"random text", printable, 3, "Line 1: the block is longer than 126 characters.", false},
        {"a 10,000-character line", "X1. Y1. T103\n" + std::string(10000, '1') + "\nG50\n", 3,
         "Line 2: the block is longer than 126 characters.", false},
        {"a 10,000-character word", "T103 X" + std::string(10000, '5') + "\nG50\n", 3,
         "Line 1: the block is longer than 126 characters.", false},
        {"a comment never closed", "X1. Y1. T103 (OPEN\nX2.\nG50\n", 0, nullptr, true},
        {"a 40-digit number", "T103 X" + std::string(40, '9') + ".\n", 3,
         "Line 1: the word X99999999999999999999999 has no number that can be read.", false},
        {"NUL bytes in a line", std::string("X1. Y1. T103\nX2.\0X3.\nG50\n", 25), 3,
         "Line 2: the block holds the control character 0x00.", false},
        {"lines ended by a carriage return alone", "X1. Y1. T103\rX2.\rG50\r", 3,
         "Line 1: the block holds the control character 0x0D (a line ended by a carriage "
         "return alone).",
         false},
        {"carriage returns before the line feeds", "X1. Y1. T103\r\r\nX2.\r\nG50\r", 0, nullptr,
         true},
        {"no line end at all", "X1. Y1. T103", 0, nullptr, true},
        {"Ctrl-Z marks after the last line", "X1. Y1. T103\nG50\n\x1a\x1a", 0, nullptr, true},
        {"empty", "", 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r = run.convert("HOSTILE", c.program, {});
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, c.exit) << r.run.err;
        if (c.message) {
            EXPECT_NE(r.run.err.find(c.message), std::string::npos) << r.run.err;
        }
        ASSERT_EQ(r.source.has_value(), c.source);
        if (r.source) {
            EXPECT_EQ(unfoldtest::sourceInvariantProblem(*r.source), "");
        }
    }
}

} // namespace

// A damaged sub-program is refused as a damaged program is, naming its file and line and the
// line that calls it; no source is left. Called by M98 or M96, with a NUL, another control
// character, a Ctrl-Z or a DEL inside a line, or with lines ended by a carriage return alone
// (the controller reads them as one block).
TEST(NcUnfold, DamagedSubprograms) {
    const std::string sub = "C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD";
    const std::string main = "X10. Y10. T103\nM98 P1234\nX20. Y10.\nG50\n";
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    } cases[] = {
        {"a NUL, by M98",
         main,
         {{sub, std::string("X50. Y50. T103\nX60.\0 Y90.\nM97\n", 29)}},
         "Line 2: line 2 of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds "
         "the control character 0x00."},
        {"a NUL, by M96",
         "X10. Y10. T103\nX15.\nM96 P1234\nG50\n",
         {{sub, std::string("X50. Y50. T103\nX60.\0 Y90.\nM97\n", 29)}},
         "Line 3: line 2 of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds "
         "the control character 0x00."},
        {"0x01", main, {{sub, "X50. Y50. T103\nX60.\x01 Y90.\nM97\n"}}, "control character 0x01."},
        {"Ctrl-Z inside a line",
         main,
         {{sub, "X50. Y50. T103\nX60.\x1a Y90.\nM97\n"}},
         "line 2 of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds the "
         "control character 0x1A."},
        {"DEL", main, {{sub, "X50. Y50. T103\nX60.\x7f Y90.\nM97\n"}}, "control character 0x7F."},
        {"lines ended by a carriage return alone",
         main,
         {{sub, "X50. Y50. T103\rX60. Y90.\rM97\r"}},
         "Line 2: line 1 of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds "
         "the control character 0x0D (a line ended by a carriage return alone)."},
        {"a damaged sub-program called from another",
         main,
         {{sub, "X50. Y50. T103\nM98 P77\nM99\n"},
          {"C:\\KTV9R\\INP\\SUBPROGS\\O77.GCD", "X30.\nY40.\x7f\nM99\n"}},
         "Line 2: line 2 of the sub-program C:\\KTV9R\\INP\\SUBPROGS\\O77.GCD, called on line 2 of "
         "C:\\KTV9R\\INP\\SUBPROGS\\O1234.GCD: the block holds the control character 0x7F."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unfoldtest::Setup setup;
        setup.files = c.files;
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r = run.convert("CALLER", c.program, setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 3) << r.run.err;
        EXPECT_NE(r.run.err.find(c.message), std::string::npos) << r.run.err;
        EXPECT_FALSE(r.source.has_value());
    }
    // Whole sub-programs run: line ends of CR LF, and a last line without one.
    for (const std::string& text : {std::string("X50. Y50. T103\r\nX60. Y90.\r\nM97\r\n"),
                                    std::string("X50. Y50. T103\nX60. Y90.\nM97")}) {
        unfoldtest::Setup setup;
        setup.files = {{sub, text}};
        unfoldtest::UnfoldRun run;
        const unfoldtest::Result r = run.convert("CALLER", main, setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 0) << r.run.err;
        EXPECT_TRUE(r.source.has_value());
    }
}
