// The clamp-side zone computation, the stroke tests of shapes, strip blocking and clamp points.
#include "engine/core/clampzone.h"

#include "datalib/nsdata.h"
#include "engine/core/fnstate.h"
#include "engine/core/nesttable.h"
#include "engine/core/parttable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Finds, from left to right, the sheet spans that successive clamp windows must cover for the
// placed shapes to be reached, and marks the cells that clamps and reposition points take from a
// strip. Clamp_zones sets a window in clamp_window, runs the stroke tests over the nest and reads
// back what they noted there: whether something fitted, and where the next window has to start.
// Because that state is shared, the stroke tests have meaning only inside a Clamp_zones pass.
// Mark_strip_blocks turns the resulting zones into blocked cells.
ClampWindow clamp_window;

namespace {

// Stands for "no start found": std::min replaces it with the first real start, and until then the
// exact comparison in Clamp_zones still matches.
constexpr double kNoStart = 3.4028235e38;

// The system's rounding of a real to thousandths: (x + 0.00055) x 1000 for x >= 0, (x - 0.00055)
// x 1000 otherwise, truncated toward zero.
int real_to_milli(double x) {
    const double v = (x >= 0 ? x + 0.00055 : x - 0.00055) * 1000;
    // The negated comparison also catches NaN, which gives INT32_MIN instead of an undefined
    // conversion.
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return static_cast<int>(v);
}

double milli_to_real(int32_t n) {
    return n / 1000.0;
}

// A length of the machine record (thousandths) as a real of the current unit.
double machine_length(int32_t thousandths) {
    return milli_to_real(thousandths);
}

bool inch_machine() {
    return strncasecmp(machine_record.unit, "engl", 4) == 0;
}

// Window limits are compared in thousandths of the value taken to single precision.
int milli(double v) {
    return real_to_milli(static_cast<float>(v));
}

// A shape (or a piece of one) from x to end against the window R .. P.
void classify(double x, double end) {
    ClampWindow& w = clamp_window;
    // Passing either edge is enough. A keeps the smallest such start, so the next window can begin
    // at the leftmost shape that did not fit.
    if (milli(x) < milli(w.R) || milli(end) > milli(w.P)) {
        w.A = std::min(w.A, x);
        ++w.crossings;
    } else {
        w.inside = 1;
    }
}

int clamp_positions(double* g) {
    const NsSetupRecord& c = NsConfiguration();
    const int32_t list[3] = {c.clamp1, c.clamp2, c.clamp3};
    int n = 0;
    for (int32_t v : list) {
        // The list ends at the first zero, so a third clamp after a zero second one is ignored.
        // Clamp_zones takes the first and last values as the outermost clamps, which needs
        // ascending values.
        if (v == 0)
            break;
        g[n++] = milli_to_real(v);
    }
    return n;
}

void mark_rect(aGrid& raster, int32_t x0, int32_t x1, int32_t y0, int32_t y1, CellPos corner,
               int set) {
    for (int32_t y = y0; y <= y1; ++y)
        raster.set_range(y - corner.y, x0 - corner.x, x1 - corner.x, set != 0);
}

} // namespace

int aBound::check_stroke(double x) const {
    ClampWindow& w = clamp_window;
    const double e = width * grid_unit, end = x + e;
    // Kind 0 uses only this window, kinds 2 and 4 only the shifted one below, the others both. A
    // shape ending at or before prev_P belonged to an earlier window and is left out.
    if (machine_kind != 2 && machine_kind != 4 && end > w.prev_P) {
        if (e <= w.S) {
            classify(x, end);
        } else {
            if (machine_kind != 0)
                return 0;
            // Longer than the stroke: split into pieces no longer than the piece length.
            const int32_t me = milli(e), mp = milli(w.P12);
            if (mp <= 0)
                return 0;
            // The count is rounded up, and n - 1 is added to the piece to make up for the
            // division's remainder. With me 1000 and mp 300, n is 4 and piece 253: the pieces
            // start at 0, 253, 506 and 759, and the last one ends at the shape's own end.
            const int32_t n = (me + mp - 1) / mp;
            const int32_t piece = me / n + n - 1;
            for (int32_t k = 0; k < n; ++k) {
                const double start = x + k * milli_to_real(piece);
                const double pieceEnd = k == n - 1 ? end : start + milli_to_real(piece);
                if (pieceEnd > w.prev_P)
                    classify(start, pieceEnd);
            }
        }
    }
    if (machine_kind != 0 && end > w.prev_Q) {
        // No splitting here: the 0 makes Clamp_zones drop all zones.
        if (e > w.S)
            return 0;
        if (milli(x) >= milli(w.R + w.r) && milli(end) <= milli(w.Q)) {
            w.inside = 1;
            return 1;
        }
        w.B = std::min(w.B, x);
        ++w.crossings;
    }
    return 1;
}

