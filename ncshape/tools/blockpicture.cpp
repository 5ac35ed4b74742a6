// Painting the exported blocks: lines, circles and counter-clockwise arcs.
#include "ncshape/tools/blockpicture.h"

#include <cmath>
#include <cstring>

namespace {

// 180 / pi: atan2 gives radians, while dc.arc below is handed degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// A line's four coordinates: the line kind is not exported, callers read them in member order
// after the base.
void lineOf(drawPrim::Prim* prim, double c[4]) {
    std::memcpy(c, reinterpret_cast<const char*>(prim) + sizeof(drawPrim::Prim),
                4 * sizeof(double));
}

} // namespace

// The four outputs are written only once a primitive is found. With none they keep what the caller
// put in, so a caller can preset a default box such as 0, 0, 1, 1 and ignore the result.
bool NcBlocksBox(const NcShapeLib& lib, double& xmin, double& ymin, double& xmax, double& ymax) {
    bool any = false;
    for (const GCode* block : lib.GetGCodeList())
        for (const GCodePrims* shape : block->GetShapes())
            for (drawPrim::Prim* prim : shape->GetPrimList()) {
                double a, b, c, d;
                prim->CalcBoundingBox(a, b, c, d);
                // The first primitive replaces the incoming values instead of being merged with
                // them; otherwise the caller's presets would stretch the box.
                if (!any) {
                    xmin = a, ymin = b, xmax = c, ymax = d;
                    any = true;
                    continue;
                }
                xmin = std::fmin(xmin, a), ymin = std::fmin(ymin, b);
                xmax = std::fmax(xmax, c), ymax = std::fmax(ymax, d);
            }
    return any;
}

void NcPaintBlocks(const NcShapeLib& lib, draw::Context& dc, const draw::Mapping& map) {
    dc.setNullBrush();
    for (const GCode* block : lib.GetGCodeList())
        for (const GCodePrims* shape : block->GetShapes()) {
            dc.setPen(shape->IsSelect() ? draw::rgb(220, 0, 0) : draw::rgb(0, 0, 160));
            for (drawPrim::Prim* prim : shape->GetPrimList()) {
                // A primitive of a kind not listed here paints nothing.
                switch (prim->Type()) {
                case drawPrim::LINE: {
                    double c[4];
                    lineOf(prim, c);
                    const draw::Point p = map.toDevice(c[0], c[1]), q = map.toDevice(c[2], c[3]);
                    dc.line(p.x, p.y, q.x, q.y);
                    break;
                }
                case drawPrim::CIRCLE: {
                    const auto* c = static_cast<const drawPrim::Circ*>(prim);
                    const draw::Point p = map.toDevice(c->cx, c->cy);
                    const double r = map.toDevice(c->r);
                    dc.ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
                    break;
                }
                case drawPrim::ARC: {
                    const auto* a = static_cast<const drawPrim::CircArc*>(prim);
                    const double start = std::atan2(a->sy - a->cy, a->sx - a->cx);
                    double sweep = std::atan2(a->ey - a->cy, a->ex - a->cx) - start;
                    // The difference of two atan2 results can be negative, but the arc runs
                    // counter-clockwise and needs a positive sweep. From 90 to 0 degrees the
                    // difference is -90, which becomes 270. Equal start and end points give 0,
                    // which becomes a full turn.
                    if (sweep <= 0)
                        sweep += 2 * M_PI;
                    const draw::Point p = map.toDevice(a->cx, a->cy);
                    dc.arc(p.x, p.y, map.toDevice(a->r), start * kDegreesPerRadian,
                           sweep * kDegreesPerRadian);
                    break;
                }
                }
            }
        }
}
