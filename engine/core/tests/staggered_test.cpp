// Staggered layouts of circular parts: the layout search (pitches, odd-row shifts and steps, rows
// cut at the quantity), the recording of its rows, the block it makes in Count_block and the block
// type that places it through the step-area queue.
#include "placement_fixture.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using enginetest::PlacementFixture;

// A circle of diameter d cells in its own d x d box.
aBound circle(int d) {
    const double c = (d - 1) / 2.0, r = (d - 1) / 2.0;
    std::vector<enginetest::Point> poly;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 3.14159265358979 / 36;
        poly.push_back(enginetest::Point{c + r * std::cos(a), c + r * std::sin(a)});
    }
    return enginetest::make_bound(d, d, enginetest::polygon_cells(poly),
                                  static_cast<int32_t>(3.14159265358979 * d * d / 4));
}

// The material of every entry in a w x h frame: which entry owns each cell (-1 none).
std::vector<int> owners(int w, int h) {
    std::vector<int> owner(static_cast<size_t>(w * h), -1);
    for (int i = 0; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        const aGrid& g = Fparts[static_cast<size_t>(e.part)].shape(e.shape).bound_grid();
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (!g.bit(x, y))
                    owner[static_cast<size_t>((e.pos.y + y) * w + e.pos.x + x)] = i;
    }
    return owner;
}

// Between the material of two entries: at least `gapY` free cells along every column, and at
// least `gapX` free cells along every row between entries of one row (the same y).
testing::AssertionResult clearances(int w, int h, int gapX, int gapY) {
    const std::vector<int> owner = owners(w, h);
    auto at = [&](int x, int y) { return owner[static_cast<size_t>(y * w + x)]; };
    for (int x = 0; x < w; ++x) {
        int last = -1, lastY = 0;
        for (int y = 0; y < h; ++y) {
            const int o = at(x, y);
            if (o < 0)
                continue;
            if (last >= 0 && o != last && y - lastY - 1 < gapY)
                return testing::AssertionFailure() << "entries " << last << " and " << o << " are "
                                                   << y - lastY - 1 << " apart in column " << x;
            last = o;
            lastY = y;
        }
    }
    for (int y = 0; y < h; ++y) {
        int last = -1, lastX = 0;
        for (int x = 0; x < w; ++x) {
            const int o = at(x, y);
            if (o < 0)
                continue;
            if (last >= 0 && o != last && FnestParts[o].pos.y == FnestParts[last].pos.y &&
                x - lastX - 1 < gapX)
                return testing::AssertionFailure() << "entries " << last << " and " << o << " are "
                                                   << x - lastX - 1 << " apart in row " << y;
            last = o;
            lastX = x;
        }
    }
    return testing::AssertionSuccess();
}

class Staggered : public PlacementFixture {
  protected:
    // One circle of diameter 20 with the given copies, on a sheet of 0..1000 x 0..1000 without a
    // dead zone; the part's own spacing on each side as given.
    void circle_part(int32_t quantity, int32_t trimX = 0, int32_t trimY = 0) {
        add_part(circle(20), quantity);
        finish_parts();
        parts_list[0].trim_x0 = parts_list[0].trim_x1 = trimX;
        parts_list[0].trim_y0 = parts_list[0].trim_y1 = trimY;
        open_sheet(1000, 1000);
        Set_part(0, kBlockSingle);
    }
};

