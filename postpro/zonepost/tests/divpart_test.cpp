// The division of a placement's programs into the step files: the routing of punch lines (blocks,
// trap lines, pattern 15, pattern 34, rear tools, tapping), sequence levels, the G70 Y adjustment,
// the array lines of item 99, the unloader lines with their QVT bins and the scrap punch of a ZRN
// scrap-strip pattern; and the names of a placement's programs.
#include "postpro/zonepost/tests/divtest.h"

#include <cstring>
#include <functional>

using namespace zptest;
using namespace zonepost;

namespace {

// Part 1 (100 x 50) at (100, 100) with the given hit list.
Job onePart(const std::string& program) {
    Job job;
    job.nest.parts = {part(1, 100, 50)};
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 100, 100, 100, 50)};
    job.nest.programs = {{hitList(1), program}};
    return job;
}

class StepDivisionTest : public DivisionTest {};

} // namespace

// Each punch line goes to the step its block id, its trap bit, its pattern and its tool choose; a
// pattern 34 line follows the line before it; pattern 15 only counts inside a block.
TEST_F(StepDivisionTest, RoutingOfPunchLines) {
    struct Step {
        int step;
        std::vector<std::string> lines; // readable, without lengths
    };
    struct Case {
        const char* what;
        std::string program;
        std::function<void(Job&)> change;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a block after trap lines, a 34 after it",
         "pattern=2: 1=10000 2=10000 37=107 101=16777216\n"
         "pattern=34: 27=500\n"
         "pattern=2: 1=20000 2=10000 37=107 104=1001\n"
         "pattern=34: 27=600\n"
         "pattern=28:",
         nullptr,
         {{TRAP_BREAK_STEP,
           {"pattern=2: 1=110000 2=110000 37=107 101=16777216", "pattern=34: 27=500"}},
          {DIV_BLOCK_STEP, {"pattern=2: 1=120000 2=110000 37=107 104=1001", "pattern=34: 27=600"}},
          {SOURCE_BREAK_STEP, {}}}},
        {"pattern 15 outside and inside a block",
         "pattern=15: 1=10000 2=10000 37=107\n"
         "pattern=2: 1=20000 2=10000 37=107 104=3007\n"
         "pattern=15: 1=30000 2=10000 37=107 104=3007\n"
         "pattern=15: 1=40000 2=10000 37=107\n"
         "pattern=34: 27=700\n"
         "pattern=28:",
         nullptr,
         {{DIV_BLOCK_STEP,
           {"pattern=2: 1=120000 2=110000 37=107 104=3007",
            "pattern=15: 1=130000 2=110000 37=107 104=3007"}},
          {SOURCE_BREAK_STEP, {"pattern=15: 1=140000 2=110000 37=107", "pattern=34: 27=700"}}}},
        {"rear tools",
         "pattern=2: 1=10000 2=10000 37=206\npattern=2: 1=20000 2=10000 37=107\npattern=28:",
         [](Job& j) { j.desc.tools[5].order = 200; },
         {{REAR_BREAK_STEP, {"pattern=2: 1=110000 2=110000 37=206"}},
          {SOURCE_BREAK_STEP, {"pattern=2: 1=120000 2=110000 37=107"}}}},
        {"tools 900 and 899 with the tapping option",
         "pattern=2: 1=10000 2=10000 37=900\npattern=2: 1=20000 2=10000 37=899\npattern=28:",
         [](Job& j) { j.machine.reserved_tools = 'Y'; },
         {{DIV_TAP_SNG_STEP, {"pattern=2: 1=110000 2=110000 37=900 71=0 72=0"}},
          {SOURCE_BREAK_STEP, {"pattern=2: 1=120000 2=110000 37=899"}}}},
        {"tool 900 without the tapping option",
         "pattern=2: 1=10000 2=10000 37=900\npattern=28:",
         nullptr,
         {{DIV_TAP_SNG_STEP, {}}, {SOURCE_BREAK_STEP, {"pattern=2: 1=110000 2=110000 37=900"}}}},
        {"a tapping line of a block",
         "pattern=2: 1=10000 2=10000 37=901 104=1002\npattern=28:",
         [](Job& j) { j.machine.reserved_tools = 'Y'; },
         {{DIV_TAP_BLK_STEP, {"pattern=2: 1=110000 2=110000 37=901 104=1002 71=0 72=0"}},
          {DIV_TAP_SNG_STEP, {}}}},
        {"lines the division passes over",
         "pattern=27: 1=0 2=0\npattern=8: 1=0 2=0 26=1000\npattern=48: 62=0\n"
         "pattern=2: 1=10000 2=10000 37=107 371=1\npattern=9: 31=400\npattern=28:\n"
         "pattern=2: 1=20000 2=10000 37=107",
         nullptr,
         {{SOURCE_BREAK_STEP, {}}, {DIV_BLOCK_STEP, {}}, {TRAP_BREAK_STEP, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
        Job job = onePart(c.program);
        if (c.change)
            c.change(job);
        prepare(job);
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        EXPECT_TRUE(sink.records().empty()) << ::testing::PrintToString(sink.texts());
        for (const Step& s : c.steps)
            EXPECT_EQ(keptLines(s.step), withLengths(s.lines)) << "step " << s.step;
        ResetZonePostState();
        sink.clear();
    }
}

// Tapping lines go through the zone's tapping file and are broken into steps 9 and 10 after the
// zone's parts; the zone's tapping reposition moves by what the tapping head cannot reach.
TEST_F(StepDivisionTest, TappingFileAndReposition) {
    Job job = onePart("pattern=2: 1=10000 2=10000 37=900\npattern=2: 1=90000 2=10000 37=900 "
                      "71=5 72=5\npattern=28:");
    job.machine.reserved_tools = 'Y';
    job.machine.x_low[14] = -50000; // the tapping head offset (+150)
    prepare(job);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(fileLines(inst, tempProgram("TAPTMP01.SRC")),
              withLengths({"pattern=2: 1=110000 2=110000 37=900 71=0 72=0",
                           "pattern=2: 1=190000 2=110000 37=900 71=0 72=0"}));
    // Largest tapping X 190 mm + 50 mm offset is inside the zone: no extra move.
    EXPECT_EQ(zp.zones.repoTap[1], 0);
    ResetZonePostState();

    job.machine.x_low[14] = -2900000;
    prepare(job);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(zp.zones.repoTap[1], 190000 + 2900000 - 3000000);
}

// A sixth sequence mark keeps the lines at level 4 and shows message 973 once (sequence option:
// machine type 1, NSTTMP.DAT +123 'O').
TEST_F(StepDivisionTest, SequenceLevelsUpToFive) {
    std::string program;
    for (int k = 0; k < 7; ++k) {
        if (k > 0)
            program += "pattern=48: 62=65536\n";
        program += "pattern=2: 1=" + std::to_string(10000 + 1000 * k) + " 2=10000 37=107\n";
    }
    program += "pattern=28:";
    Job job = onePart(program);
    job.machine.type_letter = 'L'; // machine type 1: a second head too
    job.nest.programs.push_back({hitList(1, "L00"), "pattern=28:"});
    prepare(job);
    ASSERT_EQ(zp.run.machineType, 1);
    zp.tmp[0].option_bits = 'O';
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kText973});
    EXPECT_EQ(zp.steps.numSeqLevels, 5);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1, 0, 0, level),
                  withLengths({"pattern=2: 1=" + std::to_string(110000 + 1000 * level) +
                               " 2=110000 37=107"}))
            << level;
    EXPECT_EQ(
        keptLines(SOURCE_BREAK_STEP, 1, 0, 0, 4),
        withLengths({"pattern=2: 1=114000 2=110000 37=107", "pattern=2: 1=115000 2=110000 37=107",
                     "pattern=2: 1=116000 2=110000 37=107"}));
}

