// The Boolean kit on the clipping library: operands become regions on the integer grid, the
// groups combine by the kit code, and every outer contour of the result comes back as one polygon
// with its holes joined by link edges. The crossing test is exact on the integers.
#include "geometry/boolengine.h"

#include "geometry/primitives.h"
#include "geometry/regiontiles.h"
#include "geometry/regionunion.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

namespace {

using ClipPath = ClipperLib::Path;
using ClipPaths = ClipperLib::Paths;
using ClipPolyNode = ClipperLib::PolyNode;
using ClipPolyTree = ClipperLib::PolyTree;
using Int128 = __int128;

// The largest coordinate the clipping library accepts; it also keeps the exact orientation test
// of the crossing test inside 128 bits.
constexpr double kCoordinateLimit = 4.6e18;

int engines = 0;

// Link kinds of the result edges.
constexpr std::int32_t kOuterEdge = 0;
constexpr std::int32_t kLinkEdge = 1;
constexpr std::int32_t kHoleEdge = 2;

Int128 Cross(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
             const ClipperLib::IntPoint& c) {
    return Int128(b.X - a.X) * Int128(c.Y - a.Y) - Int128(b.Y - a.Y) * Int128(c.X - a.X);
}

int Sign(Int128 v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// True for a convex polygon that winds once: its region is the same by any fill rule.
bool IsConvexSimple(const ClipPath& p) {
    const std::size_t n = p.size();
    if (n < 3)
        return false;
    int turn = 0;
    int xChanges = 0;
    int lastDx = 0;
    int firstDx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % n];
        const auto& c = p[(i + 2) % n];
        const int s = Sign(Cross(a, b, c));
        if (s == 0) {
            // A straight continuation is fine, a turn back is not.
            const Int128 dot =
                Int128(b.X - a.X) * Int128(c.X - b.X) + Int128(b.Y - a.Y) * Int128(c.Y - b.Y);
            if (dot <= 0)
                return false;
        } else if (turn == 0) {
            turn = s;
        } else if (s != turn) {
            return false;
        }
        const int dx = b.X > a.X ? 1 : (b.X < a.X ? -1 : 0);
        if (dx != 0) {
            if (firstDx == 0)
                firstDx = dx;
            else if (dx != lastDx)
                ++xChanges;
            lastDx = dx;
        }
    }
    if (lastDx != 0 && firstDx != 0 && lastDx != firstDx)
        ++xChanges;
    return turn != 0 && xChanges == 2;
}

// The operand's region by the even-odd rule, outer contours counter-clockwise, holes clockwise.
ClipPaths Region(const ClipPath& p) {
    if (IsConvexSimple(p)) {
        ClipPath q = p;
        if (!ClipperLib::Orientation(q))
            ClipperLib::ReversePath(q);
        return {q};
    }
    ClipperLib::Clipper c;
    c.AddPath(p, ClipperLib::ptSubject, true);
    ClipPaths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

ClipPath ClipPathOf(const BoolEngine::IntPath& path) {
    ClipPath p;
    p.reserve(path.size());
    for (const auto& v : path)
        p.emplace_back(v.x, v.y);
    return p;
}

// An operand's region: its one ring, or the rings a polygon with link edges stands for, taken
// together by the even-odd rule.
ClipPaths OperandRegion(const std::vector<BoolEngine::IntPath>& rings) {
    if (rings.size() == 1)
        return Region(ClipPathOf(rings.front()));
    ClipperLib::Clipper c;
    for (const auto& ring : rings)
        c.AddPath(ClipPathOf(ring), ClipperLib::ptSubject, true);
    ClipPaths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

Int128 Distance2(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    const Int128 dx = Int128(a.X) - b.X, dy = Int128(a.Y) - b.Y;
    return dx * dx + dy * dy;
}

std::size_t Nearest(const ClipPath& path, const ClipperLib::IntPoint& p) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (Distance2(path[i], p) < Distance2(path[best], p))
            best = i;
    }
    return best;
}

class ResultBuilder {
  public:
    ResultBuilder(std::vector<std::unique_ptr<G_Polygon>>& out, double factor)
        : out_(out), factor_(factor) {}

