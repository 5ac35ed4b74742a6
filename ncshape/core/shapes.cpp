// The tool-shape table: per shape the outline generator (key points of the tool, once per
// record) and the hit generator (the outline placed at one hit as one primitive group).
#include "ncshape/core/ncshapecore.h"

#include <cmath>
#include <cstdint>

namespace {

using Point = OutlineStore::Point;

OutlineStore& store() {
    return gNc.exec.outline;
}

void put(int i, int x, int y, int a) {
    store().p[static_cast<std::size_t>(i)] = rot(x, y, a);
}

// Point i of the store placed at a hit.
Point atShapes(int i, int x, int y, int w) {
    const Point q = store().p[static_cast<std::size_t>(i)];
    if (w == 0)
        return {x + q.x, y + q.y};
    const Point t = rot(q.x, q.y, w);
    return {x + t.x, y + t.y};
}

DrawPrimRecord line(Point from, Point to) {
    DrawPrimRecord r{};
    r.type = kPrimLine;
    r.a = from.x;
    r.b = from.y;
    r.c = to.x;
    r.d = to.y;
    return r;
}

DrawPrimRecord arc(Point centre, Point from, Point to, int radius = 0) {
    DrawPrimRecord r{};
    r.type = kPrimArc;
    r.a = centre.x;
    r.b = centre.y;
    r.c = from.x;
    r.d = from.y;
    r.e = to.x;
    r.f = to.y;
    r.r = radius;
    return r;
}

Point midpoint(Point a, Point b) {
    return {static_cast<int>((std::int64_t{a.x} + b.x) / 2),
            static_cast<int>((std::int64_t{a.y} + b.y) / 2)};
}

void emit(std::initializer_list<DrawPrimRecord> prims, int x, int y) {
    DrawPrimRecord* array = NcNewPrims(static_cast<int>(prims.size()));
    if (!array)
        return;
    int n = 0;
    for (const DrawPrimRecord& p : prims)
        array[n++] = p;
    AddPrimNode(array, n, x, y);
}

// ---- outline generators --------------------------------------------------------------------

void noOutline(const ToolState&) {}

void roundOutline(const ToolState& t) {
    store().p[0] = {t.dim1 / 2, 0};
}

void pointOutline(const ToolState&) {
    store().p[0] = {gNc.metric ? 5 : 10, 0};
}

// The four corners of a box of half sizes hx, hy: lower left, upper left, upper right, lower
// right.
void boxOutline(int hx, int hy, int a) {
    put(0, -hx, -hy, a);
    put(1, -hx, hy, a);
    put(2, hx, hy, a);
    put(3, hx, -hy, a);
}

void squareOutline(const ToolState& t) {
    boxOutline(t.dim1 / 2, t.dim1 / 2, t.angle);
}

void rectangleOutline(const ToolState& t) {
    boxOutline(t.dim1 / 2, t.dim2 / 2, t.angle);
}

void obroundOutline(const ToolState& t) {
    boxOutline((t.dim1 - t.dim2) / 2, t.dim2 / 2, t.angle);
}

void singleDOutline(const ToolState& t) {
    // d2 is the distance from the far side of the circle to the flat.
    const double product = static_cast<double>(t.dim2) * (static_cast<double>(t.dim1) - t.dim2);
    const int c = product > 0 ? static_cast<int>(std::sqrt(product)) : 0;
    const int yf = t.dim2 - t.dim1 / 2;
    put(0, -c, yf, t.angle);
    put(1, c, yf, t.angle);
}

void doubleDOutline(const ToolState& t) {
    // d2 is the distance between the flats, which lie along x before the turn.
    const double product =
        static_cast<double>(t.dim1) * t.dim1 - static_cast<double>(t.dim2) * t.dim2;
    const int c = (product > 0 ? static_cast<int>(std::sqrt(product)) : 0) / 2;
    boxOutline(c, t.dim2 / 2, t.angle);
}

void triangleOutline(const ToolState& t) {
    put(0, -(t.dim1 / 2), t.dim2 / 2, t.angle);
    put(1, -(t.dim1 / 2), -(t.dim2 / 2), t.angle);
    put(2, t.dim1 / 2, 0, t.angle);
}

// A corner tool whose corner radius does not fit: after the message its hits draw the
// rectangle of its sizes.
void cornerRadiusTooLarge(int message, int d1, int d2, int a) {
    NcInternalError(message);
    boxOutline(d1 / 2, d2 / 2, a);
    store().rectangle = true;
}

void roundedCornersOutline(const ToolState& t) {
    const int r = t.dim3, hx = t.dim1 / 2, hy = t.dim2 / 2;
    if (!(2 * std::int64_t{r} < t.dim2 && 2 * std::int64_t{r} < t.dim1)) {
        cornerRadiusTooLarge(71, t.dim1, t.dim2, t.angle);
        return;
    }
    const int a = t.angle;
    put(0, hx - r, -hy, a), put(1, hx, r - hy, a), put(2, hx - r, r - hy, a);
    put(3, hx, hy - r, a), put(4, hx - r, hy, a), put(5, hx - r, hy - r, a);
    put(6, r - hx, hy, a), put(7, -hx, hy - r, a), put(8, r - hx, hy - r, a);
    put(9, -hx, r - hy, a), put(10, r - hx, -hy, a), put(11, r - hx, r - hy, a);
    store().r = r;
}

void concaveCornersOutline(const ToolState& t) {
    const int d2 = t.dim2 == 0 ? t.dim1 : t.dim2;
    const int r = t.dim3, hx = t.dim1 / 2, hy = d2 / 2;
    if (!(2 * std::int64_t{r} < d2 && 2 * std::int64_t{r} < t.dim1)) {
        cornerRadiusTooLarge(70, t.dim1, d2, t.angle);
        return;
    }
    const int a = t.angle;
    put(0, hx - r, -hy, a), put(1, hx, r - hy, a), put(2, hx, -hy, a);
    put(3, hx, hy - r, a), put(4, hx - r, hy, a), put(5, hx, hy, a);
    put(6, r - hx, hy, a), put(7, -hx, hy - r, a), put(8, -hx, hy, a);
    put(9, -hx, r - hy, a), put(10, r - hx, -hy, a), put(11, -hx, -hy, a);
    store().r = r;
}

// ---- hit generators ------------------------------------------------------------------------

void circleHit(int x, int y, int, const ToolState&) {
    DrawPrimRecord c{};
    c.type = kPrimCircle;
    c.a = x;
    c.b = y;
    c.r = store().p[0].x;
    emit({c}, x, y);
}

void boxHit(int x, int y, int w, const ToolState&) {
    const Point p0 = atShapes(0, x, y, w), p1 = atShapes(1, x, y, w), p2 = atShapes(2, x, y, w),
                p3 = atShapes(3, x, y, w);
    emit({line(p2, p1), line(p1, p0), line(p0, p3), line(p3, p2)}, x, y);
}

void obroundHit(int x, int y, int w, const ToolState&) {
    const Point p0 = atShapes(0, x, y, w), p1 = atShapes(1, x, y, w), p2 = atShapes(2, x, y, w),
                p3 = atShapes(3, x, y, w);
    emit({line(p2, p1), arc(midpoint(p1, p0), p1, p0), line(p0, p3), arc(midpoint(p3, p2), p3, p2)},
         x, y);
}

void singleDHit(int x, int y, int w, const ToolState&) {
    const Point p0 = atShapes(0, x, y, w), p1 = atShapes(1, x, y, w);
    emit({line(p1, p0), arc({x, y}, p0, p1)}, x, y);
}

void doubleDHit(int x, int y, int w, const ToolState&) {
    const Point p0 = atShapes(0, x, y, w), p1 = atShapes(1, x, y, w), p2 = atShapes(2, x, y, w),
                p3 = atShapes(3, x, y, w);
    emit({line(p2, p1), arc({x, y}, p1, p0), line(p0, p3), arc({x, y}, p3, p2)}, x, y);
}

void triangleHit(int x, int y, int w, const ToolState&) {
    const Point p0 = atShapes(0, x, y, w), p1 = atShapes(1, x, y, w), p2 = atShapes(2, x, y, w);
    emit({line(p0, p1), line(p1, p2), line(p2, p0)}, x, y);
}

// The eight primitives of a corner tool, by point index: a line from a to b, or an arc about a
// from b to c with the corner radius.
struct CornerStep {
    bool isArc;
    int a, b, c;
};

void cornersHit(int x, int y, int w, const ToolState& t, const CornerStep (&steps)[8]) {
    // A corner radius that did not fit: the plain rectangle.
    if (store().rectangle) {
        boxHit(x, y, w, t);
        return;
    }
    Point p[12];
    for (int i = 0; i < 12; ++i)
        p[i] = atShapes(i, x, y, w);
    DrawPrimRecord* array = NcNewPrims(8);
    if (!array)
        return;
    for (int i = 0; i < 8; ++i) {
        const CornerStep& s = steps[i];
        array[i] = s.isArc ? arc(p[s.a], p[s.b], p[s.c], store().r) : line(p[s.a], p[s.b]);
    }
    AddPrimNode(array, 8, x, y);
}

void roundedCornersHit(int x, int y, int w, const ToolState& t) {
    static constexpr CornerStep steps[8] = {{false, 4, 6, 0},  {true, 8, 6, 7},   {false, 7, 9, 0},
                                            {true, 11, 9, 10}, {false, 10, 0, 0}, {true, 2, 0, 1},
                                            {false, 1, 3, 0},  {true, 5, 3, 4}};
    cornersHit(x, y, w, t, steps);
}

void concaveCornersHit(int x, int y, int w, const ToolState& t) {
    static constexpr CornerStep steps[8] = {{false, 6, 4, 0}, {true, 5, 4, 3},   {false, 3, 1, 0},
                                            {true, 2, 1, 0},  {false, 0, 10, 0}, {true, 11, 10, 9},
                                            {false, 9, 7, 0}, {true, 8, 7, 6}};
    cornersHit(x, y, w, t, steps);
}

void blankHit(int x, int y, int, const ToolState&) {
    emit({line({x - 500, y - 500}, {x + 500, y + 500}),
          line({x - 500, y + 500}, {x + 500, y - 500})},
         x, y);
}

// "SS": the special tool's closed outline when it forms one, else its bounding rectangle.
void checkOutlineHit(int x, int y, int w, const ToolState& t) {
    if (!NcCheckOutlineHit(x, y, w))
        boxHit(x, y, w, t);
}

// Every outline generator starts from a store that draws its own points.
template <OutlineGenerator G> void fresh(const ToolState& t) {
    store().rectangle = false;
    G(t);
}

} // namespace

