// Hit registration: the points by which the ordering sees each pattern, the split of grids with
// 'N', and the reversal of two-ended lines in place (values worked out by hand from the rules).
#include "postpro/hitorder/tests/hitordertest.h"

#include "testsupport/recordingsink.h"

using hitordertest::CoreTest;
using hitordertest::lineBytes;
using hitordertest::lineForm;

namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Feeds pattern lines written as text to the ordering core and compares the points, runs and line
// bytes that come out with tables of expected values. In the registration tests a line is added to
// the global state, becomes a run with its hits, and the test reads both back from that state. The
// reversal tests go round registration and hand reverseRun a run that holds only bytes. Because
// state and settings are global, the table tests reset them for each row and set the row's flags
// before the line goes in, so rows do not depend on one another.
class Registration : public CoreTest {};

// One line to register, with the two flags that change how it is seen. Both default to off, so a
// row names them only where they matter.
struct PointCase {
    const char* what;
    std::string line;
    // Expected points in order, the entry first and the exit second. Their number also serves as
    // the expected hit count of the run, so a pattern seen by a single point lists just one.
    Points points;
    // With this set, the computed points lie on multiples of 10 units: 21506 becomes 21510 and
    // -39996 becomes -40000.
    bool millimetre = false;
    // Inside a block the rows expect one point where the same line alone gives two: the slot
    // leaves only its moved start 0,2500 and the arc only its centre.
    bool block = false;
};

