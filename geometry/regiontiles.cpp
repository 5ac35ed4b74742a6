// Regions worked tile by tile and joined along the tiles' sides.
#include "geometry/regiontiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// Named, not anonymous: the library builds as one unit with the polygon kit's own helpers.
namespace regiontiles {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipPath = ClipperLib::Path;
using ClipPaths = ClipperLib::Paths;
using Int128 = __int128;

// num / den to the nearest integer, halves away from zero (den > 0).
cInt RoundedQuotient(Int128 num, Int128 den) {
    Int128 q = num / den;
    const Int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        q += num < 0 ? -1 : 1;
    return static_cast<cInt>(q);
}

// Where the edge crosses the line x = at (vertical) or y = at, strictly between its ends: the
// point, and the crossing's place along a -> b as the fraction num / den (den > 0). The point is
// worked out from the lower end, so that b -> a gives the same one.
struct Crossing {
    IntPoint p;
    Int128 num, den;
};

bool CrossingOf(const IntPoint& a, const IntPoint& b, bool vertical, cInt at, Crossing& out) {
    const cInt from = vertical ? a.X : a.Y, to = vertical ? b.X : b.Y;
    if (!(std::min(from, to) < at && at < std::max(from, to)))
        return false;
    const bool forward = vertical ? (a.X < b.X || (a.X == b.X && a.Y < b.Y))
                                  : (a.Y < b.Y || (a.Y == b.Y && a.X < b.X));
    const IntPoint& p = forward ? a : b;
    const IntPoint& q = forward ? b : a;
    if (vertical) {
        const cInt y =
            p.Y + RoundedQuotient(Int128(at - p.X) * Int128(q.Y - p.Y), Int128(q.X - p.X));
        out.p = IntPoint(at, y);
    } else {
        const cInt x =
            p.X + RoundedQuotient(Int128(at - p.Y) * Int128(q.X - p.X), Int128(q.Y - p.Y));
        out.p = IntPoint(x, at);
    }
    out.num = Int128(at) - from;
    out.den = Int128(to) - from;
    if (out.den < 0) {
        out.num = -out.num;
        out.den = -out.den;
    }
    return true;
}

IntPoint Clamped(const IntPoint& p, const ClipBox& box) {
    return IntPoint(std::clamp(p.X, box.x0, box.x1), std::clamp(p.Y, box.y0, box.y1));
}

// The three points lie on one side line of the box.
bool OnOneSide(const IntPoint& a, const IntPoint& b, const IntPoint& c, const ClipBox& box) {
    auto all = [&](auto get, cInt at) { return get(a) == at && get(b) == at && get(c) == at; };
    auto x = [](const IntPoint& p) { return p.X; };
    auto y = [](const IntPoint& p) { return p.Y; };
    return all(x, box.x0) || all(x, box.x1) || all(y, box.y0) || all(y, box.y1);
}

Int128 Cross(const IntPoint& o, const IntPoint& a, const IntPoint& b) {
    return Int128(a.X - o.X) * Int128(b.Y - o.Y) - Int128(a.Y - o.Y) * Int128(b.X - o.X);
}

Int128 TwiceArea(const ClipPath& path) {
    Int128 sum = 0;
    for (std::size_t i = 0, n = path.size(); i < n; ++i) {
        const IntPoint& a = path[i];
        const IntPoint& b = path[(i + 1) % n];
        sum += Int128(a.X) * Int128(b.Y) - Int128(b.X) * Int128(a.Y);
    }
    return sum;
}

// Drops the points `removable(before, point, after)` names, and repeated points, all round the
// ring: what is left has none of them.
template <class Removable> ClipPath Pruned(const ClipPath& points, Removable removable) {
    ClipPath out;
    out.reserve(points.size());
    for (const IntPoint& p : points) {
        if (!out.empty() && out.back() == p)
            continue;
        while (out.size() >= 2 && removable(out[out.size() - 2], out.back(), p))
            out.pop_back();
        if (!out.empty() && out.back() == p)
            continue;
        out.push_back(p);
    }
    // Round the join of the last point and the first.
    std::size_t first = 0;
    for (bool changed = true; changed && out.size() - first >= 3;) {
        changed = false;
        if (out.back() == out[first]) {
            out.pop_back();
            changed = true;
        } else if (removable(out[out.size() - 2], out.back(), out[first])) {
            out.pop_back();
            changed = true;
        } else if (removable(out.back(), out[first], out[first + 1])) {
            ++first;
            changed = true;
        }
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first));
    if (out.size() < 3)
        out.clear();
    return out;
}

