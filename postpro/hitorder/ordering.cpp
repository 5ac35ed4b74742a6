// The ordering of one tool: the method (greedy path for few hits without a sort direction, else
// strips), the start quadrant, the greedy shortest-edge path and its writer; the program's state.
#include "postpro/hitorder/hitordercore.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace hitorder {
namespace {

// An edge of the greedy path: its length in tenths of the distance (0 between the two points of
// one line) and its middle, the sort key after the length.
struct Edge {
    std::int32_t length = 0;
    std::int16_t a = 0;
    std::int16_t b = 0;
    std::int32_t midX = 0;
    std::int32_t midY = 0;
};

bool edgeLess(const Edge& l, const Edge& r) {
    if (l.length != r.length)
        return l.length < r.length;
    if (l.midY != r.midY)
        return l.midY < r.midY;
    return l.midX < r.midX;
}

// Quicksort of edges[lo..hi] with the last entry of the range as pivot; entries not above the
// pivot go to its left. Ranges sort the same in any order, so the smaller side is sorted first
// and the larger one looped over, keeping the recursion shallow.
void sortEdges(std::vector<Edge>& edges, int lo, int hi) {
    while (lo < hi) {
        const Edge pivot = edges[hi];
        int i = lo - 1;
        for (int j = lo; j < hi; ++j)
            if (!edgeLess(pivot, edges[j]))
                std::swap(edges[++i], edges[j]);
        std::swap(edges[i + 1], edges[hi]);
        const int p = i + 1;
        if (p - lo < hi - p) {
            sortEdges(edges, lo, p - 1);
            lo = p + 1;
        } else {
            sortEdges(edges, p + 1, hi);
            hi = p - 1;
        }
    }
}

double distance(const Hit& h, std::int64_t x, std::int64_t y) {
    return std::hypot(double(h.x - x), double(h.y - y));
}

// Whether linking a and b would close a cycle: a is one end of a chain whose other end is b.
bool closesCycle(const std::vector<Vertex>& v, int a, int b) {
    if (v[a].degree != 1)
        return false;
    int previous = -1;
    int current = a;
    for (std::size_t steps = 0; steps <= v.size(); ++steps) {
        const int next = v[current].link1 != previous ? v[current].link1 : v[current].link2;
        if (next < 0)
            break;
        previous = current;
        current = next;
        if (v[current].degree != 2)
            break;
    }
    return current == b;
}

void link(Vertex& v, int to) {
    if (v.link1 < 0)
        v.link1 = static_cast<std::int16_t>(to);
    else
        v.link2 = static_cast<std::int16_t>(to);
    ++v.degree;
}

// The point the path starts from in a quadrant: lowest (1, 2) or highest (3, 4), then leftmost
// (1, 3) or rightmost (2, 4); the first such point of the table.
int startVertex(int quadrant) {
    const std::vector<Hit>& hits = state().hits;
    int best = 0;
    for (int i = 1; i < static_cast<int>(hits.size()); ++i) {
        const Hit& h = hits[i];
        const Hit& b = hits[best];
        const bool better = isTop(quadrant) ? h.y > b.y : h.y < b.y;
        const bool sameY = h.y == b.y;
        const bool betterX = isRight(quadrant) ? h.x > b.x : h.x < b.x;
        if (better || (sameY && betterX))
            best = i;
    }
    return best;
}

// Writes the runs along the linked path.
void writePath(int start) {
    State& s = state();
    const std::vector<Hit>& hits = s.hits;
    const std::vector<Vertex>& v = s.vertices;
    if (start < 0) {
        // The two ends of the path: the one nearer the current position wins.
        int first = -1;
        int second = -1;
        for (int i = 0; i < static_cast<int>(v.size()); ++i) {
            if (first < 0) {
                if (v[i].degree <= 1)
                    first = i;
            } else if (v[i].degree == 1) {
                second = i;
                break;
            }
        }
        start = first;
        if (second >= 0 &&
            distance(hits[second], s.posX, s.posY) < distance(hits[first], s.posX, s.posY))
            start = second;
    }

    int previous = -1;
    int current = start;
    for (std::size_t steps = 0; steps < v.size(); ++steps) {
        const int next = v[current].link1 != previous ? v[current].link1 : v[current].link2;
        const bool last = next < 0 || steps + 1 == v.size();
        Run& run = s.runs[hits[current].run];
        if (last && run.written) {
            // The other end of the line just written: the position is where it was entered.
            const Hit& entered = hits[run.entered];
            s.posX = entered.x;
            s.posY = entered.y;
            break;
        }
        if (!run.written) {
            if (run.hits == 2 && current == run.firstHit + 1)
                reverseRun(run);
            run.entered = current;
            writeRun(run, last               ? "write small 4 source code error"
                          : current == start ? "write small 2 source code error"
                                             : "write small 3 source code error");
        }
        if (last) {
            s.posX = hits[current].x;
            s.posY = hits[current].y;
            break;
        }
        previous = current;
        current = next;
    }
}

} // namespace

State& state() {
    static State s;
    return s;
}

void resetState() {
    State& s = state();
    s = State{};
    s.hits.reserve(kHitTableSize);
    s.vertices.reserve(kHitTableSize);
}

