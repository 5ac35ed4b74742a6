// Geometry records of an interpreted program for the tests.
#include "lastpunch/tests/interpretedrecords.h"

#include "unloadlayout/core/partgeometry.h"

#include <algorithm>

namespace lasthittest {

// Blocks without shapes get no record, but their text is still stored, so a record's line index is
// also its position in blockTexts. On false, the list keeps the records of the earlier blocks,
// blockTexts ends with the failing block's text, and the list's bounding box is not computed.
bool RecordsOfProgram(const NcShapeLib& interpreter, GcdGeoList& list,
                      std::vector<std::string>& blockTexts) {
    blockTexts.clear();
    int index = 0;
    for (GCode* block : interpreter.GetGCodeList()) {
        blockTexts.emplace_back(block->GetGCodesString());
        if (block->HasShape()) {
            const bool laser = block->IsLaserCut() != 0;
            GcodeGeo* record =
                laser ? new GcodeGeo()
                      : new PunchGeo(block->tool ? block->tool->Clone() : nullptr, block->Angle());
            record->SetText(block->GetGCodesString());
            record->SetPatternType(block->GetPatternType());
            record->SetLineIndex(index);
            record->SetPosition(block->x, block->y);
            for (const GCodePrims* shape : block->GetShapes()) {
                Element* element = nullptr;
                const int built = BuildShapeElement(*shape, laser, element);
                // The record is not in the list yet at this point, so it is deleted here rather
                // than left to the list.
                if (built < 0) {
                    delete record;
                    return false;
                }
                // A shape that gives no element is skipped before its hit point is added, which
                // keeps element n and hit point n of a punch record paired.
                if (built == 0)
                    continue;
                element->CalcBoundingBox();
                if (!laser)
                    static_cast<PunchGeo*>(record)->AddHitPoint(shape->x, shape->y);
                record->AddElement(element);
            }
            list.Append(record);
        }
        ++index;
    }
    list.CalcBoundingBox();
    return true;
}

std::vector<Point> PunchedHits(const NcShapeLib& interpreter, double unit) {
    std::vector<Point> hits;
    for (GCode* block : interpreter.GetGCodeList())
        if (block->HasShape() && !block->IsLaserCut())
            for (const GCodePrims* shape : block->GetShapes())
                hits.emplace_back(shape->x * unit, shape->y * unit);
    // Sorting by X, then by Y, makes the result independent of the punching order: (2, 1), (1, 5),
    // (1, 3) becomes (1, 3), (1, 5), (2, 1).
    std::sort(hits.begin(), hits.end(), [](const Point& a, const Point& b) {
        return a.GetX() != b.GetX() ? a.GetX() < b.GetX() : a.GetY() < b.GetY();
    });
    return hits;
}

} // namespace lasthittest
