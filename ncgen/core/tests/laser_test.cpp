// The laser statements of table A on a combination machine: rapid moves with the head raised and
// lowered and the cut closed, the rapid move of pattern 300 with the cutter compensation, lines,
// arcs and shape cuts, the set-up and switching statements, the head selection of pattern 48,
// the flag words, the clamp detour, the macro calls with the laser head selected, and the words
// of the condition logic.
//
// The job: metric, 2 mm, a Corvel machine with a controller that is not FS, its laser parameter
// table with cut Z 0.5 mm, rapid Z 3 mm, compensation -3 ("G41D3"), default condition 4 and a
// corner angle of 120 degrees.
#include "ncgen/core/handlers.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/tests/handlerfixture.h"
#include "testsupport/fixtures/laserfiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gentest::joined;

// Drives the laser handlers with pattern lines and compares the blocks they write with an expected
// string. The case tables go through checkLaser, which builds a fresh laser job, applies the
// changes of the case and dispatches its lines one after another, so that an open cut, active
// compensation or a lowered head carries over from one line to the next. Other tests call single
// functions, such as the condition search, the G24 cache and the beam words, and read the job
// directly. Positions in the job are millimetres, while the items of a metric line and the heights
// in the job count thousandths.
class LaserTest : public gentest::SourceTest {
  protected:
    // The base has to run first, because laserJob writes into the job that it prepares.
    void SetUp() override {
        SourceTest::SetUp();
        laserJob();
    }

    // Puts the laser values on top of a job that exists already. Whoever calls fresh has to call
    // this again, since SetUp covers just the first job of a test.
    void laserJob() {
        GenJob& j = job();
        j.corvel = true;
        // The same 2 mm is held in two units, millimetres here and thousandths in the head, so the
        // two lines have to change together.
        j.thickness = 2.0f;
        j.head.thickness = 2000;
        j.material = "SPCC";
        GenLaser& l = j.laser;
        l.tb2CutZ = 500;
        l.tb2RapidZ = 3000;
        l.tb2Compensation = -3;
        l.tb2DefaultCondition = 4;
        l.cornerAngle = 120000;
        // Both heights are set by hand and have to agree with the thickness and the table: 2000 +
        // 500 = 2500 is the Z2.5 of a lowered head, 2000 + 3000 = 5000 the Z5. of a raised one.
        l.cutHeight = 2500;
        l.raiseHeight = 5000;
    }

    // A fresh laser job with its set-up; the lines dispatched; the blocks written.
    struct Case {
        const char* what;
        std::function<void(GenJob&)> setup; // may be empty
        gentest::Lines lines;
        // The blocks in the order written, with a bar between them; an empty string means that the
        // lines write nothing.
        const char* expected;
    };
    // Runs the cases in order, each on its own job. The job of the last case is still in place on
    // return and several tests read it afterwards, so adding a case at the end changes what those
    // checks look at.
    void checkLaser(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fresh();
            // The common values go in before the setup of the case, which may replace some of
            // them, the compensation for instance.
            laserJob();
            if (c.setup)
                c.setup(job());
            // The lines of one case share a job, and each is dispatched before the next is set, so
            // a case can show what an earlier line leaves behind.
            for (const std::string& line : c.lines) {
                setLine(line);
                pat_dispatch();
            }
            EXPECT_EQ(joined(blocks()), c.expected);
        }
    }
};

// With the switch at 1 the cutting values come from the part program. At 0 the conditions are
// automatic: the table supplies the compensation, and the values of G24 and G31 lines wait for the
// next contour instead of going out at once.
void explicitValues(GenJob& j) {
    j.conditionSwitch = 1;
}

// The head stands lowered at the point where the contours start, so a cut needs neither a rapid
// move nor a Z word before it. Explicit conditions keep the piercing G31 out too, which leaves the
// contour blocks alone in the expected strings.
void headLoweredAt100(GenJob& j) {
    j.conditionSwitch = 1;
    j.curX = 100.0f;
    j.curY = 100.0f;
    j.laser.headRaised = false;
}

TEST_F(LaserTest, RapidMovesRaiseAndLowerTheHead) {
    setLine("pattern=301:");
    // The target is given in thousandths, 120000 for X120., and the result is 1 when a move was
    // written. Lowering the head to the cut height is part of this call.
    EXPECT_EQ(laser_rapid(120000, 80000), 1);
    EXPECT_EQ(joined(blocks()), "G00X120.Y80.|G00Z2.5");
    // The head stands lowered at the point: a second move there writes nothing.
    clearText();
    EXPECT_EQ(laser_rapid(120000, 80000), 0);
    EXPECT_EQ(text(), "");
    EXPECT_FLOAT_EQ(job().curX, 120.0f);

    // A cut opened by "G31" with the compensation on is closed before the next move.
    checkLaser({
        {"after a cut with compensation",
         nullptr,
         {"pattern=300: 307=100000 308=50000", "pattern=301: 328=150000",
          "pattern=312: 307=120000 308=80000"},
         "G00G41D3X100.Y50.|G00Z2.5|G31P1Q1|G01X150.|G31P0Q0|G00G40|G00Z5.|G00X120.Y80.|G00Z2.5|"
         "G25"},
        // Pattern 312 lowers no head at an unchanged position.
        {"a hold-down move where the head stands", nullptr, {"pattern=312: 322=12500"}, "G25X12.5"},
        {"the move of G27, which does not lower the sheet",
         nullptr,
         {"pattern=312: 363=1 322=-12500"},
         "G27X-12.5"},
        {"the laser table of an FS controller: no G31P0Q0, no raise",
         [](GenJob& j) {
             j.fs = true;
             j.laserTable = true;
             // With a cut marked open, the absence of G31P0Q0 comes from the FS laser table and
             // not from a job that has nothing to close.
             j.laser.cutting = true;
         },
         {"pattern=312: 307=120000 308=80000"},
         "G00X120.Y80.|G00Z2.5|G25"},
    });
}

