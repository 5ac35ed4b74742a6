// hitorderjob: the jobs of the path sort benchmark and the travel of a sorted step file against a
// reference tour (developer tool; run_bench.sh uses it).
//
//   hitorderjob write JOB [HVS]         write the job's step file (empty, grid, random, sorted,
//                                       parts) and machine/tool file into the installation of
//                                       NST_INSTALL (FMS_TEMP\BENCH.SRC, OUT\BENCH.GMT), and
//                                       HITORDER.QUD with HVS ('S' unless given; 'A' automatic)
//   hitorderjob points INPUT            the number of points the program orders for the file
//   hitorderjob travel INPUT OUTPUT     per tool and group: the travel of the output's order and
//                                       of a reference tour over the same lines (nearest
//                                       neighbour from the output's first line, then 2-opt until
//                                       no move gains), and their ratio
//
// Paths are host paths for "travel". Exit 0, or 1 on a usage or file error.
#include "datalib/nsdata.h"
#include "datalib/tools/sourceform.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kStep = "C:\\KTV9R\\FMS\\TEMP\\BENCH.SRC";
constexpr const char* kToolFile = "C:\\KTV9R\\OUT\\BENCH.GMT";
// The 2-opt moves of the reference tour: over every pair of lines for a tool of up to 3000 lines,
// else between a line and the lines of its 10 nearest line ends.
constexpr int kFullTwoOpt = 3000;
constexpr std::size_t kNeighbours = 10;

