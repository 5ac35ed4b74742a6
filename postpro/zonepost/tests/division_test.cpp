// The zone division of a pattern: which zone each placement is stored in, the reposition offsets
// of the zones, wide parts by sections, the first-zone option, a division without progress, the
// fields of the location records, the path-order call and the limits of the division's tables.
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/recordingstub.h"

using namespace zptest;
using namespace zonepost;

namespace {

// One hit at (10, 10) of the part.
std::string oneHit() {
    return "pattern=2: 1=10000 2=10000 37=107\npattern=28:";
}

Job jobOf(const std::vector<fixtures::FnPartDesc>& parts,
          const std::vector<NsFnLocRecord>& locations,
          std::vector<std::pair<std::string, std::string>> programs = {}) {
    Job job;
    job.parts.clear();
    for (const fixtures::FnPartDesc& p : parts) {
        fixtures::TmpDesc t;
        t.programName = p.name;
        t.partName = p.name.substr(7);
        t.orderNumber = p.number;
        job.parts.push_back(t);
    }
    job.nest.parts = parts;
    job.nest.locations = locations;
    if (programs.empty())
        for (const fixtures::FnPartDesc& p : parts)
            programs.push_back({hitList(p.number), oneHit()});
    job.nest.programs = programs;
    return job;
}

NsFnLocRecord at(int part, double x, double y, double sizeX, double sizeY = 50.0) {
    return fixtures::fnLocRecord(1, part, 0, x, y, sizeX, sizeY);
}

} // namespace

