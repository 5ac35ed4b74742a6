// Tests of the element lists, structures, the structure library and what a structure reference
// asks of them.
#include "geometry/cutoutlines.h"
#include "geometry/geometry.h"
#include "geometry/tests/printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Each segment carries one vertex, and the first is not repeated at the end. The caller takes the
// polygon over; SquareLists hands it to a Boundary.
G_Polygon* RectLists(double x, double y, double w, double h) {
    auto* p = new G_Polygon;
    for (const Point& v : {Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)})
        p->AddSegment(new Line_Seg(v.GetX(), v.GetY()));
    return p;
}

G_Polyline* LineLists(const Point& a, const Point& b) {
    auto* line = new G_Polyline;
    line->AddSegment(new Line_Seg(a.GetX(), a.GetY()));
    line->AddSegment(new Line_Seg(b.GetX(), b.GetY()));
    return line;
}

// The box is calculated here so that a test can read GetBoundingBox without calculating it first.
Boundary* SquareLists(double x, double y, double size, int layer = 0) {
    auto* b = new Boundary(RectLists(x, y, size, size), layer);
    b->CalcBoundingBox();
    return b;
}

// The reference only points at the structure, so the structure must live as long as the reference
// is used. The usage count is not raised here; the flatten tests do that themselves.
StructureReference* RefTo(Structure& s, double dx, double dy) {
    auto* r = new StructureReference;
    r->SetStructure(&s);
    r->SetName(s.GetName());
    Matrix m;
    m.Translate(dx, dy);
    r->SetMatrix(m);
    return r;
}

void ExpectBoxLists(const BoundingBox& box, double x1, double y1, double x2, double y2) {
    EXPECT_DOUBLE_EQ(box.GetMin().GetX(), x1);
    EXPECT_DOUBLE_EQ(box.GetMin().GetY(), y1);
    EXPECT_DOUBLE_EQ(box.GetMax().GetX(), x2);
    EXPECT_DOUBLE_EQ(box.GetMax().GetY(), y2);
}

// Raw pointers, so that tests compare which objects are in the list and not just equal shapes.
// They are valid only while the list keeps the elements.
std::vector<Element*> Order(const ElementList& list) {
    std::vector<Element*> out;
    for (const auto& e : list.GetElements())
        out.push_back(e.get());
    return out;
}

// An element of a type the library does not know.
class StrangeElement : public Element {
  public:
    Element* Clone() const override { return new StrangeElement; }
    BoundingBox* CalcBoundingBox() override { return &box_; }
    void Transform(const Matrix&) override {}
    // CalcArea reports this number as the code of its exception.
    int GetType() const override { return 9; }
    bool InBox(const BoundingBox&, const Matrix&) override { return false; }
    bool PointOn(const Point&) override { return false; }
};

// Counts how many structures were deleted.
int gDeleted = 0;
class CountedStructure : public Structure {
  public:
    using Structure::Structure;
    ~CountedStructure() override { ++gDeleted; }
};

} // namespace

class ListTest : public testing::Test {
  protected:
    // Built before each test body and destroyed after it, so the lists and structures local to a
    // test are gone before the scope ends.
    GeometryScope scope_;
};

TEST_F(ListTest, CopyAssignmentAndBox) {
    ElementList a;
    a.AddTail(SquareLists(0, 0, 10));
    a.AddTail(SquareLists(20, 5, 5));
    ExpectBoxLists(*a.CalcBoundingBox(), 0, 0, 25, 10);

    // The copy clones the elements and takes over the calculated box, which is read below without
    // another calculation.
    ElementList copy(a);
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_NE(copy.GetFirst(), a.GetFirst());
    EXPECT_TRUE(copy.GetBoundingBox()->GetValid());
    ExpectBoxLists(*copy.GetBoundingBox(), 0, 0, 25, 10);

    ElementList b;
    b.AddTail(SquareLists(100, 100, 1));
    b.AddTail(SquareLists(200, 100, 1));
    b.AddTail(SquareLists(300, 100, 1));
    // The target holds more elements than the source, so leftovers would show in the count. The
    // copied squares reach x = 25 at most and the old ones at least 101, hence the limit of 26
    // below.
    b = a;
    ASSERT_EQ(b.GetCount(), 2u);
    for (const auto& e : b.GetElements())
        EXPECT_LT(e->CalcBoundingBox()->GetMax().GetX(), 26) << "an element of the old contents";
    // Self-assignment must not empty the list before copying from it.
    b = b;
    EXPECT_EQ(b.GetCount(), 2u);

    ElementList empty;
    // With no element to measure, the calculation leaves the corners as they were and only marks
    // the box valid. The minimum set here makes that visible.
    empty.GetBoundingBox()->SetMin(1, 2);
    EXPECT_TRUE(empty.CalcBoundingBox()->GetValid());
    EXPECT_DOUBLE_EQ(empty.GetBoundingBox()->GetMin().GetX(), 1);
}

