// The pattern break: lines whose hits change clamp class are stored as runs of one zone and
// class, each in the step file of its class. Machine M1, zone 1 at offset 0, clamps at 400 and
// 1400 mm: dead zones [360, 440] and [1360, 1440] up to Y 30 mm. Tool 107 is round 10 mm, tool
// 110 square 10 mm; the sheet is 1.6 mm thick. Every expected line was worked out by hand from
// the pattern's hits (comments give them).
#include "postpro/zonepost/tests/zpfixture.h"

#include "postpro/zonepost/breakwalk.h"

using namespace zptest;
using namespace zonepost;

namespace {

struct BreakCase {
    const char* what;
    std::string line;
    std::vector<std::string> ordinary; // clamp class 0 file
    std::vector<std::string> deadZone; // clamp class 1 file
};

} // namespace

TEST_F(ZonePostTest, PatternsBrokenIntoRuns) {
    const std::vector<BreakCase> cases = {
        {"holes along a line, only the middle one in the dead zone",
         // 200, 300, 400, 500, 600 at Y 10
         "pattern=18: 1=200000 2=10000 3=600000 4=10000 16=5 37=107",
         {"pattern=18: 1=200000 2=10000 3=300000 4=10000 16=1 30=89 15=0 37=107",
          "pattern=18: 1=500000 2=10000 3=600000 4=10000 16=1 30=89 15=0 37=107"},
         {"pattern=2: 1=400000 2=10000 15=0 37=107"}},
        {"a cut between two points: pitch 9.5 of the square tool, runs of 6, 9 and 6 hits",
         // first hit 305 (half the tool in), last 495, Y 5 (right side); hits 362-438 in the
         // dead zone
         "pattern=3: 1=300000 2=10000 3=500000 4=10000 37=110",
         {"pattern=82: 1=305000 2=5000 5=47500 11=0 19=9500 84=0 83=1600 15=0 37=110",
          "pattern=82: 1=447500 2=5000 5=47500 11=0 19=9500 84=0 83=1600 15=0 37=110"},
         {"pattern=82: 1=362000 2=5000 5=76000 11=0 19=9500 84=0 83=1600 15=0 37=110"}},
        {"a grid whose first hole is not punched and whose rows hold one hole",
         // rows at Y 10 (skipped), 30 (dead zone: at the depth) and 50
         "pattern=31: 1=400000 2=10000 11=0 17=1 18=3 21=10000 22=20000 30=78 37=107",
         {"pattern=2: 1=400000 2=50000 15=0 37=107"},
         {"pattern=2: 1=400000 2=30000 15=0 37=107"}},
        {"a filled rectangle: runs row by row, never round a corner",
         // rows of 11 hits 355..445 by 9 at Y 10, 15 (backwards) and 20
         "pattern=4: 1=350000 2=5000 5=100000 6=20000 11=0 37=110",
         {"pattern=2: 1=355000 2=10000 15=0 37=110", "pattern=2: 1=445000 2=10000 15=0 37=110",
          "pattern=2: 1=445000 2=15000 15=0 37=110", "pattern=2: 1=355000 2=15000 15=0 37=110",
          "pattern=2: 1=355000 2=20000 15=0 37=110", "pattern=2: 1=445000 2=20000 15=0 37=110"},
         {"pattern=82: 1=364000 2=10000 5=72000 11=0 19=9000 84=0 83=1600 15=0 37=110",
          "pattern=82: 1=436000 2=15000 5=72000 11=180000 19=9000 84=0 83=1600 15=0 37=110",
          "pattern=82: 1=364000 2=20000 5=72000 11=0 19=9000 84=0 83=1600 15=0 37=110"}},
        {"a bolt-hole circle of -4 holes: clockwise by 90 degrees",
         // holes at 270 (400, 20: dead zone), 180, 90 and 0 degrees; the arc step 47.124 mm
         // rounded up to 47.13
         "pattern=6: 1=400000 2=50000 9=30000 12=270000 16=-4 37=107",
         {"pattern=13: 1=400000 2=50000 8=67 9=30000 12=180000 14=-180000 19=47130 15=0 37=107"},
         {"pattern=2: 1=400000 2=20000 15=0 37=107"}},
        {"a shear-proof area ends exactly at its width",
         // rows at Y 10, 16.65 and 23.3 (the width 23.3 less half the tool's 10)
         "pattern=80: 1=350000 2=5000 5=100000 6=23300 11=0 37=110 81=10000 82=10000",
         {"pattern=2: 1=355000 2=10000 15=0 37=110", "pattern=2: 1=445000 2=10000 15=0 37=110",
          "pattern=2: 1=445000 2=16650 15=0 37=110", "pattern=2: 1=355000 2=16650 15=0 37=110",
          "pattern=2: 1=355000 2=23300 15=0 37=110", "pattern=2: 1=445000 2=23300 15=0 37=110"},
         {"pattern=82: 1=364000 2=10000 5=72000 11=0 19=9000 84=0 83=1600 15=0 37=110",
          "pattern=82: 1=436000 2=16650 5=72000 11=180000 19=9000 84=0 83=1600 15=0 37=110",
          "pattern=82: 1=364000 2=23300 5=72000 11=0 19=9000 84=0 83=1600 15=0 37=110"}},
        {"hits in the band between the dead zones, one zone: unchanged",
         "pattern=18: 1=500000 2=10000 3=1300000 4=10000 16=5 37=107",
         {"pattern=18: 1=500000 2=10000 3=1300000 4=10000 16=5 37=107"},
         {}},
        {"a pattern clear of the band fits the zone whole",
         "pattern=18: 1=300000 2=100000 3=500000 4=100000 16=5 37=107",
         {"pattern=18: 1=300000 2=100000 3=500000 4=100000 16=5 37=107"},
         {}},
        {"a bolt-hole circle without holes stays whole at its centre",
         "pattern=6: 1=400000 2=20000 9=30000 12=0 16=0 37=107",
         {},
         {"pattern=6: 1=400000 2=20000 9=30000 12=0 16=0 37=107"}},
        {"holes along an arc without holes stay whole at its centre",
         "pattern=19: 1=1000000 2=500000 9=30000 12=0 14=10000 16=-2 37=107",
         {"pattern=19: 1=1000000 2=500000 9=30000 12=0 14=10000 16=-2 37=107"},
         {}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_EQ(breakLine(c.line), 0);
        EXPECT_EQ(stepLines(SOURCE_BREAK_STEP, 0), withLengths(c.ordinary));
        EXPECT_EQ(fileLines(inst, stepPath(SOURCE_BREAK_STEP, 1)), withLengths(c.deadZone));
        EXPECT_TRUE(sink.records().empty()) << sink.texts()[0];
        std::filesystem::remove(inst.host(stepPath(SOURCE_BREAK_STEP, 0)));
        std::filesystem::remove(inst.host(stepPath(SOURCE_BREAK_STEP, 1)));
    }
}

// Lines without a hit of their own, and lines the break does not take.
TEST_F(ZonePostTest, PatternsWithoutPositions) {
    start();
    // Pattern 34 first in its step: zone 1, class 0; after a dead-zone line: its class.
    ASSERT_EQ(breakLine("pattern=34: 27=500"), 0);
    ASSERT_EQ(breakLine("pattern=2: 1=400000 2=10000 37=107"), 0);
    ASSERT_EQ(breakLine("pattern=34: 27=700"), 0);
    // Pattern 48 disappears; pattern 16 is refused.
    ASSERT_EQ(breakLine("pattern=48: 62=1"), 0);
    EXPECT_EQ(breakLine("pattern=16: 1=100000 2=100000 5=50000 11=0 37=107"), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"sBreakPattern- illegal pattern no. 16"});
    EXPECT_EQ(stepLines(SOURCE_BREAK_STEP, 0), withLengths({"pattern=34: 27=500"}));
    EXPECT_EQ(fileLines(inst, stepPath(SOURCE_BREAK_STEP, 1)),
              withLengths({"pattern=2: 1=400000 2=10000 37=107", "pattern=34: 27=700"}));
}

