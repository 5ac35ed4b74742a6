// Strip ordering: the points of a tool cut into horizontal or vertical strips (or bands of one
// parting width), punched strip by strip in alternating directions; the strip count with the
// shortest travel is searched. Also the system's quicksort of hit ranges and the strip writer.
#include "postpro/hitorder/hitordercore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hitorder {
namespace {

constexpr double kPiStrips = 3.14159265358979323846;

// The strip axis (y for 'H', x for 'V') and the axis along a strip.
struct Axes {
    bool vertical;
    std::int32_t a(const Hit& h) const { return vertical ? h.x : h.y; }
    std::int32_t b(const Hit& h) const { return vertical ? h.y : h.x; }
};

// Directions of a plan: the strips run down from a top corner ('H') or leftwards from a right
// corner ('V'); along the first strip the points run leftwards from a right corner ('H') or down
// from a top corner ('V').
bool stripAxisDescending(const StripPlan& plan) {
    return plan.vertical ? isRight(plan.corner) : isTop(plan.corner);
}
bool alongFirstDescending(const StripPlan& plan) {
    return plan.vertical ? isTop(plan.corner) : isRight(plan.corner);
}
bool stripDescending(const StripPlan& plan, int s) {
    const bool first = alongFirstDescending(plan);
    if (plan.oneDirection)
        return first;
    return first ? s % 2 == 1 : s % 2 == 0;
}

// The boundary of strip s of k on the strip axis, from the first point's coordinate.
std::int64_t stripBound(std::int64_t first, std::int64_t height, int s, int k, bool descending) {
    const std::int64_t step = std::int64_t(s) * height / k;
    return descending ? first - step : first + step;
}
bool withinBound(std::int64_t value, std::int64_t bound, bool descending) {
    return descending ? value >= bound : value <= bound;
}

// Band mode: the points sorted along the strip axis, then cut into bands of the band width from
// each band's first point, each band sorted across, the next band's direction by where the last
// one ended (or the first band's in the one-direction mode), every sort the system's quicksort.
void arrangeBands(std::vector<int>& order, const StripPlan& plan) {
    const std::vector<Hit>& hits = state().hits;
    const Axes ax{plan.vertical};
    const int n = static_cast<int>(order.size());
    if (n == 0)
        return;
    const bool aDesc = stripAxisDescending(plan);
    sortHitRange(order, 0, n - 1, plan.vertical, aDesc);
    bool desc = alongFirstDescending(plan);
    const std::int64_t centre = plan.vertical ? plan.centreY : plan.centreX;
    for (int i = 0; i < n;) {
        const std::int64_t first = ax.a(hits[order[i]]);
        int j = i;
        while (j + 1 < n) {
            const std::int64_t next = ax.a(hits[order[j + 1]]);
            if ((aDesc ? first - next : next - first) > plan.bandWidth)
                break;
            ++j;
        }
        sortHitRange(order, i, j, !plan.vertical, desc);
        if (!plan.oneDirection)
            desc = !(ax.b(hits[order[j]]) < centre);
        i = j + 1;
    }
}

// The system's arrangement: every sort done in place on the previous arrangement.
void arrangeSystem(std::vector<int>& order, const StripPlan& plan) {
    const std::vector<Hit>& hits = state().hits;
    const Axes ax{plan.vertical};
    const int n = static_cast<int>(order.size());
    if (n == 0)
        return;
    if (plan.band) {
        arrangeBands(order, plan);
        return;
    }
    const bool aDesc = stripAxisDescending(plan);
    sortHitRange(order, 0, n - 1, plan.vertical, aDesc);

    const std::int64_t first = ax.a(hits[order[0]]);
    const std::int64_t height = std::llabs(first - ax.a(hits[order[n - 1]]));
    int pos = 0;
    for (int s = 1; s <= plan.strips && pos < n; ++s) {
        const std::int64_t bound = stripBound(first, height, s, plan.strips, aDesc);
        const int start = pos;
        while (pos < n && withinBound(ax.a(hits[order[pos]]), bound, aDesc))
            ++pos;
        if (start == pos)
            continue;
        sortHitRange(order, start, pos - 1, !plan.vertical, stripDescending(plan, s));
        bool runDesc = aDesc;
        for (int i = start; i < pos;) {
            int j = i;
            while (j + 1 < pos && ax.b(hits[order[j + 1]]) == ax.b(hits[order[i]]))
                ++j;
            sortHitRange(order, i, j, plan.vertical, runDesc);
            if (plan.alternateRuns)
                runDesc = !runDesc;
            i = j + 1;
        }
    }
}

// What the fast arrangement starts from, gathered once per tool and direction: the points in
// order along the strips (then across, then by table index) with both their coordinates, and the
// extent across the strips.
struct StripIndex {
    std::vector<int> byAlong;
    std::vector<std::int32_t> along;  // the coordinate along the strips, in the order of byAlong
    std::vector<std::int32_t> across; // the coordinate across them (the strip axis), likewise
    std::int64_t lowest = 0;          // the smallest and largest coordinate across the strips
    std::int64_t highest = 0;
};

StripIndex buildIndex(bool vertical) {
    const std::vector<Hit>& hits = state().hits;
    const Axes ax{vertical};
    StripIndex index;
    index.byAlong.resize(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        index.byAlong[i] = static_cast<int>(i);
    std::sort(index.byAlong.begin(), index.byAlong.end(), [&](int l, int r) {
        const Hit& hl = hits[l];
        const Hit& hr = hits[r];
        if (ax.b(hl) != ax.b(hr))
            return ax.b(hl) < ax.b(hr);
        if (ax.a(hl) != ax.a(hr))
            return ax.a(hl) < ax.a(hr);
        return l < r;
    });
    index.along.reserve(hits.size());
    index.across.reserve(hits.size());
    for (int p : index.byAlong) {
        index.along.push_back(ax.b(hits[p]));
        index.across.push_back(ax.a(hits[p]));
    }
    if (!hits.empty()) {
        const auto [low, high] = std::minmax_element(index.across.begin(), index.across.end());
        index.lowest = *low;
        index.highest = *high;
    }
    return index;
}

// The same arrangement in linear time per strip count. A point's strip follows from its
// coordinate across the strips alone: with d its distance from the first point's coordinate and
// h the extent, it lies within the boundary of strip s when d <= s h / k (integer division), so
// its strip is the smallest such s, ceil(d k / h), at least 1. Distributing the points in their
// order along the strips keeps each strip sorted; reversing a strip or a run of equal coordinates
// gives its direction. Points that coincide may come in another order than the system's sorts
// leave them.
void arrangeFast(std::vector<int>& order, const StripPlan& plan, const StripIndex& index) {
    const int n = static_cast<int>(index.byAlong.size());
    order.resize(n);
    if (n == 0)
        return;
    const int k = plan.strips;
    const bool aDesc = stripAxisDescending(plan);
    const std::int64_t height = index.highest - index.lowest;

    static thread_local std::vector<int> stripAt;
    static thread_local std::vector<int> startOf;
    stripAt.resize(n);
    startOf.assign(k + 2, 0);
    for (int i = 0; i < n; ++i) {
        const std::int64_t d =
            aDesc ? index.highest - index.across[i] : index.across[i] - index.lowest;
        const int s =
            height == 0 ? 1 : std::max<int>(1, static_cast<int>((d * k + height - 1) / height));
        stripAt[i] = s;
        ++startOf[s + 1];
    }
    for (int t = 1; t <= k; ++t)
        startOf[t + 1] += startOf[t];
    // The points go to their strips in their order along the strips, each with its coordinate
    // along them (for the runs of equal coordinates below).
    static thread_local std::vector<int> fill;
    static thread_local std::vector<std::int32_t> along;
    fill.assign(startOf.begin(), startOf.end());
    along.resize(n);
    for (int i = 0; i < n; ++i) {
        const int at = fill[stripAt[i]]++;
        order[at] = index.byAlong[i];
        along[at] = index.along[i];
    }
    for (int t = 1; t <= k; ++t) {
        const int lo = startOf[t];
        const int hi = startOf[t + 1];
        if (lo == hi)
            continue;
        const bool desc = stripDescending(plan, t);
        if (desc) {
            std::reverse(order.begin() + lo, order.begin() + hi);
            std::reverse(along.begin() + lo, along.begin() + hi);
        }
        bool runDesc = aDesc;
        for (int i = lo; i < hi;) {
            int j = i + 1;
            while (j < hi && along[j] == along[i])
                ++j;
            // A run lies ascending on the strip axis, or descending once its strip was reversed.
            if (runDesc != desc)
                std::reverse(order.begin() + i, order.begin() + j);
            if (plan.alternateRuns)
                runDesc = !runDesc;
            i = j;
        }
    }
}

// A point as the travel sees it: where it lies and the other point of its line (-1 for a single
// hit), gathered once per tool.
struct TravelPoint {
    double x;
    double y;
    int partner;
};

std::vector<TravelPoint> travelPoints() {
    const State& s = state();
    std::vector<TravelPoint> points(s.hits.size());
    for (std::size_t p = 0; p < s.hits.size(); ++p) {
        const Hit& h = s.hits[p];
        const Run& run = s.runs[h.run];
        const int first = run.firstHit;
        const int partner = run.hits == 2 ? (static_cast<int>(p) == first ? first + 1 : first) : -1;
        points[p] = {double(h.x), double(h.y), partner};
    }
    return points;
}

double travelOf(const std::vector<int>& order, const std::vector<TravelPoint>& points) {
    // The try in which each line's other point was met (no clearing between the tries).
    static thread_local std::vector<unsigned> met;
    static thread_local unsigned stamp = 0;
    if (met.size() < points.size() || ++stamp == 0) {
        met.assign(std::max(met.size(), points.size()), 0);
        stamp = 1;
    }
    double travel = 0.0;
    bool havePrevious = false;
    double px = 0.0;
    double py = 0.0;
    for (int p : order) {
        const TravelPoint& t = points[p];
        int exit = p;
        if (t.partner >= 0) {
            if (met[p] == stamp)
                continue; // the other end of a line already met
            met[t.partner] = stamp;
            exit = t.partner;
        }
        if (havePrevious) {
            const double dx = t.x - px;
            const double dy = t.y - py;
            travel += std::sqrt(dx * dx + dy * dy);
        }
        px = points[exit].x;
        py = points[exit].y;
        havePrevious = true;
    }
    return travel;
}

void arrangeWith(std::vector<int>& order, const StripPlan& plan, SortPolicy policy,
                 const StripIndex& index) {
    if (policy == SortPolicy::System || plan.band)
        arrangeSystem(order, plan);
    else
        arrangeFast(order, plan, index);
}

} // namespace

void sortHitRange(std::vector<int>& order, int lo, int hi, bool byX, bool descending) {
    const std::vector<Hit>& hits = state().hits;
    auto key = [&](int i) { return byX ? hits[order[i]].x : hits[order[i]].y; };
    while (lo < hi) {
        // The pivot: the larger (descending: the smaller) of the first key and the first later key
        // that differs from it; a range of equal keys is done.
        const std::int32_t firstKey = key(lo);
        int m = lo + 1;
        while (m <= hi && key(m) == firstKey)
            ++m;
        if (m > hi)
            return;
        const std::int32_t pivot =
            descending ? std::min(firstKey, key(m)) : std::max(firstKey, key(m));
        int l = lo;
        int r = hi;
        do {
            std::swap(order[l], order[r]);
            while (l <= hi && (descending ? key(l) > pivot : key(l) < pivot))
                ++l;
            while (r >= lo && (descending ? key(r) <= pivot : key(r) >= pivot))
                --r;
        } while (l <= r);
        // The left part, then the right part from the crossing point; the smaller one recursively.
        if (l - lo < hi - l + 1) {
            sortHitRange(order, lo, l - 1, byX, descending);
            lo = l;
        } else {
            sortHitRange(order, l, hi, byX, descending);
            hi = l - 1;
        }
    }
}

void arrangeStrips(std::vector<int>& order, const StripPlan& plan, SortPolicy policy) {
    if (order.size() != state().hits.size()) {
        order.resize(state().hits.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
    }
    if (policy == SortPolicy::System || plan.band)
        arrangeSystem(order, plan);
    else
        arrangeFast(order, plan, buildIndex(plan.vertical));
}

SortPolicy stripSortPolicy(bool bandMode) {
    if (bandMode)
        return SortPolicy::System;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    points.reserve(state().hits.size());
    for (const Hit& h : state().hits)
        points.emplace_back(h.x, h.y);
    std::sort(points.begin(), points.end());
    return std::adjacent_find(points.begin(), points.end()) == points.end() ? SortPolicy::Fast
                                                                            : SortPolicy::System;
}

double measureTravel(const std::vector<int>& order) {
    return travelOf(order, travelPoints());
}

std::int64_t bandWidthOf(int tool, int hvs) {
    const State& s = state();
    if (s.settings.sortFlags & kFixedPartingWidth)
        return s.settings.partingWidth;
    const ToolEntry* entry = nullptr;
    for (const ToolEntry& t : s.tools)
        if (t.tool == tool) {
            entry = &t;
            break;
        }
    if (!entry)
        return 0;
    const double a = entry->angle * 0.001 * kPiStrips / 180.0;
    const double c = std::cos(a);
    const double sn = std::sin(a);
    const double hx = entry->sizeX / 2.0;
    const double hy = entry->sizeY / 2.0;
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool firstCorner = true;
    for (const double x : {-hx, hx})
        for (const double y : {-hy, hy}) {
            const std::int64_t rx = truncateThousandths(x * c - y * sn);
            const std::int64_t ry = truncateThousandths(x * sn + y * c);
            if (firstCorner) {
                minX = maxX = rx;
                minY = maxY = ry;
                firstCorner = false;
            }
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    const std::int64_t width = maxX - minX;
    const std::int64_t height = maxY - minY;
    if (entry->autoIndex)
        return std::min(width, height);
    return hvs == kHvsHorizontal ? height : width;
}

std::vector<int> orderByStrips(int hvs, int corner, bool band, std::int64_t bandWidth,
                               bool oneDirection, bool& vertical, SortPolicy policy) {
    const State& s = state();
    const int n = static_cast<int>(s.hits.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;

    StripPlan plan;
    plan.corner = corner;
    plan.band = band;
    plan.oneDirection = oneDirection;
    plan.alternateRuns = !oneDirection;
    const HitBox box = hitBox();
    plan.centreX = box.centreX();
    plan.centreY = box.centreY();
    plan.bandWidth = bandWidth;
    const bool fast = policy == SortPolicy::Fast;
    const std::vector<TravelPoint> points = travelPoints();

    // The strip count with the strictly shortest travel in one direction.
    auto search = [&](bool vert, double& best) {
        plan.vertical = vert;
        StripIndex index;
        if (fast && !band)
            index = buildIndex(vert);
        best = 1e20;
        int bestK = 1;
        const int kMax = band ? 1 : kMaxStrips;
        for (int k = 1; k <= kMax; ++k) {
            plan.strips = k;
            arrangeWith(order, plan, policy, index);
            const double travel = travelOf(order, points);
            if (travel < best) {
                best = travel;
                bestK = k;
            }
        }
        return bestK;
    };
    double horizontalTravel = 0.0;
    double verticalTravel = 0.0;
    int horizontalK = 1;
    int verticalK = 1;
    if (hvs != kHvsVertical)
        horizontalK = search(false, horizontalTravel);
    if (hvs != kHvsHorizontal)
        verticalK = search(true, verticalTravel);
    vertical = hvs == kHvsVertical || (hvs == kHvsSectioning && verticalTravel < horizontalTravel);

    // The chosen arrangement once more, runs always alternating.
    plan.vertical = vertical;
    plan.strips = vertical ? verticalK : horizontalK;
    plan.alternateRuns = true;
    arrangeWith(order, plan, policy, fast && !band ? buildIndex(vertical) : StripIndex{});
    return order;
}

void writeStrips(const std::vector<int>& order, int corner, bool oneDirection, bool vertical) {
    State& s = state();
    const bool optimize = s.settings.pathOptimize != 0;
    bool havePrevious = false;
    double px = 0.0;
    double py = 0.0;
    for (int p : order) {
        const Hit& h = s.hits[p];
        Run& run = s.runs[h.run];
        if (run.written)
            continue;
        if (run.hits == 2) {
            const Hit& entry = s.hits[run.firstHit];
            const Hit& exit = s.hits[run.firstHit + 1];
            bool reverse;
            if (!optimize) {
                reverse = p != run.firstHit;
            } else {
                if (!havePrevious) {
                    px = h.x;
                    py = h.y;
                }
                if (oneDirection && vertical)
                    reverse = isTop(corner) ? entry.y < exit.y : entry.y > exit.y;
                else if (oneDirection)
                    reverse = isRight(corner) ? entry.x < exit.x : entry.x > exit.x;
                else
                    reverse = std::hypot(exit.x - px, exit.y - py) <
                              std::hypot(entry.x - px, entry.y - py);
                const Hit& far = reverse ? entry : exit;
                px = far.x;
                py = far.y;
                havePrevious = true;
            }
            if (reverse)
                reverseRun(run);
        } else {
            havePrevious = false;
        }
        writeRun(run, "write big source code error");
        s.posX = h.x;
        s.posY = h.y;
    }
}

} // namespace hitorder
