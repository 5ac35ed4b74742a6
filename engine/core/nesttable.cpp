// The nest table and placed list: painting placed entries, clearances between entries, and the
// operations that tie an entry to its placed-block record.
#include "engine/core/nesttable.h"

#include "datalib/nsdata.h"
#include "engine/core/fnstate.h"
#include "engine/core/parttable.h"
#include "engine/core/trialstate.h"

#include <cstring>

// Holds a sheet trial in two arrays that share one index: entries in 16-bit cells from the strip
// origin, and placed-block records in sheet coordinates. Set_FnestParts derives an entry from its
// record and Fnest2Loc a record from its entry; neither changes nest_count or placed_list_count.
// Painting walks the first nest_count entries and hands those that meet the window to the part
// tables, singles and combinations to Fparts, arrays to Fpartsr. Slide_left measures clearances on
// the entries but moves both forms, so an entry and its record must already agree when it is
// called.
aNestPart FnestParts[kNestTableSize];
aNestPart sFnestParts[kNestTableSize];
int16_t nest_count = 0;

PlacedBlock placed_list[kNestTableSize];
int16_t placed_list_count = 0;

void Reset_nest_tables() {
    std::memset(FnestParts, 0, sizeof FnestParts);
    std::memset(sFnestParts, 0, sizeof sFnestParts);
    nest_count = 0;
    std::memset(placed_list, 0, sizeof placed_list);
    placed_list_count = 0;
}

// ---- entries ----

CellRect aNestPart::box(int32_t shiftX) const {
    // The far edges are inclusive, hence the minus one: an entry at x 10 with size 5 covers
    // columns 10 to 14.
    const int32_t x = pos.x + shiftX;
    return CellRect{static_cast<int16_t>(x), pos.y, static_cast<int16_t>(x + size.x - 1),
                    static_cast<int16_t>(pos.y + size.y - 1)};
}

// An unknown type counts as no parts here, whereas Fnest2Loc reports it through fnerror.
int32_t aNestPart::copies() const {
    switch (type) {
    case kNestSingle:
        return 1;
    case kNestCombi:
        return Fparts[static_cast<size_t>(part)].combi.placement_count;
    case kNestArrayX:
    case kNestArrayY:
        return array.item_total;
    default:
        return 0;
    }
}

namespace {

// The outline of a single or combination entry.
const aBound& entry_outline(const aNestPart& e) {
    const aPart& p = Fparts[static_cast<size_t>(e.part)];
    // A combination is measured by its joint outline, so e.shape is not read for it.
    if (e.type == kNestCombi)
        return p.combi;
    return p.shape(e.shape);
}

bool is_outline_entry(const aNestPart& e) {
    return e.type == kNestSingle || e.type == kNestCombi;
}

// The shift applied here must be the one the caller used for its box test, or entries would be
// chosen by one position and painted at another.
void paint_entry(const aNestPart& e, aGrid& grid, const CellRect& window, int32_t shiftX,
                 int32_t& counter) {
    const aPart& part = Fparts[static_cast<size_t>(e.part)];
    const CellPos at{static_cast<int16_t>(e.pos.x + shiftX), e.pos.y};
    if (e.type == kNestArrayX || e.type == kNestArrayY)
        Fpartsr[static_cast<size_t>(e.part)].occupy_array(grid, window, at, e.type, e.array, part,
                                                          counter);
    else
        part.occupy_entry(grid, window, at, e.shape, e.type, counter);
}

} // namespace