// A pattern 15 line of a block whose Y passes the machine's Y limit of its tool group is brought
// back to the limit; the first change of the run is said once.
TEST_F(StepDivisionTest, G70YAdjustedToTheTravel) {
    Job job = onePart("pattern=2: 1=10000 2=10000 37=107 104=1001\n"
                      "pattern=15: 1=20000 2=1450000 37=107 104=1001\n"
                      "pattern=15: 1=30000 2=1460000 37=307 104=1001\n"
                      "pattern=15: 1=40000 2=-150000 37=107 104=1001\n"
                      "pattern=28:");
    job.machine.y_high[2] = 1560000;
    job.machine.y_low[0] = -20000;
    prepare(job);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "G70 Y value in a U-V block was adjusted due to the machine travel "
                                "limit.\nPlease verify the output program."});
    EXPECT_EQ(keptLines(DIV_BLOCK_STEP),
              withLengths({"pattern=2: 1=110000 2=110000 37=107 104=1001",
                           "pattern=15: 1=120000 2=1500000 37=107 104=1001",
                           "pattern=15: 1=130000 2=1560000 37=307 104=1001",
                           "pattern=15: 1=140000 2=-20000 37=107 104=1001"}));
}

// A line of an array part that carries item 99 stays only on the elements whose position flags
// share a bit with it, and loses the item there.
TEST_F(StepDivisionTest, ArrayLinesByItem99) {
    Job job;
    fixtures::FnPartDesc p = part(1, 100, 50);
    p.rotationFlag = 2; // rows only
    job.nest.parts = {p};
    job.nest.variants = {fixtures::realPart(p)};
    NsFnLocRecord a = fixtures::fnLocRecord(1, 1, 0, 100, 100, 100, 100);
    a.type = 2;
    a.rows = 2;
    a.oddItems = 1;
    a.evenItems = 1;
    job.nest.locations = {a};
    job.nest.programs = {{hitList(1, "C00"), "pattern=2: 1=10000 2=10000 37=107 99=8\n"
                                             "pattern=2: 1=20000 2=10000 37=107 99=32\n"
                                             "pattern=2: 1=30000 2=10000 37=107\n"
                                             "pattern=28:"}};
    prepare(job);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    // Row 1 has the flags 24 | 64, row 2 the flag 32.
    EXPECT_EQ(described(1),
              (std::vector<std::string>{
                  "part=1 shape=0 zone=1 section=0 x=100000 y=100000 size=100000x50000 flags=88",
                  "part=1 shape=0 zone=1 section=0 x=100000 y=150000 size=100000x50000 "
                  "flags=32"}));
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP),
              withLengths(
                  {"pattern=2: 1=110000 2=110000 37=107", "pattern=2: 1=130000 2=110000 37=107",
                   "pattern=2: 1=120000 2=160000 37=107", "pattern=2: 1=130000 2=160000 37=107"}));
}

