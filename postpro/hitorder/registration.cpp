// Hit registration (the one or two points by which the path ordering sees a run), the split of a
// grid with 'N' into a first row or column and the rest, and the reversal of a two-ended line in
// place when the path enters it from its far end.
#include "postpro/hitorder/hitordercore.h"

#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace hitorder {
namespace {

// Turns each punch run, a byte buffer that starts with a coded source line, into points for the
// path sort, and rewrites that line when the path enters it from the far end. registerRun is the
// way in: it passes a run to registerGeneral, or first has splitGrid replace it by two new runs
// that go the same way. The points collect in the shared state, each with the index of its run.
// Lines hold 32-bit thousandths and the geometry works in doubles, so results return through
// storeReal or roundOutput. The millimetre setting must be set beforehand, because roundOutput
// depends on it.
constexpr double kPi = 3.14159265358979323846;
// Marks one of the items 101-104 that a grid does not carry.
constexpr std::int32_t kAbsent = -999;

// The items of a run's first line, walked code by code (the text item 38 spans 42 bytes); an item
// that runs past the line's end is not there. A later item of a code replaces an earlier one.
struct Items {
    static constexpr int kCodes = 128;
    std::int32_t value[kCodes];
    bool present[kCodes];

    // Copies the values out, so the object stays valid after the line is edited, moved or freed.
    // An absent item reads as 0, which is why callers ask has() where absent and zero differ. The
    // range test keeps a code from indexing outside the arrays.
    explicit Items(const unsigned char* line) {
        std::memset(value, 0, sizeof value);
        std::memset(present, 0, sizeof present);
        forEachItem(line, [&](int pos, int code) {
            if (code >= 0 && code < kCodes && code != kNsTextItem) {
                value[code] = nssource::itemValue(line, pos);
                present[code] = true;
            }
        });
    }
    std::int32_t operator()(int code) const { return value[code]; }
    bool has(int code) const { return present[code]; }
    // The item as a real in units (thousandths to units).
    double real(int code) const { return value[code] * 0.001; }
    char letter(int code) const { return static_cast<char>(value[code] & 0xFF); }
    // The low 16 bits of a count.
    int count(int code) const { return static_cast<std::int16_t>(value[code]); }
};

// The limits are tested before the cast, because converting a double outside the range of the
// target type is undefined in C++. NaN becomes 0.
std::int32_t clamp32(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t clamp32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Negation with the wrap of 32-bit arithmetic.
std::int32_t negate(std::int32_t v) {
    // Unsigned subtraction avoids signed overflow: the lowest 32-bit value has no positive
    // counterpart and comes back unchanged.
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}

// Replaces only the low byte; the upper 24 bits of the item stay as they were.
std::int32_t withLetter(std::int32_t value, char letter) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) & ~0xFFu) |
                                     static_cast<unsigned char>(letter));
}

struct Point {
    double x = 0;
    double y = 0;
};

// The point at distance d and angle t (degrees) from p.
Point at(Point p, double d, double t) {
    const double r = t * kPi / 180.0;
    return {p.x + d * std::cos(r), p.y + d * std::sin(r)};
}

// p + local rotated by a (degrees).
Point rotated(Point origin, Point local, double a) {
    const double r = a * kPi / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    return {origin.x + local.x * c - local.y * s, origin.y + local.x * s + local.y * c};
}

struct MilliPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

MilliPoint stored(Point p) {
    return {storeReal(p.x), storeReal(p.y)};
}

MilliPoint roundedOut(Point p) {
    const bool mm = state().settings.millimetre;
    return {roundOutput(p.x, mm), roundOutput(p.y, mm)};
}

// The travel direction of a slot from its start to its end, in thousandths of a degree.
long slotAngle(const Items& it) {
    const double u = it.real(3) - it.real(1);
    const double v = it.real(4) - it.real(2);
    double angle;
    // A vertical slot would divide by zero below. A slot without any length also lands here and
    // counts as 90 degrees.
    if (std::fabs(u) < 1e-30) {
        angle = v < 0 ? 270.0 : 90.0;
    } else {
        // atan yields only -90 to 90 degrees, so the signs of u and v select the quadrant: u = -1,
        // v = 1 gives -45 and becomes 135.
        angle = std::atan(v / u) * 180.0 / kPi;
        if (u < 0)
            angle += 180.0;
        else if (v < 0)
            angle += 360.0;
    }
    // Rounding to whole thousandths lets slotShifted compare the axis directions exactly in its
    // switch.
    return static_cast<long>(std::floor(angle * 1000.0 + 0.5));
}