// The sign of the table's compensation picks the side and its size the D word: -3 gives G41D3, 7
// gives G42D7, and 0 writes neither. Unlike laser_rapid, this move writes no Z2.5 after it; the
// cut that follows lowers the head.
TEST_F(LaserTest, RapidMoveOfPattern300) {
    checkLaser({
        {"automatic conditions: the table's compensation",
         nullptr,
         {"pattern=300: 307=100000 308=50000"},
         "G00G41D3X100.Y50."},
        {"FS: no D word",
         [](GenJob& j) { j.fs = true; },
         {"pattern=300: 307=100000 308=50000"},
         "G00G41X100.Y50."},
        {"explicit conditions: no compensation from the table",
         explicitValues,
         {"pattern=300: 307=100000 308=50000"},
         "G00X100.Y50."},
        {"compensation 0 in the table",
         [](GenJob& j) { j.laser.tb2Compensation = 0; },
         {"pattern=300: 307=100000"},
         "G00X100."},
        {"positive compensation: G42",
         [](GenJob& j) { j.laser.tb2Compensation = 7; },
         {"pattern=300: 308=50000"},
         "G00G42D7Y50."},
        {"compensation already on: written once",
         nullptr,
         {"pattern=300: 307=100000 308=50000", "pattern=300: 307=200000"},
         "G00G41D3X100.Y50.|G00X200."},
        {"an open cut is closed first",
         [](GenJob& j) { j.laser.cutting = true; },
         {"pattern=300: 307=100000"},
         "G31P0Q0|G00G41D3X100."},
        {"the flag word around it",
         nullptr,
         {"pattern=300: 307=100000 336=" + std::to_string((1 << 17) | (1 << 16))},
         "G61|G00G41D3X100."},
    });
    EXPECT_TRUE(job().laser.rapidWritten);
}

TEST_F(LaserTest, ArcsByRadiusOrCentre) {
    const std::string arc =
        "pattern=302: 307=100000 308=100000 328=140000 329=140000 330=140000 331=100000";
    checkLaser({
        {"counter-clockwise: three quarters, a negative radius",
         headLoweredAt100,
         {arc + " 332=1"},
         "G03X140.Y140.R-40."},
        {"clockwise: a quarter", headLoweredAt100, {arc}, "G02X140.Y140.R40."},
        {"cutting switch 1: the centre form",
         [](GenJob& j) {
             headLoweredAt100(j);
             // The same arc goes out as R-40. without this switch. I40.J0 is the centre measured
             // from the start point.
             j.cuttingSwitch = 1;
         },
         {arc + " 332=1"},
         "G03X140.Y140.I40.J0"},
        {"a full circle: the centre form",
         headLoweredAt100,
         {"pattern=302: 328=100000 329=100000 330=140000 331=100000 332=1"},
         "G03X100.Y100.I40.J0"},
        {"an arc without items: a full circle without its centre",
         headLoweredAt100,
         {"pattern=302:"},
         "G02"},
    });
}

TEST_F(LaserTest, LinesWithTheirCuttingValues) {
    // S, F, P and Q stay in force between lines. The third line repeats S and F and writes
    // neither; the fourth changes 303 to 1300 and writes S1300 alone. The feed 3000 of a line
    // gives F30., a hundredth of its value, whereas the G13 below turns 3000000 into F3000., a
    // thousandth.
    checkLaser({
        {"explicit values go out once, then only a change",
         headLoweredAt100,
         {"pattern=301: 328=150000 303=1200 305=3000 350=500 351=60", "pattern=301: 328=200000",
          "pattern=301: 328=250000 303=1200 305=3000", "pattern=301: 328=300000 303=1300"},
         "G01X150.F30.S1200P500Q60|G01X200.|G01X250.|G01X300.S1300"},
        {"a line whose end Y is only defaulted writes no Y",
         headLoweredAt100,
         {"pattern=301: 307=100000 308=100000 328=100000"},
         "G01X100."},
        {"a zero-length line without items", headLoweredAt100, {"pattern=301:"}, "G01"},
    });
}