// On side L a slot moves by half its width to the left of its travel, but only when it runs
// exactly along an axis: with 82=5000 a slot running up goes from x 0 to -2500, while an end at
// 100000,1 leaves both points alone. Halving drops the fraction, so 5001 gives 2500 and -5001
// gives -2500, not -2501.
TEST_F(Registration, PointsOfEachPattern) {
    const PointCase cases[] = {
        {"single hit", "pattern=2: 1=10000 2=20000 37=101", {{10000, 20000}}},
        {"a pattern with one end", "pattern=6: 1=5000 2=6000 9=3000 16=4 37=101", {{5000, 6000}}},
        {"slot, side L, travel 0 degrees: half the width up",
         "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=5000 37=101",
         {{0, 2500}, {100000, 2500}}},
        {"slot, side L, travel 90 degrees: to the left",
         "pattern=3: 1=0 2=0 3=0 4=100000 36=76 82=5000 37=101",
         {{-2500, 0}, {-2500, 100000}}},
        {"slot, side L, travel 180 degrees: down",
         "pattern=3: 1=100000 2=0 3=0 4=0 36=76 82=5000 37=101",
         {{100000, -2500}, {0, -2500}}},
        {"slot, side L, travel 270 degrees: to the right",
         "pattern=3: 1=0 2=100000 3=0 4=0 36=76 82=5000 37=101",
         {{2500, 100000}, {2500, 0}}},
        {"slot, side R keeps its points",
         "pattern=3: 1=0 2=0 3=100000 4=0 36=82 82=5000 37=101",
         {{0, 0}, {100000, 0}}},
        {"slot, side L off the axes keeps its points",
         "pattern=3: 1=0 2=0 3=100000 4=1 36=76 82=5000 37=101",
         {{0, 0}, {100000, 1}}},
        {"slot of odd width: the half is cut toward zero",
         "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=5001 37=101",
         {{0, 2500}, {100000, 2500}}},
        {"slot of negative odd width",
         "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=-5001 37=101",
         {{0, -2500}, {100000, -2500}}},
        {"line of hits", "pattern=18: 1=0 2=0 3=30000 4=0 16=3 30=78 37=101", {{0, 0}, {30000, 0}}},
        {"arc from 300 degrees over 100 ends at 40",
         "pattern=13: 1=100000 2=100000 9=50000 12=300000 14=100000 37=101",
         {{125000, 56698}, {138302, 132139}}},
        {"arc turning clockwise below 0 degrees",
         "pattern=13: 1=100000 2=100000 9=50000 12=30000 14=-60000 37=101",
         {{143301, 125000}, {143301, 75000}}},
        {"hits on an arc: start plus three steps",
         "pattern=19: 1=100000 2=100000 9=50000 12=0 14=30000 16=4 37=101",
         {{150000, 100000}, {100000, 150000}}},
        {"grid by columns, odd column count: exits at the far corner",
         "pattern=31: 1=0 2=0 11=0 17=3 18=4 21=10000 22=20000 30=89 34=86 37=101",
         {{0, 0}, {20000, 60000}}},
        {"grid by columns, even column count: exits in its first row",
         "pattern=31: 1=0 2=0 11=0 17=2 18=4 21=10000 22=20000 30=89 34=86 37=101",
         {{0, 0}, {10000, 0}}},
        {"grid by rows, even row count: exits above its start column",
         "pattern=31: 1=0 2=0 11=0 17=3 18=2 21=10000 22=20000 30=89 34=72 37=101",
         {{0, 0}, {0, 20000}}},
        {"grid by rows, odd row count",
         "pattern=31: 1=0 2=0 11=0 17=3 18=3 21=10000 22=20000 "
         "30=89 34=72 37=101",
         {{0, 0}, {20000, 40000}}},
        {"grid turned 30 degrees, inch: exit rounded to thousandths",
         "pattern=31: 1=5000 2=5000 11=30000 17=3 18=4 21=10000 22=20000 30=89 34=86 37=101",
         {{5000, 5000}, {-7679, 66962}}},
        {"grid turned 30 degrees, millimetre: exit rounded to 0.01",
         "pattern=31: 1=5000 2=5000 11=30000 17=3 18=4 21=10000 22=20000 30=89 34=86 37=101",
         {{5000, 5000}, {-7680, 66960}},
         true},
        {"nibbled line 81, millimetre: both ends on 0.01",
         "pattern=81: 1=10004 2=20006 5=50000 11=0 84=3000 37=101",
         {{10000, 21510}, {60000, 21510}},
         true},
        {"nibbled line 81, inch",
         "pattern=81: 1=10004 2=20006 5=50000 11=0 84=3000 37=101",
         {{10004, 21506}, {60004, 21506}}},
        {"nibbled line 82 of negative length runs the other way, millimetre",
         "pattern=82: 1=10004 2=20006 5=-50000 11=0 84=3000 37=101",
         {{10000, 18510}, {-40000, 18510}},
         true},
        {"nibbled line 80: tool half-length less the start offset",
         "pattern=80: 1=0 2=0 5=100000 11=0 81=10000 82=6000 39=1000 37=101",
         {{4000, 3000}, {96000, 3000}}},
        {"nibbled area 80, four passes: exit above the entry",
         "pattern=80: 1=0 2=0 5=100000 6=20000 11=0 81=10000 82=6000 39=1000 37=101",
         {{4000, 3000}, {4000, 17000}}},
        {"nibbled area 80, three passes: exit at the far end",
         "pattern=80: 1=0 2=0 5=100000 6=15000 11=0 81=10000 82=6000 39=1000 37=101",
         {{4000, 3000}, {96000, 12000}}},
        {"in a block a slot is seen by its moved start",
         "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=5000 37=101",
         {{0, 2500}},
         false,
         true},
        {"in a block an arc is seen by its centre",
         "pattern=13: 1=100000 2=100000 9=50000 12=300000 14=100000 37=101",
         {{100000, 100000}},
         false,
         true},
        {"in a block a nibbled line is seen by its entry",
         "pattern=81: 1=10004 2=20006 5=50000 11=0 84=3000 37=101",
         {{10004, 21506}},
         false,
         true},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the hits of earlier rows would still be in the table, and the new run
        // would not start at hit 0.
        hitorder::resetState();
        hitorder::State& s = hitorder::state();
        // Both flags have to be in place before add, because the points are worked out while the
        // line is registered.
        s.settings.millimetre = c.millimetre;
        s.blockA = c.block;
        const int r = add(c.line);
        EXPECT_EQ(points(), c.points);
        EXPECT_EQ(s.runs[r].hits, static_cast<int>(c.points.size()));
        EXPECT_EQ(s.runs[r].firstHit, 0);
        // Each hit must lead back to its run and carry the byte length of that run's line. For the
        // single hit this is 22: 4 bytes in front and 6 for each of its three items.
        for (const hitorder::Hit& h : s.hits) {
            EXPECT_EQ(h.run, r);
            EXPECT_EQ(h.length, static_cast<std::int32_t>(s.runs[r].bytes.size()));
        }
    }
}

