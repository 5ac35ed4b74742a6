// The real ComboGen in a fresh installation: its command-line forms and exit codes, the job names
// of its path argument, the golden cases of each controller family (ncgen/golden/ComboGen/<family>)
// and the corpus of bad jobs (ncgen/golden/ComboGen/bad) with their messages and exit codes;
// after a failed run no NC text of it is left and an earlier one stays as it was.
#include "ncgen/tests/gencases.h"
#include "ncgen/tests/macrocallhits.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace golden = testsupport::golden;
using genjob::Job;
using genjob::Result;

const char* const kEmptyMachine = "unit METR\nthickness 1.6\nmodel TP3015\ncontroller 0\n"
                                  "tool 1 A RO 10\n";

Result runPrepared(Job& job, const std::string& source, const std::string& gmt,
                   const std::string& setup, const std::string& args) {
    return genjob::runPrepared(job, "ComboGen", source, gmt, setup, args);
}

TEST(ComboGenCommandLine, VersionBannerAndRejectedForms) {
    Job job;
    Result r = job.run("ComboGen", "/VER");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1);
    EXPECT_NE(r.run.out.find("\nU.S.Velmor "), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("\nUsage : TurretGen /nest input_output_file_name O_number"),
              std::string::npos)
        << r.run.out;
    EXPECT_FALSE(r.gcdExists);

    struct Case {
        const char* what;
        const char* args;
        const char* messageEnd;
    };
    const Case cases[] = {
        {"/ver with a further argument", "/ver x", " /ver + x + \n ... ERROR EXIT 3\n\n"},
        {"three arguments without /nest", "/run %JOB% 7",
         " /run + C:\\JOBS\\P01 + 7 + \n ... ERROR EXIT 3\n\n"},
        {"five arguments", "/nest %JOB% 7 0 0",
         " /nest + C:\\JOBS\\P01 + 7 + argc > 4 \n ... ERROR EXIT 3\n\n"},
        {"no argument", "", " \n ... ERROR EXIT 3\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = job.run("ComboGen", c.args);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 3);
        const std::string end = c.messageEnd;
        ASSERT_GE(r.run.err.size(), end.size());
        EXPECT_EQ(r.run.err.substr(r.run.err.size() - end.size()), end) << r.run.err;
        EXPECT_FALSE(r.gcdExists);
    }
    r = job.run("ComboGen", "--help");
    EXPECT_EQ(r.run.exitCode, 0);
    EXPECT_NE(r.run.out.find("usage: ComboGen"), std::string::npos);
}

// C:\JOBS\P01.NC names the job: P01.SRC and P01.GMT are read, P01.GCD is written; the working
// file name is never made when no macro is written.
TEST(ComboGenCommandLine, JobNamesAndTheSixArgumentForm) {
    struct Case {
        const char* what;
        const char* args;
        const char* gcd;
    };
    const Case cases[] = {
        {"O number 7", "/nest C:\\JOBS\\P01.NC 7", "\r\nO0007\r\n"},
        {"O number -1", "/nest C:\\JOBS\\P01.NC -1", "\r\n"},
        {"six arguments, any mode", "/whatever %JOB% 12 0 0 0", "\r\nO0012\r\n"},
        {"six arguments, ATF", "/atf %JOB% -1 0 0 0", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        const Result r = runPrepared(job, "block 1\npattern=12:\n", kEmptyMachine, "", c.args);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, "");
        ASSERT_TRUE(r.gcdExists);
        EXPECT_EQ(r.gcd, c.gcd);
        EXPECT_FALSE(job.installation().fileExists(std::string(genjob::kJob) + ".MWK"));
    }
}

// A statement that ends the run (a laser line of the FS controller's table whose end lies beyond
// what its word can hold) leaves nothing of the run; an earlier program of the job stays.
TEST(ComboGenCommandLine, FailedRunLeavesNoNcText) {
    Job job;
    std::string error;
    ASSERT_TRUE(job.prepare(
        "pattern=2: 1=1000 2=1000 37=1\npattern=48: 62=1\npattern=301: 328=2000000000\n",
        "unit METR\nthickness 1.6\nmaterial SPCC\nmachine_name FS1\n"
        "model TP3015\ncontroller FS16\ntool 1 A RO 10\n",
        "tb2 0 0 0 1\ntl1 SPCC 1.6 MILD STEEL\ntl3 SPCC 1.6 4 10 1\n"
        "fnconf use_cut_condition_2 1\n",
        error))
        << error;
    const std::string gcd = std::string(genjob::kJob) + ".GCD";
    job.installation().writeFile(gcd, "EARLIER\r\n");
    const Result r = job.run("ComboGen", "/nest %JOB% 7");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_EQ(r.run.err, "Pattern 301: X2000000.00 is out of the range of its word (99999.99).\n");
    EXPECT_EQ(r.gcd, "EARLIER\r\n");
    const std::string folder = job.installation().host("C:\\JOBS");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "P01.SRC" || name == "P01.GMT" || name == "P01.GCD") << name;
    }
}