// The areas are 1, 4, 25 and 4 in the order added. The two squares of area 4 must keep their
// order, and they lie at different places so that only the area makes them equal.
TEST_F(ListTest, SortByAreaLargestFirstStableAndOnce) {
    ElementList list;
    Boundary* small = SquareLists(0, 0, 1);
    Boundary* big = SquareLists(0, 0, 5);
    Boundary* sameA = SquareLists(10, 0, 2);
    Boundary* sameB = SquareLists(20, 0, 2);
    for (Element* e : {static_cast<Element*>(small), static_cast<Element*>(sameA),
                       static_cast<Element*>(big), static_cast<Element*>(sameB)})
        list.AddTail(e);
    list.SortByArea();
    EXPECT_TRUE(list.GetSorted());
    EXPECT_EQ(Order(list), (std::vector<Element*>{big, sameA, sameB, small}));

    // Adding does not clear the flag, so a second sort leaves the order alone.
    Boundary* huge = SquareLists(0, 0, 50);
    list.AddTail(huge);
    list.SortByArea();
    EXPECT_EQ(list.GetElements().back().get(), huge);
    // Whoever adds to a sorted list has to clear the flag for the next sort to do anything.
    list.ClearSorted();
    list.SortByArea();
    EXPECT_EQ(list.GetFirst(), huge);
}

// The point lies inside both squares, so the mode and the present selection decide which one is
// returned. Mode 4 only looks, mode 1 selects one more element, mode 0 deselects one, and modes 2
// and 3 select and deselect the whole list.
TEST_F(ListTest, SelectModesOnNestedSquares) {
    ElementList list;
    Boundary* large = SquareLists(0, 0, 20);
    Boundary* small = SquareLists(0, 0, 10);
    list.AddTail(small);
    list.AddTail(large);
    const Point p(1, 1);

    EXPECT_EQ(list.Select(p, 4), small) << "a plain hit test changes nothing";
    EXPECT_FALSE(small->GetSelect());
    EXPECT_EQ(list.Select(p, 1), small);
    EXPECT_FALSE(large->GetSelect());
    // The small square is already selected, so the same point now reaches the large one under it.
    EXPECT_EQ(list.Select(p, 1), large);
    EXPECT_TRUE(small->GetSelect() && large->GetSelect());
    EXPECT_EQ(list.Select(p, 0), small);
    EXPECT_FALSE(small->GetSelect());
    EXPECT_TRUE(large->GetSelect());
    EXPECT_EQ(list.Select(Point(50, 50), 1), nullptr);

    // Modes 2 and 3 ignore the point and return null even though they change the selection, so
    // null does not always mean a miss.
    EXPECT_EQ(list.Select(Point(50, 50), 2), nullptr);
    EXPECT_TRUE(small->GetSelect() && large->GetSelect());
    EXPECT_EQ(list.Select(p, 3), nullptr);
    EXPECT_FALSE(small->GetSelect() || large->GetSelect());

    ElementList empty;
    EXPECT_EQ(empty.Select(p, 4), nullptr);
}

