// The raster placement: interior fill of orientations, the sweep with its spacing against a
// cell-by-cell reference, the area fill of a coarse rectangle and the flood fill of large parts.
#include "placement_fixture.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace {

using enginetest::PlacementFixture;
using enginetest::square;

class GridPlace : public PlacementFixture {
  protected:
    aScaledGrid coarse;
    // A coarse grid of w x h cells, all free, as the coarse-region fill keeps it.
    void coarse_area(int w, int h, int scale = 1) {
        grid_scale = static_cast<int16_t>(scale);
        coarse.init(w, h, scale);
        coarse.fill(1);
        coarse_grid = &coarse;
        coarse_w = w;
        coarse_h = h;
        coarse_rem_x = coarse_rem_y = 0;
    }
};

// Every pair of entries is at least `clear` free cells apart along x or along y, and every entry
// keeps `border` cells from the frame's edges.
testing::AssertionResult kept_apart(int clear, int border, int w, int h) {
    for (int i = 0; i < nest_count; ++i) {
        const CellRect a = FnestParts[i].box();
        if (a.x0 < border || a.y0 < border || a.x1 > w - 1 - border || a.y1 > h - 1 - border)
            return testing::AssertionFailure() << "entry " << i << " too close to the edge";
        for (int j = i + 1; j < nest_count; ++j) {
            const CellRect b = FnestParts[j].box();
            const int gx = std::max(b.x0 - a.x1 - 1, a.x0 - b.x1 - 1);
            const int gy = std::max(b.y0 - a.y1 - 1, a.y0 - b.y1 - 1);
            if (std::max(gx, gy) < clear)
                return testing::AssertionFailure() << "entries " << i << " and " << j << " are "
                                                   << std::max(gx, gy) << " apart";
        }
    }
    return testing::AssertionSuccess();
}

// 10 x 10 squares in an empty 100 x 50 area with no spacing.
//
// When the coarse grid is the area itself, the small-part rule does not apply (10 is not below
// 100 / 20): every copy comes from the band search, which wants the row before a band and the
// column before it as free as the band itself, so copies start at (1, 1) and keep a one-cell lane
// between them: columns 1, 12, .., 89 and rows 1, 12, 23, 34 give 9 x 4 = 36.
//
// In a sheet-sized coarse grid the smallest part is "small" and is swept over the whole area from
// (0, 0). The sweep tries every corner that keeps the box inside the area's last column and row,
// so the area takes 10 x 5 = 50 (read literally, the last column and row were never tried and
// only 9 x 4 fitted).
TEST_F(GridPlace, EmptyAreaWithoutSpacing) {
    struct Case {
        const char* name;
        int coarseW, coarseH;
        int copies;
        CellPos first, pitch;
    } cases[] = {
        {"area is the coarse grid: band search", 100, 50, 36, {1, 1}, {11, 11}},
        {"area in a sheet-sized grid: small part", 1000, 1000, 50, {0, 0}, {10, 10}},
    };
    for (const Case& c : cases) {
        SetUp();
        add_part(square(10), 100);
        finish_parts();
        coarse_area(c.coarseW, c.coarseH);
        int32_t places = 2000;
        Grid_nest_area(0, 0, 100, 50, places);
        EXPECT_EQ(nest_count, c.copies) << c.name;
        EXPECT_EQ(places, 2000 - c.copies) << c.name;
        EXPECT_EQ(Fparts[0].quantity, 100 - c.copies) << c.name;
        EXPECT_TRUE(enginetest::no_overlap(100, 50)) << c.name;
        ASSERT_GT(nest_count, 1) << c.name;
        EXPECT_EQ(FnestParts[0].pos, c.first) << c.name;
        for (int i = 0; i < nest_count; ++i) {
            EXPECT_EQ((FnestParts[i].pos.x - c.first.x) % c.pitch.x, 0) << c.name << " " << i;
            EXPECT_EQ((FnestParts[i].pos.y - c.first.y) % c.pitch.y, 0) << c.name << " " << i;
            EXPECT_EQ(FnestParts[i].type, kNestSingle);
            EXPECT_EQ(FnestParts[i].window_fill, 0);
        }
    }
}

