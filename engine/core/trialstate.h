// The engine-wide state of one sheet trial that the placement reads and writes: the counters of the
// sheet, the per-part and per-entry tables of the trial, the current part of the block placement,
// the search window and switches of the raster placement, and the left step profile. The search
// sets the trial values up before every trial (Reset_trial_state gives the start values); the
// placement keeps them as it goes.
#pragma once

#include "engine/core/grid.h"
#include "engine/core/parttable.h"

#include <cstdint>

// ---- the sheet and the trial ----

constexpr int16_t kMaxPlaces = 2000;   // placements on one sheet
constexpr int16_t kFillerLimit = 1999; // filler copies on one sheet

extern int nest_kind;        // 1 punch nests (Rect, Shape, Combi), 2 ZRN nests
extern int16_t sheet_mthd;   // sheet method; the free-shape engine runs method 1 only
extern int16_t pass;         // 1 adds recorded copies to placed_per_entry, 2 takes them off
extern int16_t reduce_order; // 1 reduces nx first, 2 ny first when the quantity is short
extern int32_t placed_per_entry[kMaxPartRecords];

extern int32_t quantity_left[kMaxParts];  // copies still wanted on this sheet
extern uint8_t excluded[kMaxPartRecords]; // per entry: 1 = not to be used
extern uint8_t rotated_used[kMaxParts];   // set when a rotated entry of the part is recorded

// The group letters of the parts in ascending order, then 0 (never empty).
extern uint8_t group_list[kMaxParts + 1];
extern int16_t group_count;
extern uint8_t several_groups;

extern int16_t placed_count;   // copies placed on the sheet
extern int16_t regular_placed; // placed-list records of regular parts
extern int16_t filler_placed;
extern int16_t max_places; // 2000, or 1999 when a part was put first
extern uint8_t sheet_full;
extern uint8_t filler_left;  // 0 once no filler part may be placed any more
extern int16_t block_number; // the last block number given on this sheet

// The ZRN limits of the block placement, in cells (set up with the ZRN nest kind).
extern int32_t zrn_width_limit;
extern int32_t zrn_x_limit;
extern int32_t zrn_y_limit;

// The far corner of the part put first in the corner of a ZRN sheet (0, 0 while none is): the
// blocks below its top keep right of it when they are pulled together.
extern int32_t preset_corner_x;
extern int32_t preset_corner_y;

// The x1 of the first block of the sheet (0 while none is recorded), the x end of the last
// column's first block and the largest y1 of the column blocks.
extern int32_t first_block_x1;
extern int32_t last_column_end;
extern int32_t highest_block;

// ---- the current part of the block placement (Set_part) ----

extern int32_t part_entry;
extern int32_t part_x;
extern int32_t part_y;
extern int32_t part_qty;
extern int32_t space_x0;
extern int32_t space_y1;
extern int32_t space_x1;
extern int32_t space_y0;
extern int32_t part_y_cap;
extern int32_t part_y_floor;

// ---- the raster placement ----

// Search window: the first and last column and row at which a shape's box corner is tried.
extern int32_t x_lo, x_hi, y_lo, y_hi;
// Area limits: the area's last column and row.
extern int32_t x_max, y_max;
extern int32_t repeat_fill; // 1: keep sweeping for more copies after a placement
extern uint8_t window_fill; // 1 while the holes of a placed part are filled
extern int32_t pair_repeat; // 1: several combination pairs per call
extern int32_t clamp_check; // 1: every accepted position passes the clamp point test
extern int16_t clamp_points;
constexpr int kClampTableSize = 30;
extern CellPos clamp_table[kClampTableSize];
extern int16_t small_w, small_h; // size thresholds of the small-part rule
// Copies each part received from the raster placement while the current copy's holes are filled.
extern int16_t window_fill_count[kMaxParts];
// The sheet group name of the fixed-margin machine kind: set by the first part of group code 99.
extern char sheet_group_name[41];

// ---- the left step profile ----

struct Step {
    int32_t x;
    int32_t y0;
    int32_t y1;
};
constexpr int kMaxSteps = 500;
extern Step left_steps[kMaxSteps];
extern int16_t left_step_count;
// Appends a step to the left profile; the 501st stops the run (NsReportError(550, 903) and the
// engine's fatal exit).
void Add_left_step(int32_t x, int32_t y0, int32_t y1);

// The placed list's mark: records from it on are new since the last mark.
extern int16_t placed_mark;

// True when some part still has quantity (aPart quantity) left.
bool Any_part_quantity();
// True when some part's window-fill count exceeds its quantity.
bool Window_count_exceeds_quantity();

// Puts every value of this header back to its start value (for tests and a new run).
void Reset_trial_state();
