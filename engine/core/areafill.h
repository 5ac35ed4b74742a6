// The true-shape fills of a sheet after its first parts are placed: every free region of the
// coarse occupancy grid, the strips beside the clamps, the remnant after a shortened-sheet trial,
// the column fill by blocks, and the batch status table.
#pragma once

#include "engine/core/blockplace.h"
#include "engine/core/grid.h"

#include <cstdint>

// ---- the coarse-fill state of one Fill_coarse_regions call ----

extern aScaledGrid* coarse_grid;           // 1 = free; the nested parts painted in
extern int32_t coarse_w, coarse_h;         // coarse cells
extern int32_t coarse_rem_x, coarse_rem_y; // fine cells beyond the last whole coarse cell
extern aGrid region_grid;                  // the current region (1 = region cell)
extern int32_t region_x0, region_y0, region_x1, region_y1;
extern int32_t region_count;

// The fill of a coarse rectangle (x, y, w, h); Grid_nest_area unless a test replaces it.
extern void (*grid_nest_area_call)(int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t& remaining_places);

// ---- the trial values the fills read (set by the search) ----

extern uint8_t dead_zone_trial; // the best trial moved the dead-zone corner
extern int32_t cut_position;    // cells; -1 while none is set
extern int32_t remnant_x_limit; // usable length and width of the remnant, cells
extern int32_t remnant_y_limit;
extern int16_t method_number; // the trial's column-fill method, 1 to 4
extern uint8_t engine_flags;  // bit 0: the first column-fill call uses variant 1

void Fill_coarse_regions(aScaledGrid& grid, int32_t& remaining_places, int32_t width,
                         int32_t height, int32_t remainderX, int32_t remainderY);
void Take_region(int32_t x, int32_t y);
void Nest_region_cell(int32_t& remaining_places);
void Nest_region_box(int32_t& remaining_places);
// The remnant fill after a shortened-sheet trial.
void Fill_remnant(int32_t& remaining_places);
void Place_y_array(int16_t part, int32_t widthLimit, int32_t& currentY, int32_t& positionX);
// Columns of blocks in the rectangle; 1 when the first call placed a block.
int Fill_column(FreeRect& rect, int16_t& entriesBefore);

// The batch status table: 600 regular then 600 filler status values.
constexpr int kBatpartValues = 1200;
extern int16_t batpart_table[kBatpartValues];
int Batpart_status(int table, int partNumber, int status);
