// Parts, their hit lists and cup placement, and the punch-block records.
#include "lastpunch/model/part.h"

#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The point tests of a hit run with the Boolean epsilon at 0.0001; the program's value comes back
// however the test ends.
class HitTestEpsilon {
  public:
    HitTestEpsilon() : previous_(CurrentBoolSettings().SetEpsilon(0.0001)) {}
    ~HitTestEpsilon() { CurrentBoolSettings().SetEpsilon(previous_); }
    // Copying is barred because a copy's end would put the old epsilon back while the original's
    // test is still running.
    HitTestEpsilon(const HitTestEpsilon&) = delete;
    HitTestEpsilon& operator=(const HitTestEpsilon&) = delete;

  private:
    double previous_;
};

// The first vertex of an element's outline: a chain's first vertex, a circle's outline's.
bool firstOutlineVertex(const Element& element, Point& p) {
    const G_Polyline* chain = nullptr;
    // Declared outside the branches because the chain may point into it until the vertex has been
    // read.
    G_Polygon circleOutline;
    if (element.GetType() == kBoundaryType)
        chain = static_cast<const Boundary&>(element).GetPolygon();
    else if (element.GetType() == kPathType)
        chain = static_cast<const Path&>(element).GetPolyline();
    else if (element.GetType() == kCircleType) {
        static_cast<const Circle&>(element).ToPolygon(circleOutline, GetArcAccuracy());
        chain = &circleOutline;
    }
    if (!chain || chain->GetCount() == 0)
        return false;
    p = chain->GetSegment(0)->GetVertex();
    return true;
}

// An element's point test: a boundary's inside test, any other element's point test.
bool elementHolds(Element& element, const Point& p) {
    if (element.GetType() == kBoundaryType)
        return static_cast<Boundary&>(element).PointInside(p, 0);
    return element.PointOn(p);
}

// The outline of a shape with its arcs flattened within `accuracy`.
void flatOutline(const Element& element, G_Polygon& out, double accuracy) {
    out.Clear();
    // An element that is not a shape leaves the outline empty, so loops over its vertices do
    // nothing.
    if (const auto* shape = dynamic_cast<const Shape*>(&element)) {
        shape->ToPolygon(out, accuracy);
        out.ConvertArcs(accuracy);
    }
}

// Distance from a point to a straight segment.
double segmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.GetX() - a.GetX(), dy = b.GetY() - a.GetY();
    const double length2 = dx * dx + dy * dy;
    // A segment of zero length keeps t at 0 and is measured as its start point. Otherwise t is
    // held between the ends: from (5,3) to the segment (0,0)-(4,0), t is 20/16, cut to 1, and the
    // distance is that to (4,0).
    double t = 0;
    if (length2 > 0)
        t = std::clamp(((p.GetX() - a.GetX()) * dx + (p.GetY() - a.GetY()) * dy) / length2, 0.0,
                       1.0);
    return std::hypot(p.GetX() - (a.GetX() + t * dx), p.GetY() - (a.GetY() + t * dy));
}

// True when an edge of the outline enters the disc of the cup: the cup circle crosses the hole's
// outline (or holds it).
bool cupCrossesOutline(const Circle& cup, const G_Polygon& outline) {
    const std::size_t n = outline.GetCount();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = outline.GetSegment(i)->GetVertex();
        // The modulo joins the last vertex to the first, which closes the outline.
        const Point& b = outline.GetSegment((i + 1) % n)->GetVertex();
        // The comparison is strict, so an edge that only touches the cup's circle does not count
        // as crossing it.
        if (segmentDistance(*cup.GetCentre(), a, b) < cup.GetRadius())
            return true;
    }
    return false;
}

