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
    bool inch = false;
};

// Runs the interpreter on a program (Windows path; its machine/tool file beside it). False with
// `error` as ProgramCuts gives it.
// With `asked`, the reading stops as ProgramCuts' does.
bool InterpretProgram(const std::string& programPath, InterpretedProgram& out, std::string& error,
                      const Asked* asked = nullptr);

} // namespace ncvalidate
