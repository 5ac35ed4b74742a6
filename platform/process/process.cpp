// Child programs: finding them in the program folder, starting them (fork and exec, so that a step
// of a run can be bound to its parent's life before it runs), reaping them through a pidfd, the
// signed 8-bit reading of their exit status, and the run lock its steps hold together.
#include "platform/process/process.h"

#include "platform/log/log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace process {

struct Child {
    pid_t pid = -1;
    int pidfd = -1; // -1 when the kernel gave none: the child is then waited for by its pid
    std::string name;
    bool ended = false;
    int status = 0; // the exit status once ended
    int slot = -1;  // its place among the run's steps a stop is passed on to
};

namespace {

// ---- the run -----------------------------------------------------------------------------------

constexpr char kRunLockVariable[] = "NST_RUN_LOCK";
// The descriptor a step finds its run's lock on.
constexpr int kStepLockFd = 3;
// The signals that stop a run: passed on to its steps before the process ends.
constexpr int kPassedOn[] = {SIGTERM, SIGHUP, SIGINT};
// A step that has not ended this long after the signal was passed on is left to the end of its
// parent (PR_SET_PDEATHSIG).
constexpr long kPassOnWaitMs = 10000;
// Running steps a stop reaches (a run has one or two at a time).
constexpr int kStepSlots = 64;

std::atomic<int> runLockFd{-1};
// The pidfds of the running steps, each stored plus one (0: a free slot); read by the handler.
std::atomic<int> stepSlots[kStepSlots];
// The signal a stop is under way for, 0 before one.
std::atomic<int> stopSignal{0};
std::once_flag passOnInstalled;

long millisecondsSince(const timespec& start) {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

int sendToPidfd(int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
    (void)pidfd;
    (void)sig;
    errno = ENOSYS;
    return -1;
#endif
}

// The handler of a stopping signal in a process of a run: passes the signal on to the running
// steps, waits for them to end, then ends the process as the signal would have. Only
// async-signal-safe calls.
void passOnAndEnd(int sig) {
    stopSignal.store(sig);
    pollfd steps[kStepSlots];
    int count = 0;
    for (std::atomic<int>& slot : stepSlots) {
        const int stored = slot.load();
        if (stored > 0 && sendToPidfd(stored - 1, sig) == 0)
            steps[count++] = pollfd{stored - 1, POLLIN, 0};
    }
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (count > 0) {
        const long left = kPassOnWaitMs - millisecondsSince(start);
        if (left <= 0)
            break;
        const int rc = ::poll(steps, static_cast<nfds_t>(count), static_cast<int>(left));
        if (rc < 0 && errno != EINTR)
            break;
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (steps[i].revents == 0)
                steps[kept++] = steps[i];
        count = kept;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    // Blocked while its handler runs: pending now, delivered with its default action once let
    // through.
    ::raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + sig);
}

// Installs the handler for each stopping signal this process leaves at its default action (a
// signal ignored under nohup stays ignored; a program's own handler stays).
void installPassOn() {
    std::call_once(passOnInstalled, [] {
        for (int sig : kPassedOn) {
            struct sigaction old;
            if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
                old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_handler = passOnAndEnd;
            sigemptyset(&action.sa_mask);
            for (int other : kPassedOn)
                sigaddset(&action.sa_mask, other);
            ::sigaction(sig, &action, nullptr);
        }
    });
}

// A step that is running: reached by a stop from now on. A stop already under way reaches it
// here (the handler may have read the slots before this one was filled).
int addStep(int pidfd) {
    int slot = -1;
    for (int i = 0; i < kStepSlots && slot < 0; ++i) {
        int expected = 0;
        if (stepSlots[i].compare_exchange_strong(expected, pidfd + 1))
            slot = i;
    }
    if (const int sig = stopSignal.load())
        sendToPidfd(pidfd, sig);
    return slot;
}

void removeStep(int slot) {
    if (slot >= 0)
        stepSlots[slot].store(0);
}

// A program started as a step of a run holds the run's lock on the descriptor its environment
// names. Found once as the program loads, before any thread of its own starts: the descriptor is
// made close-on-exec (only the starts of this module pass it on) and the variable leaves the
// environment (each start writes its own).
int inheritedRunLock() {
    const char* text = std::getenv(kRunLockVariable);
    if (!text)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    ::unsetenv(kRunLockVariable);
    struct stat st;
    if (end == text || *end != '\0' || fd < 3 || fd > 65535 ||
        ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
}

[[maybe_unused]] const bool runLockFound = (runLockFd.store(inheritedRunLock()), true);

// The environment of a child: this process's without the run variable, plus the variable naming
// the lock's descriptor `lockFd` in the child when it is a step.
std::vector<std::string> childEnvironment(int lockFd) {
    std::vector<std::string> env;
    const std::size_t nameLength = std::strlen(kRunLockVariable);
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kRunLockVariable, nameLength) != 0 || (*e)[nameLength] != '=')
            env.emplace_back(*e);
    if (lockFd >= 0)
        env.push_back(std::string(kRunLockVariable) + "=" + std::to_string(lockFd));
    return env;
}

// ---- the program folder ------------------------------------------------------------------------

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool endsWithExe(std::string_view name) {
    return name.size() > 4 && equalsNoCase(name.substr(name.size() - 4), ".exe");
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string currentFolderPath() {
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// The wait status of a waitid() result, in the layout of waitpid().
int waitStatusOf(const siginfo_t& info) {
    switch (info.si_code) {
    case CLD_EXITED:
        return (info.si_status & 0xff) << 8;
    case CLD_KILLED:
    case CLD_DUMPED:
        return info.si_status & 0x7f;
    default:
        return 0;
    }
}

// Waits for (or, with WNOHANG, looks at) the end of a child and reaps it. Returns 1 with the wait
// status when the child has ended, 0 when it still runs, -1 on an error.
int reap(pid_t pid, int pidfd, int flags, int& waitStatus) {
    for (;;) {
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        int rc = pidfd >= 0 ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd),
                                       &info, WEXITED | flags)
                            : ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | flags);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (info.si_pid == 0)
            return 0; // WNOHANG and still running
        waitStatus = waitStatusOf(info);
        return 1;
    }
}

