// The laser cutting paths: the line and arcs of the moves, the shape cycles (a lead-in line and
// the closed contour, stopping the micro-joint H short of the lead-in point so that a tab holds
// the slug), and the laser-shape patterns that repeat a defining shape. Each shape is one group
// of primitives about the record position; the generators do not move the current position.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr double kRadiansLaserpaths = kNcRadiansPerDegree;
// A polygon of more sides than this is not drawn (its primitives would not fit any program).
constexpr int kMostSides = 36000;

// A coordinate held to the record range (the geometry is in doubles; a point far off the sheet
// must not overflow the integer it becomes).
std::int32_t clampUnits(double v) {
    if (!(v == v))
        return 0;
    return static_cast<std::int32_t>(
        std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

struct Pt {
    double x = 0, y = 0;
};

// Adv: the point `length` along `degrees` (brought into [0, 360) first), rounded half up.
Pt adv(Pt p, double length, double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return {std::floor(p.x + length * std::cos(a * kRadiansLaserpaths) + 0.5),
            std::floor(p.y + length * std::sin(a * kRadiansLaserpaths) + 0.5)};
}

// Arcsine and arccosine in degrees; the handlers refuse the words that would leave [-1, 1], and
// what still comes here (a G113 whose J exceeds I, kept as it is) is held to the range.
double asinDeg(double v) {
    return std::asin(std::clamp(v, -1.0, 1.0)) / kRadiansLaserpaths;
}
double acosDeg(double v) {
    return std::acos(std::clamp(v, -1.0, 1.0)) / kRadiansLaserpaths;
}

// The primitives of one group, emitted at the end as one node about the reference point.
class Path {
  public:
    void line(Pt from, Pt to, std::int16_t type = kPrimLine) {
        DrawPrimRecord p{};
        p.type = type;
        p.a = clampUnits(from.x);
        p.b = clampUnits(from.y);
        p.c = clampUnits(to.x);
        p.d = clampUnits(to.y);
        prims_.push_back(p);
    }
    // A counter-clockwise arc about `centre`; its radius field is not set.
    void arc(Pt centre, Pt from, Pt to) {
        DrawPrimRecord p{};
        p.type = kPrimArc;
        p.a = clampUnits(centre.x);
        p.b = clampUnits(centre.y);
        p.c = clampUnits(from.x);
        p.d = clampUnits(from.y);
        p.e = clampUnits(to.x);
        p.f = clampUnits(to.y);
        prims_.push_back(p);
    }
    int size() const { return static_cast<int>(prims_.size()); }
    // A group that cannot be allocated is left out.
    void emit(int refX, int refY) const {
        DrawPrimRecord* array = NcNewPrims(size());
        if (!array)
            return;
        std::copy(prims_.begin(), prims_.end(), array);
        AddPrimNode(array, size(), refX, refY);
    }

  private:
    std::vector<DrawPrimRecord> prims_;
};

// The words of a shape record as the generators read them.
struct Shape {
    Pt centre;
    double i = 0, j = 0, r = 0, h = 0, q = 0;
    double e = 0; // shape angle, degrees
    int d = 1;    // turn direction: +1 counter-clockwise, -1 clockwise
};

// The shape angle: K in 0.01 degree (whole degrees for 114 to 116) plus the pattern angle, the
// alternate one when I is negative.
double shapeAngle(std::int32_t k, std::int32_t i, bool wholeDegrees) {
    const NcExecState& x = gNc.exec;
    const double base = wholeDegrees ? static_cast<double>(k / 100) : k * 0.01;
    return base + (i < 0 ? x.altPatternAngle : x.patternAngle);
}

Shape shapeOf(const CommandRecord& r, bool fsForm) {
    const auto p = paramsOf<LaserShapeParams>(r);
    Shape s;
    s.centre = {static_cast<double>(r.x), static_cast<double>(r.y)};
    s.i = std::fabs(static_cast<double>(p.i));
    s.j = p.j;
    s.r = p.r;
    s.h = p.h;
    s.q = p.q;
    const bool fsClass = r.cls == 111 || r.cls == 112 || r.cls == 113 || (r.cls == 14 && fsForm);
    s.e = fsClass ? shapeAngle(p.k, p.i, false) : p.k * 0.01;
    if (r.cls >= 11 && r.cls <= 14 && !fsForm) {
        s.d = p.side != 0 ? p.side : 1;
        if (p.side != 0 && p.q < 0)
            s.d = -s.d;
    }
    return s;
}

// Fillet: a quarter arc of radius `radius` turning from side angle b (+ extra) at P.
void fillet(Path& path, Pt& p, double radius, double b, double extra, int d) {
    const Pt c = adv(p, radius, (extra + 180) * d + b);
    const Pt next = adv(c, radius, (extra + 90) * d + b);
    if (d == 1)
        path.arc(c, p, next);
    else
        path.arc(c, next, p);
    p = next;
}

void chamfer(Path& path, Pt& p, double c, double a1, double a2) {
    const Pt next = adv(adv(p, c, a1), c, a2);
    path.line(p, next);
    p = next;
}

void lineTo(Path& path, Pt& p, double length, double degrees) {
    const Pt next = adv(p, length, degrees);
    path.line(p, next);
    p = next;
}

void rectangle(Path& path, const Shape& s) {
    const double w = s.i, v = s.j, c = std::fabs(s.r), e = s.e;
    const int d = s.d;
    const Pt p1 = adv(s.centre, w / 2, e);
    path.line(adv(s.centre, w / 2 - s.q, e), p1);
    Pt p = p1;
    lineTo(path, p, v / 2 - c, 90 * d + e);
    auto corner = [&](double extra, double a1, double a2) {
        if (s.r > 0)
            fillet(path, p, c, e, extra, d);
        else if (s.r < 0)
            chamfer(path, p, c, a1, a2);
    };
    corner(0, 90 * d + e, e + 180);
    lineTo(path, p, w - 2 * c, e + 180);
    corner(90, e + 180, 270 * d + e);
    lineTo(path, p, v - 2 * c, 270 * d + e);
    corner(180, 270 * d + e, e);
    lineTo(path, p, w - 2 * c, e);
    corner(270, e, 90 * d + e);
    lineTo(path, p, v / 2 - s.h - c, 90 * d + e);
}

// A counter-clockwise arc, or the same arc with its ends exchanged when cut clockwise.
void turnArc(Path& path, Pt centre, Pt from, Pt to, int d) {
    if (d == 1)
        path.arc(centre, from, to);
    else
        path.arc(centre, to, from);
}

void slot(Path& path, const Shape& s) {
    const double w = s.i, v = s.j, radius = v / 2, e = s.e;
    const int d = s.d;
    const Pt p1 = adv(s.centre, w / 2, e);
    path.line(adv(s.centre, w / 2 - s.q, e), p1);
    const double ratio = radius != 0 ? s.h / radius : 0;
    const double a = std::fabs(ratio) < 0.0002 ? 0 : asinDeg(ratio);
    if (v == w) {
        turnArc(path, s.centre, p1, adv(s.centre, radius, e - a * d), d);
        return;
    }
    Pt p = p1;
    fillet(path, p, radius, e, 0, d);
    lineTo(path, p, w - v, e + 180);
    const Pt left = adv(s.centre, (w - v) / 2, e + 180);
    const Pt bottom = adv(p, v, 270 * d + e);
    turnArc(path, left, p, bottom, d);
    p = bottom;
    lineTo(path, p, w - v, e);
    const Pt right = adv(s.centre, (w - v) / 2, e);
    turnArc(path, right, p, adv(right, radius, e - a * d), d);
}

Pt onCircle(const Shape& s, double radius, double degrees) {
    return adv(s.centre, radius, degrees);
}

void doubleD(Path& path, const Shape& s) {
    const double radius = s.i / 2, e = s.e;
    const double t = asinDeg(s.j / 2 / radius);
    const Pt p1 = onCircle(s, radius, e - t);
    path.line(adv(p1, std::fabs(s.q), s.q < 0 ? e - 45 : e + 135), p1);
    if (s.d == 1) {
        const Pt a = onCircle(s, radius, e + t);
        path.arc(s.centre, p1, a);
        const Pt b = onCircle(s, radius, e + 180 - t);
        path.line(a, b);
        const Pt c = onCircle(s, radius, e + 180 + t);
        path.arc(s.centre, b, c);
        path.line(c, adv(p1, s.h, e + 180));
    } else {
        const Pt c = onCircle(s, radius, e + 180 + t);
        path.line(p1, c);
        const Pt b = onCircle(s, radius, e + 180 - t);
        path.arc(s.centre, b, c);
        const Pt a = onCircle(s, radius, e + t);
        path.line(b, a);
        const double u = asinDeg((s.j / 2 - s.h) / radius);
        path.arc(s.centre, onCircle(s, radius, e - u), a);
    }
}

void singleD(Path& path, const Shape& s) {
    const double radius = s.i / 2, e = s.e;
    const double f = asinDeg((s.j - radius) / radius);
    const Pt p1 = onCircle(s, radius, e + f);
    path.line(adv(p1, std::fabs(s.q), s.q < 0 ? e + 45 : e + 225), p1);
    const Pt p2 = onCircle(s, radius, e + 180 - f);
    if (s.d == 1) {
        path.line(p1, p2);
        const double g = asinDeg((s.j - radius - s.h) / radius);
        path.arc(s.centre, p2, onCircle(s, radius, e + g));
    } else {
        path.arc(s.centre, p2, p1);
        path.line(p2, adv(p1, s.h, e + 180));
    }
}

void singleDFs(Path& path, const Shape& s) {
    const double radius = s.i / 2, e = s.e;
    const double f = acosDeg((std::fabs(s.j) - radius) / radius);
    const Pt p1 = onCircle(s, radius, e + 90 + f);
    path.line(adv(p1, std::fabs(s.q), s.q < 0 ? e + 135 : e - 45), p1);
    const Pt p2 = onCircle(s, radius, e + 90 - f);
    path.arc(s.centre, p1, p2);
    path.line(p2, adv(p1, s.h, e));
}

void doubleDFs(Path& path, const Shape& s) {
    const double radius = s.i / 2, e = s.e;
    const double t = asinDeg(s.j / 2 / radius);
    const Pt p1 = onCircle(s, radius, e + 180 - t);
    path.line(adv(p1, std::fabs(s.q), s.q < 0 ? e + 135 : e - 45), p1);
    const Pt a = onCircle(s, radius, e + 180 + t);
    path.arc(s.centre, p1, a);
    const Pt b = onCircle(s, radius, e - t);
    path.line(a, b);
    const Pt c = onCircle(s, radius, e + t);
    path.arc(s.centre, b, c);
    path.line(c, adv(p1, s.h, e));
}

void polygon(Path& path, const CommandRecord& r) {
    const auto p = paramsOf<LaserCutParams>(r);
    const int n = p.j;
    if (n < 1 || n > kMostSides)
        return;
    const Pt centre{static_cast<double>(r.x), static_cast<double>(r.y)};
    const double apothem = std::fabs(static_cast<double>(p.i)), corner = p.r, q = p.q, h = p.h;
    const double e = shapeAngle(p.k, p.i, true);
    const double step = 360.0 / n;
    const double side = 2 * apothem * std::tan(step / 2 * kRadiansLaserpaths);
    double cut = 0, chamferLength = 0;
    if (corner > 0) {
        const double hyp = corner / std::cos(step / 2 * kRadiansLaserpaths);
        cut = std::sqrt(std::max(0.0, hyp * hyp - corner * corner));
    } else if (corner < 0) {
        cut = -corner;
        chamferLength = std::sqrt(2 * corner * corner * (std::cos(step * kRadiansLaserpaths) + 1));
    }
    const Pt start = adv(centre, apothem - q, e + 270);
    Pt pt = start;
    if (q != 0) {
        pt = adv(start, q, e + 270);
        path.line(start, pt);
    }
    lineTo(path, pt, side / 2 - cut, e + 360);
    double b = e;
    for (int k = 0; k < n; ++k) {
        if (corner > 0) {
            const Pt c = adv(pt, corner, b + 90);
            const Pt next = adv(c, corner, b + step + 270);
            path.arc(c, pt, next);
            pt = next;
        } else if (corner < 0) {
            lineTo(path, pt, chamferLength, b + step / 2);
        }
        b += step;
        lineTo(path, pt, k + 1 < n ? side - 2 * cut : side / 2 - cut - h, b);
    }
}

void arcSlot(Path& path, const CommandRecord& r) {
    const auto p = paramsOf<LaserCutParams>(r);
    const double a = std::abs(p.i / 100);
    const double w = p.j, rc = p.r, q = p.q, h = p.h;
    const double e = shapeAngle(p.k, p.i, true);
    const double c0x = r.x + rc * std::cos((e + 270) * kRadiansLaserpaths);
    const double c0y = r.y + rc * std::sin((e + 270) * kRadiansLaserpaths);
    const Pt c0{c0x, c0y};
    const double ri = rc - w / 2, ro = rc + w / 2;
    const double m = e + 90, b1 = m - a / 2, b2 = m + a / 2;
    auto at = [&](double radius, double degrees) {
        return Pt{std::trunc(c0x + radius * std::cos(degrees * kRadiansLaserpaths)),
                  std::trunc(c0y + radius * std::sin(degrees * kRadiansLaserpaths))};
    };
    const Pt p1 = at(ri, m);
    path.line(at(ri + q, m), p1);
    path.arc(c0, at(ri, b1), p1);
    if (r.cls == 115)
        path.arc(at(rc, b1), at(ri, b1), at(ro, b1));
    else
        path.line(at(ri, b1), at(ro, b1));
    path.arc(c0, at(ro, b1), at(ro, b2));
    if (r.cls == 115)
        path.arc(at(rc, b2), at(ro, b2), at(ri, b2));
    else
        path.line(at(ro, b2), at(ri, b2));
    const double joint = ri != 0 ? h * 360 / (ri * 6.283185308) : 0;
    path.arc(c0, at(ri, m + joint), at(ri, b2));
}

} // namespace

int NcLaserPath(const CommandRecord& r, bool fsForm) {
    Path path;
    switch (r.cls) {
    case 1: {
        const auto p = paramsOf<LaserMoveParams>(r);
        path.line({static_cast<double>(r.x), static_cast<double>(r.y)},
                  {static_cast<double>(p.endX), static_cast<double>(p.endY)}, kPrimLaserLine);
        const auto mid = [](std::int32_t from, std::int32_t to) {
            return static_cast<int>(std::trunc((static_cast<double>(to) - from) * 0.5 + from));
        };
        path.emit(mid(r.x, p.endX), mid(r.y, p.endY));
        return 0;
    }
    case 2:
    case 3: {
        const auto p = paramsOf<LaserArcParams>(r);
        path.arc({static_cast<double>(p.centreX), static_cast<double>(p.centreY)},
                 {static_cast<double>(r.x), static_cast<double>(r.y)},
                 {static_cast<double>(p.pointX), static_cast<double>(p.pointY)});
        path.emit(p.centreX, p.centreY);
        return 0;
    }
    case 11:
    case 111:
        rectangle(path, shapeOf(r, fsForm));
        break;
    case 12:
    case 112:
        slot(path, shapeOf(r, fsForm));
        break;
    case 13:
        doubleD(path, shapeOf(r, false));
        break;
    case 113:
        doubleDFs(path, shapeOf(r, true));
        break;
    case 14:
        if (fsForm)
            singleDFs(path, shapeOf(r, true));
        else
            singleD(path, shapeOf(r, false));
        break;
    case 114:
        polygon(path, r);
        break;
    case 115:
    case 116:
        arcSlot(path, r);
        break;
    default:
        return 0;
    }
    if (path.size() > 0)
        path.emit(r.x, r.y);
    return 0;
}