    void AddTree(const ClipPolyTree& tree) {
        for (const ClipPolyNode* child : tree.Childs)
            AddOuter(*child);
    }

    // Every outer contour of the tree (islands in holes too) without its holes.
    void AddOuterRings(const ClipPolyNode& node) {
        for (const ClipPolyNode* child : node.Childs) {
            if (!child->IsHole() && child->Contour.size() >= 3) {
                ClipPath outer = child->Contour;
                if (!ClipperLib::Orientation(outer))
                    ClipperLib::ReversePath(outer);
                auto polygon = std::make_unique<G_Polygon>();
                for (const auto& v : outer)
                    Add(*polygon, v, kOuterEdge);
                out_.push_back(std::move(polygon));
            }
            AddOuterRings(*child);
        }
    }

    // Whole rings as the tiles give them (outer rings counter-clockwise, holes clockwise), each
    // hole with the outer ring it lies in. False, adding nothing, when a hole lies in none.
    bool AddRings(ClipPaths rings) {
        const std::vector<std::ptrdiff_t> parents = HoleParents(rings);
        std::vector<std::vector<ClipPath>> holes(rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) {
            if (rings[i].size() < 3 || ClipperLib::Orientation(rings[i]))
                continue;
            if (parents[i] < 0)
                return false;
            holes[static_cast<std::size_t>(parents[i])].push_back(std::move(rings[i]));
        }
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (rings[i].size() >= 3 && ClipperLib::Orientation(rings[i]))
                AddPolygon(std::move(rings[i]), std::move(holes[i]));
        return true;
    }

    // The outer rings (counter-clockwise) of whole rings as the tiles give them, each alone.
    void AddOuterRings(ClipPaths rings) {
        for (ClipPath& ring : rings)
            if (ring.size() >= 3 && ClipperLib::Orientation(ring))
                AddPolygon(std::move(ring), {});
    }

  private:
    // The outer contour and its holes as one polygon; islands inside holes stand alone.
    void AddOuter(const ClipPolyNode& node) {
        ClipPath outer = node.Contour;
        if (outer.size() < 3)
            return;
        std::vector<ClipPath> holes;
        for (const ClipPolyNode* hole : node.Childs) {
            if (hole->Contour.size() >= 3)
                holes.push_back(hole->Contour);
            for (const ClipPolyNode* island : hole->Childs)
                AddOuter(*island);
        }
        AddPolygon(std::move(outer), std::move(holes));
    }

    // The outer contour counter-clockwise; for each hole a link from the outer vertex nearest to
    // it, the hole clockwise and closed, and the link back.
    void AddPolygon(ClipPath outer, std::vector<ClipPath> holes) {
        if (!ClipperLib::Orientation(outer))
            ClipperLib::ReversePath(outer);
        for (ClipPath& hole : holes)
            if (ClipperLib::Orientation(hole))
                ClipperLib::ReversePath(hole);
        auto polygon = std::make_unique<G_Polygon>();
        if (holes.empty()) {
            for (const auto& v : outer)
                Add(*polygon, v, kOuterEdge);
        } else {
            // The leftmost vertex of the first hole picks the outer vertex all links start from.
            const auto leftmost = std::min_element(
                holes[0].begin(), holes[0].end(), [](const auto& a, const auto& b) {
                    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
                });
            const std::size_t start = Nearest(outer, *leftmost);
            std::rotate(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(start),
                        outer.end());
            for (const auto& v : outer)
                Add(*polygon, v, kOuterEdge);
            for (ClipPath& hole : holes) {
                const std::size_t h = Nearest(hole, outer[0]);
                std::rotate(hole.begin(), hole.begin() + static_cast<std::ptrdiff_t>(h),
                            hole.end());
                Add(*polygon, outer[0], kLinkEdge);
                for (const auto& v : hole)
                    Add(*polygon, v, kHoleEdge);
                Add(*polygon, hole[0], kLinkEdge);
            }
            polygon->SetState(1);
        }
        out_.push_back(std::move(polygon));
    }

    void Add(G_Polygon& polygon, const ClipperLib::IntPoint& v, std::int32_t kind) const {
        auto* s =
            new Line_Seg(static_cast<double>(v.X) / factor_, static_cast<double>(v.Y) / factor_);
        s->SetLinkKind(kind);
        polygon.AddSegment(s);
    }

