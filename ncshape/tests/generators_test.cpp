// The pattern generators around a centre or over an area, the simplified bands, the clamps and
// their marks, the travel limits and clamp zones with the hit checks, and the mark generators.
// Records are appended by hand to a run of comment lines (see loopfixture.h).
#include "ncshape/tests/loopfixture.h"

#include <cmath>

namespace {

using nctest::groupText;
using Hits = std::vector<std::pair<int, int>>;

class Generators : public nctest::LoopTest {
  protected:
    // The generator's groups of line 1 after executing one record there.
    void one(const CommandRecord& r) {
        prepare(2);
        execute({r});
    }
    static CommandRecord at(int cls, int x, int y, int toolNo = 101) {
        return record(cls, x, y, toolNo, 1);
    }
};

// ---- patterns around a centre --------------------------------------------------------------

TEST_F(Generators, BoltHoleCirclesWalkTheirStepFromTheStartAngle) {
    // The FLANGE-C circle: R 55 mm, first hole at 22.5 degrees, eight holes.
    CommandRecord flange = at(26, 8000, 8000, 106);
    setParams(flange, BoltCircleParams{5500, 2250, 8});
    one(flange);
    const Hits eight = hits(1);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight.front(), std::make_pair(13081, 10105));
    for (std::size_t i = 0; i < eight.size(); ++i) {
        const double a = (2250 + 4500.0 * static_cast<double>(i)) * 0.00017453292522222222;
        EXPECT_EQ(eight[i],
                  std::make_pair(static_cast<int>(std::trunc(8000 + 5500 * std::cos(a) + 0.5)),
                                 static_cast<int>(std::trunc(8000 + 5500 * std::sin(a) + 0.5))))
            << i;
    }
    EXPECT_EQ(gNc.exec.curX, eight.back().first);
    EXPECT_EQ(gNc.exec.curY, eight.back().second);

    struct Case {
        int holes;
        Hits expected;
    };
    const Case cases[] = {
        {-4, {{6000, 5000}, {5000, 4000}, {4000, 5000}, {5000, 6000}}}, // clockwise
        {4, {{6000, 5000}, {5000, 6000}, {4000, 5000}, {5000, 4000}}},
        {0, {{6000, 5000}}}, // no step: the one hole at the start angle
        {1, {{6000, 5000}}},
    };
    for (const Case& c : cases) {
        CommandRecord r = at(26, 5000, 5000);
        setParams(r, BoltCircleParams{1000, 0, static_cast<std::int16_t>(c.holes)});
        one(r);
        EXPECT_EQ(hits(1), c.expected) << c.holes;
    }
}

TEST_F(Generators, ArcsOfHitsTurnTheToolWithTheAngleOnlyWhenCWasGiven) {
    // Holes along an arc: each from the start angle by its multiple of the step; k 0 punches one.
    CommandRecord holes = at(29, 100, 100);
    setParams(holes, HoleArcParams{1000, 0, 9000, 3});
    one(holes);
    EXPECT_EQ(hits(1), (Hits{{1100, 100}, {100, 1100}, {-900, 100}}));
    setParams(holes, HoleArcParams{1000, 9000, 9000, 0});
    one(holes);
    EXPECT_EQ(hits(1), (Hits{{100, 1100}}));

    // Arc nibbling sums the step in double precision and truncates each angle: 0, 45.00, 90.01.
    CommandRecord arc = at(68, 0, 0);
    setParams(arc, ArcNibbleParams{1000, 0, 4500.5, 3});
    one(arc);
    EXPECT_EQ(hits(1), (Hits{{1000, 0}, {707, 707}, {0, 1000}}));
    arc.cls = 78;
    setParams(arc, ArcNibbleParams{1000, 9000, -9000.0, 0});
    one(arc);
    EXPECT_EQ(hits(1), (Hits{{0, 1000}}));

    // A rectangle 5 x 0.5 mm: with C given (index 1) each hit turns by its angle from the start.
    auto outlines = [&](int index) {
        CommandRecord r = at(26, 0, 0, 13);
        r.index = static_cast<std::int16_t>(index);
        setParams(r, BoltCircleParams{10000, 0, 4});
        one(r);
        return groups(1);
    };
    const std::vector<std::string> turned = outlines(1), fixed = outlines(0);
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_EQ(turned[0], fixed[0]);
    EXPECT_EQ(turned[1], "ref 0,10000: L -250,12500--250,7500 L -250,7500-250,7500 "
                         "L 250,7500-250,12500 L 250,12500--250,12500");
    EXPECT_EQ(fixed[1], "ref 0,10000: L 2500,10250--2500,10250 L -2500,10250--2500,9750 "
                        "L -2500,9750-2500,9750 L 2500,9750-2500,10250");
}