TEST_F(Registration, PitchRuleWithZeroSizeShowsItsMessageAndCountsNothing) {
    // Created ahead of the first pitchCount call, so that the message shown by that call is
    // recorded.
    testsupport::RecordingSink sink;
    EXPECT_EQ(hitorder::pitchCount(20.0, 0.0), 0);
    // This has to stop the test on failure, because the next check reads the first text and an
    // empty list has none.
    ASSERT_EQ(sink.texts().size(), 1u);
    EXPECT_EQ(sink.texts()[0], "sPitchLengthNum - Fatal error, punch_x is 0.");
    // (20 - 6) / 5.7 = 2.46: three; an even division stays.
    EXPECT_EQ(hitorder::pitchCount(20.0, 6.0), 3);
    // With both signs turned the quotient is -14 / -5.7, again 2.46, so the count is still a
    // positive three.
    EXPECT_EQ(hitorder::pitchCount(-20.0, -6.0), 3);
    // (17.4 - 6) / 5.7 comes to two pitches, which must not be taken up to three.
    EXPECT_EQ(hitorder::pitchCount(17.4, 6.0), 2);
    // Still the one message from the zero size; the three counts above add none.
    EXPECT_EQ(sink.texts().size(), 1u);
}

// A grid and what its split must leave. The forms include the line length, the second byte and the
// items in their stored order, so an item added, lost or moved fails the row as well.
struct SplitCase {
    const char* what;
    std::string grid;
    std::vector<std::string> lines; // the two lines made, as their forms
    // Four points in each row: entry and exit of the first line, then entry and exit of the
    // second.
    Points points;
};

