// The part table of a run and the rules that map a part record to its part and orientation.
#include "engine/core/parttable.h"

#include <cstring>
#include <limits>

// Holds the shared tables of a run, which the readers fill and the search uses, and maps a record
// to its shape. Reset_part_table empties them together, since they are indexed by the same part
// numbers.
NsTmpRecord parts_list[kMaxPartRecords];
int16_t part_count = 0;
int16_t regular_count = 0;

std::vector<aPart> Fparts;
std::vector<r_aPart> Fpartsr;
std::vector<LpCombiRecord> lFpartsr;
int16_t fnparts_number[kMaxParts];
int16_t part_number[kMaxParts];
uint32_t min_area = std::numeric_limits<uint32_t>::max();

int32_t laser_clamp_height = 0;
int32_t punch_clamp_height = 0;

void Reset_part_table() {
    std::memset(parts_list, 0, sizeof parts_list);
    part_count = 0;
    regular_count = 0;
    Fparts.clear();
    Fpartsr.clear();
    lFpartsr.clear();
    std::memset(fnparts_number, 0, sizeof fnparts_number);
    std::memset(part_number, 0, sizeof part_number);
    min_area = std::numeric_limits<uint32_t>::max();
    laser_clamp_height = 0;
    punch_clamp_height = 0;
}

int16_t RotShapeIndex(int entry) {
    if (entry < part_count)
        return 0;
    // With 10 parts, entry 13 is the second variant of part 3. Fparts must be loaded before a
    // second-half entry is asked for.
    const aPart& part = Fparts[static_cast<size_t>(entry - part_count)];
    switch (part.shape_count) {
    case 2:
    case 4:
        return 1;
    case 8:
        return 2;
    default:
        fnerror("RotShapeIndex  Illegal singlecount detected.", 102);
    }
}