// The QVT bin unloader: each part's unloader lines go to step 11, moved by the location (x 10 for
// the laser items); a pattern 9 line of items 31 and 399 takes the bin whose count is lowest and
// raises it by the sheets of the pattern; the bin file is written back.
TEST_F(StepDivisionTest, UnloaderLinesAndBins) {
    Job job = onePart("pattern=2: 1=10000 2=10000 37=107\npattern=28:");
    job.setup.unloader = 2;
    job.nest.sheets = 4;
    job.nest.programs.push_back({tempProgram("~N001.QVT"), "pattern=9: 31=400 399=0\n"
                                                           "pattern=2: 1=5000 2=5000 37=107\n"
                                                           "pattern=316: 301=5 307=100 308=200\n"
                                                           "pattern=28:"});
    QvtBinRecord bins{};
    bins.part = 1;
    bins.entries[0] = {3, 1, 5};
    bins.entries[1] = {7, 1, 3};
    bins.entries[2] = {9, 0, 0}; // the list ends at a mark that is not positive
    QvtBinRecord other{};
    other.part = 2;
    other.entries[0] = {4, 1, 0};
    std::string file(2, '\0');
    const std::int16_t count = 2;
    std::memcpy(file.data(), &count, sizeof count);
    file.append(reinterpret_cast<const char*>(&bins), sizeof bins);
    file.append(reinterpret_cast<const char*>(&other), sizeof other);
    prepare(job);
    inst.writeFile(inst.folder("FMS_DATA") + "qvtbin.dat", file);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(keptLines(QVT_BREAK_STEP),
              withLengths({"pattern=9: 31=400 307=0", "pattern=2: 1=105000 2=105000 37=107",
                           "pattern=316: 301=5 307=1000100 308=1000200"}));
    bins.entries[1].count = 3 + 4;
    std::string expected = file;
    std::memcpy(expected.data() + 2, &bins, sizeof bins);
    EXPECT_EQ(inst.readFile(inst.folder("FMS_DATA") + "qvtbin.dat"), expected);
}

