// The names of a placement's programs (hit lists by rotation code, sources, common-line blocks,
// the second head, .MIT, .QVT), the common-line helpers and the common-line step of a pattern
// around NSTSRLST.DAT with the common-line library not installed.
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/recordingstub.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace zptest;
using namespace zonepost;

namespace {

std::string code(char letter, std::int32_t rotation) {
    std::string out;
    sMake3CharCode(out, letter, rotation);
    return out;
}

std::string temp(const std::string& name, const std::string& extension) {
    std::string out;
    NsMakeTempPathExt(name, extension.c_str(), out);
    return out;
}

} // namespace

// Every program name of a placement, compared with the names the data library's helpers build.
TEST_F(DivisionTest, ProgramNamesOfAPlacement) {
    Job job;
    fixtures::FnPartDesc turned = fixtures::rectanglePart("C:~SYS\\~N001", 100, 50, 1, true);
    turned.shapes[1].value3 = 15708;
    fixtures::FnPartDesc half = fixtures::rectanglePart("C:~SYS\\~N002", 100, 50, 1, true);
    half.number = 2;
    half.shapes[1].value3 = 31416;
    job.nest.parts = {turned, half};
    start(job);
    dv.parts.assign(kNsMaxFnParts, cPart{});
    ASSERT_EQ(NsLoad_FNPARTS(dv.partCount, dv.parts.data(), 0), 1);

    struct Case {
        const char* what;
        int dataType;
        int machineType;
        cPloc record;
        int kind;
        std::string expected;
    };
    auto rec = [](int part, int shape) {
        cPloc r{};
        r.part = static_cast<std::int16_t>(part);
        r.shape = static_cast<std::int16_t>(shape);
        return r;
    };
    cPloc array = rec(1, 0);
    array.arrayFlags = 91;
    cPloc offset = rec(1, 1);
    offset.offsetFlag = 1;
    offset.rotation = 7854;
    cPloc block = rec(10001, 0);
    cPloc zcs = rec(1, 0);
    zcs.clId = 3;
    zcs.clCountX = 2;
    zcs.clCountY = 1;
    std::string rsr, osr, mit;
    NsMakeTempOsrRsrPath(rsr, "~N001", 1);
    NsMakeTempOsrRsrPath(osr, "~N001", 0);
    NsSetExtension(mit, temp("~N001", code('L', 15708)), ".MIT");
    std::string qvt90 = temp("~N001", "QVT");
    NsAddNameSuffix(qvt90, "90");
    std::string qvt180 = temp("~N002", "QVT");
    NsAddNameSuffix(qvt180, "180");
    const Case cases[] = {
        {"a single part not turned", 0, 0, rec(1, 0), 0, temp("~N001", code('P', 0))},
        {"a turned shape", 0, 0, rec(1, 1), 0, temp("~N001", code('P', 15708))},
        {"an array element with flags", 0, 0, array, 0, temp("~N001", code('C', 0))},
        {"a shape offset: the placement's own rotation", 0, 0, offset, 0,
         temp("~N001", code('P', 7854))},
        {"a common-line block", 0, 0, block, 0, "C:\\KTV9R\\FMS\\TEMP\\~N001.1"},
        {"source of shape 0", 1, 0, rec(1, 0), 0, rsr},
        {"source of a turned shape", 1, 0, rec(1, 1), 0, osr},
        {"a common-line group's source", 1, 0, zcs, 0,
         "C:\\KTV9R\\FMS\\TEMP\\~N001-C03-002X001.ZCS"},
        {"second head of machine type 3", 0, 3, rec(1, 1), 1, temp("~N001", code('T', 15708))},
        {"second head of machine type 1", 0, 1, rec(1, 1), 1, temp("~N001", code('L', 15708))},
        {"second head with a shape offset", 0, 3, offset, 1, temp("~N001", code('L', 7854))},
        {"the laser companion", 1, 1, rec(1, 1), 2, mit},
        {"unloader program, a quarter turn", 0, 0, rec(1, 1), 3, qvt90},
        {"unloader program, the half turn of a part of two shapes", 0, 0, rec(2, 1), 3, qvt180},
        {"unloader program, not turned", 0, 0, rec(1, 0), 3, temp("~N001", "QVT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zp.run.dataType = static_cast<std::uint8_t>(c.dataType);
        zp.run.machineType = static_cast<std::uint8_t>(c.machineType);
        std::string name;
        ASSERT_TRUE(fnPartProgramName(c.record, c.kind, name));
        EXPECT_EQ(name, c.expected);
    }
    EXPECT_EQ(temp("~N001", code('P', 15708)), "C:\\KTV9R\\FMS\\TEMP\\~N001.P4A");
    EXPECT_EQ(qvt180, "C:\\KTV9R\\FMS\\TEMP\\~N002180.QVT");
    EXPECT_TRUE(sink.records().empty());
}

// The rotated source name: 90 degrees gives P4A (4 x 20 + 10), 45 degrees P25; the laser letter
// L; -1 degree (a digit -1, '/') is refused with the part and the angle; other negative digits
// keep their characters.
TEST_F(DivisionTest, RotatedSourceNames) {
    start();
    struct Case {
        int punch;
        std::int32_t rotation;
        const char* name; // nullptr: refused
    };
    const Case cases[] = {
        {1, 15708, "C:\\KTV9R\\FMS\\TEMP\\PLATE.P4A"},
        {1, 7854, "C:\\KTV9R\\FMS\\TEMP\\PLATE.P25"},
        {0, 0, "C:\\KTV9R\\FMS\\TEMP\\PLATE.L00"},
        {1, -349, "C:\\KTV9R\\FMS\\TEMP\\PLATE.P0."},
        {1, -175, nullptr},
        {1, -3665, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        sink.clear();
        std::string out;
        EXPECT_EQ(fnMakeAngleSrcName(c.punch, out, "D:\\JOB\\PLATE", c.rotation),
                  c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(out, c.name);
        } else {
            ASSERT_EQ(sink.texts().size(), 1u);
            EXPECT_NE(sink.texts()[0].find("Part PLATE cannot be placed at " +
                                           std::to_string(sRadToDegRounded(c.rotation)) +
                                           " degrees"),
                      std::string::npos)
                << sink.texts()[0];
        }
    }
}

// The common-line helpers: the group's source name and the four counts of a request by kind.
TEST_F(DivisionTest, CommonLineSourceNamesAndCounts) {
    start();
    std::string name;
    MakeZcsName(name, "C:~SYS\\~N001", 2, 3, 12, 1);
    EXPECT_EQ(name, "C:\\KTV9R\\FMS\\TEMP\\~N001-C02-003X012.ZCS");
    MakeZcsName(name, "BRACKET", 14, 120, 1, 0);
    EXPECT_EQ(name, "C:\\KTV9R\\FMS\\TEMP\\BRACKET-C14-120X001");
    struct Case {
        int kind;
        std::int32_t counts[4];
    };
    const Case cases[] = {{1, {5, 1, 1, 7}}, {4, {5, 1, 1, 7}}, {2, {1, 7, 5, 1}},
                          {6, {1, 7, 5, 1}}, {3, {5, 7, 1, 1}}, {0, {5, 7, 1, 1}}};
    for (const Case& c : cases) {
        ZrnPatternRequest request{};
        SetCommonLineToolSize(c.kind, 5, 7, request);
        EXPECT_EQ(request.kind, c.kind);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(request.counts[k], c.counts[k]) << "kind " << c.kind << " count " << k;
    }
}

// A pattern without common-line groups leaves NSTSRLST.DAT as it was, byte for byte, and starts no
// punchsplit; its copy NSTSRLST_SAVE.DAT is the list as it was.
TEST_F(DivisionTest, PatternWithoutCommonLineGroups) {
    Job job;
    ASSERT_EQ(divide(job, 2500.0), 1);
    const std::string list = inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT");
    ASSERT_EQ(list.size(), sizeof(NsSrcListRecord));
    testsupport::linkStub(inst, "punchsplit", {testsupport::StubAnswer(1)});
    ResetZonePostState();
    ASSERT_EQ(divide(job, 2500.0), 1);
    EXPECT_EQ(inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT"), list);
    EXPECT_EQ(inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST_SAVE.DAT"), list);
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
}

// A common-line group needs the common-line library, which is not installed: without ZCP_BIN, or
// with it (the library is taken from there without changing the current folder), no source is
// made and the division fails; NSTSRLST.DAT is restored.
TEST_F(DivisionTest, CommonLineGroupWithoutTheLibrary) {
    Job job;
    job.nest.locations[0].clGroup = 2;
    job.nest.locations[0].clCount1 = 3;
    job.nest.locations[0].clCount2 = 1;
    for (bool zcpBin : {false, true}) {
        SCOPED_TRACE(zcpBin ? "ZCP_BIN set" : "no ZCP_BIN");
        if (zcpBin)
            inst.setMachine("File Path", "ZCP_BIN", "C:\\KTV9R\\ZCP\\BIN");
        EXPECT_EQ(divide(job, 2500.0), 0);
        const std::string cwd = std::filesystem::current_path().string();
        EXPECT_EQ(cwd, inst.host(inst.folder("FMS_BIN")).substr(0, cwd.size()));
        EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                    zcpBin ? "Fatal error:Fail to load CommonCutLib library"
                                           : "Fatal error:Fail to get ZCP_BIN from registry",
                                    "GenCommonLineSRC - fail to generate SRC file"}));
        EXPECT_EQ(inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT"),
                  inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST_SAVE.DAT"));
        EXPECT_EQ(zp.zones.numZones, 0);
        ResetZonePostState();
        sink.clear();
    }
}

namespace {

// The common-line library of the tests in the installation's ZCP_BIN folder; its calls are
// recorded in calls.log beside it.
class ZonePostCommonLine : public DivisionTest {
  protected:
    void installLibrary(bool withFunction = true) {
        const std::string folder = "C:\\KTV9R\\ZCP\\BIN";
        inst.setMachine("File Path", "ZCP_BIN", folder);
        inst.writeFile(folder + "\\README.TXT", "");
        const std::string host = inst.host(folder);
        // Any library without the function will do for the refusal: the loader's probe library.
        const std::string built = testsupport::builtProgram(
            withFunction ? "commoncutlib/CommonCutLib.dll" : "libnst_dynlib_probe.so");
        std::filesystem::remove(host + "/CommonCutLib.dll");
        std::filesystem::create_symlink(built, host + "/CommonCutLib.dll");
        calls = host + "/calls.log";
    }
    std::vector<std::string> recordedCalls() {
        std::vector<std::string> lines;
        std::ifstream in(calls);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void SetUp() override {
        DivisionTest::SetUp();
        fnFreeCommonCutLib();
    }
    void TearDown() override {
        fnFreeCommonCutLib();
        DivisionTest::TearDown();
    }
    std::string calls;
};

// Two placements of one group (kind 2, 3 x 1 parts, pitches 20 and 0): one call of the library, in
// the program folder; the source's tool renumbered from its reassignment list; the group's lines
// in the step file, moved by each location; the library released at the run's end.
TEST_F(ZonePostCommonLine, AGroupIsMadeOnceByTheLibrary) {
    Job job;
    job.head.blank_nesting = 1; // data type 1: the group's source is its program
    NsFnLocRecord group = job.nest.locations[0];
    group.clGroup = 2;
    group.clCount1 = 3;
    group.clCount2 = 1;
    group.clValue[0] = 20000;
    group.clValue[1] = 0;
    NsFnLocRecord second = group;
    second.locX += 500000;
    job.nest.locations = {group, second};
    prepare(job, 2500.0);
    installLibrary();
    std::string source;
    MakeZcsName(source, "~N001", 2, 3, 1, 1);
    // The part's tool assignment: the library's tool 1 becomes 107.
    inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.ZCP", "1\r\n1 107\r\n");
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(fndivprt(), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(std::filesystem::current_path().string(), here);
    const std::vector<std::string> made = recordedCalls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], "cwd=" + here +
                           " zcp=C:\\KTV9R\\INP\\~SYS\\~N001.ZCP kind=2 values=20000,0 " +
                           "counts=1,1,3,1 out=" + source);
    EXPECT_EQ(
        keptLines(SOURCE_BREAK_STEP),
        withLengths({"pattern=2: 1=10000 2=10000 37=107", "pattern=2: 1=30000 2=10000 37=107",
                     "pattern=2: 1=50000 2=10000 37=107", "pattern=2: 1=510000 2=10000 37=107",
                     "pattern=2: 1=530000 2=10000 37=107", "pattern=2: 1=550000 2=10000 37=107"}));
    fnFreeCommonCutLib();
}

TEST_F(ZonePostCommonLine, ALibraryWithoutTheFunctionIsRefused) {
    Job job;
    job.nest.locations[0].clGroup = 2;
    job.nest.locations[0].clCount1 = 3;
    job.nest.locations[0].clCount2 = 1;
    prepare(job, 2500.0);
    installLibrary(false);
    EXPECT_EQ(fndivprt(), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Fatal error:Fail to load CommonCutLib function address",
                                        "GenCommonLineSRC - fail to generate SRC file"}));
}

} // namespace

namespace {

// The list NSTSRLST.DAT as PunchSplit found it: the stub copies it aside at its start.
void captureListAtPunchSplit(const testsupport::Installation& inst, const std::string& capture) {
    testsupport::setStubFiles(inst, "punchsplit", {{capture, ""}});
    const std::filesystem::path source =
        std::filesystem::path(inst.root()) / "stubs" / "punchsplit.0";
    std::filesystem::remove(source);
    std::filesystem::create_symlink(inst.host(inst.folder("FMS_TEMP") + "NSTSRLST.DAT"), source);
}

// A group of 3 parts, 3200 mm long with its margins: longer than the X travel of 3000 mm.
Job longGroup() {
    Job job;
    job.head.blank_nesting = 1;
    NsFnLocRecord& group = job.nest.locations[0];
    group.clGroup = 2;
    group.clCount1 = 3;
    group.clCount2 = 1;
    group.clValue[0] = 1000000;
    group.clValue[1] = 0;
    group.extentX = 3200000;
    group.extentY = 50000;
    return job;
}

} // namespace

// A group longer than the X travel is listed for PunchSplit alone (one 'B' record: the source,
// its extents, nothing else), PunchSplit is started from the program folder, and the list is
// back as it was afterwards.
TEST_F(ZonePostCommonLine, AGroupLongerThanTheTravelGoesToPunchSplit) {
    prepare(longGroup(), 4000.0);
    installLibrary();
    inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.ZCP", "1\r\n1 107\r\n");
    testsupport::linkStub(inst, "punchsplit", {testsupport::StubAnswer(1)});
    const std::string capture = inst.folder("FMS_TEMP") + "LIST_AT_SPLIT.DAT";
    captureListAtPunchSplit(inst, capture);
    const std::string before = inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT");
    const std::string here = std::filesystem::current_path().string();
    fndivprt();
    std::string source;
    MakeZcsName(source, "~N001", 2, 3, 1, 1);
    const std::string listed = inst.readFile(capture);
    ASSERT_EQ(listed.size(), sizeof(NsSrcListRecord));
    std::string expected(sizeof(NsSrcListRecord), '\0');
    std::memcpy(expected.data(), source.data(), source.size());
    expected[311] = 'B';
    const std::int32_t extents[2] = {3200000, 50000};
    std::memcpy(expected.data() + 348, extents, sizeof extents);
    EXPECT_EQ(listed, expected);
    const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(inst);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line(), "punchsplit");
    EXPECT_EQ(inst.host(calls[0].cwd), here);
    EXPECT_EQ(inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT"), before);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(),
                        "GenCommonLineSRC - error return from punchsplit.exe"),
              texts.end());
}