const ShapeEntry ShapeTable[kShapeCount + 1] = {
    {"RO", fresh<roundOutline>, circleHit},
    {"SQ", fresh<squareOutline>, boxHit},
    {"RE", fresh<rectangleOutline>, boxHit},
    {"OB", fresh<obroundOutline>, obroundHit},
    {"SD", fresh<singleDOutline>, singleDHit},
    {"DD", fresh<doubleDOutline>, doubleDHit},
    {"RC", fresh<roundedCornersOutline>, roundedCornersHit},
    {"TR", fresh<triangleOutline>, triangleHit},
    {"CP", fresh<pointOutline>, circleHit},
    {"CR", fresh<concaveCornersOutline>, concaveCornersHit},
    {"SP", NcSpecialOutline, NcSpecialHit},
    {"  ", noOutline, blankHit},
    {"SS", fresh<rectangleOutline>, checkOutlineHit},
    {nullptr, nullptr, nullptr},
};

OutlineStore::Point rot(int x, int y, int w) {
    const std::int64_t c = cosT(w), s = sinT(w);
    return {static_cast<int>((x * c - y * s) / 16384), static_cast<int>((y * c + x * s) / 16384)};
}

std::int16_t PunchHit(int x, int y, int w, const ToolState& tool, int check) {
    if (tool.shape >= 0 && tool.shape < kShapeCount)
        ShapeTable[tool.shape].hit(x, y, w, tool);
    if (gNcKeep.hitHook)
        gNcKeep.hitHook(x, y, w, tool);
    return check ? static_cast<std::int16_t>(NcHitChecks(x, y, tool)) : 0;
}
