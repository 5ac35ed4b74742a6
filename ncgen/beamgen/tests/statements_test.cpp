// BeamGen's laser statements in the process: the steps around every line, the frame of the
// cutting statements, each statement's words.
#include "ncgen/beamgen/beamframe.h"
#include "ncgen/beamgen/beamstatements.h"
#include "ncgen/beamgen/tests/beamfixture.h"
#include "testsupport/installation.h"

#include <functional>
#include <vector>

namespace {

using gentest::joined;

// Sends statement lines through beam_dispatch and compares the blocks written with an expected
// text. Most tests are tables of Case: check() rebuilds the fixture, applies the case's setup, and
// run() dispatches the lines in order. State therefore carries from line to line within a case,
// which is what the pending codes, the E word written once and the omitted coordinates depend on,
// but not from one case to the next. In metric jobs, lengths in the statements are thousandths of
// a millimetre, while the job's current position is in whole millimetres.
constexpr std::int32_t flagBit(int n) {
    // The shift is made unsigned, so that bit 31 does not overflow a signed value; n must stay
    // within 0 to 31.
    return static_cast<std::int32_t>(std::uint32_t{1} << n);
}

class BeamStatements : public beamtest::BeamTest {
  protected:
    void SetUp() override {
        BeamTest::SetUp();
        beam().clampAvoidance = false;
        // With 1 the source's own conditions count: item 362 gives the E word and 305 the feed.
        // Cases that set 0 take the condition from the job's tables.
        job().conditionSwitch = 1;
    }

    // An empty setup means the fixture's state as it stands, and an empty expected text means that
    // the lines must write nothing.
    struct Case {
        const char* what;
        std::function<void(GenJob&, BeamState&)> setup;
        std::vector<std::string> lines;
        const char* expected;
    };

    std::string run(const std::vector<std::string>& lines) {
        // Nothing is cleared between the lines, so the result holds the blocks of the whole
        // sequence.
        for (const std::string& form : lines) {
            setLine(form);
            beam_dispatch();
        }
        return joined(blocks());
    }

    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // The test framework has already called SetUp once, so each round takes down first;
            // the last round's state is left for the framework's own TearDown.
            TearDown();
            SetUp();
            // Calling an empty std::function would throw.
            if (c.setup)
                c.setup(job(), beam());
            EXPECT_EQ(run(c.lines), c.expected) << c.what;
        }
    }

    static void at(GenJob& j, double x, double y) {
        j.curX = static_cast<float>(x);
        j.curY = static_cast<float>(y);
    }
};

TEST_F(BeamStatements, PendingCompensationCode) {
    // 318 writes nothing by itself but leaves its code for the next statement. A rapid move takes
    // the code into its own G00 block; an arc, a line or an M-code statement gets a separate G00
    // block in front. Without item 324 that separate block reads G00G0, while the rapid move just
    // drops the word.
    check({
        {"318 then an arc: the code in a block of its own",
         [](GenJob& j, BeamState&) { at(j, 0, 50); },
         {"pattern=318: 324=40", "pattern=302: 307=0 308=50000 328=50000 329=0 330=0 331=0"},
         "G00G40|G02X50.Y0.R50."},
        {"318 then a rapid move: the code in its block",
         {},
         {"pattern=318: 324=42", "pattern=300: 307=10000 308=20000"},
         "G00G42X10.Y20."},
        {"318 without a code then a line: G0",
         [](GenJob& j, BeamState&) { at(j, 0, 0); },
         {"pattern=318:", "pattern=301: 307=0 308=0 328=5000"},
         "G00G0|G01X5."},
        {"318 without a code then a rapid move: no G word",
         {},
         {"pattern=318:", "pattern=300: 307=10000 308=20000"},
         "G00X10.Y20."},
        {"a code goes out once",
         {},
         {"pattern=318: 324=41", "pattern=316: 301=7", "pattern=300: 307=10000"},
         "G00G41|M07|G00X10."},
    });
}

TEST_F(BeamStatements, RapidMove) {
    // Only the words a statement has are written. In item 336, bit 27 gives M80 before the move
    // and bit 28 gives M81 after it.
    check({
        {"no point and no Z: nothing", {}, {"pattern=300:"}, ""},
        {"only Z", {}, {"pattern=300: 337=5000"}, "G00Z5."},
        {"X and Y, also unchanged without the switch",
         [](GenJob& j, BeamState&) { at(j, 10, 20); },
         {"pattern=300: 307=10000 308=30000"},
         "G00X10.Y30."},
        {"the switch leaves the unchanged word out",
         [](GenJob& j, BeamState& b) {
             at(j, 10, 20);
             // The head stands at X10, so that word falls away; Y changes from 20 to 30 and stays.
             b.omitUnchanged = true;
         },
         {"pattern=300: 307=10000 308=30000 337=1500"},
         "G00Y30.Z1.5"},
        {"a flag word's M-codes around it",
         {},
         {"pattern=300: 307=10000 336=" + std::to_string(flagBit(27) | flagBit(28))},
         "M80|G00X10.|M81"},
    });
}

