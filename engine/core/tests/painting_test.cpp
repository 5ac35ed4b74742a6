// Bound grids, hole marking, painting of outlines, combinations and arrays into window and coarse
// grids, and the clearance between outlines and between nest entries.
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using enginetest::make_bound;
using enginetest::Point;
using enginetest::rect_bound;
using enginetest::ring_cells;

// The bound grid as rows of '#' (material) and '.' (outside), row 0 first.
std::vector<std::string> picture(const aGrid& g) {
    std::vector<std::string> rows;
    for (int y = 0; y < g.height(); ++y) {
        std::string row;
        for (int x = 0; x < g.width(); ++x)
            row += g.test_cell(x, y) ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// A bound whose outline is the border of a region drawn as text ('#' = region), row 0 first.
aBound region_outline(const std::vector<std::string>& rows) {
    // The width comes from row 0, so the drawing needs at least one row, and the other rows must
    // be at least as long as the first; a shorter one would be read past its end.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    // Positions off the drawing count as not in the region. That makes region cells on the edge of
    // the box border cells, and it keeps the neighbour tests below from indexing outside the text.
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
               rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
    };
    std::vector<CellPos> cells;
    // A region cell is outline when one of its four side neighbours is outside; diagonal
    // neighbours are not looked at. A full 5 x 5 region gives its 16 edge cells, and the 9 inner
    // ones are left out, so the bound grid has to recover them by itself.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)))
                cells.push_back(CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    return make_bound(w, h, cells);
}

// Each picture serves as both input and expected result. Only its border cells go into the bound,
// so a match shows that the flood stopped at the outline and that the cells behind it kept their
// material.
TEST(BoundGrid, FloodsTheOutsideOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> region; // the material the bound grid must show
    } cases[] = {
        {"5x5 ring: no flood starts, all 25 cells material",
         {"#####", "#####", "#####", "#####", "#####"}},
        {"L: the notch is outside",
         {"###.....", "###.....", "###.....", "###.....", "########", "########", "########"}},
        {"U: the pocket opens to the border",
         {"##...##", "##...##", "##...##", "#######", "#######"}},
        {"a region inside the box away from its border",
         {".......", "..###..", ".#####.", "..###..", "......."}},
    };
    for (const Case& c : cases) {
        aBound b = region_outline(c.region);
        // The fill has to run before boundgrid is dereferenced on the next line, because picture()
        // reads the finished grid through that pointer.
        EXPECT_EQ(b.fill_boundgrid(), 1);
        EXPECT_EQ(picture(*b.boundgrid), c.region) << c.name;
    }
}

TEST(BoundGrid, CornerTouchingOutlineClosesItsInside) {
    // A diamond drawn with diagonal steps only.
    std::vector<CellPos> cells;
    // Four sides are drawn at once, from the top and bottom tips to the left and right ones. The
    // 20 pushes name 16 different cells: (4, 0) and (4, 8) come twice at i = 0, (8, 4) and (0, 4)
    // twice at i = 4. So make_bound also gets duplicates here.
    for (int i = 0; i <= 4; ++i) {
        cells.push_back(CellPos{static_cast<int16_t>(4 + i), static_cast<int16_t>(i)});
        cells.push_back(CellPos{static_cast<int16_t>(4 - i), static_cast<int16_t>(i)});
        cells.push_back(CellPos{static_cast<int16_t>(4 + i), static_cast<int16_t>(8 - i)});
        cells.push_back(CellPos{static_cast<int16_t>(4 - i), static_cast<int16_t>(8 - i)});
    }
    aBound b = make_bound(9, 9, cells);
    const aGrid& g = b.bound_grid();
    // Neighbouring outline cells touch only at their corners. A flood that also stepped diagonally
    // would slip between them and free the centre, so this holds only for a flood moving along
    // rows and columns.
    EXPECT_EQ(g.test_cell(4, 4), 0); // the centre is enclosed
    EXPECT_EQ(g.test_cell(4, 2), 0);
    EXPECT_EQ(g.test_cell(0, 0), 1);
    EXPECT_EQ(g.test_cell(8, 8), 1);
    EXPECT_EQ(g.count_free_all(), 81 - 41); // 16 outline cells and 25 inside
}

TEST(BoundGrid, EnclosedIslandStaysMaterial) {
    // Two nested rings: the space between them is enclosed, so it is material like the rest.
    std::vector<CellPos> cells = ring_cells(0, 0, 9, 9);
    std::vector<CellPos> inner = ring_cells(3, 3, 3, 3);
    cells.insert(cells.end(), inner.begin(), inner.end());
    aBound b = make_bound(9, 9, cells);
    // The outer ring takes up the whole border of the box, which leaves the flood no free cell to
    // start from. The gap between the rings is therefore not reached, and no cell of the 81 is
    // free.
    EXPECT_EQ(b.bound_grid().count_free_all(), 0);
}

TEST(Holes, RingOfFourByFourFreesFourCells) {
    // The ring cells are given in the coordinates of the part's grid, not relative to the hole:
    // the 4 x 4 ring starts at (2, 2) and covers columns and rows 2 to 5.
    aBound hole = make_bound(4, 4, ring_cells(2, 2, 4, 4));
    aGrid g(8, 8);
    // Zero is material, so the grid starts as a solid part. Marking a hole sets its inside cells
    // to 1 and adds their number to the counter.
    g.fill(0);
    int32_t counter = 0;
    hole.hole_in_part(g, counter);
    EXPECT_EQ(counter, 4); // 16 span cells less 12 outline cells
    std::set<std::pair<int, int>> freed;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.test_cell(x, y))
                freed.insert({x, y});
    EXPECT_EQ(freed, (std::set<std::pair<int, int>>{{3, 3}, {4, 3}, {3, 4}, {4, 4}}));
}

