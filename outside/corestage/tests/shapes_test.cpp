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

constexpr Length kMm = 10000;

Ring rect(Length x0, Length y0, Length x1, Length y1) {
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
    const CellRaster m = Rasterise(Outline{rect(0, 0, 10 * kMm, 10 * kMm), {}}, kMm);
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
    const Outline part{rect(0, 0, 30 * kMm, 30 * kMm),
                       {rect(10 * kMm, 10 * kMm, 20 * kMm, 20 * kMm)}};
    const CellRaster m = Rasterise(part, kMm);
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
    const CellRaster m = Rasterise(Outline{rect(0, 0, 40 * kMm, 3 * kMm), {}}, kMm);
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
            ring.push_back(Point{std::llround((40 + r * std::cos(a)) * kMm),
                                 std::llround((40 + r * std::sin(a)) * kMm)});
        }
        Outline part{ring, {}};
        if (rng() % 2) {
            const Length s = std::uniform_int_distribution<Length>(3, 12)(rng) * kMm / 2;
            part.holes.push_back(Ring{Point{40 * kMm - s, 40 * kMm}, Point{40 * kMm, 40 * kMm - s},
                                      Point{40 * kMm + s, 40 * kMm},
                                      Point{40 * kMm, 40 * kMm + s}});
        }
        const CellRaster m = Rasterise(part, kMm);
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
    desc.outline = Outline{rect(0, 0, 30 * kMm, 10 * kMm), {}};
    desc.shape_count = 4;
    const GridSpec grid{kMm, 2, 3}; // gap_a 2 (y), gap_b 3 (x)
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

    desc.shape_count = 1;
    ASSERT_TRUE(BuildPart(desc, grid, b, error)) << error;
    MakeTmpRecords(b, tmp, first, second);
    EXPECT_EQ(b.part.rotation, 0);
    EXPECT_EQ(int32_t{second.quantity}, 0); // no second variant
}

TEST(BuildPart, RefusesWhatTheGridCannotHold) {
    PartSpec desc;
    desc.name = "BIG";
    desc.outline = Outline{rect(0, 0, 40000 * kMm, 10 * kMm), {}};
    BuiltPart b;
    std::string error;
    EXPECT_FALSE(BuildPart(desc, GridSpec{kMm, 0, 0}, b, error));
    EXPECT_NE(error.find("32767"), std::string::npos) << error;

    desc.outline = Outline{{Point{0, 0}, Point{kMm, 0}, Point{2 * kMm, 0}}, {}};
    EXPECT_FALSE(BuildPart(desc, GridSpec{kMm, 0, 0}, b, error));
    EXPECT_NE(error.find("no area"), std::string::npos) << error;
}

} // namespace