TEST_F(LaserTest, ShapeCuts) {
    const std::string g11 =
        "pattern=303: 307=50000 308=60000 309=20000 310=10000 313=3000 314=1000";
    // A shape is approached with a G72 that carries the point and the cut height, so no separate
    // G00Z2.5 appears. A missing 307 or 308 takes the current position, here X0Y0.
    checkLaser({
        {"G11 from a raised head", explicitValues, {g11}, "G72X50.Y60.Z2.5|G11I20.J10.K0E5.R3.H1."},
        {"G11 with J equal to I: no J",
         explicitValues,
         {"pattern=303: 307=50000 308=60000 309=20000 310=20000"},
         "G72X50.Y60.Z2.5|G11I20.K0E5."},
        {"G12 with J equal to I: no J",
         explicitValues,
         {"pattern=304: 307=50000 308=60000 309=20000 310=20000"},
         "G72X50.Y60.Z2.5|G12I20.K0E5."},
        {"G13: J always",
         explicitValues,
         {"pattern=305: 307=50000 308=60000 309=20000 310=12000"},
         "G72X50.Y60.Z2.5|G13I20.J12.K0E5."},
        // The controller refuses a G13 whose flats lie a diameter apart; the shape is a circle.
        {"G13 with J equal to I: the circle G12",
         explicitValues,
         {"pattern=305: 307=50000 308=60000 309=20000 310=20000 314=500"},
         "G72X50.Y60.Z2.5|G12I20.K0E5.H.5"},
        {"metric feed of 305 in tenths of its value",
         explicitValues,
         {"pattern=305: 307=50000 308=60000 305=3000000"},
         "G72X50.Y60.Z2.5|G13K0E0F3000."},
        {"E of -9990000: the default lead; K, L, S, P, Q, D",
         explicitValues,
         {"pattern=303: 309=5000 311=1500 312=-9990000 349=3 303=900 302=400 306=30 304=2"},
         "G72X0Y0Z2.5|G11I5.K1.5E2.5L3S900P400Q30D2"},
        {"an E word",
         explicitValues,
         {"pattern=305: 309=5000 312=2500"},
         "G72X0Y0Z2.5|G13I5.K0E2.5"},
        {"a queued compensation becomes the statement's code and offset",
         explicitValues,
         {"pattern=318: 324=42 304=6", "pattern=303: 309=5000"},
         "G72X0Y0Z2.5|G42G11I5.K0E2.5D6"},
    });
    // An inch job: the feed of 305 in hundredths of its value.
    checkLaser({
        {"inch feed",
         [](GenJob& j) {
             j.conditionSwitch = 1;
             // Items now count ten-thousandths of an inch, so the feed 250000 gives F25. and 1500
             // gives F0.15. The first shape leaves the head lowered, which is why G00Z5. stands
             // before the approach to the second.
             j.metric = false;
         },
         {"pattern=305: 305=250000", "pattern=305: 305=1500"},
         "G72X0Y0Z2.5|G13K0E0F25.|G00Z5.|G72X0Y0Z2.5|G13K0E0F0.15"},
        {"inch: the default lead half of I, at most 0.2 inch",
         [](GenJob& j) {
             j.conditionSwitch = 1;
             // 309=20000 is I2., whose half of 1 inch is cut down to E.2; 309=3000 is I.3, and its
             // half, E.15, stays under the limit.
             j.metric = false;
         },
         {"pattern=303: 309=20000", "pattern=304: 309=3000"},
         "G72X0Y0Z2.5|G11I2.K0E.2|G00Z5.|G72X0Y0Z2.5|G12I.3K0E.15"},
    });
}

// A G41 or G42 writes no block of its own. It waits and fronts the next contour block,
// G42D7G01X150. for a line, whereas a shape cut puts the code in front and the offset at its end,
// as in G42G11I5.K0E2.5D6. G40 waits in the same way unless compensation is on, when it goes out
// at once.
TEST_F(LaserTest, CutterCompensationStatement) {
    checkLaser({
        {"G42 with an offset, carried by the next line",
         headLoweredAt100,
         {"pattern=318: 324=42 304=7", "pattern=301: 328=150000"},
         "G42D7G01X150."},
        {"an unknown code without an offset: the comment fronts the next block",
         headLoweredAt100,
         {"pattern=318: 324=44", "pattern=301: 328=150000"},
         "( ERR pattern#=318,  cutter compensation=44 )G01X150."},
        {"G40 while compensation is on: at once",
         [](GenJob& j) { j.laser.compActive = true; },
         {"pattern=318: 324=40"},
         "G00G40"},
        {"G40 while it is off: queued for the next line",
         headLoweredAt100,
         {"pattern=318: 324=40", "pattern=301: 328=150000"},
         "G40G01X150."},
        {"FS: the part program's D word goes with its side",
         [](GenJob& j) {
             headLoweredAt100(j);
             // FS drops the D word that pattern 300 takes from the table, but a D given by the
             // part program is kept.
             j.fs = true;
         },
         {"pattern=318: 324=41 304=7", "pattern=301: 328=150000"},
         "G41D7G01X150."},
        {"an open cut is closed, a G32 section ended",
         [](GenJob& j) {
             j.laser.cutting = true;
             // Both states are open so that the order shows: G33 ends the section before G31P0Q0
             // closes the cut. The G41 itself does not appear, because no contour follows to carry
             // it.
             j.laser.g32Open = true;
         },
         {"pattern=318: 324=41"},
         "G33|G31P0Q0"},
    });
}

