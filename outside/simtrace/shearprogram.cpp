// A shear program (.ZRN) read line by line: its cuts at the corners it names, its repositionings.
// The shear's lengths are integers in simulator units (hundredths of a millimetre, thousandths of
// an inch), the same as the records'.
#include "outside/simtrace/simtrace.h"
#include "outside/simtrace/tracebuild.h"

#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The sheet the cuts run to when the head gives none (the simulator's own default).
constexpr std::int32_t kDefaultSheetX = 120000;
constexpr std::int32_t kDefaultSheetY = 48000;

// The words of one block: letter -> value (the last one given), comments and the optional-block
// slash left out.
std::map<char, double> shearWords(const std::string& line) {
    std::map<char, double> words;
    for (std::size_t i = 0; i < line.size();) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        if (c == '(') {
            const std::size_t close = line.find(')', i);
            i = close == std::string::npos ? line.size() : close + 1;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        const char* start = line.c_str() + i + 1;
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end != start)
            words[c] = value;
        i = static_cast<std::size_t>(end - line.c_str());
        if (end == start)
            ++i;
    }
    return words;
}

} // namespace

namespace simtrace {

bool TraceShearProgram(const std::string& programPath, const std::string& toolFilePath,
                       TraceResult& out) {
    NsGmtHead head{};
    _machine machine{};
    std::string bytes;
    if (textfile::readAll(toolFilePath, bytes) && bytes.size() >= sizeof head + sizeof machine) {
        std::memcpy(&head, bytes.data(), sizeof head);
        std::memcpy(&machine, bytes.data() + sizeof head, sizeof machine);
    }
    out.inch = head.unit == 'E';
    // The machine record holds thousandths of its unit: a millimetre head takes a tenth.
    const int divisor = out.inch ? 1 : 10;
    ReferenceBlock(head, machine.clamp_size1 / divisor, machine.clamp_size2 / divisor,
                   machine.common_dz_depth / divisor, out.reference);
    const std::int32_t sheetX = head.sheet_x != 0 ? head.sheet_x : kDefaultSheetX;
    const std::int32_t sheetY = head.sheet_x != 0 ? head.sheet_y : kDefaultSheetY;

    FILE* file = textfile::open(programPath, "rt");
    if (!file) {
        out.addError(0, 0, 0, 0, "File Not Found !\n" + programPath, false);
        return false;
    }
    double x = 0, y = 0;
    std::int32_t shift = 0;
    bool slitting = false;
    std::string text;
    for (std::int32_t number = 1; textfile::readLine(file, text); ++number) {
        TraceLine& line = *out.line(number);
        const std::map<char, double> w = shearWords(text);
        const auto word = [&](char letter) { return w.find(letter); };
        const int m = word('M') != w.end() ? static_cast<int>(word('M')->second) : -1;
        const int g = word('G') != w.end() ? static_cast<int>(word('G')->second) : -1;
        if (m == 14)
            slitting = true;
        else if (m == 15)
            slitting = false;
        const bool given = word('X') != w.end() || word('Y') != w.end();
        if ((g == 25 || g == 27) && word('X') != w.end()) {
            shift += static_cast<std::int32_t>(word('X')->second);
            continue;
        }
        if (g == 92)
            continue;
        if (word('X') != w.end())
            x = word('X')->second;
        if (word('Y') != w.end())
            y = word('Y')->second;
        if (!given || m < 400 || m > 499)
            continue;
        const std::int32_t axis[4] = {shift, shift, out.reference[2], out.reference[3]};
        for (SimDrawRecord r : {lineRecord(kPenShearCut, x, y, sheetX, y),
                                lineRecord(kPenShearCut, x, y, x, sheetY)}) {
            std::memcpy(r.axis, axis, sizeof r.axis);
            line.records.push_back(r);
        }
        line.patternRecords = 1;
        line.hasLineRecord = true;
        line.lineRecord = SimLineRecord{};
        line.lineRecord.kind = kSimLineSingle;
        line.lineRecord.ref_x = static_cast<std::int32_t>(x);
        line.lineRecord.ref_y = static_cast<std::int32_t>(y);
        line.lineRecord.m_code = static_cast<std::int16_t>(m);
        line.lineRecord.slit = slitting ? 1 : 0;
    }
    std::fclose(file);
    return true;
}

} // namespace simtrace
