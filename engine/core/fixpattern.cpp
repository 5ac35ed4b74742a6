// Pattern fixing: the best trial laid out once more, moved against the far edges of the usable
// area, counted, repeated over as many sheets as the quantities allow, and written as the
// pattern's quantity, location and pattern records and its part locations in FNLOC.DAT.
#include "engine/core/nestrun.h"

#include "datalib/nsdata.h"
#include "engine/core/areafill.h"
#include "engine/core/blockplace.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"
#include "engine/core/trialstate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The part record (both halves) of every placed record, kept before the records are turned to
// their parts.
int16_t record_entry[kNestTableSize];

// Goes through the same rounding as the yields, so that lengths and percentages in the records are
// converted alike.
int32_t cells_to_thousandths(int32_t cells) {
    return Percent_to_thousandths(cells * grid_unit);
}

// memcpy lets the value go to any byte offset of a record without an aligned pointer; the bytes
// keep the machine's own order.
void put16(uint8_t* at, int16_t v) {
    std::memcpy(at, &v, sizeof v);
}
void put32(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, sizeof v);
}

// The trial settings of a record become the placement's globals.
void restore_trial(const TrialRecord& t) {
    // The whole record is kept in trial as well, since later steps read its sheet, yields and
    // first_part from there. The per-entry counts do not reach the global placed_per_entry here;
    // Fix_layout sets that itself.
    trial = t;
    split = t.split;
    sheet_mthd = t.sheet_mthd;
    method_number = t.method_number;
    sheet_x0 = t.sheet_x0;
    sheet_y0 = t.sheet_y0;
    sheet_x1 = t.sheet_x1;
    sheet_y1 = t.sheet_y1;
    zone_x = t.zone_x;
    zone_y = t.zone_y;
    reduce_order = t.reduce_order;
    pass = t.pass;
    gap_fill_switch = t.gap_fill;
}

// The shift of the counted records [first, last] towards (tx, ty); only y moves for a punch nest.
void shift_range(int first, int last, int32_t tx, int32_t ty, int32_t& xs, int32_t& ys) {
    int32_t mx = 0, my = 0;
    Max_extent(mx, my, first, last);
    // Starts from the largest shift that brings the common extent to the target. The first loop
    // can only lower it; the blocks move in a second loop, once the value that suits them all is
    // known.
    xs = nest_kind == 1 ? 0 : tx - mx;
    ys = ty - my;
    bool any = false;
    for (int i = first; i <= last && i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        any = true;
        Set_part(r.entry, FnestParts[i].type);
        int32_t x1 = r.x1 + xs;
        // A block that would land exactly on the sheet edge also has to respect space_x1, read
        // after Set_part has run for its record. With r.x1 480, xs 20, sheet_x1 500 and space_x1
        // -3, x1 becomes 497 and xs drops to 17.
        if (x1 == sheet_x1)
            x1 += space_x1;
        if (x1 < r.x1 + xs)
            xs = x1 - r.x1;
        int32_t y1 = r.y1 + ys;
        if (y1 == sheet_y1)
            y1 += space_y1;
        y1 = std::min(y1, part_y_cap);
        if (y1 < r.y1 + ys)
            ys = y1 - r.y1;
    }
    if (!any) {
        xs = ys = 0;
        return;
    }
    // Blocks are moved only towards the far edges; a negative result means no move in that
    // direction.
    xs = std::max(xs, 0);
    ys = std::max(ys, 0);
    for (int i = first; i <= last && i < placed_list_count; ++i) {
        PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        r.x0 += xs;
        r.x1 += xs;
        r.y0 += ys;
        r.y1 += ys;
        // The nest entry has to move with its block, because the location records take positions
        // from both tables.
        FnestParts[i].pos.x = static_cast<int16_t>(FnestParts[i].pos.x + xs);
        FnestParts[i].pos.y = static_cast<int16_t>(FnestParts[i].pos.y + ys);
    }
}

[[noreturn]] void write_failed() {
    NsReportPendingError();
    Fatal_exit();
}

} // namespace

