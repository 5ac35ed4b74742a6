// The best-pattern search: every usable sheet with every trial setting, the evaluation of a trial
// by its yield, the shortened-sheet trials, the trial reset, the extents of the placed list and
// the left step profile that the fills rebuild after each column.
#include "engine/core/nestrun.h"

#include "datalib/nsdata.h"
#include "engine/core/areafill.h"
#include "engine/core/blockplace.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"
#include "engine/core/stepprofile.h"
#include "engine/core/trialstate.h"
#include "engine/core/windowfill.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Tries sheets and settings one after another and keeps the layout with the highest yield.
// Get_best hands each usable sheet to search_sheet, which calls Prepare_sheet and then repeats
// Reset_trial, Step_area_nest and Evaluate_trial for the combinations of split, method, order, gap
// fill and pass. The settings travel in globals, and Evaluate_trial copies them into the caller's
// best record when a trial wins. Prepare_sheet has to come before Reset_trial, which reads the
// corner part and zone it sets. Once a layout has placed everything, shortened_trials repeats it
// on ever shorter sheets.
TrialRecord trial{};
int16_t split = 1;
int16_t gap_fill_switch = 1;
uint8_t true_shape_fill = 0;
uint8_t preselect_running = 0;
uint8_t fillers_left_flag = 0;
int32_t saved_pass1_per_entry[kMaxPartRecords];
TrialRecord variable_best{};
int32_t variable_best_length = 0;
uint8_t variable_best_saved = 0;

// Adds slightly more than half a thousandth before cutting off, so yields that differ only by
// float noise compare equal. 87.1234 gives 87123, 87.1235 gives 87124, and negative values mirror
// this.
int32_t Percent_to_thousandths(double value) {
    const double v = value + (value < 0 ? -0.00055 : 0.00055);
    return static_cast<int32_t>(v * 1000);
}

namespace {

// The trial values the placement keeps in globals, copied into a trial record.
void snapshot_trial(TrialRecord& t) {
    // The sheet index and the corner part are not copied here, because Prepare_sheet has already
    // put them into the trial record.
    t.split = split;
    t.sheet_mthd = sheet_mthd;
    t.method_number = method_number;
    t.sheet_x0 = sheet_x0;
    t.sheet_y0 = sheet_y0;
    t.sheet_x1 = sheet_x1;
    t.sheet_y1 = sheet_y1;
    t.zone_x = zone_x;
    t.zone_y = zone_y;
    t.placed_count = placed_count;
    t.reduce_order = reduce_order;
    t.pass = pass;
    std::memcpy(t.placed_per_entry, placed_per_entry, sizeof t.placed_per_entry);
    t.gap_fill = gap_fill_switch;
}

} // namespace

// The fill ratio is in hundredths of a percent: a shape of 100 by 50 cells with ratio 8000 counts
// as 4000 cells. The cast comes first so that the product is formed in floating point.
double Part_fill_area(int part) {
    const aShape& s = Fparts[static_cast<size_t>(part)].shape(0);
    return static_cast<double>(s.width) * s.height * s.fill_ratio / 10000.0;
}

// Computes the far corner the part would reach and returns 1 only if it lies within the limits.
// Trim 5, size 40 and part trim 2 give x = 47. The corner is written even when the result is 0, so
// test the result first.
int Zrn_corner(int entry, int sheet, int32_t& cornerX, int32_t& cornerY) {
    const NsTmpRecord& r = parts_list[entry];
    const SheetRecord& s = sheet_table[sheet];
    cornerX = (zrn_switch_2 != 0 ? s.left_trim_cells : 0) + r.size_x + r.trim_x1;
    cornerY = (zrn_switch_2 != 0 ? s.trim_cells : 0) + r.size_y + r.trim_y1;
    return cornerX <= sheet_x1 && cornerY <= sheet_y1 && cornerX >= zrn_x_limit &&
                   cornerY >= std::max(sheet_y0, y_floor)
               ? 1
               : 0;
}

// ---- extents ----

