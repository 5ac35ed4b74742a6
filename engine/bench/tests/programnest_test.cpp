// Jobs of part programs end to end: CoreStage reads each part's true outline from its program,
// the real FnPlace nests them, and neither the exact check against those outlines nor the
// validator of a nest result finds an overlap or a part off its sheet.
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ProgramJob {
    const char* name;
    std::vector<std::string> gridjob; // the arguments of gridjob, none: the sample's own job
};

TEST(ProgramNest, PartsNestByTheirTrueOutlinesWithoutOverlap) {
    const ProgramJob jobs[] = {{"sample job", {}}, {"program grid job", {"--programs", "10", "4"}}};
    for (const ProgramJob& job : jobs) {
        SCOPED_TRACE(job.name);
        testsupport::TempFolder folder;
        const std::string root = folder.path() + "/sample";
        testsupport::RunOptions options;
        options.args = {root};
        testsupport::RunResult r =
            testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        options.env = {{"NST_INSTALL", root}, {"QT_QPA_PLATFORM", "offscreen"}};
        options.cwd = root + "/C/KTV9R/FMS/BIN";
        options.timeoutSeconds = 240;
        if (!job.gridjob.empty()) {
            options.args = job.gridjob;
            r = testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/gridjob", options);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        options.args = {"000"};
        r = testsupport::runProgram(testsupport::builtProgram("CoreStage"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Every program cuts its part free: no part is nested as its blank.
        EXPECT_EQ(r.err.find("nested as its blank"), std::string::npos) << r.err;

        options.args = {};
        r = testsupport::runProgram(testsupport::builtProgram("FnPlace"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        ASSERT_EQ(r.exitCode, 1) << r.out << r.err;

        options.args = {"--programs", "000"};
        r = testsupport::runProgram(testsupport::builtProgram("nestcheck"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("overlaps 0, outside the sheet 0, count faults 0, broken records 0"),
                  std::string::npos)
            << r.out;

        options.args = {};
        r = testsupport::runProgram(testsupport::builtProgram("nestvalidate"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("no fault"), std::string::npos) << r.out;
    }
}

} // namespace
