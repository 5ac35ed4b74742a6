// Positioning around the clamps.
#include "ncgen/core/positioning.h"

#include "ncgen/core/job.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns millimetre constants into inches with a rounded factor: 120 becomes 4.728.
double inchScale() {
    return gen_job().metric ? 1.0 : 0.0394;
}

// Metric values and their inch counterparts.
double xMargin() {
    // The inch value is 550 times the factor of inchScale, so both must change together.
    return gen_job().metric ? 550.0 : 21.67;
}

double lift() {
    return gen_job().metric ? 40.0 : 1.576;
}

// Stations below 200 use band 0, 200 to 299 band 1, and the rest band 2. Station 215 reads
// y_low[1] and y_high[1], scaled from thousandths.
void toolChangeBand(int station, double& low, double& high) {
    const _machine& m = gen_job().machine;
    const int group = station < 200 ? 0 : (station < 300 ? 1 : 2);
    low = m.y_low[group] * 0.001;
    high = m.y_high[group] * 0.001;
}

} // namespace

double retract_zone(int station) {
    // Differs from travel_zone only from station 500 up: station 500 gives 120 here but 40 there,
    // before scaling.
    const double zone = station < 200 ? 120.0 : station < 300 ? 80.0 : station < 500 ? 40.0 : 120.0;
    return zone * inchScale();
}

double travel_zone(int station) {
    const double zone = station < 200 ? 120.0 : station < 300 ? 80.0 : 40.0;
    return zone * inchScale();
}

namespace {

// The M12 state that the retract and the travel detour switch off and on again.
int detourM12() {
    const GenJob& job = gen_job();
    // Callers test the result for nonzero to decide whether to write the M13 and M12 pair. In a
    // build that limits the pair to Kalder machines, the others get 0.
    return job.variant->retractM12OnlyKalder && !job.kalder ? 0 : job.s4;
}

// The retract's X above the safe range: the high end, or xp less (int xp mod int high end) in
// the build that asks for it; a high end below 1 would divide by zero, so it is then the high end
// itself.
double retractHighX(double xp, double xHigh) {
    const long long high = static_cast<long long>(xHigh);
    if (!gen_job().variant->retractXModulo || high == 0)
        return xHigh;
    // With xp 5200.5 and a high end of 2500 the remainder is 200, giving 5000.5: the fraction of
    // xp is kept.
    return xp - static_cast<double>(static_cast<long long>(xp) % high);
}

} // namespace

int clamp_retract_check(double xp, double yp, double xLow, double xHigh, bool stationGiven,
                        int station, bool angleGiven, std::int32_t angle, bool write) {
    GenJob& job = gen_job();
    // No tool change is due, or the test is switched off. The 1 also keeps put_position_punch from
    // testing the target point.
    if (!job.retractOption || job.curStation == 0 || !stationGiven || station == job.curStation ||
        job.atf)
        return 1;
    // The deeper zone of the two stations counts, since the change involves both the old and the
    // new tool.
    const double zone = std::max(retract_zone(job.curStation), retract_zone(station));
    // With a zone of 120 and clamp_size2 of 50000 the limit is 170. This is also the Y to which
    // the sheet is retracted.
    const double yLimit = zone + job.machine.clamp_size2 * 0.001;
    const double halfWidth = (job.machine.clamp_size1 / 2) * 0.001;
    bool inZone = false;
    for (std::int32_t clamp : job.clamps) {
        if (clamp == 0)
            continue;
        const double xc = clamp * 0.001;
        // A metric clamp at 1000 with a half width of 50 covers X from 400 to 1600.
        const double left = xc - halfWidth - xMargin();
        const double right = xc + halfWidth + xMargin();
        // The strict build leaves the borders out, so a point exactly on the limit is not in the
        // zone there.
        if (job.variant->retractStrict ? (left < xp && xp < right && yp < yLimit)
                                       : (left <= xp && xp <= right && yp <= yLimit))
            inZone = true;
    }
    if (!inZone)
        return 0;
    if (write) {
        const int m12 = detourM12();
        if (m12)
            put_code_block("M13");
        const float y = round_milli(yLimit);
        put_text("G70");
        bool xWritten = false;
        float x = 0.0f;
        // X is written only when the point lies outside the given range; otherwise the retract
        // moves in Y alone.
        if (xp < xLow || xp > xHigh) {
            x = round_milli(xp < xLow ? xLow : retractHighX(xp, xHigh));
            put_word_c("X", 0, 0, x, 0, kWordLength);
            xWritten = true;
        }
        put_word_c("Y", 0, 0, y, 0, kWordLength);
        // The job's position must follow what was written, because put_position_punch reads it
        // after this call as the start of its travel test.
        if (xWritten)
            job.curX = x;
        job.curY = y;
        job.lastKind = 70;
        // An F-VOXA controller gets the tool words in the same block as the G70; the others get a
        // block of their own.
        if (!job.fvoxa)
            put_block_c();
        put_tool_words(stationGiven, station, angleGiven, angle);
        put_block_c();
        if (m12)
            put_code_block("M12");
        return 1;
    }
    if (job.fvoxa) {
        put_text("G70");
        put_word_c("Y", 0, 0, job.curY, 0, kWordLength);
    }
    put_tool_words(stationGiven, station, angleGiven, angle);
    put_block_c();
    return 1;
}

