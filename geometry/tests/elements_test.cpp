// Tests of the elements: flags, copies, boxes, transforms and hit tests.
#include "geometry/geometry.h"
#include "geometry/tests/printers.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Four vertices, counter-clockwise from the origin, without repeating the first; the clone test
// counts exactly these four.
G_Polygon* Square(double size) {
    auto* square = new G_Polygon;
    for (const Point& p : {Point(0, 0), Point(size, 0), Point(size, size), Point(0, size)})
        square->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    return square;
}

G_Polyline* Line(std::initializer_list<Point> points) {
    auto* line = new G_Polyline;
    for (const Point& p : points)
        line->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
    return line;
}

void ExpectBox(const BoundingBox& box, double x1, double y1, double x2, double y2) {
    EXPECT_DOUBLE_EQ(box.GetMin().GetX(), x1);
    EXPECT_DOUBLE_EQ(box.GetMin().GetY(), y1);
    EXPECT_DOUBLE_EQ(box.GetMax().GetX(), x2);
    EXPECT_DOUBLE_EQ(box.GetMax().GetY(), y2);
}

} // namespace

class ElementTest : public testing::Test {
  protected:
    // A new fixture is made for each test, so the scope opens before the test body and closes
    // after the body's own elements are gone.
    GeometryScope scope_;
};

TEST_F(ElementTest, FlagsOfANewElementAndTheirOperations) {
    Circle c;
    // A new element starts with bit 16 set, and the operations below must leave that bit alone.
    EXPECT_EQ(c.GetFlags(), 16);
    c.SetSelect(true);
    c.SetOperandA(true);
    c.SetOperandB(true);
    c.SetLastMark(true);
    EXPECT_EQ(c.GetFlags(), 16 | 1 | 2 | 4 | 128);
    EXPECT_TRUE(c.GetSelect() && c.IsOperandA() && c.IsOperandB() && c.GetLastMark());
    c.SetOperandA(false);
    c.SetSelect(false);
    // Each setter clears only its own bit: 151 loses 1 and 2 and leaves 148.
    EXPECT_EQ(c.GetFlags(), 16 | 4 | 128);
    c.AddFlags(8);
    EXPECT_EQ(c.GetFlags(), 16 | 8 | 4 | 128);
}

TEST_F(ElementTest, CircleHitAndBox) {
    Circle ring;
    ring.SetRadius(10);
    ring.SetWidth(2);
    // With a width the circle is a band of half the width on either side of the radius, here from
    // 9 to 11. Its centre misses, and so do points exactly on either edge.
    EXPECT_FALSE(ring.PointOn(Point(0, 0)));
    EXPECT_TRUE(ring.PointOn(Point(10.5, 0)));
    EXPECT_FALSE(ring.PointOn(Point(11, 0)));
    EXPECT_FALSE(ring.PointOn(Point(9, 0)));
    ExpectBox(*ring.CalcBoundingBox(), -11, -11, 11, 11);
    EXPECT_EQ(ring.GetBoundingBox()->GetValid(), 1);

    Circle disc;
    disc.SetCentre(5, 5);
    disc.SetRadius(10);
    // With width 0 the circle is a filled disc, and this time the edge belongs to it.
    EXPECT_TRUE(disc.PointOn(Point(5, 5)));
    EXPECT_TRUE(disc.PointOn(Point(15, 5)));
    EXPECT_FALSE(disc.PointOn(Point(15.00001, 5)));
    ExpectBox(*disc.CalcBoundingBox(), -5, -5, 15, 15);
    EXPECT_EQ(disc.NearPoint(Point(5, 5), Point(100, 100)), disc.PointOn(Point(5, 5)));
}

