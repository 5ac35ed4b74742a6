// Work clamps, travel limits and clamp zones: the check rectangles built from the machine data
// before the loop runs, the hit checks against them, and the clamp and repositioning blocks
// that draw the clamps and their marks and move the rectangles with the sheet.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kZones = 8;
// Zone indices 6 and 7: the machine's two named special tools.
constexpr int kFirstNamedToolZone = 6;
constexpr int kSecondNamedToolZone = 7;

// The offset of the clamped sheet while the offset-clamp flag is on (machines without the
// offset station): 475 mm, or 18.701 inch.
constexpr int kOffsetClampMetric = 47500;
constexpr int kOffsetClampInch = 18701;

// Holder diameters of the stations A to F, inches; the named special tools have none.
constexpr double kHolderDiameter[6] = {1.0, 1.875, 3.5, 5.0, 5.25, 8.11};

// The second mark of an "XJ" machine: 475 mm (18.7 inch) from the first, size 23.81 mm
// (0.937 inch).
constexpr int kXjMarkMetric = 47500, kXjMarkInch = 18700;
constexpr int kXjMarkSizeMetric = 2381, kXjMarkSizeInch = 937;

// Two clamp positions count as set when their sum, taken to 16 bits, is not 0.
bool clampsSet(std::int32_t first, std::int32_t second) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(first) +
                                      static_cast<std::uint32_t>(second)) != 0;
}

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

ZoneRect rect(std::int64_t xLow, std::int64_t xHigh, std::int64_t yHigh, std::int64_t yLow) {
    return {saturate(xLow), saturate(xHigh), saturate(yHigh), saturate(yLow)};
}

// A rectangle about a clamp at x: half-width w to each side, from 0 up to h.
ZoneRect clampRect(std::int32_t x, std::int32_t w, std::int32_t h) {
    return rect(std::int64_t{x} - w, std::int64_t{x} + w, h, 0);
}

void shiftX(ZoneRect& r, std::int32_t e) {
    r.xLow = saturate(std::int64_t{r.xLow} + e);
    r.xHigh = saturate(std::int64_t{r.xHigh} + e);
}

void lowerTop(ZoneRect& r, int f) {
    r.yHigh = saturate(std::int64_t{r.yHigh} - f);
}

void lower(ZoneRect& r, int f) {
    lowerTop(r, f);
    r.yLow = saturate(std::int64_t{r.yLow} - f);
}

// A machine name field (may fill all its bytes) as text.
std::string fieldText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

bool startsWithShr(const char* name) {
    return std::toupper(static_cast<unsigned char>(name[0])) == 'S' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'H' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'R';
}

// The zone index of a tool: its station, or 6 and 7 for the machine's named special tools;
// -1 for a station letter without a zone of its own (below 'A' or beyond 'H').
int zoneIndex(const ToolState& tool) {
    const NcRunState& s = gNc;
    int zone = tool.station;
    if (!s.hFlag && tool.shape == kShapeSP) {
        const std::string name = fieldText(tool.spName, sizeof tool.spName).substr(0, 6);
        if (!startsWithShr(tool.spName) || tool.angle == 0) {
            const std::string first =
                fieldText(s.machine.sp_tool_name1, sizeof s.machine.sp_tool_name1);
            const std::string second =
                fieldText(s.machine.sp_tool_name2, sizeof s.machine.sp_tool_name2);
            if (!first.empty() && name == first)
                zone = kFirstNamedToolZone;
            else if (!second.empty() && name == second)
                zone = kSecondNamedToolZone;
        }
    }
    return zone >= 0 && zone < kZones ? zone : -1;
}

