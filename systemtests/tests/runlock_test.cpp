// Two nesting runs on one installation: nestrun holds the installation's run lock for its whole
// run, so of two runs started at once one is refused (or runs after the other has ended), and the
// output folder holds one job's programs, never a mix of both, also when run.lock is removed or
// replaced meanwhile. A stopped run stops its steps, a run that ignores a signal keeps its steps
// from it, and a lock file that cannot be used refuses the run.
#include "samples/tests/samplefixture.h"
#include "systemtests/tests/sampleruns.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/runstop.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    const char* file; // in the input folder
    const char* part; // its one part program, as the schedule files name it
};

// Two small jobs of one part each, so that a run costs little.
const Job kJobs[2] = {{"JOBA.mrp", "plate-a"}, {"JOBB.mrp", "link-e"}};

struct Ended {
    testsupport::RunResult result;
    Clock::time_point end;
};

std::string lowerRunlock(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(RunLock, OverlappingRunsOfTwoJobsNeverMix) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    inst.answer("Return to Choose Pattern?", "No");
    const std::string out = inst.host("C:\\KTV9R\\OUT");
    auto nestrun = [&](const Job& j) {
        Ended e{
            testsupport::runProgram(testsupport::builtProgram("nestrun"),
                                    sampleruns::installationProgramOptions(inst, {j.file}, 240)),
            {}};
        e.end = Clock::now();
        return e;
    };

    // Each order with each of the five delays once: ten pairs, about a minute on a quiet machine
    // (twenty pairs, the same ten twice over, ran longer than the test's limit on a loaded one).
    int refusals = 0;
    for (int pair = 0; pair < 10; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        // The outputs of the pair before go (the work folders in it stay), and the jobs are
        // written again: a run keeps its nested quantities in its job, which nests nothing then.
        for (const auto& entry : std::filesystem::directory_iterator(out))
            if (entry.is_regular_file())
                std::filesystem::remove(entry.path());
        for (const Job& j : kJobs)
            sampletest::writeOnePartJob(inst, j.file, j.part, 4);
        // Either job first, the second a little later each time (0 to 0.4 s).
        const int first = pair % 2;
        auto a = std::async(std::launch::async, nestrun, kJobs[first]);
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * (pair % 5)));
        auto b = std::async(std::launch::async, nestrun, kJobs[1 - first]);
        const Ended runs[2] = {a.get(), b.get()};

        int lastEnded = -1; // the job whose run ended last
        for (int k = 0; k < 2; ++k) {
            const testsupport::RunResult& r = runs[k].result;
            ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
            if (r.out.find("the run was refused") != std::string::npos) {
                EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
                ++refusals;
                continue;
            }
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_NE(r.out.find("written"), std::string::npos) << r.out;
            const int jobIndex = k == 0 ? first : 1 - first;
            if (lastEnded < 0 || runs[k].end > runs[k == 0 ? 1 : 0].end)
                lastEnded = jobIndex;
        }
        ASSERT_GE(lastEnded, 0) << "no run ended";
        // Every schedule file of the output folder names the last job's part, none the other's.
        int schedules = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            if (entry.path().extension() != ".SCH")
                continue;
            ++schedules;
            const std::string bytes = lowerRunlock(sampletest::readBytes(entry.path().string()));
            EXPECT_NE(bytes.find(kJobs[lastEnded].part), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(kJobs[1 - lastEnded].part), std::string::npos) << entry.path();
        }
        EXPECT_GT(schedules, 0);
    }
    // Started together, the runs met the lock at least once.
    EXPECT_GT(refusals, 0);

    // The last run's programs belong to its nest.
    const testsupport::RunResult check = sampleruns::runInstallationProgram(inst, "ncvalidate");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// nestrun stopped while a step of its run works (CoreStage, started by FnStage): by SIGTERM the
// stop is passed on and nestrun ends after its steps; by SIGKILL its steps end with it. Nothing
// of the stopped runs works on: the next run takes the lock, its programs are sound, and no file
// of the installation is written after it ended.
TEST(RunLock, AStoppedRunLeavesNoStepWorking) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    inst.answer("Return to Choose Pattern?", "No");
    sampletest::writeOnePartJob(inst, "JOBA.mrp", "plate-a", 4);
    testsupport::StoppedRuns stopped(inst, "CoreStage",
                                     inst.host(inst.folder("FMS_DATA") + "NSTPTRN.DAT"));
    for (const int sig : {SIGTERM, SIGKILL})
        stopped.stop(sig, [&](const std::map<std::string, std::string>& env) {
            testsupport::RunOptions o =
                sampleruns::installationProgramOptions(inst, {"JOBA.mrp"}, 240);
            o.env.insert(env.begin(), env.end());
            return testsupport::runProgram(testsupport::builtProgram("nestrun"), o);
        });

    const testsupport::RunResult next =
        sampleruns::runInstallationProgram(inst, "nestrun", {"JOBA.mrp"});
    ASSERT_TRUE(next.clean()) << next.err << next.sanitizerLog;
    ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
    stopped.expectNothingWorksOn(testsupport::fileStates(inst.root()));
    const testsupport::RunResult check = sampleruns::runInstallationProgram(inst, "ncvalidate");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// The files of the installation written since `before` but the lock's gate and the run log, which
// a refused run writes (its refusal).
std::vector<std::string> writtenBesidesTheRefusal(const testsupport::FileStates& before,
                                                  const std::string& root) {
    std::vector<std::string> written;
    for (const std::string& path : testsupport::filesWrittenSince(before, root)) {
        const std::string name = std::filesystem::path(path).filename().string();
        if (name != "run.lock" && name != "run.log")
            written.push_back(path);
    }
    return written;
}

