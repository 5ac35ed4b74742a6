// A punch or laser program through the interpreter core: every record the execution loop
// dispatches becomes drawing records of its line, its hits are checked against the travel limits
// and clamp zones, and the interpreter's messages and errors become error records.
#include "outside/simtrace/simtrace.h"
#include "outside/simtrace/tracebuild.h"

#include "ncshape/core/ncshapecore.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace simtrace {

TraceLine* TraceResult::line(std::int32_t number) {
    if (number < 1)
        return nullptr;
    if (lines.size() < static_cast<std::size_t>(number))
        lines.resize(static_cast<std::size_t>(number));
    return &lines[static_cast<std::size_t>(number) - 1];
}

void TraceResult::addError(std::int32_t lineNo, std::int32_t code, std::int32_t x, std::int32_t y,
                           const std::string& text, bool overTravel) {
    SimErrorRecord e{};
    e.line = lineNo;
    e.code = code;
    e.x = x;
    e.y = y;
    // The field keeps what fits of a longer text.
    nsfield::setText(e.text, std::string_view(text).substr(0, sizeof e.text - 1));
    e.over_travel = overTravel ? 1 : 0;
    errors.push_back(e);
}

SimDrawRecord makeRecord(std::int32_t type, std::int32_t pen) {
    SimDrawRecord r{};
    r.type = type;
    r.pen = pen;
    return r;
}

// Takes coordinates in simulator units and stores them times 0.001, so 120000 becomes 120.0.
// Callers must not scale them first.
SimDrawRecord lineRecord(std::int32_t pen, double x1, double y1, double x2, double y2) {
    SimDrawRecord r = makeRecord(kSimLine, pen);
    r.start_x = x1 * 0.001;
    r.start_y = y1 * 0.001;
    r.end_x = x2 * 0.001;
    r.end_y = y2 * 0.001;
    return r;
}

// Counts each line of the file and looks for the first M98 or M96 outside parentheses. A file that
// does not open returns the initial ProgramText, the same as one where nothing was found.
ProgramText ScanProgramText(const std::string& path) {
    ProgramText text;
    FILE* file = textfile::open(path, "rt");
    if (!file)
        return text;
    std::string line;
    while (textfile::readLine(file, line)) {
        ++text.lines;
        // Reset for each line, so a parenthesis left open does not hide the lines after it.
        bool comment = false;
        // Once a call is found the characters are no longer searched, but the outer loop goes on
        // because the line count is still needed.
        for (std::size_t i = 0; i < line.size() && !text.subPrograms; ++i) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
            if (c == '(')
                comment = true;
            else if (c == ')')
                comment = false;
            if (comment || c != 'M')
                continue;
            // Reads the digits after M as a number, so M98 and M098 both match while M980 does
            // not. Stopping once the value reaches 1000 keeps a long digit string from overflowing
            // the int, and a bare M without digits never counts.
            std::size_t end = i + 1;
            int value = 0;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) &&
                   value < 1000)
                value = value * 10 + (line[end++] - '0');
            text.subPrograms = end > i + 1 && (value == 98 || value == 96);
        }
    }
    std::fclose(file);
    return text;
}

} // namespace simtrace

