// The pattern editors of the G-code panel on one line at a time: a pattern line parsed into its
// pattern edit record and written back with fixed word formats; the pick of the pattern under the
// mouse with its outline, the slide (stretch, shrink, move) with its preview, the tab editor's
// trims of one path against another, and the pieces of a remnant cut drawn and handed to the
// Remnant Cut dialog's insertion. No window system: the panel's controls are the host's.
#pragma once

#include "replay/app/replaystate.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Output texts of the writers hold at most this many bytes (the last one the terminator).
constexpr std::size_t kPatternLineSize = 256;

// ---- the line and its words --------------------------------------------------------------------

// Fills the word fields, their flags and the direction from a line's text (cut at its first
// '('); Q takes P when absent. 0 refuses the line (a G66 line with a K word).
int ParsePatternLine(const std::string& text, PatternEditRecord& record);

// The writers: only their words, X and Y relative to the last G93 (PatternFormat()).
void FormatG66Line(std::string& out, const PatternEditRecord& record);
void FormatG72Line(std::string& out, double x, double y);
void FormatHitLine(std::string& out, double x, double y, const PatternEditRecord& record);
// X and Y are not written: the start point stays in the G72 line before it.
void FormatG28Line(std::string& out, double x, double y, const PatternEditRecord& record);

// What the writers take from the program: its unit and the X and Y of its last G93 line.
struct PatternFormatState {
    bool inch = false;
    double originX = 0, originY = 0;
};
PatternFormatState& PatternFormat();
// The panel's line scan up to a 1-based line into PatternFormat(); the last C angle it found.
double ScanPatternFormatAt(int line);

// out = centre + (u, v) turned by `angle`; results below 0.000001 in magnitude become 0.
void RotateOffset(double cx, double cy, double u, double v, double& x, double& y, double angle);
// (point - origin) turned by `angle` (callers pass minus the frame's direction).
void ToLocal(double ox, double oy, double px, double py, double& u, double& v, double angle);
// 1 when the two directions are parallel or opposite.
int IsParallelAngle(double a, double b);
void SwapDoubles(double& a, double& b);
// The direction of the segment from the first point to the second, 0 <= angle < 2 pi; -1 when
// the points coincide within 0.000005. In the simulator's namespace: the geometry library has a
// function of the same signature with another tolerance.
namespace replay {
double GetLineAngle(double x1, double y1, double x2, double y2);
} // namespace replay

// ---- pick, slide and preview -------------------------------------------------------------------

// What the panel lends the editors besides the program-wide state: its "90" and "&Add hit"
// buttons (the re-simulation after an edit is the host's).
struct PatternEditHooks {
    std::function<void(bool on)> enableNinetyAndAddHit;
};
PatternEditHooks& PatternHooks();

// The editors' state: the current record, its line-record slot, the current-line buffer (not
// empty exactly while a slide preview exists) and the two picks of the tab editor.
struct PatternEditState {
    PatternEditRecord current{};
    SimLineRecord lineSlot{};
    std::string currentLine;
    PatternEditRecord firstPick{}, secondPick{};
    int firstLine = 0, secondLine = 0;
    bool hasFirst = false, pairReady = false;
};
PatternEditState& PatternEdit();
// Clears the state and the hooks (tests, a new panel).
void ResetPatternEdit();

// Fills the current record for the current line and tests whether the view's sheet point (times
// 10 for a millimetre program) lies on its pattern: 1 picked, 0 not (the record is filled even
// then).
int PickPattern(double x, double y);
// The slide distance and displacement for the mouse at (x, y), program units; 0 refuses the step.
int DragPattern(double x, double y, double& shiftX, double& shiftY);
// The preview list replaced by the pattern drawn at its shifted place.
int PreviewPatternShift(double shiftX, double shiftY);
// Rewrites the lines for the finished drag, then the preview goes and the panel re-simulates.
int ApplySlide();
void ClearPatternPreview();
// The pattern of the current line drawn again as a preview (make_DB_by_pattern); 1 when drawn.
int DrawPatternRecord(const PatternEditRecord& record, std::vector<SimDrawRecord>& records);

// "&Add hit" in Slide mode: a new single hit one tool length along the current hit's tool (with
// "90" one tool width across it), inserted after its line. 1 when written.
int AddHitAfterCurrent();

// ---- tab editor --------------------------------------------------------------------------------

// Messages of the tab editor.
inline constexpr const char* kTabParallelText =
    "Invalid selection for Tab-L or Tab-T. \nPlease select intersecting paths. ";
inline constexpr const char* kTabLineNotParallelText =
    "Invalid selection for Tab-line. \nPlease select parallel paths. ";
inline constexpr const char* kTabLineNotG66Text =
    "Invalid selection for Tab-line. \nPlease select G66 pattern paths only. ";
inline constexpr const char* kTabLineTooFarText =
    "Invalid selection for Tab-line. \nSelected paths are parallel but too far. ";
inline constexpr const char* kTabNotParallelText = "Internal Error: \nNot Paralell ";
inline constexpr const char* kTabNoMeetText = "paralell";
inline constexpr const char* kTabTooShortText =
    "Invalid operation. \nG66 pattern length will become too short for the tool length.";

// One button-down in mode 2 (Tab - L), 4 (Tab - T) or 5 (Tab - line) at a sheet point: the pick
// protocol. True when a pair is ready for the edit at button-up.
bool TabPick(int mode, double x, double y);
// Button-up: the edit of a ready pair in its mode; false when none was ready.
bool TabApply(int mode);
void ClearTabPick();

int TabLEdit();
int TabTEdit();
int TabLineEdit();
// One path trimmed or extended to the reference's edge (plus the overlap): 1 done, 0 refused.
int TrimToReference(PatternEditRecord& edit, const PatternEditRecord& reference, int line);
// Tab - line: 2 done, 0 refused.
int TrimToParallel(PatternEditRecord& edit, const PatternEditRecord& reference, int line);

// ---- remnant cut pieces ------------------------------------------------------------------------

// The Remnant Cut dialog's values the pieces are made of.
struct RemnantCutValues {
    int selectedTool = -1; // index into the program tool table; -1 none
    double location = 0, top = 0, bottom = 0, inside = 0;
    int howMany = 0;
    double aiAngle = 0;
    int toolSide = 0;      // placement code 1 left, 2 right (0 as 1)
    int codePlacement = 0; // 0 Auto, 1 before, 2 after the current line
    double sheetY = 0;
};
RemnantCutValues& RemnantCut();

// The preview list rebuilt with the pieces at the location (each piece handed to the insertion
// hook as well).
void BuildRemnantCutPreview(double location);
// One piece: 1 added, 0 none (no tool, a sheet smaller than a tab, a piece too short); while the
// dialog's OK inserts, the piece is written too (RemnantCutInsertPiece).
int BuildRemnantCutPiece(double x, double start, double length, int index, int count, double end);