// One cup against the part: every vertex on the outer boundary, no hole in reach of it.
bool cupRestsOnPart(Circle& cup, Element& outer, const ElementList& contours) {
    const BoundingBox cupBox = *cup.CalcBoundingBox();
    // The box comparison is a cheap first test: a result of 2 is treated as boxes lying apart, so
    // the cup cannot rest on this part.
    if (outer.GetBoundingBox()->Intersect(&cupBox, 0) == 2)
        return false;
    G_Polygon cupOutline;
    flatOutline(cup, cupOutline, 0.001);
    for (const auto& s : cupOutline.GetSegments())
        if (!elementHolds(outer, s->GetVertex()))
            return false;
    bool first = true;
    for (const auto& owned : contours.GetElements()) {
        // The first contour is skipped; the remaining ones are tested as holes.
        if (first) {
            first = false;
            continue;
        }
        Element& hole = *owned;
        if (hole.GetBoundingBox()->Intersect(&cupBox, 0) == 2)
            continue;
        // A hole is tested in three ways, because none covers all cases. Cup vertices inside the
        // hole show a cup lying over it, the edge test finds a hole boundary passing between cup
        // vertices, and hole vertices inside the cup show a hole lying under it.
        for (const auto& s : cupOutline.GetSegments())
            if (elementHolds(hole, s->GetVertex()))
                return false;
        G_Polygon holeOutline;
        flatOutline(hole, holeOutline, 0.001);
        if (cupCrossesOutline(cup, holeOutline))
            return false;
        const auto* shape = dynamic_cast<const Shape*>(&hole);
        const double width = shape ? shape->GetWidth() : 0;
        for (const auto& s : holeOutline.GetSegments())
            if (cupOutline.PointInPolygon(s->GetVertex(), width) != 0)
                return false;
    }
    return true;
}

void drawHitElement(DoubleDC* dc, const Element& e) {
    if (e.GetType() == kCircleType) {
        const auto& c = static_cast<const Circle&>(e);
        dc->DrawCircle(c.GetCentre()->GetX(), c.GetCentre()->GetY(), c.GetRadius());
    } else {
        dc->DrawPath(e);
    }
}

} // namespace

// ---- Part ----

Part::Part(ElementList* contours, Element* outerBoundary)
    : contours_(contours), outer_(outerBoundary) {
    // The boxes are computed once here, because GetBox and the cup test read them without
    // computing them.
    if (contours_)
        contours_->CalcBoundingBox();
    if (outer_)
        outer_->CalcBoundingBox();
}

Part::~Part() = default;

void Part::GetBox(BoundingBox& box) const {
    box = *contours_->GetBoundingBox();
}

// Judges the hit by a single point, the first vertex of its outline, against the first contour
// only. Holes are not consulted. A null hit, a first contour that is not a boundary or an outline
// without vertices gives 0.
int Part::ContainsHit(Element* hit) const {
    Point p;
    const Element* outer = contours_ ? contours_->GetFirst() : nullptr;
    if (!hit || !outer || outer->GetType() != kBoundaryType || !firstOutlineVertex(*hit, p))
        return 0;
    // This must stay a named local. A temporary would end at once, and the test below would run
    // with the old epsilon.
    HitTestEpsilon epsilon;
    return static_cast<const Boundary&>(*outer).GetPolygon()->PointInPolygon(p, 0) != 0 ? 1 : 0;
}

// Keeps the last hit at the end of hits_, with hasLast_ telling whether the final entry is one.
// The only element returned is a last hit that was displaced; null stands for a plain addition as
// well as for a refusal.
Element* Part::AddHit(Element* hit, int isLast) {
    if (!ContainsHit(hit))
        return nullptr;
    const LastHitView* view = CurrentView();
    // Without a view the mode is 0, so the limit applies. Only last-hit mode on its own is exempt
    // from it.
    const unsigned mode = view ? view->GetModeBits() & (kModeLastHit | kModeCornerHit) : 0;
    if (mode != kModeLastHit && GetHitCount() >= kMaxCornerHits) {
        notice::messageBox("You cannot assign more than 19 corner hits! ", "", notice::Buttons::Ok,
                           notice::Icon::None);
        return nullptr;
    }
    auto found = std::find(hits_.begin(), hits_.end(), hit);
    if (isLast) {
        if (found != hits_.end()) {
            // The flag must fall with the entry. With A, B and B as the last hit, adding B again
            // leaves only A; with the flag still up, the code below would replace A as if it were
            // the last hit.
            if (hasLast_ && std::next(found) == hits_.end())
                hasLast_ = 0;
            hits_.erase(found);
        }
        if (hasLast_ && !hits_.empty()) {
            // With A, L in the list and L as the last hit, a new hit N gives A, N and returns L.
            // The caller then has to release L.
            Element* replaced = hits_.back();
            hits_.back() = hit;
            return replaced;
        }
        hits_.push_back(hit);
        hasLast_ = 1;
        return nullptr;
    }
    if (found != hits_.end())
        return nullptr;
    // A corner hit goes in front of the last hit: A, L plus C becomes A, C, L.
    if (hasLast_ && !hits_.empty())
        hits_.insert(hits_.end() - 1, hit);
    else
        hits_.push_back(hit);
    return nullptr;
}

