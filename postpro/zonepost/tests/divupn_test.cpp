// The unloader punch division of machine type 5: the extents of the unloader programs' lines,
// the mark of the unloader's lines, the order in which a zone's parts are divided into step 7,
// the unloader zones of a pattern read against a golden file, and its failures.
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/golden.h"

#include <cstring>
#include <functional>

using namespace zptest;
using namespace zonepost;
namespace golden = testsupport::golden;

namespace {

// A turret of M1's tools and a rectangle 10 x 6.
fixtures::MachineDesc upnDesc() {
    fixtures::MachineDesc desc = m1Desc();
    desc.tools.push_back(fixtures::tool(116, 'A', "RE", 10.0, 6.0));
    return desc;
}

// A CRVXJ combination machine with M1's travel (0 to 3000 mm) and its unloader punch `a` mm to
// the right of the punch head.
Job upnJob(double a) {
    Job job;
    job.desc = upnDesc();
    job.machine = m1Record(job.desc);
    nsfield::setText(job.machine.model, "CRVXJ30", nsfield::Terminator::Optional);
    const std::int32_t offset = static_cast<std::int32_t>(a * 1000); // record +384
    std::memcpy(job.machine.reserved_384, &offset, sizeof offset);
    return job;
}

// A part's three programs: the punch's hit list, the laser's (empty) and the unloader's.
void addPrograms(Job& job, int number, const std::string& punch, const std::string& unloader) {
    job.nest.programs.push_back({hitList(number), punch});
    job.nest.programs.push_back({hitList(number, "L00"), "pattern=28:"});
    job.nest.programs.push_back({hitList(number, "U00"), unloader});
}

const char kOneHit[] = "pattern=2: 1=10000 2=10000 37=107\npattern=28:";

class ZonePostUnloaderPunch : public DivisionTest {
  protected:
    // The extent of a line (readable form), or false.
    bool extent(const std::string& text, UnloaderBox& box) {
        const std::string bytes = lineBytes(text);
        return fndivulo_extent(box, reinterpret_cast<const unsigned char*>(bytes.data())) == 1;
    }
    testsupport::RunResult run(const Job& job, const std::vector<std::string>& args) {
        writeJob(inst, job);
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst.environment();
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram("ZonePost"), options);
    }
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
};

} // namespace

