// What the execution loop makes of a record: primitive records in groups (one group per hit,
// cut or layout element), and the tool the record was executed with. Lengths are record units
// (0.01 mm or 0.001 inch), angles 0.01 degree.
#pragma once

#include "datalib/nsrecords.h"

#include <cstdint>

// One drawing primitive (30 bytes; the same record as in the special-tool outline files, kept in
// the data library with both readings).
//   1 line, 4 laser line: (a, b) to (c, d)
//   2 arc: centre (a, b), start (c, d), end (e, f), counter-clockwise; r where known
//   3 circle: centre (a, b), radius r
using DrawPrimRecord = NsDrawPrimRecord;

enum DrawPrimType : std::int16_t {
    kPrimLine = 1,
    kPrimArc = 2,
    kPrimCircle = 3,
    kPrimLaserLine = 4
};

// One group of primitives with its reference point (the hit centre, the arc centre, the
// midpoint of a cut line). A group without primitives separates a special tool's own outline
// from its check outline.
struct PrimNode {
    int count = 0;
    int refX = 0, refY = 0;
    DrawPrimRecord* prims = nullptr; // owned
    PrimNode* next = nullptr;
};

// The tool of the record under execution.
struct ToolState {
    std::int16_t shape = 0;   // index into the shape table; -1 in a filed copy: no punch tool
    std::int16_t station = 0; // station size letter minus 'A'
    std::int32_t dim1 = 0, dim2 = 0;
    std::int32_t angle = 0; // mounting angle, plus the record's C angle on an auto-index tool
    std::int32_t dim3 = 0, dim4 = 0;
    std::int16_t sizeClass = 0; // stroke-limit class
    std::int16_t cycle = 0;
    char spName[8] = {}; // special-tool name (first 8 characters)
};