// Whether (x, y) lies in the rectangles of the clamps in order: not above the first one's top,
// within the first one's low and the last one's high edge, and not in a gap between two clamps.
template <class RectOf> bool inZones(std::int64_t x, std::int64_t y, int clamps, RectOf rectOf) {
    const ZoneRect& first = rectOf(0);
    if (y > first.yHigh || x < first.xLow || x > rectOf(clamps - 1).xHigh)
        return false;
    for (int i = 0; i + 1 < clamps; ++i)
        if (x > rectOf(i).xHigh && x < rectOf(i + 1).xLow)
            return false;
    return true;
}

void markerCircle(int x, int y, int zone) {
    const double diameter = zone < 6 ? kHolderDiameter[zone] : 0.0;
    DrawPrimRecord* circle = NcNewPrims(1);
    if (!circle)
        return;
    circle->type = kPrimCircle;
    circle->a = x;
    circle->b = y;
    circle->r = static_cast<std::int32_t>(diameter * (gNc.metric ? 1270 : 500));
    AddPrimNode(circle, 1, x, y);
}

// ---- drawing -----------------------------------------------------------------------------

void circleNode(int a, int b, int r, int refX, int refY) {
    DrawPrimRecord* p = NcNewPrims(1);
    if (!p)
        return;
    p->type = kPrimCircle;
    p->a = a;
    p->b = b;
    p->r = r;
    AddPrimNode(p, 1, refX, refY);
}

void lineClamps(DrawPrimRecord& p, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    p.type = kPrimLine;
    p.a = saturate(a);
    p.b = saturate(b);
    p.c = saturate(c);
    p.d = saturate(d);
}

// Two diagonals of half length 0.7 s through (a, b).
void crossNode(std::int64_t a, std::int64_t b, int s) {
    DrawPrimRecord* p = NcNewPrims(2);
    if (!p)
        return;
    const std::int64_t k = std::int64_t{s} * 7 / 10;
    lineClamps(p[0], a - k, b - k, a + k, b + k);
    lineClamps(p[1], a - k, b + k, a + k, b - k);
    AddPrimNode(p, 2, saturate(a), saturate(b));
}

void arcClamps(DrawPrimRecord& p, std::int64_t cx, std::int64_t cy, std::int64_t sx,
               std::int64_t sy, std::int64_t ex, std::int64_t ey, int r) {
    p.type = kPrimArc;
    p.a = saturate(cx);
    p.b = saturate(cy);
    p.c = saturate(sx);
    p.d = saturate(sy);
    p.e = saturate(ex);
    p.f = saturate(ey);
    p.r = r;
}

// Each clamp as a bar of width Wc on the sheet edge whose upper corners are quarter circles of
// radius Hc; nothing while positions 1 and 2 sum to 0 (taken to 16 bits).
void drawClamps() {
    const NcCheckTables& c = gNc.exec.checks;
    if (!clampsSet(c.clampX[0], c.clampX[1]))
        return;
    const NcMarkSizes m = NcMachineMarkSizes();
    const std::int64_t hc = m.clampHeight;
    for (int i = 0; i < gNc.headMode && i < 4; ++i) {
        const std::int64_t x = c.clampX[static_cast<std::size_t>(i)];
        const std::int64_t xr = x + m.clampWidth / 2, xl = x - m.clampWidth / 2;
        DrawPrimRecord* p = NcNewPrims(4);
        if (!p)
            continue;
        arcClamps(p[0], xr - hc, 0, xr, 0, xr - hc, hc, m.clampHeight);
        lineClamps(p[1], xr - hc, hc, xl + hc, hc);
        arcClamps(p[2], xl + hc, 0, xl + hc, hc, xl, 0, m.clampHeight);
        lineClamps(p[3], xl, 0, xr, 0);
        AddPrimNode(p, 4, saturate(x), 0);
    }
}