// Each placement is stored in the first zone whose window holds it; the next zone starts at the
// leftmost part still waiting (or as far right as the sheet allows).
TEST_F(DivisionTest, ZonesOfTheParts) {
    struct Case {
        const char* what;
        double sheetX;
        bool firstZoneOption;
        Job job;
        std::vector<std::int32_t> offsets;
        std::vector<std::vector<std::string>> zones;
    };
    const Case cases[] = {
        {"all parts fit: one zone, no reposition",
         2500.0,
         false,
         jobOf({part(1, 200, 50), part(2, 300, 50)}, {at(1, 100, 10, 200), at(2, 2000, 10, 300)}),
         {0},
         {{"part=1 shape=0 zone=1 section=0 x=100000 y=10000 size=200000x50000",
           "part=2 shape=0 zone=1 section=0 x=2000000 y=10000 size=300000x50000"}}},
        // The right edge on the upper travel limit is stored; 1/1000 beyond waits for zone 2,
        // which starts so that the sheet's end is its upper limit.
        {"right edge on the upper limit",
         4000.0,
         false,
         jobOf({part(1, 200, 50), part(2, 200, 50)},
               {at(1, 2800, 10, 200), at(2, 2800.001, 100, 200)}),
         {0, 1000000},
         {{"part=1 shape=0 zone=1 section=0 x=2800000 y=10000 size=200000x50000"},
          {"part=2 shape=0 zone=2 section=0 x=2800001 y=100000 size=200000x50000"}}},
        // R = 2.5 strokes: zone 1 ends at 0.5 stroke, but takes a part that starts inside it; that
        // part is done for zone 2, whose start is the next waiting part.
        {"first-zone option, 2.5 strokes",
         7600.0,
         true,
         jobOf({part(1, 200, 50), part(2, 200, 50), part(3, 200, 50), part(4, 200, 50)},
               {at(1, 100, 10, 200), at(2, 1400, 10, 200), at(3, 7300, 10, 200),
                at(4, 1600, 10, 200)}),
         {0, 1600000, 4600000},
         {{"part=1 shape=0 zone=1 section=0 x=100000 y=10000 size=200000x50000",
           "part=2 shape=0 zone=1 section=0 x=1400000 y=10000 size=200000x50000"},
          {"part=4 shape=0 zone=2 section=0 x=1600000 y=10000 size=200000x50000"},
          {"part=3 shape=0 zone=3 section=0 x=7300000 y=10000 size=200000x50000"}}},
        {"first-zone option, 2 strokes: zone 1 is a whole stroke",
         6000.0,
         true,
         jobOf({part(1, 200, 50), part(2, 200, 50), part(3, 200, 50)},
               {at(1, 100, 10, 200), at(2, 2700, 10, 200), at(3, 5800, 10, 200)}),
         {0, 3000000},
         {{"part=1 shape=0 zone=1 section=0 x=100000 y=10000 size=200000x50000",
           "part=2 shape=0 zone=1 section=0 x=2700000 y=10000 size=200000x50000"},
          {"part=3 shape=0 zone=2 section=0 x=5800000 y=10000 size=200000x50000"}}},
        // A part wider than the stroke goes by the sections of its program: the section before
        // the first mark in zone 1, the second and the rest (zone negated) in zone 2.
        {"wide part with two marks",
         6000.0,
         false,
         jobOf({part(1, 5000, 50)}, {at(1, 0, 100, 5000)},
               {{hitList(1), "pattern=2: 1=1000000 2=25000 37=107\n"
                             "pattern=8: 1=0 2=0 26=2000000\n"
                             "pattern=2: 1=3000000 2=25000 37=107\n"
                             "pattern=8: 1=2000000 2=0 26=2000000\n"
                             "pattern=2: 1=4500000 2=25000 37=107\n"
                             "pattern=28:"}}),
         {0, 2000000},
         {{"part=1 shape=0 zone=1 section=0 x=0 y=100000 size=5000000x50000"},
          {"part=1 shape=0 zone=2 section=2000000 x=0 y=100000 size=5000000x50000",
           "part=1 shape=0 zone=-2 section=4000000 x=0 y=100000 size=5000000x50000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job = c.job;
        job.fnconf.reposition_after = c.firstZoneOption ? 1 : 0;
        ASSERT_EQ(divide(job, c.sheetX), 1) << ::testing::PrintToString(sink.texts());
        EXPECT_TRUE(sink.records().empty()) << ::testing::PrintToString(sink.texts());
        ASSERT_EQ(zp.zones.numZones, static_cast<int>(c.zones.size()));
        for (std::size_t z = 0; z < c.zones.size(); ++z) {
            EXPECT_EQ(zp.zones.repoList[z + 1], c.offsets[z]) << "zone " << z + 1;
            EXPECT_EQ(described(static_cast<int>(z + 1)), c.zones[z]) << "zone " << z + 1;
        }
        EXPECT_TRUE(locations(static_cast<int>(c.zones.size()) + 1).empty());
        EXPECT_FALSE(zp.run.incomplete);
        ResetZonePostState();
        sink.clear();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
    }
}

// The wide part's sections become the lines of their zones' step files.
TEST_F(DivisionTest, SectionsOfAWidePartInTheirStepFiles) {
    Job job = jobOf({part(1, 5000, 50)}, {at(1, 100, 100, 5000)},
                    {{hitList(1), "pattern=2: 1=1000000 2=25000 37=107\n"
                                  "pattern=8: 1=0 2=0 26=2000000\n"
                                  "pattern=2: 1=3000000 2=25000 37=107\n"
                                  "pattern=8: 1=2000000 2=0 26=2000000\n"
                                  "pattern=2: 1=4500000 2=25000 37=107\n"
                                  "pattern=28:"}});
    ASSERT_EQ(divide(job, 6000.0), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1),
              withLengths({"pattern=2: 1=1100000 2=125000 37=107"}));
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 2),
              withLengths({"pattern=2: 1=3100000 2=125000 37=107",
                           "pattern=2: 1=4600000 2=125000 37=107"}));
}

// FNCONF.DAT +21 (window parts nested later) clears the window flag of every placement: the part
// is stored and divided as an ordinary one.
TEST_F(DivisionTest, WindowFlagClearedByTheConfiguration) {
    for (int later : {0, 1}) {
        SCOPED_TRACE(later);
        NsFnLocRecord window = at(1, 100, 10, 100);
        window.windowFill = 1;
        Job job = jobOf({part(1, 100, 50)}, {window});
        job.fnconf.window_nest_later = static_cast<std::uint8_t>(later);
        ASSERT_EQ(divide(job, 2500.0), 1) << ::testing::PrintToString(sink.texts());
        EXPECT_EQ(described(1),
                  std::vector<std::string>{"part=1 shape=0 zone=1 section=0 x=100000 y=10000 "
                                           "size=100000x50000" +
                                           std::string(later ? "" : " window=1")});
        EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1, 0, later ? 0 : 1),
                  withLengths({"pattern=2: 1=110000 2=20000 37=107"}));
        ResetZonePostState();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
    }
}

