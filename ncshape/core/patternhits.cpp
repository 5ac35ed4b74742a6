// The hits of the punch patterns around a centre or over an area: bolt-hole circles, holes and
// hits along an arc, shear proofs and square nibbling, and the simplified bands that stand for
// a nibbled arc or line when the Simplify switch is 1.
#include "ncshape/core/hitrun.h"
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A hit rotation from an angle difference (only its direction matters).
int turn(std::int64_t a) {
    // The remainder keeps the sign, so 45000 becomes 9000 and -9000 stays -9000; the result lies
    // within -35999 to 35999 and fits an int.
    return static_cast<int>(a % 36000);
}

struct PointPatternhits {
    std::int64_t x, y;
};

// A point at radius r and angle a about (x, y), from the cosine table.
PointPatternhits onCirclePatternhits(std::int64_t x, std::int64_t y, std::int64_t r, int a) {
    return {x + scaleT(r, cosT(a)), y + scaleT(r, sinT(a))};
}

// A coordinate beyond 32 bits is pinned to the nearest limit instead of wrapping to the other side
// of the sheet.
std::int32_t clampInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Only the type and a to d are written; e, f and r keep what the record already held.
void setLinePatternhits(DrawPrimRecord& p, PointPatternhits from, PointPatternhits to) {
    p.type = kPrimLine;
    p.a = clampInt(from.x);
    p.b = clampInt(from.y);
    p.c = clampInt(to.x);
    p.d = clampInt(to.y);
}

// An arc is read counter-clockwise, so the order of from and to picks which part of the circle is
// drawn: 0 to 9000 is a quarter, 9000 to 0 the other three quarters.
void setArc(DrawPrimRecord& p, PointPatternhits centre, PointPatternhits from, PointPatternhits to,
            std::int64_t r) {
    p.type = kPrimArc;
    p.a = clampInt(centre.x);
    p.b = clampInt(centre.y);
    p.c = clampInt(from.x);
    p.d = clampInt(from.y);
    p.e = clampInt(to.x);
    p.f = clampInt(to.y);
    p.r = clampInt(r);
}

} // namespace

int NcBoltCircleHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<BoltCircleParams>(r);
    NcHitRun hits{tool, check};
    return hits.after(
        NcBoltCirclePoints(r.x, r.y, p, [&](std::int64_t x, std::int64_t y, std::int64_t a) {
            // With index 1 the tool turns by the hole's angle relative to the first: a at 12000
            // with a start of 3000 gives 9000.
            return hits.hit(x, y, r.index == 1 ? turn(a - p.startAngle) : 0);
        }));
}

int NcHoleArcHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<HoleArcParams>(r);
    NcHitRun hits{tool, check};
    return hits.after(
        NcHoleArcPoints(r.x, r.y, p, [&](std::int64_t x, std::int64_t y, std::int64_t a) {
            return hits.hit(x, y, r.index == 1 ? turn(a - p.startAngle) : 0);
        }));
}

int NcArcHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<ArcNibbleParams>(r);
    NcHitRun hits{tool, check};
    // Captured by reference, so the flag lasts across the callbacks of one pattern: the first hit
    // gets rotation 0 whatever angle comes with it.
    bool first = true;
    return hits.after(
        NcArcHitPoints(r.x, r.y, p, [&](std::int64_t x, std::int64_t y, std::int64_t a) {
            const bool turned = !first && r.index == 1;
            first = false;
            return hits.hit(x, y, turned ? turn(a - p.startAngle) : 0);
        }));
}

