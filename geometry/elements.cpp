// The element classes: flags, copies, boxes, transforms and hit tests.
#include "geometry/elements.h"

#include <cmath>
#include <new>

// ---- Element ----

Element::Element() = default;
Element::~Element() = default;

Element& Element::operator=(const Element& other) {
    if (this != &other) {
        tag_ = other.tag_;
        flags_ = other.flags_;
    }
    return *this;
}

bool Element::NearPoint(const Point& p, const Point&) {
    return PointOn(p);
}

// A mask of several bits works too, and all other bits keep their state: with flags 17, switching
// bit 1 off leaves 16. The cast is there because the bit operators promote the 16-bit operands to
// int.
void Element::SetFlag(std::uint16_t bit, bool on) {
    flags_ = static_cast<std::uint16_t>(on ? flags_ | bit : flags_ & ~bit);
}

// Rebuilds the box from nothing, so points the chain no longer has cannot keep it large. The box
// is emptied and marked valid before the chain adds itself. A width of 4 then widens it by 3, more
// than the half width of 2, which also covers the corners of a square cap at about 0.71 of the
// width from the line's end.
BoundingBox* Element::ChainBoundingBox(const G_Polyline& chain, double width) {
    box_.Reset();
    box_.SetValid(1);
    chain.CalcBoundingBox(box_);
    if (width != 0)
        box_.Widen(0.75 * width);
    return &box_;
}

bool Element::BoxInside(const BoundingBox& elementBox, const BoundingBox& box,
                        const Matrix& m) const {
    // The transform works in place, so it runs on a copy and the element's own box stays in its
    // own coordinates. The comparisons include equality: a mapped box that touches the edge still
    // counts as inside.
    BoundingBox mapped = elementBox;
    mapped.Transform(m);
    return box.GetMin().GetX() <= mapped.GetMin().GetX() &&
           box.GetMin().GetY() <= mapped.GetMin().GetY() &&
           mapped.GetMax().GetX() <= box.GetMax().GetX() &&
           mapped.GetMax().GetY() <= box.GetMax().GetY();
}

// ---- Shape ----

Shape& Shape::operator=(const Shape& other) {
    if (this != &other) {
        Element::operator=(other);
        layer_ = other.layer_;
        box_ = other.box_;
        width_ = other.width_;
    }
    return *this;
}

// ---- Circle ----

Circle::Circle(int layer) : Shape(layer) {}

Circle& Circle::operator=(const Circle& other) {
    if (this != &other) {
        Shape::operator=(other);
        value_ = other.value_;
        radius_ = other.radius_;
        centre_ = other.centre_;
    }
    return *this;
}

Element* Circle::Clone() const {
    // Layer 0 is only a placeholder, since the assignment brings over the layer along with the
    // other values. The caller owns the returned object.
    auto* copy = new Circle(0);
    *copy = *this;
    return copy;
}

BoundingBox* Circle::CalcBoundingBox() {
    const double width = GetWidth();
    // The radius runs along the middle of the ring, so only half the width lies outside it: radius
    // 10 and width 2 reach 11 from the centre.
    const double r = width != 0 ? width * 0.5 + radius_ : radius_;
    box_ =
        BoundingBox(centre_.GetX() - r, centre_.GetY() - r, centre_.GetX() + r, centre_.GetY() + r);
    return &box_;
}

// One scale factor serves both radius and width, so the result is always a circle, even under a
// matrix that stretches x and y differently.
void Circle::Transform(const Matrix& m) {
    centre_.Transform(m);
    const double scale = m.GetScale();
    if (GetWidth() != 0)
        SetWidth(GetWidth() * scale);
    radius_ *= scale;
}

bool Circle::InBox(const BoundingBox& box, const Matrix& m) {
    return BoxInside(*CalcBoundingBox(), box, m);
}

bool Circle::PointOn(const Point& p) {
    const double d = std::hypot(p.GetX() - centre_.GetX(), p.GetY() - centre_.GetY());
    const double h = GetWidth() * 0.5;
    // Width 0 means a disc, so every point within the radius hits, with the epsilon as tolerance.
    // A ring is hit only strictly between its rims: radius 10 and width 2 accept distances above 9
    // and below 11.
    if (h == 0)
        return d < radius_ + CurrentBoolSettings().GetEpsilon();
    return radius_ - h < d && d < radius_ + h;
}

// ---- Boundary ----

namespace {

G_Polygon* NewOutline() {
    try {
        return new G_Polygon;
    } catch (const std::bad_alloc&) {
        throw BoolAlgebraException("Out of memory!\n\nCannot create Polygon",
                                   "Fatal Creation Error", 0, 1);
    }
}

// Marked as never returning: both Path constructors end here rather than go on without a centre
// line.
[[noreturn]] void ThrowNoPolyline() {
    throw BoolAlgebraException("Out of Memory.\n\nCould not create Polyline in object Path.",
                               "Fatal Creation Error", 0, 1);
}

} // namespace

Boundary::Boundary(int layer) : Shape(layer), outline_(NewOutline()) {}

Boundary::Boundary(G_Polygon* outline, int layer) : Shape(layer), outline_(outline) {
    // Every operation works on the outline: one that is missing cannot be created.
    if (!outline_)
        throw BoolAlgebraException("Out of memory!\n\nCannot create Polygon",
                                   "Fatal Creation Error", 0, 1);
}

Boundary::~Boundary() = default;

