// Tests of the polygon Boolean operations of the element lists: operand selection, results with
// link edges, the correction, the crossing test and the kit's settings and failures. Results are
// checked by areas, counts and containment, never by the vertex order of the clipping library.
#include "geometry/boolengine.h"
#include "geometry/geometry.h"
#include "geometry/regiontiles.h"
#include "geometry/tests/printers.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using testsupport::RecordingSink;

namespace {

G_Polygon* RectBoolean(double x, double y, double w, double h, bool clockwise = false) {
    auto* p = new G_Polygon;
    std::vector<Point> v{Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)};
    if (clockwise)
        std::swap(v[1], v[3]);
    for (const Point& q : v)
        p->AddSegment(new Line_Seg(q.GetX(), q.GetY()));
    return p;
}

Boundary* Box(double x, double y, double w, double h, std::uint16_t flags, int layer = 0) {
    auto* b = new Boundary(RectBoolean(x, y, w, h), layer);
    b->AddFlags(flags);
    b->CalcBoundingBox();
    return b;
}

Boundary* Head(const ElementList& list) {
    return dynamic_cast<Boundary*>(list.GetFirst());
}

int CountOnLayer(const ElementList& list, int layer) {
    int n = 0;
    for (const auto& e : list.GetElements()) {
        const auto* s = dynamic_cast<const Shape*>(e.get());
        n += s && s->GetLayer() == layer;
    }
    return n;
}

int LinkEdges(const G_Polygon& p) {
    int n = 0;
    for (const auto& s : p.GetSegments())
        n += s->GetLinkKind() == 1;
    return n;
}

// A thin circle cut (a kerf of 0.01) of operand A: its ring's inside is a slug.
void CircleCut(ElementList& list, double x, double y, double r) {
    auto* c = new Circle;
    c->SetCentre(x, y);
    c->SetRadius(r);
    c->SetWidth(0.01);
    c->SetOperandA(true);
    list.AddTail(c);
}

// A frame of 10 x 10 squares, overlapping by half, around the window (0, 0)-(w, h); squares whose
// lower left corner satisfies skip are left out.
template <class Skip> void Frame(ElementList& list, double w, double h, Skip skip) {
    for (double x = -10; x <= w; x += 5) {
        for (double y : {-10.0, h}) {
            if (!skip(x, y))
                list.AddTail(Box(x, y, 10, 10, kOperandAFlag));
        }
    }
    for (double y = -5; y < h; y += 5) {
        for (double x : {-10.0, w}) {
            if (!skip(x, y))
                list.AddTail(Box(x, y, 10, 10, kOperandAFlag));
        }
    }
}

// The walk of the layout editor's piece check: outer edges and the first link go, the hole
// contour and the link back stay.
std::vector<Point> PieceWalk(const G_Polygon& p, int& count) {
    std::vector<Point> kept;
    count = 0;
    int previous = -1;
    bool first = true;
    for (const auto& s : p.GetSegments()) {
        const int kind = s->GetLinkKind();
        if (kind == 1) {
            ++count;
            if (!(first || previous == 0))
                kept.push_back(s->GetVertex());
        } else if (kind == 2) {
            kept.push_back(s->GetVertex());
        }
        previous = kind;
        first = false;
    }
    return kept;
}

double Area(const std::vector<Point>& v) {
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Point& a = v[i];
        const Point& b = v[(i + 1) % v.size()];
        sum += a.GetX() * b.GetY() - b.GetX() * a.GetY();
    }
    return std::fabs(sum / 2);
}

} // namespace

class BooleanTest : public testing::Test {
  protected:
    GeometryScope scope_;
};

