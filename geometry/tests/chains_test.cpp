// Tests of the segment chains: angles and distances, arc flattening, duplicate removal,
// smoothing, box, transform, area and the point tests.
#include "geometry/chains.h"
#include "geometry/matrix.h"
#include "geometry/tests/printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Serves polylines and polygons alike. The points are appended as straight segments, each segment
// holding its start only, so a polygon's closing edge is implied and needs no repeated first
// point.
template <class Chain> void AddPoints(Chain& chain, std::initializer_list<Point> points) {
    for (const Point& p : points)
        chain.AddSegment(new Line_Seg(p.GetX(), p.GetY()));
}

// Reads the start vertices only: an arc's middle and centre are not in the list, so chains with
// arcs are compared after flattening. A polygon can be passed too.
std::vector<Point> Vertices(const G_Polyline& chain) {
    std::vector<Point> out;
    for (const auto& s : chain.GetSegments())
        out.push_back(s->GetVertex());
    return out;
}

// The L of the point-in-polygon cases.
void AddL(G_Polygon& l) {
    // The square from (10, 10) to (20, 20) is the part cut out, which makes (10, 10) an inward
    // corner: (15, 15) lies in the bounding box but outside the outline.
    AddPoints(l, {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
}

} // namespace

TEST(ChainFunctionsTest, GetLineAngle) {
    struct Case {
        // Angles run counter-clockwise from the positive x axis, from 0 up to but not including 2
        // pi; -1 means the two points count as one. The slope of -1e-9 must snap to 0, since its
        // plain angle, about 2 pi - 1e-9, would put a horizontal line at the far end of the range.
        double x1, y1, x2, y2, want;
    } cases[] = {
        {0, 0, 0, 0, -1},
        {0, 0, 1e-7, -1e-7, -1},
        {0, 0, 1, -1e-9, 0}, // not 2 pi
        {0, 0, 1, 0, 0},
        {0, 0, 0, 2, M_PI / 2},
        {0, 0, 0, -2, 3 * M_PI / 2},
        {0, 0, -1, 1, 3 * M_PI / 4},
        {0, 0, -1, -1, 5 * M_PI / 4},
        {0, 0, 1, -1, 7 * M_PI / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetLineAngle(c.x1, c.y1, c.x2, c.y2), c.want, 1e-12) << c.x2 << "," << c.y2;
    EXPECT_EQ(GetLineAngle(LineCoords{0, 0, 1, 0}), 0);
}

TEST(ChainFunctionsTest, GetDistanceIgnoresTinyDifferences) {
    EXPECT_DOUBLE_EQ(GetDistance(0, 0, 3, 4), 5);
    // The y difference is dropped before the root is taken: kept, it would give about
    // 3.00000000135, which this comparison rejects. In the next check both differences vanish, so
    // the distance is exactly 0.
    EXPECT_DOUBLE_EQ(GetDistance(0, 0, 3, 0.00009), 3);
    EXPECT_DOUBLE_EQ(GetDistance(LineCoords{1, 1, 1.00005, 1.00005}), 0);
}

TEST(ChainFunctionsTest, LineNearPoint) {
    const LineCoords line{0, 0, 10, 0};
    // The probe's centre is 0.5 from the line, inside its radius of 1; the next one, 1.5 away,
    // misses.
    EXPECT_EQ(LineNearPoint(ProbeCircle{5, 0.5, 1, 0}, line), 1);
    EXPECT_EQ(LineNearPoint(ProbeCircle{5, 1.5, 1, 0}, line), 0);
    EXPECT_EQ(LineNearPoint(ProbeCircle{11, 0, 1, 0}, line), 0); // the samples stop before 10
    // A line shorter than the radius is never near, even through the probe's centre.
    EXPECT_EQ(LineNearPoint(ProbeCircle{0.5, 0, 2, 0}, LineCoords{0, 0, 1, 0}), 0);
}

TEST(G_PolylineTest, ConvertArcsCountsSegmentsByAccuracyAndAngle) {
    struct Case {
        double accuracy;
        // The counts fit a chord height of r(1 - cos(a/2)) kept within the accuracy. For 0.1 and r
        // = 10 the step a is about 0.283, and pi / 0.283 = 11.1 rounds up to 12. An accuracy of 0
        // gives the count that 0.0004 would: 175.6, so 176. For 10 and 25 the height alone would
        // allow fewer pieces, yet the half circle still gets four of 45 degrees.
        int arcs;
    } cases[] = {{0.1, 12}, {10, 4}, {25, 4}, {0, 176}};
    for (const Case& c : cases) {
        // A half circle of radius 10 over the top, clockwise, then its end point.
        G_Polyline half;
        // The arguments are start, middle and centre. The arc has no end of its own: it runs to
        // the vertex of the next segment, so the line segment at (10, 0) must follow.
        half.AddSegment(new Arc_Seg(-10, 0, 0, 10, 0, 0));
        half.AddSegment(new Line_Seg(10, 0));
        ASSERT_EQ(half.HasArcs(), 1);
        half.ConvertArcs(c.accuracy);
        EXPECT_EQ(half.HasArcs(), 0);
        // The extra one is the closing line segment, which flattening leaves in place after the
        // arc's pieces.
        ASSERT_EQ(half.GetCount(), static_cast<std::size_t>(c.arcs + 1)) << c.accuracy;
        // Clockwise over the top: the points rise first, every one on the circle.
        const auto v = Vertices(half);
        EXPECT_TRUE(v.front().Equal(Point(-10, 0), 1e-12));
        EXPECT_GT(v[1].GetY(), 0);
        EXPECT_LT(v[1].GetX(), v[2].GetX());
        for (const Point& p : v)
            EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 10, 1e-9);
    }

    G_Polyline quarter;
    quarter.AddSegment(new Arc_Seg(10, 0, 10 * M_SQRT1_2, 10 * M_SQRT1_2, 0, 0));
    quarter.AddSegment(new Line_Seg(0, 10));
    // The quarter becomes six pieces of 15 degrees, and the end point makes seven.
    quarter.ConvertArcsByAngle(25, 6);
    EXPECT_EQ(quarter.GetCount(), 7u);
}

TEST(G_PolylineTest, FullCircleOfTwoArcsAtTheDefaultAccuracy) {
    G_Polygon circle;
    circle.AddSegment(new Arc_Seg(-10, 0, 0, 10, 0, 0));
    circle.AddSegment(new Arc_Seg(10, 0, 0, -10, 0, 0));
    circle.ConvertArcs(0);
    // No end point is added here: each arc ends at the start of the other, the second one across
    // the polygon's closure.
    EXPECT_EQ(circle.GetCount(), 2u * 176);
    // The vertices lie on the circle, so the polygon is slightly smaller: with 352 sides it lacks
    // about 0.017 of the circle's area.
    EXPECT_NEAR(circle.GetArea(), M_PI * 100, 0.02);
}

TEST(G_PolylineTest, ArcThatClosesAPolygonEndsAtTheFirstVertex) {
    // A half disc: the diameter from (10, 0) to (-10, 0), then the arc over the top back to it.
    G_Polygon half;
    half.AddSegment(new Line_Seg(10, 0));
    // The middle (0, -10) sends the arc below the axis. Its four pieces add the start and three
    // inner points; the end is the first vertex and is not repeated, hence five vertices.
    half.AddSegment(new Arc_Seg(-10, 0, 0, -10, 0, 0));
    half.ConvertArcs(10);
    const auto v = Vertices(half);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], Point(10, 0));
    EXPECT_TRUE(v[1].Equal(Point(-10, 0), 1e-12));
    EXPECT_LT(v[2].GetY(), 0); // counter-clockwise under the axis
    // Four triangles from the centre, each 100 sin(45°) / 2, add up to 100 times the root of 2.
    EXPECT_NEAR(half.GetArea(), 100 * std::sqrt(2.0), 1e-9);
}

