// Tests of the drawing driver: the fitted window and its mapping, the drawing objects, the
// primitives and the element drawing of both builds, on the recording context.
#include "geometry/geometry.h"
#include "geometry/tests/drawfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

using namespace drawfixtures;

// Three corners with no repeated end point. On the 100 x 100 device each y becomes 100 - y, so the
// points record as 10 90, 40 90 and 40 70. A fourth pair, 10 90, in an expected call therefore
// means that the driver closed the outline itself.
const std::vector<Point> kTriangle{Point(10, 10), Point(40, 10), Point(40, 30)};

// A driver on a recorder with world 0..100 x 0..100 on 100 x 100 pixels: device (x, 100 - y).
struct Drawing {
    // Attaching the recorder already records calls for the pen, brush and raster mode, so it is
    // cleared last; otherwise every expected list would have to begin with them.
    explicit Drawing(DriverBuild build = DriverBuild::LayoutEditor) : driver(build) {
        driver.SetWindow(100, 100, 0, 0, 100, 100, 0);
        driver.SetDC(&recorder);
        recorder.clear();
    }
    DoubleDC driver;
    draw::Recorder recorder;
};

TEST(DrawDriverTest, SetWindowFitsTheWorldWindowIntoTheDevice) {
    // The fx and fy fields are the corners expected after fitting, sx and sy the expected device
    // pixels per world unit.
    struct Row {
        const char* what;
        int w, h;
        double x0, y0, x1, y1;
        unsigned char margin;
        double fx0, fy0, fx1, fy1, sx, sy;
        int devX, devY; // device point of world (0, 0), truncated
    };
    // The smaller of the two scales wins and the spare room is split evenly. In the first row
    // 400/100 = 4 and 100/50 = 2, so the scale is 2; the 400 pixels then show 200 units centred on
    // x = 60, from -40 to 160. Margin 1 adds 5% of that fitted window on each side: 10 units in x
    // and 2.5 in y, which gives 220 by 55. Equal corners are widened to 100000 units, and a device
    // of size 0 counts as one pixel.
    const Row rows[] = {
        {"wide device", 400, 100, 10, 0, 110, 50, 0, -40, 0, 160, 50, 2, 2, 80, 100},
        {"wide device, margin", 400, 100, 10, 0, 110, 50, 1, -50, -2.5, 170, 52.5, 400.0 / 220,
         100.0 / 55, 91, 95},
        {"world taller than device", 200, 100, 0, 0, 100, 100, 0, -50, 0, 150, 100, 1, 1, 50, 100},
        {"taller, margin", 200, 100, 0, 0, 100, 100, 1, -60, -5, 160, 105, 200.0 / 220, 100.0 / 110,
         55, 95},
        {"world wider than device", 100, 200, 0, 0, 100, 50, 0, 0, -75, 100, 125, 1, 1, 0, 125},
        {"equal corners", 100, 100, 5, 5, 5, 5, 0, 5, 5, 100005, 100005, 0.001, 0.001, 0, 100},
        {"no device", 0, 0, 0, 0, 10, 10, 0, 0, 0, 10, 10, 0.1, 0.1, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DoubleDC d;
        d.SetWindow(r.w, r.h, r.x0, r.y0, r.x1, r.y1, r.margin);
        double x0, y0, x1, y1;
        d.GetCorners(&x0, &y0, &x1, &y1);
        EXPECT_DOUBLE_EQ(x0, r.fx0);
        EXPECT_DOUBLE_EQ(y0, r.fy0);
        EXPECT_DOUBLE_EQ(x1, r.fx1);
        EXPECT_DOUBLE_EQ(y1, r.fy1);
        EXPECT_DOUBLE_EQ(d.GetXScale(), r.sx);
        EXPECT_DOUBLE_EQ(d.GetYScale(), r.sy);
        // The mapping adds half a pixel, so this truncation rounds to the nearest pixel. In the
        // row "taller, margin", 60 * 200/220 = 54.55 becomes 55.05 and then 55; without the half
        // it would be 54.
        EXPECT_EQ(static_cast<int>(d.WorldToDeviceX(0)), r.devX);
        EXPECT_EQ(static_cast<int>(d.WorldToDeviceY(0)), r.devY);
        // The window's corners land on the device's corners, and back.
        EXPECT_DOUBLE_EQ(d.WorldToDeviceX(x0), 0.5);
        EXPECT_DOUBLE_EQ(d.WorldToDeviceY(y1), 0.5);
        // The way back does not take the half pixel off: device 0 gives exactly x0, although x0
        // itself maps to 0.5. A round trip through both conversions is thus shifted by half a
        // pixel.
        EXPECT_DOUBLE_EQ(d.DeviceToWorldX(0), x0);
        EXPECT_DOUBLE_EQ(d.DeviceToWorldY(0), y1);
        // A zero size is replaced by 1 here because the driver fits such a device as a single
        // pixel. The tolerance grows with the window, since scales such as 400/220 are not exact
        // in binary.
        EXPECT_NEAR(d.DeviceToWorldX(r.w == 0 ? 1 : r.w), x1, 1e-9 * (x1 - x0));
        EXPECT_NEAR(d.DeviceToWorldY(r.h == 0 ? 1 : r.h), y0, 1e-9 * (y1 - y0));
    }
}

TEST(DoubleDC, StoredCornersLeaveTheMappingAlone) {
    DoubleDC d;
    d.SetWindow(200, 100, 0, 0, 100, 100, 0);
    const double sx = d.GetXScale();
    // The fitted window starts at x = -50 with scale 1, so world 10 lies at 60.5. If the mapping
    // were worked out from the stored corners, the value checked at the end would move.
    const double deviceX = d.WorldToDeviceX(10);
    // A view refitted to a new size keeps the window it had.
    d.SetCorners(1, 2, 3, 4);
    double v[4];
    d.GetCorners(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(d.GetXScale(), sx);
    EXPECT_DOUBLE_EQ(d.WorldToDeviceX(10), deviceX);
}

TEST(DrawDriverTest, ConversionsOfLengthsAndBoxes) {
    DoubleDC d;
    d.SetWindow(400, 100, 10, 0, 110, 50, 0);
    // Lengths are only scaled, here by 2. They get no half pixel and no y flip, so a negative
    // length keeps its sign.
    EXPECT_DOUBLE_EQ(d.LengthToDeviceX(3), 6);
    EXPECT_DOUBLE_EQ(d.LengthToDeviceY(-3), -6);
    // y flips: the box's minimum corner is the rectangle's bottom left.
    const DeviceRect r = d.BoxToRect(BoundingBox(0, 0, 10, 20));
    // The fitted window starts at x = -40 and has its top at y = 50, with scale 2. That gives left
    // (0 + 40) * 2 = 80, right (10 + 40) * 2 = 100, top (50 - 20) * 2 = 60 and bottom (50 - 0) * 2
    // = 100, without the half pixel of the point mapping.
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);
}

TEST(DrawDriverTest, DeviceCoordinatesStayIntegers) {
    // Truncation goes towards zero on both sides. Converting a double outside the range of int is
    // undefined in C++, so large values must stop at the limits and NaN needs a value of its own,
    // 0.
    EXPECT_EQ(TruncateToDevice(2.9), 2);
    EXPECT_EQ(TruncateToDevice(-2.9), -2);
    EXPECT_EQ(TruncateToDevice(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncateToDevice(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(TruncateToDevice(std::nan("")), 0);
    // A point far outside the window reaches the context clamped, not as an overflow.
    Drawing far;
    // The flip turns y = -1e15 into a large positive device value, so both coordinates stop at the
    // upper limit, 2147483647, which the recorder writes with six digits.
    far.driver.DrawLine(0, 0, 1e15, -1e15);
    EXPECT_EQ(far.recorder.calls(), (Calls{"move 0 100", "line 2.14748e+09 2.14748e+09"}));
}

TEST(DrawDriverTest, WindowAreaIsReportedOnlyOnceStored) {
    DoubleDC d;
    d.SetWindow(400, 100, 10, 0, 110, 50, 0);
    // Starting from sevens shows that the getter writes zeros when no area is stored, rather than
    // leaving the outputs as they were.
    double v[4] = {7, 7, 7, 7};
    d.GetWindowArea(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{0, 0, 0, 0}));

    d.SetWindowArea(1, 2, 11, 7);
    // A null output is skipped, so a caller may ask for only some of the values.
    d.GetWindowArea(&v[0], nullptr, &v[2], &v[3]);
    // The area is stored by its corners but reported as origin and size: from (1, 2) and (11, 7)
    // come the width 11 - 1 = 10 and the height 7 - 2 = 5.
    EXPECT_EQ((std::vector<double>{v[0], v[2], v[3]}), (std::vector<double>{1, 10, 5}));
    // Attaching a context keeps a stored area; refitting the window forgets it.
    draw::Recorder rec;
    d.SetDC(&rec);
    d.GetWindowArea(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{1, 2, 10, 5}));
    // The arguments equal those of the first fit, so it is the call itself that drops the stored
    // area, not a change of window.
    d.SetWindow(400, 100, 10, 0, 110, 50, 0);
    d.GetWindowArea(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{0, 0, 0, 0}));
    // Nothing makes the fitted-window report valid.
    d.GetFittedWindow(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{0, 0, 0, 0}));
}

