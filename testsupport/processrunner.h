// Runs a built program as a child for a process-level test: given arguments, environment and
// current folder, with a timeout and a kill, standard output and error captured into files.
// Sanitizer reports fail the run even when they happen in a grandchild: ASAN_OPTIONS and
// UBSAN_OPTIONS set the exit code 86 and a log_path in a folder of the run, and the result says
// sanitizerReport when any log appears, a UBSan report shows in the captured standard error (with
// GCC's runtimes UBSan writes there whatever its log_path says), or the program exited 86.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

constexpr int kSanitizerExit = 86;

struct RunResult {
    int exitCode = -1; // signed 8-bit status as the system reads it; -1 on a signal
    int signal = 0;    // the signal that ended the child, 0 if none
    bool timedOut = false;
    bool stopped = false; // ended by the test through RunOptions::stop
    bool sanitizerReport = false;
    std::string sanitizerLog; // the text of the sanitizer logs, if any
    std::string out;          // captured standard output
    std::string err;          // captured standard error
    // True when the program ended by itself, without a sanitizer report.
    bool clean() const { return !timedOut && !stopped && !sanitizerReport && signal == 0; }
};

struct RunOptions {
    std::vector<std::string> args;
    std::map<std::string, std::string> env; // added to (and overriding) the test's environment
    std::string cwd;                        // host folder; empty: the test's current folder
    int timeoutSeconds = 60;
    bool strictAnswers = true; // an unscripted question ends the child with 87
    // Set by another thread of the test: the child's group is killed then (RunResult::stopped).
    // For a child that runs until the test has seen what it waits for, however long that takes.
    const std::atomic<bool>* stop = nullptr;
    // Signals the program starts ignoring, as nohup (SIGHUP) or a script's background start
    // (SIGINT) leaves it: it is started through the shell's trap, which exec keeps.
    std::vector<int> ignoredSignals;
};

// Runs a program by host path.
RunResult runProgram(const std::string& hostPath, const RunOptions& options = {});

// The host path of a built program of build/bin.
std::string builtProgram(const std::string& name);

} // namespace testsupport
