// The engine's view of a part as the preprocessor builds it: outlines of cells and their holes
// (what the engine's interior fill and hole marking make of them), orientation counts, the part's
// combination, arrays and real-valued record, and its two part records.
#include "outside/corestage/shapes.h"

#include "datalib/nsfield.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace corestage;

constexpr Length kMmShapes = 10000;

Ring rectShapes(Length x0, Length y0, Length x1, Length y1) {
    return {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}};
}

CellRaster from_picture(const std::vector<std::string>& rows) { // first row on top
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.front().size());
    CellRaster r(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.set(x, h - 1 - y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#');
    return r;
}

// Every material cell is set in the engine's fill of the outline, unless the fill finds no seed.
void expect_fill_covers(const CellRaster& m, const FnBound& outer, const std::string& what) {
    const CellRaster fill = SeededFill(outer.cells, m.width(), m.height());
    if (fill.empty())
        return;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.at(x, y)) {
                ASSERT_TRUE(fill.at(x, y)) << what << " cell " << x << "," << y;
            }
}

// The engine frees nothing but free cells for the holes, and every free cell it frees lies in a
// hole.
void expect_holes_free_only_free_cells(const CellRaster& m, const CellOutline& o,
                                       const std::string& what) {
    for (const FnBound& h : o.holes) {
        bool broken = false;
        const CellRaster freed = FreedByHole(h.cells, m.width(), m.height(), broken);
        EXPECT_FALSE(broken) << what;
        long n = 0;
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                if (freed.at(x, y)) {
                    ++n;
                    ASSERT_FALSE(m.at(x, y)) << what << " frees material at " << x << "," << y;
                }
        EXPECT_EQ(n, h.area) << what;
    }
}

TEST(OutlineOfCells, FullSquareIsItsRing) {
    const CellRaster m =
        Rasterise(Outline{rectShapes(0, 0, 10 * kMmShapes, 10 * kMmShapes), {}}, kMmShapes);
    const CellOutline o = OutlineOfCells(m);
    EXPECT_EQ(o.outer.width, 10);
    EXPECT_EQ(o.outer.height, 10);
    EXPECT_EQ(o.outer.area, 100);
    EXPECT_EQ(o.outer.cells.size(), 36u);
    EXPECT_TRUE(o.holes.empty());
    const CellRaster fill = SeededFill(o.outer.cells, 10, 10);
    ASSERT_FALSE(fill.empty());
    EXPECT_EQ(fill.count(), 100);
}

TEST(OutlineOfCells, SquareHoleGivesItsRingAndArea) {
    const Outline part{
        rectShapes(0, 0, 30 * kMmShapes, 30 * kMmShapes),
        {rectShapes(10 * kMmShapes, 10 * kMmShapes, 20 * kMmShapes, 20 * kMmShapes)}};
    const CellRaster m = Rasterise(part, kMmShapes);
    const CellOutline o = OutlineOfCells(m);
    EXPECT_EQ(o.outer.area, 900); // the outline encloses the hole
    EXPECT_EQ(o.outer.cells.size(), 116u);
    ASSERT_EQ(o.holes.size(), 1u);
    const FnBound& hole = o.holes.front();
    EXPECT_EQ(hole.width, 12); // the ring of material round the 10 x 10 cells
    EXPECT_EQ(hole.height, 12);
    EXPECT_EQ(hole.area, 100);
    EXPECT_EQ(hole.cells.size(), 40u);
    expect_holes_free_only_free_cells(m, o, "square hole");
    expect_fill_covers(m, o.outer, "square hole");
}

TEST(OutlineOfCells, HoleTheEngineWouldOvershootIsNarrowed) {
    struct Row {
        const char* what;
        std::vector<std::string> picture;
        int32_t freed;
    };
    const std::vector<Row> rows = {
        // The row and column spans of a U leave its middle wall alone: the hole stays whole.
        {"U",
         {"############", "#....##....#", "#....##....#", "#....##....#", "#..........#",
          "#..........#", "############"},
         44},
        // Round an island the spans would free the island's middle: the largest rectangle.
        {"ring round an island",
         {"#########", "#.......#", "#.......#", "#..###..#", "#..###..#", "#..###..#", "#.......#",
          "#.......#", "#########"},
         14},
    };
    for (const Row& r : rows) {
        const CellRaster m = from_picture(r.picture);
        const CellOutline o = OutlineOfCells(m);
        ASSERT_EQ(o.holes.size(), 1u) << r.what;
        EXPECT_EQ(o.holes.front().area, r.freed) << r.what;
        expect_holes_free_only_free_cells(m, o, r.what);
    }
}

