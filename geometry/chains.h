// Chains of line and arc segments: the open G_Polyline (a path's centre line) and the closed
// G_Polygon (an outline), with arc flattening, corner smoothing, duplicate removal, box,
// transform, area and the point tests.
#pragma once

#include "geometry/primitives.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Matrix;

// A segment holds its start vertex and runs to the vertex of the next segment of its chain.
class Segment {
  public:
    virtual ~Segment();
    virtual Segment* Clone() const = 0;
    virtual double GetX() const { return vertex_.GetX(); }
    virtual double GetY() const { return vertex_.GetY(); }
    virtual void SetX(double x) { vertex_.SetX(x); }
    virtual void SetY(double y) { vertex_.SetY(y); }
    // 0 line, 1 arc.
    virtual int GetType() const = 0;

    const Point& GetVertex() const { return vertex_; }
    // 0 an ordinary edge; 1 or 2 the two kinds of edge that the Boolean kit adds to join a hole
    // to its outer contour.
    std::int32_t GetLinkKind() const { return linkKind_; }
    void SetLinkKind(std::int32_t kind) { linkKind_ = kind; }
    // Bit 0 is reserved: cleared by the constructors, carried by copies.
    unsigned char GetFlags() const { return flags_; }

  protected:
    Segment() = default;
    Segment(double x, double y) : vertex_(x, y) {}
    Segment(const Segment& other) = default;
    // Link kind, flag bit 0 and vertex.
    void AssignSegment(const Segment& other);

    unsigned char flags_ = 0;
    std::int32_t linkKind_ = 0;
    Point vertex_;
};

class Line_Seg : public Segment {
  public:
    Line_Seg() = default;
    Line_Seg(double x, double y) : Segment(x, y) {}
    // Takes only the other segment's vertex.
    explicit Line_Seg(const Segment& other) : Segment(other.GetX(), other.GetY()) {}
    Line_Seg(const Line_Seg& other) = default;
    Line_Seg& operator=(const Line_Seg& other);

    Segment* Clone() const override { return new Line_Seg(*this); }
    int GetType() const override { return 0; }
};

// An arc from its vertex through the middle point (which decides the direction) to the next
// segment's vertex, on the circle around the centre.
class Arc_Seg : public Segment {
  public:
    Arc_Seg() = default;
    Arc_Seg(double x, double y, double x2, double y2, double x3, double y3)
        : Segment(x, y), middle_(x2, y2), centre_(x3, y3) {}
    Arc_Seg(const Arc_Seg& other) = default;
    Arc_Seg& operator=(const Arc_Seg& other);

    Segment* Clone() const override { return new Arc_Seg(*this); }
    int GetType() const override { return 1; }

    double GetX2() const { return middle_.GetX(); }
    double GetY2() const { return middle_.GetY(); }
    void SetX2(double x) { middle_.SetX(x); }
    void SetY2(double y) { middle_.SetY(y); }
    double GetX3() const { return centre_.GetX(); }
    double GetY3() const { return centre_.GetY(); }
    void SetX3(double x) { centre_.SetX(x); }
    void SetY3(double y) { centre_.SetY(y); }
    const Point& GetMiddle() const { return middle_; }
    const Point& GetCentre() const { return centre_; }

  private:
    Point middle_;
    Point centre_;
};

// A line as four doubles: first point, second point.
struct LineCoords {
    double x1, y1, x2, y2;
};
// A probe circle: centre, radius and a fourth value nobody reads.
struct ProbeCircle {
    double x, y, radius, spare;
};

// Direction from the first to the second point in radians, in [0, 2 pi); -1 for two points
// within 1e-6 of each other.
double GetLineAngle(double x1, double y1, double x2, double y2);
double GetLineAngle(const LineCoords& line);
// Distance of two points; a coordinate difference below 0.0001 counts as 0.
double GetDistance(double x1, double y1, double x2, double y2);
double GetDistance(const LineCoords& line);
// 1 when a sample of the line (every 0.2 from its first point) lies within the probe's radius;
// 0 for a line shorter than the radius.
int LineNearPoint(const ProbeCircle& probe, const LineCoords& line);

