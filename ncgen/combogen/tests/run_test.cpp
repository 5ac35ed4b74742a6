// The run inside the process: what the command line and the configuration records leave in the
// job state (flags and numbers of the six-argument form, ATF mode, the batch pattern number, the
// configuration switches and the head-change station), on a job in a fresh installation.
#include "ncgen/core/run.h"
#include "ncgen/tests/genjob.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The tool at station 5 matters: a configured head-change station 5 has a matching tool here, so a
// resulting 0 must have another cause.
const char* const kMachine = "unit METR\nthickness 1.6\nmodel TP3015\ncontroller 0\n"
                             "tool 1 A RO 10\ntool 5 B RO 20\n";

// Runs ComboGen's main in this process on a prepared job; the exit code.
int runInProcess(genjob::Job& job, const std::string& argumentLine) {
    std::vector<std::string> args = genjob::arguments(job, argumentLine);
    // The program name takes place 0, as in a real argument vector. It goes in before any pointer
    // is taken, since inserting moves the strings.
    args.insert(args.begin(), "ComboGen");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged and alive until
    // ncgen_main returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null is not counted: argc comes from args.size(), so argv[argc] is null as for a
    // real main.
    argv.push_back(nullptr);
    // All cases share one process, so the reset stands before the run. The job state is left alone
    // afterwards because the tests read it through gen_job().
    NsResetLibraryState();
    return ncgen_main(static_cast<int>(args.size()), argv.data(), comboGenVariant());
}