void Max_extent(int32_t& x1, int32_t& y1, int first, int last) {
    // Both ends of the range are included, and last may be -1 for an empty list. With no counted
    // record the result is 0, 0.
    x1 = 0;
    y1 = 0;
    for (int i = first; i <= last && i < placed_list_count; ++i) {
        if (placed_list[i].counted == 0)
            continue;
        x1 = std::max(x1, placed_list[i].x1);
        y1 = std::max(y1, placed_list[i].y1);
    }
}

void Min_extent(int32_t& x0, int32_t& y0, int first, int last) {
    // With no counted record both values stay at INT32_MAX, so a caller must not take them for
    // coordinates without knowing that something was placed.
    x0 = INT32_MAX;
    y0 = INT32_MAX;
    for (int i = first; i <= last && i < placed_list_count; ++i) {
        if (placed_list[i].counted == 0)
            continue;
        x0 = std::min(x0, placed_list[i].x0);
        y0 = std::min(y0, placed_list[i].y0);
    }
}

// ---- the trial reset ----

void Reset_trial() {
    // Clears the results of the last trial but not its settings, which search_sheet assigns before
    // the call.
    placed_list_count = 0;
    nest_count = 0;
    placed_count = 0;
    regular_placed = 0;
    filler_placed = 0;
    sheet_full = 0;
    block_number = 0;
    first_block_x1 = 0;
    last_column_end = 0;
    highest_block = 0;
    placed_mark = 0;
    left_step_count = 0;
    right_step_count = 0;
    candidate_count = 0;
    queue_next_count = 0;
    processed_mark = 0;
    hole_filled_fresh = 1;
    std::memset(rotated_used, 0, sizeof rotated_used);
    std::memset(window_fill_count, 0, sizeof window_fill_count);
    std::memset(sheet_group_name, 0, sizeof sheet_group_name);
    int withQuantity = 0;
    for (int i = 0; i < part_count; ++i) {
        // Each trial draws on its own copy of the quantities; remaining_qty stays untouched so
        // that the next trial starts equal.
        quantity_left[i] = remaining_qty[i];
        if (remaining_qty[i] > 0)
            ++withQuantity;
    }
    (void)withQuantity;
    max_places = kMaxPlaces;
    preset_corner_x = preset_corner_y = 0;
    // A corner part is reserved up front: one copy and one place are taken away, and its corner is
    // the zone corner that Prepare_sheet stored. The index may name a second variant, hence
    // Entry_part.
    if (trial.first_part >= 0) {
        max_places = kMaxPlaces - 1;
        quantity_left[Entry_part(trial.first_part)] -= 1;
        preset_corner_x = zone_x;
        preset_corner_y = zone_y;
    }
}

// ---- the left step profile ----

