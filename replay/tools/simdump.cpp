// The text of the simulation state's results.
#include "replay/tools/simdump.h"

#include "replay/app/replaystate.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Indexed by the simulation kind, 1 to 6; entry 0 only fills the unused place. The range check in
// SimulationText must grow with this table, since a kind outside it prints "?".
const char* kMethodNames[] = {"",           "PunchTrace",   "CorvelTrace", "FsCorvelTrace",
                              "LaserTrace", "FsLaserTrace", "PlasmaTrace"};

std::string format(const char* fmt, double v) {
    // The limit 0.0005 is half the last digit of the %.3f that the callers pass: -0.0004 would
    // print as -0.000 and gives 0.000, while -0.0006 still prints as -0.001.
    char text[64];
    // No negative zero in the text.
    std::snprintf(text, sizeof text, fmt, std::fabs(v) < 0.0005 ? 0.0 : v);
    return text;
}

std::string point(double x, double y) {
    return "(" + format("%.3f", x) + "," + format("%.3f", y) + ")";
}

// Only the arrow direction needs this, as it is held in radians; the arc angles are already in
// degrees. Half of pi gives 90.000.
std::string degrees(double radians) {
    return format("%.3f", radians * 180 / 3.14159265358979323846);
}

// The type decides which fields of the record are read; a type without a case of its own still
// gives its number and pen. The text carries no line end, which the caller adds.
std::string recordText(const SimDrawRecord& r) {
    std::string t;
    const std::string pen = " p" + std::to_string(r.pen);
    switch (r.type) {
    case kSimPoint:
        t = "point" + pen + " " + point(r.start_x, r.start_y);
        break;
    case kSimLine:
        t = "line" + pen + " " + point(r.start_x, r.start_y) + "-" + point(r.end_x, r.end_y);
        break;
    case kSimArc:
        t = "arc" + pen + " c" + point(r.centre_x, r.centre_y) + " r" + format("%.3f", r.radius) +
            " " + point(r.start_x, r.start_y) + "-" + point(r.end_x, r.end_y) + " " +
            format("%.3f", r.start_degrees) + "-" + format("%.3f", r.end_degrees);
        break;
    case kSimCircle:
        t = "circle" + pen + " c" + point(r.centre_x, r.centre_y) + " r" + format("%.3f", r.radius);
        break;
    case kSimText:
        t = "text" + pen + " " + point(r.start_x, r.start_y) + " \"" + SimRecordText(r) + "\"";
        break;
    case kSimArrow:
    case kSimSmallArrow:
        t = std::string(r.type == kSimArrow ? "arrow" : "small-arrow") + pen + " " +
            point(r.start_x, r.start_y) + "-" + point(r.end_x, r.end_y) + " head " +
            point(r.arrow_x, r.arrow_y) + " dir " + degrees(r.arrow_direction);
        break;
    default:
        t = "type " + std::to_string(r.type) + pen;
        break;
    }
    // This is the same test that SimulationText counts as marks, so with `records` on, a line's
    // "marks" number equals its drawing records that show "end".
    if (r.substep == kSimHitEnd)
        t += " end";
    if (r.hidden != 0)
        t += " hidden";
    return t;
}

} // namespace

// Takes everything from the state as it stands at the call and changes nothing, so it describes
// the latest simulation and has to run before that state is reset.
std::string SimulationText(bool records) {
    const SimulationState& s = ReplayState().sim;
    std::string out;
    out += "kind " + std::to_string(s.kind) + " " +
           (s.kind >= 1 && s.kind <= 6 ? kMethodNames[s.kind] : "?") + "\n";
    out += "unit " + std::to_string(s.inch) + (s.inch ? " (1/1000 inch)" : " (1/100 mm)") + "\n";
    out += "subprograms " + std::to_string(s.subPrograms) + "\n";
    out += "reference";
    for (std::int32_t v : s.reference)
        out += " " + std::to_string(v);
    out += "\n";
    // The error count and the shown count may differ; only the shown errors are listed at the end.
    out += "lines " + std::to_string(s.lineCount) + " records " + std::to_string(s.recordCount) +
           " errors " + std::to_string(s.errorCount) + " shown " +
           std::to_string(s.shownErrors.size()) + "\n";
    for (int i = 0; i < s.lineCount; ++i) {
        const SimLineIndexEntry& e = s.lineIndex[i];
        int marks = 0;
        // A line owns a contiguous run of records: with first_record 10 and record_count 3 these
        // are records 10, 11 and 12.
        for (int k = 0; k < e.record_count; ++k)
            if (s.records[e.first_record + k].substep == kSimHitEnd)
                ++marks;
        out += "line " + std::to_string(e.line) + ": records " + std::to_string(e.record_count);
        if (marks > 0)
            out += " marks " + std::to_string(marks);
        // The line's first record stands for the whole line here. The count is tested first
        // because a line without records has no first record to read.
        if (e.record_count > 0 && s.records[e.first_record].axis[0] != 0)
            out += " shift " + std::to_string(s.records[e.first_record].axis[0]);
        // Index 0 is a valid line record; a negative index means the line has none, and then
        // neither form is printed.
        if (e.line_record >= 0 && s.zrnPrepared == 1) {
            // A shear cut reads the station as its M code and the pattern angle as its slit flag.
            const SimLineRecord& l = s.lineRecords[e.line_record];
            out += " | kind " + std::to_string(l.kind) + " cut " + std::to_string(l.ref_x) + " " +
                   std::to_string(l.ref_y) + " m " + std::to_string(l.m_code) + " slit " +
                   std::to_string(l.slit);
        } else if (e.line_record >= 0) {
            const SimLineRecord& l = s.lineRecords[e.line_record];
            out += " | kind " + std::to_string(l.kind) + " station " + std::to_string(l.station) +
                   " ref " + std::to_string(l.ref_x) + " " + std::to_string(l.ref_y) + " ai " +
                   std::to_string(l.auto_index) + " " + std::to_string(l.ai_angle) + " angle " +
                   std::to_string(l.pattern_angle);
        }
        out += "\n";
        if (records)
            for (int k = 0; k < e.record_count; ++k)
                out += "  " + recordText(s.records[e.first_record + k]) + "\n";
    }
    for (const SimErrorRecord& e : s.shownErrors) {
        std::string text = nsfield::str(e.text);
        // A line break inside the message becomes a backslash and an "n", so each error stays on
        // one output line. The search resumes at the inserted backslash and cannot find the same
        // break again.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;)
            text.replace(at, 1, "\\n");
        out += "error line " + std::to_string(e.line) + " code " + std::to_string(e.code) + " at " +
               std::to_string(e.x) + " " + std::to_string(e.y) + " ot " +
               std::to_string(e.over_travel) + ": " + text + "\n";
    }
    return out;
}
