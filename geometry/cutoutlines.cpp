// The outlines cut free by a part's punching.
#include "geometry/cutoutlines.h"

#include <vector>

bool ElementFirstPoint(Element& element, Point& p) {
    if (auto* b = dynamic_cast<Boundary*>(&element)) {
        if (b->GetPolygon()->GetCount() == 0)
            return false;
        p = b->GetPolygon()->GetSegment(0)->GetVertex();
        return true;
    }
    if (auto* path = dynamic_cast<Path*>(&element)) {
        if (path->GetPolyline()->GetCount() == 0)
            return false;
        p = path->GetPolyline()->GetSegment(0)->GetVertex();
        return true;
    }
    if (auto* c = dynamic_cast<Circle*>(&element)) {
        p = *c->GetCentre();
        return true;
    }
    return false;
}

void MarkCutOutlines(ElementList& outlines, ElementList& punched) {
    // Only the selected outlines (the punched ones) are looked for: a part cut by the laser alone
    // costs one pass over its outlines, not one per result.
    std::vector<std::pair<Element*, Point>> selected;
    for (const auto& g : punched.GetElements()) {
        Point p;
        if (g->GetSelect() && ElementFirstPoint(*g, p))
            selected.emplace_back(g.get(), p);
    }
    for (const auto& e : outlines.GetElements()) {
        e->SetOperandA(true);
        auto* outline = dynamic_cast<Boundary*>(e.get());
        if (outline == nullptr || outline->GetPolygon()->GetState() == 0)
            continue;
        std::vector<Element*> inside;
        for (auto& [g, p] : selected)
            if (g != nullptr && outline->PointInside(p, 0.0001)) {
                inside.push_back(g);
                g = nullptr;
            }
        for (Element* g : inside)
            punched.Delete(g);
        if (!inside.empty())
            e->SetLastMark(true);
    }
}