// The first column or row becomes a line that keeps 30=78; the rest starts one pitch across from
// that line's far end and gets 30=89. For three columns by four rows the line runs from 0,0 to
// 0,60000 in 4 - 1 = 3 steps. The rest starts at 10000,60000 with 17=2 and the row pitch turned to
// -20000, since it is now walked from the top down.
TEST_F(Registration, GridsWithNSplitIntoAFirstRowAndTheRest) {
    // Pitches turn with the grid: at 90 degrees the row pitch of 20000 leads to -20000,0 and the
    // column pitch of 10000 adds 0,10000, so the second line starts at -20000,10000. Items 101,
    // 103 and 104 pass to both lines when present, and a missing item 15 is written as 0. Without
    // item 34 the remaining grid is given 34=72, the value the rows split by rows carry.
    const SplitCase cases[] = {
        {"two columns by four rows, by columns: two lines of three hits, the second back down",
         "pattern=31: 1=0 2=0 11=0 15=7 17=2 18=4 21=10000 22=20000 30=78 34=86 37=101 101=768 "
         "103=5",
         {"pattern=18 len=64 res=0: 1=0 2=0 3=0 4=60000 15=7 16=3 30=78 37=101 101=768 103=5",
          "pattern=18 len=64 res=0: 1=10000 2=60000 3=10000 4=0 15=7 16=3 30=89 37=101 101=768 "
          "103=5"},
         {{0, 0}, {0, 60000}, {10000, 60000}, {10000, 0}}},
        {"three columns by four rows: a line and a grid from the top of the second column",
         "pattern=31: 1=0 2=0 11=0 15=7 17=3 18=4 21=10000 22=20000 30=78 34=86 37=101",
         {"pattern=18 len=52 res=0: 1=0 2=0 3=0 4=60000 15=7 16=3 30=78 37=101",
          "pattern=31 len=70 res=0: 1=10000 2=60000 11=0 15=7 17=2 18=4 21=10000 22=-20000 "
          "30=89 34=86 37=101"},
         {{0, 0}, {0, 60000}, {10000, 60000}, {20000, 60000}}},
        {"three columns by two rows, by rows: two lines, the second back along the top row",
         "pattern=31: 1=0 2=0 11=0 15=7 17=3 18=2 21=10000 22=20000 30=78 34=72 37=101",
         {"pattern=18 len=52 res=0: 1=0 2=0 3=20000 4=0 15=7 16=2 30=78 37=101",
          "pattern=18 len=52 res=0: 1=20000 2=20000 3=0 4=20000 15=7 16=2 30=89 37=101"},
         {{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}}},
        {"three by three by rows: a line and a grid with the column pitch turned",
         "pattern=31: 1=0 2=0 11=0 15=7 17=3 18=3 21=10000 22=20000 30=78 34=72 37=101",
         {"pattern=18 len=52 res=0: 1=0 2=0 3=20000 4=0 15=7 16=2 30=78 37=101",
          "pattern=31 len=70 res=0: 1=20000 2=20000 11=0 15=7 17=3 18=2 21=-10000 22=20000 "
          "30=89 34=72 37=101"},
         {{0, 0}, {20000, 0}, {20000, 20000}, {20000, 40000}}},
        {"no direction letter: split as by rows",
         "pattern=31: 1=0 2=0 11=0 17=3 18=3 21=10000 22=20000 30=78 37=101 104=-1",
         {"pattern=18 len=58 res=0: 1=0 2=0 3=20000 4=0 15=0 16=2 30=78 37=101 104=-1",
          "pattern=31 len=76 res=0: 1=20000 2=20000 11=0 15=0 17=3 18=2 21=-10000 22=20000 "
          "30=89 34=72 37=101 104=-1"},
         {{0, 0}, {20000, 0}, {20000, 20000}, {20000, 40000}}},
        {"two by two by columns turned 90 degrees",
         "pattern=31: 1=0 2=0 11=90000 15=7 17=2 18=2 21=10000 22=20000 30=78 34=86 37=101",
         {"pattern=18 len=52 res=0: 1=0 2=0 3=-20000 4=0 15=7 16=1 30=78 37=101",
          "pattern=18 len=52 res=0: 1=-20000 2=10000 3=0 4=10000 15=7 16=1 30=89 37=101"},
         {{0, 0}, {-20000, 0}, {-20000, 10000}, {0, 10000}}},
        {"an item 101 of -999 counts as absent",
         "pattern=31: 1=0 2=0 11=0 15=7 17=2 18=4 21=10000 22=20000 30=78 34=86 37=101 101=-999",
         {"pattern=18 len=52 res=0: 1=0 2=0 3=0 4=60000 15=7 16=3 30=78 37=101",
          "pattern=18 len=52 res=0: 1=10000 2=60000 3=10000 4=0 15=7 16=3 30=89 37=101"},
         {{0, 0}, {0, 60000}, {10000, 60000}, {10000, 0}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        hitorder::resetState();
        hitorder::State& s = hitorder::state();
        // A start value other than zero shows that a split adds to the count: one grid turned into
        // two lines makes 10 into 11.
        s.outputLines = 10;
        const int r = add(c.grid);
        EXPECT_EQ(s.outputLines, 11);
        // The grid's own run is emptied but stays in the list, so the indexes of runs do not shift
        // and the two new lines stand at 1 and 2.
        EXPECT_TRUE(s.runs[r].bytes.empty());
        EXPECT_EQ(s.runs[r].hits, 0);
        ASSERT_EQ(s.runs.size(), 3u);
        EXPECT_EQ(lineForm(s.runs[1].bytes), c.lines[0]);
        EXPECT_EQ(lineForm(s.runs[2].bytes), c.lines[1]);
        EXPECT_EQ(points(), c.points);
    }
}

TEST_F(Registration, SkipByteCarriedAndSplitLinesNeverSplitAgain) {
    hitorder::State& s = hitorder::state();
    // Three columns leave a remainder of two, which is still a grid. With two columns the
    // remainder would be a plain line and could not show whether a grid is split again.
    add("pattern=31 res=1: 1=0 2=0 11=0 17=3 18=4 21=10000 22=20000 30=78 34=86 37=101");
    ASSERT_EQ(s.runs.size(), 3u);
    // Byte 1 of a line holds what the text form calls res; both new lines must take over the 1 of
    // the grid they came from.
    EXPECT_EQ(s.runs[1].bytes[1], 1);
    EXPECT_EQ(s.runs[2].bytes[1], 1);
    // The second line is a grid with 'Y': registered with its start and exit corner only.
    EXPECT_EQ(s.runs[2].hits, 2);
    // Together with the three runs, a count of one shows a single split; splitting the second line
    // again would have added to both.
    EXPECT_EQ(s.outputLines, 1);
}

// The same grid standing alone would be split because of 30=78. In a block it must stay whole, as
// the lines after it belong to the same run.
TEST_F(Registration, AGridThatOpensABlockIsNotSplit) {
    hitorder::State& s = hitorder::state();
    const int r =
        addBlock({"pattern=31: 1=0 2=0 11=0 17=3 18=4 21=10000 22=20000 30=78 34=86 37=101 101=768",
                  "pattern=2: 1=50000 2=50000 37=101 101=1280"});
    EXPECT_EQ(s.runs.size(), 1u);
    EXPECT_EQ(s.outputLines, 0);
    // The run holds both lines one after the other: 4 + 11 x 6 = 70 bytes for the grid and 4 + 4 x
    // 6 = 28 for the single hit.
    EXPECT_EQ(s.runs[r].bytes.size(), 70u + 28u);
    // The block is seen by the two ends of its first line; the point 50000,50000 of the second
    // line is not registered.
    EXPECT_EQ(points(), (Points{{0, 0}, {20000, 60000}}));
}

TEST_F(Registration, TheHitTableEndsBelow32767) {
    hitorder::State& s = hitorder::state();
    // Filled by hand to one entry below the limit, so that the single add further down takes the
    // last place.
    for (int i = 0; i < hitorder::kHitLimit - 1; ++i)
        s.hits.push_back({i, 0, 0, 22});
    // The hits pushed by hand came without a run, so an empty one is put in first and the added
    // line gets its own after it.
    s.runs.resize(1);
    add("pattern=2: 1=1 2=1 37=101");
    EXPECT_EQ(static_cast<int>(s.hits.size()), hitorder::kHitLimit);
    // One more would need index 32767: the program ends (checked in a run of the program).
}

// A line and the form it must have after one reversal; the flag matters only to rows whose moved
// origin or length is put on the 0.01 grid.
struct ReverseCase {
    const char* what;
    std::string line;
    std::string reversed;
    bool millimetre = false;
};

// Reversal must leave the same holes while the travel starts at the other end. With 30=78 the
// start is not punched: from 0 to 30000 in 3 steps the hits are 10000, 20000 and 30000. To punch
// those backwards the line has to start one pitch beyond the last, at 40000, and end at 10000.
TEST_F(Registration, ReversalRewritesTheLineFromItsFarEnd) {
    const ReverseCase cases[] = {
        {"slot: ends and side exchanged", "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=5000 37=101",
         "pattern=3 len=46 res=0: 1=100000 2=0 3=0 4=0 36=82 82=5000 37=101"},
        {"line of hits whose start is punched: ends exchanged",
         "pattern=18: 1=0 2=0 3=30000 4=0 16=3 30=89 37=101",
         "pattern=18 len=46 res=0: 1=30000 2=0 3=0 4=0 16=3 30=89 37=101"},
        {"line of hits whose start is not punched: both ends one pitch on",
         "pattern=18: 1=0 2=0 3=30000 4=0 16=3 30=78 37=101",
         "pattern=18 len=46 res=0: 1=40000 2=0 3=10000 4=0 16=3 30=78 37=101"},
        {"arc: start moved to its end, span and tool angle turned, sense changed",
         "pattern=13: 1=100000 2=100000 9=50000 12=300000 14=100000 15=5000 54=67 37=101",
         "pattern=13 len=52 res=0: 1=100000 2=100000 9=50000 12=40000 14=-100000 15=105000 54=65 "
         "37=101"},
        {"hits on an arc with the tool angle following",
         "pattern=19: 1=0 2=0 9=50000 12=350000 14=30000 16=4 15=1000 28=82 37=101",
         "pattern=19 len=58 res=0: 1=0 2=0 9=50000 12=80000 14=-30000 16=4 15=91000 28=82 37=101"},
        {"hits on an arc with a fixed tool angle; the remainder keeps its sign",
         "pattern=19: 1=0 2=0 9=50000 12=10000 14=-30000 16=4 15=1000 28=70 37=101",
         "pattern=19 len=58 res=0: 1=0 2=0 9=50000 12=-80000 14=30000 16=4 15=1000 28=70 37=101"},
        {"grid by columns, odd count: from the far corner, both pitches turned",
         "pattern=31: 1=0 2=0 11=0 17=3 18=4 21=10000 22=20000 30=89 34=86 37=101",
         "pattern=31 len=64 res=0: 1=20000 2=60000 11=0 17=3 18=4 21=-10000 22=-20000 30=89 "
         "34=86 37=101"},
        {"grid by columns, even count: the row pitch stays",
         "pattern=31: 1=0 2=0 11=0 17=2 18=4 21=10000 22=20000 30=89 34=86 37=101",
         "pattern=31 len=64 res=0: 1=10000 2=0 11=0 17=2 18=4 21=-10000 22=20000 30=89 34=86 "
         "37=101"},
        {"grid by rows, even count: the column pitch stays",
         "pattern=31: 1=0 2=0 11=0 17=3 18=2 21=10000 22=20000 30=89 34=72 37=101",
         "pattern=31 len=64 res=0: 1=0 2=20000 11=0 17=3 18=2 21=10000 22=-20000 30=89 34=72 "
         "37=101"},
        {"any other sense letter becomes C", "pattern=13: 1=0 2=0 9=5000 12=0 14=90000 54=65",
         "pattern=13 len=40 res=0: 1=0 2=0 9=5000 12=90000 14=-90000 54=67"},
        {"nibbled line 81, millimetre: origin to the far end on 0.01, width and angle turned",
         "pattern=81: 1=10004 2=20006 5=50000 11=0 84=3000 37=101",
         "pattern=81 len=40 res=0: 1=60000 2=20010 5=50000 11=180000 84=-3000 37=101", true},
        {"nibbled line 81, inch", "pattern=81: 1=10004 2=20006 5=50000 11=0 84=3000 37=101",
         "pattern=81 len=40 res=0: 1=60004 2=20006 5=50000 11=180000 84=-3000 37=101"},
        {"nibbled line 82 at 270 degrees, millimetre",
         "pattern=82: 1=10004 2=20006 5=50000 11=270000 84=3000 37=101",
         "pattern=82 len=40 res=0: 1=10000 2=-29990 5=50000 11=90000 84=-3000 37=101", true},
        {"nibbled line 80: origin to the far end, length turned",
         "pattern=80: 1=0 2=0 5=100000 11=0 81=10000 82=6000 39=1000 37=101",
         "pattern=80 len=52 res=0: 1=100000 2=0 5=-100000 11=0 81=10000 82=6000 39=1000 37=101"},
        {"nibbled length on the millimetre grid",
         "pattern=80: 1=0 2=0 5=100004 11=0 81=10000 "
         "82=6000 39=1000 37=101",
         "pattern=80 len=52 res=0: 1=100000 2=0 5=-100000 11=0 81=10000 82=6000 39=1000 37=101",
         true},
        {"nibbled area, four passes: origin up one width, sizes turned",
         "pattern=80: 1=0 2=0 5=100000 6=20000 11=0 81=10000 82=6000 39=1000 37=101",
         "pattern=80 len=58 res=0: 1=0 2=20000 5=100000 6=20000 11=0 81=-10000 82=-6000 39=1000 "
         "37=101"},
        {"nibbled area, three passes: origin to the far corner, length and sizes turned",
         "pattern=80: 1=0 2=0 5=100000 6=15000 11=0 81=10000 82=6000 39=1000 37=101",
         "pattern=80 len=58 res=0: 1=100000 2=15000 5=-100000 6=15000 11=0 81=-10000 82=-6000 "
         "39=1000 37=101"},
    };
    for (const ReverseCase& c : cases) {
        SCOPED_TRACE(c.what);
        hitorder::resetState();
        // Set after the reset, which would clear it, and before the reversal, which rounds by it.
        hitorder::state().settings.millimetre = c.millimetre;
        // Only the bytes are filled in: the reversal rewrites the line in place and needs no
        // registered hits here.
        hitorder::Run run;
        run.bytes = lineBytes(c.line);
        hitorder::reverseRun(run);
        EXPECT_EQ(lineForm(run.bytes), c.reversed);
    }
}

// Going there and back must lose nothing. For the line to 30000,40000 in 5 steps the pitch is
// 6000,8000, so the first reversal gives 36000,48000 to 6000,8000 and the second takes one pitch
// off again, back to 0,0 and 30000,40000.
TEST_F(Registration, ReversingTwiceGivesTheLineBack) {
    for (const char* line : {
             "pattern=3: 1=0 2=0 3=100000 4=0 36=76 82=5000 37=101",
             "pattern=18: 1=0 2=0 3=30000 4=40000 16=5 30=78 37=101",
             "pattern=31: 1=5000 2=7000 11=0 17=3 18=4 21=10000 22=20000 30=89 34=86 37=101",
             "pattern=31: 1=5000 2=7000 11=0 17=4 18=3 21=10000 22=20000 30=89 34=72 37=101",
         }) {
        SCOPED_TRACE(line);
        hitorder::Run run;
        run.bytes = lineBytes(line);
        // A copy, because reverseRun overwrites the bytes of the run it is given.
        const std::vector<unsigned char> original = run.bytes;
        hitorder::reverseRun(run);
        // Without this check a reversal that did nothing would pass the comparison below.
        EXPECT_NE(run.bytes, original);
        hitorder::reverseRun(run);
        EXPECT_EQ(lineForm(run.bytes), lineForm(original));
    }
}

} // namespace
