// The part geometry of the layout documents: element building from the interpreter's shapes, the
// punching simulation and the piece check.
#include "unloadlayout/core/partgeometry.h"

#include "geometry/cutoutlines.h"

#include "ncshape/ncshapelib.h"
#include "unloadlayout/core/layoutstrings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The documents' messages: a plain box with OK, captioned with the program's title.
void show(const std::string& text) {
    LayoutMessage(text);
}

std::string withName(const char* format, const std::string& name) {
    // The first call only measures. The second may write size() + 1 bytes because its terminator
    // falls on the string's own; a failed measurement gives an empty text.
    const int n = std::snprintf(nullptr, 0, format, name.c_str());
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, name.c_str());
    return text;
}

// The start and end of a line or an arc.
struct Ends {
    drawPrim::Point start, end;
};

// The library exports no line class: a line's ends are its four doubles right after the
// primitive's base, in the order start x, start y, end x, end y.
struct LineEnds {
    double sx, sy, ex, ey;
};
// Stops the build if a line holds anything besides the base and the four doubles, since the copy
// below depends on that layout.
static_assert(sizeof(drawPrim::Line) == sizeof(drawPrim::Prim) + sizeof(LineEnds));

LineEnds lineEnds(const drawPrim::Prim& line) {
    // The primitive must be of type LINE; for another type these bytes would be something else.
    // Callers check Type() first.
    LineEnds l;
    std::memcpy(&l, reinterpret_cast<const unsigned char*>(&line) + sizeof(drawPrim::Prim),
                sizeof l);
    return l;
}

// Other primitives, circles among them, have no ends: the result is false and ends stays
// unchanged.
bool endsOf(const drawPrim::Prim& prim, Ends& ends) {
    if (prim.Type() == drawPrim::LINE) {
        const LineEnds l = lineEnds(prim);
        ends = {{l.sx, l.sy}, {l.ex, l.ey}};
        return true;
    }
    if (prim.Type() == drawPrim::ARC) {
        const auto& a = static_cast<const drawPrim::CircArc&>(prim);
        ends = {{a.sx, a.sy}, {a.ex, a.ey}};
        return true;
    }
    return false;
}

bool same(const drawPrim::Point& a, const drawPrim::Point& b) {
    // The comparison is exact, without a tolerance, so primitives join only where their
    // coordinates are identical.
    return a.x == b.x && a.y == b.y;
}

// The chain's start point from its first two primitives: the end of A not shared with B.
bool jointPoint(const drawPrim::Prim& a, const drawPrim::Prim& b, drawPrim::Point& start) {
    Ends ea, eb;
    if (!endsOf(a, ea) || !endsOf(b, eb))
        return false;
    // The end of A is tried first, so if both ends of A touch B the chain runs from A's own start.
    // With A from (0, 0) to (10, 0) and B from (10, 5) to (10, 0), the shared point is (10, 0) and
    // the start is (0, 0).
    if (same(ea.end, eb.start) || same(ea.end, eb.end)) {
        start = ea.start;
        return true;
    }
    if (same(ea.start, eb.start) || same(ea.start, eb.end)) {
        start = ea.end;
        return true;
    }
    return false;
}

// The segment starts at the given point, which may be either end of the arc, because the chain can
// run against the arc's own direction. It holds no end point: that is the vertex of the segment
// added next.
Arc_Seg* arcSegment(const drawPrim::CircArc& arc, double x, double y) {
    double mx = 0, my = 0;
    arc.GetMidPoint(mx, my);
    return new Arc_Seg(x, y, mx, my, arc.cx, arc.cy);
}