void noteEnd(Child* child, int waitStatus) {
    child->ended = true;
    child->status = exitStatus(waitStatus);
    if (WIFSIGNALED(waitStatus)) {
        int sig = WTERMSIG(waitStatus);
        const char* abbrev = ::sigabbrev_np(sig);
        char line[256];
        std::snprintf(line, sizeof line, "child program %s (pid %d) was ended by signal %d (SIG%s)",
                      child->name.c_str(), static_cast<int>(child->pid), sig,
                      abbrev ? abbrev : "?");
        nstlog::warn(line);
    }
}

// A child released while it still runs is reaped by a thread of its own that blocks until the
// child ends, so no zombie stays behind whatever the caller does next. The thread touches no
// global state but the lock-free step slots, so it may outlive main.
void reapInBackground(pid_t pid, int pidfd, int slot) {
    try {
        std::thread([pid, pidfd, slot] {
            int waitStatus = 0;
            reap(pid, pidfd, 0, waitStatus);
            removeStep(slot);
            if (pidfd >= 0)
                ::close(pidfd);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child stays a zombie until this process ends.
        removeStep(slot);
        if (pidfd >= 0)
            ::close(pidfd);
    }
}

// The argument vector: argv[0] is the program's file name as found, then the prepared arguments.
bool buildArgv(const std::string& path, const std::vector<std::string>& args,
               std::vector<std::string>& storage) {
    storage.clear();
    storage.push_back(path.substr(path.rfind('/') + 1));
    for (const std::string& arg : args) {
        std::string prepared;
        if (!prepareArgument(arg, prepared)) {
            errno = EINVAL;
            return false;
        }
        storage.push_back(std::move(prepared));
    }
    return true;
}

std::vector<char*> pointersOf(std::vector<std::string>& storage) {
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// Tells the parent why the child cannot run (errno), and ends it.
[[noreturn]] void reportAndEnd(int report) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// The child between fork and exec: only async-signal-safe calls. A signal this process ignores
// stays ignored (a run under nohup, or started in the background by a script, keeps its steps
// from the hang-up and the interrupt it was protected from), as across an exec; every other
// action goes back to default, and so does an ignored SIGCHLD, which would change how the child
// waits for its own children. Then a clear mask; a step ends with its parent and gets the run's
// lock on kStepLockFd; no other open file but the standard ones (files opened without
// close-on-exec, the single-instance socket) and `report`, close-on-exec, which takes errno when
// the exec fails.
[[noreturn]] void execChild(const char* path, char* const* argv, char* const* envp, int lockFd,
                            int report, pid_t parent) {
    auto fail = [&report]() { reportAndEnd(report); };
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP)
            continue;
        struct sigaction current;
        if (sig != SIGCHLD && ::sigaction(sig, nullptr, &current) == 0 &&
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(sig, &action, nullptr); // the C library's own signals refuse: no matter
    }
    if (lockFd >= 0) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            fail();
        // The parent may have ended before the line above, leaving nobody to end this step.
        if (::getppid() != parent)
            ::_exit(127);
        if (report == kStepLockFd) {
            report = ::fcntl(report, F_DUPFD_CLOEXEC, kStepLockFd + 1);
            if (report < 0)
                ::_exit(127);
        }
        // dup2 leaves the new descriptor open across exec; the same one needs its flag cleared.
        if (lockFd == kStepLockFd ? ::fcntl(lockFd, F_SETFD, 0) != 0
                                  : ::dup2(lockFd, kStepLockFd) < 0)
            fail();
    }
    const int kept = lockFd >= 0 ? kStepLockFd + 1 : 3;
    if (report != kept) {
        if (::dup3(report, kept, O_CLOEXEC) < 0)
            fail();
        report = kept;
    }
    ::closefrom(kept + 1);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(path, argv, envp);
    reportAndEnd(report);
}

// Starts the program file at a host path; `program` is the name the caller gave (for logs). A
// program of the program folder started by a process of a run is a step of that run.
Child* spawnFile(const std::string& path, std::string_view program,
                 const std::vector<std::string>& args, bool ofProgramFolder) {
    std::vector<std::string> storage;
    if (!buildArgv(path, args, storage))
        return nullptr;
    std::vector<char*> argv = pointersOf(storage);
    const int lockFd = ofProgramFolder ? runLockFd.load() : -1;
    std::vector<std::string> envStorage = childEnvironment(lockFd >= 0 ? kStepLockFd : -1);
    std::vector<char*> envp = pointersOf(envStorage);
    if (lockFd >= 0)
        installPassOn();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return nullptr;
    // No handler of this process may run in the child before its signals are back at default.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(path.c_str(), argv.data(), envp.data(), lockFd, report[1], parent);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        errno = forkError;
        return nullptr;
    }
    // The report pipe closes at the exec; an errno arrives instead when it failed.
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = childError;
        return nullptr;
    }

    auto child = std::make_unique<Child>();
    child->pid = pid;
    child->pidfd = pidfdOpen(pid);
    if (child->pidfd >= 0) {
        ::fcntl(child->pidfd, F_SETFD, FD_CLOEXEC); // pidfds are close-on-exec already; be sure
        if (lockFd >= 0)
            child->slot = addStep(child->pidfd);
    }
    child->name.assign(program);
    return child.release();
}

