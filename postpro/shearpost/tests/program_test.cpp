// The cut program of a planned pattern, written from hand-made plans: repositioning steps and their
// codes, points on the sheet's edges, scrap codes, the clamp approach of a table index 0 machine
// and the slitting of a part longer than the blade.
#include "postpro/shearpost/zrn.h"
#include "postpro/shearpost/zrncut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace nstzrn;

namespace {

class NstZrnProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetZrnJob();
        zj.out = std::tmpfile();
        ASSERT_NE(zj.out, nullptr);
        // Table index 2 (2500 x 1400), blade index 1, 1.6 mm, no unloading.
        zj.tableIndex = 2;
        zj.tableLength = 2500000;
        zj.tableWidth = 1400000;
        zj.bladeIndex = 1;
        zj.bladeKeptX = 1000.0f;
        zj.bladeKeptY = 1000.0f;
        zj.thickness = 1.6f;
        zj.thicknessCodeText = "0";
        zj.slittingStep = 100000;
        zj.lastT = zj.lastM = -1;
        s.tableLength = 2500.0f;
        s.bladeLength = 1000.0f;
        s.clampY = 100.0f;
    }
    void TearDown() override { ResetZrnJob(); }

    // Writes the plan (one group per shift; the points split evenly when bounds are not given) and
    // returns the text, lines joined by '|'.
    std::string write(float length, float width, const std::vector<float>& shifts, std::vector<int> bounds = {}) {
        if (bounds.empty())
            bounds = {0, static_cast<int>(plan.points.size())};
        plan.groups.bounds = bounds;
        plan.groups.shifts = shifts;
        plan.groups.shifts.push_back(0.0f);
        plan.groups.releasedParts.assign(bounds.size(), 0);
        write_cut_program(plan, parts, s, length, width, true);
        std::fflush(zj.out);
        std::rewind(zj.out);
        std::string text;
        char buf[256];
        while (std::fgets(buf, sizeof buf, zj.out)) {
            std::string line(buf);
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
            text += (text.empty() ? "" : "|") + line.substr(0, line.size() - 2);
        }
        return text;
    }
    void point(float x, float y, int released = 0, int mcode = 0) {
        plan.points.push_back(CutPoint{x, y, released, released, mcode});
    }

    CutPlan plan;
    std::vector<PlacedPart> parts;
    CutSetting s;
};

} // namespace

// A shift of one and a half table lengths: a whole table first, then the half; the first block
// G25, the later G27. The clamp goes below the sheet's far corner on the way.
TEST_F(NstZrnProgram, RepositioningInTableSteps) {
    point(1000.0f, 200.0f);
    EXPECT_EQ(write(5000.0f, 1000.0f, {3750.0f}),
              "/M33|M80|G92X250000Y140000|"
              "G70X250000|G70Y100200|G25X250000|G70X375000|G70Y100200|G27X125000|"
              "G70Y20000|G90X100000Y20000M03|G50");
}

// A point on the far edge writes nothing; a point at X 0 is cut at X-500; no shift, no G25.
TEST_F(NstZrnProgram, PointsOnTheSheetEdges) {
    point(5000.0f, 100.0f);
    point(0.0f, 200.0f);
    EXPECT_EQ(write(5000.0f, 1000.0f, {0.0f}), "/M33|M80|G92X250000Y140000|G70Y20000|G90X-500Y20000M03|G50");
}

// An L-shear's scrap cut: T by the free Y length, M03 or M3050 by the substitution flag; the front
// cut of the header and the unloading end.
TEST_F(NstZrnProgram, LshearScrapCodes) {
    zj.lshear = true;
    point(1000.0f, 500.0f);
    EXPECT_EQ(write(2000.0f, 1000.0f, {0.0f}),
              "/M33|G92X250000Y140000|G70Y103000|G70X150000|G106X-100000M200|"
              "G70X100000|G90X100000Y50000T421M03|G10M3050");
    ResetZrnJob();
    SetUp();
    zj.lshear = true;
    zj.m03Substitution = true;
    EXPECT_EQ(write(2000.0f, 1000.0f, {0.0f}),
              "/M33|G92X250000Y140000|G70Y103000|G70X150000|G106X-100000M200|"
              "G70X100000|G90X100000Y50000T421M3050|G10M3050");
}

// On a table index 0 machine the clamp sits 270 below the cut outline, and the first cut after a
// repositioning is approached between M86 and M87.
TEST_F(NstZrnProgram, ClampApproachOnTableIndexZero) {
    zj.tableIndex = 0;
    zj.tableLength = 1830000;
    zj.tableWidth = 1270000;
    s.tableLength = 1830.0f;
    point(1000.0f, 200.0f);
    EXPECT_EQ(write(3000.0f, 1000.0f, {500.0f}),
              "/M33|M80|G92X183000Y127000|G70Y73000|G70X50000|G25X50000|M86|G70X100000|M87|"
              "G90X100000Y20000M03|G50");
}

// A part 1250 long under a 1000 blade: three slitting steps of 100 between M14 and M15, then its
// own cut with its M code.
TEST_F(NstZrnProgram, SlittingAPartLongerThanTheBlade) {
    PlacedPart p;
    p.x2 = 1250.0f;
    p.y2 = 300.0f;
    p.type = 1;
    p.mcode = 61;
    parts = {p};
    point(0.0f, 0.0f, 1, 61);
    EXPECT_EQ(write(2000.0f, 1000.0f, {0.0f}),
              "/M33|M80|G92X250000Y140000|G70Y-500|"
              "G90X25000Y-500M14|G70Y-600|G70X15000|G90X15000Y-500|G70Y-600|G70X9500|"
              "G90X9500Y-500|G70Y-600|G70X-500|M15|G90X-500Y-500M61|G50");
}
