// Segments, open and closed chains and their operations.
#include "geometry/chains.h"

#include "geometry/matrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Lower and upper bound, in radians, of the step that ConvertArcsWith derives from a chord
// accuracy. A full circle thus becomes at least 8 lines and about 360 at most.
constexpr double kOneDegree = 0.017453292519943295;
constexpr double kQuarterPi = 0.7853981633974483;

Point Mid(const Point& a, const Point& b) {
    return Point((a.GetX() + b.GetX()) * 0.5, (a.GetY() + b.GetY()) * 0.5);
}

// Exact distance, unlike GetDistance, which treats small coordinate differences as 0. The arc
// radius and the vertex test of PointOnPolyline rely on the unrounded value.
double Distance(const Point& a, const Point& b) {
    return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}

} // namespace

// ---- segments ----

Segment::~Segment() = default;

// Only bit 0 of the flags is taken over; the target keeps its other bits. With flags 6 here and 1
// in the other segment the result is 7.
void Segment::AssignSegment(const Segment& other) {
    linkKind_ = other.linkKind_;
    flags_ = static_cast<unsigned char>((flags_ & ~1u) | (other.flags_ & 1u));
    vertex_ = other.vertex_;
}

Line_Seg& Line_Seg::operator=(const Line_Seg& other) {
    AssignSegment(other);
    return *this;
}

Arc_Seg& Arc_Seg::operator=(const Arc_Seg& other) {
    AssignSegment(other);
    middle_ = other.middle_;
    centre_ = other.centre_;
    return *this;
}

// ---- free functions ----

double GetLineAngle(double x1, double y1, double x2, double y2) {
    const double u = x2 - x1, w = y2 - y1;
    // A nearly vertical line is settled here because w / u below would divide by almost nothing.
    // The second constant is 3/2 pi, straight down.
    if (std::fabs(u) < 1e-6) {
        if (std::fabs(w) < 1e-6)
            return -1;
        return w > 0 ? kPi / 2 : 4.71238898038469;
    }
    // The absolute slope gives an angle in the first quadrant, and the signs of u and w then place
    // it. From (0, 0) to (-1, 1), a is pi/4 and the result pi - pi/4 = 3/4 pi.
    const double a = std::atan2(std::fabs(w / u), 1);
    double angle;
    if (u >= 0 && w >= 0)
        angle = a;
    else if (u < 0 && w >= 0)
        angle = kPi - a;
    else if (u >= 0)
        angle = kTwoPi - a;
    else
        angle = kPi + a;
    // A line pointing a hair below the x axis comes out just under 2 pi. It is reported as 0, so
    // that nearly equal directions do not land at opposite ends of the range.
    if (std::fabs(angle - kTwoPi) < 1e-6)
        return 0;
    return angle;
}

double GetLineAngle(const LineCoords& line) {
    return GetLineAngle(line.x1, line.y1, line.x2, line.y2);
}

// The snapping works on each axis by itself, so two points that differ by 0.00005 in both x and y
// have distance 0.
double GetDistance(double x1, double y1, double x2, double y2) {
    double u = x1 - x2, w = y1 - y2;
    if (std::fabs(u) < 0.0001)
        u = 0;
    if (std::fabs(w) < 0.0001)
        w = 0;
    return std::sqrt(u * u + w * w);
}

double GetDistance(const LineCoords& line) {
    return GetDistance(line.x1, line.y1, line.x2, line.y2);
}

int LineNearPoint(const ProbeCircle& probe, const LineCoords& line) {
    const double length = GetDistance(line);
    const double r = probe.radius;
    // The negated comparison rejects a length of 0 as well as NaN, so the -1 that GetLineAngle
    // returns for coinciding points is not used as a direction.
    if (r > length || !(length > 0))
        return 0;
    const double a = GetLineAngle(line);
    const double c = std::cos(a), s = std::sin(a);
    // The position is computed from the counter instead of being summed up, so rounding errors do
    // not accumulate. A line of length 1 is sampled at 0, 0.2, 0.4, 0.6 and 0.8; its end point is
    // not a sample.
    for (long i = 0;; ++i) {
        const double t = i * 0.2;
        if (!(t < length))
            break;
        if (GetDistance(probe.x, probe.y, line.x1 + t * c, line.y1 + t * s) < r)
            return 1;
    }
    return 0;
}

