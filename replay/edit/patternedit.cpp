// The pattern editors: the pattern line's words and writers, the pick geometry, the slide with
// its preview, "&Add hit", the tab editor and the remnant-cut pieces.
#include "replay/edit/patternedit.h"

#include "platform/nstnotice/nstnotice.h"
#include "outside/simtrace/simtrace.h"
#include "replay/edit/remnantcut.h"
#include "replay/edit/workcopy.h"
#include "replay/panel/tooldisplay.h"
#include "replay/sim/simkind.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPiPattern = 3.14159265358979323846;
constexpr double kTwoPiPattern = 2 * kPiPattern;

double zeroTiny(double v, double limit = 0.000001) {
    return std::fabs(v) < limit ? 0.0 : v;
}

// One word: the format applied, and a value that rounds to zero written without its sign.
void appendWord(std::string& out, const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, zeroTiny(value));
    if (text[1] == '-' && std::strspn(text + 2, "0.") == std::strlen(text + 2))
        std::memmove(text + 1, text + 2, std::strlen(text + 2) + 1);
    out += text;
}

void appendInt(std::string& out, const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// The comment of the source text: from its first '(' to the end.
std::string commentOf(const PatternEditRecord& r) {
    const std::string text(r.text, strnlen(r.text, sizeof r.text));
    const std::size_t open = text.find('(');
    return open == std::string::npos ? std::string() : text.substr(open);
}

void limitLine(std::string& out) {
    if (out.size() > kPatternLineSize - 1)
        out.resize(kPatternLineSize - 1);
}

const char* lengthFormat(char letter) {
    const bool inch = PatternFormat().inch;
    switch (letter) {
    case 'X':
        return inch ? "X%.3f" : "X%.2f";
    case 'Y':
        return inch ? "Y%.3f" : "Y%.2f";
    case 'I':
        return inch ? "I%.3f" : "I%.2f";
    case 'P':
        return inch ? "P%.3f" : "P%.2f";
    case 'Q':
        return inch ? "Q%.3f" : "Q%.2f";
    default:
        return inch ? "D%.3f" : "D%.2f";
    }
}

void appendXY(std::string& out, double x, double y) {
    const PatternFormatState& f = PatternFormat();
    appendWord(out, lengthFormat('X'), zeroTiny(x - f.originX));
    appendWord(out, lengthFormat('Y'), zeroTiny(y - f.originY));
}

double normalised(double a) {
    a = std::fmod(a, kTwoPiPattern);
    if (a < 0)
        a += kTwoPiPattern;
    return a >= kTwoPiPattern ? 0.0 : a;
}

bool hasWord(const PatternEditRecord& r, PatternWord w) {
    return r.present[w] != 0;
}

double scaleOf() {
    return ReplayState().sim.inch ? kSimScaleInch : kSimScaleMm;
}

// The program tool table's record of a station (null when none).
const _tools* toolOfStation(int station) {
    const ProgramHeadFile& head = SimProgramHead();
    for (int i = 0; i < head.toolCount && i < kNsToolTableSize; ++i) {
        const _tools& t = head.tools[static_cast<std::size_t>(i)];
        if (t.tool_no == 0)
            break;
        if (t.tool_no == station)
            return &head.tools[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

bool roundTool(int station) {
    const _tools* t = toolOfStation(station);
    if (!t)
        return false;
    for (const char* shape : {"RO", "SP", "CP"})
        if (t->shape[0] == shape[0] && t->shape[1] == shape[1])
            return true;
    return false;
}

// The line record of a 1-based line (null when the line has none).
const SimLineRecord* lineRecordOf(int line) {
    const SimulationState& s = ReplayState().sim;
    if (line < 1 || line > s.lineCount || !s.lineIndex || !s.lineRecords)
        return nullptr;
    const int index = s.lineIndex[line - 1].line_record;
    if (index < 0 || index >= s.lineRecordAlloc)
        return nullptr;
    return &s.lineRecords[index];
}

} // namespace

double ScanPatternFormatAt(int line) {
    const NcReplayState& st = ReplayState();
    const ProgramHeadFile& head = SimProgramHead();
    ToolDisplayState scan;
    ToolOfLineFromStates(st.work.workCopy, st.sim.run, line - 1, head.tools.data(),
                         kNsToolTableSize, st.sim.kind, scan);
    PatternFormatState& f = PatternFormat();
    f.inch = st.sim.inch != 0;
    f.originX = scan.originX;
    f.originY = scan.originY;
    return scan.autoIndexAngle;
}

namespace {

void storeCorner(PatternEditRecord& r, int corner, double x, double y) {
    r.corners[2 * corner] = zeroTiny(x, 0.0001);
    r.corners[2 * corner + 1] = zeroTiny(y, 0.0001);
}

// The third and fourth corners: the first two moved across the drawing direction by `width`
// (towards +v when `up`).
void acrossCorners(PatternEditRecord& r, double width, bool up) {
    const double a = r.draw_direction;
    double dx, dy;
    RotateOffset(0, 0, 0, up ? width : -width, dx, dy, a);
    storeCorner(r, 2, r.corners[0] + dx, r.corners[1] + dy);
    storeCorner(r, 3, r.corners[2] + dx, r.corners[3] + dy);
}

bool inBox(const PatternEditRecord& r, double u, double v) {
    return u >= r.box_min_u && u <= r.box_max_u && v >= r.box_min_v && v <= r.box_max_v;
}

void enablePanelButtons(bool on) {
    if (PatternHooks().enableNinetyAndAddHit)
        PatternHooks().enableNinetyAndAddHit(on);
}

// A G72 line at a point replaces the line before `line` when that one is a G72 line, else it is
// inserted before `line`. 0 when the line before cannot be read or the write fails.
int writeOriginBefore(int line, double x, double y, int keepUndo) {
    std::string before;
    if (line < 2 || ReadWorkLine(line - 1, before) != 1)
        return 0;
    std::string g72;
    FormatG72Line(g72, x, y);
    if (before.find("G72") != std::string::npos)
        return EditWorkLine(line - 1, g72, kReplaceLine, keepUndo);
    return EditWorkLine(line, g72, kInsertBefore, keepUndo);
}

} // namespace

// ---- words and writers --------------------------------------------------------------------------

PatternFormatState& PatternFormat() {
    static PatternFormatState state;
    return state;
}

int ParsePatternLine(const std::string& text, PatternEditRecord& r) {
    std::string cut = text.substr(0, std::min<std::size_t>(text.size(), 511));
    const std::size_t open = cut.find('(');
    if (open != std::string::npos)
        cut.erase(open);
    static constexpr struct {
        char letter;
        PatternWord word;
    } kLetters[] = {{'G', kWordG}, {'X', kWordX}, {'Y', kWordY}, {'I', kWordI},
                    {'J', kWordJ}, {'P', kWordP}, {'Q', kWordQ}, {'D', kWordD},
                    {'K', kWordK}, {'C', kWordC}, {'T', kWordT}};
    for (const auto& l : kLetters) {
        const std::size_t at = cut.find(l.letter);
        if (at == std::string::npos)
            continue;
        const char* number = cut.c_str() + at + 1;
        r.present[l.word] = 1;
        switch (l.word) {
        case kWordG:
            r.g = std::atoi(number);
            break;
        case kWordK:
            r.k = std::atoi(number);
            break;
        case kWordT:
            r.t = std::atoi(number);
            break;
        case kWordX:
            r.x = std::atof(number);
            break;
        case kWordY:
            r.y = std::atof(number);
            break;
        case kWordI:
            r.i = std::atof(number);
            break;
        case kWordJ:
            r.j = std::atof(number);
            break;
        case kWordP:
            r.p = std::atof(number);
            break;
        case kWordQ:
            r.q = std::atof(number);
            break;
        case kWordD:
            r.d = std::atof(number);
            break;
        default:
            r.c = std::atof(number);
            break;
        }
    }
    if (!hasWord(r, kWordQ))
        r.q = r.p;
    const int g = hasWord(r, kWordG) ? r.g : 0;
    r.direction = 0;
    if (g == 0 || g == 10 || g == 90) {
        r.direction = normalised(r.c * kPiPattern / 180);
    } else if (g == 28 || g == 66) {
        // A direction of more than one turn is taken within one turn.
        const double a = std::fmod(std::fabs(r.j), 360.0) * kPiPattern / 180;
        r.direction = normalised(r.j < 0 ? kTwoPiPattern - a : a);
    }
    return g == 66 && hasWord(r, kWordK) ? 0 : 1;
}

void FormatG66Line(std::string& out, const PatternEditRecord& r) {
    const bool inch = PatternFormat().inch;
    out = "G66";
    if (hasWord(r, kWordI))
        appendWord(out, inch ? "I%.3f" : "I%.2f", r.i);
    if (hasWord(r, kWordJ))
        appendWord(out, "J%.2f", r.j);
    if (hasWord(r, kWordP))
        appendWord(out, inch ? "P%.3f" : "P%.2f", r.p);
    if (hasWord(r, kWordQ))
        appendWord(out, inch ? "Q%.3f" : "Q%.2f", r.q);
    if (hasWord(r, kWordD))
        appendWord(out, inch ? "D%.3f" : "D%.2f", r.d);
    if (hasWord(r, kWordT))
        appendInt(out, "T%3d", r.t);
    if (hasWord(r, kWordC))
        appendWord(out, "C%.2f", r.c);
    out += commentOf(r);
    limitLine(out);
}

void FormatG72Line(std::string& out, double x, double y) {
    out = "G72";
    appendXY(out, x, y);
}

void FormatHitLine(std::string& out, double x, double y, const PatternEditRecord& r) {
    out.clear();
    if (hasWord(r, kWordG))
        appendInt(out, "G%d", r.g);
    appendXY(out, x, y);
    if (hasWord(r, kWordC))
        appendWord(out, "C%.2f", r.c);
    if (hasWord(r, kWordT))
        appendInt(out, "T%3d", r.t);
    out += commentOf(r);
    limitLine(out);
}

void FormatG28Line(std::string& out, double, double, const PatternEditRecord& r) {
    out.clear();
    if (hasWord(r, kWordG))
        appendInt(out, "G%d", r.g);
    if (hasWord(r, kWordI))
        appendWord(out, PatternFormat().inch ? "I%.3f" : "I%.2f", r.i);
    if (hasWord(r, kWordJ))
        appendWord(out, "J%.2f", r.j);
    if (hasWord(r, kWordK))
        appendInt(out, "K%d", r.k);
    if (hasWord(r, kWordC))
        appendWord(out, "C%.2f", r.c);
    if (hasWord(r, kWordT))
        appendInt(out, "T%3d", r.t);
    out += commentOf(r);
    limitLine(out);
}

void RotateOffset(double cx, double cy, double u, double v, double& x, double& y, double a) {
    x = zeroTiny(cx + std::cos(a) * u - std::sin(a) * v);
    y = zeroTiny(cy + std::sin(a) * u + std::cos(a) * v);
}

void ToLocal(double ox, double oy, double px, double py, double& u, double& v, double a) {
    const double dx = px - ox, dy = py - oy;
    u = zeroTiny(std::cos(a) * dx - std::sin(a) * dy);
    v = zeroTiny(std::sin(a) * dx + std::cos(a) * dy);
}

int IsParallelAngle(double a, double b) {
    double d = b - a;
    for (int n = 0; n < 4 && d < 0; ++n)
        d += kPiPattern;
    for (int k = 0; k <= 4; ++k)
        if (std::fabs(d - k * kPiPattern) < 0.001)
            return 1;
    return 0;
}

void SwapDoubles(double& a, double& b) {
    std::swap(a, b);
}

double replay::GetLineAngle(double x1, double y1, double x2, double y2) {
    constexpr double kTolerance = 0.000005;
    const double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) < kTolerance && std::fabs(dy) < kTolerance)
        return -1;
    double a;
    if (std::fabs(dx) < kTolerance)
        a = dy > 0 ? kPiPattern / 2 : 3 * kPiPattern / 2;
    else {
        a = std::atan(std::fabs(dy / dx));
        if (dx < 0 && dy >= 0)
            a = kPiPattern - a;
        else if (dx < 0)
            a = kPiPattern + a;
        else if (dy < 0)
            a = kTwoPiPattern - a;
    }
    return std::fabs(a - kTwoPiPattern) < kTolerance ? 0 : a;
}

// ---- state --------------------------------------------------------------------------------------

PatternEditHooks& PatternHooks() {
    static PatternEditHooks hooks;
    return hooks;
}

PatternEditState& PatternEdit() {
    static PatternEditState state;
    return state;
}

RemnantCutValues& RemnantCut() {
    static RemnantCutValues values;
    return values;
}

void ResetPatternEdit() {
    PatternEdit() = PatternEditState{};
    PatternHooks() = PatternEditHooks{};
    PatternFormat() = PatternFormatState{};
    RemnantCut() = RemnantCutValues{};
}

// ---- pick ---------------------------------------------------------------------------------------

int PickPattern(double x, double y) {
    PatternEditState& pe = PatternEdit();
    PatternEditRecord& r = pe.current;
    pe.currentLine.clear();
    r = PatternEditRecord{};
    const NcReplayState& st = ReplayState();
    if (!st.sim.inch)
        x *= 10, y *= 10;
    r.pick_x = x;
    r.pick_y = y;
    const int line = st.step.line;
    const SimLineRecord* lr = line >= 1 ? lineRecordOf(line) : nullptr;
    if (!lr)
        return 0;
    pe.lineSlot = *lr;
    double toolAngle = 0, sizeX = 0, sizeY = 0;
    GetToolGeometry(pe.lineSlot.station, toolAngle, sizeX, sizeY);
    r.c = ScanPatternFormatAt(line);
    r.line = pe.lineSlot;

    std::string text;
    if (ReadWorkLine(line, text) != 1)
        return 0;
    std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
    const bool g66 = text.find("G66") != std::string::npos;
    if (!g66 && text.find('G') != std::string::npos && text.find("G90") == std::string::npos &&
        text.find("G91") == std::string::npos && text.find("G28") == std::string::npos)
        return 0;
    if (!ParsePatternLine(text, r))
        return 0;

    r.tool_angle = toolAngle;
    r.tool_size_x = sizeX;
    r.tool_size_y = sizeY;
    const double scale = scaleOf();
    r.ref_x = pe.lineSlot.ref_x / scale;
    r.ref_y = pe.lineSlot.ref_y / scale;
    double u = 0, v = 0, sx, sy;
    switch (pe.lineSlot.kind) {
    case kSimLineG66: {
        const double a = r.direction;
        const double s = r.i > 0 ? r.d - std::fabs(r.p / 2) : std::fabs(r.p / 2) - r.d;
        RotateOffset(r.ref_x, r.ref_y, s, -r.q / 2, sx, sy, a);
        storeCorner(r, 0, sx, sy);
        RotateOffset(r.ref_x, r.ref_y, r.i + s, -r.q / 2, sx, sy, a);
        storeCorner(r, 1, sx, sy);
        r.draw_direction = r.i < 0 ? normalised(a + kPiPattern) : a;
        ToLocal(r.corners[0], r.corners[1], x, y, u, v, -r.draw_direction);
        r.shortest = std::fabs(r.p) * 1.5;
        const double len = std::fabs(r.i), width = std::fabs(r.q);
        r.box_min_u = -r.d;
        r.box_max_u = len + r.d;
        const bool upper = (r.i > 0 && r.q > 0) || (r.i <= 0 && r.q <= 0);
        r.box_min_v = upper ? 0 : -width;
        r.box_max_v = upper ? width : 0;
        r.orientation = r.i >= 0 ? (r.q >= 0 ? 1 : 4) : (r.q >= 0 ? 2 : 3);
        r.picked_part = u < 0.25 * len ? 1 : u <= 0.75 * len ? 0 : 2;
        acrossCorners(r, width, r.orientation == 1 || r.orientation == 3);
        break;
    }
    case kSimLineSingle: {
        if (roundTool(pe.lineSlot.station))
            return 0;
        const double a = normalised(r.direction + toolAngle);
        const double hx = sizeX / 2, hy = sizeY / 2;
        const double offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {-hx, hy}, {hx, hy}};
        for (int c = 0; c < 4; ++c) {
            RotateOffset(r.ref_x, r.ref_y, offsets[c][0], offsets[c][1], sx, sy, a);
            storeCorner(r, c, sx, sy);
        }
        r.direction = a;
        r.draw_direction = a;
        r.box_min_u = -hx, r.box_max_u = hx;
        r.box_min_v = -hy, r.box_max_v = hy;
        r.picked_part = 0;
        r.orientation = 1;
        ToLocal(r.ref_x, r.ref_y, x, y, u, v, -a);
        break;
    }
    case kSimLineG28: {
        const double a = r.direction;
        const double pitch = std::fabs(r.i);
        double ox, oy;
        RotateOffset(r.ref_x, r.ref_y, -r.i, 0, ox, oy, a);
        // The pattern's origin is kept in the reference point from here on.
        r.ref_x = ox, r.ref_y = oy;
        RotateOffset(ox, oy, r.i > 0 ? pitch - sizeX / 2 : sizeX / 2 - pitch, -sizeY / 2, sx, sy,
                     a);
        storeCorner(r, 0, sx, sy);
        RotateOffset(ox, oy, r.i > 0 ? r.k * r.i + sizeX / 2 : r.k * r.i - sizeX / 2, -sizeY / 2,
                     sx, sy, a);
        storeCorner(r, 1, sx, sy);
        r.draw_direction = r.i < 0 ? normalised(a + kPiPattern) : a;
        r.shortest = pitch * 0.8;
        r.box_min_u = pitch - sizeX / 2;
        r.box_max_u = r.k * pitch + sizeX / 2;
        r.box_min_v = -sizeY / 2, r.box_max_v = sizeY / 2;
        r.orientation = r.i < 0 ? 2 : 1;
        ToLocal(ox, oy, x, y, u, v, -r.draw_direction);
        const double w = u - pitch + sizeX / 2, span = (r.k - 1) * pitch + sizeX;
        r.picked_part = w < 0.25 * span ? 1 : w < 0.75 * span ? 0 : 2;
        acrossCorners(r, sizeY, r.orientation == 1);
        break;
    }
    default:
        // Other kinds are not editable; the current line stays where it is.
        return 0;
    }
    if (!inBox(r, u, v))
        return 0;
    enablePanelButtons(false);
    if (pe.lineSlot.kind == kSimLineSingle && st.step.mode == 3)
        enablePanelButtons(true);
    return 1;
}