bool writeWin(const std::string& winPath, const std::string& bytes) {
    FILE* f = textfile::open(winPath, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string hitLine(int tool, long x, long y) {
    return "pattern=2: 1=" + std::to_string(x) + " 2=" + std::to_string(y) +
           " 37=" + std::to_string(tool) + "\n";
}

// 100 x 100 single hits, 10 mm apart, row by row.
std::string gridJob() {
    std::string text;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            text += hitLine(101, 100000 + c * 10000L, 100000 + r * 10000L);
    return text;
}

// 30,000 hits of one tool anywhere on a 3000 x 1500 mm sheet; `sorted`: in the order of their y,
// bottom up, as a program punching row by row lists them.
std::string randomJob(bool sorted) {
    std::mt19937 random(30000);
    std::vector<std::pair<long, long>> hits;
    for (int i = 0; i < 30000; ++i) {
        const long x = static_cast<long>(random() % 3000000);
        hits.emplace_back(static_cast<long>(random() % 1500000), x);
    }
    if (sorted)
        std::sort(hits.begin(), hits.end());
    std::string text;
    for (const auto& [y, x] : hits)
        text += hitLine(101, x, y);
    return text;
}

// 300 parts of 150 x 90 mm in 20 columns and 15 rows, each punched by 12 tools: hits at the
// corners, slots along the edges, lines of hits and a grid of holes, as a division step file
// holds them (part after part, each part's tools in its own order).
std::string partsJob() {
    std::string text;
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 20; ++col) {
            const long x = 10000 + col * 149000L;
            const long y = 10000 + row * 99000L;
            for (int t = 0; t < 4; ++t)
                text += hitLine(101 + t, x + (t % 2) * 140000L, y + (t / 2) * 80000L);
            text += "pattern=3: 1=" + std::to_string(x + 10000) + " 2=" + std::to_string(y) +
                    " 3=" + std::to_string(x + 130000) + " 4=" + std::to_string(y) +
                    " 36=76 82=5000 37=105\n";
            text += "pattern=3: 1=" + std::to_string(x + 130000) +
                    " 2=" + std::to_string(y + 80000) + " 3=" + std::to_string(x + 10000) +
                    " 4=" + std::to_string(y + 80000) + " 36=76 82=5000 37=105\n";
            text += "pattern=3: 1=" + std::to_string(x) + " 2=" + std::to_string(y + 10000) +
                    " 3=" + std::to_string(x) + " 4=" + std::to_string(y + 70000) +
                    " 36=82 82=8000 37=106\n";
            text += "pattern=18: 1=" + std::to_string(x + 140000) +
                    " 2=" + std::to_string(y + 10000) + " 3=" + std::to_string(x + 140000) +
                    " 4=" + std::to_string(y + 70000) + " 16=6 30=89 37=107\n";
            text += "pattern=31: 1=" + std::to_string(x + 30000) +
                    " 2=" + std::to_string(y + 20000) +
                    " 11=0 17=5 18=3 21=20000 22=20000 30=78 34=86 37=108\n";
            text += "pattern=31: 1=" + std::to_string(x + 30000) +
                    " 2=" + std::to_string(y + 65000) +
                    " 11=0 17=4 18=1 21=25000 22=10000 30=89 34=72 37=109\n";
            for (int t = 0; t < 3; ++t)
                text += hitLine(110 + t, x + 20000 + t * 50000L, y + 40000);
        }
    return text;
}

int writeJob(const std::string& name, char hvs) {
    std::string error;
    if (!nstsettings::openInstallation(error)) {
        std::fprintf(stderr, "hitorderjob: %s\n", error.c_str());
        return 1;
    }
    std::string text;
    int tools = 1;
    if (name == "empty") {
        text = "# no lines\n";
    } else if (name == "grid") {
        text = gridJob();
    } else if (name == "random" || name == "sorted") {
        text = randomJob(name == "sorted");
    } else if (name == "parts") {
        text = partsJob();
        tools = 12;
    } else {
        std::fprintf(stderr, "hitorderjob: no job %s\n", name.c_str());
        return 1;
    }
    std::string bytes;
    if (!sourceform::parse(text, bytes, error)) {
        std::fprintf(stderr, "hitorderjob: %s\n", error.c_str());
        return 1;
    }
    fixtures::MachineDesc machine;
    machine.unit = 'M';
    std::vector<NsHitOrderQudRecord> qud;
    for (int t = 0; t < tools; ++t) {
        machine.tools.push_back(fixtures::tool(101 + t, 'B', "RO", 5.0 + t, 0.0));
        qud.push_back({static_cast<std::int16_t>(101 + t), 0, hvs});
    }
    std::string qudPath;
    NsMakeHitOrderQudPath(qudPath);
    if (!writeWin(kStep, bytes) ||
        !writeWin(kToolFile, fixtures::gmtBytes(fixtures::gmtHead(machine), machine)) ||
        !NsWriteHitOrderQud(qudPath, qud.data(), static_cast<int>(qud.size()))) {
        std::fprintf(stderr, "hitorderjob: cannot write the job\n");
        return 1;
    }
    return 0;
}

// ---- travel ----------------------------------------------------------------------------------

struct Point {
    double x = 0;
    double y = 0;
};

double dist(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A line as the path sees it: where it is entered and where it is left.
struct Node {
    Point in;
    Point out;
};

struct Item {
    std::map<int, std::int32_t> v;
    std::int32_t operator()(int code) const {
        auto it = v.find(code);
        return it == v.end() ? 0 : it->second;
    }
};

bool readLines(const std::string& path, std::vector<std::pair<int, Item>>& lines,
               std::vector<bool>& toolLess) {
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 256)
        return false;
    std::uint16_t count;
    std::memcpy(&count, bytes.data() + 2, 2);
    std::size_t at = 256;
    for (int i = 0; i < count; ++i) {
        if (at >= bytes.size())
            return false;
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (length < 4 || at + length > bytes.size())
            return false;
        Item item;
        std::int16_t pattern;
        std::memcpy(&pattern, bytes.data() + at + 2, 2);
        for (std::size_t pos = 4; pos + 2 <= length;) {
            std::int16_t code;
            std::memcpy(&code, bytes.data() + at + pos, 2);
            const std::size_t size = code == 38 ? 42 : 6;
            if (pos + size > length)
                break;
            if (code != 38) {
                std::int32_t value;
                std::memcpy(&value, bytes.data() + at + pos + 2, 4);
                item.v[code] = value;
            }
            pos += size;
        }
        toolLess.push_back(item.v.count(37) == 0);
        lines.emplace_back(pattern, item);
        at += length;
    }
    return true;
}

Node nodeOf(int pattern, const Item& it) {
    const Point start{double(it(1)), double(it(2))};
    switch (pattern) {
    case 3:
    case 18:
        return {start, {double(it(3)), double(it(4))}};
    case 31: {
        const int c17 = static_cast<std::int16_t>(it(17));
        const int c18 = static_cast<std::int16_t>(it(18));
        const bool h = (it(34) & 0xFF) == 'H';
        const double lx =
            h ? (c18 % 2 == 0 ? 0 : (c17 - 1) * double(it(21))) : (c17 - 1) * double(it(21));
        const double ly =
            h ? (c18 - 1) * double(it(22)) : (c17 % 2 == 0 ? 0 : (c18 - 1) * double(it(22)));
        const double a = it(11) * 0.001 * 3.14159265358979323846 / 180.0;
        return {start,
                {start.x + lx * std::cos(a) - ly * std::sin(a),
                 start.y + lx * std::sin(a) + ly * std::cos(a)}};
    }
    default:
        return {start, start};
    }
}

double pathTravel(const std::vector<Node>& nodes, const std::vector<int>& order,
                  const std::vector<bool>& flipped) {
    double travel = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        const Node& a = nodes[order[k - 1]];
        const Node& b = nodes[order[k]];
        travel += dist(flipped[order[k - 1]] ? a.in : a.out, flipped[order[k]] ? b.out : b.in);
    }
    return travel;
}

