// BeamGen as a program: the command line, the reading of the current machine and the job's
// files, and the failures that leave no NC text.
#include "ncgen/tests/gencases.h"

#include "datalib/nsdata.h"

#include <gtest/gtest.h>

#include <cstring>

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

const char* const kSource = "pattern=9: 31=7\n"
                            "pattern=28:\n";

genjob::Result runBeam(genjob::Job& job, const std::string& source, const std::string& gmt,
                       const std::string& setup, const std::string& args) {
    return genjob::runPrepared(job, "BeamGen", source, gmt, setup, args);
}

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
        const genjob::Result r = runBeam(job, "pattern=9: 31=7\n", kGmt, "", "/NEST %JOB% 12");
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, "");
        EXPECT_EQ(r.gcd, "\r\nO0012\r\nM102(SUS3042.0)\r\nG90G92X3050.Y1550.\r\nM100\r\nM7\r\n");
    }
    {
        // ATF: no O line; the output flags after the O number are not read.
        genjob::Job job(kLaserFiles);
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
    for (const Case& c : cases) {
        genjob::Job job(kLaserFiles);
        const genjob::Result r =
            runBeam(job, kSource, std::string(kGmt) + c.gmt, c.setup, "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, c.exit) << c.what << r.run.err;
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
        EXPECT_EQ(r.run.err.rfind(c.message, 0), 0u) << c.setup << r.run.err;
        EXPECT_FALSE(r.gcdExists) << c.setup;
    }
}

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
        const genjob::Result r =
            runBeam(job, kSource, kGmt, "batch 1\nfnconf edge_detect 1\n", "/nest %JOB% 1");
        EXPECT_EQ(r.run.exitCode, 1);
        EXPECT_EQ(r.run.err, "");
        EXPECT_EQ(r.gcd, text);
        const std::string errors =
            job.installation().readFile(job.installation().folder("FMS_TEMP") + "BATPTRN.ERR");
        ASSERT_GE(errors.size(), sizeof(NsBatPtrnErrSlot));
        NsBatPtrnErrSlot slot{};
        std::memcpy(&slot, errors.data(), sizeof slot);
        EXPECT_EQ(slot.code1, 101);
    }
}

} // namespace

namespace {

class BeamGenGolden : public ::testing::TestWithParam<genjob::golden::Case> {};

TEST_P(BeamGenGolden, WritesTheExpectedText) {
    genjob::expectGoldenRun("BeamGen", GetParam(), kLaserFiles);
}

std::vector<genjob::golden::Case> beamCases() {
    std::vector<genjob::golden::Case> all;
    for (const char* family : {"6", "200"})
        for (const genjob::golden::Case& c : genjob::familyCases("BeamGen", family, kLaserFiles))
            all.push_back(c);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamGenGolden, ::testing::ValuesIn(beamCases()),
                         genjob::golden::caseName);

class BeamGenBad : public ::testing::TestWithParam<genjob::golden::Case> {};

TEST_P(BeamGenBad, FailsWithItsMessageAndLeavesTheEarlierText) {
    genjob::expectBadRun("BeamGen", GetParam(), kLaserFiles);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamGenBad,
                         ::testing::ValuesIn(genjob::badCases("BeamGen/bad")),
                         genjob::golden::caseName);

} // namespace