void put_position_punch(double x, double y, bool stationGiven, int station, bool angleGiven,
                        std::int32_t angle) {
    GenJob& job = gen_job();
    // A first clamp of 0 counts as no clamps at all, even if later entries are set.
    if (job.clamps[0] == 0 || job.plasmaMode)
        return;
    if (job.macroWriting) {
        // While a macro is being written nothing goes out. Only the first target is kept, and
        // later calls leave it unchanged.
        if (!job.macroTargetKept) {
            job.macroTargetKept = true;
            job.macroTargetX = static_cast<float>(x);
            job.macroTargetY = static_cast<float>(y);
            job.macroTargetStation = stationGiven ? station : job.curStation;
        }
        return;
    }
    const double xLow = job.machine.x_low[0] * 0.001;
    const double xHigh = job.machine.x_high[0] * 0.001;
    // The present position is tested first. Only if a change is due there and it lies clear of the
    // zones is the target tested, and the tool is then called early if the present Y is inside the
    // station's band.
    if (clamp_retract_check(job.curX, job.curY, xLow, xHigh, stationGiven, station, angleGiven,
                            angle, true) == 0) {
        double low = 0.0, high = 0.0;
        toolChangeBand(stationGiven ? station : job.curStation, low, high);
        if (low <= job.curY && job.curY <= high)
            clamp_retract_check(x, y, xLow, xHigh, stationGiven, station, angleGiven, angle, false);
    }
    if ((job.curX == 0.0f && job.curY == 0.0f) || !job.avoidOption)
        return;
    const double zone = travel_zone(job.curStation);
    // Read after the retract check, which may have moved the current position.
    const double x0 = job.curX;
    const double y0 = job.curY;
    // A move in Y alone passes no clamp sideways, and the interpolation below would divide by
    // zero.
    if (x == x0)
        return;
    bool startInside = false;
    bool endInside = false;
    for (std::int32_t clamp : job.clamps) {
        if (clamp == 0)
            continue;
        const double xc = clamp * 0.001;
        if (xc < std::min(x0, x) || xc > std::max(x0, x))
            continue;
        // Y of the straight path at the clamp. From (0, 20) to (1000, 220) with a clamp at 500 it
        // is 120, which still counts as inside a zone of 120; here only the start is low.
        const double yc = y0 + (y - y0) * (xc - x0) / (x - x0);
        if (yc <= zone) {
            startInside = startInside || y0 <= zone;
            endInside = endInside || y <= zone;
        }
    }
    if (!startInside && !endInside)
        return;
    const int m12 = detourM12();
    if (m12)
        put_code_block("M13");
    if (startInside) {
        // Rises at the old X, to the target's Y if that clears the zone, else to zone plus lift.
        // In the example above this is Y 220; with both ends low in a metric zone of 120 it is
        // 160.
        put_g70(x0, y > zone ? y : zone + lift());
        put_block_c();
    }
    if (endInside) {
        // Crosses to the new X at a clear height. If the start was low too, the height is the same
        // zone plus lift that the first move reached, so the crossing is level.
        put_g70(x, y0 > zone ? y0 : zone + lift());
        put_block_c();
    }
    if (m12)
        put_code_block("M12");
}

