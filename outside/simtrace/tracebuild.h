// What a trace builds before it is handed to the interface object, and the steps that build it.
// Internal to the SimTrace library.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "replay/sim/simrecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simtrace {

// One program line's results.
struct TraceLine {
    std::vector<SimDrawRecord> records;
    std::vector<std::size_t> hitEnds; // the last record of each hit (indices into `records`)
    int patternRecords = 0;           // records of the line that punch or cut
    bool hasLineRecord = false;
    SimLineRecord lineRecord{};
};

// On a line of several hits, the last record of each hit gets the sub-step mark.
void MarkHitEnds(TraceLine& line);

struct TraceResult {
    bool inch = false;
    bool subPrograms = false;
    std::int32_t reference[12] = {};
    std::vector<TraceLine> lines; // line n at n - 1
    std::vector<SimErrorRecord> errors;

    // The line's entry, made when new (lines below 1 have none: null).
    TraceLine* line(std::int32_t number);
    void addError(std::int32_t line, std::int32_t code, std::int32_t x, std::int32_t y,
                  const std::string& text, bool overTravel);
};

// A drawing record of a type and pen, every other field 0.
SimDrawRecord makeRecord(std::int32_t type, std::int32_t pen);
// Lines in world units from simulator units.
SimDrawRecord lineRecord(std::int32_t pen, double x1, double y1, double x2, double y2);

// The program's lines as the simulator counts them (a line end ends a line; the last line may
// have none), and whether one of them calls a sub-program (an M98 or M96 word outside comments).
struct ProgramText {
    int lines = 0;
    bool subPrograms = false;
};
ProgramText ScanProgramText(const std::string& path);

// The reference block of the work clamps (see simtrace.h) from the head's clamp positions and the
// clamps' width, depth and dead-zone depth, all in simulator units.
void ReferenceBlock(const NsGmtHead& head, std::int32_t width, std::int32_t depth,
                    std::int32_t deadZoneDepth, std::int32_t block[12]);

// Interprets a punch or laser program (its machine/tool file beside it) into `out`; false when its
// set-up failed (the messages are in out.errors).
bool TraceProgram(const std::string& programPath, TraceResult& out);

// Reads a shear program (a .ZRN, or its work copy) with the sheet of its machine/tool file.
bool TraceShearProgram(const std::string& programPath, const std::string& toolFilePath,
                       TraceResult& out);

// The records of one pattern line (make_DB_by_pattern); false for another kind or a refused line.
bool TracePattern(const std::string& workBase, const PatternEditRecord& pattern,
                  std::vector<SimDrawRecord>& records);

} // namespace simtrace
