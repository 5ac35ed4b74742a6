// configsweep: runs FnPlace of the program folder on the job of the installation (NST_INSTALL)
// once for every combination of the configuration options that change its search, and checks each
// result: the documented exit code, no fault found by the validator and, for an ESICUP job, none
// found against the instance's exact polygons. One line per combination; the configuration records
// are put back as they were at the end.
//
//   configsweep [--pairs] [--only <n>] [--limit <seconds>] [<instance.json>]
//
// Run it in the program folder (FMS_BIN). --pairs takes the small set of the tests instead of
// every combination, --only the combination of that number alone (its result stays in FMS_DATA);
// a run longer than the limit (default 600 s) is killed and counts as a fault.
// Exit codes: 0 no fault, 1 faults found, 2 usage or a job that cannot be read, -1 no installation.
#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "engine/bench/configsweep.h"
#include "engine/bench/esicup.h"
#include "engine/bench/nestcheck.h"
#include "engine/validate/nestvalidate.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr int kStillRunning = 259;

const char kUsage[] = "usage: configsweep [--pairs] [--only <n>] [--limit <seconds>] "
                      "[<instance.json>]\n";

// FnPlace's exit code, or nullopt when it ran past the limit and was killed.
std::optional<int> run_engine(int limitSeconds, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    process::Child* child = process::start("FnPlace", {});
    if (child == nullptr)
        return -1;
    int code = kStillRunning;
    for (;;) {
        code = process::poll(child);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != kStillRunning)
            break;
        if (seconds > limitSeconds) {
            ::kill(process::pid(child), SIGKILL);
            process::wait(child);
            process::close(child);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    process::close(child);
    return code;
}

void reload() {
    NsResetLibraryState();
    NsReadConfiguration();
}

} // namespace

int main(int argc, char** argv) {
    bool pairs = false;
    int limit = 600;
    size_t only = 0;
    std::string instancePath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--pairs") == 0) {
            pairs = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = static_cast<size_t>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc) {
            limit = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-' && instancePath.empty()) {
            instancePath = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!notice::requireInstallation())
        return -1;
    reload();
    configsweep::BaseRecords base;
    std::string error;
    if (!configsweep::ReadBase(base, error)) {
        std::fprintf(stderr, "configsweep: %s\n", error.c_str());
        return 2;
    }

    std::optional<nestcheck::CheckJob> exact;
    if (!instancePath.empty()) {
        esicup::Instance instance;
        esicup::JobSpec desc;
        esicup::Job job;
        if (!esicup::ReadInstance(instancePath, instance, error) ||
            !esicup::InstallationSpec(esicup::MillimetresPerUnit(instance.name), desc) ||
            !esicup::BuildJob(instance, desc, job, error)) {
            std::fprintf(stderr, "configsweep: %s\n", error.c_str());
            return 2;
        }
        exact = esicup::CheckJobOf(job, desc.grid.cell);
    }

    const std::vector<configsweep::Combination> set =
        pairs ? configsweep::PairwiseCombinations() : configsweep::AllCombinations();
    int faults = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        if (only != 0 && i + 1 != only)
            continue;
        const configsweep::Combination& c = set[i];
        reload();
        if (!configsweep::Apply(c, base, error)) {
            std::fprintf(stderr, "configsweep: %s\n", error.c_str());
            return 2;
        }
        double seconds = 0;
        const std::optional<int> code = run_engine(limit, seconds);
        reload();
        NsReadCurMachine();
        const nestvalidate::Report report = nestvalidate::Validate_nest_result();
        std::string exactText = "-";
        bool exactOk = true;
        if (exact) {
            nestcheck::NestResult result;
            exactOk = nestcheck::ReadResult(result, error);
            const nestcheck::Report r =
                exactOk ? nestcheck::Check(*exact, result) : nestcheck::Report{};
            exactOk = exactOk && r.ok();
            exactText = exactOk ? "0" : std::to_string(r.faults.size()) + " faults";
        }
        const bool ok = code && *code == configsweep::ExpectedExit(c) && report.ok() && exactOk;
        std::printf("%4zu %s exit %s, validator %s, exact %s, %.2f s: %s\n", i + 1,
                    ok ? "ok   " : "FAULT", code ? std::to_string(*code).c_str() : "killed",
                    report.ok() ? "0" : "faults", exactText.c_str(), seconds,
                    configsweep::Describe(c).c_str());
        if (!report.ok())
            std::printf("%s", report.text().c_str());
        std::fflush(stdout);
        if (!ok)
            ++faults;
    }

    // The job keeps the configuration it came with.
    reload();
    NsReadCurMachine();
    NsConfiguration() = base.setup;
    NsCurMachineHead() = base.head;
    if (!NsWrite_NSTSETUP() || !Write_FNCONF(base.fnconf) || !NsWriteCurMachine())
        std::fputs("configsweep: the configuration records cannot be put back\n", stderr);
    std::printf("%zu combinations, %d with faults\n", set.size(), faults);
    return faults == 0 ? 0 : 1;
}