TEST(Holes, CountsCellsOutsideTheGridAllTheSame) {
    // This ring covers 3 to 6 both ways, so its inside is columns and rows 4 and 5. The 5 x 5 grid
    // ends at 4. The counter still rises by all four cells, from 10 to 14, so it cannot be taken
    // as the number of cells changed in the grid.
    aBound hole = make_bound(4, 4, ring_cells(3, 3, 4, 4));
    aGrid g(5, 5);
    g.fill(0);
    int32_t counter = 10;
    hole.hole_in_part(g, counter);
    EXPECT_EQ(counter, 14);
    EXPECT_EQ(g.count_free_all(), 1); // only (4, 4) lies inside the grid
    EXPECT_EQ(g.test_cell(4, 4), 1);
}

TEST(Holes, MissingColumnIsReportedAndSkipped) {
    // boundy names column 5 in row 1, boundx has no column 5.
    std::vector<CellPos> bx = {{2, 0}, {2, 2}, {3, 0}, {3, 2}};
    std::vector<CellPos> by = {{2, 0}, {3, 0}, {2, 1}, {5, 1}, {2, 2}, {3, 2}};
    // The constructor gets bx for both lists, and the assignment below then replaces boundy with
    // the longer list. This is how the two lists are made to disagree; boundx runs column by
    // column, boundy row by row.
    aBound hole(CellPos{6, 3}, 0, 4, 0, 0, bx.data(), bx.data());
    hole.boundy = by;
    aGrid g(6, 3);
    g.fill(0);
    int32_t counter = 0;
    // The capture must start before the call, since the message goes to standard output. Despite
    // its wording the message does not end the process: the call returns and the cells marked so
    // far stay in the grid.
    testing::internal::CaptureStdout();
    hole.hole_in_part(g, counter);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "aBound::hole_in_part - Fatal program.\n");
    EXPECT_EQ(g.test_cell(3, 1), 1); // marked before the missing column was met
}

TEST(Holes, EveryHoleOfAShapeOfThePartTable) {
    // This test has no fixture, so it clears the global part table itself, before use so that its
    // part gets index 0, and again at the end so that the part does not reach later tests.
    Reset_part_table();
    aBound holes[2] = {make_bound(4, 4, ring_cells(1, 1, 4, 4)),
                       make_bound(5, 3, ring_cells(6, 2, 5, 3))};
    aShape shape(0, 0, 0, 2, holes, 7000, rect_bound(12, 8));
    Fparts.push_back(aPart(1, "H", 0, 1, 96, 1, &shape, aCombiShape(), aArray{}, aArray{}, 0));
    aGrid g(12, 8);
    g.fill(0);
    int32_t counter = 0;
    free_part_holes(g, counter, 0, 0);
    EXPECT_EQ(counter, 4 + 3); // 2 x 2 and 3 x 1 inside cells
    EXPECT_EQ(g.count_free_all(), 7);
    EXPECT_EQ(g.test_cell(2, 2), 1);
    EXPECT_EQ(g.test_cell(9, 3), 1);
    Reset_part_table();
}