// Item 323 has a different scale in each statement: 5000 in the dwell of pattern 313 gives X.5, a
// ten-thousandth, while 250 in pattern 330 gives R.25, a thousandth.
TEST_F(LaserTest, SetUpAndSwitchingStatements) {
    checkLaser({
        {"G25 moves the current X", explicitValues, {"pattern=312: 322=12500"}, "G25X12.5"},
        {"dwell", explicitValues, {"pattern=313: 323=5000"}, "G04X.5"},
        {"dwell without its time", explicitValues, {"pattern=313:"}, ""},
        {"G72 with its point and Z",
         explicitValues,
         {"pattern=314: 307=30000 308=40000 337=3000"},
         "G72X30.Y40.Z3."},
        {"G72 after a pattern: only the words it gives; a rapid move after one axis writes both",
         [](GenJob& j) {
             explicitValues(j);
             j.curX = 5.0f;
             j.curY = 6.0f;
             // While this flag stands the generator does not rely on its stored position. The G72
             // with X alone leaves it set, so the rapid move writes Y6. although curY is 6
             // already.
             j.laser.headAfterPattern = true;
         },
         {"pattern=314: 307=30000", "pattern=300: 307=30000 308=6000"},
         "G72X30.|G00X30.Y6."},
        {"move with an M code",
         explicitValues,
         {"pattern=315: 307=30000 308=40000 301=52"},
         "X30.Y40.M52"},
        {"M code", explicitValues, {"pattern=316: 301=8"}, "M8"},
        {"G24",
         explicitValues,
         {"pattern=330: 303=1200 350=500 351=60 323=250 349=1"},
         "G24S1200P500Q60R.25L1"},
        {"G31", explicitValues, {"pattern=331: 352=3 353=4 354=800 355=20"}, "G31I3J4P800Q20"},
        {"G31 with automatic conditions: nothing",
         nullptr,
         {"pattern=331: 352=3 353=4 354=800 355=20"},
         ""},
        {"G24 with automatic conditions: nothing",
         nullptr,
         {"pattern=330: 303=1200 350=500 351=60 323=250 349=1"},
         ""},
        {"G30", explicitValues, {"pattern=332: 347=2 348=1500"}, "G30P2R1.5"},
        {"G32, G33 once",
         explicitValues,
         {"pattern=333: 337=1500 349=2", "pattern=334:", "pattern=334:"},
         "G32P1.5L2|G33"},
        {"head retract", explicitValues, {"pattern=321: 337=8000"}, "G00Z8."},
        {"head retract closes a cut (automatic conditions)",
         [](GenJob& j) { j.laser.cutting = true; },
         {"pattern=321: 337=8000"},
         "G31P0Q0|G00Z8."},
        {"FS, unloader mode 2, laser table: the beam off first",
         [](GenJob& j) {
             j.fs = true;
             j.unloaderMode2 = true;
             j.laserTable = true;
             // False stands for a beam that is on, which is what makes the head retract write
             // M104. The line gives no item 337, so no Z word follows.
             j.laserShutterPending = false;
         },
         {"pattern=321:"},
         "M104"},
    });
    EXPECT_FLOAT_EQ(job().curX, 0.0f);
    // The checks after a table see the job of its last case, and the hold-down move is not the
    // last one, so it is run again here on a job of its own.
    fresh();
    laserJob();
    job().conditionSwitch = 1;
    setLine("pattern=312: 322=12500");
    pat_dispatch();
    // A hold-down move shifts the clamps along the sheet; the head stays where it stands.
    EXPECT_FLOAT_EQ(job().curX, 0.0f);
    // After a pattern only a G72 with both X and Y tells the generator where the head stands.
    fresh();
    laserJob();
    job().conditionSwitch = 1;
    job().laser.headAfterPattern = true;
    setLine("pattern=314: 307=30000");
    pat_dispatch();
    EXPECT_TRUE(job().laser.headAfterPattern);
    // Items are thousandths and curY is millimetres, so 308=6000 has to arrive as 6.
    setLine("pattern=314: 307=30000 308=6000");
    pat_dispatch();
    EXPECT_FALSE(job().laser.headAfterPattern);
    EXPECT_FLOAT_EQ(job().curY, 6.0f);
}

// With automatic conditions the set-up lines leave their values for the next contour: the "G31"
// with the piercing values of pattern 331, the "G24" of pattern 330 with the contour's edge flag,
// the "G32" of pattern 333.
TEST_F(LaserTest, SetUpLinesOfAutomaticConditionsGoOutBeforeTheCut) {
    checkLaser({
        {"G24 and G32 before a line after a rapid move",
         [](GenJob& j) {
             // The same place and head state as headLoweredAt100, which cannot be used here
             // because it switches to explicit conditions.
             j.curX = 100.0f;
             j.curY = 100.0f;
             j.laser.headRaised = false;
         },
         {"pattern=331: 352=3 353=4 354=800 355=20", "pattern=330: 303=1200 350=500 323=250",
          "pattern=333: 337=1500", "pattern=300: 307=100000 308=100000", "pattern=301: 328=150000"},
         "G00G41D3X100.Y100.|G31P500Q1|G24S1200P500R.25L1|G32P1.5|G31P800Q20|G01X150."},
        {"a shape cut with L 1: G31 with I and J, the G24 without its G31",
         [](GenJob& j) {
             j.curX = 100.0f;
             j.curY = 100.0f;
             // The head is down at the very point of the shape, yet G00Z5. comes first: a shape
             // starts with its own G72 approach from a raised head.
             j.laser.headRaised = false;
         },
         {"pattern=331: 352=3 353=4 354=800 355=20", "pattern=330: 303=1200 349=0",
          "pattern=303: 307=100000 308=100000 309=5000 349=1"},
         "G00Z5.|G72X100.Y100.Z2.5|G31I3J4P800Q20|G24S1200L0|G11I5.K0E2.5L1"},
        {"no values given: P and Q of 1, never P-99; the angle 0, the default lead",
         nullptr,
         {"pattern=305: 309=5000"},
         "G72X0Y0Z2.5|G31I0J0P1Q1|G13I5.K0E2.5"},
    });
}

