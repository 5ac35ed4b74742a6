// The six methods of the interface class and make_DB_by_pattern: the object's words in, the
// trace's results out into the object's buffers.
#include "outside/simtrace/simtrace.h"
#include "outside/simtrace/tracebuild.h"

#include "platform/winpath/winpath.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The object's word `i`, or "" when it has none.
std::string wordOf(const SimInterface& object, int i) {
    if (!object.words || i >= object.word_count || i >= kSimWordSlots || !object.words[i])
        return std::string();
    return std::string(object.words[i], strnlen(object.words[i], kSimWordSize));
}

// Puts `items` into a malloc buffer of the object (reused and grown as needed); the count. A
// buffer that cannot grow leaves no items.
template <class T>
std::int32_t fillBuffer(T*& buffer, std::int32_t& allocated, const std::vector<T>& items) {
    const std::size_t n = items.size();
    if (!buffer || static_cast<std::size_t>(allocated) < n || allocated < 0) {
        void* grown = std::realloc(buffer, (n == 0 ? 1 : n) * sizeof(T));
        if (!grown)
            return 0;
        buffer = static_cast<T*>(grown);
        allocated = static_cast<std::int32_t>(n == 0 ? 1 : n);
    }
    if (n > 0)
        std::memcpy(static_cast<void*>(buffer), items.data(), n * sizeof(T));
    return static_cast<std::int32_t>(n);
}

int trace(SimInterface& object) {
    const std::string base = wordOf(object, 1);
    const bool laser = wordOf(object, 3).substr(0, 1) == "1";
    simtrace::TraceResult result;
    bool read;
    const std::string program = base + (laser ? ".LCD" : ".GCD");
    const std::string shear = base + ".ZRN";
    // A prepared shear pattern, or a work copy that is only a .ZRN (a shear pattern of the nested
    // pattern mode), is a shear program; the edit target of a prepared one is its .ZRN work copy.
    if (object.zrn_prepared == 1 || (!winpath::exists(program) && winpath::exists(shear))) {
        read = simtrace::TraceShearProgram(winpath::exists(shear) ? shear : base + ".GCD",
                                           base + ".GMT", result);
    } else {
        read = simtrace::TraceProgram(program, result);
    }

    std::vector<SimDrawRecord> records;
    std::vector<SimLineIndexEntry> index;
    std::vector<SimLineRecord> lineRecords;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        simtrace::TraceLine& line = result.lines[i];
        simtrace::MarkHitEnds(line);
        SimLineIndexEntry e{};
        e.line = static_cast<std::int32_t>(i + 1);
        e.line_record = -1;
        e.first_record = static_cast<std::int32_t>(records.size());
        e.record_count = static_cast<std::int32_t>(line.records.size());
        if (line.hasLineRecord && line.patternRecords == 1) {
            e.line_record = static_cast<std::int32_t>(lineRecords.size());
            lineRecords.push_back(line.lineRecord);
        }
        records.insert(records.end(), line.records.begin(), line.records.end());
        index.push_back(e);
    }
    object.record_count = fillBuffer(object.records, object.record_alloc, records);
    object.line_count = fillBuffer(object.line_index, object.line_alloc, index);
    object.error_count = fillBuffer(object.errors, object.error_alloc, result.errors);
    fillBuffer(object.line_records, object.line_record_alloc, lineRecords);
    object.inch = result.inch ? 1 : 0;
    object.sub_programs = result.subPrograms ? 1 : 0;
    std::memcpy(object.reference, result.reference, sizeof object.reference);
    object.reserved_128 = 0;
    return read ? 1 : 0;
}

} // namespace

namespace simtrace {

void MarkHitEnds(TraceLine& line) {
    if (line.hitEnds.size() > 1)
        for (std::size_t end : line.hitEnds)
            line.records[end].substep = kSimHitEnd;
}

} // namespace simtrace

int NcReplay::PunchTrace() {
    return trace(*this);
}

int NcReplay::CorvelTrace() {
    return trace(*this);
}

int NcReplay::FsCorvelTrace() {
    return trace(*this);
}

int NcReplay::LaserTrace() {
    return trace(*this);
}

int NcReplay::FsLaserTrace() {
    return trace(*this);
}

int NcReplay::PlasmaTrace() {
    return trace(*this);
}

int NcReplay::make_DB_by_pattern(PatternEditRecord* pattern) {
    records = nullptr;
    record_count = 0;
    record_alloc = 0;
    std::vector<SimDrawRecord> drawn;
    if (!pattern || !simtrace::TracePattern(wordOf(*this, 0), *pattern, drawn))
        return 0;
    record_count = fillBuffer(records, record_alloc, drawn);
    return record_count > 0 ? 1 : 0;
}