// ---- slide --------------------------------------------------------------------------------------

int DragPattern(double x, double y, double& shiftX, double& shiftY) {
    PatternEditRecord& r = PatternEdit().current;
    const int kind = PatternEdit().lineSlot.kind;
    double t = 0, along = r.direction, u, v;
    switch (kind) {
    case kSimLineG66: {
        ToLocal(r.pick_x, r.pick_y, x, y, u, v, -r.direction);
        t = u;
        const double len = std::fabs(r.i);
        double newLength = len;
        if (r.picked_part == 1)
            newLength = r.i > 0 ? len - t : len + t;
        else if (r.picked_part == 2)
            newLength = r.i > 0 ? len + t : len - t;
        if (r.picked_part != 0 && newLength < r.shortest)
            return 0;
        break;
    }
    case kSimLineSingle:
        ToLocal(r.pick_x, r.pick_y, x, y, u, v, -r.direction);
        if (ReplayState().step.ninety) {
            t = v;
            along = r.direction + kPiPattern / 2;
        } else {
            t = u;
        }
        break;
    case kSimLineG28: {
        ToLocal(r.pick_x, r.pick_y, x, y, u, v, -r.direction);
        t = u;
        const double pitch = std::fabs(r.i);
        const double span = pitch * r.k + r.tool_size_x / 2;
        double newSpan = span;
        if (r.picked_part == 1)
            newSpan = r.i > 0 ? span - t : span + t;
        else if (r.picked_part == 2)
            newSpan = r.i > 0 ? span + t : span - t;
        if (r.picked_part != 0 && newSpan < r.shortest)
            return 0;
        // The hit count that the new span holds (the count stays without a pitch).
        r.new_k = r.k;
        if (r.picked_part != 0 && pitch > 0)
            r.new_k =
                std::max(1, static_cast<int>(std::lround((newSpan - r.tool_size_x / 2) / pitch)));
        break;
    }
    default:
        return 1;
    }
    shiftX = zeroTiny(t * std::cos(along));
    shiftY = zeroTiny(t * std::sin(along));
    r.slide = t;
    r.slide_x = shiftX;
    r.slide_y = shiftY;
    return 1;
}