// With gap_a 2 and gap_b 5 every clearance walk is 5 cells long: copies keep 5 free cells to each
// other and to the area's edges. (The band search over columns looks at a band of the part's
// height plus one coarse cell, so it needs a coarse cell of at least 2 x gap_b cells to admit a
// column padded by 2 x gap_b.)
TEST_F(GridPlace, SpacingKeepsTheLargerGapEverywhere) {
    for (int coarseSide : {10, 100}) {
        SetUp();
        gap_a = 2;
        gap_b = 5;
        add_part(square(10), 100);
        finish_parts();
        coarse_area(coarseSide, coarseSide == 10 ? 5 : 100, 10);
        int32_t places = 2000;
        Grid_nest_area(0, 0, 10, 5, places);
        EXPECT_GT(nest_count, 4) << coarseSide;
        EXPECT_TRUE(kept_apart(5, 5, 100, 50)) << coarseSide;
        EXPECT_TRUE(enginetest::no_overlap(100, 50)) << coarseSide;
    }
}

TEST_F(GridPlace, PartsAlreadyNestedArePaintedIn) {
    add_part(square(10), 100);
    finish_parts();
    coarse_area(1000, 1000);
    // A placed 40 x 40 square at (30, 5).
    FnestParts[0] = aNestPart{};
    add_part(square(40), 0);
    finish_parts();
    FnestParts[0].part = 1;
    FnestParts[0].pos = CellPos{30, 5};
    FnestParts[0].size = CellPos{40, 40};
    nest_count = 1;
    int32_t places = 2000;
    Grid_nest_area(0, 0, 100, 50, places);
    EXPECT_TRUE(enginetest::no_overlap(100, 50));
    EXPECT_GT(nest_count, 20);
}

// Fill_shape: a shape too narrow for three clear cells beside its outline is never rasterised;
// a boundary cell near the row end does not seed from cells beyond the box.
TEST_F(GridPlace, InteriorSeeds) {
    aGrid raster;
    const aBound narrow = enginetest::rect_bound(4, 12);
    EXPECT_EQ(Fill_shape(raster, narrow.count, 4, 12, narrow.boundx.data()), 0);
    const aBound wide = enginetest::rect_bound(5, 12);
    ASSERT_EQ(Fill_shape(raster, wide.count, 5, 12, wide.boundx.data()), 1);
    EXPECT_EQ(raster.count_free_all(), 5 * 12); // material = 1: boundary and interior
    // A lone column at x = 3 of a 6-wide box: the cells right of it end at the box edge.
    std::vector<CellPos> column;
    for (int16_t y = 0; y < 12; ++y)
        column.push_back(CellPos{3, y});
    const aBound line = enginetest::make_bound(6, 12, column);
    EXPECT_EQ(Fill_shape(raster, line.count, 6, 12, line.boundx.data()), 0);

    // An orientation that cannot be seeded is never placed.
    add_part(narrow, 10);
    finish_parts();
    coarse_area(1000, 1000);
    int32_t places = 2000;
    Grid_nest_area(0, 0, 100, 50, places);
    EXPECT_EQ(nest_count, 0);
}

// A part of 2000 x 1000 cells fills without running out of stack (the fill once pushed every
// neighbour of every cell onto a stack of w x h - 1 slots).
TEST_F(GridPlace, LargePartFills) {
    const aBound big = enginetest::rect_bound(2000, 1000);
    aGrid raster;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Fill_shape(raster, big.count, 2000, 1000, big.boundx.data()), 1);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    EXPECT_EQ(raster.count_free_all(), 2000LL * 1000);
    std::printf("fill of a 2000 x 1000 part: %lld ms\n", static_cast<long long>(ms));
    aGrid empty(30, 30);
    empty.fill(0);
    EXPECT_EQ(Flood_fill(empty, 5, 5), 900);
    EXPECT_EQ(Flood_fill(empty, 5, 5), 0); // already set
}