// Walks the primitives from p; a line that does not touch p breaks the chain, and what was built
// so far stands as the outline (false then).
bool buildChain(const std::list<drawPrim::Prim*>& prims, drawPrim::Point p, G_Polyline& chain) {
    for (const drawPrim::Prim* prim : prims) {
        if (prim->Type() == drawPrim::LINE) {
            const LineEnds l = lineEnds(*prim);
            // The segment holds only its start, so it is made before p moves on. If the line does
            // not touch p, the unique_ptr frees it again.
            auto seg = std::make_unique<Line_Seg>(p.x, p.y);
            // A line may be drawn either way round: p moves to whichever end it is not at.
            if (same(p, {l.ex, l.ey}))
                p = {l.sx, l.sy};
            else if (same(p, {l.sx, l.sy}))
                p = {l.ex, l.ey};
            else
                return false;
            chain.AddSegment(seg.release());
        } else if (prim->Type() == drawPrim::ARC) {
            const auto& a = static_cast<const drawPrim::CircArc&>(*prim);
            chain.AddSegment(arcSegment(a, p.x, p.y));
            if (same(p, {a.ex, a.ey}))
                p = {a.sx, a.sy};
            else if (same(p, {a.sx, a.sy}))
                p = {a.ex, a.ey};
        }
    }
    // The last primitive still needs its end vertex. In a closed shape this repeats the start
    // point.
    chain.AddSegment(new Line_Seg(p.x, p.y));
    return true;
}

Element* circleBoundary(double cx, double cy, double r) {
    Circle circle(0);
    circle.SetCentre(cx, cy);
    circle.SetRadius(r);
    auto polygon = std::make_unique<G_Polygon>();
    circle.ToPolygon(*polygon, GetArcAccuracy());
    polygon->ConvertArcs(GetArcAccuracy());
    return new Boundary(polygon.release(), 0);
}

Element* linePath(const LineEnds& l) {
    // Two vertices make the line, the second one being its end. Once released, the polyline
    // belongs to the Path.
    auto line = std::make_unique<G_Polyline>();
    line->AddSegment(new Line_Seg(l.sx, l.sy));
    line->AddSegment(new Line_Seg(l.ex, l.ey));
    return new Path(line.release(), 0);
}

Element* arcPath(const drawPrim::CircArc& a) {
    auto line = std::make_unique<G_Polyline>();
    line->AddSegment(arcSegment(a, a.sx, a.sy));
    line->AddSegment(new Line_Seg(a.ex, a.ey));
    line->ConvertArcs(GetArcAccuracy());
    return new Path(line.release(), 0);
}

// One primitive as an element of its own (a shape of one primitive, and the special tools'
// drawing).
Element* singleElement(const drawPrim::Prim& prim) {
    // The caller owns the new element. A type not listed here gives null, which buildElement
    // reports as Nothing.
    switch (prim.Type()) {
    case drawPrim::CIRCLE: {
        const auto& c = static_cast<const drawPrim::Circ&>(prim);
        return circleBoundary(c.cx, c.cy, c.r);
    }
    case drawPrim::LINE:
        return linePath(lineEnds(prim));
    case drawPrim::ARC:
        return arcPath(static_cast<const drawPrim::CircArc&>(prim));
    }
    return nullptr;
}

// Nothing means there was no shape to build, and callers go on to the next; NoConnectivity means
// the primitives do not join, and callers give up.
enum class Built { Element, Nothing, NoConnectivity };