// Going back to the punch head closes what the laser left open in a fixed order: the cut with
// G31P0Q0, the compensation with G40, the head with Z5., and then M101. Item 62 = -1 does the same
// closing and stops short of M101.
TEST_F(LaserTest, HeadSelection) {
    checkLaser({
        {"laser head and back; a table-B pattern between is ignored",
         nullptr,
         {"pattern=48: 62=1", "pattern=306:", "pattern=48: 62=0"},
         "M100|M101"},
        {"back after a cut with compensation, head lowered",
         nullptr,
         {"pattern=48: 62=1", "pattern=300: 307=100000 308=50000", "pattern=301: 328=150000",
          "pattern=48: 62=0"},
         "M100|G00G41D3X100.Y50.|G00Z2.5|G31P1Q1|G01X150.|G31P0Q0|G00G40|G00Z5.|M101"},
        {"item 62 = -1: the states closed, no M101",
         nullptr,
         {"pattern=48: 62=1", "pattern=300: 307=100000 308=50000", "pattern=301: 328=150000",
          "pattern=48: 62=-1"},
         "M100|G00G41D3X100.Y50.|G00Z2.5|G31P1Q1|G01X150.|G31P0Q0|G00G40|G00Z5."},
        {"item 62 above 1 or absent: nothing", nullptr, {"pattern=48: 62=2", "pattern=48:"}, ""},
        {"auto-index on: ended first (M-code family 1)",
         [](GenJob& j) {
             j.autoIndex = 1;
             // The family decides the code that ends auto-index: M81 here, M691 on the Kalder
             // machine of the next case.
             j.mcodeFamily = 1;
             j.curStation = 5;
         },
         {"pattern=48: 62=1"},
         "M81|M100"},
        {"auto-index on a Kalder machine",
         [](GenJob& j) {
             j.autoIndex = 1;
             j.kalder = true;
         },
         {"pattern=48: 62=1"},
         "M691|M100"},
    });
    EXPECT_EQ(job().curStation, 0);
    // The last case started with auto-index on, so the 0 shows that selecting the laser head
    // clears the state as well as writing the code.
    EXPECT_EQ(job().autoIndex, 0);
}

TEST_F(LaserTest, HeadSelectionOnAnFsController) {
    inst.setMachine("File Path", "Save Punch KTV9R", "C:\\KTV9R");
    const auto fs = [](GenJob& j) { j.fs = true; };
    // The comment M102(SPCC2.00) is made of the material and the thickness that laserJob sets. The
    // second 62=1 writes nothing, because the laser head is selected already.
    checkLaser({
        {"M100 once for two lines; the material comment first",
         fs,
         {"pattern=48: 62=1", "pattern=48: 62=1"},
         "M102(SPCC2.00)|M100"},
        {"back after a rapid move with compensation: no M104 before a beam-on",
         fs,
         {"pattern=48: 62=1", "pattern=300: 307=100000 308=50000", "pattern=48: 62=0"},
         "M102(SPCC2.00)|M100|G00G41X100.Y50.|G00G40|M101"},
        {"back with the beam on: M104 first",
         [](GenJob& j) {
             j.fs = true;
             // Marks the beam as on. The case before leaves this alone, and its way back to the
             // punch head has no M104.
             j.laserShutterPending = false;
         },
         {"pattern=48: 62=1", "pattern=48: 62=0"},
         "M102(SPCC2.00)|M100|M104|M101"},
    });
    // The last case ended with 62=0, so the laser table has to be deselected again; the check
    // below covers the opposite state after 62=1 alone.
    EXPECT_FALSE(job().laserTable);
    // While the head is selected the dispatcher takes table B.
    fresh();
    laserJob();
    job().fs = true;
    setLine("pattern=48: 62=1");
    pat_dispatch();
    EXPECT_TRUE(job().laserTable);
}

TEST_F(LaserTest, FlagWords) {
    // A dwell without item 323 writes nothing itself, so such a line shows the words of its flag
    // item and nothing else.
    const std::string bit = "pattern=313: 336=";
    // Bits 17, 19, 21, 27 and 31 act before the statement, bits 20 and 30 after it. Bit 31 goes
    // through a signed 32-bit number, so the line holds -2147483648. In the first case the stop of
    // bit 30 has gone out already after the cut, and the bit 31 of the next line adds no second
    // M00.
    checkLaser({
        {"G61, then G64; a stop after a cut; none before the next line",
         [](GenJob& j) { j.laser.tb2Compensation = 0; },
         {bit + std::to_string(1 << 17), bit + std::to_string(1 << 19),
          "pattern=301: 307=0 308=0 328=50000 336=" + std::to_string(1 << 30),
          bit + std::to_string(static_cast<std::int32_t>(0x80000000u))},
         "G61|G64|G00Z2.5|G31P1Q1|G01X50.|G31P0Q0|G00Z5.|M00"},
        {"a stop before a line closes the cut and raises the head",
         [](GenJob& j) {
             j.laser.cutting = true;
             j.laser.headRaised = false;
             // Three states are open at once, so the case fixes the order before a stop: the cut
             // is closed, the compensation cancelled, the head raised, and M00 comes last.
             j.laser.compActive = true;
         },
         {bit + std::to_string(static_cast<std::int32_t>(0x80000000u))},
         "G31P0Q0|G00G40|G00Z5.|M00"},
        {"S2 before: on the laser table only M80 is written",
         [](GenJob& j) { j.laser.cutting = true; },
         {bit + std::to_string(1 << 27)},
         "G31P0Q0"},
        {"S2 after: M80, M81",
         nullptr,
         {bit + std::to_string(1 << 26), bit + std::to_string(1 << 28)},
         "M80|M81"},
        {"G62 before and after",
         nullptr,
         {bit + std::to_string(1 << 21), bit + std::to_string(1 << 19),
          bit + std::to_string(1 << 20)},
         "G62|G64|G62"},
    });
    EXPECT_EQ(job().s2, 0);
}

