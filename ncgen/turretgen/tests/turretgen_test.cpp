// The real TurretGen in a fresh installation: its command-line forms and exit codes, the names of
// the direct form with its copy of the part file, the start of the NC text by "O_AT_TOP" and the
// output flags, the configuration it needs, the hand-over of QX machines to SHEETOUT, the golden
// cases (ncgen/golden/TurretGen/<family>) and the source and part-file faults of the core's bad
// corpus with the same messages.
#include "datalib/nsmachine.h"
#include "ncgen/tests/gencases.h"
#include "ncgen/tests/macrocallhits.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace golden = testsupport::golden;
using genjob::Job;
using genjob::Result;

const char* const kMachine = "unit METR\nthickness 1.6\nmodel TP3015\ncontroller 0\n"
                             "tool 1 A RO 10\n";
const char* const kSource = "block 1\npattern=12:\n";

Result runPrepared(Job& job, const std::string& source, const std::string& gmt,
                   const std::string& setup, const std::string& args) {
    return genjob::runPrepared(job, "TurretGen", source, gmt, setup, args);
}

std::string tail(const std::string& text, std::size_t n) {
    return text.size() < n ? text : text.substr(text.size() - n);
}

TEST(TurretGenCommandLine, VersionBannerAndRejectedForms) {
    Job job;
    Result r = job.run("TurretGen", "/VER");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1);
    EXPECT_NE(r.run.out.find("\nUsage : TT\n      or\nUsage : TT  input.SRC  output.GCD[GMT]\n"
                             "\n      or\nUsage : TurretGen /nest input_output_file_name O_number"),
              std::string::npos)
        << r.run.out;
    EXPECT_FALSE(r.gcdExists);

    struct Case {
        const char* what;
        const char* args;
        const char* messageEnd;
    };
    const Case cases[] = {
        {"three arguments without /nest", "/run %JOB% 7",
         "TurretGen/run + C:\\JOBS\\P01 + 7 + \n ... ERROR EXIT 3\n\n"},
        {"one argument other than /ver", "x", "TurretGenx + \n ... ERROR EXIT 3\n\n"},
        {"five arguments", "/nest %JOB% 7 0 0",
         "TurretGen/nest + C:\\JOBS\\P01 + 7 + argc > 4 \n ... ERROR EXIT 3\n\n"},
        {"seven arguments", "/nest %JOB% 7 0 0 0 0",
         "TurretGen/nest + C:\\JOBS\\P01 + 7 + argc > 4 \n ... ERROR EXIT 3\n\n"},
        {"no argument", "", "TurretGen\n ... ERROR EXIT 3\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = job.run("TurretGen", c.args);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 3);
        EXPECT_EQ(tail(r.run.err, std::string(c.messageEnd).size()), c.messageEnd) << r.run.err;
        EXPECT_FALSE(r.gcdExists);
    }
    // The whole text of four arguments: no blank between the program and argument 1.
    r = job.run("TurretGen", "/nest %JOB% 7 0");
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_NE(r.run.err.find(testsupport::builtProgram("TurretGen") +
                             "/nest + C:\\JOBS\\P01 + 7 + argc > 4 \n ... ERROR EXIT 3\n"),
              std::string::npos)
        << r.run.err;
    r = job.run("TurretGen", "--help");
    EXPECT_EQ(r.run.exitCode, 0);
    EXPECT_NE(r.run.out.find("usage: TurretGen"), std::string::npos);
}