TEST(G_PolylineTest, CopyAppendsAndCarriesTheArcFlag) {
    G_Polyline source;
    source.AddSegment(new Arc_Seg(1, 0, 0, 1, 0, 0));
    source.AddSegment(new Line_Seg(-1, 0));
    source.GetSegment(0)->SetLinkKind(2);
    G_Polyline target;
    target.AddSegment(new Line_Seg(5, 5));
    // Assignment keeps the target's own segment and adds copies of the source's two behind it, so
    // the copied arc is at index 1. A caller who wants a replacement must call Clear first.
    target = source;
    ASSERT_EQ(target.GetCount(), 3u);
    EXPECT_EQ(target.HasArcs(), 1);
    EXPECT_EQ(target.GetSegment(1)->GetType(), 1);
    EXPECT_EQ(target.GetSegment(1)->GetLinkKind(), 2);
    EXPECT_TRUE(target.ContainsArc());
    target.Clear();
    EXPECT_EQ(target.GetCount(), 0u);
    EXPECT_EQ(target.HasArcs(), 0);
}

TEST(G_PolylineTest, RemoveDuplicatesOpenAndClosed) {
    G_Polyline open;
    AddPoints(open, {{0, 0}, {0, 0}, {5, 0}, {5, 5}, {5, 5}, {0, 0}});
    // Only neighbours are compared in an open chain: the last (0, 0) equals the first but stays,
    // as the path really returns there.
    open.RemoveDuplicates();
    EXPECT_EQ(Vertices(open), (std::vector<Point>{{0, 0}, {5, 0}, {5, 5}, {0, 0}}));

    G_Polygon closed;
    AddPoints(closed, {{0, 0}, {5, 0}, {5, 5}, {0, 0}});
    // In a polygon the last vertex is also a neighbour of the first, so the repeated (0, 0) goes;
    // the closing edge already leads back.
    closed.RemoveDuplicates();
    EXPECT_EQ(Vertices(closed), (std::vector<Point>{{0, 0}, {5, 0}, {5, 5}}));

    // An arc is never removed, and the flag follows what is left.
    G_Polygon arcs;
    arcs.AddSegment(new Arc_Seg(0, 0, 1, 1, 1, 0));
    arcs.AddSegment(new Line_Seg(2, 0));
    arcs.AddSegment(new Line_Seg(2, 0));
    arcs.AddSegment(new Line_Seg(0, 0));
    // The second (2, 0) goes, and so does the final (0, 0), which meets the arc's start across the
    // closure. The line is the one removed there, since dropping the arc would lose its curve.
    arcs.RemoveDuplicates();
    ASSERT_EQ(arcs.GetCount(), 2u);
    EXPECT_EQ(arcs.GetSegment(0)->GetType(), 1);
    EXPECT_EQ(arcs.HasArcs(), 1);
}

