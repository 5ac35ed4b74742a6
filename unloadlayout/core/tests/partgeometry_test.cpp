// The part geometry of the layout documents: element building from shapes, the structures and
// comment values of an interpreted program, the punching simulation and the piece check, and the
// whole road from a punched program to the part's outline with its hole.
#include "unloadlayout/core/partgeometry.h"

#include "geometry/geometry.h"
#include "ncshape/ncshapelib.h"
#include "ncshape/tests/fixture.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingSink;

// ---- element building ----

// A shape of the primitives given (it owns them).
struct ShapeOf {
    explicit ShapeOf(std::initializer_list<drawPrim::Prim*> prims) {
        for (drawPrim::Prim* p : prims)
            shape.AddPrim(p);
    }
    GCodePrims shape;
};

drawPrim::Prim* line(double sx, double sy, double ex, double ey) {
    return new drawPrim::Line(sx, sy, ex, ey);
}

std::vector<Point> vertices(const G_Polyline& chain) {
    std::vector<Point> v;
    for (const auto& s : chain.GetSegments())
        v.push_back(s->GetVertex());
    return v;
}

G_Polyline& chainOf(Element& e) {
    if (auto* b = dynamic_cast<Boundary*>(&e))
        return *b->GetPolygon();
    return *dynamic_cast<Path&>(e).GetPolyline();
}

double areaOf(const Element& e) {
    G_Polygon p;
    dynamic_cast<const Shape&>(e).ToPolygon(p, GetArcAccuracy());
    p.ConvertArcs(GetArcAccuracy());
    return std::fabs(p.GetArea());
}