TEST_F(ListTest, DeleteByLayerAndByFlags) {
    Structure inner("INNER");
    Boundary* kept = SquareLists(0, 0, 1);
    Boundary* marked = SquareLists(2, 0, 1);
    marked->SetOperandA(true);
    inner.AddTail(kept);
    inner.AddTail(marked);
    // Sorted beforehand, so that the cleared flag can be seen after the deletion.
    inner.SortByArea();

    ElementList list;
    list.AddTail(SquareLists(0, 0, 1, 1));
    list.AddTail(SquareLists(0, 0, 1, 0));
    StructureReference* ref = RefTo(inner, 0, 0);
    list.AddTail(ref);
    EXPECT_TRUE(list.DeleteLayer(1));
    EXPECT_EQ(list.GetCount(), 2u) << "layer 1 shape gone; the reference is no shape";
    EXPECT_FALSE(list.DeleteLayer(1));

    // The structure holds a marked square, but the reference itself is unmarked, so the structure
    // is not entered.
    EXPECT_FALSE(list.DeleteByFlags(kOperandAFlag));
    ref->SetOperandA(true);
    // Now the reference matches: it leaves the list, and the marked element is deleted inside its
    // structure as well. That changes the structure for its other users too. The pointer ref is
    // not valid after this.
    EXPECT_TRUE(list.DeleteByFlags(kOperandAFlag));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(Order(inner), (std::vector<Element*>{kept}));
    EXPECT_TRUE(inner.GetProcessed());
    EXPECT_FALSE(inner.GetSorted());

    // The remaining square has no operand mark, but its flags include 16, so a mask of all bits
    // takes it.
    list.DeleteByFlags(0xffff);
    EXPECT_TRUE(list.IsEmpty());
}

// The third argument chooses between cloning, which leaves the source as it was, and moving, which
// hands over the same objects and empties it. The last one makes the copy leave references out.
TEST_F(ListTest, CopyToMovesOrClones) {
    Structure shown("S");
    shown.AddTail(SquareLists(0, 0, 1));
    ElementList source;
    source.AddTail(SquareLists(0, 0, 2));
    source.AddTail(RefTo(shown, 0, 0));
    Matrix m;
    m.Translate(10, 0);

    ElementList clones;
    source.CopyTo(clones, m, false, 1, kOperandBFlag, true);
    ASSERT_EQ(clones.GetCount(), 1u) << "resolve skips the reference";
    EXPECT_TRUE(clones.GetFirst()->GetSelect());
    EXPECT_TRUE(clones.GetFirst()->IsOperandB());
    ExpectBoxLists(*clones.GetFirst()->CalcBoundingBox(), 10, 0, 12, 2);
    ExpectBoxLists(*source.GetFirst()->CalcBoundingBox(), 0, 0, 2, 2);

    ElementList withRefs;
    source.CopyTo(withRefs, m, false, 0, 0, false);
    EXPECT_EQ(withRefs.GetCount(), 2u);

    ElementList moved;
    // Remembered before the move, because the source has no first element afterwards.
    Element* first = source.GetFirst();
    source.CopyTo(moved, m, true, 0, 0, false);
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(moved.GetFirst(), first);
    EXPECT_EQ(moved.GetCount(), 2u);
}

// Elements count when their flags share a bit with the mask. A path adds length times width, so
// the band gives 10 x 2 = 20 and the path without a width gives 0.
TEST_F(ListTest, CalcAreaByTypeAndMask) {
    Structure shown("S");
    shown.AddTail(SquareLists(0, 0, 3)); // flags 16 only
    ElementList list;
    Boundary* square = SquareLists(0, 0, 10);
    square->SetOperandA(true);
    list.AddTail(square);
    auto* disc = new Circle;
    disc->SetRadius(1);
    disc->SetOperandA(true);
    list.AddTail(disc);
    auto* bare = new Path(new G_Polyline);
    bare->GetPolyline()->AddSegment(new Line_Seg(0, 0));
    bare->GetPolyline()->AddSegment(new Line_Seg(10, 0));
    bare->SetOperandA(true);
    list.AddTail(bare);
    // The clone keeps the operand mark, so the band is counted under that mask too.
    auto* band = static_cast<Path*>(bare->Clone());
    band->SetWidth(2);
    list.AddTail(band);
    list.AddTail(SquareLists(50, 50, 100)); // flags 16, not in mask 2
    list.AddTail(RefTo(shown, 0, 0));  // its structure's area, whatever the mask

    double area = 0;
    EXPECT_TRUE(list.CalcArea(&area, kOperandAFlag));
    // The reference adds nothing here, since the square in its structure lacks the operand bit.
    // Under mask 16 that square adds 3 x 3 = 9 and the large one 100 x 100 = 10000.
    EXPECT_NEAR(area, 100 + std::numbers::pi + 20 + 0, 0.01);
    EXPECT_TRUE(list.GetProcessed());

    double all = 0;
    list.CalcArea(&all, 16);
    EXPECT_NEAR(all, 100 + std::numbers::pi + 20 + 10000 + 9, 0.01);

    // An unknown type stops the sum with an exception instead of being passed over.
    list.AddTail(new StrangeElement);
    try {
        list.CalcArea(&area, 16);
        FAIL() << "no exception";
    } catch (const BoolAlgebraException& e) {
        EXPECT_EQ(e.GetText(), "Unknown element in element list");
        EXPECT_EQ(e.GetCaption(), "non specified");
        EXPECT_EQ(e.GetCode(), 9);
    }
}