    std::vector<std::unique_ptr<G_Polygon>>& out_;
    double factor_;
};

// An edge of the crossing test with its box.
struct Edge {
    ClipperLib::IntPoint a, b;
    std::int64_t minX, maxX, minY, maxY;
    int group;
};

// The rings a polygon with link edges stands for: each run of edges that are no link, when every
// run comes back to its first vertex and every link is gone along again the other way (a result
// with its holes joined to its outer ring). The even-odd region of the rings is the polygon's,
// and the rings do not cross where the links would cross the holes they pass. Any other polygon
// is its one ring.
std::vector<BoolEngine::IntPath> RingsOf(const BoolEngine::IntPath& path,
                                         const std::vector<std::int32_t>& kinds) {
    const std::size_t n = path.size();
    auto same = [](const BoolEngine::IntPoint& a, const BoolEngine::IntPoint& b) {
        return a.x == b.x && a.y == b.y;
    };
    std::size_t first = n;
    for (std::size_t i = 0; i < n && first == n; ++i)
        if (kinds[i] == kLinkEdge)
            first = i;
    if (first == n)
        return {path};
    // The links, each as its two ends in order, must pair up with their reverses.
    using Ends = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
    std::vector<Ends> forth, back;
    std::vector<BoolEngine::IntPath> rings;
    BoolEngine::IntPath ring;
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t i = (first + k) % n;
        const BoolEngine::IntPoint& a = path[(i + n - 1) % n];
        if (kinds[(i + n - 1) % n] == kLinkEdge) {
            const Ends e{a.x, a.y, path[i].x, path[i].y};
            const Ends r{path[i].x, path[i].y, a.x, a.y};
            (e < r ? forth : back).push_back(e < r ? e : r);
        }
        if (kinds[i] == kLinkEdge) {
            if (!ring.empty()) {
                // The run's last edge ends where the link starts: its first vertex.
                if (!same(path[i], ring.front()))
                    return {path};
                rings.push_back(std::move(ring));
                ring.clear();
            }
            continue;
        }
        ring.push_back(path[i]);
    }
    std::sort(forth.begin(), forth.end());
    std::sort(back.begin(), back.end());
    if (!ring.empty() || forth != back)
        return {path};
    std::erase_if(rings, [](const BoolEngine::IntPath& r) { return r.size() < 3; });
    if (rings.empty())
        return {path};
    return rings;
}