TEST(Painting, WindowRightOfTheOutlinePaintsNothing) {
    aBound b = rect_bound(4, 3);
    aGrid g(10, 10);
    g.fill(1);
    int32_t counter = 100;
    // The outline covers columns 5 to 8 and the window begins at column 20. Nothing overlaps, so
    // both the counter and the grid must stay as they were.
    b.occupy(g, CellRect{20, 0, 29, 9}, CellPos{5, 0}, counter);
    EXPECT_EQ(counter, 100);
    EXPECT_EQ(g.count_free_all(), 100);
}

TEST(Painting, CountsMaterialCellsAlsoOffTheGrid) {
    aBound b = rect_bound(4, 3); // 12 material cells
    aGrid g(2, 2);               // smaller than the window
    g.fill(1);
    int32_t counter = 0;
    b.occupy(g, CellRect{0, 0, 9, 9}, CellPos{0, 0}, counter);
    // The counter follows the window, not the grid: all 12 cells lie in the 10 x 10 window and are
    // subtracted, though the grid has only 4 cells to clear.
    EXPECT_EQ(counter, -12);
    EXPECT_EQ(g.count_free_all(), 0);
    // With the last argument true the cells are freed and added back, so -12 returns to 0. Moved
    // to (1, 1), the outline meets the 2 x 2 grid in that one cell, and (0, 0) stays occupied.
    b.paint(g, CellRect{0, 0, 9, 9}, CellPos{1, 1}, counter, true);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(g.test_cell(1, 1), 1);
    EXPECT_EQ(g.test_cell(0, 0), 0);
}

// Paints cell by cell as the outline's material is defined, for comparison.
void reference_paint(const aBound& b, std::vector<int>& cells, int gw, int gh,
                     const CellRect& window, CellPos pos, int32_t& counter, bool set) {
    const aGrid& bg = b.bound_grid();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int wx = pos.x + x, wy = pos.y + y;
            // Both window corners belong to the window. If x1 is below x0 or y1 below y0, every
            // cell is skipped here and nothing is counted.
            if (wx < window.x0 || wx > window.x1 || wy < window.y0 || wy > window.y1)
                continue;
            if (bg.test_cell(x, y) != 0)
                continue;
            counter += set ? 1 : -1;
            // Grid cell (0, 0) is the window's first corner. The window test above has already
            // ruled out negative values, so only the upper limits need checking, and the count is
            // taken before them so that cells off the grid are included.
            const int tx = wx - window.x0, ty = wy - window.y0;
            if (tx < gw && ty < gh)
                cells[static_cast<size_t>(ty * gw + tx)] = set ? 1 : 0;
        }
}

