// nestrun --tool: one tool mode of the workbench run without a person on a copy of the sample
// installation. With the recording stub as the mode's program: the program, its arguments and
// its folder, the step printed, the exit code. With the built viewer: NcReplay started offscreen
// on a part of the sample.
#include "workbench/chain/nestrun.h"

#include "samples/tests/samplefixture.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

namespace {

class NestRunToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
    }
    void TearDown() override {
        inst.reset();
        folder_.reset();
    }

    testsupport::RunResult nestrunTool(const std::vector<std::string>& args) {
        testsupport::RunOptions run;
        run.args = {"--tool"};
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.timeoutSeconds = 120;
        testsupport::RunResult result =
            testsupport::runProgram(testsupport::builtProgram("nestrun"), run);
        EXPECT_TRUE(result.clean()) << result.err << result.sanitizerLog;
        return result;
    }

    // The step lines: "phase name result".
    static std::vector<std::string> steps(const std::string& out) {
        static const std::regex line(R"(^\s*(\d+)\s+(\S+)\s+(-?\d+)\s+[0-9.]+$)");
        std::vector<std::string> found;
        std::istringstream lines(out);
        std::string text;
        std::smatch m;
        while (std::getline(lines, text))
            if (std::regex_match(text, m, line))
                found.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        return found;
    }

    std::unique_ptr<testsupport::Installation> inst;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

// Each mode starts the program of its row, with exactly its arguments, from its folder; the mode
// ends with the program whatever its exit code. The viewer's file says by its extension what it
// is: a program of its family, a foreign NC file or a drawing.
TEST_F(NestRunToolTest, EachModeStartsItsProgramWithItsArguments) {
    const std::string bin = "C:\\KTV9R\\FMS\\BIN";
    const std::string zcp = "C:\\KTV9R\\ZCP\\BIN";
    struct Case {
        std::vector<std::string> args;
        std::string program;
        std::string call; // as the stub recorded it
        std::string folder;
    };
    // clang-format off
    const Case cases[] = {
        {{"101"}, "StockEnroll", "StockEnroll", bin},
        {{"102"}, "NstPlan", "NstPlan", bin},
        {{"103"}, "ShelfKeep", "ShelfKeep", bin},
        {{"104"}, "MachSetup", "MachSetup", bin},
        {{"105", "C:\\KTV9R\\INP\\PLATE-A"}, "NcReplay",
         "NcReplay C:\\KTV9R\\INP\\PLATE-A 0 0", bin},
        {{"105", "C:\\P\\A1.GCD"}, "NcReplay", "NcReplay C:\\P\\A1 0 0", bin},
        {{"105", "C:\\P\\L1.lcd"}, "NcReplay", "NcReplay C:\\P\\L1 0 1", bin},
        {{"105", "C:\\P\\N1.nc"}, "NcReplay", "NcReplay C:\\P\\N1 0 0 3 NC", bin},
        {{"105", "C:\\P\\D1.dxf"}, "CadGlance", "CadGlance C:\\P\\D1.DXF", bin},
        {{"108"}, "PartRelease", "PartRelease", bin},
        {{"109"}, "ZCP", "ZCP", zcp},
        {{"110", "C:\\KTV9R\\FMS\\TEMP\\Tooling Para.atp"}, "TelmAtf",
         "TelmAtf 'C:\\KTV9R\\FMS\\TEMP\\Tooling Para.atp'", bin},
        {{"201"}, "DxfToSpoTool", "DxfToSpoTool", bin},
    };
    // clang-format on
    inst->setMachine("File Path", "ZCP_BIN", zcp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        testsupport::linkStub(*inst, c.program, {3}, c.folder == zcp ? zcp + "\\" : "");
        const testsupport::RunResult run = nestrunTool(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(steps(run.out), std::vector<std::string>{"10 " + c.program + " 3"}) << run.out;
        EXPECT_NE(run.out.find("the tool mode ended"), std::string::npos) << run.out;
        const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(*inst);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().line(), c.call);
        EXPECT_EQ(calls.back().cwd, c.folder);
    }
    EXPECT_EQ(testsupport::stubCalls(*inst).size(), std::size(cases));
}

// Without the ZCP folder nothing is started from elsewhere; a program that is not there stops the
// mode with the chain's message.
TEST_F(NestRunToolTest, AMissingProgramOrFolderStopsTheMode) {
    inst->setMachine("File Path", "ZCP_BIN", "C:\\KTV9R\\NOZCP");
    testsupport::RunResult run = nestrunTool({"109"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("C:\\KTV9R\\NOZCP: No such file or directory"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("ZCP Error Result:-1"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("the tool mode stopped"), std::string::npos) << run.out;

    run = nestrunTool({"101"}); // no StockEnroll linked: the installation has no programs
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("StockEnroll Error Result:-1"), std::string::npos) << run.err;
}

// The sample's programs: the viewer is the built NcReplay, which shows the part offscreen (it
// writes its summary to the run log) and ends; the maker's programs are the stand-ins.
TEST_F(NestRunToolTest, TheBuiltViewerAndTheStandIns) {
    inst->linkAllPrograms();
    testsupport::RunResult run = nestrunTool({"105", "C:\\KTV9R\\INP\\PLATE-A.GCD"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(steps(run.out), std::vector<std::string>{"10 NcReplay 0"}) << run.out << run.err;
    const std::string log = inst->readFile(inst->folder("FMS_TEMP") + "run.log");
    EXPECT_NE(log.find("NcReplay PLATE-A"), std::string::npos) << log;

    run = nestrunTool({"103"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(steps(run.out), std::vector<std::string>{"10 ShelfKeep 0"}) << run.out;
    EXPECT_NE(run.err.find("ShelfKeep is not available here."), std::string::npos) << run.err;
}

TEST(NestRunOptions, ToolCommandLines) {
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        int mode;
        std::string argument; // or the error
    };
    const Case cases[] = {
        {{"nestrun", "--tool", "101"}, true, 101, ""},
        {{"nestrun", "--tool", "105", "C:\\P\\A"}, true, 105, "C:\\P\\A"},
        {{"nestrun", "C:\\P\\A", "--tool", "110"}, true, 110, "C:\\P\\A"},
        {{"nestrun", "--tool", "105"}, false, 0, "tool mode 105 needs a file"},
        {{"nestrun", "--tool", "101", "X"}, false, 0, "tool mode 101 takes no argument"},
        {{"nestrun", "--tool", "106"},
         false,
         0,
         "a tool mode is 101-105, 108, 109, 110 or 201, not 106"},
        {{"nestrun", "--tool", "10x"},
         false,
         0,
         "a tool mode is 101-105, 108, 109, 110 or 201, not 10x"},
        {{"nestrun", "--tool"}, false, 0, "--tool needs a mode"},
        {{"nestrun", "--tool", "102", "--cancel-stock"}, false, 0, "a tool mode runs no nesting"},
        {{"nestrun", "--batch", "--tool", "102"}, false, 0, "a tool mode runs no nesting"},
    };
    for (const Case& c : cases) {
        NestRunOptions options;
        std::string error;
        const bool ok =
            ParseNestRunOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error);
        EXPECT_EQ(ok, c.ok) << c.argv.size() << " " << error;
        if (ok) {
            EXPECT_EQ(options.toolMode, c.mode);
            EXPECT_EQ(options.toolArgument, c.argument);
            EXPECT_TRUE(options.job.empty());
        } else {
            EXPECT_EQ(error, c.argument);
        }
    }
}

} // namespace
