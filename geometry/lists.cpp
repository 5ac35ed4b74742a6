// Element lists, structures and the structure library: ownership, boxes, sorting, selection,
// deletion, copying, areas and flattening. The Boolean operations live in booleanops.cpp.
#include "geometry/lists.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Flatten casts to Reference on the strength of this test alone, so a type added here must derive
// from Reference.
bool IsReference(const Element& e) {
    return e.GetType() == kStructureReferenceType || e.GetType() == 5;
}

// One shared bit is enough: flags 5 meet mask 4 but not mask 2. A mask of 0 meets nothing.
bool MeetsMask(const Element& e, int mask) {
    return (e.GetFlags() & mask) != 0;
}

// Uses the box the element holds and does not recompute it, so a sort is only as good as the last
// box calculation. The absolute value keeps swapped corners from giving a negative area.
double BoxArea(Element& e) {
    const BoundingBox* box = e.GetBoundingBox();
    return std::fabs((box->GetMax().GetX() - box->GetMin().GetX()) *
                     (box->GetMax().GetY() - box->GetMin().GetY()));
}

// Letters compared without case; bytes outside ASCII (the parts of multi-byte characters) exactly.
bool EqualNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Stops at the end of b, so the loop never reads past its terminator when a is longer.
        if (y == 0)
            return false;
        const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        if (fold(x) != fold(y))
            return false;
    }
    // Here a is used up, and the names match only if b ends too: "Part" equals "PART" but not
    // "PART1".
    return b[i] == 0;
}

} // namespace

// ---- ElementList ----

ElementList::ElementList() = default;

ElementList::ElementList(const ElementList& other) {
    for (const auto& e : other.elements_)
        elements_.emplace_back(e->Clone());
    box_ = other.box_;
}

ElementList::~ElementList() = default;

ElementList& ElementList::operator=(const ElementList& other) {
    // Without this test an assignment to itself would delete the elements before they could be
    // cloned.
    if (this == &other)
        return *this;
    processed_ = 0;
    DeleteByFlags(0xffff);
    for (const auto& e : other.elements_)
        elements_.emplace_back(e->Clone());
    box_ = other.box_;
    return *this;
}

// Neither the box nor the sorted flag is updated here, so after adding to a sorted list call
// ClearSorted and CalcBoundingBox before relying on them.
void ElementList::AddTail(Element* element) {
    elements_.emplace_back(element);
}

void ElementList::AddHead(Element* element) {
    elements_.emplace_front(element);
}

ElementList::Elements::iterator ElementList::Find(const Element* element) {
    return std::find_if(elements_.begin(), elements_.end(),
                        [element](const auto& e) { return e.get() == element; });
}

// Looks for the same object by its address, not for an equal one.
std::unique_ptr<Element> ElementList::Unlink(Element* element) {
    auto it = Find(element);
    if (it == elements_.end())
        return nullptr;
    // The pointer is moved out first, because erasing the node would otherwise delete the element.
    std::unique_ptr<Element> out = std::move(*it);
    elements_.erase(it);
    return out;
}

bool ElementList::Delete(Element* element) {
    // The unlinked element is held by a temporary that deletes it at the end of this statement.
    return Unlink(element) != nullptr;
}

BoundingBox* ElementList::CalcBoundingBox() {
    box_.SetValid(0);
    bool first = true;
    for (const auto& e : elements_) {
        const BoundingBox* box = e->CalcBoundingBox();
        // The first box replaces the stored one; expanding the old box instead would keep extents
        // of elements since moved or deleted.
        if (first) {
            box_ = *box;
            first = false;
        } else {
            box_.Expand(*box);
        }
    }
    box_.SetValid(1);
    return &box_;
}

void ElementList::SortByArea() {
    if (sorted_)
        return;
    // std::list::sort is a stable merge sort.
    elements_.sort([](const auto& a, const auto& b) { return BoxArea(*a) > BoxArea(*b); });
    sorted_ = 1;
}

Element* ElementList::Select(const Point& p, unsigned mode) {
    SortByArea();
    Element* found = nullptr;
    // The list is sorted with the largest box first, so walking it backwards tries small shapes
    // first: with areas 100, 25 and 4, a point inside all three hits the 4, and a hole is found
    // before the outline around it.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        Element& e = **it;
        switch (mode) {
        case 0:
            if (e.GetSelect() && e.PointOn(p)) {
                e.SetSelect(false);
                found = &e;
            }
            break;
        case 1:
            // Elements already selected are passed over, so repeated calls at one point reach the
            // next larger shape each time; mode 0 works the same way in reverse.
            if (!e.GetSelect() && e.PointOn(p)) {
                e.SetSelect(true);
                found = &e;
            }
            break;
        case 2:
            e.SetSelect(true);
            break;
        case 3:
            e.SetSelect(false);
            break;
        default:
            if (e.PointOn(p))
                found = &e;
            break;
        }
        // Modes 2 and 3 leave found null, which is what lets the loop reach every element.
        if (found)
            return found;
    }
    return nullptr;
}

