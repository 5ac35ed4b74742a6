// A library the FnPlace test preloads into the program: once the program is started (its static
// data made, in place of its main), it looks up the program's export NsReportError by name, as a
// library the program loads does, calls it with the numbers of NST_PROBE_REPORT ("code,value")
// and prints what it returned. The program's own work is not done.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using MainFunction = int (*)(int, char**, char**);

int probeMain(int, char**, char**) {
    int code = 0;
    int value = 0;
    const char* numbers = std::getenv("NST_PROBE_REPORT");
    if (!numbers || std::sscanf(numbers, "%d,%d", &code, &value) != 2) {
        std::printf("NST_PROBE_REPORT is not \"code,value\"\n");
        return 2;
    }
    using Report = int (*)(int, int);
    auto report = reinterpret_cast<Report>(dlsym(RTLD_DEFAULT, "NsReportError"));
    if (!report) {
        std::printf("the program exports no NsReportError\n");
        return 2;
    }
    std::printf("NsReportError returned %d\n", report(code, value));
    return 0;
}

} // namespace

// The C library's start of a program, which calls main after the static data is made: the
// probe's own function runs in main's place.
extern "C" __attribute__((visibility("default"))) int
__libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                  void (*rtldFini)(), void* stackEnd) {
    (void)main;
    using Start = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);
    auto start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    if (!start)
        std::abort();
    return start(probeMain, argc, argv, init, fini, rtldFini, stackEnd);
}
