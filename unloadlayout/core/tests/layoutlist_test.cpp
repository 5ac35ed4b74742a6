// The editor's records and lists: parts and their outline structure, placed items (position,
// box, point test, overlap, moves) and the list sorted by part position with its extents.
#include "unloadlayout/core/layoutitems.h"

#include "unloadlayout/core/tests/layoutfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace layouttest;

// An item of the part position placed with its lower-left corner at (x, y).
Layout* placed(Structure* boundary, int position, double x, double y) {
    auto* item = new Layout;
    item->partPosition = position;
    auto* reference = new StructureReference;
    reference->SetStructure(boundary);
    Matrix m;
    m.Translate(x - boundary->CalcBoundingBox()->GetMin().GetX(),
                y - boundary->GetBoundingBox()->GetMin().GetY());
    reference->SetMatrix(m);
    item->SetReference(reference);
    return item;
}

std::vector<int> positions(const LayoutList& list) {
    std::vector<int> out;
    for (const Layout* item : list.GetItems())
        out.push_back(item->partPosition);
    return out;
}

TEST(LayoutList, InsertKeepsPartPositionOrderAndInsertionOrderWithinAPart) {
    GeometryScope scope;
    std::unique_ptr<Structure> square(RectangleStructure(10, 10));
    LayoutList list;
    Layout* first3 = placed(square.get(), 3, 0, 0);
    Layout* second3 = placed(square.get(), 3, 50, 0);
    list.Insert(first3);
    list.Insert(placed(square.get(), 1, 0, 0));
    list.Insert(second3);
    list.Insert(placed(square.get(), 2, 0, 0));
    EXPECT_EQ(positions(list), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(list.GetAt(2), first3);
    EXPECT_EQ(list.GetAt(3), second3);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);

    // Removing gives the item back without deleting it; an item not listed changes nothing.
    std::unique_ptr<Layout> stranger(placed(square.get(), 2, 0, 0));
    EXPECT_FALSE(list.Remove(stranger.get()));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.Remove(second3));
    EXPECT_FALSE(list.Contains(second3));
    EXPECT_EQ(positions(list), (std::vector<int>{1, 2, 3}));
    delete second3;

    // A list that does not own its items (a selection) leaves them to their owner.
    {
        LayoutList selection(false);
        selection.Insert(first3);
        EXPECT_TRUE(selection.Contains(first3));
    }
    EXPECT_EQ(list.GetAt(2), first3);
}

TEST(LayoutList, BoxAndExtentsWithTheArmsReach) {
    GeometryScope scope;
    std::unique_ptr<Structure> square(RectangleStructure(10, 10));
    LayoutList list;
    Point low, high;
    list.GetExtents(low, high);
    EXPECT_EQ(low, Point(100000, 100000));
    EXPECT_EQ(high, Point(-99999, -99999));
    EXPECT_FALSE(list.GetBox().GetValid());

    Layout* a = placed(square.get(), 1, 5, 20);
    a->comment.armY = 30;
    a->comment.offsetY = 2;
    list.Insert(a);
    list.Insert(placed(square.get(), 2, 40, 15));
    list.GetExtents(low, high);
    EXPECT_EQ(low, Point(5, 15));
    // The arm reaches from a's bottom 32 up: above every box.
    EXPECT_EQ(high, Point(50, 52));
    const BoundingBox box = list.GetBox();
    EXPECT_TRUE(box.GetValid());
    EXPECT_EQ(box.GetMin(), Point(5, 15));
    EXPECT_EQ(box.GetMax(), Point(50, 30));
}