TEST(DrawDriverTest, ExtentStartsAfterEveryAttach) {
    DoubleDC d;
    BoundingBox box;
    // False means that no point has been gathered since the driver was made or last attached.
    EXPECT_FALSE(d.GetExtent(box));
    d.ExtendExtent(5, -1);
    d.ExtendExtent(-2, 4);
    ASSERT_TRUE(d.GetExtent(box));
    // The minimum and maximum are taken for each axis on its own, so neither corner has to be one
    // of the points given: (5, -1) and (-2, 4) yield (-2, -1) and (5, 4).
    EXPECT_EQ(box.GetMin(), Point(-2, -1));
    EXPECT_EQ(box.GetMax(), Point(5, 4));
    draw::Recorder rec;
    d.SetDC(&rec);
    EXPECT_FALSE(d.GetExtent(box));
    d.ExtendExtent(3, 3);
    ASSERT_TRUE(d.GetExtent(box));
    // Had the attach kept the earlier points, the minimum would still be (-2, -1).
    EXPECT_EQ(box.GetMin(), Point(3, 3));
}

TEST(DrawDriverTest, AttachingSelectsTheStockObjectsAndTheBuildsPen) {
    for (DriverBuild build : {DriverBuild::LayoutEditor, DriverBuild::LastHit}) {
        DoubleDC d(build);
        EXPECT_TRUE(d.IsValid());
        // Set before there is a context, the mode is only stored; each attach applies it, which is
        // where "rop xor" in the expected calls comes from.
        d.SetROP2(kRopXorPen);
        draw::Recorder first, second;
        // SetDC returns the context that was attached before, or null for the first one, so a
        // caller can put it back.
        EXPECT_EQ(d.SetDC(&first), nullptr);
        EXPECT_EQ(d.SetDC(&second), &first);
        // The order matters: the stock pen and brush come first, then the stored raster mode. The
        // last-hit build selects its own pen after these, so that pen replaces the black one.
        Calls expected{"pen #000000 0 solid", "brush #ffffff", "rop xor"};
        if (build == DriverBuild::LastHit)
            expected.push_back("pen #00ffff 1 solid");
        EXPECT_EQ(second.calls(), expected);
        EXPECT_EQ(d.SetDC(nullptr), &second);
        // Printing lasts for one attachment: a screen pass after a printout prints no title.
        d.SetDC(&first, true);
        EXPECT_TRUE(d.IsPrinting());
        d.SetDC(&first);
        EXPECT_FALSE(d.IsPrinting());
    }
}

