// Hit expansion: single hits, lines of hits, holes on a line, grids in rows and columns, and the
// lines of the multiple-part layout. Positions are integers in record units; each routine
// leaves the position of its last hit as the loop's current position.
#include "ncshape/core/hitrun.h"
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using Hits = NcHitRun;

} // namespace

int NcSingleHit(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    NcExecState& e = gNc.exec;
    // A class 16 hit is made with the offset-clamp flag on, whatever bit 15 of its record said.
    // Clearing it afterwards loses nothing, as RunCommands sets the flag anew for each record it
    // executes.
    if (r.cls == 16)
        e.offsetClamp = true;
    hits.hit(r.x, r.y);
    if (r.cls == 16)
        e.offsetClamp = false;
    return hits.finish();
}

// The point routine works out the positions and hands them to `hits` through points(); its result
// then goes to after(), which supplies the return value. The hole-line and grid routines below
// follow the same pattern.
int NcLineOfHits(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    return hits.after(NcLineHitPoints(r.x, r.y, paramsOf<LineHitsParams>(r), hits.points()));
}

int NcHolesOnLine(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    return hits.after(
        NcHoleLinePoints(r.x, r.y, paramsOf<HoleLineParams>(r), gNcKeep.cosTable, hits.points()));
}

int NcGridInRows(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    return hits.after(NcGridPoints(true, r.x, r.y, paramsOf<GridParams>(r), hits.points()));
}

int NcGridInColumns(const CommandRecord& r, const ToolState& tool, int check) {
    Hits hits{tool, check};
    return hits.after(NcGridPoints(false, r.x, r.y, paramsOf<GridParams>(r), hits.points()));
}

// Draws the borders of the parts as lines and makes no hits, so tool and check go unused and the
// loop's current position stays as it was.
int NcLayoutLines(const CommandRecord& r, const ToolState&, int) {
    const auto p = paramsOf<LayoutParams>(r);
    // The stored counts are already one up: P = 3 is stored as 4, so with a pitch of 10000 the
    // width is 40000. The products are formed in 64 bits because they can exceed 32.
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
    // Upright lines, one per X pitch. A zero pitch would lay them all on one another, and a zero
    // height would shrink them to points.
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
