// The block placement: part choice, block counts, staggered layouts, block recording and the
// step-area queue of free rectangles.
#include "engine/core/blockplace.h"

#include "datalib/nsdata.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/gridplace.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"
#include "engine/core/trialstate.h"

#include <algorithm>
#include <cstring>

// Fills a free rectangle of the sheet with one block of part copies and writes the block down as
// placed records. Place_in_rect asks a chooser for a part; the chooser runs Eval_block per
// candidate, which chains Set_part, Fit_rect and Count_block, and finish makes the winner current
// again. Record_block or Record_staggered then turns the block into records through add_record,
// which also keeps the sheet's counts and closes the sheet when it is full. Step_area_queue
// repeats this on what is left of the rectangle. The current part, its trims and the staggered
// flag are shared globals that each evaluation overwrites, so recording must directly follow a
// successful choice.
StaggeredLayout staggered_layout{};
StaggeredLayout staggered_winner{};

namespace {

// Cleared at the start of Count_block and set back to the winner's value by finish; Place_in_rect
// reads it afterwards to pick the recorder.
bool block_staggered = false; // the last Count_block laid out a staggered block

// The clamp clearance of a part's laser record for a block kind (cells; -1 = none): four int32
// at the end of the 324-byte record, single, combination, array x, array y.
constexpr size_t kLaserClearanceOffset = 308;

int32_t laser_clearance(int part, int kind) {
    if (part < 0 || static_cast<size_t>(part) >= lFpartsr.size() || kind < 0 || kind > 3)
        return -1;
    int32_t v = -1;
    // Copied bytewise, so the record needs no int32 alignment. Kind 3 reads offset 308 + 12 = 320,
    // the last four bytes of the record.
    std::memcpy(&v, lFpartsr[static_cast<size_t>(part)].bytes + kLaserClearanceOffset + 4 * kind,
                sizeof v);
    return v;
}

int32_t pitch_x_of(int entry) {
    const NsTmpRecord& r = parts_list[entry];
    return r.trim_x0 + r.trim_x1 + r.size_x;
}

int32_t pitch_y_of(int entry) {
    const NsTmpRecord& r = parts_list[entry];
    return r.trim_y0 + r.trim_y1 + r.size_y;
}

// Entries lie in two halves: p for the part as given and p + part_count for its rotated form. The
// argument must therefore be a part index, not an entry.
bool rotated_active(int part) {
    return parts_list[part + part_count].quantity >= 1;
}

// Mode 1 filters by group letter in the first pass. In pass 2, Place_in_rect asks with mode 2
// first, for entries whose count from pass 1 is not yet used up, and then with mode 3, for entries
// of the group without such a count.
bool mode_accepts(int entry, int mode, uint8_t group) {
    const uint8_t letter = parts_list[entry].priority;
    switch (mode) {
    case 1:
        return letter == group;
    case 2:
        return placed_per_entry[entry] > 0;
    case 3:
        return letter == group && placed_per_entry[entry] == 0;
    default:
        return true;
    }
}

bool long_part_priority() {
    return (fnconf.shape_options & 3) == 0;
}

// Singles are tried for an entry unless an array or combination was found for it (with the long
// part priority off, only when the part also has its rotation flag and the common-cut priority
// is "S").
bool singles_allowed(int part, bool found) {
    if (!found)
        return true;
    if (long_part_priority())
        return false;
    return !(Fparts[static_cast<size_t>(part)].rotation != 0 &&
             NsConfiguration().common_cut_priority == 'S');
}

// A full copy of the best block so far, needed because evaluating the next entry overwrites the
// globals that describe it. The layout is filled only when staggered is set.
struct Candidate {
    bool any = false;
    int entry = 0;
    int kind = 0;
    FreeRect rect{};
    int32_t nx = 0, ny = 0;
    aArrayFit array{};
    bool staggered = false;
    StaggeredLayout layout{};
    int32_t score = 0;
};

void take(Candidate& best, int32_t score, int entry, int kind, const FreeRect& r, int32_t nx,
          int32_t ny, const aArrayFit& array) {
    // A tie keeps the earlier candidate, so the order of the tries matters: lower part index
    // first, and within a part array, combination, then single. The any flag lets a first
    // candidate win even with a score of 0.
    if (best.any && score <= best.score)
        return;
    best.any = true;
    best.score = score;
    best.entry = entry;
    best.kind = kind;
    best.rect = r;
    best.nx = nx;
    best.ny = ny;
    best.array = array;
    // Taken from the global, so take must run before another Eval_block call changes it.
    best.staggered = block_staggered;
    if (block_staggered)
        best.layout = staggered_layout;
}

// The winner becomes the current part and hands out its block.
int finish(const Candidate& best, FreeRect& rect, int32_t& nx, int32_t& ny, int& kind,
           aArrayFit& array) {
    if (!best.any)
        return 0;
    // The entry evaluated last is often not the winner, and the recorders read part size and trims
    // from the globals, so the winner has to be set again here.
    Set_part(best.entry, best.kind);
    rect = best.rect;
    nx = best.nx;
    ny = best.ny;
    kind = best.kind;
    array = best.array;
    block_staggered = best.staggered;
    if (best.staggered)
        staggered_winner = best.layout;
    return 1;
}

// The array of an entry, along y first when reduce_order is 1, along x first otherwise; the other
// direction when the first holds fewer than 2 copies.
bool try_array(const FreeRect& rect, int entry, FreeRect& out, int32_t& nx, int32_t& ny, int& kind,
               aArrayFit& array, int16_t& yield) {
    const int first = reduce_order == 1 ? kBlockArrayY : kBlockArrayX;
    for (int k : {first, first == kBlockArrayY ? kBlockArrayX : kBlockArrayY}) {
        // Eval_block shrinks the rectangle to the block, so each direction starts from a fresh
        // copy.
        FreeRect r = rect;
        int32_t fce = 0;
        int16_t single = 0;
        aArrayFit a{};
        Eval_block(r, nx, ny, fce, entry, k, a, yield, single, 0);
        // Count_block gives nx = 1 for an array that fits, whatever its size; the copies are in
        // item_total. An array of one copy is refused and left to the other kinds.
        if (a.item_total >= 2 && nx > 0) {
            out = r;
            kind = k;
            array = a;
            return true;
        }
    }
    return false;
}

bool try_combi(const FreeRect& rect, int entry, FreeRect& out, int32_t& nx, int32_t& ny,
               int16_t& yield) {
    const int part = Entry_part(entry);
    // A combination is placed whole: with 3 members and only 2 copies or 2 places left, it is not
    // tried.
    const int32_t members = Fparts[static_cast<size_t>(part)].combi.placement_count;
    if (members < 1 || quantity_left[part] < members || Places_left(entry) < members)
        return false;
    FreeRect r = rect;
    int32_t fce = 0;
    int16_t single = 0;
    aArrayFit a{};
    Eval_block(r, nx, ny, fce, entry, kBlockCombi, a, yield, single, 0);
    if (nx <= 0 || ny <= 0)
        return false;
    out = r;
    return true;
}

// The array and the combination of a part in the free shape and combination nests (for a part with
// more than one copy left), each taken into `best` with the score `score(rect, yield)` gives it.
// True when either was found.
template <typename Score>
bool take_array_and_combi(Candidate& best, const FreeRect& rect, int p, Score score) {
    if ((nest_type != kNestTypeShape && nest_type != kNestTypeCombi) || quantity_left[p] <= 1)
        return false;
    bool found = false;
    FreeRect r{};
    int32_t cx = 0, cy = 0;
    int k = 0;
    aArrayFit a{};
    int16_t yield = 0;
    if (try_array(rect, p, r, cx, cy, k, a, yield)) {
        take(best, score(r, yield), p, k, r, cx, cy, a);
        found = true;
    }
    if (try_combi(rect, p, r, cx, cy, yield)) {
        take(best, score(r, yield), p, kBlockCombi, r, cx, cy, aArrayFit{});
        found = true;
    }
    return found;
}

// The single block of an entry taken into `best`, scored by the end of its first column or, with
// `byYield`, by its yield.
void take_single(Candidate& best, const FreeRect& rect, int entry, int staggered, bool byYield) {
    FreeRect r = rect;
    int32_t cx = 0, cy = 0, fce = 0;
    int16_t py = 0, sy = 0;
    aArrayFit a{};
    Eval_block(r, cx, cy, fce, entry, kBlockSingle, a, py, sy, staggered);
    // A part that does not fit comes back with nx or ny at 0 and must not be taken, or it could
    // win as the first candidate.
    if (cx > 0 && cy > 0)
        take(best, byYield ? sy : fce, entry, kBlockSingle, r, cx, cy, a);
}

// Adds a record and its nest entry for the current part; false when the sheet became full.
bool add_record(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int kind, int32_t copies,
                const aArrayFit* array) {
    // Table full: nothing is recorded, and clearing filler_left also makes Any_filler_left answer
    // false from now on.
    if (placed_list_count >= kNestTableSize) {
        sheet_full = 1;
        filler_left = 0;
        return false;
    }
    PlacedBlock rec{};
    rec.entry = part_entry;
    rec.block = block_number;
    uint8_t flags = 0;
    // Undoes the shift of Fit_rect, which moves the low trim of an edge part off the sheet. With
    // sheet_x0 = 0 and a trim of 5 the block starts at -5 and the record at 0. Which left edge
    // applies, sheet_x0 or zone_x, depends on whether the copy reaches above zone_y. The flag bits
    // are 1 for low x, 2 for high y, 4 for high x and 8 for low y.
    if (y1 > zone_y ? x0 < sheet_x0 : x0 < zone_x) {
        x0 += space_x0;
        flags |= 1;
    }
    if (x1 > zone_x ? y0 < sheet_y0 : y0 < zone_y) {
        y0 += space_y0;
        flags |= 8;
    }
    // Cuts off the high trim that Fit_rect allowed beyond the sheet edge.
    if (x1 > sheet_x1) {
        x1 = sheet_x1;
        flags |= 4;
    }
    if (y1 > sheet_y1) {
        y1 = sheet_y1;
        flags |= 2;
    }
    rec.x0 = x0;
    rec.y0 = y0;
    rec.x1 = x1;
    rec.y1 = y1;
    rec.edge_flags = flags;
    rec.copies = copies;
    const int part = Entry_part(part_entry);
    // Pass 1 counts up and later passes count the same number down, stopping at 0. After 5 copies
    // in pass 1, placing 3 leaves 2, so mode 2 still accepts the entry; placing 3 more gives 0 and
    // it drops out.
    if (pass == 1)
        placed_per_entry[part_entry] += copies;
    else
        placed_per_entry[part_entry] = std::max(placed_per_entry[part_entry] - copies, 0);
    quantity_left[part] -= copies;
    placed_count = static_cast<int16_t>(placed_count + copies);
    if (Is_rotated_entry(part_entry))
        rotated_used[part] = 1;
    // Being full is acted on only after the record is stored, so a false result can also follow a
    // copy that was recorded.
    bool full = false;
    if (Is_filler_entry(part_entry)) {
        filler_placed = static_cast<int16_t>(filler_placed + copies);
        full = filler_placed >= kFillerLimit || placed_count >= max_places;
    } else {
        regular_placed = static_cast<int16_t>(regular_placed + copies);
        full = regular_placed >= max_places;
    }
    // The placed record and its nest entry share this index, so both must be written before the
    // count moves on.
    const int index = placed_list_count;
    placed_list[index] = rec;
    Set_FnestParts(index, RotShapeIndex(part_entry), kind, array, part_x, part_y);
    ++placed_list_count;
    nest_count = placed_list_count;
    if (full) {
        sheet_full = 1;
        filler_left = 0;
        return false;
    }
    return true;
}

} // namespace