int DrawPatternRecord(const PatternEditRecord& record, std::vector<SimDrawRecord>& records) {
    records.clear();
    std::array<char, kSimWordSize> word0{}, word1{};
    const std::string& base = ReplayState().prepare.workBase;
    std::memcpy(word0.data(), base.data(), std::min<std::size_t>(base.size(), kSimWordSize - 1));
    char* words[2] = {word0.data(), word1.data()};
    NcReplay object;
    object.words = words;
    object.word_count = 2;
    PatternEditRecord copy = record;
    const int result = object.make_DB_by_pattern(&copy);
    if (object.records) {
        records.assign(object.records, object.records + std::max(object.record_count, 0));
        std::free(object.records);
    }
    return result == 1 && !records.empty() ? 1 : 0;
}

int PreviewPatternShift(double shiftX, double shiftY) {
    PatternEditState& pe = PatternEdit();
    const int line = ReplayState().step.line;
    const SimLineRecord* lr = line >= 1 ? lineRecordOf(line) : nullptr;
    if (!lr)
        return 0;
    pe.lineSlot = *lr;
    std::string text;
    if (ReadWorkLine(line, text) != 1)
        return 0;
    pe.currentLine = text;
    const double scale = scaleOf();
    pe.current.shift_x = scale * shiftX;
    pe.current.shift_y = scale * shiftY;
    std::vector<SimDrawRecord> drawn;
    DrawPatternRecord(pe.current, drawn);
    ReplayState().sim.preview = std::move(drawn);
    FormatG66Line(pe.currentLine, pe.current);
    if (pe.currentLine.empty())
        pe.currentLine = text;
    return 1;
}