TEST_F(BeamStatements, LinesWithTheirConditions) {
    check({
        {"omit-unchanged, inline E once",
         [](GenJob& j, BeamState& b) {
             at(j, 100, 50);
             // X stays at 100 in both lines and is left out. The second line has the same
             // condition 4, so its E word is left out too.
             b.omitUnchanged = true;
         },
         {"pattern=301: 328=100000 329=80000 362=4", "pattern=301: 328=100000 329=90000 362=4"},
         "G01Y80.E4|G01Y90."},
        {"after a shape every word",
         [](GenJob& j, BeamState& b) {
             at(j, 100, 50);
             b.omitUnchanged = true;
             // With a shape as the last cutting statement, X100. is written although the head is
             // there and the switch is on.
             b.lastCutting = 303;
         },
         {"pattern=301: 328=100000 329=80000"},
         "G01X100.Y80."},
        {"the rapid move to a start point elsewhere, the end defaulted but not written",
         [](GenJob& j, BeamState&) { at(j, 0, 0); },
         {"pattern=301: 307=10000 308=10000 329=20000"},
         "G00X10.Y10.|G01Y20."},
        {"a flag word: M-codes before after the move, after behind the line",
         [](GenJob& j, BeamState&) { at(j, 0, 0); },
         {"pattern=301: 307=10000 308=0 328=20000 336=" +
          std::to_string(flagBit(27) | flagBit(30))},
         "G00X10.Y0.|M80|G01X20.|M00"},
    });
}

TEST_F(BeamStatements, ConditionBySizeGivesTheEWord) {
    job().conditionSwitch = 0;
    NsTl3Group& line = job().laser.condTable.groups[4];
    // The values are size limits in thousandths: a line of 10000 is above 5000 and within 50000,
    // so it takes code 6. Unlike the source's inline E, the table's code gets a block of its own
    // before the cut.
    line.values[0] = 5000;
    line.codes[0] = 3;
    line.values[1] = 50000;
    line.codes[1] = 6;
    NsTl3Group& corner = job().laser.condTable.groups[2];
    // The shape's size of 20000 lies within this limit, so code 9 replaces the line's 6 and a new
    // E block is due.
    corner.values[0] = 90000;
    corner.codes[0] = 9;
    at(job(), 0, 0);
    // A 10 mm line takes the second size; the same again writes no second "E"; a shape with a
    // corner takes row 2.
    EXPECT_EQ(run({"pattern=301: 328=10000", "pattern=301: 328=20000",
                   "pattern=303: 307=0 308=0 309=20000 313=500"}),
              "E6|G01X10.|G01X20.|E9|G111X0.Y0.I20.R0.5");
}

TEST_F(BeamStatements, ArcsByRadiusOrCentre) {
    // The sign of R tells the two possible arcs apart: 0,50 to 50,0 clockwise is a quarter, R50.,
    // while 50,0 to 0,50 is three quarters, R-50. With the ends almost together R is too weak a
    // description, so the centre is given relative to the start: 20 - 60 = -40 for I. The feed is
    // divided by 100, 2550 to F25.5, and a line without item 305 writes no F.
    check({
        {"a quarter clockwise: R",
         [](GenJob& j, BeamState&) { at(j, 0, 50); },
         {"pattern=302: 328=50000 329=0 330=0 331=0"},
         "G02X50.Y0.R50."},
        {"three quarters: negative R",
         [](GenJob& j, BeamState&) { at(j, 50, 0); },
         {"pattern=302: 328=0 329=50000 330=0 331=0"},
         "G02X0.Y50.R-50."},
        {"an end one unit from the start: the centre",
         [](GenJob& j, BeamState&) { at(j, 60, 20); },
         {"pattern=302: 328=60000 329=20001 330=20000 331=20000 332=1"},
         "G03X60.Y20.001I-40.J0."},
        {"the cutting switch: the centre always",
         [](GenJob& j, BeamState&) {
             at(j, 0, 50);
             // The quarter from the first case again, now by its centre: from 0,50 to 0,0 is I0.
             // and J-50.
             j.cuttingSwitch = 1;
         },
         {"pattern=302: 328=50000 329=0 330=0 331=0 362=2"},
         "G02X50.Y0.I0.J-50.E2"},
        {"the source's feed in hundredths, with its point, before the inline E",
         [](GenJob& j, BeamState&) { at(j, 0, 50); },
         {"pattern=302: 328=50000 329=0 330=0 331=0 305=2550 362=2",
          "pattern=301: 328=60000 329=0 305=4000", "pattern=301: 328=70000 329=0"},
         "G02X50.Y0.R50.F25.5E2|G01X60.Y0.F40.|G01X70.Y0."},
        {"no feed of the source's with the tables' conditions",
         [](GenJob& j, BeamState&) {
             at(j, 0, 50);
             // The tables now decide, so the statement's 305 is dropped and the E block comes in
             // front.
             j.conditionSwitch = 0;
         },
         {"pattern=301: 328=60000 329=50000 305=4000"},
         "E2|G01X60.Y50."},
    });
}