// The sweep's word-wide test against the rule cell by cell: the first accepted corner on random
// areas must be the one a literal walk over the boundary points and their eight spacing rays
// finds.
TEST_F(GridPlace, SweepMatchesTheCellByCellRule) {
    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    const std::vector<enginetest::Point> poly = {{0, 0}, {17, 3}, {21, 15}, {6, 19}, {2, 9}};
    std::vector<CellPos> cells = enginetest::polygon_cells(poly);
    const aBound outline = enginetest::make_bound(22, 20, cells, 300);
    add_part(outline, 1000);
    finish_parts();
    HpartsShape& hs = Hparts_shape(0, 0);
    ASSERT_TRUE(hs.filled);
    const aShape& s = Fparts[0].shape(0);
    for (int trial = 0; trial < 60; ++trial) {
        gap_a = static_cast<int16_t>(rng() % 3);
        gap_b = static_cast<int16_t>(rng() % 4);
        const int W = 60 + static_cast<int>(rng() % 90), H = 40 + static_cast<int>(rng() % 40);
        aGrid area(W, H);
        area.fill(1);
        for (int k = 0; k < 12; ++k) {
            const int x = static_cast<int>(rng() % W), y = static_cast<int>(rng() % H);
            const int w = 1 + static_cast<int>(rng() % 12), h = 1 + static_cast<int>(rng() % 12);
            for (int yy = y; yy < y + h; ++yy)
                area.set_range(yy, x, x + w - 1, false);
        }
        const int n = std::max(gap_a, gap_b);
        auto free_at = [&](int x, int y) { return area.test_cell(x, y) == 1; };
        auto literal = [&](int e, int d) {
            for (const CellPos& p : s.boundx) {
                if (!free_at(p.x + e, p.y + d))
                    return false;
                static const int dirs[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                               {0, -1}, {1, -1}, {1, 0},  {1, 1}};
                for (const auto& dir : dirs) {
                    if (hs.raster.test_cell(p.x + dir[0], p.y + dir[1]) == 1)
                        continue;
                    for (int k = 1; k <= n; ++k)
                        if (!free_at(p.x + e + k * dir[0], p.y + d + k * dir[1]))
                            return false;
                }
            }
            return true;
        };
        CellPos expected{-1, -1};
        for (int d = 0; d <= H - s.height && expected.x < 0; ++d)
            for (int e = 0; e <= W - s.width; ++e)
                if (literal(e, d)) {
                    expected = CellPos{static_cast<int16_t>(e), static_cast<int16_t>(d)};
                    break;
                }
        nest_count = 0;
        x_lo = y_lo = 0;
        x_hi = W - 1;
        y_hi = H - 1;
        repeat_fill = 0;
        int32_t remaining = 1 << 20, places = 100;
        Sweep_place(area, 0, 0, CellPos{0, 0}, remaining, places);
        if (expected.x < 0) {
            EXPECT_EQ(nest_count, 0) << "seed " << seed << " trial " << trial;
        } else {
            ASSERT_EQ(nest_count, 1) << "seed " << seed << " trial " << trial;
            EXPECT_EQ(FnestParts[0].pos, expected) << "seed " << seed << " trial " << trial;
        }
    }
}

