// Hit expansion: single hits, lines of hits, holes on a line, grids in rows and columns, and the
// lines of the multiple-part layout. Positions are integers in record units; each routine
// leaves the position of its last hit as the loop's current position.
#include "ncshape/core/hitrun.h"
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Pi as the stored angles were made with.
constexpr double kRadiansPerDegreeExpansion = 0.017453292522222223;
// A spacing above this would overflow the fixed-point product with the cosine table.
constexpr std::int32_t kFixedPointLimit = 131071;

using Hits = NcHitRun;

int sign(std::int32_t v) {
    return v < 0 ? -1 : 1;
}

// The grid steps: sign(p) times trunc(|p| cos a + 0.5), and the same with the sine.
void gridStep(std::int32_t pitch, double radians, std::int64_t& dx, std::int64_t& dy) {
    const double length = std::fabs(static_cast<double>(pitch));
    dx = sign(pitch) * static_cast<std::int64_t>(std::trunc(length * std::cos(radians) + 0.5));
    dy = sign(pitch) * static_cast<std::int64_t>(std::trunc(length * std::sin(radians) + 0.5));
}

// A grid: `outer` lines of `inner` positions; the first line leaves out its first position (the
// block before punched it), the lines run zigzag.
int grid(const CommandRecord& r, Hits& hits, int inner, int outer, std::int64_t innerX,
         std::int64_t innerY, std::int64_t outerX, std::int64_t outerY) {
    std::int64_t x = r.x, y = r.y;
    for (int line = 0; line < outer; ++line) {
        if (line > 0)
            x += outerX, y += outerY;
        for (int j = line == 0 ? 1 : 0; j < inner; ++j) {
            if (j > 0)
                x += innerX, y += innerY;
            if (!hits.hit(x, y))
                return hits.result;
        }
        innerX = -innerX;
        innerY = -innerY;
    }
    return hits.finish();
}

} // namespace

int NcSingleHit(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    NcExecState& e = gNc.exec;
    if (r.cls == 16)
        e.offsetClamp = true;
    hits.hit(r.x, r.y);
    if (r.cls == 16)
        e.offsetClamp = false;
    return hits.finish();
}

int NcLineOfHits(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<LineHitsParams>(r);
    const double c = cosF(p.angle), s = sinF(p.angle);
    Hits hits{tool, check};
    // Each hit is placed from the start point, so the rounding does not add up.
    for (int i = 0; i < p.hits; ++i)
        if (!hits.hit(r.x + static_cast<std::int64_t>(std::floor(i * p.pitch * c + 0.5)),
                      r.y + static_cast<std::int64_t>(std::floor(i * p.pitch * s + 0.5))))
            return hits.result;
    return hits.finish();
}

int NcHolesOnLine(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<HoleLineParams>(r);
    std::int64_t spacing = p.spacing, scale = 1;
    while (spacing > kFixedPointLimit) {
        spacing >>= 3;
        scale *= 8;
    }
    const std::int64_t stepX = spacing * cosT(p.angle) / 16384 * scale;
    const std::int64_t stepY = spacing * sinT(p.angle) / 16384 * scale;
    Hits hits{tool, check};
    std::int64_t x = r.x, y = r.y;
    if (!hits.hit(x, y))
        return hits.result;
    for (int done = 1; done < p.holes; ++done) {
        x += stepX;
        y += stepY;
        if (!hits.hit(x, y))
            return hits.result;
    }
    return hits.finish();
}

int NcGridInRows(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<GridParams>(r);
    const double g = double{p.angle} * kRadiansPerDegreeExpansion;
    std::int64_t rowX, rowY, nextX, nextY;
    gridStep(p.pitchX, g, rowX, rowY);
    gridStep(p.pitchY, g + 90 * kRadiansPerDegreeExpansion, nextX, nextY);
    Hits hits{tool, check};
    return grid(r, hits, p.countP, p.countK, rowX, rowY, nextX, nextY);
}

int NcGridInColumns(const CommandRecord& r, const ToolState& tool, int check) {
    const auto p = paramsOf<GridParams>(r);
    const double g = double{p.angle} * kRadiansPerDegreeExpansion;
    std::int64_t columnX, columnY, nextX, nextY;
    gridStep(p.pitchY, g + 90 * kRadiansPerDegreeExpansion, columnX, columnY);
    gridStep(p.pitchX, g, nextX, nextY);
    Hits hits{tool, check};
    return grid(r, hits, p.countK, p.countP, columnX, columnY, nextX, nextY);
}

int NcLayoutLines(const CommandRecord& r, const ToolState&, int) {
    const auto p = paramsOf<LayoutParams>(r);
    const std::int64_t width = std::int64_t{p.countP} * p.pitchX;
    const std::int64_t height = std::int64_t{p.countK} * p.pitchY;
    auto lines = [&](int count, auto point) {
        if (count < 0)
            return;
        DrawPrimRecord* array = NcNewPrims(count + 1);
        if (!array)
            return;
        for (int m = 0; m <= count; ++m) {
            DrawPrimRecord& l = array[m];
            l = DrawPrimRecord{};
            l.type = kPrimLine;
            point(m, l);
        }
        AddPrimNode(array, count + 1, r.x, r.y);
    };
    if (p.pitchX != 0 && height != 0)
        lines(p.countP, [&](int m, DrawPrimRecord& l) {
            l.a = l.c = static_cast<std::int32_t>(r.x + std::int64_t{m} * p.pitchX);
            l.b = r.y;
            l.d = static_cast<std::int32_t>(r.y + height);
        });
    if (p.pitchY != 0 && width != 0)
        lines(p.countK, [&](int m, DrawPrimRecord& l) {
            l.a = r.x;
            l.c = static_cast<std::int32_t>(r.x + width);
            l.b = l.d = static_cast<std::int32_t>(r.y + std::int64_t{m} * p.pitchY);
        });
    return 0;
}
