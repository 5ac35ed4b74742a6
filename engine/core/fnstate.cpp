// The engine-wide configuration and trial-area values.
#include "engine/core/fnstate.h"

#include "engine/core/geometry.h"

#include <cstring>

// Holds the settings that the placement code shares, and converts thousandths to whole cells of
// side grid_unit, rounding down or up.
NsFnConfRecord fnconf{};
int16_t grid_scale = 1;
int16_t gap_b = 0;
int16_t gap_a = 0;
double grid_unit = 1.0;
float array_margin = 0.0f;

int machine_kind = 0;
int nest_type = 0;
NsNstPrHead machine_head{};
_machine machine_record{};

int32_t sheet_x0 = 0;
int32_t sheet_y0 = 0;
int32_t sheet_x1 = 0;
int32_t sheet_y1 = 0;
int32_t zone_x = 0;
int32_t zone_y = 0;
int32_t strip_x0 = 0;
int32_t strip_y0 = 0;

float cell_side_single() {
    return static_cast<float>(grid_unit);
}

namespace {

// Truncation toward zero, kept inside the 32-bit range (a cell side of 0 gives no cells).
int32_t truncate_cells(double value) {
    // Written so that NaN, as from 0 divided by a cell side of 0, gives 0.
    if (!(value > -2147483648.0) || !(value < 2147483647.0))
        return value > 0 ? 2147483647 : (value < 0 ? -2147483647 - 1 : 0);
    return static_cast<int32_t>(value);
}

} // namespace

int32_t Milli_to_cells_down(int32_t value) {
    // The small addend rescues exact multiples whose quotient falls just short, such as 2.9999999
    // for 3.
    return truncate_cells(value / grid_unit / 1000 + 0.00001);
}

int32_t Milli_to_cells_up(int32_t value) {
    const int32_t d = truncate_cells(value / 1000.0 / grid_unit);
    // Adds a cell only for a real remainder: at cell side 1.0, 2500 gives 3 and 2000 gives 2.
    return value / 1000.0 > grid_unit * d && d < 2147483647 ? d + 1 : d;
}

void Reset_fnstate() {
    std::memset(&fnconf, 0, sizeof fnconf);
    machine_head = NsNstPrHead{};
    machine_record = _machine{};
    grid_scale = 1;
    gap_b = gap_a = 0;
    grid_unit = 1.0;
    array_margin = 0.0f;
    machine_kind = 0;
    nest_type = 0;
    sheet_x0 = sheet_y0 = sheet_x1 = sheet_y1 = 0;
    zone_x = zone_y = 0;
    strip_x0 = strip_y0 = 0;
}