TEST_F(ListTest, FlagsToAllAndTransformByFlags) {
    ElementList list;
    Boundary* a = SquareLists(0, 0, 1);
    Boundary* b = SquareLists(5, 0, 1);
    list.AddTail(a);
    list.AddTail(b);
    b->SetSelect(true);
    // The second argument limits the change to selected elements, so only b gets the mark that the
    // transformation below looks for.
    list.AddFlagsToAll(kOperandBFlag, true);
    EXPECT_FALSE(a->IsOperandB());
    EXPECT_TRUE(b->IsOperandB());
    list.AddFlagsToAll(kOperandAFlag, false);
    EXPECT_TRUE(a->IsOperandA() && b->IsOperandA());

    list.SortByArea();
    Matrix up;
    up.Translate(0, 10);
    // Only b moves, from y 0..1 to 10..11. The list then drops its sorted flag and recalculates
    // its box over both squares, which gives a top of 11.
    list.TransformByFlags(up, kOperandBFlag);
    EXPECT_FALSE(list.GetSorted());
    ExpectBoxLists(*list.GetBoundingBox(), 0, 0, 6, 11);
    ExpectBoxLists(*a->GetBoundingBox(), 0, 0, 1, 1);

    ElementList empty;
    empty.SortByArea();
    empty.TransformByFlags(up, 0xffff);
    EXPECT_TRUE(empty.GetSorted()) << "nothing at all happens on an empty list";
}

// A point is tested in the structure's own coordinates, after undoing the placement: (15, 21)
// becomes (5, 1), inside the second square, and (13, 21) becomes (3, 1), in the gap. The point (1,
// 1) would hit the unplaced square, so it shows that the matrix is used.
TEST_F(ListTest, StructureReferenceBoxHitAndArea) {
    Structure shown("HOLE");
    shown.AddTail(SquareLists(0, 0, 2));
    shown.AddTail(SquareLists(4, 0, 2));
    StructureReference ref;
    ref.SetStructure(&shown);
    Matrix m;
    m.Translate(10, 20);
    ref.SetMatrix(m);

    ExpectBoxLists(*ref.CalcBoundingBox(), 10, 20, 16, 22);
    EXPECT_TRUE(ref.PointOn(Point(11, 21)));
    EXPECT_TRUE(ref.PointOn(Point(15, 21)));
    EXPECT_FALSE(ref.PointOn(Point(13, 21))) << "between the two squares";
    EXPECT_FALSE(ref.PointOn(Point(1, 1))) << "outside the placed box";

    double area = 0;
    EXPECT_TRUE(ref.CalcArea(&area, 16));
    EXPECT_DOUBLE_EQ(area, 8);

    // A reference without a structure takes both calls and is never hit.
    StructureReference none;
    none.CalcBoundingBox();
    EXPECT_FALSE(none.PointOn(Point(0, 0)));
}