namespace {

using simtrace::TraceLine;
using simtrace::TraceResult;

constexpr double kPi = 3.14159265358979323846;

// What the record hook needs while the loop runs (one trace at a time per process).
struct TraceHookState {
    TraceResult* out = nullptr;
    // Running sum, updated by onTraceRecord before it draws, so a record's axis values include its
    // own repositioning.
    std::int32_t shift = 0;                   // the clamps' X shift by the repositionings
    std::int32_t clampTop = 0, clampEdge = 0; // reference block b2, b3
    // Keeps a pattern with many failing hits from adding the same error once per hit.
    std::set<std::pair<std::int32_t, std::int32_t>> reported; // (line, error) reported once
};
// The record hook takes no context argument, so its state has to be global. TraceProgram fills it
// before installing the hook and clears it after removing the hook.
TraceHookState gTraceHook;

// Moves atan2's range of -pi to pi up to 0 to 2 pi: a direction straight down comes out as 3 pi /
// 2 instead of -pi / 2.
double angleOf(double dx, double dy) {
    double a = std::atan2(dy, dx);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

void arrowAlong(TraceLine& line, double x1, double y1, double x2, double y2, double hx, double hy,
                double direction, const std::int32_t axis[4]) {
    SimDrawRecord a = simtrace::makeRecord(kSimArrow, kPenArrow);
    a.start_x = x1;
    a.start_y = y1;
    a.end_x = x2;
    a.end_y = y2;
    a.arrow_x = hx;
    a.arrow_y = hy;
    a.arrow_direction = direction;
    std::memcpy(a.axis, axis, sizeof a.axis);
    line.records.push_back(a);
}

// The records of one primitive (and, on a laser cut, its arrow along the cut: a clockwise arc,
// which the interpreter keeps counter-clockwise from its end to its start, is cut the other way).
void addPrimitive(TraceLine& line, const DrawPrimRecord& p, std::int32_t pen, bool laser,
                  bool clockwise, const std::int32_t axis[4]) {
    const double k = 0.001;
    SimDrawRecord r{};
    switch (p.type) {
    case kPrimLine:
    case kPrimLaserLine:
        r = simtrace::lineRecord(pen, p.a, p.b, p.c, p.d);
        break;
    case kPrimArc: {
        r = simtrace::makeRecord(kSimArc, pen);
        r.centre_x = p.a * k;
        r.centre_y = p.b * k;
        r.start_x = p.c * k;
        r.start_y = p.d * k;
        r.end_x = p.e * k;
        r.end_y = p.f * k;
        // An arc without a positive radius gets the distance from its centre to its start point,
        // both already scaled.
        r.radius = p.r > 0 ? p.r * k : std::hypot(r.start_x - r.centre_x, r.start_y - r.centre_y);
        r.start_angle = angleOf(r.start_x - r.centre_x, r.start_y - r.centre_y);
        r.end_angle = angleOf(r.end_x - r.centre_x, r.end_y - r.centre_y);
        r.start_degrees = r.start_angle * 180 / kPi;
        r.end_degrees = r.end_angle * 180 / kPi;
        break;
    }
    case kPrimCircle:
        r = simtrace::makeRecord(kSimCircle, pen);
        r.centre_x = p.a * k;
        r.centre_y = p.b * k;
        r.radius = p.r * k;
        break;
    // Other primitive types add neither a record nor an arrow.
    default:
        return;
    }
    std::memcpy(r.axis, axis, sizeof r.axis);
    line.records.push_back(r);
    if (!laser)
        return;
    // A line of zero length has no direction, so it gets no arrow.
    if (r.type == kSimLine && (r.start_x != r.end_x || r.start_y != r.end_y)) {
        arrowAlong(line, r.start_x, r.start_y, r.end_x, r.end_y, (r.start_x + r.end_x) / 2,
                   (r.start_y + r.end_y) / 2, angleOf(r.end_x - r.start_x, r.end_y - r.start_y),
                   axis);
    } else if (r.type == kSimArc) {
        // At the middle of the arc, along it (counter-clockwise).
        double sweep = r.end_angle - r.start_angle;
        // The sweep must be positive to find the middle. From 350 to 10 degrees it is -340,
        // corrected to 20, which puts the middle at 360. Equal start and end angles count as a
        // full turn.
        if (sweep <= 0)
            sweep += 2 * kPi;
        const double mid = r.start_angle + sweep / 2;
        const double hx = r.centre_x + r.radius * std::cos(mid);
        const double hy = r.centre_y + r.radius * std::sin(mid);
        // The arrow runs along the tangent, a quarter turn ahead of the radius when
        // counter-clockwise and a quarter turn behind it when clockwise. The latter is written as
        // three quarters ahead so that fmod gets no negative value: a middle at 360 degrees gives
        // 270 here and 90 in the other branch. The end points are swapped as well.
        if (clockwise)
            arrowAlong(line, r.end_x, r.end_y, r.start_x, r.start_y, hx, hy,
                       std::fmod(mid + 3 * kPi / 2, 2 * kPi), axis);
        else
            arrowAlong(line, r.start_x, r.start_y, r.end_x, r.end_y, hx, hy,
                       std::fmod(mid + kPi / 2, 2 * kPi), axis);
    }
}

// Code 0 means the check found nothing. Otherwise insert succeeds only for the first such code on
// a line, so the error carries the position of the first hit that failed.
void reportCheck(std::int32_t lineNo, int code, int x, int y) {
    if (code == 0 || !gTraceHook.reported.insert({lineNo, code}).second)
        return;
    gTraceHook.out->addError(lineNo, code, x, y, NcErrorText(code), true);
}

bool isClampClass(int cls) {
    return cls == 5 || cls == 25 || cls == 27;
}

bool isMarkClass(int cls) {
    return cls == 70 || cls == 74 || cls == 103;
}

// Returns 0 for classes that have no line record, which the caller uses as its test.
std::int16_t lineKindOf(int cls) {
    switch (cls) {
    case 66:
        return kSimLineG66;
    case 28:
        return kSimLineG28;
    case 16:
    case 101:
        return kSimLineSingle;
    default:
        return 0;
    }
}

// The kind must come from lineKindOf for the same record, because it decides which parameter type
// is read from it. A single hit keeps pattern angle 0.
SimLineRecord lineRecordOf(const CommandRecord& r, std::int16_t kind) {
    SimLineRecord l{};
    l.kind = kind;
    l.ref_x = r.x;
    l.ref_y = r.y;
    l.station = r.tool;
    if (NcIsAutoIndexTool(r.tool)) {
        l.auto_index = 1;
        l.ai_angle = r.cAngle;
    }
    if (kind == kSimLineG66)
        l.pattern_angle = paramsOf<ShearProofParams>(r).angle;
    else if (kind == kSimLineG28)
        l.pattern_angle = paramsOf<HoleLineParams>(r).angle;
    return l;
}

// Called for each record the loop dispatches: first the clamp shift, then the drawing, the line
// record, and last the limit checks. Records without primitive groups leave after the shift.
void onTraceRecord(const CommandRecord& r, const ToolState& tool, const PrimNode* groups) {
    TraceHookState& h = gTraceHook;
    const int cls = r.cls;
    if (cls == 25 || cls == 27) {
        // Added in 64 bits and then limited, so a long run of repositionings stops at the int32
        // range instead of wrapping.
        const std::int64_t shifted = std::int64_t{h.shift} + paramsOf<RepositionParams>(r).x;
        h.shift =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(shifted, INT32_MIN, INT32_MAX));
    }
    TraceLine* line = h.out->line(r.line);
    if (!line || !groups)
        return;
    const bool laser = NcIsLaserClass(cls);
    const bool clamp = isClampClass(cls);
    const bool mark = isMarkClass(cls);
    const std::int32_t pen = laser ? kPenLaserCut : clamp ? kPenClamp : mark ? kPenMark : kPenHit;
    const std::int32_t axis[4] = {h.shift, h.shift, h.clampTop, h.clampEdge};
    std::vector<std::pair<int, int>> hitPoints;
    std::vector<std::pair<int, int>> cutEnds;
    for (const PrimNode* g = groups; g; g = g->next) {
        if (g->count <= 0 || !g->prims)
            continue; // a separator
        for (int i = 0; i < g->count; ++i) {
            // The packed primitive is copied whole: its fields are read by value.
            const DrawPrimRecord p = g->prims[i];
            addPrimitive(*line, p, pen, laser, cls == 2, axis);
            const int a = p.a, b = p.b, c = p.c, d = p.d, e = p.e, f = p.f;
            if (laser && (p.type == kPrimLine || p.type == kPrimLaserLine))
                cutEnds.insert(cutEnds.end(), {{a, b}, {c, d}});
            else if (laser && p.type == kPrimArc)
                cutEnds.insert(cutEnds.end(), {{c, d}, {e, f}});
        }
        if (clamp || mark)
            continue;
        // Index of the group's last record, which on a laser cut can be its arrow. MarkHitEnds
        // uses these indexes later, so records may only be appended to the line.
        line->hitEnds.push_back(line->records.size() - 1);
        hitPoints.emplace_back(g->refX, g->refY);
    }
    if (!clamp && !mark && !hitPoints.empty()) {
        // The line record is handed on only when this count is exactly 1, so a line that produced
        // several pattern records gets none.
        ++line->patternRecords;
        if (const std::int16_t kind = lineKindOf(cls)) {
            line->hasLineRecord = true;
            line->lineRecord = lineRecordOf(r, kind);
        } else {
            line->hasLineRecord = false;
        }
    }

    // The checks of the hits against the tables as this record left them (a marker circle the
    // clamp check adds stays out of the drawing).
    NcExecState& e = gNc.exec;
    const std::int32_t lineNo = r.line;
    if (cls == 70 || cls == 74) {
        // Set only around this one check, so that the checks of later records do not see it.
        e.checks.positionMark = cls == 70;
        reportCheck(lineNo, NcHitChecks(e.checks.hitX, e.checks.hitY, tool), e.checks.hitX,
                    e.checks.hitY);
        e.checks.positionMark = false;
    } else if (laser) {
        // Works on a copy, so the caller's tool state keeps its station while the ends of the cuts
        // are checked with -1.
        ToolState travelOnly = tool;
        travelOnly.station = -1;
        for (const auto& [x, y] : cutEnds)
            reportCheck(lineNo, NcHitChecks(x, y, travelOnly), x, y);
    } else if (!clamp && !mark) {
        // Class 16 is checked with the flag forced on. The old value is put back because the flag
        // belongs to the interpreter's running state.
        const bool offsetClamp = e.offsetClamp;
        if (cls == 16)
            e.offsetClamp = true;
        for (const auto& [x, y] : hitPoints)
            reportCheck(lineNo, NcHitChecks(x, y, tool), x, y);
        e.offsetClamp = offsetClamp;
    }
}

// Every message of the interpreter during a trace becomes an error record of the line being read.
class TraceMessages : public notice::Sink {
  public:
    // Installs itself as the message sink and remembers the previous one, which the destructor
    // restores on leaving the scope.
    explicit TraceMessages(TraceResult& out) : out_(out), previous_(notice::setSink(this)) {}
    ~TraceMessages() override { notice::setSink(previous_); }
    TraceMessages(const TraceMessages&) = delete;
    TraceMessages& operator=(const TraceMessages&) = delete;
    // Returns the closing answer for the message's buttons at once, so the trace does not wait for
    // a user.
    int show(const notice::Message& message) override {
        out_.addError(gNc.lineNo, 0, 0, 0, message.text, false);
        return notice::closingAnswer(message.buttons);
    }