TEST(DrawDriverTest, PensOfTheTwoBuilds) {
    DoubleDC editor(DriverBuild::LayoutEditor), lastHit(DriverBuild::LastHit);
    // The editor build holds one pen, so index 1 gives null; the last-hit build holds two.
    ASSERT_NE(editor.GetPen(0), nullptr);
    EXPECT_EQ(editor.GetPen(0)->color, draw::rgb(0, 255, 0));
    EXPECT_EQ(editor.GetPen(1), nullptr);
    EXPECT_EQ(lastHit.GetPen(0)->color, draw::rgb(255, 0, 0));
    EXPECT_EQ(lastHit.GetPen(1)->color, draw::rgb(0, 255, 255));

    const Pen blue{draw::PenStyle::Dash, 2, draw::rgb(0, 0, 255)};
    // Without a context nothing is selected: the editor hands the pen back, the other build none.
    EXPECT_EQ(editor.SetPen(blue), nullptr);
    // SetPen replaces pen 0 in the editor build but pen 1 in the last-hit build, whose red pen 0
    // stays as it was.
    EXPECT_EQ(editor.GetPen(0)->color, blue.color);
    EXPECT_EQ(lastHit.SetPen(blue), nullptr);
    EXPECT_EQ(lastHit.GetPen(0)->color, draw::rgb(255, 0, 0));
    EXPECT_EQ(lastHit.GetPen(1)->style, draw::PenStyle::Dash);
    EXPECT_EQ(editor.SelectPen(&blue), &blue);
    EXPECT_EQ(lastHit.SelectPen(&blue), nullptr);

    // With a context: selected, and the former pen returned for the caller to select back.
    draw::Recorder rec;
    editor.SetDC(&rec);
    rec.clear();
    const Pen* stock = editor.SelectPen(editor.GetPen(0));
    // Compared by address: selecting works with pointers to pens, and the one in use after an
    // attach is the shared stock pen.
    EXPECT_EQ(stock, &StockBlackPen());
    EXPECT_EQ(editor.SelectPen(stock), editor.GetPen(0));
    EXPECT_EQ(rec.calls(), (Calls{"pen #0000ff 2 dash", "pen #000000 0 solid"}));
}