TEST(G_PolylineTest, BoxWithArcsIsTheFlattenedBoxWidened) {
    G_Polyline half;
    half.AddSegment(new Arc_Seg(-10, 0, 0, 10, 0, 0));
    half.AddSegment(new Line_Seg(10, 0));
    BoundingBox box;
    EXPECT_EQ(&half.CalcBoundingBox(box), &box);
    EXPECT_EQ(box.GetValid(), 1);
    // The arc's start is a vertex of the flattened chain, so its x is exact and only the widening
    // of 0.0004 shows.
    EXPECT_NEAR(box.GetMin().GetX(), -10.0004, 1e-12);
    EXPECT_NEAR(box.GetMin().GetY(), -0.0004, 1e-12);
    EXPECT_NEAR(box.GetMax().GetY(), 10.0004, 1e-3);
    EXPECT_EQ(half.GetCount(), 2u); // the chain itself keeps its arc

    G_Polyline lines;
    AddPoints(lines, {{3, 1}, {-2, 4}});
    // The same box is used again: its old extent to -10 must not survive, and a chain of lines
    // alone is not widened.
    lines.CalcBoundingBox(box);
    EXPECT_EQ(box.GetMin(), Point(-2, 1));
    EXPECT_EQ(box.GetMax(), Point(3, 4));
}

TEST(G_PolylineTest, TransformMapsVerticesMiddlesAndCentres) {
    G_Polyline chain;
    chain.AddSegment(new Arc_Seg(1, 0, 0, 1, 0, 0));
    chain.AddSegment(new Line_Seg(-1, 0));
    Matrix m;
    m.Translate(10, 20);
    // All three points of the arc have to move together, or it would no longer be the same circle.
    chain.Transform(m);
    const auto& arc = static_cast<const Arc_Seg&>(*chain.GetSegment(0));
    EXPECT_EQ(arc.GetVertex(), Point(11, 20));
    EXPECT_EQ(arc.GetMiddle(), Point(10, 21));
    EXPECT_EQ(arc.GetCentre(), Point(10, 20));
    EXPECT_EQ(chain.GetSegment(1)->GetVertex(), Point(9, 20));
}