void Part::RemoveHit(Element* hit, LastHitView* view) {
    auto found = std::find(hits_.begin(), hits_.end(), hit);
    if (found != hits_.end()) {
        // When the last hit goes, the flag goes too, so the corner hit now at the end is not
        // mistaken for it.
        if (hasLast_ && std::next(found) == hits_.end())
            hasLast_ = 0;
        hits_.erase(found);
    }
    // The box is redrawn even when this part did not hold the hit.
    if (view && hit)
        view->RedrawBox(*hit->GetBoundingBox());
}

// First selects each cup that rests on the part, then takes back groups that are not complete. The
// first pass never deselects, so a cup selected before the call stays on unless a group removes
// it.
void Part::PlaceCups(Circle* cups, int count, const CupGroups& groups) {
    if (!outer_ || !contours_)
        return;
    for (int i = 0; i < count; ++i)
        if (cupRestsOnPart(cups[i], *outer_, *contours_))
            cups[i].SetSelect(true);
    for (const CupGroup& g : groups) {
        const int members = std::clamp(g.count, 0, static_cast<int>(g.cups.size()));
        bool whole = true, inRange = true;
        for (int m = 0; m < members; ++m) {
            // Group members are numbered from 1, the array from 0. One number out of range makes
            // the whole group be skipped, so the loop below indexes only existing cups.
            const int cup = g.cups[static_cast<size_t>(m)];
            if (cup < 1 || cup > count)
                inRange = false;
            else if (!cups[cup - 1].GetSelect())
                whole = false;
        }
        if (!inRange || whole)
            continue;
        // A group holds together or not at all: if only cup 1 of the group 1, 2 rests on the part,
        // both go off. Groups are handled in order, so a cup switched off here counts as missing
        // in a later group that shares it.
        for (int m = 0; m < members; ++m)
            cups[g.cups[static_cast<size_t>(m)] - 1].SetSelect(false);
    }
}

void Part::DrawHits(DoubleDC* dc, LastHitView* canvas) const {
    if (!dc || !canvas || hits_.empty())
        return;
    const CanvasPens& pens = canvas->GetPens();
    const Pen* before = dc->SelectPen(&pens.hit);
    // The final hit gets its own pen when neither assignment mode is on or when the cup masks have
    // been computed. Otherwise all hits are drawn alike.
    const bool lastPen =
        (canvas->GetModeBits() & (kModeLastHit | kModeCornerHit)) == 0 || SuctionCupMasksComputed();
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (i + 1 == hits_.size() && lastPen)
            dc->SelectPen(&pens.lastHit);
        drawHitElement(dc, *hits_[i]);
    }
    if (before)
        dc->SelectPen(before);
}

// ---- PartList ----

PartList::~PartList() = default;

// The list takes ownership of the part, so the caller must not delete it. RemoveAll ends the
// parts, and pointers obtained from GetAt or FindPart go stale with them.
int PartList::Append(Part* part) {
    parts_.emplace_back(part);
    return GetCount();
}

void PartList::RemoveAll() {
    parts_.clear();
}

Part* PartList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return parts_[static_cast<size_t>(index)].get();
}

