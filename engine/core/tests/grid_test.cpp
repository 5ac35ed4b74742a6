// The raster grid: sizes and storage, cell access at the edges, fill, copy, the coarse grid,
// rounding to cells, and the word-wide row operations against a cell-by-cell walk.
#include "engine/core/grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A negative side counts as 0 while the other side keeps its value: -3 x 5 becomes 0 x 5. A grid
// with either side 0 has no storage, and fill reports that with -1. Widths 64 and 65 fall on
// either side of a 64-column boundary.
TEST(Grid, SizesAndStorage) {
    struct Case {
        int w, h;
        int width, height;
        bool storage;
    } cases[] = {
        {3, 3, 3, 3, true},   {8, 2, 8, 2, true},   {0, 5, 0, 5, false},  {-3, 5, 0, 5, false},
        {5, -1, 5, 0, false}, {64, 1, 64, 1, true}, {65, 2, 65, 2, true},
    };
    for (const Case& c : cases) {
        aGrid g(c.w, c.h);
        EXPECT_EQ(g.width(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(g.height(), c.height) << c.w << "x" << c.h;
        EXPECT_EQ(g.has_storage(), c.storage) << c.w << "x" << c.h;
        EXPECT_EQ(g.fill(1), c.storage ? 0 : -1);
    }
}

TEST(Grid, CellAccessAtTheEdges) {
    aGrid g(3, 3);
    ASSERT_EQ(g.fill(0), 0);
    // Each cell is its own: setting (0, 1) and (2, 2) touches nothing else.
    EXPECT_EQ(g.set_cell(0, 1), 0);
    EXPECT_EQ(g.set_cell(2, 2), 0);
    // The whole grid is walked so that a write landing in a neighbouring row or column is caught
    // as well as a missing one.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(g.test_cell(x, y), (x == 0 && y == 1) || (x == 2 && y == 2)) << x << "," << y;
    EXPECT_EQ(g.clear_cell(0, 1), 0);
    EXPECT_EQ(g.test_cell(0, 1), 0);

    // With 3 x 3 cells the valid indices are 0 to 2, so 3 and -1 are the nearest misses on each
    // axis. All three calls answer -1, which keeps "outside" distinct from a clear cell's 0.
    struct Outside {
        int x, y;
    } outside[] = {{3, 0}, {0, -1}, {-1, 0}, {0, 3}, {32767, 0}};
    for (const Outside& o : outside) {
        EXPECT_EQ(g.test_cell(o.x, o.y), -1);
        EXPECT_EQ(g.set_cell(o.x, o.y), -1);
        EXPECT_EQ(g.clear_cell(o.x, o.y), -1);
    }
    aGrid empty(0, 5);
    EXPECT_EQ(empty.test_cell(0, 0), -1);
    EXPECT_EQ(empty.set_cell(0, 0), -1);
}

// The grid is filled with 1 again before fill(0), so that there are set cells for it to clear.
// Width 70 makes a row longer than 64 columns.
TEST(Grid, FillOnlyOneSets) {
    aGrid g(70, 3);
    g.fill(1);
    EXPECT_EQ(g.count_free_all(), 70 * 3);
    g.fill(2);
    EXPECT_EQ(g.count_free_all(), 0);
    g.fill(1);
    g.fill(0);
    EXPECT_EQ(g.count_free_all(), 0);
    g.fill(-1);
    EXPECT_EQ(g.count_free_all(), 0);
}

TEST(Grid, CopyFromIsDeep) {
    // The target starts at 2 x 2 to show that copy_from takes over the source's size, including an
    // empty one, which leaves the target without storage.
    aGrid a(10, 4), b(2, 2);
    a.fill(0);
    a.set_cell(9, 3);
    b.copy_from(a);
    EXPECT_EQ(b.width(), 10);
    EXPECT_EQ(b.height(), 4);
    EXPECT_EQ(b.test_cell(9, 3), 1);
    a.clear_cell(9, 3);
    EXPECT_EQ(b.test_cell(9, 3), 1);
    aGrid empty(0, 0);
    b.copy_from(empty);
    EXPECT_FALSE(b.has_storage());
    EXPECT_EQ(b.test_cell(0, 0), -1);
}

// Negative fractions round up toward zero, so -2.5 gives -2. Values beyond the int range stop at
// its ends; the lowest is written as -2147483647 - 1 because 2147483648 does not fit an int.
TEST(Grid, CeilToInt) {
    struct Case {
        double value;
        int result;
    } cases[] = {{3.0, 3},   {3.0001, 4},        {-2.5, -2},
                 {0.0, 0},   {-0.0001, 0},       {0.5, 1},
                 {-3.0, -3}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ceil_to_int(c.value), c.result) << c.value;
}

TEST(Grid, ScaledGridTruncatesTowardZero) {
    aScaledGrid g;
    // The first two arguments count coarse cells and the third is the scale: 5 columns of 4 points
    // cover x = 0 to 19. Point (7, 9) falls in cell (7 / 4, 9 / 4) = (1, 2), and so does (6, 11)
    // further down.
    g.init(5, 5, 4);
    g.fill(0);
    g.set_point(7, 9);
    EXPECT_EQ(g.test_cell(1, 2), 1);
    g.set_point(-3, 0); // -3 / 4 is 0: coarse cell 0
    EXPECT_EQ(g.test_cell(0, 0), 1);
    g.set_point(-4, 0); // -4 / 4 is -1: outside, nothing happens
    g.set_point(20, 0); // coarse column 5: outside
    // Two cells are set, (1, 2) and (0, 0); the two outside points added none.
    EXPECT_EQ(g.count_free_all(), 2);
    g.clear_point(6, 11);
    EXPECT_EQ(g.test_cell(1, 2), 0);
    aScaledGrid zero;
    zero.init(2, 2, 0); // a scale below 1 counts as 1
    EXPECT_EQ(zero.scale(), 1);
}

TEST(Grid, CellPosAddsHalvesSeparately) {
    CellPos a{32767, -1}, b{1, 1};
    // x wraps from 32767 to -32768 and carries nothing into y, where -1 + 1 gives 0. In the packed
    // form y is the upper half, so {2, 3} becomes 0x00030002.
    CellPos c = a + b;
    EXPECT_EQ(c.x, -32768);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(cellpos_to_u32(CellPos{2, 3}), 0x00030002u);
    EXPECT_EQ(cellpos_from_u32(0xFFFF0001u).y, -1);
}

// Both corners of a CellRect belong to it: sharing the single cell (4, 4) is an overlap, while
// starting at 5 beside an end of 4 is not.
TEST(Grid, RectsOverlap) {
    EXPECT_EQ(rects_overlap(CellRect{0, 0, 4, 4}, CellRect{4, 4, 8, 8}), 1);
    EXPECT_EQ(rects_overlap(CellRect{0, 0, 4, 4}, CellRect{5, 0, 9, 4}), 0);
    EXPECT_EQ(rects_overlap(CellRect{0, 0, 4, 4}, CellRect{0, 5, 4, 9}), 0);
    EXPECT_EQ(rects_overlap(CellRect{2, 2, 3, 3}, CellRect{0, 0, 9, 9}), 1);
}

// ---- the word-wide row operations against a plain walk over the cells ----

struct Reference {
    int w, h;
    std::vector<int> cells;
    // Cells are stored row by row. There is no range check, so callers must test x and y first.
    int at(int x, int y) const { return cells[static_cast<size_t>(y * w + x)]; }
};

// Fills the grid and a plain model with the same cells, density being the percentage set: 0 sets
// none and 100 sets all. The row-by-row order of the loops has to match the index in
// Reference::at, since cells are only appended.
Reference random_grid(aGrid& g, std::mt19937& rng, int density) {
    Reference r{g.width(), g.height(), {}};
    g.fill(0);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            int v = static_cast<int>(rng() % 100) < density;
            r.cells.push_back(v);
            if (v)
                g.set_cell(x, y);
        }
    return r;
}

TEST(Grid, RowOperationsMatchACellWalk) {
    // The seed is fixed and std::mt19937 has a standardised sequence, so a failing round can be
    // repeated from the numbers in its message.
    const unsigned seed = 20261214;
    std::mt19937 rng(seed);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 4);
        aGrid g(w, h);
        Reference ref = random_grid(g, rng, static_cast<int>(rng() % 101));
        for (int q = 0; q < 20; ++q) {
            const int y = static_cast<int>(rng() % static_cast<unsigned>(h));
            // Both ends run from -10 to w + 9 and are drawn independently, so ranges hang over
            // either edge, lie wholly outside, or are empty when x1 is below x0.
            int x0 = static_cast<int>(rng() % static_cast<unsigned>(w + 20)) - 10;
            int x1 = static_cast<int>(rng() % static_cast<unsigned>(w + 20)) - 10;
            int free = 0;
            bool all = true, any = false; // an empty range is all free
            for (int x = x0; x <= x1; ++x) {
                bool inside = x >= 0 && x < w;
                int v = inside ? ref.at(x, y) : 0;
                free += v;
                any = any || v;
                // A column outside the grid adds nothing to the count but spoils "all free". For a
                // full row of width 5, the range 3 to 6 counts 2 free cells, any_free is true and
                // all_free is false.
                all = all && inside && v;
            }
            ASSERT_EQ(g.count_free(y, x0, x1), free) << "seed " << seed << " round " << round;
            ASSERT_EQ(g.any_free(y, x0, x1), any) << "seed " << seed << " round " << round;
            ASSERT_EQ(g.all_free(y, x0, x1), all) << "seed " << seed << " round " << round;
        }
        for (int y = 0; y < h; ++y) {
            int free = 0, longest = 0, run = 0;
            for (int x = 0; x < w; ++x) {
                if (ref.at(x, y)) {
                    ++free;
                    longest = std::max(longest, ++run);
                } else {
                    run = 0;
                }
            }
            // Starting at -1, which no row can yield, shows that row_profile writes both results.
            int gotFree = -1, gotLongest = -1;
            g.row_profile(y, gotFree, gotLongest);
            ASSERT_EQ(gotFree, free) << "seed " << seed << " round " << round << " row " << y;
            ASSERT_EQ(gotLongest, longest) << "seed " << seed << " round " << round << " row " << y;
        }
    }
}

