// Shapes and measures of the clipping library's paths for the tests of regions: discs, rectangles,
// a ring turned round, and the area, perimeter and holes of a set of rings.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstddef>

namespace cliptest {

using ClipperLib::cInt;
using Path = ClipperLib::Path;
using Paths = ClipperLib::Paths;

// A counter-clockwise polygon of n sides round (x, y), its vertices on the circle.
inline Path Disc(double x, double y, double r, int n = 72) {
    Path p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        p.push_back({std::llround(x + r * std::cos(a)), std::llround(y + r * std::sin(a))});
    }
    return p;
}

inline Path Rect(cInt x0, cInt y0, cInt x1, cInt y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline Path Reversed(Path p) {
    ClipperLib::ReversePath(p);
    return p;
}

// Signed: holes count against.
inline double Area(const Paths& paths) {
    double a = 0;
    for (const Path& p : paths)
        a += ClipperLib::Area(p);
    return a;
}

inline double Perimeter(const Paths& paths) {
    double length = 0;
    for (const Path& p : paths)
        for (std::size_t i = 0; i < p.size(); ++i)
            length += std::hypot(double(p[(i + 1) % p.size()].X - p[i].X),
                                 double(p[(i + 1) % p.size()].Y - p[i].Y));
    return length;
}

inline std::size_t Holes(const Paths& paths) {
    std::size_t n = 0;
    for (const Path& p : paths)
        n += ClipperLib::Area(p) < 0 ? 1 : 0;
    return n;
}

} // namespace cliptest
