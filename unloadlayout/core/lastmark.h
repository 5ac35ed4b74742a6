// The last-hit mark of a part program as the part-remover and bin-sorting documents find it: the
// comment of a block, the blocks that carry "LAST", the mark in the program's header, and the
// last-hit block that lies on a part's outline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Element;
class GCode;
class NcShapeLib;
class Point;

// The text between the first "(" and the first ")" after it, blanks trimmed at both ends; empty
// without a "(", without a ")" after it, or with nothing between them.
std::string CommentText(std::string_view text);

// The last-hit blocks of the interpreted program, in program order: shaped blocks that are no
// laser cuts and whose comment holds "LAST". The first is taken; a later one when its comment
// differs (without regard to case) from the comment of the block taken last. After the first, a
// shaped block whose comment lacks "LAST" ends the walk. True when a block was taken.
bool CollectLastMarkBlocks(const NcShapeLib& interpreter, std::vector<GCode*>& blocks);

// Whether the program's header carries the last-hit mark: lines (read 255 characters at a time)
// that begin with "(" are passed over; a line holding "G92X" opens the header; a line beginning
// with "G50", "G10X" (without regard to case) or "%" ends the search; after the header opened, a
// line holding "LAST" gives 1. 0 without the mark; -1 when the program cannot be opened, after
// message 40003 with its path.
int HasLastMarkInHeader(const std::string& path);

// The first block of the array whose reference position lies on or in the outline (its point
// test): its position and its whole block text; the block leaves the array. False when none does.
bool FindLastBlockInOutline(Element& outline, std::vector<GCode*>& blocks, Point& point,
                            std::string& text);
