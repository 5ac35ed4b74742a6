// The program ZonePost as FnFinish starts it: the command line and its options, bad input, the
// exit codes, the hand-back to FnFinish, and a run resumed from its saved state.
#include "postpro/zonepost/tests/zpfixture.h"

#include "testsupport/processrunner.h"
#include "testsupport/recordingstub.h"

#include <filesystem>

using namespace zptest;
using namespace zonepost;

namespace {

class ZonePostRunTest : public ZonePostTest {
  protected:
    // Runs the program in the program folder of the installation.
    testsupport::RunResult run(const std::vector<std::string>& args,
                               std::map<std::string, std::string> env = {}) {
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst.environment();
        for (const auto& [name, value] : env)
            options.env[name] = value;
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(program(), options);
    }
    static std::string program() { return testsupport::builtProgram("ZonePost"); }

    // A job the program can run, with the path-order program in the program folder.
    void installJob(const Job& job = Job()) {
        writeJob(inst, job);
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
    }

    std::string output() const { return inst.folder("FMS_OUT") + "\\NCTDAT01.SRC"; }

    static const std::vector<std::string> kFullRun;
};

const std::vector<std::string> ZonePostRunTest::kFullRun = {"2500", "1250", "1", "NCTDAT01", "1"};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const char kUsage[] = "Usage: ZONEPOST x_material y_material pat_no pattern_name seq_no [/P3]\n"
                      "   or  ZONEPOST Process_sw\n";

} // namespace

TEST_F(ZonePostRunTest, VersionBannerAndUsage) {
    for (const char* ver : {"/VER", "/ver", "/Version"}) {
        const testsupport::RunResult r = run({ver});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3) << ver;
        EXPECT_TRUE(contains(r.out, program() + " Version 1.77")) << r.out;
        EXPECT_TRUE(contains(r.out, kUsage)) << r.out;
    }
}

TEST_F(ZonePostRunTest, HelpShowsTheUsage) {
    const testsupport::RunResult r = run({"--help"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kUsage);
}

TEST_F(ZonePostRunTest, WrongArgumentCountsShowTheUsage) {
    installJob();
    const struct {
        std::vector<std::string> args;
        std::string dump;
    } cases[] = {
        {{"a", "b"}, "argc=3\n argv[1]=a argv[2]=b\n"},
        // "/X" is not one of the options, so six arguments remain.
        {{"2500", "1250", "1", "NCTDAT01", "1", "/X"}, "argc=7\n"},
        {{}, "argc=1\n"},
    };
    for (const auto& c : cases) {
        const testsupport::RunResult r = run(c.args);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(contains(r.out, std::string(kUsage) + "argv[0]=" + program() + " " + c.dump))
            << r.out;
    }
}

// Options stand anywhere, in any case, and do not count as arguments: a full run ends with 1 and
// writes the pattern's sorted source, the part's hit divided into it.
TEST_F(ZonePostRunTest, OptionsAnywhere) {
    installJob();
    const testsupport::RunResult r = run({"2500", "/p1", "1250", "1", "/Combi2x", "NCTDAT01", "1"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    // /COMBI2 reads the second machine named in NST.PR: none here.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const testsupport::RunResult plain = run({"2500", "/p1", "1250", "1", "NCTDAT01", "1"});
    EXPECT_EQ(plain.exitCode, 1) << plain.err;
    EXPECT_TRUE(contains(plain.out, "argc=6\n argv[1]=2500 argv[2]=1250 argv[3]=1 "
                                    "argv[4]=NCTDAT01 argv[5]=1\n"))
        << plain.out;
    EXPECT_TRUE(contains(plain.err, "zonepost - nest_type=2 machine_type=0 data_type=0"))
        << plain.err;
    // The default nest's one hit, moved to the part's place (10, 10).
    EXPECT_EQ(fileLines(inst, output()),
              (std::vector<std::string>{"pattern=27 len=16 res=0: 1=3000000 2=1500000",
                                        "pattern=2 len=22 res=0: 1=60000 2=35000 37=107",
                                        "pattern=28 len=4 res=0:"}));
}

TEST_F(ZonePostRunTest, BadInputEndsWith3) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* missing; // a file of FMS_DATA removed
        const char* message; // in the messages, or the usage on standard output when null
    };
    const std::vector<Case> cases = {
        {"no NST.PR", kFullRun, "NST.PR", "Data library error 9302"},
        {"no FNCONF.DAT", kFullRun, "FNCONF.DAT", "FNCONF.DAT: No such file or directory"},
        {"no NSTTMP.DAT", kFullRun, "NSTTMP.DAT", "NSTTMP.DAT"},
        {"sheet size not a number",
         {"25x0", "1250", "1", "NCTDAT01", "1"},
         nullptr,
         "The sheet size must be a positive number: 25x0 1250"},
        {"sheet size not positive",
         {"2500", "-1250", "1", "NCTDAT01", "1"},
         nullptr,
         "The sheet size must be a positive number: 2500 -1250"},
        {"pattern name with a folder",
         {"2500", "1250", "1", "..\\..\\BIN\\X", "1"},
         nullptr,
         nullptr},
        {"pattern name with a drive", {"2500", "1250", "1", "D:X", "1"}, nullptr, nullptr},
        {"pattern name with a slash", {"2500", "1250", "1", "A/B", "1"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installJob();
        if (c.missing)
            std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + c.missing));
        const testsupport::RunResult r = run(c.args);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        if (c.message)
            EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        else
            EXPECT_TRUE(contains(r.out, kUsage)) << r.out;
        EXPECT_FALSE(inst.fileExists(output()));
    }
    // A pattern tool file that ends inside its tool records.
    installJob();
    fixtures::MachineDesc desc = m1Desc();
    const NsGmtHead head = fixtures::gmtHead(desc);
    const std::string gmt = fixtures::gmtBytes(head, desc);
    inst.writeFile(inst.folder("FMS_OUT") + "\\NCTDAT01.GMT", gmt.substr(0, gmt.size() - 10));
    const testsupport::RunResult r = run(kFullRun);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "NCTDAT01.GMT: No data available")) << r.err;
}

