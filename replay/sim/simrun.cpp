// The simulation run: the interface object in, the results and the picture's extents out.
#include "replay/sim/simrun.h"

#include "platform/nstnotice/nstnotice.h"
#include "outside/simtrace/simtrace.h"
#include "replay/sim/simkind.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.28318530717958;
// In radians; it decides both when a sweep counts as a full circle and how far past the arc's end
// a quarter point may lie.
constexpr double kArcTolerance = 0.00001;

void extendBy(SimulationState& s, double x, double y) {
    s.minX = std::min(s.minX, x);
    s.minY = std::min(s.minY, y);
    s.maxX = std::max(s.maxX, x);
    s.maxY = std::max(s.maxY, y);
}

// The box starts inverted, so the first point sets all four sides; with no line, arc, circle or
// text it stays inverted (min 100000, max -100000). Points and arrows don't widen it, hidden
// records do, and a text counts only with its start point.
void extendOverRecords(SimulationState& s) {
    s.minX = s.minY = 100000;
    s.maxX = s.maxY = -100000;
    for (int i = 0; i < s.recordCount; ++i) {
        const SimDrawRecord& r = s.records[i];
        double x0, y0, x1, y1;
        switch (r.type) {
        case kSimLine:
            extendBy(s, r.start_x, r.start_y);
            extendBy(s, r.end_x, r.end_y);
            break;
        case kSimArc:
            ArcExtents(r.centre_x, r.centre_y, r.start_angle, r.end_angle, r.radius, x0, y0, x1,
                       y1);
            extendBy(s, x0, y0);
            extendBy(s, x1, y1);
            break;
        case kSimCircle:
            // The record's own angles are not used: 0 to kTwoPi normalises to a sweep of 0, which
            // ArcExtents takes as a full circle.
            ArcExtents(r.centre_x, r.centre_y, 0, kTwoPi, r.radius, x0, y0, x1, y1);
            extendBy(s, x0, y0);
            extendBy(s, x1, y1);
            break;
        case kSimText:
            extendBy(s, r.start_x, r.start_y);
            break;
        default:
            break;
        }
    }
}

// The refusal text of a kind the program's family does not take, or null.
const char* refusalOf(int kind, bool laser) {
    // Null means no objection, not a known kind: plasma passes in both families, and an unknown
    // number is left to the range check in RunSimulation.
    if (laser) {
        switch (kind) {
        case kSimKindPunch:
            return "%s \nthis is not for punch.";
        case kSimKindCorvel:
            return "%s \nthis is not for punch/corvel.";
        case kSimKindFsCorvel:
            return "%s \nthis is not for fscorvel/punch.";
        default:
            return nullptr;
        }
    }
    if (kind == kSimKindLaser)
        return "%s \nthis is not for laser.";
    if (kind == kSimKindFsLaser)
        return "%s \nthis is not for fs laser.";
    return nullptr;
}

// Puts the text in place of the first "%s", so percent signs within the text are copied as they
// are. The format must contain "%s", otherwise replace throws.
std::string formatted(const char* format, const std::string& text) {
    std::string out(format);
    out.replace(out.find("%s"), 2, text);
    return out;
}

int callMethod(NcReplay& object, int kind) {
    switch (kind) {
    case kSimKindPunch:
        return object.PunchTrace();
    case kSimKindCorvel:
        return object.CorvelTrace();
    case kSimKindFsCorvel:
        return object.FsCorvelTrace();
    case kSimKindLaser:
        return object.LaserTrace();
    case kSimKindFsLaser:
        return object.FsLaserTrace();
    default:
        // Every other number lands here, so the kind must be range-checked before the call.
        return object.PlasmaTrace();
    }
}

} // namespace