// ---- counts of the sheet ----

int32_t Places_left(int entry) {
    // A negative entry asks for the places taken by neither regular parts nor fillers.
    if (entry < 0)
        return max_places - filler_placed - regular_placed;
    // Fillers are held by two limits, their own and the room regular parts leave. Regular parts
    // below are measured against regular copies only, so placed fillers do not reduce their
    // places.
    if (Is_filler_entry(entry))
        return std::min<int32_t>(kFillerLimit - filler_placed,
                                 max_places - regular_placed - filler_placed);
    return max_places - regular_placed;
}

namespace {

bool any_left(int from, int to) {
    for (int p = from; p < to; ++p) {
        if (quantity_left[p] <= 0)
            continue;
        // A part excluded as given still counts when its rotated entry is active and not excluded.
        if (excluded[p] == 0 || (rotated_active(p) && excluded[p + part_count] == 0))
            return true;
    }
    return false;
}

} // namespace

bool Any_regular_left() {
    return any_left(0, regular_count);
}

bool Any_filler_left() {
    // Fillers occupy the part indices from regular_count up to part_count; filler_left at 0
    // switches them off whatever quantities remain.
    return filler_left != 0 && any_left(regular_count, part_count);
}

// ---- the current part and its block ----

void Set_part(int entry, int kind) {
    if (sheet_mthd == 2)
        fnerror("Set_part called by sheet_mthd #2(rotation) for Free_shape.", 105);
    // Loads the globals that Fit_rect, Count_block and the recorders work from, so it has to run
    // before them for the same entry and kind.
    const NsTmpRecord& r = parts_list[entry];
    const int part = Entry_part(entry);
    part_entry = entry;
    if (kind == kBlockCombi) {
        const aCombiShape& c = Fparts[static_cast<size_t>(part)].combi;
        part_x = c.width;
        part_y = c.height;
        // Counts whole combinations, not copies: 7 copies left with 3 per combination give 2, and
        // the seventh copy stays over.
        part_qty = c.placement_count > 0 ? quantity_left[part] / c.placement_count : 0;
    } else {
        part_x = r.size_x;
        part_y = r.size_y;
        part_qty = quantity_left[part];
    }
    space_x0 = r.trim_x0;
    space_y1 = r.trim_y1;
    space_x1 = r.trim_x1;
    space_y0 = r.trim_y0;
    part_y_cap = r.top_limit;
    part_y_floor = r.bottom_limit;
}

