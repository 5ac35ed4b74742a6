// The smallest ESICUP instance end to end: converted into a job of the sample installation,
// nested by the real FnPlace, and checked against its exact polygons (no overlap, nothing off the
// sheet, every piece nested) and by the validator of a nest result.
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kInstanceEsicupnest =
    std::string(NST_SOURCE_DIR) + "/engine/bench/esicup/shapes0.json";

TEST(EsicupNest, SmallestInstanceNestsWithoutOverlap) {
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
    options.args = {kInstanceEsicupnest};
    r = testsupport::runProgram(testsupport::builtProgram("esicup2job"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shapes0: 4 parts, 43 pieces"), std::string::npos) << r.out;

    options.args = {};
    r = testsupport::runProgram(testsupport::builtProgram("FnPlace"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 1) << r.out << r.err;

    options.args = {kInstanceEsicupnest};
    r = testsupport::runProgram(testsupport::builtProgram("nestcheck"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("nested 43 of 43 parts; overlaps 0, outside the sheet 0, count faults 0, "
                         "broken records 0"),
              std::string::npos)
        << r.out;

    options.args = {};
    r = testsupport::runProgram(testsupport::builtProgram("nestvalidate"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("NCTDAT01"), std::string::npos) << r.out;
}

} // namespace
