// The step-area nesting of one sheet: the two areas around the clamp dead zone filled column by
// column, the gaps of the columns, the remnant fillers, the window fill and, for a fixed pattern,
// the true-shape fill of what is still free on the coarse occupancy grid; and the shortening of
// a ZRN sheet while the same parts still fit.
#include "engine/core/nestrun.h"

#include "datalib/nsdata.h"
#include "engine/core/areafill.h"
#include "engine/core/blockplace.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/gridplace.h"
#include "engine/core/nesttable.h"
#include "engine/core/stepprofile.h"
#include "engine/core/trialstate.h"
#include "engine/core/windowfill.h"

#include <algorithm>
#include <cstring>

int16_t area_mark = 0;

namespace {

int16_t sync_mark = 0;         // records before it have been compacted by Window_first_sync
int16_t coarse_column_end = 0; // the column end the dead-zone variant keeps

bool no_compaction() {
    return NsConfiguration().engine_value_3 != 0;
}

int Remnant_x_small(int32_t x) {
    const double length = sheet_table[trial.sheet].length_cells;
    return length * (fnconf.remnant_x_pct / 100000.0) > length - x ? 1 : 0;
}

int Remnant_y_small(int32_t y) {
    const double width = sheet_table[trial.sheet].width_cells;
    return width * (fnconf.remnant_y_pct / 100000.0) > zone_y + width - y ? 1 : 0;
}

void compact(int from) {
    for (int i = from; i < placed_list_count; ++i)
        Slide_left(i);
}

// The window fill of every entry not yet visited; the records of its entries join the list.
void window_fill_once() {
    if (!Fill_holes()) {
        Fatal_exit();
    }
    placed_list_count = nest_count;
}

void Window_first_sync() {
    if (fill_window_first == 0)
        return;
    if (!no_compaction()) {
        compact(sync_mark);
        sync_mark = placed_list_count;
    }
    std::vector<int32_t> kept(Fparts.size());
    for (size_t i = 0; i < Fparts.size(); ++i) {
        kept[i] = Fparts[i].quantity;
        Fparts[i].quantity = quantity_left[i];
    }
    window_fill_once();
    for (size_t i = 0; i < Fparts.size(); ++i) {
        quantity_left[i] = Fparts[i].quantity;
        Fparts[i].quantity = kept[i];
    }
}

void Area_rect(FreeRect& rect, int& continues, int area) {
    continues = 0;
    if (area == 1) {
        if (split == 1 && dead_zone_trial != 0 && nest_kind == 1 && zone_x > sheet_x1)
            zone_x = sheet_x1;
        rect = split == 1 ? FreeRect{sheet_x0, zone_y, zone_x, sheet_y1}
                          : FreeRect{sheet_x0, zone_y, sheet_x1, sheet_y1};
        left_step_count = 0;
        Add_left_step(rect.x0, rect.y0, rect.y1);
        placed_mark = 0;
        area_mark = 0;
        return;
    }
    rect = split == 1 ? FreeRect{zone_x, sheet_y0, sheet_x1, sheet_y1}
                      : FreeRect{zone_x, sheet_y0, sheet_x1, zone_y};
    if (split == 1 && zone_y < sheet_y1) {
        // The profile of area 1 stays, with the step below the dead zone put first.
        const int16_t n = std::min<int16_t>(left_step_count, kMaxSteps - 1);
        std::memmove(left_steps + 1, left_steps, sizeof(Step) * static_cast<size_t>(n));
        left_steps[0] = Step{zone_x, sheet_y0, zone_y};
        left_step_count = static_cast<int16_t>(n + 1);
        continues = 1;
    } else {
        left_step_count = 0;
        Add_left_step(rect.x0, rect.y0, rect.y1);
    }
    if (split == 2)
        area_mark = placed_list_count;
}

void Fill_area(const FreeRect& a, int /*continues*/, int area, bool deadZone) {
    FreeRect work = a;
    while (work.x0 < a.x1 && regular_placed < max_places) {
        FreeRect column = work;
        int16_t before = 0;
        const int ok = Fill_column(column, before);
        if (ok == 0 || regular_placed >= max_places)
            break;
        if (deadZone)
            coarse_column_end = static_cast<int16_t>(column.x1);
        placed_mark = placed_list_count;
        Step_profile();
        if (gap_fill_switch == 1) {
            const Step right{column.x1, a.y0, a.y1};
            Fill_gaps(1, &right);
        }
        work.x0 = column.x1;
        work.x1 = a.x1;
        Window_first_sync();
        if (work.x0 >= a.x1)
            break;
    }
    // Every area of a horizontal split, area 2 of a vertical one, and area 1 when the dead zone
    // ends at the sheet's end run up to the right end of the sheet.
    const bool reachesEnd = split == 2 || area == 2 || zone_x == sheet_x1;
    if (work.x0 < a.x1 && regular_placed < max_places && reachesEnd) {
        placed_mark = 0;
        Step_profile();
        const Step right{a.x1, a.y0, a.y1};
        Fill_gaps(1, &right);
        Window_first_sync();
    }
    if (work.x0 < a.x1 && filler_left != 0 && (reachesEnd || !Any_regular_left())) {
        placed_mark = 0;
        Step_profile();
        right_step_count = 1;
        right_steps[0] = Step{fnconf.limit_filler != 0 ? last_column_end : a.x1, a.y0, a.y1};
        Fill_remnant_fillers();
    }
}

void step_area(bool deadZone) {
    last_column_end = 0;
    sync_mark = 0;
    if (sheet_mthd == 2)
        fnerror("Step_area_nest called by sheet_mthd #2 for Free_shape.", 106);
    strip_x0 = sheet_x0;
    strip_y0 = zone_y;
    left_profile_builder = Step_profile;
    for (int area = 1; area <= 2; ++area) {
        if (!(regular_placed < max_places && (Any_regular_left() || Any_filler_left())))
            break;
        FreeRect rect{};
        int continues = 0;
        Area_rect(rect, continues, area);
        if (rect.x0 < rect.x1 && rect.y0 < rect.y1)
            Fill_area(rect, continues, area, deadZone);
    }
    if (true_shape_fill == 0 || nest_kind != 1 ||
        (nest_type != kNestTypeShape && nest_type != kNestTypeCombi))
        return;
    if (!(Any_regular_left() || Any_filler_left()) || Places_left(-1) <= 0)
        return;
    if (fill_window_first == 0 && (deadZone || !no_compaction()))
        compact(0);
    for (int i = 0; i < part_count; ++i)
        Fparts[static_cast<size_t>(i)].quantity = quantity_left[i];

    int32_t xExtent = sheet_x1, yExtent = sheet_y1;
    if (fnconf.limit_filler != 0) {
        // A small remnant opens the coarse fill up to the sheet's end: the end of its usable
        // length, as without the switch; its whole length would hand the right trim to the fill.
        xExtent = Remnant_x_small(last_column_end) ? sheet_x1 : last_column_end;
        yExtent = Remnant_y_small(highest_block) ? sheet_y1 : highest_block;
    }
    const int32_t scale = std::max<int32_t>(grid_scale, 1);
    const int32_t coarseW = (xExtent - sheet_x0) / scale, remX = (xExtent - sheet_x0) % scale;
    const int32_t coarseH = (yExtent - zone_y) / scale, remY = (yExtent - zone_y) % scale;

    if (fill_window_first == 0)
        window_fill_once();

    int32_t places = Places_left(-1);
    if (!Any_part_quantity() || places <= 0 || coarseW <= 0 || coarseH <= 0)
        return;
    aScaledGrid grid;
    grid.init(coarseW, coarseH, scale);
    grid.fill(1);
    for (int i = 0; i < nest_count; ++i)
        FnestParts[i].occupy_coarse(grid);
    const int before = nest_count;
    Fill_coarse_regions(grid, places, coarseW, coarseH, deadZone ? 0 : remX, remY);
    coarse_grid = nullptr;
    for (int i = before; i < nest_count; ++i) {
        ++block_number;
        Fnest2Loc(i, block_number);
    }
    placed_list_count = nest_count;
}

} // namespace