void Fit_rect(FreeRect& rect) {
    // Trims at a sheet edge may lie outside the sheet, so the rectangle grows by them. With a part
    // 100 wide, trims of 5 on both sides and a sheet from 0 to 210, it becomes -5 to 215, and 220
    // / 110 gives two copies where 210 / 110 would give one.
    if ((rect.y1 > zone_y && rect.x0 == sheet_x0) || (rect.y1 <= zone_y && rect.x0 == zone_x))
        rect.x0 -= space_x0;
    // Raised before the low-edge test below, so that test sees the new y0, and a rectangle lifted
    // off the edge keeps its low trim inside.
    if (nest_kind == 2 && (part_x > zrn_width_limit || rect.x0 < zrn_x_limit))
        rect.y0 = std::max(rect.y0, zrn_y_limit);
    if ((rect.x1 > zone_x && rect.y0 == sheet_y0) || (rect.x1 <= zone_x && rect.y0 == zone_y))
        rect.y0 -= space_y0;
    // Applied after the trim shift, so the floor also holds for a rectangle just moved out over
    // the edge; the cap on y1 below works the same way.
    rect.y0 = std::max(rect.y0, part_y_floor);
    if (rect.x1 == sheet_x1)
        rect.x1 += space_x1;
    if (rect.y1 == sheet_y1)
        rect.y1 += space_y1;
    rect.y1 = std::min(rect.y1, part_y_cap);
    // A floor above the cap would turn the rectangle inside out. Collapsing it to zero size makes
    // the counts come out as 0 instead of negative.
    if (rect.x0 > rect.x1)
        rect.x0 = rect.x1;
    if (rect.y0 > rect.y1)
        rect.y0 = rect.y1;
}

