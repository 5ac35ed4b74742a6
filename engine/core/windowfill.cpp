// The window fill of placed copies with holes, the repetition of its fillers in like copies, the
// hole tables, and the orientation and offset of a copy inside its entry.
#include "engine/core/windowfill.h"

#include "engine/core/blockplace.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/gridplace.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "engine/core/trialstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Puts further parts into the holes of copies already placed, then repeats the same fillers in
// other copies of that part and orientation instead of searching again. Fill_holes and
// Window_nest_new each prepare the hole_filled table and then run the same walk, which gives a
// host copy to Fill_copy_holes and the entries that come out of it to the repetition. The marks in
// hole_filled keep a copy from being filled twice, and those in hole_effective end searches that
// placed nothing. Marks are looked up by entry index, so the table needs a row for each visited
// entry before the walk starts.
std::vector<std::vector<uint8_t>> hole_filled;
int16_t hole_filled_kept = 0;
uint8_t hole_filled_fresh = 1;
std::vector<std::vector<uint8_t>> hole_effective;
int16_t processed_mark = 0;

namespace {

// What differs between the window fill of the step-area nesting (Fill_holes) and that of the area
// fills (Window_nest_new); the walk over entries and copies is shared.
struct FillPath {
    bool records;            // new entries get block numbers and placed-block records
    bool skip_window_fills;  // entries placed in holes are not visited themselves
    const char* append_text; // the fatal text of a failed append of a repeated filler
};

constexpr FillPath kFillHoles{true, true, "Fillup_same_shape  temp aNestPart allocation failed."};
constexpr FillPath kWindowNew{false, false, "Fillup_same temp aNestPart allocation failed."};

// Numbers the entries from .. to - 1 in order. The counter goes up first: with block_number at 7,
// two new entries get 8 and 9.
void make_records(int from, int to) {
    for (int i = from; i < to; ++i) {
        ++block_number;
        Fnest2Loc(i, block_number);
        ++regular_placed;
    }
}

// False too for an orientation outside the part's shapes. fill_entries asks this first because
// effective() indexes its row without a range check.
bool has_holes(int16_t part, int16_t orientation) {
    const aPart& p = Fparts[static_cast<size_t>(part)];
    if (orientation < 0 || orientation >= p.shape_count)
        return false;
    return p.shape(orientation).hole_count > 0 && !p.shape(orientation).holes.empty();
}

uint8_t& effective(int16_t part, int16_t orientation) {
    // Building the table sets its marks back to 1, so it is done only while there are fewer rows
    // than parts.
    if (hole_effective.size() < Fparts.size())
        Alloc_hole_effective();
    return hole_effective[static_cast<size_t>(part)][static_cast<size_t>(orientation)];
}

uint8_t& filled_mark(int entry, int copy) {
    std::vector<uint8_t>& row = hole_filled[static_cast<size_t>(entry)];
    // A row shorter than the copy asked for grows with zeros. The returned reference is good only
    // until the same row grows again.
    if (row.size() <= static_cast<size_t>(copy))
        row.resize(static_cast<size_t>(copy) + 1, 0);
    return row[static_cast<size_t>(copy)];
}

// The copy's position in cells; false (with a warning, once per entry) for a copy of a staggered
// array, whose offsets the part files do not give: such copies are not filled.
bool copy_position(int entry, int copy, CellPos& at, bool& warned) {
    const aNestPart& e = FnestParts[entry];
    double off[2] = {0, 0};
    if (!Get_shape_offset(off, e.part, e.type, copy, entry)) {
        if (!warned)
            disp_error("Get_shape_offset  staggered array is not supported.", 104);
        warned = true;
        return false;
    }
    at = CellPos{static_cast<int16_t>(e.pos.x + Real_to_cells(off[0])),
                 static_cast<int16_t>(e.pos.y + Real_to_cells(off[1]))};
    return true;
}

// Appends a copy of filler entry k moved from the host to another copy.
void append_filler(const FillPath& path, int k, CellPos host, CellPos copy) {
    if (nest_count >= kNestTableSize)
        fnerror(path.append_text, 103);
    const aNestPart& f = FnestParts[k];
    aNestPart e;
    std::memset(&e, 0, sizeof e);
    e.part = f.part;
    // The filler keeps its distance from the host: at x 12 in a host at x 10, it goes to x 42 in a
    // copy at x 40.
    e.pos = CellPos{static_cast<int16_t>(f.pos.x - host.x + copy.x),
                    static_cast<int16_t>(f.pos.y - host.y + copy.y)};
    e.shape = f.shape;
    e.size = f.size;
    e.type = kNestSingle;
    e.window_fill = 1;
    FnestParts[nest_count] = e;
    ++nest_count;
    placed_list_count = nest_count;
    if (path.records)
        make_records(nest_count - 1, nest_count);
    Fparts[static_cast<size_t>(f.part)].quantity -= 1;
}

// The repetition shared by Fillup_same_shape and Fillup_same.
int fillup(const FillPath& path, int16_t part, int16_t orientation, CellPos host, int firstEntry,
           int hostCopy, int entryLimit, int firstNew, int endNew, int32_t places) {
    if (firstNew >= endNew)
        return 1;
    for (int i = firstEntry; i < entryLimit; ++i) {
        const aNestPart& e = FnestParts[i];
        if (e.part != part)
            continue;
        bool warned = false;
        const int copies = e.copies();
        // In the host's own entry the walk has already passed the earlier copies, so the search
        // starts right behind the host; later entries start at copy 0.
        for (int j = i == firstEntry ? hostCopy + 1 : 0; j < copies; ++j) {
            if (Window_count_exceeds_quantity())
                return 1;
            if (Copy_orientation(i, e.part, e.type, j) != orientation || filled_mark(i, j) != 0)
                continue;
            CellPos at{0, 0};
            if (!copy_position(i, j, at, warned))
                continue;
            for (int k = firstNew; k < endNew; ++k) {
                append_filler(path, k, host, at);
                // Set with the first filler, so a copy whose set is cut short by the places still
                // counts as filled.
                filled_mark(i, j) = 1;
                // places still includes the filler just appended. With 2 at the start, the first
                // filler leaves 1 and the second returns 0, so exactly 2 are added.
                if (places <= 1)
                    return 0;
                --places;
            }
        }
    }
    return 1;
}

// The walk shared by Fill_holes and Window_nest_new over the copies of entries first .. limit - 1.
// 0 when a window fill failed.
int fill_entries(const FillPath& path, int first, int limit) {
    // Index of the current host's first filler. It moves up after each filled host, so fillers of
    // earlier hosts are not repeated.
    int n = nest_count;
    for (int i = first; i < limit; ++i) {
        if (path.skip_window_fills && FnestParts[i].window_fill == 1)
            continue;
        const int16_t part = FnestParts[i].part;
        const int32_t type = FnestParts[i].type;
        const int copies = FnestParts[i].copies();
        bool warned = false;
        for (int j = 0; j < copies; ++j) {
            if (Places_left(-1) < 1)
                return 1;
            const int16_t o = Copy_orientation(i, part, type, j);
            if (!has_holes(part, o) || effective(part, o) == 0 || filled_mark(i, j) != 0)
                continue;
            CellPos at{0, 0};
            if (!copy_position(i, j, at, warned))
                continue;
            std::memset(window_fill_count, 0, sizeof window_fill_count);
            const int before = nest_count;
            if (Fill_copy_holes(part, o, at, Places_left(-1)) != 1)
                return 0;
            // Nothing fitted, so later copies in this orientation are passed over until the marks
            // are set again.
            if (nest_count == before) {
                effective(part, o) = 0;
                continue;
            }
            filled_mark(i, j) = 1;
            if (path.records)
                make_records(before, nest_count);
            if (!Window_count_exceeds_quantity() && Places_left(-1) > 0) {
                // Taken before the repetition appends anything, so that it does not repeat its own
                // copies.
                const int end = nest_count;
                const int done =
                    path.records
                        ? Fillup_same_shape(part, o, at, i, j, limit, n, Places_left(-1))
                        : Fillup_same(part, o, at, i, j, limit, before, end, Places_left(-1));
                if (done == 0)
                    return 1;
            }
            n = nest_count;
        }
        if (!Any_part_quantity() || Places_left(-1) < 1)
            return 1;
    }
    return 1;
}

} // namespace