// The box of each pattern with an extent, and none for the others; the tool comes by its number,
// else by its position (number mod 100); a multiple of 100 that is no tool has no size.
TEST_F(ZonePostUnloaderPunch, ExtentsOfTheLines) {
    Job job;
    job.desc = upnDesc();
    job.machine = m1Record(job.desc);
    start(job);
    const int re = sFindToolByNo(116, zp.mach.toolTable, kNsToolTableSize);
    ASSERT_GE(re, 0);
    const std::string byPosition = std::to_string(1000 + re + 1);
    struct Case {
        std::string line;
        bool has;
        UnloaderBox box;
    };
    const std::string slot = "pattern=3: 1=0 2=0 3=20000 4=0 15=0 ";
    const Case cases[] = {
        {slot + "36=82 37=116", true, {0, -3, 20, -3}},
        {slot + "36=67 37=116", true, {0, 0, 20, 0}},
        {slot + "36=76 37=116", true, {0, 3, 20, 3}},
        {slot + "36=82 37=" + byPosition, true, {0, -3, 20, -3}},
        {slot + "36=82 37=600", true, {0, 0, 20, 0}},
        {"pattern=3: 1=0 2=0 3=0 4=20000 15=0 36=82 37=116", true, {5, 0, 5, 20}},
        {"pattern=6: 1=10000 2=10000 9=5000 12=90000 16=6 37=107", true, {5.670, 5, 14.330, 15}},
        {"pattern=6: 1=10000 2=10000 9=5000 12=90000 16=-6 37=107", true, {5.670, 5, 14.330, 15}},
        {"pattern=6: 1=0 2=0 9=10000 12=0 16=4 37=107", true, {-10, -10, 10, 10}},
        {"pattern=6: 1=10000 2=10000 9=5000 12=90000 16=0 37=107", false, {}},
        {"pattern=31: 1=0 2=0 11=0 17=3 18=2 21=10000 22=8000 37=107", true, {0, 0, 20, 8}},
        {"pattern=2: 1=7000 2=9000 37=107", true, {7, 9, 7, 9}},
        {"pattern=18: 1=0 2=0 3=30000 4=0 16=3 30=78 37=107", true, {10, 0, 30, 0}},
        {"pattern=30: 1=10000 2=10000 8=67 10=4000 15=0 37=107", true, {8, 8, 12, 12}},
        {"pattern=30: 1=10000 2=10000 8=79 10=4000 15=0 37=116", true, {3, 3, 17, 17}},
        {"pattern=13: 1=0 2=0 8=73 9=20000 12=0 14=90000 15=90000 37=116", true, {0, 0, 17, 17}},
        {"pattern=13: 1=0 2=0 8=73 9=20000 12=0 14=90000 15=0 37=116", true, {0, 0, 15, 15}},
        {"pattern=19: 1=0 2=0 9=10000 12=0 14=45000 16=3 37=107", true, {0, 0, 10, 10}},
        {"pattern=81: 1=0 2=0 5=-20000 11=0 84=4000 37=107", true, {-20, -2, 0, -2}},
        {"pattern=28:", false, {}},
        {"pattern=5: 1=1000 2=1000", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UnloaderBox box;
        ASSERT_EQ(extent(c.line, box), c.has);
        if (!c.has)
            continue;
        EXPECT_NEAR(box.minX, c.box.minX, 0.001);
        EXPECT_NEAR(box.minY, c.box.minY, 0.001);
        EXPECT_NEAR(box.maxX, c.box.maxX, 0.001);
        EXPECT_NEAR(box.maxY, c.box.maxY, 0.001);
    }
}

// Item 103 of an unloader line keeps its low 16 bits and gets 0x40000; a line without it gets it.
TEST_F(ZonePostUnloaderPunch, TheUnloadersMark) {
    struct Case {
        const char* line;
        const char* marked;
    };
    const Case cases[] = {
        {"pattern=2: 1=100 2=200 103=74565", "pattern=2: 1=100 2=200 103=271173"},
        {"pattern=2: 1=100 2=200 103=-1", "pattern=2: 1=100 2=200 103=327679"},
        {"pattern=5: 1=100 2=200", "pattern=5: 1=100 2=200 103=262144"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string bytes = lineBytes(c.line);
        bytes.resize(kNsSourceLineMax);
        ASSERT_TRUE(fnMarkUpnItem(reinterpret_cast<unsigned char*>(bytes.data())));
        bytes.resize(static_cast<unsigned char>(bytes[0]));
        EXPECT_EQ(bytes, lineBytes(c.marked));
    }
}

// A zone's records go into step 7 by pickup X, then Y, descending; the records of later sections
// of a wide part after every first section. A part's last pick becomes its pickup line; a held
// pick keeps only X and Y; a part whose program ends without a pick is written as it is.
TEST_F(ZonePostUnloaderPunch, OrderOfAZone) {
    Job job = upnJob(10.0);
    job.nest.parts = {part(1, 100, 50), part(2, 3200, 50), part(3, 100, 50)};
    job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "A"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N002", "WIDE"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N003", "B"}};
    job.parts[0].unloader = 99;
    job.nest.programs = {
        {hitList(1, "U00"), "pattern=5: 1=0 2=0\npattern=28:"},
        {hitList(2, "U00"), "pattern=5: 1=100000 2=0\npattern=8: 26=1600000\n"
                            "pattern=5: 1=1700000 2=3000\npattern=5: 1=1750000 2=4000\n"
                            "pattern=8: 26=1600000\npattern=5: 1=3100000 2=0\npattern=28:"},
        {hitList(3, "U00"), "pattern=5: 1=0 2=0\npattern=2: 1=5000 2=5000 37=107\npattern=28:"},
    };
    prepare(job);
    ASSERT_FALSE(HasFatalFailure());
    dv.parts.assign(kNsMaxFnParts, cPart{});
    ASSERT_EQ(NsLoad_FNPARTS(dv.partCount, dv.parts.data(), 0), 1);
    dv.upperLimit = zp.mach.machine.x_high[0];
    zp.steps.unloaderPunchDivision = 1;
    zp.zones.currentZone = 1;
    auto placed = [](int part, std::int32_t x, std::int32_t y, std::int32_t section) {
        cPloc r{};
        r.part = static_cast<std::int16_t>(part);
        r.x = x;
        r.y = y;
        r.sizeX = part == 2 ? 3200000 : 100000;
        r.sizeY = 50000;
        r.zone = 1;
        r.section = section;
        r.pickupX = x;
        r.pickupY = y;
        return r;
    };
    // The wide part's second section has the largest pickup X, yet comes last.
    cPloc wide = placed(2, 0, 100000, 1600000);
    wide.pickupX = 1700000;
    for (const cPloc& r :
         {placed(1, 50000, 10000, 0), wide, placed(1, 80000, 5000, 0), placed(3, 50000, 30000, 0)})
        ASSERT_EQ(fnStoreLocZone(r, 1), 1);
    ASSERT_EQ(fnCloseLocZones(), 1);
    ASSERT_EQ(fndivupn_zone(), 1);
    ASSERT_EQ(fnCloseWfile(1, 0, UPN_BREAK_STEP), 0);
    zp.steps.unloaderPunchDivision = 0;
    EXPECT_EQ(keptLines(UPN_BREAK_STEP),
              withLengths({
                  "pattern=5: 1=80000 2=5000 3=180000 4=5000 21=100000 31=382 88=4 103=262144",
                  "pattern=5: 1=50000 2=30000 103=262144",
                  "pattern=2: 1=55000 2=35000 37=107 103=262144",
                  "pattern=5: 1=50000 2=10000 3=150000 4=10000 21=100000 31=382 88=4 "
                  "103=262144",
                  "pattern=5: 1=1700000 2=103000 103=262144",
                  "pattern=5: 1=1750000 2=104000 103=262144",
              }));
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"last pattern should be subpunch."}));
}