TEST(DrawDriverTest, ObjectsAreStoredAndAppliedOnlyWithAContext) {
    DoubleDC d;
    EXPECT_EQ(d.GetROP2(), kRopCopyPen);
    EXPECT_EQ(d.GetMapMode(), kMapModeText);
    EXPECT_EQ(d.GetPolygonFillMode(), kFillAlternate);
    EXPECT_EQ(d.GetSecondBrush(), &StockWhiteBrush());
    EXPECT_EQ(d.GetForegroundColor(), draw::rgb(0, 0, 0));
    EXPECT_EQ(d.GetBackgroundColor(), draw::rgb(255, 255, 255));

    // Without a context: stored, nothing returned.
    EXPECT_EQ(d.SetROP2(kRopNotXorPen), 0);
    EXPECT_EQ(d.SetMapMode(8), 0);
    EXPECT_EQ(d.SetBrush(Brush{draw::rgb(1, 2, 3), false}), nullptr);
    EXPECT_EQ(d.SetPalette(Palette{{draw::rgb(9, 9, 9)}}), nullptr);
    const PointFont arial{"Arial", 120};
    EXPECT_EQ(d.SetFont(&arial, 9, 700), nullptr);
    const draw::Color grey = draw::rgb(50, 50, 50);
    d.SetForegroundColor(&grey);
    EXPECT_EQ(d.GetROP2(), kRopNotXorPen);
    EXPECT_EQ(d.GetMapMode(), 8);
    EXPECT_EQ(d.GetBrush()->color, draw::rgb(1, 2, 3));
    EXPECT_EQ(d.GetPalette()->colors.size(), 1u);
    EXPECT_EQ(d.GetFontSize(), 9);
    EXPECT_EQ(d.GetFontStyle(), 700);
    EXPECT_EQ(d.GetForegroundColor(), grey);

    draw::Recorder rec;
    d.SetDC(&rec);
    // The stored mode is applied last in the attach, so the final call is enough to show that it
    // reached the context.
    EXPECT_EQ(rec.calls().back(), "rop notxor");
    rec.clear();
    // With a context the setters return the former value, here the mode that was stored before the
    // attach.
    EXPECT_EQ(d.SetROP2(kRopCopyPen), kRopNotXorPen);
    EXPECT_EQ(d.SetMapMode(1), 8);
    // The former brush is the stock white one, not the stored brush of colour (1, 2, 3): attaching
    // selects the stock brush and leaves the stored one unused until it is set again.
    EXPECT_EQ(d.SetBrush(Brush{0, true}), &StockWhiteBrush());
    const Brush red{draw::rgb(255, 0, 0), false};
    // SelectBrush returns the driver's own brush, which the line above selected, and keeps the
    // given pointer as the second brush.
    EXPECT_EQ(d.SelectBrush(&red), d.GetBrush());
    EXPECT_EQ(d.GetSecondBrush(), &red);
    EXPECT_EQ(d.SetFont(&arial, 9, 0), nullptr); // the context's system font was selected
    EXPECT_EQ(d.SetPalette(Palette{}), nullptr);
    // The map mode and the empty palette leave no trace in the recorder, so six setter calls give
    // only four entries.
    EXPECT_EQ(rec.calls(), (Calls{"rop copy", "brush null", "brush #ff0000", "font Arial 16"}));
}

