// The real ComboGen on a combination machine in a fresh installation: the laser condition tables
// at job set-up (made from the template, or missing with their messages, or without the folder
// setting), the warning of a cutting size that no condition fits, shown once or, in a batch run,
// recorded in BATPTRN.ERR, and FS statements read back by the interpreter against their source.
#include "ncgen/tests/gencases.h"
#include "testsupport/fixtures/interpreterfiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using genjob::Job;
using genjob::Result;

// A Corvel machine of controller family 6, not FS; metric, 2 mm.
const char* const kCorvel = "unit METR\nthickness 2\nblank 2500 1250\nmaterial SPCC\n"
                            "machine_name CRV3015\nmodel CRV3015\ncontroller C16\n"
                            "tool 1 A RO 10\n";

// Laser head, a rapid move, a line, punching head again.
const char* const kLaserSource = "pattern=48: 62=1\n"
                                 "pattern=300: 307=120000 308=80000\n"
                                 "pattern=301: 328=150000\n"
                                 "pattern=48: 62=0\n"
                                 "pattern=28:\n";

const char* const kTb2 = "tb2 0.5 3 -3 4 0 120\n";
const char* const kTemplate = "tb2_template 0.5 3 -3 4 0 120\n";
const char* const kTl3Fits = "tl3 SPCC 2 4 100 6\n";

Result runLaser(Job& job, const std::string& setup, const std::string& source = kLaserSource) {
    return genjob::runPrepared(job, "ComboGen", source, kCorvel, setup, "/nest %JOB% -1");
}

TEST(ComboGenLaser, TablesMadeFromTheTemplate) {
    Job job;
    const Result r = runLaser(job, std::string(kTemplate) + kTl3Fits);
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    // The .TL1 template is missing: that copy fails, the run goes on.
    EXPECT_EQ(r.run.err, "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TL1\n"
                         "No such file or directory\n"
                         "Fail to copy condition table\nC:\\KTV9R\\PARAM\\NewLPM01.TBL\n");
    const testsupport::Installation& inst = job.installation();
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\PARAM\\CRV3015.TB2"),
              inst.readFile("C:\\KTV9R\\PARAM\\LPM02.TBL"));
    // Heights and compensation of the copied table.
    EXPECT_EQ(r.gcd, "\r\nM100\r\nG00G41D3X120.Y80.\r\nG00Z2.5\r\nG31P1Q1\r\nG01X150.\r\n"
                     "G31P0Q0\r\nG00G40\r\nG00Z5.\r\nM101\r\nG50\r\n%\r\n");
}

TEST(ComboGenLaser, NeitherTableNorTemplate) {
    Job job;
    const Result r = runLaser(job, kTl3Fits);
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(r.run.err, "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TL1\n"
                         "No such file or directory\n"
                         "Fail to copy condition table\nC:\\KTV9R\\PARAM\\NewLPM01.TBL\n"
                         "Cannot copy a file to C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
                         "No such file or directory\n"
                         "Fail to copy condition table\nC:\\KTV9R\\PARAM\\LPM02.TBL\n"
                         "Can't open Corvel Parameter Table C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
                         "No such file or directory\n");
    // Both heights are the thickness; no compensation.
    EXPECT_EQ(r.gcd, "\r\nM100\r\nG00X120.Y80.\r\nG00Z2.\r\nG31P1Q1\r\nG01X150.\r\nG31P0Q0\r\n"
                     "G00Z2.\r\nM101\r\nG50\r\n%\r\n");
}

TEST(ComboGenLaser, NoFolderSetting) {
    Job job;
    const Result r = runLaser(job, "no_file_path Save Punch KTV9R\n");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(r.run.err, "Fatal error: Cannot get KTV9R from registry\n"
                         "Can't open Corvel Parameter Table C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
                         "No such file or directory\n"
                         "Fail to get KTV9R from registry\n"
                         "Cutting condition was not found for at least one cutting size and "
                         "shape.\nDefault condition is applied.\n");
}

