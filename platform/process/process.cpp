// Child programs: finding them in the program folder, starting them with posix_spawn, reaping them
// through a pidfd, and the signed 8-bit reading of their exit status.
#include "platform/process/process.h"

#include "platform/log/log.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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
};

namespace {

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
// global state, so it may outlive main.
void reapInBackground(pid_t pid, int pidfd) {
    try {
        std::thread([pid, pidfd] {
            int waitStatus = 0;
            reap(pid, pidfd, 0, waitStatus);
            if (pidfd >= 0)
                ::close(pidfd);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child stays a zombie until this process ends.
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

// Starts the program file at a host path; `program` is the name the caller gave (for logs).
Child* spawnFile(const std::string& path, std::string_view program,
                 const std::vector<std::string>& args) {
    std::vector<std::string> storage;
    if (!buildArgv(path, args, storage))
        return nullptr;
    std::vector<char*> argv = pointersOf(storage);

    // The child gets standard input, output and error and no other open file (files opened
    // without close-on-exec, the single-instance socket), a clear signal mask and default signal
    // actions.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attr);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        return nullptr;
    }

    auto child = std::make_unique<Child>();
    child->pid = pid;
    child->pidfd = pidfdOpen(pid);
    if (child->pidfd >= 0)
        ::fcntl(child->pidfd, F_SETFD, FD_CLOEXEC); // pidfds are close-on-exec already; be sure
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
    return spawnFile(path, program, args);
}

Child* startHost(std::string_view program, const std::vector<std::string>& args) {
    std::string path = findHostProgram(program);
    if (path.empty())
        return nullptr;
    return spawnFile(path, program, args);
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
            reapInBackground(child->pid, child->pidfd);
            child->pidfd = -1; // the reaper owns it now
        }
    }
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
    // Buffered output of this program would be lost with its memory.
    std::fflush(nullptr);
    ::execv(path.c_str(), argv.data());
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