// Chooses the kind of element from the number and types of the primitives: one stands alone, two
// circles at the front make a ring, and everything else must be a chain of lines and arcs. With
// wholeChain a break in the chain is an error; without it the part before the break is used.
Built buildElement(const GCodePrims& shape, bool laserCut, std::unique_ptr<Element>& out,
                   bool wholeChain = false) {
    const std::list<drawPrim::Prim*>& prims = shape.GetPrimList();
    if (prims.empty())
        return Built::Nothing;
    const drawPrim::Prim& first = *prims.front();
    if (prims.size() == 1) {
        out.reset(singleElement(first));
        return out ? Built::Element : Built::Nothing;
    }
    const drawPrim::Prim& second = **std::next(prims.begin());
    if (first.Type() == drawPrim::CIRCLE && second.Type() == drawPrim::CIRCLE) {
        // A ring: one closed turn on the inner circle, drawn as wide as the two radii differ.
        const auto& c = static_cast<const drawPrim::Circ&>(first);
        const double d = static_cast<const drawPrim::Circ&>(second).r - c.r;
        auto line = std::make_unique<G_Polyline>();
        const double x = c.cx - c.r - d / 2;
        line->AddSegment(new Arc_Seg(x, c.cy, c.cx + c.r - d / 2, c.cy, c.cx, c.cy));
        line->AddSegment(new Line_Seg(x, c.cy));
        line->ConvertArcs(GetArcAccuracy());
        auto path = std::make_unique<Path>(line.release(), 0);
        path->SetWidth(d);
        out = std::move(path);
        return Built::Element;
    }
    drawPrim::Point start;
    // This also refuses a circle among the first two primitives, unless both are circles, as a
    // circle has no ends to join.
    if (!jointPoint(first, second, start))
        return Built::NoConnectivity;
    // A laser cut is kept as a path along the contour, while a punched shape becomes a boundary,
    // an area.
    if (laserCut) {
        auto line = std::make_unique<G_Polyline>();
        // buildChain must stand first in the condition: it fills the line in any case, and
        // wholeChain only decides whether a break matters.
        if (!buildChain(prims, start, *line) && wholeChain)
            return Built::NoConnectivity;
        line->ConvertArcs(GetArcAccuracy());
        out = std::make_unique<Path>(line.release(), 0);
    } else {
        auto polygon = std::make_unique<G_Polygon>();
        if (!buildChain(prims, start, *polygon) && wholeChain)
            return Built::NoConnectivity;
        polygon->ConvertArcs(GetArcAccuracy());
        out = std::make_unique<Boundary>(polygon.release(), 0);
    }
    return Built::Element;
}

// The copy of an outline that the simulation unites: operand A, pushed 0.0001 outwards (a path
// of no width gets that width), punched ones selected.
Element* simulationCopy(const Element& element, bool laserCut) {
    // Working on a clone keeps the true size of the element that goes into the part. The caller
    // owns the copy.
    Element* copy = element.Clone();
    copy->SetOperandA(true);
    // A path that already has a width, such as a ring, keeps it. Two boundaries that share an edge
    // overlap by 0.0002 after the offset instead of only touching.
    if (auto* path = dynamic_cast<Path*>(copy); path != nullptr && path->GetWidth() == 0)
        path->SetWidth(0.0001);
    else if (auto* boundary = dynamic_cast<Boundary*>(copy))
        boundary->OffsetOutline(0.0001);
    if (!laserCut)
        copy->SetSelect(true);
    return copy;
}

// The comment keys of the part-remover values; the value stands one separator after the key.
void readComment(const char* text, KzInfo& kz) {
    if (text == nullptr)
        return;
    struct Key {
        const char* key;
        double KzInfo::*real;
    };
    static const Key reals[] = {{"(KZ_ARM_X", &KzInfo::armX},
                                {"(KZ_ARM_Y", &KzInfo::armY},
                                {"(KZ_ARM_O", &KzInfo::armO},
                                {"(KZ_PARTRELEASE_OFFSET_X", &KzInfo::offsetX},
                                {"(KZ_PARTRELEASE_OFFSET_Y", &KzInfo::offsetY}};
    const size_t length = std::strlen(text);
    for (const Key& k : reals) {
        const size_t n = std::strlen(k.key);
        // For "(KZ_ARM_X=12.5)" n is 9, the '=' is stepped over, and atof reads 12.5 and stops at
        // the bracket. As length is greater than n, the address is at most that of the terminator.
        // Case is ignored.
        if (length > n && strncasecmp(text, k.key, n) == 0)
            kz.*k.real = std::atof(text + n + 1);
    }
    static const char toolKey[] = "(KZ_PARTRELEASE_T";
    // The size of the array less its terminator, so the key's length is known without strlen.
    const size_t n = sizeof toolKey - 1;
    if (length > n && strncasecmp(text, toolKey, n) == 0)
        kz.lastHitTool = std::atoi(text + n + 1);
}

int layerOf(const Element* element) {
    const auto* shape = dynamic_cast<const Shape*>(element);
    // Gives -1 for a null element, for one that is no Shape and for one that refers to a
    // structure, so these never pass for layer 0 or 1. The shape test must come first, because it
    // guards the call on a null element.
    return shape != nullptr && element->GetStructure() == nullptr ? shape->GetLayer() : -1;
}