// An open chain of segments; owns them.
class G_Polyline {
  public:
    using Segments = std::vector<std::unique_ptr<Segment>>;

    G_Polyline();
    G_Polyline(const G_Polyline&) = delete;
    virtual ~G_Polyline();
    // Appends copies of the other chain's segments and takes its has-arc flag; callers give it an
    // empty chain.
    G_Polyline& operator=(const G_Polyline& other);

    // Appends and takes ownership.
    void AddSegment(Segment* segment);
    void Clear();
    // Room for n segments, so that adding them one by one does not move the list.
    void Reserve(std::size_t n) { segments_.reserve(n); }
    unsigned char HasArcs() const { return hasArc_; }
    bool ContainsArc() const;

    std::size_t GetCount() const { return segments_.size(); }
    Segment* GetSegment(std::size_t i) const { return segments_[i].get(); }
    const Segments& GetSegments() const { return segments_; }

    // Replace every arc by line segments: by chord accuracy (0 means GetArcAccuracy), or by a
    // fixed angle step in degrees with at least `minimum` segments per arc.
    void ConvertArcs(double accuracy);
    void ConvertArcsByAngle(double degrees, int minimum);
    // Removes line segments whose vertex repeats the next one; the end point is never compared
    // with the start point.
    void RemoveDuplicates();
    // Replaces the inner corners by flattened curves; the end points stay.
    void Smooth(double tolerance);
    // Fills and returns the caller's box; with arcs, of a flattened copy widened by the accuracy.
    BoundingBox& CalcBoundingBox(BoundingBox& box) const;
    void Transform(const Matrix& m);
    // Within `width` of a vertex that starts an edge, or within half of it along an edge.
    bool PointOnPolyline(const Point& p, double width) const;

    // The arc at `index` as angles about its centre; the end vertex is the next one, cyclically.
    struct ArcParameters {
        double startAngle = 0;  // in [0, 2 pi)
        double middleAngle = 0; // startAngle plus (0, 2 pi]
        double endAngle = 0;    // startAngle plus (0, 2 pi]
        double sweep = 0;       // always positive; middleAngle > endAngle means clockwise
        double radius = 0;
        Point centre;
    };
    ArcParameters GetArcParameters(std::size_t index) const;

  protected:
    // The vertex after segment i, wrapping from the last to the first.
    const Point& NextVertex(std::size_t i) const;
    void ConvertArcsWith(double accuracy, double degrees, int minimum);
    // Takes over the other chain's segments in place of this one's.
    void TakeSegments(G_Polyline& other) { segments_ = std::move(other.segments_); }

    Segments segments_;
    unsigned char hasArc_ = 0;
};

// A closed chain: the last segment runs back to the first vertex.
class G_Polygon : public G_Polyline {
  public:
    G_Polygon();
    ~G_Polygon() override;
    // The segments (appended) and the state.
    G_Polygon& operator=(const G_Polygon& other);

    // 0 outside, 1 inside, 2 on the outline (non-zero winding). With a margin: 1 when the point
    // lies on the outline within half the margin, else 0.
    int PointInPolygon(const Point& p, double margin) const;
    double GetArea() const;
    // 1 when made by a Boolean operation with link edges.
    unsigned char GetState() const { return state_; }
    void SetState(unsigned char state) { state_ = state; }
    // True when a circle of radius q.x around p touches the outline.
    bool OutlineNearPoint(const Point& p, const Point& q) const;
    // The cyclic variants: the last vertex is also compared with the first, every corner is
    // smoothed.
    void RemoveDuplicates();
    void Smooth(double tolerance);

  private:
    unsigned char state_ = 0;
};

// Appends the flattened cubic curve P0..P3 (split at the midpoint of the inner control points)
// to the chain: per flat piece its start and its split point; the end point is never appended.
void FlattenBezier(G_Polyline& chain, const Point& p0, const Point& p1, const Point& p2,
                   const Point& p3, double tolerance);
