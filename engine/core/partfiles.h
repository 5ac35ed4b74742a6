// The free-shape part files as the engine reads them (FNPARTS.DAT, FNPARTSR.DAT, LPCOMBI.DAT and
// the laser machine's clamp height), and the ordering and variant sizes of the part table that
// follow the reading.
//
// FNPARTS.DAT (all integers little-endian, sizes in cells):
//   int32 part count P (1 to 600), then P parts. A part is a 56-byte head, S shapes, a
//   combination block and an array block.
//   Part head: +0 int16 part number; +2 42-byte zero-terminated part file name (the file name of
//   the part record); +44 int32 quantity; +48 uint32 part area; +52 int16 rotation flag; +54
//   int16 shape count S (1, 2, 4 or 8).
//   Shape: outer bound, 16-byte tail (+0, +4, +8 int32 values 1-3; +12 int16 hole count H; +14
//   int16 fill ratio), then H hole bounds.
//   Bound: 16-byte head (+0 int16 width; +2 int16 height; +4 int32 area; +8 uint16 cell count C;
//   +10, +12 int16 values A and B; +14 not read), then C cells (int16 x, int16 y) sorted by x and
//   the same C cells sorted by y.
//   Combination block: outline bound, int16 member count n, int16 fill ratio, n members of three
//   int16 (shape index, x offset, y offset).
//   Array block: two 24-byte aArray records, x direction then y direction.
// FNPARTSR.DAT: int32 count (not used), then one 288-byte r_aPart per part of the part table.
// LPCOMBI.DAT: int32 count (not used), then one 324-byte record per part of the part table.
//
// Every reader returns 1 on success and 0 on failure after showing its message; the caller then
// takes the engine's fatal exit. The part table's part count (N) and part records must be loaded.
#pragma once

#include "engine/core/geometry.h"

#include <cstdint>
#include <cstdio>

int Read_FNPARTS();
int Read_FPARTSR();
int Read_lowest_laser();
int get_clamp_heigth();

// One element of FNPARTS.DAT; `shapeCount` bounds the shape indices the element may name.
int Read_aPart(FILE* file, int position);
int Read_aShape(FILE* file, aShape& shape);
int Read_aBound(FILE* file, aBound& bound);
int Read_combi(FILE* file, aCombiShape& combi, int16_t shapeCount);
int Read_array(FILE* file, aArray& xArray, aArray& yArray, int16_t shapeCount);

// Index of the first part record (first half) whose file name equals the text; -1 when none.
int Find_part_by_name(const char* name);

// Orders the parts in which they are tried: largest area first, like-sized parts by their bound
// values; the regular and the filler parts each on their own.
void Sort_parts();
// Sizes of both part records of every part from its orientations; a part without a usable second
// variant gets quantity 0 in its second record.
void Set_variant_sizes();
