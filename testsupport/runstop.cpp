// The tests that stop a run or block its lock (see runstop.h).
#include "testsupport/runstop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

SlowStep::SlowStep(Installation& inst, const std::string& name, const std::string& target) {
    std::ofstream(fs::path(folder_.path()) / "target") << target << '\n';
    inst.linkProgram(std::string(NST_TEST_BIN_DIR) + "/nst_slowstep", name);
}

SlowStep::~SlowStep() {
    release();
}

std::pair<std::string, std::string> SlowStep::variable() const {
    return {"NST_SLOWSTEP", folder_.path()};
}

bool SlowStep::started(int& pid, int& group, int seconds) const {
    const fs::path file = fs::path(folder_.path()) / "started";
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(file);
    return static_cast<bool>(in >> pid >> group) && pid > 0 && group > 0;
}

void SlowStep::release() const {
    std::ofstream(fs::path(folder_.path()) / "release") << "go\n";
}

void SlowStep::goOn(const std::string& program) const {
    std::ofstream(fs::path(folder_.path()) / "then") << program << '\n';
    release();
}

bool SlowStep::wroteLate() const {
    return fs::exists(fs::path(folder_.path()) / "late");
}

bool processEnded(int pid, int seconds) {
    // A pidfd can be polled for a process that is not our child, which waitpid cannot wait for. If
    // the process is already gone and reaped, the open fails with ESRCH, which counts as ended.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == ESRCH;
    pollfd ended{pidfd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&ended, 1, seconds * 1000);
    } while (rc < 0 && errno == EINTR);
    ::close(pidfd);
    return rc > 0;
}

bool groupEnded(int group, int seconds) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        bool working = false;
        std::error_code ec;
        for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::end(it) && !working;
             it.increment(ec)) {
            std::ifstream in(it->path() / "stat");
            std::string stat;
            if (!std::getline(in, stat))
                continue;
            // pid (comm) state ppid pgrp ...: the name may hold blanks and parentheses.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 1));
            char state = 0;
            int parent = 0, pgrp = 0;
            // A zombie (Z) still shows its group number here until it is reaped, so counting it
            // could use up the whole wait although nothing works any more.
            if (rest >> state >> parent >> pgrp)
                working = pgrp == group && state != 'Z' && state != 'X';
        }
        if (!working)
            return true;
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FileStates fileStates(const std::string& folder) {
    FileStates states;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2))
            continue;
        // The time stands beside the size so that a rewrite with equally many bytes still shows.
        const auto time = fs::last_write_time(it->path(), ec2).time_since_epoch().count();
        states[it->path().string()] =
            std::to_string(fs::file_size(it->path(), ec2)) + " " + std::to_string(time);
    }
    return states;
}

std::vector<std::string> filesWrittenSince(const FileStates& before, const std::string& folder) {
    const FileStates now = fileStates(folder);
    std::vector<std::string> written;
    for (const auto& [path, state] : now) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != state)
            written.push_back(path);
    }
    // The loop above walks only what exists now and cannot see removals: with a and b before, b
    // and c now, it finds c and this one adds a.
    for (const auto& [path, state] : before)
        if (!now.count(path))
            written.push_back(path);
    return written;
}

StoppedRuns::StoppedRuns(Installation& inst, std::string step, std::string target)
    : inst_(inst), step_(std::move(step)), target_(std::move(target)) {}

void StoppedRuns::stop(int sig, const Start& start) {
    SCOPED_TRACE(std::string("stopped by SIG") + ::sigabbrev_np(sig));
    slowSteps_.push_back(std::make_unique<SlowStep>(inst_, step_, target_));
    const SlowStep& slow = *slowSteps_.back();
    auto stopped =
        std::async(std::launch::async, start, std::map<std::string, std::string>{slow.variable()});
    int step = 0, run = 0;
    const bool working = slow.started(step, run);
    // The run leads its own process group, so the group number is also its process id. Passed as a
    // positive number, it sends the signal to the run alone, and the held step has to end without
    // getting one from here.
    if (working) {
        pids_.push_back(step);
        ::kill(run, sig);
    }
    const RunResult result = stopped.get();
    // Comes before the assertion, which leaves the function on failure: later runs need the real
    // step back either way.
    inst_.linkProgram(builtProgram(step_));
    ASSERT_TRUE(working) << "the slow step never started\n" << result.out << result.err;
    EXPECT_EQ(result.signal, sig) << result.out << result.err;
    EXPECT_FALSE(result.sanitizerReport) << result.sanitizerLog;
    EXPECT_TRUE(processEnded(step)) << "the step outlived its run";
    // A step between the run and the held one (FnStage) ends with its parent too, but only once
    // the kernel has delivered the parent's death to it; until then it holds the run's lock.
    EXPECT_TRUE(groupEnded(run)) << "a step of the stopped run outlived it";
}

void StoppedRuns::expectNothingWorksOn(const FileStates& afterTheNextRun) {
    for (std::size_t k = 0; k < slowSteps_.size(); ++k) {
        // A step that survived would now write its late file; waiting for its end before looking
        // keeps that file from appearing unnoticed.
        slowSteps_[k]->release();
        if (k < pids_.size()) {
            EXPECT_TRUE(processEnded(pids_[k]));
        }
        EXPECT_FALSE(slowSteps_[k]->wroteLate()) << "a step of a stopped run worked on";
    }
    EXPECT_EQ(filesWrittenSince(afterTheNextRun, inst_.root()), std::vector<std::string>{});
}

std::vector<UnusableLockFile> unusableLockFiles() {
    return {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a symbolic link",
         [](const std::string& path) {
             // The link leads to a regular file, so the link itself is the only obstacle.
             std::ofstream(path + ".real").put('\n');
             fs::create_symlink(path + ".real", path);
         }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
}

} // namespace testsupport
