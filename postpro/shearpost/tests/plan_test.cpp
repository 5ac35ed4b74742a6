// Cut order and repositioning groups: the order of candidates, cuts held back by attached parts,
// the exchange of points and parts, the group shifts and the closing group.
#include "postpro/shearpost/zrn.h"
#include "postpro/shearpost/zrncut.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nstzrn;

namespace {

// Thrown in place of a process exit, carrying the exit code to the test that catches it.
struct PlanEnded {
    int code;
};

// Throwing keeps the promise not to return: the planning code is left at the point of the fatal
// error, and the test program goes on.
[[noreturn]] void throwingPlanExit(int code) {
    throw PlanEnded{code};
}

// A part with corners (x1, y1) and (x2, y2), always of type 1; a test that needs another type or a
// release point sets it afterwards.
PlacedPart planPart(float x1, float y1, float x2, float y2, int mcode = 0) {
    PlacedPart p;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.type = 1;
    p.mcode = mcode;
    return p;
}

// The one released argument fills two neighbouring fields of CutPoint. It is a part number counted
// from 1, with 0 for a cut that releases nothing, while a part's releasePoint is a point index
// counted from 0.
CutPoint at(float x, float y, int released = 0, int mcode = 0) {
    return CutPoint{x, y, released, released, mcode};
}

// The blade values of 4000 exceed the sheets used here and the table is 2500 long, so a test about
// a long sheet or a short blade changes the fields itself.
CutSetting planSetting(float length, float width) {
    CutSetting s;
    s.sheetLength = length;
    s.sheetWidth = width;
    s.clampX = 120.0f;
    s.clampY = 100.0f;
    s.bladeStepX = 4000.0f;
    s.bladeStepY = 4000.0f;
    s.bladeLength = 4000.0f;
    s.tableLength = 2500.0f;
    return s;
}

// Installs the throwing exit for each test and puts the former handler back afterwards, so other
// tests in the same program keep theirs.
class NstZrnPlan : public ::testing::Test {
  protected:
    void SetUp() override { previous_ = SetZrnExit(throwingPlanExit); }
    void TearDown() override { SetZrnExit(previous_); }
    ZrnExit previous_ = nullptr;
};

TEST_F(NstZrnPlan, EqualXCutsTheLargerYFirst) {
    CutPlan plan;
    plan.points = {at(500, 100), at(200, 50), at(500, 300)};
    std::vector<PlacedPart> parts;
    // The numbers are ranges counted from 1: points 1 to 3, and parts 1 to 0, which is none. The
    // last argument is 1 where X decides first, and 0 in the far Y first test below.
    order_cuts(plan, parts, planSetting(1000, 800), 1, 3, 1, 0, 1);
    ASSERT_EQ(plan.points.size(), 3u);
    EXPECT_EQ(plan.points[0].y, 300.0f);
    EXPECT_EQ(plan.points[1].y, 100.0f);
    EXPECT_EQ(plan.points[2].x, 200.0f);
}

// Far Y first would take the trim at (100, 100) before the release at (300, 0), but that cut
// would pass through the attached part.
TEST_F(NstZrnPlan, ACutThroughAnAttachedPartWaitsForItsRelease) {
    CutPlan plan;
    plan.points = {at(100, 100), at(300, 0, 1, 61), at(600, 400)};
    std::vector<PlacedPart> parts = {planPart(300, 0, 600, 400, 61)};
    parts[0].releasePoint = 1;
    // By Y alone the order would be 400, 100, 0. The line Y 100 runs inside the part's 0 to 400,
    // so the release at Y 0 moves ahead of it.
    order_cuts(plan, parts, planSetting(1000, 800), 1, 3, 1, 1, 0);
    EXPECT_EQ(plan.points[0].x, 600.0f);
    EXPECT_EQ(plan.points[1].x, 300.0f);
    EXPECT_EQ(plan.points[2].x, 100.0f);
    // The release is still at index 1 after the sort, so the part's link to it must not change.
    EXPECT_EQ(parts[0].releasePoint, 1);
}

// The larger X goes first, so both points change places and the parts follow them. Links in both
// directions must be renumbered: B becomes part 1, released by point index 0, and A becomes part
// 2, released by index 1.
TEST_F(NstZrnPlan, ExchangedPointsAndPartsKeepTheirFields) {
    CutPlan plan;
    plan.points = {at(10, 10, 1, 61), at(500, 10, 2, 62)};
    std::vector<PlacedPart> parts = {planPart(10, 10, 100, 100, 61), planPart(500, 10, 600, 100, 62)};
    parts[0].name = "A";
    parts[0].releasePoint = 0;
    parts[1].name = "B";
    parts[1].type = 2;
    parts[1].releasePoint = 1;
    order_cuts(plan, parts, planSetting(1000, 800), 1, 2, 1, 2, 1);

    EXPECT_EQ(plan.points[0].x, 500.0f);
    EXPECT_EQ(plan.points[0].released, 1);
    EXPECT_EQ(plan.points[0].mcode, 62);
    EXPECT_EQ(plan.points[1].x, 10.0f);
    EXPECT_EQ(plan.points[1].released, 2);
    EXPECT_EQ(plan.points[1].mcode, 61);
    EXPECT_EQ(parts[0].name, "B");
    EXPECT_EQ(parts[0].type, 2);
    EXPECT_EQ(parts[0].x1, 500.0f);
    EXPECT_EQ(parts[0].y2, 100.0f);
    EXPECT_EQ(parts[0].mcode, 62);
    EXPECT_EQ(parts[0].releasePoint, 0);
    EXPECT_EQ(parts[1].name, "A");
    EXPECT_EQ(parts[1].x1, 10.0f);
    EXPECT_EQ(parts[1].releasePoint, 1);
}

TEST_F(NstZrnPlan, OnePartOnASheetShorterThanTheTableNeedsNoShift) {
    const CutSetting s = planSetting(1000, 800);
    std::vector<PlacedPart> parts = {planPart(0, 0, 500, 300, 61)};
    parts[0].mcode = 61;
    CutPlan plan = make_cut_points(parts, s);
    plan_cuts(plan, parts, s);
    const CutGroups& g = plan.groups;
    for (float shift : g.shifts)
        EXPECT_EQ(shift, 0.0f);
    // The last bound equals the number of points, so no cut is left outside the groups.
    EXPECT_EQ(g.bounds.back(), static_cast<int>(plan.points.size()));
    EXPECT_EQ(g.releasedParts.back(), 1);
    // The part's corner is the last cut, and its release point follows it there.
    EXPECT_EQ(plan.points.back().released, 1);
    EXPECT_EQ(plan.points.back().mcode, 61);
    EXPECT_EQ(parts[0].releasePoint, static_cast<int>(plan.points.size()) - 1);
}

TEST_F(NstZrnPlan, ASheetLongerThanTheTableStartsShifted) {
    CutSetting s = planSetting(3000, 800);
    s.bladeStepX = 900.0f;
    s.bladeLength = 900.0f;
    std::vector<PlacedPart> parts = {planPart(0, 0, 2800, 300, 61)};
    CutPlan plan = make_cut_points(parts, s);
    // make_cut_points sets this flag, and the shifts checked below depend on it.
    ASSERT_TRUE(plan.outOfTable);
    plan_cuts(plan, parts, s);
    CutGroups& g = plan.groups;
    // The first group already moves the sheet by its overhang, 3000 - 2500 = 500.
    EXPECT_FLOAT_EQ(g.shift(1), 3000.0f - 2500.0f);
    // The first shift can only be given back by a later group, so there must be at least two.
    ASSERT_GE(g.count(), 2);
    // Every shift is given back by the end.
    float sum = 0.0f;
    for (float shift : g.shifts)
        sum += shift;
    EXPECT_NEAR(sum, 0.0f, 0.01f);
    // Bounds may be equal, which is a group without cuts, but they never go backwards.
    for (int k = 1; k <= g.count(); ++k)
        EXPECT_LE(g.bound(k), g.bound(k + 1));
}

// An offset left after the last cut opens a group that moves the sheet back, from 0.01 on.
TEST_F(NstZrnPlan, ClosingGroupFromAnOffsetOfOneHundredth) {
    // The two values lie on either side of the limit: 0.005 is left as it is, 0.01 is moved back.
    for (const float left : {0.005f, 0.01f}) {
        CutSetting s = planSetting(left, 800);
        // With a table length of 0 the overhang is the whole sheet length, so the offset equals
        // left.
        s.tableLength = 0.0f;
        s.clampY = 0.0f;
        s.remnant = true;
        CutPlan plan;
        // The plan is made by hand without make_cut_points, so the flag is set here.
        plan.outOfTable = true;
        plan.points = {at(0.0f, 50.0f)};
        std::vector<PlacedPart> parts;
        plan_groups(plan, parts, s);
        if (left < 0.01f) {
            EXPECT_EQ(plan.groups.count(), 1) << left;
        } else {
            ASSERT_EQ(plan.groups.count(), 2) << left;
            // The only cut belongs to group 1; group 2 starts after it and holds just the move
            // back.
            EXPECT_EQ(plan.groups.bound(2), 1);
            EXPECT_FLOAT_EQ(plan.groups.shift(2), -0.01f);
        }
    }
}

TEST_F(NstZrnPlan, MoreCandidatesThanTheListHoldsStopTheRun) {
    CutPlan plan;
    // The X values run from 1 to 1001, so no two candidates coincide and all of them count.
    for (int i = 0; i < 1001; ++i)
        plan.points.push_back(at(1.0f + i, 1.0f));
    std::vector<PlacedPart> parts;
    try {
        order_cuts(plan, parts, planSetting(2000, 800), 1, 1001, 1, 0, 1);
        // Reached only if order_cuts returns, which would mean the limit was not enforced.
        FAIL() << "the run went on";
    } catch (const PlanEnded& e) {
        EXPECT_EQ(e.code, kExitFatal);
    }
}

} // namespace
