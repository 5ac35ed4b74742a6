// Tests of the number helpers: rounding to thousandths and hundredths, angles and rotation codes,
// the arc box, the rotation texts and the hit-count and pitch rules.
#include "datalib/tests/fixture.h"

#include <climits>
#include <cmath>

using datalibtest::DataLibTest;

namespace {

// Groups the number tests and takes from DataLibTest the message collector `sink`, which the pitch
// tests read to see whether a rule reported an error. Some tests also change the shared
// postprocessor settings, and their expected values depend on the order of those changes.
class NumbersTest : public DataLibTest {};

TEST_F(NumbersTest, RoundingToThousandthsAndHundredths) {
    struct Case {
        double x;
        int milli;
        int centi;
    };
    // Halves go away from zero, on both sides. Hundredths follow from the value already rounded to
    // thousandths: 1.2345 becomes 1235, then 123.5, then 124, where rounding directly would give
    // 123. Values beyond the int range stop at its ends instead of overflowing.
    const Case cases[] = {
        {1.2345, 1235, 124},       {-1.2345, -1235, -124}, {0.00044, 0, 0},
        {1.0005, 1001, 100},       {-1.0005, -1001, -100}, {0.0, 0, 0},
        {-90.004, -90004, -9000},  {2.996, 2996, 300},     {1e12, INT_MAX, INT_MAX},
        {-1e12, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sRealToMilli(c.x), c.milli) << c.x;
        EXPECT_EQ(sRealToCenti(c.x), c.centi) << c.x;
    }
    // NaN fails every comparison, so range checks alone would let it through to a conversion with
    // no defined result. It must come out as 0.
    EXPECT_EQ(sRealToMilli(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(NsMilliToReal(1235), 1.235);
}

TEST_F(NumbersTest, UnitValuesFollowTheInchFlag) {
    // Millimetre work keeps thousandths at a resolution of a hundredth.
    EXPECT_EQ(sRealToUnit(1.23456), 1240);
    // The settings are shared state. The check above needs the flag to be 0 at the start; with it
    // set, the last digit is kept: 1235 instead of 1240.
    NsPostprocessorSettings().inch = 1;
    EXPECT_EQ(sRealToUnit(1.23456), 1235);

    // The two scales differ so that the result tells which one was used: 3 * 250 = 750 with the
    // inch flag, 3 * 500 = 1500 without.
    NsPostprocessorSettings().scaleInch = 250.0;
    NsPostprocessorSettings().scaleMetric = 500.0;
    EXPECT_EQ(sScaleShortToMilli(3), 750);
    NsPostprocessorSettings().inch = 0;
    EXPECT_EQ(sScaleShortToMilli(3), 1500);
    NsMilliPoint p;
    sScalePointToMilli(p, NsShortPoint{-2, 7});
    EXPECT_EQ(p.x, -1000);
    EXPECT_EQ(p.y, 3500);
    // Keeps full thousandths although the inch flag is 0, unlike sRealToUnit. The small negative y
    // rounds to 0.
    sPointToMilli(p, NsPoint{1.2345, -0.0004});
    EXPECT_EQ(p.x, 1235);
    EXPECT_EQ(p.y, 0);
}

TEST_F(NumbersTest, AnglesAndRotationCodes) {
    // Takes degrees and gives thousandths of a degree, with whole turns removed and the sign kept:
    // -450.5 becomes -90.5, so -90500. The result is rounded to hundredths first, which turns
    // -90.004 into -90000.
    EXPECT_EQ(sNormalizeAngle(450), 90000);
    EXPECT_EQ(sNormalizeAngle(-90), -90000);
    EXPECT_EQ(sNormalizeAngle(360), 0);
    EXPECT_EQ(sNormalizeAngle(-90.004), -90000);
    EXPECT_EQ(sNormalizeAngle(-450.5), -90500);

    EXPECT_DOUBLE_EQ(sTenThousandthsToReal(15708), 1.5708);
    // The factor is the one NC output was made with, not 180 / pi.
    EXPECT_DOUBLE_EQ(sRadToDeg(15708), 1.5708 * 57.296083239749734);
    // The argument is in ten-thousandths of a radian: 100000 is 10 radians, about 572.96 degrees,
    // less one turn. Negative angles mirror this. A full turn, 62832, comes out slightly above 360
    // with this factor and so leaves about 0.003.
    EXPECT_NEAR(sRadToDeg(100000), 10.0 * 57.296083239749734 - 360.0, 1e-9);
    EXPECT_NEAR(sRadToDeg(-100000), -(10.0 * 57.296083239749734 - 360.0), 1e-9);
    EXPECT_NEAR(sRadToDeg(62832), 6.2832 * 57.296083239749734 - 360.0, 1e-9);

    struct Case {
        int stored;
        int rounded;
        const char* code;
    };
    // The two characters after the letter read as base-20 digits of the rounded degrees, with A
    // for 10 and D for 13: 90 = 4 * 20 + 10 gives 4A, 180 = 9 * 20 gives 90, and 270 = 13 * 20 +
    // 10 gives DA.
    const Case cases[] = {
        {0, 0, "R00"},       {15708, 90, "R4A"}, {31416, 180, "R90"},
        {47124, 270, "RDA"}, {62832, 0, "R00"},  {1745, 10, "R0A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sRadToDegRounded(c.stored), c.rounded) << c.stored;
        std::string code;
        sMake3CharCode(code, 'R', c.stored);
        EXPECT_EQ(code, c.code) << c.stored;
    }
}

TEST_F(NumbersTest, VectorsAndPoints) {
    struct Case {
        double x, y, degrees;
    };
    // Angles run from 0 up to 360, never negative. An x as small as 1e-31 counts as zero, so the
    // sign of y decides: below zero gives 270, otherwise 90, even when y is 0 too.
    const Case cases[] = {{1, 0, 0},    {0, 1, 90},       {0, -1, 270},
                          {-1, 0, 180}, {1, -1, 315},     {-1, -1, 225},
                          {-1, 1, 135}, {1e-31, -5, 270}, {1e-31, 0, 90}};
    for (const Case& c : cases)
        EXPECT_NEAR(sAngleOf(c.x, c.y), c.degrees, 1e-9) << c.x << "," << c.y;

    EXPECT_DOUBLE_EQ(sHypot(3, 4), 5);
    EXPECT_DOUBLE_EQ(sMaxOf({1.5, -2.0, 7.25, 3.0}), 7.25);
    EXPECT_DOUBLE_EQ(sMinOf({1.5, -2.0, 7.25, 3.0}), -2.0);

    NsPoint p{2, 1};
    // Sine comes before cosine: (2, 1) turns to (-1, 2) and moves to (9, 22). Source and target
    // are the same point, so both coordinates must be read before one is written; using the new x
    // would give y = 29.
    sRotatePoint(p, p, 1.0, 0.0, NsPoint{10, 20}); // a quarter turn about the origin, then moved
    EXPECT_DOUBLE_EQ(p.x, 9);
    EXPECT_DOUBLE_EQ(p.y, 22);
    // The angle is in radians. Half a turn from (5, 5) at distance 2 lands at (3, 5), within the
    // rounding of pi.
    sPolarPoint(p, 2.0, std::acos(-1.0), NsPoint{5, 5});
    EXPECT_NEAR(p.x, 3.0, 1e-12);
    EXPECT_NEAR(p.y, 5.0, 1e-12);
    NsPoint a{1, 2}, b{3, 4};
    sSwapPoints(a, b);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(b.y, 2);
}

TEST_F(NumbersTest, ArcBoxReachesTheExtremesTheArcPasses) {
    const double r = 10.0;
    const double d = std::acos(-1.0) / 180.0;
    struct Case {
        const char* what;
        // Both are in degrees, and a negative sweep runs clockwise. The box values are in the
        // order minX, minY, maxX, maxY.
        double start, sweep;
        NsBox box;
    };
    const Case cases[] = {
        {"80 to 100 reaches the top",
         80,
         20,
         {10 * std::cos(100 * d), 10 * std::sin(80 * d), 10 * std::cos(80 * d), 10}},
        {"a full turn", 30, 360, {-10, -10, 10, 10}},
        {"more than a turn", 0, 720, {-10, -10, 10, 10}},
        {"clockwise from 0 to 270", 0, -90, {0, -10, 10, 0}},
        {"270 degrees from 0", 0, 270, {-10, -10, 10, 10}},
        {"345 degrees from 10", 10, 345, {-10, -10, 10 * std::cos(355 * d), 10}},
        {"across 0 from 350",
         350,
         20,
         {10 * std::cos(10 * d), 10 * std::sin(350 * d), 10, 10 * std::sin(10 * d)}},
        {"a start below zero",
         -100,
         20,
         {10 * std::cos(260 * d), -10, 10 * std::cos(280 * d), 10 * std::sin(280 * d)}},
    };
    // The end points alone do not give the box. From 80 to 100 both ends lie at about 9.85, yet
    // the arc passes 90 and reaches 10. From 10 over 345 degrees it stops at 355, short of 0, so
    // maxX stays at 10 * cos(355), about 9.96.
    for (const Case& c : cases) {
        NsBox box;
        sArcBoundBox(box, NsPoint{0, 0}, r, c.start, c.sweep);
        EXPECT_NEAR(box.minX, c.box.minX, 1e-9) << c.what;
        EXPECT_NEAR(box.minY, c.box.minY, 1e-9) << c.what;
        EXPECT_NEAR(box.maxX, c.box.maxX, 1e-9) << c.what;
        EXPECT_NEAR(box.maxY, c.box.maxY, 1e-9) << c.what;
    }
    NsBox moved;
    // The centre is added after the shape is found: -50 + 10 = -40.
    sArcBoundBox(moved, NsPoint{100, -50}, r, 80, 20);
    EXPECT_NEAR(moved.maxY, -40, 1e-9);
}

TEST_F(NumbersTest, RotationTexts) {
    struct Case {
        int type, kind, flag;
        int result;
        const char* text;
    };
    // With type 4 the text is kind times 90, for kinds up to 3. With type 2 kind 1 means 180, or
    // 90 when the flag is set. Kind 0 succeeds with an empty text for types 1, 2 and 4, but type 3
    // is refused even then.
    const Case cases[] = {
        {1, 0, 0, 1, ""},   {2, 0, 1, 1, ""},   {4, 0, 0, 1, ""},    {2, 1, 0, 1, "180"},
        {2, 1, 1, 1, "90"}, {4, 1, 0, 1, "90"}, {4, 2, 0, 1, "180"}, {4, 3, 0, 1, "270"},
        {3, 0, 0, 0, ""},   {1, 1, 0, 0, ""},   {4, 4, 0, 0, ""},    {2, 2, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Starts with old contents to show that the text is cleared on failure as well. An empty
        // text can mean success or failure, so the result must be looked at.
        std::string text = "old";
        EXPECT_EQ(sGetAngleText(c.type, c.kind, c.flag, text), c.result) << c.type << "/" << c.kind;
        EXPECT_EQ(text, c.text) << c.type << "/" << c.kind;
    }
}

TEST_F(NumbersTest, HitsAlongALine) {
    struct Case {
        double length, size, width;
        int count;
        double pitch;
    };
    // The length to cover is length + 2 * width - |size|, and the largest step is 0.95 * |size|.
    // The count is rounded up and the pitch shares the length out evenly. With a width of 5: 100 +
    // 10 - 10 = 100, 100 / 9.5 = 10.5, so 11 steps. With nothing to cover the count is 0 and the
    // pitch is the step itself.
    const Case cases[] = {
        {100, 10, 0, 10, 9.0},   // e = 90, 90 / 9.5 = 9.47
        {100, -10, 0, 10, -9.0}, // the pitch takes the sign of the size
        {105, 10, 0, 10, 9.5},   // divides evenly: 0.95 x size
        {105, -10, 0, 10, -9.5},
        {100, 10, 5, 11, 100.0 / 11.0}, // the width widens the length on both ends
        {10, 10, 0, 0, 9.5},            // nothing left to cover
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_NEAR(sPitchLengthNum(count, c.length, c.size, c.width), c.pitch, 1e-12)
            << c.length << " " << c.size;
        EXPECT_EQ(count, c.count) << c.length << " " << c.size;
    }
    EXPECT_TRUE(sink.records().empty());

    // A size of 0, and one too small to give a step of a thousandth, would divide by zero.
    for (double size : {0.0, 0.0004}) {
        // Cleared on each pass, since the comparison below expects exactly one message. The count
        // starts at -1 to show that it is set to 0 on failure.
        sink.clear();
        int count = -1;
        EXPECT_EQ(sPitchLengthNum(count, 100, size, 0), 0.0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"sPitchLengthNum - Fatal error, punch_x is 0."});
    }
}

TEST_F(NumbersTest, PitchAdjustment) {
    int count = -1;
    // The count is rounded up, so the pitch never exceeds the one asked for: 10 / 3 gives 4 hits
    // of 2.5.
    EXPECT_DOUBLE_EQ(sPitchAdjustNum(count, 10, 3), 2.5);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(sPitchAdjustNum(count, 9, 3), 3);
    EXPECT_EQ(count, 3);
    // Without the comparison in thousandths the excess of 0.0004 would round the count up to 4 and
    // shrink the pitch to about 2.25.
    EXPECT_DOUBLE_EQ(sPitchAdjustNum(count, 9.0004, 3), 3); // equal in thousandths
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(sPitchAdjustNum(count, 10, 0), 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"sPitchAdjustNum - Fatal error, pitch is 0."});
}

TEST_F(NumbersTest, HitsAlongAnArc) {
    int count = -1;
    // A quarter of radius 10 is 15.708 long: 16 hits of 5.625 degrees.
    EXPECT_NEAR(sArcPitchNum(count, 10, 1, 0, 90), 5.625, 1e-9);
    EXPECT_EQ(count, 16);
    // The pitch is an angle and takes the sign of the sweep; the count stays positive.
    EXPECT_NEAR(sArcPitchNum(count, 10, 1, 0, -90), -5.625, 1e-9);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(sArcPitchNum(count, 10, 0, 0, 90), 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sArcPitchNum(count, 10, 1, 0, 0), 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sArcPitchNum(count, 0, 1, 0, 90), 0.0); // an arc of no length
    EXPECT_EQ(count, 0);

    // Within the arc pitch limit the outer arc (radius + width / 2) is spaced instead; the count
    // stays while its spacing keeps within the limit, else it grows to the limit.
    NsPostprocessorSettings().arcPitchLimit = 2.0;
    // The outer arc has radius 12 and length 18.850. At 16 hits its spacing is 1.178, within the
    // limit of 2, so nothing changes.
    EXPECT_NEAR(sArcPitchNum(count, 10, 1, 4, 90), 5.625, 1e-9);
    EXPECT_EQ(count, 16);
    NsPostprocessorSettings().arcPitchLimit = 1.1;
    EXPECT_NEAR(sArcPitchNum(count, 10, 1, 4, 90), 5.0, 1e-9); // 18.850 / 1.1 = 17.1: 18 hits
    EXPECT_EQ(count, 18);
    // A pitch above the limit keeps the inner arc.
    EXPECT_NEAR(sArcPitchNum(count, 10, 1.5, 4, 90), 90.0 / 11, 1e-9);
    EXPECT_EQ(count, 11);
}

} // namespace