// A slot with side 'L' along an axis is punched half its width to the left of its line.
MilliPoint slotShifted(const Items& it, std::int32_t x, std::int32_t y) {
    if (it.letter(36) != 'L')
        return {x, y};
    // For a slot running up at x = 10000 with item 82 = 5000, w is 2500 and x becomes 7500. Slots
    // off the axes keep their coordinates.
    const std::int64_t w = it(82) / 2;
    switch (slotAngle(it)) {
    case 90000:
        return {clamp32(std::int64_t(x) - w), y};
    case 270000:
        return {clamp32(std::int64_t(x) + w), y};
    case 0:
        return {x, clamp32(std::int64_t(y) + w)};
    case 180000:
        return {x, clamp32(std::int64_t(y) - w)};
    default:
        return {x, y};
    }
}

// The grid's exit corner: where the last hit lies when it is punched row by row ('H') or column
// by column.
MilliPoint gridExit(const Items& it) {
    // Takes item 1/2 as the first hit and follows the rows or columns back and forth, so the
    // parity of their count decides at which side the last one ends.
    const int c17 = it.count(17);
    const int c18 = it.count(18);
    const Point start{it.real(1), it.real(2)};
    Point local;
    if (it.letter(34) == 'H') {
        // With 4 columns and 3 rows the last hit is 3 column pitches and 2 row pitches away; with
        // 2 rows the second runs back and ends above the start.
        local.x = c18 % 2 == 0 ? 0.0 : (c17 - 1) * it.real(21);
        local.y = (c18 - 1) * it.real(22);
    } else {
        local.x = (c17 - 1) * it.real(21);
        local.y = c17 % 2 == 0 ? 0.0 : (c18 - 1) * it.real(22);
    }
    // A turned grid gets the output rounding, an unturned one the truncation of storeReal.
    if (it(11) != 0)
        return roundedOut(rotated(start, local, it.real(11)));
    return stored({start.x + local.x, start.y + local.y});
}

// Entry and exit of a nibbling pattern (80, 81, 82), with output rounding.
void nibblingPoints(const Items& it, int pattern, MilliPoint& entry, MilliPoint& exit) {
    const Point origin{it.real(1), it.real(2)};
    double length = it.real(5);
    double angle = it.real(11);
    Point in;
    Point out;
    if (pattern == 80) {
        double along = it.real(81);
        double across = it.real(82);
        // A negative length is the same shape turned by half a circle, so the rest can work with a
        // positive length. The sizes change sign along with it, which keeps the sides where they
        // were.
        if (length < 0) {
            length = -length;
            angle += 180.0;
            along = -along;
            across = -across;
        }
        const double a = std::fabs(along) / 2.0 - it.real(39);
        const double b = across / 2.0;
        in = {a, b};
        out = {length - a, b};
        if (it.has(6)) {
            const double width = it.real(6);
            // Item 6 asks for several passes side by side. Width 10 and size 4 give pitchCount 2,
            // hence 3 passes; the last one is centred at 10 - 2 = 8. An odd number of passes ends
            // at the far end, an even number back at the near one.
            const int passes = pitchCount(std::fabs(width), across) + 1;
            const double w = (across < 0 ? -width : width) - b;
            out = passes % 2 == 0 ? Point{a, w} : Point{length - a, w};
        }
    } else {
        if (length < 0) {
            length = -length;
            angle += 180.0;
        }
        in = {0.0, it.real(84) / 2.0};
        out = {length, it.real(84) / 2.0};
    }
    entry = roundedOut(rotated(origin, in, angle));
    exit = roundedOut(rotated(origin, out, angle));
}

// Appends one hit and links it to its run in both directions. A run's hits must be pushed one
// after the other, entry first, since the run keeps only the index of the first and a count.
void pushHit(int r, MilliPoint p) {
    State& s = state();
    // The last index must stay below 32767: checked before every insert, so that one run's four
    // hits never reach past the table.
    if (static_cast<int>(s.hits.size()) >= kHitLimit)
        fatal("pattern size over limit", " ",
              "HitOrder: the sheet has more than " + std::to_string(kHitLimit) + " hits of tool " +
                  std::to_string(s.tool) +
                  " to order at once, the most the path sort takes for one tool: the parts "
                  "punched with it need fewer copies on one sheet, or fewer single hits of it.");
    Run& run = s.runs[r];
    if (run.hits == 0)
        run.firstHit = static_cast<int>(s.hits.size());
    ++run.hits;
    s.hits.push_back({p.x, p.y, r, static_cast<std::int32_t>(run.bytes.size())});
}

