// Positioning around the clamps: the retract before a tool change next to a clamp, the early
// tool call inside a tool-change band, the travel detour of a punching statement and of a laser
// rapid move, and the segment-rectangle test.
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/tests/genfixture.h"
#include "testsupport/fixtures/machinefiles.h"

namespace {

using gentest::GenTest;
using gentest::joined;

// Tests place the machine with at(), call a positioning function and compare the written blocks,
// joined with '|', and the position left in the job.
class PositioningTest : public GenTest {
  protected:
    // A metric job with clamps at 200 and 800 (width 100, depth 10), a safe X range of 0-1000,
    // no tool-change bands, and tools at stations 105, 120, 230, 330 and 520.
    void SetUp() override {
        GenTest::SetUp();
        prepare();
    }
    // Called again after gen_reset() in the tables, which would otherwise run without clamps and
    // tools.
    void prepare() {
        GenJob& j = job();
        j.metric = true;
        // Clamps, sizes and ranges are stored in thousandths, while curX and curY are in
        // millimetres: 200000 here is X 200 there.
        j.clamps[0] = 200000;
        j.clamps[1] = 800000;
        j.machine.clamp_size1 = 100000;
        j.machine.clamp_size2 = 10000;
        j.machine.x_low[0] = 0;
        j.machine.x_high[0] = 1000000;
        int i = 0;
        for (int station : {105, 120, 230, 330, 520})
            j.tools[i++] = fixtures::tool(station, 'B', "RO", 5.0);
    }
    // Changes the job's record of where the machine stands and writes no block.
    void at(float x, float y, int station) {
        job().curX = x;
        job().curY = y;
        job().curStation = station;
    }
};

// The retract goes to Y130 in all cases that write one. The margin in X is inclusive: 800 + 600 =
// 1400 still counts as next to the clamp, 1401 does not.
TEST_F(PositioningTest, RetractBeforeAToolChangeNextToAClamp) {
    struct Case {
        const char* what;
        float x, y;
        int from, to;
        bool m12, fvoxa;
        int expectedResult;
        const char* expected;
    };
    // A result of 1 does not mean that blocks were written: the change to the same station returns
    // 1 with no text. At X1400 the retract also brings X back to 1000, the upper end of the safe
    // range.
    const Case cases[] = {
        {"change from 120 to 230 at (300, 50)", 300, 50, 120, 230, false, false, 1,
         "G70Y130.|T230"},
        {"the same change at Y 400", 300, 400, 120, 230, false, false, 0, ""},
        {"a change to the same station", 300, 50, 230, 230, false, false, 1, ""},
        {"beyond the second clamp's margin", 1401, 50, 120, 230, false, false, 0, ""},
        {"on the margin", 1400, 50, 120, 230, false, false, 1, "G70X1000.Y130.|T230"},
        {"station 330 and 520: the larger zone", 300, 125, 330, 520, false, false, 1,
         "G70Y130.|T520"},
        {"M12 on: around the retract", 300, 50, 120, 230, true, false, 1, "M13|G70Y130.|T230|M12"},
        {"F-VOXA: tool words in the G70 block", 300, 50, 120, 230, false, true, 1, "G70Y130.T230"},
    };
    // The job is built anew for each case, since a retract changes Y and the station that the next
    // case starts from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        prepare();
        at(c.x, c.y, c.from);
        // Stands for M12 being on; the expected text then has M13 before the retract and M12 after
        // the tool change.
        job().s4 = c.m12;
        job().fvoxa = c.fvoxa;
        EXPECT_EQ(clamp_retract_check(c.x, c.y, 0.0, 1000.0, true, c.to, false, 0, true),
                  c.expectedResult);
        EXPECT_EQ(joined(blocks()), c.expected);
        // Once a retract is written, the job must already stand at Y130 with the new tool, or the
        // following statement would work from an outdated position.
        if (!std::string(c.expected).empty()) {
            EXPECT_EQ(job().curY, 130.0f);
            EXPECT_EQ(job().curStation, c.to);
        }
    }
}

