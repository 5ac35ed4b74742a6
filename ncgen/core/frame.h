// The frame every punching handler shares: the items of the line, the feed block and the M-codes
// before the statement, the reference point, the selected tool, the positioning before the first
// hit, the tool words of the punching block, the dwell and the M-codes after the statement.
//
// Item values are thousandths of the job unit (or of a degree); a length is held as a
// single-precision real, as the job's positions are.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>

// One item of the current source line: its value (0 when absent) and whether it is there.
struct SrcItem {
    std::int32_t value = 0;
    bool found = false;
};

SrcItem src_item(int code);
// A pitch item: 0 counts as absent, so that the handler's default pitch takes its place (a pitch
// of 0 would divide lengths by zero).
SrcItem pitch_item(int code);
// The item x 0.001 as the job holds a length; the fallback when the item is absent.
float item_length(const SrcItem& item, float fallback = 0.0f);
// The letter in the low byte of an item's value.
char item_letter(const SrcItem& item);
// A real truncated toward zero to a whole number; values beyond the range of an int keep its
// end (no count or angle of a statement is that large), so no conversion overflows.
std::int32_t gen_trunc(double value);
// A value the job moves with the sheet (clamp positions, X ranges, travel totals) plus an amount
// in thousandths; a sum beyond the 32-bit range wraps as the stored field does.
std::int32_t add_milli(std::int32_t value, std::int32_t amount);

// The tool angle of a statement: given or not, in thousandths of a degree.
struct ToolAngle {
    bool given = false;
    std::int32_t angle = 0;
};

// The items of a punching frame and the reference point it found.
struct PunchFrame {
    SrcItem x, y;      // 1, 2: the reference point
    SrcItem toolAngle; // 15: tool angle of an auto-index tool
    SrcItem station;   // 37
    SrcItem dwell;     // 75
    SrcItem flags;     // 101
    SrcItem feed;      // 103
    SrcItem turret211; // 211
    SrcItem turret212; // 212
    float refX = 0.0f, refY = 0.0f;

    // Item 15 as the statement's tool angle.
    ToolAngle itemAngle() const { return {toolAngle.found, toolAngle.value}; }
    // Item 15, else for an auto-index tool the pattern's own angle (degrees, truncated to
    // thousandths) as supplied; else no angle.
    ToolAngle patternAngle(double degrees) const;
};

// Reads the frame's items (step 1).
PunchFrame frame_items();
// Steps 2 to 5: the feed block of item 103, the M-codes before, the reference point and the tool.
void frame_begin(PunchFrame& frame);
// The M-codes before alone (items 101, 211, 212).
void frame_mcodes(const PunchFrame& frame);
// Steps 7 and 8: the dwell of item 75 (unless bit 25 of item 101 already dwells in the M-codes
// after) and the M-codes after.
void frame_end(const PunchFrame& frame);
// The positioning step before the first hit at (x, y), with the statement's station.
void frame_position(const PunchFrame& frame, double x, double y, ToolAngle angle);
// The tool words of the punching block.
void frame_tool_words(const PunchFrame& frame, ToolAngle angle);

// The point of a hit (pattern 2) or a rapid move (pattern 200): when item 1 or 2 is given, a new
// tool angle or station sets the last-statement kind to `changedKind` (so that the words are
// written in full), the tool is selected and positioned, "G00" comes first when `rapid` and the
// kind is not 0, then the X/Y words; without a point a given station is called again. The tool
// words follow; a block of a tool angle alone is dropped, any other is written.
void frame_point_block(const PunchFrame& frame, int changedKind, bool rapid);

// The current tool's record and whether it sits in an auto-index station.
const _tools& frame_tool();
bool frame_tool_is_ai();
// The current tool's orientation in degrees: its record's angle plus item 15 when given.
double frame_tool_orientation(const PunchFrame& frame);

// A block of a fixed text written exactly as it stands: no skip mark even on a skip line.
void put_bare_block(const char* text);
// The block "M13" when a tool M code is set; the tool M code and the M12 state end with it.
void end_tool_mcode();
// The block "G01" with F = feed x 0.001 (feed in thousandths): a length word for an inch job on a
// Kalder machine, else a whole number.
void put_feed_mode_g01(std::int32_t feed);
// True for the angles 0, 90, 180 and 270 exactly.
bool axis_angle(double degrees);
