// The part table of a run: the part records of NSTTMP.DAT (every part twice: the part and its
// second variant), the free-shape geometry of every part (aPart), its real-valued array data
// (r_aPart), the laser records of the Combi nest type, and the part-file numbers, with the small
// rules that map a part record to its part and orientation.
#pragma once

#include "datalib/nsrecords.h"
#include "engine/core/geometry.h"

#include <cstdint>
#include <vector>

constexpr int kMaxParts = 600; // parts of one run
constexpr int kMaxPartRecords = 2 * kMaxParts;

// One laser record of LPCOMBI.DAT (324 bytes), kept as read for the placement of laser parts.
struct LpCombiRecord {
    uint8_t bytes[324];
};
static_assert(sizeof(LpCombiRecord) == 324);

// The part records: 2N records, record i the part i and record N + i its second variant. Within
// each half the regular parts come first.
extern NsTmpRecord parts_list[kMaxPartRecords];
extern int16_t part_count;    // N
extern int16_t regular_count; // R: first-half records whose filler byte is 0

// One entry per part, indexed like the first half of the part records.
extern std::vector<aPart> Fparts;           // geometry from FNPARTS.DAT
extern std::vector<r_aPart> Fpartsr;        // real array data from FNPARTSR.DAT
extern std::vector<LpCombiRecord> lFpartsr; // laser records from LPCOMBI.DAT (Combi only)
extern int16_t fnparts_number[kMaxParts];   // 0-based position of the part in FNPARTS.DAT
extern int16_t part_number[kMaxParts];      // the part's own index
extern uint32_t min_area;                   // the smallest part area over all parts

// Clamp heights in cells for the Combi nest type (get_clamp_heigth).
extern int32_t laser_clamp_height;
extern int32_t punch_clamp_height;

// Empties the part table (for tests and a new run).
void Reset_part_table();

// The part of a part record, and whether the record is a second variant or a filler part.
inline int Entry_part(int entry) {
    return entry < part_count ? entry : entry - part_count;
}
inline bool Is_rotated_entry(int entry) {
    return entry >= part_count;
}
inline bool Is_filler_entry(int entry) {
    return (regular_count <= entry && entry < part_count) || entry >= part_count + regular_count;
}

// The shape (orientation) a part record uses: 0 for a first-half record; for a second-half record
// 1 when the part has 2 or 4 shapes, 2 when it has 8. Any other count is fatal.
int16_t RotShapeIndex(int entry);