// ---- G_Polyline ----

G_Polyline::G_Polyline() = default;
G_Polyline::~G_Polyline() = default;

G_Polyline& G_Polyline::operator=(const G_Polyline& other) {
    // Since the assignment appends, assigning a chain to itself would otherwise double it.
    if (this == &other)
        return *this;
    segments_.reserve(segments_.size() + other.segments_.size());
    for (const auto& s : other.segments_)
        segments_.emplace_back(s->Clone());
    hasArc_ = other.hasArc_;
    return *this;
}

// The segment must not be null, since its type is read at once. The flag is only raised here; a
// line added after an arc leaves it set.
void G_Polyline::AddSegment(Segment* segment) {
    segments_.emplace_back(segment);
    if (segment->GetType() == 1)
        hasArc_ = 1;
}

void G_Polyline::Clear() {
    segments_.clear();
    hasArc_ = 0;
}

// Looks at the segments themselves, while HasArcs returns the stored flag. The flag is refreshed
// from this scan after segments were removed.
bool G_Polyline::ContainsArc() const {
    return std::any_of(segments_.begin(), segments_.end(),
                       [](const auto& s) { return s->GetType() == 1; });
}

// The chain must not be empty, because the index is taken modulo the count. In a chain of one
// segment the next vertex is the segment's own.
const Point& G_Polyline::NextVertex(std::size_t i) const {
    return segments_[(i + 1) % segments_.size()]->GetVertex();
}

G_Polyline::ArcParameters G_Polyline::GetArcParameters(std::size_t index) const {
    // The cast is unchecked: the caller has to make sure that the segment at this index is an arc.
    const auto& arc = static_cast<const Arc_Seg&>(*segments_[index]);
    const Point& s = arc.GetVertex();
    const Point& m = arc.GetMiddle();
    const Point& o = arc.GetCentre();
    const Point& e = NextVertex(index);
    double as = std::atan2(s.GetY() - o.GetY(), s.GetX() - o.GetX());
    double mid = std::atan2(m.GetY() - o.GetY(), m.GetX() - o.GetX()) - as;
    double end = std::atan2(e.GetY() - o.GetY(), e.GetX() - o.GetX()) - as;
    // Both angles are measured from the start, counter-clockwise, and brought above 0. An end
    // equal to the start gives a difference of 0 and becomes 2 pi, so such an arc is a full
    // circle.
    if (mid <= 0)
        mid += kTwoPi;
    if (end <= 0)
        end += kTwoPi;
    ArcParameters p;
    // If the middle comes before the end, the arc runs counter-clockwise; otherwise it takes the
    // other way round. With the end at 90 degrees and the middle at 225 the arc is clockwise and
    // sweeps 360 - 90 = 270 degrees.
    p.sweep = mid <= end ? end : kTwoPi - end;
    // The start is shifted only now, after the differences were taken from it; a full turn added
    // earlier would have changed them.
    if (as < 0)
        as += kTwoPi;
    p.startAngle = as;
    p.middleAngle = as + mid;
    p.endAngle = as + end;
    p.radius = Distance(o, s);
    p.centre = o;
    return p;
}