ClipBox Grown(const ClipBox& box, cInt by) {
    return ClipBox{box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by};
}

bool Inside(const ClipBox& inner, const ClipBox& outer) {
    return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 &&
           inner.y1 <= outer.y1;
}

bool Meet(const ClipBox& a, const ClipBox& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool BoxOfPaths(const ClipPaths& paths, ClipBox& box) {
    bool any = false;
    for (const ClipPath& path : paths)
        for (const IntPoint& p : path) {
            box = any ? ClipBox{std::min(box.x0, p.X), std::min(box.y0, p.Y), std::max(box.x1, p.X),
                                std::max(box.y1, p.Y)}
                      : ClipBox{p.X, p.Y, p.X, p.Y};
            any = true;
        }
    return any;
}

ClipPath Clamp(const ClipPath& ring, const ClipBox& box) {
    ClipPath points;
    points.reserve(ring.size());
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[(i + 1) % n];
        points.push_back(Clamped(a, box));
        Crossing crossings[4];
        int count = 0;
        for (const auto& [vertical, at] : {std::pair{true, box.x0}, std::pair{true, box.x1},
                                           std::pair{false, box.y0}, std::pair{false, box.y1}})
            if (CrossingOf(a, b, vertical, at, crossings[count]))
                ++count;
        // Along the edge from a: at most four, sorted in place.
        for (int k = 1; k < count; ++k)
            for (int j = k; j > 0 && crossings[j].num * crossings[j - 1].den <
                                         crossings[j - 1].num * crossings[j].den;
                 --j)
                std::swap(crossings[j], crossings[j - 1]);
        for (int k = 0; k < count; ++k)
            points.push_back(Clamped(crossings[k].p, box));
    }
    ClipPath out = Pruned(points, [&box](const IntPoint& a, const IntPoint& b, const IntPoint& c) {
        return OnOneSide(a, b, c, box);
    });
    if (TwiceArea(out) == 0)
        out.clear();
    return out;
}

// ---- the tiles

constexpr int kDeepest = 40;

struct Entry {
    std::size_t region;
    bool clamped = false; // else the region's own paths
    ClipPaths paths;
};