TEST_F(ElementTest, BoundaryWithWidthHitsOnlyNearItsOutline) {
    Boundary band(Square(10));
    band.SetWidth(1);
    // The box grows by three quarters of the width, more than the half that counts as a hit. The
    // point (10.6, 5) therefore lies inside the box and still misses, being 0.6 from the outline
    // where 0.5 is the limit.
    ExpectBox(*band.CalcBoundingBox(), -0.75, -0.75, 10.75, 10.75);
    struct Case {
        Point p;
        bool want;
    } cases[] = {{{5, 5}, false},
                 {{0.4, 5}, true},
                 {{10.4, 5}, true},
                 {{10.6, 5}, false},
                 {{5, -0.45}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(band.PointOn(c.p), c.want) << c.p.GetX() << "," << c.p.GetY();

    Boundary plain(Square(10));
    plain.CalcBoundingBox();
    // Without a width the boundary is filled: the interior hits, and so does a point on the edge.
    EXPECT_TRUE(plain.PointOn(Point(5, 5)));
    EXPECT_TRUE(plain.PointOn(Point(10, 5)));
    EXPECT_FALSE(plain.PointOn(Point(10.5, 5)));
    // PointInside widens only the box test; the outline test stays the same.
    EXPECT_FALSE(plain.PointInside(Point(10.5, 5), 1));
    EXPECT_FALSE(band.PointInside(Point(10.6, 5), 0));
    EXPECT_TRUE(plain.PointInside(Point(3, 3), 0));
}

TEST_F(ElementTest, BoundaryWithArcsIsTestedOnItsFlattenedOutline) {
    auto* disc = new G_Polygon;
    disc->AddSegment(new Arc_Seg(-10, 0, 0, 10, 0, 0));
    disc->AddSegment(new Arc_Seg(10, 0, 0, -10, 0, 0));
    Boundary b(disc);
    b.CalcBoundingBox();
    EXPECT_TRUE(b.PointOn(Point(0, 0)));
    EXPECT_TRUE(b.PointOn(Point(0, 9.5)));
    // The point is 10.04 from the centre, outside the circle of radius 10 but inside its bounding
    // box, so only the outline test can reject it.
    EXPECT_FALSE(b.PointOn(Point(7.1, 7.1)));
    EXPECT_EQ(b.GetPolygon()->GetCount(), 2u); // the outline keeps its arcs
}

TEST_F(ElementTest, BoundaryNearPointLooksForTheOutline) {
    Boundary b(Square(10));
    b.CalcBoundingBox();
    // The point is 0.5 from the top edge with a reach of 1. Unlike PointOn, this test does not
    // count the interior.
    EXPECT_TRUE(b.NearPoint(Point(5, 9.5), Point(1, 1)));
    EXPECT_FALSE(b.NearPoint(Point(5, 5), Point(1, 1))); // inside, far from every edge
}

TEST_F(ElementTest, PathHitTests) {
    Path thin(Line({{0, 0}, {10, 0}}));
    EXPECT_TRUE(thin.PointOn(Point(5, 0)));
    // A path of width 0 is hit only exactly on its line.
    EXPECT_FALSE(thin.PointOn(Point(5, 0.001)));

    Path wide(Line({{0, 0}, {10, 0}, {10, 10}}));
    wide.SetWidth(2);
    // Along a segment the reach is half the width, 1 here, so 0.9 hits and 1.1 misses. Around a
    // vertex it is the full width, 2, which is why (-1.5, 0) hits below.
    EXPECT_TRUE(wide.PointOn(Point(5, 0.9)));
    EXPECT_FALSE(wide.PointOn(Point(5, 1.1)));
    EXPECT_TRUE(wide.PointOn(Point(-1.5, 0))); // the full width around a vertex
    ExpectBox(*wide.CalcBoundingBox(), -1.5, -1.5, 11.5, 11.5);

    auto* arc = new G_Polyline;
    arc->AddSegment(new Arc_Seg(-10, 0, 0, 10, 0, 0));
    arc->AddSegment(new Line_Seg(10, 0));
    Path curved(arc);
    curved.SetWidth(0.5);
    EXPECT_TRUE(curved.PointOn(Point(0, 10)));
    // The origin lies on the straight line between the arc's ends, so a hit here would mean that
    // the arc had been replaced by its chord.
    EXPECT_FALSE(curved.PointOn(Point(0, 0)));
}

TEST_F(ElementTest, SmoothedPathHitTestEnds) {
    Path smooth(Line({{0, 0}, {10, 0}, {10, 10}}));
    smooth.SetSmooth(1);
    EXPECT_TRUE(smooth.PointOn(Point(2.5, 0)));
    EXPECT_FALSE(smooth.PointOn(Point(10, 0))); // the corner is cut
    // Smoothing shapes only what is tested; the stored polyline keeps its three points.
    EXPECT_EQ(smooth.GetPolyline()->GetCount(), 3u);
}

TEST_F(ElementTest, TransformScalesRadiusAndWidthButLeavesTheStoredBox) {
    Circle c;
    c.SetCentre(1, 1);
    c.SetRadius(10);
    c.SetWidth(2);
    c.CalcBoundingBox();
    Matrix m;
    m.Scale(2, 2, 0, 0);
    c.Transform(m);
    EXPECT_EQ(c.GetRadius(), 20);
    EXPECT_EQ(c.GetWidth(), 4);
    EXPECT_EQ(*c.GetCentre(), Point(2, 2));
    // Still the box from before the transform: centre 1, radius 10 and half of width 2 give -10 to
    // 12. Callers must recompute it; then centre 2, radius 20 and half of width 4 give -20 to 24.
    ExpectBox(*c.GetBoundingBox(), -10, -10, 12, 12);
    ExpectBox(*c.CalcBoundingBox(), -20, -20, 24, 24);

    Path p(Line({{0, 0}, {1, 0}}));
    p.SetWidth(1);
    p.Transform(m);
    EXPECT_EQ(p.GetWidth(), 2);
    EXPECT_EQ(p.GetPolyline()->GetSegment(1)->GetVertex(), Point(2, 0));
}

TEST_F(ElementTest, WidthIsSinglePrecision) {
    Boundary b;
    b.SetWidth(0.1);
    // The width is held as a float, so 0.1 comes back as the nearest float widened to double,
    // which differs from the double 0.1. Compare widths with this in mind.
    EXPECT_EQ(b.GetWidth(), static_cast<double>(0.1f));
    EXPECT_NE(b.GetWidth(), 0.1);
}

TEST_F(ElementTest, InBoxOfAnElementExactlyFillingTheWindow) {
    Boundary b(Square(10));
    b.CalcBoundingBox();
    const Matrix identity;
    // Touching edges count as inside, so an element that fills the window exactly is in it, while
    // a window 0.001 narrower rejects it.
    EXPECT_TRUE(b.InBox(BoundingBox(0, 0, 10, 10), identity));
    EXPECT_FALSE(b.InBox(BoundingBox(0, 0, 9.999, 10), identity));
    Matrix shift;
    shift.Translate(5, 0);
    // The matrix is applied to the element before the comparison: the shift of 5 moves its box to
    // 5..15 in x.
    EXPECT_TRUE(b.InBox(BoundingBox(5, 0, 15, 10), shift));

    Circle c;
    c.SetRadius(1);
    EXPECT_TRUE(c.InBox(BoundingBox(-1, -1, 1, 1), identity)); // recomputes its box
}

TEST_F(ElementTest, AssignmentAndClone) {
    Circle a, b;
    a.SetTag(7);
    a.SetSelect(true);
    a.SetRadius(3);
    a.SetWidth(0.5);
    a.SetLayer(2);
    a.CalcBoundingBox();
    b.SetRadius(1);
    b.CalcBoundingBox();
    // The cast selects the assignment of the base class; a plain b = a would use the one of
    // Circle.
    static_cast<Element&>(b) = a; // tag and flags only
    EXPECT_EQ(b.GetTag(), 7);
    EXPECT_TRUE(b.GetSelect());
    EXPECT_EQ(b.GetRadius(), 1);
    ExpectBox(*b.GetBoundingBox(), -1, -1, 1, 1);

    // The clone belongs to the caller, so it goes straight into a unique_ptr.
    std::unique_ptr<Element> clone(a.Clone());
    auto* c = dynamic_cast<Circle*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRadius(), 3);
    EXPECT_EQ(c->GetLayer(), 2);
    EXPECT_EQ(c->GetTag(), 7);
    EXPECT_EQ(c->GetWidth(), 0.5);
    // Radius 3 plus half of width 0.5 gives 3.25. Nothing recomputes the box after cloning, so it
    // was copied along with the element.
    ExpectBox(*c->GetBoundingBox(), -3.25, -3.25, 3.25, 3.25);

    Boundary band(Square(4), 1);
    band.SetSmooth(1);
    band.SetValue(9);
    std::unique_ptr<Element> bandClone(band.Clone());
    auto* bc = static_cast<Boundary*>(bandClone.get());
    EXPECT_EQ(bc->GetType(), kBoundaryType);
    EXPECT_EQ(bc->GetPolygon()->GetCount(), 4u);
    // The clone has an outline of its own, so changing or deleting one element does not touch the
    // other.
    EXPECT_NE(bc->GetPolygon(), band.GetPolygon());
    EXPECT_EQ(bc->GetSmooth(), 1);
    EXPECT_EQ(bc->GetValue(), 9);
    EXPECT_EQ(bc->GetLayer(), 1);

    Path path(Line({{0, 0}, {3, 0}}));
    path.SetCapStyle(kSquareCap);
    std::unique_ptr<Element> pathClone(path.Clone());
    auto* pc = static_cast<Path*>(pathClone.get());
    EXPECT_EQ(pc->GetCapStyle(), kSquareCap);
    EXPECT_EQ(pc->GetPolyline()->GetCount(), 2u);
}

TEST_F(ElementTest, CreationFailuresThrowTheirTexts) {
    try {
        Path p(nullptr);
        FAIL() << "no exception";
    } catch (const BoolAlgebraException& e) {
        EXPECT_EQ(e.GetText(), "Out of Memory.\n\nCould not create Polyline in object Path.");
        EXPECT_EQ(e.GetCaption(), "Fatal Creation Error");
        EXPECT_EQ(e.GetFatal(), 1);
    }
    // The cast gives the null pointer its type, so that the constructor taking an outline is the
    // one called.
    EXPECT_THROW(Boundary(static_cast<G_Polygon*>(nullptr)), BoolAlgebraException);
}

TEST_F(ElementTest, StructureReferencePlacementAndCopies) {
    StructureReference ref;
    EXPECT_EQ(ref.GetFlags(), 16);
    EXPECT_EQ(ref.GetStructure(), nullptr);
    EXPECT_TRUE(ref.GetMatrix()->IsIdentity());
    ref.SetName("PART1");
    Matrix move;
    move.Translate(3, 0);
    ref.SetMatrix(move);
    Matrix scale;
    scale.Scale(2, 2, 0, 0);
    ref.Transform(scale); // the placement first, then the scale
    double x, y;
    ref.GetMatrix()->TransformPoint(1, 1, x, y);
    // (1, 1) moves to (4, 1) and is then doubled to (8, 2). In the opposite order x would be 1 * 2
    // + 3 = 5.
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 2);

    std::unique_ptr<Element> clone(ref.Clone());
    auto* copy = static_cast<StructureReference*>(clone.get());
    EXPECT_EQ(copy->GetName(), "PART1");
    EXPECT_NE(copy->GetMatrix(), ref.GetMatrix());
    copy->GetMatrix()->TransformPoint(1, 1, x, y);
    EXPECT_EQ(x, 8);

    // Without a structure nothing is hit.
    ref.CalcBoundingBox();
    // (6, 0) is where the placement puts the structure's origin, (0 + 3) * 2 = 6, and even there a
    // reference without a structure is not hit.
    EXPECT_FALSE(ref.PointOn(Point(6, 0)));
}
