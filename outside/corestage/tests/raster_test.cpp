// The polygon rasteriser: which cells an outline's interior overlaps (exactly, an edge on a cell
// line adding none), holes, turns of the outline, and a random check of every cell against the
// clipped area of the polygon.
#include "outside/corestage/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using corestage::CellRaster;
using corestage::Length;
using corestage::Outline;
using corestage::Point;
using corestage::Ring;

constexpr Length kMm = 10000; // one millimetre in lengths

Ring rect(Length x0, Length y0, Length x1, Length y1) {
    return {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}};
}

std::string picture(const CellRaster& r) {
    std::string s;
    for (int y = r.height() - 1; y >= 0; --y) {
        for (int x = 0; x < r.width(); ++x)
            s += r.at(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

struct Case {
    const char* what;
    Outline outline;
    Length cell;
    int width, height;
    long cells;
};

TEST(Rasterise, CellsOfSimpleOutlines) {
    const std::vector<Case> cases = {
        {"10 mm square on cell lines", {rect(0, 0, 10 * kMm, 10 * kMm), {}}, kMm, 10, 10, 100},
        {"half a cell off the lines",
         {rect(kMm / 2, kMm / 2, 10 * kMm + kMm / 2, 10 * kMm + kMm / 2), {}},
         kMm,
         11,
         11,
         121},
        {"a hair beyond a cell line", {rect(0, 0, 10 * kMm + 1, 5 * kMm), {}}, kMm, 11, 5, 55},
        // x + y < 10: the cells on the diagonal only touch it at their corners.
        {"right triangle through cell corners",
         {{Point{0, 0}, Point{10 * kMm, 0}, Point{0, 10 * kMm}}, {}},
         kMm,
         10,
         10,
         55},
        {"square with a square hole on cell lines",
         {rect(0, 0, 30 * kMm, 30 * kMm), {rect(10 * kMm, 10 * kMm, 20 * kMm, 20 * kMm)}},
         kMm,
         30,
         30,
         800},
        // A hole whose edges lie inside cells frees only the cells wholly inside it.
        {"hole off the cell lines",
         {rect(0, 0, 30 * kMm, 30 * kMm),
          {rect(10 * kMm + 1, 10 * kMm + 1, 20 * kMm - 1, 20 * kMm - 1)}},
         kMm,
         30,
         30,
         900 - 64},
        {"repeated closing point",
         {{Point{0, 0}, Point{4 * kMm, 0}, Point{4 * kMm, 2 * kMm}, Point{0, 0}}, {}},
         kMm,
         4,
         2,
         6},
        {"no area", {{Point{0, 0}, Point{4 * kMm, 0}, Point{8 * kMm, 0}}, {}}, kMm, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CellRaster r = corestage::Rasterise(c.outline, c.cell);
        EXPECT_EQ(r.width(), c.width) << c.what;
        EXPECT_EQ(r.height(), c.height) << c.what;
        EXPECT_EQ(r.count(), c.cells) << c.what << "\n" << picture(r);
    }
}

TEST(Rasterise, HoleCellsStayFree) {
    const Outline o{rect(0, 0, 30 * kMm, 30 * kMm), {rect(10 * kMm, 10 * kMm, 20 * kMm, 20 * kMm)}};
    const CellRaster r = corestage::Rasterise(o, kMm);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(r.at(x, y), !(x >= 10 && x < 20 && y >= 10 && y < 20)) << x << "," << y;
}

TEST(TurnOutline, QuarterTurnSwapsTheExtentsAndMovesTheOrigin) {
    const Outline o{rect(0, 0, 30 * kMm, 10 * kMm), {}};
    Point origin;
    const Outline turned = corestage::TurnOutline(o, 1, 4, &origin);
    const corestage::Box box = corestage::OutlineBox(turned);
    EXPECT_EQ(box.x0, 0);
    EXPECT_EQ(box.y0, 0);
    EXPECT_EQ(box.x1, 10 * kMm);
    EXPECT_EQ(box.y1, 30 * kMm);
    // (x, y) -> (-y, x): the zero point moves to the right edge of the new box.
    EXPECT_EQ(origin.x, 10 * kMm);
    EXPECT_EQ(origin.y, 0);
    const CellRaster r = corestage::Rasterise(turned, kMm);
    EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(r.height(), 30);

    // A half turn of two steps equals two quarter turns of four.
    const Outline half = corestage::TurnOutline(o, 1, 2);
    const Outline twice = corestage::TurnOutline(o, 2, 4);
    ASSERT_EQ(half.outer.size(), twice.outer.size());
    for (size_t i = 0; i < half.outer.size(); ++i) {
        EXPECT_EQ(half.outer[i].x, twice.outer[i].x);
        EXPECT_EQ(half.outer[i].y, twice.outer[i].y);
    }
}

TEST(TurnOutline, EighthTurnOfASquareIsADiamond) {
    const Outline o{rect(0, 0, 10 * kMm, 10 * kMm), {}};
    const Outline d = corestage::TurnOutline(o, 1, 8);
    const corestage::Box box = corestage::OutlineBox(d);
    // The diagonal, 14.142 mm, rounded to whole lengths.
    EXPECT_NEAR(static_cast<double>(box.x1), 141421.36, 1.0);
    EXPECT_NEAR(static_cast<double>(box.y1), 141421.36, 1.0);
    EXPECT_NEAR(corestage::OutlineArea(d), corestage::OutlineArea(o), 200000.0);
    const CellRaster r = corestage::Rasterise(d, kMm);
    EXPECT_EQ(r.width(), 15);
    EXPECT_EQ(r.height(), 15);
}

// ---- the exact rule against the clipped area ----

struct DPoint {
    double x, y;
};

// The polygon clipped to an axis-parallel rectangle (one pass per side); its area.
double clipped_area(const std::vector<DPoint>& poly, double x0, double y0, double x1, double y1) {
    std::vector<DPoint> cur = poly;
    auto clip = [&](auto inside, auto cut) {
        std::vector<DPoint> out;
        for (size_t i = 0; i < cur.size(); ++i) {
            const DPoint a = cur[i], b = cur[(i + 1) % cur.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cut(a, b));
        }
        cur = out;
    };
    auto atX = [](DPoint a, DPoint b, double x) {
        return DPoint{x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)};
    };
    auto atY = [](DPoint a, DPoint b, double y) {
        return DPoint{a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), y};
    };
    clip([&](DPoint p) { return p.x >= x0; }, [&](DPoint a, DPoint b) { return atX(a, b, x0); });
    clip([&](DPoint p) { return p.x <= x1; }, [&](DPoint a, DPoint b) { return atX(a, b, x1); });
    clip([&](DPoint p) { return p.y >= y0; }, [&](DPoint a, DPoint b) { return atY(a, b, y0); });
    clip([&](DPoint p) { return p.y <= y1; }, [&](DPoint a, DPoint b) { return atY(a, b, y1); });
    double twice = 0;
    for (size_t i = 0; i < cur.size(); ++i) {
        const DPoint a = cur[i], b = cur[(i + 1) % cur.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

TEST(Rasterise, EveryCellAgreesWithTheClippedArea) {
    const unsigned seed = 20261214;
    std::mt19937 rng(seed);
    // Star-shaped polygons around a centre, their points on a fine lattice so that many edges and
    // points fall on cell lines and corners.
    for (int round = 0; round < 150; ++round) {
        const int n = 3 + static_cast<int>(rng() % 9);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(std::uniform_real_distribution<double>(0, 6.283185307)(rng));
        std::sort(angles.begin(), angles.end());
        Ring ring;
        std::vector<DPoint> poly;
        const Length quarter = kMm / 4;
        for (double a : angles) {
            const double radius = std::uniform_real_distribution<double>(1.0, 6.0)(rng);
            const Length x = (32 + std::llround(radius * std::cos(a) * 4)) * quarter;
            const Length y = (32 + std::llround(radius * std::sin(a) * 4)) * quarter;
            ring.push_back(Point{x, y});
            poly.push_back(DPoint{static_cast<double>(x), static_cast<double>(y)});
        }
        const Outline o{ring, {}};
        if (corestage::OutlineArea(o) <= 0)
            continue;
        const CellRaster r = corestage::Rasterise(o, kMm);
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const double area =
                    clipped_area(poly, x * kMm, y * kMm, (x + 1) * kMm, (y + 1) * kMm);
                // The smallest overlap on this lattice is far above the clipping's rounding.
                EXPECT_EQ(r.at(x, y), area > 1.0)
                    << "seed " << seed << " round " << round << " cell " << x << "," << y
                    << " area " << area << "\n"
                    << picture(r);
            }
        }
    }
}

} // namespace