void ClearPatternPreview() {
    PatternEdit().currentLine.clear();
    ReplayState().sim.preview.clear();
}

int ApplySlide() {
    PatternEditState& pe = PatternEdit();
    PatternEditRecord& r = pe.current;
    const int line = ReplayState().step.line;
    if (line < 1 || pe.currentLine.empty())
        return 0;
    const double sx = r.corners[0] + r.slide_x, sy = r.corners[1] + r.slide_y;
    const double ox = r.ref_x + r.slide_x, oy = r.ref_y + r.slide_y;
    std::string text;
    switch (pe.lineSlot.kind) {
    case kSimLineG66:
        if (r.picked_part == 1) {
            r.i -= r.slide;
            FormatG66Line(text, r);
            if (!EditWorkLine(line, text, kReplaceLine, 0) || !writeOriginBefore(line, sx, sy, 1))
                return 0;
        } else if (r.picked_part == 2) {
            r.i += r.slide;
            FormatG66Line(text, r);
            if (!EditWorkLine(line, text, kReplaceLine, 0))
                return 0;
        } else if (!writeOriginBefore(line, sx, sy, 0)) {
            return 0;
        }
        break;
    case kSimLineSingle: {
        std::string before;
        if (ReadWorkLine(line, text) != 1 || line < 2 || ReadWorkLine(line - 1, before) != 1)
            return 0;
        FormatHitLine(text, ox, oy, r);
        if (!EditWorkLine(line, text, kReplaceLine, 0))
            return 0;
        break;
    }
    case kSimLineG28: {
        PatternEditRecord written = r;
        written.k = r.new_k > 0 ? r.new_k : r.k;
        if (r.picked_part == 1) {
            FormatG28Line(text, 0, 0, written);
            if (!EditWorkLine(line, text, kReplaceLine, 0) || !writeOriginBefore(line, ox, oy, 1))
                return 0;
        } else if (r.picked_part == 2) {
            std::string before;
            if (line < 2 || ReadWorkLine(line - 1, before) != 1)
                return 0;
            FormatG28Line(text, 0, 0, written);
            if (!EditWorkLine(line, text, kReplaceLine, 0))
                return 0;
        } else if (!writeOriginBefore(line, ox, oy, 0)) {
            return 0;
        }
        break;
    }
    default:
        break;
    }
    ClearPatternPreview();
    ReplayHostOf().Resimulate();
    return 1;
}

