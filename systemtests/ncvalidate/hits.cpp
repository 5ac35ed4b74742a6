// The validator's reading of the punching patterns of a source file.
#include "systemtests/ncvalidate/hits.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstring>

namespace ncvalidate {

// Gives the turn, in degrees, after which a tool of this shape leaves the same hole. 0.0 is no
// period but a mark that the turn does not matter, so a caller must test for it before dividing by
// it, as SameTurn does.
double TurnPeriod(const NsToolEntry& t) {
    switch (t.shape) {
    case 1:
    case 8:
        return 0.0;
    case 2:
        return 90.0;
    case 3:
    case 4:
        return 180.0;
    default:
        return 360.0;
    }
}

bool SameTurn(const NsToolEntry& t, double a, double b, double within) {
    const double period = TurnPeriod(t);
    if (period == 0.0)
        return true;
    // The remainder is taken to the nearest multiple of the period, so it handles the wrap: 359
    // against 1 with a period of 360 gives 358, then -2, a difference of 2. A period of 0 would
    // give NaN here, hence the return above.
    const double d = std::fabs(std::remainder(a - b, period));
    // The small addition keeps a difference that equals the limit from failing through rounding.
    return d <= within + 1e-9;
}

namespace {

constexpr double kDegree = M_PI / 180.0;

// The items of the line being expanded, as reals of the unit and as stored values.
double real(int code) {
    // Items are stored in thousandths: 12500 reads as 12.5. The table is the library's shared one
    // and holds the line that sDivideSrcLong divided last.
    return NsSourceItems().value[code] * 0.001;
}
std::int32_t value(int code) {
    return NsSourceItems().value[code];
}
// Tells an item given as 0 from one not given, which the value alone need not show.
bool present(int code) {
    return NsSourceItems().present[code] != 0;
}

// Points in direction g (degrees) at `along`, and at g + 90 degrees at `across`, from (x, y).
struct Point {
    double x, y;
};
// A positive `across` lies to the left of the direction: from (0, 0) with g 90, along 10 and
// across 2 the point is (-2, 10).
Point offset(double x, double y, double g, double along, double across) {
    return {x + along * std::cos(g * kDegree) + across * std::cos((g + 90.0) * kDegree),
            y + along * std::sin(g * kDegree) + across * std::sin((g + 90.0) * kDegree)};
}
Point onCircle(double cx, double cy, double radius, double angle) {
    return {cx + radius * std::cos(angle * kDegree), cy + radius * std::sin(angle * kDegree)};
}

// Turns one divided source line into hits. run() takes the tool and base angle, picks the
// pattern's method, and that method works out the centres and hands them to add(), which appends
// to the caller's list. The items come from the shared table, so the line must be divided before
// run() and no other line divided until it returns.
class Expansion {
  public:
    Expansion(const ToolTable& tools, std::vector<Hit>& hits, int lineNumber)
        : tools_(tools), hits_(hits), line_(lineNumber) {}

    bool run(int pattern, std::string& error) {
        tool_ = value(37);
        baseAngle_ = real(15);
        switch (pattern) {
        case 2:
        case 86:
            // A line of only a tool (the unloader tool's selection) punches nothing.
            if (present(1) || present(2))
                add({real(1), real(2)});
            return true;
        case 3:
            // The tool is looked up first because line(), like rectangle() and arc(), works from
            // the sizes in entry_. The other patterns only record the tool's number, so a tool
            // missing from the table does not stop them.
            return withTool(error) && line();
        case 18:
            holesOnLine();
            return true;
        case 81:
        case 82:
            nibbleLine();
            return true;
        case 92:
            line92();
            return true;
        case 4:
            return withTool(error) && rectangle();
        case 80:
            shearProof();
            return true;
        case 6:
            boltCircle();
            return true;
        case 19:
            arcHoles();
            return true;
        case 13:
            return withTool(error) && arc();
        case 31:
            grid();
            return true;
        default:
            break;
        }
        // Lines that punch nothing: program head and end, texts, calls and controls.
        if (pattern == 27 || pattern == 28 || pattern == 5 || pattern == 15 || pattern == 34 ||
            pattern == 48 || pattern == 170 || pattern == 192 || pattern == 203 || !present(37)) {
            // A pattern of any other number also passes here when its line names no tool (item
            // 37).
            return true;
        }
        // An unknown pattern that names a tool might punch, so it stops the reading rather than
        // leaving hits out unnoticed.
        error = NsFormat("line %d: pattern %d is not read by the validator", line_, pattern);
        return false;
    }