// The union for a caller that reads the holes of the largest result only (a part's piece), every
// other result being its outer ring: the operands in the groups that meet, each group's outer
// rings those of its operands filled (a hole of an operand cannot reach the outside), so that the
// pieces a field of overlapping cuts leaves between its cuts are never made. The group with the
// largest box (the lowest, then the leftmost, of equal ones, as the results are ordered) is united
// whole. A group in an operand's hole of another group (a hole cut in a slug) is united apart from
// that group, so that its outline stays a result of its own.
void UniteLargestWhole(std::vector<ClipRegion> regions, ResultBuilder& builder) {
    const std::vector<std::vector<std::size_t>> groups = MeetingGroups(regions);
    std::size_t largest = SIZE_MAX;
    double largestArea = -1;
    ClipperLib::IntPoint largestCorner;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        ClipperLib::IntPoint low{INT64_MAX, INT64_MAX}, high{INT64_MIN, INT64_MIN};
        for (const std::size_t i : groups[g])
            for (const ClipPath& path : regions[i])
                for (const auto& v : path) {
                    low = {std::min(low.X, v.X), std::min(low.Y, v.Y)};
                    high = {std::max(high.X, v.X), std::max(high.Y, v.Y)};
                }
        if (low.X > high.X)
            continue;
        const double area = double(high.X - low.X) * double(high.Y - low.Y);
        if (area > largestArea ||
            (area == largestArea &&
             (low.Y < largestCorner.Y || (low.Y == largestCorner.Y && low.X < largestCorner.X)))) {
            largest = g;
            largestArea = area;
            largestCorner = low;
        }
    }
    std::vector<ClipRegion> whole;
    if (largest != SIZE_MAX) {
        for (const std::size_t i : groups[largest])
            whole.push_back(std::move(regions[i]));
        // A large field of cuts each over its neighbours is united tile by tile: one sweep of it
        // makes an outline of a million vertices, rescanned at every piece joined to it.
        ClipPaths rings;
        if (UnitedInTilesBetter(whole) && UniteInTiles(whole, TileVertices(), rings) &&
            builder.AddRings(std::move(rings)))
            whole.clear();
    }
    if (!whole.empty()) {
        const ClipPaths united = UniteRegions(std::move(whole));
        NoteSweep(united);
        ClipperLib::Clipper c;
        c.AddPaths(united, ClipperLib::ptSubject, true);
        ClipPolyTree tree;
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        builder.AddTree(tree);
    }
    // The other groups filled, their operands let go one group at a time.
    std::vector<ClipRegion> filled(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g == largest)
            continue;
        std::vector<ClipRegion> fills;
        fills.reserve(groups[g].size());
        for (const std::size_t i : groups[g]) {
            ClipRegion fill;
            for (ClipPath& path : regions[i])
                if (ClipperLib::Area(path) > 0)
                    fill.push_back(std::move(path));
            ClipRegion().swap(regions[i]);
            fills.push_back(std::move(fill));
        }
        // A large field gives its outer rings as the tiles join them: swept again with the
        // groups of its layer, its outline would be rescanned at every piece joined to it.
        ClipPaths rings;
        if (UnitedInTilesBetter(fills) && UniteInTiles(fills, TileVertices(), rings)) {
            builder.AddOuterRings(std::move(rings));
            continue;
        }
        filled[g] = UniteRegions(std::move(fills));
    }
    // Groups at one depth do not lie in one another's operands: their outer rings are the same
    // swept together or apart, and some thousands of vertices a sweep keep its memory small.
    const std::vector<std::size_t> depths = NestingDepths(filled);
    std::vector<std::vector<std::size_t>> layers;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (filled[g].empty())
            continue;
        if (layers.size() <= depths[g])
            layers.resize(depths[g] + 1);
        layers[depths[g]].push_back(g);
    }
    constexpr std::size_t kSweepVertices = 1 << 14;
    for (const auto& layer : layers) {
        for (std::size_t k = 0; k < layer.size();) {
            ClipPaths swept;
            for (std::size_t vertices = 0; k < layer.size() && vertices < kSweepVertices; ++k) {
                for (ClipPath& path : filled[layer[k]]) {
                    vertices += path.size();
                    swept.push_back(std::move(path));
                }
                ClipRegion().swap(filled[layer[k]]);
            }
            NoteSweep(swept);
            ClipperLib::Clipper c;
            c.AddPaths(swept, ClipperLib::ptSubject, true);
            ClipPolyTree tree;
            c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            builder.AddOuterRings(tree);
        }
    }
}

// A large operand (a part's outline winding round a field of slugs) is corrected tile by tile:
// one sweep of its offset rescans the outline at every piece it joins to it. False, adding
// nothing, when the tiles do not join.
bool CorrectedInTiles(const std::vector<BoolEngine::IntPath>& operand, double correction,
                      ResultBuilder& builder) {
    if (std::none_of(operand.begin(), operand.end(), [](const BoolEngine::IntPath& ring) {
            return ring.size() > TiledRingFrom();
        }))
        return false;
    ClipPaths rings;
    for (const BoolEngine::IntPath& ring : operand)
        rings.push_back(ClipPathOf(ring));
    ClipPaths corrected;
    return OffsetInTiles(rings, correction, TileVertices(), corrected) &&
           builder.AddRings(std::move(corrected));
}

} // namespace

KitSettings MakeKitSettings(const BoolSettings& settings) {
    const double s = 1 / settings.GetGrid();
    const double unit = s * 100;
    KitSettings k;
    if (settings.GetGrid() >= settings.GetMarge()) {
        CurrentMessage().Warning("MARGE smaller than GRID", "ElementList::Operation");
        k.marge = s * 1000;
    } else {
        k.marge = settings.GetMarge() * unit;
    }
    k.grid = 100;
    k.scale = s;
    k.ringWidth = GetBoolFixedLength(1) * unit;
    k.length5 = GetBoolFixedLength(2) * unit;
    k.correction = settings.GetCorrection() * unit;
    k.length7 = GetBoolFixedLength(3) * unit;
    k.value8 = GetBoolFixedLength(4);
    return k;
}

