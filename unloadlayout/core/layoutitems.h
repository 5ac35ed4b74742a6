// The unloading layout editor's records and lists: the parts-list record of RVANE_PARTS.DAT, the
// parts of the job (Ul_Part) and their list, the placed layout items (Layout) and their list
// sorted by part position, and the list of the parts' program geometries.
#pragma once

#include "geometry/lists.h"
#include "unloadlayout/core/partgeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DoubleDC;
class LayoutCanvas;

// One line of the parts list as the parts reader makes it. Texts are whole: the fixed fields of
// the system (name 80, path 260, material 12, base name 84) never cut what the file gives.
struct PartsListRecord {
    std::int16_t number = 0;
    std::string name; // with the rotation suffix " (angle)" in mode 0
    std::string path; // the program base path: the program is this path with ".gcd"
    char filler = '0';
    std::int32_t quantity = 0;
    std::string material;
    double thickness = 0;
    double thicknessFactor = 0;
    double weightFactor = 0;
    std::int32_t total = 0;
    std::int32_t jrwQuantity = 0;
    std::int32_t unloaded = 0;
    std::int32_t rotationAngle = 0;    // 0, 90, 180, 270
    std::int32_t rotationQuantity = 0; // 0 when no rotation table is loaded
    std::string baseName;              // the name without the rotation suffix
};

// The name of the structure that holds a part's outline.
constexpr const char* kBoundaryStructureName = "Boundary";

// One part of the job; the mode documents derive their parts from it.
class Ul_Part {
  public:
    Ul_Part();
    Ul_Part(const Ul_Part&) = delete;
    Ul_Part& operator=(const Ul_Part&) = delete;
    virtual ~Ul_Part();

    // The first structure of the geometry named "Boundary" (without regard to case); null
    // without one.
    Structure* GetBoundary() const;
    // The box of that structure's elements (recomputed); an empty box without one.
    BoundingBox GetBox() const;
    // Appends the structure to the geometry; a "Boundary" also becomes its second structure.
    void AddStructure(Structure* structure);
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }

    StructureLibrary& GetGeometry() { return geometry_; }

    int number = -1;
    std::string path; // program base path
    int filler = '0';
    int quantity = 0; // to unload
    float thickness = 0;
    float thicknessFactor = 0;
    float weightFactor = 0;
    int placedCount = 0; // the pieces of the part's layout items
    int partInPart = 0;  // one of several pieces found in one program (QVT)
    KzInfo comment;      // the part-remover values of the program (KZ modes)
    int rotationAngle = 0;
    int rotationQuantity = 0;
    std::string baseName; // the name without the rotation suffix

  private:
    StructureLibrary geometry_;
    std::string name_;
};

// The parts of the job in reading order; a part's position (from 1) is what layout items store.
class Ul_PartList {
  public:
    void Append(Ul_Part* part) { parts_.emplace_back(part); }
    // The part at a 0-based index; null outside the list.
    Ul_Part* GetAt(int index) const;
    void Clear() { parts_.clear(); }
    int GetCount() const { return static_cast<int>(parts_.size()); }

  private:
    std::vector<std::unique_ptr<Ul_Part>> parts_;
};

// One placed item: a reference to its part's "Boundary" structure whose matrix is the placement.
class Layout {
  public:
    Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    virtual ~Layout();

    // Takes the reference (deleting the old one) and computes the placed box.
    void SetReference(StructureReference* reference);
    StructureReference* GetReference() const { return reference_.get(); }
    // The lower-left corner of the placed box.
    Point GetPosition() const { return box_.GetMin(); }
    const BoundingBox& GetBox() const { return box_; }
    // The placed outline's point test.
    bool Contains(const Point& p) const;
    // The first vertex of the referenced structure's first outline, through the placement.
    Point FirstVertex() const { return firstVertex_; }
    // 1 when the placed outlines cross, 2 when they do not (or their boxes lie apart).
    int Overlaps(const Layout& other) const;
    // Applies the matrix after the placement.
    void Transform(const Matrix& m);
    // Moves the item so that its position becomes `p`; the canvas (if any) redraws the area the
    // item leaves and the one it takes.
    void MoveTo(const Point& p, LayoutCanvas* canvas);
    // The check mark of the checks before saving: the select flag of the placed reference.
    void SetChecked(bool checked);
    bool IsChecked() const;

    // The referenced structure through the placement.
    void Draw(DoubleDC& driver, LayoutCanvas* canvas) const;
    // The referenced structure's elements as they are.
    void DrawUnplaced(DoubleDC& driver) const;
    // The referenced structure through the placement followed by `m`.
    void DrawThrough(DoubleDC& driver, const Matrix& m) const;

    int partPosition = -1; // 1-based position of the part in the part list
    int field7 = 0;        // the bin (mode 1) or stack value (mode 2) of the layout line
    int pieceCount = 0;
    KzInfo comment; // the part's values at placement
    std::string label;

  private:
    void UpdatePlacement();

    std::unique_ptr<StructureReference> reference_;
    BoundingBox box_;
    Point firstVertex_;
};

// Layout items sorted by part position; items of one part keep their insertion order. The
// document's list owns its items; a list made with ownsItems false (the canvas's selection) only
// points at items another list owns.
class LayoutList {
  public:
    explicit LayoutList(bool ownsItems = true) : owns_(ownsItems) {}
    LayoutList(const LayoutList&) = delete;
    LayoutList& operator=(const LayoutList&) = delete;
    ~LayoutList();

    // Inserts before the first item of a greater part position (at the end when there is none);
    // an owning list takes the item.
    void Insert(Layout* item);
    // Takes the item out without deleting it; false when it is not listed.
    bool Remove(Layout* item);
    bool Contains(const Layout* item) const;
    // Takes every item out without deleting it.
    void RemoveAll() { items_.clear(); }
    // The union of the items' boxes; a box that is not valid for an empty list.
    BoundingBox GetBox() const;
    // Moves every item by the offsets (with the canvas's redraw).
    void MoveAll(double dx, double dy, LayoutCanvas* canvas);
    // Low starts at (100000, 100000) and high at (-99999, -99999); each item's box widens them,
    // and high's y reaches at least each item's box minimum y plus its arm Y and last-hit offset
    // Y (the arm's reach).
    void GetExtents(Point& low, Point& high) const;
    int GetCount() const { return static_cast<int>(items_.size()); }
    // The item at a 0-based index; null outside the list.
    Layout* GetAt(int index) const;
    const std::vector<Layout*>& GetItems() const { return items_; }

  private:
    std::vector<Layout*> items_;
    bool owns_;
};

// The program geometries of the loaded part programs, each named by its top structure (the
// program path without extension).
class GcodeStructurLst {
  public:
    void Append(StructureLibrary* library) { libraries_.emplace_back(library); }
    // The first library whose top structure's name equals `name` without regard to case.
    StructureLibrary* Find(const std::string& name) const;
    int GetCount() const { return static_cast<int>(libraries_.size()); }

  private:
    std::vector<std::unique_ptr<StructureLibrary>> libraries_;
};