// Flattening replaces each reference by the elements of its structure, moved to their place. The
// usage count tells whether others still need these elements: at 2 the first reference gets
// clones, and at 1 the last one takes the originals and leaves the structure empty.
TEST_F(ListTest, FlattenIntoItselfSharesTheLastUsersElements) {
    Structure shared("SHARED");
    Boundary* original = SquareLists(0, 0, 1);
    shared.AddTail(original);
    Structure part("PART");
    StructureReference* r1 = RefTo(shared, 10, 0);
    StructureReference* r2 = RefTo(shared, 20, 0);
    r1->SetSelect(true);
    r2->SetSelect(true);
    r1->SetOperandA(true);
    r1->SetOperandB(true);
    part.AddTail(r1);
    part.AddTail(r2);
    // A negative decrease raises the count, here from 0 to the two references made above.
    shared.DecreaseUsage(-2);

    Matrix identity;
    // Source and target are the same list. The references are deleted on the way, so r1 and r2
    // must not be used after this.
    part.Flatten(&part, &identity, false, 0, 0, false);
    ASSERT_EQ(part.GetCount(), 2u);
    for (const auto& e : part.GetElements())
        EXPECT_EQ(e->GetType(), kBoundaryType) << "both references are gone";
    Element* first = part.GetFirst();
    Element* second = part.GetElements().back().get();
    ExpectBoxLists(*first->CalcBoundingBox(), 10, 0, 11, 1);
    ExpectBoxLists(*second->CalcBoundingBox(), 20, 0, 21, 1);
    EXPECT_NE(first, original) << "the first user gets a clone";
    EXPECT_EQ(second, original) << "the last user takes the element over";
    EXPECT_TRUE(shared.IsEmpty());
    EXPECT_EQ(shared.GetUsage(), 0);
    EXPECT_EQ(first->GetFlags(), 16 | 1 | 2 | 4);
    // The second reference was only selected; both operand marks come from the first one.
    EXPECT_EQ(second->GetFlags(), 16 | 1 | 2 | 4) << "flags carry over to the next reference";
    // The matrix is passed by pointer and must come back unchanged.
    EXPECT_TRUE(identity.IsIdentity());
}

TEST_F(ListTest, FlattenOnlySelectedLeavesTheOthers) {
    Structure shared("SHARED");
    shared.AddTail(SquareLists(0, 0, 1));
    Structure part("PART");
    StructureReference* picked = RefTo(shared, 10, 0);
    StructureReference* left = RefTo(shared, 20, 0);
    picked->SetSelect(true);
    picked->SetOperandB(true);
    part.AddTail(picked);
    part.AddTail(left);
    shared.DecreaseUsage(-2);

    Matrix identity;
    // The third argument restricts flattening to selected references. The returned box still
    // covers the one left alone, whose square spans x 20 to 21.
    ExpectBoxLists(*part.Flatten(&part, &identity, true, 0, 0, false), 10, 0, 21, 1);
    ASSERT_EQ(part.GetCount(), 2u);
    EXPECT_EQ(part.GetFirst(), left) << "the unselected reference stays";
    // The new element is added at the end, after the reference that stayed, with the selection and
    // operand mark of the flattened one.
    EXPECT_EQ(part.GetElements().back()->GetFlags(), 16 | 1 | 4);
    // The usage went from 2 to 1, so the structure keeps its own element for the remaining
    // reference.
    EXPECT_EQ(shared.GetCount(), 1u);
    EXPECT_EQ(shared.GetUsage(), 1);
}

TEST_F(ListTest, StructureCopyAndLibrary) {
    Structure s("ONE");
    s.AddTail(SquareLists(0, 0, 1));
    // The count starts at 0 and is not held at zero, so it becomes -3, and the copy takes that
    // value over.
    s.DecreaseUsage(3);
    std::unique_ptr<Structure> copy(s.Clone());
    EXPECT_EQ(copy->GetName(), "ONE");
    EXPECT_EQ(copy->GetUsage(), -3);
    EXPECT_EQ(copy->GetCount(), 1u);
    EXPECT_NE(copy->GetFirst(), s.GetFirst());

    gDeleted = 0;
    {
        StructureLibrary lib;
        ExpectBoxLists(*lib.CalcBoundingBox(), 0, 0, 0, 0);
        EXPECT_TRUE(lib.GetBoundingBox()->GetValid());

        lib.AddStructure(new CountedStructure("Alpha"));
        lib.AddStructure(new CountedStructure("beta"));
        lib.AddStructure(new CountedStructure("Gamma"));
        // A structure still in use is deleted by Clear all the same.
        lib.GetStructures().front()->DecreaseUsage(-5);
        auto* top = new CountedStructure("TOP");
        top->AddTail(SquareLists(1, 2, 3));
        lib.SetTopStructure(top);
        // The same structure in both places, which must not lead to a second deletion.
        lib.SetSecondStructure(top);
        // The search ignores case but needs the whole name, so "gamm" does not find "Gamma".
        EXPECT_EQ(lib.FindStructure("BETA"), std::next(lib.GetStructures().begin())->get());
        EXPECT_EQ(lib.FindStructure("gamm"), nullptr);
        ExpectBoxLists(*lib.CalcBoundingBox(), 1, 2, 4, 5);

        lib.Clear();
        // Three structures from the library and the top one, which was never passed to
        // AddStructure but is deleted with them.
        EXPECT_EQ(gDeleted, 4);
        EXPECT_EQ(lib.GetTopStructure(), nullptr);
        EXPECT_EQ(lib.GetSecondStructure(), nullptr);
        EXPECT_TRUE(lib.GetStructures().empty());
    }
    // Clear left nothing behind for the destructor to delete again.
    EXPECT_EQ(gDeleted, 4);
}

