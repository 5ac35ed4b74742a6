// The room of a part: its piece united with the footprints of its program's hits and cuts.
#include "outside/corestage/room.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace corestage {

namespace {

ClipperLib::Path clipperPath(const Ring& ring) {
    ClipperLib::Path path;
    for (const Point& p : ring)
        path.emplace_back(p.x, p.y);
    return path;
}

Ring ringOf(const ClipperLib::Path& path) {
    Ring ring;
    for (const ClipperLib::IntPoint& p : path)
        ring.push_back(Point{p.X, p.Y});
    return ring;
}

Length cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

// A tile of the grown material: a leaf holds the rings that give the material's winding within
// its box (rings wholly inside it as they are, the parts of rings that crossed into it clipped to
// it); an inner tile is split across its longer side at `at`.
struct GrownPiece::Tile {
    Box box;
    bool alongX = true;
    Length at = 0;
    int low = -1, high = -1;
    std::vector<Ring> rings;
    std::vector<Box> ringBoxes;
};

namespace {

// A tile keeps splitting while it holds more vertices than this.
constexpr std::size_t kTileVertices = 64;
constexpr int kTileDepth = 48;

Box ringBox(const Ring& ring) {
    Box b{ring.front().x, ring.front().y, ring.front().x, ring.front().y};
    for (const Point& p : ring) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

bool boxesMeet(const Box& a, const Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The region of the rings (non-zero winding) within the box.
std::vector<Ring> clippedTo(const std::vector<Ring>& rings, const Box& box) {
    ClipperLib::Clipper clipper;
    for (const Ring& r : rings)
        clipper.AddPath(clipperPath(r), ClipperLib::ptSubject, true);
    clipper.AddPath(clipperPath({Point{box.x0, box.y0}, Point{box.x1, box.y0},
                                 Point{box.x1, box.y1}, Point{box.x0, box.y1}}),
                    ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    std::vector<Ring> rings2;
    for (const ClipperLib::Path& p : out)
        if (p.size() >= 3)
            rings2.push_back(ringOf(p));
    return rings2;
}

} // namespace

GrownPiece::GrownPiece(const Outline& piece, Length margin) {
    // The material grown by the margin: the outer ring counter-clockwise and the holes clockwise,
    // as the offset wants them. The offset's rings do not overlap: the material is where their
    // windings add up to one.
    ClipperLib::Paths rings;
    rings.push_back(clipperPath(piece.outer));
    for (const Ring& h : piece.holes)
        rings.push_back(clipperPath(h));
    for (std::size_t i = 0; i < rings.size(); ++i)
        if (ClipperLib::Orientation(rings[i]) != (i == 0))
            ClipperLib::ReversePath(rings[i]);
    ClipperLib::ClipperOffset grow;
    grow.AddPaths(rings, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    grow.Execute(grown, static_cast<double>(margin));
    std::vector<Ring> material;
    for (const ClipperLib::Path& p : grown)
        if (p.size() >= 3)
            material.push_back(ringOf(p));
    if (material.empty())
        return;
    Box box = ringBox(material.front());
    for (const Ring& r : material) {
        const Box b = ringBox(r);
        box = Box{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                  std::max(box.y1, b.y1)};
    }
    tile(std::move(material), box, 0);
}

GrownPiece::~GrownPiece() = default;

// Rings wholly on one side of the split go to that side as they are; the rings that cross it are
// clipped to each side together. That keeps the winding on each side: a hole that crosses the
// split lies in an outer ring that crosses it too, and a ring on one side adds to what the
// crossing rings give there as it did before.
int GrownPiece::tile(std::vector<Ring> rings, const Box& box, int depth) {
    const int index = static_cast<int>(tiles_.size());
    tiles_.emplace_back();
    tiles_[index].box = box;
    std::size_t vertices = 0;
    for (const Ring& r : rings)
        vertices += r.size();
    const bool alongX = box.x1 - box.x0 >= box.y1 - box.y0;
    const Length from = alongX ? box.x0 : box.y0, to = alongX ? box.x1 : box.y1;
    if (vertices <= kTileVertices || depth >= kTileDepth || to - from < 2) {
        for (Ring& r : rings) {
            tiles_[index].ringBoxes.push_back(ringBox(r));
            tiles_[index].rings.push_back(std::move(r));
        }
        return index;
    }
    const Length at = from + (to - from) / 2;
    Box lowBox = box, highBox = box;
    (alongX ? lowBox.x1 : lowBox.y1) = at;
    (alongX ? highBox.x0 : highBox.y0) = at;
    std::vector<Ring> low, high, crossing;
    for (Ring& r : rings) {
        const Box b = ringBox(r);
        const Length lo = alongX ? b.x0 : b.y0, hi = alongX ? b.x1 : b.y1;
        if (hi <= at)
            low.push_back(std::move(r));
        else if (lo >= at)
            high.push_back(std::move(r));
        else
            crossing.push_back(std::move(r));
    }
    if (!crossing.empty()) {
        for (Ring& r : clippedTo(crossing, lowBox))
            low.push_back(std::move(r));
        for (Ring& r : clippedTo(crossing, highBox))
            high.push_back(std::move(r));
    }
    const int lowTile = tile(std::move(low), lowBox, depth + 1);
    const int highTile = tile(std::move(high), highBox, depth + 1);
    Tile& t = tiles_[index];
    t.alongX = alongX;
    t.at = at;
    t.low = lowTile;
    t.high = highTile;
    return index;
}

bool GrownPiece::ReachesBeyond(const Ring& footprint) const {
    if (footprint.size() < 3)
        return false;
    // The material near the footprint: the rings of the tiles its box meets whose own boxes meet
    // it (a ring apart from the box adds nothing to the winding inside it).
    const Box box = ringBox(footprint);
    ClipperLib::Clipper clipper;
    clipper.AddPath(clipperPath(footprint), ClipperLib::ptSubject, true);
    std::vector<int> pending;
    if (!tiles_.empty())
        pending.push_back(0);
    while (!pending.empty()) {
        const Tile& t = tiles_[static_cast<std::size_t>(pending.back())];
        pending.pop_back();
        if (t.low < 0) {
            for (std::size_t i = 0; i < t.rings.size(); ++i)
                if (boxesMeet(t.ringBoxes[i], box))
                    clipper.AddPath(clipperPath(t.rings[i]), ClipperLib::ptClip, true);
            continue;
        }
        if ((t.alongX ? box.x0 : box.y0) <= t.at)
            pending.push_back(t.low);
        if ((t.alongX ? box.x1 : box.y1) >= t.at)
            pending.push_back(t.high);
    }
    ClipperLib::Paths beyond;
    clipper.Execute(ClipperLib::ctDifference, beyond, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    // Slivers the rounding of the offset leaves are below a square of one thousandth.
    constexpr double kSliver = double(kLengthPerThousandth) * kLengthPerThousandth;
    for (const ClipperLib::Path& p : beyond)
        if (std::fabs(ClipperLib::Area(p)) > kSliver)
            return true;
    return false;
}

Ring ConvexHull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
        points.end());
    if (points.size() < 3)
        return points;
    // The lower chain left to right, then the upper chain back (Andrew's monotone chain). The
    // products stay far inside 64 bits: coordinates are below 2^31 lengths (about 200 m).
    Ring hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

Outline PartRoom(const Outline& piece, const std::vector<Ring>& footprints) {
    if (footprints.empty())
        return piece;
    ClipperLib::Clipper clipper;
    ClipperLib::Paths material;
    material.push_back(clipperPath(piece.outer));
    for (const Ring& h : piece.holes)
        material.push_back(clipperPath(h));
    clipper.AddPaths(material, ClipperLib::ptSubject, true);
    for (const Ring& f : footprints)
        if (f.size() >= 3)
            clipper.AddPath(clipperPath(f), ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);

    Outline room;
    const ClipperLib::PolyNodes& regions = tree.Childs;
    if (regions.empty())
        return piece;
    // The holes of a region that hold nothing stay holes; a hole with a region inside it (a hit
    // standing alone in a slug, or a seam between the piece and the footprints round it) is
    // filled, and the holes of what stands inside it are taken the same way.
    auto takeHoles = [&room](const ClipperLib::PolyNode& region, auto& self) -> void {
        for (const ClipperLib::PolyNode* hole : region.Childs) {
            if (hole->Childs.empty())
                room.holes.push_back(ringOf(hole->Contour));
            for (const ClipperLib::PolyNode* inner : hole->Childs)
                self(*inner, self);
        }
    };
    if (regions.size() == 1) {
        room.outer = ringOf(regions.front()->Contour);
        takeHoles(*regions.front(), takeHoles);
        return room;
    }
    std::vector<Point> points;
    for (const ClipperLib::PolyNode* region : regions) {
        for (const ClipperLib::IntPoint& p : region->Contour)
            points.push_back(Point{p.X, p.Y});
        takeHoles(*region, takeHoles);
    }
    room.outer = ConvexHull(std::move(points));
    return room;
}

} // namespace corestage