bool ElementList::DeleteLayer(int layer) {
    bool deleted = false;
    for (auto it = elements_.begin(); it != elements_.end();) {
        // Elements that refer to a structure are ruled out before the cast, and the cast gives
        // null for anything else that is not a Shape.
        const auto* shape = (*it)->GetStructure() ? nullptr : dynamic_cast<Shape*>(it->get());
        if (shape && shape->GetLayer() == layer) {
            it = elements_.erase(it);
            deleted = true;
        } else {
            ++it;
        }
    }
    return deleted;
}

bool ElementList::DeleteByFlags(int mask) {
    bool deleted = false;
    for (auto it = elements_.begin(); it != elements_.end();) {
        Element& e = **it;
        if (!MeetsMask(e, mask)) {
            ++it;
            continue;
        }
        if (IsReference(e)) {
            // The structure is reached through the reference, so it has to be dealt with before
            // the reference is erased. The same mask goes down through nested references, and
            // elements there that do not meet it stay.
            if (Structure* s = e.GetStructure()) {
                s->DeleteByFlags(mask);
                s->ClearSorted();
                s->SetProcessed();
            }
        }
        it = elements_.erase(it);
        deleted = true;
    }
    return deleted;
}

void ElementList::CopyTo(ElementList& target, const Matrix& m, bool move, int select, int flags,
                         bool resolve) {
    // The selection is overwritten, while flags are only added to those the element has; bits
    // above the lowest 16 are cut off.
    const auto place = [&](Element& e) {
        e.Transform(m);
        e.SetSelect(select != 0);
        e.AddFlags(static_cast<std::uint16_t>(flags));
    };
    if (move) {
        // Copying into itself would never end; the elements stay where they are.
        if (&target == this) {
            for (auto& e : elements_)
                place(*e);
            return;
        }
        // Moving takes references along too; resolve matters only when cloning.
        while (!elements_.empty()) {
            std::unique_ptr<Element> e = std::move(elements_.front());
            elements_.pop_front();
            place(*e);
            target.elements_.push_back(std::move(e));
        }
        return;
    }
    // All clones are made before any is added, because target may be this very list and the loop
    // would otherwise keep meeting its own copies.
    std::vector<Element*> copies;
    for (const auto& e : elements_) {
        // Flatten has already put the contents of these references into the target, so cloning
        // them as well would show the contents twice.
        if (resolve && IsReference(*e))
            continue;
        copies.push_back(e->Clone());
    }
    for (Element* copy : copies) {
        place(*copy);
        target.AddTail(copy);
    }
}

// Adds to *area and never resets it, which lets referenced structures add to the same sum through
// the recursive call.
bool ElementList::CalcArea(double* area, int mask) {
    processed_ = 1;
    for (const auto& e : elements_) {
        const int type = e->GetType();
        switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
        case 8: {
            const auto* shape = dynamic_cast<const Shape*>(e.get());
            if (!shape || !MeetsMask(*e, mask))
                break;
            if ((type == 2 || type == 6) && shape->GetWidth() == 0)
                break;
            G_Polygon outline;
            shape->ToPolygon(outline, GetArcAccuracy());
            outline.ConvertArcs(GetArcAccuracy());
            *area += outline.GetArea();
            break;
        }
        case 4:
        case 5:
            static_cast<Reference&>(*e).CalcArea(area, mask);
            break;
        // This type is known but has no area to add; a type without a case throws, leaving in
        // *area what was summed so far.
        case 3:
            break;
        default:
            throw BoolAlgebraException("Unknown element in element list", nullptr, 9, 0);
        }
    }
    return true;
}

void ElementList::AddFlagsToAll(int flags, bool selectedOnly) {
    for (const auto& e : elements_) {
        if (!selectedOnly || e->GetSelect())
            e->AddFlags(static_cast<std::uint16_t>(flags));
    }
}

void ElementList::TransformByFlags(const Matrix& m, int mask) {
    if (elements_.empty())
        return;
    for (const auto& e : elements_) {
        if (MeetsMask(*e, mask))
            e->Transform(m);
    }
    box_.SetValid(0);
    CalcBoundingBox();
    // A transformation can change the order of the box areas: a 10 by 10 square has a box area of
    // 100, but about 200 after a turn of 45 degrees.
    sorted_ = 0;
}

// ---- Structure ----

