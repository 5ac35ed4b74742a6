// Points, boxes, straight lines, the Boolean-operation settings, the message sink and the
// library's exception.
#include "geometry/primitives.h"

#include "geometry/matrix.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>

// ---- Point ----

bool Point::Equal(const Point& other, double tolerance) const {
    // Each axis is tested alone and the limit is included: with tolerance 1, (0, 0) equals (1, 1)
    // although they lie about 1.41 apart.
    return !(std::fabs(x_ - other.x_) > tolerance || std::fabs(y_ - other.y_) > tolerance);
}

int Point::operator==(const Point& other) const {
    return x_ == other.x_ && y_ == other.y_;
}

int Point::operator!=(const Point& other) const {
    return x_ != other.x_ || y_ != other.y_;
}

void Point::Transform(const Matrix& m) {
    double x, y;
    m.TransformPoint(x_, y_, x, y);
    x_ = x;
    y_ = y;
}

// ---- BoundingBox ----

BoundingBox::BoundingBox(double minX, double minY, double maxX, double maxY)
    : minX_(minX), minY_(minY), maxX_(maxX), maxY_(maxY), valid_(1) {}

BoundingBox& BoundingBox::operator=(const BoundingBox& other) {
    if (this != &other) {
        minX_ = other.minX_;
        minY_ = other.minY_;
        maxX_ = other.maxX_;
        maxY_ = other.maxY_;
        valid_ = other.valid_;
    }
    return *this;
}

// Returns to the default state, with all bounds 0 and the valid flag 0.
void BoundingBox::Reset() {
    *this = BoundingBox();
}

// Like SetMax, this neither compares with the opposite corner nor sets the valid flag; the caller
// does that through SetValid.
void BoundingBox::SetMin(double x, double y) {
    minX_ = x;
    minY_ = y;
}

void BoundingBox::SetMax(double x, double y) {
    maxX_ = x;
    maxY_ = y;
}

// Makes a box of no size that is ready for Expand. A default box is no such start, since its zero
// bounds take part: expanding it by (5, 5) gives 0..5, not 5..5.
void BoundingBox::SetPoint(const Point& p) {
    minX_ = maxX_ = p.GetX();
    minY_ = maxY_ = p.GetY();
    valid_ = 1;
}

Point BoundingBox::GetCentre() const {
    return Point(minX_ + (maxX_ - minX_) * 0.5, minY_ + (maxY_ - minY_) * 0.5);
}

void BoundingBox::Expand(const BoundingBox& other) {
    minX_ = std::min(minX_, other.minX_);
    minY_ = std::min(minY_, other.minY_);
    maxX_ = std::max(maxX_, other.maxX_);
    maxY_ = std::max(maxY_, other.maxY_);
}

void BoundingBox::Expand(const Point& p) {
    Expand(p.GetX(), p.GetY());
}

void BoundingBox::Expand(double x, double y) {
    minX_ = std::min(minX_, x);
    minY_ = std::min(minY_, y);
    maxX_ = std::max(maxX_, x);
    maxY_ = std::max(maxY_, y);
}

// A negative d shrinks the box and can cross its bounds: 0..4 widened by -3 becomes 3..1.
void BoundingBox::Widen(double d) {
    minX_ -= d;
    minY_ -= d;
    maxX_ += d;
    maxY_ += d;
}

void BoundingBox::Translate(const Point& p) {
    minX_ += p.GetX();
    maxX_ += p.GetX();
    minY_ += p.GetY();
    maxY_ += p.GetY();
}

void BoundingBox::Transform(const Matrix& m) {
    // All four corners are needed because a rotation can make any of them the extreme one. A box
    // 0..2 by 0..1 under (x, y) to (-y, x) becomes -1..0 by 0..2. They are copied first, as the
    // bounds are then overwritten.
    Point corners[4] = {Point(minX_, minY_), Point(minX_, maxY_), Point(maxX_, minY_),
                        Point(maxX_, maxY_)};
    for (Point& c : corners)
        c.Transform(m);
    minX_ = maxX_ = corners[0].GetX();
    minY_ = maxY_ = corners[0].GetY();
    for (int i = 1; i < 4; ++i)
        Expand(corners[i]);
}