Boundary& Boundary::operator=(const Boundary& other) {
    if (this == &other)
        return *this;
    Shape::operator=(other);
    // The cast selects the base class assignment, which appends: a target with 4 segments that is
    // given 4 more ends with 8. Clone gets an exact copy because its target starts with an empty
    // outline.
    static_cast<G_Polyline&>(*outline_) = *other.outline_;
    value_ = other.value_;
    smooth_ = other.smooth_;
    return *this;
}

Element* Boundary::Clone() const {
    auto* copy = new Boundary(0);
    *copy = *this;
    return copy;
}

BoundingBox* Boundary::CalcBoundingBox() {
    return ChainBoundingBox(*outline_, GetWidth());
}

// The stored box is now out of date. InBox, PointOn and PointInside all read it, so
// CalcBoundingBox must run before any of them is asked again.
void Boundary::Transform(const Matrix& m) {
    outline_->Transform(m);
    if (GetWidth() != 0)
        SetWidth(GetWidth() * m.GetScale());
}

bool Boundary::InBox(const BoundingBox& box, const Matrix& m) {
    return BoxInside(box_, box, m);
}

bool Boundary::OutlineHit(const Point& p) const {
    if (outline_->HasArcs()) {
        // Arcs are turned into straight segments on a local copy, so a hit test never costs the
        // outline its arcs.
        G_Polygon flat;
        flat = *outline_;
        flat.ConvertArcsByAngle(10, 6);
        return flat.PointInPolygon(p, GetWidth()) != 0;
    }
    return outline_->PointInPolygon(p, GetWidth()) != 0;
}

bool Boundary::PointOn(const Point& p) {
    if (!box_.PointInBox(p, 0))
        return false;
    return OutlineHit(p);
}

// The margin loosens only the quick rejection by the box. The outline test that follows is the
// same as in PointOn and knows nothing of the margin.
bool Boundary::PointInside(const Point& p, double margin) {
    if (!box_.PointInBox(p, margin))
        return false;
    return OutlineHit(p);
}

bool Boundary::NearPoint(const Point& p, const Point& q) {
    return outline_->OutlineNearPoint(p, q);
}

// ---- Path ----

Path::Path(int layer) : Shape(layer) {
    try {
        line_ = std::make_unique<G_Polyline>();
    } catch (const std::bad_alloc&) {
        ThrowNoPolyline();
    }
}

Path::Path(G_Polyline* line, int layer) : Shape(layer), line_(line) {
    if (!line_)
        ThrowNoPolyline();
}

Path::~Path() = default;

Path& Path::operator=(const Path& other) {
    if (this == &other)
        return *this;
    Shape::operator=(other);
    value_ = other.value_;
    *line_ = *other.line_;
    smooth_ = other.smooth_;
    cap_ = other.cap_;
    return *this;
}

Element* Path::Clone() const {
    auto* copy = new Path(0);
    *copy = *this;
    return copy;
}

// The old chain is let go without being deleted, so a caller must have fetched it beforehand to be
// able to free it. The new chain belongs to the path from here on.
void Path::SetPolyline(G_Polyline* line) {
    // The previous chain belongs to whoever asked for it with GetPolyline.
    (void)line_.release();
    line_.reset(line);
}

BoundingBox* Path::CalcBoundingBox() {
    return ChainBoundingBox(*line_, GetWidth());
}

void Path::Transform(const Matrix& m) {
    line_->Transform(m);
    if (GetWidth() != 0)
        SetWidth(GetWidth() * m.GetScale());
}

bool Path::InBox(const BoundingBox& box, const Matrix& m) {
    return BoxInside(*CalcBoundingBox(), box, m);
}

bool Path::PointOn(const Point& p) {
    const double t = GetWidth() != 0 ? GetWidth() : CurrentBoolSettings().GetEpsilon();
    // A straight, unsmoothed line is tested directly, without the cost of a copy. Otherwise the
    // copy is changed, arcs first and smoothing second, and the stored line keeps its form.
    if (!line_->HasArcs() && !smooth_)
        return line_->PointOnPolyline(p, t);
    G_Polyline copy;
    copy = *line_;
    if (copy.HasArcs())
        copy.ConvertArcsByAngle(10, 6);
    if (smooth_)
        copy.Smooth(0);
    return copy.PointOnPolyline(p, t);
}

// ---- StructureReference ----

Reference::Reference() {
    try {
        placement_ = std::make_unique<Matrix>();
    } catch (const std::bad_alloc&) {
        throw BoolAlgebraException("Out of Memory.\n\nCould not create Reference Object.",
                                   "Fatal Creation Error", 0, 1);
    }
}

StructureReference::StructureReference() = default;

StructureReference& StructureReference::operator=(const Element& other) {
    if (this == &other)
        return *this;
    Element::operator=(other);
    structure_ = other.GetStructure();
    // GetBoundingBox is not const, hence the cast; it only hands out the stored box, and nothing
    // in the source changes.
    box_ = *const_cast<Element&>(other).GetBoundingBox();
    // A source that is not a reference has no name or placement, so the target keeps its own,
    // while its structure becomes whatever GetStructure answers, null for the shapes.
    if (const auto* ref = dynamic_cast<const Reference*>(&other)) {
        name_ = ref->GetName();
        *placement_ = *ref->GetMatrix();
    }
    return *this;
}

Element* StructureReference::Clone() const {
    auto* copy = new StructureReference;
    *copy = *this;
    return copy;
}

// Only this placement changes; the structure, which other references may share, is untouched.
// Matrix products do not commute, so m has to stay on the left.
void StructureReference::Transform(const Matrix& m) {
    *placement_ = m * *placement_;
}

bool StructureReference::InBox(const BoundingBox& box, const Matrix& m) {
    return BoxInside(*CalcBoundingBox(), box, m);
}