// The marks at the current position: a circle and a cross at each.
void drawMarks(const CommandRecord& r, const ToolState& tool, std::int64_t x0, std::int64_t y0) {
    const NcRunState& s = gNc;
    const NcMarkSizes m = NcMachineMarkSizes();
    const int radius = m.markDiameter / 2;
    const int ref0 = saturate(x0), ref1 = saturate(y0);
    if (s.variant89) {
        const std::int64_t t = NcStationOffset(r.tool);
        const std::int64_t centres[3][2] = {{t + x0 - m.markSpacing / 2, y0 + m.markHeight / 2},
                                            {t + x0 - m.markSpacing / 2, y0 - m.markHeight / 2},
                                            {t + x0 + m.markSpacing / 2, y0}};
        for (const auto& c : centres)
            circleNode(saturate(c[0]), saturate(c[1]), radius, ref0, ref1);
        for (const auto& c : centres)
            crossNode(c[0], c[1], radius);
        return;
    }
    std::int64_t ym = y0;
    if (tool.sizeClass == 0)
        ym = y0 + m.row[1] - m.row[0];
    else if (tool.sizeClass != 1)
        ym = y0 + m.row[1] - m.row[2];
    circleNode(saturate(x0 - m.markSpacing / 2), saturate(ym), radius, ref0, ref1);
    crossNode(x0 - m.markSpacing / 2, ym, radius);
    std::int64_t x = x0 + m.markSpacing / 2;
    int size = radius;
    if (s.xj) {
        x = x0 + (s.metric ? kXjMarkMetric : kXjMarkInch);
        size = s.metric ? kXjMarkSizeMetric : kXjMarkSizeInch;
    }
    crossNode(x, ym, size);
    circleNode(saturate(x), saturate(ym), size, ref0, ref1);
}

} // namespace

NcMarkSizes NcMachineMarkSizes() {
    const NcRunState& s = gNc;
    NcMarkSizes m;
    // The machine data hold no clamp drawing size: the clamp is drawn as wide as the common clamp
    // zone (twice its half-width) and as high as that zone is deep.
    m.clampWidth = saturate(std::int64_t{s.machine.common_dz_width} * 2);
    m.clampHeight = s.machine.common_dz_depth;
    // Nor the marks: a 10 mm (0.4 inch) circle, 100 mm (4 inch) apart, the three-mark layout of
    // model 8/9 machines 50 mm (2 inch) high, every turret row in line (row offsets 0).
    m.markDiameter = s.metric ? 1000 : 400;
    m.markSpacing = s.metric ? 10000 : 4000;
    m.markHeight = s.metric ? 5000 : 2000;
    return m;
}

int NcStationOffset(int tool) {
    if (!gNc.variant89 || tool < 1 || tool > 9)
        return 0;
    return gNc.tableOffsets[static_cast<std::size_t>(tool - 1)];
}

void NcBuildCheckTables() {
    NcRunState& s = gNc;
    const _machine& m = s.machine;
    NcCheckTables& c = s.exec.checks;
    c.travelCount = s.variant89 ? 9 : 3;
    for (int k = 0; k < c.travelCount; ++k) {
        const int table = s.variant89 ? k : 0, band = s.variant89 ? 0 : k;
        c.travel[static_cast<std::size_t>(k)] =
            rect(m.x_low[table], m.x_high[table], m.y_high[band], m.y_low[band]);
    }
    c.offsetTravelBuilt = false;
    if (s.yFlag) {
        if (s.variant89) {
            NcInternalError(90);
        } else {
            const ZoneRect& t0 = c.travel[0];
            const ZoneRect& t1 = c.travel[1];
            c.offsetTravel = rect(
                std::int64_t{t0.xLow} + m.head_offset_x, std::int64_t{t0.xHigh} + m.head_offset_x,
                std::int64_t{t1.yHigh} + m.head_offset_y, std::int64_t{t1.yLow} + m.head_offset_y);
            c.offsetTravelBuilt = true;
        }
    }
    c.clampCount = std::clamp(s.headMode, 2, 4);
    for (int i = 0; i < c.clampCount; ++i) {
        const std::int32_t x = s.head.clamp_x[i];
        auto& zones = c.clampZones[static_cast<std::size_t>(i)];
        if (s.hFlag) {
            for (int k = 0; k < 6; ++k)
                zones[static_cast<std::size_t>(k)] =
                    clampRect(x, m.common_dz_width, m.common_dz_depth);
        } else {
            for (int k = 0; k < kZones; ++k)
                zones[static_cast<std::size_t>(k)] =
                    clampRect(x, m.station_dz_width[k], m.station_dz_depth[k]);
        }
        if (s.yFlag)
            c.offsetZones[static_cast<std::size_t>(i)] = clampRect(x, m.dead_zone_x, m.dead_zone_y);
    }
}

