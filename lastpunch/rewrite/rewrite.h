// The last-hit rewrite of a part program: every assigned hit taken out of its block and written
// again, ended by its part's last-hit label, before the program's end; the blocks around a taken
// hit repaired so that every other hit is punched where it was; and the part-removal comment
// block with the arm data appended. The text formats written here are read back by the layout
// editor and the layout post-processor.
//
// Last-hit block: "X%.3fY%.3fT%d" (C%.2f for an auto-index tool) followed by "(LAST)" for the
// hits of the last part of the part list that has hits, "(LAST2)", "(LAST3)" ... for the parts
// before it. Comment block: one "(KZ_<key> <value>)" line per value (WritePartRemovalBlock).
//
// Lengths: the geometry holds a metric program's hits in centimetres while its pattern positions,
// block words and G93 offset are millimetres; the rewrite works in the program's unit (hits times
// 10), so every written number is the program's own.
#pragma once

#include "geometry/primitives.h"

#include <string>
#include <vector>

class GcdGeoList;
class PartList;

// Saves the program with its assigned hits rewritten (and, with a device type and the arm placed,
// the comment block); device type 7 keeps its hits and marks the last laser cut instead. 0 saved,
// -1 not saved (no assigned hit, a write error). A failed save leaves the target as it was,
// unless the program itself was written and only its mark or block failed.
int SaveReleaseHitProgram(const std::vector<std::string>& programLines, const GcdGeoList& geoList,
                          const PartList& parts, const std::string& targetPath);

// Rewrites the output lines (the program lines without dummy-tool lines) in place. -1 when no
// part has an assigned hit (the lines untouched); 1 when a single hit, G66, G79 or G28 block was
// rewritten; 0 otherwise.
int RewriteReleaseHits(const GcdGeoList& geoList, const PartList& parts,
                       const std::vector<std::string>& programLines,
                       std::vector<std::string>& outputLines);

// Writes the lines as text, each right-trimmed and ended by a line end, through a temporary file
// renamed over the target. 0, or -1 (the target as it was).
int WriteProgramLines(const std::string& path, const std::vector<std::string>& lines);

// Replaces the program's "(KZ_" lines by the comment block of the process state's device type,
// through a temporary file renamed over the program. 0, or -1 (the program as it was).
int WritePartRemovalBlock(const std::string& path);

// Reads the arm position saved in a program's comment block: arm X, arm B Y and the opening give
// the outputs (model unit) when one of them is not 0; the arm A mask goes into cupMaskA. 1 (also
// without a block), 0 when the file cannot be opened.
int ReadPartRemovalBlock(const std::string& path, double& armX, double& armYA, double& armYB);

// The mark of a device-type-7 program's last laser cut (Add_Last_Laser_GCD: 1 marked); tests put
// another in its place, null puts it back.
using LaserEndMarker = int (*)(const char* gcdPath);
void SetLaserEndMarker(LaserEndMarker marker);

// ---- the block builders ----

// "X%.3fY%.3fT%d" of position less the G93 offset (the differences times 10 with `tenfold`),
// then "C%.2f" of the tool angle for an auto-index tool.
std::string BuildHitBlock(const Point& position, int toolStation, bool autoIndex, double toolAngle,
                          const Point& g93Offset, bool tenfold);
// The block line's G66 or G79 over a span: "G%dI%.3f" ("G%dI-%.3f" when the line's I is
// negative) with the span less twice the line's D, its J, P, Q, D words (each only when the line
// has it), "T%d", then the line's C word or, for an auto-index tool, the tool angle ("C%.2f").
std::string BuildLinePatternBlock(double span, int toolStation, const std::string& blockLine,
                                  bool autoIndex, double toolAngle);
// The block line's G28 with a new count: "G%dI%.3fJ%.2fK%d", "T%d", the C word as above.
std::string BuildPitchPatternBlock(int count, int toolStation, const std::string& blockLine,
                                   bool autoIndex, double toolAngle);
// The number after the letter at `letterPosition` (its characters among "0123456789.-+"); 0 when
// there is none or the position is npos.
double ReadWordValue(const std::string& text, std::size_t letterPosition);
// Three decimals, as "%.3f" prints them.
double RoundTo(double value);
// A piece stays a line pattern when 1.5 x |P| is not greater than its span.
bool IsLongEnoughForPattern(double span, double p);