int Alloc_hole_filled() {
    const bool keep = fnconf.fill_window_first != 0 && hole_filled_fresh == 0;
    std::vector<std::vector<uint8_t>> kept;
    try {
        // Only rows covered by the last build are kept. With 5 entries then and 8 now, rows 0 to 4
        // get their marks back and 5 to 7 start at zero.
        if (keep)
            kept.assign(
                hole_filled.begin(),
                hole_filled.begin() +
                    std::min<size_t>(hole_filled.size(), static_cast<size_t>(hole_filled_kept)));
        std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(nest_count));
        for (int i = 0; i < nest_count; ++i)
            rows[static_cast<size_t>(i)].assign(
                static_cast<size_t>(std::max(FnestParts[i].copies(), 0)), 0);
        // With fewer entries than at the last build nothing is restored, as the kept rows could
        // run past the new table.
        if (keep && nest_count >= hole_filled_kept)
            for (size_t i = 0; i < kept.size(); ++i)
                rows[i] = kept[i];
        // The table is replaced only when complete, so a failed allocation leaves the old marks in
        // place.
        hole_filled = std::move(rows);
    } catch (const std::bad_alloc&) {
        disp_error("Alloc_hole_filled  table allocation failed.", 39);
        return 0;
    }
    hole_filled_kept = nest_count;
    hole_filled_fresh = 0;
    return 1;
}