int NcSimplifiedArc(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<ArcNibbleParams>(r);
    // Counts the gaps between hits, not the hits: 5 steps of 1000 sweep 4000. The sign of
    // angleStep is kept, and a fraction is cut towards zero.
    const std::int64_t sweep = NcWhole(std::trunc((p.steps - 1) * p.angleStep));
    const int a0 = p.startAngle;
    const int a1 = static_cast<int>((std::int64_t{a0} + sweep) % 36000);
    // Half the smaller tool side, so the band is as wide as that side: radius 1000 and h 50 give
    // arcs at 1050 and 950.
    const std::int64_t h = std::min(tool.dim1, tool.dim2) / 2;
    const std::int64_t outer = std::int64_t{p.radius} + h, inner = std::int64_t{p.radius} - h;
    NcHitRun hits{tool, check};
    const PointPatternhits start = onCirclePatternhits(r.x, r.y, p.radius, a0);
    if (!hits.hit(start.x, start.y))
        return hits.result;
    // Without primitives only the drawing is skipped; the end hit below is still made.
    if (DrawPrimRecord* band = NcNewPrims(4)) {
        // Both arcs run counter-clockwise: a sweep that is not positive is drawn from its end.
        const int from = p.angleStep > 0 ? a0 : a1, to = p.angleStep > 0 ? a1 : a0;
        const PointPatternhits centre{r.x, r.y};
        // The four primitives close the outline: outer arc, edge at to, inner arc, edge at from.
        // With a0 9000 and a sweep of -3000, from is 6000 and to is 9000.
        setArc(band[0], centre, onCirclePatternhits(r.x, r.y, outer, from),
               onCirclePatternhits(r.x, r.y, outer, to), outer);
        setLinePatternhits(band[1], onCirclePatternhits(r.x, r.y, outer, to),
                           onCirclePatternhits(r.x, r.y, inner, to));
        setArc(band[2], centre, onCirclePatternhits(r.x, r.y, inner, from),
               onCirclePatternhits(r.x, r.y, inner, to), inner);
        setLinePatternhits(band[3], onCirclePatternhits(r.x, r.y, inner, from),
                           onCirclePatternhits(r.x, r.y, outer, from));
        // The group refers to the arc's centre and owns its primitives, so band is not freed here.
        AddPrimNode(band, 4, r.x, r.y);
    }
    const PointPatternhits end = onCirclePatternhits(r.x, r.y, p.radius, a1);
    // Uses a1 and the signed sweep, not the swapped from and to, so the tool turns the way the arc
    // was programmed.
    if (!hits.hit(end.x, end.y, r.index == 1 ? turn(sweep) : 0))
        return hits.result;
    return hits.finish();
}

int NcSimplifiedLine(CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<LineHitsParams>(r);
    const std::int64_t h = NcHalfToolSize(r);
    // The offset across the line, 90 degrees on from its direction. Reducing the angle before
    // adding 9000 keeps the sum from overflowing.
    const std::int64_t nx = scaleT(h, cosT(p.angle % 36000 + 9000));
    const std::int64_t ny = scaleT(h, sinT(p.angle % 36000 + 9000));
    // The sign of the pitch is dropped, so the angle alone gives the direction: 5 hits at 12.3
    // give 49.2, cut to 49.
    const std::int64_t length = NcWhole(std::trunc(std::fabs((p.hits - 1) * p.pitch)));
    const std::int64_t lx = scaleT(length, cosT(p.angle)), ly = scaleT(length, sinT(p.angle));
    NcHitRun hits{tool, check};
    // Both hits come before the band, unlike the arc, where it goes between them; if either fails,
    // no band is made.
    if (!hits.hit(r.x, r.y) || !hits.hit(r.x + lx, r.y + ly))
        return hits.result;
    if (DrawPrimRecord* band = NcNewPrims(4)) {
        // Corners in order round the band: from (0, 0) at angle 0 with h 50 and length 400 they
        // are (0, 50), (400, 50), (400, -50), (0, -50).
        const PointPatternhits corners[4] = {{r.x + nx, r.y + ny},
                                             {r.x + nx + lx, r.y + ny + ly},
                                             {r.x - nx + lx, r.y - ny + ly},
                                             {r.x - nx, r.y - ny}};
        // The remainder joins the last corner back to the first.
        for (int i = 0; i < 4; ++i)
            setLinePatternhits(band[i], corners[i], corners[(i + 1) % 4]);
        AddPrimNode(band, 4, clampInt(r.x + lx), clampInt(r.y + ly));
    }
    // The band ends where its end hit is: the position moves there, as after the hits of a line.
    return hits.finish();
}

int NcShearProofHits(const CommandRecord& r, const ToolState& tool, int check) {
    NcHitRun hits{tool, check};
    return hits.after(NcShearProofPoints(r.x, r.y, paramsOf<ShearProofParams>(r), gNcKeep.cosTable,
                                         hits.points()));
}

int NcSquareNibbleHits(const CommandRecord& r, const ToolState& tool, int check) {
    NcHitRun hits{tool, check};
    std::int64_t endX = 0, endY = 0;
    // The walk hands back its end point through endX and endY; on failure the current position is
    // left unset here.
    if (!NcSquareNibblePoints(r.x, r.y, paramsOf<SquareNibbleParams>(r), hits.points(), endX, endY))
        return hits.result;
    gNc.exec.curX = static_cast<int>(endX);
    gNc.exec.curY = static_cast<int>(endY);
    return 0;
}