// accuracy > 0 (or 0 for the default) chooses the step by chord accuracy; otherwise the fixed
// angle step `degrees` with at least `minimum` segments.
void G_Polyline::ConvertArcsWith(double accuracy, double degrees, int minimum) {
    // A chain of lines stays as it is: a part's hundred thousand hits come here after their
    // arcs are gone, and the allocations of a conversion are most of their cost.
    if (!ContainsArc()) {
        // The flag can still be set although no arc is left, for instance after TakeSegments,
        // which moves the segments but not the flag.
        hasArc_ = 0;
        return;
    }
    // Every arc's end is the vertex after it, cyclically: read them all before moving any.
    std::vector<ArcParameters> arcs(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (segments_[i]->GetType() == 1)
            arcs[i] = GetArcParameters(i);
    Segments converted;
    converted.reserve(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (segments_[i]->GetType() != 1) {
            // The move leaves a null pointer in the old list, so nothing may read segments_ from
            // here until the converted list replaces it.
            converted.push_back(std::move(segments_[i]));
            continue;
        }
        const ArcParameters& a = arcs[i];
        double step;
        double n;
        if (degrees > 0) {
            // The step only determines the number of pieces. A sweep of 90 degrees with a step of
            // 40 gives ceil(2.25) = 3 pieces, which the division below makes 30 degrees each.
            step = degrees * kPi / 180;
            n = std::max(std::ceil(a.sweep / step), static_cast<double>(minimum));
        } else {
            // With an accuracy as large as the radius the formula below has no useful angle, and
            // for a radius of 0 it would divide by 0. The coarsest step is used instead.
            if (accuracy >= a.radius) {
                step = kQuarterPi;
            } else {
                // A chord over the angle step lies at most radius * (1 - cos(step / 2)) inside the
                // arc; this solves for the step. Radius 1 and accuracy 0.01 give 2 * acos(0.99),
                // about 0.283, so a quarter circle needs ceil(5.55) = 6 lines.
                step = 2 * std::acos((a.radius - accuracy) / a.radius);
                // Written as a negation so that a NaN step also ends up at one degree.
                if (!(step >= kOneDegree))
                    step = kOneDegree;
                if (step > kQuarterPi)
                    step = kQuarterPi;
            }
            n = std::ceil(a.sweep / step);
        }
        if (!(n >= 1))
            continue; // a zero sweep: the arc only goes
        step = a.sweep / n;
        // A middle angle beyond the end angle marks a clockwise arc, which is walked with falling
        // angles.
        if (a.middleAngle > a.endAngle)
            step = -step;
        const long count = static_cast<long>(n);
        // Each line stores only its start, so the loop stops one step before the end angle; the
        // vertex of the following segment supplies the end. The new lines have link kind 0,
        // whatever the arc had.
        for (long k = 0; k < count; ++k) {
            const double angle = a.startAngle + k * step;
            converted.push_back(
                std::make_unique<Line_Seg>(a.centre.GetX() + a.radius * std::cos(angle),
                                           a.centre.GetY() + a.radius * std::sin(angle)));
        }
    }
    segments_ = std::move(converted);
    hasArc_ = 0;
}

void G_Polyline::ConvertArcs(double accuracy) {
    if (accuracy == 0)
        accuracy = GetArcAccuracy();
    // A step of 0 degrees selects the branch by accuracy, where the minimum is not used.
    ConvertArcsWith(accuracy, 0, 0);
}

void G_Polyline::ConvertArcsByAngle(double degrees, int minimum) {
    // The accuracy counts only when degrees is not above 0: it then yields a step of 0, which is
    // raised to one degree for any arc with a radius above 0.
    ConvertArcsWith(0, degrees, minimum);
}

namespace {

// Removes line segments equal to their next vertex; `cyclic` also compares the last vertex
// with the first.
void RemoveRepeated(G_Polyline::Segments& segments, bool cyclic) {
    std::size_t i = 0;
    while (segments.size() > 1) {
        // Computed anew in each round because erasing shortens the list. Without `cyclic` the last
        // segment has no partner and stays.
        const std::size_t last = cyclic ? segments.size() : segments.size() - 1;
        if (i >= last)
            break;
        const Segment& s = *segments[i];
        const Segment& next = *segments[(i + 1) % segments.size()];
        // An arc is kept even when its ends coincide, since it is then a full circle. The earlier
        // of two equal vertices goes and the index stays, so the next neighbour is compared at
        // once: A A A shrinks to a single A. Cyclically, A B A loses its last A.
        if (s.GetType() == 0 && s.GetVertex() == next.GetVertex())
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

} // namespace

void G_Polyline::RemoveDuplicates() {
    RemoveRepeated(segments_, false);
    hasArc_ = ContainsArc() ? 1 : 0;
}

void G_Polyline::Smooth(double tolerance) {
    const std::size_t n = segments_.size();
    if (n < 2)
        return;
    G_Polyline result;
    // Only vertices are read, so an arc is smoothed as if it were a straight edge.
    auto v = [this](std::size_t i) { return segments_[i]->GetVertex(); };
    result.AddSegment(new Line_Seg(v(0).GetX(), v(0).GetY()));
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // The curve for a corner runs between the midpoints of its two edges, with control points
        // halfway from those midpoints to the corner. Neighbouring curves therefore meet at an
        // edge's midpoint, along the same direction.
        const Point p0 = Mid(v(i - 1), v(i)), p3 = Mid(v(i), v(i + 1));
        FlattenBezier(result, p0, Mid(p0, v(i)), Mid(p3, v(i)), p3, tolerance);
    }
    // FlattenBezier leaves out the end of its curve. The next corner's curve starts there, but
    // after the last corner the point has to be added here. A chain of two vertices has no inner
    // corner and just gains its midpoint.
    const Point last = Mid(v(n - 2), v(n - 1));
    result.AddSegment(new Line_Seg(last.GetX(), last.GetY()));
    result.AddSegment(new Line_Seg(v(n - 1).GetX(), v(n - 1).GetY()));
    TakeSegments(result);
    hasArc_ = 0;
}

BoundingBox& G_Polyline::CalcBoundingBox(BoundingBox& box) const {
    if (hasArc_) {
        G_Polyline flat;
        // The assignment appends, which on the new empty chain makes a plain copy. ConvertArcs
        // clears the copy's arc flag, so the nested call takes the branch below and the recursion
        // ends after one level.
        flat = *this;
        flat.ConvertArcs(GetArcAccuracy());
        flat.CalcBoundingBox(box);
        // The chords run inside the arcs, so the flattened copy can be slightly too small.
        box.Widen(GetArcAccuracy());
        return box;
    }
    // The first vertex sets the box and the others expand it. An empty chain without the arc flag
    // leaves the caller's box as it was.
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (i == 0)
            box.SetPoint(segments_[i]->GetVertex());
        else
            box.Expand(segments_[i]->GetVertex());
    }
    return box;
}

void G_Polyline::Transform(const Matrix& m) {
    if (m.IsIdentity())
        return;
    for (auto& s : segments_) {
        Point p = s->GetVertex();
        p.Transform(m);
        s->SetX(p.GetX());
        s->SetY(p.GetY());
        // An arc's three points move together. Its radius and direction are not stored but derived
        // from them in GetArcParameters, so a mirroring matrix needs no special treatment here.
        if (s->GetType() == 1) {
            auto& arc = static_cast<Arc_Seg&>(*s);
            Point mid = arc.GetMiddle(), centre = arc.GetCentre();
            mid.Transform(m);
            centre.Transform(m);
            arc.SetX2(mid.GetX());
            arc.SetY2(mid.GetY());
            arc.SetX3(centre.GetX());
            arc.SetY3(centre.GetY());
        }
    }
}

bool G_Polyline::PointOnPolyline(const Point& p, double width) const {
    // Adding to i instead of subtracting from the size keeps an empty chain from wrapping the
    // unsigned count. The closing edge is not looked at, as this chain is open.
    for (std::size_t i = 0; i + 1 < segments_.size(); ++i) {
        const Point& a = segments_[i]->GetVertex();
        const Point& b = segments_[i + 1]->GetVertex();
        if (Distance(a, p) < width)
            return true;
        // Two equal points give no direction for a line; the vertex test above has already covered
        // this place.
        if (a == b)
            continue;
        G_Line edge(a, b);
        double distance;
        if (edge.PointOnLine(p, distance, width / 2) == 3)
            return true;
    }
    return false;
}

// ---- G_Polygon ----

G_Polygon::G_Polygon() = default;
G_Polygon::~G_Polygon() = default;

G_Polygon& G_Polygon::operator=(const G_Polygon& other) {
    if (this == &other)
        return *this;
    G_Polyline::operator=(other);
    state_ = other.state_;
    return *this;
}

namespace {

// Where an x lies against the band of half-width xm around px: -1 right of it, +1 left, 0 in.
int BandClass(double x, double px, double xm) {
    // The comparisons are strict, so an x exactly on a border of the band counts as inside it.
    if (x > px + xm)
        return -1;
    if (x < px - xm)
        return 1;
    return 0;
}

} // namespace

int G_Polygon::PointInPolygon(const Point& p, double margin) const {
    const std::size_t n = segments_.size();
    // With a margin only the outline is tested; a point deep inside the polygon gives 0.
    if (margin != 0) {
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = segments_[i]->GetVertex();
            const Point& b = NextVertex(i);
            if (a == b)
                continue;
            G_Line edge(a, b);
            double distance;
            if (edge.PointOnLine(p, distance, margin / 2) == 3)
                return 1;
        }
        return 0;
    }

    const BoolSettings& settings = CurrentBoolSettings();
    const double xm = settings.GetXTolerance();
    const double ym = settings.GetEpsilon();
    const double px = p.GetX(), py = p.GetY();
    int c1 = 0, c2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = segments_[i]->GetVertex();
        const Point& b = NextVertex(i);
        const int sa = BandClass(a.GetX(), px, xm);
        const int sb = BandClass(b.GetX(), px, xm);
        // An edge that stays on one side of the band, or within it, crosses neither border and
        // adds nothing to the winding.
        if (sa == sb)
            continue;
        // Crossings of the band's right border (d1) and left border (d2).
        int d1 = 0, d2 = 0;
        // Going right over the right border counts 1 and over the left border -1; going left
        // reverses both signs. An edge that ends in the band crosses one border, and the edge that
        // leaves it supplies the rest, so the two together count like one edge straight through.
        if (sa == 0)
            (sb == -1 ? d1 : d2) = 1;
        else if (sb == 0)
            (sa == 1 ? d2 : d1) = -1;
        else if (sa == 1) {
            d1 = 1;
            d2 = -1;
        } else {
            d1 = -1;
            d2 = 1;
        }

        double v;
        // The end inside the band stands for the crossing height. If both ends lie clearly above
        // or below the point, either height will do, and only the remaining edges need the
        // interpolation.
        if (sa == 0 || sb == 0) {
            const double y = sa == 0 ? a.GetY() : b.GetY();
            if (y < py + ym && y > py - ym)
                return 2; // a vertex at the point
            v = y;
        } else if ((a.GetY() > py + ym && b.GetY() > py + ym) ||
                   (a.GetY() < py - ym && b.GetY() < py - ym)) {
            v = a.GetY();
        } else {
            G_Line edge(a, b);
            v = edge.YAt(px);
        }
        // Only crossings above the point count, as for a ray going up. For the square (0, 0), (10,
        // 0), (10, 10), (0, 10) and the point (5, 5), the bottom edge is ignored and the top edge
        // gives c1 = -1 and c2 = 1, hence inside.
        if (v > py + ym) {
            c1 += d1;
            c2 += d2;
        } else if (v >= py - ym) {
            return 2;
        }
    }
    if (c1 == 0 && c2 == 0)
        return 0;
    if (c1 != 0 && c2 != 0)
        return 1;
    // Only one border is wound around, so the outline passes through the band above the point or
    // beside it. The point (0, 5) on the left edge of that square gets c1 = -1 and c2 = 0.
    return 2;
}