std::vector<RegionTile> Work(const std::vector<ClipRegion>& regions, cInt reach, std::size_t most,
                             const TileWork& work) {
    std::vector<ClipBox> boxes(regions.size());
    std::vector<bool> valid(regions.size());
    std::vector<std::size_t> vertices(regions.size(), 0);
    ClipBox all;
    bool any = false;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        valid[i] = BoxOfPaths(regions[i], boxes[i]);
        for (const ClipPath& p : regions[i])
            vertices[i] += p.size();
        if (!valid[i])
            continue;
        all = any ? ClipBox{std::min(all.x0, boxes[i].x0), std::min(all.y0, boxes[i].y0),
                            std::max(all.x1, boxes[i].x1), std::max(all.y1, boxes[i].y1)}
                  : boxes[i];
        any = true;
    }
    std::vector<RegionTile> tiles;
    if (!any)
        return tiles;
    auto pathsOf = [&regions](const Entry& e) -> const ClipPaths& {
        return e.clamped ? e.paths : regions[e.region];
    };
    // The entries of a box: the regions that reach into it grown by the reach. Far from the
    // tile's box the clamping only keeps the sweeps small, so with a reach it is carried down;
    // without one, the tile's own sides split each region afresh from its own edges.
    auto entriesFor = [&](const ClipBox& box, std::vector<Entry>& from) {
        const ClipBox grown = Grown(box, reach);
        std::vector<Entry> into;
        for (Entry& e : from) {
            if (!Meet(boxes[e.region], grown))
                continue;
            Entry kept{e.region, false, {}};
            if (!Inside(boxes[e.region], grown)) {
                kept.clamped = true;
                for (const ClipPath& p : pathsOf(e)) {
                    ClipPath c = Clamp(p, grown);
                    if (!c.empty())
                        kept.paths.push_back(std::move(c));
                }
                if (kept.paths.empty())
                    continue;
            }
            into.push_back(std::move(kept));
        }
        return into;
    };
    struct Node {
        ClipBox box;
        std::vector<Entry> entries;
        int depth;
    };
    std::vector<Entry> first;
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (valid[i])
            first.push_back(Entry{i, false, {}});
    std::vector<Node> pending;
    // An operation with a reach (an offset) makes its region up to the reach beyond the regions.
    all = Grown(all, reach);
    pending.push_back(Node{all, entriesFor(all, first), 0});
    while (!pending.empty()) {
        Node node = std::move(pending.back());
        pending.pop_back();
        // A clamped region counts its points off the sides only: regions that cover the box
        // (discs stacked on one spot) add its corners at every depth, and counting those would
        // split such a box until the deepest level, twice as many tiles each time.
        const ClipBox& b = node.box;
        const ClipBox grownBox = Grown(b, reach);
        std::size_t count = 0;
        for (const Entry& e : node.entries) {
            if (!e.clamped) {
                count += vertices[e.region];
                continue;
            }
            for (const ClipPath& p : e.paths)
                for (const IntPoint& v : p)
                    count += grownBox.x0 < v.X && v.X < grownBox.x1 && grownBox.y0 < v.Y &&
                                     v.Y < grownBox.y1
                                 ? 1
                                 : 0;
        }
        const bool alongX = b.x1 - b.x0 >= b.y1 - b.y0;
        const cInt side = alongX ? b.x1 - b.x0 : b.y1 - b.y0;
        if (count > most && node.depth < kDeepest && side > 4 * reach + 4) {
            const cInt at = (alongX ? b.x0 : b.y0) + side / 2;
            ClipBox low = b, high = b;
            (alongX ? low.x1 : low.y1) = at;
            (alongX ? high.x0 : high.y0) = at;
            pending.push_back(Node{low, entriesFor(low, node.entries), node.depth + 1});
            pending.push_back(Node{high, entriesFor(high, node.entries), node.depth + 1});
            continue;
        }
        std::vector<ClipRegion> clamped;
        clamped.reserve(node.entries.size());
        for (Entry& e : node.entries) {
            if (!e.clamped) {
                clamped.push_back(regions[e.region]);
            } else if (reach > 0) {
                clamped.push_back(std::move(e.paths));
            } else {
                // The regions crossing the tile's sides are split there from their own edges.
                ClipRegion r;
                for (const ClipPath& p : regions[e.region]) {
                    ClipPath c = Clamp(p, b);
                    if (!c.empty())
                        r.push_back(std::move(c));
                }
                if (!r.empty())
                    clamped.push_back(std::move(r));
            }
        }
        node.entries.clear();
        ClipPaths made = work(b, clamped);
        RegionTile tile{b, {}};
        if (reach == 0) {
            tile.rings = std::move(made);
        } else {
            ClipPaths cut;
            for (const ClipPath& p : made) {
                ClipPath c = Clamp(p, b);
                if (!c.empty())
                    cut.push_back(std::move(c));
            }
            NoteSweep(cut);
            ClipperLib::Clipper c;
            c.AddPaths(cut, ClipperLib::ptSubject, true);
            c.Execute(ClipperLib::ctUnion, tile.rings, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// ---- joining the tiles

struct Edge {
    IntPoint a, b;
};

// A piece of a tile's ring along one of the tile's sides: on the line x = at (vertical) or
// y = at, from `from` to `to` (from < to), going up the line (+1) or down it (-1).
struct SidePiece {
    bool vertical;
    cInt at, from, to;
    int sign;
};

// How far the way out turns left of the way in: a turn left (the sharper the farther), straight
// on, a turn right (the gentler the farther), back the way it came last.
bool MoreLeft(const IntPoint& in, const IntPoint& p, const IntPoint& q) {
    auto rank = [&in](const IntPoint& v) {
        const Int128 cross = Int128(in.X) * v.Y - Int128(in.Y) * v.X;
        const Int128 dot = Int128(in.X) * v.X + Int128(in.Y) * v.Y;
        return cross > 0 ? 0 : cross < 0 ? 2 : dot > 0 ? 1 : 3;
    };
    const int rp = rank(p), rq = rank(q);
    if (rp != rq)
        return rp < rq;
    // One half-plane: p lies counter-clockwise of q.
    return Int128(q.X) * p.Y - Int128(q.Y) * p.X > 0;
}

bool Join(const std::vector<RegionTile>& tiles, ClipPaths& rings) {
    rings.clear();
    std::vector<Edge> edges;
    std::vector<SidePiece> pieces;
    for (const RegionTile& tile : tiles) {
        const ClipBox& box = tile.box;
        for (const ClipPath& ring : tile.rings) {
            for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
                const IntPoint& a = ring[i];
                const IntPoint& b = ring[(i + 1) % n];
                if (a == b)
                    continue;
                if (a.X == b.X && (a.X == box.x0 || a.X == box.x1))
                    pieces.push_back(SidePiece{true, a.X, std::min(a.Y, b.Y), std::max(a.Y, b.Y),
                                               b.Y > a.Y ? 1 : -1});
                else if (a.Y == b.Y && (a.Y == box.y0 || a.Y == box.y1))
                    pieces.push_back(SidePiece{false, a.Y, std::min(a.X, b.X), std::max(a.X, b.X),
                                               b.X > a.X ? 1 : -1});
                else
                    edges.push_back(Edge{a, b});
            }
        }
    }
    // Along each line the pieces of the tiles on either side cancel where both hold the region;
    // what is left is outline.
    std::sort(pieces.begin(), pieces.end(), [](const SidePiece& p, const SidePiece& q) {
        return p.vertical != q.vertical ? p.vertical : p.at < q.at;
    });
    for (std::size_t k = 0; k < pieces.size();) {
        std::size_t end = k;
        while (end < pieces.size() && pieces[end].vertical == pieces[k].vertical &&
               pieces[end].at == pieces[k].at)
            ++end;
        std::vector<std::pair<cInt, int>> steps;
        for (std::size_t i = k; i < end; ++i) {
            steps.emplace_back(pieces[i].from, pieces[i].sign);
            steps.emplace_back(pieces[i].to, -pieces[i].sign);
        }
        std::sort(steps.begin(), steps.end());
        const bool vertical = pieces[k].vertical;
        const cInt at = pieces[k].at;
        auto point = [&](cInt v) { return vertical ? IntPoint(at, v) : IntPoint(v, at); };
        int net = 0;
        for (std::size_t i = 0; i < steps.size();) {
            const cInt here = steps[i].first;
            for (; i < steps.size() && steps[i].first == here; ++i)
                net += steps[i].second;
            if (net < -1 || net > 1)
                return false;
            if (net == 0 || i == steps.size())
                continue;
            const IntPoint p = point(here), q = point(steps[i].first);
            edges.push_back(net > 0 ? Edge{p, q} : Edge{q, p});
        }
        if (net != 0)
            return false;
        k = end;
    }
    // The edges into rings: at a point where several rings meet, each turns as far left as it
    // can, which keeps rings that touch apart.
    std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) {
        return e.a.X != f.a.X ? e.a.X < f.a.X : e.a.Y < f.a.Y;
    });
    auto from = [&edges](const IntPoint& p) {
        return std::equal_range(edges.begin(), edges.end(), Edge{p, p},
                                [](const Edge& e, const Edge& f) {
                                    return e.a.X != f.a.X ? e.a.X < f.a.X : e.a.Y < f.a.Y;
                                });
    };
    std::vector<bool> used(edges.size(), false);
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (used[start])
            continue;
        ClipPath ring;
        std::size_t at = start;
        for (;;) {
            used[at] = true;
            ring.push_back(edges[at].a);
            const IntPoint& here = edges[at].b;
            const IntPoint in(edges[at].b.X - edges[at].a.X, edges[at].b.Y - edges[at].a.Y);
            std::size_t next = SIZE_MAX;
            IntPoint nextWay;
            const auto [lo, hi] = from(here);
            for (auto it = lo; it != hi; ++it) {
                const std::size_t i = static_cast<std::size_t>(it - edges.begin());
                if (used[i] && i != start)
                    continue;
                const IntPoint way(it->b.X - it->a.X, it->b.Y - it->a.Y);
                if (next == SIZE_MAX || MoreLeft(in, way, nextWay)) {
                    next = i;
                    nextWay = way;
                }
            }
            if (next == SIZE_MAX) {
                rings.clear();
                return false;
            }
            if (next == start)
                break;
            at = next;
        }
        ClipPath pruned = Pruned(ring, [](const IntPoint& a, const IntPoint& b, const IntPoint& c) {
            return Cross(a, b, c) == 0;
        });
        if (!pruned.empty())
            rings.push_back(std::move(pruned));
    }
    return true;
}

