// Element lists (the common container of a part's geometry, with selection, deletion, copying,
// areas and the polygon Boolean operations), named structures and the structure library of one
// loaded part.
#pragma once

#include "geometry/elements.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Operation codes of ElementList::Operation.
enum BoolOperation : unsigned {
    kIntersectionOperation = 0,
    kUnionOperation = 1,
    kExclusiveOrOperation = 2,
    kAMinusBOperation = 3,
    kBMinusAOperation = 4,
    kSmoothOperation = 5, // each operand's outline without the vertices of tiny steps
    kRingOperation = 6,   // a narrow band along each operand's outline
    kCorrectionOperation = 7,
};

class ElementList {
  public:
    using Elements = std::list<std::unique_ptr<Element>>;

    ElementList();
    // Clones of the other's elements and its box; sorted flag and processed mark 0.
    ElementList(const ElementList& other);
    virtual ~ElementList();
    // Empties this list (DeleteByFlags(0xffff)) and appends clones of the other's elements.
    ElementList& operator=(const ElementList& other);
    ElementList* Clone() const { return new ElementList(*this); }

    // The elements in list order; the list owns them.
    const Elements& GetElements() const { return elements_; }
    std::size_t GetCount() const { return elements_.size(); }
    bool IsEmpty() const { return elements_.empty(); }
    // The head element, or null.
    Element* GetFirst() const { return elements_.empty() ? nullptr : elements_.front().get(); }
    // Both take ownership.
    void AddTail(Element* element);
    void AddHead(Element* element);
    // Takes the element out of the list and hands it to the caller; null when it is not listed.
    std::unique_ptr<Element> Unlink(Element* element);
    // Takes out every element the predicate accepts, in one pass, and hands them over in the
    // list's order.
    template <class Pred> std::vector<std::unique_ptr<Element>> UnlinkIf(Pred pred) {
        std::vector<std::unique_ptr<Element>> out;
        for (auto it = elements_.begin(); it != elements_.end();) {
            if (pred(*it->get())) {
                out.push_back(std::move(*it));
                it = elements_.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }
    // Deletes a listed element; false when it is not listed.
    bool Delete(Element* element);

    // Recomputes every element's box and returns their union, flagged valid even when empty.
    BoundingBox* CalcBoundingBox();
    BoundingBox* GetBoundingBox() { return &box_; }
    // Largest stored box first, equal areas in their order; once until the sorted flag clears.
    void SortByArea();
    bool GetSorted() const { return sorted_ != 0; }
    void ClearSorted() { sorted_ = 0; }
    bool GetProcessed() const { return processed_ != 0; }
    void SetProcessed() { processed_ = 1; }

    // Mode 0 deselects, 1 selects the first hit from the smallest box up; 2 selects and 3
    // deselects every element (null); any other mode only finds the first hit.
    Element* Select(const Point& p, unsigned mode);
    // Deletes the shapes on the layer; true when one was deleted.
    bool DeleteLayer(int layer);
    // Deletes the elements with a bit of mask (a reference after emptying its structure the same
    // way); true when anything was deleted.
    bool DeleteByFlags(int mask);
    // Every element through m into target: moved, or cloned (references only without resolve).
    void CopyTo(ElementList& target, const Matrix& m, bool move, int select, int flags,
                bool resolve);
    // Adds the areas of the shapes whose flags meet mask (paths only with a width) and of the
    // referenced structures; the caller zeroes *area. Throws on an unknown element type.
    bool CalcArea(double* area, int mask);
    void AddFlagsToAll(int flags, bool selectedOnly);
    // Transforms the elements whose flags meet mask, then recomputes the box.
    void TransformByFlags(const Matrix& m, int mask);

    // The polygon Boolean operation over the operands (flags meeting maskA and maskB), its results
    // as Boundary elements on resultLayer at the head of the list. Throws BoolAlgebraException for
    // a code outside 0..7 (before anything else) and for a failure of the kit.
    void Operation(unsigned code, int maskA, int maskB, int resultLayer, bool keep, int kitFlag);
    // True when an outline of group A crosses one of group B.
    bool HasOverlap(int maskA, int maskB);

  private:
    Elements::iterator Find(const Element* element);

    Elements elements_;
    BoundingBox box_;
    unsigned char sorted_ = 0;
    unsigned char processed_ = 0;
};

// A named element list: one part program, tool pattern or special-tool shape.
class Structure : public ElementList {
  public:
    Structure();
    explicit Structure(const std::string& name);
    // Clones the elements; name, usage count and value copied.
    Structure(const Structure& other);
    ~Structure() override;
    Structure& operator=(const Structure&) = delete;
    Structure* Clone() const { return new Structure(*this); }

    // Always 0; nothing asks.
    virtual int Query() const { return 0; }
    virtual void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }

    // The number of references still to be flattened.
    int GetUsage() const { return usage_; }
    void DecreaseUsage(int n) { usage_ -= n; }
    void ResetUsage() { usage_ = 0; }

    // Replaces references by transformed copies of what they show (into itself), or hands this
    // structure's elements to target through m (the last user takes them over, earlier users get
    // clones). Returns this structure's recomputed box.
    BoundingBox* Flatten(ElementList* target, Matrix* m, bool onlySelected, int select, int flags,
                         bool resolve);

  private:
    std::string name_;
    std::int32_t usage_ = 0;
    std::int32_t value_ = 0; // copied, never read by the library
};

// The structures of one loaded part; the top structure is drawn and measured.
class StructureLibrary {
  public:
    StructureLibrary();
    StructureLibrary(const StructureLibrary&) = delete;
    StructureLibrary& operator=(const StructureLibrary&) = delete;
    ~StructureLibrary();

    // Takes ownership.
    void AddStructure(Structure* structure);
    const std::list<std::unique_ptr<Structure>>& GetStructures() const { return structures_; }
    // Owned, kept apart from the list.
    void SetTopStructure(Structure* structure);
    Structure* GetTopStructure() const { return top_.get(); }
    // Not owned.
    void SetSecondStructure(Structure* structure) { second_ = structure; }
    Structure* GetSecondStructure() const { return second_; }
    // The first listed structure of that name, without regard to case.
    Structure* FindStructure(const char* name) const;
    // The top structure's box; a zero box flagged valid without one.
    BoundingBox* CalcBoundingBox();
    BoundingBox* GetBoundingBox() { return &box_; }
    Matrix* GetMatrix() const { return placement_.get(); }
    // Deletes every structure, the top one too; both pointers become null.
    void Clear();

  private:
    std::list<std::unique_ptr<Structure>> structures_;
    std::unique_ptr<Structure> top_;
    Structure* second_ = nullptr;
    BoundingBox box_;
    std::unique_ptr<Matrix> placement_;
    std::int32_t value_ = 0; // cleared, never read by the library
};
