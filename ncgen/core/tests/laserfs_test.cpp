// The laser table of an FS controller (the laser head selected): lines and arcs with their "E"
// blocks by size, the beam on and the corner stop; the compensation words; the shapes and hole
// patterns with their word rules; the switching lines; the flag words after a statement; the
// program end and the macro with the laser head selected.
//
// The job: metric, 2 mm, an FS controller with the laser head selected, automatic conditions
// (the "E" blocks on), no compensation in the .TB2, a corner angle of 120 degrees, and the .TL3's
// line row (4) with sizes 25, 75 and 150 mm for conditions 2, 4 and 7 (the arc row 5 the same).
#include "ncgen/core/handlers.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/tests/handlerfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using gentest::joined;

// Builds a zeroed group, fills it from the front and puts it over row `shape` of the job's
// condition table, so entries the list does not name become 0. Sizes are in thousandths of a mm
// (25000 is 25 mm) and act as upper limits that count themselves, so they are given in rising
// order. The list's length is not checked and must fit the group's arrays.
void setRow(GenJob& j, int shape, std::initializer_list<std::pair<std::int32_t, int>> rows) {
    NsTl3Group group{};
    int i = 0;
    for (const auto& [size, condition] : rows) {
        group.values[i] = size;
        group.codes[i] = static_cast<std::int16_t>(condition);
        ++i;
    }
    // Copies the group whole, zeros included, so no entry of an earlier setRow on the same row
    // survives. The target must have the layout of NsTl3Group.
    std::memcpy(&j.laser.condTable.groups[shape], &group, sizeof group);
}

// Fixture for statement tests on an FS job. A test either hands checkFs a table of cases, or calls
// fresh() and fsJob() itself and then looks at the job's state between runs.
class LaserFsTest : public gentest::SourceTest {
  protected:
    // The base class comes first, so that the values of fsJob are the ones the test sees.
    void SetUp() override {
        SourceTest::SetUp();
        fsJob(job());
    }

    // Has to be applied again after each fresh(), because the tests start over from a new job. The
    // thickness is held twice, in mm as a float and in thousandths as a whole number, and the two
    // must agree.
    static void fsJob(GenJob& j) {
        j.fs = true;
        j.laserTable = true;
        j.thickness = 2.0f;
        j.head.thickness = 2000;
        // With conditionSwitch at 0 this gives automatic conditions: the E words come from the
        // table by size. explicitConditions turns both switches round.
        j.eWordSwitch = 1;
        j.conditionSwitch = 0;
        GenLaser& l = j.laser;
        l.tb2CutZ = 500;
        l.tb2RapidZ = 3000;
        l.tb2DefaultCondition = 1;
        // In thousandths of a degree. The tests of the corner stop set 200000 and 0 in its place.
        l.cornerAngle = 120000;
        // Matches the "G00Z2.5" in the expected blocks, which follows the rapid move to a start
        // elsewhere.
        l.cutHeight = 2500;
        l.raiseHeight = 5000;
        l.materialComment = true; // written at set-up of the run
        setRow(j, 4, {{25000, 2}, {75000, 4}, {150000, 7}});
        setRow(j, 5, {{25000, 2}, {75000, 4}, {150000, 7}});
    }

    // One job's run: the lines go through the same job in turn, so position, condition,
    // compensation and beam state carry over from one line to the next. The expected text is the
    // output of all the lines together, with "|" between blocks.
    struct Case {
        const char* what;
        std::function<void(GenJob&)> setup; // may be empty
        gentest::Lines lines;
        const char* expected;
    };
    // Runs each case on a new FS job, so no case depends on the one before it. The setup comes
    // after fsJob and can therefore override its values. The job of the last case is left in
    // place, and some tests check its state after this call; a case added at the end of such a
    // table changes what they see.
    void checkFs(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fresh();
            fsJob(job());
            // The cases give nullptr where they need no setup; calling an empty std::function
            // would throw.
            if (c.setup)
                c.setup(job());
            for (const std::string& line : c.lines) {
                setLine(line);
                // The statement is dispatched directly, without a program header or end, so the
                // expected text holds just the blocks of the statements themselves.
                pat_dispatch();
            }
            // Compares the whole output, so an extra, missing or reordered block fails the case.
            EXPECT_EQ(joined(blocks()), c.expected);
        }
    }
};

// Turns the choice by size off: cuts and shapes then write no E word, and a condition comes from
// pattern 315. Many shape cases use it simply to keep E words out of their expected blocks.
void explicitConditions(GenJob& j) {
    j.conditionSwitch = 1;
    j.eWordSwitch = 0;
}

// Puts the job in the state that a beam-on statement leaves (MCodeAndBeamSwitching checks the same
// two flags after pattern 331), without writing an M103 into the output.
void cutOpen(GenJob& j) {
    j.laser.cutting = true;
    j.laserShutterPending = false;
}