void Count_block(FreeRect& rect, int32_t& nx, int32_t& ny, int32_t& firstColumnEnd, int kind,
                 aArrayFit& array, int staggered) {
    // Expects the current part from Set_part and a rectangle already widened by Fit_rect. A return
    // without a block leaves nx and ny at 0.
    block_staggered = false;
    nx = ny = 0;
    const int32_t width = rect.x1 - rect.x0, height = rect.y1 - rect.y0;
    const int part = Entry_part(part_entry);
    if (kind == kBlockArrayX || kind == kBlockArrayY) {
        // Arrays are limited here by quantity and by free places. Grids of singles and
        // combinations are limited by quantity only; their places are checked while recording.
        const int32_t want = std::min(part_qty, Places_left(part_entry));
        // Both sides are narrowed to 16 bits, so a side less its gap has to stay within 32767
        // cells.
        const CellPos room{static_cast<int16_t>(width - gap_b),
                           static_cast<int16_t>(height - gap_a)};
        const aPart& p = Fparts[static_cast<size_t>(part)];
        const int32_t items = kind == kBlockArrayX
                                  ? p.fit_x_array(static_cast<int16_t>(part), room, want, array)
                                  : p.fit_y_array(static_cast<int16_t>(part), room, want, array);
        if (items <= 0)
            return;
        // The array counts as a single block; Record_block takes the number of copies from
        // item_total.
        nx = ny = 1;
        rect.x1 = rect.x0 + array.extent.x;
        rect.y1 = rect.y0 + array.extent.y;
        firstColumnEnd = rect.x0 + array.extent.x;
        // The rectangle and the extent change by the same amount, for example +3 with gap_a = 8
        // and gap_b = 5. They must stay equal because Record_block steps by the extent while
        // Place_in_rect reports the rectangle's end.
        if (gap_a != gap_b) {
            rect.y1 += gap_a - gap_b;
            array.extent.y = static_cast<int16_t>(array.extent.y + gap_a - gap_b);
        }
        return;
    }
    const int32_t px = space_x0 + space_x1 + part_x, py = space_y0 + space_y1 + part_y;
    if (px <= 0 || py <= 0)
        return;
    nx = width / px;
    ny = height / py;
    if (kind == kBlockSingle && staggered != 0 && !Is_rotated_entry(part_entry) &&
        Find_staggered(width, height)) {
        // A layout that was found replaces the grid counted above. The 1 by 1 result only says
        // that a block exists; the copies are in staggered_layout.total.
        nx = ny = 1;
        block_staggered = true;
        rect.x1 = rect.x0 + staggered_layout.width;
        rect.y1 = rect.y0 + staggered_layout.height;
        firstColumnEnd = rect.x0 + px;
        return;
    }
    if (nx <= 0 || ny <= 0) {
        nx = ny = 0;
        return;
    }
    // Drops whole columns or rows until the quantity covers the grid. From 4 by 3 with 7 copies
    // left, reduce_order 1 goes to 3 by 3 and then 2 by 3, which is 6 copies; otherwise it goes to
    // 4 by 2 and then 4 by 1. With no copies left one count reaches 0, which is caught below.
    while (nx > 0 && ny > 0 && nx * ny > part_qty) {
        if (reduce_order == 1) {
            if (nx > 1)
                --nx;
            else
                --ny;
        } else {
            if (ny > 1)
                --ny;
            else
                --nx;
        }
    }
    if (nx <= 0 || ny <= 0) {
        nx = ny = 0;
        return;
    }
    rect.x1 = rect.x0 + nx * px;
    rect.y1 = rect.y0 + ny * py;
    firstColumnEnd = rect.x0 + px;
}