int Alloc_hole_filled(int first) {
    try {
        // Rows below first keep their marks. Rows newly added below first stay empty and grow in
        // filled_mark.
        hole_filled.resize(static_cast<size_t>(std::max<int>(nest_count, 0)));
        for (int i = std::max(first, 0); i < nest_count; ++i)
            hole_filled[static_cast<size_t>(i)].assign(
                static_cast<size_t>(std::max(FnestParts[i].copies(), 0)), 0);
    } catch (const std::bad_alloc&) {
        disp_error("Alloc_hole_filled  table allocation failed.", 39);
        return 0;
    }
    return 1;
}

int Alloc_hole_effective() {
    try {
        hole_effective.assign(Fparts.size(), {});
        for (size_t i = 0; i < Fparts.size(); ++i)
            hole_effective[i].assign(
                static_cast<size_t>(std::max<int16_t>(Fparts[i].shape_count, 0)), 1);
    } catch (const std::bad_alloc&) {
        disp_error("Alloc_hole_effective  table allocation failed.", 40);
        return 0;
    }
    return 1;
}

// Fill_holes calls this at its start, so an orientation given up in one call is tried again in the
// next. Window_nest_new does not, and goes by the marks it finds.
void Reset_hole_effective() {
    if (hole_effective.size() < Fparts.size())
        Alloc_hole_effective();
    for (auto& row : hole_effective)
        std::fill(row.begin(), row.end(), 1);
}

int Fill_holes() {
    if (!Alloc_hole_filled())
        return 0;
    Reset_hole_effective();
    const int limit = nest_count;
    // A failed window fill of one copy ends the walk; the entries visited so far stay visited.
    fill_entries(kFillHoles, processed_mark, limit);
    // The mark stops at the old count, not behind the new fillers. The next call starts at those
    // and skips them by their window_fill.
    processed_mark = static_cast<int16_t>(limit);
    return 1;
}

int Window_nest_new(int first) {
    if (!Alloc_hole_filled(first))
        return 0;
    fill_entries(kWindowNew, first, nest_count);
    return 1;
}

// The grid covers only this shape, not the sheet; the holes are freed in it together and then
// searched one by one. The result is 1 even when nothing fits, so fill_entries compares nest_count
// before and after.
int Fill_copy_holes(int16_t part, int16_t orientation, CellPos position, int32_t places) {
    const aShape& s = Fparts[static_cast<size_t>(part)].shape(orientation);
    aGrid grid(s.width, s.height);
    grid.fill(0);
    int32_t freed = 0;
    free_part_holes(grid, freed, part, orientation);
    const CellPos dims{s.width, s.height};
    for (int16_t h = 0; h < s.hole_count && static_cast<size_t>(h) < s.holes.size(); ++h) {
        const aBound& hole = s.holes[static_cast<size_t>(h)];
        if (hole.boundx.empty())
            continue;
        // The box around the boundary points limits the search: (2,3), (6,3) and (6,8) give lo
        // (2,3) and hi (6,8). The first point seeds both corners, hence the test for an empty
        // list.
        CellPos lo = hole.boundx.front(), hi = hole.boundx.front();
        for (const CellPos& c : hole.boundx) {
            lo = CellPos{std::min(lo.x, c.x), std::min(lo.y, c.y)};
            hi = CellPos{std::max(hi.x, c.x), std::max(hi.y, c.y)};
        }
        Grid_nest_region(grid, places, dims, position, freed, lo, hi);
    }
    return 1;
}