// With /FNFINISH the program replaces itself with fnfinish of the program folder, passing its
// exit code as "/ARMAIN=n"; a program of that name elsewhere is never started.
TEST_F(ZonePostRunTest, HandBackToFnFinish) {
    installJob();
    testsupport::linkStub(inst, "fnfinish", {testsupport::StubAnswer(1)});
    testsupport::RunResult r = run({"2500", "1250", "1", "NCTDAT01", "1", "/fnfinish"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1); // the stub's own exit code
    EXPECT_EQ(testsupport::stubLines(inst), std::vector<std::string>{"fnfinish /ARMAIN=1"});

    // A clamp outside the sheet, refused: 9.
    inst.answer("There is a clamp located outside blank sheet.\nLocation: 1400.000, Blank sheet "
                "X size: 1000.000\n\nDo you want to ignore this clamp and continue to generate "
                "NC data?",
                "No");
    r = run({"/FNFINISH", "1000", "1250", "1", "NCTDAT01", "1"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"fnfinish /ARMAIN=1", "fnfinish /ARMAIN=9"}));

    // Only on the search path or in another folder: the system error text, exit 3.
    std::filesystem::remove(inst.host(inst.folder("FMS_BIN") + "fnfinish"));
    testsupport::linkStub(inst, "fnfinish", {testsupport::StubAnswer(1)}, inst.folder("FMS_DATA"));
    r = run({"2500", "1250", "1", "NCTDAT01", "1", "/FNFINISH"},
            {{"PATH", inst.host(inst.folder("FMS_DATA")) + ":/usr/bin:/bin"}});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "fnfinish: No such file or directory")) << r.err;
    EXPECT_EQ(testsupport::stubLines(inst).size(), 2u);
}