void Eval_block(FreeRect& rect, int32_t& nx, int32_t& ny, int32_t& firstColumnEnd, int entry,
                int kind, aArrayFit& array, int16_t& pairYield, int16_t& singleYield,
                int staggered) {
    // The order is fixed: Set_part loads the limits, the clamp rule may replace the floor,
    // Fit_rect applies it, and Count_block then divides the result.
    Set_part(entry, kind);
    const int part = Entry_part(entry);
    if (nest_type == kNestTypeCombi && NsConfiguration().nest_in_dead_zone != 1) {
        // The laser machine's clamps: the part keeps clear of them by its laser record's
        // clearance (none counts as 0).
        part_y_floor = punch_clamp_height;
        const int32_t clearance = std::max(laser_clearance(part, kind), 0);
        // With a punch clamp height of 50, a laser clamp height of 80 and a clearance of 10, the
        // floor becomes 50 + 30 - 10 = 70. A clearance of 30 or more leaves it at 50. Either way
        // the part's own bottom limit from Set_part is replaced.
        if (laser_clamp_height > part_y_floor && clearance < laser_clamp_height - part_y_floor)
            part_y_floor += laser_clamp_height - part_y_floor - clearance;
    }
    Fit_rect(rect);
    // Measured before Count_block shrinks the rectangle, so single and combination yields are
    // shares of the whole fitted room and not of the block alone.
    const double area = static_cast<double>(rect.x1 - rect.x0) * (rect.y1 - rect.y0);
    array = aArrayFit{};
    firstColumnEnd = rect.x0;
    Count_block(rect, nx, ny, firstColumnEnd, kind, array, staggered);
    pairYield = singleYield = 0;
    if (area <= 0 || nx <= 0 || ny <= 0)
        return;
    const aPart& p = Fparts[static_cast<size_t>(part)];
    if (kind == kBlockCombi) {
        pairYield = static_cast<int16_t>(
            static_cast<int32_t>(nx * ny * static_cast<double>(p.combi.width) * p.combi.height *
                                 (p.combi.fill_ratio / 10000.0) / area * 10000));
    } else if (kind == kBlockSingle) {
        const aShape& s0 = p.shape(0);
        // Yields are in ten-thousandths: 6 copies of 100 by 50 with a fill ratio of 8000 cover
        // 24000 cells, which in a room of 60000 gives 4000.
        const double copies = block_staggered ? staggered_layout.total : nx * ny;
        singleYield = static_cast<int16_t>(static_cast<int32_t>(
            copies * s0.width * s0.height * (s0.fill_ratio / 10000.0) / area * 10000));
    } else {
        // An array brings its yield from the fit itself; it is not related to the rectangle's area
        // here.
        pairYield = array.fill_ratio;
    }
}

// ---- staggered layouts ----