namespace {

// The unloader zones of a pattern: part 1 at the sheet's left end, part 2 (NSTTMP.DAT +74 = 99)
// at its right end, each with a hit, a held pick, a hit and a last pick in its unloader program.
Job twoEnds() {
    Job job = upnJob(100.0);
    job.nest.parts = {part(1, 100, 50), part(2, 100, 50)};
    job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "LEFT"}, {"C:\\KTV9R\\INP\\~SYS\\~N002", "RIGHT"}};
    job.parts[1].unloader = 99;
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 100, 100, 100, 50),
                          fixtures::fnLocRecord(1, 2, 0, 5800, 100, 100, 50)};
    const std::string unloader = "pattern=2: 1=10000 2=10000 37=107 103=5\n"
                                 "pattern=5: 1=20000 2=25000 37=901\n"
                                 "pattern=2: 1=90000 2=40000 37=107\n"
                                 "pattern=5: 1=50000 2=25000\n"
                                 "pattern=28:";
    addPrograms(job, 1, kOneHit, unloader);
    addPrograms(job, 2, kOneHit, unloader);
    return job;
}

// The readable form of a cPloc file.
std::string upnLocationText(const std::string& bytes) {
    std::int32_t count = 0;
    if (bytes.size() < sizeof count)
        return "missing\n";
    std::memcpy(&count, bytes.data(), sizeof count);
    std::string out = "count " + std::to_string(count) + "\n";
    for (std::int32_t i = 0; i < count; ++i) {
        cPloc r;
        const std::size_t at = sizeof count + sizeof(cPloc) * static_cast<std::size_t>(i);
        if (bytes.size() < at + sizeof r)
            return out + "broken\n";
        std::memcpy(&r, bytes.data() + at, sizeof r);
        out += describe(r) + "\n";
    }
    return out;
}

