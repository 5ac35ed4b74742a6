// The hits of a source file: every line that punches is expanded into the hits it stands for, in
// the frame of the file (lengths in the unit, angles in degrees). This is the validator's own
// reading of the patterns, written apart from the post-processor's break so that the two can be
// checked against each other.
#pragma once

#include "datalib/nssource.h"

#include <map>
#include <string>
#include <vector>

namespace ncvalidate {

struct Hit {
    double x = 0.0;
    double y = 0.0;
    int tool = 0;       // the tool number of the line (item 37)
    double angle = 0.0; // the tool's turn for this hit (item 15, with the hole's own turn on a
                        // circle whose tool turns), degrees
    int line = 0;       // the line's number in block 0, from 1
    int order = -1;     // read through the interpreter: its place among the program's hits and
                        // cuts, from 0, in the order made
};

// Tool number -> the compact tool entry of the file's machine/tool file.
using ToolTable = std::map<int, NsToolEntry>;

// The turn (degrees) that leaves the outline of tool `t` as it was: 0 for a round tool (any turn),
// 90 for a square, 180 for a rectangle or an obround, 360 for any other tool.
double TurnPeriod(const NsToolEntry& t);

// Whether turns `a` and `b` (degrees) of tool `t` punch the same outline, within `within`: a
// round tool at any turn, a square's a quarter turn apart, a rectangle's or an obround's a half
// turn apart, any other tool's a whole turn apart.
bool SameTurn(const NsToolEntry& t, double a, double b, double within);

// Reads the tools of a machine/tool file (.GMT). False when it cannot be read.
bool ReadTools(const std::string& gmtPath, ToolTable& tools);

// The hits of the main program (block 0) of a source file. Lines that do not punch (the program
// head, the end, texts, macros' bodies, position-free lines) give none. False with `error` for a
// file that cannot be read or a punching pattern this reading does not know.
bool ExpandSource(const std::string& sourcePath, const ToolTable& tools, std::vector<Hit>& hits,
                  std::string& error);

// The hits of one line (its pattern and items), numbered `lineNumber`; false with `error` for an
// unknown punching pattern or a tool missing from the table where the pattern needs its size.
bool ExpandLine(const unsigned char* line, const ToolTable& tools, std::vector<Hit>& hits,
                std::string& error, int lineNumber = 0);

} // namespace ncvalidate