int aCombiShape::check_stroke(double x, const aPart& part) const {
    for (const aPlacement& m : place)
        if (!part.shape(m.shape).check_stroke(x + m.x * grid_unit))
            return 0;
    return 1;
}

int aPart::check_entry_stroke(int16_t shapeIndex, int32_t type, double x) const {
    if (type == 0)
        return shape(shapeIndex).check_stroke(x);
    if (type == 1)
        return combi.check_stroke(x, *this);
    return 1;
}

int r_aPart::check_array_stroke(int32_t type, double X, double Y, const aArrayFit& counts,
                                const aPart& part) const {
    int result = 1;
    // The callback cannot stop expand_array, so after a failure result only keeps the remaining
    // copies from being tested.
    expand_array(type, X, Y, counts, part, [&](int16_t shape, double rx, double) {
        if (result != 0 && !part.shape(shape).check_stroke(rx))
            result = 0;
    });
    return result;
}

int aBound::points_clear(int16_t count, const CellPos* points, CellPos offset) const {
    const aGrid& g = bound_grid();
    for (int16_t i = 0; i < count; ++i) {
        const int32_t x = points[i].x - offset.x, y = points[i].y - offset.y;
        // A set bit is a free cell. Points outside the raster are passed over and so count as
        // clear.
        if (g.inside(x, y) && !g.bit(x, y))
            return 0;
    }
    return 1;
}

int part_points_clear(int16_t count, const CellPos* points, int16_t part, int16_t shape,
                      CellPos offset) {
    return Fparts[static_cast<size_t>(part)].shape(shape).points_clear(count, points, offset);
}

void Clamp_zones(int32_t sheetLength, int32_t areaX, int32_t areaY, int16_t& count,
                 ZoneSpan* zones) {
    ClampWindow& w = clamp_window;
    const double s = grid_unit;
    const bool inch = inch_machine();
    const double L = sheetLength * s, ox = areaX * s, oy = areaY * s;
    const double travel = machine_length(machine_record.x_high[0]);
    w = ClampWindow{};
    w.S = travel - (inch ? 0.150 : 3.81);
    const double M1 = (inch ? 1.0 : 25.4) + machine_length(machine_record.hold_down_width) / 2;
    const double H2 = machine_length(machine_record.clamp_size1) / 2;
    w.P12 = machine_length(machine_record.size_x);
    double G[3];
    const int clamps = clamp_positions(G);
    w.r = machine_kind == 3 ? machine_length(machine_record.head_offset_x) : 0.0;
    const double reach = travel - machine_length(machine_record.x_low[0]);
    // An offset under 5 percent of the reach is dropped, which makes both windows the same; with
    // reach 2500, 100 is dropped and 150 kept. Testing for 0 first avoids the division.
    if (reach == 0 || std::fabs(w.r) / reach < 0.05)
        w.r = 0;
    w.R = 0;
    w.prev_P = 0;
    w.prev_Q = 0;
    count = 0;
    for (;;) {
        w.P = w.R + w.S;
        w.Q = w.P + w.r;
        w.A = w.B = kNoStart;
        w.crossings = 0;
        w.inside = 0;
        for (int i = 0; i < nest_count; ++i) {
            const aNestPart& e = FnestParts[i];
            const aPart& part = Fparts[static_cast<size_t>(e.part)];
            const double X = e.pos.x * s + ox, Y = e.pos.y * s + oy;
            const int ok = e.type == kNestArrayX || e.type == kNestArrayY
                               ? Fpartsr[static_cast<size_t>(e.part)].check_array_stroke(
                                     e.type, X, Y, e.array, part)
                               : part.check_entry_stroke(e.shape, e.type, X);
            if (!ok) {
                count = 0;
                return;
            }
        }
        if (w.inside) {
            // A window in which nothing fitted yields no zone, but the search still moves on.
            zones[count].start = static_cast<int16_t>(ceil_to_int(w.R / s));
            zones[count].end = static_cast<int16_t>(ceil_to_int(std::min(w.P, L) / s));
            // The caller's list holds kMaxZones zones: a full list ends the computation.
            if (++count >= kMaxZones)
                return;
        }
        // The next window starts at the leftmost shape still crossing, whichever window it
        // crossed; B belongs to the shifted window, so r is taken off to get the plain start. Near
        // the sheet end the start is pulled back: with L 3000, P12 1200 and A 2100, R becomes
        // 1800.
        if (w.B == kNoStart || w.A < w.B - w.r) {
            w.R = w.A;
            if (w.A + w.P12 > L)
                w.R = std::max(L - w.P12, 0.0);
        } else {
            w.R = w.B;
            if (w.B + w.S > L)
                w.R = std::max(L - w.S, 0.0);
            w.R -= w.r;
        }
        if (w.R + M1 > L)
            w.R = L - M1;
        if (clamps == 0) {
            if (w.R < M1 - w.S)
                w.R = M1 - w.S;
        } else {
            const double first = G[0], last = G[clamps - 1];
            // Keeps the last clamp's far edge on the sheet, then the first clamp's near edge. The
            // second test runs later, so it wins when both cannot hold.
            if (w.R + last + H2 > L)
                w.R = L - (last + H2);
            if (w.R + first - H2 < 0)
                w.R = H2 - first;
        }
        // Without this test an immovable window would repeat forever. It must come before prev_P
        // and prev_Q are overwritten.
        if (w.crossings > 0 && milli(w.P) == milli(w.prev_P) && milli(w.Q) == milli(w.prev_Q)) {
            // The window did not move while parts still cross it.
            char text[512];
            NsGetMessageText(text, sizeof text, 966);
            std::printf("\n%s\n", text);
            std::fflush(stdout);
            count = 0;
            return;
        }
        w.prev_P = static_cast<float>(w.P);
        w.prev_Q = w.Q;
        if (w.crossings == 0)
            return;
    }
}