// Line ends in the cells of a grid over their box, for the nearest ends of a point.
class EndIndex {
  public:
    EndIndex(const std::vector<Node>& nodes, double minX, double minY, double maxX, double maxY,
             double cell)
        : nodes_(nodes), minX_(minX), minY_(minY), cell_(cell),
          columns_(static_cast<long>((maxX - minX) / cell) + 1),
          rows_(static_cast<long>((maxY - minY) / cell) + 1),
          cells_(static_cast<std::size_t>(columns_ * rows_)) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (int e = 0; e < 2; ++e)
                cells_[cellOf(end(static_cast<int>(i), e))].push_back(static_cast<int>(i) * 2 + e);
    }
    Point end(int node, int e) const { return e ? nodes_[node].out : nodes_[node].in; }
    // The nearest ends (node * 2 + end) accepted by `ok`, at most `k`, nearest first.
    template <class F> std::vector<int> nearest(Point p, std::size_t k, F ok) const {
        std::vector<std::pair<double, int>> found;
        const long cx = column(p.x), cy = row(p.y);
        const long reach = std::max(columns_, rows_);
        for (long ring = 0; ring <= reach; ++ring) {
            for (long x = cx - ring; x <= cx + ring; ++x)
                for (long y = cy - ring; y <= cy + ring; ++y) {
                    if (std::max(std::labs(x - cx), std::labs(y - cy)) != ring || x < 0 || y < 0 ||
                        x >= columns_ || y >= rows_)
                        continue;
                    for (int e : cells_[static_cast<std::size_t>(y * columns_ + x)])
                        if (ok(e))
                            found.emplace_back(dist(p, end(e / 2, e % 2)), e);
                }
            // Every end beyond this ring lies at least ring x cell away.
            if (found.size() >= k) {
                std::partial_sort(found.begin(), found.begin() + static_cast<long>(k), found.end());
                if (found[k - 1].first <= ring * cell_)
                    break;
            }
        }
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        for (std::size_t i = 0; i < found.size() && i < k; ++i)
            out.push_back(found[i].second);
        return out;
    }
    void remove(int node) {
        for (int e = 0; e < 2; ++e) {
            std::vector<int>& c = cells_[cellOf(end(node, e))];
            c.erase(std::remove(c.begin(), c.end(), node * 2 + e), c.end());
        }
    }

  private:
    long column(double x) const {
        return std::clamp(static_cast<long>((x - minX_) / cell_), 0L, columns_ - 1);
    }
    long row(double y) const {
        return std::clamp(static_cast<long>((y - minY_) / cell_), 0L, rows_ - 1);
    }
    std::size_t cellOf(Point p) const {
        return static_cast<std::size_t>(row(p.y) * columns_ + column(p.x));
    }
    const std::vector<Node>& nodes_;
    double minX_, minY_, cell_;
    long columns_, rows_;
    std::vector<std::vector<int>> cells_;
};

