// Tests of points, boxes, straight lines, the settings, the message sink and the exception.
#include "geometry/matrix.h"
#include "geometry/primitives.h"
#include "geometry/tests/printers.h"

#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::RecordingSink;

// Equal includes a difference of exactly the tolerance, whereas == and != compare exactly and
// return 1 or 0. Transform changes the point in place.
TEST(PointTest, EqualWithinToleranceAndExactComparison) {
    const Point a(1.0, 2.0);
    EXPECT_TRUE(a.Equal(Point(1.5, 2.0), 0.5)); // exactly the tolerance still counts
    EXPECT_TRUE(a.Equal(Point(1.0, 1.5), 0.5));
    EXPECT_FALSE(a.Equal(Point(1.5000001, 2.0), 0.5));
    EXPECT_EQ(a == Point(1.0, 2.0), 1);
    EXPECT_EQ(a != Point(1.0, 2.0), 0);
    EXPECT_EQ(a != Point(1.0, 2.0000001), 1);

    Point p(1, 0);
    Matrix m;
    m.Translate(2, 3);
    p.Transform(m);
    EXPECT_EQ(p, Point(3, 3));
}

// The result is 0 when the other box lies within this one, 1 when they overlap or touch and 2 when
// they are apart. The margin counts for both boxes: a gap of 1 is closed by 0.5 + 0.5 but not by
// 0.49 + 0.49.
TEST(BoundingBoxTest, IntersectClassifiesTwoBoxes) {
    const BoundingBox box(0, 0, 10, 10);
    struct Case {
        BoundingBox other;
        double margin;
        int want;
    } cases[] = {
        {BoundingBox(2, 2, 8, 8), 0, 0},      // inside
        {BoundingBox(2, 2, 8, 8), 100, 0},    // inside whatever the margin
        {BoundingBox(0, 0, 10, 10), 0, 0},    // the same box
        {BoundingBox(5, 5, 15, 15), 0, 1},    // overlap
        {BoundingBox(11, 0, 12, 10), 0.5, 1}, // apart by exactly twice the margin
        {BoundingBox(11, 0, 12, 10), 0.49, 2},   {BoundingBox(0, -5, 10, -1), 0, 2},
        {BoundingBox(-5, 0, -0.5, 10), 0.25, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.Intersect(&c.other, c.margin), c.want)
            << c.other.GetMin().GetX() << "," << c.other.GetMin().GetY() << " margin " << c.margin;
}

TEST(BoundingBoxTest, IntersectWithoutABoxThrowsItsText) {
    const BoundingBox box(0, 0, 1, 1);
    try {
        box.Intersect(nullptr, 0);
        // Reached only if Intersect returns; without it a missing exception would let the test
        // pass.
        FAIL() << "no exception";
    } catch (const BoolAlgebraException& e) {
        EXPECT_EQ(e.GetText(), "There is no boundingbox defined or created\n in function "
                               "Intersect in class BoundingBox.\nProgram terminates!");
        EXPECT_EQ(e.GetCaption(), "Fatal Error");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(e.GetFatal(), 1);
    }
}

// Expanding by another box doesn't make a box valid, whereas SetPoint does, and it also drops the
// origin. From (1, 1), taking in (-1, 3) and widening by 0.5 gives (-1.5, 0.5) to (1.5, 3.5), with
// its centre at (0, 2).
TEST(BoundingBoxTest, ExpandWidenTranslateAndPointInBox) {
    BoundingBox fresh;
    fresh.Expand(BoundingBox(5, 6, 7, 8));
    EXPECT_EQ(fresh.GetMin(), Point(0, 0)); // a fresh box still reaches the origin
    EXPECT_EQ(fresh.GetMax(), Point(7, 8));
    EXPECT_EQ(fresh.GetValid(), 0);

    BoundingBox box;
    box.SetPoint(Point(1, 1));
    EXPECT_EQ(box.GetValid(), 1);
    box.Expand(-1, 3);
    box.Widen(0.5);
    EXPECT_EQ(box.GetMin(), Point(-1.5, 0.5));
    EXPECT_EQ(box.GetMax(), Point(1.5, 3.5));
    EXPECT_EQ(box.GetCentre(), Point(0, 2));
    box.Translate(Point(1, -1));
    EXPECT_EQ(box.GetMin(), Point(-0.5, -0.5));

    const BoundingBox unit(0, 0, 1, 1);
    // The margin widens each side and the border belongs to the box: 1.25 is in, 1.26 is out.
    EXPECT_TRUE(unit.PointInBox(1.25, 0.5, 0.25)); // on the widened border
    EXPECT_FALSE(unit.PointInBox(1.26, 0.5, 0.25));
    EXPECT_TRUE(unit.PointInBox(Point(-0.25, -0.25), 0.25));
}

// All four corners have to be mapped, as a turn by 45 degrees gives each side of the new box a
// different one: (0, 1) the left, (1, 0) the right, (0, 0) the bottom and (1, 1) the top at about
// 1.414. Mapping just the minimum and maximum would give a box without width.
TEST(BoundingBoxTest, TransformTakesTheBoxOfTheMappedCorners) {
    BoundingBox box(0, 0, 1, 1);
    Matrix rotate;
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    rotate.Set(0, 0, c);
    rotate.Set(0, 1, s);
    rotate.Set(1, 0, -s);
    rotate.Set(1, 1, c);
    box.Transform(rotate);
    EXPECT_NEAR(box.GetMin().GetX(), -s, 1e-12);
    EXPECT_NEAR(box.GetMax().GetX(), c, 1e-12);
    EXPECT_NEAR(box.GetMin().GetY(), 0, 1e-12);
    EXPECT_NEAR(box.GetMax().GetY(), 2 * s, 1e-12);
}

// For a line running right the normal is (0, -1), its right-hand side. OffsetPoint moves against
// the normal, so a positive distance takes (0, 0) to (0, 1). PointSide returns 1 for right and 0
// for left, and the distance it reports for the point on the right is positive.
TEST(G_LineTest, NormalPointsRightAndOffsetMovesLeft) {
    G_Line line(Point(0, 0), Point(1, 0));
    line.CalculateLineParameters();
    EXPECT_EQ(line.GetNx(), 0);
    EXPECT_EQ(line.GetNy(), -1);
    Point p(0, 0);
    line.OffsetPoint(p, 1);
    EXPECT_EQ(p, Point(0, 1));
    double distance;
    EXPECT_EQ(line.PointSide(Point(0.5, -2), distance, 1e-9), 1); // right
    EXPECT_DOUBLE_EQ(distance, 2);
    EXPECT_EQ(line.PointSide(Point(0.5, 2), distance, 1e-9), 0); // left
}

// The codes are 0 left, 1 right, 2 on the line but off the segment, and 3 on the segment. The end
// is widened by the tolerance of 0.1, so x = 1.05 is still on the segment while x = 2 is on the
// extension.
TEST(G_LineTest, PointOnLine) {
    const double tol = 0.1;
    struct Case {
        Point p;
        int want;
    } cases[] = {
        {Point(2, 0), 2},      // on the extension
        {Point(1, 0), 3},      // the end point
        {Point(0.5, 0.05), 3}, // half the tolerance off the segment
        {Point(0.5, 0.2), 0},  // left
        {Point(0.5, -0.2), 1}, // right
        {Point(1.05, 0), 3},   // just past the end, inside the widened box
    };
    for (const Case& c : cases) {
        // A new line for each case, without a call to CalculateLineParameters: PointOnLine has to
        // manage from the two end points alone.
        G_Line line(Point(0, 0), Point(1, 0));
        double distance = -1;
        EXPECT_EQ(line.PointOnLine(c.p, distance, tol), c.want) << c.p.GetX() << "," << c.p.GetY();
    }
}

// The second edge starts where the first ends. The codes are 0 for a left turn, 1 for straight on
// and 2 for a right turn, so they differ from those of PointSide, where 1 means right.
TEST(G_LineTest, IntersectTellsTheTurnOfConsecutiveEdges) {
    struct Case {
        Point end;
        int want;
    } cases[] = {{Point(2, 0), 1}, {Point(1, 1), 0}, {Point(1, -1), 2}};
    for (const Case& c : cases) {
        G_Line first(Point(0, 0), Point(1, 0));
        G_Line second(Point(1, 0), c.end);
        EXPECT_EQ(first.Intersect(second, 1e-9), c.want) << c.end.GetX() << "," << c.end.GetY();
    }
}

TEST(G_LineTest, LineIntersectAndOffsetIntersect) {
    G_Line a(Point(0, 0), Point(10, 0)), b(Point(10, 0), Point(10, 10));
    // LineIntersect and OffsetIntersect are called on lines whose parameters have been calculated,
    // so this step comes first for both.
    a.CalculateLineParameters();
    b.CalculateLineParameters();
    Point x;
    ASSERT_TRUE(a.LineIntersect(b, x));
    EXPECT_NEAR(x.GetX(), 10, 1e-12);
    EXPECT_NEAR(x.GetY(), 0, 1e-12);
    // Both edges moved 1 to their left: the inner corner of a counter-clockwise square.
    ASSERT_TRUE(a.OffsetIntersect(b, 1, x));
    EXPECT_NEAR(x.GetX(), 9, 1e-12);
    EXPECT_NEAR(x.GetY(), 1, 1e-12);

    G_Line parallel(Point(0, 5), Point(10, 5));
    parallel.CalculateLineParameters();
    // Parallel lines have no crossing. The call must return false and leave the caller's point
    // alone, which a start value other than the origin makes visible.
    Point untouched(7, 7);
    EXPECT_FALSE(a.LineIntersect(parallel, untouched));
    EXPECT_EQ(untouched, Point(7, 7));

    G_Line slanted(Point(0, 0), Point(1, 1));
    // YAt follows the endless line and not just the segment: x = 4 lies well past the end at (1,
    // 1).
    EXPECT_DOUBLE_EQ(slanted.YAt(4), 4);
    G_Line flat(Point(0, 3), Point(5, 3));
    EXPECT_DOUBLE_EQ(flat.YAt(100), 3);
}

TEST(G_LineTest, ZeroLengthLineReportsAndKeepsAZeroEquation) {
    // The scope comes first because it sets gMessage, through which the report is made; the sink
    // then records the report instead of a box being shown.
    GeometryScope scope;
    RecordingSink sink;
    G_Line line(Point(2, 2), Point(2, 2));
    // There is no direction to normalise, and dividing by a length of 0 would give NaN. The line
    // reports once and keeps normal and constant at 0.
    line.CalculateLineParameters();
    ASSERT_EQ(sink.texts(), std::vector<std::string>{"length = 0"});
    EXPECT_EQ(line.GetNx(), 0);
    EXPECT_EQ(line.GetNy(), 0);
    EXPECT_EQ(line.GetK(), 0);
    // Nothing non-finite reaches an outline builder.
    G_Line other(Point(0, 0), Point(0, 1));
    other.CalculateLineParameters();
    Point result(1, 1);
    // With a zero equation there is no crossing to compute, so the call returns false and the
    // point keeps its value.
    EXPECT_FALSE(line.OffsetIntersect(other, 1, result));
    EXPECT_EQ(result, Point(1, 1));
}

TEST(BoolSettingsTest, DefaultsAndAccessors) {
    BoolSettings s;
    EXPECT_EQ(s.GetCorrection(), 0.001);
    EXPECT_EQ(s.GetGrid(), 0.0001);
    EXPECT_EQ(s.GetMarge(), 10 * 0.0001);
    EXPECT_EQ(s.GetXTolerance(), 0.0001);
    // SetEpsilon returns the value it replaces: first the default 1e-6, then the 0.0001 just set.
    EXPECT_EQ(s.SetEpsilon(0.0001), 1e-6);
    EXPECT_EQ(s.SetEpsilon(1e-6), 0.0001);
    s.SetCorrection(1e-5);
    EXPECT_EQ(s.GetCorrection(), 1e-5);
    EXPECT_EQ(GetArcAccuracy(), 0.0004);
    EXPECT_EQ(GetZeroValue(), 0.0);
    EXPECT_EQ(GetBoolFixedLength(1), 0.002);
    EXPECT_EQ(GetBoolFixedLength(4), 0.003);
}

TEST(GeometryScopeTest, SetsTheProgramWideObjectsAndClearsThem) {
    // Requires that no earlier test left a settings object behind; the check after the block would
    // mean little otherwise.
    ASSERT_EQ(gBoolSettings, nullptr);
    {
        GeometryScope scope;
        ASSERT_NE(gBoolSettings, nullptr);
        ASSERT_NE(gMessage, nullptr);
        // The scope sets a finer grid than the 0.0001 a default BoolSettings has, so results can
        // differ between code run with and without a scope.
        EXPECT_EQ(gBoolSettings->GetGrid(), 1e-6);
        EXPECT_EQ(&CurrentBoolSettings(), gBoolSettings);
    }
    EXPECT_EQ(gBoolSettings, nullptr);
    EXPECT_EQ(gMessage, nullptr);
    EXPECT_EQ(CurrentBoolSettings().GetEpsilon(), 1e-6); // defaults without a program's object
}

// Error and Warning take the text first and the caption second. Only the first argument reaches
// the box, which has a plain OK button, and the reports are recorded in the order they were made.
TEST(MessageTest, ReportsShowTheTextInAPlainBox) {
    GeometryScope scope;
    RecordingSink sink;
    gMessage->Error("DL_Iter<Dtype>::remove", "list error");
    gMessage->Warning("MARGE smaller than GRID", "ElementList::Operation");
    ASSERT_EQ(sink.records().size(), 2u);
    for (const auto& r : sink.records()) {
        EXPECT_EQ(r.message.caption, ""); // the caption is not shown
        EXPECT_EQ(r.message.buttons, notice::Buttons::Ok);
    }
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"DL_Iter<Dtype>::remove", "MARGE smaller than GRID"}));
}

// Null texts are replaced rather than stored, so the getters and what() have something to return.
// The checks run on a copy because exceptions may be copied when thrown or caught, and text,
// caption, code and fatal flag must all survive that.
TEST(BoolAlgebraExceptionTest, MissingTextsStandAsNonSpecified) {
    const BoolAlgebraException e(nullptr, nullptr, 9, 0);
    const BoolAlgebraException copy = e;
    EXPECT_EQ(copy.GetText(), "non specified");
    EXPECT_EQ(copy.GetCaption(), "non specified");
    EXPECT_EQ(copy.GetCode(), 9);
    EXPECT_EQ(copy.GetFatal(), 0);
    EXPECT_STREQ(copy.what(), "non specified");
}
