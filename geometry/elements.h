// The elements of a part's geometry: closed outlines (Boundary), centre lines drawn with a width
// (Path), circles and rings (Circle) and placed copies of another structure
// (StructureReference), with their flags, boxes, transforms, hit tests and outlines.
#pragma once

#include "geometry/chains.h"
#include "geometry/matrix.h"
#include "geometry/primitives.h"

#include <cstdint>
#include <memory>
#include <string>

class ElementList;
class Structure;

// Element types as GetType answers them.
enum ElementType { kBoundaryType = 1, kPathType = 2, kStructureReferenceType = 4, kCircleType = 8 };

// Bits of the flags word.
enum ElementFlag : std::uint16_t {
    kSelectedFlag = 1,
    kOperandAFlag = 2,    // first operand of a Boolean operation
    kOperandBFlag = 4,    // second operand
    kNewElementFlag = 16, // on every element, so that the mask 0xffff reaches them all
    kLastMarkFlag = 128,  // stands for the block that carries the last-hit mark
};

class Element {
  public:
    Element();
    Element(const Element&) = delete;
    virtual ~Element();
    virtual Element* Clone() const = 0;
    // Recomputes, stores and returns the element's box.
    virtual BoundingBox* CalcBoundingBox() = 0;
    // The stored box, as last computed.
    virtual BoundingBox* GetBoundingBox() { return &box_; }
    // Leaves the stored box as it was: owners recompute it.
    virtual void Transform(const Matrix& m) = 0;
    virtual int GetType() const = 0;
    // True when the element's box, mapped through m, lies completely inside box.
    virtual bool InBox(const BoundingBox& box, const Matrix& m) = 0;
    virtual bool PointOn(const Point& p) = 0;
    // A circle of radius q.x around p touches the element; all but Boundary answer PointOn(p).
    virtual bool NearPoint(const Point& p, const Point& q);
    virtual Structure* GetStructure() const { return nullptr; }

    // Copies tag and flags only; the box stays.
    Element& operator=(const Element& other);

    std::int32_t GetTag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }
    std::uint16_t GetFlags() const { return flags_; }
    void AddFlags(std::uint16_t bits) { flags_ = static_cast<std::uint16_t>(flags_ | bits); }
    void SetSelect(bool on) { SetFlag(kSelectedFlag, on); }
    bool GetSelect() const { return flags_ & kSelectedFlag; }
    void SetOperandA(bool on) { SetFlag(kOperandAFlag, on); }
    bool IsOperandA() const { return flags_ & kOperandAFlag; }
    void SetOperandB(bool on) { SetFlag(kOperandBFlag, on); }
    bool IsOperandB() const { return flags_ & kOperandBFlag; }
    void SetLastMark(bool on) { SetFlag(kLastMarkFlag, on); }
    bool GetLastMark() const { return flags_ & kLastMarkFlag; }

  protected:
    void SetFlag(std::uint16_t bit, bool on);
    // The shapes' box from their chain, widened by 0.75 of a width.
    BoundingBox* ChainBoundingBox(const G_Polyline& chain, double width);
    bool BoxInside(const BoundingBox& elementBox, const BoundingBox& box, const Matrix& m) const;

    std::int32_t tag_ = 0;
    std::uint16_t flags_ = kNewElementFlag;
    BoundingBox box_;
};

class Shape : public Element {
  public:
    virtual int GetLayer() const { return layer_; }
    virtual void SetLayer(int layer) { layer_ = layer; }
    // The width is kept in single precision.
    virtual double GetWidth() const { return width_; }
    virtual void SetWidth(double width) { width_ = static_cast<float>(width); }
    // Clears out and fills it with the shape's closed outline; accuracy is the chord accuracy.
    virtual void ToPolygon(G_Polygon& out, double accuracy) const = 0;

    // The element part, layer, box and width.
    Shape& operator=(const Shape& other);

  protected:
    explicit Shape(int layer = 0) : layer_(layer) {}

    std::int32_t layer_ = 0;
    float width_ = 0;
};

// A full disc (width 0) or a ring of the width centred on the radius.
class Circle : public Shape {
  public:
    explicit Circle(int layer = 0);
    Circle& operator=(const Circle& other);

    Element* Clone() const override;
    BoundingBox* CalcBoundingBox() override;
    void Transform(const Matrix& m) override;
    int GetType() const override { return kCircleType; }
    bool InBox(const BoundingBox& box, const Matrix& m) override;
    bool PointOn(const Point& p) override;
    void ToPolygon(G_Polygon& out, double accuracy) const override;

    Point* GetCentre() { return &centre_; }
    const Point* GetCentre() const { return &centre_; }
    void SetCentre(double x, double y) { centre_.Set(x, y); }
    double GetRadius() const { return radius_; }
    void SetRadius(double radius) { radius_ = radius; }
    std::int32_t GetValue() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }

  private:
    Point centre_;
    double radius_ = 0;
    std::int32_t value_ = 0; // kept and copied, never read by the library
};

