// Zones and clamp dead zones: the zone of a hit, the classification of hits, the whole-pattern
// test, the position of a dead-zone file and the repositioning lines. The machine is M1: clamps
// at 400 and 1400 mm, dead zones [360, 440] and [1360, 1440], 30 mm deep, X travel 3000 mm.
#include "postpro/zonepost/tests/zpfixture.h"

#include "postpro/zonepost/breakwalk.h"

#include <cfloat>

using namespace zptest;
using namespace zonepost;

namespace {

NsToolEntry tool(int number) {
    return fnToolOfLine(number);
}

} // namespace

TEST_F(ZonePostTest, ZoneOfAHit) {
    start();
    zp.zones.numZones = 2;
    zp.zones.repoList[2] = 1000000;
    const struct {
        int currentZone;
        int step;
        double x;
        int zone;
    } cases[] = {
        {1, 1, -5.0, 1},     // left of the sheet in zone 1 counts as 0
        {1, 1, 3000.0, 1},   // the zone's travel end
        {1, 1, 3000.01, -1}, // beyond it
        {2, 1, -5.0, -1},    // not in zone 2
        {2, 1, 1000.0, 2},   // only the zone being divided is tested
        {1, 20, 1500.0, 2},  // path-sorted steps search from the last zone down
        {1, 20, 500.0, 1},
    };
    for (const auto& c : cases) {
        zp.zones.currentZone = static_cast<std::int16_t>(c.currentZone);
        zp.steps.currentStep = static_cast<std::int16_t>(c.step);
        EXPECT_EQ(sGetZoneNo(c.x, 101), c.zone) << c.x << " zone " << c.currentZone;
    }
    EXPECT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[1], "sGetZoneNo - Fatal error. StepNo=1 zoneNo=2 numZone=2 x=-5.000 "
                               "repoList[]=1000000");
}

TEST_F(ZonePostTest, HitsInTheClampDeadZones) {
    start();
    zp.steps.currentStep = SOURCE_BREAK_STEP;
    const struct {
        double x, y;
        int clampClass;
        int band;
    } cases[] = {
        {440.0, 10.0, 1, 1},                          // on the interval's end
        {360.0, 10.0, 1, 1},   {440.001, 10.0, 0, 1}, // in the band between the intervals
        {400.0, 30.0, 1, 1},                          // at the depth
        {400.0, 30.001, 0, 0}, {1400.0, 0.0, 1, 1},   {2000.0, 50.0, 0, 0},
    };
    for (const auto& c : cases) {
        zonepost::HitAttr attr;
        sInitHitAttr(attr);
        ASSERT_EQ(sUpdateAttr(attr, c.x, c.y, tool(101)), 0);
        EXPECT_EQ(attr.clampClass, c.clampClass) << c.x << ", " << c.y;
        EXPECT_EQ(attr.band, c.band) << c.x << ", " << c.y;
        EXPECT_EQ(attr.zone, 1);
    }
    // The extent of hits left of the sheet: the largest X starts below every X.
    zonepost::HitAttr attr;
    sInitHitAttr(attr);
    ASSERT_EQ(sUpdateAttr(attr, -2.0, 50.0, tool(101)), 0);
    ASSERT_EQ(sUpdateAttr(attr, -3.0, 50.0, tool(101)), 0);
    EXPECT_FLOAT_EQ(attr.maxX, -2.0f);
    EXPECT_FLOAT_EQ(attr.minX, -3.0f);
    // Beyond the sheet and its allowance (127 mm).
    EXPECT_EQ(sUpdateAttr(attr, 2627.001, 50.0, tool(101)), -1);
    EXPECT_EQ(sink.texts().back(), "sUpdateAttr - Punching X position overflow the maximum "
                                   "punching area.\n Please change the sheet size.");
    // Across the sheet (1250 mm) the same allowance on either side, for a line that punches; a
    // positioning move (pattern 15) goes where the travel lets it.
    const double sheetY = zp.run.sheetY;
    zonepost::brk::current.punches = false;
    EXPECT_EQ(sUpdateAttr(attr, 100.0, sheetY + 200.0, tool(101)), 0);
    zonepost::brk::current.punches = true;
    for (const double y : {sheetY + 127.001, -127.001}) {
        sink.clear();
        EXPECT_EQ(sUpdateAttr(attr, 100.0, y, tool(101)), -1) << y;
        EXPECT_EQ(sink.texts(), std::vector<std::string>{"sUpdateAttr - Punching Y position "
                                                         "overflow the maximum punching area.\n "
                                                         "Please change the sheet size."});
    }
    EXPECT_EQ(sUpdateAttr(attr, 100.0, sheetY + 127.0, tool(101)), 0);
    EXPECT_EQ(sUpdateAttr(attr, 100.0, -127.0, tool(101)), 0);
}

TEST_F(ZonePostTest, ClampsOffTheSheetStopTheDivision) {
    start();
    zp.steps.currentStep = SOURCE_BREAK_STEP;
    zp.run.sheetX = 1300.0;
    zonepost::HitAttr attr;
    EXPECT_EQ(sUpdateAttr(attr, 100.0, 50.0, tool(101)), -1);
    EXPECT_EQ(sUpdateAttr(attr, 100.0, 50.0, tool(101)), -1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "Clamp position is out of material.\nPlease check clamp position "
                                "setting."}));
    EXPECT_EQ(zp.run.incomplete, 1);
}

