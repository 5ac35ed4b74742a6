// The part geometry classes: construction, deep copies, the bound grid not carried by a copy,
// the accessors' range checks and the exchange of two parts.
#include "engine/core/geometry.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using enginetest::make_bound;
using enginetest::rect_bound;

// Both list pointers are null, so only the plain values are left to carry over. The width of 4
// comes from the x of the CellPos, and it must survive the copy although there are no cells.
TEST(Geometry, BoundWithoutCellsHasNoLists) {
    aBound b(CellPos{4, 3}, 12, 0, 1, 2, nullptr, nullptr);
    EXPECT_TRUE(b.boundx.empty());
    EXPECT_TRUE(b.boundy.empty());
    aBound copy(b);
    EXPECT_TRUE(copy.boundx.empty());
    EXPECT_EQ(copy.width, 4);
    EXPECT_EQ(copy.value_b, 2);
}

TEST(Geometry, CopiesAreDeepAndDropTheBoundGrid) {
    aBound a = rect_bound(5, 4);
    a.fill_boundgrid();
    ASSERT_TRUE(a.boundgrid);
    aBound b;
    b = a;
    // Assignment leaves the source's grid behind, so boundgrid is null here until bound_grid()
    // builds one from the copied outline.
    EXPECT_FALSE(b.boundgrid); // built again when next needed
    EXPECT_EQ(b.count, a.count);
    EXPECT_NE(b.boundx.data(), a.boundx.data());
    // Different data pointers alone would not show that the contents are independent, so one point
    // is changed and the source checked.
    b.boundx[0].x = 99;
    EXPECT_NE(a.boundx[0].x, 99);
    EXPECT_EQ(b.bound_grid().width(), 5); // built on use
    EXPECT_NE(&b.bound_grid(), &a.bound_grid());
}

TEST(Geometry, ShapeHolesOnlyForAPositiveCount) {
    aBound holes[2] = {rect_bound(3, 3), rect_bound(4, 4)};
    // The array passed in holds two valid bounds, yet a count of 0 or -3 must take none of them.
    // hole_count keeps the raw number, so -3 can stand beside an empty list.
    for (int16_t count : {0, -3}) {
        aShape s(1, 2, 3, count, holes, 5000, rect_bound(10, 10));
        EXPECT_TRUE(s.holes.empty()) << count;
        EXPECT_EQ(s.hole_count, count);
    }
    aShape s(1, 2, 3, 2, holes, 5000, rect_bound(10, 10));
    ASSERT_EQ(s.holes.size(), 2u);
    aShape t;
    t = s;
    t.holes[1].width = 1;
    EXPECT_EQ(s.holes[1].width, 4);
    EXPECT_EQ(t.value3, 3);
    EXPECT_EQ(t.fill_ratio, 5000);
    EXPECT_EQ(t.width, 10);
}

// Shape 0 is 6 x 4 at the origin and shape 1 is 4 x 6 at x = 6, which gives the combination its 10
// x 6 bound (6 + 4 wide, the taller 6 high). The arrays are locals, so the returned part must hold
// its own copies of them.
aPart two_shape_part(const char* name) {
    aShape shapes[2] = {aShape(0, 0, 0, 0, nullptr, 8000, rect_bound(6, 4)),
                        aShape(0, 0, 0, 0, nullptr, 8000, rect_bound(4, 6))};
    aPlacement place[2] = {{0, 0, 0}, {1, 6, 0}};
    aCombiShape combi(2, 9000, place, rect_bound(10, 6));
    aArray xa{7, 7, 0, 1, {0, 0}, {6, 0}, 0, 5, 0, 0};
    aArray ya{5, 5, 1, 0, {0, 0}, {0, 6}, 0, 7, 0, 0};
    return aPart(3, name, 0, 12, 24, 2, shapes, combi, xa, ya, 1);
}

TEST(Geometry, PartAccessorsCheckTheirIndices) {
    aPart p = two_shape_part("A");
    aShapeInfo info;
    EXPECT_EQ(p.get_shape_info(1, info), 1);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 6);
    EXPECT_EQ(info.count, p.shape(1).count);
    // The valid indices are 0 and 1, so these lie just outside at either end. The fields start at
    // 7 to show that a refused call zeroes the output and does not merely leave it alone.
    for (int16_t bad : {-1, 2}) {
        aShapeInfo none;
        none.area = 7;
        none.count = 7;
        EXPECT_EQ(p.get_shape_info(bad, none), 0) << bad;
        EXPECT_EQ(none.area, 0);
        EXPECT_EQ(none.count, 0);
    }
    aHoleInfo hole;
    hole.area = 5;
    EXPECT_EQ(p.get_hole_info(0, 0, hole), 0); // no holes
    EXPECT_EQ(hole.area, 0);
    aBound h = rect_bound(2, 3);
    // The area has to be set before the shape is built, because the shape takes a copy of the
    // hole.
    h.area = 6;
    p.shapes[0] = aShape(0, 0, 0, 1, &h, 8000, rect_bound(6, 4));
    EXPECT_EQ(p.get_hole_info(0, 0, hole), 1);
    EXPECT_EQ(hole.size.x, 2);
    EXPECT_EQ(hole.size.y, 3);
    EXPECT_EQ(hole.area, 6);
    // Shape 0 now has one hole, so hole 1 is the first bad hole index; the next call has a bad
    // shape index instead.
    EXPECT_EQ(p.get_hole_info(0, 1, hole), 0);
    EXPECT_EQ(p.get_hole_info(2, 0, hole), 0);
}

TEST(Geometry, PartNameIsCopiedWithABound) {
    std::string longName(60, 'N');
    aPart p = two_shape_part(longName.c_str());
    // A name of 60 characters is cut to 41 and still ends in a terminator, so the field needs room
    // for 42.
    EXPECT_EQ(std::strlen(p.name), 41u);
    aPart q = two_shape_part("PART-7");
    EXPECT_STREQ(q.name, "PART-7");
}

TEST(Geometry, PartCopyIsDeep) {
    aPart a = two_shape_part("A");
    aPart b(a);
    b.shapes[0].boundx[0].x = 50;
    b.combi.place[1].x = 1;
    EXPECT_NE(a.shapes[0].boundx[0].x, 50);
    EXPECT_EQ(a.combi.place[1].x, 6);
    EXPECT_EQ(b.x_array.pitch_a, 7);
    EXPECT_EQ(b.rotation, 1);
    EXPECT_EQ(b.quantity, 12);
}

TEST(Geometry, SwapPartsExchangesEverything) {
    aPart a = two_shape_part("A");
    aPart b = two_shape_part("B");
    b.quantity = 1;
    // The list and shape_count are shortened together, as nothing here ties one to the other. The
    // parts now differ in name, quantity and number of shapes, so a field left out of the exchange
    // shows up.
    b.shapes.resize(1);
    b.shape_count = 1;
    // Without a built grid gridA would be null, and the pointer comparison after the swap would
    // prove little.
    a.shape(0).fill_boundgrid();
    const aGrid* gridA = a.shape(0).boundgrid.get();
    const CellPos* listA = a.shape(0).boundx.data();
    swap_parts(a, b);
    EXPECT_STREQ(a.name, "B");
    EXPECT_STREQ(b.name, "A");
    EXPECT_EQ(a.quantity, 1);
    EXPECT_EQ(a.shape_count, 1);
    EXPECT_EQ(b.shape_count, 2);
    // The lists and grids move with their part; nothing is copied.
    EXPECT_EQ(b.shape(0).boundgrid.get(), gridA);
    EXPECT_EQ(b.shape(0).boundx.data(), listA);
}

} // namespace