// The nest and long forms name the job C:\JOBS\P01; the start of the text follows "O_AT_TOP",
// the O number and the header flags (the header comes after the O line).
TEST(TurretGenCommandLine, StartOfTheNcText) {
    struct Case {
        const char* what;
        const char* settings;
        const char* args;
        const char* gcdStart;
    };
    const Case cases[] = {
        {"O number 12", "", "/nest C:\\JOBS\\P01.NC 12", "\r\nO0012\r\n"},
        {"O_AT_TOP 1", "file_path O_AT_TOP=1\n", "/nest %JOB% 12", "O0012\r\n"},
        {"O_AT_TOP 0", "file_path O_AT_TOP=0\n", "/nest %JOB% 12", "\r\nO0012\r\n"},
        {"O_AT_TOP 1 without an O number", "file_path O_AT_TOP=1\n", "/nest %JOB% -1", "\r\n"},
        {"O number -1", "", "/nest %JOB% -1", "\r\n"},
        {"O number with letters after its digits", "", "/nest %JOB% 12A", "\r\nO0012\r\n"},
        {"O number without digits: 0", "", "/nest %JOB% abc", "\r\nO0000\r\n"},
        {"long form", "", "/whatever %JOB% 5 0 0 0", "\r\nO0005\r\n"},
        {"flags 1: the plain header after the O line", "", "/nest %JOB% 5 1 0 0", "\r\nO0005\r\n("},
        {"flags 1 with NSTSETUP.DAT bytes 170 = 1 and 253 = 1: no header at the top",
         "setup nest_type 1\nsetup legacy_flags 1\n", "/nest %JOB% 5 1 0 0", "\r\nO0005\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        const Result r = runPrepared(job, kSource, kMachine, c.settings, c.args);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        ASSERT_TRUE(r.gcdExists);
        const std::string start = c.gcdStart;
        if (start.back() == '(')
            EXPECT_EQ(r.gcd.substr(0, start.size()), start) << r.gcd;
        else
            EXPECT_EQ(r.gcd, start);
        EXPECT_FALSE(job.installation().fileExists(std::string(genjob::kJob) + ".MWK"));
    }
}

// The direct form reads C:\A\PART.SRC and .GMT, writes C:\B\OUT.GCD without an O line and
// copies the part file to C:\B\OUT.GMT, byte for byte.
TEST(TurretGenCommandLine, DirectFormCopiesThePartFile) {
    Job job;
    std::string error;
    ASSERT_TRUE(job.prepare(kSource, kMachine, "", error)) << error;
    testsupport::Installation& inst = job.installation();
    inst.writeFile("C:\\A\\PART.SRC", inst.readFile("C:\\JOBS\\P01.SRC"));
    inst.writeFile("C:\\A\\PART.GMT", inst.readFile("C:\\JOBS\\P01.GMT"));
    inst.writeFile("C:\\B\\keep", "");
    const Result r = job.run("TurretGen", "C:\\A\\PART.SRC C:\\B\\OUT.GCD");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(inst.readFile("C:\\B\\OUT.GCD"), "\r\n");
    EXPECT_EQ(inst.readFile("C:\\B\\OUT.GMT"), inst.readFile("C:\\A\\PART.GMT"));
    EXPECT_FALSE(inst.fileExists("C:\\B\\OUT.MWK"));
    EXPECT_FALSE(inst.fileExists("C:\\A\\PART.GCD"));
}

// Without NSTSETUP.DAT the run ends after the O line with "read error": exit 3, no NC text.
TEST(TurretGenCommandLine, ConfigurationRecordIsNeeded) {
    Job job;
    std::string error;
    ASSERT_TRUE(job.prepare(kSource, kMachine, "no_setup\n", error)) << error;
    const Result r = job.run("TurretGen", "/nest %JOB% 5 1 0 0");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_EQ(r.run.err, "NSTSETUP.DAT\nread error\n");
    EXPECT_FALSE(r.gcdExists);
    // Without the current-machine file the run is the same as with it.
    Job noCurrentMachine;
    const Result r2 =
        runPrepared(noCurrentMachine, kSource, kMachine, "no_nstpr\n", "/nest %JOB% 5");
    EXPECT_EQ(r2.run.exitCode, 1) << r2.run.err;
    EXPECT_EQ(r2.gcd, "\r\nO0005\r\n");
}

// A Kalder machine's special tool is updated from MCODE.KAL of the PERM folder: the part file is
// written back with every tool record the head counts, in their order, the empty station among
// them kept.
TEST(TurretGenPartFile, UpdateKeepsEveryToolRecord) {
    Job job;
    const Result r = runPrepared(
        job, kSource,
        "unit METR\nthickness 1.6\nmodel KAL1000\ncontroller 0\n"
        "tool 1 A RO 10\ntool 0 A RO 0\ntool 7 C SP 20 5\ntool_sp 7 ?001\n",
        "kalder_list KAL*\nsp_tool KALPUNCH\nmcode_kal KALPUNCH 530 Y\n", "/nest %JOB% 1");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    NsGmtFile back;
    ASSERT_EQ(NsReadGmtWhole(std::string(genjob::kJob) + ".GMT", back), NsGmtPart::None);
    ASSERT_EQ(back.tools.size(), 3u);
    EXPECT_EQ(back.tools[0].tool_no, 1);
    EXPECT_EQ(back.tools[1].tool_no, 0);
    EXPECT_EQ(back.tools[2].tool_no, 7);
    EXPECT_EQ(std::string(back.tools[2].numeric, 3), "530");
    EXPECT_EQ(back.tools[2].tool_flag, 'Y');
}

// A QX machine hands the finished job to SHEETOUT of the program folder: the input path without
// extension in the direct form, the job path in the nest forms; SHEETOUT's exit code ends the
// run. Without SHEETOUT the run says so and still ends with 1.
TEST(TurretGenHandOver, QxMachinesStartSheetout) {
    struct Case {
        const char* what;
        const char* args;
        bool stub;
        const char* call;
        int exitCode;
    };
    const Case cases[] = {
        {"nest form", "/nest %JOB%.NC 5", true, "SHEETOUT C:\\JOBS\\P01", 4},
        {"long form", "/ATF %JOB% 5 0 0 0", true, "SHEETOUT C:\\JOBS\\P01", 4},
        {"direct form", "C:\\A\\PART.SRC %JOB%", true, "SHEETOUT C:\\A\\PART", 4},
        {"no SHEETOUT", "/nest %JOB% 5", false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        std::string error;
        ASSERT_TRUE(job.prepare(kSource, std::string(kMachine) + "machine_name QX1\n", "", error))
            << error;
        testsupport::Installation& inst = job.installation();
        inst.writeFile("C:\\A\\PART.SRC", inst.readFile("C:\\JOBS\\P01.SRC"));
        inst.writeFile("C:\\A\\PART.GMT", inst.readFile("C:\\JOBS\\P01.GMT"));
        const std::string sheetout = inst.host(inst.folder("FMS_BIN")) + "/SHEETOUT";
        std::filesystem::remove(sheetout);
        if (c.stub)
            testsupport::linkStub(inst, "SHEETOUT", {4});
        const Result r = job.run("TurretGen", c.args);
        EXPECT_EQ(r.run.exitCode, c.exitCode) << r.run.err << r.run.out;
        EXPECT_TRUE(r.gcdExists);
        const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(inst);
        if (c.call) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].line(), c.call);
            EXPECT_EQ(r.run.err, "");
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(r.run.err.rfind("EXEC failed \nSHEETOUT ", 0), 0u) << r.run.err;
        }
    }
}