TEST(DrawDriverTest, PrimitivesInDevicePoints) {
    Drawing editor;
    DoubleDC& d = editor.driver;
    const Point two[] = {Point(10, 20), Point(30, 40)};
    const Point three[] = {Point(10, 20), Point(30, 40), Point(50, 20)};
    // In the editor build two points become a move and a line, while three or more go out as one
    // polyline. A count of zero, further down, records nothing.
    d.DrawPolyline(2, two);
    d.DrawPolyline(3, three);
    d.DrawPolygon(3, three);
    d.DrawPolyline(0, three);
    d.DrawCircle(50, 50, 10);
    d.DrawEllipse(BoundingBox(10, 10, 30, 20));
    d.DrawLine(0, 0, 100, 100);
    // A quarter counter-clockwise from the right, and the long way round from the top to the right.
    d.DrawArc(60, 50, 50, 60, 50, 50);
    d.DrawArc(50, 60, 60, 50, 50, 50);
    // Equal start and end points mean a full turn of 360 degrees, not an empty arc. The radius,
    // 10, is the distance from the centre to the start point.
    d.DrawArc(60, 50, 60, 50, 50, 50);
    EXPECT_EQ(editor.recorder.calls(), (Calls{
                                           "move 10 80",
                                           "line 30 60",
                                           "polyline 10 80 30 60 50 80",
                                           "polygon 10 80 30 60 50 80",
                                           "ellipse 40 40 60 60",
                                           "ellipse 10 80 30 90",
                                           "move 0 100",
                                           "line 100 0",
                                           "arc 50 50 10 0 90",
                                           "arc 50 50 10 90 270",
                                           "arc 50 50 10 0 360",
                                       }));

    // The last-hit build draws two points as a polyline and adds its world offset.
    Drawing lastHit(DriverBuild::LastHit);
    // The offset is added in world units before the flip: (10, 20) becomes (15, 30) and then
    // device 15 70.
    lastHit.driver.SetWorldOffset(5, 10);
    lastHit.driver.DrawPolyline(2, two);
    lastHit.driver.DrawPolygon(3, three);
    EXPECT_EQ(lastHit.recorder.calls(),
              (Calls{"polyline 15 70 35 50", "polygon 15 70 35 50 55 70"}));
}