bool BoundingBox::PointInBox(double x, double y, double margin) const {
    return minX_ - margin <= x && x <= maxX_ + margin && minY_ - margin <= y && y <= maxY_ + margin;
}

bool BoundingBox::PointInBox(const Point& p, double margin) const {
    return PointInBox(p.GetX(), p.GetY(), margin);
}

int BoundingBox::Intersect(const BoundingBox* other, double margin) const {
    if (!other)
        throw BoolAlgebraException("There is no boundingbox defined or created\n in function "
                                   "Intersect in class BoundingBox.\nProgram terminates!",
                                   "Fatal Error", 0, 1);
    // Both boxes grow by the margin, so a gap of up to twice its size still counts as touching:
    // with margin 1, 0..10 and 12..20 are not apart, but 0..10 and 12.5..20 are.
    const double m = margin;
    if (other->maxX_ + m < minX_ - m || other->minX_ - m > maxX_ + m ||
        other->minY_ - m > maxY_ + m || other->maxY_ + m < minY_ - m)
        return 2;
    if (minX_ <= other->minX_ && other->maxX_ <= maxX_ && other->maxY_ <= maxY_ &&
        minY_ <= other->minY_)
        return 0;
    return 1;
}

// ---- G_Line ----

void G_Line::CalculateLineParameters() {
    // The equation is computed once per line; the flag is also set for a line of length 0, so its
    // message appears only once.
    if (valid_)
        return;
    double nx = end_.GetY() - start_.GetY();
    double ny = start_.GetX() - end_.GetX();
    const double length = std::sqrt(nx * nx + ny * ny);
    if (length == 0) {
        CurrentMessage().Error("length = 0", "CalculateLineParameters");
        // A line without direction has no normal: keep the equation at 0 rather than NaN, so the
        // outline builders and the Boolean operation never receive it.
        nx_ = ny_ = k_ = 0;
        valid_ = 1;
        return;
    }
    // For (1, 2) to (4, 6) the raw normal is (4, -3) with length 5, giving (0.8, -0.6) and k =
    // 0.4. Unit length makes nx*x + ny*y + k a true distance.
    nx_ = nx / length;
    ny_ = ny / length;
    k_ = -(start_.GetX() * nx_ + start_.GetY() * ny_);
    valid_ = 1;
}

double G_Line::YAt(double x) {
    CalculateLineParameters();
    // A zero nx means a horizontal line, or one of length 0 whose ny is 0 too, so the start's y is
    // returned without dividing.
    if (nx_ == 0)
        return start_.GetY();
    return -(nx_ * x + k_) / ny_;
}

// The normal points right, hence the subtraction. CalculateLineParameters must have run before:
// this const method cannot fill the cache, and with the initial zero normal p would not move.
void G_Line::OffsetPoint(Point& p, double d) const {
    p.SetY(p.GetY() - d * ny_);
    p.SetX(p.GetX() - d * nx_);
}

int G_Line::PointSide(const Point& p, double& distance, double tol) {
    distance = 0;
    // The end points are matched exactly first, so rounding in the equation cannot put them to one
    // side, even with tol 0.
    if (p == start_ || p == end_)
        return 2;
    CalculateLineParameters();
    // The signed distance is negative on the left: for (0, 0) to (1, 0) the normal is (0, -1), so
    // (0, 3) gives -3 and side 0.
    distance = nx_ * p.GetX() + ny_ * p.GetY() + k_;
    if (distance < -tol)
        return 0;
    if (distance > tol)
        return 1;
    return 2;
}

int G_Line::PointOnLine(const Point& p, double& distance, double tol) {
    if (p == start_ || p == end_) {
        distance = 0;
        return 3;
    }
    const int side = PointSide(p, distance, tol);
    if (side != 2)
        return side;
    // The point is already within tol of the infinite line, so the segment's widened box is enough
    // to tell a point between the ends from one beyond them.
    BoundingBox box;
    box.SetPoint(start_);
    box.Expand(end_);
    box.Widen(tol);
    return box.PointInBox(p, 0) ? 3 : 2;
}