// The program with PunchSplit answering 3 (as the stand-in does): the message and exit 3.
TEST_F(ZonePostCommonLine, PunchSplitsRefusalEndsTheRunWith3) {
    Job job = longGroup();
    writeJob(inst, job);
    installLibrary();
    inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.ZCP", "1\r\n1 107\r\n");
    testsupport::linkStub(inst, "punchsplit", {testsupport::StubAnswer(3)});
    inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
    testsupport::RunOptions options;
    options.args = {"4000", "1250", "1", "NCTDAT01", "1"};
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("ZonePost"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("GenCommonLineSRC - error return from punchsplit.exe"), std::string::npos)
        << r.err;
    EXPECT_EQ(testsupport::stubLines(inst), (std::vector<std::string>{"punchsplit"}));
}

// A ZRN pattern (nest type 1) through the program: the group's source made by the library, its
// hits in the sorted source moved by the location, exit 1.
TEST_F(ZonePostCommonLine, AZrnPatternThroughTheProgram) {
    Job job;
    job.head.blank_nesting = 1;
    job.setup.nest_type = 1;
    NsFnLocRecord& group = job.nest.locations[0];
    group.clGroup = 2;
    group.clCount1 = 2;
    group.clCount2 = 1;
    group.clValue[0] = 30000;
    group.clValue[1] = 0;
    writeJob(inst, job);
    installLibrary();
    inst.writeFile(inst.folder("FMS_INP") + "\\~SYS\\~N001.ZCP", "1\r\n1 107\r\n");
    inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
    testsupport::RunOptions options;
    options.args = {"2500", "1250", "1", "NCTDAT01", "1"};
    options.env = inst.environment();
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("ZonePost"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(recordedCalls().size(), 1u);
    const std::string sorted =
        fixtures::sourceText(inst.readFile(inst.folder("FMS_OUT") + "\\NCTDAT01.SRC"));
    EXPECT_NE(sorted.find("pattern=2 len=22 res=0: 1=10000 2=10000 37=107"), std::string::npos)
        << sorted;
    EXPECT_NE(sorted.find("pattern=2 len=22 res=0: 1=40000 2=10000 37=107"), std::string::npos)
        << sorted;
}