// Keeps the segments the predicate accepts, in their order; the state stays.
template <class Keep> void keepSegments(G_Polygon& polygon, Keep keep) {
    G_Polygon kept;
    for (size_t i = 0; i < polygon.GetCount(); ++i) {
        // The index is the position in the unchanged polygon, and the predicate sees each segment
        // once and in order, so it may remember the one before.
        if (keep(i, *polygon.GetSegment(i)))
            kept.AddSegment(polygon.GetSegment(i)->Clone());
    }
    // The state must be copied before the polygon is cleared, as the new list does not carry it by
    // itself.
    kept.SetState(polygon.GetState());
    polygon.Clear();
    polygon = kept;
}

} // namespace

bool PrimitiveEnds(const drawPrim::Prim& prim, Point& start, Point& end) {
    Ends ends;
    // On false the caller's points are left as they were.
    if (!endsOf(prim, ends))
        return false;
    start = Point(ends.start.x, ends.start.y);
    end = Point(ends.end.x, ends.end.y);
    return true;
}

ScopedCorrectionDistance::ScopedCorrectionDistance(double distance)
    : settings_(CurrentBoolSettings()), previous_(settings_.GetCorrection()) {
    settings_.SetCorrection(distance);
}

ScopedCorrectionDistance::~ScopedCorrectionDistance() {
    settings_.SetCorrection(previous_);
}

int BuildShapeElement(const GCodePrims& shape, bool laserCut, Element*& element, bool wholeChain) {
    std::unique_ptr<Element> out;
    const Built built = buildElement(shape, laserCut, out, wholeChain);
    // The caller owns the element; it is null whenever the result is not 1.
    element = out.release();
    return built == Built::Element ? 1 : (built == Built::Nothing ? 0 : -1);
}

// Fills only the outlines for the simulation, choosing shapes as BuildPartGeometry does but
// without a library or comment values. It returns -1 if no block has a shape or a shape does not
// join; outlines added before such a failure stay in the structure.
int BuildSimulationCopies(NcShapeLib& interpreter, Structure& outlines) {
    bool shapes = false;
    for (GCode* block : interpreter.GetGCodeList()) {
        if (!block->HasShape())
            continue;
        shapes = true;
        const bool laserCut = block->IsLaserCut() != 0;
        const bool special = block->tool != nullptr && block->tool->type == Tool::SP;
        for (const GCodePrims* shape : block->GetShapes()) {
            // Unselected shapes of a special tool are no part of the simulated outline;
            // BuildPartGeometry only draws them.
            if (!laserCut && special && !shape->selected)
                continue;
            std::unique_ptr<Element> element;
            const Built built = buildElement(*shape, laserCut, element);
            if (built == Built::NoConnectivity) {
                show("No connectivity");
                return -1;
            }
            if (built == Built::Element) {
                element->CalcBoundingBox();
                outlines.AddTail(simulationCopy(*element, laserCut));
            }
        }
    }
    return shapes ? 0 : -1;
}

