// A sanitizer report in a child program fails the run: the canaries' faults must come back as a
// report with the sanitizer's exit code, not as an ordinary failure.
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CanaryCase {
    const char* mode;
    const char* logWords; // what the sanitizer's log names
};

class Canary : public testing::TestWithParam<CanaryCase> {};

TEST_P(Canary, FaultIsReportedWithTheSanitizerExitCode) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the canaries need the sanitizer build (check profile)";
#endif
    testsupport::RunOptions options;
    options.args = {GetParam().mode};
    options.timeoutSeconds = 60;
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nst_canary"), options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, testsupport::kSanitizerExit) << r.err;
    EXPECT_TRUE(r.sanitizerReport);
    EXPECT_FALSE(r.clean());
    EXPECT_NE(r.sanitizerLog.find(GetParam().logWords), std::string::npos) << r.sanitizerLog;
}

// The fault happens in a grandchild whose parent ends normally: only the logs can tell.
TEST_P(Canary, FaultInAGrandchildIsReportedToo) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the canaries need the sanitizer build (check profile)";
#endif
    testsupport::RunOptions options;
    options.args = {"-c", "\"$0\" \"$1\"; exit 0", testsupport::builtProgram("nst_canary"),
                    GetParam().mode};
    testsupport::RunResult r = testsupport::runProgram("/bin/sh", options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.sanitizerReport);
    EXPECT_FALSE(r.clean());
    EXPECT_NE(r.sanitizerLog.find(GetParam().logWords), std::string::npos) << r.sanitizerLog;
}

INSTANTIATE_TEST_SUITE_P(Faults, Canary,
                         testing::Values(CanaryCase{"heap", "heap-buffer-overflow"},
                                         CanaryCase{"signed", "signed integer overflow"},
                                         CanaryCase{"leak", "detected memory leaks"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Started by anyone, without sanitizer options (a chain step, a user's shell), a program still
// ends with 86 on a report, never with an exit code its caller could read as a result.
TEST(Canary, WithoutOptionsAReportStillEndsWith86) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the canaries need the sanitizer build (check profile)";
#endif
    const std::string program = testsupport::builtProgram("nst_canary");
    for (const char* mode : {"heap", "signed"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            unsetenv("ASAN_OPTIONS");
            unsetenv("UBSAN_OPTIONS");
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), mode, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << mode;
        EXPECT_EQ(WEXITSTATUS(status), testsupport::kSanitizerExit) << mode;
    }
}

TEST(Canary, CleanRunHasNoReport) {
    testsupport::RunOptions options;
    options.args = {"clean"};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nst_canary"), options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.clean());
    EXPECT_TRUE(r.sanitizerLog.empty()) << r.sanitizerLog;
    EXPECT_EQ(r.out, "clean\n");
}

} // namespace