// A nibbling or punching line of pitch 0 (a damaged source) places no hit: the break refuses it
// after the pitch's message, and nothing of it is stored.
TEST_F(ZonePostTest, LinesOfPitchZeroAreRefused) {
    for (const char* line : {"pattern=81: 1=100000 2=10000 5=50000 11=0 19=0 84=0 37=107",
                             "pattern=82: 1=100000 2=10000 5=50000 11=0 19=0 84=0 83=1600 37=107",
                             "pattern=92: 1=100000 2=10000 5=50000 11=0 19=0 37=107"}) {
        SCOPED_TRACE(line);
        start();
        sink.clear();
        EXPECT_EQ(breakLine(line), -1);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"sPitchAdjustNum - Fatal error, pitch is 0."});
        EXPECT_TRUE(stepLines(SOURCE_BREAK_STEP, 0).empty());
    }
}

// A round hole cut in a dead zone first stores its roughing (the centre and the rings inside it),
// once, then the runs of its contour; one that is not cut stores only its own line.
TEST_F(ZonePostTest, RoundHoleRoughing) {
    start();
    // Centre (400, 45), diameter 50 inside ('I') with the round 10 mm tool: the contour runs on
    // radius 20 (63 holes), rings of radius 4.5 (6 holes), 11 (8) and 16.5 (16).
    ASSERT_EQ(breakLine("pattern=30: 1=400000 2=45000 8=73 10=50000 37=107"), 0);
    const std::vector<std::string> ordinary = stepLines(SOURCE_BREAK_STEP, 0);
    const std::vector<std::string> deadZone = fileLines(inst, stepPath(SOURCE_BREAK_STEP, 1));
    auto patterns = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            out.push_back(l.substr(0, l.find(' ')));
        return out;
    };
    EXPECT_EQ(patterns(ordinary),
              (std::vector<std::string>{"pattern=2", "pattern=6", "pattern=6", "pattern=13",
                                        "pattern=19", "pattern=13", "pattern=13"}));
    EXPECT_EQ(patterns(deadZone), (std::vector<std::string>{"pattern=13", "pattern=13"}));
    ASSERT_EQ(ordinary.size(), 7u);
    EXPECT_EQ(ordinary[0], withLength("pattern=2: 1=400000 2=45000 15=0 37=107"));
    EXPECT_EQ(ordinary[1],
              withLength("pattern=6: 1=400000 2=45000 9=4500 12=45000 15=0 16=6 28=70 37=107"));
    EXPECT_EQ(ordinary[2],
              withLength("pattern=6: 1=400000 2=45000 9=11000 12=0 15=0 16=8 28=70 37=107"));
    // The nibbled contour keeps the hole's side and radius.
    EXPECT_NE(ordinary[5].find(" 8=73 9=25000 "), std::string::npos) << ordinary[5];
    EXPECT_TRUE(sink.records().empty());

    // Clear of the dead zones: the line alone.
    start();
    ASSERT_EQ(breakLine("pattern=30: 1=1000000 2=500000 8=73 10=50000 37=107"), 0);
    EXPECT_EQ(stepLines(SOURCE_BREAK_STEP, 0),
              withLengths({"pattern=30: 1=1000000 2=500000 8=73 10=50000 37=107"}));
}