// However run.lock is removed or replaced while a run works, no second run gets in: the laser job
// is held at work in CoreStage, the punch job started after each change is refused before it
// changes anything (its mode, its job, the laser run's job), and the laser run, let go, ends with
// its own programs and its own job file; then the punch job runs.
TEST(RunLock, ARemovedOrReplacedLockFileLetsNoSecondRunIn) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    inst.answer("Return to Choose Pattern?", "No");
    const std::string lock = inst.root() + "/run.lock";
    auto partsOf = [&](const std::string& job) {
        std::vector<std::string> names;
        for (const sampleruns::PartCount& part : sampleruns::jobLinesOf(inst, job))
            names.push_back(part.name);
        return names;
    };
    const std::vector<std::string> laserParts = partsOf("JOB2.mrp");
    ASSERT_FALSE(laserParts.empty());

    testsupport::SlowStep slow(inst, "CoreStage", "");
    auto laser = std::async(std::launch::async, [&] {
        testsupport::RunOptions o = sampleruns::installationProgramOptions(inst, {"JOB2.mrp"}, 600);
        o.env.insert(slow.variable());
        return testsupport::runProgram(testsupport::builtProgram("nestrun"), o);
    });
    int step = 0, group = 0;
    const bool working = slow.started(step, group);
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"removed", [&] { std::filesystem::remove(lock); }},
        {"replaced by a file renamed over it",
         [&] {
             std::ofstream(lock + ".new").put('\n');
             std::filesystem::rename(lock + ".new", lock);
         }},
    };
    // Only EXPECTs until the held run is let go: it must end before this test does.
    for (const Change& change : changes) {
        if (!working)
            break;
        SCOPED_TRACE(change.name);
        change.make();
        const testsupport::FileStates before = testsupport::fileStates(inst.root());
        const testsupport::RunResult punch =
            sampleruns::runInstallationProgram(inst, "nestrun", {"JOB1.mrp"}, 120);
        EXPECT_TRUE(punch.clean()) << punch.err << punch.sanitizerLog;
        EXPECT_EQ(punch.exitCode, 1) << punch.out << punch.err;
        EXPECT_NE(punch.out.find("the run was refused"), std::string::npos) << punch.out;
        EXPECT_NE(punch.err.find("Cannot start a nesting run at this moment"), std::string::npos)
            << punch.err;
        EXPECT_EQ(writtenBesidesTheRefusal(before, inst.root()), std::vector<std::string>{});
    }
    slow.goOn(testsupport::builtProgram("CoreStage"));
    const testsupport::RunResult run = laser.get();
    ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("written"), std::string::npos) << run.out;
    EXPECT_EQ(partsOf("JOB2.mrp"), laserParts);

    inst.linkProgram(testsupport::builtProgram("CoreStage"));
    const testsupport::RunResult punch =
        sampleruns::runInstallationProgram(inst, "nestrun", {"JOB1.mrp"}, 300);
    ASSERT_TRUE(punch.clean()) << punch.err << punch.sanitizerLog;
    EXPECT_EQ(punch.exitCode, 0) << punch.out << punch.err;
    const testsupport::RunResult check = sampleruns::runInstallationProgram(inst, "ncvalidate");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// A run that ignores the hang-up (nohup) and the interrupt (a script's background start) keeps
// them ignored in its steps: both sent to its process group while CoreStage works, the run goes
// on and ends as if nothing had come.
TEST(RunLock, ARunIgnoringTheHangUpKeepsItsStepsFromIt) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    inst.answer("Return to Choose Pattern?", "No");
    sampletest::writeOnePartJob(inst, "JOBA.mrp", "plate-a", 4);
    testsupport::SlowStep slow(inst, "CoreStage", "");
    auto nohup = std::async(std::launch::async, [&] {
        testsupport::RunOptions o = sampleruns::installationProgramOptions(inst, {"JOBA.mrp"}, 600);
        o.env.insert(slow.variable());
        o.ignoredSignals = {SIGHUP, SIGINT};
        return testsupport::runProgram(testsupport::builtProgram("nestrun"), o);
    });
    int step = 0, group = 0;
    const bool working = slow.started(step, group);
    if (working) {
        ::kill(-group, SIGHUP);
        ::kill(-group, SIGINT);
    }
    slow.goOn(testsupport::builtProgram("CoreStage"));
    const testsupport::RunResult run = nohup.get();
    ASSERT_TRUE(working) << "the slow step never started\n" << run.out << run.err;
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("written"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("was ended by signal"), std::string::npos) << run.err;
}

// A run.lock nobody can take (a FIFO that would block its open, a link, a folder) refuses the run
// at once, naming the file and what stands there.
TEST(RunLock, ALockFileThatIsNoRegularFileRefusesTheRun) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    const std::string lock = inst.root() + "/run.lock";
    for (const testsupport::UnusableLockFile& unusable : testsupport::unusableLockFiles()) {
        SCOPED_TRACE(unusable.kind);
        std::filesystem::remove(lock);
        unusable.make(lock);
        // The timeout only bounds a failure: the refusal comes at once.
        const testsupport::RunResult run =
            sampleruns::runInstallationProgram(inst, "nestrun", {"JOB1.mrp"}, 60);
        EXPECT_TRUE(run.clean()) << run.err << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.out.find("the run was refused"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("The run lock of the installation cannot be taken: " + lock +
                               " is " + unusable.kind + ", not a regular file."),
                  std::string::npos)
            << run.err;
    }
}

} // namespace