// Both ends of the safe range are tried: X150 rises to 180, and X950 drops to 850. The retract is
// then no longer straight up in Y but moves X in the same block.
TEST_F(PositioningTest, RetractMovesXIntoTheSafeRange) {
    at(150, 50, 120);
    job().machine.x_low[0] = 180000;
    EXPECT_EQ(clamp_retract_check(150, 50, 180.0, 1000.0, true, 230, false, 0, true), 1);
    EXPECT_EQ(joined(blocks()), "G70X180.Y130.|T230");
    EXPECT_EQ(job().curX, 180.0f);
    // 70 is the G70 just written; the kind of the last block has to follow the retract as well.
    EXPECT_EQ(job().lastKind, 70);
    clearText();
    // The first call moved the position and changed the tool, so both are set again.
    at(950, 50, 120);
    EXPECT_EQ(clamp_retract_check(950, 50, 0.0, 850.0, true, 230, false, 0, true), 1);
    EXPECT_EQ(joined(blocks()), "G70X850.Y130.|T230");
}

// The start and target are those of the first retract case, so the missing text is due to the one
// condition each row changes.
TEST_F(PositioningTest, NoRetractTestApplies) {
    struct Case {
        const char* what;
        bool retractOption;
        int currentStation;
        bool stationGiven;
        bool atf;
    };
    const Case cases[] = {
        {"option off", false, 120, true, false},
        {"no current station", true, 0, true, false},
        {"no station given", true, 120, false, false},
        {"a single part (ATF)", true, 120, true, true},
    };
    // No reset is needed between the rows: each sets all the values that differ, and none of them
    // writes a block or moves the machine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        job().retractOption = c.retractOption;
        job().atf = c.atf;
        at(300, 50, c.currentStation);
        EXPECT_EQ(clamp_retract_check(300, 50, 0, 1000, c.stationGiven, 230, false, 0, true), 1);
        EXPECT_TRUE(text().empty());
    }
}

TEST_F(PositioningTest, EarlyToolCallInsideTheToolChangeBand) {
    // Stations 200-299 change tools between Y 100 and 300; the target lies next to a clamp.
    job().machine.y_low[1] = 100000;
    job().machine.y_high[1] = 300000;
    // Keeps the travel detour out of the result, leaving just the early tool call.
    job().avoidOption = false;
    at(500, 200, 120);
    // Y200 lies inside the band, so the tool is called where the machine stands, before the move
    // down to (210, 50) next to the clamp at 200.
    put_position_punch(210, 50, true, 230, false, 0);
    EXPECT_EQ(joined(blocks()), "T230");
    gen_reset(comboGenVariant());
    clearText();
    prepare();
    job().machine.y_low[1] = 100000;
    job().machine.y_high[1] = 300000;
    job().avoidOption = false;
    // On this controller the tool word needs a G70 block, which repeats the current Y200 and so
    // causes no movement.
    job().fvoxa = true;
    at(500, 200, 120);
    put_position_punch(210, 50, true, 230, false, 0);
    EXPECT_EQ(joined(blocks()), "G70Y200.T230");
}

// A move from (x0, y0) to (x, y) with the same station before and after, so that no tool change
// adds blocks.
struct Travel {
    const char* what;
    float x0, y0;
    double x, y;
    int station;
    bool m12;
    const char* expected;
};