TEST_F(Generators, ShearProofsRunZigzagAndRoundHalfAFiftyFiveAway) {
    struct Case {
        int angle;
        double along, across;
        int stepsAlong, stepsAcross;
        Hits expected;
    };
    const Case cases[] = {
        // 100.46 a step: 100.46 -> 101 and 200.92 -> 201 (0.55 rounding), back on the next row.
        {0, 100.46, 500, 3, 2, {{0, 0}, {101, 0}, {201, 0}, {201, 500}, {101, 500}, {0, 500}}},
        // A negative Q steps across towards the angle less 90 degrees; so would a Q of 0.
        {0, 100, -500, 2, 2, {{0, 0}, {100, 0}, {100, -500}, {0, -500}}},
        // The sign of P does not count; negative coordinates round away from zero.
        {18000, -100.46, 0, 3, 1, {{0, 0}, {-101, 0}, {-201, 0}}},
    };
    for (const Case& c : cases) {
        CommandRecord r = at(66, 0, 0);
        setParams(r, ShearProofParams{c.angle, static_cast<std::int16_t>(c.stepsAlong),
                                      static_cast<std::int16_t>(c.stepsAcross), c.along, c.across});
        one(r);
        EXPECT_EQ(hits(1), c.expected) << c.angle << " " << c.along << " " << c.across;
        EXPECT_EQ(std::make_pair(gNc.exec.curX, gNc.exec.curY), c.expected.back());
    }
    EXPECT_EQ(round055(-0.46), -1.0);
    EXPECT_EQ(round055(0.44), 0.0);
}

TEST_F(Generators, SquareNibblingStartsAlongTheLongerSideAndReturnsToTheStart) {
    struct Case {
        float angle;
        double pitchX;
        int stepsX;
        double pitchY;
        int stepsY;
        Hits expected;
    };
    const Case cases[] = {
        // Equal sides start along Y.
        {0.0f,
         100,
         3,
         100,
         3,
         {{1000, 1000},
          {1000, 1100},
          {1000, 1200},
          {1100, 1200},
          {1200, 1200},
          {1200, 1100},
          {1200, 1000},
          {1100, 1000},
          {1000, 1000}}},
        {0.0f,
         100,
         3,
         100,
         2,
         {{1000, 1000},
          {1100, 1000},
          {1200, 1000},
          {1200, 1100},
          {1100, 1100},
          {1000, 1100},
          {1000, 1000}}},
        // Turned by 90 degrees, X runs up and Y to the left (the accumulator is cut towards
        // zero: 949.5 is 949, 950.5 is 950).
        {90.0f,
         100,
         3,
         50,
         2,
         {{1000, 1000},
          {1000, 1100},
          {1000, 1200},
          {950, 1200},
          {950, 1100},
          {950, 1000},
          {1000, 1000}}},
        // Negative pitches walk the other way.
        {0.0f,
         -100,
         2,
         -100,
         3,
         {{1000, 1000},
          {1000, 900},
          {1000, 800},
          {900, 800},
          {900, 900},
          {900, 1000},
          {1000, 1000}}},
    };
    for (const Case& c : cases) {
        CommandRecord r = at(67, 1000, 1000);
        setParams(r, SquareNibbleParams{c.angle, c.pitchX, static_cast<std::int16_t>(c.stepsX),
                                        c.pitchY, static_cast<std::int16_t>(c.stepsY)});
        one(r);
        EXPECT_EQ(hits(1), c.expected) << c.angle << " " << c.pitchX << " " << c.pitchY;
        EXPECT_EQ(gNc.exec.curX, 1000);
        EXPECT_EQ(gNc.exec.curY, 1000);
    }
}

