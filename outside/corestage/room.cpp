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

bool ReachesBeyond(const Outline& piece, const Ring& footprint, Length margin) {
    if (footprint.size() < 3)
        return false;
    // The material grown by the margin: the outer ring counter-clockwise and the holes clockwise,
    // as the offset wants them.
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
    ClipperLib::Clipper clipper;
    clipper.AddPath(clipperPath(footprint), ClipperLib::ptSubject, true);
    clipper.AddPaths(grown, ClipperLib::ptClip, true);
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
