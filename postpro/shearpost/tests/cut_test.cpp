// Cut points of a pattern: corners, edge trimming, grid and blade splits, the out-of-table flag and
// the list's limit.
#include "postpro/shearpost/zrn.h"
#include "postpro/shearpost/zrncut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace nstzrn;

namespace {

// Builds small sheets of placed parts, has make_cut_points turn them into a cut plan, and compares
// the points and flags of that plan with values worked out from the sheet, clamp and blade sizes.
// Points are compared as short texts, in list order where the whole list is known. The planner
// ends the program through an exit hook when its list is full, so the fixture puts in a hook that
// throws this type, and the code reaches the test as an exception.
struct CutEnded {
    int code;
};

// Leaves by exception, so it never returns to the planner, just as a real exit would not, yet the
// test process lives on.
[[noreturn]] void throwingCutExit(int code) {
    throw CutEnded{code};
}

// Corners are given as lower left and upper right. The M code defaults to 0 and shows up only on
// the point that releases the part.
PlacedPart part(float x1, float y1, float x2, float y2, int mcode = 0) {
    PlacedPart p;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.type = 1;
    p.mcode = mcode;
    return p;
}

// A setting whose blades are longer than the sheet: no grid points and no splits.
CutSetting wideBlades(float length, float width) {
    CutSetting s;
    s.sheetLength = length;
    s.sheetWidth = width;
    s.clampX = 120.0f;
    s.clampY = 100.0f;
    // 4000 exceeds the sheets of 1000 to 3000 used in most tests; a test that wants splits lowers
    // the step and the blade length together.
    s.bladeStepX = 4000.0f;
    s.bladeStepY = 4000.0f;
    s.bladeLength = 4000.0f;
    s.tableLength = 4000.0f;
    return s;
}

// "x,y released owner mcode", one text per point, so that a failure shows every field.
std::vector<std::string> texts(const std::vector<CutPoint>& pts) {
    std::vector<std::string> out;
    for (const CutPoint& p : pts) {
        char buf[96];
        // Part numbers count from 1 and 0 means none, so r1 o1 is the point that releases part 1,
        // and r0 o0 is a trim point that belongs to no part.
        std::snprintf(buf, sizeof buf, "%.2f,%.2f r%d o%d m%d", p.x, p.y, p.released, p.owner, p.mcode);
        out.emplace_back(buf);
    }
    return out;
}

struct CutCase {
    const char* name;
    std::vector<PlacedPart> parts;
    CutSetting setting;
    std::vector<std::string> points;
    // For each part in order, the index from 0 of its release point in the list: 1 and 5 mean that
    // the second point frees part 1 and the sixth frees part 2.
    std::vector<int> releasePoints;
    bool edgeTrim;
};

class NstZrnCut : public ::testing::Test {
  protected:
    // SetZrnExit hands back the hook it replaces, which is kept so that TearDown can restore it
    // for other tests in the same process.
    void SetUp() override { previous_ = SetZrnExit(throwingCutExit); }
    void TearDown() override { SetZrnExit(previous_); }
    ZrnExit previous_ = nullptr;
};

TEST_F(NstZrnCut, PointsOfSmallPatterns) {
    CutSetting lshear = wideBlades(1000, 3000);
    lshear.lshear = true;
    CutSetting noTrim = wideBlades(1000, 800);
    // With no clamp zone in y the trim steps run on past the part's top to its lower edge: 546,
    // 292, 38 and then 0.
    noTrim.clampY = 0.0f;
    CutSetting remnant = wideBlades(1000, 800);
    remnant.remnant = true;
    CutSetting lengthLimit = wideBlades(1000, 800);
    lengthLimit.clampY = 0.0f;
    // Above the sheet length of 1000, which alone turns trimming on here; a part at 20,20 without
    // this limit gets no trim points.
    lengthLimit.edgeTrimLengthLimit = 1200.0f;

    // Trim points step down from the sheet width by 254, or by 1250 on an L-shear: 800 - 254 =
    // 546. The next step, 292, would pass the part's top, so with clampY at 100 the list closes at
    // 300.
    const std::vector<CutCase> cases = {
        {"one part at the origin: four corners, the release point carries the M code",
         {part(0, 0, 500, 300, 61)},
         wideBlades(1000, 800),
         {"500.00,300.00 r0 o1 m0", "0.00,300.00 r0 o1 m0", "500.00,0.00 r0 o1 m0",
          "0.00,0.00 r1 o1 m61", "0.00,546.00 r0 o0 m0", "0.00,300.00 r0 o0 m0"},
         {3},
         true},
        {"side by side within 0.05: the left part loses its right corners",
         {part(0, 0, 500, 300, 61), part(500.03f, 0, 1000, 300, 62)},
         noTrim,
         {"0.00,300.00 r0 o1 m0", "0.00,0.00 r1 o1 m61", "1000.00,300.00 r0 o2 m0",
          "500.03,300.00 r0 o2 m0", "1000.00,0.00 r0 o2 m0", "500.03,0.00 r2 o2 m62",
          "0.00,546.00 r0 o0 m0", "0.00,292.00 r0 o0 m0", "0.00,38.00 r0 o0 m0",
          "0.00,0.00 r0 o0 m0"},
         {1, 5},
         true},
        {"a part on top clears the top corners it covers",
         {part(20, 20, 500, 300), part(20, 300.04f, 600, 500.04f)},
         noTrim,
         {"500.00,20.00 r0 o1 m0", "20.00,20.00 r1 o1 m0", "600.00,500.04 r0 o2 m0",
          "20.00,500.04 r0 o2 m0", "600.00,300.04 r0 o2 m0", "20.00,300.04 r2 o2 m0"},
         {1, 5},
         false},
        {"the sheet shorter than the edge-trim length limit trims the edge",
         {part(20, 20, 500, 300)},
         lengthLimit,
         {"500.00,300.00 r0 o1 m0", "20.00,300.00 r0 o1 m0", "500.00,20.00 r0 o1 m0",
          "20.00,20.00 r1 o1 m0", "0.00,546.00 r0 o0 m0", "0.00,292.00 r0 o0 m0",
          "0.00,38.00 r0 o0 m0", "0.00,20.00 r0 o0 m0"},
         {3},
         true},
        {"an L-shear steps the edge trim by 1250",
         {part(0, 0, 500, 300)},
         lshear,
         {"500.00,300.00 r0 o1 m0", "0.00,300.00 r0 o1 m0", "500.00,0.00 r0 o1 m0",
          "0.00,0.00 r1 o1 m0", "0.00,1750.00 r0 o0 m0", "0.00,500.00 r0 o0 m0",
          "0.00,300.00 r0 o0 m0"},
         {3},
         true},
        {"a remnant trims along the first part instead of the sheet edge",
         {part(600, 50, 900, 200)},
         remnant,
         {"900.00,200.00 r0 o1 m0", "600.00,200.00 r0 o1 m0", "900.00,50.00 r0 o1 m0",
          "600.00,50.00 r1 o1 m0", "0.00,200.00 r0 o0 m0", "900.00,0.00 r0 o0 m0"},
         {3},
         false},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because make_cut_points writes the release point into the parts it is given.
        std::vector<PlacedPart> parts = c.parts;
        const CutPlan plan = make_cut_points(parts, c.setting);
        EXPECT_EQ(texts(plan.points), c.points);
        for (std::size_t i = 0; i < c.releasePoints.size(); ++i)
            EXPECT_EQ(parts[i].releasePoint, c.releasePoints[i]);
        EXPECT_EQ(plan.edgeTrim, c.edgeTrim);
        EXPECT_FALSE(plan.outOfTable);
    }
}

TEST_F(NstZrnCut, EdgeTrimStopsAfterTenSteps) {
    std::vector<PlacedPart> parts = {part(0, 0, 500, 300)};
    const CutPlan plan = make_cut_points(parts, wideBlades(1000, 3000));
    const std::vector<std::string> all = texts(plan.points);
    // Four corners, ten trim steps and the closing point at the part's top. The tenth step lies at
    // 3000 - 10 x 254 = 460.
    ASSERT_EQ(all.size(), 4u + 10u + 1u);
    EXPECT_EQ(all[4], "0.00,2746.00 r0 o0 m0");
    EXPECT_EQ(all[13], "0.00,460.00 r0 o0 m0");
    EXPECT_EQ(all[14], "0.00,300.00 r0 o0 m0");
}

TEST_F(NstZrnCut, RemnantInTheClampZone) {
    CutSetting s = wideBlades(1000, 800);
    s.remnant = true;
    std::vector<PlacedPart> parts = {part(0, 0, 100, 50)};
    CutPlan plan = make_cut_points(parts, s);
    EXPECT_TRUE(plan.remnantInClampZone);
    // The part ends at 100, short of clampX at 120, which leaves an offset of -20; a part reaching
    // 300 clears the zone and has none.
    EXPECT_FLOAT_EQ(plan.remnantOffset, 100.0f - 120.0f);
    parts = {part(0, 0, 300, 50)};
    plan = make_cut_points(parts, s);
    EXPECT_FALSE(plan.remnantInClampZone);
    EXPECT_FLOAT_EQ(plan.remnantOffset, 0.0f);
}

// A 3000 mm sheet with a 900 mm blade: a far span is cut in blade steps from the far end back.
TEST_F(NstZrnCut, LongSpansAreSplitFromTheFarEnd) {
    CutSetting s = wideBlades(3000, 1000);
    s.clampY = 0.0f;
    s.bladeStepX = 900.0f;
    s.bladeLength = 900.0f;
    s.edgeTrimSwitch = false;
    // The part up right makes the bottom-right corner of the first part an inner point.
    std::vector<PlacedPart> parts = {part(20, 20, 500, 300), part(2800, 500, 3000, 1000)};
    const CutPlan plan = make_cut_points(parts, s);
    const std::vector<std::string> all = texts(plan.points);
    const auto has = [&](const std::string& t) {
        return std::find(all.begin(), all.end(), t) != all.end();
    };
    // Steps count back from the sheet end: 3000 - 900 = 2100, then 1200. Another step would give
    // 300, inside the part that ends at 500. Counting forward from 500 would give 1400, which must
    // not appear.
    EXPECT_TRUE(has("1200.00,20.00 r0 o1 m0"));
    EXPECT_TRUE(has("2100.00,20.00 r0 o1 m0"));
    EXPECT_FALSE(has("1400.00,20.00 r0 o1 m0"));
}

TEST_F(NstZrnCut, OutOfTableFlag) {
    CutSetting s = wideBlades(3000, 1000);
    s.tableLength = 2500.0f;
    std::vector<PlacedPart> parts = {part(0, 0, 2500, 300)};
    // A cut exactly at the table length still fits; half a millimetre more sets the flag.
    EXPECT_FALSE(make_cut_points(parts, s).outOfTable);
    parts = {part(0, 0, 2500.5f, 300)};
    EXPECT_TRUE(make_cut_points(parts, s).outOfTable);
}

TEST_F(NstZrnCut, MoreThanTheLimitStopsTheRun) {
    std::vector<PlacedPart> parts;
    // 1006 parts give 4024 corners. Gaps of 10 in x and 30 in y keep neighbours from clearing one
    // another's corners, which would lower that number.
    for (int i = 0; i < 1006; ++i) // four points each, apart from one another
        parts.push_back(part(i * 20.0f, (i % 2) * 40.0f, i * 20.0f + 10, (i % 2) * 40.0f + 10));
    CutSetting s = wideBlades(30000, 1000);
    try {
        make_cut_points(parts, s);
        // Without this the test would pass when no exit is called at all.
        FAIL() << "the run went on";
    } catch (const CutEnded& e) {
        EXPECT_EQ(e.code, kExitFatal);
    }
}

} // namespace