TEST_F(Generators, SquareNibblingWalksIntoTheRectangleOnEverySideOfItsCorner) {
    // The generator writes G67 from the corner with the largest coordinates (negative I and J).
    // Round 3 mm tool: the centres stay 1.5 mm inside the programmed rectangle.
    struct Case {
        const char* words;
        int xLow, xHigh, yLow, yHigh; // the rectangle, units
    };
    const Case cases[] = {
        {"G67I100.J50.P3.Q3.", 20000, 30000, 15000, 20000},
        {"G67I-100.J-50.P3.Q3.", 10000, 20000, 10000, 15000},
        {"G67I-100.J50.P3.Q3.", 10000, 20000, 15000, 20000},
        {"G67I100.J-50.P3.Q3.", 20000, 30000, 10000, 15000},
    };
    for (const Case& c : cases) {
        ASSERT_GT(run(std::string("G92X500.Y500.\nG90X10.Y10.T101\nG72X200.Y150.\n") + c.words +
                          "\nG50\n",
                      "PART.GCD", true),
                  -1)
            << c.words;
        Hits all = hits(4);
        // 36 positions along X (35 steps of 97 / 35 mm), 18 along Y, once out and once back.
        ASSERT_EQ(all.size(), 2u * (36 + 18 - 1) - 1) << c.words;
        for (const auto& [x, y] : all) {
            EXPECT_TRUE(x >= c.xLow + 150 && x <= c.xHigh - 150) << c.words << " x " << x;
            EXPECT_TRUE(y >= c.yLow + 150 && y <= c.yHigh - 150) << c.words << " y " << y;
        }
        EXPECT_EQ(all.front(), all.back()) << c.words;
    }
}

// ---- simplified forms ----------------------------------------------------------------------

TEST_F(Generators, SimplifiedArcsDrawOneCounterClockwiseBandBetweenTheirEndHits) {
    gNcKeep.simplify = 1;
    // Tool 101: round 3 mm, so the band is 1.5 mm to each side of the 10 mm radius.
    CommandRecord up = at(68, 0, 0);
    setParams(up, ArcNibbleParams{1000, 0, 4500.0, 3});
    one(up);
    const std::string band = "ref 0,0: A 0,0 from 1150,0 to 0,1150 r1150 L 0,1150-0,850 "
                             "A 0,0 from 850,0 to 0,850 r850 L 850,0-1150,0";
    std::vector<std::string> g = groups(1);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1], band);
    EXPECT_EQ(hits(1), (Hits{{1000, 0}, {0, 0}, {0, 1000}}));
    EXPECT_EQ(gNc.exec.curY, 1000);

    // The same arc walked clockwise from 90 degrees: the same band, hits the other way round.
    CommandRecord down = at(78, 0, 0);
    setParams(down, ArcNibbleParams{1000, 9000, -4500.0, 3});
    one(down);
    g = groups(1);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1], band);
    EXPECT_EQ(hits(1), (Hits{{0, 1000}, {0, 0}, {1000, 0}}));
}

TEST_F(Generators, SimplifyChangesOnlyTheNibblingOfArcsAndLines) {
    CommandRecord bolt = record(26, 0, 0, 101, 1);
    setParams(bolt, BoltCircleParams{1000, 0, 3});
    CommandRecord arcHoles = record(29, 0, 0, 101, 2);
    setParams(arcHoles, HoleArcParams{1000, 0, 3000, 3});
    CommandRecord shear = record(66, 0, 0, 101, 3);
    setParams(shear, ShearProofParams{0, 3, 1, 100.0, 0.0});
    CommandRecord square = record(67, 0, 0, 101, 4);
    setParams(square, SquareNibbleParams{0.0f, 100.0, 2, 100.0, 2});
    CommandRecord line = record(22, 0, 0, 101, 5);
    setParams(line, LineHitsParams{100.0, 0, 3});
    CommandRecord nibble = record(69, 0, 0, 101, 6);
    setParams(nibble, LineHitsParams{100.0, 0, 3});
    CommandRecord arc = record(68, 0, 0, 101, 7);
    setParams(arc, ArcNibbleParams{1000, 0, 1000.0, 3});
    CommandRecord arcPunch = record(78, 0, 0, 101, 8);
    setParams(arcPunch, ArcNibbleParams{1000, 0, 1000.0, 3});
    const std::vector<CommandRecord> all{bolt, arcHoles, shear, square,
                                         line, nibble,   arc,   arcPunch};
    auto drawn = [&](int simplify) {
        gNcKeep.simplify = simplify;
        prepare(8);
        execute(all);
        std::vector<std::vector<std::string>> out;
        for (int l = 1; l <= 8; ++l)
            out.push_back(groups(l));
        return out;
    };
    const auto plain = drawn(0), simplified = drawn(1);
    for (int l = 1; l <= 8; ++l) {
        const bool changes = l >= 6;
        EXPECT_EQ(plain[l - 1] != simplified[l - 1], changes) << "line " << l;
    }
}