std::vector<Point> random_polygon(std::mt19937& rng, double cx, double cy, double rmax) {
    // Between 3 and 12 corners, enough for a polygon in each round.
    const int n = 3 + static_cast<int>(rng() % 10);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
        angles.push_back(std::uniform_real_distribution<double>(0, 6.283185307)(rng));
    // Sorting puts the corners in turn round the centre. Joined in the order drawn, the edges
    // would criss-cross at random.
    std::sort(angles.begin(), angles.end());
    std::vector<Point> poly;
    for (double a : angles) {
        // The radius stays between 0.3 and 1 times rmax, so corners do not collapse onto the
        // centre and do not leave the circle the caller sized its box for.
        const double r = std::uniform_real_distribution<double>(rmax * 0.3, rmax)(rng);
        poly.push_back(Point{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return poly;
}

TEST(Painting, RandomPolygonPaintAgreesWithItsOutline) {
    const unsigned seed = 4122;
    // The fixed seed makes each run draw the same rounds. Adding, removing or reordering a draw
    // from rng changes all the cases after it.
    std::mt19937 rng(seed);
    for (int round = 0; round < 150; ++round) {
        const double rmax = 3 + static_cast<double>(rng() % 60);
        // The box leaves 1.5 cells between the circle and its border. For rmax = 3 it is 9 wide
        // with its centre at 4.5, so corners lie between 1.5 and 7.5.
        const int box = static_cast<int>(2 * rmax) + 3;
        std::vector<Point> poly = random_polygon(rng, box / 2.0, box / 2.0, rmax);
        aBound b = make_bound(box, box, enginetest::polygon_cells(poly));
        const aGrid& bg = b.bound_grid();
        const std::string where =
            "seed " + std::to_string(seed) + " round " + std::to_string(round);

        // The outline itself and the polygon's inside are material; what lies clearly outside
        // the polygon is not.
        for (const CellPos& c : b.boundx)
            ASSERT_EQ(bg.test_cell(c.x, c.y), 0) << where;
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) {
                // Cells closer than 1.5 to an edge are left out, because rasterising the edge may
                // put them on either side. Farther cells have one clear answer: 0 inside, 1
                // outside.
                const double d = enginetest::distance_to_edges(poly, x, y);
                if (d < 1.5)
                    continue;
                ASSERT_EQ(bg.test_cell(x, y), enginetest::inside_polygon(poly, x, y) ? 0 : 1)
                    << where << " cell " << x << "," << y;
            }

        // Painting it anywhere, through any window, marks exactly its material cells.
        const int gw = 1 + static_cast<int>(rng() % 150), gh = 1 + static_cast<int>(rng() % 150);
        // The corners are drawn independently, x0 from -20 to 19 and x1 from -20 to 179, so some
        // windows are empty. The inner cast to int comes before the subtraction because rng gives
        // unsigned values: 5 - 20 must become -15 and not wrap round.
        const CellRect window{static_cast<int16_t>(static_cast<int>(rng() % 40) - 20),
                              static_cast<int16_t>(static_cast<int>(rng() % 40) - 20),
                              static_cast<int16_t>(static_cast<int>(rng() % 200) - 20),
                              static_cast<int16_t>(static_cast<int>(rng() % 200) - 20)};
        const CellPos pos{static_cast<int16_t>(static_cast<int>(rng() % 160) - 60),
                          static_cast<int16_t>(static_cast<int>(rng() % 160) - 60)};
        const bool set = rng() % 2;
        aGrid g(gw, gh);
        // The grid and its reference start with the opposite of the painted value, so each painted
        // cell shows as a change.
        g.fill(set ? 0 : 1);
        std::vector<int> ref(static_cast<size_t>(gw * gh), set ? 0 : 1);
        int32_t counter = 0, refCounter = 0;
        b.paint(g, window, pos, counter, set);
        reference_paint(b, ref, gw, gh, window, pos, refCounter, set);
        ASSERT_EQ(counter, refCounter) << where;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x)
                ASSERT_EQ(g.test_cell(x, y), ref[static_cast<size_t>(y * gw + x)])
                    << where << " cell " << x << "," << y;

        // The coarse map marks a coarse cell exactly when some material cell falls into it.
        const int scale = 1 + static_cast<int>(rng() % 7);
        // Both maps start free. One is painted by the bound in a single call, the other gets each
        // material cell singly, so they agree only if no coarse cell is missed or added. Since pos
        // runs from -60 to 99, many outlines lie partly or wholly off the 30 x 30 map.
        aScaledGrid coarse, refCoarse;
        coarse.init(30, 30, scale);
        refCoarse.init(30, 30, scale);
        coarse.fill(1);
        refCoarse.fill(1);
        b.occupy_coarse(coarse, pos);
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x)
                if (bg.test_cell(x, y) == 0)
                    refCoarse.clear_point(pos.x + x, pos.y + y);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(coarse.test_cell(x, y), refCoarse.test_cell(x, y))
                    << where << " coarse " << x << "," << y << " scale " << scale;
    }
}

// ---- parts, entries and arrays ----

class PaintingParts : public testing::Test {
  protected:
    void SetUp() override {
        Reset_fnstate();
        Reset_part_table();
        Reset_nest_tables();
        // Set after the resets. At 1.0 the real sizes in squares_reals() and the cell sizes in
        // squares_part() are the same numbers, and the two must be changed together.
        grid_unit = 1.0;
    }
    void TearDown() override {
        Reset_part_table();
        Reset_nest_tables();
        Reset_fnstate();
    }

