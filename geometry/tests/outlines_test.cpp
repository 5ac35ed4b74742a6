// Tests of the shapes' outlines (rings, bands, capped paths) and of the boundary offset.
#include "geometry/geometry.h"
#include "geometry/tests/printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// The chain type is a template parameter so that one list of points can make an open G_Polyline
// for a Path or a closed G_Polygon for a Boundary. The result is a bare pointer, which the tests
// hand straight to the shape's constructor.
template <class Chain> Chain* Make(std::initializer_list<Point> points) {
    auto* chain = new Chain;
    for (const Point& p : points)
        chain->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    return chain;
}

// Only the vertices are compared. Whether a segment is straight or an arc is lost here, so tests
// that care ask GetType or HasArcs as well.
std::vector<Point> VerticesOutlines(const G_Polyline& chain) {
    std::vector<Point> out;
    for (const auto& s : chain.GetSegments())
        out.push_back(s->GetVertex());
    return out;
}

void ExpectNear(const std::vector<Point>& got, const std::vector<Point>& want, double tol) {
    // The sizes must agree before the loop indexes both vectors. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].Equal(want[i], tol))
            << "vertex " << i << ": " << testing::PrintToString(got[i]) << " want "
            << testing::PrintToString(want[i]);
}

// The signed area: positive counter-clockwise.
double SignedArea(const std::vector<Point>& v) {
    // Shoelace sum, with the modulo joining the last vertex to the first. A square of side 10 run
    // counter-clockwise sums to 200 and gives 100; a repeated vertex adds 0, and an empty list
    // gives 0.
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Point& a = v[i];
        const Point& b = v[(i + 1) % v.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return sum / 2;
}

} // namespace

// The scope is declared before the polygon, so the program-wide settings exist before it and
// outlive it. Tests fill `out_` several times without clearing it, relying on ToPolygon to replace
// the old outline.
class OutlineTest : public testing::Test {
  protected:
    GeometryScope scope_;
    G_Polygon out_;
};

TEST_F(OutlineTest, CircleAndRing) {
    Circle disc;
    disc.SetRadius(10);
    disc.ToPolygon(out_, GetArcAccuracy());
    ASSERT_EQ(out_.GetCount(), 2u);
    EXPECT_EQ(VerticesOutlines(out_), (std::vector<Point>{{-10, 0}, {10, 0}}));
    EXPECT_EQ(out_.GetSegment(0)->GetType(), 1);

    Circle ring;
    ring.SetRadius(10);
    ring.SetWidth(4);
    // Half the width goes to each side of the radius: 10 + 2 and 10 - 2. Both circles form one
    // outline, joined by a seam between (-12, 0) and (-8, 0) that is run once inwards and once
    // back, so it encloses no area.
    ring.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_),
              (std::vector<Point>{{-12, 0}, {-8, 0}, {8, 0}, {-8, 0}, {-12, 0}, {12, 0}}));
    // Flattened, the ring encloses the area between its circles.
    out_.ConvertArcs(0.001);
    EXPECT_NEAR(out_.GetArea(), M_PI * (144 - 64), 0.5);
}