// ---- clamps, travel limits and clamp zones -------------------------------------------------

class ClampZones : public Generators {
  protected:
    // A metric machine 3000 x 1500 mm with per-station zones (station A 20 x 10 mm, C 50 x 30
    // mm), two clamps at 400 and 1200 mm (thousandths of a millimetre in the file).
    void SetUp() override {
        Generators::SetUp();
        for (int k = 0; k < 15; ++k)
            machine.x_high[k] = 3000000;
        for (int k = 0; k < 3; ++k) {
            machine.y_high[k] = 1500000 - 100000 * k;
            machine.y_low[k] = 10000 * k;
        }
        for (int k = 0; k < 8; ++k) {
            machine.station_dz_width[k] = 20000 + 10000 * k;
            machine.station_dz_depth[k] = 10000 + 10000 * k;
        }
        machine.common_dz_width = 40000;
        machine.common_dz_depth = 30000;
        head.clamp_x[0] = 400000;
        head.clamp_x[1] = 1200000;
    }
    void build() {
        prepare(4);
        NcBuildCheckTables();
    }
    const NcCheckTables& tables() const { return gNc.exec.checks; }
    static std::string text(const ZoneRect& z) {
        return std::to_string(z.xLow) + " " + std::to_string(z.xHigh) + " " +
               std::to_string(z.yHigh) + " " + std::to_string(z.yLow);
    }
};

TEST_F(ClampZones, TablesFollowTheModelTheClampKindAndTheClampCount) {
    build();
    EXPECT_EQ(tables().travelCount, 3);
    EXPECT_EQ(text(tables().travel[0]), "0 300000 150000 0");
    EXPECT_EQ(text(tables().travel[2]), "0 300000 130000 2000");
    EXPECT_EQ(tables().clampCount, 2);
    EXPECT_EQ(text(tables().clampZones[0][0]), "38000 42000 1000 0");
    EXPECT_EQ(text(tables().clampZones[1][2]), "116000 124000 3000 0");
    EXPECT_EQ(text(tables().clampZones[1][7]), "111000 129000 8000 0");

    head.clamp_x[2] = 2000000;
    build();
    EXPECT_EQ(tables().clampCount, 3);
    head.clamp_x[3] = 2600000;
    build();
    EXPECT_EQ(tables().clampCount, 4);

    // Clamp kind "H": every size class of a clamp has the common zone; 6 and 7 stay empty.
    machine.clamp_kind = 'H';
    build();
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(text(tables().clampZones[3][static_cast<std::size_t>(k)]),
                  "256000 264000 3000 0");
    EXPECT_EQ(text(tables().clampZones[3][6]), "0 0 0 0");

    // Model 8: nine tables of their own X range, all with the first Y band.
    machine.model_digit = '8';
    machine.x_low[4] = 500000;
    machine.x_high[4] = 2500000;
    build();
    EXPECT_EQ(tables().travelCount, 9);
    EXPECT_EQ(text(tables().travel[4]), "50000 250000 150000 0");
    EXPECT_EQ(text(tables().travel[8]), "0 300000 150000 0");
}

