// nst_slowstep: a step of a run that works until its test lets it go, for the tests that stop a
// run while a step works. Linked into the program folder under a step's name; its control folder
// is $NST_SLOWSTEP:
//   started  written at its start (whole, by a rename): "<pid> <process group>"
//   release  it works until the test makes this file (at most 120 s, so that a failed test never
//            leaves it behind for long)
//   target   the host path of a work file of the run
//   then     (optional, made before release) the host path of the real step
// Let go with "then", the real step takes its place with its arguments. Let go without, it writes
// "late" into the control folder and rewrites the target, as a step left behind by its run would,
// and ends with 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

int main(int, char** argv) {
    const char* control = std::getenv("NST_SLOWSTEP");
    if (!control || !*control) {
        std::fputs("nst_slowstep: NST_SLOWSTEP is not set\n", stderr);
        return 125;
    }
    const fs::path folder = control;
    { std::ofstream(folder / "started.part") << ::getpid() << ' ' << ::getpgrp() << '\n'; }
    std::error_code ec;
    fs::rename(folder / "started.part", folder / "started", ec);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(folder / "release") && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string then;
    std::getline(std::ifstream(folder / "then"), then);
    if (!then.empty()) {
        argv[0] = then.data();
        ::execv(then.c_str(), argv);
        std::perror("nst_slowstep: exec");
        return 126;
    }
    std::ofstream(folder / "late") << "written after the run was stopped\n";
    std::string target;
    std::getline(std::ifstream(folder / "target"), target);
    if (!target.empty())
        std::ofstream(target, std::ios::binary) << "left behind by a stopped run\n";
    return 0;
}