void Count_entries() {
    int32_t t = 0;
    // Only fillers compete for this room; other entries are counted regardless. A filler that does
    // not fit is passed over, yet a later smaller one may still fit: with room 10 and fillers of
    // 6, 5 and 3 copies, the first and third are counted, 9 in all.
    const int32_t room = max_places - regular_placed;
    for (int i = 0; i < placed_list_count; ++i) {
        PlacedBlock& r = placed_list[i];
        if (!Is_filler_entry(r.entry)) {
            r.counted = 1;
            continue;
        }
        const int32_t c = FnestParts[i].copies();
        if (t + c <= room) {
            r.counted = 1;
            t += c;
        } else {
            r.counted = 0;
        }
    }
}

void Pattern_name(int number, char out[9]) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    const size_t n = std::strlen(digits);
    const size_t prefix = ::strnlen(pattern_prefix, sizeof pattern_prefix);
    // The name has at most 8 characters and the number takes precedence: 101 leaves 5 for the
    // prefix, and a number of 8 or more digits leaves none.
    size_t kept = n < 8 ? std::min(prefix, 8 - n) : 0;
    // A cut prefix whose first dropped character is a digit would make the name of a longer
    // number equal that of a shorter one ("SCHED1" + "01" and "SCHED" + "101"): one character
    // less keeps every name of the run distinct.
    if (kept > 0 && kept < prefix && std::isdigit(static_cast<unsigned char>(pattern_prefix[kept])))
        --kept;
    std::memset(out, 0, 9);
    std::memcpy(out, pattern_prefix, kept);
    std::memcpy(out + kept, digits, std::min<size_t>(n, 8 - kept));
}

void Pattern_repeats(int32_t& repeats, int32_t* copies) {
    std::fill(copies, copies + part_count, 0);
    // Parts are found through record_entry, so Fix_layout must have filled it for this layout.
    // Uncounted blocks add nothing.
    for (int i = 0; i < placed_list_count; ++i)
        if (placed_list[i].counted != 0)
            copies[Entry_part(record_entry[i])] += placed_list[i].copies;
    repeats = INT32_MAX;
    // The scarcest part decides: with 20 and 7 pieces remaining and 4 and 2 copies per sheet, the
    // quotients 5 and 3 give 3 repeats.
    for (int p = 0; p < part_count; ++p)
        if (copies[p] > 0)
            repeats = std::min(repeats, remaining_qty[p] / copies[p]);
    // Nothing counted means no part set a limit; the pattern then gets 0 repeats instead of
    // INT32_MAX.
    if (repeats == INT32_MAX)
        repeats = 0;
    if (!(batch_run != 0 && variable_sheet != 0))
        repeats = std::min(repeats, sheet_table[trial.sheet].count);
    repeats = std::max(repeats, 0);
}

void Take_pattern(int32_t repeats, const int32_t* copies) {
    for (int p = 0; p < part_count; ++p)
        remaining_qty[p] -= repeats * copies[p];
    // The same condition as in Pattern_repeats: stock is reduced only where it also limited the
    // repeats.
    if (!(batch_run != 0 && variable_sheet != 0))
        sheet_table[trial.sheet].count -= repeats;
}

