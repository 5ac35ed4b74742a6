// Unions of many regions and the groups of regions that meet, on the clipping library's integers.
#include "geometry/regionunion.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <unordered_map>
#include <utility>

// Named, not anonymous: the library builds as one unit with the polygon kit's own helpers.
namespace regionunion {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipPath = ClipperLib::Path;
using ClipPaths = ClipperLib::Paths;
using Int128 = __int128;

struct Box {
    cInt x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    bool Valid() const { return x0 <= x1; }
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    void Grow(const IntPoint& p) {
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    void Grow(const Box& b) {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
};

Box BoxOf(const ClipPath& path) {
    Box b;
    for (const IntPoint& p : path)
        b.Grow(p);
    return b;
}

Box BoxOf(const ClipPaths& paths) {
    Box b;
    for (const ClipPath& path : paths)
        for (const IntPoint& p : path)
            b.Grow(p);
    return b;
}

Int128 Cross(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return Int128(b.X - a.X) * Int128(c.Y - a.Y) - Int128(b.Y - a.Y) * Int128(c.X - a.X);
}

int Sign(Int128 v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool OnSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

bool SegmentsMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d);
bool WindingStep(const IntPoint& a, const IntPoint& b, const IntPoint& p, int& winding);
bool RegionHolds(const ClipRegion& region, const IntPoint& p);

// Sets of indices joined by union.
class Sets {
  public:
    explicit Sets(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t Root(std::size_t i) {
        while (parent_[i] != i)
            i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b) { parent_[Root(a)] = Root(b); }

  private:
    std::vector<std::size_t> parent_;
};

std::size_t largestSweep = 0;

void NoteSweep(const ClipPaths& subject, const ClipPaths& clip) {
    std::size_t vertices = 0;
    for (const ClipPaths* paths : {&subject, &clip})
        for (const ClipPath& path : *paths)
            vertices += path.size();
    largestSweep = std::max(largestSweep, vertices);
}

ClipPaths Unite(const ClipPaths& paths) {
    NoteSweep(paths, {});
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipPaths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// A region that stands as it is goes beside merged ones, whose insides wind +1: one given
// clockwise (CoreStage's footprints are) winds -1 and would cancel them where they overlap.
void WindPositive(ClipRegion& region) {
    if (region.size() == 1) {
        if (!ClipperLib::Orientation(region.front()))
            ClipperLib::ReversePath(region.front());
    } else if (region.size() > 1) {
        region = Unite(region);
    }
}

constexpr std::size_t kLeaf = 32;
constexpr std::size_t kFanIn = 8;
// A region whose box meets more than this many boxes ahead of it along x counts as wide.
constexpr std::size_t kNeighbours = 64;

// One merge of the tree: pieces whose windings are 0 and 1 each. A path whose box meets no outer
// ring of another piece is no part of their crossing: the other pieces' winding is 0 all over its
// box, so it keeps its place beside what the sweep of the others makes (a hole stays a hole of the
// region round it, which the sweep fills) and the result's windings are 0 and 1 again.
ClipPaths MergePieces(std::vector<ClipPaths>& pieces) {
    struct Outers {
        Box all;
        std::vector<Box> boxes;
    };
    std::vector<Outers> outers(pieces.size());
    std::vector<std::vector<Box>> boxes(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        for (const ClipPath& path : pieces[k]) {
            boxes[k].push_back(BoxOf(path));
            if (ClipperLib::Area(path) > 0) {
                outers[k].boxes.push_back(boxes[k].back());
                outers[k].all.Grow(boxes[k].back());
            }
        }
    }
    ClipPaths swept, kept;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        for (std::size_t i = 0; i < pieces[k].size(); ++i) {
            const Box& b = boxes[k][i];
            bool meets = false;
            for (std::size_t j = 0; j < pieces.size() && !meets; ++j) {
                if (j == k || !outers[j].all.Meets(b))
                    continue;
                meets = std::any_of(outers[j].boxes.begin(), outers[j].boxes.end(),
                                    [&](const Box& o) { return o.Meets(b); });
            }
            (meets ? swept : kept).push_back(std::move(pieces[k][i]));
        }
    }
    ClipPaths out = swept.empty() ? ClipPaths() : Unite(swept);
    out.insert(out.end(), std::make_move_iterator(kept.begin()),
               std::make_move_iterator(kept.end()));
    return out;
}

// The union of regions in list order, merged a few at a time up a tree: neighbours in list order
// lie close together, so every merge stays small instead of one sweep over thousands of
// overlapping edges.
ClipPaths MergedRegion(const std::vector<ClipRegion>& regions,
                       const std::vector<std::size_t>& members) {
    std::vector<ClipPaths> pieces;
    for (std::size_t i = 0; i < members.size(); i += kLeaf) {
        ClipPaths leaf;
        for (std::size_t k = i; k < std::min(members.size(), i + kLeaf); ++k) {
            const ClipRegion& r = regions[members[k]];
            leaf.insert(leaf.end(), r.begin(), r.end());
        }
        pieces.push_back(Unite(leaf));
    }
    while (pieces.size() > 1) {
        std::vector<ClipPaths> merged;
        for (std::size_t i = 0; i < pieces.size(); i += kFanIn) {
            const std::size_t end = std::min(pieces.size(), i + kFanIn);
            if (i + 1 == end) {
                merged.push_back(std::move(pieces[i]));
                continue;
            }
            std::vector<ClipPaths> group(
                std::make_move_iterator(pieces.begin() + std::ptrdiff_t(i)),
                std::make_move_iterator(pieces.begin() + std::ptrdiff_t(end)));
            merged.push_back(MergePieces(group));
        }
        pieces = std::move(merged);
    }
    return pieces.empty() ? ClipPaths() : std::move(pieces[0]);
}

// An edge with its box.
struct Edge {
    IntPoint a, b;
    Box box;
};

// The edges of a region whose boxes meet a box.
void EdgesNear(const ClipRegion& region, const Box& box, std::vector<Edge>& out) {
    out.clear();
    for (const ClipPath& path : region) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const IntPoint& a = path[i];
            const IntPoint& b = path[(i + 1) % path.size()];
            Box e;
            e.Grow(a);
            e.Grow(b);
            if (e.Meets(box))
                out.push_back({a, b, e});
        }
    }
}

IntPoint FirstPoint(const ClipRegion& region) {
    for (const ClipPath& path : region)
        if (!path.empty())
            return path.front();
    return IntPoint();
}

// Whether two closed regions whose boxes meet share a point: an edge of one meets an edge of the
// other, or else one lies wholly inside the other (any of its points tells).
bool RegionsMeet(const ClipRegion& a, const Box& boxA, const ClipRegion& b, const Box& boxB) {
    thread_local std::vector<Edge> nearA, nearB;
    EdgesNear(a, boxB, nearA);
    EdgesNear(b, boxA, nearB);
    for (const Edge& e : nearA)
        for (const Edge& f : nearB)
            if (e.box.Meets(f.box) && SegmentsMeet(e.a, e.b, f.a, f.b))
                return true;
    return RegionHolds(b, FirstPoint(a)) || RegionHolds(a, FirstPoint(b));
}

// A cell of the grid MeetingGroups files the regions in: the regions whose boxes cover it, by the
// set each had when last looked at.
struct CellEntry {
    std::size_t root;
    std::vector<std::size_t> members;
};

struct CellKey {
    std::uint64_t x, y;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y; }
};

struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        return std::hash<std::uint64_t>()(k.x * 0x9E3779B97F4A7C15ull ^ k.y);
    }
};