TEST(ElementBuilding, ChainsStartAtTheEndTheSecondPrimitiveDoesNotTouch) {
    GeometryScope scope;
    struct Case {
        const char* name;
        std::vector<drawPrim::Prim*> prims;
        bool laser;
        int type; // element type
        std::vector<Point> expected;
    };
    std::vector<Case> cases;
    // A joins B at A's start: the chain runs from A's end.
    cases.push_back({"joined at A's start",
                     {line(0, 0, 10, 0), line(0, 5, 0, 0), line(10, 0, 0, 5)},
                     false,
                     kBoundaryType,
                     {{10, 0}, {0, 0}, {0, 5}, {10, 0}}});
    // Lines in any direction: each is walked from the end the chain reached.
    cases.push_back({"reversed lines",
                     {line(0, 0, 10, 0), line(10, 10, 10, 0), line(0, 10, 10, 10)},
                     true,
                     kPathType,
                     {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    // A line that does not join ends the chain: no closing vertex.
    cases.push_back({"broken chain",
                     {line(0, 0, 10, 0), line(10, 0, 10, 10), line(50, 50, 60, 60)},
                     false,
                     kBoundaryType,
                     {{0, 0}, {10, 0}}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCodePrims shape;
        for (drawPrim::Prim* p : c.prims)
            shape.AddPrim(p);
        Element* built = nullptr;
        ASSERT_EQ(BuildShapeElement(shape, c.laser, built), 1);
        std::unique_ptr<Element> e(built);
        EXPECT_EQ(e->GetType(), c.type);
        EXPECT_EQ(dynamic_cast<Shape&>(*e).GetLayer(), 0);
        const std::vector<Point> v = vertices(chainOf(*e));
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_DOUBLE_EQ(v[i].GetX(), c.expected[i].GetX()) << i;
            EXPECT_DOUBLE_EQ(v[i].GetY(), c.expected[i].GetY()) << i;
        }
    }
}

TEST(ElementBuilding, SinglePrimitivesRingsArcsAndShapesThatDoNotJoin) {
    GeometryScope scope;
    Element* built = nullptr;

    // A hit of a round tool: a boundary of the flattened circle.
    ShapeOf circle{new drawPrim::Circ(5, 5, 2)};
    ASSERT_EQ(BuildShapeElement(circle.shape, false, built), 1);
    std::unique_ptr<Element> disc(built);
    EXPECT_EQ(disc->GetType(), kBoundaryType);
    EXPECT_FALSE(dynamic_cast<Boundary&>(*disc).HasArcs());
    EXPECT_NEAR(areaOf(*disc), std::numbers::pi * 4, 0.01);

    // Two concentric circles: a closed path on the inner one, as wide as the radii differ.
    ShapeOf ring{new drawPrim::Circ(30, 20, 10), new drawPrim::Circ(30, 20, 12)};
    ASSERT_EQ(BuildShapeElement(ring.shape, false, built), 1);
    std::unique_ptr<Element> band(built);
    ASSERT_EQ(band->GetType(), kPathType);
    auto& path = dynamic_cast<Path&>(*band);
    EXPECT_DOUBLE_EQ(path.GetWidth(), 2);
    const std::vector<Point> v = vertices(*path.GetPolyline());
    EXPECT_DOUBLE_EQ(v.front().GetX(), 19);
    EXPECT_DOUBLE_EQ(v.front().GetY(), 20);
    EXPECT_DOUBLE_EQ(v.back().GetX(), 19);
    EXPECT_FALSE(path.GetPolyline()->HasArcs());

    // A lone arc: an open path through its flattened points from its start to its end.
    ShapeOf arc{new drawPrim::CircArc(10, 0, 0, 10, 0, 0)};
    ASSERT_EQ(BuildShapeElement(arc.shape, false, built), 1);
    std::unique_ptr<Element> bow(built);
    ASSERT_EQ(bow->GetType(), kPathType);
    const std::vector<Point> a = vertices(*dynamic_cast<Path&>(*bow).GetPolyline());
    EXPECT_GT(a.size(), 3u);
    EXPECT_DOUBLE_EQ(a.front().GetX(), 10);
    EXPECT_NEAR(a.back().GetY(), 10, 1e-12);
    for (const Point& p : a)
        EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 10, 1e-9);

    // The first two primitives share no end, or one of them is a circle.
    ShapeOf apart{line(0, 0, 10, 0), line(20, 0, 30, 0)};
    EXPECT_EQ(BuildShapeElement(apart.shape, false, built), -1);
    ShapeOf circleFirst{new drawPrim::Circ(0, 0, 1), line(0, 0, 10, 0)};
    EXPECT_EQ(BuildShapeElement(circleFirst.shape, false, built), -1);
    GCodePrims empty;
    EXPECT_EQ(BuildShapeElement(empty, false, built), 0);
}

// ---- simulation and piece check on outlines built by hand ----

G_Polygon* rect(double x, double y, double w, double h) {
    auto* p = new G_Polygon;
    for (const Point& q : {Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)})
        p->AddSegment(new Line_Seg(q.GetX(), q.GetY()));
    return p;
}

// A punched outline as the build copies it: operand A, selected.
Boundary* hit(G_Polygon* outline) {
    auto* b = new Boundary(outline, 0);
    b->SetOperandA(true);
    b->SetSelect(true);
    b->CalcBoundingBox();
    return b;
}

// 10 x 10 hits overlapping by half all around the part (x0, y0)-(x0 + w, y0 + h); `gap` leaves
// the hits of the bottom row right of that x out (a tab).
void punchFrame(Structure& outlines, double x0, double y0, double w, double h, double gap = 1e9) {
    for (double x = x0 - 10; x <= x0 + w; x += 5) {
        if (x < x0 + gap)
            outlines.AddTail(hit(rect(x, y0 - 10, 10, 10)));
        outlines.AddTail(hit(rect(x, y0 + h, 10, 10)));
    }
    for (double y = y0 - 5; y < y0 + h; y += 5) {
        outlines.AddTail(hit(rect(x0 - 10, y, 10, 10)));
        outlines.AddTail(hit(rect(x0 + w, y, 10, 10)));
    }
}

std::vector<Boundary*> onLayer(const ElementList& list, int layer) {
    std::vector<Boundary*> out;
    for (const auto& e : list.GetElements()) {
        auto* b = dynamic_cast<Boundary*>(e.get());
        if (b != nullptr && b->GetLayer() == layer)
            out.push_back(b);
    }
    return out;
}

// The outline of the correction's results: the first on layer 0 and the contours of the others.
struct PartOutlineOf {
    double outer = 0;
    std::vector<double> holes;
};
PartOutlineOf readPiece(const Structure& piece) {
    PartOutlineOf r;
    const std::vector<Boundary*> results = onLayer(piece, 0);
    for (size_t i = 0; i < results.size(); ++i) {
        G_Polygon contour;
        for (const auto& s : results[i]->GetPolygon()->GetSegments()) {
            if (s->GetLinkKind() == 0)
                contour.AddSegment(s->Clone());
        }
        (i == 0 ? r.outer : r.holes.emplace_back()) = std::fabs(contour.GetArea());
    }
    return r;
}

TEST(SimulatePart, TheRingCutAroundThePartCarriesTheLastMark) {
    GeometryScope scope;
    RecordingSink sink;
    StructureLibrary library;
    Structure outlines("C:\\P\\FRAME");
    punchFrame(outlines, 0, 0, 40, 30);
    outlines.AddTail(hit(rect(15, 10, 10, 10))); // a hole in the part
    const size_t copies = outlines.GetCount();
    ASSERT_TRUE(SimulatePart(library, outlines));
    EXPECT_TRUE(sink.records().empty());
    // The copies went; the results stay, largest first, each operand A.
    EXPECT_TRUE(onLayer(outlines, 0).empty());
    const std::vector<Boundary*> results = onLayer(outlines, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_LT(results.size(), copies);
    EXPECT_EQ(results[0]->GetPolygon()->GetState(), 1);
    EXPECT_TRUE(results[0]->GetLastMark());
    EXPECT_FALSE(results[1]->GetLastMark()); // no link edges
    for (const Boundary* b : results)
        EXPECT_TRUE(b->IsOperandA());
}

TEST(SimulatePart, FailsWithTheSystemsTextsWhenNothingIsCutFree) {
    GeometryScope scope;
    struct Case {
        const char* name;
        double gap;
        bool anything;
        const char* text;
    };
    const Case cases[] = {
        {"tab in the bottom row", 20, true, "Found tab in part C:\\P\\TAB"},
        {"no outline at all", 1e9, false, "Part Simulation fail for C:\\P\\TAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        StructureLibrary library;
        Structure outlines("C:\\P\\TAB");
        if (c.anything)
            punchFrame(outlines, 0, 0, 40, 30, c.gap);
        EXPECT_FALSE(SimulatePart(library, outlines));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text});
    }
}

TEST(CheckPiece, TheCutContourWithTheHolesInsideIsThePartsOutline) {
    GeometryScope scope;
    RecordingSink sink;
    StructureLibrary library;
    Structure outlines("P");
    punchFrame(outlines, 0, 0, 40, 30);
    outlines.AddTail(hit(rect(5, 5, 10, 10))); // holes in the part
    outlines.AddTail(hit(rect(25, 10, 8, 6)));
    outlines.AddTail(hit(rect(100, 100, 10, 10))); // a hit elsewhere on the sheet
    ASSERT_TRUE(SimulatePart(library, outlines));
    Structure piece, leftovers;
    piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    while (!outlines.IsEmpty())
        leftovers.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    const double correction = scope.Settings().GetCorrection();

    ASSERT_EQ(CheckPiece(piece, leftovers), 1);
    EXPECT_EQ(scope.Settings().GetCorrection(), correction);
    EXPECT_EQ(leftovers.GetCount(), 1u); // the hit outside the part stays
    const PartOutlineOf r = readPiece(piece);
    EXPECT_NEAR(r.outer, 40 * 30, 0.05);
    ASSERT_EQ(r.holes.size(), 2u);
    std::vector<double> holes = r.holes;
    std::sort(holes.begin(), holes.end());
    EXPECT_NEAR(holes[0], 48, 0.01);
    EXPECT_NEAR(holes[1], 100, 0.01);
    EXPECT_TRUE(sink.records().empty());
}

TEST(CheckPiece, RefusesTwoRingsAndAFirstElementThatIsNoBoundary) {
    GeometryScope scope;
    // Two parts cut side by side from one ring of hits: the ring holds two contours.
    Structure outlines("P");
    punchFrame(outlines, 0, 0, 40, 30);
    punchFrame(outlines, 50, 0, 40, 30);
    StructureLibrary library;
    ASSERT_TRUE(SimulatePart(library, outlines));
    Structure piece, leftovers;
    piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    EXPECT_EQ(CheckPiece(piece, leftovers), -1);

    Structure circles, none;
    auto* c = new Circle(0);
    c->SetRadius(5);
    circles.AddTail(c);
    EXPECT_EQ(CheckPiece(circles, none), 0);
}

TEST(CheckPiece, PutsTheCorrectionDistanceBackWhenTheOperationThrows) {
    GeometryScope scope;
    RecordingSink sink;
    Structure outlines("P");
    punchFrame(outlines, 0, 0, 40, 30);
    StructureLibrary library;
    ASSERT_TRUE(SimulatePart(library, outlines));
    Structure piece, leftovers;
    piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    // A leftover that starts inside the part but reaches beyond what the kit takes.
    auto* far = new G_Polygon;
    far->AddSegment(new Line_Seg(20, 15));
    far->AddSegment(new Line_Seg(1e12, 15));
    far->AddSegment(new Line_Seg(20, 16));
    leftovers.AddTail(hit(far));
    scope.Settings().SetCorrection(0.25);
    EXPECT_THROW(CheckPiece(piece, leftovers), BoolAlgebraException);
    EXPECT_EQ(scope.Settings().GetCorrection(), 0.25);
}

// ---- from an interpreted program ----

// The interpreter's own fixture (installation, set-up files, a metric machine) with a round and
// a square tool.
class ProgramGeometry : public nctest::NcTest {
  protected:
    void SetUp() override {
        NcTest::SetUp();
        head.sheet_x = 100000;
        head.sheet_y = 100000;
        tools = {nctest::tool(101, 'A', "RO", 5000), nctest::tool(20, 'B', "SQ", 10000)};
    }
    void TearDown() override {
        ResetLayoutRunMode();
        NcTest::TearDown();
    }

    // Writes the program and its machine/tool file and analyses it; the path without extension.
    std::string analyse(const std::string& program) {
        const std::string path = inputFile("PART.GCD");
        inst.writeFile(path, program);
        inst.writeFile(NcMachineFilePath(path), machineFile());
        EXPECT_EQ(interpreter.AnalyzeGCode(path.c_str()), 1);
        return path.substr(0, path.size() - 4);
    }

    // The part (20, 20)-(60, 50) punched free with SQ 10 hits overlapping by half, a hole D5 in
    // its middle.
    static std::string framedPart(const std::string& comments = "") {
        std::ostringstream s;
        s << "G92 X100. Y100.\n" << comments << "G90 X40. Y35. T101\n";
        bool first = true;
        auto at = [&](double x, double y) {
            s << "X" << x << ". Y" << y << "." << (first ? " T20" : "") << "\n";
            first = false;
        };
        for (int x = 15; x <= 65; x += 5) {
            at(x, 15);
            at(x, 55);
        }
        for (int y = 20; y <= 50; y += 5) {
            at(15, y);
            at(65, y);
        }
        s << "G50\n";
        return s.str();
    }

    GeometryScope scope;
    NcShapeLib interpreter;
};

TEST_F(ProgramGeometry, BlocksBecomeStructuresAndEveryHitAnOutlineCopy) {
    const std::string path = analyse(framedPart());
    StructureLibrary library;
    Structure outlines("P");
    ASSERT_EQ(BuildPartGeometry(interpreter, library, outlines), 0);

    Structure* top = library.GetTopStructure();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(library.GetSecondStructure(), top);
    EXPECT_EQ(top->GetName(), path);
    // One structure per block with shapes, named with the block text; no special-tool drawing.
    ASSERT_EQ(library.GetStructures().size(), top->GetCount());
    EXPECT_EQ(library.GetStructures().front()->GetName(), "G90 X40. Y35. T101\n");
    EXPECT_EQ(library.FindStructure(kSpToolStructureName), nullptr);
    auto* first = dynamic_cast<StructureReference*>(top->GetFirst());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "G90 X40. Y35. T101\n");
    EXPECT_EQ(first->GetStructure(), library.GetStructures().front().get());
    EXPECT_FALSE(first->GetSelect());

    // Every punched outline once more, operand A, selected and pushed 0.0001 outwards.
    ASSERT_EQ(outlines.GetCount(), top->GetCount());
    for (const auto& e : outlines.GetElements()) {
        EXPECT_TRUE(e->IsOperandA());
        EXPECT_TRUE(e->GetSelect());
    }
    // The push moves a square hit (counter-clockwise) outwards, a round one (a clockwise circle)
    // inwards.
    const auto& copies = outlines.GetElements();
    const double drawnHole = areaOf(*library.GetStructures().front()->GetFirst());
    EXPECT_NEAR(drawnHole, std::numbers::pi * 0.25 * 0.25, 0.001);
    EXPECT_NEAR(areaOf(*copies.front()) - drawnHole, -2 * std::numbers::pi * 0.25 * 0.0001, 2e-5);
    const double drawnHit = areaOf(*(*std::next(library.GetStructures().begin()))->GetFirst());
    EXPECT_NEAR(drawnHit, 1, 1e-9);
    EXPECT_NEAR(areaOf(**std::next(copies.begin())), 1.0002 * 1.0002, 1e-9);
}