// ---- golden cases ----------------------------------------------------------------------------

class TurretGenGolden : public ::testing::TestWithParam<golden::Case> {};

TEST_P(TurretGenGolden, Matches) {
    genjob::expectGoldenRun("TurretGen", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Family6, TurretGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("TurretGen", "6")),
                         golden::caseName);
INSTANTIATE_TEST_SUITE_P(Family200, TurretGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("TurretGen", "200")),
                         golden::caseName);
INSTANTIATE_TEST_SUITE_P(Family3000, TurretGenGolden,
                         ::testing::ValuesIn(genjob::familyCases("TurretGen", "3000")),
                         golden::caseName);

// ---- the bad corpus of the core, with the same texts -----------------------------------------

class TurretGenBad : public ::testing::TestWithParam<golden::Case> {};

TEST_P(TurretGenBad, FailsWithItsMessage) {
    genjob::expectBadRun("TurretGen", GetParam());
}

// The core's faults of the source and the part file; the current-machine file and the library
// configuration are not read here (their cases are left out).
std::vector<golden::Case> coreBadCases() {
    std::vector<golden::Case> out;
    for (const golden::Case& c : genjob::badCases("ComboGen/bad")) {
        if (c.name.rfind("src-", 0) == 0 || c.name.rfind("gmt-", 0) == 0)
            out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Core, TurretGenBad, ::testing::ValuesIn(coreBadCases()), golden::caseName);
// The turret generator's own faults.
INSTANTIATE_TEST_SUITE_P(Own, TurretGenBad, ::testing::ValuesIn(genjob::badCases("TurretGen/bad")),
                         golden::caseName);

} // namespace

