// What the interpreter makes of a program, a part program or an NC program alike: its laser cuts
// and its punch hits, from one run. The validator's checks and the round trip read both sides of
// a comparison this way, so that what the controller would do is the measure.
#pragma once

#include "ncshape/core/primnode.h"
#include "systemtests/ncvalidate/cuts.h"
#include "systemtests/ncvalidate/hits.h"

#include <map>
#include <string>
#include <vector>

namespace ncvalidate {

// A record that moves the sheet, the head or the clamps without a hit or a cut: a positioning
// (G70, G74), the laser head's rapid move (G00), a repositioning (G25, G27) or a clamp block
// (G05), in the program's unit and frame. RecordClasses() says which the comparison asks for.
struct Move {
    int cls = 0;             // the record's class: 0, 5, 25, 27, 70 or 74
    double x = 0.0, y = 0.0; // where it moves to (G00, G70, G74) or where the head stands
    double first = 0.0;      // G25, G27: the distance the clamps move; G05: the first clamp
    double second = 0.0;     // G05: the second clamp
    bool laserHead = false;  // made in the laser head's section (its record names no tool)
    int line = 0;            // its program line
    int order = -1;          // the hits and cuts its program made before it
    // A move of the laser head's section: where the record after it that stands where the head
    // is stands (a cut's start, a shape's or a pattern's point, a repositioning's or a clamp
    // block's point), and the first cut after it; -1: none came.
    double nextX = 0.0, nextY = 0.0;
    int nextCut = -1;
    std::string copy;   // an expected move: the copy it belongs to, for the messages
    int copyIndex = -1; // an expected move: its copy, -1 when the part stands once
    // An expected repositioning of the sheet's own (the zone division's), which no part asks for:
    // of its code and distance, anywhere among the hits and cuts (the generator holds the sheet
    // down where the machine's set-up says).
    bool sheetOwn = false;
};

struct InterpretedProgram {
    std::vector<Cut> cuts; // as ProgramCuts gives them
    // Every punch hit, in the order punched: its position in the program's unit, its line, its
    // tool (a number of `tools`, one per tool shape, size and kind the run punched with; the
    // entry's number is the program's T word) and its turn in degrees (the tool's mounting and C
    // angle with the hit's own turn on a circle). A record that comes back to a place it punched
    // with the same tool and turn (the square nibbling's walk ends on its first hit) gives it once.
    std::vector<Hit> hits;
    ToolTable tools;
    // The interpreter's whole tool state of each entry of `tools` (its turn 0: a hit's turn is the
    // hit's), for the fields the compact entry does not hold (SameToolState).
    std::map<int, ToolState> toolStates;
    std::vector<Move> moves; // in the order made
    bool inch = false;
};

// Runs the interpreter on a program (Windows path; its machine/tool file beside it). False with
// `error` as ProgramCuts gives it.
// With `asked`, the reading stops as ProgramCuts' does.
bool InterpretProgram(const std::string& programPath, InterpretedProgram& out, std::string& error,
                      const Asked* asked = nullptr);

} // namespace ncvalidate
