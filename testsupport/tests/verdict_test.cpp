// The ctest entry of a grouped test reads its verdict from the group's folder: a pass and a skip
// pass, a failure prints the test's log, and a test the group never finished fails.
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct VerdictCase {
    const char* name;
    int exitCode;
    const char* outWords; // what the entry prints ("" for nothing)
};

class Verdict : public testing::TestWithParam<VerdictCase> {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/nst-verdict-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        out_ = pattern;
        std::ofstream(out_ + "/verdicts") << "pass Table.Passes\n"
                                              "skip Table.Skips\n"
                                              "fail Table.Fails\n"
                                              "fail Rows/Table.Fails/1\n"
                                              "pass Table.PassesToo";  // cut short: no newline
        std::ofstream(out_ + "/Table.Fails.log") << "the log of Table.Fails\n";
        std::ofstream(out_ + "/Rows%Table.Fails%1.log") << "the log of row 1\n";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(out_); }
    static std::string out_;
};
std::string Verdict::out_;

TEST_P(Verdict, EntryPassesOrFailsAsItsTestDidInTheGroup) {
    testsupport::RunOptions options;
    options.args = {out_, GetParam().name};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nst_test_verdict"), options);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.out << r.err;
    if (*GetParam().outWords) {
        EXPECT_NE(r.out.find(GetParam().outWords), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Group, Verdict,
    testing::Values(VerdictCase{"Table.Passes", 0, ""},
                    VerdictCase{"Table.PassesToo", 0, ""},
                    VerdictCase{"Table.Skips", 0, "[  SKIPPED ] Table.Skips (in its group's run)"},
                    VerdictCase{"Table.Fails", 1, "the log of Table.Fails\nTable.Fails FAILED"},
                    VerdictCase{"Rows/Table.Fails/1", 1, "the log of row 1\n"},
                    // A prefix of a listed name is not that name.
                    VerdictCase{"Table.Pass", 1, "Table.Pass: no verdict"},
                    VerdictCase{"Table.Never", 1, "Table.Never: no verdict: its group's run"}));

TEST(Verdict, NoVerdictsFileFailsEveryTest) {
    testsupport::RunOptions options;
    options.args = {"/nonexistent/group", "Table.Passes"};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nst_test_verdict"), options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("no verdict"), std::string::npos) << r.out;
}

} // namespace
