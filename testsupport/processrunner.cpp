// Runs a built program as a child of a test in a process group of its own, with captured output,
// a timeout that kills the whole group, and the sanitizer logs of every process of the run.
#include "testsupport/processrunner.h"

#include "platform/process/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path makeRunFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
    pattern += "/nst-run-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    fs::create_directory(fs::path(pattern) / "san");
    return pattern;
}

// The environment of the child: the test's, the run's additions over it, and the sanitizer
// options last. Options a test gives are kept, but the exit code and the log folder are always
// the run's, or a report could go unseen.
std::vector<std::string> childEnvironment(const RunOptions& options, const fs::path& runFolder) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            continue;
        env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    for (const auto& [name, value] : options.env)
        env[name] = value;

    std::string san = (runFolder / "san").string();
    auto given = [&](const char* name) {
        auto it = options.env.find(name);
        return it == options.env.end() || it->second.empty() ? std::string() : it->second + ":";
    };
    env["ASAN_OPTIONS"] =
        "detect_leaks=1:" + given("ASAN_OPTIONS") + "exitcode=86:log_path=" + san + "/asan";
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:" + given("UBSAN_OPTIONS") +
                           "exitcode=86:halt_on_error=1:log_path=" + san + "/ubsan";
    // Qt and the font library keep process-lifetime caches that the leak checker would report in
    // every window program; everything else a child leaks still fails the run.
    if (options.env.find("LSAN_OPTIONS") == options.env.end())
        env["LSAN_OPTIONS"] =
            "suppressions=" NST_SOURCE_DIR "/testsupport/lsan.supp:print_suppressions=0";
    if (options.strictAnswers)
        env["NST_STRICT_ANSWERS"] = "1";
    else
        env.erase("NST_STRICT_ANSWERS");

    std::vector<std::string> list;
    for (const auto& [name, value] : env)
        list.push_back(name + "=" + value);
    return list;
}

std::vector<char*> pointersOf(std::vector<std::string>& storage) {
    std::vector<char*> pointers;
    for (std::string& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

enum class End { Ended, TimedOut, Stopped };

// Waits up to `timeoutSeconds` for the child to end, or until `stop` is set.
End waitForEnd(pid_t pid, int timeoutSeconds, const std::atomic<bool>* stop) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    End end = End::TimedOut;
    // The stop flag is looked at between short waits; without it one wait may last a second.
    const long long slice = stop ? 20 : 1000;
    for (;;) {
        if (stop && stop->load()) {
            end = End::Stopped;
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            break;
        if (pidfd >= 0) {
            pollfd pfd{pidfd, POLLIN, 0};
            int rc = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, slice)));
            if (rc > 0) {
                end = End::Ended;
                break;
            }
        } else {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                end = End::Ended;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return end;
}

// The UBSan reports in a captured standard error: each "file:line:col: runtime error: ..." line
// with the stack lines ("    #0 ...") that follow it.
std::string undefinedBehaviourReports(const std::string& err) {
    std::string reports;
    bool inReport = false;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(": runtime error: ") != std::string::npos)
            inReport = true;
        else if (inReport && line.rfind("    #", 0) != 0)
            inReport = false;
        if (inReport)
            reports += line + "\n";
    }
    return reports;
}

} // namespace

RunResult runProgram(const std::string& hostPath, const RunOptions& options) {
    RunResult result;
    fs::path runFolder = makeRunFolder();
    if (runFolder.empty()) {
        result.err = "cannot make a run folder: " + std::string(std::strerror(errno));
        return result;
    }
    std::string outPath = (runFolder / "stdout").string();
    std::string errPath = (runFolder / "stderr").string();

    std::vector<std::string> argStorage;
    std::string program = hostPath;
    if (!options.ignoredSignals.empty()) {
        std::string trap = "trap ''";
        for (const int sig : options.ignoredSignals)
            trap += std::string(" ") + ::sigabbrev_np(sig);
        argStorage = {"/bin/sh", "-c", trap + "; exec \"$0\" \"$@\""};
        program = "/bin/sh";
    }
    argStorage.push_back(hostPath);
    argStorage.insert(argStorage.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = pointersOf(argStorage);
    std::vector<std::string> envStorage = childEnvironment(options, runFolder);
    std::vector<char*> envp = pointersOf(envStorage);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (rc != 0) {
        result.err = "cannot start " + hostPath + ": " + std::strerror(rc);
    } else {
        const End end = waitForEnd(pid, options.timeoutSeconds, options.stop);
        if (end != End::Ended) {
            (end == End::Stopped ? result.stopped : result.timedOut) = true;
            ::kill(-pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.exitCode = process::exitStatus(status);
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.out = readWhole(outPath);
        result.err = readWhole(errPath);
    }

    // Every log in the san folder is a report, whichever process of the run wrote it.
    std::error_code ec;
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(runFolder / "san", ec))
        logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    for (const fs::path& log : logs) {
        result.sanitizerLog += "==== " + log.filename().string() + "\n";
        result.sanitizerLog += readWhole(log);
    }
    // GCC links AddressSanitizer and UBSan as two runtimes, and UBSan's log_path then never takes
    // effect (its report-path call binds to the ASan runtime's copy): UBSan reports go to
    // standard error, which every process of the run shares. They are taken from there.
    std::string fromStderr = undefinedBehaviourReports(result.err);
    if (!fromStderr.empty())
        result.sanitizerLog += "==== standard error\n" + fromStderr;
    result.sanitizerReport =
        !logs.empty() || !fromStderr.empty() || result.exitCode == kSanitizerExit;

    const char* keep = std::getenv("NST_KEEP_TEST_FILES");
    if (!(keep && std::string(keep) == "1"))
        fs::remove_all(runFolder, ec);
    return result;
}

std::string builtProgram(const std::string& name) {
    std::string path = std::string(NST_BIN_DIR) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0)
        return path;
    return std::string(NST_TEST_BIN_DIR) + "/" + name;
}

} // namespace testsupport
