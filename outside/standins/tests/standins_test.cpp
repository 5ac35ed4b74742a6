// Tests of the multi-call stand-in: every row, linked into FMS_BIN by the installation builder,
// says it is not available and ends with its code; names are found as a start finds programs.
#include "outside/standins/nctranslate.h"
#include "outside/standins/rows.h"

#include "datalib/nsfnparts.h"

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using testsupport::Installation;

TEST(Standins, EveryRowLinkedIntoTheProgramFolderSaysSoAndEndsWithItsCode) {
    Installation inst;
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    ASSERT_FALSE(standins::rows().empty());
    for (const standins::Row& row : standins::rows()) {
        if (row.action)
            continue;
        testsupport::RunOptions options;
        options.cwd = bin;
        options.args = {"/any", "argument"};
        const testsupport::RunResult run = testsupport::runProgram(bin + "/" + row.name, options);
        ASSERT_TRUE(run.clean()) << row.name << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
        const std::string text = std::string(row.name) + " is not available here.";
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    // The messages are in the run log too, under the name the program was started by.
    const std::string log = inst.readFile(inst.folder("FMS_TEMP") + "run.log");
    EXPECT_NE(log.find(" ArrangeDesk ArrangeDesk is not available here.\n"), std::string::npos)
        << log;
}

// FnCutMake says that common cuts are not prepared here and answers 1, the launcher's "done";
// SrcUnfold is the converter NcUnfold linked under the launcher's name for it.
TEST(Standins, LauncherProgramsWithAnAnswerOfTheirOwn) {
    Installation inst;
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    testsupport::RunOptions options;
    options.cwd = bin;
    testsupport::RunResult run = testsupport::runProgram(bin + "/FnCutMake", options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Common-cut preparation is not available here."), std::string::npos)
        << run.err;
    options.args = {"/ver"};
    run = testsupport::runProgram(bin + "/SrcUnfold", options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.empty() && run.err.empty());
}

// FnPathOrder keeps the zone location file as it is (exit 1) when the file is whole: its count
// and 96-byte records fill it exactly. Anything else is a message and 3.
TEST(Standins, PathOrderChecksTheLocationFileAndKeepsItsOrder) {
    Installation inst;
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    const std::string file = inst.folder("FMS_TEMP") + "LOCZN010.DAT";
    auto counted = [](std::int32_t count, int records) {
        std::string bytes(sizeof count, '\0');
        std::memcpy(bytes.data(), &count, sizeof count);
        for (int i = 0; i < records; ++i) {
            cPloc p{};
            p.part = static_cast<std::int16_t>(i + 1);
            p.x = 1000 * (records - i);
            bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::vector<std::string> normal = {file, "0", "0", "0", "0"};
    const Case cases[] = {
        {"two records", counted(2, 2), normal, 1, nullptr},
        {"no records", counted(0, 0), {file, "5", "1", "1", "1"}, 1, nullptr},
        {"a record missing", counted(3, 2), normal, 3,
         "FnPathOrder - broken location file C:\\KTV9R\\FMS\\TEMP\\LOCZN010.DAT: 3 records "
         "counted, 196 bytes"},
        {"bytes after the records", counted(1, 2), normal, 3, "1 records counted, 196 bytes"},
        {"negative count", counted(-1, 0), normal, 3, "-1 records counted, 4 bytes"},
        {"no count", "ab", normal, 3, "-1 records counted, 2 bytes"},
        {"no file", "", normal, 3, "LOCZN010.DAT: No such file or directory"},
        {"four arguments", counted(0, 0), {file, "0", "0", "0"}, 3, "FnPathOrder - usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inst.host(file));
        if (!c.bytes.empty())
            inst.writeFile(file, c.bytes);
        testsupport::RunOptions options;
        options.cwd = bin;
        options.env = inst.environment();
        options.args = c.args;
        const testsupport::RunResult run = testsupport::runProgram(bin + "/FnPathOrder", options);
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
        if (!c.bytes.empty()) {
            EXPECT_EQ(inst.readFile(file), c.bytes);
        }
    }
}

// ToolOrder and HitMapper hand the post-processor's files through unchanged: ToolOrder copies
// the input step file to the output; HitMapper mode 1 (11) copies the tool and step files to its
// two work files, mode 2 the sorted step file to its work file. Other arguments: message, 3.
TEST(Standins, PathSortProgramsPassTheirFilesThrough) {
    Installation inst;
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    const std::string t = inst.folder("FMS_TEMP");
    inst.writeFile(t + "STEP.SRC", std::string("step\0\1", 6));
    inst.writeFile(t + "P.GMT", "tools");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::pair<std::string, std::string>> written; // file, bytes
        const char* message;
    };
    const std::string map = t + "HITMAPPER.DAT";
    const Case cases[] = {
        {"ToolOrder",
         {t + "STEP.SRC", t + "OUT.SRC", t + "P.GMT"},
         1,
         {{t + "OUT.SRC", std::string("step\0\1", 6)}},
         nullptr},
        {"ToolOrder", {t + "NONE.SRC", t + "OUT2.SRC", t + "P.GMT"}, 3, {}, "NONE.SRC: No such"},
        {"ToolOrder", {t + "STEP.SRC", t + "OUT3.SRC"}, 3, {}, "ToolOrder - usage:"},
        {"HitMapper",
         {"1", map, t + "P.GMT", t + "STEP.SRC", t + "HITMAPPER.GMT", t + "HITMAPPER.SRC"},
         1,
         {{t + "HITMAPPER.GMT", "tools"}, {t + "HITMAPPER.SRC", std::string("step\0\1", 6)}},
         nullptr},
        {"HitMapper",
         {"11", map, t + "P.GMT", t + "P.GMT", t + "M11.GMT", t + "M11.SRC"},
         1,
         {{t + "M11.GMT", "tools"}, {t + "M11.SRC", "tools"}},
         nullptr},
        {"HitMapper",
         {"2", map, t + "P.GMT", t + "STEP.SRC", t + "M2.SRC"},
         1,
         {{t + "M2.SRC", std::string("step\0\1", 6)}},
         nullptr},
        {"HitMapper", {"2", map, t + "P.GMT", t + "STEP.SRC"}, 3, {}, "HitMapper - usage:"},
        {"HitMapper",
         {"3", map, t + "P.GMT", t + "STEP.SRC", t + "M3.SRC"},
         3,
         {},
         "HitMapper - usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
        testsupport::RunOptions options;
        options.cwd = bin;
        options.env = inst.environment();
        options.args = c.args;
        const testsupport::RunResult run = testsupport::runProgram(bin + "/" + c.program, options);
        ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (const auto& [file, bytes] : c.written)
            EXPECT_EQ(inst.readFile(file), bytes) << file;
        if (c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_FALSE(inst.fileExists(t + "OUT2.SRC"));
    EXPECT_FALSE(inst.fileExists(t + "M3.SRC"));
}

TEST(Standins, NamesAreFoundWithoutCaseFolderOrExeEnding) {
    struct Case {
        const char* given;
        const char* row; // nullptr: no row
    };
    const Case cases[] = {
        {"NsStage", "NsStage"},
        {"NSSTAGE.EXE", "NsStage"},
        {"/x/y/arrangedesk", "ArrangeDesk"},
        {"TrayRizero", nullptr}, // a program of its own
        {"C:\\BIN\\BlankFinish.exe", "BlankFinish"},
        {"FNPATHORDER.EXE", "FnPathOrder"},
        {"NsStage.exe.exe", nullptr},
        {"NstPlan", nullptr}, // a program of its own
        {"standins", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const standins::Row* row = standins::findRow(c.given);
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << c.given;
        } else {
            ASSERT_NE(row, nullptr) << c.given;
            EXPECT_STREQ(row->name, c.row) << c.given;
        }
    }
}

TEST(Standins, HelpAndAnUnknownName) {
    Installation inst;
    testsupport::RunOptions options;
    options.args = {"--help"};
    testsupport::RunResult run =
        testsupport::runProgram(testsupport::builtProgram("standins"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("ArrangeDesk"), std::string::npos) << run.out;

    options.args = {};
    run = testsupport::runProgram(testsupport::builtProgram("standins"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
}

} // namespace

// NcTranslate's total repositioning: the X words of the G25 and G27 blocks in thousandths; a file
// that cannot be read gives no answer and leaves the cells.
TEST(Standins, TotalRepositioningOfAGcodeProgram) {
    testsupport::Installation inst;
    const std::string gcd = inst.folder("FMS_TEMP") + "PTRN01.GCD";
    inst.writeFile(gcd, "O0001\r\nG90X100.Y50.\r\nG25X500.5\r\nG70X10.\r\nG27 X1000.25 Y3.\r\n"
                        "G27X-0.75\r\nM30\r\n");
    int results[3] = {7, 7, 7};
    EXPECT_EQ(GetTotalRepo(gcd.c_str(), results), 1);
    EXPECT_EQ(results[0], 1500000);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 0);
    int untouched[3] = {7, 7, 7};
    EXPECT_EQ(GetTotalRepo((inst.folder("FMS_TEMP") + "NONE.GCD").c_str(), untouched), 0);
    EXPECT_EQ(untouched[0], 7);
}