void Step_profile() {
    // Walks up the right-hand edge of the placed records and describes it as steps of x over a y
    // range. On a sheet 100 high from 0, a record reaching x 30 over y 0 to 40 and one reaching x
    // 20 over y 40 to 70 give steps at 30, at 20 and, for the free rest from 70 to 100, at the
    // sheet's left edge.
    const int32_t T = sheet_y1, L = sheet_x0, Y0 = zone_y;
    left_step_count = 0;
    const int n = placed_list_count;
    if (n == 0)
        return;
    int32_t highest = INT32_MIN;
    int low = -1;
    for (int i = 0; i < n; ++i) {
        const PlacedBlock& r = placed_list[i];
        highest = std::max(highest, r.y1);
        // The walk starts at the lowest record; of two equally low ones the one reaching further
        // right wins, since it hides the other. Records that start at or above the sheet top are
        // passed over.
        if (r.y0 < T && (low < 0 || r.y0 < placed_list[low].y0 ||
                         (r.y0 == placed_list[low].y0 && r.x1 > placed_list[low].x1)))
            low = i;
    }
    if (low < 0 || placed_list[low].x1 <= 0)
        return;
    if (Y0 < placed_list[low].y0)
        Add_left_step(L, Y0, placed_list[low].y0);
    Add_left_step(placed_list[low].x1, placed_list[low].y0, placed_list[low].y1);

    // Every step either moves right or raises the top of the profile; the bound only guards
    // against a list whose records overlap one another.
    for (int guard = 0; guard < 4 * n + 8; ++guard) {
        Step& last = left_steps[left_step_count - 1];
        // Copied before the step is changed below, because the tests and the next step need its
        // old values.
        const int32_t X = last.x, from = last.y0, to = last.y1;
        int right = -1, left = -1, above = -1;
        for (int i = 0; i < n; ++i) {
            const PlacedBlock& r = placed_list[i];
            if (r.y1 > to) {
                // Sorts the records around the step's top: right is one that sticks out further,
                // left one that crosses the top without doing so, above one that starts only after
                // a gap. The lowest right record is taken so that none sticking out beneath it is
                // missed.
                if (r.y0 <= to && r.x1 > X) {
                    if (right < 0 || r.y0 < placed_list[right].y0 ||
                        (r.y0 == placed_list[right].y0 && r.x1 > placed_list[right].x1))
                        right = i;
                } else if (r.y0 <= to) {
                    if (left < 0 || r.x1 > placed_list[left].x1)
                        left = i;
                } else if (above < 0 || r.y0 < placed_list[above].y0 ||
                           (r.y0 == placed_list[above].y0 && r.x1 > placed_list[above].x1)) {
                    above = i;
                }
            } else if (r.y0 > from && r.y0 < to && r.x1 > X) {
                if (right < 0 || r.y0 < placed_list[right].y0 ||
                    (r.y0 == placed_list[right].y0 && r.x1 > placed_list[right].x1))
                    right = i;
            }
        }
        if (right >= 0) {
            const PlacedBlock& c = placed_list[right];
            if (c.y0 <= from) {
                // The record covers the whole step: the step moves right. Ending the last step
                // at the record's y0, as for a record that starts inside the step, would leave a
                // step of no height (or a negative one) and a profile that runs backwards; the
                // step takes the record's x and reaches up to the higher of the two tops instead.
                last.x = c.x1;
                last.y1 = std::max(to, c.y1);
            } else {
                // The record starts inside the step, so the step is cut off there and the profile
                // goes on at the record's x. A step over 0 to 40 met by a record from 25 ends at
                // 25.
                last.y1 = c.y0;
                Add_left_step(c.x1, c.y0, c.y1);
            }
            continue;
        }
        if (left >= 0) {
            const PlacedBlock& c = placed_list[left];
            // The same x needs no new step; the current one just grows to the record's top.
            if (c.x1 == X)
                last.y1 = c.y1;
            else
                Add_left_step(c.x1, to, c.y1);
            continue;
        }
        // Ends once nothing stands higher. Testing above as well keeps the index used next from
        // being -1.
        if (to >= highest || above < 0)
            break;
        const PlacedBlock& a = placed_list[above];
        // Nothing stands between the top and the next record, so the gap is open back to the
        // sheet's left edge and gets a step there before the record's own.
        Add_left_step(L, to, a.y0);
        Add_left_step(a.x1, a.y0, a.y1);
    }
    const int32_t end = left_steps[left_step_count - 1].y1;
    if (end < T)
        Add_left_step(L, end, T);
}

// ---- evaluation ----

