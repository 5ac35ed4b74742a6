// Geometry records of a program the interpreter read, built as the document builds them (a
// PunchGeo per punch block with shapes: its tool copy, angle, text, pattern type, block index as
// line index, position, one element and one hit point per shape; a GcodeGeo per laser block), so
// that tests can run the real interpreter's blocks through the last-hit core.
#pragma once

#include "lastpunch/model/part.h"

#include <string>
#include <vector>

namespace lasthittest {

// Fills the list; the block texts (program lines) into `blockTexts`. False when a shape's
// primitives do not join.
bool RecordsOfProgram(const NcShapeLib& interpreter, GcdGeoList& list,
                      std::vector<std::string>& blockTexts);

// Every hit centre of the punch blocks of an interpreted program, in program units (the shapes'
// reference points times `unit`), sorted.
std::vector<Point> PunchedHits(const NcShapeLib& interpreter, double unit);

} // namespace lasthittest