int AddHitAfterCurrent() {
    const int line = ReplayState().step.line;
    PickPattern(0, 0);
    const PatternEditRecord& r = PatternEdit().current;
    std::string text;
    if (line < 1 || ReadWorkLine(line, text) != 1)
        return 0;
    double d = 0.5 * r.tool_size_x, a = r.direction;
    if (ReplayState().step.ninety) {
        d = 0.5 * r.tool_size_y;
        a += kPiPattern / 2;
    }
    FormatHitLine(text, r.ref_x + d * std::cos(a), r.ref_y + d * std::sin(a), r);
    if (!EditWorkLine(line, text, kInsertAfter, 0))
        return 0;
    ReplayHostOf().Resimulate();
    return 1;
}

// ---- tab editor ---------------------------------------------------------------------------------

namespace {

bool editable(int kind) {
    return kind == kSimLineG66 || kind == kSimLineSingle || kind == kSimLineG28;
}

double overlapValue() {
    return ReplayState().settings.tabRemoverTrim;
}

// Intersection of the line through (a1, a2) with the line through (b1, b2); false for lines
// closer to parallel than the tolerance.
bool intersect(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
               double by2, double& u, double& v) {
    const double dax = ax2 - ax1, day = ay2 - ay1, dbx = bx2 - bx1, dby = by2 - by1;
    const double la = std::hypot(dax, day), lb = std::hypot(dbx, dby);
    if (la == 0 || lb == 0)
        return false;
    const double det = dax * dby - day * dbx;
    if (std::fabs(det / (la * lb)) < 0.000005)
        return false;
    const double t = ((bx1 - ax1) * dby - (by1 - ay1) * dbx) / det;
    u = ax1 + t * dax;
    v = ay1 + t * day;
    return true;
}

// The end-side (or start-side) edit of a G66 line: I changed by the shift, the length checked,
// the line written and, for the start, its G72 line. 1 done, 0 refused.
int trimG66(PatternEditRecord& e, double s, bool endSide, int n) {
    const double oldI = e.i;
    if (endSide)
        e.i = e.i >= 0 ? e.i + s : e.i - s;
    else
        e.i = e.i >= 0 ? e.i - s : e.i + s;
    if (std::fabs(e.i) < e.shortest) {
        e.i = oldI;
        disp_error(kTabTooShortText);
        return 0;
    }
    std::string text;
    if (!endSide) {
        // The line before must be there before anything is written.
        std::string before;
        if (n < 2 || ReadWorkLine(n - 1, before) != 1) {
            e.i = oldI;
            return 0;
        }
    }
    FormatG66Line(text, e);
    if (!EditWorkLine(n, text, kReplaceLine, 0))
        return 0;
    if (endSide)
        return 1;
    const double sign = oldI >= 0 ? 1 : -1;
    const double x = e.corners[0] + sign * s * std::cos(e.direction);
    const double y = e.corners[1] + sign * s * std::sin(e.direction);
    return writeOriginBefore(n, x, y, 1) ? 1 : 0;
}

} // namespace