void Evaluate_trial(TrialRecord& best, int shortened) {
    // In pass 2 a placed count on an entry with a priority rejects the trial before Count_entries
    // runs, and best stays as it was.
    if (pass == 2) {
        for (int e = 0; e < 2 * part_count; ++e)
            if (parts_list[e].priority != 0 && placed_per_entry[e] != 0)
                return;
    }
    Count_entries();
    double used = 0, filler = 0;
    for (int i = 0; i < placed_list_count; ++i) {
        const PlacedBlock& r = placed_list[i];
        if (r.counted == 0)
            continue;
        const int part = Entry_part(r.entry);
        const double a = Part_fill_area(part) * FnestParts[i].copies();
        if (Is_filler_entry(r.entry))
            filler += a;
        else
            used += a;
    }
    // Reset_trial took one copy of the corner part out of the quantities, so its area is added
    // here once.
    if (trial.first_part >= 0)
        used += Part_fill_area(Entry_part(trial.first_part));
    const SheetRecord& s = sheet_table[trial.sheet];
    const double sheetArea = static_cast<double>(s.length_cells) * s.width_cells;
    if (sheetArea <= 0)
        return;
    const float yield = static_cast<float>(used / sheetArea * 100);
    const float fillerRatio = static_cast<float>(filler / sheetArea * 100);
    const int32_t y = Percent_to_thousandths(yield), by = Percent_to_thousandths(best.yield);
    // Compared in whole thousandths: 90.0001 and 90 are equal, and the filler ratio then decides.
    // A full tie is no gain, so the earlier trial stays.
    const bool better = y > by || (y == by && Percent_to_thousandths(fillerRatio) >
                                                  Percent_to_thousandths(best.filler_ratio));
    if (!better)
        return;
    snapshot_trial(trial);
    trial.yield = yield;
    trial.filler_ratio = fillerRatio;
    best = trial;
    // Written into best after the copy; set before it, the extents would be overwritten by those
    // of the trial record.
    Min_extent(best.ext_x0, best.ext_y0, 0, placed_list_count - 1);
    Max_extent(best.ext_x1, best.ext_y1, 0, placed_list_count - 1);
    best.used_area = static_cast<float>(used);
    best.filler_area = static_cast<float>(filler);
    best.placed_count = placed_count;
    if (batch_run != 0 && variable_sheet != 0 && shortened == 0) {
        // The sheet length is stored beside the record because Get_best overwrites the sheet's own
        // length with each step.
        variable_best = best;
        variable_best_length = s.length;
        variable_best_saved = 1;
    }
    if (pass == 2)
        std::memcpy(best.placed_per_entry, saved_pass1_per_entry, sizeof best.placed_per_entry);
}

// ---- the sheet of a trial ----

void Prepare_sheet(int sheet) {
    trial.sheet = sheet;
    trial.sheet_x0 = sheet_x0;
    trial.sheet_y0 = sheet_y0;
    trial.sheet_x1 = sheet_x1;
    trial.sheet_y1 = sheet_y1;
    trial.zone_x = zone_x;
    trial.zone_y = zone_y;
    trial.first_part = -1;
    // The ZRN corner part: in the first group that has one, the part of the largest corner, a
    // part oversized in Y before any other, since the corner is the only place it can take.
    if (nest_kind != 2 || zrn_switch_1 == 0)
        return;
    for (int g = 0; g < group_count; ++g) {
        // Slot 0 holds the best part oversized in Y, slot 1 the best of the others. A larger x
        // wins, then a larger y, and -1 means none was found.
        int winner[2] = {-1, -1};
        int32_t cornerX[2] = {0, 0}, cornerY[2] = {0, 0};
        for (int i = 0; i < regular_count; ++i) {
            const NsTmpRecord& r = parts_list[i];
            int32_t x = 0, y = 0;
            if (r.priority != group_list[g] || r.quantity <= 0 || remaining_qty[i] <= 0 ||
                !Zrn_corner(i, sheet, x, y))
                continue;
            const int kind = Zrn_oversized(i) ? 0 : 1;
            if (winner[kind] < 0 || x > cornerX[kind] ||
                (x == cornerX[kind] && y > cornerY[kind])) {
                winner[kind] = i;
                cornerX[kind] = x;
                cornerY[kind] = y;
            }
        }
        const int kind = winner[0] >= 0 ? 0 : 1;
        if (winner[kind] < 0)
            continue;
        trial.first_part = winner[kind];
        // The corner becomes the zone for the globals and the trial alike. A zone that ends before
        // the sheet does is also what makes search_sheet try a second split.
        zone_x = trial.zone_x = cornerX[kind];
        zone_y = trial.zone_y = cornerY[kind];
        return;
    }
}