// Counts the free cells from this entry to one further along the axis. Two outlines are compared
// cell by cell; once an array is involved only the boxes count, and nothing checks that they share
// a row or column. With this entry at x 10, size 5, and the other at x 18, the boxes give 18 - 10
// - 5 = 3, columns 15 to 17. A negative result means overlap or the wrong side, or, for outlines,
// no shared row or column.
int16_t aNestPart::gap(const aNestPart& other, int direction) const {
    const int32_t du = other.pos.x - pos.x, dv = other.pos.y - pos.y;
    if (is_outline_entry(*this) && is_outline_entry(other)) {
        const CellPos offset{static_cast<int16_t>(du), static_cast<int16_t>(dv)};
        const aBound& a = entry_outline(*this);
        const aBound& b = entry_outline(other);
        return direction == 0 ? a.gap_x(b, offset) : a.gap_y(b, offset);
    }
    return static_cast<int16_t>(direction == 0 ? du - size.x : dv - size.y);
}

void aNestPart::occupy_coarse(aScaledGrid& grid) const {
    const aPart& p = Fparts[static_cast<size_t>(part)];
    if (type == kNestArrayX || type == kNestArrayY)
        Fpartsr[static_cast<size_t>(part)].occupy_coarse_array(grid, pos, type, array, p);
    else
        p.occupy_coarse_entry(grid, pos, shape, type);
}

// ---- painting placed entries into a window ----

void occupy_placed_shifted(aGrid& grid, CellPos corner, CellPos size, int32_t& counter,
                           int32_t shiftX) {
    const CellRect window{corner.x, corner.y, static_cast<int16_t>(corner.x + size.x - 1),
                          static_cast<int16_t>(corner.y + size.y - 1)};
    for (int i = 0; i < nest_count; ++i) {
        const aNestPart& e = FnestParts[i];
        // The box test spares entries outside the window the work on their outlines. A box that
        // meets the window may still paint nothing there.
        if (rects_overlap(e.box(shiftX), window))
            paint_entry(e, grid, window, shiftX, counter);
    }
}

void occupy_placed(aGrid& grid, CellPos corner, CellPos size, int32_t& counter) {
    occupy_placed_shifted(grid, corner, size, counter, 0);
}

void free_part_holes(aGrid& grid, int32_t& counter, int16_t partIndex, int16_t shapeIndex) {
    Fparts[static_cast<size_t>(partIndex)].shape(shapeIndex).free_holes(grid, counter);
}

// ---- entries and placed-block records ----