int Find_staggered(int32_t a, int32_t b) {
    // Tries a series of column pitches and, for each, a series of shifts for the odd rows, and
    // keeps the layout with the most copies. The cell l by h includes the trims. The global layout
    // is cleared first, so it stays empty when 0 is returned.
    const int32_t l = space_x0 + space_x1 + part_x, h = space_y0 + space_y1 + part_y;
    staggered_layout = StaggeredLayout{};
    if (a < l || b < h || l <= 0 || h <= 0)
        return 0;
    const aShape& s = Fparts[static_cast<size_t>(Entry_part(part_entry))].shape(0);
    // The free distance between two copies one cell width apart in a row. A negative answer means
    // nothing could be measured, and the search is given up.
    const int16_t c0 = s.gap_x(s, CellPos{static_cast<int16_t>(l), 0});
    if (c0 < 0)
        return 0;
    // The closest column pitch, with the room beyond the needed gap taken out: l = 100, a distance
    // of 8 and gap_b = 5 give 97.
    const int32_t p0 = l - std::max(c0 - gap_b, 0);
    const int32_t tenth = l / 10;
    std::vector<int32_t> pitches;
    // For l = 100 and p0 = 97 this gives nine pitches from 97 to 177 in steps of 10; with gap_b =
    // 5 the extra pitch below adds 188.
    const int count = l % 10 == 0 ? 9 : 10;
    for (int k = 0; k < count; ++k)
        pitches.push_back(p0 + k * tenth);
    pitches.push_back(2 * l - 2 * gap_b - 2);

    StaggeredLayout best{};
    // The vertical step from a row at the pitch L to the next row shifted by `shift`; `shared`
    // is false when the shifted copy shares no column with the two copies below it, so that no
    // clearance can be measured.
    auto step = [&](int32_t L, int32_t shift, bool& shared) {
        int32_t clearance = INT32_MAX;
        // A shifted copy lies over two neighbours of the row below, at 0 and at L, and the tighter
        // of the two clearances decides the step. With h = 100, a clearance of 30 and gap_a = 5
        // the step is 75.
        for (int32_t below : {0, L}) {
            const int16_t c =
                s.self_gap_y(CellPos{static_cast<int16_t>(shift - below), static_cast<int16_t>(h)});
            if (c >= 0)
                clearance = std::min<int32_t>(clearance, c);
        }
        // The flag can only be lowered, so one failed measurement of either the odd or the even
        // step rejects the shift.
        shared = shared && clearance != INT32_MAX;
        return clearance == INT32_MAX ? h : h - std::max(clearance - gap_a, 0);
    };
    // Rows two apart hold copies straight above each other: together the two steps must keep
    // them as far apart as one copy stacked on another (when the shifted rows interleave, the
    // steps against the shifted row alone would let them overlap).
    const int16_t selfClearance = s.self_gap_y(CellPos{0, static_cast<int16_t>(h)});
    const int32_t stackStep = selfClearance < 0 ? h : h - std::max(selfClearance - gap_a, 0);
    for (int32_t L : pitches) {
        if (L <= 0)
            continue;
        // Stops when a second column no longer fits at this pitch.
        if (l + L > a)
            break;
        const int32_t span = L / 2 - tenth;
        const int32_t sstep = span / 10;
        const int shifts = span % 10 == 0 ? 10 : 11;
        // Half the pitch comes first, so it wins ties. For L = 107 and a tenth of 10 the span is
        // 43, and the list is 53, then 46 down to 10 in steps of 4.
        std::vector<int32_t> shiftList{L / 2};
        for (int k = shifts - 2; k >= 0; --k)
            shiftList.push_back(tenth + k * sstep);
        for (int32_t sh : shiftList) {
            bool shared = true;
            // Needed before the even step, which makes up what is missing to the stacked distance:
            // with stackStep = 98 and an odd step of 40 the even step is at least 58.
            const int32_t oddStep = step(L, sh, shared);
            // The next even row against the odd row: the same measurement mirrored.
            const int32_t evenStep = std::max(step(L, L - sh, shared), stackStep - oddStep);
            // A shift whose rows cannot be measured against each other is no layout; the
            // search goes on with the next one.
            if (!shared)
                continue;
            // The last copy needs its full width l and the others one pitch each. With a = 1000, l
            // = 100 and L = 107 an even row holds 1007 / 107 = 9 copies; a shift of 53 leaves the
            // odd row 954 / 107 = 8.
            const int32_t evenCount = (a + L - l) / L;
            const int32_t oddCount = (a + L - l - sh) / L;
            int32_t rows = 0, height = 0, total = 0, extra = 0;
            for (;;) {
                const int32_t next = rows == 0 ? h : height + (rows % 2 == 1 ? oddStep : evenStep);
                if (next > b)
                    break;
                const int32_t inRow = rows % 2 == 0 ? evenCount : oddCount;
                if (rows == 1 && inRow <= 0)
                    break;
                // The last row is cut at the quantity. With rows of 9 and 8 and 20 copies left,
                // two full rows hold 17 and the extra row gets 3. The row counter is not raised
                // for it, so its index equals full_rows, which Record_staggered relies on.
                if (total + inRow > part_qty) {
                    extra = part_qty - total;
                    if (extra > 0) {
                        total += extra;
                        height = next;
                    }
                    break;
                }
                total += inRow;
                height = next;
                ++rows;
                if (total == part_qty)
                    break;
            }
            // Only a larger total replaces the best, so among equal layouts the earlier pitch and
            // shift stay.
            if (total > best.total) {
                best.found = 1;
                best.pitch = L;
                best.odd_shift = sh;
                best.odd_step = oddStep;
                best.even_step = evenStep;
                best.even_count = evenCount;
                best.odd_count = oddCount;
                best.full_rows = rows;
                best.extra_count = extra;
                best.total = total;
                // The layout is as wide as the copies its rows hold (a row cut at the quantity
                // leaves the rest of the room free).
                int32_t width = 0;
                for (int32_t n = 0; n < rows + (extra > 0 ? 1 : 0); ++n) {
                    const int32_t inRow = n == rows ? extra : (n % 2 == 0 ? evenCount : oddCount);
                    if (inRow > 0)
                        width = std::max(width, (n % 2 == 0 ? 0 : sh) + (inRow - 1) * L + l);
                }
                best.width = width;
                best.height = height;
            }
        }
    }
    if (best.total <= 0)
        return 0;
    staggered_layout = best;
    return 1;
}

// ---- choosing the entry ----

