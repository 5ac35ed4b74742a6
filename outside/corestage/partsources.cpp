// Turning a part's source into the frame of each orientation, and the check of its tools.
#include "outside/corestage/partsources.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace corestage {

namespace {

// Rewrites a part program's binary source lines for a turned part and works out whether its tools
// can follow that turn. ParseSource must succeed first; TurnedTools then fills the old-to-new tool
// map, and only a map from a successful call should go to TurnedSourceBytes. Both writers copy the
// head unchanged and pass each line through turnLine, which overwrites item values in a copy, so
// line counts and lengths stay valid. Laser sources take the same path without a tool map.
constexpr int kTurn = 360000; // thousandths of a degree
constexpr int kEndHolePattern = 18;
constexpr int kReferencePattern = 27; // the program's reference size (G92)

// Compares just the first two characters, so the shape field needs no terminator.
bool shapeIs(const _tools& t, const char* name) {
    return t.shape[0] == name[0] && t.shape[1] == name[1];
}

// The smallest turn that brings the shape back onto itself; angles equal modulo this period punch
// the same hole.
int periodOf(const _tools& t) {
    if (shapeIs(t, "RE") || shapeIs(t, "OB"))
        return kTurn / 2;
    if (shapeIs(t, "SQ"))
        return kTurn / 4;
    return kTurn;
}

// The C++ remainder takes the sign of the dividend, so a negative one is lifted into 0..period-1:
// -90000 with period 360000 gives 270000.
int modulo(long long value, int period) {
    const long long r = value % period;
    return static_cast<int>(r < 0 ? r + period : r);
}

// The pairs of items that hold a position on a line of this pattern.
bool isPositionPair(int pattern, int xCode) {
    // These are the codes of the X items; turnLine expects the matching Y item under the next
    // code. Code 3 on any other pattern is not treated as a position and stays as it is.
    switch (xCode) {
    case 1:
    case 23:
    case 307:
    case 328:
    case 330:
        return true;
    case 3:
        return pattern == kEndHolePattern;
    default:
        return false;
    }
}

void turnPoint(std::int32_t& x, std::int32_t& y, int degrees) {
    // Both coordinates are copied first because x and y are overwritten through their references.
    const long long ox = x, oy = y;
    long long nx = 0, ny = 0;
    // Quarter turns stay in integers and are exact: (100, 20) turned by 90 becomes (-20, 100).
    // Other angles are rounded to whole units.
    switch (modulo(degrees, 360)) {
    case 0:
        nx = ox, ny = oy;
        break;
    case 90:
        nx = -oy, ny = ox;
        break;
    case 180:
        nx = -ox, ny = -oy;
        break;
    case 270:
        nx = oy, ny = -ox;
        break;
    default: {
        const double a = degrees * std::numbers::pi / 180.0;
        nx = std::llround(ox * std::cos(a) - oy * std::sin(a));
        ny = std::llround(ox * std::sin(a) + oy * std::cos(a));
    }
    }
    x = static_cast<std::int32_t>(nx);
    y = static_cast<std::int32_t>(ny);
}

// The items of a line, by their byte positions (item 38 spans 42 bytes).
std::vector<int> itemPositions(const unsigned char* line) {
    std::vector<int> at;
    const int length = line[0];
    // Stops when fewer than six bytes remain, so an ordinary item is never read past the length in
    // the line's first byte.
    for (int p = kNsSourceLineMin; p + 6 <= length;) {
        at.push_back(p);
        p += nssource::itemCode(line, p) == kNsTextItem ? 2 + kNsTextItemLength : 6;
    }
    return at;
}

// How a file's lines turn: the punch converter's lines, or the laser build's (its shapes and
// rows of shapes carry their turn in item 311 and a circle of shapes its first place in item 316,
// thousandths of a degree; an inch laser file holds ten-thousandths but on the unloader lines).
struct TurnKind {
    bool laser = false;
    bool inch = false;
};

std::string turnLine(const std::string& bytes, int degrees, std::int32_t dx, std::int32_t dy,
                     const std::map<int, int>& replacement, TurnKind kind = {}) {
    std::string out = bytes;
    auto* line = reinterpret_cast<unsigned char*>(out.data());
    const int pattern = nssource::patternCode(line);
    // The offsets arrive in thousandths, so a move of 250 becomes 2500 on an inch laser line.
    // Patterns 2 and 15 keep thousandths. The parameters are copies, so the next line starts from
    // the unscaled offsets.
    if (kind.laser && kind.inch && pattern != 2 && pattern != 15) {
        dx *= 10;
        dy *= 10;
    }
    const std::vector<int> at = itemPositions(line);
    for (std::size_t i = 0; i < at.size(); ++i) {
        const int code = nssource::itemCode(line, at[i]);
        if (code == kNsTextItem)
            continue;
        if (isPositionPair(pattern, code)) {
            // The Y item follows its X item on every line the converters write.
            if (i + 1 < at.size() && nssource::itemCode(line, at[i + 1]) == code + 1) {
                std::int32_t x = nssource::itemValue(line, at[i]);
                std::int32_t y = nssource::itemValue(line, at[i + 1]);
                turnPoint(x, y, degrees);
                // The reference size is the size of the turned part: no position to move.
                if (pattern == kReferencePattern) {
                    // Turning a size of (3000, 1500) by 90 gives (-1500, 3000); dropping the signs
                    // leaves the swapped size (1500, 3000).
                    x = std::abs(x);
                    y = std::abs(y);
                } else {
                    x += dx;
                    y += dy;
                }
                nssource::setItemValue(line, at[i], x);
                nssource::setItemValue(line, at[i + 1], y);
                // Steps over the Y item, which has just been written together with its X.
                ++i;
            }
            continue;
        }
        const long long value = nssource::itemValue(line, at[i]);
        if (code == 11 || code == 12 || code == 15 ||
            (kind.laser && (code == 311 || code == 316))) {
            // A sum of exactly one turn becomes 0, and 300000 raised by 90 degrees becomes 30000.
            const long long raised = (value + 1000LL * degrees) % kTurn;
            nssource::setItemValue(line, at[i], static_cast<std::int32_t>(raised));
        } else if (code == 13) {
            long long raised = value + 1000LL * degrees;
            // Unlike the angles above, a sum of exactly one turn is kept: 270000 plus 90000 stays
            // 360000, while 390000 becomes 30000.
            if (std::llabs(raised) > kTurn)
                raised %= kTurn;
            nssource::setItemValue(line, at[i], static_cast<std::int32_t>(raised));
        } else if (code == 37) {
            // A tool absent from the map keeps its number, which is why laser sources can pass an
            // empty map.
            const auto r = replacement.find(static_cast<int>(value));
            if (r != replacement.end())
                nssource::setItemValue(line, at[i], r->second);
        }
    }
    return out;
}

} // namespace