TEST_F(ProgramGeometry, CommentValuesAreReadByTheirKeysInTheEditorsUnit) {
    const std::string comments = "(KZ_ARM_X=120.00)\n(kz_arm_y=40.5)\n(KZ_ARM_O=-3)\n"
                                 "(KZ_PARTRELEASE_OFFSET_X 7.5)\n(KZ_PARTRELEASE_OFFSET_Y=-5.0)\n"
                                 "(kz_partrelease_t=150)\n";
    struct Case {
        const char* name;
        bool metric;
        bool forcedLastHit;
        double scale;
        int tool;
    };
    const Case cases[] = {{"inch", false, false, 1.0, 150},
                          {"metric", true, false, 0.1, 150},
                          {"forced last hit", false, true, 1.0, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayoutRunMode();
        CurrentLayoutRunMode().metric = c.metric;
        CurrentLayoutRunMode().forcedLastHit = c.forcedLastHit;
        analyse(framedPart(comments));
        StructureLibrary library;
        Structure outlines("P");
        KzInfo kz;
        kz.spare = 9;
        ASSERT_EQ(BuildPartGeometry(interpreter, library, outlines, kz), 0);
        EXPECT_DOUBLE_EQ(kz.armX, 120.0 * c.scale);
        EXPECT_DOUBLE_EQ(kz.armY, 40.5 * c.scale);
        EXPECT_DOUBLE_EQ(kz.armO, -3.0 * c.scale);
        EXPECT_DOUBLE_EQ(kz.offsetX, 7.5 * c.scale);
        EXPECT_DOUBLE_EQ(kz.offsetY, -5.0 * c.scale);
        EXPECT_EQ(kz.lastHitTool, c.tool);
        EXPECT_EQ(kz.spare, 9);
    }
}

TEST_F(ProgramGeometry, AProgramWithoutShapesBuildsNothing) {
    analyse("G92 X100. Y100.\n(NOTHING PUNCHED)\nG50\n");
    StructureLibrary library;
    Structure outlines("P");
    EXPECT_EQ(BuildPartGeometry(interpreter, library, outlines), -1);
    EXPECT_TRUE(library.GetStructures().empty());
    EXPECT_TRUE(outlines.IsEmpty());
}

TEST_F(ProgramGeometry, APunchedProgramGivesItsPartsOutlineWithTheHole) {
    analyse(framedPart());
    StructureLibrary library;
    Structure outlines("P");
    ASSERT_EQ(BuildPartGeometry(interpreter, library, outlines), 0);
    ASSERT_TRUE(SimulatePart(library, outlines));
    Structure piece, leftovers;
    piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    while (!outlines.IsEmpty())
        leftovers.AddTail(outlines.Unlink(outlines.GetFirst()).release());
    ASSERT_EQ(CheckPiece(piece, leftovers), 1);
    const PartOutlineOf r = readPiece(piece);
    // In centimetres: 4 x 3 (less the 0.0001 push of the hits, plus the 0.00001 correction) less
    // a D0.5 hole.
    EXPECT_NEAR(r.outer, 3.99982 * 2.99982, 1e-6);
    ASSERT_EQ(r.holes.size(), 1u);
    EXPECT_NEAR(r.holes[0], std::numbers::pi * 0.25 * 0.25, 0.001);
    BoundingBox* box = onLayer(piece, 0).front()->CalcBoundingBox();
    EXPECT_NEAR(box->GetMin().GetX(), 2, 0.001);
    EXPECT_NEAR(box->GetMin().GetY(), 2, 0.001);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
