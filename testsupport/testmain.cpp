// The main of every test binary: C locale, the test environment, and the sanitizer defaults.
// Under ctest a binary runs a group of its tests in one process (cmake/nst-test-group): it then
// records each test's start and result in the file NST_TEST_RESULTS names, and ends a test that
// runs longer than NST_TEST_LIMIT seconds, so that the group's runner can name the test that
// failed, crashed or hung.
#include "platform/process/leakscanpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

namespace {

// The leak check at exit reads the modules' data without a page fault per page.
const bool leakScanPagesTestMain = (nst::mapLeakScanPagesAtExit(), true);

// The results file and the running test's line, kept where the alarm handler can write them
// without allocating.
int resultsFd = -1;
char timeoutLine[1024];
size_t timeoutLineSize = 0;

void writeAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void onTestTimeout(int) {
    writeAll(STDERR_FILENO, timeoutLine, timeoutLineSize);
    writeAll(resultsFd, timeoutLine, timeoutLineSize);
    _exit(124);
}

// One line per event, written at once: a crash after it still leaves it in the file.
class ResultsRecorder : public testing::EmptyTestEventListener {
  public:
    explicit ResultsRecorder(unsigned limit) : limit_(limit) {}

    void OnTestStart(const testing::TestInfo& test) override {
        std::string name = fullName(test);
        record("start " + name);
        if (limit_ > 0) {
            std::string line =
                "timeout " + name + " (longer than " + std::to_string(limit_) + " s)\n";
            timeoutLineSize = std::min(line.size(), sizeof timeoutLine);
            std::memcpy(timeoutLine, line.data(), timeoutLineSize);
            alarm(limit_);
        }
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        if (limit_ > 0)
            alarm(0);
        const testing::TestResult* result = test.result();
        const char* verdict = result->Skipped() ? "skip" : result->Failed() ? "fail" : "pass";
        record(std::string(verdict) + " " + fullName(test));
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { record("end"); }

  private:
    static std::string fullName(const testing::TestInfo& test) {
        return std::string(test.test_suite_name()) + "." + test.name();
    }
    static void record(const std::string& line) {
        std::string text = line + "\n";
        writeAll(resultsFd, text.data(), text.size());
    }

    unsigned limit_;
};

// The results file and the limit are for this process only: the children a test starts (and the
// death tests' re-runs of this binary) must not write into it.
void recordResultsWhenAsked() {
    const char* path = std::getenv("NST_TEST_RESULTS");
    if (path == nullptr || *path == '\0')
        return;
    resultsFd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    unsigned limit = 0;
    if (const char* text = std::getenv("NST_TEST_LIMIT"))
        limit = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    unsetenv("NST_TEST_RESULTS");
    unsetenv("NST_TEST_LIMIT");
    if (resultsFd < 0) {
        std::perror(path);
        return;
    }
    if (limit > 0)
        std::signal(SIGALRM, onTestTimeout);
    testing::UnitTest::GetInstance()->listeners().Append(new ResultsRecorder(limit));
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    setenv("NST_TEST", "1", 1);
    testing::InitGoogleTest(&argc, argv);
    recordResultsWhenAsked();
    return RUN_ALL_TESTS();
}