double G_Polygon::GetArea() const {
    const std::size_t n = segments_.size();
    if (n < 3)
        return 0;
    // The y values are measured from the lowest one, or from 0 if none is negative. The shift
    // cancels out over a closed chain. Arcs count as their chords, and the absolute value makes
    // the orientation irrelevant.
    double o = 0;
    for (const auto& s : segments_)
        o = std::min(o, s->GetY());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = segments_[i]->GetVertex();
        const Point& b = NextVertex(i);
        sum += a.GetX() * (b.GetY() - o) - b.GetX() * (a.GetY() - o);
    }
    return std::fabs(sum / 2);
}

bool G_Polygon::OutlineNearPoint(const Point& p, const Point& q) const {
    const ProbeCircle probe{p.GetX(), p.GetY(), q.GetX(), q.GetY()};
    // The closing edge from the last vertex back to the first belongs to the outline as much as
    // any other edge: a probe that touches only it is near the outline.
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Point& a = segments_[i]->GetVertex();
        const Point& b = NextVertex(i);
        // Edges this short are skipped; both differences have to be below the limit.
        if (std::fabs(b.GetX() - a.GetX()) < 0.001 && std::fabs(b.GetY() - a.GetY()) < 0.001)
            continue;
        if (LineNearPoint(probe, LineCoords{a.GetX(), a.GetY(), b.GetX(), b.GetY()}))
            return true;
    }
    return false;
}

