// The array fit: counts, extents and fill ratios of alternating and staggered arrays, rows limited
// to the items that fit, and totals that match what painting the entry lays out.
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/parttable.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using enginetest::rect_bound;

class ArrayFit : public testing::Test {
  protected:
    void SetUp() override {
        Reset_fnstate();
        Reset_part_table();
        grid_unit = 1.0;
        array_margin = 0.0f;
    }
    void TearDown() override {
        Reset_part_table();
        Reset_fnstate();
    }

    // Shape A is 4 x 3 at offset (0, 0), shape B 4 x 3 at offset (5, 0) in the x direction; the
    // y direction is the same geometry transposed.
    void make_part(double pitchA, double pitchB, double rowPitch, int16_t staggered,
                   double rowShift = 0, int16_t fill = 10000) {
        aShape shapes[2] = {aShape(0, 0, 0, 0, nullptr, fill, rect_bound(4, 3)),
                            aShape(0, 0, 0, 0, nullptr, fill, rect_bound(3, 4))};
        aArray xa{0, 0, 0, 0, {0, 0}, {0, 0}, 0, 0, staggered, 0};
        aArray ya{0, 0, 1, 1, {0, 0}, {0, 0}, 0, 0, staggered, 0};
        Fparts.assign(1, aPart(1, "P", 0, 100, 12, 2, shapes, aCombiShape(), xa, ya, 0));
        r_aPart r{};
        r.size[0][0] = 4;
        r.size[0][1] = 3;
        r.size[1][0] = 3;
        r.size[1][1] = 4;
        r.x_array = r_aArray{pitchA, pitchB, 0, 0, 5, 0, rowShift, rowPitch};
        r.y_array = r_aArray{pitchA, pitchB, 0, 0, 0, 5, rowPitch, rowShift};
        Fpartsr.assign(1, r);
    }

    static int32_t laid_out(int32_t type, const aArrayFit& fit) {
        int32_t items = 0;
        Fpartsr[0].expand_array(type, 0, 0, fit, Fparts[0],
                                [&](int16_t, double, double) { ++items; });
        return items;
    }
};