// Works out the entry, and the exit for patterns that have two ends, in two steps around the block
// test: what the first switch sets also holds inside a block, the second applies only outside.
// Within a block an arc is therefore seen at item 1/2, its centre, and not at its first hit.
void registerGeneral(int r) {
    State& s = state();
    const Items it(s.runs[r].bytes.data());
    const int pattern = nssource::patternCode(s.runs[r].bytes.data());

    MilliPoint entry{it(1), it(2)};
    MilliPoint exit;
    bool twoEnded = false;
    switch (pattern) {
    case 3:
        entry = slotShifted(it, it(1), it(2));
        exit = slotShifted(it, it(3), it(4));
        twoEnded = true;
        break;
    case 18:
        exit = {it(3), it(4)};
        twoEnded = true;
        break;
    case 80:
    case 81:
    case 82:
        nibblingPoints(it, pattern, entry, exit);
        twoEnded = true;
        break;
    default:
        break;
    }
    // Inside a kept-together block a run is seen by one point.
    if (s.blockA || s.blockB) {
        pushHit(r, entry);
        return;
    }
    switch (pattern) {
    case 13:
    case 19: {
        const double start = it.real(12);
        // Pattern 13 carries the whole span in item 14, pattern 19 the step between hits, so n
        // hits cover n - 1 steps. Start 300, step 30 and 4 hits give 390, which wraps to 30.
        double end = pattern == 13 ? start + it.real(14) : start + it.real(14) * (it.count(16) - 1);
        if (end > 360.0)
            end -= 360.0;
        if (end < 0.0)
            end += 360.0;
        const Point centre{it.real(1), it.real(2)};
        entry = stored(at(centre, it.real(9), start));
        exit = stored(at(centre, it.real(9), end));
        twoEnded = true;
        break;
    }
    case 31:
        exit = gridExit(it);
        twoEnded = true;
        break;
    default:
        break;
    }
    pushHit(r, entry);
    if (twoEnded)
        pushHit(r, exit);
}

// A line made by the split of a grid: skip byte of the grid, pattern, items in the given order,
// then those of 101-104 the grid carries.
class MadeLine {
  public:
    // Begins with the fixed part of a line; its length byte stays 0 until done() fills it in.
    MadeLine(unsigned char skip, std::int16_t pattern) : bytes_(kNsSourceLineMin, 0) {
        bytes_[1] = skip;
        nssource::setPatternCode(bytes_.data(), pattern);
    }
    // Appends six bytes, a 16-bit code and a 32-bit value. They are copied with memcpy because the
    // position need not be aligned.
    MadeLine& item(std::int16_t code, std::int32_t value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 6);
        std::memcpy(bytes_.data() + at, &code, 2);
        std::memcpy(bytes_.data() + at + 2, &value, 4);
        return *this;
    }
    MadeLine& point(std::int16_t xCode, MilliPoint p) {
        return item(xCode, p.x).item(static_cast<std::int16_t>(xCode + 1), p.y);
    }
    // Must be the last call: it writes the length byte once all items are in and moves the buffer
    // out of the object.
    std::vector<unsigned char> done(const std::int32_t (&carried)[4]) {
        for (int i = 0; i < 4; ++i)
            if (carried[i] != kAbsent)
                item(static_cast<std::int16_t>(101 + i), carried[i]);
        bytes_[0] = static_cast<unsigned char>(bytes_.size());
        return std::move(bytes_);
    }

  private:
    std::vector<unsigned char> bytes_;
};