// The output flags: 4 the QM540G-style header (it wins over 1), 1 the plain comments, 2 the
// set-up sheet after the program; the header stands between the empty first line and the O line.
TEST(ComboGenRun, OutputFlagsChooseTheHeaderAndTheSheet) {
    struct Case {
        int flags;
        const char* begins; // the text up to the O line
        bool sheet;
    };
    const Case cases[] = {
        {0, "\r\nO0001\r\n", false},
        {1, "\r\n(PANEL-A)\r\n(0 x 0, 1.6)\r\n(T1, 10.  RO)\r\nO0001\r\n", false},
        {5, "\r\n(MA/                    )\r\n(WK/    1.60T    0.00X    0.00)\r\n", false},
        {3, "\r\n(PANEL-A)\r\n", true},
        {6, "\r\n(MA/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Job job;
        const Result r =
            runPrepared(job, "pattern=12:\n", kEmptyMachine, "real_output P01 PANEL-A\n",
                        "/run %JOB% 1 " + std::to_string(c.flags) + " 0 0");
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.gcd.rfind(c.begins, 0), 0u) << r.gcd;
        EXPECT_EQ(r.gcd.find("SET-UP SHEET") != std::string::npos, c.sheet) << r.gcd;
        EXPECT_EQ(r.gcd.find("(PANEL-A)") != std::string::npos, c.flags == 1 || c.flags == 3);
    }
}

// A split of a VO controller's program that fails at its second piece (a folder holds the
// piece's name): the message, exit 3, the first piece removed again, the earlier NC text kept.
TEST(ComboGenSplit, FailedSplitLeavesNoPiece) {
    std::string source = "pattern=27: 1=1000000 2=500000\n";
    for (int i = 0; i < 2500; ++i)
        source += "pattern=2: 1=" + std::to_string((10000 + (i / 9) * 10 + i % 9 + 1) * 10) +
                  (i == 0 ? " 2=100000 37=105\n" : "\n");
    source += "pattern=28:\n";
    Job job;
    std::string error;
    ASSERT_TRUE(job.prepare(source,
                            "unit METR\nthickness 1.6\nmodel TP3015\ncontroller VO-90\n"
                            "tool 105 A RO 6.5\n",
                            "", error))
        << error;
    const std::string gcd = std::string(genjob::kJob) + ".GCD";
    job.installation().writeFile(gcd, "EARLIER\r\n");
    std::filesystem::create_directory(job.installation().host("C:\\JOBS") + "/P012.GCD");
    const Result r = job.run("ComboGen", "/nest %JOB% 1");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_EQ(r.run.err, "Can't open P012 \nIs a directory\n");
    EXPECT_EQ(r.gcd, "EARLIER\r\n");
    EXPECT_FALSE(job.installation().fileExists("C:\\JOBS\\P011.GCD"));
}

// ---- golden cases ----------------------------------------------------------------------------

class ComboGenGolden : public ::testing::TestWithParam<golden::Case> {};

TEST_P(ComboGenGolden, Matches) {
    genjob::expectGoldenRun("ComboGen", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Family6, ComboGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("ComboGen", "6")),
                         golden::caseName);
INSTANTIATE_TEST_SUITE_P(Family200, ComboGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("ComboGen", "200")),
                         golden::caseName);
INSTANTIATE_TEST_SUITE_P(Family3000, ComboGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("ComboGen", "3000")),
                         golden::caseName);

// ---- the bad corpus --------------------------------------------------------------------------

class ComboGenBad : public ::testing::TestWithParam<golden::Case> {};

// Layouts, symmetric and plain calls on every storage mode, read back by the interpreter.
TEST(ComboGenMacros, EachPlaceOfACallIsCutOnce) {
    genjob::expectEachPlaceCutOnce("ComboGen");
}

TEST_P(ComboGenBad, FailsWithItsMessage) {
    genjob::expectBadRun("ComboGen", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Corpus, ComboGenBad, ::testing::ValuesIn(genjob::badCases("ComboGen/bad")),
                         golden::caseName);

} // namespace