// Without /FNFINISH a refused clamp ends the program with 9; in a batch run the clamp is
// recorded and dropped instead.
TEST_F(ZonePostRunTest, RefusedClampEndsWith9) {
    installJob();
    inst.answer("There is a clamp located outside blank sheet.\nLocation: 1400.000, Blank sheet "
                "X size: 1000.000\n\nDo you want to ignore this clamp and continue to generate "
                "NC data?",
                "No");
    testsupport::RunResult r = run({"1000", "1250", "1", "NCTDAT01", "1"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_FALSE(inst.fileExists(output()));
}

namespace {

// The division of the resume test: lines in the steps that the path sort takes (1, 6, 9), a
// block in step 2 and a trap line, one zone, closed as the division closes it.
int testDivision() {
    zp.zones.numZones = 1;
    zp.zones.currentZone = 1;
    fnResetStepState();
    const struct {
        int step;
        const char* line;
    } lines[] = {
        {SOURCE_BREAK_STEP, "pattern=18: 1=200000 2=10000 3=600000 4=10000 16=5 37=107"},
        {SOURCE_BREAK_STEP, "pattern=2: 1=1000000 2=600000 37=110"},
        {DIV_BLOCK_STEP, "pattern=2: 1=1100000 2=600000 37=110 104=1001"},
        {TRAP_BREAK_STEP, "pattern=2: 1=1200000 2=600000 37=201 101=16777216"},
        {REAR_BREAK_STEP, "pattern=2: 1=1300000 2=20000 37=206"},
        {DIV_TAP_SNG_STEP, "pattern=2: 1=1400000 2=600000 37=301"},
    };
    for (const auto& l : lines) {
        const std::string bytes = lineBytes(l.line);
        unsigned char line[kNsSourceLineMax] = {};
        std::memcpy(line, bytes.data(), bytes.size());
        zp.steps.currentStep = static_cast<std::int16_t>(l.step);
        zp.steps.currentWindow = 0;
        zp.steps.currentLevel = 0;
        sDivideSourceCode(line);
        if (sBreakPattern(line) != 0)
            return 0;
    }
    for (int step : {1, 2, 3, 4, 6, 9})
        for (int window : {0, 1})
            if (fnCloseWfile(1, window, step) != 0)
                return 0;
    return 1;
}

} // namespace

// The sorted source of a run resumed at the path sort of step 1 (switch 20) from the state saved
// before it equals that of the run that went through.
TEST_F(ZonePostRunTest, ResumedRunGivesTheSameSortedSource) {
    start();
    SetZoneDivision(testDivision);
    ASSERT_EQ(FnAutoRepoGen(0), 0);
    const std::string whole = inst.readFile(zp.run.outputSource);
    const std::vector<std::string> lines = fileLines(inst, zp.run.outputSource);
    ASSERT_GE(lines.size(), 8u) << fixtures::sourceText(whole);
    EXPECT_FALSE(inst.fileExists(zp.run.stateFile));
    std::filesystem::remove(inst.host(zp.run.outputSource));

    start();
    fnResetRepoState();
    ASSERT_EQ(testDivision(), 1);
    ASSERT_EQ(sSaveGlobal(), 0);
    ResetZonePostState();
    const testsupport::RunResult r = run({"20"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(fixtures::sourceText(inst.readFile(output())), fixtures::sourceText(whole));
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_TEMP") + "TSSRGBL."));
}

TEST_F(ZonePostRunTest, ProcessSwitches) {
    start();
    ASSERT_EQ(sSaveGlobal(), 0);
    const std::string state = inst.readFile(inst.folder("FMS_TEMP") + "TSSRGBL.");
    testsupport::RunResult r = run({"5"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "FnAutoRepoGen- Fatal error ProcessSw 5")) << r.err;

    // A short or missing state file.
    inst.writeFile(inst.folder("FMS_TEMP") + "TSSRGBL.", state.substr(0, state.size() - 1));
    r = run({"20"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "sRecoverGlobal : read error: No data available")) << r.err;
    std::filesystem::remove(inst.host(inst.folder("FMS_TEMP") + "TSSRGBL."));
    r = run({"23"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "sRecoverGlobal : open error")) << r.err;
    // Switch 0 is the full run's own: it is not taken from the command line.
    r = run({"0"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(contains(r.err, "FnAutoRepoGen- Fatal error ProcessSw 0")) << r.err;
}
