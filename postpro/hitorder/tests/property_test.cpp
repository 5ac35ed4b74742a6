// Random step files through the program: whatever the settings, the output holds the same hits as
// the input (patterns expanded, reversals and grid splits undone), the lines without a tool at
// their places, kept-together blocks whole, the tools of a group in their order, and a head that
// counts the lines written. The seed is printed with every failure.
#include "postpro/hitorder/tests/hitordertest.h"

#include "datalib/nssource.h"
#include "testsupport/fixtures/configrecords.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points made by the program (splits, reversals, rounding to 0.01 mm) may lie this many
// thousandths from the input's; pitches are a thousand times larger.
constexpr double kTolerance = 10.0;

struct Line {
    // Kept as read, because lines without a tool must come back equal byte for byte.
    std::vector<unsigned char> bytes;
    std::map<int, std::int32_t> items; // the last item of each code
    int pattern = 0;
    // The presence of item 37 decides, not its value. Ask this before calling tool(), which throws
    // when the item is missing.
    bool hasTool() const { return items.count(37) != 0; }
    int tool() const { return static_cast<std::int16_t>(items.at(37)); }
    // A missing item reads as 0. A line without item 30 therefore has no 'N' and its first place
    // counts as punched, and a line without item 101 has no flags.
    std::int32_t item(int code) const {
        auto it = items.find(code);
        return it == items.end() ? 0 : it->second;
    }
    char letter(int code) const { return static_cast<char>(item(code) & 0xFF); }
};

// The lines of a source file; false when the file is broken or its head miscounts.
bool parseSource(const std::string& bytes, std::vector<Line>& lines, std::string& error) {
    if (bytes.size() < 256) {
        error = "no head";
        return false;
    }
    std::uint16_t count;
    std::memcpy(&count, bytes.data() + 2, 2);
    std::size_t at = 256;
    while (at < bytes.size()) {
        // Read as unsigned, since a length of 128 or more would turn negative in a signed char.
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        // A length of 0 would keep the loop at the same byte for good, and one under 4 cannot hold
        // the line's start. The second test keeps the copy below inside the file.
        if (length < 4 || at + length > bytes.size()) {
            error = "a broken line at byte " + std::to_string(at);
            return false;
        }
        Line line;
        line.bytes.assign(bytes.begin() + at, bytes.begin() + at + length);
        line.pattern = nssource::patternCode(line.bytes.data());
        // Items follow the 4-byte start without a count of their own: the text item 38 takes 42
        // bytes, the others 6. In a line with a text and then a tool they start at 4 and 46. A
        // rest too short for an item ends the walk without an error.
        for (std::size_t pos = 4; pos + 2 <= length;) {
            const int code = nssource::itemCode(line.bytes.data(), static_cast<int>(pos));
            const std::size_t size = code == 38 ? 42 : 6;
            if (pos + size > length)
                break;
            if (code != 38)
                line.items[code] = nssource::itemValue(line.bytes.data(), static_cast<int>(pos));
            pos += size;
        }
        lines.push_back(std::move(line));
        at += length;
    }
    // Lines are added to the caller's vector, so it must be empty on entry or the count cannot
    // match.
    if (lines.size() != count) {
        error = "the head counts " + std::to_string(count) + " lines, the file holds " +
                std::to_string(lines.size());
        return false;
    }
    return true;
}

// What a line punches: points (compared within the tolerance) and exact records (slots, arcs).
struct Punches {
    std::vector<std::tuple<int, int, double, double>> points; // tool, serial, x, y
    std::vector<std::vector<long>> exact;                     // tool, serial, kind, values...
};

long positive(long angle) {
    // The remainder keeps the sign in C++: -90000 stays negative and is lifted to 270000, while
    // 360000 and -360000 both give 0. Angles are thousandths of a degree.
    angle %= 360000;
    return angle < 0 ? angle + 360000 : angle;
}