int PartList::GetHitTotal() const {
    int total = 0;
    for (const auto& p : parts_)
        total += p->GetHitCount();
    return total;
}

// The first part in list order that contains the hit wins; null means that none does.
Part* PartList::FindPart(Element* hit) const {
    for (const auto& p : parts_)
        if (p->ContainsHit(hit) == 1)
            return p.get();
    return nullptr;
}

// ---- PunchGeo ----

PunchGeo::PunchGeo(Tool* tool, double angle) : tool_(tool), angle_(angle) {}

// The tool is cloned, so that the copy does not share it with the original; a missing tool stays
// null.
PunchGeo::PunchGeo(const PunchGeo& other)
    : GcodeGeo(other), hitPoints_(other.hitPoints_),
      tool_(other.tool_ ? other.tool_->Clone() : nullptr), angle_(other.angle_) {}

PunchGeo::~PunchGeo() = default;

PunchGeo* PunchGeo::Clone() const {
    return new PunchGeo(*this);
}

// Elements and hit points run in step: the point at index i belongs to element i. Elements are
// matched by address, and one without a point of its own gives false.
bool PunchGeo::FindHitPoint(const Element* element, Point& point) const {
    std::size_t i = 0;
    for (const auto& e : GetElementList()->GetElements()) {
        if (i >= hitPoints_.size())
            return false;
        if (e.get() == element) {
            point = hitPoints_[i];
            return true;
        }
        ++i;
    }
    return false;
}

int PunchGeo::CountMarked() const {
    int n = 0;
    // An element both marked and selected counts once.
    for (const auto& e : GetElementList()->GetElements())
        if (e->GetLastMark() || e->GetSelect())
            ++n;
    return n;
}

// Measures only the first two hit points and takes their distance as the pitch, scaled by the
// program's unit factor. With fewer than two points the argument is left unchanged.
bool PunchGeo::GetPitch(double& pitch) const {
    if (hitPoints_.size() < 2)
        return false;
    pitch = std::hypot(hitPoints_[1].GetX() - hitPoints_[0].GetX(),
                       hitPoints_[1].GetY() - hitPoints_[0].GetY()) *
            ProgramUnitFactor(CurrentApp().m_bMetric);
    return true;
}

void PunchGeo::AddPrimitive(drawPrim::Prim* primitive) {
    primitives_.emplace_back(primitive);
}

void PunchGeo::Draw(DoubleDC* dc) {
    if (GetElementList()->IsEmpty())
        return;
    if (primitives_.empty()) {
        GcodeGeo::Draw(dc);
        return;
    }
    for (const auto& prim : primitives_) {
        switch (prim->Type()) {
        case drawPrim::LINE: {
            // The interpreter exports no line class: its ends are the four doubles after the
            // primitive's base (start x, start y, end x, end y).
            double ends[4];
            // Stops the build if the layout gains padding or members, because the copy below
            // relies on the four doubles following the base directly.
            static_assert(sizeof(drawPrim::Line) == sizeof(drawPrim::Prim) + sizeof ends);
            std::memcpy(ends, reinterpret_cast<const unsigned char*>(prim.get()) +
                                  sizeof(drawPrim::Prim),
                        sizeof ends);
            dc->DrawLine(ends[0], ends[1], ends[2], ends[3]);
            break;
        }
        case drawPrim::CIRCLE: {
            const auto& c = static_cast<const drawPrim::Circ&>(*prim);
            // The arc starts and ends at the same point, the circle's rightmost, which stands for
            // a full circle.
            dc->DrawArc(c.cx + c.r, c.cy, c.cx + c.r, c.cy, c.cx, c.cy);
            break;
        }
        case drawPrim::ARC: {
            const auto& a = static_cast<const drawPrim::CircArc&>(*prim);
            dc->DrawArc(a.sx, a.sy, a.ex, a.ey, a.cx, a.cy);
            break;
        }
        }
    }
    // The special tool's check outlines in the driver's first pen.
    const Pen* before = dc->SelectPen(dc->GetPen(0));
    GcodeGeo::Draw(dc);
    if (before)
        dc->SelectPen(before);
}