void Mark_strip_blocks(aGrid& raster, int k, const ZoneSpan* zones, int16_t pointCount,
                       const CellPos* points, CellPos corner, int set) {
    const double s = grid_unit;
    const bool inch = inch_machine();
    // Reposition point squares.
    const int32_t E = ceil_to_int(machine_length(machine_record.reposition_square) / s) + 2,
                  half = E / 2;
    for (int16_t i = 0; i < pointCount; ++i) {
        const int32_t x0 = std::max<int32_t>(points[i].x - half, corner.x);
        const int32_t x1 = points[i].x - half + E - 1;
        if (x0 <= x1)
            mark_rect(raster, x0, x1, points[i].y - half, points[i].y - half + E - 1, corner, set);
    }
    // Clamp rectangles of the zones up to k.
    double halfWidth = 0, depth = 0;
    if (machine_kind == 2) {
        halfWidth = machine_length(machine_record.dead_zone_x) / 2;
        depth = machine_length(machine_record.dead_zone_y);
    } else {
        // One dead-zone size for all stations ('H'), else that of size class 4.
        const bool h = machine_record.clamp_kind == 'H';
        halfWidth =
            machine_length(h ? machine_record.common_dz_width : machine_record.station_dz_width[4]);
        depth =
            machine_length(h ? machine_record.common_dz_depth : machine_record.station_dz_depth[4]);
        if (machine_kind != 0) {
            halfWidth = std::max(halfWidth, machine_length(machine_record.dead_zone_x));
            depth = std::max(depth, machine_length(machine_record.dead_zone_y));
        }
    }
    // Rounding the half width up first keeps E2 even, so the rectangle lies evenly about the clamp
    // position.
    const int32_t E2 = 2 * ceil_to_int(halfWidth / s), d = ceil_to_int(depth / s);
    const int32_t i1 = ceil_to_int((inch ? 1.0 : 25.4) / s);
    double G[3];
    const int clamps = clamp_positions(G);
    for (int c = 0; c < clamps; ++c) {
        const int32_t q = ceil_to_int(G[c] / s);
        // Clamp positions are relative to the window start, so each zone up to k puts the clamps
        // elsewhere, and strip k must avoid them all.
        for (int z = 1; z <= k; ++z) {
            int32_t first = zones[z - 1].start + q - E2 / 2, width = E2;
            if (first < corner.x) {
                width -= corner.x - first;
                first = corner.x;
            }
            // The rectangle starts above the edge band: with d 7 and i1 3 it covers rows 3 to 6,
            // and with d no larger than i1 nothing is left to mark.
            if (width > 0 && d - 1 >= i1)
                mark_rect(raster, first, first + width - 1, i1, d - 1, corner, set);
        }
    }
    // The edge band along the clamp side.
    if (i1 > 0)
        mark_rect(raster, zones[k - 1].start, zones[k - 1].end, 0, i1 - 1, corner, set);
}