// A ZRN scrap-strip pattern (FNLOC.FAK): two parts stacked in Y with a gap make one strip; with
// NEED_SCRAP_PUNCH the strip of length 10 gets scrap punch hits at pitch 3 (X + 3, + 6, + 9),
// each in the zone that reaches it: zone 1 (a part at the left) ends at 3000, zone 2 takes the
// stacked parts beyond it. The scrap punch runs with a zone's placements: a zone without any
// would make none.
TEST_F(StepDivisionTest, ScrapStripAndScrapPunch) {
    Job job;
    job.setup.nest_type = 1;
    job.setup.legacy_flags = 1;
    job.desc.tools[2].mark = 1; // 110: SQ 10
    job.desc.tools[3].mark = 1; // 112: RE 10 x 3, the smallest: the scrap punch
    job.nest.parts = {part(1, 10, 200)};
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 100, 0, 10, 200),
                          fixtures::fnLocRecord(1, 1, 0, 2994, 0, 10, 200),
                          fixtures::fnLocRecord(1, 1, 0, 2994, 300, 10, 200)};
    job.nest.programs = {{tempProgram("~N001.RSR"), "pattern=28:"}};
    prepare(job, 3200.0);
    inst.writeFile(inst.folder("FMS_TEMP") + "FNLOC.FAK", fixtures::fnLocBytes(job.nest.locations));
    inst.setMachine("File Path", "NEED_SCRAP_PUNCH", "YES");
    inst.setMachine("File Path", "PITCH_SCRAP", "3");
    ASSERT_EQ(zp.run.dataType, 1);
    ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
    ASSERT_EQ(dv.strips.size(), 1u);
    EXPECT_EQ(dv.strips[0].x, 2994000);
    EXPECT_EQ(dv.strips[0].y, 200000);
    EXPECT_EQ(dv.strips[0].length, 10000);
    ASSERT_EQ(zp.zones.numZones, 2);
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1),
              withLengths({"pattern=2: 1=2997000 2=201500 15=0 37=112 211=0",
                           "pattern=2: 1=3000000 2=201500 15=0 37=112 211=0"}));
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 2),
              withLengths({"pattern=2: 1=3003000 2=201500 15=0 37=112 211=0"}));
}

// A ZRN pattern of source files places a part with the left and right margins of its NSTTMP.DAT
// record (halved on a scrap-strip machine): 2950 + 40 + 20 passes the upper limit of 3000, so the
// part waits for zone 2, which starts at its left edge 2940 held so that the sheet's end plus
// one inch is the zone's upper; with the halved margins it ends at 3000 and stays in zone 1. On a
// sheet of the stroke's length (the zone's upper is the sheet's end) a part passing the sheet's
// end is stored. The stored size is the part's own.
TEST_F(StepDivisionTest, MarginsOfAZrnPlacement) {
    struct Case {
        int scrapStrip; // NSTSETUP.DAT +253
        double sheetX;
        std::vector<std::int32_t> offsets;
        int zone;
    };
    const Case cases[] = {{0, 4000.0, {0, 1025400}, 2}, {1, 4000.0, {0}, 1}, {0, 3000.0, {0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scrapStrip) + " " + std::to_string(c.sheetX));
        Job job;
        job.setup.nest_type = 1;
        job.setup.legacy_flags = static_cast<std::uint8_t>(c.scrapStrip);
        job.nest.parts = {part(1, 40, 50)};
        job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 2950, 100, 40, 50)};
        job.nest.programs = {{tempProgram("~N001.RSR"), "pattern=2: 1=20000 2=25000 37=107\n"
                                                        "pattern=28:"}};
        prepare(job, c.sheetX);
        if (c.scrapStrip)
            inst.writeFile(inst.folder("FMS_TEMP") + "FNLOC.FAK",
                           fixtures::fnLocBytes(job.nest.locations));
        ASSERT_EQ(zp.run.dataType, 1);
        zp.tmp[0].trim_x0 = 10000;
        zp.tmp[0].trim_x1 = 20000;
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        ASSERT_EQ(zp.zones.numZones, static_cast<int>(c.offsets.size()));
        for (std::size_t z = 0; z < c.offsets.size(); ++z)
            EXPECT_EQ(zp.zones.repoList[z + 1], c.offsets[z]) << "zone " << z + 1;
        EXPECT_EQ(described(c.zone),
                  std::vector<std::string>{"part=1 shape=0 zone=" + std::to_string(c.zone) +
                                           " section=0 x=2950000 y=100000 size=40000x50000"});
        EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, c.zone),
                  withLengths({"pattern=2: 1=2970000 2=125000 37=107"}));
        ResetZonePostState();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
    }
}