TEST_F(LaserTest, FlagConditionAndDefaultFromTheTable) {
    job().conditionSwitch = 0;
    // The second byte holds the condition and the low byte the edge flag: 0x0701 is condition 7
    // with edge flag 1. The flag for bit 24 is inverted, 1 when the bit is clear.
    set_cond_from_flags(0x0701);
    EXPECT_EQ(job().laser.condition, 7);
    EXPECT_EQ(job().laser.edgeFlag, 1);
    EXPECT_EQ(job().laser.bit24Flag, 1); // bit 24 clear
    set_cond_from_flags(0x1000000 | 0x0002);
    EXPECT_EQ(job().laser.bit24Flag, 0);
    // A condition outside 1-10 becomes the table's default + 1.
    set_cond_from_flags(0x0b00);
    // 0x0b00 asks for condition 11, so the table's 4 + 1 = 5 is taken. The 0 in the call below
    // lies outside the range as well and ends at the same 5.
    EXPECT_EQ(job().laser.condition, 5);
    set_cond_from_flags(0);
    EXPECT_EQ(job().laser.condition, 5);
    // With explicit conditions the flag word gives none.
    job().laser.condition = 9;
    job().conditionSwitch = 1;
    // 0x0301 would ask for condition 3; the 9 set before has to survive.
    set_cond_from_flags(0x0301);
    EXPECT_EQ(job().laser.condition, 9);
}

TEST_F(LaserTest, ConditionBySizeWarnsOnce) {
    NsTl3Record record = fixtures::tl3Record(2000);
    // Pairs of size and condition for shape row 4, in ascending order. The search takes the first
    // entry whose size is not below the one asked for.
    fixtures::setTl3Shape(record, 4, {{10000, 3}, {50000, 6}, {100000, 8}});
    job().laser.condTable = record;
    struct Size {
        std::int32_t size;
        int condition;
    };
    // The limit belongs to its own entry: 10000 still finds condition 3, while 10001 moves on to
    // the entry for 50000 and condition 6. Size 0 falls into the first entry.
    for (const Size s : {Size{10000, 3}, Size{10001, 6}, Size{100000, 8}, Size{0, 3}}) {
        find_cond_by_size(4, s.size);
        EXPECT_EQ(job().laser.condition, s.condition) << s.size;
    }
    EXPECT_TRUE(sink.texts().empty());
    // Above every size: the condition state's default (-1 at set-up), with the message once.
    find_cond_by_size(4, 100001);
    EXPECT_EQ(job().laser.condition, -1);
    // Row 5 was given no sizes, so this search fails as well; the message list below still holds
    // one text.
    find_cond_by_size(5, 10);
    EXPECT_EQ(job().laser.condition, -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Cutting condition was not found for at "
                                                     "least one cutting size and shape.\n"
                                                     "Default condition is applied."});
    // An inch size in ten-thousandths is compared in thousandths.
    job().metric = false;
    // 500000 ten-thousandths are 50000 thousandths, which meets the second entry exactly and gives
    // condition 6. Compared without the change of unit, it would lie above every size in the row.
    find_cond_by_size(4, 500000);
    EXPECT_EQ(job().laser.condition, 6);
    // With explicit conditions: the default, no message.
    sink.clear();
    job().conditionSwitch = 1;
    // The inch search left condition 6 behind, so the -1 shows that the default really is written
    // here and not just left standing.
    find_cond_by_size(4, 2000000);
    EXPECT_EQ(job().laser.condition, -1);
    EXPECT_TRUE(sink.texts().empty());
}

// An arc of table A whose ends lie more than 0.01 mm apart in radius is refused like the FS
// table's, naming the source and the line.
TEST_F(LaserTest, ArcWhoseEndsLieAtTwoRadiiIsRefused) {
    job().conditionSwitch = 1;
    job().srcPath = "C:\\JOBS\\P01.SRC";
    // With the centre at (10, 0) the start (0, 0) has a radius of 10.000 and the end (20.011, 0)
    // one of 10.011. The difference of 0.011 mm lies just above the limit.
    open("pattern=302: 307=0 308=0 328=20011 329=0 330=10000 331=0 332=1\n");
    src_header();
    EXPECT_EQ(conversionFailure(), "C:\\JOBS\\P01.SRC\nline 1: arc radii 10.000 and 10.011 mm "
                                   "differ by more than 0.01 mm\n");
}