TEST(ComboGenRun, CommandLineValues) {
    struct Case {
        const char* what;
        const char* args;
        const char* setup;
        int outFlags, argA, argB;
        bool atf;
        int batchPattern;
    };
    // Numbers are read up to the first character that does not fit: "+0abc" gives flags 0 and
    // "12x" gives 12. In the batch row the 1 comes from P01, not from the O number 7.
    const Case cases[] = {
        {"nest form", "/nest C:\\JOBS\\P01.NC 7", "", 0, 0, 0, false, 0},
        {"six arguments with signs and trailing text", "/ATF %JOB% -1 +0abc -2 12x", "", 0, -2, 12,
         true, 0},
        {"lower-case /atf", "/atf %JOB% -1 0 0 0", "", 0, 0, 0, true, 0},
        {"another mode", "/xyz %JOB% -1 0 1 0", "", 0, 1, 0, false, 0},
        {"batch run: the base name's last two digits", "/nest %JOB% 7", "batch 1\n", 0, 0, 0, false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genjob::Job job;
        testsupport::RecordingSink sink;
        std::string error;
        ASSERT_TRUE(job.prepare("pattern=12:\n", kMachine, c.setup, error)) << error;
        // Exit code 1 is success. The first recorded message is shown on a mismatch, and the check
        // for an empty sink keeps the index valid.
        EXPECT_EQ(runInProcess(job, c.args), 1) << (sink.texts().empty() ? "" : sink.texts()[0]);
        const GenJob& j = gen_job();
        EXPECT_EQ(j.outFlags, c.outFlags);
        EXPECT_EQ(j.argA, c.argA);
        EXPECT_EQ(j.argB, c.argB);
        EXPECT_EQ(j.atf, c.atf);
        EXPECT_EQ(j.batchPattern, c.batchPattern);
        // The names are the same whether the argument carries an extension or not, and mwkPath is
        // set even though this job writes no macro.
        EXPECT_EQ(j.jobFolder, "C:\\JOBS\\");
        EXPECT_EQ(j.jobBase, "P01");
        EXPECT_EQ(j.ncPath, "C:\\JOBS\\P01.GCD");
        EXPECT_EQ(j.mwkPath, "C:\\JOBS\\P01.MWK");
        EXPECT_TRUE(sink.records().empty());
    }
}

TEST(ComboGenRun, JobNamesOfThePathArgument) {
    struct Case {
        const char* argument;
        const char* folder;
        const char* base;
    };
    // The base ends at the first dot, so SHEET.07.X gives SHEET. The cut to 14 characters applies
    // only without a folder: the same 20-character name stays whole behind C:\A\.
    const Case cases[] = {
        {"C:\\JOBS\\P01.NC", "C:\\JOBS\\", "P01"},
        {"C:\\JOBS\\SHEET.07.X", "C:\\JOBS\\", "SHEET"},
        {"C:\\A\\LONGER_THAN_FOURTEEN", "C:\\A\\", "LONGER_THAN_FOURTEEN"},
        {"LONGER_THAN_FOURTEEN.NC", "", "LONGER_THAN_FO"},
        {"P01", "", "P01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // split_path writes straight into the shared job state, with no run needed. The fourth row
        // therefore also shows that the folder left by the third is cleared.
        split_path(c.argument);
        EXPECT_EQ(gen_job().jobFolder, c.folder);
        EXPECT_EQ(gen_job().jobBase, c.base);
    }
    // A leading number counts and the rest is dropped, text without one gives 0, and a value too
    // large for an int stops at its maximum.
    EXPECT_EQ(argument_number("-12ab"), -12);
    EXPECT_EQ(argument_number("x1"), 0);
    EXPECT_EQ(argument_number("99999999999"), 2147483647);
}

TEST(ComboGenRun, ConfigurationSwitches) {
    struct Case {
        const char* what;
        const char* unit;
        const char* args;
        const char* setup;
        int cutting, condition, eWord, station;
        bool unloaderMode2, byte99Mode2, combined;
    };
    // The unit picks the set of settings. Both first rows hold arc_ij 1 and arc_ij_2 255: metric
    // takes the second, whose byte 255 reads as -1, and inch takes the first, giving 1.
    const Case cases[] = {
        {"metric: bytes 206 and 212", "METR", "/nest %JOB% 7",
         "fnconf arc_ij 1\nfnconf arc_ij_2 255\nfnconf use_cut_condition 3\n"
         "fnconf use_cut_condition_2 0\n",
         -1, 0, 1, 0, false, false, false},
        {"inch: bytes 78 and 84", "INCH", "/nest %JOB% 7",
         "fnconf arc_ij 1\nfnconf arc_ij_2 255\nfnconf use_cut_condition 3\n", 1, 3, 0, 0, false,
         false, false},
        {"ATF forces the condition number", "METR", "/ATF %JOB% -1 0 0 0",
         "fnconf use_cut_condition_2 0\n", 0, 1, 1, 0, false, false, false},
        {"head-change station carried by a tool", "METR", "/nest %JOB% 7",
         "fnconf laser_station 5\n", 0, 0, 1, 5, false, false, false},
        {"head-change station no tool carries", "METR", "/nest %JOB% 7", "fnconf laser_station 6\n",
         0, 0, 1, 0, false, false, false},
        {"unloader mode 2 and loader 2", "METR", "/nest %JOB% 7",
         "setup unloader 2\nsetup loader 2\n", 0, 0, 1, 0, true, true, false},
        {"combined switch", "METR", "/nest %JOB% 7", "setup unloader 1\nfnconf manual_unload 1\n",
         0, 0, 1, 0, false, false, true},
        {"unloader 1 alone is not combined", "METR", "/nest %JOB% 7", "setup unloader 1\n", 0, 0, 1,
         0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genjob::Job job;
        testsupport::RecordingSink sink;
        std::string error;
        // The machine text is built for each row because the unit varies; its tools at 1 and 5
        // decide that station 5 is kept and 6 becomes 0.
        const std::string machine = std::string("unit ") + c.unit +
                                    "\nthickness 1.6\nmodel TP3015\ncontroller 0\n"
                                    "tool 1 A RO 10\ntool 5 B RO 20\n";
        ASSERT_TRUE(job.prepare("pattern=12:\n", machine, c.setup, error)) << error;
        EXPECT_EQ(runInProcess(job, c.args), 1);
        const GenJob& j = gen_job();
        EXPECT_EQ(j.cuttingSwitch, c.cutting);
        EXPECT_EQ(j.conditionSwitch, c.condition);
        EXPECT_EQ(j.eWordSwitch, c.eWord);
        EXPECT_EQ(j.headChangeStation, c.station);
        EXPECT_EQ(j.unloaderMode2, c.unloaderMode2);
        EXPECT_EQ(j.byte99Mode2, c.byte99Mode2);
        EXPECT_EQ(j.combinedSwitch, c.combined);
        EXPECT_EQ(j.dataFolder, job.installation().folder("FMS_DATA"));
    }
}

// Without FNCONF.DAT the switches stay 0, and a zero station keeps the head-change station 0.
TEST(ComboGenRun, MissingFnconfLeavesTheSwitchesOff) {
    genjob::Job job;
    testsupport::RecordingSink sink;
    std::string error;
    // With the file present, these settings on a metric job would give station 5 and an E word
    // switch of 1, so the zeros below come from its absence.
    ASSERT_TRUE(job.prepare("pattern=12:\n", kMachine,
                            "fnconf laser_station 5\nfnconf use_cut_condition_2 0\n", error))
        << error;
    // The removal has to stand between the preparation and the run.
    std::filesystem::remove(
        job.installation().host(job.installation().folder("FMS_DATA") + "FNCONF.DAT"));
    // The missing file is no failure: the run still ends with 1 and, as checked last, reports
    // nothing.
    EXPECT_EQ(runInProcess(job, "/nest %JOB% 7"), 1);
    const GenJob& j = gen_job();
    EXPECT_EQ(j.headChangeStation, 0);
    EXPECT_EQ(j.eWordSwitch, 0);
    EXPECT_EQ(j.conditionSwitch, 0);
    EXPECT_FALSE(j.combinedSwitch);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