  private:
    bool withTool(std::string& error) {
        const auto it = tools_.find(tool_);
        if (it == tools_.end()) {
            error = NsFormat("line %d: tool %d is not in the machine/tool file", line_, tool_);
            return false;
        }
        entry_ = it->second;
        return true;
    }

    void add(Point p, double turn = 0.0) {
        Hit h;
        h.x = p.x;
        h.y = p.y;
        h.tool = tool_;
        // The sum is not reduced to one turn; SameTurn compares angles by their period, so 370 and
        // 10 count as equal there.
        h.angle = baseAngle_ + turn;
        h.line = line_;
        hits_.push_back(h);
    }

    // A straight line punched along its length with the tool's size along it.
    bool line() {
        const double sx = real(1), sy = real(2), ex = real(3), ey = real(4);
        const double length = std::hypot(ex - sx, ey - sy);
        const double a = sAngleOf(ex - sx, ey - sy);
        NsPoint size;
        // The tool's angle is taken relative to the line, so size.x is its extent along the line
        // and size.y its extent across it.
        sToolSizeAt(size, entry_, baseAngle_ - a);
        // Item 19, when not zero, replaces the tool's own size as the length punched per hit.
        const double punch = real(19) != 0.0 ? real(19) : size.x;
        const double extension = real(39);
        int n = 0;
        const double pitch = std::fabs(sPitchLengthNum(n, length, punch, extension));
        // Puts the tool's edge on the line: with size.y 10 the centres lie 5 to the left for 'L',
        // 5 to the right for other letters, and on the line for 'C'.
        const double across = value(36) == 'C' ? 0.0 : (value(36) == 'L' ? 1.0 : -1.0) * size.y / 2;
        // The first centre stands half a punch inside the start, moved back by the extension:
        // punch 10 and extension 1 give 4, so the punch begins 1 before the line. On a line of 100
        // the last centre is 96.
        const double first = std::fabs(punch) / 2.0 - extension;
        add(offset(sx, sy, a, first, across));
        // The hits between the ends step by the pitch; the last is measured from the line's end,
        // so rounding in the pitch cannot shift it. With n 0 only the first hit remains.
        for (int i = 1; i < n; ++i)
            add(offset(sx, sy, a, first + i * pitch, across));
        if (n >= 1)
            add(offset(sx, sy, a, length + extension - std::fabs(punch) / 2.0, across));
        return true;
    }

    // Holes from the start to the end; item 30 adds a step (Y: the end too, else the start is
    // left out).
    void holesOnLine() {
        const double sx = real(1), sy = real(2), ex = real(3), ey = real(4);
        const int n = value(16);
        int holes = n, steps = n - 1, first = 0;
        // On a line of 100, count 4 with 'Y' gives five holes, 0 to 100 by 25; with another letter
        // four, 25 to 100. Without item 30 a count of 5 gives 0 to 100 by 25.
        if (present(30)) {
            steps = n;
            if (value(30) == 'Y')
                holes = n + 1;
            else
                first = 1;
        }
        // A single hole without item 30 has no steps; the test avoids dividing by zero and leaves
        // it at the start.
        const double dx = steps != 0 ? (ex - sx) / steps : 0.0;
        const double dy = steps != 0 ? (ey - sy) / steps : 0.0;
        if (holes <= 0)
            add({sx, sy});
        for (int i = 0; i < holes; ++i)
            add({sx + (first + i) * dx, sy + (first + i) * dy});
    }

    // Length and direction of the lines given by a signed length (item 5) and an angle (11).
    void signedLine(double& length, double& angle) const {
        // A negative length runs the other way: -50 at 30 degrees becomes 50 at 210.
        length = std::fabs(real(5));
        angle = real(11) + (real(5) < 0.0 ? 180.0 : 0.0);
    }