TEST_F(BooleanTest, UnionKeepsOrReplacesTheOperands) {
    ElementList list;
    list.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    list.AddTail(Box(5, 5, 10, 10, kOperandBFlag));
    list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    ASSERT_EQ(list.GetCount(), 3u);
    Boundary* head = Head(list);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetLayer(), 1);
    EXPECT_EQ(head->GetFlags(), 16);
    EXPECT_NEAR(head->GetPolygon()->GetArea(), 175, 1e-9);
    EXPECT_EQ(head->GetPolygon()->GetState(), 0);
    EXPECT_DOUBLE_EQ(list.GetBoundingBox()->GetMax().GetX(), 15);
    EXPECT_DOUBLE_EQ(list.GetBoundingBox()->GetMin().GetY(), 0);
    EXPECT_EQ(BoolEngine::LiveCount(), 0);

    ElementList replace;
    replace.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    replace.AddTail(Box(5, 5, 10, 10, kOperandBFlag));
    replace.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(replace.GetCount(), 1u);
    EXPECT_NEAR(Head(replace)->GetPolygon()->GetArea(), 175, 1e-9);
}

TEST_F(BooleanTest, TwoSquaresByEveryOperation) {
    struct Case {
        unsigned code;
        double area;
    } cases[] = {{kIntersectionOperation, 25},
                 {kUnionOperation, 175},
                 {kExclusiveOrOperation, 150},
                 {kAMinusBOperation, 75},
                 {kBMinusAOperation, 75}};
    for (const Case& c : cases) {
        ElementList list;
        list.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
        list.AddTail(Box(5, 5, 10, 10, kOperandBFlag));
        list.Operation(c.code, kOperandAFlag, kOperandBFlag, 1, true, 1);
        double area = 0;
        for (const auto& e : list.GetElements()) {
            if (static_cast<Shape&>(*e).GetLayer() == 1)
                area += static_cast<Boundary&>(*e).GetPolygon()->GetArea();
        }
        EXPECT_NEAR(area, c.area, 1e-9) << "operation " << c.code;
    }
    // A minus B keeps the part of A only: the point (2, 2) is in it, (12, 12) is not.
    ElementList list;
    list.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    list.AddTail(Box(5, 5, 10, 10, kOperandBFlag));
    list.Operation(kAMinusBOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    EXPECT_TRUE(Head(list)->PointOn(Point(2, 2)));
    EXPECT_FALSE(Head(list)->PointOn(Point(12, 12)));
    list.Operation(kBMinusAOperation, kOperandAFlag, kOperandBFlag, 2, false, 0);
    EXPECT_TRUE(Head(list)->PointOn(Point(12, 12)));
}

TEST_F(BooleanTest, OperandSelection) {
    // Both bits: A minus B leaves nothing of it.
    ElementList both;
    both.AddTail(Box(0, 0, 10, 10, kOperandAFlag | kOperandBFlag));
    both.Operation(kAMinusBOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    EXPECT_EQ(CountOnLayer(both, 1), 0);
    EXPECT_EQ(both.GetCount(), 1u);

    // A path without width is never an operand; one with a width is.
    ElementList paths;
    auto* line = new G_Polyline;
    line->AddSegment(new Line_Seg(0, 0));
    line->AddSegment(new Line_Seg(10, 0));
    auto* bare = new Path(line);
    bare->SetOperandA(true);
    paths.AddTail(bare);
    paths.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    EXPECT_EQ(CountOnLayer(paths, 1), 0);
    bare->SetWidth(2);
    paths.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    ASSERT_EQ(CountOnLayer(paths, 1), 1);
    EXPECT_NEAR(Head(paths)->GetPolygon()->GetArea(), 20, 1e-6);

    // A circle goes in flattened at 0.0004; references are skipped.
    ElementList circles;
    auto* disc = new Circle;
    disc->SetRadius(5);
    disc->SetOperandA(true);
    circles.AddTail(disc);
    circles.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    const double area = Head(circles)->GetPolygon()->GetArea();
    EXPECT_LT(area, 25 * std::numbers::pi);
    EXPECT_GT(area, 25 * std::numbers::pi - 0.0004 * 10 * std::numbers::pi);
}

TEST_F(BooleanTest, WrongOperationThrowsBeforeTheKitAndLeavesNoEngine) {
    ElementList list;
    list.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    for (unsigned code : {8u, 100u}) {
        try {
            list.Operation(code, kOperandAFlag, kOperandBFlag, 0, false, 1);
            FAIL() << "no exception for " << code;
        } catch (const BoolAlgebraException& e) {
            EXPECT_EQ(e.GetText(), "Wrong operation");
            EXPECT_EQ(e.GetCaption(), "Command Error");
            EXPECT_EQ(e.GetCode(), 9);
            EXPECT_EQ(e.GetFatal(), 0);
        }
        EXPECT_EQ(BoolEngine::LiveCount(), 0);
        EXPECT_EQ(list.GetCount(), 1u);
    }
}

TEST_F(BooleanTest, KitSettingsFromTheGrid) {
    const KitSettings k = MakeKitSettings(scope_.Settings());
    EXPECT_DOUBLE_EQ(k.marge, 1000);
    EXPECT_EQ(k.grid, 100);
    EXPECT_DOUBLE_EQ(k.scale, 1e6);
    EXPECT_DOUBLE_EQ(k.ringWidth, 0.002 * 1e8);
    EXPECT_DOUBLE_EQ(k.length5, 0.0001 * 1e8);
    EXPECT_DOUBLE_EQ(k.correction, 100000);
    EXPECT_DOUBLE_EQ(k.length7, 100.0 * 1e8);
    EXPECT_DOUBLE_EQ(k.value8, 0.003);
}

TEST_F(BooleanTest, FrameAroundAWindowGivesOnePolygonWithLinkEdges) {
    ElementList frame;
    Frame(frame, 40, 30, [](double, double) { return false; });
    frame.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    ASSERT_EQ(CountOnLayer(frame, 1), 1);
    const G_Polygon& p = *Head(frame)->GetPolygon();
    EXPECT_EQ(p.GetState(), 1);
    EXPECT_NEAR(p.GetArea(), 60 * 50 - 40 * 30, 1e-6);
    EXPECT_EQ(LinkEdges(p), 2);
    EXPECT_FALSE(Head(frame)->PointOn(Point(20, 15))) << "the window is a hole";
    EXPECT_TRUE(Head(frame)->PointOn(Point(-5, 15)));

    int count = 0;
    const std::vector<Point> window = PieceWalk(p, count);
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(Area(window), 1200, 1e-6);
    for (const Point& v : window) {
        const bool onX = std::fabs(v.GetX()) < 1e-7 || std::fabs(v.GetX() - 40) < 1e-7;
        const bool onY = std::fabs(v.GetY()) < 1e-7 || std::fabs(v.GetY() - 30) < 1e-7;
        EXPECT_TRUE((onX && v.GetY() > -1e-7 && v.GetY() < 30 + 1e-7) ||
                    (onY && v.GetX() > -1e-7 && v.GetX() < 40 + 1e-7))
            << testing::PrintToString(v);
    }

    // A gap in the right-hand column: the punching does not cut the window free.
    ElementList open;
    Frame(open, 40, 30, [](double x, double y) { return x == 40 && y >= 5 && y <= 15; });
    open.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    ASSERT_GE(CountOnLayer(open, 1), 1);
    EXPECT_EQ(Head(open)->GetPolygon()->GetState(), 0);

    // A bar across the middle makes two windows: more than two link edges.
    ElementList two;
    Frame(two, 40, 30, [](double, double) { return false; });
    for (double y = -5; y < 30; y += 5)
        two.AddTail(Box(15, y, 10, 10, kOperandAFlag));
    two.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    EXPECT_GT(LinkEdges(*Head(two)->GetPolygon()), 2);
    PieceWalk(*Head(two)->GetPolygon(), count);
    EXPECT_GT(count, 2);
}

// A result with many holes (its links all leave one outer vertex and cross the holes between)
// taken again as an operand stands for its rings: united with a bar, and grown on its own.
TEST_F(BooleanTest, AResultWithLinkedHolesIsTakenAgainAsItsRings) {
    ElementList plate;
    plate.AddTail(Box(0, 0, 100, 100, kOperandAFlag));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            plate.AddTail(Box(5 + 15 * i, 5 + 15 * j, 5, 5, kOperandBFlag));
    plate.Operation(kAMinusBOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    ASSERT_EQ(CountOnLayer(plate, 1), 1);
    const G_Polygon& holed = *Head(plate)->GetPolygon();
    ASSERT_EQ(LinkEdges(holed), 72);
    ASSERT_NEAR(holed.GetArea(), 10000 - 36 * 25, 1e-6);

    // The bar y 40-60 from x 50 fills the three holes at y 50 it covers.
    ElementList joined;
    auto* copy = static_cast<Boundary*>(Head(plate)->Clone());
    copy->SetLayer(0);
    copy->AddFlags(kOperandAFlag);
    joined.AddTail(copy);
    joined.AddTail(Box(50, 40, 100, 20, kOperandAFlag));
    joined.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    ASSERT_EQ(CountOnLayer(joined, 1), 1);
    EXPECT_NEAR(Head(joined)->GetPolygon()->GetArea(), 9100 + 2000 - (1000 - 75), 1e-6);
    EXPECT_EQ(LinkEdges(*Head(joined)->GetPolygon()), 66);

    // Grown by 0.5: the outer ring out, every hole in, none lost.
    ElementList grown;
    auto* again = static_cast<Boundary*>(Head(plate)->Clone());
    again->SetLayer(0);
    again->AddFlags(kOperandAFlag);
    grown.AddTail(again);
    const double previous = scope_.Settings().GetCorrection();
    scope_.Settings().SetCorrection(0.5);
    grown.Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    scope_.Settings().SetCorrection(previous);
    ASSERT_EQ(CountOnLayer(grown, 1), 1);
    EXPECT_EQ(LinkEdges(*Head(grown)->GetPolygon()), 72);
    EXPECT_NEAR(Head(grown)->GetPolygon()->GetArea(), 101 * 101 - 36 * 16, 1e-6);
}

TEST_F(BooleanTest, IslandInAHoleIsAPolygonOfItsOwnAndResultsComeLargestFirst) {
    ElementList list;
    Frame(list, 40, 30, [](double, double) { return false; });
    list.AddTail(Box(15, 10, 10, 10, kOperandAFlag));
    list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(Head(list)->GetPolygon()->GetState(), 1);
    const auto& island = static_cast<Boundary&>(**std::next(list.GetElements().begin()));
    EXPECT_EQ(island.GetPolygon()->GetState(), 0);
    EXPECT_NEAR(island.GetPolygon()->GetArea(), 100, 1e-9);
}

// The area of a result's outer ring: its edges that are no link and lead round no hole.
double OuterRingArea(const G_Polygon& p) {
    std::vector<Point> outer;
    for (const auto& s : p.GetSegments())
        if (s->GetLinkKind() == 0)
            outer.push_back(s->GetVertex());
    return Area(outer);
}

// The union for a reader of the largest result's holes only (a part's piece): the largest result
// as the whole union gives it, every other result its outer ring. In the frame's window: a ring of
// sixty thin circle cuts, each over its neighbours, whose slugs the whole union makes and this one
// does not; a square in the ring's middle, in no cut's circle; a square in the hole of a circle cut
// of its own (a hole cut in a slug), which stays a result of its own.
TEST_F(BooleanTest, TheUnionCanGiveOnlyItsLargestResultWhole) {
    auto build = [](ElementList& list) {
        Frame(list, 40, 30, [](double, double) { return false; });
        for (int i = 0; i < 60; ++i)
            CircleCut(list, 20 + 6 * std::cos(i * std::numbers::pi / 30),
                      15 + 6 * std::sin(i * std::numbers::pi / 30), 3);
        list.AddTail(Box(19.5, 14.5, 1, 1, kOperandAFlag));
        CircleCut(list, 4, 4, 2);
        list.AddTail(Box(3.75, 3.75, 0.5, 0.5, kOperandAFlag));
    };
    ElementList whole, outer;
    build(whole);
    build(outer);
    whole.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    scope_.Settings().SetOuterRingsBeyondLargest(true);
    outer.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    scope_.Settings().SetOuterRingsBeyondLargest(false);

    auto results = [](const ElementList& list) {
        std::vector<const G_Polygon*> out;
        for (const auto& e : list.GetElements())
            if (const auto* b = dynamic_cast<const Boundary*>(e.get()); b && b->GetLayer() == 1)
                out.push_back(b->GetPolygon());
        return out;
    };
    const std::vector<const G_Polygon*> w = results(whole), o = results(outer);
    ASSERT_EQ(w.size(), 5u);
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(LinkEdges(*o[0]), LinkEdges(*w[0]));
    EXPECT_NEAR(o[0]->GetArea(), w[0]->GetArea(), 1e-9);
    int slugs = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
        SCOPED_TRACE(i);
        slugs += LinkEdges(*w[i]) / 2;
        EXPECT_EQ(o[i]->GetState(), 0);
        EXPECT_EQ(LinkEdges(*o[i]), 0);
        EXPECT_NEAR(o[i]->GetArea(), OuterRingArea(*w[i]), 1e-9);
    }
    // The whole union's ring holds the slugs its cuts leave.
    EXPECT_GT(slugs, 1000);
}

// A union or a correction too large for one sweep goes tile by tile and gives what one sweep
// gives: the same results, each with as many holes, their areas to the tiles' rounding. A field
// of thin circle cuts, each over its neighbours (the slugs between them are the holes), united as
// the largest result and, inside a frame, as an outer ring of its own; a lone circle cut apart;
// the field's whole result corrected. The limit is lowered so that the field takes some hundred
// tiles.
TEST_F(BooleanTest, AFieldTooLargeForOneSweepGoesTileByTile) {
    auto field = [](ElementList& list, bool framed) {
        if (framed)
            Frame(list, 40, 30, [](double, double) { return false; });
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 8; ++j)
                CircleCut(list, 4 + 3.1 * i + 1.5 * (j % 2), 4 + 3.1 * j, 2.2);
        CircleCut(list, framed ? 50 : 60, 5, 1);
    };
    struct Result {
        double area;
        int links;
    };
    auto run = [&](std::size_t tiledFrom, bool framed, int operation) {
        const std::size_t previous = TiledVerticesFrom();
        SetTiledVerticesFrom(tiledFrom);
        TakeLargestSweep();
        ElementList list;
        field(list, framed);
        scope_.Settings().SetOuterRingsBeyondLargest(true);
        list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
        scope_.Settings().SetOuterRingsBeyondLargest(false);
        if (operation == kCorrectionOperation) {
            // The largest result alone, with its holes.
            while (list.GetCount() > 1)
                list.Delete(list.GetElements().back().get());
            Head(list)->SetOperandA(true);
            TakeLargestSweep();
            list.Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
        }
        SetTiledVerticesFrom(previous);
        std::vector<Result> results;
        for (const auto& e : list.GetElements())
            if (const auto* b = dynamic_cast<const Boundary*>(e.get()))
                results.push_back({b->GetPolygon()->GetArea(), LinkEdges(*b->GetPolygon())});
        return std::pair{results, TakeLargestSweep()};
    };
    for (const bool framed : {false, true}) {
        for (const int operation : {kUnionOperation, kCorrectionOperation}) {
            if (framed && operation == kCorrectionOperation)
                continue;
            SCOPED_TRACE(std::string(framed ? "framed " : "") +
                         (operation == kUnionOperation ? "union" : "correction"));
            const auto [swept, whole] = run(std::size_t{1} << 40, framed, operation);
            const auto [tiled, largest] = run(2048, framed, operation);
            ASSERT_EQ(tiled.size(), swept.size());
            for (std::size_t i = 0; i < swept.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(tiled[i].links, swept[i].links);
                EXPECT_NEAR(tiled[i].area, swept[i].area, 1e-3);
            }
            // The slugs the field's result holds (framed, the field gives its outer ring only),
            // and no sweep of the operation as large as the one the tiles spare.
            if (!framed) {
                EXPECT_GT(swept[0].links, 100);
            }
            EXPECT_LT(largest, whole / 4);
        }
    }
}

TEST_F(BooleanTest, DirectionOfTheOperandsDoesNotMatter) {
    // A clockwise circle and a counter-clockwise square in the same group unite.
    ElementList mixed;
    auto* disc = new Circle;
    disc->SetCentre(10, 5);
    disc->SetRadius(5);
    disc->SetOperandA(true);
    mixed.AddTail(disc);
    mixed.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    mixed.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(mixed.GetCount(), 1u);
    EXPECT_NEAR(Head(mixed)->GetPolygon()->GetArea(), 100 + 12.5 * std::numbers::pi, 0.01);

    // A clockwise square overlapping a counter-clockwise one.
    ElementList turned;
    auto* cw = new Boundary(RectBoolean(5, 5, 10, 10, true));
    cw->SetOperandA(true);
    turned.AddTail(cw);
    turned.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    turned.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    EXPECT_NEAR(Head(turned)->GetPolygon()->GetArea(), 175, 1e-9);

    // A hole joined to its outline by a slit stays a hole, whichever way it runs.
    for (bool holeClockwise : {false, true}) {
        auto* slit = new G_Polygon;
        std::vector<Point> hole{Point(5, 5), Point(15, 5), Point(15, 15), Point(5, 15)};
        if (holeClockwise)
            std::swap(hole[1], hole[3]);
        for (const Point& v : {Point(0, 0), Point(20, 0), Point(20, 20), Point(0, 20), Point(0, 0)})
            slit->AddSegment(new Line_Seg(v.GetX(), v.GetY()));
        for (const Point& v : hole)
            slit->AddSegment(new Line_Seg(v.GetX(), v.GetY()));
        slit->AddSegment(new Line_Seg(5, 5));
        ElementList list;
        auto* b = new Boundary(slit);
        b->SetOperandA(true);
        list.AddTail(b);
        list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_NEAR(Head(list)->GetPolygon()->GetArea(), 300, 1e-9) << holeClockwise;
        EXPECT_EQ(Head(list)->GetPolygon()->GetState(), 1);
    }
}

TEST_F(BooleanTest, CorrectionGrowsEachOperandOnItsOwn) {
    const double previous = scope_.Settings().GetCorrection();
    scope_.Settings().SetCorrection(1e-5);
    ElementList square;
    square.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    square.Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 1, false, 1);
    ASSERT_EQ(square.GetCount(), 2u);
    EXPECT_NEAR(Head(square)->GetPolygon()->GetArea(), 10.00002 * 10.00002, 1e-9);
    EXPECT_NEAR(Head(square)->GetBoundingBox()->GetMin().GetX(), -0.00001, 1e-12);

    ElementList part;
    part.AddTail(Box(0, 0, 40, 30, kOperandAFlag));
    part.AddTail(Box(10, 10, 10, 10, kOperandAFlag));
    part.Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(part.GetCount(), 2u);
    EXPECT_NEAR(Head(part)->GetPolygon()->GetArea(), 40.00002 * 30.00002, 1e-9);
    EXPECT_NEAR(static_cast<Boundary&>(*part.GetElements().back()).GetPolygon()->GetArea(),
                10.00002 * 10.00002, 1e-9);
    scope_.Settings().SetCorrection(previous);
}