// ---- nesting the joined rings

// Where the edge a -> b crosses the line y = row + 1/2: its x, exact enough to order the
// crossings of rings that do not cross (long double holds the products of the library's range).
long double CrossingX(const IntPoint& a, const IntPoint& b, cInt row) {
    const long double y = static_cast<long double>(row) + 0.5L;
    return static_cast<long double>(a.X) + (y - static_cast<long double>(a.Y)) *
                                               static_cast<long double>(b.X - a.X) /
                                               static_cast<long double>(b.Y - a.Y);
}

bool CrossesRow(const IntPoint& a, const IntPoint& b, cInt row) {
    return std::min(a.Y, b.Y) <= row && row < std::max(a.Y, b.Y);
}

std::vector<std::ptrdiff_t> Parents(const ClipPaths& rings) {
    const std::size_t n = rings.size();
    std::vector<std::ptrdiff_t> parent(n, -1);
    std::vector<bool> hole(n, false);
    bool anyHole = false;
    for (std::size_t i = 0; i < n; ++i) {
        hole[i] = rings[i].size() >= 3 && TwiceArea(rings[i]) < 0;
        anyHole = anyHole || hole[i];
    }
    if (!anyHole)
        return parent;
    // The edges that are not level, filed by the bands of rows they cross.
    struct RowEdge {
        std::size_t ring, index;
    };
    cInt low = 0, high = 0;
    bool any = false;
    std::size_t edges = 0;
    for (const ClipPath& r : rings)
        for (const IntPoint& p : r) {
            low = any ? std::min(low, p.Y) : p.Y;
            high = any ? std::max(high, p.Y) : p.Y;
            any = true;
            ++edges;
        }
    const auto bands = static_cast<cInt>(std::clamp<std::size_t>(edges / 16, 1, 1 << 20));
    const cInt height = std::max<cInt>((high - low) / bands + 1, 1);
    const auto bandOf = [&](cInt y) { return static_cast<std::size_t>((y - low) / height); };
    std::vector<std::vector<RowEdge>> byBand(bandOf(high) + 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0, m = rings[i].size(); k < m; ++k) {
            const IntPoint& a = rings[i][k];
            const IntPoint& b = rings[i][(k + 1) % m];
            if (a.Y == b.Y)
                continue;
            // The rows it crosses: min(y) to max(y) - 1.
            for (std::size_t band = bandOf(std::min(a.Y, b.Y));
                 band <= bandOf(std::max(a.Y, b.Y) - 1); ++band)
                byBand[band].push_back(RowEdge{i, k});
        }
    // Each hole looks left from where it is leftmost on a row it crosses: the material there is
    // bounded by the first edge of another ring the look meets, which belongs to that material's
    // outer ring or to another of its holes. No vertex lies on a row and a half.
    std::vector<std::ptrdiff_t> nearest(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!hole[i])
            continue;
        const ClipPath& r = rings[i];
        cInt row = 0;
        bool found = false;
        for (std::size_t k = 0; k < r.size() && !found; ++k) {
            const IntPoint& a = r[k];
            const IntPoint& b = r[(k + 1) % r.size()];
            if (a.Y != b.Y) {
                row = std::min(a.Y, b.Y);
                found = true;
            }
        }
        if (!found)
            continue;
        const std::vector<RowEdge>& band = byBand[bandOf(row)];
        long double from = 0;
        bool started = false;
        for (std::size_t k = 0, m = r.size(); k < m; ++k) {
            const IntPoint& a = r[k];
            const IntPoint& b = r[(k + 1) % m];
            if (!CrossesRow(a, b, row))
                continue;
            const long double x = CrossingX(a, b, row);
            from = started ? std::min(from, x) : x;
            started = true;
        }
        long double best = 0;
        for (const RowEdge& e : band) {
            if (e.ring == i)
                continue;
            const ClipPath& o = rings[e.ring];
            const IntPoint& a = o[e.index];
            const IntPoint& b = o[(e.index + 1) % o.size()];
            if (!CrossesRow(a, b, row))
                continue;
            const long double x = CrossingX(a, b, row);
            if (x < from && (nearest[i] < 0 || x > best)) {
                best = x;
                nearest[i] = static_cast<std::ptrdiff_t>(e.ring);
            }
        }
    }
    // A hole next to another hole shares its outer ring. The look goes strictly left, so a
    // chain ends; each chain is walked once, every hole on it taking the outer ring at its end.
    std::vector<bool> settled(n, false), walked(n, false);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < n; ++i) {
        if (!hole[i] || settled[i])
            continue;
        chain.clear();
        std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i);
        while (at >= 0 && hole[static_cast<std::size_t>(at)] &&
               !settled[static_cast<std::size_t>(at)] && !walked[static_cast<std::size_t>(at)]) {
            walked[static_cast<std::size_t>(at)] = true;
            chain.push_back(static_cast<std::size_t>(at));
            at = nearest[static_cast<std::size_t>(at)];
        }
        std::ptrdiff_t outer = -1;
        // A chain that comes back on itself (rings that are no region) leaves its holes without.
        if (at >= 0 && !walked[static_cast<std::size_t>(at)])
            outer = hole[static_cast<std::size_t>(at)] ? parent[static_cast<std::size_t>(at)] : at;
        else if (at >= 0 && settled[static_cast<std::size_t>(at)])
            outer = parent[static_cast<std::size_t>(at)];
        for (const std::size_t h : chain) {
            parent[h] = outer;
            settled[h] = true;
        }
    }
    return parent;
}