// After a part's union: the closed outlines take the selected punched elements whose test point
// lies inside them and carry the last mark; an open outline and an outline with nothing inside do
// not; an element taken once is not taken again.
TEST_F(ListTest, CutOutlinesTakeThePunchedElementsInsideThem) {
    ElementList outlines;
    Boundary* cut = SquareLists(0, 0, 10);
    Boundary* open = SquareLists(0, 0, 10);
    Boundary* again = SquareLists(-1, -1, 12);
    Boundary* empty = SquareLists(20, 0, 10);
    // State 1 makes an outline count as closed; the open one has the same shape as cut, so only
    // the state can explain a different result.
    for (Boundary* b : {cut, again, empty})
        b->GetPolygon()->SetState(1);
    open->GetPolygon()->SetState(0);
    // The order matters: open comes first to show that it is passed over, and again comes after
    // cut, which has by then taken the elements lying inside both.
    outlines.AddTail(open);
    outlines.AddTail(cut);
    outlines.AddTail(again);
    outlines.AddTail(empty);
    auto* notAnOutline = new Circle;
    outlines.AddTail(notAnOutline);

    ElementList punched;
    auto* hole = new Circle;
    hole->GetCentre()->Set(5, 5);
    hole->SetRadius(1);
    auto* path = new Path(LineLists(Point(2, 2), Point(8, 2)));
    Boundary* square = SquareLists(3, 3, 1);
    Boundary* unselected = SquareLists(6, 6, 1);
    Boundary* outside = SquareLists(40, 40, 1);
    auto* noPoint = new Boundary(new G_Polygon);
    // The unselected square also lies inside the cut outline, so only its missing selection keeps
    // it in the list.
    for (Element* e : std::initializer_list<Element*>{hole, path, square, outside, noPoint}) {
        e->SetSelect(true);
        punched.AddTail(e);
    }
    punched.AddTail(unselected);

    MarkCutOutlines(outlines, punched);
    // The hole at (5, 5), the path starting at (2, 2) and the square at (3, 3) have left the list,
    // and the others keep their order. Do not use the three pointers after the call.
    EXPECT_EQ(Order(punched), (std::vector<Element*>{outside, noPoint, unselected}));
    // The operand mark goes to each element of the list, the circle and the open outline included,
    // unlike the last mark below.
    for (const auto& e : outlines.GetElements())
        EXPECT_TRUE(e->IsOperandA());
    EXPECT_TRUE(cut->GetLastMark());
    EXPECT_FALSE(open->GetLastMark());
    EXPECT_FALSE(again->GetLastMark());
    EXPECT_FALSE(empty->GetLastMark());
    EXPECT_FALSE(notAnOutline->GetLastMark());

    // The test points: a chain's first vertex, a circle's centre; none for an empty chain.
    Point p;
    ASSERT_TRUE(ElementFirstPoint(*outside, p));
    EXPECT_TRUE(p.Equal(Point(40, 40), 1e-12));
    ASSERT_TRUE(ElementFirstPoint(*notAnOutline, p));
    EXPECT_TRUE(p.Equal(Point(0, 0), 1e-12));
    // The result must be checked before the point is used, since an empty chain has no vertex to
    // give.
    EXPECT_FALSE(ElementFirstPoint(*noPoint, p));
}