// Makes the decimal text of item 336 from bit numbers: {16, 17} gives 65536 + 131072 = 196608. The
// value is built unsigned so that bit 31 could be set as well, then written as a signed 32-bit
// number, the range the source's items have.
std::string flagWord(std::initializer_list<int> bits) {
    unsigned value = 0;
    for (int b : bits)
        value |= 1u << b;
    return std::to_string(static_cast<std::int32_t>(value));
}

// The length of a line picks the first row whose size is not below it: 60 mm and 70 mm fall in the
// 75 mm row (E4), 120 mm in the 150 mm row (E7). An E word goes out when the condition changes. In
// the case beyond the table the line from X60 to X260 is 200 mm long; it keeps E4, the condition
// of the line cut before it, and does not take the 7 of the table's last row.
TEST_F(LaserFsTest, LinesTakeTheirConditionBySize) {
    // Items 328 and 329 are the end point and 307 and 308 the start, in thousandths of a mm; a
    // missing one keeps the current position. Item 305 is in hundredths, so 2550 becomes F25.5.
    // The G00 before the G02 in the feed case is a corner stop: the clockwise arc about (60, 10)
    // leaves (60, 0) westwards, straight back against the line that came in eastwards.
    checkFs({
        {"60 mm E4 and the beam on, 70 mm nothing new, 120 mm E7",
         nullptr,
         {"pattern=301: 328=60000", "pattern=301: 328=130000", "pattern=301: 328=250000"},
         "E4|M103|G01X60.|G01X130.|E7|G01X250."},
        {"the .TB2's A0 switch",
         [](GenJob& j) { j.laser.tb2A0 = 1; },
         {"pattern=301: 328=60000"},
         "E4|M103A0|G01X60."},
        {"explicit conditions: no E",
         explicitConditions,
         {"pattern=301: 328=60000"},
         "M103|G01X60."},
        {"explicit conditions: the source's feed, with its point; the tables' conditions: none",
         explicitConditions,
         {"pattern=301: 328=60000 305=4000", "pattern=302: 328=60000 329=20000 330=60000 "
                                             "331=10000 305=2550"},
         "M103|G01X60.F40.|G00|G02X60.Y20.R10.F25.5"},
        {"the tables' conditions bring their own feed",
         nullptr,
         {"pattern=301: 328=60000 305=4000"},
         "E4|M103|G01X60."},
        {"a size beyond the table: the condition of the last line",
         nullptr,
         {"pattern=301: 328=60000", "pattern=301: 328=260000"},
         "E4|M103|G01X60.|G01X260."},
        {"from a start elsewhere: the rapid move first",
         nullptr,
         {"pattern=301: 307=10000 308=20000 328=70000 329=20000"},
         "G00X10.Y20.|G00Z2.5|E4|M103|G01X70.Y20."},
        {"the compensation of the .TB2 before G01, once",
         [](GenJob& j) { j.laser.tb2Compensation = -3; },
         {"pattern=301: 328=60000", "pattern=301: 328=120000"},
         "E4|M103|G41G01X60.|G01X120."},
        {"a queued compensation: G41 with the part program's D",
         nullptr,
         {"pattern=318: 324=41 304=7", "pattern=301: 328=60000 329=0"},
         "E4|M103|G41D7G01X60.Y0"},
        {"a line of no length: its words only", nullptr, {"pattern=301:"}, "E2|M103|G01"},
    });
    // State left by the last case: its line of no length took condition 2 from the 25 mm row, in
    // place of the 1 that fsJob gives as the .TB2's default.
    EXPECT_EQ(job().laser.defaultCondition, 2);
}

// A G00 alone between two cuts is the stop. With the corner angle at 120, the angle enclosed by
// the two lines decides: east then north encloses 90 degrees and stops, while turns of 45 and 30
// degrees enclose 135 and 150 and run through. A setting above 180 does not simply widen this: at
// 200 the right angle runs through and the turn to 170 degrees stops.
TEST_F(LaserFsTest, CornerStopBetweenTwoCuts) {
    // From X0 to X60 in direction 0, with condition 4. Most second lines are also 60 mm long, so
    // no E word comes between; the diagonal is 84.85 mm long, passes the 75 mm row and brings E7.
    const std::string east = "pattern=301: 328=60000";
    checkFs({
        {"east then north: a stop",
         nullptr,
         {east, "pattern=301: 329=60000"},
         "E4|M103|G01X60.|G00|G01Y60."},
        {"east then 45 degrees: none",
         nullptr,
         {east, "pattern=301: 328=120000 329=60000"},
         "E4|M103|G01X60.|E7|G01X120.Y60."},
        {"east then 330 degrees: none",
         nullptr,
         {east, "pattern=301: 328=111962 329=-30000"},
         "E4|M103|G01X60.|G01X111.96Y-30."},
        {"a hold-down move between: no test",
         nullptr,
         {east, "pattern=312: 322=5000", "pattern=301: 329=60000"},
         "E4|M103|G01X60.|G25X5.|G01Y60."},
        {"corner angle 200: east then north none",
         [](GenJob& j) { j.laser.cornerAngle = 200000; },
         {east, "pattern=301: 329=60000"},
         "E4|M103|G01X60.|G01Y60."},
        {"corner angle 200: east then 170 degrees a stop",
         [](GenJob& j) { j.laser.cornerAngle = 200000; },
         {east, "pattern=301: 328=912 329=10419"},
         "E4|M103|G01X60.|G00|G01X.91Y10.42"},
        {"corner angle 0: only a reversal stops",
         [](GenJob& j) { j.laser.cornerAngle = 0; },
         {east, "pattern=301: 329=60000", "pattern=301: 329=0"},
         "E4|M103|G01X60.|G01Y60.|G00|G01Y0"},
        {"a quarter arc leaving a line at a right angle",
         [](GenJob& j) { j.curY = 20.0f; },
         {east, "pattern=302: 328=20000 329=60000 330=20000 331=20000 332=1"},
         "E4|M103|G01X60.|G00|G03X20.Y60.R40."},
    });
    // The direction at the end of the arc is kept: west.
    EXPECT_NEAR(job().laser.previousDirection, 180.0, 1e-6);
}