TEST_F(ClampZones, TheOffsetStationHasItsOwnRectanglesExceptOnModel8) {
    machine.type_letter = 'Y';
    machine.head_offset_x = 100000;
    machine.head_offset_y = -50000;
    machine.dead_zone_x = 30000;
    machine.dead_zone_y = 20000;
    build();
    EXPECT_TRUE(tables().offsetTravelBuilt);
    EXPECT_EQ(text(tables().offsetTravel), "10000 310000 135000 -4000");
    EXPECT_EQ(text(tables().offsetZones[1]), "117000 123000 2000 0");
    EXPECT_TRUE(sink.texts().empty());

    machine.model_digit = '8';
    build();
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Internal Error - 90"}));
    EXPECT_FALSE(tables().offsetTravelBuilt);
    EXPECT_EQ(text(tables().offsetZones[1]), "117000 123000 2000 0");
}

TEST_F(ClampZones, ClampBlocksDrawTheClampsOnlyWhenTheirPositionsAreSet) {
    struct Case {
        int first, second;
        int clampGroups;
        bool set;
    };
    const Case cases[] = {
        {40000, 120000, 2, true}, {40000, -40000, 0, false},
        {65536, 0, 0, false},     {30000, 35536, 0, false}, // sums to 65536
        {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        build();
        CommandRecord r = at(5, 0, 0);
        setParams(r, ClampParams{c.first, c.second});
        execute({r});
        EXPECT_EQ(tables().clampsSet, c.set) << c.first << " " << c.second;
        // The marks always follow: two circles and two crosses.
        EXPECT_EQ(groups(1).size(), static_cast<std::size_t>(c.clampGroups + 4)) << c.first;
    }

    // A clamp: a bar 80 mm wide (the common zone's half-width twice) with corners of 30 mm.
    build();
    gNc.exec.curX = 1000;
    gNc.exec.curY = 2000;
    CommandRecord r = at(5, 0, 0);
    setParams(r, ClampParams{40000, 120000});
    execute({r});
    const std::vector<std::string> g = groups(1);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[0], "ref 40000,0: A 41000,0 from 44000,0 to 41000,3000 r3000 "
                    "L 41000,3000-39000,3000 A 39000,0 from 39000,3000 to 36000,0 r3000 "
                    "L 36000,0-44000,0");
    // The marks 100 mm apart about the current position, 10 mm circles with their crosses.
    EXPECT_EQ(g[2], "ref 1000,2000: C -4000,2000 r500");
    EXPECT_EQ(g[3], "ref -4000,2000: L -4350,1650--3650,2350 L -4350,2350--3650,1650");
    EXPECT_EQ(g[4], "ref 6000,2000: L 5650,1650-6350,2350 L 5650,2350-6350,1650");
    EXPECT_EQ(g[5], "ref 1000,2000: C 6000,2000 r500");
    EXPECT_EQ(gNc.exec.curX, 1000); // the position stays

    // A third clamp of the head draws at the third position, which only repositioning moves.
    head.clamp_x[2] = 2000000;
    build();
    execute({r});
    EXPECT_EQ(groups(1).size(), 7u);
    EXPECT_EQ(hits(1)[2], std::make_pair(0, 0));
}

TEST_F(ClampZones, RepositioningShiftsEveryRectangleAndG25AlsoLowersThem) {
    machine.type_letter = 'Y';
    machine.dead_zone_x = 30000;
    machine.dead_zone_y = 20000;
    struct Case {
        bool inch;
        int cls;
        int lift;
    };
    for (const Case& c : {Case{false, 25, 125}, Case{false, 27, 0}, Case{true, 25, 49}}) {
        if (c.inch)
            inch();
        build();
        const NcCheckTables before = tables();
        CommandRecord r = at(c.cls, 0, 0);
        setParams(r, RepositionParams{-5000});
        execute({r, r});
        auto moved = [&](const ZoneRect& z, bool top, bool bottom) {
            ZoneRect m = z;
            m.xLow -= 10000;
            m.xHigh -= 10000;
            m.yHigh -= top ? 2 * c.lift : 0;
            m.yLow -= bottom ? 2 * c.lift : 0;
            return text(m);
        };
        const std::string what = std::to_string(c.cls) + (c.inch ? " inch" : " metric");
        EXPECT_EQ(text(tables().clampZones[1][3]), moved(before.clampZones[1][3], true, false))
            << what;
        EXPECT_EQ(text(tables().offsetZones[0]), moved(before.offsetZones[0], true, false)) << what;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(text(tables().travel[static_cast<std::size_t>(k)]),
                      moved(before.travel[static_cast<std::size_t>(k)], true, true))
                << what;
        EXPECT_EQ(text(tables().offsetTravel), moved(before.offsetTravel, true, true)) << what;
        EXPECT_EQ(tables().clampX[0], -10000) << what;
    }

    // Model 8 lowers only the first of its nine travel rectangles.
    machine.model_digit = '8';
    build();
    const NcCheckTables before = tables();
    CommandRecord r = at(25, 0, 0);
    setParams(r, RepositionParams{100});
    execute({r});
    EXPECT_EQ(tables().travel[0].yHigh, before.travel[0].yHigh - 49);
    EXPECT_EQ(tables().travel[1].yHigh, before.travel[1].yHigh);
    EXPECT_EQ(tables().travel[1].xLow, before.travel[1].xLow + 100);
}

