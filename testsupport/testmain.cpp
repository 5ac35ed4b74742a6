// The main of every test binary: C locale, the test environment, and the sanitizer defaults.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// A sanitizer report fails a test with an exit code no program uses; the process runner gives the
// children of a test the same options explicitly.
// The hooks must stay visible: every target is built with hidden visibility, and a hidden hook is
// never found by the sanitizer run-time.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "exitcode=86:detect_leaks=1:abort_on_error=0";
}
extern "C" __attribute__((visibility("default"))) const char* __ubsan_default_options() {
    return "exitcode=86:print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    setenv("NST_TEST", "1", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