    // A part with a 2 x 2 square (shape 0) and a 3 x 1 bar (shape 1), arrays of those.
    static aPart squares_part(int16_t staggeredX, int16_t staggeredY) {
        aShape shapes[2] = {aShape(0, 0, 0, 0, nullptr, 10000, rect_bound(2, 2)),
                            aShape(0, 0, 0, 0, nullptr, 10000, rect_bound(3, 1))};
        // A placement is shape, x, y: the square at the origin and the bar at (3, 1). The bar ends
        // at 3 + 3 = 6 and 1 + 1 = 2, which gives the 6 x 2 box of the combination.
        aPlacement place[2] = {{0, 0, 0}, {1, 3, 1}};
        aCombiShape combi(2, 10000, place, rect_bound(6, 2));
        aArray xa{6, 6, 0, 1, {0, 0}, {3, 0}, 0, 4, staggeredX, 0};
        aArray ya{6, 6, 0, 0, {0, 0}, {0, 3}, 0, 4, staggeredY, 0};
        return aPart(1, "SQ", 0, 10, 4, 2, shapes, combi, xa, ya, 0);
    }

    static r_aPart squares_reals() {
        r_aPart r{};
        r.size[0][0] = 2;
        r.size[0][1] = 2;
        r.size[1][0] = 3;
        r.size[1][1] = 1;
        // The last pair holds the offset to the next row or column in x, y order: 1.5 and 4 for
        // the x array, 4 and 1.5 for the y array. The shift of 1.5 applies when staggered and
        // lands on cell 2 in the expected blocks.
        r.x_array = r_aArray{6, 6, 0, 0, 3, 0, 1.5, 4};
        r.y_array = r_aArray{6, 6, 0, 0, 0, 3, 4, 1.5};
        return r;
    }

    // The occupied cells of a grid.
    static std::set<std::pair<int, int>> occupied(const aGrid& g) {
        // A set hides a cell painted twice, so the tests also compare the counter, which would
        // show the extra subtraction.
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x)
                if (g.test_cell(x, y) == 0)
                    cells.insert({x, y});
        return cells;
    }

    // The cells of a w x h block at (x, y).
    static void add_block(std::set<std::pair<int, int>>& cells, int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                cells.insert({x + i, y + j});
    }
};

TEST_F(PaintingParts, CombinationPaintsEveryMember) {
    aPart p = squares_part(0, 0);
    aGrid g(20, 20);
    g.fill(1);
    int32_t counter = 0;
    // Member positions are added to the entry's: the square lands at (5, 5) and the bar at (5 + 3,
    // 5 + 1) = (8, 6). Together they take 4 + 3 cells from the counter.
    p.occupy_entry(g, CellRect{0, 0, 19, 19}, CellPos{5, 5}, 0, kNestCombi, counter);
    std::set<std::pair<int, int>> expected;
    add_block(expected, 5, 5, 2, 2);
    add_block(expected, 8, 6, 3, 1);
    EXPECT_EQ(occupied(g), expected);
    EXPECT_EQ(counter, -7);
    // An array type does not come here: nothing is painted.
    p.occupy_entry(g, CellRect{0, 0, 19, 19}, CellPos{0, 0}, 0, kNestArrayX, counter);
    EXPECT_EQ(counter, -7);
}

