// A child program for the process tests: exits with a code, waits for a file, writes its
// arguments, prints, kills itself, starts a grandchild, or replaces itself with another program.
//
//   nst_child exit <code>                  exit(code)
//   nst_child waitfile <file> <code>       waits until <file> exists, then exits with <code>
//   nst_child echo <file> <arg>...         writes the arguments after <file>, each ended by NUL
//   nst_child print <out> <err> <code>     writes <out> to stdout and <err> to stderr
//   nst_child flushexit <text> <code>      leaves <text> in the stdout buffer, exitProcess(code)
//   nst_child signal <number>              kills itself with the signal
//   nst_child family <pidfile> <seconds>   starts a grandchild in its group (pid written to
//                                          <pidfile>), then both sleep
//   nst_child replace <program> <arg>...   process::replace; exits 99 when that fails
//   nst_child where <name>                 prints the current folder, then $name and
//                                          $NST_STRICT_ANSWERS ("-" when unset), one a line
//   nst_child fds <file>                   writes the numbers of its open files, one a line
//   nst_child ignored <file> <signal>...  writes the numbers of the given signals it ignores, one
//                                          a line
//   nst_child run <lock> <flag> <pidfile>  holds the lock of the folder <lock> as a run's, starts
//                                          the step "nst_child waitfile <flag> 0" (its pid
//                                          written to <pidfile>) and waits for it
#include "platform/instance/instance.h"
#include "platform/process/process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: nst_child exit|waitfile|echo|print|flushexit|signal|family|"
                         "replace ...\n");
    return 120;
}

bool exists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string mode = argv[1];
    if (mode == "exit" && argc == 3) {
        std::exit(std::atoi(argv[2]));
    }
    if (mode == "waitfile" && argc == 4) {
        // Bounded, so that a test that fails never leaves this child behind for long.
        for (int i = 0; i < 6000 && !exists(argv[2]); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::atoi(argv[3]);
    }
    if (mode == "echo" && argc >= 3) {
        FILE* f = std::fopen(argv[2], "wb");
        if (!f)
            return 121;
        for (int i = 3; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
        std::fclose(f);
        return 0;
    }
    if (mode == "print" && argc == 5) {
        std::fputs(argv[2], stdout);
        std::fputs(argv[3], stderr);
        return std::atoi(argv[4]);
    }
    if (mode == "flushexit" && argc == 4) {
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        std::fputs(argv[2], stdout);
        process::exitProcess(std::atoi(argv[3]));
    }
    if (mode == "signal" && argc == 3) {
        std::fflush(nullptr);
        ::kill(::getpid(), std::atoi(argv[2]));
        return 122;
    }
    if (mode == "family" && argc == 4) {
        int seconds = std::atoi(argv[3]);
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            for (int i = 0; i < seconds * 10; ++i)
                ::usleep(100000);
            ::_exit(0);
        }
        FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 121;
        std::fprintf(f, "%d\n", static_cast<int>(grandchild));
        std::fclose(f);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        return 0;
    }
    if (mode == "replace" && argc >= 3) {
        std::vector<std::string> args(argv + 3, argv + argc);
        process::replace(argv[2], args);
        std::fprintf(stderr, "replace %s: %s\n", argv[2], std::strerror(errno));
        return 99;
    }
    if (mode == "where" && argc == 3) {
        char cwd[4096];
        const char* value = std::getenv(argv[2]);
        const char* strict = std::getenv("NST_STRICT_ANSWERS");
        std::printf("%s\n%s\n%s\n", ::getcwd(cwd, sizeof cwd) ? cwd : "?", value ? value : "-",
                    strict ? strict : "-");
        return 0;
    }
    if (mode == "fds" && argc == 3) {
        std::vector<int> fds;
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir)
            return 121;
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(dir))
                fds.push_back(std::atoi(entry->d_name));
        }
        ::closedir(dir);
        FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 121;
        for (int fd : fds)
            std::fprintf(f, "%d\n", fd);
        std::fclose(f);
        return 0;
    }
    if (mode == "ignored" && argc >= 3) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f)
            return 121;
        for (int i = 3; i < argc; ++i) {
            struct sigaction action;
            const int sig = std::atoi(argv[i]);
            if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
                std::fprintf(f, "%d\n", sig);
        }
        std::fclose(f);
        return 0;
    }
    if (mode == "run" && argc == 5) {
        instance::Lock lock;
        if (lock.holdFolder(argv[2], "run.lock", instance::Lock::Pass::ToSteps) !=
            instance::Lock::Result::Acquired)
            return 123;
        process::Child* step = process::start("nst_child", {"waitfile", argv[3], "0"});
        if (!step)
            return 124;
        FILE* f = std::fopen((std::string(argv[4]) + ".part").c_str(), "w");
        if (!f)
            return 121;
        std::fprintf(f, "%d\n", process::pid(step));
        std::fclose(f);
        std::rename((std::string(argv[4]) + ".part").c_str(), argv[4]);
        const int code = process::wait(step);
        process::close(step);
        return code;
    }
    return usage();
}