int NcHitChecks(int x, int y, const ToolState& tool) {
    const NcRunState& s = gNc;
    const NcCheckTables& c = s.exec.checks;
    // A size class beyond the table takes its last rectangle (tools of 300 and above share the
    // last band).
    const int k = std::clamp<int>(tool.sizeClass, 0, c.travelCount - 1);
    const ZoneRect& t = c.travel[static_cast<std::size_t>(k)];
    std::int64_t tx = x;
    if (!s.yFlag && s.exec.offsetClamp)
        tx -= s.metric ? kOffsetClampMetric : kOffsetClampInch;
    if (tx < t.xLow)
        return 161;
    if (tx > t.xHigh)
        return 160;
    if (y > t.yHigh)
        return 162;
    if (y < t.yLow)
        return 163;
    if (c.positionMark || !c.clampsSet)
        return 0;
    const int zone = zoneIndex(tool);
    if (zone < 0)
        return 0;
    if (inZones(x, y, c.clampCount, [&](int i) -> const ZoneRect& {
            return c.clampZones[static_cast<std::size_t>(i)][static_cast<std::size_t>(zone)];
        })) {
        markerCircle(x, y, zone);
        return 200;
    }
    if (s.yFlag && s.hFlag &&
        inZones(
            std::int64_t{x} + s.machine.head_offset_x, std::int64_t{y} + s.machine.head_offset_y,
            c.clampCount,
            [&](int i) -> const ZoneRect& { return c.offsetZones[static_cast<std::size_t>(i)]; }))
        return 205;
    return 0;
}

int NcClampBlock(const CommandRecord& r, const ToolState& tool, int, int x0, int y0) {
    NcCheckTables& c = gNc.exec.checks;
    const auto p = paramsOf<ClampParams>(r);
    c.clampX[0] = p.firstX;
    c.clampX[1] = p.secondX;
    c.clampsSet = clampsSet(p.firstX, p.secondX);
    drawClamps();
    drawMarks(r, tool, x0, y0);
    return 0;
}

int NcRepositionBlock(const CommandRecord& r, const ToolState& tool, int, int x0, int y0) {
    NcRunState& s = gNc;
    NcCheckTables& c = s.exec.checks;
    const std::int32_t e = paramsOf<RepositionParams>(r).x;
    // A G25 lowers the sheet by 1.25 mm (0.049 inch) with the move; a G27 only moves it.
    const int f = r.cls == 25 ? (s.metric ? 125 : 49) : 0;
    for (std::int32_t& x : c.clampX)
        x = saturate(std::int64_t{x} + e);
    drawClamps();
    drawMarks(r, tool, x0, y0);

    for (auto& zones : c.clampZones)
        for (ZoneRect& z : zones) {
            shiftX(z, e);
            if (f)
                lowerTop(z, f);
        }
    for (ZoneRect& z : c.offsetZones) {
        shiftX(z, e);
        if (f)
            lowerTop(z, f);
    }
    for (int k = 0; k < c.travelCount; ++k)
        shiftX(c.travel[static_cast<std::size_t>(k)], e);
    shiftX(c.offsetTravel, e);
    if (f) {
        lower(c.offsetTravel, f);
        for (int k = 0; k < (s.variant89 ? 1 : c.travelCount); ++k)
            lower(c.travel[static_cast<std::size_t>(k)], f);
    }
    return 0;
}