TEST_F(PaintingParts, ArraysPaintEveryItem) {
    struct Case {
        const char* name;
        int16_t staggeredX, staggeredY;
        int32_t type;
        aArrayFit counts;
        std::vector<std::vector<int>> blocks; // x, y, w, h
    } cases[] = {
        {"x array alternating A and B, every row with the odd count",
         0,
         0,
         kNestArrayX,
         aArrayFit{{0, 0}, 6, 0, 2, 3, 3},
         {{0, 0, 2, 2}, {3, 0, 3, 1}, {6, 0, 2, 2}, {0, 4, 2, 2}, {3, 4, 3, 1}, {6, 4, 2, 2}}},
        {"x array staggered: even rows shifted and holding the even count",
         1,
         0,
         kNestArrayX,
         aArrayFit{{0, 0}, 5, 0, 3, 2, 1},
         {{0, 0, 2, 2}, {6, 0, 2, 2}, {2, 4, 2, 2}, {0, 8, 2, 2}, {6, 8, 2, 2}}},
        {"y array alternating: columns along x",
         0,
         0,
         kNestArrayY,
         aArrayFit{{0, 0}, 4, 0, 2, 2, 2},
         {{0, 0, 2, 2}, {0, 3, 2, 2}, {4, 0, 2, 2}, {4, 3, 2, 2}}},
        {"y array staggered: even columns shifted along y",
         0,
         1,
         kNestArrayY,
         aArrayFit{{0, 0}, 3, 0, 2, 2, 1},
         {{0, 0, 2, 2}, {0, 6, 2, 2}, {4, 2, 2, 2}}},
    };
    for (const Case& c : cases) {
        // Both tables are refilled at index 0 for each case. The direct call below pairs
        // Fpartsr[0] with Fparts[0], while the coarse painting gets just an entry with part 0 and
        // has to find its data through the tables.
        Fparts.assign(1, squares_part(c.staggeredX, c.staggeredY));
        Fpartsr.assign(1, squares_reals());
        aGrid g(30, 30);
        g.fill(1);
        int32_t counter = 0;
        Fpartsr[0].occupy_array(g, CellRect{0, 0, 29, 29}, CellPos{0, 0}, c.type, c.counts,
                                Fparts[0], counter);
        std::set<std::pair<int, int>> expected;
        int cells = 0;
        for (const auto& b : c.blocks) {
            add_block(expected, b[0], b[1], b[2], b[3]);
            // The blocks of a case do not overlap, so their areas add up to the cells painted. The
            // first case has four squares and two bars: 4 x 4 + 2 x 3 = 22.
            cells += b[2] * b[3];
        }
        EXPECT_EQ(occupied(g), expected) << c.name;
        EXPECT_EQ(counter, -cells) << c.name;

        // The coarse painting of the same entry covers the same cells at scale 1.
        aScaledGrid coarse;
        coarse.init(30, 30, 1);
        coarse.fill(1);
        aNestPart e{};
        e.part = 0;
        e.type = c.type;
        e.array = c.counts;
        e.occupy_coarse(coarse);
        EXPECT_EQ(occupied(coarse), expected) << c.name;
    }
}

TEST_F(PaintingParts, OccupyPlacedPaintsTheEntriesThatMeetTheWindow) {
    Fparts.assign(1, squares_part(0, 0));
    Fpartsr.assign(1, squares_reals());
    FnestParts[0] = aNestPart{};
    FnestParts[0].pos = CellPos{2, 2};
    FnestParts[0].size = CellPos{2, 2};
    FnestParts[1] = aNestPart{};
    FnestParts[1].pos = CellPos{40, 40}; // far from the window
    FnestParts[1].size = CellPos{2, 2};
    FnestParts[2] = aNestPart{};
    FnestParts[2].pos = CellPos{5, 0};
    FnestParts[2].size = CellPos{6, 2};
    FnestParts[2].type = kNestCombi;
    // Set last, once all three entries are filled, because it tells occupy_placed how many entries
    // to look at. With 2 here the combination would be missed.
    nest_count = 3;
    // Window (1, 0) .. (10, 9): its grid cell (0, 0) is sheet cell (1, 0).
    aGrid g(10, 10);
    g.fill(1);
    int32_t counter = 100;
    // The last position is the window's size, not its far corner. Sheet positions lose the origin
    // (1, 0): the square at (2, 2) goes to grid cell (1, 2), and the combination's bar at sheet
    // (8, 1) goes to (7, 1).
    occupy_placed(g, CellPos{1, 0}, CellPos{10, 10}, counter);
    std::set<std::pair<int, int>> expected;
    add_block(expected, 1, 2, 2, 2);
    add_block(expected, 4, 0, 2, 2);
    add_block(expected, 7, 1, 3, 1);
    EXPECT_EQ(occupied(g), expected);
    EXPECT_EQ(counter, 100 - 4 - 4 - 3);

    // Shifted three cells right, the single square lands at sheet x 5.
    aGrid s(10, 10);
    s.fill(1);
    int32_t shiftedCounter = 0;
    occupy_placed_shifted(s, CellPos{1, 0}, CellPos{10, 10}, shiftedCounter, 3);
    // Sheet x 2 + 3 = 5, less the window origin 1, gives grid x 4. The unshifted place at grid x 1
    // must stay free.
    EXPECT_EQ(s.test_cell(4, 2), 0);
    EXPECT_EQ(s.test_cell(1, 2), 1);
}