    // Nibbling and punching lines: hits at the adjusted pitch, item 84 the side offset.
    void nibbleLine() {
        double length, a;
        signedLine(length, a);
        int n = 0;
        const double pitch = sPitchAdjustNum(n, length, real(19));
        const double side = real(84) / 2.0;
        add(offset(real(1), real(2), a, 0.0, side));
        for (int i = 1; i < n; ++i)
            add(offset(real(1), real(2), a, i * pitch, side));
        if (n >= 1)
            add(offset(real(1), real(2), a, length, side));
    }

    // Hits stepping by the pitch itself, the last at the line's end.
    void line92() {
        double length, a;
        signedLine(length, a);
        int n = 0;
        // Only the count is wanted here, so the adjusted pitch is dropped. The hits step by item
        // 19 as given, and the last gap takes up whatever is left.
        sPitchAdjustNum(n, length, real(19));
        add(offset(real(1), real(2), a, 0.0, 0.0));
        for (int i = 1; i < n; ++i)
            add(offset(real(1), real(2), a, i * real(19), 0.0));
        if (n >= 1)
            add(offset(real(1), real(2), a, length, 0.0));
    }

    // Rows that run back and forth from `first`: row r holds `count` hits.
    void rows(Point first, Point along, Point across, int count, int rowCount, int skipFirst) {
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < count; ++c) {
                // Only the first row loses hits, and the others keep their places.
                if (r == 0 && c < skipFirst)
                    continue;
                // Odd rows are walked backwards: with count 4, row 1 visits 3, 2, 1, 0. This
                // changes the order of the hits, not their positions.
                const int k = r % 2 == 0 ? c : count - 1 - c;
                add({first.x + k * along.x + r * across.x, first.y + k * along.y + r * across.y});
            }
    }

    // A rectangle nibbled or punched out with the tool: filled (rows) or its frame (35 = 'F').
    bool rectangle() {
        double d = real(5), f = real(6), g = real(11);
        // Turning by 180 degrees also reverses the side direction, so f changes sign to keep the
        // rectangle where it was: d -10, f 5, g 0 becomes d 10, f -5, g 180, still above the line.
        if (d < 0.0) {
            d = -d;
            f = -f;
            g += 180.0;
        }
        NsPoint size;
        sToolSizeAt(size, entry_, baseAngle_ - g);
        double along = size.x, across = size.y;
        // From here the sign lives in `across`, which moves the first centre half a tool to the
        // other side and goes into the pitch calculation.
        if (f < 0.0) {
            f = -f;
            across = -across;
        }
        const double e = real(39);
        int ka = 0, kc = 0;
        const double p1 = sPitchLengthNum(ka, d, along, e);
        const double p2 = sPitchLengthNum(kc, f, across, 0.0);
        // The helper counts spaces; hits are one more.
        int a = ka + 1, b = kc + 1;
        Point stepA{p1 * std::cos(g * kDegree), p1 * std::sin(g * kDegree)};
        Point stepC{p2 * std::cos((g + 90.0) * kDegree), p2 * std::sin((g + 90.0) * kDegree)};
        const Point o = offset(real(1), real(2), g, along / 2.0 - e, across / 2.0);
        if (value(35) != 'F') {
            rows(o, stepA, stepC, a, b, 0);
            return true;
        }
        // The frame's walk starts along the longer side. Counts and steps must be swapped
        // together.
        if (d < f) {
            std::swap(a, b);
            std::swap(stepA, stepC);
        }
        Point p = o;
        // Each side leaves its end corner to the next one, so no corner is hit twice: a 4 by 3
        // frame gives 3 + 2 + 3 + 2 = 10 hits.
        const struct {
            int count;
            Point step;
        } sides[] = {{a - 1, stepA},
                     {b - 1, stepC},
                     {a - 1, {-stepA.x, -stepA.y}},
                     {b - 1, {-stepC.x, -stepC.y}}};
        for (const auto& side : sides)
            for (int i = 0; i < side.count; ++i) {
                add(p);
                p = {p.x + side.step.x, p.y + side.step.y};
            }
        return true;
    }

