// Special tools: the outline of a special tool ("SP") read from its outline file, turned by the
// tool's mounting angle and placed at each hit; the closed-outline test with which the check
// shape "SS" draws the outline (or its bounding rectangle); and the extent lookup with which the
// check pass centres and sizes a special tool.
#pragma once

#include "datalib/nslists.h"
#include "datalib/nsrecords.h"
#include "ncshape/core/primnode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The run's outline buffer (the last outline loaded by the "SP" outline generator or the extent
// lookup) and the chain list of the last closed-outline test.
struct SpecialToolState {
    NsSpoFile outline{};
    std::array<std::int16_t, kNsSpoRecordMax> chain{};
    int chainCount = 0;
};

// Outline files. `NcSpoLoad`: the buffer cleared, then at most 15362 bytes of the file.
// 1 read; 0 the file cannot be opened; -1 a read error or a negative count (the buffer is left
// empty: a broken file).
int NcSpoLoad(std::string_view path, NsSpoFile& buffer);
// A value of an outline record of type 101 or 102 (ten-thousandths of an inch) in length units
// (times 0.254 on a metric machine, 0.1 on an inch machine), truncated.
int NcSpoLengthUnits(std::int32_t v, bool metric);
// Whether a special-tool name may become part of a file name: NcIsPlainToolName of the data
// library (datalib/nslists.h).
// The permanent folder of the outline files: KTV9R_PERM's drive and directory (its file-name
// part dropped, the root drive in front when it has none), else the root drive + "\KTV9R\PERM\".
std::string NcSpoPermFolder();
// The outline file of a special tool for a program: "<program drive>:\KTV9R\SPT\<name>.SPT" when
// it exists, else the permanent folder + "<name>.SPO"; empty for a name that is not plain.
std::string NcSpoFilePath(std::string_view programPath, std::string_view name);

// The "SP" outline generator (loads and converts the buffer for the tool's name and angle), the
// "SP" hit generator and the "SS" hit generator.
struct ToolState;
void NcSpecialOutline(const ToolState& tool);
void NcSpecialHit(int x, int y, int w, const ToolState& tool);
// 1 when "SS" drew the chained outline; 0 when it fell back to the rectangle.
int NcCheckOutlineHit(int x, int y, int w);

// The closed-outline test over the buffer: 1 when one chain covers it, 2 for a full circle
// around the whole outline, else 0.
int FindOutlineChain();
// Places the chained records at a hit as one group: 1, or 0 after a message.
int EmitOutlineChain(int x, int y, int w);

// The extent of a special tool's outline (its tool record found by station in the machine/tool
// file, shape "SP", M code 506-509): 0 with the largest X, largest Y, smallest X and smallest Y
// in length units, -1 when it cannot be found (messages through disp_error). Leaves the outline
// (units converted) in the run's buffer.
int NcSpToolExtent(int station, std::string_view toolFilePath, int* xMax, int* yMax, int* xMin,
                   int* yMin);
// The box of an arc (centre, start, end; counter-clockwise) widened by the extreme points of
// every axis it crosses: box[0] xMax, [1] yMax, [2] xMin, [3] yMin, widened in place.
void NcArcBox(double cx, double cy, double sx, double sy, double ex, double ey, double box[4]);