// Splits a grid with 'N' into a first row (column) and the rest, each registered as its own run.
void splitGrid(int r) {
    State& s = state();
    // The bytes are moved out before addRun is called, since that may relocate the runs. Run r
    // stays in the list, empty and without hits, so that its index and those of the others remain
    // valid.
    const std::vector<unsigned char> grid = std::move(s.runs[r].bytes);
    s.runs[r].bytes.clear();
    const Items it(grid.data());
    // One input line becomes two in the output, so the line count grows by one.
    ++s.outputLines;

    std::int32_t carried[4];
    for (int i = 0; i < 4; ++i)
        carried[i] = it.has(101 + i) ? it(101 + i) : kAbsent;
    const unsigned char skip = grid[1];
    const int c17 = it.count(17);
    const int c18 = it.count(18);
    const double p21 = it.real(21);
    const double p22 = it.real(22);
    const double a = it.real(11);
    const Point start{it.real(1), it.real(2)};
    const MilliPoint first{it(1), it(2)};
    const char letter = it.letter(34);

    auto row18 = [&](MilliPoint from, MilliPoint to, int count, char mode) {
        return MadeLine(skip, 18)
            .point(1, from)
            .point(3, to)
            .item(15, it(15))
            .item(16, count)
            .item(30, mode)
            .item(37, it(37))
            .done(carried);
    };
    auto grid31 = [&](MilliPoint from, int columns, int rows, std::int32_t pitch21,
                      std::int32_t pitch22, char direction) {
        return MadeLine(skip, 31)
            .point(1, from)
            .item(11, it(11))
            .item(15, it(15))
            .item(17, columns)
            .item(18, rows)
            .item(21, pitch21)
            .item(22, pitch22)
            .item(30, 'Y')
            .item(34, direction)
            .item(37, it(37))
            .done(carried);
    };

    std::vector<unsigned char> one;
    std::vector<unsigned char> two;
    if (letter == 'V') {
        // With 3 columns, 4 rows, pitches 20 and 10, no angle and start (0,0), the first column
        // ends at (0,30) and the rest begins at (20,30). That rest is 2 columns by 4 rows with
        // item 22 negated, as it starts at the top and runs down.
        const Point e1 = at(start, (c18 - 1) * p22, a + 90.0);
        const Point s2 = at(e1, p21, a);
        // With 'N' the start is no hit, so c18 - 1 pitches give c18 - 1 hits. The single column
        // made below has 'Y' and punches its start as well.
        one = row18(first, stored(e1), c18 - 1, 'N');
        if (c17 == 2)
            two = row18(stored(s2), stored(at(s2, (c18 - 1) * p22, a - 90.0)), c18 - 1, 'Y');
        else
            two = grid31(stored(s2), c17 - 1, c18, it(21), negate(it(22)), 'V');
    } else {
        const Point e1 = at(start, (c17 - 1) * p21, a);
        const Point s2 = at(e1, p22, a + 90.0);
        one = row18(first, stored(e1), c17 - 1, 'N');
        // The same split by rows: the second row runs back, hence the negated item 21. Letters
        // other than 'V' and 'H' also come here, but only 'H' turns a single remaining row into a
        // pattern 18 line.
        if (letter == 'H' && c18 == 2)
            two = row18(stored(s2), stored(at(s2, (c17 - 1) * p21, a - 180.0)), c17 - 1, 'Y');
        else
            two = grid31(stored(s2), c17, c18 - 1, negate(it(21)), it(22), 'H');
    }
    registerGeneral(addRun(std::move(one)));
    registerGeneral(addRun(std::move(two)));
}

double reduceBelow360(double degrees) {
    if (degrees >= 360.0)
        degrees = std::fmod(degrees, 360.0);
    return degrees;
}

// Moves the start to the far end and turns the shape so that it covers the same area. The old
// values come from the Items copy, so overwriting one item does not disturb the calculation of a
// later one.
void reverseNibbling(unsigned char* line, const Items& it, int pattern) {
    const bool mm = state().settings.millimetre;
    const Point origin{it.real(1), it.real(2)};
    double length = it.real(5);
    const double angle = it.real(11);
    Point move{length, 0.0};
    bool negateSizes = false;
    if (pattern == 80) {
        if (it.has(6)) {
            const double width = it.real(6);
            const int passes = pitchCount(std::fabs(width), it.real(82)) + 1;
            const double w = it(82) < 0 ? -width : width;
            // With an even number of passes the path ends on the near side, so the start moves
            // only across and the length keeps its sign. With length 20, width 10 and 3 passes it
            // moves to (20,10) and the length becomes -20.
            move = passes % 2 == 0 ? Point{0.0, w} : Point{length, w};
            if (passes % 2 != 0)
                length = -length;
            // The sizes change sign so that the passes are laid from the new corner back towards
            // the old one.
            negateSizes = true;
        } else {
            length = -length;
        }
    }
    const Point moved = rotated(origin, move, angle);
    forEachItem(line, [&](int pos, int code) {
        std::int32_t v;
        switch (code) {
        case 1:
            v = roundOutput(moved.x, mm);
            break;
        case 2:
            v = roundOutput(moved.y, mm);
            break;
        case 5:
            if (pattern != 80)
                return;
            v = roundOutput(length, mm);
            break;
        case 81:
        case 82:
            if (!negateSizes)
                return;
            v = roundOutput(-it.real(code), mm);
            break;
        case 84:
            if (pattern == 80)
                return;
            // Patterns 81 and 82 keep their length and turn the angle by 180 instead. That would
            // put the offset of item 84 on the other side, so its sign changes too.
            v = roundOutput(-it.real(84), mm);
            break;
        case 11:
            if (pattern == 80)
                return;
            v = roundOutput(reduceBelow360(angle + 180.0), mm);
            break;
        default:
            return;
        }
        nssource::setItemValue(line, pos, v);
    });
}

