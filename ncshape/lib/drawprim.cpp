// The exported primitives, shapes, tools and blocks.
#include "ncshape/ncshapelib.h"

#include "ncshape/core/ncshapecore.h"
#include "ncshape/lib/modelpool.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace drawPrim {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Absolute, in the unit of the coordinates; it doesn't scale with the radius.
constexpr float kQuadrantTolerance = 0.00001f;

// The box must already hold a point: the limits are compared before they are set.
void extend(double x, double y, double& xmin, double& ymin, double& xmax, double& ymax) {
    if (x < xmin)
        xmin = x;
    if (x > xmax)
        xmax = x;
    if (y < ymin)
        ymin = y;
    if (y > ymax)
        ymax = y;
}

// The sweep from angle a to b, counter-clockwise, in (0, 2 pi]: equal ends make a full turn.
double sweep(double a, double b) {
    double s = b - a;
    // Angles from atan2 lie in [-pi, pi], so one added turn is enough: from pi/2 to -pi/2 the
    // difference -pi becomes pi.
    if (s <= 0)
        s += kTwoPi;
    return s;
}

} // namespace

// Compares within a square, not a circle, and strictly: with tolerance 0 even identical points are
// unequal.
int Point::Equal(const Point& other, float tolerance) const {
    const double t = tolerance;
    return other.x - t < x && x < other.x + t && other.y - t < y && y < other.y + t ? 1 : 0;
}

void* Prim::operator new(std::size_t size) {
    return NcModelAllocate(size);
}

// The size must be the one allocated, since the pool picks the free list by it.
void Prim::operator delete(void* p, std::size_t size) {
    NcModelFree(p, size);
}

Prim::~Prim() = default;

Line::~Line() = default;

PRIM_TYPE Line::Type() const {
    return LINE;
}

Prim* Line::Clone() {
    return new Line(*this);
}

void Line::CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) {
    xmin = std::fmin(sx, ex);
    xmax = std::fmax(sx, ex);
    ymin = std::fmin(sy, ey);
    ymax = std::fmax(sy, ey);
}

Circ::~Circ() = default;

PRIM_TYPE Circ::Type() const {
    return CIRCLE;
}

Prim* Circ::Clone() {
    return new Circ(*this);
}

void Circ::CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) {
    xmin = cx - r;
    xmax = cx + r;
    ymin = cy - r;
    ymax = cy + r;
}

// The radius comes from the start point alone; the end serves for its angle and need not lie
// exactly on the circle.
CircArc::CircArc(double sx, double sy, double ex, double ey, double cx, double cy)
    : Circ(cx, cy, std::hypot(sx - cx, sy - cy)), sx(sx), sy(sy), ex(ex), ey(ey) {}

CircArc::~CircArc() = default;

PRIM_TYPE CircArc::Type() const {
    return ARC;
}

Prim* CircArc::Clone() {
    return new CircArc(*this);
}

// Starts from the start point and adds the quadrant points the arc passes, then the end. From
// (1,0) to (-1,0) about (0,0) the sweep is pi: the top at pi/2 counts, the bottom at 3pi/2
// doesn't, so y runs from 0 to 1.
void CircArc::CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) {
    xmin = xmax = sx;
    ymin = ymax = sy;
    const double a = std::atan2(sy - cy, sx - cx);
    const double s = sweep(a, std::atan2(ey - cy, ex - cx));
    const Point start(sx, sy), end(ex, ey);
    const Point quadrants[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    for (const Point& q : quadrants) {
        // At an end, rounding could turn a sweep of nearly 0 into nearly a full turn; the ends
        // enter the box by their own coordinates anyway.
        if (q.Equal(start, kQuadrantTolerance) || q.Equal(end, kQuadrantTolerance))
            continue;
        if (sweep(a, std::atan2(q.y - cy, q.x - cx)) < s)
            extend(q.x, q.y, xmin, ymin, xmax, ymax);
    }
    extend(ex, ey, xmin, ymin, xmax, ymax);
}

// Goes half the sweep on from the start: from (0,-1) to (0,1) about (0,0), 3pi/2 + pi/2 gives
// (1,0). With equal ends it is the point opposite the start.
void CircArc::GetMidPoint(double& x, double& y) const {
    double a = std::atan2(sy - cy, sx - cx);
    const double s = sweep(a, std::atan2(ey - cy, ex - cx));
    if (a < 0)
        a += kTwoPi;
    const double m = a + s / 2;
    x = cx + r * std::cos(m);
    y = cy + r * std::sin(m);
}

} // namespace drawPrim

void* GCodePrims::operator new(std::size_t size) {
    return NcModelAllocate(size);
}

void GCodePrims::operator delete(void* p, std::size_t size) {
    NcModelFree(p, size);
}

GCodePrims::~GCodePrims() {
    Clear();
}

// Takes ownership: Clear deletes the primitive, so it must come from new and be added only once.
void GCodePrims::AddPrim(drawPrim::Prim* prim) {
    prims.push_back(prim);
}

void GCodePrims::Clear() {
    for (drawPrim::Prim* p : prims)
        delete p;
    prims.clear();
}

void* Tool::operator new(std::size_t size) {
    return NcModelAllocate(size);
}

void Tool::operator delete(void* p, std::size_t size) {
    NcModelFree(p, size);
}

Tool::~Tool() = default;

Tool* Tool::Clone() const {
    return new Tool(*this);
}

void* GCode::operator new(std::size_t size) {
    return NcModelAllocate(size);
}

void GCode::operator delete(void* p, std::size_t size) {
    NcModelFree(p, size);
}

// The text comes from the same storage, by its length.
GCode::GCode(const char* blockText)
    : patternType(-1), text(nullptr), tool(nullptr), angle(0), x(0), y(0), beamOff(false) {
    const std::size_t size = std::strlen(blockText) + 1;
    text = static_cast<char*>(NcModelAllocate(size));
    std::memcpy(text, blockText, size);
}

GCode::~GCode() {
    for (GCodePrims* shape : shapes)
        delete shape;
    delete tool;
    // The size is measured again here, so the text must keep the length it was allocated with.
    NcModelFree(text, std::strlen(text) + 1);
}

// A block without shapes gives 0 whatever its pattern type.
short GCode::IsLaserCut() const {
    return !shapes.empty() && NcIsLaserClass(patternType) ? 1 : 0;
}