Structure::Structure() = default;

Structure::Structure(const std::string& name) : name_(name) {}

Structure::Structure(const Structure& other)
    : ElementList(), name_(other.name_), usage_(other.usage_), value_(other.value_) {
    // The base class operator is named explicitly because Structure's own assignment is deleted;
    // it clones the elements into the still empty list.
    ElementList::operator=(other);
}

Structure::~Structure() = default;

BoundingBox* Structure::Flatten(ElementList* target, Matrix* m, bool onlySelected, int select,
                                int flags, bool resolve) {
    Matrix identity;
    if (!m)
        m = &identity;
    const bool external = target != this;
    // Each external call uses up one reference. With a count of 2, the first call leaves 1 and
    // hands out clones, and the second leaves 0 and gives the elements themselves away.
    if (external)
        --usage_;

    // The references to resolve; those still needed by later users stay listed here as well.
    struct Gathered {
        Reference* reference;
        std::unique_ptr<Element> owned; // set when the reference left this structure
    };
    std::vector<Gathered> gathered;
    // An external call without resolve gathers nothing, so its references reach the target through
    // CopyTo like other elements.
    if (resolve || !external) {
        // The references are picked before anything changes, since Unlink alters the list being
        // walked and an in-place call appends new elements to it.
        std::vector<Element*> picked;
        for (const auto& e : GetElements()) {
            if (!IsReference(*e))
                continue;
            // With onlySelected, an in-place call takes just the selected references and an
            // external call takes none.
            if (onlySelected && (external || !e->GetSelect()))
                continue;
            picked.push_back(e.get());
        }
        for (Element* e : picked) {
            Gathered g{static_cast<Reference*>(e), nullptr};
            // The reference leaves the list unless this is an external call with users still to
            // come, who will need it again.
            if (!(external && usage_ != 0))
                g.owned = Unlink(e);
            gathered.push_back(std::move(g));
        }
    }

    for (Gathered& g : gathered) {
        // In place, the copies take their selection and operand flags from the reference they
        // replace; an external call passes on the values it was given.
        if (!external) {
            const Element& r = *g.reference;
            select = r.GetSelect() ? 1 : 0;
            const bool a = r.IsOperandA(), b = r.IsOperandB();
            if (a && b)
                flags = kOperandAFlag | kOperandBFlag;
            else if (b)
                flags = kOperandBFlag;
            else if (a)
                flags = kOperandAFlag;
        }
        g.reference->Flatten(target, m, select, flags, resolve);
        // An owned reference is deleted with the gathered list; the others stay listed here.
    }
    gathered.clear();

    // Once no user is left the elements are moved, and this structure ends up without them.
    if (external && target)
        CopyTo(*target, *m, usage_ <= 0, select, flags, resolve);

    BoundingBox* box = CalcBoundingBox();
    ClearSorted();
    return box;
}

// ---- StructureLibrary ----

StructureLibrary::StructureLibrary() : placement_(std::make_unique<Matrix>()) {}

StructureLibrary::~StructureLibrary() {
    // The top structure may also be in the list, and destroying both members as they stand would
    // then delete it twice; Clear sorts that out.
    Clear();
}

void StructureLibrary::AddStructure(Structure* structure) {
    structures_.emplace_back(structure);
}

void StructureLibrary::SetTopStructure(Structure* structure) {
    // Resetting a unique_ptr to the pointer it already holds would delete the structure and keep a
    // dangling pointer.
    if (top_.get() != structure)
        top_.reset(structure);
    box_.SetValid(0);
}

// The search goes in list order, so of two structures with the same name the one added first is
// found. A null name finds nothing.
Structure* StructureLibrary::FindStructure(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& s : structures_) {
        if (EqualNoCase(s->GetName(), name))
            return s.get();
    }
    return nullptr;
}

BoundingBox* StructureLibrary::CalcBoundingBox() {
    box_.Reset();
    box_.SetValid(1);
    if (top_)
        box_ = *top_->CalcBoundingBox();
    return &box_;
}

void StructureLibrary::Clear() {
    // With the counts at 0 the loop below deletes structures whose references were never
    // flattened; otherwise it would leave them listed.
    for (auto& s : structures_)
        s->ResetUsage();
    for (auto it = structures_.begin(); it != structures_.end();) {
        if (it->get() == top_.get()) {
            // A top structure that was listed too is deleted once, below.
            (void)it->release();
            it = structures_.erase(it);
        } else if ((*it)->GetUsage() <= 0) {
            it = structures_.erase(it);
        } else {
            ++it;
        }
    }
    top_.reset();
    // This pointer is not owned and may refer to a structure deleted just now.
    second_ = nullptr;
    value_ = 0;
}