class UnloaderPunchGolden : public ZonePostUnloaderPunch,
                            public ::testing::WithParamInterface<golden::Case> {};

} // namespace

// A sheet of two strokes with a part at each end: two unloader zones, the first at the last punch
// zone's offset, the second by the waiting part; /P3 keeps the files.
TEST_P(UnloaderPunchGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    const testsupport::RunResult r = run(twoEnds(), {"6000", "1250", "1", "NCTDAT01", "1", "/P3"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 1) << r.err;
    std::string produced;
    for (const char* name : {"ULOZN011.DAT", "ULOZN021.DAT"})
        produced += std::string("# ") + name + "\n" + upnLocationText(inst.readFile(temp(name)));
    for (const char* name : {"FUP01000.SRC", "FUP02000.SRC"})
        produced +=
            std::string("# ") + name + "\n" + fixtures::sourceText(inst.readFile(temp(name)));
    produced += "# NCTDAT01.SRC\n" +
                fixtures::sourceText(inst.readFile(inst.folder("FMS_OUT") + "\\NCTDAT01.SRC"));
    EXPECT_FALSE(inst.fileExists(temp("ULOZN031.DAT")));
    EXPECT_TRUE(golden::matches(c, "expected.txt", produced));
}

INSTANTIATE_TEST_SUITE_P(ZonePost, UnloaderPunchGolden,
                         ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR
                                                           "/postpro/zonepost/tests/golden-upn",
                                                           {"expected.txt"})),
                         golden::caseName);

// Parts within one stroke of the sheet's right end: one unloader zone at sheet X - upper, its
// location file removed without /P3.
TEST_F(ZonePostUnloaderPunch, OneStrokeFromTheRightEndIsOneZone) {
    Job job = twoEnds();
    job.nest.locations[0] = fixtures::fnLocRecord(1, 1, 0, 3200, 100, 100, 50);
    ASSERT_EQ(divide(job, 6000.0), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(zp.zones.numUnloaderZones, 1);
    EXPECT_EQ(zp.zones.repoUnloader[1], 3000000);
    zp.steps.unloaderPunchDivision = 1; // the unloader's location files
    EXPECT_EQ(described(1, 1).size(), 2u);
    zp.steps.unloaderPunchDivision = 0;
    EXPECT_FALSE(inst.fileExists(temp("ULOZN021.DAT")));
    const std::vector<std::string> lines = keptLines(UPN_BREAK_STEP);
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
}

// Failures of the unloader division end the program with 3 and its message.
TEST_F(ZonePostUnloaderPunch, FailuresEndWith3) {
    struct Case {
        const char* what;
        std::function<void(Job&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"picks that span more than the stroke",
         [](Job& j) {
             j.nest.programs.back().second = "pattern=5: 1=0 2=0\npattern=5: 1=3050000 2=0\n"
                                             "pattern=28:";
         },
         "Section longer than the stroke:\nC:~SYS\\~N002"},
        {"a pick more than a right of the hits",
         [](Job& j) {
             j.nest.programs.back().second = "pattern=2: 1=0 2=0 37=107\n"
                                             "pattern=5: 1=150000 2=0\npattern=28:";
         },
         "Section longer than the stroke:\nC:~SYS\\~N002"},
        {"no unloader program", [](Job& j) { j.nest.programs.pop_back(); },
         "fndivulo_shape : open error C:\\KTV9R\\FMS\\TEMP\\~N002.U00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NsDeleteFiles(temp("~N*.*"));
        Job job = twoEnds();
        c.change(job);
        const testsupport::RunResult r = run(job, {"6000", "1250", "1", "NCTDAT01", "1"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(inst.fileExists(inst.folder("FMS_OUT") + "\\NCTDAT01.SRC"));
    }
}
