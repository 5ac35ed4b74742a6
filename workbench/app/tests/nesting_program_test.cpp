// The Nesting program as a process on a copy of the sample installation: a second start ends and
// leaves the first running, the TELM lock, a run of nestrun and a lock file nobody can take refuse
// the start, a killed program leaves no step of its run working, and a broken station count in
// NST.PR is written back as 99 before the program ends with 1.
#include "workbench/chain/runservices.h"

#include "datalib/nsmachinerecords.h"
#include "platform/instance/instance.h"
#include "platform/nstsettings/nstsettings.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/processrunner.h"
#include "testsupport/runstop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

namespace {

class NestingProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
    }
    testsupport::RunResult nesting(const std::atomic<bool>* stop = nullptr) {
        testsupport::RunOptions run;
        run.env = inst->environment();
        run.env["QT_QPA_PLATFORM"] = "offscreen";
        run.timeoutSeconds = 240;
        run.stop = stop;
        return testsupport::runProgram(testsupport::builtProgram("Nesting"), run);
    }

    std::unique_ptr<testsupport::Installation> inst;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

TEST_F(NestingProgramTest, HelpPrintsTheUsageAndDoesNothing) {
    testsupport::RunOptions run;
    run.env = inst->environment();
    run.args = {"--help"};
    const testsupport::RunResult help =
        testsupport::runProgram(testsupport::builtProgram("Nesting"), run);
    EXPECT_TRUE(help.clean()) << help.err;
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: Nesting", 0), 0u) << help.out;
    EXPECT_FALSE(nstsettings::get(nstsettings::Layer::User, "File Path", "KTV9R_MRP"));
}

TEST_F(NestingProgramTest, ASecondStartEndsAndLeavesTheFirstRunning) {
    // The first is through its start-up (and holds its lock) when its first update has stored
    // the folder key of the parts-entry files.
    ASSERT_FALSE(nstsettings::get(nstsettings::Layer::User, "File Path", "KTV9R_MRP"));
    // The first runs until the test ends it, however slow its start on a loaded machine.
    std::atomic<bool> stopFirst{false};
    auto first = std::async(std::launch::async, [&] { return nesting(&stopFirst); });
    while (!nstsettings::get(nstsettings::Layer::User, "File Path", "KTV9R_MRP")) {
        if (first.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) {
            stopFirst = true;
            const testsupport::RunResult one = first.get();
            FAIL() << "the first start ended before its first update: " << one.exitCode << "\n"
                   << one.err;
        }
    }
    // The second ends by itself (a second that kept running would time out).
    const testsupport::RunResult second = nesting();
    const bool firstStillRuns =
        first.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
    stopFirst = true;
    const testsupport::RunResult one = first.get();
    EXPECT_TRUE(second.clean()) << second.err << second.sanitizerLog;
    EXPECT_EQ(second.exitCode, 0);
    // The first is still running when the second has ended: only the test ends it.
    EXPECT_TRUE(firstStillRuns) << one.err;
    EXPECT_TRUE(one.stopped) << one.err;
    EXPECT_FALSE(one.timedOut) << one.err;
    EXPECT_FALSE(one.sanitizerReport) << one.sanitizerLog;
}

TEST_F(NestingProgramTest, TheTelmLockRefusesTheStart) {
    instance::Lock telm;
    ASSERT_EQ(telm.acquire("NestingTelm", nstsettings::installationRoot()),
              instance::Lock::Result::Acquired);
    const testsupport::RunResult run = nesting();
    EXPECT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("Cannot execute ORVANE at this moment because another ORVANE is "
                           "running as a part of TELM. "),
              std::string::npos)
        << run.err;
}

// While nestrun holds the installation's run lock, the Nesting program refuses to start.
TEST_F(NestingProgramTest, ARunOfNestrunRefusesTheStart) {
    instance::Lock run;
    ASSERT_EQ(TakeRunLock(run), 1);
    const testsupport::RunResult refused = nesting();
    EXPECT_TRUE(refused.clean()) << refused.err << refused.sanitizerLog;
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_NE(refused.err.find(kNestingLockBusy), std::string::npos) << refused.err;
}