// Quantity and location records go first, because the pattern record carries their counts. The
// nest entries are changed in place, with strip offsets added and part numbers replaced, so a
// second call on the same layout would shift them again.
void Write_pattern_records(int number, int32_t repeats, const int32_t* copies, int32_t shift) {
    int16_t kinds = 0, locations = 0;
    for (int p = 0; p < part_count; ++p) {
        if (copies[p] <= 0)
            continue;
        NsQntyRecord q{};
        q.pattern = static_cast<int16_t>(number);
        q.part = static_cast<int16_t>(part_number[p] + 1);
        q.per_sheet = copies[p];
        if (!NsWrite_NSTQNTY(q, qnty_file))
            write_failed();
        ++qnty_count;
        ++kinds;
    }
    for (int i = 0; i < placed_list_count; ++i) {
        if (placed_list[i].counted == 0)
            continue;
        aNestPart& e = FnestParts[i];
        e.part = static_cast<int16_t>(fnparts_number[Entry_part(record_entry[i])] + 1);
        // Entries below the strip origin are the clamp strips', whose x is already the sheet's;
        // in a ZRN nest they are the blocks of the area right of the dead zone, whose x is taken
        // from the strip origin like every other block's.
        if (e.pos.y >= 0 || nest_kind == 2)
            e.pos.x = static_cast<int16_t>(e.pos.x + strip_x0);
        e.pos.y = static_cast<int16_t>(e.pos.y + strip_y0);
        std::memset(reinterpret_cast<uint8_t*>(&e) + 36, 0, 28);
        // The number sits at byte 0, the first 33 bytes of the entry at 4, and position and size
        // in thousandths at 76 to 91; the other bytes stay zero.
        uint8_t rec[124] = {};
        put16(rec, static_cast<int16_t>(number));
        std::memcpy(rec + 4, &e, 33);
        put32(rec + 76, cells_to_thousandths(e.pos.x));
        put32(rec + 80, cells_to_thousandths(e.pos.y));
        put32(rec + 84, cells_to_thousandths(e.size.x));
        put32(rec + 88, cells_to_thousandths(e.size.y));
        // An entry without extent gets no FNLOC record and is not in fnloc_count, though the loop
        // below still writes its location record.
        if (e.size.x == 0 || e.size.y == 0)
            continue;
        if (std::fwrite(rec, 1, sizeof rec, fnloc_file) != sizeof rec) {
            disp_system_error("Write FNLOC failed.", errno, 41);
            Fatal_exit();
        }
        ++fnloc_count;
    }
    for (int i = 0; i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        NsLocRecord l{};
        l.pattern = static_cast<int16_t>(number);
        // Part numbers name the records of NSTTMP.DAT, whatever order the engine tried them in.
        const int entry = record_entry[i];
        const int part = Entry_part(entry);
        // Rotated entries of a shape nest are numbered after all the unrotated ones: with
        // part_count 10 and part_number 3, the part is 4 unrotated and 14 rotated. The entry must
        // come from record_entry, as placed_list holds only the part by now.
        l.part = static_cast<int16_t>(
            part_number[part] + 1 +
            (nest_type == kNestTypeShape && Is_rotated_entry(entry) ? part_count : 0));
        l.x = cells_to_thousandths(r.x0);
        // FnestParts already has strip_y0 added by the loop above, so the two loops cannot change
        // places.
        l.y =
            cells_to_thousandths(machine_kind == kMachineKindFromTop ? FnestParts[i].pos.y : r.y0);
        l.window_nest = nest_type == kNestTypeShape ? 0 : r.window_fill;
        if (!NsWrite_NSTLOC(l, loc_file))
            write_failed();
        ++loc_count;
        ++locations;
    }
    NsPtrnRecord p{};
    char name[9];
    Pattern_name(number, name);
    nsfield::setText(p.pattern_name, std::string_view(name, ::strnlen(name, 8)));
    nsfield::setText(p.material, material_name);
    p.thickness = material_thickness;
    p.sheet_count = repeats;
    const SheetRecord& s = sheet_table[trial.sheet];
    p.sheet_x = s.length;
    p.sheet_y = s.width;
    p.trim = s.trim;
    const NsSetupRecord& cfg = NsConfiguration();
    const double yield = trial.yield + (cfg.nest_filler_copy != 0 ? trial.filler_ratio : 0.0f);
    const int32_t yieldMilli = Percent_to_thousandths(yield);
    // Net yield is gross less the holes: 82.5 percent with 4.2 percent of holes gives 78.3.
    // Fillers are in both figures only when nest_filler_copy is set.
    const int32_t net = yieldMilli - Percent_to_thousandths(trial.hole_ratio);
    p.gross_yield = yieldMilli;
    p.net_yield = net;
    p.shelf = s.number;
    p.location_count = locations;
    p.kind_count = kinds;
    p.shift_cells = shift;
    nsfield::setText(p.material_id, nsfield::text(s.name));
    int32_t ux = 0, uy = 0;
    Max_extent(ux, uy, 0, placed_list_count - 1);
    p.used_x = cells_to_thousandths(ux);
    p.used_y = cells_to_thousandths(uy);
    p.present = 0;
    if (batch_run != 0) {
        // The sheet's own minimum applies only with telm_switch on and fixed sheets. A pattern
        // below the minimum is still written, with present 0 and batch status 43; outside a batch
        // present stays 0.
        const int32_t minimum =
            telm_switch != 0 && variable_sheet == 0 ? s.min_ratio : cfg.batch_min_ratio;
        if (net >= minimum) {
            p.present = 1;
            ++patterns_accepted;
        } else {
            Set_batch_status(43);
        }
    }
    if (!NsWrite_NSTPTRN(p, ptrn_file))
        write_failed();
    ++ptrn_count;
}

