// The pattern break of areas, circles and arcs: rectangles and shear-proof cuts, grids, bolt-hole
// circles, holes along an arc, arcs and round holes with their roughing.
#include "postpro/zonepost/breakwalk.h"

#include <cmath>

using namespace zonepost;

namespace zonepost::brk {

namespace {

constexpr double kDegreeAreabreak = M_PI / 180.0;

// A point at distance `along` in direction g and `across` at g + 90 degrees from (x, y).
Hit offsetPoint(double x, double y, double g, double along, double across) {
    // A negative `across` lands on the other side of the direction. With g = 90, along = 10 and
    // across = 5 from the origin, the point is (-5, 10). The sums are made in double and narrowed
    // once at the end.
    Hit h;
    h.x = static_cast<float>(x + along * std::cos(g * kDegreeAreabreak) +
                             across * std::cos((g + 90.0) * kDegreeAreabreak));
    h.y = static_cast<float>(y + along * std::sin(g * kDegreeAreabreak) +
                             across * std::sin((g + 90.0) * kDegreeAreabreak));
    return h;
}

Hit onCircle(double cx, double cy, double radius, double angle, double toolAngle) {
    Hit h;
    h.x = static_cast<float>(cx + radius * std::cos(angle * kDegreeAreabreak));
    h.y = static_cast<float>(cy + radius * std::sin(angle * kDegreeAreabreak));
    // The place on the circle and the tool's own angle are kept apart, because a tool may keep its
    // angle while the hits go round.
    h.angle = static_cast<float>(angle);
    h.toolAngle = static_cast<float>(toolAngle);
    return h;
}

RunStore lineRuns(int mode) {
    // The mode is copied into the function, so the result may outlive this call; the sheet
    // thickness is read when a run is stored, not when the function is made.
    return [mode](const Run& run) { return sStoreLineRun(run, zp.mach.thickness, mode); };
}

// Rows of an area that run back and forth: row r holds `count` hits along the row step from the
// row's start, the odd rows from the other end.
struct Steps {
    // The row step leads from hit to hit within a row, the column step from one row to the next.
    // Swapping the two pairs turns the walk by 90 degrees.
    double ax = 0.0, ay = 0.0; // row step
    double cx = 0.0, cy = 0.0; // column step
};

PatternBox boxOfCircle(double cx, double cy, double radius) {
    PatternBox box;
    box.minX = cx - radius;
    box.minY = cy - radius;
    box.maxX = cx + radius;
    return box;
}

PatternBox boxOfArc(double cx, double cy, double radius, double start, double sweep) {
    NsBox b;
    sArcBoundBox(b, NsPoint{cx, cy}, radius, start, sweep);
    PatternBox box;
    box.minX = b.minX;
    box.minY = b.minY;
    box.maxX = b.maxX;
    return box;
}

// Whether the tool turns with each hole of an arc: item 28 absent or 'R'.
bool rotating() {
    return !presentItem(28) || valueItem(28) == 'R';
}

// The nibbling mode of an arc or round hole: 1 when the pitch does not exceed the maximum
// nibbling pitch.
int nibbleMode(double pitch) {
    // The absolute value lets a negative pitch be judged by its size. The result becomes the mode
    // that breakArc and breakRoundHole hand to sStoreArcRun.
    const double limit = NsMilliToReal(zp.mach.machine.max_pitch);
    return std::fabs(pitch) <= limit ? 1 : 0;
}

// The side offset of an arc or round hole: 0 on the arc ('C'), else the tool's size along the
// direction, negative inside ('I').
double sideOffset(double angle) {
    // Values other than 'C' and 'I' count as outside. The result is the full tool size; the
    // callers add half of it to the radius to find the circle of tool centres.
    const int side = valueItem(8);
    if (side == 'C')
        return 0.0;
    NsPoint size;
    sToolSizeAt(size, current.tool, angle);
    return side == 'I' ? -size.x : size.x;
}

// The holes of one roughing ring.
std::vector<Hit> ringHoles(double cx, double cy, double radius, double start, int count) {
    // The count must be at least 1, since sStoreRingSrc reads the first hole without a test;
    // roughingRings gives 6 or more.
    std::vector<Hit> holes;
    const double step = 360.0 / count;
    for (int i = 0; i < count; ++i)
        holes.push_back(onCircle(cx, cy, radius, start + i * step, 0.0));
    return holes;
}

struct Ring {
    double radius;
    double start;
    int count;
};

// The roughing rings inside a round hole of radius r for a tool of size s.
std::vector<Ring> roughingRings(double r, double s) {
    std::vector<Ring> rings;
    if (r - 0.45 * s <= 0.0)
        return rings;
    // Rings must stay below this radius, which leaves the outer hits of the hole to the contour.
    // With r = 30 and s = 10 it is 28 and the rings are 4.5 with 6 holes, 11 with 8, 16.5 with 16
    // and 23.85 with 24; the next, 31.2, is too large.
    const double stop = r - 0.2 * s;
    Ring ring{0.45 * s, 45.0, 6};
    if (ring.radius >= stop)
        return rings;
    rings.push_back(ring);
    ring = {1.1 * s, 0.0, 8};
    if (ring.radius >= stop)
        return rings;
    rings.push_back(ring);
    ring = {1.65 * s, 0.0, 16};
    // The loop ends because the radius grows by 0.735 tool sizes a turn, so s must be positive.
    while (ring.radius < stop) {
        rings.push_back(ring);
        ring = {ring.radius + 0.735 * s, 0.0, ring.count + 8};
    }
    return rings;
}

// One ring: a pattern 6 line in its own zone and class, or its runs when it breaks.
int sStoreRingSrc(double cx, double cy, const Ring& ring) {
    const std::vector<Hit> holes = ringHoles(cx, cy, ring.radius, ring.start, ring.count);
    HitAttr attr;
    sInitHitAttr(attr);
    if (sUpdateAttr(attr, holes[0].x, holes[0].y, current.tool) != 0)
        return -1;
    // The first hole sets the zone and clamp class that the whole ring must keep if it is to be
    // stored as a single line.
    const int firstZone = attr.zone;
    const int firstClass = attr.clampClass;
    bool broken = false;
    // The loop goes on after a break is found, so sUpdateAttr also sees the remaining holes unless
    // one of them fails.
    for (std::size_t i = 1; i < holes.size(); ++i) {
        if (sUpdateAttr(attr, holes[i].x, holes[i].y, current.tool) != 0)
            return -1;
        if (attr.zoneChanged || attr.clampClass != firstClass)
            broken = true;
    }
    const double step = 360.0 / ring.count;
    if (broken)
        return storeRuns(holes, [cx, cy, &ring, step](const Run& run) {
            return sStoreArcRun(cx, cy, ring.radius, step, run, 0);
        });
    // The items have the numbers that breakBoltCircle reads: centre, radius, start angle, tool
    // angle and count. Item 28 is not 'R', so the tool does not turn, in keeping with the tool
    // angle 0 that ringHoles gives its holes.
    SourceLine line(6);
    line.add(1, sRealToUnit(cx));
    line.add(2, sRealToUnit(cy));
    line.add(9, sRealToUnit(ring.radius));
    line.add(12, sNormalizeAngle(ring.start));
    line.add(15, 0);
    line.add(16, ring.count);
    line.add(28, 'F');
    line.add(37, valueItem(37));
    addCarried(line);
    return sStoreSourceCode(line.data(), firstZone, firstClass);
}

// The roughing of a broken round hole: its centre, then its rings.
int sRoughHoleSrc(double cx, double cy, double radius) {
    // The radius passed in by breakRoundHole is that of the tool centres, not of the finished
    // hole. The first nonzero result ends the roughing, and lines stored before it remain.
    HitAttr attr;
    sInitHitAttr(attr);
    if (sUpdateAttr(attr, cx, cy, current.tool) != 0)
        return -1;
    if (const int r = sStoreHitSrc(cx, cy, 0.0, attr.zone, attr.clampClass))
        return r;
    for (const Ring& ring : roughingRings(radius, current.tool.size_x))
        if (const int r = sStoreRingSrc(cx, cy, ring))
            return r;
    return 0;
}

// The roughing hits of an unbroken round hole, evaluated for the dead-zone records only.
void sRoughHoleAttr(double cx, double cy, double radius) {
    HitAttr attr;
    sInitHitAttr(attr);
    if (sUpdateAttr(attr, cx, cy, current.tool) != 0)
        return;
    for (const Ring& ring : roughingRings(radius, current.tool.size_x)) {
        // A fresh attribute per ring keeps the step from one ring to the next from being taken for
        // a zone change within a ring. A failure just ends the evaluation, as there is no result
        // to pass it on.
        HitAttr ringAttr;
        sInitHitAttr(ringAttr);
        for (const Hit& hole : ringHoles(cx, cy, ring.radius, ring.start, ring.count))
            if (sUpdateAttr(ringAttr, hole.x, hole.y, current.tool) != 0)
                return;
    }
}

// The rows of a fill area: `rows` rows of `perRow` hits, back and forth from the first hit.
std::vector<std::vector<Hit>> fillRows(const Hit& first, const Steps& s, int perRow, int rows) {
    std::vector<std::vector<Hit>> out;
    for (int r = 0; r < rows; ++r) {
        std::vector<Hit> row;
        for (int c = 0; c < perRow; ++c) {
            // Odd rows count down, so with three hits the order is 0, 1, 2 and then 2, 1, 0, and
            // the move between rows is a single column step. Positions are multiplied out from the
            // first hit, so rounding does not build up along a row.
            const int k = r % 2 == 0 ? c : perRow - 1 - c;
            Hit h;
            h.x = static_cast<float>(first.x + k * s.ax + r * s.cx);
            h.y = static_cast<float>(first.y + k * s.ay + r * s.cy);
            row.push_back(h);
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

int breakRectangle() {
    const double kx = realItem(1), ky = realItem(2);
    double d = realItem(5), f = realItem(6), g = realItem(11);
    // Turning the direction by 180 degrees also turns the side on which the width lies, so the
    // width changes sign to keep the area in place. A length of -100 with width 50 at 0 degrees
    // becomes 100 with -50 at 180 degrees, still above the start point.
    if (d < 0.0) {
        d = -d;
        f = -f;
        g += 180.0;
    }
    NsPoint size;
    // The tool is measured relative to the area's direction, so this must follow the turn above.
    sToolSizeAt(size, current.tool, realItem(15) - g);
    double along = size.x, across = size.y;
    // From here on f is a plain size and the sign of `across` tells the side.
    if (f < 0.0) {
        f = -f;
        across = -across;
    }
    const double e = realItem(39);
    int ka = 0, kc = 0;
    const double p1 = sPitchLengthNum(ka, d, along, e);
    const double p2 = sPitchLengthNum(kc, f, across, 0.0);
    // The counts from sPitchLengthNum are steps between hits, so there is one hit more: three
    // steps make four hits.
    int a = ka + 1, b = kc + 1;
    Steps steps;
    steps.ax = p1 * std::cos(g * kDegreeAreabreak);
    steps.ay = p1 * std::sin(g * kDegreeAreabreak);
    steps.cx = p2 * std::cos((g + 90.0) * kDegreeAreabreak);
    steps.cy = p2 * std::sin((g + 90.0) * kDegreeAreabreak);
    // The first tool centre lies so that the tool's edge passes the start by e; the last passes
    // the far end by the same amount. With a tool length of 30 and e = 2 the first centre is at
    // 13.
    const double start = along / 2.0 - e;
    const double h = (across < 0.0 ? -f : f) - across / 2.0;
    const Hit o = offsetPoint(kx, ky, g, start, across / 2.0);
    const PatternBox box =
        boxOf({o, offsetPoint(kx, ky, g, d - start, across / 2.0), offsetPoint(kx, ky, g, start, h),
               offsetPoint(kx, ky, g, d - start, h)});
    std::vector<std::vector<Hit>> rows;
    if (valueItem(35) == 'F') {
        // The walk begins along the longer side. Counts and steps must be swapped together, or the
        // sides would get the wrong length.
        if (d < f) {
            std::swap(a, b);
            std::swap(steps.ax, steps.cx);
            std::swap(steps.ay, steps.cy);
        }
        // Four sides from the first hit; each hit is taken before its move.
        const struct {
            int count;
            double dx, dy;
        } sides[] = {{a - 1, steps.ax, steps.ay},
                     {b - 1, steps.cx, steps.cy},
                     {a - 1, -steps.ax, -steps.ay},
                     {b - 1, -steps.cx, -steps.cy}};
        double px = o.x, py = o.y;
        for (const auto& side : sides) {
            std::vector<Hit> row;
            for (int i = 0; i < side.count; ++i) {
                Hit hit;
                hit.x = static_cast<float>(px);
                hit.y = static_cast<float>(py);
                row.push_back(hit);
                px += side.dx;
                py += side.dy;
            }
            rows.push_back(std::move(row));
        }
    } else {
        rows = fillRows(o, steps, a, b);
    }
    return walkArea(rows, box, lineRuns(0));
}

int breakShearProof() {
    const double sx = realItem(1), sy = realItem(2);
    double l = realItem(5), g = realItem(11);
    double toolLength = realItem(81), toolWidth = realItem(82);
    // As the direction turns round, the width changes sign to stay on the same side of the line.
    // The sign of the length has no further effect, since it is used through fabs.
    if (l < 0.0) {
        l = -l;
        g += 180.0;
        toolLength = -toolLength;
        toolWidth = -toolWidth;
    }
    const double e = realItem(39);
    int k = 0;
    const double p = sPitchLengthNum(k, l, std::fabs(toolLength), e);
    const int a = k + 1;
    const double d0 = std::fabs(toolLength) / 2.0 - e;
    const double d1 = l - d0;
    const Hit u = offsetPoint(sx, sy, g, d0, toolWidth / 2.0);
    const Hit v = offsetPoint(sx, sy, g, d1, toolWidth / 2.0);
    if (!presentItem(6)) {
        // Without item 6 there is a single row. One hit stands at u alone; with four, two are
        // spaced by the pitch between u and v, and v itself is used as the last so that rounding
        // cannot shift the end.
        std::vector<Hit> hits{u};
        for (int i = 1; i <= a - 2; ++i)
            hits.push_back(offsetPoint(sx, sy, g, d0 + i * p, toolWidth / 2.0));
        if (a >= 2)
            hits.push_back(v);
        return walkHits(hits, boxOf({u, v}), lineRuns(0));
    }
    const double wd = realItem(6);
    int m = 0;
    const double q = sPitchLengthNum(m, wd, toolWidth, 0.0);
    const int b = m + 1;
    // The last row's centre, half a tool inside the far edge. A width of 100 and a tool width of
    // 20 put the first row at 10 and the last at 90; a tool width of -20 gives -10 and -90.
    const double h = (toolWidth < 0.0 ? -wd : wd) - toolWidth / 2.0;
    const PatternBox box =
        boxOf({u, v, offsetPoint(sx, sy, g, d0, h), offsetPoint(sx, sy, g, d1, h)});
    std::vector<std::vector<Hit>> rows;
    for (int i = 0; i < b; ++i) {
        // The last hit of a row lies exactly at the row's end, the last row exactly at H.
        const double across = i == b - 1 ? h : i * q + toolWidth / 2.0;
        const bool forward = i % 2 == 0;
        std::vector<Hit> row;
        for (int j = 0; j < a; ++j) {
            double at;
            // Even rows end at d1 and odd rows at d0. The test on a keeps the only hit of a
            // one-hit row at the row's start.
            if (j == a - 1 && a > 1)
                at = forward ? d1 : d0;
            else
                at = forward ? d0 + j * p : d1 - j * p;
            row.push_back(offsetPoint(sx, sy, g, at, across));
        }
        rows.push_back(std::move(row));
    }
    return walkArea(rows, box, lineRuns(0));
}

int breakGrid() {
    const double sx = realItem(1), sy = realItem(2), g = realItem(11);
    int nx = valueItem(17), ny = valueItem(18);
    const double px = realItem(21), py = realItem(22);
    Steps steps;
    steps.ax = px * std::cos(g * kDegreeAreabreak);
    steps.ay = px * std::sin(g * kDegreeAreabreak);
    steps.cx = py * std::cos((g + 90.0) * kDegreeAreabreak);
    steps.cy = py * std::sin((g + 90.0) * kDegreeAreabreak);
    const Hit first = offsetPoint(sx, sy, g, 0.0, 0.0);
    // The box is computed before the swap below, while nx still belongs to the direction g and ny
    // to the direction across it.
    const PatternBox box = boxOf({first, offsetPoint(sx, sy, g, px * (nx - 1), 0.0),
                                  offsetPoint(sx, sy, g, 0.0, py * (ny - 1)),
                                  offsetPoint(sx, sy, g, px * (nx - 1), py * (ny - 1))});
    // With 'V' the rows run across g: 4 by 2 holes become four rows of two instead of two rows of
    // four. The same places are hit in another order.
    if (valueItem(34) == 'V') {
        std::swap(nx, ny);
        std::swap(steps.ax, steps.cx);
        std::swap(steps.ay, steps.cy);
    }
    // A negative count is raised to 0, which gives no hits.
    std::vector<std::vector<Hit>> rows = fillRows(first, steps, std::max(nx, 0), std::max(ny, 0));
    // The first hole is not punched when item 30 says so: the first row starts one step on.
    if (presentItem(30) && valueItem(30) != 'Y' && !rows.empty() && !rows[0].empty())
        rows[0].erase(rows[0].begin());
    return walkArea(rows, box, lineRuns(-1));
}

int breakBoltCircle() {
    const double cx = realItem(1), cy = realItem(2), radius = realItem(9);
    const double start = realItem(12), tool = realItem(15);
    const int n = valueItem(16);
    if (n == 0)
        return storePoint(cx, cy);
    // The sign of n gives the direction: -4 from 0 degrees places four holes at 0, -90, -180 and
    // -270.
    const double step = 360.0 / n;
    // Only 'R' turns the tool here, whereas rotating() also turns it when item 28 is absent.
    const bool turn = valueItem(28) == 'R';
    std::vector<Hit> holes;
    for (int i = 0; i < std::abs(n); ++i)
        holes.push_back(onCircle(cx, cy, radius, start + i * step, turn ? tool + i * step : tool));
    return walkHits(holes, boxOfCircle(cx, cy, radius), [cx, cy, radius, step](const Run& run) {
        return sStoreArcRun(cx, cy, radius, step, run, 0);
    });
}

int breakArcHoles() {
    const double cx = realItem(1), cy = realItem(2), radius = realItem(9);
    const double start = realItem(12), step = realItem(14), tool = realItem(15);
    const int n = valueItem(16);
    // Unlike on the full circle, a negative count has no direction to give and leads to a single
    // hit at the centre; the sign of the step sets the direction instead.
    if (n <= 0)
        return storePoint(cx, cy);
    const bool turn = valueItem(28) == 'R';
    std::vector<Hit> holes;
    for (int i = 0; i < n; ++i)
        holes.push_back(onCircle(cx, cy, radius, start + i * step, turn ? tool + i * step : tool));
    // Holes are one more than the gaps between them: five holes at 30 degrees span 120 degrees.
    return walkHits(holes, boxOfArc(cx, cy, radius, start, (n - 1) * step),
                    [cx, cy, radius, step](const Run& run) {
                        return sStoreArcRun(cx, cy, radius, step, run, -1);
                    });
}

int breakArc() {
    const double cx = realItem(1), cy = realItem(2), radius = realItem(9);
    const double start = realItem(12), sweep = realItem(14), tool = realItem(15);
    const bool turn = rotating();
    double pitch = realItem(19);
    // Without a pitch the tool's own maximum is used, taken 90 degrees from the radial direction
    // that sideOffset measures, that is, along the arc.
    if (pitch == 0.0)
        pitch = sMaxPitchOfTool(current.tool, tool - start + 90.0);
    const int mode = nibbleMode(pitch);
    const double d = sideOffset(tool - start);
    int k = 0;
    const double step = sArcPitchNum(k, radius, pitch, d, sweep);
    // Half the tool size puts the tool's edge on the contour: a radius of 50 with a tool of 10 on
    // the inside gives 45.
    const double r = radius + d / 2.0;
    std::vector<Hit> holes;
    for (int i = 0; i < k; ++i)
        holes.push_back(onCircle(cx, cy, r, start + i * step, turn ? tool + i * step : tool));
    // The end hit is computed from the sweep itself, not from k steps, so it lies exactly at the
    // end. The arc thus gets k + 1 hits, and one even when k is 0.
    holes.push_back(onCircle(cx, cy, r, start + sweep, turn ? tool + sweep : tool));
    return walkHits(holes, boxOfArc(cx, cy, r, start, sweep),
                    [cx, cy, r, step, mode](const Run& run) {
                        return sStoreArcRun(cx, cy, r, step, run, mode);
                    });
}

int breakRoundHole() {
    const double cx = realItem(1), cy = realItem(2), tool = realItem(15);
    const double radius = realItem(10) / 2.0;
    // The radius is carried as item 9, so that nibbled runs name it.
    NsSourceItemTable& items = NsSourceItems();
    // The table is changed in place, so item 9 still holds the radius when the runs are stored
    // further down. It is the radius of the hole itself, before the side offset.
    items.value[9] = sRealToUnit(radius);
    items.real[9] = radius;
    items.present[9] = 1;
    const bool turn = rotating();
    double pitch = realItem(19);
    if (pitch == 0.0)
        pitch = sMaxPitchOfTool(current.tool, tool + 90.0);
    const int mode = nibbleMode(pitch);
    const double d = sideOffset(tool);
    int k = 0;
    const double step = sArcPitchNum(k, radius, pitch, d, 360.0);
    const double r = radius + d / 2.0;
    std::vector<Hit> holes;
    // A full circle needs no closing hit, since the one at 360 degrees would fall on the first.
    // With 36 steps the last hit is at 350 degrees.
    for (int i = 0; i < k; ++i)
        holes.push_back(onCircle(cx, cy, r, i * step, turn ? tool + i * step : tool));
    return walkHits(
        holes, boxOfCircle(cx, cy, r),
        [cx, cy, r, step, mode](const Run& run) {
            return sStoreArcRun(cx, cy, r, step, run, mode);
        },
        [cx, cy, r]() { return sRoughHoleSrc(cx, cy, r); },
        [cx, cy, r]() { sRoughHoleAttr(cx, cy, r); });
}

} // namespace zonepost::brk
