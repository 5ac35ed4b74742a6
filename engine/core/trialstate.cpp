// The trial state of the placement, its start values and the left step profile.
#include "engine/core/trialstate.h"

#include "datalib/nsdata.h"
#include "engine/core/fnmessage.h"

#include <cstring>

// Holds the values one sheet trial shares as plain globals, with functions that append to the left
// profile, compare quantities in Fparts and restore the start values. Arrays without an
// initializer start zeroed as static storage, which Reset_trial_state reproduces with memset. Each
// start value given here is repeated there by hand, so change both together, or a run after a
// reset begins differently from the first one.
int nest_kind = 1;
int16_t sheet_mthd = 1;
int16_t pass = 1;
int16_t reduce_order = 1;
int32_t placed_per_entry[kMaxPartRecords];

int32_t quantity_left[kMaxParts];
uint8_t excluded[kMaxPartRecords];
uint8_t rotated_used[kMaxParts];

// The extra element keeps room for the closing 0 when kMaxParts letters are listed.
uint8_t group_list[kMaxParts + 1];
int16_t group_count = 1;
uint8_t several_groups = 0;

int16_t placed_count = 0;
int16_t regular_placed = 0;
int16_t filler_placed = 0;
int16_t max_places = kMaxPlaces;
uint8_t sheet_full = 0;
uint8_t filler_left = 1;
int16_t block_number = 0;

int32_t zrn_width_limit = 0;
int32_t zrn_x_limit = 0;
int32_t zrn_y_limit = 0;
int32_t preset_corner_x = 0;
int32_t preset_corner_y = 0;

int32_t first_block_x1 = 0;
int32_t last_column_end = 0;
int32_t highest_block = 0;

int32_t part_entry = 0;
int32_t part_x = 0;
int32_t part_y = 0;
int32_t part_qty = 0;
int32_t space_x0 = 0;
int32_t space_y1 = 0;
int32_t space_x1 = 0;
int32_t space_y0 = 0;
int32_t part_y_cap = 0;
int32_t part_y_floor = 0;

int32_t x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
int32_t x_max = 0, y_max = 0;
int32_t repeat_fill = 0;
uint8_t window_fill = 0;
int32_t pair_repeat = 0;
int32_t clamp_check = 0;
int16_t clamp_points = 0;
CellPos clamp_table[kClampTableSize];
int16_t small_w = 0, small_h = 0;
int16_t window_fill_count[kMaxParts];
char sheet_group_name[41];

Step left_steps[kMaxSteps];
int16_t left_step_count = 0;
int16_t placed_mark = 0;

void Add_left_step(int32_t x, int32_t y0, int32_t y1) {
    // Tested before the write: a count of 499 still fills the last element and becomes 500, which
    // the next call rejects. The append below relies on Fatal_exit not returning.
    if (left_step_count >= kMaxSteps) {
        NsReportError(550, 903);
        Fatal_exit();
    }
    left_steps[left_step_count++] = Step{x, y0, y1};
}

bool Any_part_quantity() {
    // Reads the quantities in Fparts, not quantity_left; an empty table gives false.
    for (const aPart& p : Fparts)
        if (p.quantity > 0)
            return true;
    return false;
}

bool Window_count_exceeds_quantity() {
    // Keeps the index inside window_fill_count, which has kMaxParts elements however long Fparts
    // is.
    const size_t n = Fparts.size() < static_cast<size_t>(kMaxParts) ? Fparts.size() : kMaxParts;
    for (size_t i = 0; i < n; ++i)
        if (Fparts[i].quantity < window_fill_count[i])
            return true;
    return false;
}

void Reset_trial_state() {
    nest_kind = 1;
    sheet_mthd = 1;
    pass = 1;
    reduce_order = 1;
    std::memset(placed_per_entry, 0, sizeof placed_per_entry);
    // Zeroed, not loaded from Fparts, so the wanted copies have to be set after the reset.
    std::memset(quantity_left, 0, sizeof quantity_left);
    std::memset(excluded, 0, sizeof excluded);
    std::memset(rotated_used, 0, sizeof rotated_used);
    std::memset(group_list, 0, sizeof group_list);
    group_count = 1;
    several_groups = 0;
    placed_count = regular_placed = filler_placed = 0;
    // Drops any lower limit set earlier.
    max_places = kMaxPlaces;
    sheet_full = 0;
    filler_left = 1;
    block_number = 0;
    zrn_width_limit = zrn_x_limit = zrn_y_limit = 0;
    preset_corner_x = preset_corner_y = 0;
    first_block_x1 = last_column_end = highest_block = 0;
    part_entry = part_x = part_y = part_qty = 0;
    space_x0 = space_y1 = space_x1 = space_y0 = 0;
    part_y_cap = part_y_floor = 0;
    x_lo = x_hi = y_lo = y_hi = x_max = y_max = 0;
    repeat_fill = 0;
    window_fill = 0;
    pair_repeat = 0;
    clamp_check = 0;
    clamp_points = 0;
    std::memset(clamp_table, 0, sizeof clamp_table);
    small_w = small_h = 0;
    std::memset(window_fill_count, 0, sizeof window_fill_count);
    std::memset(sheet_group_name, 0, sizeof sheet_group_name);
    std::memset(left_steps, 0, sizeof left_steps);
    left_step_count = 0;
    placed_mark = 0;
}