// A ZRN scrap-strip pattern drops the source lines of item 94 = 100 of a turned part (its OSR
// program) when the pattern's own copy of the program ("~N001.1") can be read; without the copy
// every line stays.
TEST_F(StepDivisionTest, ScrapLinesDroppedWithThePatternCopy) {
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "with the copy" : "without the copy");
        Job job;
        job.setup.nest_type = 1;
        job.setup.legacy_flags = 1;
        fixtures::FnPartDesc turned = fixtures::rectanglePart("C:~SYS\\~N001", 100, 50, 1, true);
        turned.number = 1;
        job.nest.parts = {turned};
        job.nest.locations = {fixtures::fnLocRecord(1, 1, 1, 100, 100, 50, 100)};
        job.nest.programs = {{tempProgram("~N001.OSR"), "pattern=2: 1=10000 2=10000 37=107 94=100\n"
                                                        "pattern=2: 1=20000 2=10000 37=107 94=7\n"
                                                        "pattern=28:"}};
        if (copy)
            job.nest.programs.push_back({tempProgram("~N001.1"), "pattern=28:"});
        prepare(job);
        inst.writeFile(inst.folder("FMS_TEMP") + "FNLOC.FAK",
                       fixtures::fnLocBytes(job.nest.locations));
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        std::vector<std::string> expected = {"pattern=2: 1=120000 2=110000 37=107 94=7"};
        if (!copy)
            expected.insert(expected.begin(), "pattern=2: 1=110000 2=110000 37=107 94=100");
        EXPECT_EQ(keptLines(SOURCE_BREAK_STEP), withLengths(expected));
        ResetZonePostState();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "~N001.*");
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
    }
}

// An unloader program without lines fails its part, unless FNCONF.DAT +44 is 2, which takes such a
// program as done.
TEST_F(StepDivisionTest, UnloaderProgramWithoutLines) {
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        Job job = onePart("pattern=2: 1=10000 2=10000 37=107\npattern=28:");
        job.setup.unloader = 2;
        job.fnconf.kz_type = static_cast<std::uint8_t>(kind);
        job.nest.programs.push_back({tempProgram("~N001.QVT"), "pattern=28:"});
        prepare(job);
        EXPECT_EQ(fndivprt(), kind == 2 ? 1 : 0);
        EXPECT_EQ(sink.texts(),
                  kind == 2 ? std::vector<std::string>{}
                            : std::vector<std::string>{
                                  "fndivprt_part - C:\\KTV9R\\FMS\\TEMP\\~N001.QVT gives no "
                                  "unloading line."});
        ResetZonePostState();
        sink.clear();
    }
}

// A part source line with an item the source format does not know (a damaged file) stops the
// division after its message: the hits of such a line would be moved or lost.
TEST_F(StepDivisionTest, AnIllegalItemStopsTheDivision) {
    Job job = onePart("pattern=2: 1=10000 2=10000 37=107\n"
                      "pattern=80: 1=20000 2=10000 5=30000 6=20000 11=0 1000=5 37=110\n"
                      "pattern=2: 1=60000 2=10000 37=107\npattern=28:");
    prepare(job);
    EXPECT_EQ(fndivprt(), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().front(), "sDivideSourceCode : Illegal item 1000 in pattern 80");
}