TEST_F(ArrayFit, AlternatingRows) {
    make_part(10, 10, 4, 0);
    struct Case {
        const char* name;
        CellPos room;
        int32_t quantity;
        int32_t total;
        int16_t rows, perRow;
        CellPos extent;
    } cases[] = {
        // nA = 3, nB = 2: five per row; 12 need 2 rows, 4 would fit.
        {"nA 3, nB 2, quantity 12", {25, 20}, 12, 10, 2, 5, {24, 7}},
        {"quantity below one row", {25, 20}, 2, 2, 1, 2, {9, 3}},
        {"room exactly one row high", {25, 3}, 12, 5, 1, 5, {24, 3}},
        {"room narrower than the first item", {3, 20}, 12, 0, 0, 0, {0, 0}},
        {"room lower than the first item", {25, 2}, 12, 0, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        aArrayFit fit{};
        fit.extent = CellPos{0, 0};
        fit.item_total = fit.rows = fit.odd_count = fit.even_count = 77;
        int32_t n = Fparts[0].fit_x_array(0, c.room, c.quantity, fit);
        EXPECT_EQ(n, c.total) << c.name;
        EXPECT_EQ(fit.item_total, c.total) << c.name;
        EXPECT_EQ(fit.rows, c.rows) << c.name;
        EXPECT_EQ(fit.odd_count, c.perRow) << c.name;
        EXPECT_EQ(fit.even_count, c.perRow) << c.name;
        EXPECT_EQ(fit.extent.x, c.extent.x) << c.name;
        EXPECT_EQ(fit.extent.y, c.extent.y) << c.name;
    }
}

TEST_F(ArrayFit, ExtentAddsTheMarginAndFillRatioCountsTheMaterial) {
    make_part(10, 10, 4, 0);
    array_margin = 0.5f;
    aArrayFit fit{};
    ASSERT_EQ(Fparts[0].fit_x_array(0, CellPos{25, 20}, 12, fit), 10);
    EXPECT_EQ(fit.extent.x, 25); // 2 x 10 + 0 + 4 + 0.5, rounded up
    EXPECT_EQ(fit.extent.y, 8);  // 3 + 4 + 0.5
    // 10 items of 12 cells in a room of 25 x 20 cells.
    EXPECT_EQ(fit.fill_ratio, 2400);
}

TEST_F(ArrayFit, RowHoldsOnlyTheAlternatingRunThatFits) {
    // nA = 3 but nB = 1: A B A fits, a second B would reach past the room.
    make_part(10, 20, 4, 0);
    aArrayFit fit{};
    ASSERT_EQ(Fparts[0].fit_x_array(0, CellPos{25, 4}, 50, fit), 3);
    EXPECT_EQ(fit.odd_count, 3);
    EXPECT_EQ(fit.extent.x, 14); // A at 0, B at 5, A at 10, each 4 long
    // Painting the entry keeps every item inside the room and apart from the others.
    aGrid g(40, 10);
    g.fill(1);
    int32_t counter = 0;
    Fpartsr[0].occupy_array(g, CellRect{0, 0, 39, 9}, CellPos{0, 0}, 2, fit, Fparts[0], counter);
    EXPECT_EQ(-counter, 3 * 12);
    EXPECT_EQ(g.count_free_all(), 40 * 10 - 3 * 12);
    for (int y = 0; y < 10; ++y)
        EXPECT_TRUE(g.all_free(y, 14, 39)) << y;
}

TEST_F(ArrayFit, StaggeredTotalIsWhatPaintingLaysOut) {
    // Pitch 10 in a room 35 long: 3 in odd rows, 2 in even rows (shift 6).
    make_part(10, 10, 4, 1, 6);
    struct Case {
        const char* name;
        int32_t quantity;
        int32_t total;
        int16_t rows, odd, even;
        CellPos extent;
    } cases[] = {
        {"two pairs and a full odd row", 13, 13, 5, 3, 2, {30, 19}},
        {"the remainder does not fill an odd row", 12, 10, 4, 3, 2, {30, 15}},
        {"one row cut to the quantity", 2, 2, 1, 2, 2, {20, 3}},
        {"one row: quantity below a pair", 4, 3, 1, 3, 2, {30, 3}},
    };
    for (const Case& c : cases) {
        aArrayFit fit{};
        int32_t n = Fparts[0].fit_x_array(0, CellPos{35, 40}, c.quantity, fit);
        EXPECT_EQ(n, c.total) << c.name;
        EXPECT_EQ(fit.rows, c.rows) << c.name;
        EXPECT_EQ(fit.odd_count, c.odd) << c.name;
        EXPECT_EQ(fit.even_count, c.even) << c.name;
        EXPECT_EQ(fit.extent.x, c.extent.x) << c.name;
        EXPECT_EQ(fit.extent.y, c.extent.y) << c.name;
        EXPECT_EQ(laid_out(2, fit), n) << c.name;
        EXPECT_LE(n, c.quantity) << c.name;
    }
}

TEST_F(ArrayFit, YDirectionIsTheTransposition) {
    make_part(10, 10, 4, 0);
    aArrayFit fx{}, fy{};
    // The y array's shapes are the x array's turned (shape 1 is 3 x 4).
    ASSERT_EQ(Fparts[0].fit_x_array(0, CellPos{25, 20}, 12, fx), 10);
    ASSERT_EQ(Fparts[0].fit_y_array(0, CellPos{20, 25}, 12, fy), 10);
    EXPECT_EQ(fy.rows, fx.rows);
    EXPECT_EQ(fy.odd_count, fx.odd_count);
    EXPECT_EQ(fy.extent.x, fx.extent.y);
    EXPECT_EQ(fy.extent.y, fx.extent.x);
    EXPECT_EQ(fy.fill_ratio, fx.fill_ratio);
}

TEST_F(ArrayFit, RandomFitsStayInTheRoomAndMatchTheirPainting) {
    const unsigned seed = 4125;
    std::mt19937 rng(seed);
    for (int round = 0; round < 400; ++round) {
        const bool staggered = rng() % 2;
        const double pitchA = 4 + static_cast<double>(rng() % 8);
        const double pitchB = 4 + static_cast<double>(rng() % 12);
        const double rowPitch = 3 + static_cast<double>(rng() % 4);
        const double shift = static_cast<double>(rng() % 5);
        make_part(pitchA, pitchB, rowPitch, staggered ? 1 : 0, shift);
        const CellPos room{static_cast<int16_t>(1 + rng() % 80),
                           static_cast<int16_t>(1 + rng() % 40)};
        const int32_t quantity = 1 + static_cast<int32_t>(rng() % 40);
        aArrayFit fit{};
        const int32_t n = Fparts[0].fit_x_array(0, room, quantity, fit);
        const std::string where =
            "seed " + std::to_string(seed) + " round " + std::to_string(round);
        ASSERT_LE(n, quantity) << where;
        if (n == 0)
            continue;
        ASSERT_EQ(laid_out(2, fit), n) << where;
        // Every item lies inside the room and inside the entry's box.
        int32_t outside = 0;
        Fpartsr[0].expand_array(2, 0, 0, fit, Fparts[0], [&](int16_t s, double x, double y) {
            const double endX = x + Fpartsr[0].size[s][0], endY = y + Fpartsr[0].size[s][1];
            if (endX > room.x + 1e-9 || endY > room.y + 1e-9 || endX > fit.extent.x + 1e-9 ||
                endY > fit.extent.y + 1e-9)
                ++outside;
        });
        ASSERT_EQ(outside, 0) << where;
        ASSERT_LE(fit.extent.x, room.x) << where;
        ASSERT_LE(fit.extent.y, room.y) << where;
    }
}

TEST_F(ArrayFit, ZeroPitchHasNoArray) {
    make_part(0, 10, 4, 0);
    aArrayFit fit{};
    EXPECT_EQ(Fparts[0].fit_x_array(0, CellPos{25, 20}, 12, fit), 0);
    make_part(10, 10, 0, 1);
    EXPECT_EQ(Fparts[0].fit_x_array(0, CellPos{25, 20}, 12, fit), 0);
}

} // namespace
