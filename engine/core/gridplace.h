// The raster placement of true part shapes: filled rasters and fill profiles of the orientations
// (Hparts), the open-space profile of a free area, the sweep that tests candidate positions cell by
// cell with the part spacing around the outline, the pair placement of combination parts, and the
// entry points that fill a coarse region, a hole of a placed part, a free rectangle of the sheet
// and the strip beside the clamps.
//
// Orientation rasters hold 1 for part material (the reverse of the engine's free = 1); area rasters
// hold 1 for free cells. Positions handed to add_to_nest are area cells plus the caller's offset,
// in the frame of the nest table.
#pragma once

#include "engine/core/grid.h"

#include <cstdint>
#include <vector>

// One line of a fill profile: the filled (or free) cells and the longest run of them.
struct ProfileEntry {
    int16_t filled;
    int16_t longest;
};

// The cells that must be free for a shape whose box corner is put at (e, d): bit (c, r) of `bits`
// stands for the area cell (e + x0 + c, d + y0 + r). Rows without bits are skipped.
struct CellMask {
    CellMask() {}
    int32_t x0 = 0;
    int32_t y0 = 0;
    aGrid bits;
    std::vector<int32_t> first_word; // per row: first and last word with bits (-1 when none)
    std::vector<int32_t> last_word;
};

// The fill profiles of one orientation, with the working data the sweep keeps for it.
struct HpartsShape {
    HpartsShape() {}
    int16_t orientation = 0;
    int16_t cols = 0;
    int16_t max_col_fill = 0;
    std::vector<ProfileEntry> col; // along y, one per column
    int16_t rows = 0;
    int16_t max_row_fill = 0;
    std::vector<ProfileEntry> row; // along x, one per row
    bool filled = false;           // the interior could be seeded: the orientation can be placed
    aGrid raster;                  // the filled orientation raster (1 = material)
    CellMask mask;                 // the sweep's test cells for the spacing `mask_gap`
    int16_t mask_gap = -1;
};

struct HpartsEntry {
    int16_t part = 0;
    std::vector<HpartsShape> shapes;
};

extern std::vector<HpartsEntry> Hparts;

// The open-space profile of an area raster: free cells and longest free runs per column and row.
struct OpenSpace {
    int16_t cols = 0;
    int16_t max_col_free = 0;
    std::vector<ProfileEntry> col;
    int16_t rows = 0;
    int16_t max_row_free = 0;
    std::vector<ProfileEntry> row;
};

// Sets the boundary cells of a w x h orientation raster and fills the interior from the seeds it
// finds. 1 when filled, 0 when no interior seed was found (the orientation is never placed).
int Fill_shape(aGrid& raster, int32_t count, int16_t w, int16_t h, const CellPos* boundary);
// 4-neighbour fill of the clear cells reachable from the seed; the number of cells newly set.
int32_t Flood_fill(aGrid& raster, int32_t x, int32_t y);

// Builds the Hparts table for every part and orientation (once per run).
void Make_Hparts();
void Set_Hparts_shape(int16_t part, int16_t orientation);
// The record of one orientation, built on first use when the table lacks it.
HpartsShape& Hparts_shape(int16_t part, int16_t orientation);

void Open_space(const aGrid& area, CellPos dims, OpenSpace& profile, int allocate);
// Recounts the column profile over the rows first .. first + rows + grid_scale - 1.
void Open_space_band(const aGrid& area, OpenSpace& profile, int32_t first, int32_t rows);

// Appends a single-shape entry to the nest table.
void add_to_nest(int16_t part, int16_t orientation, CellPos position, CellPos size);

// One sweep of the search window with one orientation; the number of copies placed.
int32_t Sweep_place(aGrid& area, int16_t part, int16_t orientation, CellPos offset,
                    int32_t& remaining_area, int32_t& remaining_places);
// Places combination pairs of a part; the number of pairs placed.
int32_t Place_combi(aGrid& area, int16_t part, CellPos dims, CellPos offset,
                    int32_t& remaining_area, int32_t& remaining_places);
// The first spot from (start column, start row) where the frame's every second boundary point and
// its outward spacing are free; 1 with the spot, 0 when none.
int Find_frame_spot(const aGrid& search, CellPos frame, const CellMask& mask, int32_t startX,
                    int32_t startY, CellPos& spot);
// The driver over parts and orientations for pass 0 (regular parts) or pass 1 (filler parts).
void Fill_open_space(aGrid& area, CellPos dims, CellPos offset, int32_t& remaining_places,
                     int32_t& remaining_area, int fillPass, OpenSpace& profile);

// One x span of the strip beside the clamps (sheet columns).
struct ZoneSpan {
    int16_t start;
    int16_t end;
};

// A rectangle of the coarse occupancy grid (coarse cells); nothing for a negative corner.
void Grid_nest_area(int32_t x, int32_t y, int32_t w, int32_t h, int32_t& remaining_places);
// The free raster of the holes of one placed copy; the window reaches the hole box's last corner.
void Grid_nest_region(aGrid& area, int32_t& remaining_places, CellPos dims, CellPos position,
                      int32_t freeCells, CellPos boxLow, CellPos boxHigh);
// A free rectangle of w x h cells at a position of the nest table's frame.
void Grid_nest_window(int32_t w, int32_t h, CellPos offset, int32_t& remaining_places);
// The strip of height a beside the clamps, span k (from 1) of the zone list.
void Grid_nest_strip(int32_t a, int k, int16_t pointCount, const ZoneSpan* zones,
                     const CellPos* points, int32_t& done, int32_t& remaining_places);

// True when the fixed-margin machine kind's sheet-group rule keeps the part off this sheet.
bool Sheet_group_rejects(int part);