TEST_F(LaserFsTest, ArcsByRadiusOrCentre) {
    // The position is held in mm, the items of the source in thousandths, so 60.0 here is 60000
    // there.
    const auto at6020 = [](GenJob& j) {
        j.curX = 60.0f;
        j.curY = 20.0f;
    };
    // Without item 332 the arc runs clockwise, which makes these same points three quarters of a
    // circle; the cases add "332=1" for the quarter.
    const std::string quarter = "pattern=302: 328=20000 329=60000 330=20000 331=20000";
    checkFs({
        {"counter-clockwise quarter: R positive",
         at6020,
         {quarter + " 332=1"},
         "E4|M103|G03X20.Y60.R40."},
        {"clockwise three quarters: R negative", at6020, {quarter}, "E4|M103|G02X20.Y60.R-40."},
        {"a full circle: I and J",
         at6020,
         {"pattern=302: 328=60000 329=20000 330=20000 331=20000 332=1"},
         "E4|M103|G03X60.Y20.I-40.J0"},
        {"the cutting switch 1: I and J",
         [&](GenJob& j) {
             at6020(j);
             j.cuttingSwitch = 1;
         },
         {quarter + " 332=1"},
         "E4|M103|G03X20.Y60.I-40.J0"},
        {"an arc without items", nullptr, {"pattern=302:"}, "E2|M103|G02"},
    });
}