namespace {

// The three values describe the same right edge and have to move together.
void set_sheet_length_cells(int sheet, int32_t cells) {
    sheet_table[sheet].length_cells = cells;
    sheet_x1 = cells;
    zone_x = cells;
}

// The shortened-sheet trials on the sheet of the best record.
void shortened_trials(TrialRecord& best, double& sheetBest) {
    const int s = best.sheet;
    SheetRecord& rec = sheet_table[s];
    remnant_x_limit = rec.length_cells - rec.right_trim_cells;
    remnant_y_limit = rec.width_cells - rec.trim_cells;
    const int32_t savedLength = rec.length_cells, savedX1 = sheet_x1, savedZoneX = zone_x;
    const float savedYield = best.yield;
    const int16_t savedMethod = method_number;
    if ((fnconf.shape_options & 3) != 0 && method_number != 4)
        method_number = 2;
    const int32_t step = fill_window_first != 0 ? 10 : 1;
    int32_t x1 = 0, y1 = 0;
    for (int i = 0; i < placed_list_count; ++i)
        x1 = std::max(x1, placed_list[i].x1);
    (void)y1;
    // Starts one step inside the present layout: with its right end at 500 and a step of 10 the
    // lengths are 490, 480 and so on, until the parts no longer fit.
    int32_t length = x1 - step;
    while (length > 0) {
        set_sheet_length_cells(s, length);
        Reset_trial();
        Step_area_nest();
        ++step_area_calls;
        if (Any_regular_left() || (fnconf.limit_filler == 0 && Any_filler_left()))
            break;
        // sheetBest is the mark to beat and outlives the call, so a later call has to improve on
        // the shortest layout found so far on this sheet.
        best.yield = static_cast<float>(sheetBest);
        Evaluate_trial(best, 1);
        if (best.yield > sheetBest)
            sheetBest = best.yield;
        // The cut follows the last length that still held everything. With length 490 and gap 3, a
        // left trim of 0 gives 493, a trim of 8 gives 482, and a trim of 2 leaves 490.
        cut_position = length;
        if (rec.left_trim_cells == 0)
            cut_position += gap_a;
        else if (rec.left_trim_cells > gap_a)
            cut_position -= rec.left_trim_cells;
        dead_zone_trial = 1;
        length -= step;
    }
    rec.length_cells = savedLength;
    sheet_x1 = savedX1;
    zone_x = savedZoneX;
    // Yields on a shortened sheet are higher for the same parts: 4500 cells are 90 percent of 100
    // by 50 but 100 percent of 90 by 50. The full-length value is put back so that other sheets
    // are compared fairly.
    best.yield = savedYield;
    if (dead_zone_trial == 0)
        method_number = savedMethod;
}

// One sheet searched with every trial setting.
void search_sheet(TrialRecord& best, int s, int methodCount) {
    SheetRecord& rec = sheet_table[s];
    double sheetBest = best.yield;
    Sheet_area(s);
    Prepare_sheet(s);
    const int32_t areaX1 = sheet_x1, areaZoneX = zone_x, areaZoneY = zone_y;
    const int splitCount = zone_x < sheet_x1 ? 2 : 1;
    // The loops count on their own variables: the shortened-sheet trials leave the method number
    // at 2 once they moved the dead-zone corner, and a loop on the shared value would run method
    // 3 for ever and skip combinations.
    for (int sp = 1; sp <= splitCount; ++sp) {
        for (int method = 1; method <= methodCount; ++method) {
            for (int order = 1; order <= 2; ++order) {
                bool leave = false;
                for (int gapFill = 1; gapFill <= 2 && !leave; ++gapFill) {
                    // Cleared once for both passes, not between them, and only for the two records
                    // of each part in use.
                    std::memset(placed_per_entry, 0, sizeof(int32_t) * 2 * part_count);
                    for (int p = 1; p <= 2; ++p) {
                        split = static_cast<int16_t>(sp);
                        method_number = static_cast<int16_t>(method);
                        reduce_order = static_cast<int16_t>(order);
                        gap_fill_switch = static_cast<int16_t>(gapFill);
                        pass = static_cast<int16_t>(p);
                        // Set again for each pass, since the placement and the shortened trials
                        // work on these same globals.
                        sheet_x1 = areaX1;
                        zone_x = areaZoneX;
                        zone_y = areaZoneY;
                        Reset_trial();
                        // Negative means that no cut is known; a layout that places all regular
                        // parts sets it below, and the shortened trials require it.
                        cut_position = -1;
                        Step_area_nest();
                        ++step_area_calls;
                        // The layout that placed every part marks its right end as the cut.
                        if (placed_list_count > 0 && !Any_regular_left()) {
                            int32_t end = 0;
                            for (int i = 0; i < placed_list_count; ++i)
                                end = std::max(end, placed_list[i].x1);
                            cut_position = end;
                        }
                        Evaluate_trial(best, 0);
                        if (best.sheet == s)
                            sheetBest = std::max<double>(sheetBest, best.yield);
                        // Shortening makes sense only when nothing is left to place; leftover
                        // fillers are ignored when limit_filler is set. Preselection, nest kind 2
                        // and the variable sheet of a batch run are excluded.
                        const bool others = !Any_regular_left() &&
                                            (!Any_filler_left() || fnconf.limit_filler != 0) &&
                                            cut_position >= 0 && preselect_running == 0 &&
                                            nest_kind != 2 &&
                                            !(batch_run != 0 && variable_sheet != 0);
                        if (others && best.sheet == s && best.yield > 0)
                            shortened_trials(best, sheetBest);
                        else if (!others)
                            dead_zone_trial = 0;
                        filler_left = fillers_left_flag;
                        // Pass 2 exists only for several groups. The pass 1 counts are saved
                        // before it, since Evaluate_trial puts them into a record won in pass 2.
                        if (several_groups == 0)
                            break;
                        if (p == 1)
                            std::memcpy(saved_pass1_per_entry, placed_per_entry,
                                        sizeof saved_pass1_per_entry);
                        if (dead_zone_trial != 0) {
                            leave = true;
                            break;
                        }
                    }
                    if (dead_zone_trial != 0)
                        leave = true;
                }
            }
        }
        // The remaining methods and orders of this split have still been tried; only the second
        // split is dropped.
        if (dead_zone_trial != 0)
            break;
    }
    sheet_x1 = areaX1;
    zone_x = areaZoneX;
    zone_y = areaZoneY;
    (void)rec;
}

} // namespace