bool UniteTiled(const std::vector<ClipRegion>& regions, std::size_t most, ClipPaths& rings) {
    const std::vector<RegionTile> tiles =
        Work(regions, 0, most, [](const ClipBox&, std::vector<ClipRegion>& in) {
            const ClipPaths merged = UniteRegions(std::move(in));
            NoteSweep(merged);
            ClipperLib::Clipper c;
            c.AddPaths(merged, ClipperLib::ptSubject, true);
            ClipPaths out;
            c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            return out;
        });
    return Join(tiles, rings);
}

bool OffsetTiled(const ClipPaths& rings, double delta, std::size_t most, ClipPaths& out) {
    // A mitred corner reaches at most twice the distance from its vertex.
    const auto reach = static_cast<cInt>(std::ceil(2 * std::fabs(delta))) + 2;
    const std::vector<RegionTile> tiles =
        Work({rings}, reach, most, [delta](const ClipBox&, std::vector<ClipRegion>& in) {
            ClipPaths region, grown;
            if (in.empty())
                return grown;
            NoteSweep(in.front());
            ClipperLib::Clipper c;
            c.AddPaths(in.front(), ClipperLib::ptSubject, true);
            c.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            NoteSweep(region);
            ClipperLib::ClipperOffset offset;
            offset.AddPaths(region, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            offset.Execute(grown, delta);
            return grown;
        });
    return Join(tiles, out);
}

} // namespace regiontiles