TEST(DrawDriverTest, ElementsDrawTheirVertices) {
    struct Row {
        const char* what;
        Element* element;
        bool fill;
        std::string call;
    };
    // Closing depends on the kind and the width of the element: a path of width 0 stays open,
    // while a path with a width and a boundary repeat their first point. Filling changes the call
    // to a polygon but adds no closing point of its own, as the filled open path shows.
    const Row rows[] = {
        {"open path", MakePath(kTriangle, 0), false, "polyline 10 90 40 90 40 70"},
        {"path with a width is closed", MakePath(kTriangle, 1), false,
         "polyline 10 90 40 90 40 70 10 90"},
        {"boundary is always closed", MakeBoundary(kTriangle), false,
         "polyline 10 90 40 90 40 70 10 90"},
        {"filled boundary", MakeBoundary(kTriangle), true, "polygon 10 90 40 90 40 70 10 90"},
        {"filled open path", MakePath(kTriangle, 0), true, "polygon 10 90 40 90 40 70"},
        {"circle", MakeCircle(50, 50, 5), false, "ellipse 45 45 55 55"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Drawing drawing;
        drawing.driver.SetPolygonFill(r.fill);
        ElementList list;
        list.AddTail(r.element);
        drawing.driver.DrawElementList(&list);
        EXPECT_EQ(drawing.recorder.calls(), Calls{r.call});
        // DrawPath is tried only on elements with an outline of vertices. It must give the same
        // call as the list drawing, so the recorder is cleared in between.
        if (r.element->GetType() != kCircleType) {
            drawing.recorder.clear();
            drawing.driver.DrawPath(*r.element);
            EXPECT_EQ(drawing.recorder.calls(), Calls{r.call});
        }
    }
}

TEST(DrawDriverTest, ElementListFollowsReferencesAndTheLayerFilter) {
    // Declared before the list, so it is destroyed after it and the reference never points at a
    // dead structure while the list exists.
    Structure part("PART");
    part.AddTail(MakeBoundary(kTriangle, 1));
    part.AddTail(MakeCircle(50, 50, 5, 2));
    ElementList list;
    auto* ref = new StructureReference;
    ref->SetStructure(&part);
    Matrix far;
    far.Translate(1000, 1000); // not applied by the unplaced drawing
    ref->SetMatrix(far);
    list.AddTail(ref);
    list.AddTail(MakePath(kTriangle, 0, 2));
    auto* empty = new StructureReference; // no structure: nothing
    list.AddTail(empty);

    Drawing editor;
    // The editor build ignores the layer argument: the boundary on layer 1 is drawn although layer
    // 2 is asked for.
    editor.driver.DrawElementList(&list, 2);
    EXPECT_EQ(editor.recorder.calls(),
              (Calls{"polyline 10 90 40 90 40 70 10 90", "ellipse 45 45 55 55",
                     "polyline 10 90 40 90 40 70"}));

    Drawing lastHit(DriverBuild::LastHit);
    // The last-hit build filters by each element's own layer, also inside a referenced structure.
    // The reference was given no layer, yet it is followed, and its circle on layer 2 appears.
    lastHit.driver.DrawElementList(&list, 2);
    EXPECT_EQ(lastHit.recorder.calls(),
              (Calls{"ellipse 45 45 55 55", "polyline 10 90 40 90 40 70"}));
    lastHit.recorder.clear();
    lastHit.driver.DrawElementList(&list, 1);
    EXPECT_EQ(lastHit.recorder.calls(), (Calls{"polyline 10 90 40 90 40 70 10 90"}));
}

TEST(DrawDriverTest, NothingIsDrawnWithoutAContext) {
    DoubleDC d;
    // The window is fitted so that the context is the one thing these calls lack. The test passes
    // if they all return.
    d.SetWindow(100, 100, 0, 0, 100, 100, 0);
    ElementList list;
    list.AddTail(MakeBoundary(kTriangle));
    d.DrawElementList(&list);
    d.DrawLine(0, 0, 1, 1);
    d.DrawCircle(1, 1, 1);
    d.DrawTextAt("x", 1, 1);
    SUCCEED();
}

} // namespace