bool seg_cross_rect(double x0, double y0, double x1, double y1, double xmin, double ymin,
                    double xmax, double ymax) {
    // Orders the ends by X, each Y staying with its X, so the rejection below can take x0 as the
    // left end.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x1 < xmin || x0 > xmax || std::min(y0, y1) > ymax)
        return false;
    if (std::fabs(y1 - y0) < 0.0001)
        return y0 >= ymin && y0 <= ymax;
    if (std::fabs(x1 - x0) < 0.0001)
        return x0 >= xmin;
    // The segment's line in normal form a x + b y = c, intersected with each edge in turn.
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Dividing by the length makes the determinant below independent of how long the segment is.
    // The length is not zero, as level and upright segments have already returned.
    const double a = -(y1 - y0) / length;
    const double b = (x1 - x0) / length;
    const double c = a * x0 + b * y0;
    struct Edge {
        double a, b, c; // the edge's line
        double lo, hi;  // its extent along the other axis
        bool vertical;
    };
    const Edge edges[4] = {
        {1.0, 0.0, xmin, ymin, ymax, true},
        {0.0, 1.0, ymin, xmin, xmax, false},
        {1.0, 0.0, xmax, ymin, ymax, true},
        {0.0, 1.0, ymax, xmin, xmax, false},
    };
    for (const Edge& e : edges) {
        const double det = a * e.b - b * e.a;
        // An edge parallel to the segment has no single intersection, and dividing by the
        // determinant would fail.
        if (std::fabs(det) < 0.000001)
            continue;
        // Cramer's rule. For (0, 0) to (3, 4), a is -0.8, b 0.6 and c 0; the edge x = 1 gives det
        // -0.6 and the point (1, 1.333).
        const double px = (c * e.b - b * e.c) / det;
        const double py = (a * e.c - c * e.a) / det;
        const double along = e.vertical ? py : px;
        if (along >= e.lo && along <= e.hi)
            return true;
    }
    return false;
}

int laser_rapid_detour(std::int32_t x, std::int32_t y) {
    GenJob& job = gen_job();
    const bool everyClamp = job.variant->laserDetourEveryClamp;
    if (job.clamps[0] == 0 && !everyClamp)
        return 0;
    const double scale = job.metric ? 1000.0 : 10000.0;
    if (job.macroWriting && !everyClamp) {
        if (!job.macroTargetKept) {
            job.macroTargetKept = true;
            job.macroTargetX = static_cast<float>(x / scale);
            job.macroTargetY = static_cast<float>(y / scale);
            job.macroTargetStation = job.curStation;
        }
        return 0;
    }
    const std::int32_t cx = to_units_int(job.curX);
    const std::int32_t cy = to_units_int(job.curY);
    // inDetour stops the rapid moves issued below from starting a detour of their own.
    if ((cx == 0 && cy == 0 && !everyClamp) || job.inDetour || !job.avoidOption)
        return 0;
    // Clamps and dead zones are in thousandths, but inch source units are ten-thousandths. An inch
    // clamp at 20000 with a half width of 3000 spans 170000 to 230000.
    const double conv = job.metric ? 1.0 : 10.0;
    const double half = job.machine.dead_zone_x;
    const double top = job.machine.dead_zone_y * conv;
    for (std::int32_t clamp : job.clamps) {
        if (clamp == 0)
            continue;
        const double left = (clamp - half) * conv;
        const double right = (clamp + half) * conv;
        if (x == cx)
            return 0;
        const bool startLow = cy <= top;
        const bool endLow = y <= top;
        const auto inSpan = [&](double v) { return left <= v && v <= right; };
        // True when the low end lies on one side of the clamp and the other end at or beyond its
        // far side. Such a move is a hit even if its line climbs over the rectangle.
        const auto across = [&](double low, double other) {
            return (low < left && other >= right) || (low > right && other <= left);
        };
        const bool hit = seg_cross_rect(cx, cy, x, y, left, 0.0, right, top) ||
                         (startLow && inSpan(cx)) || (endLow && inSpan(x)) ||
                         (startLow && across(cx, x)) || (endLow && across(x, cx));
        if (!hit)
            continue;
        job.inDetour = true;
        if (startLow && job.laserRapidMove)
            job.laserRapidMove(cx, static_cast<std::int32_t>(top));
        // Y is read from the job again instead of taken from cy, since the rise just before may
        // have changed it.
        if (endLow && job.laserRapidMove)
            job.laserRapidMove(x, to_units_int(job.curY));
        job.inDetour = false;
        // The first clamp hit ends the search, so a call makes one detour at most.
        return 1;
    }
    return 0;
}