  private:
    TraceResult& out_;
    notice::Sink* previous_;
};

} // namespace

namespace simtrace {

// Returns whether the set-up succeeded. A program that later stops on an error still returns true,
// with the error in the result and the records drawn up to it.
bool TraceProgram(const std::string& programPath, TraceResult& out) {
    const ProgramText text = ScanProgramText(programPath);
    out.subPrograms = text.subPrograms;
    bool ok = false;
    {
        TraceMessages messages(out);
        if (NcSetUp(programPath)) {
            ok = true;
            out.inch = !gNc.metric;
            const _machine& m = gNc.machine;
            ReferenceBlock(gNc.head, m.clamp_size1, m.clamp_size2, m.common_dz_depth,
                           out.reference);
            // The hook uses the out pointer without testing it, so the state is complete before
            // the hook is installed and is cleared only after the hook is removed.
            gTraceHook = TraceHookState{};
            gTraceHook.out = &out;
            gTraceHook.clampTop = out.reference[2];
            gTraceHook.clampEdge = out.reference[3];
            NcSetRecordHook(onTraceRecord);
            NcReadingPass();
            // A program whose reading stopped on an error is executed up to that error.
            NcBuildCheckTables();
            RunCommands();
            NcSetRecordHook(nullptr);
            gTraceHook = TraceHookState{};
            if (gNc.error && !gNc.store.empty()) {
                const CommandRecord& last = gNc.store.last();
                // The run's error is taken from the last stored record if that is of class 50 and
                // has an error number. Its stored line is preferred, and its own line serves when
                // that is 0.
                if (last.cls == 50 && last.errorNo != 0) {
                    const std::int32_t at = last.storedLine != 0 ? last.storedLine : last.line;
                    out.addError(at, last.errorNo, last.x, last.y, NcErrorText(last.errorNo),
                                 false);
                }
            }
        }
    }
    const int read = ok ? gNc.blocks.count() : 0;
    // Called only for its growth: lines that drew nothing, including those at the end, still get
    // an entry. With 20 lines in the text and 18 blocks read, the result holds at least 20.
    out.line(std::max(text.lines, read));
    NcFreeRunBuffers();
    return ok;
}

// Fills the twelve words from the clamp positions, where an X of 0 means an unused clamp. Clamps
// at 10000 and 50000 with width 8000 give words 4 and 5 as 6000 and 54000, and word 8 as 2.
// Without clamps words 4 and 5 stay 0, as do the words not assigned here.
void ReferenceBlock(const NsGmtHead& head, std::int32_t width, std::int32_t depth,
                    std::int32_t deadZoneDepth, std::int32_t block[12]) {
    std::fill(block, block + 12, 0);
    int count = 0;
    std::int64_t low = 0, high = 0;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t x = head.clamp_x[i];
        if (x == 0)
            continue;
        low = count == 0 ? x : std::min<std::int64_t>(low, x);
        high = count == 0 ? x : std::max<std::int64_t>(high, x);
        ++count;
    }
    // The sums are made in 64 bits and limited here, so extreme positions or depths cannot wrap
    // when stored.
    auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    block[2] = depth;
    if (count > 0) {
        block[4] = held(low - width / 2);
        block[5] = held(high + width / 2);
    }
    block[7] = held(-std::int64_t{depth});
    block[8] = count;
    block[9] = width;
    block[10] = deadZoneDepth;
}

} // namespace simtrace