// ---- the hit checks ------------------------------------------------------------------------

TEST_F(ClampZones, HitChecksTestTravelThenClampsThenTheOffsetStation) {
    struct Case {
        const char* what;
        int x, y;
        int toolNo; // 12: station C, size class 1; 101: station A, size class 0
        bool offsetClamp;
        int expected;
        int marker; // radius of the marker circle, -1 for none
    };
    const Case cases[] = {
        {"inside travel, outside the zones", 80000, 50000, 12, false, 0, -1},
        {"below X low", -1, 50000, 12, false, 161, -1},
        {"beyond X high", 300001, 50000, 12, false, 160, -1},
        {"above Y high of band 1", 1000, 140001, 12, false, 162, -1},
        {"band 0 is higher", 1000, 140001, 101, false, 0, -1},
        {"below Y low of band 1", 1000, 999, 12, false, 163, -1},
        {"in the C zone of clamp 1", 41000, 2000, 12, false, 200, 4445},
        {"in the A zone of clamp 2", 119000, 1000, 101, false, 200, 1270},
        {"above the A zone", 119000, 1001, 101, false, 0, -1},
        {"in the gap between the clamps", 80000, 1500, 12, false, 0, -1},
        {"offset clamp: x - 475 mm", 47600, 50000, 12, true, 0, -1},
        {"offset clamp below X low", 47400, 50000, 12, true, 161, -1},
    };
    for (const Case& c : cases) {
        build();
        CommandRecord clamps = record(5, 0, 0, 101, 1);
        setParams(clamps, ClampParams{40000, 120000});
        CommandRecord mark = record(74, c.x, c.y, c.toolNo, 2);
        if (c.offsetClamp)
            mark.index = static_cast<std::int16_t>(kOffsetClampBit);
        gNc.store.append() = clamps;
        gNc.store.append() = mark;
        gNc.store.append().cls = 50;
        // The loop does not keep the result: run the mark's checks after the loop's set-up.
        RunCommands();
        gNc.exec.offsetClamp = c.offsetClamp;
        ToolState tool;
        LookupBlockTool(mark, tool);
        EXPECT_EQ(NcHitChecks(c.x, c.y, tool), c.expected) << c.what;
        const std::vector<std::string> g = groups(2);
        ASSERT_GE(g.size(), 2u) << c.what;
        if (c.marker < 0)
            EXPECT_EQ(g.size(), 2u) << c.what;
        else
            EXPECT_EQ(g.back(), "ref " + std::to_string(c.x) + "," + std::to_string(c.y) + ": C " +
                                    std::to_string(c.x) + "," + std::to_string(c.y) + " r" +
                                    std::to_string(c.marker))
                << c.what;
    }
}