// Square cells as large as a typical box (the median of the boxes' larger sides): a box covers a
// few of them, and one that would cover very many (a contour round the others) is big, looked at
// against every other.
class Cells {
  public:
    explicit Cells(const std::vector<Box>& boxes) {
        std::vector<cInt> sides;
        for (const Box& b : boxes) {
            if (!b.Valid())
                continue;
            all_.Grow(b);
            sides.push_back(std::max<cInt>({b.x1 - b.x0, b.y1 - b.y0, 1}));
        }
        if (!sides.empty()) {
            std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2),
                             sides.end());
            side_ = sides[sides.size() / 2];
        }
    }
    bool Big(const Box& b) const {
        return double(X(b.x1) - X(b.x0) + 1) * double(Y(b.y1) - Y(b.y0) + 1) > 256;
    }
    // The cells a box covers.
    template <class F> void Each(const Box& b, F f) const {
        for (std::uint64_t x = X(b.x0); x <= X(b.x1); ++x)
            for (std::uint64_t y = Y(b.y0); y <= Y(b.y1); ++y)
                f(CellKey{x, y});
    }
    CellKey At(const IntPoint& p) const { return CellKey{X(p.X), Y(p.Y)}; }

  private:
    std::uint64_t X(cInt v) const { return static_cast<std::uint64_t>((v - all_.x0) / side_); }
    std::uint64_t Y(cInt v) const { return static_cast<std::uint64_t>((v - all_.y0) / side_); }
    Box all_;
    cInt side_ = 1;
};