void fatal(const char* text, const char* name, const std::string& note) {
    wfcermsg(text, name);
    if (!note.empty())
        notice::note(note);
    State& s = state();
    s.hits = {};
    s.vertices = {};
    process::exitProcess(3);
}

HitBox hitBox() {
    const std::vector<Hit>& hits = state().hits;
    HitBox box;
    if (hits.empty())
        return box;
    box.minX = box.maxX = hits[0].x;
    box.minY = box.maxY = hits[0].y;
    for (const Hit& h : hits) {
        box.minX = std::min<std::int64_t>(box.minX, h.x);
        box.maxX = std::max<std::int64_t>(box.maxX, h.x);
        box.minY = std::min<std::int64_t>(box.minY, h.y);
        box.maxY = std::max<std::int64_t>(box.maxY, h.y);
    }
    return box;
}

int HvsOfLetter(char letter) {
    switch (letter) {
    case 'V':
        return kHvsVertical;
    case 'H':
        return kHvsHorizontal;
    case 'S':
        return kHvsSectioning;
    default:
        return kHvsAuto;
    }
}

void writeRun(Run& run, const char* errorText) {
    State& s = state();
    if (run.bytes.empty() ||
        std::fwrite(run.bytes.data(), 1, run.bytes.size(), s.output) != run.bytes.size())
        fatal(errorText);
    run.written = true;
}

int linkGreedyPath(int quadrant) {
    State& s = state();
    const std::vector<Hit>& hits = s.hits;
    const int n = static_cast<int>(hits.size());
    s.vertices.assign(hits.size(), Vertex{});

    // Entry 0 stays unused, as in the table the cap was made for.
    std::vector<Edge> edges(1);
    edges.reserve(std::size_t(n) * (n - 1) / 2 + 1);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            Edge e;
            e.a = static_cast<std::int16_t>(i);
            e.b = static_cast<std::int16_t>(j);
            if (hits[i].run == hits[j].run) {
                e.length = 0;
            } else {
                const double d =
                    std::hypot(double(hits[i].x) - hits[j].x, double(hits[i].y) - hits[j].y);
                e.length = std::max<std::int32_t>(
                    1, static_cast<std::int32_t>(std::min(d / 10.0, 2147483647.0)));
            }
            e.midX = static_cast<std::int32_t>((std::int64_t(hits[i].x) + hits[j].x) / 2);
            e.midY = static_cast<std::int32_t>((std::int64_t(hits[i].y) + hits[j].y) / 2);
            edges.push_back(e);
        }
    sortEdges(edges, 1, static_cast<int>(edges.size()) - 1);

    int start = -1;
    if (quadrant >= 1 && quadrant <= 4) {
        // Degree 1 without a link: it can take one link only and stays an end of the path.
        start = startVertex(quadrant);
        s.vertices[start].degree = 1;
    }
    std::vector<Vertex>& v = s.vertices;
    for (std::size_t k = 1; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        if (v[e.a].degree == 2 || v[e.b].degree == 2 || closesCycle(v, e.a, e.b))
            continue;
        link(v[e.a], e.b);
        link(v[e.b], e.a);
    }
    return start;
}

void orderTool(ToolOrder order) {
    State& s = state();
    const Settings& set = s.settings;
    const int n = static_cast<int>(s.hits.size()) - 1;
    int hvs = order.hvs;
    if (hvs == kHvsAuto && n >= set.patternSize)
        hvs = kHvsSectioning;
    if (s.hits.empty()) {
        s.runs.clear();
        return;
    }

    if (!s.firstTool) {
        const HitBox box = hitBox();
        const bool left = s.posX < box.centreX();
        const bool below = s.posY < box.centreY();
        s.computedQuadrant = below ? (left ? 1 : 2) : (left ? 3 : 4);
    }
    const int defaultQuadrant = set.loader == kQnfLoader ? 3 : 4;
    int quadrant = order.quadrant;
    const bool fromQud = quadrant >= 1 && quadrant <= 4;
    const int corner = fromQud ? quadrant : !s.firstTool ? s.computedQuadrant : defaultQuadrant;
    if (s.firstTool) {
        if (!fromQud)
            quadrant = defaultQuadrant;
        s.firstTool = false;
    }
    const bool oneDirection =
        (set.sortFlags & kOneDirection) && (hvs == kHvsVertical || hvs == kHvsHorizontal);

    if (hvs != kHvsAuto) {
        bool vertical = false;
        const std::int64_t width = order.bandMode ? bandWidthOf(order.tool, hvs) : 0;
        const std::vector<int> arranged =
            orderByStrips(hvs, corner, order.bandMode, width, oneDirection, vertical,
                          stripSortPolicy(order.bandMode));
        writeStrips(arranged, corner, oneDirection, vertical);
    } else if (n == 0) {
        writeRun(s.runs[s.hits[0].run], "write small 1 source code error");
        s.posX = s.hits[0].x;
        s.posY = s.hits[0].y;
    } else {
        writePath(linkGreedyPath(quadrant));
    }
    s.runs.clear();
    s.hits.clear();
}

} // namespace hitorder