TEST_F(ClampZones, ZoneIndicesOfStationsAndNamedSpecialTools) {
    std::memcpy(machine.sp_tool_name1, "STAR12", 6);
    std::memcpy(machine.sp_tool_name2, "SHR", 3);
    build();
    CommandRecord clamps = at(5, 0, 0);
    setParams(clamps, ClampParams{40000, 120000});
    execute({clamps});
    // Zone 6 is 80 mm to each side and 70 mm deep, zone 7 90 and 80 mm, station A's 20 and 10.
    // (485, 75) mm is in zone 7 only; (475, 65) mm in zones 6 and 7.
    struct Case {
        const char* what;
        int station;
        const char* name;
        int shape, angle;
        int x, y;
        int expected;
    };
    const Case cases[] = {
        {"station H", 7, "", kShapeRO, 0, 48500, 7500, 200},
        {"station G", 6, "", kShapeRO, 0, 48500, 7500, 0},
        {"station G nearer", 6, "", kShapeRO, 0, 47500, 6500, 200},
        {"beyond H", 8, "", kShapeRO, 0, 47500, 6500, 0},
        {"before A", -1, "", kShapeRO, 0, 47500, 6500, 0},
        {"first name", 0, "STAR12XY", kShapeSP, 0, 47500, 6500, 200},
        {"first name, zone 6 only", 0, "STAR12", kShapeSP, 0, 48500, 7500, 0},
        {"second name", 0, "SHR", kShapeSP, 0, 48500, 7500, 200},
        {"SHR turned keeps its station", 0, "SHR", kShapeSP, 9000, 47500, 6500, 0},
        {"another name", 0, "STAR", kShapeSP, 0, 47500, 6500, 0},
        {"not a special tool", 0, "SHR", kShapeRO, 0, 47500, 6500, 0},
    };
    for (const Case& c : cases) {
        ToolState t;
        t.station = static_cast<std::int16_t>(c.station);
        t.shape = static_cast<std::int16_t>(c.shape);
        t.angle = c.angle;
        std::strncpy(t.spName, c.name, sizeof t.spName);
        t.sizeClass = 1;
        gNc.blocks.currentNodes = nullptr;
        EXPECT_EQ(NcHitChecks(c.x, c.y, t), c.expected) << c.what;
        // The named tools have no holder: their marker has radius 0.
        if (c.expected == 200) {
            ASSERT_NE(gNc.blocks.currentNodes, nullptr) << c.what;
            EXPECT_EQ(groupText(*gNc.blocks.currentNodes),
                      "ref " + std::to_string(c.x) + "," + std::to_string(c.y) + ": C " +
                          std::to_string(c.x) + "," + std::to_string(c.y) + " r0")
                << c.what;
        }
    }
    // On a clamp kind "H" machine the names do not count.
    machine.clamp_kind = 'H';
    build();
    execute({clamps});
    ToolState named;
    named.shape = kShapeSP;
    std::strncpy(named.spName, "STAR12", sizeof named.spName);
    EXPECT_EQ(NcHitChecks(43500, 2500, named), 200);
    EXPECT_EQ(NcHitChecks(43500, 3500, named), 0);
}

TEST_F(ClampZones, TheOffsetStationZonesOnClampKindHMachines) {
    machine.clamp_kind = 'H';
    machine.type_letter = 'Y';
    machine.head_offset_x = 100000; // 100 mm
    machine.head_offset_y = 0;
    machine.dead_zone_x = 10000;
    machine.dead_zone_y = 20000;
    build();
    CommandRecord clamps = at(5, 0, 0);
    setParams(clamps, ClampParams{40000, 120000});
    execute({clamps});
    ToolState tool;
    tool.station = 2;
    tool.sizeClass = 1;
    // 300 mm + 100 mm is in the first clamp's offset zone (390 to 410 mm, 20 mm deep); 280 mm
    // and 25 mm up miss it.
    EXPECT_EQ(NcHitChecks(30000, 1500, tool), 205);
    EXPECT_EQ(NcHitChecks(28000, 1500, tool), 0);
    EXPECT_EQ(NcHitChecks(30000, 2500, tool), 0);
    // With the offset station the offset-clamp flag does not move the travel check.
    gNc.exec.offsetClamp = true;
    EXPECT_EQ(NcHitChecks(30000, 1500, tool), 205);
    // Without the offset-station letter there is no offset zone.
    machine.type_letter = 'L';
    build();
    execute({clamps});
    EXPECT_EQ(NcHitChecks(30000, 1500, tool), 0);
}

// ---- marks ---------------------------------------------------------------------------------

