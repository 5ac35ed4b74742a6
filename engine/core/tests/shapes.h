// Outline builders for the engine tests: bounds from a list of cells, rings, rectangles and
// rasterised polygons, with both cell lists sorted as the part files hold them.
#pragma once

#include "engine/core/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace enginetest {

// A bound of the given box over the cells (duplicates dropped), boundx sorted by x then y and
// boundy by y then x.
inline aBound make_bound(int width, int height, std::vector<CellPos> cells, int32_t area = 0,
                         int16_t valueA = 0, int16_t valueB = 0) {
    std::set<std::pair<int, int>> unique;
    for (const CellPos& c : cells)
        unique.insert({c.x, c.y});
    std::vector<CellPos> bx, by;
    for (const auto& [x, y] : unique)
        bx.push_back(CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    by = bx;
    std::sort(by.begin(), by.end(),
              [](CellPos a, CellPos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return aBound(CellPos{static_cast<int16_t>(width), static_cast<int16_t>(height)}, area,
                  static_cast<uint16_t>(bx.size()), valueA, valueB, bx.data(), by.data());
}

// The ring of the border cells of a w x h rectangle whose corner is at (x0, y0).
inline std::vector<CellPos> ring_cells(int x0, int y0, int w, int h) {
    std::vector<CellPos> cells;
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y)
            if (x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1)
                cells.push_back(CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    return cells;
}

// A w x h rectangle outline in its own box.
inline aBound rect_bound(int w, int h) {
    return make_bound(w, h, ring_cells(0, 0, w, h));
}

struct Point {
    double x, y;
};

// The cells of a closed polygon's edges, drawn as 8-connected lines.
inline std::vector<CellPos> polygon_cells(const std::vector<Point>& poly) {
    std::vector<CellPos> cells;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
        const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            cells.push_back(CellPos{static_cast<int16_t>(x0), static_cast<int16_t>(y0)});
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    return cells;
}

// Point in polygon (even-odd rule).
inline bool inside_polygon(const std::vector<Point>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Distance from a point to the polygon's edges.
inline double distance_to_edges(const std::vector<Point>& poly, double x, double y) {
    double best = 1e30;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        const double vx = b.x - a.x, vy = b.y - a.y;
        const double len2 = vx * vx + vy * vy;
        double t = len2 > 0 ? ((x - a.x) * vx + (y - a.y) * vy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = a.x + t * vx - x, py = a.y + t * vy - y;
        best = std::min(best, std::sqrt(px * px + py * py));
    }
    return best;
}

} // namespace enginetest