// Hides the open chain's version and is not virtual: called through a G_Polyline reference, the
// end would not be compared with the start. The same holds for Smooth.
void G_Polygon::RemoveDuplicates() {
    RemoveRepeated(segments_, true);
    hasArc_ = ContainsArc() ? 1 : 0;
}

void G_Polygon::Smooth(double tolerance) {
    const std::size_t n = segments_.size();
    if (n < 2)
        return;
    G_Polyline result;
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n first keeps the unsigned index from wrapping below 0 at the first corner.
        const Point& u = segments_[(i + n - 1) % n]->GetVertex();
        const Point& v = segments_[i]->GetVertex();
        const Point& w = NextVertex(i);
        const Point p0 = Mid(u, v), p3 = Mid(v, w);
        // Each curve's omitted end is the start of the next corner's curve, and the last one
        // closes onto the first, so no point has to be added afterwards.
        FlattenBezier(result, p0, Mid(p0, v), Mid(p3, v), p3, tolerance);
    }
    TakeSegments(result);
    hasArc_ = 0;
}

// ---- FlattenBezier ----

namespace {

// The pending curves of a depth-first split never exceed the depth plus one; a curve at the
// deepest level counts as flat, so the stack of 20 always suffices.
constexpr int kBezierStack = 20;
constexpr int kBezierMaxDepth = kBezierStack - 1;
// A tolerance of 0 (the smoothed path's hit test) could never be met; below this floor the
// library's chord accuracy applies.
constexpr double kBezierToleranceFloor = 0.0004;

struct Curve {
    Point p0, p1, p2, p3;
    int depth;
};

} // namespace