TEST_F(Generators, PositionMarksDrawACircleAndAnMAndCheckTheirPoint) {
    inch();
    CommandRecord g70 = at(70, 10000, 10000);
    one(g70);
    EXPECT_EQ(groups(1), (std::vector<std::string>{
                             "ref 10000,10000: C 10000,10000 r200",
                             "ref 10000,10000: L 9900,9800-9900,10200 L 9900,10200-10000,9800 "
                             "L 10000,9800-10100,10200 L 10100,10200-10100,9800"}));
    EXPECT_EQ(gNc.exec.checks.hitX, 10000);

    // Not a model 8/9 machine: G74's point is the record's own.
    CommandRecord g74 = at(74, 5000, 6000, 3);
    one(g74);
    EXPECT_EQ(gNc.exec.checks.hitX, 5000);
    EXPECT_EQ(groups(1).size(), 2u);
    EXPECT_EQ(groups(1)[0], "ref 5000,6000: C 5000,6000 r200");

    // Model 8: the tool's table offset (half the hold-down width less the table's mid X).
    machine.model_digit = '8';
    machine.hold_down_width = 1000000;
    machine.x_high[2] = 600000;
    machine.x_low[2] = 200000;
    one(g74);
    EXPECT_EQ(gNc.exec.checks.hitX, 5000 - (500000 - 400000));
    EXPECT_EQ(groups(1)[0], "ref 5000,6000: C 5000,6000 r200");
}

TEST_F(Generators, PositionMarksCheckTravelAndG74AlsoTheClamps) {
    machine.clamp_kind = 'H';
    machine.common_dz_width = 40000;
    machine.common_dz_depth = 30000;
    machine.x_high[0] = 3000000;
    machine.y_high[0] = machine.y_high[1] = 1500000;
    head.clamp_x[0] = 400000;
    head.clamp_x[1] = 1200000;
    prepare(4);
    NcBuildCheckTables();
    CommandRecord clamps = record(5, 0, 0, 101, 1);
    setParams(clamps, ClampParams{40000, 120000});
    execute({clamps});
    ToolState tool;
    CommandRecord g70 = record(70, 41000, 1000, 12, 2), g74 = record(74, 41000, 1000, 12, 3);
    LookupBlockTool(g74, tool);
    EXPECT_EQ(NcPositionMarkHit(g70, tool, 0), 0); // a G70 leaves out the clamp check
    EXPECT_EQ(NcPositionMarkHit(g74, tool, 0), 200);
    g70.x = -5;
    EXPECT_EQ(NcPositionMarkHit(g70, tool, 0), 161);
}

TEST_F(Generators, MarkingHitsDrawTheTapCircleAndAT) {
    struct Case {
        int mode, radius;
    };
    for (const Case& c : {Case{2, 100}, Case{3, 150}, Case{4, 200}, Case{6, 350}, Case{9, 0}}) {
        CommandRecord r = at(103, 1000, 2000);
        MarkingParams p{};
        p.mode = static_cast<std::int16_t>(c.mode);
        setParams(r, p);
        one(r);
        EXPECT_EQ(groups(1), (std::vector<std::string>{
                                 "ref 1000,2000: C 1000,2000 r" + std::to_string(c.radius),
                                 "ref 1000,2000: L 900,2100-1100,2100 L 1100,2100-1000,2100 "
                                 "L 1000,2100-1000,1800"}))
            << c.mode;
        EXPECT_EQ(gNc.exec.checks.hitY, 2000);
    }
}

TEST_F(Generators, HalfSizeTakesTheSecondSizeOfShapesOtherThanRoundAndSquare) {
    tools.push_back(nctest::tool(14, 'B', "SQ", 7000));
    prepare(1);
    struct Case {
        int toolNo, half;
    };
    // 101 round 3 mm; 13 rectangle 50 x 5 mm; 14 square 7 mm (odd units halve down).
    for (const Case& c : {Case{101, 150}, Case{13, 250}, Case{14, 350}, Case{999, 0}}) {
        CommandRecord r = at(69, 0, 0, c.toolNo);
        EXPECT_EQ(NcHalfToolSize(r), c.half) << c.toolNo;
    }
    CommandRecord odd = at(69, 0, 0, 13);
    gNc.tools[2].size_y = 501;
    EXPECT_EQ(NcHalfToolSize(odd), 250);
}

} // namespace