bool SegmentsMeet(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
    const int o1 = Sign(Cross(a, b, c));
    const int o2 = Sign(Cross(a, b, d));
    const int o3 = Sign(Cross(c, d, a));
    const int o4 = Sign(Cross(c, d, b));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) ||
           (o3 == 0 && OnSegment(c, d, a)) || (o4 == 0 && OnSegment(c, d, b));
}

// The edge a-b's share of the winding number round p, added to `winding`; true when p lies on it.
bool WindingStep(const IntPoint& a, const IntPoint& b, const IntPoint& p, int& winding) {
    const int side = Sign(Cross(a, b, p));
    if (side == 0 && OnSegment(a, b, p))
        return true;
    if (a.Y <= p.Y) {
        if (b.Y > p.Y && side > 0)
            ++winding;
    } else if (b.Y <= p.Y && side < 0) {
        --winding;
    }
    return false;
}

bool RegionHolds(const ClipRegion& region, const IntPoint& p) {
    int winding = 0;
    for (const ClipPath& path : region)
        for (std::size_t i = 0; i < path.size(); ++i)
            if (WindingStep(path[i], path[(i + 1) % path.size()], p, winding))
                return true;
    return winding != 0;
}

ClipPaths UniteRegions(std::vector<ClipRegion> regions) {
    const std::size_t n = regions.size();
    std::vector<Box> boxes(n);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i) {
        boxes[i] = BoxOf(regions[i]);
        if (boxes[i].Valid())
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return boxes[a].x0 < boxes[b].x0; });
    // Only boxes that meet count: a column of holes apart from one another shares its x range and
    // stays apart.
    std::vector<bool> wide(n, false);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Box& b = boxes[order[k]];
        std::size_t seen = 0;
        for (std::size_t m = k + 1; m < order.size() && boxes[order[m]].x0 <= b.x1; ++m) {
            const Box& other = boxes[order[m]];
            if (other.y0 <= b.y1 && b.y0 <= other.y1 && ++seen > kNeighbours) {
                wide[order[k]] = true;
                break;
            }
        }
    }
    Sets sets(n);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        if (wide[i])
            continue;
        for (std::size_t m = k + 1; m < order.size() && boxes[order[m]].x0 <= boxes[i].x1; ++m) {
            const std::size_t j = order[m];
            if (!wide[j] && boxes[j].y0 <= boxes[i].y1 && boxes[i].y0 <= boxes[j].y1)
                sets.Join(i, j);
        }
    }
    // The clusters in list order, the wide regions one more.
    std::vector<std::vector<std::size_t>> clusters;
    std::vector<std::size_t> clusterOf(n, SIZE_MAX), wideOnes;
    for (std::size_t i = 0; i < n; ++i) {
        if (!boxes[i].Valid())
            continue;
        if (wide[i]) {
            wideOnes.push_back(i);
            continue;
        }
        std::size_t& c = clusterOf[sets.Root(i)];
        if (c == SIZE_MAX) {
            c = clusters.size();
            clusters.emplace_back();
        }
        clusters[c].push_back(i);
    }
    if (!wideOnes.empty())
        clusters.push_back(std::move(wideOnes));
    ClipPaths out;
    for (const auto& cluster : clusters) {
        if (cluster.size() <= kLeaf) {
            for (const std::size_t i : cluster) {
                WindPositive(regions[i]);
                out.insert(out.end(), std::make_move_iterator(regions[i].begin()),
                           std::make_move_iterator(regions[i].end()));
            }
            continue;
        }
        ClipPaths r = MergedRegion(regions, cluster);
        out.insert(out.end(), std::make_move_iterator(r.begin()), std::make_move_iterator(r.end()));
    }
    return out;
}