TEST(OutlineOfCells, MaterialTheSeedsMissJoinsTheOutline) {
    // A block on three legs; the middle leg hangs from a neck two cells wide, so its inside is
    // cut off from the rest, and neither the first seed (left leg), the column seeds (from the
    // top) nor the row seeds (from the right) reach it.
    CellRaster m(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool block = y >= 12, left = x <= 7, right = x >= 22;
            const bool middle = x >= 11 && x <= 18 && y <= 9, neck = x >= 14 && x <= 15;
            m.set(x, y, block || left || right || middle || neck);
        }
    std::vector<FnCell> ring;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            if (m.at(x, y) &&
                (!m.get(x + 1, y) || !m.get(x - 1, y) || !m.get(x, y + 1) || !m.get(x, y - 1)))
                ring.push_back(FnCell{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    const CellRaster plain = SeededFill(ring, 30, 20);
    ASSERT_FALSE(plain.empty());
    EXPECT_FALSE(plain.at(14, 5)) << "the middle leg should be out of the seeds' reach";

    const CellOutline o = OutlineOfCells(m);
    EXPECT_GT(o.outer.cells.size(), ring.size());
    expect_fill_covers(m, o.outer, "legs");
    for (const FnCell& c : o.outer.cells)
        EXPECT_TRUE(m.at(c.x, c.y));
}

TEST(OutlineOfCells, ThinPartHasNoSeed) {
    const CellRaster m =
        Rasterise(Outline{rectShapes(0, 0, 40 * kMmShapes, 3 * kMmShapes), {}}, kMmShapes);
    const CellOutline o = OutlineOfCells(m);
    EXPECT_EQ(o.outer.cells.size(), 82u); // the middle row touches no outside
    EXPECT_TRUE(SeededFill(o.outer.cells, 40, 3).empty());
}

TEST(OutlineOfCells, RandomOutlinesKeepTheEnginesRasterWhole) {
    const unsigned seed = 7;
    std::mt19937 rng(seed);
    for (int round = 0; round < 60; ++round) {
        // A blob with a random hole: star-shaped outer ring round (40, 40) mm.
        Ring ring;
        const int n = 5 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307 * i / n;
            const double r = std::uniform_real_distribution<double>(15.0, 38.0)(rng);
            ring.push_back(Point{std::llround((40 + r * std::cos(a)) * kMmShapes),
                                 std::llround((40 + r * std::sin(a)) * kMmShapes)});
        }
        Outline part{ring, {}};
        if (rng() % 2) {
            const Length s = std::uniform_int_distribution<Length>(3, 12)(rng) * kMmShapes / 2;
            part.holes.push_back(Ring{Point{40 * kMmShapes - s, 40 * kMmShapes},
                                      Point{40 * kMmShapes, 40 * kMmShapes - s},
                                      Point{40 * kMmShapes + s, 40 * kMmShapes},
                                      Point{40 * kMmShapes, 40 * kMmShapes + s}});
        }
        const CellRaster m = Rasterise(part, kMmShapes);
        const CellOutline o = OutlineOfCells(m);
        const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        expect_fill_covers(m, o.outer, what);
        expect_holes_free_only_free_cells(m, o, what);
        // The outline cells are material and touch the outside or were added for the fill.
        for (const FnCell& c : o.outer.cells)
            ASSERT_TRUE(m.at(c.x, c.y)) << what;
    }
}

TEST(ShapeCount, FromTheRotationRules) {
    struct Row {
        std::uint8_t code, rotation;
        int count;
    };
    for (const Row& r : std::vector<Row>{{1, 1, 1},
                                         {3, 0, 2},
                                         {7, 0, 4},
                                         {15, 2, 4},
                                         {0, 0, 1},
                                         {0, 1, 4},
                                         {0, 2, 2},
                                         {31, 1, 4}})
        EXPECT_EQ(ShapeCountFor(r.code, r.rotation), r.count)
            << int(r.code) << "/" << int(r.rotation);

    struct Cover {
        std::vector<double> degrees;
        int count;
    };
    for (const Cover& c : std::vector<Cover>{{{0.0}, 1},
                                             {{0.0, 180.0}, 2},
                                             {{0.0, 90.0, 180.0, 270.0}, 4},
                                             {{0.0, 90.0}, 4},
                                             {{-90.0}, 4},
                                             {{45.0}, 8},
                                             {{0.0, 360.0}, 1},
                                             {{30.0}, 0}})
        EXPECT_EQ(ShapeCountCovering(c.degrees), c.count) << testing::PrintToString(c.degrees);
}

TEST(BuildPart, RectangleWithSpacing) {
    PartSpec desc;
    desc.number = 3;
    desc.name = "C:~SYS\\~N003";
    desc.quantity = 7;
    desc.outline = Outline{rectShapes(0, 0, 30 * kMmShapes, 10 * kMmShapes), {}};
    desc.shape_count = 4;
    const GridSpec grid{kMmShapes, 2, 3}; // gap_a 2 (y), gap_b 3 (x)
    BuiltPart b;
    std::string error;
    ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
    const FnPart& p = b.part;
    EXPECT_EQ(p.number, 3);
    EXPECT_EQ(p.quantity, 7);
    EXPECT_EQ(p.rotation, 1);
    EXPECT_EQ(p.area, 300u);
    ASSERT_EQ(p.shapes.size(), 4u);
    const int sizes[4][2] = {{30, 10}, {10, 30}, {30, 10}, {10, 30}};
    const int origins[4][2] = {{0, 0}, {100000, 0}, {300000, 100000}, {0, 300000}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.shapes[k].outer.width, sizes[k][0]) << k;
        EXPECT_EQ(p.shapes[k].outer.height, sizes[k][1]) << k;
        EXPECT_EQ(p.shapes[k].fill_ratio, 10000) << k;
        EXPECT_EQ(p.shapes[k].value1, origins[k][0]) << k;
        EXPECT_EQ(p.shapes[k].value2, origins[k][1]) << k;
        EXPECT_EQ(b.real.size[k][0], sizes[k][0]) << k;
        EXPECT_EQ(b.real.size[k][1], sizes[k][1]) << k;
    }
    EXPECT_EQ(p.shapes[1].value3, 15708); // a quarter turn in ten-thousandths of a radian
    // Two copies 30 + 3 cells apart; the x array steps over two items.
    ASSERT_EQ(p.combination.members.size(), 2u);
    EXPECT_EQ(p.combination.members[1].x, 33);
    EXPECT_EQ(p.combination.outline.width, 63);
    EXPECT_EQ(p.combination.outline.height, 10);
    EXPECT_EQ(p.combination.fill_ratio, 9523); // 600 of 630 cells
    EXPECT_EQ(p.x_array.pitch_a, 66);
    EXPECT_EQ(p.x_array.offset_b_x, 33);
    EXPECT_EQ(p.x_array.row_pitch, 12);
    EXPECT_EQ(p.y_array.pitch_a, 24);
    EXPECT_EQ(p.y_array.offset_b_y, 12);
    EXPECT_EQ(p.y_array.row_pitch, 33);
    EXPECT_EQ(b.real.x_array[0], 66.0);
    EXPECT_EQ(b.real.x_array[4], 33.0);
    EXPECT_EQ(b.real.x_array[7], 12.0);
    EXPECT_EQ(b.real.y_array[5], 12.0);
    EXPECT_EQ(b.real.y_array[6], 33.0);
    EXPECT_EQ(b.real.combi_loc2[0], 33.0);

    NsTmpRecord first, second;
    TmpSpec tmp;
    tmp.part_name = "BRACKET";
    tmp.order_number = 3;
    MakeTmpRecords(b, tmp, first, second);
    EXPECT_EQ(nsfield::text(first.program_name), "C:~SYS\\~N003");
    EXPECT_EQ(nsfield::text(first.part_name), "BRACKET");
    EXPECT_EQ(int32_t{first.size_x}, 30000);
    EXPECT_EQ(int32_t{first.size_y}, 10000);
    EXPECT_EQ(int32_t{second.size_x}, 10000); // the quarter turn
    EXPECT_EQ(int32_t{second.size_y}, 30000);
    EXPECT_EQ(int32_t{first.quantity}, 7);
    EXPECT_EQ(int32_t{second.quantity}, 7);
    EXPECT_EQ(int32_t{first.top_limit}, kNoTopLimit);
    EXPECT_EQ(int32_t{first.order_number}, 3);

    // The second variant is a quarter turn (shape 1, or 2 of eight); one shape, or the half turn
    // as the only other shape, gives none.
    struct Variant {
        int shapes;
        int16_t rotation;
        int32_t quantity, sizeX;
    };
    for (const Variant& v :
         {Variant{1, 0, 0, 30000}, Variant{2, 0, 0, 30000}, Variant{8, 1, 7, 10000}}) {
        desc.shape_count = v.shapes;
        ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
        MakeTmpRecords(b, tmp, first, second);
        EXPECT_EQ(b.part.rotation, v.rotation) << v.shapes;
        EXPECT_EQ(int32_t{second.quantity}, v.quantity) << v.shapes;
        EXPECT_EQ(int32_t{second.size_x}, v.sizeX) << v.shapes;
    }
}