TEST_F(LaserTest, DoubleDWithFlatsADiameterApartIsCutAsACircle) {
    NsTl3Record record = fixtures::tl3Record(2000);
    // Rows 0 and 3 get the same size but different conditions, 2 and 9, so the condition found
    // tells which row was searched. The diameter of 20000 falls under the 50000 entry in both.
    fixtures::setTl3Shape(record, 0, {{50000, 2}});
    fixtures::setTl3Shape(record, 3, {{50000, 9}});
    job().laser.condTable = record;
    setLine("pattern=305: 307=50000 308=60000 309=20000 310=20000");
    pat_dispatch();
    // The circle's condition row, not the double D's.
    EXPECT_EQ(job().laser.condition, 2);
    EXPECT_NE(text().find("G12I20.K0"), std::string::npos) << text();
    EXPECT_EQ(text().find("G13"), std::string::npos) << text();
}

// A condition number of the table that the controller does not know (it knows 1 to 10) is not
// written and not turned into the default without a word: said once, naming the table, and the
// default taken.
TEST_F(LaserTest, AConditionOfTheTableOutsideOneToTenIsSaidOnce) {
    NsTl3Record record = fixtures::tl3Record(2000);
    // Conditions 11 and -3 lie on either side of the permitted range; 7 and the upper limit 10 are
    // taken as they stand.
    fixtures::setTl3Shape(record, 4, {{10000, 11}, {50000, -3}, {100000, 7}, {200000, 10}});
    job().laser.condTable = record;
    job().laser.condTablePath = "C:\\KTV9R\\PARAM\\CRV3015.TL3";
    // Set here because the search falls back on this field; the value 4 occurs nowhere in the row,
    // so a fallback can be told from a hit.
    job().laser.defaultCondition = 4;
    struct Size {
        std::int32_t size;
        int condition;
    };
    for (const Size s : {Size{10000, 4}, Size{50000, 4}, Size{100000, 7}, Size{200000, 10}}) {
        find_cond_by_size(4, s.size);
        EXPECT_EQ(job().laser.condition, s.condition) << s.size;
    }
    // The size 10000 meets condition 11 first, and that is the one named. The -3 found next takes
    // the default too but adds no second message.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"The cutting condition 11 of C:\\KTV9R\\PARAM\\CRV3015.TL3 "
                                       "is not one of 1 to 10.\nDefault condition is applied."});
}

TEST_F(LaserTest, EWordsAndCaches) {
    job().eWordSwitch = 1;
    // Condition -1 comes out as E2. The second call finds the same word in force and writes
    // nothing, and the change to 6 writes E6.
    job().laser.condition = -1;
    put_e_word();
    put_e_word();
    job().laser.condition = 6;
    put_e_word();
    EXPECT_EQ(joined(blocks()), "E2|E6");
    EXPECT_FALSE(job().laser.cutCache.valid);
    // A head change forgets the last E word.
    clearText();
    setLine("pattern=48: 62=1");
    pat_dispatch();
    put_e_word();
    EXPECT_EQ(joined(blocks()), "M100|E6");
    // Without the E-word switch nothing is written.
    clearText();
    job().eWordSwitch = 0;
    // With the last word forgotten, condition 6 would be due again, so the empty text has to come
    // from the switch and not from a repeated value.
    job().laser.lastE = kNoEWord;
    put_e_word();
    EXPECT_EQ(text(), "");

    // "G24" after an invalidation writes every known value, then only the changed ones.
    clearText();
    GenLaser& l = job().laser;
    // Each entry pairs a flag for a known value with the value itself; index 0 is the S word, 1 is
    // P and 3 is R. Index 2 is left unset, so no Q word appears in the G24 blocks.
    l.g24Values[0] = {true, 1200};
    l.g24Values[1] = {true, 500};
    l.g24Values[3] = {true, 250};
    // The first argument is the L word, written even when it repeats, so the second call gives
    // G24L1 with no values. With -1 there is no L word, and the changed P goes out alone as
    // G24P600.
    put_g24(1, false);
    put_g24(1, false);
    l.g24Values[1] = {true, 600};
    put_g24(-1, false);
    // Forgetting the cache makes the next G24 write S, P and R again although they have not
    // changed.
    reset_g24_cache();
    EXPECT_FALSE(l.g24Written);
    // With true as the second argument a G31 goes out first, carrying the P of the G24 and a Q of
    // 1.
    put_g24(0, true);
    EXPECT_TRUE(l.g24Written);
    EXPECT_EQ(joined(blocks()), "G24S1200P500R.25L1|G24L1|G24P600|G31P600Q1|G24S1200P600R.25L0");
}

TEST_F(LaserTest, BeamOnAndOff) {
    GenLaser& l = job().laser;
    // Each beam word is written once for two calls in a row, so a repeated on or off does no harm.
    // With tb2A0 set, the next M103 carries A0.
    put_m103();
    put_m103();
    put_m104();
    put_m104();
    l.tb2A0 = 1;
    put_m103();
    EXPECT_EQ(joined(blocks()), "M103|M104|M103A0");
    // The beam was switched on last, and M103 marks a cut as open, which later moves depend on to
    // close it.
    EXPECT_TRUE(l.cutting);
}

