// Linked into every program of the sanitizer build: a sanitizer report ends the program with 86,
// an exit code no program of the system uses, so that no caller ever reads a report as one of the
// program's own results (1 is success for several of them). Options given in the environment
// still win over these.
// The hooks must stay visible: every target is built with hidden visibility, and a hidden hook is
// never found by the sanitizer run-time.
#include "platform/process/leakscanpages.h"

extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "exitcode=86";
}
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
    return "exitcode=86";
}

// The leak check at exit reads the modules' data without a page fault per page.
namespace {
const bool leakScanPagesSanitizerDefaults = (nst::mapLeakScanPagesAtExit(), true);
} // namespace