TEST_F(BooleanTest, RingAndSmoothingOfEachOperand) {
    ElementList ring;
    ring.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    ring.Operation(kRingOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(ring.GetCount(), 1u);
    EXPECT_NEAR(Head(ring)->GetPolygon()->GetArea(), 10.002 * 10.002 - 9.998 * 9.998, 1e-9);
    EXPECT_EQ(Head(ring)->GetPolygon()->GetState(), 1);

    // A step of 0.0005 on the top edge is smoothed away.
    auto* bumpy = new G_Polygon;
    for (const Point& v :
         {Point(0, 0), Point(10, 0), Point(10, 10), Point(5, 10.0005), Point(0, 10)})
        bumpy->AddSegment(new Line_Seg(v.GetX(), v.GetY()));
    ElementList smooth;
    auto* b = new Boundary(bumpy);
    b->SetOperandA(true);
    smooth.AddTail(b);
    smooth.Operation(kSmoothOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    ASSERT_EQ(smooth.GetCount(), 1u);
    EXPECT_EQ(Head(smooth)->GetPolygon()->GetCount(), 4u);
}

TEST_F(BooleanTest, ReferencedStructuresAreCombinedOnce) {
    Structure shared("S");
    shared.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    shared.AddTail(Box(5, 0, 10, 10, kOperandAFlag));
    ElementList list;
    for (int i = 0; i < 2; ++i) {
        auto* ref = new StructureReference;
        ref->SetStructure(&shared);
        list.AddTail(ref);
    }
    list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    EXPECT_TRUE(shared.GetProcessed());
    EXPECT_EQ(shared.GetCount(), 3u);
    EXPECT_NEAR(Head(shared)->GetPolygon()->GetArea(), 150, 1e-9);
    EXPECT_EQ(list.GetCount(), 2u) << "references are no operands";
}

TEST_F(BooleanTest, HasOverlapOnlyForOutlinesThatMeet) {
    struct Case {
        const char* name;
        double x, y, size;
        bool overlap;
    } cases[] = {
        {"crossing", 5, 5, 10, true},
        {"apart", 20, 0, 10, false},
        {"inside", 2, 2, 5, false},
        {"touching edge to edge", 10, 0, 10, true},
        {"touching at a corner", 10, 10, 5, true},
    };
    for (const Case& c : cases) {
        ElementList list;
        list.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
        list.AddTail(Box(c.x, c.y, c.size, c.size, kOperandBFlag));
        EXPECT_EQ(list.HasOverlap(kOperandAFlag, kOperandBFlag), c.overlap) << c.name;
        EXPECT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(BoolEngine::LiveCount(), 0);
    }
    // A vertex of one outline passing exactly through an edge of the other.
    ElementList diamond;
    diamond.AddTail(Box(0, 0, 10, 10, kOperandAFlag));
    auto* d = new G_Polygon;
    for (const Point& v : {Point(10, 5), Point(15, 0), Point(20, 5), Point(15, 10)})
        d->AddSegment(new Line_Seg(v.GetX() - 5, v.GetY()));
    auto* b = new Boundary(d);
    b->SetOperandB(true);
    diamond.AddTail(b);
    EXPECT_TRUE(diamond.HasOverlap(kOperandAFlag, kOperandBFlag));
}

TEST_F(BooleanTest, AFailureOfTheKitIsWarnedAndThrown) {
    RecordingSink sink;
    ElementList list;
    list.AddTail(Box(1e12, 0, 10, 10, kOperandAFlag));
    try {
        list.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
        FAIL() << "no exception";
    } catch (const BoolAlgebraException& e) {
        EXPECT_EQ(e.GetCode(), 9);
        EXPECT_EQ(e.GetText(), "Coordinate outside allowed range");
    }
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Coordinate outside allowed range"});
    EXPECT_EQ(BoolEngine::LiveCount(), 0);
    EXPECT_EQ(list.GetCount(), 1u);
}