// The laser program of a wide part on machine type 1 has its sections at absolute positions: a
// section is the run of lines that ends at the mark carrying its X; what follows the last mark is
// the last section. Each section's lines go to the laser step of its zone.
TEST_F(DivisionTest, SectionsOfAWideLaserPart) {
    const std::string marks = "pattern=8: 1=0 2=0 26=2000000\n"
                              "pattern=301: 307=3000000 308=25000\n"
                              "pattern=8: 1=2000000 2=0 26=2000000\n"
                              "pattern=301: 307=4500000 308=25000\n"
                              "pattern=28:";
    Job job = jobOf({part(1, 5000, 50)}, {at(1, 100, 100, 5000)},
                    {{hitList(1), "pattern=28:"},
                     {hitList(1, "L00"), "pattern=301: 307=1000000 308=25000\n" + marks}});
    job.machine.type_letter = 'L';
    ASSERT_EQ(divide(job, 6000.0), 1) << ::testing::PrintToString(sink.texts());
    ASSERT_EQ(zp.run.machineType, 1);
    EXPECT_EQ(described(1, 1), std::vector<std::string>{"part=1 shape=0 zone=1 section=0 x=100000 "
                                                        "y=100000 size=5000000x50000"});
    EXPECT_EQ(described(2, 1),
              (std::vector<std::string>{
                  "part=1 shape=0 zone=2 section=2000000 x=100000 y=100000 size=5000000x50000",
                  "part=1 shape=0 zone=-2 section=4000000 x=100000 y=100000 size=5000000x50000"}));
    EXPECT_EQ(keptLines(kLaserStep, 1), withLengths({"pattern=301: 307=1100000 308=125000"}));
    EXPECT_EQ(keptLines(kLaserStep, 2), withLengths({"pattern=301: 307=3100000 308=125000",
                                                     "pattern=301: 307=4600000 308=125000"}));
}

// A laser part's hole arc and grid go to the laser step moved to the placement by their point
// only: the arc's count and step (317, 318) and the grid's columns and rows (317, 319) stay as
// the converter wrote them.
TEST_F(DivisionTest, HolePatternsOfALaserPartMoveByTheirPointOnly) {
    // One line per part: a run of one line is stored directly, not as a macro.
    Job job = jobOf(
        {part(1, 200, 120), part(2, 200, 120)},
        {at(1, 100, 100, 200, 120), at(2, 400, 100, 200, 120)},
        {{hitList(1), "pattern=28:"},
         {hitList(1, "L00"), "pattern=308: 330=50000 331=90000 315=10000 316=0 317=3 318=30000\n"
                             "pattern=28:"},
         {hitList(2), "pattern=28:"},
         {hitList(2, "L00"),
          "pattern=309: 307=130000 308=85000 363=1 320=6000 321=6000 311=0 317=4 "
          "319=2\n"
          "pattern=28:"}});
    job.machine.type_letter = 'L';
    ASSERT_EQ(divide(job, 6000.0), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(keptLines(kLaserStep, 1),
              withLengths({"pattern=308: 330=150000 331=190000 315=10000 316=0 317=3 318=30000",
                           "pattern=309: 307=530000 308=185000 363=1 320=6000 321=6000 311=0 "
                           "317=4 319=2"}));
}

// In a Combi pattern (nest type 3) a part is placed only when its program can be read from the
// input folder (a G-code program unless NSTSETUP.DAT +248 takes sources): part 2 has none and is
// neither stored nor waiting.
TEST_F(DivisionTest, CombiPatternsNeedThePartProgram) {
    for (bool sources : {false, true}) {
        SCOPED_TRACE(sources ? "sources" : "G-code programs");
        Job job = jobOf({part(1, 100, 50), part(2, 100, 50)},
                        {at(1, 100, 10, 100), at(2, 2800, 10, 100)});
        job.setup.nest_type = 3;
        job.setup.source_input = sources ? 1 : 0;
        prepare(job, 4000.0);
        std::string program;
        NsMakeInpPathExt("C:~SYS\\~N001", sources ? "SRC" : "GCD", program);
        inst.writeFile(program, "%\n");
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        EXPECT_EQ(zp.zones.numZones, 1);
        EXPECT_EQ(described(1), std::vector<std::string>{"part=1 shape=0 zone=1 section=0 x=100000 "
                                                         "y=10000 size=100000x50000"});
        ResetZonePostState();
        sink.clear();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
        std::filesystem::remove(inst.host(program));
    }
}

// The leftmost waiting part cannot be reached by any reposition: two zones with one window end the
// division with message 966 and the incomplete flag (exit 9; in a batch run the batch text too).
TEST_F(DivisionTest, NoProgressStopsWithMessage966) {
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "interactive");
        Job job = jobOf({part(1, 600, 50)}, {at(1, 3500, 10, 600)});
        job.head.batch = batch ? 1 : 0;
        EXPECT_EQ(divide(job, 4000.0), 0);
        EXPECT_EQ(zp.zones.numZones, 0);
        EXPECT_EQ(zp.run.incomplete, 1);
        std::vector<std::string> texts = {kText966};
        if (batch)
            texts.push_back("Couldn't complete batch process.\nPlease discard existing output of "
                            "this MRP.");
        EXPECT_EQ(sink.texts(), texts);
        EXPECT_EQ(fnRunExitCode(-1), batch ? kExitError : kExitIncomplete);
        ResetZonePostState();
        sink.clear();
    }
}

