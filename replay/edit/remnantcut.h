// The remnant cut's writing into the work copy: the block of pieces between two marker comments,
// where Auto places it, how an old block goes, and what OK does with the dialog's values
// (RemnantCut() of the pattern editors). The dialog itself is the window layer's.
#pragma once

#include <string>

inline constexpr const char* kRemnantStartText = "(REMNANT CUT STARTS HERE)";
inline constexpr const char* kRemnantEndText = "(REMNANT CUT ENDS HERE)";
inline constexpr const char* kRemnantNoSheetText = "Size of sheet Y is zero !! ";
inline constexpr const char* kRemnantNoPlaceText =
    "Auto Insert Code: \nCould not find good place in this Gcode!! ";

// The insertion's state: pieces are written only while `inserting` is set.
struct RemnantInsertState {
    bool inserting = false;
    int line = 0;               // the line the next line goes before (advances with every line)
    int mCode = 0;              // written before each piece (0 none)
    bool firstLineUndo = false; // the first line leaves the undo copy alone
};
RemnantInsertState& RemnantInsert();

// The M code of a tool record's three digits at 43 (0 when the first is no digit).
int ToolMCode(int toolIndex);

// Writes piece i of pieces 0..n (the current pattern record) before the insertion line.
void RemnantCutInsertPiece(int piece, int last);

// The 1-based line to insert before, or -1; `mCode` the M code to write before each piece and
// `rule` the rule that matched (1 G27, 2 M13, 3 program end, 0 none).
int FindRemnantCutPlace(int toolMCode, int& mCode, int& rule);

// Takes an old block out of the work copy (undo copy made): 1 removed, 0 none, -1 a file error.
int RemoveRemnantCutBlock();

// OK of the Remnant Cut dialog without its window: 1 the block was written (the caller selects
// line `startLine`, re-simulates and closes), 0 nothing written (a message was shown; the dialog
// stays open).
int RemnantCutWrite(int& startLine);