// Tables that are short or not tables at all: their messages, the run goes on with what could be
// read.
TEST(ComboGenLaser, BrokenTables) {
    const char* const tables = "tl1 SPCC 2 MILD STEEL\n";
    // The table a condition is looked for in is named with the message.
    const char* const noCondition = "Cutting condition was not found for at least one cutting "
                                    "size and shape.\nDefault condition is applied.\n"
                                    "C:\\KTV9R\\PARAM\\CRV3015.TL3\n";
    struct Case {
        const char* what;
        std::string setup;
        std::string err;
        const char* rapid; // the rapid move of 300
    };
    const Case cases[] = {
        {"a .TB2 cut in its head", std::string(kTb2) + kTl3Fits + "table_cut TB2 30\n",
         "Can't read Corvel Parameter Table C:\\KTV9R\\PARAM\\CRV3015.TB2\n"
         "No data available\n",
         "G00X120.Y80."},
        {"a .TB2 without its record", std::string(kTb2) + kTl3Fits + "table_cut TB2 42\n", "",
         "G00G41D3X120.Y80."},
        {"a .TL3 cut in its head", std::string(kTb2) + kTl3Fits + "table_cut TL3 20\n",
         std::string("TL3 file header read error\n") + noCondition, "G00G41D3X120.Y80."},
        {"a .TL3 cut in its records", std::string(kTb2) + kTl3Fits + "table_cut TL3 100\n",
         noCondition, "G00G41D3X120.Y80."},
        {"no record of the material in the .TL3", std::string(kTb2) + "tl3 AL 2 4 100 6\n",
         noCondition, "G00G41D3X120.Y80."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        const Result r = runLaser(job, tables + c.setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, c.err);
        EXPECT_NE(r.gcd.find(std::string("\r\n") + c.rapid + "\r\n"), std::string::npos) << r.gcd;
    }
}

// A machine that is neither a Corvel machine nor an FS controller reads no table.
TEST(ComboGenLaser, OtherMachinesReadNoTables) {
    Job job;
    const Result r = genjob::runPrepared(
        job, "ComboGen", "pattern=48: 62=1\npattern=300: 307=120000\n",
        "unit METR\nthickness 2\nmachine_name TP3015\nmodel TP3015\ncontroller C16\n", "",
        "/nest %JOB% -1");
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.gcd, "\r\nM100\r\nG00X120.\r\n");
    EXPECT_FALSE(job.installation().fileExists("C:\\KTV9R\\PARAM\\TP3015.TB2"));
}

// No size of shape row 4 fits: the default condition, with the warning once per run; in a batch
// run no message, code 100 once for the job's pattern number in BATPTRN.ERR. (The table's default
// condition -1 makes a flag word's condition 0, so every line looks its size up.)
TEST(ComboGenLaser, ConditionNotFoundWarnsOnce) {
    const std::string source = "pattern=48: 62=1\n"
                               "pattern=301: 307=0 308=0 328=500000 336=1\n"
                               "pattern=301: 328=900000 336=1\n"
                               "pattern=302: 328=900000 329=10000 330=900000 331=5000 336=1\n";
    const std::string tables = "tb2 0.5 3 -3 -1\ntl1 SPCC 2 MILD STEEL\ntl3 SPCC 2 4 100 6\n";
    {
        Job job;
        const Result r = runLaser(job, tables, source);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, "Cutting condition was not found for at least one cutting size "
                             "and shape.\nDefault condition is applied.\n"
                             "C:\\KTV9R\\PARAM\\CRV3015.TL3\n");
    }
    {
        Job job;
        const Result r = runLaser(job, tables + "batch 1\n", source);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        EXPECT_EQ(r.run.err, "");
        const std::string errors =
            job.installation().readFile(job.installation().folder("FMS_TEMP") + "BATPTRN.ERR");
        ASSERT_EQ(errors.size(), 999u * 6u);
        std::int16_t slot[3];
        std::memcpy(slot, errors.data(), sizeof slot); // pattern 1 (P01)
        EXPECT_EQ(slot[0], 100);
        EXPECT_EQ(slot[1], 0);
        EXPECT_EQ(errors.find_first_not_of('\0', 2), std::string::npos);
    }
}