// ---- clearances ----

TEST(Clearance, GapBetweenOutlines) {
    aBound a = rect_bound(11, 5); // rightmost cell of every row at x = 10
    aBound b = rect_bound(4, 5);  // leftmost cell of every row at x = 0
    // The result counts the free cells between the facing outline cells: 13 - 10 - 1 = 2. A result
    // of -1 means that no row, or for gap_y no column, is shared, or that one outline is empty.
    EXPECT_EQ(a.gap_x(b, CellPos{13, 0}), 2);
    EXPECT_EQ(a.gap_x(b, CellPos{11, 0}), 0);  // touching
    EXPECT_EQ(a.gap_x(b, CellPos{13, 3}), 2);  // two rows shared
    EXPECT_EQ(a.gap_x(b, CellPos{13, 5}), -1); // no shared row
    EXPECT_EQ(a.gap_x(b, CellPos{13, -5}), -1);
    EXPECT_EQ(a.gap_y(b, CellPos{0, 8}), 3);   // top row of a at y = 4
    EXPECT_EQ(a.gap_y(b, CellPos{11, 8}), -1); // no shared column
    aBound none;
    EXPECT_EQ(a.gap_x(none, CellPos{0, 0}), -1);
    EXPECT_EQ(a.gap_y(none, CellPos{0, 0}), -1);
}

TEST(Clearance, RememberedSelfGapFollowsTheOutline) {
    // The remembered clearance of an outline against itself equals the measured one, and an
    // outline given new lists by assignment never answers from the old ones.
    aBound a = rect_bound(11, 5);
    // The offsets cover full and partial overlap in x, touching at y 5 with gap 0, and a sideways
    // step of 11 either way, which shares no column and gives -1.
    const CellPos offsets[] = {{0, 8}, {3, 8}, {-3, 8}, {0, 5}, {11, 8}, {-11, 8}};
    for (int pass = 0; pass < 2; ++pass) // the second pass answers from memory
        for (CellPos o : offsets)
            EXPECT_EQ(a.self_gap_y(o), a.gap_y(a, o)) << o.x << "," << o.y << " pass " << pass;
    const aBound small = rect_bound(4, 2);
    // Assigning must also drop the remembered gaps. At (0, 8) the old outline, 5 rows high,
    // answered 8 - 4 - 1 = 3; the new one with 2 rows must answer 6.
    a = small;
    for (CellPos o : offsets)
        EXPECT_EQ(a.self_gap_y(o), a.gap_y(a, o)) << o.x << "," << o.y;
    EXPECT_EQ(a.self_gap_y(CellPos{0, 8}), 8 - 1 - 1);
}

TEST_F(PaintingParts, GapBetweenEntries) {
    aShape wide(0, 0, 0, 0, nullptr, 10000, rect_bound(11, 5));
    aShape narrow(0, 0, 0, 0, nullptr, 10000, rect_bound(4, 5));
    aShape shapes[2] = {wide, narrow};
    Fparts.assign(1, aPart(1, "P", 0, 5, 55, 2, shapes, aCombiShape(), aArray{}, aArray{}, 0));
    aNestPart a{}, b{};
    a.pos = CellPos{0, 0};
    a.size = CellPos{11, 5};
    b.pos = CellPos{13, 0};
    b.shape = 1;
    b.size = CellPos{4, 5};
    EXPECT_EQ(a.gap_x(b), 2);
    EXPECT_EQ(a.gap(b, 0), 2);
    // The entries cover columns 0 to 10 and 13 to 16, so there is no shared column to measure.
    EXPECT_EQ(a.gap_y(b), -1);
    // An array on either side: the gap of the boxes.
    b.type = kNestArrayY;
    EXPECT_EQ(a.gap_x(b), 13 - 11);
    // Box gaps are plain differences with no test for shared rows or columns, so this is -5 where
    // the outlines gave -1. A negative value from an array entry is therefore not limited to -1.
    EXPECT_EQ(a.gap_y(b), 0 - 5);
}

} // namespace
