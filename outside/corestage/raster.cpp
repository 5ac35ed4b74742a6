// Polygon rasteriser: outline transforms and the exact cell cover of an outline's interior.
#include "outside/corestage/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corestage {

namespace {

using Wide = __int128;

Wide floor_div(Wide a, Wide b) { // b > 0
    Wide q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

Wide ceil_div(Wide a, Wide b) { // b > 0
    return -floor_div(-a, b);
}

// The rings of an outline, each without a repeated closing point.
std::vector<Ring> rings_of(const Outline& outline) {
    std::vector<Ring> rings;
    auto add = [&](const Ring& r) {
        Ring ring = r;
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
        if (ring.size() >= 3)
            rings.push_back(std::move(ring));
    };
    add(outline.outer);
    for (const Ring& h : outline.holes)
        add(h);
    return rings;
}

Point turn_point(Point p, int turn, int steps) {
    // Whole quarter turns first, then the eighth that remains.
    const int eighths = ((turn * (8 / steps)) % 8 + 8) % 8;
    if (eighths % 2 == 1) {
        const double s = std::sqrt(0.5);
        const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
        p = Point{std::llround((x - y) * s), std::llround((x + y) * s)};
    }
    for (int q = 0; q < eighths / 2; ++q)
        p = Point{-p.y, p.x};
    return p;
}

// The cells whose open square the open segment a-b passes through.
void mark_edge(CellRaster& raster, Point a, Point b, Length c) {
    auto mark = [&](Wide i, Wide j) {
        if (i >= 0 && j >= 0 && i < raster.width() && j < raster.height())
            raster.set(static_cast<int>(i), static_cast<int>(j));
    };
    if (a.y == b.y) { // along a row: inside a band only when it is off the cell lines
        if (a.x == b.x || a.y % c == 0)
            return;
        const Wide j = floor_div(a.y, c);
        const Length x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        for (Wide i = floor_div(x0, c); i <= ceil_div(x1, c) - 1; ++i)
            mark(i, j);
        return;
    }
    if (a.y > b.y)
        std::swap(a, b);
    const Wide d = static_cast<Wide>(b.y) - a.y; // > 0
    const Wide dx = static_cast<Wide>(b.x) - a.x;
    // x at height y is num(y) / d.
    auto num = [&](Length y) {
        return static_cast<Wide>(a.x) * d + (static_cast<Wide>(y) - a.y) * dx;
    };
    for (Wide j = floor_div(a.y, c); j <= ceil_div(b.y, c) - 1; ++j) {
        const Length lo = std::max<Length>(static_cast<Length>(j * c), a.y);
        const Length hi = std::min<Length>(static_cast<Length>((j + 1) * c), b.y);
        if (lo >= hi)
            continue;
        if (dx == 0) { // upright: inside a column only when it is off the cell lines
            if (a.x % c == 0)
                continue;
            mark(floor_div(a.x, c), j);
            continue;
        }
        const Wide n0 = num(lo), n1 = num(hi);
        const Wide xa = std::min(n0, n1), xb = std::max(n0, n1);
        for (Wide i = floor_div(xa, d * c); i <= ceil_div(xb, d * c) - 1; ++i)
            mark(i, j);
    }
}

} // namespace

Box OutlineBox(const Outline& outline) {
    if (outline.outer.empty())
        return Box{};
    Box box{std::numeric_limits<Length>::max(), std::numeric_limits<Length>::max(),
            std::numeric_limits<Length>::min(), std::numeric_limits<Length>::min()};
    for (const Point& p : outline.outer) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

double RingArea(const Ring& ring) {
    Wide twice = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& p = ring[i];
        const Point& q = ring[(i + 1) % ring.size()];
        twice += static_cast<Wide>(p.x) * q.y - static_cast<Wide>(q.x) * p.y;
    }
    if (twice < 0)
        twice = -twice;
    return static_cast<double>(twice) / 2.0;
}

double OutlineArea(const Outline& outline) {
    double area = RingArea(outline.outer);
    for (const Ring& h : outline.holes)
        area -= RingArea(h);
    return std::max(area, 0.0);
}

Outline TurnOutline(const Outline& outline, int turn, int steps, Point* origin) {
    Outline out;
    for (const Point& p : outline.outer)
        out.outer.push_back(turn_point(p, turn, steps));
    for (const Ring& h : outline.holes) {
        Ring ring;
        for (const Point& p : h)
            ring.push_back(turn_point(p, turn, steps));
        out.holes.push_back(std::move(ring));
    }
    const Box box = OutlineBox(out);
    auto move = [&](Point& p) {
        p.x -= box.x0;
        p.y -= box.y0;
    };
    for (Point& p : out.outer)
        move(p);
    for (Ring& h : out.holes)
        for (Point& p : h)
            move(p);
    if (origin)
        *origin = Point{-box.x0, -box.y0};
    return out;
}

CellRaster::CellRaster(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

long CellRaster::count() const {
    return static_cast<long>(std::count(cells_.begin(), cells_.end(), 1));
}

CellRaster Rasterise(const Outline& outline, Length c) {
    const std::vector<Ring> rings = rings_of(outline);
    if (rings.empty() || c <= 0 || OutlineArea(outline) <= 0.0)
        return CellRaster();
    const Box box = OutlineBox(outline);
    const Wide w = ceil_div(box.x1, c), h = ceil_div(box.y1, c);
    if (box.x0 < 0 || box.y0 < 0 || w <= 0 || h <= 0 || w > std::numeric_limits<int>::max() ||
        h > std::numeric_limits<int>::max())
        return CellRaster();
    CellRaster raster(static_cast<int>(w), static_cast<int>(h));

    // Cells that an edge passes through: the interior lies on one side of the edge, so it
    // overlaps each of them with a positive area.
    CellRaster edges(raster.width(), raster.height());
    for (const Ring& ring : rings)
        for (size_t i = 0; i < ring.size(); ++i)
            mark_edge(edges, ring[i], ring[(i + 1) % ring.size()], c);

    // Every other cell is wholly inside or wholly outside: its centre decides (even-odd over all
    // rings). A crossing of the centre line lies inside a cell the edges marked or on a cell
    // line, half a cell from every other centre, so doubles cannot misjudge it.
    std::vector<double> crossings;
    for (int j = 0; j < raster.height(); ++j) {
        const double yc = (static_cast<double>(j) + 0.5) * static_cast<double>(c);
        crossings.clear();
        for (const Ring& ring : rings) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const Point& p = ring[i];
                const Point& q = ring[(i + 1) % ring.size()];
                const double py = static_cast<double>(p.y), qy = static_cast<double>(q.y);
                if ((py > yc) == (qy > yc))
                    continue;
                const double px = static_cast<double>(p.x), qx = static_cast<double>(q.x);
                crossings.push_back(px + (yc - py) * (qx - px) / (qy - py));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        size_t k = 0;
        for (int i = 0; i < raster.width(); ++i) {
            const double xc = (static_cast<double>(i) + 0.5) * static_cast<double>(c);
            while (k < crossings.size() && crossings[k] < xc)
                ++k;
            if (edges.at(i, j) || k % 2 == 1)
                raster.set(i, j);
        }
    }
    return raster;
}

} // namespace corestage