// Circles of diameter 20 in a room of 100 x 110: the best layout has pitch 20 and the odd rows
// shifted by half of it, lowered into the gaps of the row below: six rows of 5 and 4 (27) where
// the square grid holds 25. Recorded at an origin, the rows alternate their start and step and no
// two circles come closer than the spacing.
TEST_F(Staggered, CirclesPackInShiftedRows) {
    for (int16_t gap : {0, 1}) {
        SetUp();
        gap_a = gap_b = gap;
        circle_part(100);
        ASSERT_EQ(Find_staggered(100, 110), 1) << gap;
        const StaggeredLayout s = staggered_layout;
        EXPECT_EQ(s.found, 1);
        EXPECT_EQ(s.pitch, 20) << gap;
        EXPECT_EQ(s.odd_shift, 10) << gap;
        EXPECT_EQ(s.even_count, 5);
        EXPECT_EQ(s.odd_count, 4);
        EXPECT_EQ(s.full_rows, 6) << gap;
        EXPECT_EQ(s.extra_count, 0);
        EXPECT_EQ(s.total, 27) << gap;
        // Lowered into the gaps, but not below the spacing (a circle packing steps by about
        // 0.87 of the pitch).
        EXPECT_GE(s.odd_step, 16) << gap;
        EXPECT_LT(s.odd_step, 20) << gap;
        EXPECT_EQ(s.height, 20 + 3 * s.odd_step + 2 * s.even_step);
        EXPECT_LE(s.height, 110);
        EXPECT_EQ(s.width, 100);

        staggered_winner = s;
        Record_staggered(100, 200);
        ASSERT_EQ(nest_count, 27) << gap;
        EXPECT_EQ(placed_list_count, 27);
        EXPECT_EQ(placed_count, 27);
        EXPECT_EQ(regular_placed, 27);
        EXPECT_EQ(quantity_left[0], 100 - 27);
        EXPECT_EQ(block_number, 6); // one block number per row
        std::map<int, std::vector<int>> rows;
        for (int i = 0; i < nest_count; ++i) {
            EXPECT_EQ(placed_list[i].copies, 1);
            EXPECT_EQ(placed_list[i].x1 - placed_list[i].x0, 20);
            EXPECT_EQ(FnestParts[i].type, kNestSingle);
            rows[FnestParts[i].pos.y].push_back(FnestParts[i].pos.x);
        }
        ASSERT_EQ(rows.size(), 6u);
        int n = 0, y = 200;
        for (const auto& [rowY, xs] : rows) {
            EXPECT_EQ(rowY, y) << "row " << n;
            const bool odd = n % 2 == 1;
            ASSERT_EQ(xs.size(), odd ? 4u : 5u) << "row " << n;
            for (size_t i = 0; i < xs.size(); ++i)
                EXPECT_EQ(xs[i], 100 + (odd ? 10 : 0) + 20 * static_cast<int>(i)) << "row " << n;
            y += odd ? s.even_step : s.odd_step;
            ++n;
        }
        EXPECT_TRUE(enginetest::no_overlap(1000, 1000)) << gap;
        EXPECT_TRUE(clearances(1000, 1000, 0, gap)) << gap;
    }
}