// Applies a random stretch of one row to another grid and compares both the return value and every
// target cell with the model. The target has a second row that must stay as it was.
TEST(Grid, ApplyBitsMatchesACellWalk) {
    const unsigned seed = 77;
    std::mt19937 rng(seed);
    for (int round = 0; round < 300; ++round) {
        const int sw = 1 + static_cast<int>(rng() % 150), tw = 1 + static_cast<int>(rng() % 150);
        aGrid src(sw, 1), dst(tw, 2);
        Reference s = random_grid(src, rng, 50);
        Reference d = random_grid(dst, rng, 50);
        const int sx0 = static_cast<int>(rng() % static_cast<unsigned>(sw));
        // sx1 is inclusive and stays within sx0 to sw - 1, so the source range is never empty and
        // never leaves the source. Only the target side may overhang, with tx0 running from -80 to
        // tw + 19.
        const int sx1 = sx0 + static_cast<int>(rng() % static_cast<unsigned>(sw - sx0));
        const int tx0 = static_cast<int>(rng() % static_cast<unsigned>(tw + 100)) - 80;
        const bool invert = rng() % 2;
        const int op = static_cast<int>(rng() % 2);
        int expectedCount = 0;
        for (int sx = sx0; sx <= sx1; ++sx) {
            int bit = s.at(sx, 0) ^ (invert ? 1 : 0);
            // Counted before the target check: apply_bits returns the selected source bits,
            // including those that fall outside the target. With tx0 = -2 and three selected bits
            // in a row, only the third is written, yet the result is 3.
            expectedCount += bit;
            int tx = tx0 + sx - sx0;
            if (bit && tx >= 0 && tx < tw)
                d.cells[static_cast<size_t>(tx)] = op;
        }
        // A selected bit writes op to its target cell, 1 setting and 0 clearing it; unselected
        // cells keep their value. invert selects the clear source cells instead of the set ones.
        int n = dst.apply_bits(0, tx0, src.row(0), src.row_words(), sx0, sx1, invert, op);
        ASSERT_EQ(n, expectedCount) << "seed " << seed << " round " << round;
        for (int x = 0; x < tw; ++x) {
            ASSERT_EQ(dst.test_cell(x, 0), d.at(x, 0)) << "seed " << seed << " round " << round;
            ASSERT_EQ(dst.test_cell(x, 1), d.at(x, 1)) << "seed " << seed << " round " << round;
        }
        // The padding past the last column stays clear.
        int free = 0, longest = 0;
        dst.row_profile(0, free, longest);
        int expectedFree = 0;
        for (int x = 0; x < tw; ++x)
            expectedFree += d.at(x, 0);
        ASSERT_EQ(free, expectedFree) << "seed " << seed << " round " << round;
    }
}

} // namespace