// A negative sheet means all sheets, otherwise just the given one is searched. The best record is
// carried from sheet to sheet, so a later sheet has to beat the earlier ones.
void Get_best(TrialRecord& best, int sheet) {
    trial.yield = trial.filler_ratio = 0;
    best.yield = best.filler_ratio = 0;
    best.sheet = sheet >= 0 ? sheet : 0;
    fillers_left_flag = 0;
    for (int i = regular_count; i < part_count; ++i)
        if (remaining_qty[i] > 0)
            fillers_left_flag = 1;
    filler_left = fillers_left_flag;
    const int methodCount = (fnconf.shape_options & 4) != 0 ? 4 : 3;
    sheet_mthd = 1;
    const int first = sheet >= 0 ? sheet : 0, last = sheet >= 0 ? sheet : sheet_count - 1;
    dead_zone_trial = 0;
    variable_best_saved = 0;
    for (int s = first; s <= last; ++s) {
        SheetRecord& rec = sheet_table[s];
        if (rec.count <= 0)
            continue;
        const bool variableSearch = batch_run != 0 && variable_sheet != 0 && sheet < 0;
        search_sheet(best, s, methodCount);
        if (!variableSearch)
            continue;
        // The variable sheet: its length is stepped until the yield is good enough.
        const NsSetupRecord& cfg = NsConfiguration();
        const auto good = [&] {
            const int32_t y = Percent_to_thousandths(best.yield);
            // Both minimums are in thousandths of a percent: a yield of 79.9996 rounds to 80000
            // and meets a minimum of 80000.
            return y >= cfg.primary_min_ratio && y >= cfg.batch_min_ratio;
        };
        if (good())
            continue;
        for (const int32_t length : Variable_sheet_steps()) {
            // Length and cell count must change together: the search measures yield in cells,
            // while Evaluate_trial records the length.
            rec.length = length;
            rec.length_cells = Milli_to_cells_down(length);
            search_sheet(best, s, methodCount);
        }
    }
}