void Step_area_nest() {
    step_area(false);
}

void Step_area_nest_dead_zone() {
    step_area(true);
}

void Trim_sheet_length(TrialRecord& best) {
    float Y = best.yield, S = best.filler_ratio;
    const SheetRecord& rec = sheet_table[best.sheet];
    // The part put first counts in the yield as the evaluation counts it (its fill-ratio area),
    // and stays out of the extent yield, whose extents are those of the placed list alone.
    const double firstArea =
        best.first_part >= 0 ? Part_fill_area(Entry_part(best.first_part)) : 0.0;
    const auto extentYield = [&](double used, double filler, int32_t w, int32_t h) {
        return w > 0 && h > 0 ? (used + filler - firstArea) / (static_cast<double>(w) * h) * 100
                              : 0.0;
    };
    double E0 = extentYield(best.used_area, best.filler_area, best.ext_x1 - best.ext_x0,
                            best.ext_y1 - best.ext_y0);
    int32_t keptY1 = best.sheet_y1, keptZoneX = best.zone_x, keptZoneY = best.zone_y,
            keptX1 = best.sheet_x1;
    sheet_x0 = best.sheet_x0;
    sheet_y0 = best.sheet_y0;
    sheet_x1 = best.sheet_x1;
    zone_x = best.zone_x;
    zone_y = best.zone_y;
    split = best.split;
    method_number = best.method_number;
    reduce_order = best.reduce_order;
    pass = best.pass;
    gap_fill_switch = best.gap_fill;
    trial.sheet = best.sheet;
    trial.first_part = best.first_part;
    const int32_t stepCells = std::max(Milli_to_cells_up(inch_length), 1);
    sheet_y1 = best.ext_y1;
    const uint8_t fillers = filler_left;
    for (int guard = 0; guard < 100000; ++guard) {
        sheet_y1 -= stepCells;
        if (sheet_y1 <= sheet_y0)
            break;
        zone_y = std::min(zone_y, sheet_y1);
        if (pass == 1)
            std::memset(placed_per_entry, 0, sizeof placed_per_entry);
        else
            std::memcpy(placed_per_entry, best.placed_per_entry, sizeof placed_per_entry);
        Reset_trial();
        Step_area_nest();
        ++step_area_calls;
        filler_left = fillers;
        bool allFit = true;
        for (int e = 0; e < 2 * part_count && allFit; ++e)
            allFit = pass == 2 ? placed_per_entry[e] <= 0
                               : placed_per_entry[e] >= best.placed_per_entry[e];
        if (!allFit)
            break;
        Count_entries();
        double used = firstArea, filler = 0;
        for (int i = 0; i < placed_list_count; ++i) {
            if (placed_list[i].counted == 0)
                continue;
            const double a =
                Part_fill_area(Entry_part(placed_list[i].entry)) * FnestParts[i].copies();
            (Is_filler_entry(placed_list[i].entry) ? filler : used) += a;
        }
        const double sheetArea = static_cast<double>(rec.length_cells) * rec.width_cells;
        const double y = used / sheetArea * 100, s = filler / sheetArea * 100;
        if (y < Y - 0.0001 || s < S - 0.0001)
            break;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Min_extent(x0, y0, 0, placed_list_count - 1);
        Max_extent(x1, y1, 0, placed_list_count - 1);
        const double E = extentYield(used, filler, x1 - x0, y1 - y0);
        if (E < E0 - 0.0001)
            continue;
        Y = static_cast<float>(y);
        E0 = E;
        keptY1 = sheet_y1;
        keptZoneX = zone_x;
        keptZoneY = zone_y;
        keptX1 = sheet_x1;
    }
    best.sheet_y1 = keptY1;
    best.zone_x = keptZoneX;
    best.zone_y = keptZoneY;
    best.sheet_x1 = keptX1;
    sheet_y1 = keptY1;
    zone_x = keptZoneX;
    zone_y = keptZoneY;
    sheet_x1 = keptX1;
}