void ArcExtents(double cx, double cy, double start, double end, double r, double& minX,
                double& minY, double& maxX, double& maxY) {
    const double radius = std::fabs(r);
    auto norm = [](double a) {
        // fmod keeps the sign of its argument, so a negative angle needs one more turn: -pi/2
        // becomes 3pi/2.
        a = std::fmod(a, kTwoPi);
        return a < 0 ? a + kTwoPi : a;
    };
    const double a0 = norm(start);
    double sweep = norm(end) - a0;
    if (sweep < 0)
        sweep += kTwoPi;
    const bool full = std::fabs(sweep) < kArcTolerance || std::fabs(sweep - kTwoPi) < kArcTolerance;
    // The box starts at the arc's start point; beyond its two ends an arc can reach its extremes
    // only at the quarter points, tried below.
    minX = maxX = cx + radius * std::cos(start);
    minY = maxY = cy + radius * std::sin(start);
    auto take = [&](double a) {
        const double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    take(end);
    for (int q = 0; q < 4; ++q) {
        const double a = q * kTwoPi / 4;
        double from = a - a0;
        if (from < 0)
            from += kTwoPi;
        // `from` is the counter-clockwise distance from the start to the quarter point. For an arc
        // from 350 to 10 degrees the sweep is 20; the point at 0 lies 10 on and is taken, the one
        // at 90 lies 100 on and is not.
        if (full || from <= sweep + kArcTolerance)
            take(a);
    }
}

int SimulatorWordCount(const NcReplayCommandLine& cmd) {
    // Nine strings: a tenth word is never passed.
    return std::min(cmd.used, kSimWordSlots);
}

void ResetSimulationLines() {
    SimulationState& s = ReplayState().sim;
    if (!s.lineIndex || s.lineAlloc < 1) {
        std::free(s.lineIndex);
        // Allocated with calloc because the buffer passes to the simulator library and is released
        // with free. If it fails, the line count and allocation both stay 0.
        s.lineIndex = static_cast<SimLineIndexEntry*>(std::calloc(1, sizeof(SimLineIndexEntry)));
        s.lineAlloc = s.lineIndex ? 1 : 0;
    }
    s.lineCount = 0;
    if (s.lineIndex) {
        s.lineIndex[0] = SimLineIndexEntry{};
        s.lineIndex[0].line = 1;
        s.lineIndex[0].line_record = -1;
        s.lineCount = 1;
    }
    std::free(s.errors);
    // Pointer and counts are cleared together, since the next run hands them to the library as
    // they stand.
    s.errors = nullptr;
    s.errorCount = 0;
    s.errorAlloc = 0;
    s.shownErrors.clear();
}

void BuildShownErrors() {
    NcReplayState& state = ReplayState();
    SimulationState& s = state.sim;
    const bool all = s.overTravelCheck || state.prepare.found.sch;
    // Rebuilt from the kept errors alone, so the list can follow a change of the over-travel check
    // without a new run.
    s.shownErrors.clear();
    for (int i = 0; i < s.errorCount; ++i)
        if (all || s.errors[i].over_travel == 0)
            s.shownErrors.push_back(s.errors[i]);
}

int RunSimulation(bool resimulation, bool multiPattern) {
    NcReplayState& state = ReplayState();
    NcReplayCommandLine& cmd = state.cmd;
    SimulationState& s = state.sim;

    // The words: slots 0 to 8; string 1 the work base unless a batch run or a refusal keeps it.
    std::array<std::array<char, kSimWordSize>, kSimWordSlots> words{};
    // This changes the command line itself, so the kind chosen from word 1 further down also
    // follows the work base; the replacement below touches only the local copy.
    if (resimulation && !state.prepare.workBase.empty())
        cmd.set(1, state.prepare.workBase);
    for (int i = 0; i < kSimWordSlots; ++i)
        std::memcpy(words[static_cast<std::size_t>(i)].data(),
                    cmd.slots[static_cast<std::size_t>(i)].data(), kSimWordSize);
    if (!cmd.batch && !s.refused && !state.prepare.workBase.empty()) {
        auto& w = words[1];
        // Cleared first so that no tail of a longer word remains; at most 255 characters are
        // copied, which keeps the closing NUL.
        w.fill('\0');
        std::memcpy(w.data(), state.prepare.workBase.data(),
                    std::min<std::size_t>(state.prepare.workBase.size(), kSimWordSize - 1));
    }
    std::array<char*, kSimWordSlots> wordPointers{};
    for (int i = 0; i < kSimWordSlots; ++i)
        wordPointers[static_cast<std::size_t>(i)] = words[static_cast<std::size_t>(i)].data();

    NcReplay object;
    object.words = wordPointers.data();
    object.word_count = SimulatorWordCount(cmd);
    // The buffers of the previous run go in with their counts and allocated sizes, and the library
    // may replace them. The words and the message are locals, valid only during this call.
    object.records = s.records;
    object.record_count = s.recordCount;
    object.record_alloc = s.recordAlloc;
    object.line_index = s.lineIndex;
    object.line_count = s.lineCount;
    object.line_alloc = s.lineAlloc;
    object.errors = s.errors;
    object.error_count = s.errorCount;
    object.error_alloc = s.errorAlloc;
    object.line_records = s.lineRecords;
    object.line_record_alloc = s.lineRecordAlloc;
    object.zrn_prepared = s.zrnPrepared;
    char message[256] = {};
    object.message = message;
    object.xw_shear = s.xwShear ? 1 : 0;
    object.multi_pattern = multiPattern ? 1 : 0;
    object.fixed_2000 = 2000;

    // The laser mark is set here but not cleared, so it holds for later runs too.
    if (cmd.family() == '1')
        s.laser = true;
    int kind = SimulatorKind(cmd.text(1), s.laser);
    // Family '2' overrides the kind found from the name; with the laser mark set, the punch kind
    // is then refused.
    if (cmd.family() == '2')
        kind = kSimKindPunch;
    if (const char* refusal = refusalOf(kind, s.laser)) {
        disp_error(formatted(refusal, cmd.text(1)).c_str());
        // From now on word 1 is no longer replaced by the work base in the local copy. The kept
        // results stay untouched, as the simulator has not been called.
        s.refused = true;
        return 0;
    }
    // Must come before callMethod, which would run an unknown kind as plasma.
    if (kind < kSimKindPunch || kind > kSimKindPlasma) {
        disp_error("Unknown Machine Type !! ");
        return 0;
    }
    callMethod(object, kind);
    s.penErrorShown = false;
    static long long simulationRuns = 0;
    // Counts the runs that reached the simulator, across the whole process; a refusal leaves the
    // number as it was.
    s.run = ++simulationRuns;

    s.kind = kind;
    // Pointers, counts and allocated sizes must all be taken back together: the library may have
    // moved or grown a buffer, and the old pointer would then be stale.
    s.records = object.records;
    s.recordCount = object.record_count;
    s.recordAlloc = object.record_alloc;
    s.lineIndex = object.line_index;
    s.lineCount = object.line_count;
    s.lineAlloc = object.line_alloc;
    s.errors = object.errors;
    s.errorCount = object.error_count;
    s.errorAlloc = object.error_alloc;
    s.lineRecords = object.line_records;
    s.lineRecordAlloc = object.line_record_alloc;
    s.zrnPrepared = object.zrn_prepared;
    s.inch = object.inch;
    s.subPrograms = object.sub_programs;
    std::memcpy(s.reference.data(), object.reference, sizeof object.reference);
    // For example, 2 inches are 2000 simulator units and 2 mm are 200.
    s.scale = s.inch == 1 ? kSimScaleInch : kSimScaleMm;
    // strnlen bounds the read should the library fill all 256 characters without a NUL.
    if (object.message_flag == 1)
        PostReplayMessage(std::string(message, strnlen(message, sizeof message)));
    // Both steps read the kept state, so they have to follow the copying back of the records and
    // errors.
    extendOverRecords(s);
    BuildShownErrors();
    return 1;
}
