// Tests of the converter's numeric functions: encodings, directions, arc division, tool lookup.
#include "prestage/unfold/unfoldsteps.h"

#include "testsupport/fixtures/machinefiles.h"

#include <gtest/gtest.h>

namespace {

class Numbers : public ::testing::Test {
  protected:
    void SetUp() override { UnfoldResetAll(); }
    void TearDown() override { UnfoldResetAll(); }
};

TEST_F(Numbers, Encodings) {
    struct Case {
        double value;
        bool inch;
        bool contour;
        std::int32_t coordinate;
        std::int32_t angle;
        std::int32_t library;
    } cases[] = {
        {12.3455, false, false, 12346, 1235, 12350},
        {-0.0004, false, false, 0, 0, 0},
        {1.0005, false, false, 1001, 100, 1000},
        {-1.0005, false, false, -1001, -100, -1000},
        {725.5, false, false, 725500, 550, 725500},
        {725.5, false, true, 725500, 5500, 725500},
        {-90.004, false, false, -90004, -9000, -90000},
        {360.0, false, false, 360000, 0, 360000},
        {12.344, false, false, 12344, 1234, 12340},
        {12.344, true, false, 12344, 1234, 12344},
        // Contour mode in inches: ten-thousandths of an inch.
        {12.3455, true, true, 123460, 12350, 12346},
        {1e12, false, false, 2147483647, 0, 2147483647},
    };
    for (const Case& c : cases) {
        Unfold().setup.inch = c.inch;
        Unfold().contour = c.contour;
        EXPECT_EQ(UnfoldCoordinate(c.value), c.coordinate) << c.value;
        EXPECT_EQ(UnfoldLibraryLength(c.value), c.library) << c.value;
        if (c.value < 1e6) {
            EXPECT_EQ(UnfoldAngleCode(c.value), c.angle) << c.value;
        }
    }
}

TEST_F(Numbers, DirectionsAndPoints) {
    struct Case {
        double a, b, degrees;
    } cases[] = {{1, 0, 0},     {1, 1, 45},   {0, 1, 90},   {-1, 1, 135},     {-1, 0, 180},
                 {-1, -1, 225}, {0, -1, 270}, {1, -1, 315}, {1e-31, -5, 270}, {0, 0, 90}};
    for (const Case& c : cases)
        EXPECT_NEAR(UnfoldDirection(c.a, c.b), c.degrees, 1e-9) << c.a << " " << c.b;
    double x, y;
    UnfoldPolar(x, y, 10.0, 90.0, 5.0, 5.0);
    EXPECT_NEAR(x, 5.0, 1e-12);
    EXPECT_NEAR(y, 15.0, 1e-12);
    EXPECT_DOUBLE_EQ(UnfoldHypotenuse(3, 4), 5.0);
    EXPECT_DOUBLE_EQ(UnfoldLeg(5, 4), 3.0);
}

TEST_F(Numbers, ArcDivision) {
    const double pi = 3.14159265358979323846;
    // A quarter circle of radius 20 (length 31.416) with pitch 5: 7 hits of 4.488.
    UnfoldArcSteps s = UnfoldArcDivision(20, 90, 5, 0, 8);
    EXPECT_EQ(s.count, 7);
    EXPECT_NEAR(s.pitch, 10 * pi / 7, 1e-9);
    EXPECT_NEAR(s.step, 90.0 / 7, 1e-9);
    // Clockwise: the step takes the sign of the arc.
    s = UnfoldArcDivision(20, -90, 5, 0, 8);
    EXPECT_NEAR(s.step, -90.0 / 7, 1e-9);
    // A tool of 10: the pitch is taken on the outer arc (radius 25): 39.27 / 7 = 5.61.
    s = UnfoldArcDivision(20, 90, 5, 10, 8);
    EXPECT_EQ(s.count, 7);
    EXPECT_NEAR(s.pitch, 12.5 * pi / 7, 1e-9);
    EXPECT_NEAR(s.step, 90.0 / 7, 1e-9);
    // ... and beyond the machine's largest pitch 5: 8 hits on the outer arc.
    s = UnfoldArcDivision(20, 90, 5, 10, 5);
    EXPECT_EQ(s.count, 8);
    EXPECT_NEAR(s.pitch, 12.5 * pi / 8, 1e-9);
    EXPECT_NEAR(s.step, 90.0 / 8, 1e-9);
    s = UnfoldOuterArcDivision(20, 90, 5, 10);
    EXPECT_EQ(s.count, 8);
    EXPECT_NEAR(s.pitch, 12.5 * pi / 8, 1e-9);
    // No length or no pitch: no hits, nothing divided by zero.
    for (const UnfoldArcSteps& none :
         {UnfoldArcDivision(0, 90, 5, 0, 8), UnfoldArcDivision(20, 0, 5, 0, 8),
          UnfoldArcDivision(20, 90, 0, 0, 8), UnfoldOuterArcDivision(20, 90, 0, 10),
          UnfoldOuterArcDivision(-5, 90, 1, 10)}) {
        EXPECT_EQ(none.count, 0);
        EXPECT_EQ(none.pitch, 0.0);
        EXPECT_EQ(none.step, 0.0);
    }
}

// A tool number finds its entry by number, else by its station (number modulo 100, from 1).
TEST_F(Numbers, ToolEntries) {
    _tools tools[kNsToolTableSize] = {};
    tools[0] = fixtures::tool(101, 'A', "RO", 5.0);
    tools[1] = fixtures::tool(205, 'B', "SQ", 10.0);
    _machine machine{};
    sBuildToolTable(Unfold().setup.toolTable, machine, tools, kNsToolTableSize);
    struct Case {
        int tool;
        int index; // -1 none
    } cases[] = {{101, 0}, {205, 1}, {1, 0}, {302, 1}, {105, 4}, {199, 98}, {-5, -1}, {100, -1}};
    for (const Case& c : cases) {
        const NsToolEntry* e = UnfoldToolEntry(c.tool);
        if (c.index < 0) {
            EXPECT_EQ(e, nullptr) << c.tool;
        } else {
            EXPECT_EQ(e, &Unfold().setup.toolTable[c.index]) << c.tool;
        }
    }
}

} // namespace