int TrimToReference(PatternEditRecord& e, const PatternEditRecord& ref, int n) {
    const int eKind = e.line.kind, rKind = ref.line.kind;
    if (n < 1 || !editable(rKind) || !editable(eKind))
        return 0;
    if (eKind == kSimLineG28)
        return 1;
    const bool hit = eKind == kSimLineSingle;
    const double ox = hit ? e.ref_x : e.corners[0], oy = hit ? e.ref_y : e.corners[1];
    const double axis = hit ? e.direction : e.draw_direction;
    double cu[4], cv[4];
    for (int c = 0; c < 4; ++c)
        ToLocal(ox, oy, ref.corners[2 * c], ref.corners[2 * c + 1], cu[c], cv[c], -axis);
    double refAngle = replay::GetLineAngle(cu[0], cv[0], cu[1], cv[1]);
    if (refAngle > kPiPattern)
        refAngle -= kPiPattern;
    const bool perpendicular = std::fabs(refAngle - kPiPattern / 2) < 0.0001;
    const double uc = (cu[0] + cu[1] + cu[2] + cu[3]) / 4, vc = (cv[0] + cv[1] + cv[2] + cv[3]) / 4;
    const double umin = e.box_min_u, umax = e.box_max_u, vmin = e.box_min_v, vmax = e.box_max_v;
    const double um = hit ? 0 : (umin + umax) / 2, vm = hit ? 0 : (vmin + vmax) / 2;

    // The box's upper and lower lines against the lines through the reference's two edges.
    double up[2], upV[2], low[2], lowV[2];
    bool upOk[2], lowOk[2];
    for (int k = 0; k < 2; ++k) {
        const int a = 2 * k, b = 2 * k + 1;
        upOk[k] = intersect(umin, vmax, umax, vmax, cu[a], cv[a], cu[b], cv[b], up[k], upV[k]);
        lowOk[k] = intersect(umin, vmin, umax, vmin, cu[a], cv[a], cu[b], cv[b], low[k], lowV[k]);
    }
    if (!upOk[0] && !upOk[1] && !lowOk[0] && !lowOk[1]) {
        disp_error(kTabNoMeetText);
        return 0;
    }
    const double* crossing = upOk[0] || upOk[1] ? up : low;
    const bool* crossingOk = upOk[0] || upOk[1] ? upOk : lowOk;
    double lo = crossingOk[0] ? crossing[0] : crossing[1];
    double hi = crossingOk[1] ? crossing[1] : crossing[0];
    if (lo > hi)
        std::swap(lo, hi);

    // Edge L: the edge whose lower end lies lower (the second on a tie); edge H the other.
    const double lowest0 = std::min(cv[0], cv[1]), lowest1 = std::min(cv[2], cv[3]);
    const int edgeL = lowest0 < lowest1 ? 0 : 1, edgeH = 1 - edgeL;
    const bool towardsEnd = hit ? uc > 0 : um < uc;
    double contact;
    if (perpendicular) {
        contact = towardsEnd ? lo : hi;
    } else {
        const bool lower = vc <= vm;
        int edge;
        if (towardsEnd)
            edge = refAngle >= kPiPattern / 2 ? edgeL : edgeH;
        else
            edge = refAngle <= kPiPattern / 2 ? edgeL : edgeH;
        const double* line = lower ? low : up;
        const bool* ok = lower ? lowOk : upOk;
        if (!ok[edge]) {
            disp_error(kTabNoMeetText);
            return 0;
        }
        contact = line[edge];
    }
    const double overlap = overlapValue();
    const double s = towardsEnd ? contact - umax + overlap : contact - umin - overlap;

    ReplayState().step.line = n;
    if (!hit)
        return trimG66(e, s, towardsEnd, n);
    std::string text;
    FormatHitLine(text, e.ref_x + s * std::cos(e.direction), e.ref_y + s * std::sin(e.direction),
                  e);
    return EditWorkLine(n, text, kReplaceLine, 0) ? 1 : 0;
}