// The groups of regions that meet, or (not exact) whose boxes meet.
std::vector<std::vector<std::size_t>> Grouped(const std::vector<ClipRegion>& regions, bool exact) {
    const std::size_t n = regions.size();
    std::vector<Box> boxes(n);
    for (std::size_t i = 0; i < n; ++i)
        boxes[i] = BoxOf(regions[i]);
    const Cells grid(boxes);
    Sets sets(n);
    std::unordered_map<CellKey, std::vector<CellEntry>, CellHash> cells;
    std::vector<std::size_t> big;
    std::vector<std::size_t> testedBy(n, SIZE_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        const Box& b = boxes[i];
        if (!b.Valid())
            continue;
        if (grid.Big(b)) {
            big.push_back(i);
            continue;
        }
        grid.Each(b, [&](const CellKey& key) {
            std::vector<CellEntry>& entries = cells[key];
            // Sets joined since the cell was last looked at become one entry.
            for (CellEntry& e : entries)
                e.root = sets.Root(e.root);
            std::sort(entries.begin(), entries.end(),
                      [](const CellEntry& p, const CellEntry& q) { return p.root < q.root; });
            std::size_t kept = 0;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                if (kept > 0 && entries[kept - 1].root == entries[k].root) {
                    auto& into = entries[kept - 1].members;
                    const auto& from = entries[k].members;
                    into.insert(into.end(), from.begin(), from.end());
                    continue;
                }
                if (kept != k)
                    entries[kept] = std::move(entries[k]);
                ++kept;
            }
            entries.resize(kept);
            for (CellEntry& e : entries) {
                if (e.root == sets.Root(i))
                    continue;
                // The latest regions first: a shape of a pattern meets the one before it.
                for (auto m = e.members.rbegin(); m != e.members.rend(); ++m) {
                    if (testedBy[*m] == i)
                        continue;
                    testedBy[*m] = i;
                    if (boxes[*m].Meets(b) &&
                        (!exact || RegionsMeet(regions[i], b, regions[*m], boxes[*m]))) {
                        sets.Join(i, *m);
                        break;
                    }
                }
            }
            const std::size_t root = sets.Root(i);
            auto own = std::find_if(entries.begin(), entries.end(),
                                    [&](const CellEntry& e) { return sets.Root(e.root) == root; });
            if (own == entries.end())
                entries.push_back(CellEntry{root, {i}});
            else
                own->members.push_back(i);
        });
    }
    for (const std::size_t i : big) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && boxes[j].Valid() && boxes[j].Meets(boxes[i]) &&
                sets.Root(i) != sets.Root(j) &&
                (!exact || RegionsMeet(regions[i], boxes[i], regions[j], boxes[j])))
                sets.Join(i, j);
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(n, SIZE_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t& g = groupOf[sets.Root(i)];
        if (g == SIZE_MAX) {
            g = groups.size();
            groups.emplace_back();
        }
        groups[g].push_back(i);
    }
    return groups;
}

std::vector<std::vector<std::size_t>> MeetingGroups(const std::vector<ClipRegion>& regions) {
    return Grouped(regions, true);
}

std::vector<std::vector<std::size_t>> BoxGroups(const std::vector<ClipRegion>& regions) {
    return Grouped(regions, false);
}