// Brings a line to a form that does not depend on the direction it is written in or on how a grid
// is split, so input and output can be compared. Tool and serial are part of every record, so a
// hit that changes its tool or its source line shows up as a difference.
void expand(const Line& l, Punches& p) {
    const int tool = l.tool();
    const int serial = l.item(104);
    const double x = l.item(1), y = l.item(2);
    switch (l.pattern) {
    case 3: {
        long x1 = l.item(1), y1 = l.item(2), x3 = l.item(3), y3 = l.item(4);
        char side = l.letter(36);
        // A slot may come back with its ends swapped, so it is stored from the smaller end, by x
        // and then by y. What lies left of the way there lies right of the way back: (5000,0) to
        // (0,0) with 'L' is stored as (0,0) to (5000,0) with 'R'.
        if (std::make_pair(x1, y1) > std::make_pair(x3, y3)) {
            std::swap(x1, x3);
            std::swap(y1, y3);
            side = side == 'L' ? 'R' : side == 'R' ? 'L' : side;
        }
        p.exact.push_back({tool, serial, 3, x1, y1, x3, y3, side, l.item(82)});
        break;
    }
    case 13: {
        long start = l.item(12), span = l.item(14), angle = l.item(15);
        char sense = l.letter(54);
        // An arc run backwards is stored as its forward twin. Start 30000, span -90000, angle
        // 120000 and sense 'A' become start -60000, then 300000 after positive(), span 90000,
        // angle 30000 and sense 'C'. The span is not reduced, so a full circle does not turn into
        // 0.
        if (span < 0) {
            start += span;
            angle += span;
            span = -span;
            sense = sense == 'C' ? 'A' : 'C';
        }
        p.exact.push_back({tool, serial, 13, l.item(1), l.item(2), l.item(9), positive(start), span,
                           positive(angle), sense});
        break;
    }
    case 19: {
        std::vector<long> record = {tool,      serial,    19,          l.item(1),
                                    l.item(2), l.item(9), l.letter(28)};
        std::vector<std::pair<long, long>> hits;
        const int n = static_cast<std::int16_t>(l.item(16));
        // Each hit is a pair of its place on the arc and its tool angle. With letter 'R' the tool
        // turns by the step from hit to hit, otherwise it keeps item 15.
        for (int i = 0; i < n; ++i)
            hits.emplace_back(
                positive(l.item(12) + long(i) * l.item(14)),
                positive(l.letter(28) == 'R' ? l.item(15) + long(i) * l.item(14) : l.item(15)));
        // Sorting removes the direction: start 0 with step 10000 and start 20000 with step -10000
        // both give 0, 10000 and 20000 for three hits.
        std::sort(hits.begin(), hits.end());
        for (const auto& [a, t] : hits) {
            record.push_back(a);
            record.push_back(t);
        }
        p.exact.push_back(record);
        break;
    }
    case 18: {
        const int n = static_cast<std::int16_t>(l.item(16));
        const bool startPunched = l.letter(30) != 'N';
        // Without intervals there is just the start, and the division by n below must not be
        // reached.
        if (n <= 0) {
            if (startPunched)
                p.points.emplace_back(tool, serial, x, y);
            break;
        }
        // n counts the intervals, so a line with n = 4 has five places, 0 to 4, and 'N' takes away
        // the first. The x and y of the start are doubles, so the division keeps fractions of a
        // thousandth.
        for (int i = startPunched ? 0 : 1; i <= n; ++i)
            p.points.emplace_back(tool, serial, x + (l.item(3) - x) * i / n,
                                  y + (l.item(4) - y) * i / n);
        break;
    }
    case 31: {
        // Columns run along the grid's angle and rows at right angles to it. At 90000 the column
        // pitch goes towards +y and the row pitch towards -x. Negative pitches are allowed and let
        // the same grid start from another corner.
        const double a = l.item(11) * 0.001 * kPi / 180.0;
        const int columns = static_cast<std::int16_t>(l.item(17));
        const int rows = static_cast<std::int16_t>(l.item(18));
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                // 'N' takes out the corner the line starts from and no other place.
                if (c == 0 && r == 0 && l.letter(30) == 'N')
                    continue;
                const double along = c * double(l.item(21));
                const double across = r * double(l.item(22));
                p.points.emplace_back(tool, serial, x + along * std::cos(a) - across * std::sin(a),
                                      y + along * std::sin(a) + across * std::cos(a));
            }
        break;
    }
    default:
        p.points.emplace_back(tool, serial, x, y);
        break;
    }
}