// The lift of 40 and the height Y160 put the zone of station 105 at 120. That is why a line from
// Y130 to Y125 passes the clamp without a detour, and why a start at Y130 can cross first and
// needs one block.
TEST_F(PositioningTest, TravelGoesAroundAClamp) {
    const Travel cases[] = {
        {"both ends low", 100, 20, 900, 20, 105, false, "G70X100.Y160.|G70X900."},
        {"high start, low end", 100, 130, 900, 20, 105, false, "G70X900.Y130."},
        {"low start, high end", 100, 20, 900, 200, 105, false, "G70X100.Y200."},
        {"equal X", 500, 20, 500, 20, 105, false, ""},
        {"line above the zone at the clamp", 100, 130, 900, 125, 105, false, ""},
        {"station 330: zone 40", 100, 50, 900, 50, 330, false, ""},
        {"M12 on", 100, 20, 900, 20, 105, true, "M13|G70X100.Y160.|G70X900.|M12"},
    };
    for (const Travel& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        prepare();
        // Replaces the two clamps from prepare() with one in the middle of the path; 0 stands for
        // no clamp.
        job().clamps[0] = 500000;
        job().clamps[1] = 0;
        at(c.x0, c.y0, c.station);
        job().s4 = c.m12;
        put_position_punch(c.x, c.y, true, c.station, false, 0);
        EXPECT_EQ(joined(blocks()), c.expected);
    }
}

// One clamp at 600, station 230 current and new, from (100, 30) to (1000, 50): the travel zone
// is 80, the lift 40.
TEST_F(PositioningTest, DetourThenTheStatementsMove) {
    // The detour rises to 80 + 40 = 120 before it crosses.
    job().clamps[0] = 600000;
    job().clamps[1] = 0;
    at(100, 30, 230);
    put_position_punch(1000, 50, true, 230, false, 0);
    // put_position_punch() writes the detour and leaves the last move to the statement. X1000
    // appears again in that move although the detour already ended there.
    put_xy(1000, 50);
    put_block_c();
    EXPECT_EQ(joined(blocks()), "G70X100.Y120.|G70X1000.|X1000.Y50.");
    clearText();
    at(100, 30, 230);
    job().lastKind = 100;
    put_position_punch(100, 50, true, 230, false, 0);
    EXPECT_TRUE(text().empty());
}

// The path from (100, 20) to (900, 20) would need a detour round a clamp at 500, as in the travel
// cases, so each row shows one condition that holds it back.
TEST_F(PositioningTest, NothingToPosition) {
    struct Case {
        const char* what;
        std::int32_t firstClamp;
        float x0, y0;
        bool avoid;
        bool macroWriting;
    };
    // The macro row has to stay last: the checks after the loop read the job it leaves behind.
    const Case cases[] = {
        {"no clamps", 0, 100, 20, true, false},
        {"at the origin", 500000, 0, 0, true, false},
        {"avoid option off", 500000, 100, 20, false, false},
        {"while a macro is written", 500000, 100, 20, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        clearText();
        prepare();
        job().clamps[0] = c.firstClamp;
        job().clamps[1] = 0;
        job().avoidOption = c.avoid;
        job().macroWriting = c.macroWriting;
        at(c.x0, c.y0, 105);
        put_position_punch(900, 20, true, 105, false, 0);
        EXPECT_TRUE(text().empty());
    }
    // The macro keeps its first target and tool.
    EXPECT_TRUE(job().macroTargetKept);
    EXPECT_EQ(job().macroTargetX, 900.0f);
    EXPECT_EQ(job().macroTargetStation, 105);
    // A second target inside the same macro must not replace the first, so X stays at 900 and not
    // 300.
    put_position_punch(300, 20, true, 120, false, 0);
    EXPECT_EQ(job().macroTargetX, 900.0f);
}

// Covers lines that pass, end short of, or merely touch the rectangle. The diagonal from (5, 0) to
// (15, 10) meets it in the corner (10, 5) alone, and that counts as a hit.
TEST_F(PositioningTest, SegmentMeetsRectangle) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        bool expected;
    };
    // The rectangle 10..20 x 0..5.
    const Case cases[] = {
        {"horizontal through", 0, 2, 30, 2, true},
        {"horizontal above", 0, 6, 30, 6, false},
        {"ends before", 0, 2, 9, 2, false},
        {"starts after", 21, 2, 30, 2, false},
        {"vertical inside", 15, -10, 15, 10, true},
        {"diagonal across a corner", 5, 0, 15, 10, true},
        {"diagonal past the rectangle", 0, 10, 30, 8, false},
        {"diagonal from above into it", 12, 30, 18, 1, true},
        {"reversed ends", 30, 2, 0, 3, true},
    };
    // The rectangle is passed as lower X, lower Y, upper X, upper Y. The vertical row matters for
    // the code under test, as a slope computed from equal X values would divide by zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(seg_cross_rect(c.x0, c.y0, c.x1, c.y1, 10, 0, 20, 5), c.expected);
    }
}