TEST_F(BeamStatements, ShapesAndHolePatterns) {
    // A corner above 0 is written as R, one below 0 as C without its sign (-1500 gives C1.5). A
    // lead of -9990000 counts as absent, but -2000 is a real value, Q-2. Hole circles use G126
    // when count times step makes a whole turn, 4 x 90 = 360, and otherwise G129 with the step in
    // P, as for 3 x 30. Grids and rows write steps between shapes, one less than the count: 2 and
    // 5 become P1 and K4. A single row changes to G128, where J holds the angle.
    check({
        {"G111 with every word as it stands, but the lead's \"no value\"",
         {},
         {"pattern=303: 307=50000 308=60000 309=30000 310=12000 311=0 312=-9990000 313=-1500 "
          "314=500 349=2"},
         "G111X50.Y60.I30.J12.K0.C1.5H0.5A2"},
        {"G111's A is the part's A (349), not its lead as a whole number (306)",
         {},
         {"pattern=303: 307=50000 308=60000 309=30000 312=3000 306=3",
          "pattern=304: 307=50000 308=60000 309=30000 312=3000 306=3 349=7"},
         "G111X50.Y60.I30.Q3.|G112X50.Y60.I30.Q3.A7"},
        {"G111 with a lead of its own",
         {},
         {"pattern=303: 307=50000 308=60000 309=30000 312=-2000"},
         "G111X50.Y60.I30.Q-2."},
        {"G112: no corner, J equal to I left out; M and B",
         {},
         {"pattern=304: 307=1000 308=2000 309=5000 310=5000 313=700 302=5 338=2500"},
         "G112X1.Y2.I5.M05B2.5"},
        {"G113: J also when equal", {}, {"pattern=305: 309=5000 310=5000 302=12"}, "G113I5.J5.M12"},
        {"G117",
         {},
         {"pattern=339: 307=20000 308=30000 309=8000 347=2500 348=1000"},
         "G117X20.Y30.I8.U2.5H1."},
        {"G114: J a count, R for a corner of 0",
         {},
         {"pattern=306: 307=1000 308=1000 309=4000 310=6 312=100 311=45000 313=0"},
         "G114X1.Y1.I4.J6Q0.1K45.R0."},
        {"G115: R the radius",
         {},
         {"pattern=307: 307=1000 308=1000 309=90000 310=90000 315=20000 311=500"},
         "G115X1.Y1.I90.K.5R20."},
        {"G116: I in hundredths", {}, {"pattern=335: 309=45000 315=10000"}, "G116I45.R10."},
        {"G126: a whole turn",
         {},
         {"pattern=308: 330=1000 331=2000 315=5000 316=0 317=4 318=90000"},
         "G126X1.Y2.I5.J0.K4"},
        {"G129 with its step",
         {},
         {"pattern=308: 330=1000 331=2000 315=5000 317=3 318=30000"},
         "G129X1.Y2.I5.P30.K3"},
        {"G136 grid by item 363: the counts of shapes as steps",
         {},
         {"pattern=309: 307=10000 308=10000 363=1 317=2 319=5 320=15000 321=10000 311=45000"},
         "G136X10.Y10.I15.J10.P1K4Q45."},
        {"G137", {}, {"pattern=309: 363=1 334=1 317=4 319=3"}, "G137P3K2"},
        {"a grid by its rows, without 363",
         {},
         {"pattern=309: 307=10000 319=4 320=5000 311=9000 317=7"},
         "G136X10.I5.P6K3Q9."},
        {"G128: one row",
         {},
         {"pattern=309: 307=10000 319=1 320=5000 311=9000 317=7"},
         "G128X10.I5.J9.K6"},
    });
}