// No crossing point is computed here. PointSide's codes are renumbered, its 1 (right) becoming 2
// and its 2 (on the line) becoming 1. An edge that turns straight back also gives 1.
int G_Line::Intersect(const G_Line& other, double tol) {
    double distance;
    switch (PointSide(other.end_, distance, tol)) {
    case 0:
        return 0;
    case 1:
        return 2;
    default:
        return 1;
    }
}

bool G_Line::LineIntersect(const G_Line& other, Point& result) const {
    // This is the sine of the angle between the two unit normals. It is 0 for parallel lines and
    // also while either equation is still unset; result then keeps its old value, which
    // CornerPoint uses as its fallback.
    const double det = nx_ * other.ny_ - ny_ * other.nx_;
    if (det == 0)
        return false;
    result.Set((ny_ * other.k_ - other.ny_ * k_) / det, (other.nx_ * k_ - nx_ * other.k_) / det);
    return true;
}

bool G_Line::OffsetIntersect(const G_Line& other, double d, Point& result) const {
    // Copies of the end points are moved and new lines built from them, because a cached equation
    // would not follow. Both originals need their parameters computed beforehand. Edges (0, 0)-(4,
    // 0) and (4, 0)-(4, 4) with d = 1 meet at (3, 1).
    Point s1 = start_, e1 = end_, s2 = other.start_, e2 = other.end_;
    OffsetPoint(s1, d);
    OffsetPoint(e1, d);
    other.OffsetPoint(s2, d);
    other.OffsetPoint(e2, d);
    G_Line first(s1, e1), second(s2, e2);
    first.CalculateLineParameters();
    second.CalculateLineParameters();
    return first.LineIntersect(second, result);
}

// ---- BoolSettings ----

double BoolSettings::SetEpsilon(double epsilon) {
    const double previous = epsilon_;
    epsilon_ = epsilon;
    return previous;
}

// ---- Message ----

namespace {

void ShowPlain(const char* text) {
    notice::messageBox(text ? text : "", "", notice::Buttons::Ok, notice::Icon::None);
}

} // namespace

Message::Message() = default;
Message::~Message() = default;
void Message::Error(const char* text, const char*) {
    ShowPlain(text);
}
void Message::Warning(const char* text, const char*) {
    ShowPlain(text);
}
void Message::Info(const char* text, const char*) {
    ShowPlain(text);
}
void Message::Status(const char* text, const char*) {
    ShowPlain(text);
}
void Message::Debug(const char* text, const char*) {
    ShowPlain(text);
}

// ---- BoolAlgebraException ----

BoolAlgebraException::BoolAlgebraException(const char* text, const char* caption, int code,
                                           int fatal)
    : text_(text ? text : "non specified"), caption_(caption ? caption : "non specified"),
      code_(code), fatal_(fatal) {}

// ---- fixed values and the program-wide objects ----

double GetArcAccuracy() {
    return 0.0004;
}
double GetZeroValue() {
    return 0.0;
}

double GetBoolFixedLength(int n) {
    switch (n) {
    case 1:
        return 0.002;
    case 2:
        return 0.0001;
    case 3:
        return 100.0;
    case 4:
        return 0.003;
    }
    return 0;
}

// Neither pointer owns its object; whoever sets one must keep the object alive until the pointer
// is cleared.
BoolSettings* gBoolSettings = nullptr;
Message* gMessage = nullptr;

BoolSettings& CurrentBoolSettings() {
    // The fallback lives until the program ends, so changes made through the returned reference
    // persist for later callers that find no settings object.
    static BoolSettings defaults;
    return gBoolSettings ? *gBoolSettings : defaults;
}

Message& CurrentMessage() {
    static Message direct;
    return gMessage ? *gMessage : direct;
}

GeometryScope::GeometryScope()
    : settings_(std::make_unique<BoolSettings>()), message_(std::make_unique<Message>()) {
    // Replaces the default grid of 0.0001, which also brings GetMarge down to 1e-5.
    settings_->SetGrid(1e-6);
    gBoolSettings = settings_.get();
    gMessage = message_.get();
}

GeometryScope::~GeometryScope() {
    // The pointers are cleared before the members are destroyed, so they never refer to dead
    // objects. They go to null rather than to earlier values, so ending an inner scope also
    // detaches an outer one.
    gBoolSettings = nullptr;
    gMessage = nullptr;
}
