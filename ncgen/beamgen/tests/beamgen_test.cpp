// BeamGen as a program: the command line, the reading of the current machine and the job's
// files, and the failures that leave no NC text.
#include "ncgen/tests/gencases.h"

#include "datalib/nsdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace {

using genjob::kLaserFiles;

// A metric job on family 6 with the decimals character '3', its origin at (3050, 1550).
const char* const kGmt = "unit METR\n"
                         "machine_unit METR\n"
                         "thickness 2.0\n"
                         "blank 2500 1250\n"
                         "material SUS304\n"
                         "machine_name FS3015\n"
                         "model FS3015\n"
                         "controller FS16\n"
                         "digits 3\n"
                         "reach 3050 1550\n";

// With kGmt, pattern 9 with 31=7 gives the top of the program down to M7, and pattern 28 adds the
// closing M101, G50 and % blocks. Tests that leave pattern 28 out therefore expect a text that
// stops at M7.
const char* const kSource = "pattern=9: 31=7\n"
                            "pattern=28:\n";

// The source and gmt texts describe the job's input files, setup holds one directive per line that
// changes the installation or damages a file before the run, and args is the command line, in
// which %JOB% stands for the job. The job is passed in so that a test can still look at its
// folders after the run.
genjob::Result runBeam(genjob::Job& job, const std::string& source, const std::string& gmt,
                       const std::string& setup, const std::string& args) {
    return genjob::runPrepared(job, "BeamGen", source, gmt, setup, args);
}

// Exit code 1 is also what a completed conversion gives in the tests below, so the code alone does
// not show which path ran. The banner, the usage line and the absent NC file do.
TEST(BeamGenRun, VersionBanner) {
    genjob::Job job(kLaserFiles);
    const genjob::Result r = runBeam(job, kSource, kGmt, "", "/ver");
    EXPECT_EQ(r.run.exitCode, 1);
    EXPECT_NE(r.run.out.find(" for FS-16, Version 1.04 12-08-1997."), std::string::npos)
        << r.run.out;
    EXPECT_NE(r.run.out.find("\nUsage : BEAMGEN /nest input_output_file_name O_number"),
              std::string::npos);
    EXPECT_FALSE(r.gcdExists);
}

TEST(BeamGenRun, RejectedCommandLines) {
    // In turn: no O number, an unknown switch, no switch at all, and three values after the O
    // number. The last list is refused only because of its switch, since /atf is accepted with the
    // same number of arguments in the next test.
    for (const char* args : {"/nest %JOB%", "/run %JOB% 12", "%JOB% 12 0", "/nest %JOB% 1 0 0 0"}) {
        genjob::Job job(kLaserFiles);
        const genjob::Result r = runBeam(job, kSource, kGmt, "", args);
        EXPECT_EQ(r.run.exitCode, 3) << args;
        EXPECT_NE(r.run.err.find(" ... ERROR EXIT 3"), std::string::npos) << args << r.run.err;
        EXPECT_FALSE(r.gcdExists) << args;
    }
}

TEST(BeamGenRun, ProgramNumberAndAtfForm) {
    {
        genjob::Job job(kLaserFiles);
        // The switch is written in capitals here and in small letters elsewhere, so this also
        // holds the parser to ignoring case. O number 12 must come out padded to four digits, as
        // O0012.
        const genjob::Result r = runBeam(job, "pattern=9: 31=7\n", kGmt, "", "/NEST %JOB% 12");
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, "");
        EXPECT_EQ(r.gcd, "\r\nO0012\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\nM7\r\n");
    }
    {
        // ATF: no O line; the output flags after the O number are not read.
        genjob::Job job(kLaserFiles);
        // After /nest, a 1 behind the O number asks for the set-up comments. Here the same 1 must
        // leave no trace, and the O number of -1 must not appear either.
        const genjob::Result r = runBeam(job, "pattern=9: 31=7\n", kGmt, "", "/atf %JOB% -1 1 0 0");
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.gcd, "\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\nM7\r\n");
    }
}