// A hole pattern leaves the head at its last shape: the next move goes back to the pattern's
// point, whole, even where the source stands there already.
TEST_F(BeamStatements, ShapesMoveNowhereButTakeTheirPoint) {
    // Neither shape gets a rapid move in front although the head is elsewhere, as G111 and G129
    // carry their own point. The last move has only a Z, yet X7. and Y8. are written because a
    // hole pattern came just before.
    at(job(), 5, 5);
    EXPECT_EQ(run({"pattern=303: 307=50000 308=60000 309=1000", "pattern=300: 307=50000 308=60000",
                   "pattern=308: 330=7000 331=8000 317=1 318=1000", "pattern=300: 337=100"}),
              "G111X50.Y60.I1.|G00X50.Y60.|G129X7.Y8.P1.K1|G00X7.Y8.Z0.1");
    // The job keeps the pattern's point as its position, not that of the last hole, and the rapid
    // move leaves lastCutting alone.
    EXPECT_FLOAT_EQ(job().curX, 7.0f);
    EXPECT_EQ(beam().lastCutting, 308);
}

TEST_F(BeamStatements, TheMoveAfterAHolePatternIsWrittenWhole) {
    // In the first case the row ends at X20., two steps of 5 from 10, while the job's position is
    // still X10. The line therefore needs G00X10.Y40. first, and then writes Y40. although it is
    // unchanged and the switch is on.
    const Case cases[] = {
        {"a line from the pattern's point",
         [](GenJob&, BeamState& b) { b.omitUnchanged = true; },
         {"pattern=309: 307=10000 308=40000 320=5000 317=3", "pattern=301: 328=50000 329=40000"},
         "G128X10.Y40.I5.K2|G00X10.Y40.|G01X50.Y40."},
        {"a shape carries its point; the line after it moves as usual",
         {},
         {"pattern=308: 330=10000 331=40000 315=5000 317=4 318=90000",
          "pattern=303: 307=20000 308=40000 309=1000", "pattern=301: 328=50000 329=40000"},
         "G126X10.Y40.I5.K4|G111X20.Y40.I1.|G01X50.Y40."},
        {"a hold-down move",
         {},
         {"pattern=309: 307=10000 308=40000 363=1 317=2 319=2 320=5000 321=5000",
          "pattern=312: 322=1000"},
         "G136X10.Y40.I5.J5.P1K1|G00X10.Y40.|G25X1."},
    };
    // Not run through check(), because the flag below has to be read before the next case rebuilds
    // the state.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.setup)
            c.setup(job(), beam());
        EXPECT_EQ(run(c.lines), c.expected) << c.what;
        // Whatever follows the pattern must use the flag up, be it a line, a shape or a hold-down
        // move; left set, it would force the pattern's point out again later.
        EXPECT_FALSE(beam().headAfterPattern) << c.what;
    }
}