int Fillup_same_shape(int16_t part, int16_t orientation, CellPos host, int firstEntry, int hostCopy,
                      int entryLimit, int firstFiller, int32_t places) {
    // nest_count is read here as the end of the range, so the fillers must be the last entries in
    // the table.
    return fillup(kFillHoles, part, orientation, host, firstEntry, hostCopy, entryLimit,
                  firstFiller, nest_count, places);
}

int Fillup_same(int16_t part, int16_t orientation, CellPos model, int firstEntry, int instance,
                int entryLimit, int firstNew, int lastNew, int32_t places) {
    return fillup(kWindowNew, part, orientation, model, firstEntry, instance, entryLimit, firstNew,
                  lastNew, places);
}

int16_t Copy_orientation(int entry, int16_t part, int32_t type, int copy) {
    const aNestPart& e = FnestParts[entry];
    const aPart& p = Fparts[static_cast<size_t>(part)];
    switch (type) {
    case kNestSingle:
        return e.shape;
    case kNestCombi:
        return copy >= 0 && static_cast<size_t>(copy) < p.combi.place.size()
                   ? p.combi.place[static_cast<size_t>(copy)].shape
                   : e.shape;
    case kNestArrayX:
    case kNestArrayY: {
        const aArray& a = type == kNestArrayX ? p.x_array : p.y_array;
        const int rows = std::max<int>(e.array.rows, 1);
        const int perRow = std::max(e.array.item_total / rows, 1);
        // Orientations alternate within a row, and each row starts again with shape_a. With
        // item_total 10 and 2 rows, perRow is 5, so copy 5 opens the second row as shape_a
        // although 5 is odd.
        return (copy % perRow) % 2 == 0 ? a.shape_a : a.shape_b;
    }
    default:
        return e.shape;
    }
}

int Get_shape_offset(double offset[2], int16_t part, int32_t type, int copy, int entry) {
    const aPart& p = Fparts[static_cast<size_t>(part)];
    const r_aPart& r = Fpartsr[static_cast<size_t>(part)];
    offset[0] = offset[1] = 0;
    if (type == kNestCombi) {
        offset[0] = copy == 0 ? r.x_array.offset_a_x : r.x_array.offset_b_x;
        offset[1] = copy == 0 ? r.x_array.offset_a_y : r.x_array.offset_b_y;
        return 1;
    }
    if (type != kNestArrayX && type != kNestArrayY)
        return 1;
    // Either array being staggered refuses the copy, whichever direction the entry runs.
    if (p.x_array.staggered != 0 || p.y_array.staggered != 0)
        return 0;
    const aNestPart& e = FnestParts[entry];
    // Must match perRow in Copy_orientation, or offset and orientation would disagree. With k at
    // 5, copy 7 is row 1, place 2.
    const int k = std::max(e.array.item_total / std::max<int>(e.array.rows, 1), 1);
    const int row = copy / k, c = copy % k;
    if (type == kNestArrayX) {
        const r_aArray& A = r.x_array;
        if (c % 2 == 0) {
            offset[0] = (c / 2) * A.pitch_a + A.offset_a_x;
            offset[1] = A.offset_a_y;
        } else {
            // Counts the b shapes from zero: c 1 gives 0 pitches, c 3 gives 1.
            offset[0] = ((c + 1) / 2 - 1) * A.pitch_b + A.offset_b_x;
            offset[1] = A.offset_b_y;
        }
        offset[1] += row * A.value7;
    } else {
        const r_aArray& B = r.y_array;
        if (c % 2 == 0) {
            offset[0] = B.offset_a_x;
            offset[1] = (c / 2) * B.pitch_a + B.offset_a_y;
        } else {
            offset[0] = B.offset_b_x;
            offset[1] = ((c + 1) / 2 - 1) * B.pitch_b + B.offset_b_y;
        }
        offset[0] += row * B.value6;
    }
    return 1;
}

int32_t Real_to_cells(double value) {
    const double q = value / grid_unit;
    // Converting an out-of-range double to an integer is undefined, so this comes before the cast.
    // The negated tests also catch NaN, which gives 0; other values stop at the int32_t limits.
    if (!(q > -2147483648.0) || !(q < 2147483647.0))
        return q > 0 ? 2147483647 : (q < 0 ? -2147483647 - 1 : 0);
    int32_t t = static_cast<int32_t>(q);
    // A positive quotient with a fraction rounds up: 2.3 is cut to 2 and becomes 3, while 2.0
    // stays 2. The test above leaves room for the increment.
    if (q != static_cast<double>(t))
        ++t;
    return t;
}