TEST_F(GridPlace, ProfilesOfAnOrientationAndAnArea) {
    add_part(square(10), 1);
    finish_parts();
    const HpartsShape& hs = Hparts_shape(0, 0);
    ASSERT_TRUE(hs.filled);
    EXPECT_EQ(hs.max_row_fill, 10);
    EXPECT_EQ(hs.max_col_fill, 10);
    EXPECT_EQ(hs.row[3].longest, 10);
    aGrid area(20, 8);
    area.fill(1);
    area.set_range(2, 5, 9, false);
    OpenSpace profile;
    Open_space(area, CellPos{20, 8}, profile, 1);
    EXPECT_EQ(profile.max_row_free, 20);
    EXPECT_EQ(profile.row[2].filled, 15);
    EXPECT_EQ(profile.row[2].longest, 10);
    EXPECT_EQ(profile.col[6].filled, 7);
    EXPECT_EQ(profile.col[6].longest, 5);
    grid_scale = 1;
    Open_space_band(area, profile, 3, 2); // rows 3 .. 5
    EXPECT_EQ(profile.col[6].filled, 3);
    EXPECT_EQ(profile.col[6].longest, 3);
}

// The column profiles (free cells and the longest free run of each column, over the whole area
// and over a band of rows) agree with a cell-by-cell count on random areas of every width, with
// long empty and full stretches and scattered cells.
TEST_F(GridPlace, ColumnProfilesCountEveryCell) {
    const unsigned seed = 23;
    std::mt19937 rng(seed);
    grid_scale = 1;
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 40);
        aGrid area(w, h);
        area.fill(0);
        const int density = static_cast<int>(rng() % 101);
        for (int y = 0; y < h; ++y) {
            const int kind = static_cast<int>(rng() % 4); // empty row, full row, stretches, cells
            for (int x = 0; x < w; ++x) {
                const bool on = kind == 0   ? false
                                : kind == 1 ? true
                                : kind == 2 ? (x / 70 + y) % 2 == 0
                                            : static_cast<int>(rng() % 100) < density;
                if (on)
                    area.set_cell(x, y);
            }
        }
        const int first = static_cast<int>(rng() % h);
        const int rows = static_cast<int>(rng() % (h - first + 1));
        OpenSpace whole, band;
        Open_space(area, CellPos{static_cast<int16_t>(w), static_cast<int16_t>(h)}, whole, 1);
        band = whole;
        Open_space_band(area, band, first, rows);
        const int bandLast = std::min(first + rows, h - 1);
        for (int x = 0; x < w; ++x) {
            int count = 0, run = 0, longest = 0, bandCount = 0, bandRun = 0, bandLongest = 0;
            for (int y = 0; y < h; ++y) {
                const bool on = area.bit(x, y);
                count += on;
                run = on ? run + 1 : 0;
                longest = std::max(longest, run);
                if (y >= first && y <= bandLast) {
                    bandCount += on;
                    bandRun = on ? bandRun + 1 : 0;
                    bandLongest = std::max(bandLongest, bandRun);
                }
            }
            const std::string what = "seed " + std::to_string(seed) + " round " +
                                     std::to_string(round) + " column " + std::to_string(x);
            ASSERT_EQ(whole.col[static_cast<size_t>(x)].filled, count) << what;
            ASSERT_EQ(whole.col[static_cast<size_t>(x)].longest, longest) << what;
            ASSERT_EQ(band.col[static_cast<size_t>(x)].filled, bandCount) << what;
            ASSERT_EQ(band.col[static_cast<size_t>(x)].longest, bandLongest) << what;
        }
    }
}

// The small-part threshold of windows and free rectangles is 30 times the smallest part area held
// to 16 bits: from 1093 cells on it stays at the largest 16-bit value instead of wrapping to a
// small or negative size that would switch the rule off for large parts.
TEST_F(GridPlace, SmallPartLimitHoldsToSixteenBits) {
    struct Case {
        uint32_t minArea;
        int16_t limit;
    };
    for (const Case c : {Case{10, 300}, Case{1092, 32760}, Case{1093, 32767}, Case{2185, 32767},
                         Case{100000, 32767}}) {
        min_area = c.minArea;
        int32_t places = 10;
        Grid_nest_window(4, 4, CellPos{0, 0}, places);
        EXPECT_EQ(small_w, c.limit) << c.minArea;
        EXPECT_EQ(small_h, c.limit) << c.minArea;
    }
}

} // namespace