ClipperLib::Path ClampedToBox(const ClipperLib::Path& ring, const ClipBox& box) {
    return regiontiles::Clamp(ring, box);
}

std::vector<RegionTile> WorkInTiles(const std::vector<ClipRegion>& regions, ClipperLib::cInt reach,
                                    std::size_t most, const TileWork& work) {
    return regiontiles::Work(regions, reach, most, work);
}

bool JoinTiles(const std::vector<RegionTile>& tiles, ClipperLib::Paths& rings) {
    return regiontiles::Join(tiles, rings);
}

bool UniteInTiles(const std::vector<ClipRegion>& regions, std::size_t most,
                  ClipperLib::Paths& rings) {
    return regiontiles::UniteTiled(regions, most, rings);
}

bool OffsetInTiles(const ClipperLib::Paths& rings, double delta, std::size_t most,
                   ClipperLib::Paths& out) {
    return regiontiles::OffsetTiled(rings, delta, most, out);
}

std::vector<std::ptrdiff_t> HoleParents(const ClipperLib::Paths& rings) {
    return regiontiles::Parents(rings);
}

namespace {
std::size_t tiledVerticesFrom = std::size_t{1} << 19;
} // namespace

std::size_t TiledVerticesFrom() {
    return tiledVerticesFrom;
}

bool UnitedInTilesBetter(const std::vector<ClipRegion>& regions) {
    std::size_t vertices = 0;
    for (const ClipRegion& r : regions)
        for (const ClipperLib::Path& p : r)
            vertices += p.size();
    if (vertices <= tiledVerticesFrom)
        return false;
    constexpr double kMostCover = 4;
    double covered = 0;
    ClipBox all;
    bool any = false;
    for (const ClipRegion& r : regions) {
        ClipBox b;
        if (!regiontiles::BoxOfPaths(r, b))
            continue;
        covered += double(b.x1 - b.x0) * double(b.y1 - b.y0);
        all = any ? ClipBox{std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                            std::max(all.y1, b.y1)}
                  : b;
        any = true;
    }
    return any && covered <= kMostCover * double(all.x1 - all.x0) * double(all.y1 - all.y0);
}

std::size_t TiledRingFrom() {
    return tiledVerticesFrom / 4;
}

std::size_t TileVertices() {
    return std::max<std::size_t>(tiledVerticesFrom / 32, 64);
}

void SetTiledVerticesFrom(std::size_t vertices) {
    tiledVerticesFrom = vertices;
}
