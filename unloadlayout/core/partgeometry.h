// The part geometry of the unloading layout documents: a part program as NcShapeLib interpreted
// it turned into element structures (one per block, the special tools' drawing apart, a copy of
// every punched or cut outline), the punching simulated to find what it cuts free, and the piece
// checked into the part's outline with its holes. The layout documents call these unchanged;
// CoreStage calls them for the true outlines of the parts it nests.
#pragma once

#include "geometry/lists.h"
#include "unloadlayout/core/runmode.h"

class GCodePrims;
namespace drawPrim {
class Prim;
}
class NcShapeLib;

// The part-remover values of a program's comment block, in the editor's length unit.
struct KzInfo {
    double offsetX = 0;  // "(KZ_PARTRELEASE_OFFSET_X": last-hit offset
    double offsetY = 0;  // "(KZ_PARTRELEASE_OFFSET_Y"
    double armX = 0;     // "(KZ_ARM_X"
    double armY = 0;     // "(KZ_ARM_Y"
    double armO = 0;     // "(KZ_ARM_O"
    int lastHitTool = 0; // "(KZ_PARTRELEASE_T"
    int spare = 0;
};

// The build reads the run state's metric switch (lengths in centimetres, comment values read in
// millimetres) and forced last hit (every part's last-hit tool is 200).

// Structure names the build gives.
constexpr const char* kSpToolStructureName = "SpTool";

// One shape's primitives as one element on layer 0: a circle as a boundary, a line or an arc as a
// path, two circles as a ring (a closed path as wide as their radii differ), more primitives as a
// chain from the end of the first that the second does not touch (a path for a laser cut, else a
// boundary; a line that does not join ends the chain there). 1 with the element (the caller's),
// 0 for a shape without primitives, -1 when the first two primitives share no end. With
// `wholeChain` a line that does not join fails the shape as well (-1), as the last-hit program
// builds its shapes.
int BuildShapeElement(const GCodePrims& shape, bool laserCut, Element*& element,
                      bool wholeChain = false);

// The start and end of a line or an arc of the interpreter; false for any other primitive.
bool PrimitiveEnds(const drawPrim::Prim& prim, Point& start, Point& end);

// Fills the empty library with one structure per block that has shapes (named with the block
// text) and, when special tools drew anything beside their check outlines, the "SpTool"
// structure; the part structure (named with the interpreter's file name) referring to them all is
// the library's top and second structure. `outlines` receives a copy of every punched or cut
// outline as operand A (punched ones selected), pushed 0.0001 outwards so that touching hits
// overlap. `kz` receives the comment values the program names; the others keep what they hold.
// 0, or -1 when nothing was built or a shape's primitives do not join ("No connectivity").
int BuildPartGeometry(NcShapeLib& interpreter, StructureLibrary& library, Structure& outlines,
                      KzInfo& kz, bool wholeChain = false);
// The same with a zeroed comment record of its own.
int BuildPartGeometry(NcShapeLib& interpreter, StructureLibrary& library, Structure& outlines);
// Only the copies of BuildPartGeometry's `outlines`, for a caller that simulates the part and
// draws nothing: no block structure is kept beside them (a part's hundred thousand hits are then
// held once through the simulation) and no comment is read. 0, or -1 as BuildPartGeometry.
int BuildSimulationCopies(NcShapeLib& interpreter, Structure& outlines);

// Unites the outlines (results on layer 1 before the copies, which stay on layer 0 only until
// they are matched) and keeps the results, largest first, each operand A; a result holding link
// edges that encloses punched outlines carries the last mark. False after "Part Simulation fail
// for %s" (no result) or "Found tab in part %s" (the largest result holds no link edges: the
// punching does not cut the part free).
bool SimulatePart(StructureLibrary& library, Structure& outlines);

// Turns a simulated outline (the piece's first element, with link edges) into the part's outline:
// the contour the punching cut around the part, the other elements of the piece that lie in it,
// and the leftovers that lie in it as holes; then the correction (distance 0.00001) adds its
// results on layer 0 at the head of the piece: first the part's outer ring, then its holes. 1 on
// success, 0 when the first element is no boundary, -1 when the cut contour has more than one
// ring inside it.
int CheckPiece(Structure& piece, Structure& leftovers);

// Keeps a result's outer ring (its edges of link kind 0) and drops the rings its links join to it.
void KeepOuterRing(G_Polygon& polygon);

// The correction runs at its own distance; the program's distance comes back however the
// operation ends (the piece check and the stacking-cell outline use it alike).
class ScopedCorrectionDistance {
  public:
    explicit ScopedCorrectionDistance(double distance);
    ~ScopedCorrectionDistance();
    ScopedCorrectionDistance(const ScopedCorrectionDistance&) = delete;
    ScopedCorrectionDistance& operator=(const ScopedCorrectionDistance&) = delete;

  private:
    BoolSettings& settings_;
    double previous_;
};

// The distance of every correction of the layout documents.
constexpr double kPieceCorrectionDistance = 0.00001;
