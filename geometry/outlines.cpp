// The closed outline of every shape (rings, bands, capped paths) and the offset of a boundary's
// own outline.
#include "geometry/elements.h"

#include <cmath>
#include <deque>

namespace {

// Two edges of one corner meet in a straight line within this.
constexpr double kCollinear = 1e-9;

// The point of the corner U-V-W at distance d to the left of both edges (negative d: right).
Point CornerPoint(const Point& u, const Point& v, const Point& w, double d) {
    G_Line in(u, v), out(v, w);
    in.CalculateLineParameters();
    out.CalculateLineParameters();
    Point p = v;
    if (in.Intersect(out, kCollinear) == 1) {
        in.OffsetPoint(p, d);
        return p;
    }
    in.OffsetIntersect(out, d, p);
    return p;
}

// Point p moved d to the left of the direction a->b.
Point LeftOffset(const Point& a, const Point& b, const Point& p, double d) {
    G_Line line(a, b);
    line.CalculateLineParameters();
    Point q = p;
    line.OffsetPoint(q, d);
    return q;
}

// Point p moved d along the direction a->b.
Point Along(const Point& a, const Point& b, const Point& p, double d) {
    const double len = std::hypot(b.GetX() - a.GetX(), b.GetY() - a.GetY());
    if (len == 0)
        return p;
    return Point(p.GetX() + d * (b.GetX() - a.GetX()) / len,
                 p.GetY() + d * (b.GetY() - a.GetY()) / len);
}

// An outline under construction: segments prepended at its head or appended at its end.
class OutlineBuilder {
  public:
    void Append(const Point& p) { tail_.emplace_back(new Line_Seg(p.GetX(), p.GetY())); }
    void Append(Segment* s) { tail_.emplace_back(s); }
    void Prepend(const Point& p) { head_.emplace_front(new Line_Seg(p.GetX(), p.GetY())); }
    void Prepend(Segment* s) { head_.emplace_front(s); }
    // Moves the outline into out, head first.
    void MoveTo(G_Polygon& out) {
        out.Clear();
        out.Reserve(head_.size() + tail_.size());
        for (auto& s : head_)
            out.AddSegment(s.release());
        for (auto& s : tail_)
            out.AddSegment(s.release());
        head_.clear();
        tail_.clear();
    }

  private:
    std::deque<std::unique_ptr<Segment>> head_;
    std::deque<std::unique_ptr<Segment>> tail_;
};

std::vector<Point> VerticesOf(const G_Polyline& chain) {
    std::vector<Point> v;
    v.reserve(chain.GetCount());
    for (const auto& s : chain.GetSegments())
        v.push_back(s->GetVertex());
    return v;
}

} // namespace

void Circle::ToPolygon(G_Polygon& out, double) const {
    out.Clear();
    const double cx = centre_.GetX(), cy = centre_.GetY(), r = radius_;
    const double w = GetWidth();
    if (w == 0) {
        // A full circle, clockwise.
        out.AddSegment(new Arc_Seg(cx - r, cy, cx, cy + r, cx, cy));
        out.AddSegment(new Arc_Seg(cx + r, cy, cx, cy - r, cx, cy));
        return;
    }
    // A ring cut open along y = cy on the left: the inner circle clockwise, the outer one
    // counter-clockwise, joined by a slit of zero width.
    const double ri = r - w / 2, ro = r + w / 2;
    out.AddSegment(new Line_Seg(cx - ro, cy));
    out.AddSegment(new Arc_Seg(cx - ri, cy, cx, cy + ri, cx, cy));
    out.AddSegment(new Arc_Seg(cx + ri, cy, cx, cy - ri, cx, cy));
    out.AddSegment(new Line_Seg(cx - ri, cy));
    out.AddSegment(new Arc_Seg(cx - ro, cy, cx, cy - ro, cx, cy));
    out.AddSegment(new Arc_Seg(cx + ro, cy, cx, cy + ro, cx, cy));
}

void Boundary::ToPolygon(G_Polygon& out, double accuracy) const {
    out.Clear();
    out = *outline_;
    out.ConvertArcs(accuracy);
    out.RemoveDuplicates();
    if (out.GetCount() <= 1)
        return;
    if (smooth_)
        out.Smooth(accuracy);
    const double w = GetWidth();
    if (w == 0)
        return;
    if (out.GetCount() == 2) {
        auto* line = new G_Polyline;
        *line = out;
        Path band(line, 0);
        band.SetWidth(w);
        band.ToPolygon(out, accuracy);
        return;
    }
    // A band of width w centred on the outline, both sides joined by a cut at the second vertex.
    const std::vector<Point> v = VerticesOf(out);
    const std::size_t n = v.size();
    const double h = w / 2;
    OutlineBuilder band;
    for (std::size_t k = 1; k <= n + 1; ++k) {
        const std::size_t i = k % n;
        const Point& u = v[(i + n - 1) % n];
        const Point& w2 = v[(i + 1) % n];
        band.Append(CornerPoint(u, v[i], w2, h));
        band.Prepend(CornerPoint(u, v[i], w2, -h));
    }
    band.MoveTo(out);
}