// A closed outline; a width turns it into a band along the outline.
class Boundary : public Shape {
  public:
    explicit Boundary(int layer = 0);
    // Takes ownership of the outline.
    explicit Boundary(G_Polygon* outline, int layer = 0);
    ~Boundary() override;
    // The shape part, the outline's segments (appended), the value and the smooth flag.
    Boundary& operator=(const Boundary& other);

    Element* Clone() const override;
    BoundingBox* CalcBoundingBox() override;
    void Transform(const Matrix& m) override;
    int GetType() const override { return kBoundaryType; }
    bool InBox(const BoundingBox& box, const Matrix& m) override;
    bool PointOn(const Point& p) override;
    bool NearPoint(const Point& p, const Point& q) override;
    void ToPolygon(G_Polygon& out, double accuracy) const override;

    G_Polygon* GetPolygon() const { return outline_.get(); }
    unsigned char HasArcs() const { return outline_->HasArcs(); }
    // The hit test with the stored box widened by margin.
    bool PointInside(const Point& p, double margin);
    // Moves every edge d to its right (outward for a counter-clockwise outline).
    void OffsetOutline(double d);

    std::int32_t GetSmooth() const { return smooth_; }
    void SetSmooth(std::int32_t smooth) { smooth_ = smooth; }
    std::int32_t GetValue() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }

  private:
    bool OutlineHit(const Point& p) const;

    std::unique_ptr<G_Polygon> outline_;
    std::int32_t value_ = 0; // kept and copied, never read by the library
    std::int32_t smooth_ = 0;
};

// Path end caps.
enum CapStyle { kFlatCap = 0, kRoundCap = 1, kSquareCap = 2 };

// A centre line drawn with a width and end caps.
class Path : public Shape {
  public:
    explicit Path(int layer = 0);
    // Takes ownership of the centre line; a null line throws.
    explicit Path(G_Polyline* line, int layer = 0);
    ~Path() override;
    // The shape part, the value, the centre line (appended), smooth flag and cap style.
    Path& operator=(const Path& other);

    Element* Clone() const override;
    BoundingBox* CalcBoundingBox() override;
    void Transform(const Matrix& m) override;
    int GetType() const override { return kPathType; }
    bool InBox(const BoundingBox& box, const Matrix& m) override;
    bool PointOn(const Point& p) override;
    void ToPolygon(G_Polygon& out, double accuracy) const override;

    G_Polyline* GetPolyline() const { return line_.get(); }
    // Replaces the centre line; the previous one is left to the caller, who holds it.
    void SetPolyline(G_Polyline* line);
    std::int32_t GetCapStyle() const { return cap_; }
    void SetCapStyle(std::int32_t cap) { cap_ = cap; }
    unsigned char GetSmooth() const { return smooth_; }
    void SetSmooth(unsigned char smooth) { smooth_ = smooth; }
    std::int32_t GetValue() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }

  private:
    std::unique_ptr<G_Polyline> line_;
    std::int32_t cap_ = kFlatCap;
    std::int32_t value_ = 0; // kept and copied, never read by the library
    unsigned char smooth_ = 0;
};

// A placed copy of a named structure; the structure is not owned.
class Reference : public Element {
  public:
    Structure* GetStructure() const override { return structure_; }
    // Copies of the referenced structure's elements into target, through the placement and m.
    virtual void Flatten(ElementList* target, Matrix* m, int select, int flags, int resolve) = 0;
    // Adds the referenced structure's area (placement not applied); true.
    virtual bool CalcArea(double* area, int mask) = 0;

    const std::string& GetName() const { return name_; }
    Matrix* GetMatrix() const { return placement_.get(); }

  protected:
    Reference();

    Structure* structure_ = nullptr;
    std::string name_;
    std::unique_ptr<Matrix> placement_;
};

class StructureReference : public Reference {
  public:
    StructureReference();
    // Tag and flags, the other's structure and stored box, and, when the other is a reference,
    // its name and placement.
    StructureReference& operator=(const Element& other);
    StructureReference& operator=(const StructureReference& other) {
        return operator=(static_cast<const Element&>(other));
    }

    Element* Clone() const override;
    BoundingBox* CalcBoundingBox() override;
    void Transform(const Matrix& m) override;
    int GetType() const override { return kStructureReferenceType; }
    bool InBox(const BoundingBox& box, const Matrix& m) override;
    bool PointOn(const Point& p) override;
    void Flatten(ElementList* target, Matrix* m, int select, int flags, int resolve) override;
    bool CalcArea(double* area, int mask) override;

    void SetStructure(Structure* structure) { structure_ = structure; }
    void SetName(const std::string& name) { name_ = name; }
    void SetMatrix(const Matrix& m) { *placement_ = m; }
};
