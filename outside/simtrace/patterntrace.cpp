// make_DB_by_pattern: one pattern line drawn where its record puts it. The line is written as a
// small program beside the work copy (its start on a G72 line, then the pattern line) and
// interpreted with the work copy's tools, so the preview shows exactly the hits a simulation of
// the edited line would show.
#include "outside/simtrace/simtrace.h"
#include "outside/simtrace/tracebuild.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// RotateOffset of the pattern editors: (u, v) turned by a (degrees).
void rotatedOffset(double u, double v, double degrees, double& x, double& y) {
    const double a = degrees * kDegree;
    x = std::cos(a) * u - std::sin(a) * v;
    y = std::sin(a) * u + std::cos(a) * v;
}

std::string number(char letter, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%c%.4f", letter, value);
    return text;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

namespace simtrace {

bool TracePattern(const std::string& workBase, const PatternEditRecord& pattern,
                  std::vector<SimDrawRecord>& records) {
    records.clear();
    const SimLineRecord line = pattern.line;
    if (line.kind != kSimLineG66 && line.kind != kSimLineG28 && line.kind != kSimLineSingle)
        return false;
    std::string tools;
    if (!textfile::readAll(workBase + ".GMT", tools) || tools.size() < sizeof(NsGmtHead))
        return false;
    NsGmtHead head;
    std::memcpy(&head, tools.data(), sizeof head);
    const double scale = head.unit == 'E' ? kSimScaleInch : kSimScaleMm;
    const auto has = [&](PatternWord w) { return pattern.present[w] != 0; };

    // The first hit's centre (the line record's reference) moved by the shift, program units.
    const double cx = (line.ref_x + pattern.shift_x) / scale;
    const double cy = (line.ref_y + pattern.shift_y) / scale;
    const int station = has(kWordT) ? pattern.t : line.station;
    std::string words;
    if (has(kWordC))
        words += number('C', pattern.c);
    else if (line.auto_index)
        words += number('C', line.ai_angle / 100.0);
    char tool[16];
    std::snprintf(tool, sizeof tool, "T%d", station);

    std::string program = "(PATTERN PREVIEW)\nG90\n";
    if (line.kind == kSimLineSingle) {
        program += number('X', cx) + number('Y', cy) + tool + words + "\n";
    } else if (line.kind == kSimLineG66) {
        // The pattern's start is the first corner of its outline (the pick geometry).
        const double q = has(kWordQ) ? pattern.q : pattern.p;
        const double s = pattern.i > 0 ? pattern.d - std::fabs(pattern.p / 2)
                                       : std::fabs(pattern.p / 2) - pattern.d;
        double dx, dy;
        rotatedOffset(s, -q / 2, pattern.j, dx, dy);
        program += "G72" + number('X', cx + dx) + number('Y', cy + dy) + "\n";
        program += "G66" + number('I', pattern.i) + number('J', pattern.j) +
                   number('P', pattern.p) + number('Q', q);
        if (has(kWordD))
            program += number('D', pattern.d);
        program += tool + words + "\n";
    } else {
        // The hits begin one pitch from the pattern's origin.
        double dx, dy;
        rotatedOffset(-pattern.i, 0, pattern.j, dx, dy);
        char count[32];
        std::snprintf(count, sizeof count, "K%d", pattern.k);
        program += "G72" + number('X', cx + dx) + number('Y', cy + dy) + "\n";
        program +=
            "G28" + number('I', pattern.i) + number('J', pattern.j) + count + tool + words + "\n";
    }
    program += "G50\n";

    const std::size_t slash = workBase.find_last_of("\\/");
    const std::string base =
        (slash == std::string::npos ? std::string() : workBase.substr(0, slash + 1)) + "~pattern";
    if (!writeBytes(base + ".GCD", program) ||
        NsCopyFileQuietly(workBase + ".GMT", base + ".GMT") != 0)
        return false;
    TraceResult result;
    if (!TraceProgram(base + ".GCD", result))
        return false;
    // The pattern line is the one before G50.
    const std::size_t patternLine = line.kind == kSimLineSingle ? 3 : 4;
    if (result.lines.size() < patternLine)
        return false;
    TraceLine& drawn = result.lines[patternLine - 1];
    MarkHitEnds(drawn);
    records = std::move(drawn.records);
    return !records.empty();
}

} // namespace simtrace