// "" when both hold the same punches, else what differs.
std::string comparePunches(Punches in, Punches out) {
    // Both arguments are copies, so sorting them leaves the caller's lists alone. Records begin
    // with tool and serial, which brings those of the same source line to the same place.
    std::sort(in.exact.begin(), in.exact.end());
    std::sort(out.exact.begin(), out.exact.end());
    if (in.exact != out.exact)
        return "slots or arcs differ";
    // With equal numbers, finding a partner for each input point also proves that no output point
    // is left over.
    if (in.points.size() != out.points.size())
        return std::to_string(in.points.size()) + " points in, " +
               std::to_string(out.points.size()) + " out";
    // An output point can serve one input point only, so two hits at the same place need two in
    // the output.
    std::vector<bool> used(out.points.size(), false);
    for (const auto& [tool, serial, x, y] : in.points) {
        int best = -1;
        double bestDistance = kTolerance;
        for (std::size_t i = 0; i < out.points.size(); ++i) {
            const auto& [t, s, ox, oy] = out.points[i];
            if (used[i] || t != tool || s != serial)
                continue;
            const double d = std::hypot(ox - x, oy - y);
            // The search starts from the tolerance and takes equal distances, so a point exactly
            // 10 thousandths away still matches.
            if (d <= bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) {
            std::ostringstream text;
            text << "no output point for tool " << tool << " line " << serial << " at (" << x
                 << ", " << y << ")";
            return text.str();
        }
        used[best] = true;
    }
    return "";
}

// A random step file and what it must keep.
struct Step {
    std::vector<std::string> forms;
    std::vector<std::vector<int>> blocks; // serials of each closed block
};

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // n must be above 0, as it is the divisor. The result runs from 0 to n - 1.
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    Step step() {
        Step s;
        const int groups = 1 + pick(4);
        for (int g = 0; g < groups; ++g) {
            // Groups are parted by a line without a tool, one of two kinds. The running number in
            // it makes these lines differ, so two that changed places would be noticed.
            if (g > 0)
                s.forms.push_back(pick(2)
                                      ? "pattern=9: 31=" + std::to_string(++serial_)
                                      : "pattern=5: 38=\"PART " + std::to_string(++serial_) + "\"");
            const int lines = 1 + pick(40);
            for (int i = 0; i < lines; ++i) {
                if (chance(8)) {
                    // A block may stay open only as the last thing of the last group. Any line
                    // after it would belong to it as well.
                    block(s, g == groups - 1 && i == lines - 1 && chance(50));
                    continue;
                }
                s.forms.push_back(line());
            }
        }
        return s;
    }

  private:
    // The y code is the one after the x code: 1 and 2 for the start, 3 and 4 for the far end.
    std::string coordinate(std::int32_t x, std::int32_t y, int xCode = 1) {
        return std::to_string(xCode) + "=" + std::to_string(x) + " " + std::to_string(xCode + 1) +
               "=" + std::to_string(y);
    }
    std::string tail() {
        // Tools run from 101 to 104, and the test lists the first three in its machine/tool file,
        // so 104 is met as a foreign tool. Item 104 is something else: the running number that
        // ties an output line to its input line.
        return " 37=" + std::to_string(101 + pick(4)) + " 104=" + std::to_string(++serial_);
    }
    std::int32_t x() { return pick(2500) * 1000 + pick(1000); }
    std::int32_t y() { return pick(1250) * 1000 + pick(1000); }

    std::string line() {
        // Out of 100 lines about 40 are single hits, 15 slots, 10 of pattern 18, 17 grids, 9 of
        // pattern 13 and 9 of pattern 19.
        const int kind = pick(100);
        const std::int32_t px = x(), py = y();
        if (kind < 40)
            return "pattern=2: " + coordinate(px, py) + tail();
        if (kind < 55) {
            // Slots along an axis (so that side L moves them) or at any angle.
            std::int32_t ex = x(), ey = y();
            if (chance(50))
                (chance(50) ? ex : ey) = chance(50) ? px : py;
            // Half of the slots end up parallel to y and 40 mm long, whatever the step above has
            // set. For a py below 40000 the far end may have a negative y.
            if (chance(50))
                ex = px, ey = chance(50) ? py + 40000 : py - 40000;
            return "pattern=3: " + coordinate(px, py) + " " + coordinate(ex, ey, 3) +
                   " 36=" + std::to_string(chance(50) ? 'L' : 'R') +
                   " 82=" + std::to_string(1000 + pick(9000)) + tail();
        }
        if (kind < 65)
            return "pattern=18: " + coordinate(px, py) + " " +
                   coordinate(px + pick(200000) - 100000, py + pick(200000) - 100000, 3) +
                   " 15=" + std::to_string(pick(360) * 1000) +
                   " 16=" + std::to_string(1 + pick(6)) +
                   " 30=" + std::to_string(chance(50) ? 'N' : 'Y') + tail();
        if (kind < 82) {
            static const int angles[] = {0, 90000, 180000, 270000, 30000, 45000};
            static const char letters[] = {'V', 'H', 'X'};
            // Pitches are at least 5000 either way, far above the tolerance of 10, so neighbouring
            // places cannot be mixed up. The flags in item 101 stay below 64 and thus never touch
            // the bits that open or close a block.
            return "pattern=31: " + coordinate(px, py) + " 11=" + std::to_string(angles[pick(6)]) +
                   " 15=" + std::to_string(pick(4) * 90000) + " 17=" + std::to_string(1 + pick(5)) +
                   " 18=" + std::to_string(1 + pick(5)) +
                   " 21=" + std::to_string((chance(50) ? 1 : -1) * (5000 + pick(25000))) +
                   " 22=" + std::to_string((chance(50) ? 1 : -1) * (5000 + pick(25000))) +
                   " 30=" + std::to_string(chance(60) ? 'N' : 'Y') +
                   " 34=" + std::to_string(letters[pick(3)]) +
                   (chance(30) ? " 101=" + std::to_string(pick(64)) : std::string()) + tail();
        }
        // The span runs from -360000 to 359999, so arcs in both directions and a full turn
        // backwards can occur.
        if (kind < 91)
            return "pattern=13: " + coordinate(px, py) +
                   " 9=" + std::to_string(5000 + pick(50000)) +
                   " 12=" + std::to_string(pick(360000)) +
                   " 14=" + std::to_string(pick(720000) - 360000) +
                   " 15=" + std::to_string(pick(360000)) +
                   " 54=" + std::to_string(chance(50) ? 'C' : 'A') + tail();
        return "pattern=19: " + coordinate(px, py) + " 9=" + std::to_string(5000 + pick(50000)) +
               " 12=" + std::to_string(pick(360000)) +
               " 14=" + std::to_string(pick(120000) - 60000) +
               " 16=" + std::to_string(1 + pick(8)) + " 15=" + std::to_string(pick(360000)) +
               " 28=" + std::to_string(chance(50) ? 'R' : 'F') + tail();
    }

    // Hits kept together by flag 0x300 / 0x500 or bits 26 / 27; the last block of a file may stay
    // open.
    void block(Step& s, bool open) {
        const bool a = chance(50);
        // Two to five hits: the first carries the opening flag and the last the closing one,
        // unless the block is to stay open.
        const int n = 2 + pick(4);
        std::vector<int> serials;
        for (int i = 0; i < n; ++i) {
            std::string flag;
            if (i == 0)
                flag = a ? " 101=768" : " 101=67108864";
            else if (i == n - 1 && !open)
                flag = a ? " 101=1280" : " 101=134217728";
            s.forms.push_back("pattern=2: " + coordinate(x(), y()) + flag + tail());
            // tail() has just raised serial_, so this is the number of the line added above.
            // Taking it earlier would record the line before.
            serials.push_back(serial_);
        }
        if (!open)
            s.blocks.push_back(serials);
    }

    std::mt19937 random_;
    int serial_ = 0;
};

