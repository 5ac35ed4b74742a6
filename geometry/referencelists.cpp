// What a structure reference asks of the element lists: its box, hit test, area and flattening.
#include "geometry/lists.h"

BoundingBox* StructureReference::CalcBoundingBox() {
    box_.Reset();
    box_.SetValid(1);
    // Without a structure the box stays empty at the placement.
    if (structure_)
        box_ = *structure_->CalcBoundingBox();
    box_.Transform(*placement_);
    return &box_;
}

bool StructureReference::PointOn(const Point& p) {
    if (!box_.PointInBox(p, 0) || !structure_)
        return false;
    Matrix inverse = *placement_;
    // A placement without an inverse leaves the copy as it stands.
    inverse.Invert();
    Point local = p;
    local.Transform(inverse);
    return structure_->Select(local, 4) != nullptr;
}

void StructureReference::Flatten(ElementList* target, Matrix* m, int select, int flags,
                                 int resolve) {
    if (!structure_)
        return;
    Matrix identity;
    if (!m)
        m = &identity;
    const Matrix saved = *m;
    *m = *m * *placement_;
    structure_->Flatten(target, m, false, select, flags, resolve != 0);
    *m = saved;
}

bool StructureReference::CalcArea(double* area, int mask) {
    if (structure_)
        structure_->CalcArea(area, mask);
    return true;
}