TEST(LayoutList, PartsFindTheirBoundaryWithoutRegardToCase) {
    Ul_Part part;
    EXPECT_EQ(part.number, -1);
    EXPECT_EQ(part.GetBoundary(), nullptr);
    EXPECT_FALSE(part.GetBox().GetValid());
    part.AddStructure(RectangleStructure(1, 1, "PROGRAM"));
    Structure* boundary = RectangleStructure(4, 3, "BOUNDARY");
    part.AddStructure(boundary);
    EXPECT_EQ(part.GetGeometry().GetStructures().size(), 2u);
    EXPECT_EQ(part.GetGeometry().GetSecondStructure(), boundary);
    EXPECT_EQ(part.GetBoundary(), boundary);
    EXPECT_EQ(part.GetBox().GetMax(), Point(4, 3));

    Ul_PartList parts;
    parts.Append(new Ul_Part);
    parts.Append(new Ul_Part);
    EXPECT_NE(parts.GetAt(1), nullptr);
    EXPECT_EQ(parts.GetAt(-1), nullptr);
    EXPECT_EQ(parts.GetAt(parts.GetCount()), nullptr);

    GcodeStructurLst programs;
    auto* library = new StructureLibrary;
    library->SetTopStructure(new Structure("C:\\KTV9R\\INP\\Part1"));
    programs.Append(library);
    EXPECT_EQ(programs.Find("c:\\ktv9r\\inp\\PART1"), library);
    EXPECT_EQ(programs.Find("C:\\KTV9R\\INP\\Part2"), nullptr);
}

TEST(LayoutList, ItemsOverlapWhenTheirOutlinesCross) {
    GeometryScope scope;
    std::unique_ptr<Structure> square(RectangleStructure(10, 10));
    std::unique_ptr<Layout> a(placed(square.get(), 1, 0, 0));
    std::unique_ptr<Layout> b(placed(square.get(), 2, 5, 5));
    std::unique_ptr<Layout> c(placed(square.get(), 3, 20, 20));
    EXPECT_EQ(a->Overlaps(*b), 1);
    EXPECT_EQ(a->Overlaps(*c), 2);

    // Two triangles that together fill a square, a gap between them: their boxes overlap, their
    // outlines do not. Outlines still marked as operands by the part's build must not make a copy
    // cross itself.
    std::unique_ptr<Structure> lower(OutlineStructure({{0, 0}, {10, 0}, {10, 9.5}}));
    std::unique_ptr<Structure> upper(OutlineStructure({{0, 0.5}, {9.5, 10}, {0, 10}}));
    lower->GetFirst()->SetOperandA(true);
    upper->GetFirst()->SetOperandA(true);
    upper->GetFirst()->SetOperandB(true);
    std::unique_ptr<Layout> l(placed(lower.get(), 1, 0, 0));
    std::unique_ptr<Layout> u(placed(upper.get(), 2, 0, 0.5));
    EXPECT_EQ(l->Overlaps(*u), 2);
    EXPECT_EQ(u->Overlaps(*l), 2);
    std::unique_ptr<Layout> moved(placed(upper.get(), 2, 3, 0.5));
    EXPECT_EQ(l->Overlaps(*moved), 1);
}

TEST(LayoutList, ItemsMoveTestPointsAndKeepTheirCheckMark) {
    GeometryScope scope;
    TestLayoutDoc doc; // the canvas needs a document to attach to
    RecordingCanvas canvas(doc);
    std::unique_ptr<Structure> square(RectangleStructure(10, 10));
    std::unique_ptr<Layout> item(placed(square.get(), 1, 5, 5));
    EXPECT_EQ(item->GetPosition(), Point(5, 5));
    EXPECT_EQ(item->FirstVertex(), Point(5, 5));
    EXPECT_TRUE(item->Contains(Point(10, 10)));
    EXPECT_FALSE(item->Contains(Point(16, 10)));

    item->MoveTo(Point(20, 30), &canvas);
    EXPECT_EQ(canvas.invalidated, (std::vector<const Layout*>{item.get(), item.get()}));
    EXPECT_EQ(item->GetPosition(), Point(20, 30));
    EXPECT_EQ(item->GetBox().GetMax(), Point(30, 40));
    EXPECT_EQ(item->FirstVertex(), Point(20, 30));
    EXPECT_TRUE(item->Contains(Point(25, 35)));

    Matrix turn; // a quarter turn about the origin
    turn.Set(0, 0, 0);
    turn.Set(0, 1, 1);
    turn.Set(1, 0, -1);
    turn.Set(1, 1, 0);
    item->Transform(turn);
    EXPECT_EQ(item->GetPosition(), Point(-40, 20));

    EXPECT_FALSE(item->IsChecked());
    item->SetChecked(true);
    EXPECT_TRUE(item->IsChecked());

    LayoutList list(false);
    list.Insert(item.get());
    list.MoveAll(1, -1, nullptr);
    EXPECT_EQ(item->GetPosition(), Point(-39, 19));
}

} // namespace
