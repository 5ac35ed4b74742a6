// The small value types of the geometry library: points, boxes, the straight line with its
// normalised equation, the settings of the Boolean operation and the point tests, the message
// sink, the library's exception and its fixed values.
#pragma once

#include <exception>
#include <memory>
#include <string>

class Matrix;

class Point {
  public:
    Point() = default;
    Point(double x, double y) : x_(x), y_(y) {}

    double GetX() const { return x_; }
    double GetY() const { return y_; }
    void Set(double x, double y) {
        x_ = x;
        y_ = y;
    }
    void SetX(double x) { x_ = x; }
    void SetY(double y) { y_ = y; }

    // Equal when neither coordinate differs by more than the tolerance.
    bool Equal(const Point& other, double tolerance) const;
    int operator==(const Point& other) const;
    int operator!=(const Point& other) const;
    void Transform(const Matrix& m);

  private:
    double x_ = 0;
    double y_ = 0;
};

// An axis-parallel box. Never normalised by itself: the operations that fill it keep
// min <= max, those that copy or move it keep what they are given.
class BoundingBox {
  public:
    BoundingBox() = default;
    BoundingBox(const BoundingBox& other) = default;
    // A box of the given corners, valid.
    BoundingBox(double minX, double minY, double maxX, double maxY);
    BoundingBox& operator=(const BoundingBox& other);

    void Reset();
    void SetMin(double x, double y);
    void SetMax(double x, double y);
    void SetPoint(const Point& p);
    Point GetMin() const { return Point(minX_, minY_); }
    Point GetMax() const { return Point(maxX_, maxY_); }
    Point GetCentre() const;
    unsigned char GetValid() const { return valid_; }
    void SetValid(unsigned char valid) { valid_ = valid; }

    // Grow to enclose the other box or point; the valid flags play no part.
    void Expand(const BoundingBox& other);
    void Expand(const Point& p);
    void Expand(double x, double y);
    void Widen(double d);
    void Translate(const Point& p);
    // The smallest box enclosing the mapped corners; valid unchanged.
    void Transform(const Matrix& m);

    bool PointInBox(double x, double y, double margin) const;
    bool PointInBox(const Point& p, double margin) const;
    // 0 the other box lies inside this one, 1 they overlap, 2 they lie apart (the margin widens
    // both boxes for the last test only). Throws BoolAlgebraException without a box.
    int Intersect(const BoundingBox* other, double margin) const;

  private:
    double minX_ = 0;
    double minY_ = 0;
    double maxX_ = 0;
    double maxY_ = 0;
    unsigned char valid_ = 0;
};

// A straight line from start to end with its equation nx*x + ny*y + k = 0, (nx, ny) the unit
// normal pointing to the right of the direction (y upwards). The equation is cached: a line whose
// end points change is built anew.
class G_Line {
  public:
    G_Line() = default;
    G_Line(const Point& start, const Point& end) : start_(start), end_(end) {}

    void CalculateLineParameters();
    double YAt(double x);
    // Moves p d to the left of the line (negative d: to the right), with the stored normal.
    void OffsetPoint(Point& p, double d) const;
    // 0 left, 1 right, 2 on the line within tol (and at either end point exactly).
    int PointSide(const Point& p, double& distance, double tol);
    // As PointSide, with 3 for a point on the segment itself within tol.
    int PointOnLine(const Point& p, double& distance, double tol);
    // Side of other's end point: 0 left, 1 on the line, 2 right. For consecutive edges 1 means
    // collinear.
    int Intersect(const G_Line& other, double tol);
    // Intersection of the two lines from the stored equations; false for parallel lines.
    bool LineIntersect(const G_Line& other, Point& result) const;
    // Intersection of both lines moved d to their left.
    bool OffsetIntersect(const G_Line& other, double d, Point& result) const;

    double GetNx() const { return nx_; }
    double GetNy() const { return ny_; }
    double GetK() const { return k_; }
    const Point& GetStart() const { return start_; }
    const Point& GetEnd() const { return end_; }
    unsigned char GetValid() const { return valid_; }

