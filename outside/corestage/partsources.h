// The part sources of the final pass: for each orientation a part is offered in, the source file
// of its part program in the orientation's frame, FMS_TEMP\<name>.P<turn> and the same bytes as
// FMS_TEMP\<name>.C<turn> (name: the work name without drive and folder; turn: the base-20 code
// of the shape's rotation, "00" unturned), and on a machine with a laser head its laser source
// FMS_TEMP\<name>.L<turn>. The layout post-processor places them by shape index.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corestage {

// A source file as its lines: the head and every line of every block, in file order.
struct SourceLines {
    NsSourceHead head{};
    std::vector<std::string> lines;
};
// False when the bytes are shorter than the head or than the lines it counts.
bool ParseSource(const std::string& bytes, SourceLines& out);

// The tool a line of the turned file uses for `tool`, a turn of `degrees`: a round tool turns
// freely (itself); any other needs, among the tool records, a tool of the same shape and sizes
// at the turned angle (modulo 180 degrees for RE and OB, 90 for SQ, else 360), itself first, or
// failing that an auto-index station (itself, turned by the line's angle). -1 when none: the
// part cannot be offered in that orientation.
int TurnedTool(int tool, int degrees, const _tools* tools, int count);

// The tools of every line of a source for a turn: old -> new. False when a tool cannot turn.
bool TurnedTools(const SourceLines& source, int degrees, const _tools* tools, int count,
                 std::map<int, int>& replacement);

// The turned file as a rotated macro call turns its lines: every position (items 1/2, 3/4 of the
// end-hole line, 23/24 and the 300-series pairs) turned about the program's zero point, then moved
// by (dx, dy) thousandths (the reference size of the G92 line becomes the turned part's size);
// the angle items 11, 12 and 15 raised by the turn and kept within one
// turn, item 13 only when it passes a whole turn; the tools replaced.
std::string TurnedSourceBytes(const SourceLines& source, int degrees, std::int32_t dx,
                              std::int32_t dy, const std::map<int, int>& replacement);

// A laser source (the laser build's lines, FMS_TEMP\<name>.L<turn>) turned the same way; the
// turn of its shapes and rows of shapes (item 311) and the first place of a circle of shapes
// (item 316) are raised by the turn as well. The positions of an inch file are ten-thousandths
// (the unloader lines' thousandths): (dx, dy) thousandths move them by ten times as much.
std::string TurnedLaserSourceBytes(const SourceLines& source, int degrees, std::int32_t dx,
                                   std::int32_t dy, bool inch);

// "<FMS_TEMP><name>.<letter><code>" for a part's work name and a shape's stored turn.
std::string PartSourcePath(const std::string& workName, char letter, std::int32_t storedTurn);

} // namespace corestage