// Every field of the location records (table of cPloc): a single part in a window with a free
// angle, the sub-shapes of a combination, the elements of arrays along X and Y with their position
// flags (corner mode 3), and a common-line block with its counts and values.
TEST_F(DivisionTest, FieldsOfTheLocationRecords) {
    fixtures::FnPartDesc first = part(1, 100, 50);
    first = fixtures::rectanglePart(first.name, 100, 50, 1, true);
    first.number = 1;
    first.shapes[1].value3 = 15708; // the second shape is the quarter turn
    first.placements = {{0, 0, 0}, {1, 120, 0}};
    fixtures::FnPartDesc second = part(2, 100, 50);
    second.rotationFlag = 3; // array corner mode: columns and rows

    NsFnLocRecord single = at(1, 100, 600, 100);
    single.windowFill = 1;
    single.freeAngle = 1;
    single.rotation = 7854; // 45 degrees
    single.offsetX = 11;
    single.offsetY = 12;
    single.sizeX = 13;
    single.sizeY = 14;
    single.gridSizeX = 80;
    single.gridSizeY = 90;
    NsFnLocRecord combination = at(1, 100, 100, 170, 100);
    combination.type = 1;
    NsFnLocRecord alongX = at(2, 1000, 100, 300, 100);
    alongX.type = 2;
    alongX.rows = 2;
    alongX.oddItems = 3;
    alongX.evenItems = 3;
    NsFnLocRecord alongY = at(2, 1500, 100, 200, 100);
    alongY.type = 3;
    alongY.rows = 2;
    alongY.oddItems = 2;
    alongY.evenItems = 2;
    NsFnLocRecord block = at(10001, 2000, 100, 100);
    block.clCount1 = 2;
    block.clCount2 = 1;
    block.clGroup = 3;
    block.clMargin[0] = 1000;
    block.clMargin[1] = 2000;
    block.clMargin[2] = 3000;
    block.clMargin[3] = 4000;
    block.clValue[0] = 5000;
    block.clValue[1] = 6000;

    Job job = jobOf({first, second}, {single, combination, alongX, alongY, block},
                    {{hitList(1, "P25"), oneHit()},
                     {hitList(1, "P00"), oneHit()},
                     {hitList(1, "P4A"), oneHit()},
                     {hitList(2, "C00"), oneHit()},
                     {tempProgram("~N001.1"), oneHit()}});
    job.nest.variants = {fixtures::realPart(first), fixtures::realPart(second)};
    ASSERT_EQ(divide(job, 2500.0), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.records().empty()) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(described(1),
              (std::vector<std::string>{
                  "part=1 shape=0 zone=1 section=0 x=100000 y=600000 size=80000x90000 window=1 "
                  "offset=7854 11 12 13 14 80 90",
                  "part=1 shape=0 zone=1 section=0 x=100000 y=100000 size=100000x50000",
                  "part=1 shape=1 zone=1 section=0 x=220000 y=100000 size=50000x100000",
                  "part=2 shape=0 zone=1 section=0 x=1000000 y=100000 size=100000x50000 flags=91",
                  "part=2 shape=0 zone=1 section=0 x=1100000 y=100000 size=100000x50000 flags=26",
                  "part=2 shape=0 zone=1 section=0 x=1200000 y=100000 size=100000x50000 flags=28",
                  "part=2 shape=0 zone=1 section=0 x=1000000 y=150000 size=100000x50000 flags=35",
                  "part=2 shape=0 zone=1 section=0 x=1100000 y=150000 size=100000x50000 flags=34",
                  "part=2 shape=0 zone=1 section=0 x=1200000 y=150000 size=100000x50000 flags=36",
                  "part=2 shape=0 zone=1 section=0 x=1500000 y=100000 size=100000x50000 flags=91",
                  "part=2 shape=0 zone=1 section=0 x=1500000 y=150000 size=100000x50000 flags=35",
                  "part=2 shape=0 zone=1 section=0 x=1600000 y=100000 size=100000x50000 flags=28",
                  "part=2 shape=0 zone=1 section=0 x=1600000 y=150000 size=100000x50000 flags=36",
                  "part=10001 shape=0 zone=1 section=0 x=2000000 y=100000 size=100000x50000 "
                  "common=3 2 1 1000 2000 3000 4000 5000 6000"}));
    // Each placement's program moved by its location: the window part's hit in window 1.
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1, 0, 1),
              withLengths({"pattern=2: 1=110000 2=610000 37=107"}));
    EXPECT_EQ(keptLines(SOURCE_BREAK_STEP, 1).size(), 13u);
}