TEST(BeamGenRun, CurrentMachineTable) {
    struct Case {
        const char* what;
        const char* gmt;
        const char* setup;
        int exit;
    };
    // 64 + 434 + 72 x 64 + 1024 bytes hold a machine of 72 tools.
    const Case cases[] = {
        {"100 tools", "version 2.50\nstations 100\n", "", 3},
        {"99 tools", "version 2.50\nstations 99\n", "", 1},
        {"1.50 with 60: 72 read", "version 1.50\nstations 60\n", "nstpr_cut 6130\n", 1},
        {"1.50 with 60: one byte short", "version 1.50\nstations 60\n", "nstpr_cut 6129\n", 3},
        {"2.50 with 60: 72 read", "version 2.50\nstations 60\n", "nstpr_cut 6130\n", 1},
        {"no NST.PR", "", "no_nstpr\n", 3},
    };
    // The sum above is 64 + 434 + 4608 + 1024 = 6130 bytes. A file cut to 6130 bytes therefore
    // still passes with 60 stations, while 6129 fails, which shows that 72 tools are read even
    // when fewer are declared. The station count itself is accepted up to 99 and refused at 100.
    for (const Case& c : cases) {
        genjob::Job job(kLaserFiles);
        // The case's lines are appended to kGmt, so each case keeps the same metric job and adds
        // only its version and station count.
        const genjob::Result r =
            runBeam(job, kSource, std::string(kGmt) + c.gmt, c.setup, "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, c.exit) << c.what << r.run.err;
        // The whole error text is compared, so a second message after this one would fail the
        // test. For the cases that exit with 1, the error text is only printed when the exit code
        // is wrong.
        if (c.exit == 3) {
            EXPECT_EQ(r.run.err, "Error reading current machine.\n") << c.what;
            EXPECT_FALSE(r.gcdExists) << c.what;
        }
    }
}

TEST(BeamGenRun, JobFileFailuresLeaveNoText) {
    struct Case {
        const char* setup;
        int exit;
        const char* message; // the start of the message
    };
    // The two gmt_cut lengths stop the same file in different reads: 251 bytes are too few for the
    // header, while 600 get past it and fail in the machine data. Keep each length inside its own
    // part if the record sizes change.
    const Case cases[] = {
        {"no_setup\n", -1, "Can't read configuration data "},
        {"gmt_cut 251\n", 3, "C:\\JOBS\\P01.LMT\n file read error ... header data"},
        {"gmt_cut 600\n", 3, "C:\\JOBS\\P01.LMT\n file read error ... machine data"},
        {"no_gmt\n", 3, "C:\\JOBS\\P01.LMT\n file open error"},
        {"no_source\n", 3, "C:\\JOBS\\P01.LRC\n file open error"},
        {"source_cut 259\n", 3, "P01\n.LRC file read error"},
    };
    for (const Case& c : cases) {
        genjob::Job job(kLaserFiles);
        const genjob::Result r = runBeam(job, kSource, kGmt, c.setup, "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, c.exit) << c.setup << r.run.err;
        // A reverse search from position 0 can only match at the very start, so this is a prefix
        // test. Whatever follows the listed words in the message is left open.
        EXPECT_EQ(r.run.err.rfind(c.message, 0), 0u) << c.setup << r.run.err;
        EXPECT_FALSE(r.gcdExists) << c.setup;
    }
}

// A configuration file that cannot be opened or read is reported but does not stop the job, unlike
// the files of the test above. Each setup also asks for shuttle_m707, so an M707 in the text would
// show that the switch had been taken over after all.
TEST(BeamGenRun, ConfigurationFaultsLeaveTheSwitchesOff) {
    struct Case {
        const char* setup;
        const char* message;
    };
    // The run goes on: the switches of the file stay 0 (no "M707" at the top here).
    const Case cases[] = {
        {"no_fnconf\nfnconf shuttle_m707 1\n", "FNCONF.DAT\nfile open error\n"},
        {"fnconf_cut 100\nfnconf shuttle_m707 1\n", "FNCONF.DAT\nfile read error\n"},
    };
    for (const Case& c : cases) {
        genjob::Job job(kLaserFiles);
        const genjob::Result r = runBeam(job, kSource, kGmt, c.setup, "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, 1) << c.setup << r.run.err;
        // The message starts with the expanded data folder and the file name follows it directly,
        // so the expected text is put together at run time from the job's own installation.
        EXPECT_EQ(r.run.err, job.expand("%FMS_DATA%") + c.message) << c.setup;
        EXPECT_EQ(r.gcd, "\r\nO0001\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\nM7\r\n"
                         "M101\r\nG50\r\n%\r\n")
            << c.setup;
    }
}

TEST(BeamGenRun, EdgeDetectionTheLibraryCannotMake) {
    const std::string text = "\r\nO0001\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\n"
                             "M7\r\nM101\r\nG50\r\n%\r\n";
    {
        // Interactive: the message, the program without the block.
        genjob::Job job(kLaserFiles);
        // Only the edge_detect switch differs from a plain run, and the expected text is that of a
        // plain run. The failed block must vanish whole, without leaving a partial line.
        const genjob::Result r =
            runBeam(job, kSource, kGmt, "fnconf edge_detect 1\n", "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, 1);
        EXPECT_EQ(r.run.err, "Couldn't generate Edge Detection code.\nPlease check your Edge "
                             "Detection Parameters.\n");
        EXPECT_EQ(r.gcd, text);
    }
    {
        // Batch: code 101 for pattern 01 in the batch error file, no message.
        genjob::Job job(kLaserFiles);
        // The same fault with the batch switch on must keep the error output empty, because the
        // code goes to the file read below instead.
        const genjob::Result r =
            runBeam(job, kSource, kGmt, "batch 1\nfnconf edge_detect 1\n", "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, 1);
        EXPECT_EQ(r.run.err, "");
        EXPECT_EQ(r.gcd, text);
        const std::string errors =
            job.installation().readFile(job.installation().folder("FMS_TEMP") + "BATPTRN.ERR");
        // This has to be an ASSERT: the copy below reads a full slot from the string, and a
        // shorter file would make it read past the end.
        ASSERT_GE(errors.size(), sizeof(NsBatPtrnErrSlot));
        NsBatPtrnErrSlot slot{};
        std::memcpy(&slot, errors.data(), sizeof slot);
        EXPECT_EQ(slot.code1, 101);
    }
}

} // namespace

namespace {

// Runs BeamGen once for each stored case and leaves the comparison to the shared golden helper, so
// a new case needs no new code here.
class BeamGenGolden : public ::testing::TestWithParam<genjob::golden::Case> {};

TEST_P(BeamGenGolden, WritesTheExpectedText) {
    genjob::expectGoldenRun("BeamGen", GetParam(), kLaserFiles);
}

// The helper lists the cases of one family at a time, so the three lists are joined into one for a
// single instantiation. A family missing from the loop is silently not tested.
std::vector<genjob::golden::Case> beamCases() {
    std::vector<genjob::golden::Case> all;
    for (const char* family : {"6", "200", "3000"})
        for (const genjob::golden::Case& c : genjob::familyCases("BeamGen", family, kLaserFiles))
            all.push_back(c);
    return all;
}

// googletest wants names that are unique within an instantiation, so caseName has to tell the
// cases of all three families apart.
INSTANTIATE_TEST_SUITE_P(Cases, BeamGenGolden, ::testing::ValuesIn(beamCases()),
                         genjob::golden::caseName);

// A suite of its own, because these cases go through a different check from the golden ones and
// come from one list instead of being gathered by family.
class BeamGenBad : public ::testing::TestWithParam<genjob::golden::Case> {};

TEST_P(BeamGenBad, FailsWithItsMessageAndLeavesTheEarlierText) {
    genjob::expectBadRun("BeamGen", GetParam(), kLaserFiles);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamGenBad,
                         ::testing::ValuesIn(genjob::badCases("BeamGen/bad")),
                         genjob::golden::caseName);

} // namespace

namespace {

// Macro 3 stored at (10, 10) and called again, on a machine with call style 'b'.
const char* const kMacroSource = "block 0\n"
                                 "pattern=336: 325=3 307=10000 308=10000\n"
                                 "pattern=336: 325=3 307=20000 308=10000\n"
                                 "pattern=28: 326=2\n"
                                 "block 3\n"
                                 "pattern=301: 307=0 308=0 328=1000\n";

// Gives the base that the run left for the next job, or 0 when the file is not exactly two bytes
// long. The rewrite writes no number below 1000, so 0 cannot be mistaken for a base.
std::int16_t subBaseAfter(genjob::Job& job) {
    const std::string bytes =
        job.installation().readFile(job.installation().folder("FMS_DATA") + "CSUBNUMB.DAT");
    std::int16_t value = 0;
    if (bytes.size() == sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

TEST(BeamGenRun, SubProgramBaseOfTheFile) {
    struct Case {
        const char* file;
        const char* call; // of macro 3
        int after;
    };
    // From base 1000, macro 3 is 3 + 1000 - 1 = 1002, the driver takes index 4 and the next base
    // is index 5, so 1004. From 7998 the sum for macro 3 is 8000, which is no longer below 8000,
    // so it becomes 3 + 7998 - 7001 = 1000 and the next base 1002. Values outside 1000-8000 and
    // files of one or three bytes count as 1000.
    const Case cases[] = {
        {"csubnumb 1000\n", "M98P1002", 1004},
        {"csubnumb 8000\n", "M98P1002", 1004}, // 8002 wraps
        {"csubnumb 999\n", "M98P1002", 1004},
        {"csubnumb 8001\n", "M98P1002", 1004},
        {"csubnumb_bytes c4\n", "M98P1002", 1004},
        {"csubnumb_bytes c4 09 00\n", "M98P1002", 1004},
        {"", "M98P1002", 1004},
        {"csubnumb 7998\n", "M98P1000", 1002},
    };
    for (const Case& c : cases) {
        genjob::Job job(kLaserFiles);
        const genjob::Result r = runBeam(
            job, kMacroSource, std::string(kGmt) + "sub_call b\n",
            std::string("fnconf use_cut_condition_2 1\nfnconf sub_program_mode 1\n") + c.file,
            "/nest %JOB% 12");
        EXPECT_EQ(r.run.exitCode, 1) << c.file << r.run.err;
        // A base that is out of range or of the wrong length is replaced without a message. Only a
        // file that exists but cannot be opened is reported, as the next test shows.
        EXPECT_EQ(r.run.err, "") << c.file;
        // The line ends on both sides make the call a block of its own, so a longer number that
        // merely begins with the same digits does not match.
        EXPECT_NE(r.gcd.find(std::string("\r\n") + c.call + "\r\n"), std::string::npos)
            << c.file << r.gcd;
        EXPECT_EQ(subBaseAfter(job), c.after) << c.file;
    }
}

TEST(BeamGenRun, UnreadableSubProgramFileGivesBase1000) {
    // Root can read the file whatever its permission bits say, so the open would succeed and the
    // test would fail for no fault of the program.
    if (geteuid() == 0)
        GTEST_SKIP() << "a file the owner cannot read needs a user other than root";
    genjob::Job job(kLaserFiles);
    std::string error;
    // Preparing and running are separate here, unlike in runBeam, because the permissions must
    // change between the two. The stored 2500 is a valid base, so a run that did read it would
    // call macro 3 as 2502 and not 1002.
    ASSERT_TRUE(job.prepare(
        kMacroSource, std::string(kGmt) + "sub_call b\n",
        "fnconf use_cut_condition_2 1\nfnconf sub_program_mode 1\ncsubnumb 2500\n", error))
        << error;
    const std::string path = job.installation().folder("FMS_DATA") + "CSUBNUMB.DAT";
    std::filesystem::permissions(job.installation().host(path), std::filesystem::perms::none);
    const genjob::Result r = job.run("BeamGen", "/nest %JOB% 12");
    // The rights are given back before the checks, so that the base can be read back below even if
    // the file was not replaced.
    std::filesystem::permissions(job.installation().host(path), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.run.exitCode, 1);
    EXPECT_EQ(r.run.err, path + "\nopen error\n");
    // From 1000, not 0: macro 3 is 1002, and the driver 1003 does not meet the main program's 1.
    EXPECT_NE(r.gcd.find("\r\nM98P1002\r\n"), std::string::npos) << r.gcd;
    EXPECT_NE(r.gcd.find("\r\nO1003\r\nM98P0001\r\nM30\r\n%\r\n"), std::string::npos) << r.gcd;
    EXPECT_EQ(subBaseAfter(job), 1004);
}

// A macro statement without a number, or with 150, must write no block and must not stop the job.
// With no macro called the highest index stays 0, so the driver takes index 1 and becomes O1000.
// No call style is set, hence M96P. The rewrite drops the main program's own % and puts one after
// the driver.
TEST(BeamGenRun, MacroStatementsWithoutAValidMacroNumber) {
    genjob::Job job(kLaserFiles);
    const genjob::Result r = runBeam(job,
                                     "pattern=336: 307=10000 308=10000\n"
                                     "pattern=336: 325=150 307=10000 308=10000\n"
                                     "pattern=28: 326=2\n",
                                     kGmt, "fnconf sub_program_mode 1\n", "/nest %JOB% 12");
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(r.gcd, "\r\nO0012\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\nM101\r\nM30"
                     "\r\n\r\nO1000\r\nM96P0001\r\nM30\r\n%\r\n");
}

TEST(BeamGenRun, SetUpCommentsWithoutListEntryOrClamps) {
    genjob::Job job(kLaserFiles);
    // The list names another pattern only.
    const genjob::Result r =
        runBeam(job, kSource, kGmt, "real_output P02 OTHER\n", "/nest %JOB% 12 1");
    // A pattern name missing from the list is reported but not fatal: the sheet is still written,
    // with the job's own name P01.
    EXPECT_EQ(r.run.exitCode, 1);
    EXPECT_EQ(r.run.err, "Cannot get pattern name from list file\n");
    EXPECT_EQ(r.gcd.rfind("\r\n(ORVANE SETUP SHEET)\r\n(NAME: P01)\r\n"
                          "(SHEET: 2500.000, 1250.000, 2.000, SUS304)\r\n(MACHINE: FS3015)\r\n"
                          "(END)\r\nO0012\r\n",
                          0),
              0u)
        << r.gcd;

    genjob::Job lines(kLaserFiles);
    // Flag 4 selects the short two-line form in place of the full sheet. It has no (END) line, and
    // the O number follows it directly.
    const genjob::Result h = runBeam(lines, kSource, kGmt, "", "/nest %JOB% 12 4");
    EXPECT_EQ(h.run.err, "");
    EXPECT_EQ(h.gcd.rfind("\r\n(MA/SUS304              )\r\n(WK/    2.00T 2500.00X 1250.00)\r\n"
                          "O0012\r\n",
                          0),
              0u)
        << h.gcd;

    // The flag 2 of a set-up sheet does nothing here; ATF writes none.
    for (const char* args : {"/nest %JOB% 12 2", "/ATF %JOB% 12 1"}) {
        genjob::Job other(kLaserFiles);
        const genjob::Result o = runBeam(other, kSource, kGmt, "", args);
        // (END) closes only the full sheet of flag 1, so its absence shows that no such sheet was
        // written. The short form of flag 4 would not be noticed by this check.
        EXPECT_EQ(o.gcd.find("(END)"), std::string::npos) << args;
        EXPECT_EQ(o.run.err, "") << args;
    }
}

} // namespace