TEST_F(LaserTest, FsFlagWords) {
    GenLaser& l = job().laser;
    job().fs = true;
    job().laserTable = true;
    // A cut under the beam: bit 30 queues the stop for the M104 that bit 28 writes.
    l.beamState = -1;
    job().laserShutterPending = false;
    l.cutting = true;
    job().s2 = 1;
    laser_flags_fs((1 << 16) | (1 << 18) | (1 << 20) | (1 << 30));
    // This call writes the M104 and the queued stop joins it in one block, M104M00, ahead of the
    // M81. The first call wrote M08, M09 and M82 but no stop.
    laser_flags_fs(1 << 28);
    EXPECT_EQ(joined(blocks()), "M08|M09|M82|M104M00|M81");
    EXPECT_FALSE(l.cutting);
    // Bit 30 with no beam state stops at once; bit 24 without a cut.
    clearText();
    // With the state at 0 there is no M104 to wait for, so M00 becomes a block of its own in the
    // same call, after M61.
    l.beamState = 0;
    l.cutting = true;
    laser_flags_fs((1 << 30));
    laser_flags_fs(1 << 24);
    laser_flags_fs(1 << 26);
    EXPECT_EQ(joined(blocks()), "M61|M00|M80|M88");
    // Bit 24 ends a cut under the beam with "M104M180".
    clearText();
    l.beamState = -1;
    l.cutting = true;
    // Has to be cleared again: switching the beam off sets it, as the check at the end of this
    // test shows.
    job().laserShutterPending = false;
    laser_flags_fs(1 << 24);
    EXPECT_EQ(joined(blocks()), "M104M180");
    EXPECT_EQ(l.beamState, 1);
    EXPECT_TRUE(job().laserShutterPending);
}

TEST_F(LaserTest, ClampDetourOfTheRapidMove) {
    // The clamp stands at X800, between the start at X500 and the target at X1100, and both ends
    // lie below the zone depth of 40. The detour therefore rises to Y40 at the old X, crosses to
    // the new X and then goes down to the target.
    const auto clamps = [](GenJob& j) {
        j.clamps[0] = 800000;
        j.machine.dead_zone_x = 50000; // 49.365 widened by 0.635
        j.machine.dead_zone_y = 40000;
        j.curX = 500.0f;
        j.curY = 20.0f;
    };
    checkLaser({
        {"around the clamp zone",
         clamps,
         {"pattern=312: 307=1100000 308=30000"},
         "G00X500.Y40.|G00X1100.Y40.|G00X1100.Y30.|G00Z2.5|G25"},
        {"Avoid option off",
         [&](GenJob& j) {
             clamps(j);
             // Switched off after the clamps are placed, so the same crossing as in the first case
             // now goes out as a single move.
             j.avoidOption = false;
         },
         {"pattern=312: 307=1100000 308=30000"},
         "G00X1100.Y30.|G00Z2.5|G25"},
        {"from (0, 0)",
         [&](GenJob& j) {
             clamps(j);
             // These have to follow clamps(j), which sets its own start point. The straight way
             // from (0, 0) crosses X800 as well, yet no detour is written from there.
             j.curX = 0.0f;
             j.curY = 0.0f;
         },
         {"pattern=312: 307=1100000 308=30000"},
         "G00X1100.Y30.|G00Z2.5|G25"},
        {"pattern 300 too, its own move last",
         clamps,
         {"pattern=300: 307=1100000 308=30000"},
         "G00X500.Y40.|G00X1100.Y40.|G00G41D3X1100.Y30."},
    });
}

TEST_F(LaserTest, MacroCallsWithTheLaserHeadSelected) {
    // The common state of these cases: the laser table of an FS controller with compensation on
    // and the head lowered. The macro is entry 1 because the lines name it with 29=1.
    const auto laserHead = [](GenJob& j) {
        j.fs = true;
        j.laserTable = true;
        j.laser.compActive = true;
        j.laser.headRaised = false;
        j.macros[1].storage = 1;
    };
    checkLaser({
        {"end of a pattern-7 storage",
         [&](GenJob& j) {
             laserHead(j);
             // Phase V marks a storage in progress, so the line closes it with V1. Without this
             // phase the same pattern is a call and writes W1, as in the last case.
             j.macroPhase = 'V';
         },
         {"pattern=7: 23=100000 24=50000 29=1"},
         "G00G40|V1|G93X0Y0"},
        {"end of a symmetric storage: the head raised first",
         [&](GenJob& j) {
             laserHead(j);
             j.macroPhase = 'V';
         },
         {"pattern=38: 23=100000 24=50000 29=1 40=1"},
         "G00Z5.|G00G40|V1|G93X100.Y50.|G73Q1W1|G93X0Y0"},
        {"a call: around the clamp to its entry point",
         [&](GenJob& j) {
             laserHead(j);
             j.clamps[0] = 800000;
             j.machine.dead_zone_x = 50000;
             j.machine.dead_zone_y = 40000;
             j.curX = 500.0f;
             j.curY = 20.0f;
             j.macros[1].entryX = 10.0f;
             j.macros[1].entryY = 10.0f;
             // Entry and end points are offsets from the origin of the call. The entry is 1090 +
             // 10 = 1100 and 20 + 10 = 30, which lies beyond the clamp, so two detour moves come
             // before G93. The last step down to the entry point is not written.
             j.macros[1].endX = 30.0f;
             j.macros[1].endY = 5.0f;
         },
         {"pattern=7: 23=1090000 24=20000 29=1"},
         "G00G40|G00X500.Y40.|G00X1100.Y40.|G93X1090.Y20.|W1|G93X0Y0"},
    });
    // After a call the head stands at the end point of the macro: 1090 + 30 = 1120 here and 20 + 5
    // = 25 in Y. The next move starts from there, not from the G93 origin.
    EXPECT_FLOAT_EQ(job().curX, 1120.0f);
    EXPECT_FLOAT_EQ(job().curY, 25.0f);
}

} // namespace
