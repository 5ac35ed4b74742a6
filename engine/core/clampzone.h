// The clamp-side zones of a turret punch: the x spans of the reposition windows that the parts
// placed on the sheet need, the stroke test of placed shapes that finds them, the blocking of the
// clamps and the edge band in a strip raster, and the clamp point test of a placed shape.
#pragma once

#include "engine/core/grid.h"
#include "engine/core/gridplace.h"

#include <cstdint>

// The zone list has room for this many zones; the computation stops collecting there.
constexpr int kMaxZones = 26;

// The window state of one zone computation (reals in the current unit), read and written by the
// stroke tests of the shapes.
struct ClampWindow {
    double R = 0;     // window start
    double P = 0;     // window end
    double Q = 0;     // end of the shifted window
    double r = 0;     // second clamp offset (0 unless machine type 3)
    double S = 0;     // stroke
    double P12 = 0;   // piece length for splitting long shapes
    float prev_P = 0; // the previous pass's window end, single precision
    double prev_Q = 0;
    double A = 0; // next start candidates
    double B = 0;
    int32_t crossings = 0;
    int32_t inside = 0;
};
extern ClampWindow clamp_window;

// The zones of the placed entries: sheet length and the area's corner offsets in cells. The count
// is 0 when no strip may be filled.
void Clamp_zones(int32_t sheetLength, int32_t areaX, int32_t areaY, int16_t& count,
                 ZoneSpan* zones);

// Marks the blocked cells of zone k (from 1) in a strip raster whose cell (0, 0) is the sheet cell
// `corner`: the point squares, the clamps of zones 1 .. k and zone k's edge band. set 0 marks them
// occupied, 1 free.
void Mark_strip_blocks(aGrid& raster, int k, const ZoneSpan* zones, int16_t pointCount,
                       const CellPos* points, CellPos corner, int set);

// points_clear of one shape of one part.
int part_points_clear(int16_t count, const CellPos* points, int16_t part, int16_t shape,
                      CellPos offset);