int TrimToParallel(PatternEditRecord& e, const PatternEditRecord& ref, int n) {
    if (n < 1)
        return 0;
    if (e.line.kind != kSimLineG66 || ref.line.kind != kSimLineG66) {
        disp_error(kTabLineNotG66Text);
        return 0;
    }
    double cu[4], cv[4];
    for (int c = 0; c < 4; ++c)
        ToLocal(e.corners[0], e.corners[1], ref.corners[2 * c], ref.corners[2 * c + 1], cu[c],
                cv[c], -e.draw_direction);
    const double angle = replay::GetLineAngle(cu[0], cv[0], cu[1], cv[1]);
    if (!(std::fabs(angle) < 0.001 || std::fabs(angle - kPiPattern) < 0.001 ||
          std::fabs(angle - kTwoPiPattern) < 0.001)) {
        disp_error(kTabNotParallelText);
        return 0;
    }
    const double a = cu[0] - ref.d, b = cu[1] + ref.d;
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double middle = (cu[0] + cu[1]) / 2;
    const auto within = [&](double v) { return v >= e.box_min_v && v <= e.box_max_v; };
    if (!within(cv[0]) && !within(cv[2])) {
        disp_error(kTabLineTooFarText);
        return 0;
    }
    ReplayState().step.line = n;
    const double overlap = overlapValue();
    const bool endSide = middle > e.box_max_u / 2;
    const double s = endSide ? lo - e.box_max_u + overlap : hi - e.box_min_u - overlap;
    return trimG66(e, s, endSide, n) ? 2 : 0;
}

// A tab edit works on a snapshot of the work copy: the snapshot becomes the undo copy and the
// sheet is simulated again, whatever the edit changed.
namespace {
template <class Edit> int runTabEdit(Edit edit) {
    SnapshotWorkCopy();
    edit(PatternEdit());
    CommitSnapshotToUndo();
    ReplayHostOf().Resimulate();
    return 1;
}
} // namespace

int TabLEdit() {
    return runTabEdit([](PatternEditState& pe) {
        const bool secondFirst = pe.secondLine >= pe.firstLine;
        PatternEditRecord later = secondFirst ? pe.secondPick : pe.firstPick;
        PatternEditRecord earlier = secondFirst ? pe.firstPick : pe.secondPick;
        const int laterLine = secondFirst ? pe.secondLine : pe.firstLine;
        const int earlierLine = secondFirst ? pe.firstLine : pe.secondLine;
        const PatternEditRecord laterBefore = later;
        if (TrimToReference(later, earlier, laterLine) == 1)
            TrimToReference(earlier, laterBefore, earlierLine);
    });
}

int TabTEdit() {
    return runTabEdit([](PatternEditState& pe) {
        PatternEditRecord edit = pe.firstPick;
        TrimToReference(edit, pe.secondPick, pe.firstLine);
    });
}

int TabLineEdit() {
    return runTabEdit([](PatternEditState& pe) {
        PatternEditRecord edit = pe.firstPick;
        TrimToParallel(edit, pe.secondPick, pe.firstLine);
    });
}

void ClearTabPick() {
    PatternEditState& pe = PatternEdit();
    pe.hasFirst = pe.pairReady = false;
    pe.firstLine = pe.secondLine = 0;
    ReplayState().step.referenceLine = 0;
}

bool TabPick(int mode, double x, double y) {
    PatternEditState& pe = PatternEdit();
    const int line = ReplayState().step.line;
    if (line < 1 || !PickPattern(x, y) || pe.lineSlot.kind == kSimLineG28)
        return false;
    if (pe.hasFirst && line == pe.firstLine)
        return false;
    if (!pe.hasFirst) {
        pe.firstPick = pe.current;
        pe.firstLine = line;
        pe.hasFirst = true;
        pe.pairReady = false;
        ReplayState().step.referenceLine = line;
        return false;
    }
    pe.secondPick = pe.current;
    pe.secondLine = line;
    pe.hasFirst = false;
    ReplayState().step.referenceLine = 0;
    const bool parallel = IsParallelAngle(pe.firstPick.direction, pe.secondPick.direction) != 0;
    if (mode == 5 ? !parallel : parallel) {
        disp_error(mode == 5 ? kTabLineNotParallelText : kTabParallelText);
        pe.pairReady = false;
        return false;
    }
    pe.pairReady = true;
    return true;
}

