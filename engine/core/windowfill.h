// The window fill: parts placed inside the holes of placed copies, the same fillers repeated in
// every like copy, the tables that track which copies are filled and which orientations still have
// holes worth trying, and the orientation and offset of one copy inside its nest entry.
#pragma once

#include "engine/core/grid.h"

#include <cstdint>
#include <vector>

// Per nest entry, one byte per copy of the entry: 1 when the copy's holes have been filled.
extern std::vector<std::vector<uint8_t>> hole_filled;
extern int16_t hole_filled_kept;  // the entry count when the table was last built
extern uint8_t hole_filled_fresh; // set by the trial reset, cleared by Alloc_hole_filled
// Per part, one byte per orientation: 1 while filling its holes may still place something.
extern std::vector<std::vector<uint8_t>> hole_effective;
// The first entry not yet visited by Fill_holes.
extern int16_t processed_mark;

int Alloc_hole_filled();
// The variant of the area fills: the rows of the entries from `first` on start afresh.
int Alloc_hole_filled(int first);
int Alloc_hole_effective();
void Reset_hole_effective();

// The window fill of the entries added since the processed mark; 0 when the table could not be
// built.
int Fill_holes();
// The window fill of the entries from `first` on (the area fills); 0 only when the hole-filled
// table cannot be built.
int Window_nest_new(int first);

int Fill_copy_holes(int16_t part, int16_t orientation, CellPos position, int32_t places);
// Repeats the fillers of a host copy (entries first filler .. the entry count) in every like copy
// of the part; 0 when the places ran out.
int Fillup_same_shape(int16_t part, int16_t orientation, CellPos host, int firstEntry, int hostCopy,
                      int entryLimit, int firstFiller, int32_t places);
int Fillup_same(int16_t part, int16_t orientation, CellPos model, int firstEntry, int instance,
                int entryLimit, int firstNew, int lastNew, int32_t places);

int16_t Copy_orientation(int entry, int16_t part, int32_t type, int copy);
// The real offset of a copy inside its entry; 0 for a staggered array, which has none.
int Get_shape_offset(double offset[2], int16_t part, int32_t type, int copy, int entry);
int32_t Real_to_cells(double value);