void Set_FnestParts(int record, int16_t orientation, int32_t type, const aArrayFit* arrayData,
                    int32_t width, int32_t height) {
    const bool isArray = type == kNestArrayX || type == kNestArrayY;
    // The array's own extent replaces the width and height passed in. This must come before y is
    // worked out, because the mirrored case subtracts the height.
    if (isArray && arrayData != nullptr) {
        width = arrayData->extent.x;
        height = arrayData->extent.y;
    }
    PlacedBlock& r = placed_list[record];
    const int32_t x = r.x0 - strip_x0;
    // When the machine counts from the top, y is mirrored at sheet_y1 and the height turns the far
    // edge into the entry's corner: sheet_y1 1000, height 200 and r.y0 100 give 700.
    const int32_t y =
        machine_kind == kMachineKindFromTop ? sheet_y1 - height - r.y0 : r.y0 - strip_y0;
    aNestPart e;
    // Clears the reserved and tail bytes and window_fill too, so that no stack contents reach the
    // table.
    std::memset(&e, 0, sizeof e);
    e.part = static_cast<int16_t>(Entry_part(r.entry));
    e.pos = CellPos{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    e.shape = orientation;
    e.size = CellPos{static_cast<int16_t>(width), static_cast<int16_t>(height)};
    e.type = type;
    if (isArray && arrayData != nullptr)
        e.array = *arrayData;
    FnestParts[record] = e;
    r.window_fill = 0;
    // The no-compaction switch of the configuration in memory holds only until the first entry
    // of the run is made.
    NsConfiguration().engine_value_3 = 0;
}

void Fnest2Loc(int entry, int16_t blockNumber) {
    const aNestPart& e = FnestParts[entry];
    int32_t copies = 0;
    switch (e.type) {
    case kNestSingle:
        copies = 1;
        break;
    case kNestCombi:
        copies = Fparts[static_cast<size_t>(e.part)].combi.placement_count;
        break;
    case kNestArrayX:
    case kNestArrayY:
        copies = e.array.item_total;
        break;
    default:
        // Should fnerror return, the record is still written, with zero copies.
        fnerror("Fnest2Loc  Illegal nest type in FnestParts.", 101);
    }
    PlacedBlock r{};
    r.entry = e.part;
    r.block = blockNumber;
    r.x0 = e.pos.x + strip_x0;
    r.y0 = e.pos.y + strip_y0;
    // The far corner includes the part spacing, gap_b along x and gap_a along y: x0 100, size 50
    // and gap_b 4 give x1 154.
    r.x1 = r.x0 + e.size.x + gap_b;
    r.y1 = r.y0 + e.size.y + gap_a;
    r.edge_flags = 0;
    r.window_fill = e.window_fill;
    r.copies = copies;
    placed_list[entry] = r;
}

void Slide_left(int record) {
    PlacedBlock& r = placed_list[record];
    // Records counted from the top and parts placed inside a hole stay where they are.
    if (machine_kind == kMachineKindFromTop || r.window_fill == 1)
        return;
    aNestPart& self = FnestParts[record];
    const int32_t spanLow = r.y0, spanHigh = r.y0 + self.size.y;

    int nearest = -1;
    int32_t distance = 0;
    for (int k = 0; k < nest_count; ++k) {
        if (k == record)
            continue;
        aNestPart& other = FnestParts[k];
        const int32_t low = other.pos.y + strip_y0, high = low + other.size.y;
        // Neighbours further than gap_a above or below the record cannot hold it back.
        if (high + gap_a < spanLow || low > spanHigh + gap_a)
            continue;
        // Spans that only touch share no row of cells: move the neighbour one cell towards the
        // record for the measurement.
        const int16_t savedY = other.pos.y;
        if (high == spanLow)
            other.pos.y = static_cast<int16_t>(other.pos.y + 1);
        else if (spanHigh == low)
            other.pos.y = static_cast<int16_t>(other.pos.y - 1);
        // Measured from the neighbour to the record, so a negative value means it is not on the
        // left or shares no row, and it is passed over. The saved y must be restored before that
        // test, or the skip would leave the table changed.
        const int32_t d = other.gap_x(self);
        other.pos.y = savedY;
        if (d < 0)
            continue;
        if (nearest < 0 || d < distance ||
            (d == distance && FnestParts[nearest].type == kNestArrayY && nearest != 0)) {
            nearest = k;
            distance = d;
        }
    }
    // Without a neighbour on the left the record stays put; it is not pushed to the strip edge.
    if (nearest < 0)
        return;
    // The move is the distance less gap_b: distance 12 and gap_b 4 move the record by 8. Beside a
    // kNestArrayY entry gap_b is added first, so the same record moves by the full 12.
    if (FnestParts[nearest].type == kNestArrayY)
        distance += gap_b;
    if (distance - gap_b < 1)
        return;
    int32_t x0 = r.x0 + gap_b - distance;
    if (x0 < strip_x0)
        x0 = strip_x0;
    // The part put first in a ZRN corner is no entry of the table: a record beside it stops at
    // its far side.
    if (r.y0 < preset_corner_y && x0 < preset_corner_x)
        x0 = preset_corner_x;
    // The left-edge rule of a free rectangle that reaches above the dead zone: the part's own
    // spacing may hang over the sheet's left edge.
    if (x0 == sheet_x0)
        x0 -= parts_list[r.entry].trim_x0;
    // The limits above may have put x0 to the right of the record, so only a real move to the left
    // is carried out, by the same amount in record and entry.
    const int32_t move = r.x0 - x0;
    if (move >= 1) {
        r.x0 -= move;
        r.x1 -= move;
        self.pos.x = static_cast<int16_t>(self.pos.x - move);
    }
}