namespace {

// A controller field beginning with "62K8" also asks for the split at close: a long program
// becomes a main program and its pieces.
TEST(TurretGenSplit, Controller62K8SplitsTheProgram) {
    std::string source = "pattern=27: 1=1000000 2=500000\n";
    for (int i = 0; i < 2500; ++i)
        source += "pattern=2: 1=" + std::to_string((10000 + (i / 9) * 10 + i % 9 + 1) * 10) +
                  (i == 0 ? " 2=100000 37=105\n" : "\n");
    source += "pattern=28:\n";
    for (const char* controller : {"62K8", "62K"}) {
        SCOPED_TRACE(controller);
        Job job;
        const Result r = runPrepared(job, source,
                                     std::string("unit METR\nthickness 1.6\nmodel TP3015\n"
                                                 "controller ") +
                                         controller + "\ntool 105 A RO 6.5\n",
                                     "", "/nest %JOB% 1");
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        const bool split = std::string(controller) == "62K8";
        EXPECT_EQ(job.installation().fileExists("C:\\JOBS\\P011.GCD"), split);
        EXPECT_EQ(r.gcd.size() < 20000, split) << r.gcd.size();
    }
}

} // namespace

namespace {

// A head switch that is the second-to-last line of the main block while plasma mode is on is
// dropped when NSTSETUP.DAT byte 100 is 0; the last line is handled in its place.
TEST(TurretGenPlasma, HeadSwitchBeforeTheLastLineIsDropped) {
    const std::string source = "pattern=48: 62=1\npattern=43: 45=1000\npattern=48: 62=0\n"
                               "pattern=28:\n";
    struct Case {
        const char* settings;
        const char* gcd;
    };
    const Case cases[] = {
        {"", "\r\nO0001\r\nM78\r\nG00X1.\r\nG50\r\n%\r\n"},
        {"setup unloader 1\n", "\r\nO0001\r\nM78\r\nG00X1.\r\nM79\r\nG50\r\n%\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Job job;
        const Result r = runPrepared(job, source, kMachine, c.settings, "/nest %JOB% 1");
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.gcd, c.gcd);
    }
}

} // namespace

namespace {

// Storage numbers wrap to 1 after 5 on family 200 (the numbers after "U" are storage numbers
// there): six macros stored in turn take 1 to 5, then 1 again.
TEST(TurretGenMacros, StorageNumbersWrapAfterFiveOnFamily200) {
    std::string source = "pattern=27: 1=1000000 2=500000\n";
    for (int k = 1; k <= 6; ++k)
        source += "pattern=7: 23=0 24=0 29=" + std::to_string(k) + "\n";
    source += "pattern=28:\n";
    for (int k = 1; k <= 6; ++k)
        source += "block " + std::to_string(k) + "\npattern=2: 1=" + std::to_string(k * 10000) +
                  " 2=10000 37=105\n";
    Job job;
    const Result r = runPrepared(job, source,
                                 "unit METR\nthickness 1.6\nmodel TP3015\ncontroller 480T\n"
                                 "macro_memory 8000\ntool 105 A RO 6.5\n",
                                 "", "/nest %JOB% 1");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    std::string storages;
    std::size_t at = 0;
    while ((at = r.gcd.find("\nU", at)) != std::string::npos) {
        const std::size_t end = r.gcd.find('\r', at);
        storages += r.gcd.substr(at + 1, end - at - 1) + " ";
        at = end;
    }
    EXPECT_EQ(storages, "U1 U2 U3 U4 U5 U1 ") << r.gcd;
}

// Layouts, symmetric and plain calls on every storage mode, read back by the interpreter.
TEST(TurretGenMacros, EachPlaceOfACallIsCutOnce) {
    genjob::expectEachPlaceCutOnce("TurretGen");
}

} // namespace