// A program outside the program folder: a host path as given, or a bare name along PATH; it must
// be an executable regular file.
std::string findHostProgram(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        errno = name.empty() ? ENOENT : EINVAL;
        return {};
    }
    auto runnable = [](const std::string& path) {
        return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (runnable(path))
            return path;
        errno = isRegularFile(path) ? EACCES : ENOENT;
        return {};
    }
    const char* search = std::getenv("PATH");
    std::string_view rest = search ? search : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        std::string path = joinPath(folder.empty() ? std::string(".") : std::string(folder), name);
        if (runnable(path))
            return path;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    errno = ENOENT;
    return {};
}

} // namespace

bool prepareArgument(std::string_view text, std::string& out) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    // A double quote left inside would change how the child splits its command line on the
    // original platform; a NUL byte cannot travel in an argument vector at all.
    if (text.find('"') != std::string_view::npos || text.find('\0') != std::string_view::npos)
        return false;
    out.assign(text);
    return true;
}

std::string findProgram(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || name == "." || name == "..") {
        errno = name.empty() ? ENOENT : EINVAL;
        return {};
    }
    std::string folder = currentFolderPath();
    if (folder.empty())
        return {};

    std::string_view base = endsWithExe(name) ? name.substr(0, name.size() - 4) : name;
    // The exact spelling first, with and without the ending.
    for (std::string_view candidate : {name, base}) {
        std::string path = joinPath(folder, candidate);
        if (isRegularFile(path))
            return path;
    }

    // Then one listing, compared without ASCII case; the byte-wise smallest match wins.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string best;
    int matches = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view entryName = entry->d_name;
        std::string_view entryBase =
            endsWithExe(entryName) ? entryName.substr(0, entryName.size() - 4) : entryName;
        if (!equalsNoCase(entryBase, base))
            continue;
        if (!isRegularFile(joinPath(folder, entryName)))
            continue;
        ++matches;
        if (best.empty() || entryName < std::string_view(best))
            best.assign(entryName);
    }
    ::closedir(dir);
    if (best.empty()) {
        errno = ENOENT;
        return {};
    }
    if (matches > 1) {
        std::string line = "program name ";
        line.append(name);
        line.append(" matches several files of ");
        line.append(folder);
        line.append("; using ");
        line.append(best);
        nstlog::warn(line);
    }
    return joinPath(folder, best);
}