bool ParseSource(const std::string& bytes, SourceLines& out) {
    // Clears earlier content. If a later line fails, out still holds the head and the lines read
    // so far, so callers must heed the result.
    out = SourceLines{};
    if (bytes.size() < sizeof(NsSourceHead))
        return false;
    std::memcpy(&out.head, bytes.data(), sizeof out.head);
    std::size_t total = 0;
    for (int b = 0; b < 100; ++b)
        total += out.head.line_count[b];
    std::size_t at = sizeof(NsSourceHead);
    for (std::size_t n = 0; n < total; ++n) {
        if (at >= bytes.size())
            return false;
        // The length byte counts itself, and the unsigned cast keeps lengths above 127 positive.
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        // The minimum length also guarantees that the loop advances, since a zero length would
        // read the same byte again.
        if (length < static_cast<std::size_t>(kNsSourceLineMin) || at + length > bytes.size())
            return false;
        out.lines.push_back(bytes.substr(at, length));
        at += length;
    }
    return true;
}

int TurnedTool(int tool, int degrees, const _tools* tools, int count) {
    const int index = sFindIndexById(tool, tools, count);
    if (index < 0)
        return -1;
    const _tools& t = tools[index];
    if (shapeIs(t, "RO"))
        return tool;
    const int period = periodOf(t);
    // SQ at 0 turned by 90 wants 0 modulo 90000, so it serves itself. RE at 0 wants 90000 modulo
    // 180000, so a tool at 90000 or 270000 fits.
    const int wanted = modulo(static_cast<long long>(t.angle) + 1000LL * degrees, period);
    if (modulo(t.angle, period) == wanted)
        return tool;
    for (int i = 0; i < count; ++i) {
        const _tools& o = tools[i];
        // Sizes must match exactly, records without a positive number are skipped, and the first
        // match in record order wins.
        if (o.tool_no > 0 && o.shape[0] == t.shape[0] && o.shape[1] == t.shape[1] &&
            o.size_x == t.size_x && o.size_y == t.size_y && modulo(o.angle, period) == wanted)
            return o.tool_no;
    }
    // Reached only when no fixed tool fits, so a station already at the right angle is preferred
    // to indexing.
    return t.auto_index == 'A' ? tool : -1;
}

bool TurnedTools(const SourceLines& source, int degrees, const _tools* tools, int count,
                 std::map<int, int>& replacement) {
    replacement.clear();
    for (const std::string& bytes : source.lines) {
        const auto* line = reinterpret_cast<const unsigned char*>(bytes.data());
        const int at = sFindSourceItem(line, 37);
        if (at < 0)
            continue;
        const int tool = nssource::itemValue(line, at);
        // Each tool is resolved once, however many lines use it.
        if (replacement.count(tool) != 0)
            continue;
        const int turned = TurnedTool(tool, degrees, tools, count);
        // One tool that cannot turn rejects the whole orientation; the map is then only partly
        // filled.
        if (turned < 0)
            return false;
        replacement[tool] = turned;
    }
    return true;
}

std::string TurnedSourceBytes(const SourceLines& source, int degrees, std::int32_t dx,
                              std::int32_t dy, const std::map<int, int>& replacement) {
    std::string out(reinterpret_cast<const char*>(&source.head), sizeof source.head);
    for (const std::string& line : source.lines)
        out += turnLine(line, degrees, dx, dy, replacement);
    return out;
}

std::string TurnedLaserSourceBytes(const SourceLines& source, int degrees, std::int32_t dx,
                                   std::int32_t dy, bool inch) {
    std::string out(reinterpret_cast<const char*>(&source.head), sizeof source.head);
    for (const std::string& line : source.lines)
        out += turnLine(line, degrees, dx, dy, {}, TurnKind{true, inch});
    return out;
}

std::string PartSourcePath(const std::string& workName, char letter, std::int32_t storedTurn) {
    std::string name = workName;
    // Cuts after the last backslash or colon, so "C:\JOBS\A1" gives "A1"; a name with neither is
    // used whole.
    const std::size_t cut = name.find_last_of("\\:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    std::string code;
    sMake3CharCode(code, letter, storedTurn);
    std::string path;
    NsMakeTempPath(name + "." + code, path);
    return path;
}

} // namespace corestage
