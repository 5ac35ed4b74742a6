// FnPlace under the configuration options that change its search, set as a user sets them: on the
// sample job and a small grid job, every combination of a set in which every two option values
// meet ends with its documented exit code, and the validator finds no fault in its result. The
// ESICUP instance is also checked against its exact polygons. The full sweep of every combination
// is the benchmark's (run_sweep.sh).
#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "engine/bench/configsweep.h"
#include "engine/bench/esicup.h"
#include "engine/bench/nestcheck.h"
#include "engine/validate/nestvalidate.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct SweepJob {
    std::string root;
    std::map<std::string, std::string> env;
    std::string bin; // FMS_BIN as a host folder
};

// A sample installation in `root` with the job that `setup` writes into it.
SweepJob makeJob(const std::string& root, const std::string& program,
                 const std::vector<std::string>& args) {
    SweepJob job;
    job.root = root;
    testsupport::RunOptions options;
    options.args = {root};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    job.env = {{"NST_INSTALL", root}, {"QT_QPA_PLATFORM", "offscreen"}};
    job.bin = root + "/C/KTV9R/FMS/BIN";
    options.env = job.env;
    options.cwd = job.bin;
    options.args = args;
    options.timeoutSeconds = 240;
    r = testsupport::runProgram(program, options);
    EXPECT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return job;
}

// Loads the job's installation into this process.
void load(const SweepJob& job) {
    setenv("NST_INSTALL", job.root.c_str(), 1);
    NsResetLibraryState();
    NsReadConfiguration();
}

// Runs every combination of the pairwise set on the job; `check` looks at each result.
template <class Check> void sweep(const SweepJob& job, Check check) {
    load(job);
    configsweep::BaseRecords base;
    std::string error;
    ASSERT_TRUE(configsweep::ReadBase(base, error)) << error;
    for (const configsweep::Combination& c : configsweep::PairwiseCombinations()) {
        SCOPED_TRACE(configsweep::Describe(c));
        load(job);
        ASSERT_TRUE(configsweep::Apply(c, base, error)) << error;
        testsupport::RunOptions options;
        options.env = job.env;
        options.cwd = job.bin;
        options.timeoutSeconds = 240;
        const testsupport::RunResult run =
            testsupport::runProgram(testsupport::builtProgram("FnPlace"), options);
        ASSERT_TRUE(run.clean()) << (run.timedOut ? "timed out\n" : "") << run.err
                                 << run.sanitizerLog;
        EXPECT_EQ(run.exitCode, configsweep::ExpectedExit(c)) << run.out << run.err;
        load(job);
        NsReadCurMachine();
        const nestvalidate::Report report = nestvalidate::Validate_nest_result();
        EXPECT_TRUE(report.ok()) << report.text();
        check();
    }
}

TEST(ConfigSweep, PairsOfOptionsCoverEveryPairOnce) {
    // The set holds every value of every option and stays small enough for a test run.
    const auto set = configsweep::PairwiseCombinations();
    EXPECT_LE(set.size(), 20u);
    const auto& options = configsweep::Options();
    for (size_t i = 0; i < options.size(); ++i)
        for (size_t level = 0; level < options[i].levels.size(); ++level) {
            bool seen = false;
            for (const auto& c : set)
                seen = seen || c[i] == static_cast<int>(level);
            EXPECT_TRUE(seen) << options[i].name << " " << options[i].levels[level];
        }
    EXPECT_GT(configsweep::AllCombinations().size(), set.size());
}

TEST(ConfigSweep, SampleJob) {
    testsupport::TempFolder folder;
    const std::string root = folder.path() + "/sample";
    const SweepJob job = makeJob(root, root + "/C/KTV9R/FMS/BIN/CoreStage", {"000"});
    sweep(job, [] {});
}

TEST(ConfigSweep, GridJob) {
    testsupport::TempFolder folder;
    const std::string root = folder.path() + "/grid";
    const SweepJob job = makeJob(root, std::string(NST_TEST_BIN_DIR) + "/gridjob", {"12", "3"});
    sweep(job, [] {});
}

TEST(ConfigSweep, EsicupInstanceAgainstItsPolygons) {
    const std::string instance = std::string(NST_SOURCE_DIR) + "/engine/bench/esicup/jakobs1.json";
    testsupport::TempFolder folder;
    const std::string root = folder.path() + "/esicup";
    const SweepJob job = makeJob(root, testsupport::builtProgram("esicup2job"), {instance});
    load(job);
    esicup::Instance parsed;
    std::string error;
    ASSERT_TRUE(esicup::ReadInstance(instance, parsed, error)) << error;
    esicup::JobSpec desc;
    ASSERT_TRUE(esicup::InstallationSpec(esicup::MillimetresPerUnit(parsed.name), desc));
    esicup::Job built;
    ASSERT_TRUE(esicup::BuildJob(parsed, desc, built, error)) << error;
    const nestcheck::CheckJob check = esicup::CheckJobOf(built, desc.grid.cell);
    sweep(job, [&] {
        nestcheck::NestResult result;
        std::string readError;
        ASSERT_TRUE(nestcheck::ReadResult(result, readError)) << readError;
        const nestcheck::Report report = nestcheck::Check(check, result);
        EXPECT_TRUE(report.ok()) << nestcheck::Format(report);
    });
}

} // namespace