TEST(G_PolygonTest, AreaDoesNotDependOnTheSideOfTheAxis) {
    G_Polygon below, above;
    AddPoints(below, {{0, -10}, {6, -10}, {0, -4}});
    AddPoints(above, {{0, 4}, {6, 4}, {0, 10}});
    // Half of 6 times 6. Both triangles turn the same way, one under the x axis and one over it,
    // and the result is positive for both.
    EXPECT_DOUBLE_EQ(below.GetArea(), 18);
    EXPECT_DOUBLE_EQ(above.GetArea(), 18);
    G_Polygon two;
    // Two vertices enclose nothing, so the area is 0.
    AddPoints(two, {{0, 0}, {5, 5}});
    EXPECT_EQ(two.GetArea(), 0);
}

TEST(G_PolygonTest, PointInPolygonInsideOutsideAndOnTheOutline) {
    G_Polygon square;
    AddPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    G_Polygon l;
    AddL(l);
    G_Polygon doubled; // two consecutive equal vertices
    // The repeated vertex makes an edge of no length, which has no direction to measure along; the
    // answers must still be those of the plain square.
    AddPoints(doubled, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case {
        const G_Polygon* polygon;
        const char* name;
        Point p;
        double margin;
        // With margin 0: 0 is outside, 1 inside, 2 on the outline. With another margin only
        // nearness to the outline counts, to half the margin on either side: at margin 1, (10.4,
        // 15) gives 1, (10.6, 15) gives 0, and so does (5, 5), deep inside the L.
        int want;
    } cases[] = {
        {&square, "square", {5, 5}, 0, 1},
        {&square, "square", {10, 5}, 0, 2},
        {&square, "square", {5, 10}, 0, 2},
        {&square, "square", {15, 5}, 0, 0},
        {&square, "square", {0, 0}, 0, 2},
        {&square, "square", {5, -1}, 0, 0},
        {&l, "L", {15, 15}, 0, 0},
        {&l, "L", {5, 15}, 0, 1},
        {&l, "L", {10, 15}, 0, 2},
        {&l, "L", {15, 10}, 0, 2},
        {&l, "L", {15, 5}, 0, 1},
        {&l, "L", {10.4, 15}, 1, 1},
        {&l, "L", {10.6, 15}, 1, 0},
        {&l, "L", {5, 5}, 1, 0},
        {&doubled, "doubled", {5, 5}, 0, 1},
        {&doubled, "doubled", {10, 5}, 0, 2},
        {&doubled, "doubled", {10.2, 5}, 1, 1},
        {&doubled, "doubled", {10, 0}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.polygon->PointInPolygon(c.p, c.margin), c.want)
            << c.name << " (" << c.p.GetX() << ", " << c.p.GetY() << ") margin " << c.margin;
}

TEST(G_PolygonTest, PointInPolygonFollowsTheWindingRule) {
    // The same square twice, the second time wound the other way: winding 0 inside.
    G_Polygon twice;
    // The first four vertices turn counter-clockwise and add 1, the last four clockwise and take 1
    // away.
    AddPoints(twice, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_EQ(twice.PointInPolygon(Point(5, 5), 0), 0);
}

TEST(G_PolylineTest, PointOnPolylineUsesFullWidthAtVerticesHalfAlongEdges) {
    G_Polyline line;
    AddPoints(line, {{0, 0}, {10, 0}, {10, 10}});
    struct Case {
        Point p;
        bool want;
    } cases[] = {
        {{-0.9, 0}, true}, // within the width of the first vertex
        {{5, 0.4}, true},  // within half the width of an edge
        {{5, 0.6}, false},   {{10.4, 5}, true},
        {{10, 10.6}, false}, // the last vertex starts no edge: only half the width
        {{10, 10.4}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line.PointOnPolyline(c.p, 1), c.want) << c.p.GetX() << "," << c.p.GetY();
}

TEST(G_PolygonTest, OutlineNearPointIncludesTheClosingEdge) {
    G_Polygon square;
    AddPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Point radius(1, 1);
    EXPECT_TRUE(square.OutlineNearPoint(Point(5, 0.5), radius));
    EXPECT_FALSE(square.OutlineNearPoint(Point(5, 5), radius));
    EXPECT_TRUE(square.OutlineNearPoint(Point(0.5, 5), radius));         // the closing edge
    // As in LineNearPoint, an edge shorter than the radius is never near: the sides are 10 long
    // and the radius is 20, although the point is only 0.5 from the outline.
    EXPECT_FALSE(square.OutlineNearPoint(Point(5, 0.5), Point(20, 20))); // edges shorter
}

TEST(G_PolygonTest, SmoothReplacesEveryCornerByItsCurve) {
    G_Polygon square;
    AddPoints(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Each curve runs from the middle of one edge to the middle of the next. For the corner (0, 0)
    // it starts at (0, 5), the middle of the closing edge, and its inner control points (0, 2.5)
    // and (2.5, 0) give the split point (1.25, 1.25). The corners themselves disappear.
    square.Smooth(100); // every curve flat at once: its start and its split point
    EXPECT_EQ(Vertices(square), (std::vector<Point>{{0, 5},
                                                    {1.25, 1.25},
                                                    {5, 0},
                                                    {8.75, 1.25},
                                                    {10, 5},
                                                    {8.75, 8.75},
                                                    {5, 10},
                                                    {1.25, 8.75}}));
    G_Polygon one;
    AddPoints(one, {{1, 1}});
    // A single vertex has no edges to take middles of and stays as it is.
    one.Smooth(0.1);
    EXPECT_EQ(one.GetCount(), 1u);
}

TEST(G_PolylineTest, SmoothKeepsTheEndPoints) {
    G_Polyline open;
    AddPoints(open, {{0, 0}, {10, 0}, {10, 10}});
    // Only the inner corner (10, 0) is curved, from (5, 0) to (10, 5); the ends are kept as they
    // are.
    open.Smooth(100);
    EXPECT_EQ(Vertices(open),
              (std::vector<Point>{{0, 0}, {5, 0}, {8.75, 1.25}, {10, 5}, {10, 10}}));
    G_Polyline two;
    AddPoints(two, {{0, 0}, {4, 0}});
    // Without an inner corner only the middle of the edge is added.
    two.Smooth(1);
    EXPECT_EQ(Vertices(two), (std::vector<Point>{{0, 0}, {2, 0}, {4, 0}}));
}

TEST(FlattenBezierTest, SplitsUntilFlatAndEndsForAnyTolerance) {
    const Point p0(0, 0), p1(0, 5), p2(5, 5), p3(5, 0);
    G_Polyline coarse;
    // Each flat piece adds its start and its split point but not its end, so p3 is missing from
    // the list: the caller or the next curve has to supply it.
    FlattenBezier(coarse, p0, p1, p2, p3, 4);
    // One split at (2.5, 5), the midpoint of the inner control points; both halves are flat.
    EXPECT_EQ(Vertices(coarse),
              (std::vector<Point>{{0, 0}, {0.625, 3.75}, {2.5, 5}, {4.375, 3.75}}));

    // A tolerance of 0 is never met: the floor applies and the curve still flattens.
    G_Polyline fine;
    FlattenBezier(fine, p0, p1, p2, p3, 0);
    ASSERT_GT(fine.GetCount(), 100u);
    // The bound is 2 to the power of 20: two points for each of at most 2^19 pieces, which is 19
    // levels of halving.
    EXPECT_LE(fine.GetCount(), 2u << 19);
    const Point& last = fine.GetSegment(fine.GetCount() - 1)->GetVertex();
    // The end point is not emitted, so the last vertex can only be close to p3.
    EXPECT_TRUE(last.Equal(p3, 0.0004));

    // A curve far larger than its tolerance stops at the deepest level the stack allows.
    G_Polyline huge;
    // Here the depth limit, not flatness, has to end the splitting, at the price of a coarser
    // curve than the tolerance asks for.
    FlattenBezier(huge, Point(0, 0), Point(0, 1e7), Point(1e7, 1e7), Point(1e7, 0), 0.0004);
    EXPECT_LE(huge.GetCount(), 2u << 19);
    EXPECT_GE(huge.GetCount(), 2u);
}