void Path::ToPolygon(G_Polygon& out, double accuracy) const {
    out.Clear();
    G_Polyline centre;
    centre = *line_;
    centre.ConvertArcs(accuracy);
    centre.RemoveDuplicates();
    if (smooth_)
        centre.Smooth(accuracy);
    const double w = GetWidth();
    const std::vector<Point> v = VerticesOf(centre);
    if (w == 0 || v.size() == 1) {
        static_cast<G_Polyline&>(out) = centre;
        if (w != 0 && cap_ == kRoundCap) {
            // A single point with round caps: a full circle of half the width.
            const double h = w / 2;
            const Point& p = v[0];
            out.Clear();
            out.AddSegment(
                new Arc_Seg(p.GetX() - h, p.GetY(), p.GetX(), p.GetY() + h, p.GetX(), p.GetY()));
            out.AddSegment(
                new Arc_Seg(p.GetX() + h, p.GetY(), p.GetX(), p.GetY() - h, p.GetX(), p.GetY()));
        }
        return;
    }
    // Nothing of the centre line is left: no outline.
    if (v.empty())
        return;

    const double h = w / 2;
    const std::size_t m = v.size() - 1;
    OutlineBuilder outline;

    // Start cap, on the first edge.
    const Point sl = LeftOffset(v[0], v[1], v[0], h);
    const Point sr = LeftOffset(v[0], v[1], v[0], -h);
    switch (cap_) {
    case kFlatCap:
        outline.Append(sl);
        outline.Prepend(sr);
        break;
    case kRoundCap: {
        const Point far = LeftOffset(sr, sl, v[0], h);
        outline.Append(sl);
        outline.Prepend(
            new Arc_Seg(sr.GetX(), sr.GetY(), far.GetX(), far.GetY(), v[0].GetX(), v[0].GetY()));
        break;
    }
    case kSquareCap:
        outline.Append(Along(v[1], v[0], sl, h));
        outline.Prepend(Along(v[1], v[0], sr, h));
        break;
    default:
        break;
    }

    for (std::size_t i = 1; i < m; ++i) {
        outline.Append(CornerPoint(v[i - 1], v[i], v[i + 1], h));
        outline.Prepend(CornerPoint(v[i - 1], v[i], v[i + 1], -h));
    }

    // End cap, on the last edge.
    const Point el = LeftOffset(v[m - 1], v[m], v[m], h);
    const Point er = LeftOffset(v[m - 1], v[m], v[m], -h);
    switch (cap_) {
    case kFlatCap:
        outline.Append(el);
        outline.Prepend(er);
        break;
    case kRoundCap: {
        const Point far = LeftOffset(el, er, v[m], h);
        outline.Append(
            new Arc_Seg(el.GetX(), el.GetY(), far.GetX(), far.GetY(), v[m].GetX(), v[m].GetY()));
        outline.Prepend(er);
        break;
    }
    case kSquareCap:
        outline.Append(Along(v[m - 1], v[m], el, h));
        outline.Prepend(Along(v[m - 1], v[m], er, h));
        break;
    default:
        break;
    }
    outline.MoveTo(out);
    if (cap_ == kRoundCap)
        out.ConvertArcs(accuracy);
}

void Boundary::OffsetOutline(double d) {
    G_Polygon& outline = *outline_;
    outline.ConvertArcs(GetArcAccuracy());
    outline.RemoveDuplicates();
    if (outline.GetCount() <= 1)
        return;
    const std::vector<Point> v = VerticesOf(outline);
    const std::size_t n = v.size();
    OutlineBuilder moved;
    for (std::size_t k = 1; k <= n + 1; ++k) {
        const std::size_t i = k % n;
        const Point& u = v[(i + n - 1) % n];
        const Point& w = v[(i + 1) % n];
        // A corner without two real edges gives no point.
        if (u.Equal(v[i], kCollinear) || w.Equal(v[i], kCollinear))
            continue;
        moved.Prepend(CornerPoint(u, v[i], w, -d));
    }
    moved.MoveTo(outline);
}