namespace {

struct RunCase {
    const char* what;
    float lastX;
    int count;
    int mode;
    std::string expected;
};

} // namespace

// The run line by its count, mode and pitch (bound 1.6 mm), with the source line's tool angle,
// tool, flag words and tool-change word.
TEST_F(ZonePostTest, RunLines) {
    start();
    // Item 101 without the kept-together bits, so that no first or last mark is added.
    const std::string carried = " 15=45000 37=107 101=4 104=1001 211=5";
    const std::vector<RunCase> cases = {
        {"one hit", 100.0f, 1, 0, "pattern=2: 1=100000 2=50000" + carried},
        {"two hits", 102.0f, 2, 0,
         "pattern=18: 1=100000 2=50000 3=102000 4=50000 16=1 30=89" + carried},
        {"pitch below the bound", 102.0f, 3, 0,
         "pattern=81: 1=100000 2=50000 5=2000 11=0 19=1000 84=0" + carried},
        {"pitch at the bound or above", 103.2f, 3, 0,
         "pattern=82: 1=100000 2=50000 5=3200 11=0 19=1600 84=0 83=1600" + carried},
        {"a nibbling line keeps pattern 81", 110.0f, 3, 1,
         "pattern=81: 1=100000 2=50000 5=10000 11=0 19=5000 84=0" + carried},
        {"holes stay holes", 110.0f, 3, -1,
         "pattern=18: 1=100000 2=50000 3=110000 4=50000 16=2 30=89" + carried},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = lineBytes("pattern=3: 15=45000 37=107 101=4 104=1001 211=5");
        sDivideSourceCode(reinterpret_cast<const unsigned char*>(source.data()));
        zonepost::brk::Run run;
        run.start.x = 100.0f;
        run.start.y = 50.0f;
        run.last.x = c.lastX;
        run.last.y = 50.0f;
        run.count = c.count;
        run.zone = 1;
        run.clamp = 0;
        zp.steps.currentStep = SOURCE_BREAK_STEP;
        ASSERT_EQ(zonepost::brk::sStoreLineRun(run, 1.6, c.mode), 0);
        EXPECT_EQ(stepLines(SOURCE_BREAK_STEP, 0).back(), withLength(c.expected));
    }
}
