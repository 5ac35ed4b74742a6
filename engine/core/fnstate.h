// The engine-wide state of one run that the geometry, painting, array fit and nest-table code read:
// the grid and spacing values of the free-shape configuration, the machine classification and the
// usable area of the current trial. The set-up fills the configuration values once; the search
// sets the trial area for every trial.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "datalib/nsrecords.h"

#include <cstdint>

// ---- free-shape configuration (FNCONF.DAT), set at set-up ----

extern NsFnConfRecord fnconf; // the record as read

extern int16_t grid_scale; // cells per coarse cell (+0)
extern int16_t gap_b;      // part spacing in cells along x (+2)
extern int16_t gap_a;      // part spacing in cells along y (+8)
extern double grid_unit;   // the side of one cell as a length (+64 inch, +192 millimetre)
extern float array_margin; // added to the extent of non-staggered arrays (+4)

// ---- machine and nesting configuration, set at set-up ----

extern int machine_kind; // 0-6 as the data library classifies the machine
extern int nest_type;    // NSTSETUP "Nest Type": 0 Rect, 1 ZRN, 2 Shape, 3 Combi
// The current machine as NST.PR holds it, copied at set-up: its head (the laser machine name of
// a Combi nest) and its machine record (unit, clamp kind, travels, clamp and dead-zone sizes).
extern NsNstPrHead machine_head;
extern _machine machine_record;

// ---- the usable area of the current trial (cells) ----

extern int32_t sheet_x0;
extern int32_t sheet_y0;
extern int32_t sheet_x1;
extern int32_t sheet_y1;
extern int32_t zone_x; // corner of the clamp dead zone
extern int32_t zone_y;
// The strip origin (sheet_x0, zone_y) set for every layout: nest-table positions are taken from
// it.
extern int32_t strip_x0;
extern int32_t strip_y0;

// The machine kind whose positions are measured from the top of the sheet.
constexpr int kMachineKindFromTop = 5;

constexpr int kNestTypeShape = 2;
constexpr int kNestTypeCombi = 3;

// A length in thousandths of the unit as cells of the grid: rounded down is
// truncate(value / g / 1000 + 0.00001); rounded up is d + 1 when value / 1000 > g * d, where
// d = truncate(value / 1000 / g); g is the cell side.
int32_t Milli_to_cells_down(int32_t value);
int32_t Milli_to_cells_up(int32_t value);

// Puts every value of this header back to its start value (for tests and a new run).
void Reset_fnstate();