// A run.lock nobody can take (a FIFO, a link, a folder) refuses the start as it refuses nestrun's
// run, naming the file and what stands there.
TEST_F(NestingProgramTest, ALockFileThatIsNoRegularFileRefusesTheStart) {
    const std::string lock = inst->root() + "/run.lock";
    for (const testsupport::UnusableLockFile& unusable : testsupport::unusableLockFiles()) {
        SCOPED_TRACE(unusable.kind);
        std::filesystem::remove(lock);
        unusable.make(lock);
        const testsupport::RunResult refused = nesting();
        EXPECT_TRUE(refused.clean()) << refused.err << refused.sanitizerLog;
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_NE(refused.err.find("The run lock of the installation cannot be taken: " + lock +
                                   " is " + unusable.kind + ", not a regular file."),
                  std::string::npos)
            << refused.err;
    }
}

// The Nesting program killed while a step of its run works (CoreStage, started by FnStage): by
// SIGTERM the kill is passed on and the program ends after its steps; by SIGKILL its steps end
// with it. The next run (nestrun) takes the lock, its programs are sound, and no file of the
// installation is written after it ended.
TEST_F(NestingProgramTest, AKilledProgramLeavesNoStepOfItsRunWorking) {
    inst->linkAllPrograms();
    inst->answer("Return to Choose Pattern?", "No");
    sampletest::writeOnePartJob(*inst, "JOBA.mrp", "plate-a", 4);
    testsupport::StoppedRuns killed(*inst, "CoreStage",
                                    inst->host(inst->folder("FMS_DATA") + "NSTPTRN.DAT"));
    for (const int sig : {SIGTERM, SIGKILL})
        killed.stop(sig, [&](const std::map<std::string, std::string>& env) {
            // The program with its Nesting command given at once.
            testsupport::RunOptions run;
            run.env = inst->environment();
            run.env["QT_QPA_PLATFORM"] = "offscreen";
            run.env.insert(env.begin(), env.end());
            run.timeoutSeconds = 240;
            return testsupport::runProgram(testsupport::builtProgram("nst_nestingdriver"), run);
        });

    auto inFolder = [&](const std::string& program, const std::vector<std::string>& args) {
        testsupport::RunOptions run;
        run.args = args;
        run.env = inst->environment();
        run.cwd = inst->host(inst->folder("FMS_BIN"));
        run.timeoutSeconds = 240;
        return testsupport::runProgram(testsupport::builtProgram(program), run);
    };
    const testsupport::RunResult next = inFolder("nestrun", {"JOBA.mrp"});
    ASSERT_TRUE(next.clean()) << next.err << next.sanitizerLog;
    ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
    killed.expectNothingWorksOn(testsupport::fileStates(inst->root()));
    const testsupport::RunResult check = inFolder("ncvalidate", {});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(NestingProgramTest, ABrokenStationCountIsWrittenBackAndEndsTheProgram) {
    const std::string nstPr = inst->folder("FMS_DATA") + "NST.PR";
    std::string bytes = inst->readFile(nstPr);
    const std::size_t at = sizeof(NsNstPrHead) + offsetof(_machine, station_count);
    ASSERT_GT(bytes.size(), at + 2);
    // 120 stations: the file gains the tool records the count declares.
    const std::int16_t stations = 120;
    std::memcpy(bytes.data() + at, &stations, sizeof stations);
    const std::size_t toolsEnd = sizeof(NsNstPrHead) + sizeof(_machine) + 72 * sizeof(_tools);
    bytes.insert(toolsEnd, std::string((120 - 72) * sizeof(_tools), '\0'));
    inst->writeFile(nstPr, bytes);

    const testsupport::RunResult run = nesting();
    EXPECT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("NST.PR is broken !!! \nPlease Reload Machine "), std::string::npos)
        << run.err;
    const std::string after = inst->readFile(nstPr);
    std::int16_t written = 0;
    std::memcpy(&written, after.data() + at, sizeof written);
    EXPECT_EQ(written, 99);
}

} // namespace