// The interpreter's reading of a program against the source it was written from, in the job's
// own installation (ncvalidate --program --source): its exit code and what it printed.
testsupport::RunResult cutsAgainstSource(Job& job, const std::string& program) {
    fixtures::writeInterpreterFiles(job.installation());
    const std::string path = std::string(genjob::kJob) + ".GCD";
    job.installation().writeFile(path, program);
    testsupport::RunOptions o;
    o.env = job.installation().environment();
    o.args = {"--program", path, "--source", std::string(genjob::kJob) + ".SRC"};
    o.timeoutSeconds = 120;
    return testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
}

// The FS shapes keep the words the controller gives a meaning to: "H" beside a chamfer (the
// controller leaves the micro-joint on every corner form; without it the rectangle is cut
// closed) and a negative "K" on G115 (the slot turns by K either way; without it the slot is cut
// unturned). Each generated program is cut as its source asks; the same program without the
// word, as the rule of "H" only beside a radius and "K" only above 0 would write it, is not.
// And after a hold-down move, which the generator counts as a move of the head and the
// controller does not, the next contour still starts where the source puts it: the generator
// moves there, so no cut is displaced.
TEST(ComboGenLaser, FsShapesAreCutAsTheirSourceAsks) {
    const char* const fs = "unit METR\nmachine_unit METR\nthickness 2\nblank 2500 1250\n"
                           "material SPCC\nmachine_name FS3015\nmodel FS3015\n"
                           "controller FS16\nmacro_memory 8000\ntool 1 A RO 10\n";
    const char* const tables = "tb2 0.5 3 0 1 0 120\ntl1 SPCC 2 MILD STEEL\n"
                               "tl3 SPCC 2 0 300 2\ntl3 SPCC 2 2 300 3\ntl3 SPCC 2 4 300 4\n"
                               "tl3 SPCC 2 5 300 4\n";
    struct Case {
        const char* what;
        const char* line;       // between the laser head's selection and the program end
        const char* statement;  // the statement the generator writes for it
        const char* asPartRule; // that statement without the word, or empty
    };
    const Case cases[] = {
        {"a rectangle with chamfered corners and a micro-joint",
         "pattern=303: 307=200000 308=200000 309=30000 310=12000 313=-1500 314=500",
         "G111X200.Y200.I30.J12.C1.5H.5", "G111X200.Y200.I30.J12.C1.5"},
        {"an arc slot turned by a negative angle",
         "pattern=307: 307=700000 308=200000 309=90000 310=5000 315=20000 311=-45000",
         "G115X700.Y200.I90.J5.K-45.R20.", "G115X700.Y200.I90.J5.R20."},
        {"a contour after a hold-down move",
         "pattern=301: 307=100000 308=100000 328=160000 329=100000\n"
         "pattern=312: 307=160000 308=100000 322=50000\n"
         "pattern=302: 307=160000 308=100000 328=200000 329=140000 330=160000 331=140000 "
         "332=1",
         "G25X50.\r\nG03X200.Y140.R40.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        const std::string source = std::string("pattern=27: 1=2500000 2=1250000\n"
                                               "pattern=48: 62=1\n") +
                                   c.line + "\npattern=28:\n";
        const Result r = genjob::runPrepared(job, "ComboGen", source, fs, tables, "/nest %JOB% 1");
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        ASSERT_EQ(r.run.exitCode, 1) << r.run.err;
        const std::size_t at = r.gcd.find(c.statement);
        ASSERT_NE(at, std::string::npos) << r.gcd;
        const testsupport::RunResult cut = cutsAgainstSource(job, r.gcd);
        EXPECT_EQ(cut.exitCode, 0) << cut.out << cut.err;
        if (*c.asPartRule == 0)
            continue;
        std::string without = r.gcd;
        without.replace(at, std::strlen(c.statement), c.asPartRule);
        const testsupport::RunResult other = cutsAgainstSource(job, without);
        EXPECT_EQ(other.exitCode, 1) << other.out << other.err;
        EXPECT_NE(other.out.find("1 program, 1 fault"), std::string::npos) << other.out;
    }
}

} // namespace
