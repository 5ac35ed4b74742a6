// The marks drawn instead of a tool outline: the positioning marks of G70 and G74 (a circle and
// an "M"), the marking hit of M111-M118 (a circle of the tap diameter and a "T"), and the half
// size of a block's tool.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kMarkRadius = 200;

std::int32_t held(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Lines about a mark's point, held to the int range (a point may lie at its edge).
void setLine(DrawPrimRecord& p, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    p.type = kPrimLine;
    p.a = held(a);
    p.b = held(b);
    p.c = held(c);
    p.d = held(d);
}

void circleNodeMarks(int x, int y, int r) {
    DrawPrimRecord* p = NcNewPrims(1);
    if (!p)
        return;
    p->type = kPrimCircle;
    p->a = x;
    p->b = y;
    p->r = r;
    AddPrimNode(p, 1, x, y);
}

void markM(std::int64_t x, std::int64_t y) {
    DrawPrimRecord* p = NcNewPrims(4);
    if (!p)
        return;
    setLine(p[0], x - 100, y - 200, x - 100, y + 200);
    setLine(p[1], x - 100, y + 200, x, y - 200);
    setLine(p[2], x, y - 200, x + 100, y + 200);
    setLine(p[3], x + 100, y + 200, x + 100, y - 200);
    AddPrimNode(p, 4, held(x), held(y));
}

void markT(std::int64_t x, std::int64_t y) {
    DrawPrimRecord* p = NcNewPrims(3);
    if (!p)
        return;
    setLine(p[0], x - 100, y + 100, x + 100, y + 100);
    setLine(p[1], x + 100, y + 100, x, y + 100);
    setLine(p[2], x, y + 100, x, y - 200);
    AddPrimNode(p, 3, held(x), held(y));
}

} // namespace

int NcPositionMarkHit(const CommandRecord& r, const ToolState& tool, int) {
    NcCheckTables& c = gNc.exec.checks;
    const bool g70 = r.cls == 70;
    // G74 punches with the tool, which sits off the turret's reference by its table offset.
    c.hitX = g70 ? r.x : static_cast<int>(std::int64_t{r.x} - NcStationOffset(r.tool));
    c.hitY = r.y;
    circleNodeMarks(r.x, r.y, kMarkRadius);
    markM(r.x, r.y);
    c.positionMark = g70;
    const int result = NcHitChecks(c.hitX, c.hitY, tool);
    c.positionMark = false;
    return result;
}

int NcMarkingHit(const CommandRecord& r, const ToolState&, int) {
    NcCheckTables& c = gNc.exec.checks;
    c.hitX = r.x;
    c.hitY = r.y;
    const int mode = paramsOf<MarkingParams>(r).mode;
    const auto& taps = gNcKeep.tapTable;
    // A marking number beyond the table has no tap: its circle has radius 0 (not drawn).
    // A broken MULTITAP.DAT value (not a number, or beyond any tap) counts as none.
    double diameter = 0.0;
    if (mode >= 0 && mode < static_cast<int>(taps.size())) {
        const double d = std::trunc(static_cast<double>(taps[static_cast<std::size_t>(mode)]));
        if (d >= -1e6 && d <= 1e6)
            diameter = d;
    }
    circleNodeMarks(r.x, r.y, static_cast<int>(diameter) * 50);
    markT(r.x, r.y);
    // The marking tool only scribes the sheet: no travel or clamp check is run for it.
    return 0;
}

int NcHalfToolSize(CommandRecord& record) {
    ToolState tool;
    LookupBlockTool(record, tool);
    const bool round = tool.shape == kShapeRO || tool.shape == kShapeSQ || tool.shape == -1;
    return (round ? tool.dim1 : tool.dim2) >> 1;
}