TEST(BuildPart, RefusesWhatTheGridCannotHold) {
    PartSpec desc;
    desc.name = "BIG";
    desc.outline = Outline{rectShapes(0, 0, 40000 * kMmShapes, 10 * kMmShapes), {}};
    BuiltPart b;
    std::string error;
    EXPECT_FALSE(BuildPart(desc, GridSpec{kMmShapes, 0, 0}, b, error));
    EXPECT_NE(error.find("32767"), std::string::npos) << error;

    desc.outline = Outline{{Point{0, 0}, Point{kMmShapes, 0}, Point{2 * kMmShapes, 0}}, {}};
    EXPECT_FALSE(BuildPart(desc, GridSpec{kMmShapes, 0, 0}, b, error));
    EXPECT_NE(error.find("no area"), std::string::npos) << error;
}

namespace pairs {

// A copy of an orientation at a place, as the engine lays pairs and arrays out.
struct Copy {
    int shape = 0;
    int x = 0, y = 0;
};

// Paints every copy's material: no cell twice, and no cell of one copy within the spacing of
// another along x (gap_b) and y (gap_a).
void expect_apart(const BuiltPart& b, const GridSpec& grid, const std::vector<Copy>& copies,
                  const std::string& what) {
    int W = 0, H = 0;
    for (const Copy& k : copies) {
        const CellRaster& cells = b.cells[static_cast<size_t>(k.shape)];
        ASSERT_GE(k.x, 0) << what;
        ASSERT_GE(k.y, 0) << what;
        W = std::max(W, k.x + cells.width());
        H = std::max(H, k.y + cells.height());
    }
    std::vector<int> owner(static_cast<size_t>(W) * static_cast<size_t>(H), -1);
    auto at = [&](int x, int y) -> int& {
        return owner[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
    };
    for (size_t k = 0; k < copies.size(); ++k) {
        const Copy& m = copies[k];
        const CellRaster& cells = b.cells[static_cast<size_t>(m.shape)];
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if (cells.at(x, y)) {
                    ASSERT_EQ(at(x + m.x, y + m.y), -1)
                        << what << " painted twice at " << x + m.x << "," << y + m.y;
                    at(x + m.x, y + m.y) = static_cast<int>(k);
                }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int k = at(x, y);
            if (k < 0)
                continue;
            auto apart = [&](int ox, int oy) {
                return ox < 0 || ox >= W || oy < 0 || oy >= H || at(ox, oy) < 0 || at(ox, oy) == k;
            };
            for (int d = 1; d <= grid.gap_b; ++d)
                for (int sx : {-d, d}) {
                    ASSERT_TRUE(apart(x + sx, y))
                        << what << " closer than gap_b at " << x << "," << y;
                }
            for (int d = 1; d <= grid.gap_a; ++d)
                for (int sy : {-d, d}) {
                    ASSERT_TRUE(apart(x, y + sy))
                        << what << " closer than gap_a at " << x << "," << y;
                }
        }
}

// Both members of the combination in its box.
void expect_pair_apart(const BuiltPart& b, const GridSpec& grid, const std::string& what) {
    const FnCombination& c = b.part.combination;
    ASSERT_EQ(c.members.size(), 2u) << what;
    std::vector<Copy> copies;
    for (const FnPlacement& m : c.members) {
        const CellRaster& cells = b.cells[static_cast<size_t>(m.shape)];
        ASSERT_LE(m.x + cells.width(), c.outline.width) << what;
        ASSERT_LE(m.y + cells.height(), c.outline.height) << what;
        copies.push_back(Copy{m.shape, m.x, m.y});
    }
    expect_apart(b, grid, copies, what);
}

// Three rows of four pairs of an array (x array: rows along x; y array: columns along y), laid
// out from its record as the engine lays arrays out.
void expect_array_apart(const BuiltPart& b, const GridSpec& grid, bool xArray,
                        const std::string& what) {
    const FnArray& a = xArray ? b.part.x_array : b.part.y_array;
    ASSERT_EQ(a.staggered, 0) << what;
    std::vector<Copy> copies;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4; ++i) {
            const int alongA = i * a.pitch_a, alongB = i * a.pitch_b, across = row * a.row_pitch;
            if (xArray) {
                copies.push_back(Copy{a.shape_a, a.offset_a_x + alongA, a.offset_a_y + across});
                copies.push_back(Copy{a.shape_b, a.offset_b_x + alongB, a.offset_b_y + across});
            } else {
                copies.push_back(Copy{a.shape_a, a.offset_a_x + across, a.offset_a_y + alongA});
                copies.push_back(Copy{a.shape_b, a.offset_b_x + across, a.offset_b_y + alongB});
            }
        }
    expect_apart(b, grid, copies, what + (xArray ? " (x array)" : " (y array)"));
}

// The engine takes a combination's copies from the x array's offsets and lays arrays out from the
// real-valued record: both agree with the members, and no array is looser than the pair's box.
void expect_arrays_follow_the_pair(const BuiltPart& b, const GridSpec& grid,
                                   const std::string& what) {
    const FnPart& p = b.part;
    const FnPlacement& m1 = p.combination.members[0];
    const FnPlacement& m2 = p.combination.members[1];
    const double c = static_cast<double>(grid.cell) / kLengthPerUnit;
    EXPECT_EQ(p.x_array.shape_a, m1.shape) << what;
    EXPECT_EQ(p.x_array.shape_b, m2.shape) << what;
    EXPECT_LE(p.x_array.pitch_a, p.combination.outline.width + grid.gap_b) << what;
    EXPECT_EQ(p.x_array.pitch_b, p.x_array.pitch_a) << what;
    EXPECT_LE(p.x_array.row_pitch, p.combination.outline.height + grid.gap_a) << what;
    EXPECT_EQ(b.real.x_array[0], p.x_array.pitch_a * c) << what;
    EXPECT_EQ(b.real.x_array[2], m1.x * c) << what;
    EXPECT_EQ(b.real.x_array[3], m1.y * c) << what;
    EXPECT_EQ(b.real.x_array[4], m2.x * c) << what;
    EXPECT_EQ(b.real.x_array[5], m2.y * c) << what;
    EXPECT_EQ(b.real.x_array[7], p.x_array.row_pitch * c) << what;
    EXPECT_EQ(b.real.y_array[0], p.y_array.pitch_a * c) << what;
    EXPECT_EQ(b.real.y_array[6], p.y_array.row_pitch * c) << what;
    EXPECT_EQ(b.real.combi_loc2[0], m2.x * c) << what;
    EXPECT_EQ(b.real.combi_loc2[1], m2.y * c) << what;
    expect_array_apart(b, grid, true, what);
    expect_array_apart(b, grid, false, what);
}

Ring right_triangle(Length w, Length h) {
    return {Point{0, 0}, Point{w, 0}, Point{0, h}};
}

TEST(MakeCombination, RightTriangleAndItsHalfTurnNestAsARectangle) {
    struct Row {
        int shapes;
        GridSpec grid;
        int turned; // the half turn's shape index
    };
    for (const Row& r : std::vector<Row>{
             {2, {kMmShapes, 0, 0}, 1}, {4, {kMmShapes, 2, 3}, 2}, {8, {kMmShapes, 3, 3}, 4}}) {
        const std::string what = std::to_string(r.shapes) + " shapes, gaps " +
                                 std::to_string(r.grid.gap_a) + "/" + std::to_string(r.grid.gap_b);
        PartSpec desc;
        desc.name = "TRIANGLE";
        desc.quantity = 10;
        desc.outline = Outline{right_triangle(100 * kMmShapes, 50 * kMmShapes), {}};
        desc.shape_count = r.shapes;
        BuiltPart b;
        std::string error;
        ASSERT_TRUE(BuildPart(desc, r.grid, b, error)) << error;
        const FnCombination& c = b.part.combination;
        ASSERT_EQ(c.members.size(), 2u);
        EXPECT_EQ(c.members[0].shape, 0) << what;
        EXPECT_EQ(c.members[1].shape, r.turned) << what;
        // A single triangle fills half its box, the pair nearly all of its own.
        const int single = b.part.shapes[0].fill_ratio;
        EXPECT_NEAR(single, 5000, 10) << what;
        EXPECT_GE(c.fill_ratio, 2 * single * 9 / 10) << what;
        // The half turn slides beside or above the first until the hypotenuses' stairs of cells
        // keep the spacing (along the diagonals too, which a slope of 1 in 2 makes longer).
        EXPECT_LE(c.outline.width, 100 + 3 * r.grid.gap_b + 4) << what;
        EXPECT_LE(c.outline.height, 50 + 3 * r.grid.gap_a + 4) << what;
        EXPECT_TRUE(c.outline.width == 100 || c.outline.height == 50) << what;
        expect_pair_apart(b, r.grid, what);
        expect_arrays_follow_the_pair(b, r.grid, what);
    }
}

TEST(MakeCombination, NoTurnedPairWithoutTheHalfTurn) {
    const GridSpec grid{kMmShapes, 2, 3};
    PartSpec desc;
    desc.name = "TRIANGLE";
    desc.quantity = 4;
    desc.outline = Outline{right_triangle(40 * kMmShapes, 20 * kMmShapes), {}};
    auto expect_copies = [&](const BuiltPart& b, const std::string& what) {
        const FnCombination& c = b.part.combination;
        ASSERT_EQ(c.members.size(), 2u) << what;
        EXPECT_EQ(c.members[0].shape, 0) << what;
        EXPECT_EQ(c.members[1].shape, 0) << what;
        EXPECT_EQ(c.members[1].x, 43) << what; // the box pitch
        EXPECT_EQ(c.members[1].y, 0) << what;
        EXPECT_EQ(c.outline.width, 83) << what;
        EXPECT_EQ(b.part.y_array.offset_b_y, 22) << what; // copies one above the other
        EXPECT_EQ(b.part.y_array.pitch_a, 44) << what;
        expect_arrays_follow_the_pair(b, grid, what);
    };
    BuiltPart b;
    std::string error;
    desc.shape_count = 1; // the rule forbids turning
    ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
    expect_copies(b, "no turn");

    // A rectangle's half turn nests no tighter than a copy: the copies stay.
    PartSpec plate = desc;
    plate.outline = Outline{rectShapes(0, 0, 40 * kMmShapes, 20 * kMmShapes), {}};
    plate.shape_count = 2;
    ASSERT_TRUE(BuildPart(plate, grid, b, error)) << error;
    EXPECT_EQ(b.part.combination.members[1].shape, 0);
    EXPECT_EQ(b.part.combination.members[1].x, 43);
    EXPECT_EQ(b.part.y_array.shape_b, 0);

    // Orientations dropped after the build (the half turn among them): the pair is made again
    // from what is left.
    for (int shapes : {2, 4}) {
        desc.shape_count = shapes;
        ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
        const size_t half = static_cast<size_t>(shapes / 2);
        b.part.shapes.erase(b.part.shapes.begin() + static_cast<std::ptrdiff_t>(half));
        b.cells.erase(b.cells.begin() + static_cast<std::ptrdiff_t>(half));
        b.shapes.erase(b.shapes.begin() + static_cast<std::ptrdiff_t>(half));
        ASSERT_TRUE(MakeCombination(b, grid, error)) << error;
        expect_copies(b, "half turn dropped of " + std::to_string(shapes));
    }
}

TEST(MakeCombination, ArraysRepeatThePairCloserThanItsBox) {
    // A chevron stacks into the one below it: its rows need less than its height.
    const Ring chevron{Point{0, 0},
                       Point{30 * kMmShapes, 15 * kMmShapes},
                       Point{60 * kMmShapes, 0},
                       Point{60 * kMmShapes, 12 * kMmShapes},
                       Point{30 * kMmShapes, 27 * kMmShapes},
                       Point{0, 12 * kMmShapes}};
    for (const GridSpec& grid : {GridSpec{kMmShapes, 0, 0}, GridSpec{kMmShapes, 2, 3}}) {
        const std::string what =
            "gaps " + std::to_string(grid.gap_a) + "/" + std::to_string(grid.gap_b);
        PartSpec desc;
        desc.name = "CHEVRON";
        desc.quantity = 12;
        desc.outline = Outline{chevron, {}};
        desc.shape_count = 1;
        BuiltPart b;
        std::string error;
        ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
        const FnPart& p = b.part;
        const int h = p.shapes[0].outer.height;
        EXPECT_LE(p.x_array.row_pitch, 12 + grid.gap_a + 3) << what;
        // The pair one above the other nests too, and so do its repeats.
        EXPECT_LE(p.y_array.offset_b_y - p.y_array.offset_a_y, 12 + grid.gap_a + 3) << what;
        EXPECT_LT(p.y_array.pitch_a, 2 * (h + grid.gap_a)) << what;
        expect_pair_apart(b, grid, what);
        expect_arrays_follow_the_pair(b, grid, what);
    }

    // A rectangle's arrays keep the box pitches.
    const GridSpec grid{kMmShapes, 2, 3};
    PartSpec plate;
    plate.name = "PLATE";
    plate.quantity = 12;
    plate.outline = Outline{rectShapes(0, 0, 40 * kMmShapes, 20 * kMmShapes), {}};
    plate.shape_count = 2;
    BuiltPart b;
    std::string error;
    ASSERT_TRUE(BuildPart(plate, grid, b, error)) << error;
    EXPECT_EQ(b.part.x_array.pitch_a, 2 * 40 + 2 * 3);
    EXPECT_EQ(b.part.x_array.row_pitch, 20 + 2);
    EXPECT_EQ(b.part.y_array.pitch_a, 2 * (20 + 2));
    EXPECT_EQ(b.part.y_array.row_pitch, 40 + 3);
}

// A quantity of the int range (a damaged parts file) builds like one that fills a sheet's row: the
// arrays' search ends where a row outgrows the longest sheet (3000 cells here), so the part is
// built at once instead of counting to two thousand million for every pair.
TEST(MakeCombination, AHugeQuantityStopsWhereTheRowsOutgrowTheSheet) {
    GridSpec grid{kMmShapes, 2, 3};
    grid.longestRow = 3000;
    BuiltPart huge, filled;
    std::string error;
    for (auto [quantity, built] : {std::pair{2147483647, &huge}, std::pair{1000, &filled}}) {
        PartSpec plate;
        plate.name = "PLATE";
        plate.quantity = quantity;
        plate.outline = Outline{rectShapes(0, 0, 40 * kMmShapes, 20 * kMmShapes), {}};
        plate.shape_count = 2;
        ASSERT_TRUE(BuildPart(plate, grid, *built, error)) << error;
    }
    EXPECT_EQ(huge.part.x_array.pitch_a, filled.part.x_array.pitch_a);
    EXPECT_EQ(huge.part.x_array.row_pitch, filled.part.x_array.row_pitch);
    EXPECT_EQ(huge.part.y_array.pitch_a, filled.part.y_array.pitch_a);
    EXPECT_EQ(huge.part.combination.members.size(), filled.part.combination.members.size());
}

TEST(MakeCombination, DiamondsStaggerInTheirRows) {
    // A square turned by an eighth fills half its box; the second copy of its rows sits in the
    // notch between two first copies, so a row of pairs fills about the whole of its room.
    const Ring diamond{Point{50 * kMmShapes, 0}, Point{100 * kMmShapes, 50 * kMmShapes},
                       Point{50 * kMmShapes, 100 * kMmShapes}, Point{0, 50 * kMmShapes}};
    for (const GridSpec& grid : {GridSpec{kMmShapes, 0, 0}, GridSpec{kMmShapes, 2, 3}}) {
        const std::string what =
            "gaps " + std::to_string(grid.gap_a) + "/" + std::to_string(grid.gap_b);
        PartSpec desc;
        desc.name = "DIAMOND";
        desc.quantity = 12;
        desc.outline = Outline{diamond, {}};
        desc.shape_count = 1;
        BuiltPart b;
        std::string error;
        ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
        const FnPart& p = b.part;
        EXPECT_NE(p.combination.members[0].y, p.combination.members[1].y) << what;
        const long perCopy = long{p.x_array.pitch_a} * p.x_array.row_pitch / 2;
        const long box = long{100 + grid.gap_b} * (100 + grid.gap_a);
        EXPECT_LE(perCopy, box * 6 / 10) << what;
        expect_pair_apart(b, grid, what);
        expect_arrays_follow_the_pair(b, grid, what);
    }
}

TEST(MakeCombination, RandomPairsNeverOverlap) {
    const unsigned seed = 11;
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
        Ring ring;
        const int n = 3 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307 * i / n;
            const double r = std::uniform_real_distribution<double>(8.0, 30.0)(rng);
            ring.push_back(Point{std::llround((30 + r * std::cos(a)) * kMmShapes * 0.7),
                                 std::llround((30 + r * std::sin(a)) * kMmShapes * 0.7)});
        }
        PartSpec desc;
        desc.name = "BLOB";
        desc.quantity = 2;
        desc.outline = Outline{ring, {}};
        desc.shape_count = round % 2 ? 2 : 4;
        const GridSpec grid{kMmShapes / 2, static_cast<std::int16_t>(rng() % 4),
                            static_cast<std::int16_t>(rng() % 4)};
        BuiltPart b;
        std::string error;
        const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        ASSERT_TRUE(BuildPart(desc, grid, b, error)) << what << error;
        // Rows of the chosen pair never take more room than two copies at the box pitch.
        const FnBound& o = b.part.shapes[0].outer;
        EXPECT_LE(long{b.part.x_array.pitch_a} * b.part.x_array.row_pitch,
                  long{2 * o.width + 2 * grid.gap_b} * (o.height + grid.gap_a))
            << what;
        expect_pair_apart(b, grid, what);
        expect_arrays_follow_the_pair(b, grid, what);
    }
}

} // namespace pairs

