// Tests of the multi-call stand-in: every row, linked into FMS_BIN by the installation builder,
// says it is not available and ends with its code; names are found as a start finds programs.
#include "outside/standins/rows.h"

#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Installation;

TEST(Standins, EveryRowLinkedIntoTheProgramFolderSaysSoAndEndsWithItsCode) {
    Installation inst;
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    ASSERT_FALSE(standins::rows().empty());
    for (const standins::Row& row : standins::rows()) {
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
    EXPECT_NE(log.find(" TrayRizero TrayRizero is not available here.\n"), std::string::npos)
        << log;
}

TEST(Standins, NamesAreFoundWithoutCaseFolderOrExeEnding) {
    struct Case {
        const char* given;
        const char* row; // nullptr: no row
    };
    const Case cases[] = {
        {"NstPlan", "NstPlan"},
        {"NSTPLAN.EXE", "NstPlan"},
        {"/x/y/trayrizero", "TrayRizero"},
        {"C:\\BIN\\BlankFinish.exe", "BlankFinish"},
        {"NstPlan.exe.exe", nullptr},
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
    EXPECT_NE(run.out.find("TrayRizero"), std::string::npos) << run.out;

    options.args = {};
    run = testsupport::runProgram(testsupport::builtProgram("standins"), options);
    ASSERT_TRUE(run.clean()) << run.err;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
}

} // namespace
