// The room of a part: its piece united with the footprints of its program's hits and cuts.
#include "outside/corestage/room.h"

#include "geometry/regiontiles.h"
#include "geometry/regionunion.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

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

// The edges of a ring, found by the boxes they meet: each edge filed in the cells of a grid its
// box covers.
class RingEdges {
  public:
    explicit RingEdges(const Ring& ring) {
        if (ring.size() < 2)
            return;
        box_ = ringBox(ring);
        constexpr Length kCells = 64;
        cell_ = std::max<Length>({(box_.x1 - box_.x0) / kCells, (box_.y1 - box_.y0) / kCells, 1});
        columns_ = static_cast<std::size_t>((box_.x1 - box_.x0) / cell_ + 1);
        cells_.resize(columns_ * static_cast<std::size_t>((box_.y1 - box_.y0) / cell_ + 1));
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point& a = ring[i];
            const Point& b = ring[(i + 1) % ring.size()];
            edges_.push_back(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                 std::max(a.y, b.y)});
            forCells(edges_.back(), [&](std::size_t c) { cells_[c].push_back(i); });
        }
    }
    // Whether the box meets the box of an edge of the ring.
    bool Meet(const Box& box) const {
        if (edges_.empty() || !boxesMeet(box, box_))
            return false;
        bool met = false;
        forCells(box, [&](std::size_t c) {
            for (std::size_t k = 0; k < cells_[c].size() && !met; ++k)
                met = boxesMeet(edges_[cells_[c][k]], box);
        });
        return met;
    }

  private:
    template <class F> void forCells(const Box& b, F f) const {
        const auto at = [&](Length v, Length from) {
            return static_cast<std::size_t>(
                std::clamp<Length>((v - from) / cell_, 0, std::numeric_limits<Length>::max()));
        };
        const std::size_t rows = cells_.size() / columns_;
        const std::size_t x0 = std::min(at(b.x0, box_.x0), columns_ - 1);
        const std::size_t x1 = std::min(at(b.x1, box_.x0), columns_ - 1);
        const std::size_t y0 = std::min(at(b.y0, box_.y0), rows - 1);
        const std::size_t y1 = std::min(at(b.y1, box_.y0), rows - 1);
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x)
                f(y * columns_ + x);
    }

    Box box_{};
    Length cell_ = 1;
    std::size_t columns_ = 1;
    std::vector<Box> edges_;
    std::vector<std::vector<std::size_t>> cells_;
};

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

template <class Rings> std::size_t largestRing(const Rings& rings) {
    std::size_t n = 0;
    for (const auto& r : rings)
        n = std::max(n, r.size());
    return n;
}

// The rings moved into the box, each on its own: inside it they wind as before (ClampedToBox).
std::vector<Ring> clampedTo(const std::vector<Ring>& rings, const Box& box) {
    const ClipBox clip{box.x0, box.y0, box.x1, box.y1};
    std::vector<Ring> out;
    for (const Ring& r : rings) {
        const ClipperLib::Path p = ClampedToBox(clipperPath(r), clip);
        if (p.size() >= 3)
            out.push_back(ringOf(p));
    }
    return out;
}