bool TabApply(int mode) {
    PatternEditState& pe = PatternEdit();
    if (!pe.pairReady)
        return false;
    pe.pairReady = false;
    if (mode == 2)
        TabLEdit();
    else if (mode == 4)
        TabTEdit();
    else if (mode == 5)
        TabLineEdit();
    else
        return false;
    return true;
}

// ---- remnant cut pieces -------------------------------------------------------------------------

void BuildRemnantCutPreview(double location) {
    ReplayState().sim.preview.clear();
    const RemnantCutValues& v = RemnantCut();
    const int n = v.howMany;
    const double length = (v.sheetY - v.top - v.bottom - n * v.inside) / (n + 1);
    const double pitch = v.inside + length;
    for (int i = 0; i <= n; ++i)
        BuildRemnantCutPiece(location, v.bottom + i * pitch, length, i, n,
                             v.sheetY - v.top - i * pitch);
}

int BuildRemnantCutPiece(double x, double start, double length, int index, int count, double end) {
    const RemnantCutValues& v = RemnantCut();
    const ProgramHeadFile& head = SimProgramHead();
    if (v.selectedTool < 0 || v.selectedTool >= head.toolCount ||
        v.selectedTool >= kNsToolTableSize)
        return 0;
    if (v.sheetY < v.top || v.sheetY < v.bottom || v.sheetY < v.inside)
        return 0;
    const _tools& tool = head.tools[static_cast<std::size_t>(v.selectedTool)];
    const int sizeX = tool.size_x, sizeY = tool.size_y != 0 ? tool.size_y : tool.size_x;
    const bool autoIndex = tool.auto_index == 'A';

    PatternEditState& pe = PatternEdit();
    PatternEditRecord& r = pe.current;
    r = PatternEditRecord{};
    pe.lineSlot = SimLineRecord{};
    r.g = 66;
    r.j = 90;
    r.t = tool.tool_no;
    for (PatternWord w : {kWordI, kWordJ, kWordP, kWordQ, kWordT})
        r.present[w] = 1;
    r.present[kWordG] = 1;
    if (autoIndex) {
        r.p = sizeX * 0.001;
        r.q = sizeY * 0.001;
        r.c = v.aiAngle;
        r.present[kWordC] = 1;
        pe.lineSlot.auto_index = 1;
        pe.lineSlot.ai_angle = static_cast<std::int32_t>(std::lround(v.aiAngle * 100));
    } else {
        r.p = sizeY * 0.001;
        r.q = sizeX * 0.001;
        if (tool.angle == 90000)
            r.p = sizeX * 0.001, r.q = sizeY * 0.001;
    }
    r.direction = kPiPattern / 2;
    r.x = x;
    r.y = end;
    // The first corner (X = the location) by the placement; the line record's reference is the
    // first hit's centre, half the pattern's sizes away from that corner.
    double cornerY = 0, angle = 0;
    switch (v.toolSide) {
    case 111:
    case 222:
        cornerY = start;
        r.i = length;
        r.q = v.toolSide == 222 ? -r.q : r.q;
        angle = 9000;
        break;
    case 0:
    case 1:
    case 333:
    case 2:
    case 3:
    case 444:
        cornerY = end;
        r.i = -length;
        r.q = (v.toolSide == 2 || v.toolSide == 3 || v.toolSide == 444) ? -r.q : r.q;
        angle = 27000;
        break;
    default:
        r.i = 0;
        break;
    }
    if (std::fabs(r.i) < r.p * 1.5)
        return 0;
    storeCorner(r, 0, x, cornerY);
    const double refX = x - r.q / 2;
    const double refY = r.i > 0 ? cornerY + r.p / 2 : cornerY - r.p / 2;
    const double scale = scaleOf();
    pe.lineSlot.kind = kSimLineG66;
    pe.lineSlot.station = static_cast<std::int16_t>(tool.tool_no);
    pe.lineSlot.ref_x = static_cast<std::int32_t>(std::lround(refX * scale));
    pe.lineSlot.ref_y = static_cast<std::int32_t>(std::lround(refY * scale));
    pe.lineSlot.pattern_angle = static_cast<std::int32_t>(angle);
    pe.lineSlot.preview_44 = 1;
    pe.lineSlot.preview_46 = 1;
    r.line = pe.lineSlot;
    r.ref_x = refX;
    r.ref_y = refY;
    std::vector<SimDrawRecord> drawn;
    DrawPatternRecord(r, drawn);
    std::vector<SimDrawRecord>& preview = ReplayState().sim.preview;
    preview.insert(preview.end(), drawn.begin(), drawn.end());
    RemnantCutInsertPiece(index, count);
    return 1;
}
