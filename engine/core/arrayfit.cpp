// The array fit: how many copies of a part fit as one array entry in a room, with the array's
// extent and fill ratio.
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/parttable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One direction of an array seen along its rows: "along" is the direction of the items of a row,
// "across" the direction from row to row.
struct ArrayDirection {
    bool staggered;
    double pitchA, pitchB;
    double offA_along, offA_across, offB_along, offB_across;
    double rowShift, rowPitch;
    double lenA, depthA, lenB, depthB; // shape sizes along and across
    int16_t fillA, fillB;              // fill ratios of shapes A and B
};

// A real count truncated toward zero, kept inside the 32-bit range.
int32_t trunc_count(double value) {
    if (!(value > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The material of `count` copies of a shape of fill ratio f (hundredths of a percent) and size
// len x depth.
double material(int16_t f, double len, double depth, double count) {
    return (f * 0.01f * len * depth * 0.01) * count;
}

int16_t fill_ratio_of(double materialArea, float along, float across) {
    return static_cast<int16_t>(trunc_count(materialArea / (along * across) * 100 * 100));
}

// Extents as (along, across) in cells.
int32_t fit(const ArrayDirection& d, float s, float W_along, float W_across, int32_t quantity,
            aArrayFit& result, int32_t& extentAlong, int32_t& extentAcross) {
    result.item_total = 0;
    result.rows = 0;
    result.odd_count = 0;
    result.even_count = 0;
    // A part without copies to place, or an array without a step, has no array.
    if (quantity < 1 || !(d.pitchA > 0) || !(d.rowPitch > 0))
        return 0;
    const float m = array_margin;

    if (!d.staggered) {
        if (W_along < d.offA_along + d.lenA)
            return 0;
        const int32_t nA = trunc_count((W_along - d.offA_along - d.lenA) / d.pitchA + 1);
        int32_t nB = 0;
        if (W_along - d.offB_along - d.lenB >= 0 && d.pitchB > 0)
            nB = trunc_count((W_along - d.offB_along - d.lenB) / d.pitchB + 1);
        // Items alternate A, B, A, B: a row holds only the longest alternating run whose items
        // all fit, so that no item reaches past the room.
        const int32_t run = nA > nB ? 2 * nB + 1 : 2 * nA;
        int32_t perRow = std::min(nA + nB, run);
        int32_t rowsNeeded = quantity / perRow;
        if (rowsNeeded == 0) {
            rowsNeeded = 1;
            perRow = quantity;
        }
        double h1 = d.offA_across + d.depthA;
        if (nB > 0 && h1 <= d.offB_across + d.depthB)
            h1 = d.offB_across + d.depthB;
        if (W_across < h1)
            return 0;
        const int32_t rowsFit = trunc_count((W_across - h1) / d.rowPitch + 1);
        if (rowsFit <= 0)
            return 0;
        const int32_t rows = std::min(rowsNeeded, rowsFit);
        result.rows = static_cast<int16_t>(rows);
        result.odd_count = result.even_count = static_cast<int16_t>(perRow);
        result.item_total = perRow * rows;

        // The row ends with its last A item (odd count) or its last B item (even count); the
        // other kind's last item is taken too, so that the box holds every item whatever the
        // two pitches.
        const int32_t aInRow = (perRow + 1) / 2, bInRow = perRow / 2;
        const double lastA = (aInRow - 1) * d.pitchA + d.offA_along + d.lenA;
        const double lastB = bInRow > 0 ? (bInRow - 1) * d.pitchB + d.offB_along + d.lenB : lastA;
        const double along = std::max(lastA, lastB) + m;
        double across = std::max(d.offA_across + d.depthA + (rows - 1) * d.rowPitch,
                                 d.offB_across + d.depthB + (rows - 1) * d.rowPitch) +
                        m;
        extentAlong = ceil_to_int(along / s);
        extentAcross = ceil_to_int(across / s);
        // The material of the items the rows really hold.
        const double mat = (material(d.fillA, d.lenA, d.depthA, aInRow) +
                            material(d.fillB, d.lenB, d.depthB, bInRow)) *
                           rows;
        result.fill_ratio = fill_ratio_of(mat, W_along, W_across);
        return result.item_total;
    }

    // Staggered: shape A only, even rows shifted along by the row shift.
    const int32_t odd = trunc_count(W_along / d.pitchA);
    const int32_t even = std::max(trunc_count((W_along - d.rowShift) / d.pitchA), 0);
    const double h1 = d.offA_across + d.depthA;
    if (odd <= 0 || W_across < h1)
        return 0;
    const int32_t pair = odd + even;
    int32_t rowsNeeded;
    if (even < 1 || quantity / pair == 0) {
        rowsNeeded = 1;
    } else {
        // An extra last row holds a full odd row, so it is added only when that many are left.
        rowsNeeded = 2 * (quantity / pair);
        if (quantity - pair * (quantity / pair) >= odd)
            rowsNeeded += 1;
    }
    const int32_t rowsFit = trunc_count((W_across - h1) / d.rowPitch + 1);
    const int32_t rows = std::max(std::min(rowsNeeded, rowsFit), 1);
    int32_t oddCount = odd;
    double along, across;
    int32_t total;
    if (rows == 1) {
        // The row holds exactly the copies the entry carries.
        oddCount = std::min(quantity, odd);
        total = oddCount;
        along = oddCount * d.pitchA;
        across = h1;
    } else {
        total = ((rows + 1) / 2) * odd + (rows / 2) * even;
        along = std::max(odd * d.pitchA, even * d.pitchA + d.rowShift);
        across = h1 + (rows - 1) * d.rowPitch;
    }
    result.rows = static_cast<int16_t>(rows);
    result.odd_count = static_cast<int16_t>(oddCount);
    result.even_count = static_cast<int16_t>(even);
    result.item_total = total;
    extentAlong = ceil_to_int(along / s);
    extentAcross = ceil_to_int(across / s);
    result.fill_ratio =
        fill_ratio_of(material(d.fillA, d.lenA, d.depthA, total), W_along, W_across);
    return result.item_total;
}

bool valid_shape(const aPart& part, int16_t index) {
    return index >= 0 && index < 8 && index < part.shape_count &&
           static_cast<size_t>(index) < part.shapes.size();
}

} // namespace

int32_t aPart::fit_x_array(int16_t partIndex, CellPos room, int32_t quantity,
                           aArrayFit& result) const {
    const r_aPart& R = Fpartsr[static_cast<size_t>(partIndex)];
    const aArray& A = x_array;
    if (!valid_shape(*this, A.shape_a) || (!A.staggered && !valid_shape(*this, A.shape_b))) {
        result.item_total = result.rows = result.odd_count = result.even_count = 0;
        return 0;
    }
    const int16_t sb = A.staggered ? A.shape_a : A.shape_b;
    ArrayDirection d{A.staggered != 0,     R.x_array.pitch_a,
                     R.x_array.pitch_b,    R.x_array.offset_a_x,
                     R.x_array.offset_a_y, R.x_array.offset_b_x,
                     R.x_array.offset_b_y, R.row_shift(),
                     R.row_pitch(),        R.size[A.shape_a][0],
                     R.size[A.shape_a][1], R.size[sb][0],
                     R.size[sb][1],        shape(A.shape_a).fill_ratio,
                     shape(sb).fill_ratio};
    const float s = cell_side_single();
    int32_t along = 0, across = 0;
    int32_t n = fit(d, s, room.x * s, room.y * s, quantity, result, along, across);
    if (n > 0)
        result.extent = CellPos{static_cast<int16_t>(along), static_cast<int16_t>(across)};
    return n;
}

int32_t aPart::fit_y_array(int16_t partIndex, CellPos room, int32_t quantity,
                           aArrayFit& result) const {
    const r_aPart& R = Fpartsr[static_cast<size_t>(partIndex)];
    const aArray& A = y_array;
    if (!valid_shape(*this, A.shape_a) || (!A.staggered && !valid_shape(*this, A.shape_b))) {
        result.item_total = result.rows = result.odd_count = result.even_count = 0;
        return 0;
    }
    const int16_t sb = A.staggered ? A.shape_a : A.shape_b;
    ArrayDirection d{A.staggered != 0,     R.y_array.pitch_a,
                     R.y_array.pitch_b,    R.y_array.offset_a_y,
                     R.y_array.offset_a_x, R.y_array.offset_b_y,
                     R.y_array.offset_b_x, R.column_shift(),
                     R.column_pitch(),     R.size[A.shape_a][1],
                     R.size[A.shape_a][0], R.size[sb][1],
                     R.size[sb][0],        shape(A.shape_a).fill_ratio,
                     shape(sb).fill_ratio};
    const float s = cell_side_single();
    int32_t along = 0, across = 0;
    int32_t n = fit(d, s, room.y * s, room.x * s, quantity, result, along, across);
    if (n > 0)
        result.extent = CellPos{static_cast<int16_t>(across), static_cast<int16_t>(along)};
    return n;
}
