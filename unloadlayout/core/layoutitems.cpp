// The unloading layout editor's records and lists.
#include "unloadlayout/core/layoutitems.h"

#include "geometry/drawdriver.h"
#include "unloadlayout/core/layoutview.h"

#include <algorithm>
#include <strings.h>

namespace {

// Ties the parts of a job to their placed items: a part supplies the outline structure, an item
// refers to it through a matrix, and the lists find, sort, move and measure what they hold. An
// item keeps its placed box and first vertex as cached values, so SetReference and Transform both
// end by recomputing them. Moves run from MoveAll through MoveTo to Transform, while hit tests and
// drawing go straight to the reference.
bool isBoundaryName(const std::string& name) {
    return strcasecmp(name.c_str(), kBoundaryStructureName) == 0;
}

// The first vertex of an element's outline (a circle's centre); the origin for any other kind.
Point firstOutlineVertex(const Element* e) {
    if (const auto* b = dynamic_cast<const Boundary*>(e)) {
        if (b->GetPolygon() && b->GetPolygon()->GetCount() > 0)
            return b->GetPolygon()->GetSegments().front()->GetVertex();
    } else if (const auto* p = dynamic_cast<const Path*>(e)) {
        if (p->GetPolyline() && p->GetPolyline()->GetCount() > 0)
            return p->GetPolyline()->GetSegments().front()->GetVertex();
    } else if (const auto* c = dynamic_cast<const Circle*>(e)) {
        return *c->GetCentre();
    }
    // Also reached for a null element, since dynamic_cast of null gives null, and for a polygon or
    // polyline without segments.
    return Point();
}

} // namespace

// ---- Ul_Part ----

Ul_Part::Ul_Part() = default;
Ul_Part::~Ul_Part() = default;

Structure* Ul_Part::GetBoundary() const {
    for (const auto& s : geometry_.GetStructures())
        if (isBoundaryName(s->GetName()))
            return s.get();
    return nullptr;
}

BoundingBox Ul_Part::GetBox() const {
    Structure* boundary = GetBoundary();
    return boundary ? *boundary->CalcBoundingBox() : BoundingBox();
}

// The name must be set before the call: a structure renamed to "Boundary" later is found by
// GetBoundary but has not become the second structure.
void Ul_Part::AddStructure(Structure* structure) {
    geometry_.AddStructure(structure);
    if (isBoundaryName(structure->GetName()))
        geometry_.SetSecondStructure(structure);
}

// Layout items store positions from 1, so position 3 is index 2 here; an item's default position
// of -1 gives index -2 and therefore null.
Ul_Part* Ul_PartList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return parts_[static_cast<std::size_t>(index)].get();
}

// ---- Layout ----

Layout::Layout() : reference_(std::make_unique<StructureReference>()) {}
Layout::~Layout() = default;

void Layout::SetReference(StructureReference* reference) {
    // A null argument becomes a fresh reference, so reference_ is never null and the other methods
    // use it unchecked.
    reference_.reset(reference ? reference : new StructureReference);
    UpdatePlacement();
}

void Layout::UpdatePlacement() {
    box_ = *reference_->CalcBoundingBox();
    Point first;
    if (const Structure* s = reference_->GetStructure())
        first = firstOutlineVertex(s->GetFirst());
    // The vertex is read in the structure's own coordinates and needs the matrix to become a
    // placed point; without a structure it is the origin that is placed.
    first.Transform(*reference_->GetMatrix());
    firstVertex_ = first;
}

bool Layout::Contains(const Point& p) const {
    return reference_->PointOn(p);
}

int Layout::Overlaps(const Layout& other) const {
    // The cheap box test comes first and spares the cloning below when the boxes lie apart.
    if (box_.Intersect(&other.box_, 0) == 2)
        return 2;
    ElementList outlines;
    const std::pair<const Layout*, int> operands[] = {{this, kOperandAFlag},
                                                      {&other, kOperandBFlag}};
    for (const auto& [item, flag] : operands) {
        const Structure* s = item->reference_->GetStructure();
        if (!s || !s->GetFirst())
            return 2;
        // Only the first element of each structure is compared. The work is done on clones because
        // flags and transform would otherwise change a structure that other items may refer to.
        Element* copy = s->GetFirst()->Clone();
        // A part's outline may still carry an operand flag of its build; each copy must stand in
        // its own group only, or it would cross itself.
        copy->SetOperandA(false);
        copy->SetOperandB(false);
        copy->AddFlags(static_cast<std::uint16_t>(flag));
        copy->Transform(*item->reference_->GetMatrix());
        copy->CalcBoundingBox();
        outlines.AddTail(copy);
    }
    outlines.CalcBoundingBox();
    // Both answers are nonzero, so callers must compare with 1 and not test for truth.
    return outlines.HasOverlap(kOperandAFlag, kOperandBFlag) ? 1 : 2;
}

