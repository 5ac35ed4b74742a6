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

constexpr double kRadiansPerDegreePatternhits = 0.017453292522222223;
constexpr std::int64_t kFixedPointLimitPatternhits = 131071;

// A coordinate from a floating value; not-a-number and values beyond the int range (broken
// records) are held to it, so that no conversion is undefined.
std::int64_t whole(double v) {
    if (!(v == v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A hit rotation from an angle difference (only its direction matters).
int turn(std::int64_t a) {
    return static_cast<int>(a % 36000);
}

struct PointPatternhits {
    std::int64_t x, y;
};

// A point at radius r and angle a about (x, y), from the cosine table.
PointPatternhits onCirclePatternhits(std::int64_t x, std::int64_t y, std::int64_t r, int a) {
    return {x + scaleT(r, cosT(a)), y + scaleT(r, sinT(a))};
}

std::int32_t clampInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void setLinePatternhits(DrawPrimRecord& p, PointPatternhits from, PointPatternhits to) {
    p.type = kPrimLine;
    p.a = clampInt(from.x);
    p.b = clampInt(from.y);
    p.c = clampInt(to.x);
    p.d = clampInt(to.y);
}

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

std::int64_t scaleT(std::int64_t r, int t) {
    int shift = 0;
    while (r > kFixedPointLimitPatternhits) {
        r >>= 3;
        shift += 3;
    }
    return r * t / 16384 * (std::int64_t{1} << shift);
}

double round055(double v) {
    return v < 0 ? -std::floor(-v + 0.55) : std::floor(v + 0.55);
}

int NcBoltCircleHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<BoltCircleParams>(r);
    // No holes given still punches the one at the start angle (36000 / 0 has no step).
    const int holes = p.holes == 0 ? 1 : std::abs(int{p.holes});
    const int step = p.holes == 0 ? 0 : 36000 / p.holes;
    NcHitRun hits{tool, check};
    for (int i = 0; i < holes; ++i) {
        const std::int64_t a = std::int64_t{p.startAngle} + std::int64_t{i} * step;
        const std::int64_t x = whole(std::trunc(r.x + p.radius * cosF(double(a)) + 0.5));
        const std::int64_t y = whole(std::trunc(r.y + p.radius * sinF(double(a)) + 0.5));
        if (!hits.hit(x, y, r.index == 1 ? turn(a - p.startAngle) : 0))
            return hits.result;
    }
    return hits.finish();
}

int NcHoleArcHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<HoleArcParams>(r);
    const int holes = std::max<int>(p.holes, 1);
    NcHitRun hits{tool, check};
    for (int i = 0; i < holes; ++i) {
        const std::int64_t a = std::int64_t{p.startAngle} + std::int64_t{i} * p.angleStep;
        if (!hits.hit(r.x + whole(nearest(p.radius * cosF(double(a)))),
                      r.y + whole(nearest(p.radius * sinF(double(a)))),
                      r.index == 1 ? turn(a - p.startAngle) : 0))
            return hits.result;
    }
    return hits.finish();
}

int NcArcHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<ArcNibbleParams>(r);
    const int count = std::max<int>(p.steps, 1);
    NcHitRun hits{tool, check};
    // The angle is summed in double precision; each hit takes it truncated.
    double angle = p.startAngle;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            angle += p.angleStep;
        const std::int64_t a = i == 0 ? p.startAngle : whole(std::trunc(angle));
        if (!hits.hit(r.x + whole(nearest(p.radius * cosF(double(a)))),
                      r.y + whole(nearest(p.radius * sinF(double(a)))),
                      i > 0 && r.index == 1 ? turn(a - p.startAngle) : 0))
            return hits.result;
    }
    return hits.finish();
}

int NcSimplifiedArc(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<ArcNibbleParams>(r);
    const std::int64_t sweep = whole(std::trunc((p.steps - 1) * p.angleStep));
    const int a0 = p.startAngle;
    const int a1 = static_cast<int>((std::int64_t{a0} + sweep) % 36000);
    const std::int64_t h = std::min(tool.dim1, tool.dim2) / 2;
    const std::int64_t outer = std::int64_t{p.radius} + h, inner = std::int64_t{p.radius} - h;
    NcHitRun hits{tool, check};
    const PointPatternhits start = onCirclePatternhits(r.x, r.y, p.radius, a0);
    if (!hits.hit(start.x, start.y))
        return hits.result;
    if (DrawPrimRecord* band = NcNewPrims(4)) {
        // Both arcs run counter-clockwise: a sweep that is not positive is drawn from its end.
        const int from = p.angleStep > 0 ? a0 : a1, to = p.angleStep > 0 ? a1 : a0;
        const PointPatternhits centre{r.x, r.y};
        setArc(band[0], centre, onCirclePatternhits(r.x, r.y, outer, from),
               onCirclePatternhits(r.x, r.y, outer, to), outer);
        setLinePatternhits(band[1], onCirclePatternhits(r.x, r.y, outer, to),
                           onCirclePatternhits(r.x, r.y, inner, to));
        setArc(band[2], centre, onCirclePatternhits(r.x, r.y, inner, from),
               onCirclePatternhits(r.x, r.y, inner, to), inner);
        setLinePatternhits(band[3], onCirclePatternhits(r.x, r.y, inner, from),
                           onCirclePatternhits(r.x, r.y, outer, from));
        AddPrimNode(band, 4, r.x, r.y);
    }
    const PointPatternhits end = onCirclePatternhits(r.x, r.y, p.radius, a1);
    if (!hits.hit(end.x, end.y, r.index == 1 ? turn(sweep) : 0))
        return hits.result;
    return hits.finish();
}

