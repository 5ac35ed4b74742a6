// The polygon Boolean operations of an element list: operands by their flags, combined by the
// kit, results as Boundary elements at the head of the list.
#include "geometry/boolengine.h"
#include "geometry/lists.h"

namespace {

// The kit code of each operation code.
constexpr int kKitCodes[8] = {kKitIntersection, kKitUnion,  kKitExclusiveOr, kKitAMinusB,
                              kKitBMinusA,      kKitSmooth, kKitRing,        kKitCorrection};

void SetUp(BoolEngine& engine) {
    const KitSettings k = MakeKitSettings(CurrentBoolSettings());
    engine.SetMarge(k.marge);
    engine.SetGrid(k.grid);
    engine.SetScale(k.scale);
    engine.SetRingWidth(k.ringWidth);
    engine.SetLength5(k.length5);
    engine.SetCorrection(k.correction);
    engine.SetLength7(k.length7);
    engine.SetValue8(k.value8);
    engine.SetLargestWhole(CurrentBoolSettings().GetOuterRingsBeyondLargest());
}

// Shapes of types 1, 6, 7 and 8, and paths with a width, meeting a mask go to that group as
// straight-edged polygons.
void HandOperands(const ElementList& list, BoolEngine& engine, int maskA, int maskB) {
    for (const auto& e : list.GetElements()) {
        const int type = e->GetType();
        const auto* shape = dynamic_cast<const Shape*>(e.get());
        if (!shape)
            continue;
        const bool operand = type == 1 || type == 6 || type == 7 || type == 8 ||
                             (type == 2 && shape->GetWidth() != 0);
        if (!operand)
            continue;
        for (const auto& [mask, group] : {std::pair{maskA, 0}, std::pair{maskB, 1}}) {
            if ((e->GetFlags() & mask) == 0)
                continue;
            G_Polygon polygon;
            shape->ToPolygon(polygon, GetArcAccuracy());
            // The kit takes straight edges only, whatever the shape.
            if (polygon.HasArcs() || polygon.ContainsArc())
                polygon.ConvertArcs(GetArcAccuracy());
            if (polygon.GetCount() > 2)
                engine.AddPolygon(group, polygon);
        }
    }
}

} // namespace

void ElementList::Operation(unsigned code, int maskA, int maskB, int resultLayer, bool keep,
                            int kitFlag) {
    // Refused before anything reaches the kit.
    if (code > 7)
        throw BoolAlgebraException("Wrong operation", "Command Error", 9, 0);
    for (const auto& e : elements_) {
        Structure* s = e->GetStructure();
        if (!s || s->GetProcessed())
            continue;
        s->Operation(code, maskA, maskB, resultLayer, keep, kitFlag);
        s->SetProcessed();
        s->ClearSorted();
    }
    BoolEngine engine;
    SetUp(engine);
    HandOperands(*this, engine, maskA, maskB);
    engine.Run(kKitCodes[code], kitFlag);
    if (!keep)
        DeleteLayer(resultLayer);
    while (G_Polygon* polygon = engine.NextResult()) {
        auto* result = new Boundary(polygon, resultLayer);
        result->CalcBoundingBox();
        AddHead(result);
    }
    CalcBoundingBox();
}

bool ElementList::HasOverlap(int maskA, int maskB) {
    BoolEngine engine;
    SetUp(engine);
    HandOperands(*this, engine, maskA, maskB);
    return engine.Crossing();
}