int Choose_widest(FreeRect& rect, int32_t& nx, int32_t& ny, int mode, uint8_t group, int& kind,
                  aArrayFit& array, int rotatedFirst) {
    Candidate best;
    for (int p = 0; p < regular_count; ++p) {
        if (quantity_left[p] == 0 || excluded[p] != 0 || !mode_accepts(p, mode, group) ||
            Sheet_group_rejects(p))
            continue;
        // Arrays and combinations are scored by the part's larger pitch over its usable
        // orientations, which puts them on the same scale as the first column end of singles.
        const int32_t pitch = std::max(pitch_x_of(p), rotated_active(p) ? pitch_y_of(p) : 0);
        const bool found = take_array_and_combi(
            best, rect, p, [pitch](const FreeRect& r, int16_t) { return r.x0 + pitch; });
        if (!singles_allowed(p, found))
            continue;
        const int entries[2] = {p, p + part_count};
        for (int i = 0; i < 2; ++i) {
            const int entry = entries[i];
            // With at most one group, rotatedFirst leaves out the unrotated single altogether, so
            // only the rotated entry competes.
            if (i == 0 && rotatedFirst != 0 && group_count <= 1)
                continue;
            if (i == 1 && (!rotated_active(p) || excluded[entry] != 0))
                continue;
            take_single(best, rect, entry, 0, false);
        }
    }
    if (!finish(best, rect, nx, ny, kind, array))
        return 0;
    // Remembers the right end of the first block chosen this way; 0 stands for not yet set, so
    // later blocks leave it alone.
    if (first_block_x1 == 0)
        first_block_x1 = rect.x1;
    return 1;
}

int Choose_best_yield(FreeRect& rect, int32_t& nx, int32_t& ny, int filler, int mode, uint8_t group,
                      int& kind, aArrayFit& array, int staggered) {
    Candidate best;
    for (int p = 0; p < part_count; ++p) {
        // Regular parts lie below regular_count and fillers from there on; the filler flag selects
        // one of the two ranges.
        if ((p >= regular_count) != (filler != 0))
            continue;
        if (quantity_left[p] == 0 || excluded[p] != 0 || parts_list[p].quantity == 0 ||
            !mode_accepts(p, mode, group) || Sheet_group_rejects(p))
            continue;
        const bool found = take_array_and_combi(
            best, rect, p, [](const FreeRect&, int16_t yield) -> int32_t { return yield; });
        if (!singles_allowed(p, found))
            continue;
        // No single block can beat the part's own fill ratio.
        const aPart& part = Fparts[static_cast<size_t>(p)];
        const int16_t ceiling = part.shapes.empty() ? 0 : part.shape(0).fill_ratio;
        const int entries[2] = {p, p + part_count};
        for (int i = 0; i < 2; ++i) {
            // Saves the evaluation when the best score already reaches this limit; since ties keep
            // the earlier candidate, the outcome is the same.
            if (best.any && best.score >= ceiling)
                break;
            const int entry = entries[i];
            if (i == 1 && (!rotated_active(p) || excluded[entry] != 0))
                continue;
            take_single(best, rect, entry, staggered, true);
        }
    }
    // Falls back to the fillers when no regular part fits. The call passes filler = 1, so it
    // cannot recurse a second time.
    if (!best.any && filler == 0 && fnconf.limit_filler == 0)
        return Choose_best_yield(rect, nx, ny, 1, mode, group, kind, array, staggered);
    return finish(best, rect, nx, ny, kind, array);
}

// ---- recording ----

void Record_block(int32_t originX, int32_t originY, int32_t nx, int32_t ny, int kind,
                  const aArrayFit& array) {
    const bool isArray = kind == kBlockArrayX || kind == kBlockArrayY;
    // The trims and the part size must still be those of the winner. For an array the extent is
    // the pitch.
    const int32_t px = isArray ? array.extent.x : space_x0 + space_x1 + part_x;
    const int32_t py = isArray ? array.extent.y : space_y0 + space_y1 + part_y;
    const int part = Entry_part(part_entry);
    int32_t copies = 1;
    if (kind == kBlockCombi)
        copies = Fparts[static_cast<size_t>(part)].combi.placement_count;
    else if (isArray)
        copies = array.item_total;
    const bool filler = Is_filler_entry(part_entry);
    for (int32_t row = 0; row < ny; ++row) {
        ++block_number;
        const int32_t y0 = originY + row * py;
        for (int32_t col = 0; col < nx; ++col) {
            // Records of several copies could overshoot a limit that single copies hit exactly.
            // With 98 of 100 places used, a combination of 3 is refused before anything is
            // written, and sheet_full is not set for it.
            if (kind != kBlockSingle) {
                const bool over = filler ? (filler_placed + copies > kFillerLimit ||
                                            regular_placed + filler_placed + copies > max_places)
                                         : regular_placed + copies > max_places;
                if (over)
                    return;
            }
            const int32_t x0 = originX + col * px;
            if (!add_record(x0, y0, x0 + px, y0 + py, kind, copies, isArray ? &array : nullptr))
                return;
        }
    }
}