// Turns each block with a shape into a structure in the library and a reference to it in the part,
// while an enlarged copy of each outline goes to `outlines`. When a shape does not join, the part
// is dropped before it becomes the top structure, but blocks already handed to the library and
// their outlines stay there.
int BuildPartGeometry(NcShapeLib& interpreter, StructureLibrary& library, Structure& outlines,
                      KzInfo& kz, bool wholeChain) {
    auto part = std::make_unique<Structure>(interpreter.FileName() ? interpreter.FileName() : "");
    auto spTool = std::make_unique<Structure>(kSpToolStructureName);
    for (GCode* block : interpreter.GetGCodeList()) {
        // An empty text replaces null, because the text also serves as the name of the structure
        // and of the reference.
        const char* text = block->GetGCodesString() ? block->GetGCodesString() : "";
        if (block->HasShape()) {
            const bool laserCut = block->IsLaserCut() != 0;
            const bool special = block->tool != nullptr && block->tool->type == Tool::SP;
            auto blockStructure = std::make_unique<Structure>(text);
            for (const GCodePrims* shape : block->GetShapes()) {
                if (laserCut || !special || shape->selected) {
                    std::unique_ptr<Element> element;
                    const Built built = buildElement(*shape, laserCut, element, wholeChain);
                    if (built == Built::NoConnectivity) {
                        show("No connectivity");
                        return -1;
                    }
                    if (built == Built::Element) {
                        element->CalcBoundingBox();
                        // The copy must be made before the release in the next step, after which
                        // `element` is null.
                        outlines.AddTail(simulationCopy(*element, laserCut));
                        blockStructure->AddTail(element.release());
                    }
                } else {
                    // Each primitive is drawn by itself, so these shapes need not join and cannot
                    // make the build fail.
                    for (const drawPrim::Prim* prim : shape->GetPrimList()) {
                        if (Element* e = singleElement(*prim)) {
                            e->CalcBoundingBox();
                            spTool->AddTail(e);
                        }
                    }
                }
            }
            // The plain pointer is taken now because release() empties the unique_ptr, and the
            // reference still has to point to the structure.
            Structure* listed = blockStructure.get();
            library.AddStructure(blockStructure.release());
            auto reference = std::make_unique<StructureReference>();
            reference->SetName(text);
            reference->SetStructure(listed);
            if (!laserCut && special)
                reference->SetSelect(true);
            part->AddTail(reference.release());
        }
        // Stands outside the shape test, so blocks without a shape can give values too. If a key
        // occurs more than once, the last block wins.
        readComment(text, kz);
    }
    const LayoutRunMode& mode = CurrentLayoutRunMode();
    // Scaling waits until every block is read, so each value is scaled once: 250 becomes 25. The
    // tool number is no length and stays.
    if (mode.metric) {
        kz.offsetX *= 0.1;
        kz.offsetY *= 0.1;
        kz.armX *= 0.1;
        kz.armY *= 0.1;
        kz.armO *= 0.1;
    }
    // Comes after the comments, so the forced value replaces a tool read from them.
    if (mode.forcedLastHit)
        kz.lastHitTool = 200;
    // The special tools' structure enters the library only if something was drawn into it, and its
    // reference is the last one in the part.
    if (!spTool->IsEmpty()) {
        auto reference = std::make_unique<StructureReference>();
        reference->SetName(kSpToolStructureName);
        reference->SetStructure(spTool.get());
        library.AddStructure(spTool.release());
        part->AddTail(reference.release());
    }
    Structure* top = part.release();
    library.SetTopStructure(top);
    library.SetSecondStructure(top);
    library.CalcBoundingBox();
    return library.GetStructures().empty() ? -1 : 0;
}

int BuildPartGeometry(NcShapeLib& interpreter, StructureLibrary& library, Structure& outlines) {
    // For callers that do not need the comment values: they are read into a local that is dropped.
    KzInfo kz;
    return BuildPartGeometry(interpreter, library, outlines, kz);
}

// Unites the outlines in place, sets those on layer 0 apart, checks the first outline by area and
// passes both groups to MarkCutOutlines. On false `outlines` stays as the union left it, or
// without its layer 0 elements if the later check failed.
bool SimulatePart(StructureLibrary&, Structure& outlines) {
    Structure punched;
    outlines.Operation(kUnionOperation, kOperandAFlag, kOperandBFlag, 1, true, 1);
    // An empty structure fails here as well, since layerOf gives -1 for null.
    if (layerOf(outlines.GetFirst()) != 1) {
        show(withName("Part Simulation fail for %s", outlines.GetName()));
        return false;
    }
    // These elements change owner: they are unlinked from the outlines and belong to the local
    // `punched`, which lives until the end of this function.
    for (auto& e : outlines.UnlinkIf([](const Element& e) { return layerOf(&e) == 0; }))
        punched.AddTail(e.release());
    // The old order is cleared and the sort done only now, after the removal, so that the first
    // element is taken from the remaining outlines.
    outlines.ClearSorted();
    outlines.SortByArea();
    auto* largest = dynamic_cast<Boundary*>(outlines.GetFirst());
    // The first outline must be a Boundary whose polygon state is not 0; a path in its place is
    // reported in the same way.
    if (largest == nullptr || largest->GetPolygon()->GetState() == 0) {
        show(withName("Found tab in part %s", outlines.GetName()));
        return false;
    }
    MarkCutOutlines(outlines, punched);
    return true;
}