namespace holes {

void expect_same_bound(const FnBound& a, const FnBound& b, const std::string& what) {
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.area, b.area) << what;
    ASSERT_EQ(a.cells.size(), b.cells.size()) << what;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        ASSERT_EQ(a.cells[i].x, b.cells[i].x) << what << " cell " << i;
        ASSERT_EQ(a.cells[i].y, b.cells[i].y) << what << " cell " << i;
    }
}

void expect_same_outlines(const CellRaster& m, const std::string& what) {
    const CellOutline fast = OutlineOfCells(m, HoleFrame::RegionBox);
    const CellOutline plain = OutlineOfCells(m, HoleFrame::WholeRaster);
    expect_same_bound(fast.outer, plain.outer, what + " outer");
    ASSERT_EQ(fast.holes.size(), plain.holes.size()) << what;
    for (size_t i = 0; i < fast.holes.size(); ++i)
        expect_same_bound(fast.holes[i], plain.holes[i], what + " hole " + std::to_string(i));
}

Ring diamond(Length cx, Length cy, Length s) {
    return {Point{cx - s, cy}, Point{cx, cy - s}, Point{cx + s, cy}, Point{cx, cy + s}};
}

TEST(OutlineOfCells, HolesInTheirOwnBoxAreTheWholeRastersHoles) {
    // A plate with many holes of every kind: squares, diamonds, slots, holes too small for a ring
    // inside, and a U-shaped and a ring-shaped cut-out the engine would overshoot.
    Outline plate{rectShapes(0, 0, 160 * kMmShapes, 90 * kMmShapes), {}};
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 7; ++j) {
            const Length x = (6 + 11 * i) * kMmShapes, y = (6 + 12 * j) * kMmShapes;
            switch ((i + j) % 4) {
            case 0:
                plate.holes.push_back(rectShapes(x - 3 * kMmShapes, y - 3 * kMmShapes,
                                                 x + 3 * kMmShapes, y + 3 * kMmShapes));
                break;
            case 1:
                plate.holes.push_back(diamond(x, y, 4 * kMmShapes));
                break;
            case 2:
                plate.holes.push_back(
                    rectShapes(x - 4 * kMmShapes, y - kMmShapes, x + 4 * kMmShapes, y + kMmShapes));
                break;
            default:
                plate.holes.push_back(rectShapes(x - kMmShapes / 2, y - kMmShapes / 2,
                                                 x + kMmShapes / 2, y + kMmShapes / 2));
            }
        }
    const CellRaster plateCells = Rasterise(plate, kMmShapes);
    expect_same_outlines(plateCells, "plate");
    EXPECT_GT(OutlineOfCells(plateCells).holes.size(), 60u);
    for (int k : {1, 2, 3})
        expect_same_outlines(Rasterise(TurnOutline(plate, k, 8), kMmShapes),
                             "plate turned " + std::to_string(k));

    const std::vector<std::vector<std::string>> pictures = {
        {"############", "#....##....#", "#....##....#", "#....##....#", "#..........#",
         "#..........#", "############"},
        {"#########", "#.......#", "#.......#", "#..###..#", "#..###..#", "#..###..#", "#.......#",
         "#.......#", "#########"},
    };
    for (size_t i = 0; i < pictures.size(); ++i)
        expect_same_outlines(from_picture(pictures[i]), "picture " + std::to_string(i));

    const unsigned seed = 5;
    std::mt19937 rng(seed);
    for (int round = 0; round < 30; ++round) {
        Outline part{rectShapes(0, 0, 60 * kMmShapes, 50 * kMmShapes), {}};
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const Length cx = std::uniform_int_distribution<Length>(8, 52)(rng) * kMmShapes;
            const Length cy = std::uniform_int_distribution<Length>(8, 42)(rng) * kMmShapes;
            part.holes.push_back(diamond(
                cx, cy, std::uniform_int_distribution<Length>(kMmShapes, 7 * kMmShapes)(rng)));
        }
        expect_same_outlines(Rasterise(part, kMmShapes),
                             "seed " + std::to_string(seed) + " round " + std::to_string(round));
    }
}

} // namespace holes

} // namespace