void Record_staggered(int32_t originX, int32_t originY) {
    // Reads the winner's copy, since later candidates overwrite staggered_layout during the
    // choice.
    const StaggeredLayout& s = staggered_winner;
    const int32_t px = space_x0 + space_x1 + part_x, py = space_y0 + space_y1 + part_y;
    const int32_t rows = s.full_rows + (s.extra_count != 0 ? 1 : 0);
    int32_t y0 = originY;
    for (int32_t n = 0; n < rows; ++n) {
        if (n > 0)
            y0 += n % 2 == 1 ? s.odd_step : s.even_step;
        ++block_number;
        const bool odd = n % 2 == 1;
        // The extra row follows the same alternation as the full ones. After two full rows it has
        // index 2, so it is an even row without shift and holds extra_count copies.
        const int32_t count = n == s.full_rows ? s.extra_count : (odd ? s.odd_count : s.even_count);
        const int32_t rowX = originX + (odd ? s.odd_shift : 0);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x0 = rowX + i * s.pitch;
            if (!add_record(x0, y0, x0 + px, y0 + py, kBlockSingle, 1, nullptr))
                return;
        }
    }
}

// Returns 0 without touching blockEnd when the rectangle is empty, the sheet is full, no part is
// left or none fits.
int Place_in_rect(int32_t blockEnd[2], FreeRect rect, int blockType, int filler) {
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1 || sheet_full != 0)
        return 0;
    if (!Any_regular_left() && !Any_filler_left())
        return 0;
    int32_t nx = 0, ny = 0;
    int kind = 0;
    aArrayFit array{};
    FreeRect r = rect;
    auto choose = [&](int mode, uint8_t group) {
        r = rect;
        // Types 0 and 2 choose by width, type 2 with the rotated entry preferred. The others
        // choose by yield, and only type 3 allows staggered blocks.
        if (blockType == 0 || blockType == 2)
            return Choose_widest(r, nx, ny, mode, group, kind, array, blockType == 2);
        return Choose_best_yield(r, nx, ny, filler, mode, group, kind, array, blockType == 3);
    };
    int chosen = 0;
    if (pass == 2)
        chosen = choose(2, 0);
    // Groups are asked in list order and the first that yields a block ends the search, so the
    // order is their priority. The loop runs at least once, even when group_count is 0.
    for (int g = 0; g < std::max<int>(group_count, 1) && chosen == 0; ++g)
        chosen = choose(pass == 2 ? 3 : 1, group_list[g]);
    if (chosen == 0)
        return 0;
    if (block_staggered)
        Record_staggered(r.x0, r.y0);
    else
        Record_block(r.x0, r.y0, nx, ny, kind, array);
    // The block's end may include trim beyond the sheet, which must not count as used width.
    blockEnd[0] = std::min(r.x1, sheet_x1);
    blockEnd[1] = r.y1;
    return 1;
}

// ---- the step-area queue ----

FreeRect queue_next[kQueueSize];
int16_t queue_next_count = 0;

namespace {
// The generation being worked on, kept apart from queue_next so that queuing new rectangles cannot
// overwrite ones still to be visited.
FreeRect queue_current[kQueueSize];
} // namespace

void Queue_rect(const FreeRect& rect) {
    if (queue_next_count >= kQueueSize) {
        NsReportError(350, 908);
        Fatal_exit();
    }
    queue_next[queue_next_count++] = rect;
}

// Works through generations: the rests of one generation's blocks form the next, until nothing
// more is queued or the sheet is full. The result tells whether a block was placed at all.
int Step_area_queue(FreeRect rect, int filler) {
    int currentCount = 1;
    queue_current[0] = rect;
    int any = 0;
    for (;;) {
        queue_next_count = 0;
        for (int i = 0; i < currentCount; ++i) {
            const FreeRect s = queue_current[i];
            int32_t end[2] = {0, 0};
            // A rectangle that takes no block is dropped and not offered again.
            if (!Place_in_rect(end, s, 1, filler))
                continue;
            any = 1;
            if (sheet_full != 0)
                return 1;
            // Cuts the rest into two parts that do not overlap. From {0, 0, 1000, 500} with a
            // block ending at 300, 200, the strip above is {0, 200, 1000, 500} and the piece
            // beside the block is {300, 0, 1000, 200}. An end at or beyond the rectangle's own
            // queues nothing on that side.
            if (end[1] < s.y1)
                Queue_rect(FreeRect{s.x0, end[1], s.x1, s.y1});
            if (end[0] < s.x1)
                Queue_rect(FreeRect{end[0], s.y0, s.x1, end[1]});
        }
        if (sheet_full != 0 || queue_next_count == 0)
            return any;
        // Copied before the next round resets queue_next_count; both arrays have the same size, so
        // the copy fits.
        std::copy(queue_next, queue_next + queue_next_count, queue_current);
        currentCount = queue_next_count;
    }
}