// The side-by-side pitch: copies of a circle with 2 cells of its own spacing on each side are 24
// apart and 4 cells clear; they move together until only gap_b (1) is left: pitch 21. A room of
// one row takes (a + L - l) / L copies at that first pitch, whatever the shift.
TEST_F(Staggered, TightestPitchKeepsTheSpacing) {
    gap_a = gap_b = 1;
    circle_part(100, 2);
    ASSERT_EQ(Find_staggered(87, 25), 1);
    const StaggeredLayout s = staggered_layout;
    EXPECT_EQ(s.pitch, 21);
    EXPECT_EQ(s.even_count, 4); // (87 + 21 - 24) / 21
    EXPECT_EQ(s.full_rows, 1);
    EXPECT_EQ(s.total, 4);
    EXPECT_EQ(s.height, 20);
    staggered_winner = s;
    Record_staggered(100, 100);
    ASSERT_EQ(nest_count, 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(FnestParts[i].pos.x - FnestParts[i - 1].pos.x, 21);
    EXPECT_TRUE(clearances(1000, 1000, 1, 1));
    EXPECT_TRUE(enginetest::no_overlap(1000, 1000));
}

// Over rooms, spacings and quantities every layout lies inside its room and its box, holds the
// copies it counts, and keeps its circles apart: rows two apart, which hold copies straight above
// each other, never come closer than one copy stacked on another (with wide pitches the shifted
// rows interleave, and steps measured against the shifted row alone let them overlap).
TEST_F(Staggered, EveryLayoutKeepsItsCopiesApart) {
    int layouts = 0;
    for (int32_t trim : {0, 2})
        for (int16_t gap : {0, 1, 3})
            for (int32_t a : {40, 61, 87, 130, 200})
                for (int32_t b : {20, 45, 110, 200})
                    for (int32_t quantity : {3, 1000}) {
                        SetUp();
                        gap_a = gap_b = gap;
                        circle_part(quantity, trim, trim);
                        const std::string name = "trim " + std::to_string(trim) + " gap " +
                                                 std::to_string(gap) + " room " +
                                                 std::to_string(a) + " x " + std::to_string(b) +
                                                 " quantity " + std::to_string(quantity);
                        if (Find_staggered(a, b) == 0)
                            continue;
                        ++layouts;
                        const StaggeredLayout s = staggered_layout;
                        EXPECT_LE(s.width, a) << name;
                        EXPECT_LE(s.height, b) << name;
                        staggered_winner = s;
                        Record_staggered(10, 10);
                        ASSERT_EQ(nest_count, s.total) << name;
                        for (int i = 0; i < nest_count; ++i) {
                            EXPECT_LE(FnestParts[i].pos.x + 20 + 2 * trim, 10 + s.width) << name;
                            EXPECT_LE(FnestParts[i].pos.y + 20 + 2 * trim, 10 + s.height) << name;
                        }
                        EXPECT_TRUE(enginetest::no_overlap(300, 300)) << name;
                        // Copies are moved together only down to the spacing gap, never closer
                        // than the part's own spacing puts them.
                        const int keep = std::min<int>(gap, 2 * trim);
                        EXPECT_TRUE(clearances(300, 300, keep, keep)) << name;
                    }
    EXPECT_GT(layouts, 60);
}

// Rooms too small: narrower or lower than one pitch cell, or without room for a second column
// (the search stops at the first pitch that does not fit) give no layout.
TEST_F(Staggered, RoomsWithoutALayout) {
    circle_part(100);
    struct Case {
        int32_t a, b;
        int found;
        int32_t total;
    } cases[] = {{19, 100, 0, 0}, {100, 19, 0, 0}, {39, 100, 0, 0}, {40, 20, 1, 2}, {20, 20, 0, 0}};
    for (const Case& c : cases) {
        staggered_layout.found = 77;
        EXPECT_EQ(Find_staggered(c.a, c.b), c.found) << c.a << " x " << c.b;
        EXPECT_EQ(staggered_layout.total, c.total) << c.a << " x " << c.b;
        EXPECT_EQ(staggered_layout.found, c.found) << c.a << " x " << c.b;
    }
}

// The copies stop at the quantity: the row that would pass it is cut and becomes the extra row.
// The layout is as wide as the copies it holds, so the rest of the room stays free.
TEST_F(Staggered, RowsAreCutAtTheQuantity) {
    struct Case {
        int32_t quantity;
        int32_t full, extra, total, width, height;
    } cases[] = {
        {7, 1, 2, 7, 100, -1}, // 5 + 2 of the odd row
        {3, 0, 3, 3, 60, 20},  // less than one row: 3 copies, 60 wide
        {9, 2, 0, 9, 100, -1}, // exactly two rows
        {1, 0, 1, 1, 20, 20},
    };
    for (const Case& c : cases) {
        SetUp();
        circle_part(c.quantity);
        ASSERT_EQ(Find_staggered(100, 110), 1) << c.quantity;
        const StaggeredLayout s = staggered_layout;
        EXPECT_EQ(s.full_rows, c.full) << c.quantity;
        EXPECT_EQ(s.extra_count, c.extra) << c.quantity;
        EXPECT_EQ(s.total, c.total) << c.quantity;
        EXPECT_EQ(s.width, c.width) << c.quantity;
        const int32_t height = c.height > 0 ? c.height : 20 + s.odd_step;
        EXPECT_EQ(s.height, height) << c.quantity;
        staggered_winner = s;
        Record_staggered(0, 0);
        EXPECT_EQ(nest_count, c.total) << c.quantity;
        EXPECT_EQ(quantity_left[0], 0) << c.quantity;
        EXPECT_TRUE(enginetest::no_overlap(1000, 1000)) << c.quantity;
        // Every copy inside the layout's box.
        for (int i = 0; i < nest_count; ++i) {
            EXPECT_LE(FnestParts[i].pos.x + 20, s.width) << c.quantity << " copy " << i;
            EXPECT_LE(FnestParts[i].pos.y + 20, s.height) << c.quantity << " copy " << i;
        }
        // The extra row starts where its parity says: an odd extra row is shifted.
        if (c.full == 1) {
            EXPECT_EQ(FnestParts[5].pos.x, s.odd_shift) << c.quantity;
        }
    }
}

// Recording stops when the sheet is full.
TEST_F(Staggered, RecordingStopsWhenTheSheetIsFull) {
    circle_part(100);
    ASSERT_EQ(Find_staggered(100, 110), 1);
    staggered_winner = staggered_layout;
    max_places = 5;
    Record_staggered(0, 0);
    EXPECT_EQ(nest_count, 5);
    EXPECT_EQ(sheet_full, 1);
    EXPECT_EQ(filler_left, 0);
    EXPECT_EQ(quantity_left[0], 95);
}

// Count_block takes the staggered layout as one block for the part's own entry only; its rotated
// entry keeps the plain grid.
TEST_F(Staggered, CountBlockUsesTheLayoutForTheUnrotatedEntry) {
    circle_part(100);
    parts_list[1].size_x = parts_list[1].size_y = 20;
    parts_list[1].quantity = 1;
    parts_list[1].top_limit = 1 << 30;
    for (int entry : {0, 1}) {
        Set_part(entry, kBlockSingle);
        FreeRect r{50, 60, 150, 170};
        int32_t nx = 0, ny = 0, fce = 0;
        aArrayFit a{};
        Count_block(r, nx, ny, fce, kBlockSingle, a, 1);
        if (entry == 0) {
            EXPECT_EQ(nx, 1);
            EXPECT_EQ(ny, 1);
            EXPECT_EQ(r.x1, 50 + staggered_layout.width);
            EXPECT_EQ(r.y1, 60 + staggered_layout.height);
            EXPECT_EQ(staggered_layout.total, 27);
        } else {
            EXPECT_EQ(nx, 5);
            EXPECT_EQ(ny, 5);
            EXPECT_EQ(r.x1, 150);
            EXPECT_EQ(r.y1, 160);
        }
        EXPECT_EQ(fce, 70) << entry;
    }
}

// Block type 3 (the circular-parts method) chooses by yield with staggered layouts allowed: the
// queue records the layout row by row and the rest of the rectangle right of and above it stays
// free for the next part.
TEST_F(Staggered, BlockTypeThreePlacesTheLayout) {
    circle_part(27);
    int32_t end[2] = {0, 0};
    ASSERT_EQ(Place_in_rect(end, FreeRect{100, 100, 200, 210}, 3, 0), 1);
    EXPECT_EQ(nest_count, 27);
    EXPECT_EQ(quantity_left[0], 0);
    EXPECT_EQ(end[0], 200);
    EXPECT_EQ(end[1], 100 + staggered_winner.height);
    EXPECT_TRUE(enginetest::no_overlap(1000, 1000));
    // Without the staggered flag the same rectangle takes the square grid of 25.
    SetUp();
    circle_part(27);
    ASSERT_EQ(Place_in_rect(end, FreeRect{100, 100, 200, 210}, 1, 0), 1);
    EXPECT_EQ(nest_count, 25);
}

} // namespace