class HitOrderProperty : public hitordertest::ProgramTest {};

TEST_F(HitOrderProperty, OutputHoldsTheInputsHitsLinesAndBlocks) {
    const unsigned seed = 27120;
    for (int file = 0; file < 30; ++file) {
        const unsigned fileSeed = seed + static_cast<unsigned>(file);
        SCOPED_TRACE("seed " + std::to_string(fileSeed));
        // The settings and the step file come from one stream of numbers. A pick added, removed or
        // moved below changes the files of all seeds, and a seed noted earlier then stands for
        // another file.
        Generator gen(fileSeed);

        hitordertest::Job job;
        job.setup = fixtures::setupRecord();
        job.setup.optimize = static_cast<std::uint8_t>(gen.pick(16) & 14);
        job.setup.loader = gen.chance(50) ? 2 : 0;
        job.setup.parting_deviation = gen.pick(20000);
        job.machine.unit = gen.chance(50) ? 'M' : 'E';
        // Tool 104 is left out here on purpose of the order check below, yet it gets sort settings
        // like the others.
        for (int t = 101; t <= 103; ++t)
            job.machine.tools.push_back(hitordertest::tool(
                t, 2 + gen.pick(30), gen.pick(30), gen.pick(4) * 45.0, gen.chance(30) ? 'A' : ' '));
        static const char* sizes[] = {"0", "3", "10", "89"};
        job.options["Hitorder pattern size"] = sizes[gen.pick(4)];
        job.options["Enable path distance optimize"] = gen.chance(50) ? "1" : "0";
        static const char letters[] = {' ', 'H', 'V', 'S'};
        job.writeQud = true;
        for (int t = 101; t <= 104; ++t)
            job.qud.push_back({static_cast<std::int16_t>(t), static_cast<std::int8_t>(gen.pick(5)),
                               letters[gen.pick(4)]});
        writeJob(job);

        const Step step = gen.step();
        std::string text;
        for (const std::string& f : step.forms)
            text += f + "\n";
        const testsupport::RunResult r = run(text);
        // ASSERT ends the whole test, with the files still to come, because nothing below makes
        // sense without a complete output.
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        ASSERT_EQ(r.exitCode, 1) << r.err;

        std::vector<Line> in;
        std::vector<Line> out;
        std::string error;
        ASSERT_TRUE(parseSource(inst.readFile(kInput), in, error)) << error;
        ASSERT_TRUE(parseSource(inst.readFile(kOutput), out, error)) << error;

        // Groups: the lines between lines without a tool; those lines equal and in place.
        auto groups = [](const std::vector<Line>& lines, std::vector<std::vector<const Line*>>& g,
                         std::vector<std::vector<unsigned char>>& stops) {
            // One group is open from the start and each line without a tool opens the next, so
            // there is always one group more than such lines, empty ones included. The groups hold
            // pointers into the line vectors, which must not change while they are in use.
            g.assign(1, {});
            for (const Line& l : lines) {
                if (l.hasTool()) {
                    g.back().push_back(&l);
                } else {
                    stops.push_back(l.bytes);
                    g.emplace_back();
                }
            }
        };
        std::vector<std::vector<const Line*>> inGroups, outGroups;
        std::vector<std::vector<unsigned char>> inStops, outStops;
        groups(in, inGroups, inStops);
        groups(out, outGroups, outStops);
        ASSERT_EQ(outStops, inStops);
        // The loop below uses one index for both lists, so it needs them equally long.
        ASSERT_EQ(outGroups.size(), inGroups.size());

        for (std::size_t g = 0; g < inGroups.size(); ++g) {
            SCOPED_TRACE("group " + std::to_string(g + 1));
            // Punches are compared group by group, so a hit that slipped past a line without a
            // tool is found even if the file as a whole still holds it.
            Punches a, b;
            for (const Line* l : inGroups[g])
                expand(*l, a);
            for (const Line* l : outGroups[g])
                expand(*l, b);
            EXPECT_EQ(comparePunches(a, b), "");

            // Tools: those of the machine/tool file in its order, then the others as first met.
            std::map<int, int> rank = {{101, 0}, {102, 1}, {103, 2}};
            std::set<int> inBlock;
            for (const std::vector<int>& blk : step.blocks)
                inBlock.insert(blk.begin(), blk.end());
            // emplace leaves a tool that is already ranked alone. The size is taken before the
            // insertion, so the first foreign tool gets rank 3.
            for (const Line* l : inGroups[g])
                rank.emplace(l->tool(), static_cast<int>(rank.size()));
            int last = -1;
            for (const Line* l : outGroups[g]) {
                // A block travels under the tool of its last line, so its other lines may stand
                // out of order. Lines with flags in item 101 are left out of this check too.
                if (inBlock.count(l->item(104)) || l->item(101) != 0)
                    continue;
                EXPECT_GE(rank[l->tool()], last) << "tool " << l->tool() << " out of order";
                last = std::max(last, rank[l->tool()]);
            }
        }
        // Blocks stay whole and in order.
        std::vector<int> serials;
        // Serials begin at 1, so -1 matches no block line: a block with a line without a tool
        // inside it would not be found below.
        for (const Line& l : out)
            serials.push_back(l.hasTool() ? l.item(104) : -1);
        for (const std::vector<int>& blk : step.blocks) {
            // The search wants the serials side by side and in input order. Blocks are made of
            // single hits, which are not split, so one number per line is enough.
            auto at = std::search(serials.begin(), serials.end(), blk.begin(), blk.end());
            EXPECT_NE(at, serials.end()) << "block from line " << blk.front() << " broken";
        }
    }
}

} // namespace