void FlattenBezier(G_Polyline& chain, const Point& p0, const Point& p1, const Point& p2,
                   const Point& p3, double tolerance) {
    // The negated test also catches NaN and negative tolerances.
    if (!(tolerance >= kBezierToleranceFloor))
        tolerance = kBezierToleranceFloor;
    Curve stack[kBezierStack];
    int top = 0;
    stack[top++] = Curve{p0, p1, p2, p3, 0};
    while (top > 0) {
        const Curve c = stack[--top];
        const Point k = Mid(c.p1, c.p2);
        // This measures the extent of the curve on each axis, not its bend, so a long straight
        // curve is split as well until its pieces are short.
        const bool flat = std::fabs(c.p0.GetX() - k.GetX()) < tolerance &&
                          std::fabs(c.p0.GetY() - k.GetY()) < tolerance &&
                          std::fabs(k.GetX() - c.p3.GetX()) < tolerance &&
                          std::fabs(k.GetY() - c.p3.GetY()) < tolerance;
        if (flat || c.depth >= kBezierMaxDepth) {
            // The piece's end is left out because the next piece starts there; the caller supplies
            // the end of the whole curve.
            chain.AddSegment(new Line_Seg(c.p0.GetX(), c.p0.GetY()));
            chain.AddSegment(new Line_Seg(k.GetX(), k.GetY()));
            continue;
        }
        const Point kp2 = Mid(k, c.p2), p2p3 = Mid(c.p2, c.p3);
        const Point p0p1 = Mid(c.p0, c.p1), p1k = Mid(c.p1, k);
        // The right half waits, the left half is taken next.
        stack[top++] = Curve{k, kp2, p2p3, c.p3, c.depth + 1};
        stack[top++] = Curve{c.p0, p0p1, p1k, k, c.depth + 1};
    }
}