  private:
    double nx_ = 0;
    double ny_ = 0;
    double k_ = 0;
    Point start_;
    Point end_;
    unsigned char valid_ = 0;
};

// The tolerances of the Boolean operation and of the point tests, one object per program.
class BoolSettings {
  public:
    double GetGrid() const { return grid_; }
    void SetGrid(double grid) { grid_ = grid; }
    // Ten grids; not stored.
    double GetMarge() const { return 10 * grid_; }
    double GetCorrection() const { return correction_; }
    // The programs run the correction with 1e-5 and put the previous distance back afterwards.
    void SetCorrection(double correction) { correction_ = correction; }
    double GetXTolerance() const { return xTolerance_; }
    double GetEpsilon() const { return epsilon_; }
    // Stores the new epsilon and returns the previous one.
    double SetEpsilon(double epsilon);
    // The union gives its largest result (by box) whole and every other result as its outer ring
    // only: for a caller that reads no other result's holes (CoreStage's part outlines), so that
    // the pieces a field of overlapping cuts leaves are never made. Off as a program starts.
    bool GetOuterRingsBeyondLargest() const { return outerRingsBeyondLargest_; }
    void SetOuterRingsBeyondLargest(bool on) { outerRingsBeyondLargest_ = on; }

  private:
    double correction_ = 0.001;
    double value2_ = 0.02;  // kept, not read by the library
    double value3_ = 100.0; // kept, not read by the library
    double grid_ = 0.0001;
    double value5_ = 1e-6; // kept, not read by the library
    double xTolerance_ = 0.0001;
    double epsilon_ = 1e-6;
    bool outerRingsBeyondLargest_ = false;
};

// The library's report sink: each operation shows its text in a plain OK box (through the
// program's notice sink) and goes on; the caption is not shown.
class Message {
  public:
    Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    virtual ~Message();
    virtual void Error(const char* text, const char* caption);
    virtual void Warning(const char* text, const char* caption);
    // Three more of the same form; the library itself never calls them.
    virtual void Info(const char* text, const char* caption);
    virtual void Status(const char* text, const char* caption);
    virtual void Debug(const char* text, const char* caption);

  private:
    std::unique_ptr<char[]> block_;
};

// Thrown for creation failures, a missing box, an operation code or element type out of range
// and errors of the Boolean kit.
class BoolAlgebraException : public std::exception {
  public:
    // A null text or caption stands as "non specified".
    BoolAlgebraException(const char* text, const char* caption, int code, int fatal);
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& GetText() const { return text_; }
    const std::string& GetCaption() const { return caption_; }
    int GetCode() const { return code_; }
    int GetFatal() const { return fatal_; }

  private:
    std::string text_;
    std::string caption_;
    int code_ = 0;
    int fatal_ = 0;
};

// Fixed values, whatever the settings.
double GetArcAccuracy();
double GetZeroValue();
// The four fixed lengths the Boolean operation hands to the kit, n = 1..4 in the order the kit
// takes them (0.002, 0.0001, 100.0, 0.003); 0 for any other n.
double GetBoolFixedLength(int n);

// The two program-wide objects, set by the program before any geometry is built. Where a program
// has set none, the library reads default settings and reports straight to the notice sink.
extern BoolSettings* gBoolSettings;
extern Message* gMessage;
BoolSettings& CurrentBoolSettings();
Message& CurrentMessage();

// Creates the two program-wide objects as the programs' documents do (grid 1e-6) and clears the
// pointers again at its end; for console callers and tests.
class GeometryScope {
  public:
    GeometryScope();
    GeometryScope(const GeometryScope&) = delete;
    GeometryScope& operator=(const GeometryScope&) = delete;
    ~GeometryScope();
    BoolSettings& Settings() { return *settings_; }

  private:
    std::unique_ptr<BoolSettings> settings_;
    std::unique_ptr<Message> message_;
};
