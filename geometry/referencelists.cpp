// What a structure reference needs of the element lists: its box, hit test, area and
// flattening. Until the element lists are built these answer as for a structure without
// elements.
#include "geometry/elements.h"

BoundingBox* StructureReference::CalcBoundingBox() {
    // The box of an empty structure at its placement.
    box_.Reset();
    box_.SetValid(1);
    box_.Transform(*placement_);
    return &box_;
}

bool StructureReference::PointOn(const Point& p) {
    if (!box_.PointInBox(p, 0))
        return false;
    // An empty structure has nothing to hit.
    return false;
}

void StructureReference::Flatten(ElementList*, Matrix*, int, int, int) {}

bool StructureReference::CalcArea(double*, int) {
    return true;
}