// One sweep of the piece's rings (even-odd) with the footprints' union (non-zero).
template <class Result>
void sweep(ClipperLib::ClipType type, const ClipperLib::Paths& rings,
           const ClipperLib::Paths& printed, Result& result) {
    NoteSweep(rings, printed);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(rings, ClipperLib::ptSubject, true);
    clipper.AddPaths(printed, ClipperLib::ptClip, true);
    clipper.Execute(type, result, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
}

// What the piece's holes leave free of the footprints.
ClipperLib::Paths holesLeft(const ClipperLib::Paths& holes, std::vector<ClipRegion> prints) {
    ClipperLib::Paths left;
    sweep(ClipperLib::ctDifference, holes, UniteRegions(std::move(prints)), left);
    return left;
}

Box pathsBox(const ClipperLib::Paths& paths) {
    Box b{std::numeric_limits<Length>::max(), std::numeric_limits<Length>::max(),
          std::numeric_limits<Length>::min(), std::numeric_limits<Length>::min()};
    for (const ClipperLib::Path& path : paths)
        for (const ClipperLib::IntPoint& p : path)
            b = Box{std::min<Length>(b.x0, p.X), std::min<Length>(b.y0, p.Y),
                    std::max<Length>(b.x1, p.X), std::max<Length>(b.y1, p.Y)};
    return b;
}

// A settlement of more footprint vertices than this unites them tile by tile.
constexpr std::size_t kTiledVertices = 1 << 18;
// About as many footprint vertices as a tile's union takes.
constexpr std::size_t kTiledUnionVertices = 1 << 16;

// The same as holesLeft for a field of many footprints: the footprints are united tile by tile of
// the holes' box (each in the tile of its box's centre), and the tiles' unions, which overlap only
// where footprints cross a tile's edge, go into the sweep as they are (its non-zero winding is
// their union). United whole, the footprints of a field of rings of shapes, each over its
// neighbours, make one polygon of some hundred thousand vertices, which the clipping library
// rescans at every join: minutes.
ClipperLib::Paths holesLeftByTiles(const ClipperLib::Paths& holes, std::vector<ClipRegion> prints) {
    const Box all = pathsBox(holes);
    std::size_t vertices = 0;
    for (const ClipRegion& r : prints)
        for (const ClipperLib::Path& path : r)
            vertices += path.size();
    const auto tiles = static_cast<Length>(
        std::ceil(std::sqrt(static_cast<double>(vertices) / kTiledUnionVertices)));
    const Length side = std::max<Length>(std::max(all.x1 - all.x0, all.y1 - all.y0) / tiles + 1, 1);
    const auto tileOf = [&](Length v, Length from) {
        return static_cast<std::size_t>(std::clamp<Length>((v - from) / side, 0, tiles - 1));
    };
    std::vector<std::vector<ClipRegion>> byTile(static_cast<std::size_t>(tiles * tiles));
    for (ClipRegion& r : prints) {
        const Box b = pathsBox(r);
        byTile[tileOf(b.y0 / 2 + b.y1 / 2, all.y0) * static_cast<std::size_t>(tiles) +
               tileOf(b.x0 / 2 + b.x1 / 2, all.x0)]
            .push_back(std::move(r));
    }
    std::vector<ClipRegion>().swap(prints);
    ClipperLib::Paths printed;
    for (std::vector<ClipRegion>& tile : byTile) {
        ClipperLib::Paths united = UniteRegions(std::move(tile));
        printed.insert(printed.end(), std::make_move_iterator(united.begin()),
                       std::make_move_iterator(united.end()));
    }
    ClipperLib::Paths left;
    sweep(ClipperLib::ctDifference, holes, printed, left);
    return left;
}
// An offset of more vertices than this goes in batches.
constexpr std::size_t kOffsetVertices = 1 << 14;

// The material's rings (the outer one first, counter-clockwise; the holes clockwise) offset by
// `delta`. A material of many holes (a field of shapes cut apart) is offset in batches of holes
// taken across the part from left to right, each with the outer ring: one sweep of all would take
// every hole a line crosses at each step. The rings of the material do not meet, and each ring's
// offset stays on its own side of its edge, so each batch gives the rings a sweep of all would;
// the outer ring's is taken once. A material larger still (a hole winding round a field of
// slugs, one ring of a million vertices) is grown tile by tile and joined (regiontiles.h).
ClipperLib::Paths grownRings(const ClipperLib::Paths& rings, double delta) {
    std::size_t vertices = 0;
    for (const ClipperLib::Path& r : rings)
        vertices += r.size();
    ClipperLib::Paths grown;
    if (largestRing(rings) > TiledRingFrom() &&
        OffsetInTiles(rings, delta, TileVertices(), grown))
        return grown;
    grown.clear();
    if (vertices <= kOffsetVertices || rings.size() < 3) {
        ClipperLib::ClipperOffset grow;
        grow.AddPaths(rings, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        grow.Execute(grown, delta);
        return grown;
    }
    std::vector<std::pair<Length, std::size_t>> holes;
    for (std::size_t i = 1; i < rings.size(); ++i) {
        Length left = std::numeric_limits<Length>::max();
        for (const ClipperLib::IntPoint& p : rings[i])
            left = std::min<Length>(left, p.X);
        holes.emplace_back(left, i);
    }
    std::sort(holes.begin(), holes.end());
    bool outerTaken = false;
    for (std::size_t k = 0; k < holes.size();) {
        ClipperLib::ClipperOffset grow;
        grow.AddPath(rings.front(), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        for (std::size_t batch = 0; k < holes.size() && batch < kOffsetVertices; ++k) {
            const ClipperLib::Path& hole = rings[holes[k].second];
            grow.AddPath(hole, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            batch += hole.size();
        }
        ClipperLib::Paths out;
        grow.Execute(out, delta);
        for (ClipperLib::Path& p : out) {
            if (ClipperLib::Orientation(p)) {
                if (outerTaken)
                    continue;
                outerTaken = true;
            }
            grown.push_back(std::move(p));
        }
    }
    return grown;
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
    ClipperLib::Paths grown = grownRings(rings, static_cast<double>(margin));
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
        // A sweep rebuilds the outline of a field of slugs, a million vertices rescanned at every
        // piece the library joins to it: such rings are clamped to each side instead.
        const bool large = largestRing(crossing) > TiledRingFrom();
        for (Ring& r : large ? clampedTo(crossing, lowBox) : clippedTo(crossing, lowBox))
            low.push_back(std::move(r));
        for (Ring& r : large ? clampedTo(crossing, highBox) : clippedTo(crossing, highBox))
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

Outline PartRoom(const Outline& piece, std::vector<Ring> footprints) {
    if (footprints.empty())
        return piece;
    // The piece's holes and the footprints, grouped by their boxes. A group that holds a hole and
    // whose box meets no edge of the outer ring lies inside it, where the room's holes are the
    // piece's holes (even-odd) less the footprints: such groups are settled apart, a few thousand
    // vertices a sweep, so that a perforated part's hundred thousand hits and holes never stand in
    // one sweep. The outer ring takes what they leave and the other groups in the last sweep.
    // Footprints stacked on one spot or in a ring cross each other everywhere: they are merged a
    // few at a time (UniteRegions) before they meet the piece.
    const std::size_t holes = piece.holes.size();
    std::vector<ClipRegion> items;
    items.reserve(holes + footprints.size());
    for (const Ring& h : piece.holes)
        items.push_back({clipperPath(h)});
    for (Ring& f : footprints) {
        items.push_back(f.size() >= 3 ? ClipRegion{clipperPath(f)} : ClipRegion{});
        Ring().swap(f);
    }
    const RingEdges outerEdges(piece.outer);
    ClipperLib::Paths material{clipperPath(piece.outer)};
    std::vector<ClipRegion> prints;
    ClipperLib::Paths apartHoles;
    std::vector<ClipRegion> apartPrints;
    std::size_t apartVertices = 0;
    auto settleApart = [&] {
        ClipperLib::Paths left = apartVertices > kTiledVertices
                                     ? holesLeftByTiles(apartHoles, std::move(apartPrints))
                                     : holesLeft(apartHoles, std::move(apartPrints));
        material.insert(material.end(), std::make_move_iterator(left.begin()),
                        std::make_move_iterator(left.end()));
        apartHoles.clear();
        apartPrints.clear();
        apartVertices = 0;
    };
    constexpr std::size_t kSweepVertices = 1 << 14;
    for (const std::vector<std::size_t>& group : BoxGroups(items)) {
        bool hole = false;
        Box box{};
        bool first = true;
        for (const std::size_t i : group) {
            if (items[i].empty())
                continue;
            hole = hole || i < holes;
            for (const ClipperLib::IntPoint& p : items[i].front()) {
                box = first ? Box{p.X, p.Y, p.X, p.Y}
                            : Box{std::min<Length>(box.x0, p.X), std::min<Length>(box.y0, p.Y),
                                  std::max<Length>(box.x1, p.X), std::max<Length>(box.y1, p.Y)};
                first = false;
            }
        }
        const bool apart = hole && !outerEdges.Meet(box);
        for (const std::size_t i : group) {
            if (items[i].empty())
                continue;
            if (i < holes) {
                apartVertices += apart ? items[i].front().size() : 0;
                (apart ? apartHoles : material).push_back(std::move(items[i].front()));
            } else {
                apartVertices += apart ? items[i].front().size() : 0;
                (apart ? apartPrints : prints).push_back(std::move(items[i]));
            }
        }
        if (apartVertices > kSweepVertices)
            settleApart();
    }
    if (!apartHoles.empty())
        settleApart();
    ClipperLib::PolyTree tree;
    sweep(ClipperLib::ctUnion, material, UniteRegions(std::move(prints)), tree);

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