BoolEngine::BoolEngine() {
    ++engines;
}

BoolEngine::~BoolEngine() {
    --engines;
}

int BoolEngine::LiveCount() {
    return engines;
}

double BoolEngine::Factor() const {
    return static_cast<double>(settings_.grid) * settings_.scale;
}

template <class F> auto BoolEngine::Guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        CurrentMessage().Warning(text.c_str(), "error");
        throw BoolAlgebraException(text.c_str(), "error", 9, 0);
    }
}

void BoolEngine::AddPolygon(int group, const G_Polygon& polygon) {
    Guarded([&] {
        const double factor = Factor();
        IntPath path;
        std::vector<std::int32_t> kinds;
        path.reserve(polygon.GetCount());
        kinds.reserve(polygon.GetCount());
        for (const auto& s : polygon.GetSegments()) {
            const double x = std::round(s->GetX() * factor);
            const double y = std::round(s->GetY() * factor);
            if (!(std::fabs(x) <= kCoordinateLimit && std::fabs(y) <= kCoordinateLimit))
                throw ClipperLib::clipperException("Coordinate outside allowed range");
            path.push_back({static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)});
            kinds.push_back(s->GetLinkKind());
        }
        const int g = group == 0 ? 0 : 1;
        // The kinds are kept only where a link edge tells the rings apart.
        const bool linked = std::find(kinds.begin(), kinds.end(), kLinkEdge) != kinds.end();
        links_[g].push_back(linked ? std::move(kinds) : std::vector<std::int32_t>());
        groups_[g].push_back(std::move(path));
    });
}

std::vector<BoolEngine::IntPath> BoolEngine::TakeRings(int group, std::size_t index) {
    IntPath path = std::move(groups_[group][index]);
    groups_[group][index] = IntPath();
    const std::vector<std::int32_t> kinds = std::move(links_[group][index]);
    links_[group][index] = {};
    if (kinds.empty())
        return {std::move(path)};
    return RingsOf(path, kinds);
}