void Layout::Transform(const Matrix& m) {
    reference_->Transform(m);
    UpdatePlacement();
}

void Layout::MoveTo(const Point& p, LayoutCanvas* canvas) {
    // Has to precede the transform, while box_ still describes the area being left.
    if (canvas)
        canvas->InvalidateLayout(this);
    Matrix m;
    // The shift is measured from the current lower-left corner: with the corner at (10, 5) and a
    // target of (30, 20) the item moves by (20, 15).
    m.Translate(p.GetX() - box_.GetMin().GetX(), p.GetY() - box_.GetMin().GetY());
    Transform(m);
    if (canvas)
        canvas->InvalidateLayout(this);
}

// The mark lives in the reference, so SetReference replaces it with the new reference's own flag.
void Layout::SetChecked(bool checked) {
    reference_->SetSelect(checked);
}

bool Layout::IsChecked() const {
    return reference_->GetSelect();
}

void Layout::Draw(DoubleDC& driver, LayoutCanvas*) const {
    driver.DrawStructureReference(*reference_);
}

void Layout::DrawUnplaced(DoubleDC& driver) const {
    driver.DrawElementList(reference_->GetStructure());
}

void Layout::DrawThrough(DoubleDC& driver, const Matrix& m) const {
    driver.DrawPlacedElementList(reference_->GetStructure(), m * *reference_->GetMatrix());
}

// ---- LayoutList ----

LayoutList::~LayoutList() {
    if (owns_)
        for (Layout* item : items_)
            delete item;
}

// Comparing with strictly greater puts a new item behind its equals: 2 added to 1, 2, 2, 3 lands
// just before 3. An owning list must receive an item only once, because its destructor deletes
// each entry.
void LayoutList::Insert(Layout* item) {
    const auto at = std::find_if(items_.begin(), items_.end(), [&](const Layout* listed) {
        return listed->partPosition > item->partPosition;
    });
    items_.insert(at, item);
}

bool LayoutList::Remove(Layout* item) {
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (at == items_.end())
        return false;
    // An owning list gives up the item here; its destructor no longer reaches it, so the caller
    // must delete it or insert it elsewhere.
    items_.erase(at);
    return true;
}

bool LayoutList::Contains(const Layout* item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
}

BoundingBox LayoutList::GetBox() const {
    BoundingBox box;
    bool first = true;
    for (const Layout* item : items_) {
        // Copying the first box keeps the corners of the default box out of the union.
        if (first)
            box = item->GetBox();
        else
            box.Expand(item->GetBox());
        first = false;
    }
    box.SetValid(first ? 0 : 1);
    return box;
}

void LayoutList::MoveAll(double dx, double dy, LayoutCanvas* canvas) {
    for (Layout* item : items_) {
        const Point p = item->GetPosition();
        item->MoveTo(Point(p.GetX() + dx, p.GetY() + dy), canvas);
    }
}

void LayoutList::GetExtents(Point& low, Point& high) const {
    // With an empty list these start values remain, leaving low above high.
    low.Set(100000, 100000);
    high.Set(-99999, -99999);
    for (const Layout* item : items_) {
        const Point min = item->GetBox().GetMin(), max = item->GetBox().GetMax();
        low.Set(std::min(low.GetX(), min.GetX()), std::min(low.GetY(), min.GetY()));
        high.Set(std::max(high.GetX(), max.GetX()), std::max(high.GetY(), max.GetY()));
        // The reach counts from the bottom edge: for a box from y 10 to 50, arm 60 and offset 5
        // raise high to 75, while arm 20 and offset 5 give 35 and the top edge stands.
        const double reach = min.GetY() + item->comment.armY + item->comment.offsetY;
        high.SetY(std::max(high.GetY(), reach));
    }
}

Layout* LayoutList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

// ---- GcodeStructurLst ----

StructureLibrary* GcodeStructurLst::Find(const std::string& name) const {
    for (const auto& library : libraries_) {
        // A library without a top structure has no name to match and is passed over.
        const Structure* top = library->GetTopStructure();
        if (top && strcasecmp(top->GetName().c_str(), name.c_str()) == 0)
            return library.get();
    }
    return nullptr;
}