    // A shear-proof cut: a row along the line with the tool's length (81) and width (82), or
    // rows across a width (item 6).
    void shearProof() {
        const double sx = real(1), sy = real(2);
        double l = real(5), g = real(11), toolLength = real(81), toolWidth = real(82);
        // The turn by 180 degrees reverses the side direction, so the width's sign is flipped to
        // keep the cut on the same side of the line.
        if (l < 0.0) {
            l = -l;
            g += 180.0;
            toolLength = -toolLength;
            toolWidth = -toolWidth;
        }
        const double e = real(39);
        int k = 0;
        const double p = sPitchLengthNum(k, l, std::fabs(toolLength), e);
        const int a = k + 1;
        // Centres of the first and last hit along the cut: length 100, tool length 20 and no
        // extension give 10 and 90.
        const double d0 = std::fabs(toolLength) / 2.0 - e, d1 = l - d0;
        if (!present(6)) {
            for (int i = 0; i < a; ++i)
                add(offset(sx, sy, g, i == a - 1 && a > 1 ? d1 : d0 + i * p, toolWidth / 2.0));
            return;
        }
        const double wd = real(6);
        int m = 0;
        const double q = sPitchLengthNum(m, wd, toolWidth, 0.0);
        const int b = m + 1;
        // Centre of the last row, half a tool inside the far edge: width 50 with a tool width of
        // 10 gives 45, with -10 it gives -45.
        const double h = (toolWidth < 0.0 ? -wd : wd) - toolWidth / 2.0;
        for (int i = 0; i < b; ++i) {
            const double across = i == b - 1 ? h : i * q + toolWidth / 2.0;
            const bool forward = i % 2 == 0;
            for (int j = 0; j < a; ++j) {
                // Even rows run from d0 up, odd rows from d1 down. The last hit of a row is set to
                // the end itself, not to a multiple of the pitch.
                const double at =
                    j == a - 1 && a > 1 ? (forward ? d1 : d0) : (forward ? d0 + j * p : d1 - j * p);
                add(offset(sx, sy, g, at, across));
            }
        }
    }

    // Holes on a circle (6: the whole circle) or an arc (19: a step per hole); the tool turns
    // with each hole when item 28 is 'R'.
    void circleHoles(int n, double step) {
        const bool turn = value(28) == 'R';
        for (int i = 0; i < n; ++i)
            add(onCircle(real(1), real(2), real(9), real(12) + i * step), turn ? i * step : 0.0);
    }
    void boltCircle() {
        const int n = value(16);
        if (n == 0) {
            add({real(1), real(2)});
            return;
        }
        // The count's sign gives the direction: -4 makes four holes stepping by -90 degrees.
        circleHoles(std::abs(n), 360.0 / n);
    }
    void arcHoles() {
        if (value(16) <= 0) {
            add({real(1), real(2)});
            return;
        }
        circleHoles(value(16), real(14));
    }

    // An arc nibbled with the tool: inside, outside or on the arc (item 8), the tool turning
    // with the arc unless item 28 says otherwise.
    bool arc() {
        const double start = real(12), sweep = real(14);
        // An absent item 28 turns the tool here, whereas circleHoles turns it only on 'R'.
        const bool turn = !present(28) || value(28) == 'R';
        double pitch = real(19);
        if (pitch == 0.0)
            pitch = sMaxPitchOfTool(entry_, baseAngle_ - start + 90.0);
        double side = 0.0;
        if (value(8) != 'C') {
            NsPoint size;
            sToolSizeAt(size, entry_, baseAngle_ - start);
            // The tool's size along the radius, signed: with radius 50 and size 10 the centres run
            // at 45 for 'I', at 55 for other letters and at 50 for 'C'.
            side = value(8) == 'I' ? -size.x : size.x;
        }
        int k = 0;
        const double step = sArcPitchNum(k, real(9), pitch, side, sweep);
        const double r = real(9) + side / 2.0;
        for (int i = 0; i < k; ++i)
            add(onCircle(real(1), real(2), r, start + i * step), turn ? i * step : 0.0);
        // The last hit is set at the full sweep rather than by steps, and is the only one when k
        // is 0.
        add(onCircle(real(1), real(2), r, start + sweep), turn ? sweep : 0.0);
        return true;
    }