Child* start(std::string_view program, const std::vector<std::string>& args) {
    std::string path = findProgram(program);
    if (path.empty())
        return nullptr;
    return spawnFile(path, program, args, true);
}

Child* startHost(std::string_view program, const std::vector<std::string>& args) {
    std::string path = findHostProgram(program);
    if (path.empty())
        return nullptr;
    return spawnFile(path, program, args, false);
}

int wait(Child* child) {
    if (!child) {
        errno = EINVAL;
        return -1;
    }
    if (child->ended)
        return child->status;
    int waitStatus = 0;
    if (reap(child->pid, child->pidfd, 0, waitStatus) != 1)
        return -1;
    noteEnd(child, waitStatus);
    return child->status;
}

int poll(Child* child) {
    if (!child) {
        errno = EINVAL;
        return -1;
    }
    if (child->ended)
        return child->status;
    if (child->pidfd >= 0) {
        pollfd pfd{child->pidfd, POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&pfd, 1, 0);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0)
            return kStillActive;
        if (rc < 0)
            return -1;
    }
    int waitStatus = 0;
    int rc = reap(child->pid, child->pidfd, WNOHANG, waitStatus);
    if (rc == 0)
        return kStillActive;
    if (rc < 0)
        return -1;
    noteEnd(child, waitStatus);
    return child->status;
}

int pid(const Child* child) {
    return child ? static_cast<int>(child->pid) : -1;
}

void close(Child* child) {
    if (!child)
        return;
    if (!child->ended) {
        int waitStatus = 0;
        if (reap(child->pid, child->pidfd, WNOHANG, waitStatus) == 0) {
            reapInBackground(child->pid, child->pidfd, child->slot);
            child->pidfd = -1; // the reaper owns it now
            child->slot = -1;
        }
    }
    removeStep(child->slot);
    if (child->pidfd >= 0)
        ::close(child->pidfd);
    delete child;
}

int run(std::string_view program, const std::vector<std::string>& args) {
    Child* child = start(program, args);
    if (!child)
        return -1;
    int status = wait(child);
    close(child);
    return status;
}

void replace(std::string_view program, const std::vector<std::string>& args) {
    std::string path = findProgram(program);
    if (path.empty())
        return;
    std::vector<std::string> storage;
    if (!buildArgv(path, args, storage))
        return;
    std::vector<char*> argv = pointersOf(storage);
    // The program that takes this process's place in a run holds the run's lock on.
    const int lockFd = runLockFd.load();
    std::vector<std::string> envStorage = childEnvironment(lockFd);
    std::vector<char*> envp = pointersOf(envStorage);
    // Buffered output of this program would be lost with its memory.
    std::fflush(nullptr);
    if (lockFd >= 0)
        ::fcntl(lockFd, F_SETFD, 0);
    ::execve(path.c_str(), argv.data(), envp.data());
    const int error = errno;
    if (lockFd >= 0)
        ::fcntl(lockFd, F_SETFD, FD_CLOEXEC);
    errno = error;
}

int runLock() {
    return runLockFd.load();
}

void setRunLock(int fd) {
    runLockFd.store(fd);
}

int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return static_cast<signed char>(WEXITSTATUS(waitStatus) & 0xff);
    return -1;
}

void exitProcess(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

int takeUsageOptions(int argc, char** argv, const char* program, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n", program, argv[i]);
            std::fputs(usage, stderr);
            return 2;
        }
    }
    return -1;
}

} // namespace process