bool BoolEngine::Run(int kitCode, int) {
    return Guarded([&] {
        results_.clear();
        next_ = 0;
        ResultBuilder builder(results_, Factor());
        auto takeRegions = [this](int group) {
            std::vector<ClipRegion> regions;
            regions.reserve(groups_[group].size());
            for (std::size_t i = 0; i < groups_[group].size(); ++i)
                regions.push_back(OperandRegion(TakeRings(group, i)));
            return regions;
        };
        switch (kitCode) {
        case kKitUnion:
        case kKitIntersection:
        case kKitExclusiveOr:
        case kKitAMinusB:
        case kKitBMinusA: {
            if (kitCode == kKitUnion && largestWhole_) {
                std::vector<ClipRegion> regions = takeRegions(0);
                std::vector<ClipRegion> more = takeRegions(1);
                regions.insert(regions.end(), std::make_move_iterator(more.begin()),
                               std::make_move_iterator(more.end()));
                UniteLargestWhole(std::move(regions), builder);
                break;
            }
            // The groups' regions are merged only here: the kits below take each operand alone.
            const ClipPaths a = UniteRegions(takeRegions(0));
            const ClipPaths b = UniteRegions(takeRegions(1));
            const ClipperLib::ClipType type[] = {ClipperLib::ctUnion, ClipperLib::ctIntersection,
                                                 ClipperLib::ctXor, ClipperLib::ctDifference,
                                                 ClipperLib::ctDifference};
            NoteSweep(a, b);
            ClipperLib::Clipper c;
            c.AddPaths(kitCode == kKitBMinusA ? b : a, ClipperLib::ptSubject, true);
            c.AddPaths(kitCode == kKitBMinusA ? a : b, ClipperLib::ptClip, true);
            ClipPolyTree tree;
            c.Execute(type[kitCode], tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            builder.AddTree(tree);
            break;
        }
        case kKitCorrection:
        case kKitRing:
        case kKitSmooth:
            // Each operand on its own: a part outline and its hole outlines stay apart.
            for (int group = 0; group < 2; ++group) {
                for (std::size_t i = 0; i < groups_[group].size(); ++i) {
                    const std::vector<IntPath> operand = TakeRings(group, i);
                    if (kitCode == kKitCorrection &&
                        CorrectedInTiles(operand, settings_.correction, builder))
                        continue;
                    ClipPaths region = OperandRegion(operand);
                    NoteSweep(region);
                    ClipPolyTree tree;
                    if (kitCode == kKitCorrection) {
                        ClipperLib::ClipperOffset offset;
                        offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                        offset.Execute(tree, settings_.correction);
                    } else if (kitCode == kKitRing) {
                        ClipPaths grown, shrunk;
                        ClipperLib::ClipperOffset offset;
                        offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                        offset.Execute(grown, settings_.ringWidth / 2);
                        offset.Execute(shrunk, -settings_.ringWidth / 2);
                        ClipperLib::Clipper c;
                        c.AddPaths(grown, ClipperLib::ptSubject, true);
                        c.AddPaths(shrunk, ClipperLib::ptClip, true);
                        c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero,
                                  ClipperLib::pftNonZero);
                    } else {
                        ClipperLib::CleanPolygons(region, settings_.ringWidth);
                        ClipperLib::Clipper c;
                        c.AddPaths(region, ClipperLib::ptSubject, true);
                        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                                  ClipperLib::pftNonZero);
                    }
                    builder.AddTree(tree);
                }
            }
            break;
        default:
            return false;
        }
        // Smallest box first: inserted one by one at the head of a list, the largest ends first.
        // Equal boxes end from the lower left, so that the order does not hang on how the
        // operands were merged.
        struct Keyed {
            double area, x, y;
            std::unique_ptr<G_Polygon> polygon;
        };
        std::vector<Keyed> byArea;
        byArea.reserve(results_.size());
        for (auto& r : results_) {
            BoundingBox box;
            r->CalcBoundingBox(box);
            const double area = (box.GetMax().GetX() - box.GetMin().GetX()) *
                                (box.GetMax().GetY() - box.GetMin().GetY());
            byArea.push_back({area, box.GetMin().GetX(), box.GetMin().GetY(), std::move(r)});
        }
        std::stable_sort(byArea.begin(), byArea.end(), [](const Keyed& p, const Keyed& q) {
            if (p.area != q.area)
                return p.area < q.area;
            return p.y != q.y ? p.y > q.y : p.x > q.x;
        });
        for (std::size_t i = 0; i < byArea.size(); ++i)
            results_[i] = std::move(byArea[i].polygon);
        return true;
    });
}

G_Polygon* BoolEngine::NextResult() {
    if (next_ >= results_.size())
        return nullptr;
    return results_[next_++].release();
}

bool BoolEngine::Crossing() const {
    std::vector<Edge> edges;
    for (int g = 0; g < 2; ++g) {
        for (const auto& path : groups_[g]) {
            for (std::size_t i = 0; i < path.size(); ++i) {
                const IntPath::value_type& p = path[i];
                const IntPath::value_type& q = path[(i + 1) % path.size()];
                edges.push_back(Edge{{p.x, p.y},
                                     {q.x, q.y},
                                     std::min(p.x, q.x),
                                     std::max(p.x, q.x),
                                     std::min(p.y, q.y),
                                     std::max(p.y, q.y),
                                     g});
            }
        }
    }
    // A sweep over x: each edge meets only the other group's edges whose x range still reaches it.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& e, const Edge& f) { return e.minX < f.minX; });
    std::vector<const Edge*> active[2];
    for (const Edge& e : edges) {
        auto& others = active[1 - e.group];
        std::erase_if(others, [&](const Edge* f) { return f->maxX < e.minX; });
        for (const Edge* f : others) {
            if (f->maxY >= e.minY && f->minY <= e.maxY && SegmentsMeet(e.a, e.b, f->a, f->b))
                return true;
        }
        active[e.group].push_back(&e);
    }
    return false;
}