// The callback has no test object to write to, so the list lives in a function-local static. It
// outlasts a case and must be cleared before use.
std::vector<std::pair<std::int32_t, std::int32_t>>& rapidMoves() {
    static std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    return moves;
}

// Stands in for the writer of laser rapid moves. Besides recording the target it moves the job's
// position, so that the next move of a detour starts where this one ended.
void recordRapid(std::int32_t x, std::int32_t y) {
    rapidMoves().emplace_back(x, y);
    GenJob& job = gen_job();
    // Targets come in source units: 1000 to the millimetre, 10000 to the inch.
    const double scale = job.metric ? 1000.0 : 10000.0;
    job.curX = static_cast<float>(x / scale);
    job.curY = static_cast<float>(y / scale);
}

// The zone reaches from X450 to 550 and up to Y30. A start and an end outside that span give two
// moves at Y30; when one end lies inside, a single move is enough. The last move to the target is
// left to the caller and is not in the list.
TEST_F(PositioningTest, LaserRapidMoveDetour) {
    struct Case {
        const char* what;
        bool metric;
        float x0, y0;
        std::int32_t x, y;
        int expected;
        std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    };
    // One clamp at 500, laser zone half-width 50 and depth 30 (thousandths after widening).
    const Case cases[] = {
        {"low travel across the zone",
         true,
         400,
         10,
         600000,
         10000,
         1,
         {{400000, 30000}, {600000, 30000}}},
        {"high start, low end in the span", true, 400, 100, 520000, 10000, 1, {{520000, 100000}}},
        {"low start in the span, high end", true, 480, 10, 700000, 90000, 1, {{480000, 30000}}},
        {"travel above the zone", true, 400, 100, 600000, 100000, 0, {}},
        {"same X", true, 400, 10, 400000, 50000, 0, {}},
        {"inch: source units of ten-thousandths",
         false,
         0.4f,
         0.001f,
         6000,
         100,
         1,
         {{4000, 300}, {6000, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gen_reset(comboGenVariant());
        job().metric = c.metric;
        // Inch clamps and zones are in thousandths while the targets are in ten-thousandths. A
        // depth of 30 is 0.03 inch and must appear as 300 in the moves.
        job().clamps[0] = c.metric ? 500000 : 500;
        job().machine.dead_zone_x = c.metric ? 50000 : 50;
        job().machine.dead_zone_y = c.metric ? 30000 : 30;
        job().laserRapidMove = recordRapid;
        rapidMoves().clear();
        job().curX = c.x0;
        job().curY = c.y0;
        EXPECT_EQ(laser_rapid_detour(c.x, c.y), c.expected);
        EXPECT_EQ(rapidMoves(), c.moves);
        // The flag has to be down again afterwards, or later rapid moves would get no detour.
        EXPECT_FALSE(job().inDetour);
    }
    // Nothing at the origin or while a detour is being written.
    gen_reset(comboGenVariant());
    job().metric = true;
    job().clamps[0] = 500000;
    job().machine.dead_zone_y = 30000;
    job().laserRapidMove = recordRapid;
    rapidMoves().clear();
    // The reset job stands at (0, 0), which counts as no known position, so the same target as in
    // the first case writes nothing.
    EXPECT_EQ(laser_rapid_detour(600000, 10000), 0);
    job().curX = 400;
    job().curY = 10;
    // From (400, 10) this move would need a detour. The raised flag prevents it, which keeps the
    // moves of a detour from starting another one.
    job().inDetour = true;
    EXPECT_EQ(laser_rapid_detour(600000, 10000), 0);
    EXPECT_TRUE(rapidMoves().empty());
}

} // namespace
