// The tool display of the G-code panel: the tool in force at a line of the work copy (found by
// reading the program up to that line), its text from the program tool table, and what the scan
// learns on the way (the motion kind, the pattern-line flag, the auto-index angle). Also the tool
// geometry the pattern editors ask for.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <string>

// What the scan found; kept program-wide for the panel, the Remnant Cut dialog and the pattern
// editors (ToolDisplay()).
struct ToolDisplayState {
    int tool = 0;             // the current tool number, 0 none
    std::string text;         // the display of control 1037 ("T%03d " or "T%07d " and the tool text)
    std::string toolCode;     // "%03d" or "%07d" of the tool (the Remnant Cut dialog)
    int autoIndexAngle = 0;   // the last C word of the last line read
    bool autoIndex = false;   // the display shows "(AI)"
    int motionKind = 0;       // 28 G28, 66 G66, 1 a move (G90 with X or Y, or X/Y without G), 0
    bool patternLine = false; // the line is no path the tab editors take
    bool absolute = true;     // G90 / G91 as last set
    double originX = 0, originY = 0; // the X and Y of the last G93
};
ToolDisplayState& ToolDisplay();

// The text of a tool record: the type code and its sizes (" (AI)" for an auto-index tool of the
// two size groups). Sets the pattern-line flag for "RO", "SP", "CP" (clears it for others); for a
// tool of the first group that is no auto-index tool the C-word value is cleared.
std::string ToolRecordText(const _tools& tool, ToolDisplayState& state, double& cWord);

// The text of a tool number in a tool table of `count` records: "" when the table has no record
// for it (a record with tool number 0 ends the table).
std::string ToolTextOf(int tool, const _tools* table, int count, ToolDisplayState& state,
                       double& cWord);

// ShowToolOfLine's scan: the program at `workCopy` read through the 0-based line `item` with the
// tool table; the state filled (cleared first; nothing more for simulator kinds 4-6). The tool
// number, 0 when none. "Open Error" when the work copy cannot be read.
int ScanToolOfLine(const std::string& workCopy, int item, const _tools* table, int count,
                   int simulatorKind, ToolDisplayState& state);

// ScanToolOfLine's result from the scan's state after each line, made once per simulation `run`
// (ReplayState().sim.run) of the work copy and kept until the next one; without a simulation (run
// 0) the scan itself.
int ToolOfLineFromStates(const std::string& workCopy, long long run, int item,
                         const _tools* table, int count, int simulatorKind,
                         ToolDisplayState& state);

// The tool display of the last simulation's work copy and program tool table into ToolDisplay().
int ShowToolOfLine(int item);

// A tool of the program tool table: its angle in radians and its X and Y sizes (for "RO" and "SQ"
// both the first size); false when the number is not in the table.
bool GetToolGeometry(int tool, double& angle, double& sizeX, double& sizeY);