// An arc whose ends lie at two distances from its centre is no arc: the source is refused,
// naming the file and the line, once the two differ by more than 0.01 mm (0.001 inch); within
// that the arc is written with the mean radius.
TEST_F(LaserFsTest, ArcWhoseEndsLieAtTwoRadiiIsRefused) {
    // Hides the fixture's Case inside this test. These cases need a whole source text and not
    // single statements, because the refusal names the file and the line.
    struct Case {
        const char* what;
        bool metric;
        const char* arc; // its items 307, 308, 328, 329, 330 and 331
        const char* refusal;
    };
    // The first two cases sit on either side of the limit: about the centre (10, 0) the start has
    // a radius of 10.000, and the ends have 10.010 and 10.011. A difference of exactly 0.010 is
    // still written. In the inch job the items count ten-thousandths, so 10011 is 1.0011 inch and
    // differs from 1.0000 by 0.0011.
    const Case cases[] = {
        {"0.01 mm apart: written", true, "307=0 308=0 328=20010 329=0 330=10000 331=0", ""},
        {"more than 0.01 mm apart", true, "307=0 308=0 328=20011 329=0 330=10000 331=0",
         "C:\\JOBS\\P01.SRC\nline 2: arc radii 10.000 and 10.011 mm differ by more than "
         "0.01 mm\n"},
        {"a start on its centre", true,
         "307=20000 308=20000 328=60000 329=20000 330=20000 331=20000",
         "C:\\JOBS\\P01.SRC\nline 2: arc radii 0.000 and 40.000 mm differ by more than "
         "0.01 mm\n"},
        {"more than 0.001 inch apart", false, "307=0 308=0 328=10000 329=10011 330=10000 331=0",
         "C:\\JOBS\\P01.SRC\nline 2: arc radii 1.0000 and 1.0011 inch differ by more than "
         "0.001 inch\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        fsJob(job());
        // Decides the unit of the items, the limit and the wording of the refusal, so it has to be
        // set before the source is converted.
        job().metric = c.metric;
        job().srcPath = "C:\\JOBS\\P01.SRC";
        open(std::string("pattern=301: 307=0 308=0 328=0 329=0\npattern=302: 332=1 ") + c.arc +
             "\n");
        src_header();
        // An empty refusal marks an arc that must be written. The output here is a whole program,
        // so the check just looks for the arc's G code.
        if (*c.refusal == 0) {
            conversion();
            EXPECT_NE(text().find("G03"), std::string::npos) << text();
        } else {
            EXPECT_EQ(conversionFailure(), c.refusal);
        }
    }
}

// Item 313 holds two corners in one number: above 0 it is a radius (R), otherwise a chamfer
// written without its sign (-1500 gives C1.5). A 0 gives C0 on G111 but no word on G114. Item 310
// is a length on G111 (12000 gives J12.) and a plain count on G114 (6 gives J6).
TEST_F(LaserFsTest, ShapesWithTheirWordRules) {
    // Sets X, Y, I, J, K and H in the order of its items, all in thousandths. The cases add item
    // 313 to choose between C and R.
    const std::string g111 =
        "pattern=303: 307=50000 308=60000 309=30000 310=12000 311=4500 314=500";
    // The value -9990000 in item 312 stands for no Q on G111, G114 and G115, while G116 writes it
    // as an ordinary angle. In the flag word case bit 17 puts G61 ahead of the shape and bit 16
    // puts M08 after it, whatever order the bits are listed in.
    checkFs({
        {"G111 with a chamfer: C, and its H",
         explicitConditions,
         {g111 + " 313=-1500"},
         "G111X50.Y60.I30.J12.K4.5C1.5H.5"},
        {"G111 with a corner radius: R and H",
         explicitConditions,
         {g111 + " 313=1500"},
         "G111X50.Y60.I30.J12.K4.5R1.5H.5"},
        {"G111: a corner of 0 is a chamfer of 0; J equal to I left out",
         explicitConditions,
         {"pattern=303: 309=5000 310=5000 313=0"},
         "G111I5.C0"},
        {"G112, G113 and their M words; G113 writes J also when equal",
         explicitConditions,
         {"pattern=304: 309=5000 302=3", "pattern=305: 309=5000 310=5000 302=15"},
         "G112I5.M03|G113I5.J5.M15"},
        {"G114",
         explicitConditions,
         {"pattern=306: 307=20000 308=20000 309=25000 310=6 311=1000 314=300"},
         "G114X20.Y20.I25.J6K1.H.3"},
        {"G114: a corner of 0 writes nothing, a negative one C",
         explicitConditions,
         {"pattern=306: 313=0", "pattern=306: 313=-2000"},
         "G114|G114C2."},
        {"G115",
         explicitConditions,
         {"pattern=307: 307=100000 308=100000 309=90000 315=20000 349=30"},
         "G115X100.Y100.I90.R20.A0"},
        {"Q of -9990000: none on G111 to G115, Q on G116",
         explicitConditions,
         {"pattern=303: 312=-9990000", "pattern=306: 312=-9990000", "pattern=307: 312=-9990000",
          "pattern=335: 312=-9990000", "pattern=303: 312=2500"},
         "G111|G114|G115|G116Q-9990.|G111Q2.5"},
        {"A: its value on G111 and G114, 0 on G115 and G116, none for -1",
         explicitConditions,
         {"pattern=303: 349=45", "pattern=306: 349=45", "pattern=307: 349=45",
          "pattern=335: 349=45", "pattern=303: 349=-1", "pattern=335: 349=-1"},
         "G111A45|G114A45|G115A0|G116A0|G111|G116"},
        {"K: not 0 on G115 and G116",
         explicitConditions,
         {"pattern=307: 311=-500", "pattern=335: 311=-500", "pattern=335: 311=0",
          "pattern=307: 311=0"},
         "G115K-.5|G116K-.5|G116|G115"},
        {"a shape after a cut: the beam off first",
         [](GenJob& j) {
             // Both are needed: the first keeps the E word out, the second gives the beam that
             // M104 has to switch off.
             explicitConditions(j);
             cutOpen(j);
         },
         {"pattern=303: 307=40000 308=30000 309=5000"},
         "M104|G111X40.Y30.I5."},
        {"a shape without a point after a cut defines the shape only: the beam stays on",
         [](GenJob& j) {
             // The same state as in the case before; items 307 and 308 are what is missing, and
             // with them the move that needs the beam off.
             explicitConditions(j);
             cutOpen(j);
         },
         {"pattern=303: 309=5000"},
         "G111I5."},
        {"the flag word's functions before a G111 and after",
         explicitConditions,
         {"pattern=303: 309=5000 336=" + flagWord({17, 16})},
         "G61|G111I5.|M08"},
        {"automatic conditions: E by the larger of I and J",
         [](GenJob& j) {
             setRow(j, 2, {{20000, 3}, {60000, 4}});
         },
         {"pattern=303: 309=20000 310=60000 313=1000"},
         "E4|G111I20.J60.R1."},
    });
}

// The part program's side (pattern 318) at every cut: before a shape in a block of its own after
// the E word (the controller takes a block-opening G41 only in laser mode, and records the side
// with the shape, a pattern's shapes with their definition's); back after a move or a pattern's
// machine functions took it off; from one side to the other never through a block that raises
// the second beside the first; and not into the next part's laser section.
TEST_F(LaserFsTest, ThePartProgramsSideAtEveryCut) {
    // Pattern 318 writes no block itself: it queues the side, which goes out with the next shape,
    // cut or rapid move. Item 327=1 marks the shape as the definition for the pattern that follows
    // and keeps the compensation on. The pattern's four steps of 90 degrees make a whole turn,
    // hence G126; its functions then take the side off with G00G40 before M180, so the next cut
    // has to bring G42 again.
    checkFs({
        {"before a shape that defines a pattern's, with its D word",
         nullptr,
         {"pattern=318: 324=41 304=2", "pattern=304: 309=3000 327=1",
          "pattern=308: 330=50000 331=50000 315=10000 316=0 317=4 318=90000 336=0"},
         "E2|G41D2|G112I3.|G126X50.Y50.I10.J0K4|G00G40|M180"},
        {"back on the cut after a pattern's M180 took it off",
         nullptr,
         {"pattern=318: 324=42", "pattern=304: 309=3000 327=1",
          "pattern=308: 330=50000 331=50000 315=10000 316=0 317=4 318=90000 336=0",
          "pattern=301: 307=100000 308=100000 328=150000"},
         "E2|G42|G112I3.|G126X50.Y50.I10.J0K4|G00G40|M180|G00X100.Y100.|G00Z2.5|E4|M103|"
         "G42G01X150."},
        {"from one side to the other on a rapid move: G40 first",
         nullptr,
         {"pattern=318: 324=41", "pattern=301: 328=60000", "pattern=318: 324=42",
          "pattern=300: 307=100000 308=0", "pattern=301: 328=150000"},
         "E4|M103|G41G01X60.|G00G40|G00G42X100.Y0|G01X150."},
        {"a part's own M100: the side of the part before goes off with the first cut",
         nullptr,
         {"pattern=318: 324=41", "pattern=304: 307=10000 308=10000 309=3000",
          "pattern=316: 301=100", "pattern=301: 328=60000"},
         "E2|G41|G112X10.Y10.I3.|M100|E4|M103|G40G01X60."},
    });
}

// Checks which size each shape looks up, then what a shape leaves behind in the job: the
// compensation and the position.
TEST_F(LaserFsTest, ShapeSizesAndPositions) {
    // Row 0 tells the arc length of G115 by its condition: 31415 gives 6, 31416 would give 8.
    const auto row0 = [](GenJob& j) {
        // 20 mm times a quarter turn is 31.4159 mm, cut off to 31415. The neighbouring sizes show
        // an error of one either way: a smaller value would give E5, a rounded one E8. For G116,
        // 30 mm over 360 degrees is 188495, which falls in the 200 mm row (E3); the plain product
        // 30000 * 360000 would not fit 32 bits.
        setRow(j, 0, {{31414, 5}, {31415, 6}, {31416, 8}, {150000, 2}, {200000, 3}});
        setRow(j, 1, {{50000, 1}, {60000, 9}});
    };
    checkFs({
        {"G115's size: radius times angle in radians",
         row0,
         {"pattern=307: 309=90000 315=20000"},
         "E6|G115I90.R20."},
        {"a radius of 30 mm over a whole turn: 188495, no overflow",
         row0,
         {"pattern=335: 309=360000 315=30000"},
         "E3|G116I360.R30."},
        {"G114's size is twice I", row0, {"pattern=306: 309=30000"}, "E9|G114I30."},
    });

    // Starts over from a new job, because the last case above has left its own. The runs below
    // share this job.
    fresh();
    fsJob(job());
    explicitConditions(job());
    // Set by hand, so that the runs show which shape clears it: the one with item 327 leaves it
    // on, the next one without that item turns it off.
    job().laser.compActive = true;
    EXPECT_EQ(run({"pattern=304: 307=40000 308=30000 327=1"}), "G112X40.Y30.");
    EXPECT_TRUE(job().laser.compActive) << "item 327 keeps the compensation";
    EXPECT_FLOAT_EQ(job().curX, 40.0f);
    EXPECT_FLOAT_EQ(job().curY, 30.0f);
    // run returns all the output since fresh(), so the G112 of the first run is expected here
    // again.
    EXPECT_EQ(run({"pattern=305: 309=1000"}), "G112X40.Y30.|G113I1.");
    EXPECT_FALSE(job().laser.compActive);
    EXPECT_FLOAT_EQ(job().curX, 40.0f) << "the defaulted point is the position afterwards";
}

// For G128 and G137 as for G136 the source counts shapes and the block counts steps, one less:
// 317=4 and 319=3 give P3K2. Bits 8 and up of item 336 carry the condition plus one: 1792 is 7 *
// 256 and gives E6, 2560 is 10 * 256 and gives E9. With 2816 the number is 11, out of range, so
// the default 1 of the .TB2 is used.
TEST_F(LaserFsTest, HolePatterns) {
    // Centre, radius (315), start angle (316) and step (318). The cases add the count in item 317:
    // 4 steps of 45 degrees stay an arc (G129 with P), 8 make 360 degrees and become G126, which
    // needs no P. The circle's count is written as it is, not one less.
    const std::string circle = "pattern=308: 330=150000 331=80000 315=40000 316=15000 318=45000";
    // Start point and the two spacings. Item 334 turns the grid into G137; items 319 and 363 alone
    // make it G136.
    const std::string grid = "pattern=309: 307=10000 308=10000 320=15000 321=10000";
    checkFs({
        {"a hole arc: G129 with its step",
         nullptr,
         {circle + " 317=4"},
         "G129X150.Y80.I40.J15.P45.K4"},
        {"a whole turn: G126 without P", nullptr, {circle + " 317=8"}, "G126X150.Y80.I40.J15.K8"},
        {"the flag word's condition less one",
         nullptr,
         {circle + " 317=4 336=1792"},
         "E6|G129X150.Y80.I40.J15.P45.K4"},
        {"explicit conditions: no E",
         explicitConditions,
         {circle + " 317=4 336=1792"},
         "G129X150.Y80.I40.J15.P45.K4"},
        {"a flag word of 0 names no condition: the one in force holds; the beam-off function "
         "of bit 24",
         nullptr,
         {"pattern=308: 336=0"},
         "G129P0|M180"},
        {"a flag word's condition outside 1-10: the .TB2's default + 1, less one",
         nullptr,
         {"pattern=308: 336=2816"},
         "E1|G129P0"},
        {"after a cut: the beam off first",
         cutOpen,
         {circle + " 317=8"},
         "M104|G126X150.Y80.I40.J15.K8"},
        {"a hole line: K one less",
         nullptr,
         {"pattern=309: 307=10000 308=10000 317=6 320=12000 311=30000"},
         "G128X10.Y10.I12.J30.K5"},
        {"a grid: G137 by item 334",
         nullptr,
         {grid + " 319=3 317=4 334=1"},
         "G137X10.Y10.I15.J10.P3K2Q0"},
        {"a grid by item 319 alone, G136; no columns, no angle in the source: P0, Q0",
         nullptr,
         {grid + " 319=4"},
         "G136X10.Y10.I15.J10.P0K3Q0"},
        {"a grid by item 363: one row, one column",
         nullptr,
         {grid + " 363=1 311=2500"},
         "G136X10.Y10.I15.J10.P0K0Q2.5"},
        {"counts of 0 and the smallest: steps below 0, no overflow",
         nullptr,
         {"pattern=309: 317=0", "pattern=309: 317=-2147483648"},
         "G128K-1|G128K-2147483649"},
        {"a hole line after a cut, with its condition; no count: one shape, K0",
         cutOpen,
         {"pattern=309: 336=2560"},
         "M104|E9|G128K0"},
    });
    fresh();
    fsJob(job());
    // A start other than 0, so the check shows that the pattern moved the position to its centre.
    job().curX = 5.0f;
    run({circle + " 317=4"});
    EXPECT_FLOAT_EQ(job().curX, 150.0f);
    EXPECT_FLOAT_EQ(job().curY, 80.0f);
    // Differs from the shapes, which keep the current position when their point is missing.
    run({"pattern=308:"});
    EXPECT_FLOAT_EQ(job().curX, 0.0f) << "a hole circle without its centre leaves (0, 0)";
    EXPECT_FLOAT_EQ(job().curY, 0.0f);
    // The X comes from item 307 alone, the start point of the hole line.
    run({"pattern=309: 307=7000"});
    EXPECT_FLOAT_EQ(job().curX, 7.0f);
}

// The job remembers the last explicit number and leaves out a repeated one. A head change and the
// program end both clear that memory, since the controller has to be told again afterwards.
TEST_F(LaserFsTest, ExplicitConditionNumber) {
    // Sets the switches only; the head change itself is made by the pattern 48 lines, which write
    // M101 for 62=0 and M100 for 62=1.
    const auto headChange = [](GenJob& j) { explicitConditions(j); };
    checkFs({
        {"once, then again after a head change",
         headChange,
         {"pattern=315: 362=6", "pattern=315: 362=6", "pattern=48: 62=0", "pattern=48: 62=1",
          "pattern=315: 362=6"},
         "E6|M101|M100|E6"},
        {"automatic conditions: only numbers above 100",
         nullptr,
         {"pattern=315: 362=7", "pattern=315: 362=101", "pattern=315: 362=101"},
         "E101"},
        {"after the program end: again (the laser table stays selected)",
         headChange,
         {"pattern=315: 362=6", "pattern=28:", "pattern=48: 62=1", "pattern=315: 362=6"},
         "E6|G50|%|E6"},
    });
}

// Pattern 331 acts when item 352 is 1 and item 355 is present. Item 354 chooses on or off, and
// item 355 selects the option: for the beam on, 1 writes no A word, 2 gives A1, 3 gives A2 and 0
// gives A0. Item 353 becomes B with the beam on and Z with it off, and item 301 replaces the 103.
// Pattern 334 depends on the state instead and writes nothing unless a cut is open.
TEST_F(LaserFsTest, MCodeAndBeamSwitching) {
    const std::string flags16 = flagWord({16});
    checkFs({
        {"M codes, repeated ones too",
         nullptr,
         {"pattern=316: 301=5", "pattern=316: 301=5", "pattern=316: 301=88", "pattern=316: 301=100",
          "pattern=316:"},
         "M05|M05|M88|M100"},
        {"beam on with its A option", nullptr, {"pattern=331: 352=1 354=1 355=2"}, "M103A1"},
        {"beam on with B", nullptr, {"pattern=331: 352=1 354=1 355=2 353=2500"}, "M103A1B2.5"},
        {"beam on, option 3, option 1, option 0, an own code",
         nullptr,
         {"pattern=331: 352=1 354=1 355=1", "pattern=331: 352=1 354=1 355=3",
          "pattern=331: 352=1 354=1 355=0", "pattern=331: 352=1 354=1 355=2 301=110"},
         "M103|M103A2|M103A0|M110A1"},
        {"beam off with M180 and Z",
         nullptr,
         {"pattern=331: 352=1 354=0 355=2 353=3000"},
         "M104M180Z3."},
        {"beam off with a stop; with M180Z50.",
         nullptr,
         {"pattern=331: 352=1 354=0 355=1", "pattern=331: 352=1 354=0 355=3 353=5000"},
         "M104M00|M104M180Z50.Z5."},
        {"without item 352 only the flag word",
         nullptr,
         {"pattern=331: 354=1 355=2 336=" + flags16},
         "M08"},
        {"item 352 not 1 or 355 absent: nothing",
         nullptr,
         {"pattern=331: 352=2 354=1 355=2", "pattern=331: 352=1 354=1"},
         ""},
        {"beam off with a retract while cutting",
         cutOpen,
         {"pattern=334: 301=12 338=4000"},
         "M104M12Z4."},
        {"beam off with a retract while not cutting: nothing",
         nullptr,
         {"pattern=334: 301=12 338=4000"},
         ""},
        {"after the retract the next cut switches the beam on again",
         nullptr,
         {"pattern=301: 328=60000", "pattern=334: 301=5", "pattern=301: 328=120000"},
         "E4|M103|G01X60.|M104M05|M103|G01X120."},
        {"G32 and G33",
         nullptr,
         {"pattern=338: 354=1", "pattern=338: 354=2", "pattern=338: 354=0", "pattern=338:"},
         "G32|G33|G33"},
    });
    // The table above checks the words, this part the state behind them. Switching on and off must
    // set cutting and laserShutterPending opposite to each other, because later cuts and shapes
    // decide by them whether M103 or M104 is due.
    fresh();
    fsJob(job());
    run({"pattern=331: 352=1 354=1 355=2"});
    EXPECT_TRUE(job().laser.cutting);
    EXPECT_FALSE(job().laserShutterPending);
    EXPECT_EQ(job().laser.beamState, -1);
    run({"pattern=331: 352=1 354=0 355=2"});
    EXPECT_FALSE(job().laser.cutting);
    EXPECT_TRUE(job().laserShutterPending);
}

TEST_F(LaserFsTest, FlagWordsAfterAStatement) {
    // Ends in "336=" so that each case can append its flag word. The 60 mm line opens the beam
    // first, so the functions are seen after a real cut.
    const std::string line = "pattern=301: 328=60000 336=";
    checkFs({
        {"bit 16", nullptr, {line + flagWord({16})}, "E4|M103|G01X60.|M08"},
        {"bits 16 and 18", nullptr, {line + flagWord({16, 18})}, "E4|M103|G01X60.|M08|M09"},
        {"bit 20, later bit 22",
         nullptr,
         {line + flagWord({20}), "pattern=301: 328=120000 336=" + flagWord({22})},
         "E4|M103|G01X60.|M82|G01X120.|M83"},
        {"bit 30 while not cutting", nullptr, {"pattern=331: 336=" + flagWord({30})}, "M00"},
    });
}

// Families 200 and 3000 write whole numbers in the last unit of each word: an FS controller is
// always of family 6, so a job is made one here to show the word forms of the tables.
TEST_F(LaserFsTest, WholeNumberWordsOfFamily3000) {
    // The thousandths of the source come out as hundredths without a point: 60000 gives X6000 and
    // an angle of 2500 gives Q250. The counts P3 and K2 are not scaled. The M104 comes from the
    // line before the shape, which has left the beam on.
    checkFs({
        {"a line, a shape, a hole grid",
         [](GenJob& j) {
             // Keeps the E words out. The family is changed here, after fsJob has set up the job
             // as an FS controller.
             explicitConditions(j);
             j.family = 3000;
         },
         {"pattern=301: 328=60000 329=12500",
          "pattern=303: 307=50000 308=60000 309=30000 310=12000 311=4500 313=-1500",
          "pattern=309: 319=3 317=4 320=15000 321=10000 311=2500"},
         "M103|G01X6000Y1250|M104|G111X5000Y6000I3000J1200K450C150|G136I1500J1000P3K2Q250"},
    });
}

// The order of the end blocks matters: the beam goes off before M101 selects the punching head,
// and both come before G50.
TEST_F(LaserFsTest, ProgramEndAfterACut) {
    checkFs({
        {"the beam off, the punching head, the end",
         nullptr,
         {"pattern=301: 328=60000", "pattern=28:"},
         "E4|M103|G01X60.|M104|M101|G50|%"},
    });
    // Reads the job of the single case above. The -1 means that no explicit number is remembered,
    // so the next one is written even if it is the same.
    EXPECT_FALSE(job().laserTable);
    EXPECT_EQ(job().laser.lastExplicitE, -1);
}

// A macro written with the laser head selected starts without an explicit condition: its "E"
// goes out again inside it (and the main block's next one, the macro's number, does not).
TEST_F(LaserFsTest, MacroStartsWithoutAnExplicitCondition) {
    fresh();
    fsJob(job());
    explicitConditions(job());
    // A controller that stores without running: the symmetric call may store its macro.
    job().head.multi_part_kind = '3';
    // The condition is given three times: before the call of the macro, after it, and inside block
    // 1, which is the macro.
    const std::string text = convert("pattern=315: 362=6\n"
                                     "pattern=38: 23=500000 24=300000 29=1 40=1\n"
                                     "pattern=315: 362=6\n"
                                     "block 1\n"
                                     "pattern=315: 362=6\n");
    // Expected are the first one of the main block and the one inside the macro. A count of 1
    // would mean that the macro took over the number in force outside it, 3 that the main block
    // repeated its own.
    std::size_t count = 0;
    for (std::size_t at = text.find("E6"); at != std::string::npos; at = text.find("E6", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
}

// Lines without items and with extreme values: the statement's words, no division by zero, no
// NaN, no overflow (the sanitizers watch); a word beyond its range ends the run as it must.
TEST_F(LaserFsTest, BadInputWritesNoNaN) {
    // Each pattern with every item it reads.
    const std::vector<std::pair<int, std::vector<int>>> patterns = {
        {301, {307, 308, 328, 329, 336}},
        {302, {307, 308, 328, 329, 330, 331, 332, 336}},
        {303, {302, 304, 307, 308, 309, 310, 311, 312, 313, 314, 327, 336, 349}},
        {304, {302, 304, 307, 308, 309, 310, 311, 312, 313, 314, 327, 336, 349}},
        {305, {302, 304, 307, 308, 309, 310, 311, 312, 313, 314, 327, 336, 349}},
        {306, {302, 304, 307, 308, 309, 310, 311, 312, 313, 314, 327, 336, 349}},
        {307, {302, 304, 307, 308, 309, 310, 311, 312, 314, 315, 327, 336, 349}},
        {335, {302, 304, 307, 308, 309, 310, 311, 312, 314, 315, 327, 336, 349}},
        {308, {315, 316, 317, 318, 330, 331, 336}},
        {309, {307, 308, 311, 317, 319, 320, 321, 334, 336, 363}},
        {315, {362}},
        {316, {301}},
        {331, {301, 336, 352, 353, 354, 355}},
        {334, {301, 338}},
        {338, {354}},
    };
    // Each value goes into all the items of a pattern at once, so start, end and centre coincide,
    // lengths and counts become 0 or extreme, and the flag word has no bits, all bits, the sign
    // bit alone or all the others set.
    for (const std::int32_t value : {0, -1, INT32_MIN, INT32_MAX}) {
        for (const auto& [pattern, items] : patterns) {
            SCOPED_TRACE(std::to_string(pattern) + " with " + std::to_string(value));
            fresh();
            fsJob(job());
            std::string line = "pattern=" + std::to_string(pattern) + ":";
            std::string full = line;
            for (int item : items)
                full += " " + std::to_string(item) + "=" + std::to_string(value);
            // Both forms run in the same job, so the full line also meets the state that the bare
            // one has left.
            for (const std::string& form : {line, full}) {
                // A number too large for its word may end the run by GenExit, but only with code
                // 3. Any other exception leaves the test and fails it.
                try {
                    run({form});
                } catch (const GenExit& e) {
                    EXPECT_EQ(e.code, 3);
                }
            }
            // Read after both forms, so it also covers what was written before a run ended early.
            // The search is for lower case, as the standard number formatting writes these values.
            const std::string out = text();
            EXPECT_EQ(out.find("nan"), std::string::npos) << out;
            EXPECT_EQ(out.find("inf"), std::string::npos) << out;
        }
    }
}

} // namespace
