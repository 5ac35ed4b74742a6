// Tests of the recording stub: linked under any name, it logs each start and ends as set.
#include "testsupport/recordingstub.h"

#include "platform/process/process.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::Installation;

// Runs a program of FMS_BIN by name from FMS_BIN, as the chain starts its programs.
int runFromBin(const Installation& inst, const std::string& name,
               const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    const testsupport::RunResult run = testsupport::runProgram(options.cwd + "/" + name, options);
    // clean() is checked apart from the exit code, since the stubs end with nonzero codes on
    // purpose and those must not count as a fault.
    EXPECT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    return run.exitCode;
}

TEST(RecordingStub, AnswersInOrderTheLastRepeatsAndEveryStartIsLogged) {
    Installation inst;
    // FnFinish answers 2, then 1, and has no third answer, so its third start below repeats the 1.
    testsupport::linkStub(inst, "FnFinish", {2, 1});
    testsupport::linkStub(inst, "NstPlan", {-1});
    testsupport::linkStub(inst, "FnStage"); // no answers given: 0

    struct Start {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    // The starts of the three stubs are mixed to show that each keeps its own place in its
    // answers. The -1 must come back as -1, although a Unix exit status holds only the low eight
    // bits (255).
    const Start starts[] = {
        {"FnStage", {}, 0},
        {"FnFinish", {}, 2},
        {"NstPlan", {"EnableReverse"}, -1},
        {"FnFinish", {}, 1},
        {"FnFinish", {"/ARMAIN=3", "two words"}, 1},
    };
    for (const Start& s : starts)
        EXPECT_EQ(runFromBin(inst, s.name, s.args), s.exitCode) << s.name;

    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"FnStage", "FnFinish", "NstPlan EnableReverse", "FnFinish",
                                        "FnFinish /ARMAIN=3 two words"}));
    // The lines above join arguments with spaces, so "two words" looks like two arguments there.
    // stubCalls() keeps them apart and shows it arrived as one.
    const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(inst);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4].args, (std::vector<std::string>{"/ARMAIN=3", "two words"}));
    for (const testsupport::StubCall& c : calls)
        EXPECT_EQ(c.cwd, "C:\\KTV9R\\FMS\\BIN") << c.name;
}

TEST(RecordingStub, RunsAsLongAsSetWritesItsFilesAndLinksIntoOtherFolders) {
    Installation inst;
    const std::string zcpBin = "C:\\KTV9R\\ZCP\\BIN";
    // The inner braces make one answer of two values: exit code 9, and 300 for how long the stub
    // runs. In {2, 1} above the numbers are two answers.
    testsupport::linkStub(inst, "ZonePost", {{9, 300}}, zcpBin);
    inst.writeFile("C:\\KTV9R\\FMS\\TEMP\\STEP.SRC", "old");
    // One file exists with other contents and must be replaced; the other must be created. The NUL
    // in the first shows that contents are kept by length.
    testsupport::setStubFiles(inst, "ZonePost",
                              {{"C:\\KTV9R\\FMS\\TEMP\\STEP.SRC", std::string("a\0b", 3)},
                               {"C:\\KTV9R\\FMS\\DATA\\NEW.DAT", "new"}});
    ASSERT_TRUE(fs::is_symlink(inst.host(zcpBin) + "/ZonePost"));

    // The program is started by its bare name, so the test process first moves into the folder
    // that holds the link.
    ASSERT_EQ(::chdir(inst.host(zcpBin).c_str()), 0);
    process::Child* child = process::start("ZonePost", {"/nest"});
    ASSERT_NE(child, nullptr);
    // Still running at first: the poll sees 259, then the answer.
    EXPECT_EQ(process::poll(child), process::kStillActive);
    // Polled until the stub's answer, however long a loaded machine takes to run it.
    int status = process::kStillActive;
    // Any status other than "still active" ends the loop, so a stub that failed early would be
    // caught by the check for 9 below.
    while ((status = process::poll(child)) == process::kStillActive)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    process::close(child);
    EXPECT_EQ(status, 9);
    EXPECT_EQ(testsupport::stubLines(inst), std::vector<std::string>{"ZonePost /nest"});
    // The files are read only after the stub has ended, so they are complete by then.
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\FMS\\TEMP\\STEP.SRC"), std::string("a\0b", 3));
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\FMS\\DATA\\NEW.DAT"), "new");
}

} // namespace