TEST_F(OutlineTest, BoundaryWithoutWidthIsItsOutline) {
    Boundary b(Make<G_Polygon>({{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}));
    b.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(b.GetPolygon()->GetCount(), 5u); // the boundary's own outline stays
}

// The band reaches 1 to either side of the square. The outer ring runs clockwise and the inner one
// counter-clockwise, each repeating its first vertex, which makes ten vertices in one outline.
TEST_F(OutlineTest, BoundaryBandOfASquare) {
    Boundary b(Make<G_Polygon>({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    b.SetWidth(2);
    // The box is taken before ToPolygon so that the last check can show the call left it alone:
    // its -1.5 differs from the band's own edge at -1.
    b.CalcBoundingBox();
    b.ToPolygon(out_, GetArcAccuracy());
    ExpectNear(
        VerticesOutlines(out_),
        {{11, -1}, {-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}, {9, 1}},
        1e-12);
    EXPECT_NEAR(b.GetBoundingBox()->GetMin().GetX(), -1.5, 1e-12); // box unchanged
}

// Two vertices enclose nothing, so there is no inner and outer ring to build. The result must
// equal, vertex for vertex, that of an open path whose cap style was left at its default.
TEST_F(OutlineTest, TwoVertexBoundaryIsAFlatPath) {
    Boundary b(Make<G_Polygon>({{0, 0}, {10, 0}}));
    b.SetWidth(2);
    b.ToPolygon(out_, GetArcAccuracy());
    Path p(Make<G_Polyline>({{0, 0}, {10, 0}}));
    p.SetWidth(2);
    G_Polygon path;
    p.ToPolygon(path, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_), VerticesOutlines(path));
}

// The outline starts at the path's end on its right side, runs back to the start and returns on
// the left. A square cap lengthens each end by half the width, here 1. Without corners between the
// ends all points come from the caps, so an unknown style leaves the outline empty.
TEST_F(OutlineTest, PathCaps) {
    struct Case {
        int cap;
        std::vector<Point> want;
    } cases[] = {
        {kFlatCap, {{10, -1}, {0, -1}, {0, 1}, {10, 1}}},
        {kSquareCap, {{11, -1}, {-1, -1}, {-1, 1}, {11, 1}}},
        {7, {}}, // an unknown style adds nothing at either end
    };
    for (const Case& c : cases) {
        Path p(Make<G_Polyline>({{0, 0}, {10, 0}}));
        p.SetWidth(2);
        p.SetCapStyle(c.cap);
        p.ToPolygon(out_, GetArcAccuracy());
        ExpectNear(VerticesOutlines(out_), c.want, 1e-12);
    }
}

TEST_F(OutlineTest, RoundCapsAreFlattenedHalfCircles) {
    Path p(Make<G_Polyline>({{0, 0}, {10, 0}}));
    p.SetWidth(2);
    p.SetCapStyle(kRoundCap);
    p.ToPolygon(out_, 0.01);
    EXPECT_EQ(out_.HasArcs(), 0);
    const auto v = VerticesOutlines(out_);
    ASSERT_GT(v.size(), 10u);
    EXPECT_TRUE(v.front().Equal(Point(10, -1), 1e-12)); // ER first
    double minX = 0, maxX = 0;
    for (const Point& q : v) {
        // Clamping x to the segment gives the nearest point of the centre line. Each vertex must
        // lie exactly half the width from it, so the flattened caps have their vertices on the
        // circle and only the chords deviate by the accuracy.
        const double along = std::clamp(q.GetX(), 0.0, 10.0);
        EXPECT_NEAR(std::hypot(q.GetX() - along, q.GetY()), 1, 1e-9);
        minX = std::min(minX, q.GetX());
        maxX = std::max(maxX, q.GetX());
    }
    EXPECT_NEAR(minX, -1, 1e-9);
    EXPECT_NEAR(maxX, 11, 1e-9);
    EXPECT_LT(SignedArea(v), 0); // clockwise
}

// A vertex on a straight run has parallel neighbours whose offset lines have no single crossing,
// yet it must still give a point on each side, (5, -1) and (5, 1). At the bend the sides meet in a
// mitre: (11, -1) outside and (9, 1) inside.
TEST_F(OutlineTest, PathCornersAndCollinearVertices) {
    Path straight(Make<G_Polyline>({{0, 0}, {5, 0}, {10, 0}}));
    straight.SetWidth(2);
    straight.ToPolygon(out_, GetArcAccuracy());
    ExpectNear(VerticesOutlines(out_), {{10, -1}, {5, -1}, {0, -1}, {0, 1}, {5, 1}, {10, 1}},
               1e-12);

    Path bent(Make<G_Polyline>({{0, 0}, {10, 0}, {10, 10}}));
    bent.SetWidth(2);
    bent.ToPolygon(out_, GetArcAccuracy());
    ExpectNear(VerticesOutlines(out_), {{11, 10}, {11, -1}, {0, -1}, {0, 1}, {9, 1}, {9, 10}},
               1e-12);
}

// A single vertex has no direction to widen across, so with flat caps it stays one point. Round
// caps make it a circle of radius 1 in two arcs, which are not flattened here. Without a width the
// path gives its centre line less the repeated vertex.
TEST_F(OutlineTest, DegeneratePaths) {
    Path dot(Make<G_Polyline>({{3, 4}}));
    dot.SetWidth(2);
    dot.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_), (std::vector<Point>{{3, 4}}));

    dot.SetCapStyle(kRoundCap);
    dot.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_), (std::vector<Point>{{2, 4}, {4, 4}}));
    EXPECT_EQ(out_.HasArcs(), 1);

    Path empty;
    empty.SetWidth(2);
    empty.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(out_.GetCount(), 0u);

    Path thin(Make<G_Polyline>({{0, 0}, {0, 0}, {4, 0}}));
    thin.ToPolygon(out_, GetArcAccuracy());
    EXPECT_EQ(VerticesOutlines(out_), (std::vector<Point>{{0, 0}, {4, 0}}));
}

// The right of a counter-clockwise ring is its outside, so the square grows. The new outline runs
// the other way round and repeats its first vertex, hence five points for four corners.
TEST_F(OutlineTest, OffsetOutlineMovesEveryEdgeToItsRight) {
    Boundary b(Make<G_Polygon>({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    b.OffsetOutline(0.0001);
    const double lo = -0.0001, hi = 10.0001;
    ExpectNear(VerticesOutlines(*b.GetPolygon()),
               {{hi, lo}, {lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}, 1e-12);
    EXPECT_LT(SignedArea(VerticesOutlines(*b.GetPolygon())), 0); // clockwise now

    // A repeated vertex is removed first; a corner that is no corner gives no point.
    Boundary spike(Make<G_Polygon>({{0, 0}, {10, 0}, {10, 0}, {10, 10}}));
    // Three distinct corners remain, and the repeated first vertex makes the count 4.
    spike.OffsetOutline(1);
    EXPECT_EQ(spike.GetPolygon()->GetCount(), 4u);

    // One vertex has no edge to move, so the outline must come back unchanged.
    Boundary single(Make<G_Polygon>({{1, 1}}));
    single.OffsetOutline(1);
    EXPECT_EQ(VerticesOutlines(*single.GetPolygon()), (std::vector<Point>{{1, 1}}));
}