TEST_F(ZonePostTest, WholePatternInOneZone) {
    start();
    zp.steps.currentStep = SOURCE_BREAK_STEP;
    const struct {
        zonepost::PatternBox box;
        int zone;
    } cases[] = {
        {{100.0, 30.001, 2000.0}, 1}, {{100.0, 30.0, 2000.0}, 0}, // at the depth: in the band
        {{3.81, 50.0, 2996.19}, 1},   {{3.80, 50.0, 2000.0}, 0},  // the travel less the margin
        {{100.0, 50.0, 2996.2}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sFitZone(c.box, tool(101)), c.zone) << c.box.minX << " " << c.box.minY;
    // Without clamps the band does not matter.
    zp.mach.numClamps = 0;
    EXPECT_EQ(sFitZone({100.0, 0.0, 2000.0}, tool(101)), 1);
}

namespace {

struct RepoCase {
    const char* what;
    double clamp1; // mm
    double sheetX;
    double hitX; // a dead-zone hit at Y 10
    bool batch;
    double position; // of the zone's clamp-class-1 files
    int incomplete;
    const char* message;
};

} // namespace

TEST_F(ZonePostTest, PositionOfTheDeadZoneFiles) {
    const std::vector<RepoCase> cases = {
        {"room on the right", 400, 2500, 364.5, false, 4.52, 0, nullptr},
        {"room on the left only", 400, 1440, 364.5, false, -75.52, 0, nullptr},
        {"no room", 60, 1470, 60.0, false, 0.0, 1,
         "Can't conclude positive reposition to avoid clamp dead zone.\nPlease change the clamp "
         "position."},
        {"no room in a batch run", 60, 1470, 60.0, true, 0.0, 1, nullptr},
    };
    for (const RepoCase& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        Job job;
        job.setup.clamp1 = static_cast<std::int32_t>(c.clamp1 * 1000);
        job.head.batch = c.batch ? 1 : 0;
        inst.writeFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR", std::string(999 * 6, '\0'));
        start(job, c.sheetX);
        zp.steps.currentStep = SOURCE_BREAK_STEP;
        zonepost::HitAttr attr;
        ASSERT_EQ(sUpdateAttr(attr, c.hitX, 10.0, tool(101)), 0);
        ASSERT_EQ(attr.clampClass, 1);
        EXPECT_NEAR(sGetRepoPos(1, 1, SOURCE_BREAK_STEP), c.position, 1e-4);
        EXPECT_EQ(zp.run.incomplete, c.incomplete);
        if (c.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(sink.records().empty());
        // Clamp class 0 and the unloader step keep the zone's own position.
        EXPECT_EQ(sGetRepoPos(1, 0, SOURCE_BREAK_STEP), 0.0);
        EXPECT_EQ(sGetRepoPos(1, 1, UPN_BREAK_STEP), 0.0);
        const std::string errors = inst.readFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR");
        EXPECT_EQ(errors[0], c.batch ? 22 : 0);
    }
}

namespace {

struct MoveCase {
    const char* what;
    double sheetX;
    double current;
    double target;
    int tool;
    int firstReposition; // NSTSETUP.DAT byte 136
    std::vector<std::string> lines;
};

std::string moveLine(int x, int y, int distance, char first) {
    return "pattern=8 len=34 res=0: 1=" + std::to_string(x) + " 2=" + std::to_string(y) +
           " 26=" + std::to_string(distance) + " 44=78 85=" + std::to_string(first);
}

} // namespace

// The repositioning lines between two sheet positions (hold-down Y 100 mm): whole strokes of
// 2996.19 mm and the rest; a move that gains nothing writes nothing.
TEST_F(ZonePostTest, RepositioningLines) {
    const std::vector<MoveCase> cases = {
        {"2.5 strokes on a long sheet",
         10000,
         0,
         7490.475,
         0,
         0,
         {moveLine(2996190, 100000, 2996190, 'Y'), moveLine(5992380, 100000, 2996190, 'Y'),
          moveLine(8988570, 100000, 1498100, 'Y')}},
        {"first move of the run with G25",
         10000,
         0,
         100,
         0,
         1,
         {moveLine(2996190, 100000, 100000, 'N')}},
        {"back to the start", 2500, 100, 0, 0, 0, {moveLine(103810, 100000, -100000, 'Y')}},
        {"towards the sheet end, stopped short",
         2500,
         0,
         2600,
         0,
         0,
         {moveLine(2474600, 100000, 2470790, 'Y')}},
        {"gaining nothing", 2500, 2480, 2600, 0, 0, {}},
        {"station group 1", 10000, 0, 100, 101, 0, {moveLine(2996190, 140000, 100000, 'Y')}},
        {"station group 3", 10000, 0, 100, 312, 0, {moveLine(2996190, 60000, 100000, 'Y')}},
        {"station group 2", 10000, 0, 100, 206, 0, {moveLine(2996190, 100000, 100000, 'Y')}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.setup.hold_down_y = 100000;
        job.setup.first_reposition = static_cast<std::uint8_t>(c.firstReposition);
        start(job, c.sheetX);
        ASSERT_EQ(sCreateSortSrc(), 0);
        zp.sorted.currentTool = c.tool;
        EXPECT_EQ(sWriteMoveRepo(c.target, c.current), 0);
        ASSERT_EQ(sCloseSortSrc(), 0);
        std::vector<std::string> lines = fileLines(inst, zp.run.outputSource);
        ASSERT_GE(lines.size(), 2u);
        lines.erase(lines.begin()); // the program start
        lines.pop_back();           // the END line
        EXPECT_EQ(lines, c.lines);
    }
    // A repositioning to where the sheet is writes nothing.
    start();
    ASSERT_EQ(sCreateSortSrc(), 0);
    zp.zones.sheetPosition = 12.345;
    EXPECT_EQ(sRepoTo(12.345), 0);
    ASSERT_EQ(sCloseSortSrc(), 0);
    EXPECT_EQ(fileLines(inst, zp.run.outputSource).size(), 2u);
}