    // A grid of holes: rows along the angle (34 'V': columns first), back and forth; item 30
    // other than 'Y' leaves the first hole out.
    void grid() {
        int nx = value(17), ny = value(18);
        const double g = real(11);
        Point along{real(21) * std::cos(g * kDegree), real(21) * std::sin(g * kDegree)};
        Point across{real(22) * std::cos((g + 90.0) * kDegree),
                     real(22) * std::sin((g + 90.0) * kDegree)};
        // Counts and steps change places together, so the same holes come out column by column.
        // The first hole stays the same one, which keeps the skip below valid.
        if (value(34) == 'V') {
            std::swap(nx, ny);
            std::swap(along, across);
        }
        const int skip = present(30) && value(30) != 'Y' ? 1 : 0;
        // A count of zero or less gives no hits at all, unlike holesOnLine, which then still
        // punches the start.
        rows({real(1), real(2)}, along, across, std::max(nx, 0), std::max(ny, 0), skip);
    }

    const ToolTable& tools_;
    std::vector<Hit>& hits_;
    int line_;
    int tool_ = 0;
    double baseAngle_ = 0.0;
    // Filled by withTool() only; the methods that read it must run after it.
    NsToolEntry entry_{};
};

} // namespace

bool ReadTools(const std::string& gmtPath, ToolTable& tools) {
    tools.clear();
    NsGmtHead head{};
    _machine machine{};
    std::vector<_tools> records(kNsToolTableSize);
    if (NsReadGmtFile(gmtPath, &head, &machine, records.data(), nullptr) != 0) {
        // Clears the library's shared error record, so the failure is told by the return value
        // alone; the table is left empty.
        NsLibraryError() = NsErrorRecord{};
        return false;
    }
    std::vector<NsToolEntry> entries(kNsToolTableSize);
    sBuildToolTable(entries.data(), machine, records.data(), kNsToolTableSize);
    // Entries without a positive number are skipped, and of two with the same number the first is
    // kept.
    for (const NsToolEntry& e : entries)
        if (e.tool_no > 0)
            tools.emplace(e.tool_no, e);
    return true;
}

bool ExpandLine(const unsigned char* line, const ToolTable& tools, std::vector<Hit>& hits,
                std::string& error, int number) {
    // Fills the shared item table that real(), value() and present() read, so it must come before
    // run().
    sDivideSrcLong(line);
    Expansion expansion(tools, hits, number);
    return expansion.run(nssource::patternCode(line), error);
}

// Hits are appended to what the list already holds, and those of the lines before a failing one
// stay in it.
bool ExpandSource(const std::string& sourcePath, const ToolTable& tools, std::vector<Hit>& hits,
                  std::string& error) {
    std::string bytes;
    if (!textfile::readAll(sourcePath, bytes) || bytes.size() < sizeof(NsSourceHead)) {
        error = sourcePath + ": the source file cannot be read";
        return false;
    }
    NsSourceHead head{};
    std::memcpy(&head, bytes.data(), sizeof head);
    std::size_t at = sizeof head;
    for (int n = 1; n <= head.line_count[0]; ++n) {
        const auto* line = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // The position is tested first, so the length byte is not read past the end. Each line
        // begins with its own length, which must reach the minimum and fit in the file.
        if (at >= bytes.size() || line[0] < kNsSourceLineMin || at + line[0] > bytes.size()) {
            error = NsFormat("%s: line %d is broken", sourcePath.c_str(), n);
            return false;
        }
        // The zeros behind the copied line keep the next line's bytes from being read as part of
        // it.
        unsigned char copy[kNsSourceLineMax + 1] = {};
        std::memcpy(copy, line, line[0]);
        if (!ExpandLine(copy, tools, hits, error, n)) {
            error = sourcePath + ": " + error;
            return false;
        }
        at += line[0];
    }
    return true;
}

} // namespace ncvalidate