int NcSimplifiedLine(CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<LineHitsParams>(r);
    const std::int64_t h = NcHalfToolSize(r);
    const std::int64_t nx = scaleT(h, cosT(p.angle % 36000 + 9000));
    const std::int64_t ny = scaleT(h, sinT(p.angle % 36000 + 9000));
    const std::int64_t length = whole(std::trunc(std::fabs((p.hits - 1) * p.pitch)));
    const std::int64_t lx = scaleT(length, cosT(p.angle)), ly = scaleT(length, sinT(p.angle));
    NcHitRun hits{tool, check};
    if (!hits.hit(r.x, r.y) || !hits.hit(r.x + lx, r.y + ly))
        return hits.result;
    if (DrawPrimRecord* band = NcNewPrims(4)) {
        const PointPatternhits corners[4] = {{r.x + nx, r.y + ny},
                                             {r.x + nx + lx, r.y + ny + ly},
                                             {r.x - nx + lx, r.y - ny + ly},
                                             {r.x - nx, r.y - ny}};
        for (int i = 0; i < 4; ++i)
            setLinePatternhits(band[i], corners[i], corners[(i + 1) % 4]);
        AddPrimNode(band, 4, clampInt(r.x + lx), clampInt(r.y + ly));
    }
    // The band ends where its end hit is: the position moves there, as after the hits of a line.
    return hits.finish();
}

int NcShearProofHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<ShearProofParams>(r);
    const int across = p.angle % 36000 + (p.pitchAcross > 0 ? 9000 : -9000);
    double sx = std::fabs(p.pitchAlong) * cosT(p.angle) / 16384;
    double sy = std::fabs(p.pitchAlong) * sinT(p.angle) / 16384;
    const double qx = std::fabs(p.pitchAcross) * cosT(across) / 16384;
    const double qy = std::fabs(p.pitchAcross) * sinT(across) / 16384;
    double exactX = r.x, exactY = r.y;
    std::int64_t x = r.x, y = r.y;
    NcHitRun hits{tool, check};
    for (int row = 0; row < p.stepsAcross; ++row) {
        if (!hits.hit(x, y))
            return hits.result;
        for (int i = 1; i < p.stepsAlong; ++i) {
            exactX += sx;
            exactY += sy;
            x = whole(round055(exactX));
            y = whole(round055(exactY));
            if (!hits.hit(x, y))
                return hits.result;
        }
        exactX += qx;
        exactY += qy;
        x = whole(round055(exactX));
        y = whole(round055(exactY));
        sx = -sx;
        sy = -sy;
    }
    return hits.finish();
}

int NcSquareNibbleHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<SquareNibbleParams>(r);
    const double g = double{p.angle} * kRadiansPerDegreePatternhits;
    const double xs[2] = {p.pitchX * std::cos(g), p.pitchX * std::sin(g)};
    const double ys[2] = {p.pitchY * std::cos(g + 90 * kRadiansPerDegreePatternhits),
                          p.pitchY * std::sin(g + 90 * kRadiansPerDegreePatternhits)};
    // The walk starts along the longer side; along Y when both are as long.
    const bool alongX = std::fabs(p.pitchX) * p.stepsX > std::fabs(p.pitchY) * p.stepsY;
    double u[2] = {alongX ? xs[0] : ys[0], alongX ? xs[1] : ys[1]};
    double v[2] = {alongX ? ys[0] : xs[0], alongX ? ys[1] : xs[1]};
    const int m1 = alongX ? p.stepsX : p.stepsY, m2 = alongX ? p.stepsY : p.stepsX;
    double ax = r.x - u[0] + 0.5, ay = r.y - u[1] + 0.5;
    NcHitRun hits{tool, check};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m1 - pass; ++i) {
            ax += u[0];
            ay += u[1];
            if (!hits.hit(whole(std::trunc(ax)), whole(std::trunc(ay))))
                return hits.result;
        }
        for (int i = 0; i < m2 - 1; ++i) {
            ax += v[0];
            ay += v[1];
            if (!hits.hit(whole(std::trunc(ax)), whole(std::trunc(ay))))
                return hits.result;
        }
        u[0] = -u[0];
        u[1] = -u[1];
        v[0] = -v[0];
        v[1] = -v[1];
    }
    gNc.exec.curX = static_cast<int>(whole(std::trunc(ax)));
    gNc.exec.curY = static_cast<int>(whole(std::trunc(ay)));
    return 0;
}