// FnPathOrder is started for each location file with the corner, the keep-grid and vertical
// flags of NSTSETUP.DAT +252 and the pickup-order flag (bin unloaders with FNCONF.DAT +185 = 1);
// an exit code other than 1 fails the division.
TEST_F(DivisionTest, PathOrderCall) {
    struct Case {
        int layout;   // NSTSETUP.DAT +252
        int unloader; // NSTSETUP.DAT +100
        int pickup;   // FNCONF.DAT +185
        int exitCode; // of fnpathorder
        const char* arguments;
        int result;
    };
    const Case cases[] = {
        {0, 0, 0, 1, "0 0 0 0", 1}, {15, 0, 0, 1, "5 1 0 0", 1}, {23, 0, 0, 1, "3 0 0 1", 1},
        {0, 2, 1, 1, "0 0 1 0", 1}, {0, 0, 1, 1, "0 0 0 0", 1},  {0, 2, 0, 1, "0 0 0 0", 1},
        {0, 0, 0, 3, "0 0 0 0", 0}, {0, 0, 0, 0, "0 0 0 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + std::string(" exit ") + std::to_string(c.exitCode));
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        testsupport::linkStub(inst, "fnpathorder", {testsupport::StubAnswer(c.exitCode)});
        Job job;
        job.setup.laser_path_layout = static_cast<std::uint8_t>(c.layout);
        job.setup.unloader = static_cast<std::uint8_t>(c.unloader);
        job.fnconf.auto_pickup_sequence = static_cast<std::uint8_t>(c.pickup);
        EXPECT_EQ(divide(job, 2500.0, 1250.0, false), c.result);
        EXPECT_EQ(testsupport::stubLines(inst),
                  std::vector<std::string>{"fnpathorder C:\\KTV9R\\FMS\\TEMP\\LOCZN010.DAT " +
                                           std::string(c.arguments)});
        const std::string failure = "fndivprt - fnpathorder ended with " +
                                    std::to_string(c.exitCode) +
                                    " for C:\\KTV9R\\FMS\\TEMP\\LOCZN010.DAT";
        EXPECT_EQ(sink.texts(),
                  c.result ? std::vector<std::string>{} : std::vector<std::string>{failure});
        ResetZonePostState();
        sink.clear();
    }
}

// Machine type 3: the second head's window is the first head's shifted by the head offset (used
// from 5 % of the stroke on). A part the offset head cannot reach in zone 1 waits; zone 2 starts
// at its X less the offset, held so that the sheet's end is the second head's upper. Under 5 %
// the offset is not used and both heads take the part in zone 1.
TEST_F(DivisionTest, SecondHeadWindowOfMachineType3) {
    struct Case {
        std::int32_t headOffset;
        std::vector<std::int32_t> offsets;
        int secondHeadZone;
    };
    const Case cases[] = {{-500000, {0, 1500000}, 2}, {-100000, {0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headOffset);
        Job job = jobOf({part(1, 100, 50)}, {at(1, 2600, 10, 100)},
                        {{hitList(1), oneHit()}, {hitList(1, "T00"), oneHit()}});
        job.machine.type_letter = 'Y';
        job.machine.head_offset_x = c.headOffset;
        ASSERT_EQ(divide(job, 4000.0), 1) << ::testing::PrintToString(sink.texts());
        ASSERT_EQ(zp.run.machineType, 3);
        ASSERT_EQ(zp.zones.numZones, static_cast<int>(c.offsets.size()));
        for (std::size_t z = 0; z < c.offsets.size(); ++z)
            EXPECT_EQ(zp.zones.repoList[z + 1], c.offsets[z]) << "zone " << z + 1;
        const std::string placed = " section=0 x=2600000 y=10000 size=100000x50000";
        EXPECT_EQ(described(1, 0), std::vector<std::string>{"part=1 shape=0 zone=1" + placed});
        const std::string zone = std::to_string(c.secondHeadZone);
        EXPECT_EQ(described(c.secondHeadZone, 1),
                  std::vector<std::string>{"part=1 shape=0 zone=" + zone + placed});
        EXPECT_EQ(keptLines(kLaserStep, c.secondHeadZone),
                  withLengths({"pattern=2: 1=2610000 2=20000 37=107"}));
        ResetZonePostState();
        sink.clear();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
        NsDeleteFiles(inst.folder("FMS_TEMP") + "F*.SRC");
    }
}

// The scrap range (machine type 4's scrap cut, here set on a punch-laser machine) raises the
// pattern's right edge and adds a record of part -1 at its X after the pattern's records: it waits
// for zone 2, where both heads store it and its zone is kept for the join; no program is read for
// it. A range inside the parts' right edge (not forced) is dropped.
TEST_F(DivisionTest, ScrapRangeRecord) {
    struct Case {
        std::int32_t range;
        std::vector<std::int32_t> offsets;
        int flag; // the flag after the division
    };
    const Case cases[] = {{3500000, {0, 1000000}, 1}, {150000, {0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Job job = jobOf({part(1, 100, 50)}, {at(1, 100, 10, 100)},
                        {{hitList(1), oneHit()}, {hitList(1, "L00"), oneHit()}});
        job.machine.type_letter = 'L';
        prepare(job, 4000.0);
        ASSERT_EQ(zp.run.machineType, 1);
        zp.run.scrapRange = c.range;
        zp.run.scrapRangeFlag = 1;
        ASSERT_EQ(fndivprt(), 1) << ::testing::PrintToString(sink.texts());
        EXPECT_EQ(zp.run.scrapRangeFlag, c.flag);
        ASSERT_EQ(zp.zones.numZones, static_cast<int>(c.offsets.size()));
        for (std::size_t z = 0; z < c.offsets.size(); ++z)
            EXPECT_EQ(zp.zones.repoList[z + 1], c.offsets[z]) << "zone " << z + 1;
        if (c.flag) {
            const std::vector<std::string> scrap = {
                "part=-1 shape=0 zone=2 section=0 x=3500000 y=0 size=0x0"};
            EXPECT_EQ(described(2, 0), scrap);
            EXPECT_EQ(described(2, 1), scrap);
            EXPECT_EQ(zp.zones.scrapRangeZone, 2);
        }
        ResetZonePostState();
        sink.clear();
        NsDeleteFiles(inst.folder("FMS_TEMP") + "LOCZN*.DAT");
    }
}