void KeepOuterRing(G_Polygon& polygon) {
    // Segments of link kind 0 are the outer edges; dropping the others removes the inner rings
    // together with the links that lead to them.
    keepSegments(polygon, [](size_t, const Segment& s) { return s.GetLinkKind() == 0; });
}

// Reduces the first boundary to its cut contour, then fits the other elements and the leftovers to
// it. Returns 0 when the piece is empty or does not begin with a boundary, -1 when the contour has
// more than two links, and 1 after the correction. On -1 the first polygon has already been
// reduced.
int CheckPiece(Structure& piece, Structure& leftovers) {
    Element* first = piece.GetFirst();
    if (first == nullptr)
        return 0;
    first->SetOperandA(true);
    auto* outer = dynamic_cast<Boundary*>(first);
    if (outer == nullptr)
        return 0;

    // The cut contour: the outer edges and the first link go, the ring inside and the link back
    // to it stay.
    G_Polygon& polygon = *outer->GetPolygon();
    int count = 0;
    int previous = -1;
    // For the kinds 0, 0, 1, 2, 2, 1, 0 the edges of kind 0 go, the first link goes because a 0
    // precedes it, and 2, 2, 1 stay, with a count of 2.
    keepSegments(polygon, [&](size_t i, const Segment& s) {
        const int kind = s.GetLinkKind();
        bool keep = true;
        if (kind == 0) {
            keep = false;
        } else if (kind == 1) {
            ++count;
            keep = !(i == 0 || previous == 0);
        }
        // Dropped segments must be remembered too, as the link test asks for the neighbour in the
        // original order.
        previous = kind;
        return keep;
    });
    // One inner ring takes two links, one in and one back, so a third means there is more than one
    // ring.
    if (count > 2)
        return -1;

    // The elements are collected first because the loop below deletes from the piece, which must
    // not happen while its list is being walked.
    std::vector<Element*> further;
    for (const auto& e : piece.GetElements()) {
        if (e.get() != first)
            further.push_back(e.get());
    }
    for (Element* g : further) {
        g->SetOperandA(true);
        auto* b = dynamic_cast<Boundary*>(g);
        if (b == nullptr)
            continue;
        Point p;
        // `outer` is the reduced contour by now, so an element stays only if its first point lies
        // on that contour.
        if (!ElementFirstPoint(*b, p) || !outer->PointOn(p)) {
            piece.Delete(g);
        } else if (b->GetPolygon()->GetState() != 0) {
            KeepOuterRing(*b->GetPolygon());
        }
    }

    if (!leftovers.IsEmpty()) {
        std::vector<Element*> inside;
        for (const auto& e : leftovers.GetElements()) {
            auto* b = dynamic_cast<Boundary*>(e.get());
            if (b == nullptr || b->GetPolygon()->GetCount() == 0)
                continue;
            // The first vertex stands for the whole leftover; its other points are not tested.
            const Point q = b->GetPolygon()->GetSegment(0)->GetVertex();
            bool in = outer->GetPolygon()->PointInPolygon(q, 0) != 0;
            for (const auto& other : piece.GetElements()) {
                auto* ob = dynamic_cast<Boundary*>(other.get());
                // A leftover within another boundary of the piece does not count as inside. Once
                // `in` is false the remaining tests are skipped.
                if (in && ob != nullptr && ob != outer && ob->GetPolygon()->PointInPolygon(q, 0))
                    in = false;
            }
            if (in)
                inside.push_back(e.get());
        }
        Structure moved;
        // Unlinking waits until the walk over the leftovers is done. The collected pointers stay
        // valid, since ownership passes on and nothing is deleted.
        for (Element* e : inside)
            moved.AddTail(leftovers.Unlink(e).release());
        while (!moved.IsEmpty())
            piece.AddTail(moved.Unlink(moved.GetFirst()).release());
    }

    // Must be in place before the operation below, and it restores the former distance on return.
    ScopedCorrectionDistance distance(kPieceCorrectionDistance);
    // Works on the elements flagged as operand A above, which is why the flag is set on the first
    // element and on each further one.
    piece.Operation(kCorrectionOperation, kOperandAFlag, kOperandBFlag, 0, false, 1);
    return 1;
}