// The edges of a region filed by the bands of y they span, so that the point test looks only at
// the edges a point's horizontal line crosses: a region of many paths (a field of holes with
// thousands of islands) that many points are tested against costs its vertices once, not once a
// point. The test is RegionHolds' own, on the same edges.
class BandedRegion {
  public:
    explicit BandedRegion(const ClipRegion& region) {
        const Box box = BoxOf(region);
        std::size_t vertices = 0;
        for (const ClipPath& path : region)
            vertices += path.size();
        y0_ = box.y0;
        const std::size_t bands = std::clamp<std::size_t>(vertices / 8, 1, 1 << 16);
        height_ = std::max<cInt>((box.y1 - box.y0) / cInt(bands) + 1, 1);
        bands_.resize(static_cast<std::size_t>((box.y1 - box.y0) / height_ + 1));
        for (const ClipPath& path : region) {
            for (std::size_t i = 0; i < path.size(); ++i) {
                const IntPoint& a = path[i];
                const IntPoint& b = path[(i + 1) % path.size()];
                for (std::size_t k = Band(std::min(a.Y, b.Y)); k <= Band(std::max(a.Y, b.Y)); ++k)
                    bands_[k].push_back({a, b});
            }
        }
    }
    bool Holds(const IntPoint& p) const {
        if (p.Y < y0_ || Band(p.Y) >= bands_.size())
            return false;
        int winding = 0;
        for (const auto& [a, b] : bands_[Band(p.Y)])
            if (WindingStep(a, b, p, winding))
                return true;
        return winding != 0;
    }

  private:
    std::size_t Band(cInt y) const { return static_cast<std::size_t>((y - y0_) / height_); }
    cInt y0_ = 0, height_ = 1;
    std::vector<std::vector<std::pair<IntPoint, IntPoint>>> bands_;
};

// A region of fewer vertices is tested edge by edge.
constexpr std::size_t kBandedVertices = 256;

std::vector<std::size_t> NestingDepths(const std::vector<ClipRegion>& regions) {
    const std::size_t n = regions.size();
    std::vector<Box> boxes(n);
    for (std::size_t i = 0; i < n; ++i)
        boxes[i] = BoxOf(regions[i]);
    const Cells grid(boxes);
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells;
    std::vector<std::size_t> big;
    for (std::size_t i = 0; i < n; ++i) {
        if (!boxes[i].Valid())
            continue;
        if (grid.Big(boxes[i]))
            big.push_back(i);
        else
            grid.Each(boxes[i], [&](const CellKey& key) { cells[key].push_back(i); });
    }
    std::vector<std::size_t> depths(n, 0);
    std::vector<std::size_t> vertices(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (const ClipPath& path : regions[i])
            vertices[i] += path.size();
    std::unordered_map<std::size_t, BandedRegion> banded;
    auto holds = [&](std::size_t g, const IntPoint& p) {
        if (vertices[g] < kBandedVertices)
            return RegionHolds(regions[g], p);
        auto it = banded.find(g);
        if (it == banded.end())
            it = banded.emplace(g, BandedRegion(regions[g])).first;
        return it->second.Holds(p);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!boxes[i].Valid())
            continue;
        const IntPoint p = FirstPoint(regions[i]);
        auto count = [&](std::size_t g) {
            const Box& b = boxes[g];
            if (g != i && b.x0 <= p.X && p.X <= b.x1 && b.y0 <= p.Y && p.Y <= b.y1 && holds(g, p))
                ++depths[i];
        };
        if (const auto cell = cells.find(grid.At(p)); cell != cells.end())
            for (const std::size_t g : cell->second)
                count(g);
        for (const std::size_t g : big)
            count(g);
    }
    return depths;
}

} // namespace regionunion

void NoteSweep(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip) {
    regionunion::NoteSweep(subject, clip);
}

std::size_t TakeLargestSweep() {
    return std::exchange(regionunion::largestSweep, 0);
}

bool SegmentsMeet(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                  const ClipperLib::IntPoint& c, const ClipperLib::IntPoint& d) {
    return regionunion::SegmentsMeet(a, b, c, d);
}

bool RegionHolds(const ClipRegion& region, const ClipperLib::IntPoint& p) {
    return regionunion::RegionHolds(region, p);
}

ClipperLib::Paths UniteRegions(std::vector<ClipRegion> regions) {
    return regionunion::UniteRegions(std::move(regions));
}

std::vector<std::vector<std::size_t>> MeetingGroups(const std::vector<ClipRegion>& regions) {
    return regionunion::MeetingGroups(regions);
}

std::vector<std::vector<std::size_t>> BoxGroups(const std::vector<ClipRegion>& regions) {
    return regionunion::BoxGroups(regions);
}

std::vector<std::size_t> NestingDepths(const std::vector<ClipRegion>& regions) {
    return regionunion::NestingDepths(regions);
}