namespace {
// Carries the x shift from Fix_layout to the pattern record that Fix_pattern has written.
int32_t pattern_shift = 0;
} // namespace

// Lays the best trial out again from its settings, then works on the result in a fixed order:
// widen flagged edges, count, shift, sum the areas, take the trims off, add the corner part, and
// last reduce the records to parts. The steps before the last need the full record index, which
// parts_list and Is_filler_entry use.
void Fix_layout(TrialRecord& best) {
    restore_trial(best);
    if (nest_kind == 2 && best.placed_count > 1) {
        Trim_sheet_length(best);
        const TrialRecord kept = trial;
        restore_trial(best);
        if (kept.pass == 2)
            std::memcpy(trial.placed_per_entry, best.placed_per_entry,
                        sizeof trial.placed_per_entry);
    }
    const NsSetupRecord& cfg = NsConfiguration();
    true_shape_fill = !((cfg.unloader == 4 || cfg.unloader == 5) && fnconf.kz_type == 2);
    // A second pass continues from the copies its first pass had placed, so those counts must be
    // in place before the layout runs; other passes start from zero.
    if (pass == 2)
        std::memcpy(placed_per_entry, best.placed_per_entry, sizeof placed_per_entry);
    else
        std::memset(placed_per_entry, 0, sizeof placed_per_entry);
    filler_left = fillers_left_flag;
    Reset_trial();
    if (dead_zone_trial != 0 && nest_kind == 1)
        Step_area_nest_dead_zone();
    else
        Step_area_nest();
    ++step_area_calls;
    // The switch is on for this one layout only, so later placements run without it.
    true_shape_fill = 0;
    if (nest_kind == 2 && best.placed_count > 1)
        restore_trial(best);

    for (int i = 0; i < placed_list_count; ++i) {
        PlacedBlock& r = placed_list[i];
        const NsTmpRecord& pr = parts_list[r.entry];
        // Flagged edges are pushed out here so that all four trims can be taken off alike further
        // down. With trim 2, a flagged x0 of 100 goes to 98 and back to 100, while an unflagged
        // one ends at 102, shift aside.
        if (r.edge_flags & 1)
            r.x0 -= pr.trim_x0;
        if (r.edge_flags & 2)
            r.y1 += pr.trim_y1;
        if (r.edge_flags & 4)
            r.x1 += pr.trim_x1;
        if (r.edge_flags & 8)
            r.y0 -= pr.trim_y0;
    }
    // Must come before the shift and the area sums, which both leave out uncounted blocks.
    Count_entries();

    int32_t xs = 0, ys = 0;
    const bool noShift = machine_kind == kMachineKindFromTop || nest_type == kNestTypeCombi ||
                         cfg.engine_value_3 != 0 || (nest_kind == 2 && cfg.shift_parts == 0) ||
                         (nest_kind == 1 && fnconf.no_pattern_shift != 0);
    if (!noShift) {
        if (split == 1) {
            shift_range(0, placed_list_count - 1, sheet_x1, sheet_y1, xs, ys);
        } else {
            // This value holds only when the first area is empty; it then makes the second area's
            // target sheet_y1. Otherwise shift_range replaces it with the first area's real shift:
            // a shift of 40 with zone_y 600 lets the second area reach 640, just behind the moved
            // first one.
            int32_t ys1 = sheet_y1 - zone_y;
            int32_t xs1 = 0;
            if (area_mark > 0)
                shift_range(0, area_mark - 1, sheet_x1, sheet_y1, xs1, ys1);
            int32_t xs2 = 0, ys2 = 0;
            shift_range(area_mark, placed_list_count - 1, sheet_x1, ys1 + zone_y, xs2, ys2);
            xs = xs1;
        }
    }

    double used = 0, filler = 0, holes = 0;
    for (int i = 0; i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        const aShape& s0 = Fparts[static_cast<size_t>(Entry_part(r.entry))].shape(0);
        const int32_t c = FnestParts[i].copies();
        // Area in cells, with fill_ratio 10000 meaning a full rectangle: 50 x 20 cells at 8000
        // give 800, and 3 copies 2400.
        const double a = static_cast<double>(s0.width) * s0.height * s0.fill_ratio / 10000.0 * c;
        (Is_filler_entry(r.entry) ? filler : used) += a;
        for (const aBound& h : s0.holes)
            holes += static_cast<double>(h.area) * c;
    }
    // The corner part joins placed_list only further down, so the loop above has missed it.
    if (trial.first_part >= 0) {
        // The corner part's holes leave the net yield like those of every other copy.
        const aShape& s0 = Fparts[static_cast<size_t>(Entry_part(trial.first_part))].shape(0);
        used += static_cast<double>(s0.width) * s0.height * s0.fill_ratio / 10000.0;
        for (const aBound& h : s0.holes)
            holes += static_cast<double>(h.area);
    }
    const SheetRecord& sheet = sheet_table[trial.sheet];
    const double area = static_cast<double>(sheet.length_cells) * sheet.width_cells;
    trial.yield = area > 0 ? static_cast<float>(used / area * 100) : 0.0f;
    trial.filler_ratio = area > 0 ? static_cast<float>(filler / area * 100) : 0.0f;
    trial.hole_ratio = area > 0 ? static_cast<float>(holes / area * 100) : 0.0f;
    const int32_t shift = xs;

    for (int i = 0; i < placed_list_count; ++i) {
        PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        const NsTmpRecord& pr = parts_list[r.entry];
        r.x0 += pr.trim_x0;
        r.y0 += pr.trim_y0;
        r.x1 -= pr.trim_x1;
        r.y1 -= pr.trim_y1;
    }
    if (trial.first_part >= 0 && placed_list_count < kNestTableSize) {
        const NsTmpRecord& pr = parts_list[trial.first_part];
        PlacedBlock r{};
        r.entry = trial.first_part;
        r.x0 = cfg.trim_low_left != 0 ? sheet.left_trim_cells : 0;
        r.y0 = cfg.trim_low_left != 0 ? sheet.trim_cells : 0;
        r.x1 = r.x0 + pr.size_x;
        r.y1 = r.y0 + pr.size_y;
        // Set by hand, because Count_entries has already run.
        r.counted = 1;
        r.copies = 1;
        const int i = placed_list_count;
        placed_list[i] = r;
        aNestPart e;
        std::memset(&e, 0, sizeof e);
        e.part = static_cast<int16_t>(Entry_part(trial.first_part));
        // Stored relative to the strip origin like other entries, since Write_pattern_records adds
        // the offset back: y0 12 with strip_y0 5 is kept as 7 and written as 12.
        e.pos =
            CellPos{static_cast<int16_t>(r.x0 - strip_x0), static_cast<int16_t>(r.y0 - strip_y0)};
        e.shape = RotShapeIndex(trial.first_part);
        e.size = CellPos{static_cast<int16_t>(pr.size_x), static_cast<int16_t>(pr.size_y)};
        FnestParts[i] = e;
        ++placed_list_count;
        nest_count = placed_list_count;
    }
    for (int i = 0; i < placed_list_count; ++i) {
        // Filler and rotation can no longer be told from placed_list after this loop, so the full
        // index is saved first.
        record_entry[i] = static_cast<int16_t>(placed_list[i].entry);
        placed_list[i].entry = Entry_part(placed_list[i].entry);
    }

    pattern_shift = shift;
}

// Take_pattern comes last, because the repeats are worked out from the quantities and stock it
// reduces. With 0 repeats the records are still written, and nothing is taken.
void Fix_pattern(int number, TrialRecord& best) {
    Fix_layout(best);
    int32_t copies[kMaxParts];
    int32_t repeats = 0;
    Pattern_repeats(repeats, copies);
    Write_pattern_records(number, repeats, copies, pattern_shift);
    Take_pattern(repeats, copies);
}
