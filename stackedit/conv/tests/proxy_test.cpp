// The proxies serve the layout editor: each interprets through the interpreter without a message,
// and the layout documents' part geometry finds the part's rectangle with its last hit inside.
#include "stackedit/conv/stackconv.h"

#include "geometry/geometry.h"
#include "ncshape/ncshapelib.h"
#include "ncshape/tests/fixture.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/sy2files.h"
#include "testsupport/golden.h"
#include "unloadlayout/core/partgeometry.h"

#include <gtest/gtest.h>

namespace stackconvtest {
namespace {

// The base fixture supplies the installation and the message sink. The test changes the layout run
// mode, which is reached through a free function and is not a member here, so TearDown resets it
// before the base class cleans up.
class StackConvProxy : public nctest::NcTest {
  protected:
    void TearDown() override {
        ResetLayoutRunMode();
        NcTest::TearDown();
    }

    // The template the sample installation ships (its readable description), with the
    // interpreter's fixture's set-up files.
    void writeTemplate(bool inchProxy) {
        const std::string name = inchProxy ? "STACKCONV_TEMPLATE_INCH" : "STACKCONV_TEMPLATE_MM";
        // The sample is kept as text in the source tree and turned into the bytes of a GMT file
        // here, under the name the conversion looks for.
        const std::string text = testsupport::golden::readFile(
            std::string(NST_SOURCE_DIR) + "/samples/stackedit/" + name + ".txt");
        ASSERT_FALSE(text.empty());
        inst.writeFile(inst.folder("FMS_DATA") + name + ".GMT", fixtures::gmtDescriptionBytes(text));
    }

    GeometryScope scope;
    NcShapeLib interpreter;
};

// Collects the boundaries on layer 0 and skips elements of other types. The pointers still belong
// to the list, so they are valid only while it keeps its elements.
std::vector<Boundary*> layerZero(const ElementList& list) {
    std::vector<Boundary*> out;
    for (const auto& e : list.GetElements()) {
        auto* b = dynamic_cast<Boundary*>(e.get());
        if (b != nullptr && b->GetLayer() == 0)
            out.push_back(b);
    }
    return out;
}

TEST_F(StackConvProxy, TheEditorFindsThePartsRectangleWithItsLastHit) {
    struct Case {
        const char* name;
        bool inch;
        double sizeX, sizeY, cutX, cutY;
        // A metric part of 120 by 80 is expected as 12 by 8, while an inch part keeps its numbers.
        double scale; // the geometry's length per program length
    };
    // Metric programs are built in centimetres.
    const Case cases[] = {{"millimetre", false, 120, 80, 60, 40, 0.1},
                          {"inch", true, 4.5, 3.25, 2.25, 3.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTemplate(c.inch);
        fixtures::Sy2PartValues v;
        v.name = "PLATE";
        v.sizeX = c.sizeX;
        v.sizeY = c.sizeY;
        v.cutX = c.cutX;
        v.cutY = c.cutY;
        // Tool 250 is not itself the last hit: the conversion picks 203 for it, which the check on
        // kz.lastHitTool relies on.
        v.tool = 250;
        const std::string sy2 = "C:\\KTV9R\\OUT\\JOB.SY2";
        inst.writeFile(sy2, fixtures::sy2Text(fixtures::sy2Header(1, 1), {fixtures::sy2Part(1, v)}));
        ASSERT_EQ(StackConv_SY2ToRvane(sy2.c_str(), c.inch ? 1 : 0, 0), 1);

        const std::string proxy = inst.folder("FMS_TEMP") + "~STACKCONV001-0.GCD";
        // One interpreter serves both cases, so the program of the case before must be dropped
        // first.
        interpreter.Reset();
        ASSERT_EQ(interpreter.AnalyzeGCode(proxy.c_str()), 1);
        EXPECT_TRUE(sink.records().empty()) << (sink.texts().empty() ? "" : sink.texts()[0]);

        ResetLayoutRunMode();
        // The run mode has to match the units of the proxy before the geometry is built, and it is
        // reset first so that nothing carries over from the previous case.
        CurrentLayoutRunMode().metric = !c.inch;
        StructureLibrary library;
        Structure outlines("P");
        KzInfo kz;
        ASSERT_EQ(BuildPartGeometry(interpreter, library, outlines, kz), 0);
        EXPECT_EQ(kz.lastHitTool, 203);
        ASSERT_TRUE(SimulatePart(library, outlines));
        Structure piece, leftovers;
        // The first outline becomes the piece and the rest go to the leftovers. Each element is
        // unlinked before it is added, so it is never in two structures at once.
        piece.AddTail(outlines.Unlink(outlines.GetFirst()).release());
        while (!outlines.IsEmpty())
            leftovers.AddTail(outlines.Unlink(outlines.GetFirst()).release());
        ASSERT_EQ(CheckPiece(piece, leftovers), 1);
        const std::vector<Boundary*> outline = layerZero(piece);
        ASSERT_FALSE(outline.empty());
        BoundingBox* box = outline.front()->CalcBoundingBox();
        // The tolerance is a hundredth of a program unit in the geometry's scale: 0.001 for the
        // metric case and 0.01 for the inch case.
        const double tolerance = 0.01 * c.scale;
        EXPECT_NEAR(box->GetMin().GetX(), 0, tolerance);
        EXPECT_NEAR(box->GetMin().GetY(), 0, tolerance);
        EXPECT_NEAR(box->GetMax().GetX(), c.sizeX * c.scale, tolerance);
        EXPECT_NEAR(box->GetMax().GetY(), c.sizeY * c.scale, tolerance);
        // The metric cut point 60, 40 becomes 6, 4, the middle of the 12 by 8 outline. The inch
        // point 2.25, 3.0 lies only 0.25 below the upper edge at 3.25.
        EXPECT_TRUE(outline.front()->PointInside(Point(c.cutX * c.scale, c.cutY * c.scale), 0));
        EXPECT_TRUE(sink.records().empty());
    }
}

} // namespace
} // namespace stackconvtest