// Adds in 64 bits, so the sum cannot overflow, and drops full turns: 350000 + 20000 gives 10000. A
// negative sum keeps its sign.
std::int32_t turnAngle(std::int32_t angle, std::int64_t by) {
    return static_cast<std::int32_t>((std::int64_t(angle) + by) % 360000);
}

} // namespace

std::int32_t storeReal(double units) {
    return truncateThousandths(units * 1000.0);
}

// Cuts towards zero, after a nudge of a millionth away from zero that absorbs floating-point
// error: 12344.9999996 becomes 12345, while 12344.9 becomes 12344.
std::int32_t truncateThousandths(double t) {
    if (std::isnan(t))
        return 0;
    return clamp32(std::trunc(t + std::copysign(1e-6, t)));
}

// In millimetres the result is a whole hundredth, still expressed in thousandths: 12.346 gives
// 12350, otherwise 12346. Halves round upwards, for negative values too.
std::int32_t roundOutput(double units, bool millimetre) {
    if (millimetre)
        return clamp32(std::floor(units * 100.0 + 0.5) * 10.0);
    return clamp32(std::floor(units * 1000.0 + 0.5));
}

// Counts the steps, each at most 95 percent of the size, that take a punch from one end of the
// length to the other. Length 10 and size 4 leave 6000 to cover in steps of 3800, so 2 steps;
// callers add 1 to get the passes.
int pitchCount(double length, double size) {
    const std::int64_t d =
        static_cast<std::int64_t>(std::floor((std::fabs(length) - std::fabs(size)) * 1000.0 + 0.5));
    const std::int64_t q =
        static_cast<std::int64_t>(std::floor(0.95 * std::fabs(size) * 1000.0 + 0.5));
    // A size that rounds to a zero step would divide by zero; it is reported and counts as no
    // step.
    if (q == 0) {
        disp_error("sPitchLengthNum - Fatal error, punch_x is 0.");
        return 0;
    }
    const std::int64_t n = d / q + (d % q != 0 ? 1 : 0);
    return static_cast<int>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

// Must name the same patterns for which registerGeneral sets an exit outside a block; a pattern
// added there belongs here as well.
bool isTwoEndedPattern(int pattern) {
    switch (pattern) {
    case 3:
    case 13:
    case 18:
    case 19:
    case 31:
    case 80:
    case 81:
    case 82:
        return true;
    default:
        return false;
    }
}

// Adding a run may relocate the list, so keep the returned index and not a reference to a run
// across this call.
int addRun(std::vector<unsigned char> bytes) {
    State& s = state();
    Run run;
    run.bytes = std::move(bytes);
    s.runs.push_back(std::move(run));
    return static_cast<int>(s.runs.size()) - 1;
}

// The length byte covers only the first line, so a buffer longer than that holds a block of
// several lines and goes to registerGeneral whole, even when its grid has 'N'.
void registerRun(int r) {
    State& s = state();
    const std::vector<unsigned char>& bytes = s.runs[r].bytes;
    // Only a grid that is a run of its own is split: the lines of a kept-together block that
    // begins with a grid would be lost with it.
    if (nssource::patternCode(bytes.data()) == 31 && bytes.size() == bytes[0]) {
        const Items it(bytes.data());
        if (it.letter(30) == 'N') {
            splitGrid(r);
            return;
        }
    }
    registerGeneral(r);
}

// Overwrites item values where they stand; codes, order and length of the line do not change, and
// the hits already registered are not touched. Only the first line of the run is edited.
void reverseRun(Run& run) {
    unsigned char* line = run.bytes.data();
    const Items it(line);
    const int pattern = nssource::patternCode(line);
    if (pattern >= 80 && pattern <= 82) {
        reverseNibbling(line, it, pattern);
        return;
    }

    // An axis is swapped only when both of its items are present, because an absent one reads as 0
    // and would put a false coordinate into the line.
    const bool swapX = it.has(1) && it.has(3);
    const bool swapY = it.has(2) && it.has(4);
    MilliPoint newStart{it(1), it(2)};
    MilliPoint newEnd{it(3), it(4)};
    if (swapX)
        std::swap(newStart.x, newEnd.x);
    if (swapY)
        std::swap(newStart.y, newEnd.y);
    const bool moveEnds = pattern == 18 && it.letter(30) == 'N';
    if (moveEnds) {
        // The start point is no hit: both ends move one pitch along the old direction, so that the
        // reversed line punches the same points.
        const Point s{it.real(1), it.real(2)};
        const Point e{it.real(3), it.real(4)};
        const int count = it.count(16);
        // From (0,0) to (30,0) with count 3 the hits lie at 10, 20 and 30. The new line runs from
        // 40 to 10 and punches 30, 20 and 10. A count of 0 or less leaves the pitch at 0 instead
        // of dividing by it.
        const double pitch = count > 0 ? std::hypot(e.x - s.x, e.y - s.y) / count : 0.0;
        const double t = std::atan2(e.y - s.y, e.x - s.x) * 180.0 / kPi;
        newStart = stored(at(e, pitch, t));
        newEnd = stored(at(s, pitch, t));
    }
    MilliPoint gridStart{};
    bool negate21 = false;
    bool negate22 = false;
    if (pattern == 31) {
        gridStart = gridExit(it);
        const int c17 = it.count(17);
        const int c18 = it.count(18);
        const bool h = it.letter(34) == 'H';
        // The reversed grid starts at the old exit and has to run back to the old start. By rows,
        // the row pitch always turns round, but with an even number of rows the exit lies in the
        // first column and the column pitch keeps its sign. By columns it is the other way about.
        negate21 = !(h && c18 % 2 == 0);
        negate22 = h || c17 % 2 != 0;
    }
    const std::int32_t span = it(14);

    forEachItem(line, [&](int pos, int code) {
        const std::int32_t v = nssource::itemValue(line, pos);
        std::int32_t w = v;
        switch (code) {
        case 1:
            w = pattern == 31 ? gridStart.x : (swapX || moveEnds ? newStart.x : v);
            break;
        case 2:
            w = pattern == 31 ? gridStart.y : (swapY || moveEnds ? newStart.y : v);
            break;
        case 3:
            w = swapX || moveEnds ? newEnd.x : v;
            break;
        case 4:
            w = swapY || moveEnds ? newEnd.y : v;
            break;
        case 12:
            // The new start angle is the old end: start 30000 with span 90000 becomes 120000, and
            // item 14 below becomes -90000.
            if (pattern == 13)
                w = turnAngle(v, span);
            else if (pattern == 19)
                w = turnAngle(v, std::int64_t(it.count(16) - 1) * span);
            break;
        case 14:
            w = negate(v);
            break;
        case 15:
            // Item 15 turns by the same amount as the start angle, but for pattern 19 only when
            // item 28 is 'R'.
            if (pattern == 13)
                w = turnAngle(v, span);
            else if (pattern == 19 && it.letter(28) == 'R')
                w = turnAngle(v, std::int64_t(it.count(16) - 1) * span);
            break;
        case 21:
            if (negate21)
                w = negate(v);
            break;
        case 22:
            if (negate22)
                w = negate(v);
            break;
        case 36:
            // What lay to the left of the old direction lies to the right of the new one. Other
            // letters stay.
            if ((v & 0xFF) == 'L')
                w = withLetter(v, 'R');
            else if ((v & 0xFF) == 'R')
                w = withLetter(v, 'L');
            break;
        case 54:
            w = withLetter(v, (v & 0xFF) == 'C' ? 'A' : 'C');
            break;
        default:
            break;
        }
        if (w != v)
            nssource::setItemValue(line, pos, w);
    });
}

} // namespace hitorder