TEST_F(BeamStatements, ControlStatements) {
    // Dwell rounds to three places: 2505 ten-thousandths are 0.2505 and give X0.251. An E word is
    // remembered across statements, so 330 with condition 3 writes nothing after 315 has written
    // E3; with the tables' conditions 7 is dropped and 120 written. 316 drops 100 and 101 but
    // repeats M07 as often as it comes, with two digits, where 315 writes M7. In 331, item 354
    // chooses between M104 and M103, and a 353 of -1 gives no B word.
    check({
        {"dwell in ten-thousandths of a second, to the thousandth",
         {},
         {"pattern=313: 323=10000", "pattern=313: 323=2505", "pattern=313: 323=15000"},
         "G04X1.|G04X0.251|G04X1.5"},
        {"dwell without a time", {}, {"pattern=313:"}, ""},
        {"G72", {}, {"pattern=314: 307=10000 308=20000 337=3000"}, "G72X10.Y20.Z3."},
        {"315: X, Y and M", {}, {"pattern=315: 307=1000 301=7"}, "X1.M7"},
        {"315 with a part program's E word: its own block first, once",
         {},
         {"pattern=315: 362=3", "pattern=315: 362=3 307=1000", "pattern=330: 362=3"},
         "E3|X1."},
        {"315's E word with automatic conditions: only beyond 100",
         [](GenJob& j, BeamState&) { j.conditionSwitch = 0; },
         {"pattern=315: 362=7", "pattern=315: 362=120 301=7"},
         "E120|M7"},
        {"316: the head's codes are not written",
         {},
         {"pattern=316: 301=100", "pattern=316: 301=101", "pattern=316: 301=7",
          "pattern=316: 301=7", "pattern=316: 301=12"},
         "M07|M07|M12"},
        {"321", {}, {"pattern=321: 337=8000", "pattern=321:"}, "G00Z8."},
        {"330 with automatic conditions: only beyond 100",
         [](GenJob& j, BeamState&) { j.conditionSwitch = 0; },
         {"pattern=330: 362=7", "pattern=330: 362=120"},
         "E120"},
        {"330 with explicit conditions, once",
         {},
         {"pattern=330: 362=3", "pattern=330: 362=3", "pattern=330: 362=4"},
         "E3|E4"},
        {"330 without a condition number is the converter's G24, with the words it has",
         {},
         {"pattern=330: 303=1200 350=500 351=60 323=250 349=1", "pattern=330: 323=1500",
          "pattern=330:"},
         "G24S1200P500Q60R.25L1|G24R1.5|G24"},
        {"333", {}, {"pattern=333: 306=1 338=2000", "pattern=333: 301=110"}, "M103A1B2.|M110"},
        {"334 whether or not a cut is active",
         {},
         {"pattern=334: 301=5 338=1500", "pattern=334: 338=100"},
         "M104M05Z1.5|M104Z0.1"},
        {"338", {}, {"pattern=338: 354=1", "pattern=338: 354=0", "pattern=338:"}, "G32|G33"},
        // The laser converter's beam switches (M104, M103): a move between them is made without
        // the beam. A shape's own frame (352 0) writes nothing.
        {"331: the beam off and on as the source switches it",
         {},
         {"pattern=331: 352=1 353=0 354=0 355=0", "pattern=331: 352=0 353=-1 354=1 355=1",
          "pattern=331: 352=1 353=-1 354=1 355=1", "pattern=331: 352=1 354=1 355=3 353=1500"},
         "M104|M103|M103A2B1.5"},
        {"other patterns write nothing", {}, {"pattern=319: 301=1", "pattern=2:"}, ""},
    });
}

TEST_F(BeamStatements, M105KeepsThePosition) {
    at(job(), 1, 2);
    EXPECT_EQ(run({"pattern=337: 307=10000 308=5000"}), "M105X10.Y5.");
    // The X and Y of M105 are only words of the block; later statements still start from 1, 2.
    EXPECT_FLOAT_EQ(job().curX, 1.0f);
    EXPECT_FLOAT_EQ(job().curY, 2.0f);
}

TEST_F(BeamStatements, HoldDownMoveAndItsTravel) {
    // Lives outside the fixture's state, so HOLD_DOWN set here still gives Y30. after the rebuild
    // further down.
    testsupport::Installation inst;
    inst.setMachine("File Path", "HOLD_DOWN", "30");
    at(job(), 100, 200);
    EXPECT_EQ(run({"pattern=312: 322=250000", "pattern=312: 363=1 322=1000"}),
              "G00X100.Y30.|G25X250.|G27X1.");
    // The travels add up over both statements, G25 and G27 alike: 250000 + 1000. The G00 to the
    // hold-down position comes only before the first.
    EXPECT_EQ(beam().holdDownTravel, 251000);

    // Inch: the travel in thousandths of an inch; HOLD_DOWN_X too.
    TearDown();
    SetUp();
    inst.setMachine("File Path", "HOLD_DOWN_X", "2.5");
    job().metric = false;
    beam().digits = '4';
    at(job(), 1, 1);
    EXPECT_EQ(run({"pattern=312: 322=12345"}), "G00X2.5Y30.|G25X1.2345");
    // The item is in ten-thousandths of an inch: 12345 is written in full as X1.2345, but the
    // travel in thousandths drops the last digit. It starts from 0 again after the rebuild.
    EXPECT_EQ(beam().holdDownTravel, 1234);
}

TEST_F(BeamStatements, UnloadMoveAfterTheHoldDownTravel) {
    beam().unloadMove = true;
    job().fnconf.sheet_return_x = 200000;
    job().fnconf.sheet_return_y = 1000000;
    job().machine.size_y = 1550000;
    at(job(), 100, 200);
    // Run only for the travel it leaves behind; its blocks are thrown away.
    run({"pattern=312: 322=250000"});
    clearText();
    setLine("pattern=29:");
    beam_unload();
    // The travel of 250 is beyond the return limit of 200 and wins in X, while Y1000. is within
    // the machine's 1550 and stays. m100 is not set here, so no M101 stands in front of the move.
    EXPECT_EQ(blocks().front(), "G00X250.Y1000.");
}

} // namespace
