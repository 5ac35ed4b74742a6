// The nest table (every placement of a sheet trial), the placed-block list that goes with it, and
// the operations that paint placed entries, measure clearances between them and tie an entry to
// its placed-block record.
#pragma once

#include "engine/core/geometry.h"

#include <cstddef>
#include <cstdint>

// Entry types of the nest table.
constexpr int32_t kNestSingle = 0;
constexpr int32_t kNestCombi = 1;
constexpr int32_t kNestArrayX = 2;
constexpr int32_t kNestArrayY = 3;

// One entry of the nest table (64 bytes; bytes 0 to 32 go into the part-location records, so the
// layout is binding).
struct aNestPart {
    int16_t part;        // part index in the part table
    CellPos pos;         // corner of the entry's box, from the strip origin
    int16_t shape;       // orientation
    CellPos size;        // box size; for arrays the array's extent
    int32_t type;        // kNestSingle .. kNestArrayY
    aArrayFit array;     // array entries: extent, parts, fill ratio, rows, odd and even counts
    uint8_t window_fill; // 1 when placed inside a hole of another part
    uint8_t reserved_33[3];
    uint8_t tail_byte; // spare tail: a byte and six 32-bit words, copied with the entry
    uint8_t reserved_37[3];
    int32_t tail_words[6];

    // The box of the entry (inclusive), optionally shifted along x.
    CellRect box(int32_t shiftX = 0) const;
    // The number of parts the entry stands for.
    int32_t copies() const;
    // Clearance to another entry: `direction` 0 horizontal, 1 vertical.
    int16_t gap(const aNestPart& other, int direction) const;
    int16_t gap_x(const aNestPart& other) const { return gap(other, 0); }
    int16_t gap_y(const aNestPart& other) const { return gap(other, 1); }
    // Paints the entry occupied into the coarse occupancy grid.
    void occupy_coarse(aScaledGrid& grid) const;
};
static_assert(sizeof(aNestPart) == 64);
static_assert(offsetof(aNestPart, pos) == 2);
static_assert(offsetof(aNestPart, shape) == 6);
static_assert(offsetof(aNestPart, size) == 8);
static_assert(offsetof(aNestPart, type) == 12);
static_assert(offsetof(aNestPart, array) == 16);
static_assert(offsetof(aNestPart, window_fill) == 32);
static_assert(offsetof(aNestPart, tail_byte) == 36);
static_assert(offsetof(aNestPart, tail_words) == 40);

constexpr int kNestTableSize = 2000;

// The nest table of the current trial and the copy that holds the best trial so far.
extern aNestPart FnestParts[kNestTableSize];
extern aNestPart sFnestParts[kNestTableSize];
extern int16_t nest_count; // entries of FnestParts

// One recorded block of the sheet's placed list; record i belongs to entry i of FnestParts.
struct PlacedBlock {
    int32_t entry; // part record (entry) number
    int16_t block; // block number (counts rows of blocks on the sheet)
    int32_t x0, y0, x1, y1;
    uint8_t counted;     // set when the record counts for the pattern
    uint8_t edge_flags;  // 1 x0 moved in, 2 y1 cut, 4 x1 cut, 8 y0 moved in
    int32_t copies;      // 1, the combination's member count, or the array count
    uint8_t window_fill; // the entry's window-fill flag when the record was made
};

extern PlacedBlock placed_list[kNestTableSize];
extern int16_t placed_list_count;

// Empties both nest tables and the placed list (for tests and a new run).
void Reset_nest_tables();

// Paints every placed entry whose box meets the window (wx, wy, wx + w - 1, wy + h - 1) occupied
// into the window grid; the counter falls by one per material cell.
void occupy_placed(aGrid& grid, CellPos corner, CellPos size, int32_t& counter);
// The same with every entry moved `shiftX` cells along x.
void occupy_placed_shifted(aGrid& grid, CellPos corner, CellPos size, int32_t& counter,
                           int32_t shiftX);

// Marks the inside of every hole of one shape of one part free in a grid of the shape's box; the
// counter rises by the number of inside cells.
void free_part_holes(aGrid& grid, int32_t& counter, int16_t partIndex, int16_t shapeIndex);

// Makes entry `record` of FnestParts for placed-block record `record`.
void Set_FnestParts(int record, int16_t orientation, int32_t type, const aArrayFit* arrayData,
                    int32_t width, int32_t height);
// Makes placed-block record `entry` for entry `entry` of FnestParts (the caller counts it).
void Fnest2Loc(int entry, int16_t blockNumber);
// Moves placed-block record `record` and its entry left towards their neighbours.
void Slide_left(int record);