// Nearest neighbour from the first node as the output enters it, then 2-opt moves (a segment
// reversed, its lines run the other way) until none gains.
double referenceTravel(const std::vector<Node>& nodes, int first, bool firstFlipped) {
    const int n = static_cast<int>(nodes.size());
    if (n < 2)
        return 0;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const Node& nd : nodes)
        for (Point p : {nd.in, nd.out}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    const double area = std::max(1.0, (maxX - minX) * (maxY - minY));
    const double cell = std::max(1.0, std::sqrt(area / n) * 2);
    EndIndex free(nodes, minX, minY, maxX, maxY, cell);
    std::vector<int> order = {first};
    std::vector<bool> flipped(n, false);
    flipped[first] = firstFlipped;
    std::vector<bool> visited(n, false);
    visited[first] = true;
    free.remove(first);
    while (static_cast<int>(order.size()) < n) {
        const Node& last = nodes[order.back()];
        const Point at = flipped[order.back()] ? last.in : last.out;
        const std::vector<int> e = free.nearest(at, 1, [&](int) { return true; });
        const int next = e.front() / 2;
        flipped[next] = e.front() % 2 == 1;
        visited[next] = true;
        free.remove(next);
        order.push_back(next);
    }

    // 2-opt: every pair of lines for up to kFullTwoOpt lines, else each line with the lines of its
    // nearest ends.
    std::vector<std::vector<int>> near(n);
    if (n > kFullTwoOpt) {
        const EndIndex all(nodes, minX, minY, maxX, maxY, cell);
        for (int i = 0; i < n; ++i)
            for (int e = 0; e < 2; ++e)
                for (int c :
                     all.nearest(all.end(i, e), kNeighbours, [&](int c) { return c / 2 != i; }))
                    near[i].push_back(c / 2);
    }
    std::vector<int> pos(n);
    auto entry = [&](int node) { return flipped[node] ? nodes[node].out : nodes[node].in; };
    auto exit = [&](int node) { return flipped[node] ? nodes[node].in : nodes[node].out; };
    // Reversing order[i+1..j]: the line before it then meets the segment's last line at its exit.
    auto tryMove = [&](int i, int j) {
        const int a = order[i], b = order[i + 1], c = order[j];
        const double before =
            dist(exit(a), entry(b)) + (j + 1 < n ? dist(exit(c), entry(order[j + 1])) : 0.0);
        const double after =
            dist(exit(a), exit(c)) + (j + 1 < n ? dist(entry(b), entry(order[j + 1])) : 0.0);
        if (after >= before - 1e-6)
            return false;
        std::reverse(order.begin() + i + 1, order.begin() + j + 1);
        for (int k = i + 1; k <= j; ++k) {
            flipped[order[k]] = !flipped[order[k]];
            pos[order[k]] = k;
        }
        return true;
    };
    bool improved = true;
    while (improved) {
        improved = false;
        for (int k = 0; k < n; ++k)
            pos[order[k]] = k;
        for (int i = 0; i + 1 < n; ++i) {
            if (n <= kFullTwoOpt) {
                for (int j = i + 2; j < n; ++j)
                    if (tryMove(i, j))
                        improved = true;
                continue;
            }
            for (int c : near[order[i]]) {
                const int j = pos[c];
                if (j > i + 1 && tryMove(i, j)) {
                    improved = true;
                    break;
                }
            }
        }
    }
    return pathTravel(nodes, order, flipped);
}

// The points the program orders for a step file: two for a line with two ends (four for a grid
// it splits), one for every other line with a tool.
int points(const std::string& input) {
    std::vector<std::pair<int, Item>> lines;
    std::vector<bool> stops;
    if (!readLines(input, lines, stops))
        return 1;
    long n = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (stops[i])
            continue;
        const int pattern = lines[i].first;
        const bool twoEnded = pattern == 3 || pattern == 13 || pattern == 18 || pattern == 19 ||
                              pattern == 31 || (pattern >= 80 && pattern <= 82);
        n += !twoEnded ? 1 : (pattern == 31 && (lines[i].second(30) & 0xFF) == 'N') ? 4 : 2;
    }
    std::printf("%ld\n", n);
    return 0;
}

int travel(const std::string& input, const std::string& output) {
    std::vector<std::pair<int, Item>> in, out;
    std::vector<bool> inStops, outStops;
    if (!readLines(input, in, inStops) || !readLines(output, out, outStops)) {
        std::fprintf(stderr, "hitorderjob: cannot read the step files\n");
        return 1;
    }
    // Per group and tool: the lines in output order.
    std::map<std::pair<int, int>, std::vector<Node>> byTool;
    int group = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (outStops[i]) {
            ++group;
            continue;
        }
        byTool[{group, static_cast<std::int16_t>(out[i].second(37))}].push_back(
            nodeOf(out[i].first, out[i].second));
    }
    std::printf("%-6s %-5s %7s %14s %14s %7s\n", "group", "tool", "lines", "travel mm",
                "reference mm", "ratio");
    double total = 0, totalRef = 0;
    for (const auto& [key, nodes] : byTool) {
        std::vector<int> order(nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k)
            order[k] = static_cast<int>(k);
        const double t = pathTravel(nodes, order, std::vector<bool>(nodes.size(), false));
        const double r = referenceTravel(nodes, 0, false);
        total += t;
        totalRef += r;
        std::printf("%-6d %-5d %7zu %14.1f %14.1f %7.3f\n", key.first + 1, key.second, nodes.size(),
                    t / 1000, r / 1000, r > 0 ? t / r : 1.0);
    }
    std::printf("%-6s %-5s %7zu %14.1f %14.1f %7.3f\n", "all", "", out.size(), total / 1000,
                totalRef / 1000, totalRef > 0 ? total / totalRef : 1.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && (argc == 3 || argc == 4)) {
        const char hvs = argc == 4 ? argv[3][0] : 'S';
        return writeJob(argv[2], hvs == 'A' ? ' ' : hvs);
    }
    if (command == "travel" && argc == 4)
        return travel(argv[2], argv[3]);
    if (command == "points" && argc == 3)
        return points(argv[2]);
    std::fprintf(stderr, "usage: hitorderjob write empty|grid|random|sorted|parts [H|V|S|A]\n"
                         "       hitorderjob travel INPUT OUTPUT\n"
                         "       hitorderjob points INPUT\n");
    return 1;
}
