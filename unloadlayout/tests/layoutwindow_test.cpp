// TrayRizero's windows in the test process, offscreen, on a KZ document of the sample's unloading
// program UNLOAD-P (metric: the editor holds centimetres): the drawing canvas (zoom, scrolling,
// picking, dragging within the arm limits, nudging, deleting, the popup menu, the status read-out,
// printing), the program structure pane and the main frame (placement, splitter sizes, the
// profile, the splash and About).
#include "unloadlayout/app/canvasrules.h"
#include "unloadlayout/app/layoutcanvas.h"
#include "unloadlayout/app/mainframe.h"
#include "unloadlayout/app/structureview.h"
#include "unloadlayout/app/trayrizeroapp.h"
#include "unloadlayout/app/windowhost.h"

#include "datalib/nsformat.h"
#include "ncshape/core/ncshapecore.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/menu.h"
#include "platform/ui/print.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/recordingsink.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/kzpfile.h"
#include "unloadlayout/core/runmode.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The corners of the driver's window.
struct Corners {
    // World coordinates, centimetres in this document: (x0, y0) is the lower left corner and (x1,
    // y1) the upper right, as world y grows upwards.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Returns a copy, so a window taken before an action can be held against the one after it.
Corners cornersOf(const WndDriver& driver) {
    Corners c;
    driver.GetCorners(&c.x0, &c.y0, &c.x1, &c.y1);
    return c;
}
// Compares all four sides without stopping at the first difference. The tolerance of 1e-9 cm takes
// up the rounding of a zoom's multiplications; a real zoom or scroll step is larger by many orders
// of magnitude.
void expectSameWindow(const Corners& a, const Corners& b) {
    EXPECT_NEAR(a.x0, b.x0, 1e-9);
    EXPECT_NEAR(a.y0, b.y0, 1e-9);
    EXPECT_NEAR(a.x1, b.x1, 1e-9);
    EXPECT_NEAR(a.y1, b.y1, 1e-9);
}

// The placed pieces of UNLOAD-P: lower-left corners in millimetres, all where the arm may take
// them (the part's last hit at y - 2.5 mm, its arm opening 120 mm: y from 206.5 mm up).
const double kPlacedX[] = {1000, 1500, 2000};
// Millimetres, as the layout file has them; the document holds 40 cm. That leaves 19.35 cm down to
// the lowest allowed place at 20.65 cm, so small drags and nudges pass and a drag of 25 cm down is
// refused.
constexpr double kPlacedY = 400;

// Fixture of all the suites here, which are aliases of it. SetUp writes the input files but starts
// nothing; a test calls open() or InitInstance itself, so it can first change stored settings or
// arguments. The canvas helpers work only once `frame` and `canvas` are set.
class LayoutWindow : public ::testing::Test {
  protected:
    // The run mode and the kept NC state are shared by the whole process, so they are reset before
    // each start; otherwise the mode left by one test would decide the next. The two data files
    // have to be complete before the application starts, which is when the document is filled.
    void SetUp() override {
        uitest::ensureApplication();
        ResetLayoutRunMode();
        NcResetKeptState();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        // One part, wanted four times and placed three times. The layout lines below repeat its
        // number, name and path.
        fixtures::RvanePart part;
        part.number = 1;
        part.name = "UNLOAD-P";
        part.path = "C:\\KTV9R\\INP\\UNLOAD-P";
        part.quantity = 4;
        part.total = 4;
        inst->writeFile(data("RVANE_PARTS.DAT"), fixtures::rvanePartsText({part}));
        std::vector<fixtures::RvaneLayoutLine> lines;
        // Pieces of 120 x 80 mm every 500 mm: in centimetres they cover x 100 to 112, 150 to 162
        // and 200 to 212, all at y 40 to 48. The gaps of 38 cm keep them from touching, so a click
        // in the middle of one can't pick another.
        for (double x : kPlacedX) {
            fixtures::RvaneLayoutLine l;
            l.number = 1;
            l.name = "UNLOAD-P";
            l.path = part.path;
            l.x = x;
            l.y = kPlacedY;
            l.sizeX = 120;
            l.sizeY = 80;
            lines.push_back(l);
        }
        inst->writeFile(data("RVANE_LAYOUT.DAT"), fixtures::rvaneLayoutText(lines));
    }
    // The frame goes first, while the application and its document are still there, and the
    // process-wide state last. Some tests have already destroyed the frame or ended the
    // application themselves, so both calls have to bear being made again, or without a frame.
    void TearDown() override {
        windows.DestroyFrame();
        app.ExitInstance();
        ResetLayoutRunMode();
        NcFreeRunBuffers();
        NcResetKeptState();
    }

    // Joins without a separator, so folder() has to return its path with one at the end.
    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }

    // The interactive start of the KZ mode with its windows; `column` widens the drawing column
    // (0 keeps the first start's 240 pixels).
    void open(int column = 0, const char* unit = "1") {
        // The host has to be set before InitInstance, which creates the frame through it;
        // GetFrame() has a result only afterwards. The function returns void because the ASSERT
        // macros need that; a failed one ends open() itself.
        app.SetWindowHost(&windows);
        const std::vector<const char*> argv = {"TrayRizero", unit, "0", "1",
                                               "C:\\KTV9R\\PERM\\M1.KZP"};
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        frame = windows.GetFrame();
        ASSERT_NE(frame, nullptr);
        canvas = &frame->GetCanvas();
        // With the first 240 pixels the 374 cm wide window has about 0.6 pixels per centimetre,
        // and a 12 x 8 cm part is some 7 x 5 pixels. Tests that pick and drag ask for 600 pixels,
        // which more than doubles that. recalcLayout() puts the new width into effect.
        if (column > 0) {
            frame->GetOuterSplitter().setColumnInfo(0, column, 0);
            frame->GetOuterSplitter().recalcLayout();
        }
        // Lets Qt deliver the pending resizes before the canvas is painted; the scale that the
        // tests convert with depends on the final size.
        QApplication::processEvents();
        canvas->UpdateWindow();
        ASSERT_EQ(doc().GetLayout().GetCount(), 3);
    }

    // Valid only after a start: it dereferences the application's document without a check.
    CTrayRizeroDoc& doc() const { return *app.GetDocument(); }
    Layout* item(int i) const { return doc().GetLayout().GetAt(i); }
    ui::Canvas& surface() const { return canvas->Surface(); }
    // The canvas's driver converts between world and device points with its current window, so a
    // converted point holds only until the next zoom or scroll.
    WndDriver& driver() const { return *canvas->GetDriver(); }
    // The device point of a world point.
    int dx(double x) const { return static_cast<int>(driver().WorldToDeviceX(x)); }
    // Device y grows downwards and world y upwards, so a smaller device y is a higher place on the
    // table. The cast cuts off the fraction, as in dx(): a pixel converted back can differ from
    // the world point by up to a pixel's size.
    int dy(double y) const { return static_cast<int>(driver().WorldToDeviceY(y)); }
    // The device point in the middle of an item.
    std::pair<int, int> middle(const Layout* l) const {
        // Taken from the item's current box, so it stays right after a move. The centre is far
        // enough from the edges that the cut-off fraction of a pixel can't miss the part.
        const BoundingBox& b = l->GetBox();
        return {dx((b.GetMin().GetX() + b.GetMax().GetX()) / 2),
                dy((b.GetMin().GetY() + b.GetMax().GetY()) / 2)};
    }
    // Press and release at the same pixel with no move between. On a part already selected this
    // begins a drag of zero length, which leaves the part and the modified flag alone. `shift`
    // carries the modifier mask, such as kCtrlMask to add to the selection.
    void click(const Layout* l, int shift = 0) {
        const auto [x, y] = middle(l);
        uitest::mouseDown(surface(), ui::kLeftButton, x, y, shift);
        uitest::mouseUp(surface(), ui::kLeftButton, x, y, shift);
    }
    // A rubber band with a button: press, one move, release.
    void band(int button, int x, int y, int w, int h) {
        // w and h are pixels to the right and downwards. The move names the button as held, as a
        // real drag would.
        uitest::mouseDown(surface(), button, x, y);
        uitest::mouseMove(surface(), x + w, y + h, button);
        uitest::mouseUp(surface(), button, x + w, y + h);
    }
    // Pane 1 shows the part location, pane 2 the cursor.
    std::string pane(int i) const { return frame->statusBar()->text(i); }

    std::unique_ptr<testsupport::Installation> inst;
    // Takes the application's questions and answers them from its script. Declared before `app`
    // and `windows`, so it exists before they are built and until after they are gone.
    testsupport::RecordingSink sink;
    CTrayRizeroApp app;
    TrayRizeroWindows windows;
    // Borrowed from `windows`, like `canvas` below; both are invalid after DestroyFrame().
    CMainFrame* frame = nullptr;
    Canvas* canvas = nullptr;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

using LayoutCanvas = LayoutWindow;

// ---- zoom and scroll ----

TEST_F(LayoutCanvas, TheInitialFitShowsTheWholeTableWithItsMargin) {
    // Keeps the narrow first column, where the width and not the height decides the fit.
    open();
    const BoundingBox& table = doc().GetTableBox();
    EXPECT_DOUBLE_EQ(table.GetMax().GetX(), 340.0);
    const Corners c = cornersOf(driver());
    // The table's width fills the narrow column, 5 % of the fitted window on each side.
    EXPECT_NEAR(c.x1 - c.x0, 340 * 1.1, 1e-9);
    // The scale of the whole-sheet fit. The zoom tests divide by it to get the factor reached.
    EXPECT_DOUBLE_EQ(canvas->GetBaseScale(), driver().GetXScale());
    // The column less the vertical scroll bar.
    EXPECT_LT(surface().width(), 240);
    EXPECT_GT(surface().width(), 200);
    EXPECT_TRUE(surface().scrollBarsShown());
    // The whole extent (and the margin) in one page.
    EXPECT_EQ(surface().scrollPage(ui::kScrollHorz), 1100);
    // The text size is cut to a whole number and grows more slowly above one pixel per centimetre.
    // A surface 220 pixels wide would give 220 / 374 = 0.588 and so 60 x 0.588 = 35.
    const double scale = driver().GetXScale();
    EXPECT_EQ(driver().GetFontSize(), static_cast<int>(scale > 1 ? 10 * scale : 60 * scale));
    // The table and the parts on black.
    EXPECT_EQ(surface().pixel(1, 1), draw::rgb(0, 0, 0));
    // A point on the table's left edge, x = 0: the outline is white.
    EXPECT_EQ(surface().pixel(dx(0), dy(60)), draw::rgb(255, 255, 255));
}

// One earlier window is kept, and ZoomLast exchanges it with the current one. A second call
// therefore comes back to where the first began, rather than going further into the past.
TEST_F(LayoutCanvas, ZoomLastSwapsTheTwoLastWindows) {
    open();
    const Corners start = cornersOf(driver());
    canvas->ZoomLast(); // nothing to return to yet
    expectSameWindow(cornersOf(driver()), start);
    // Cutting 1/8 of the width off each side leaves 3/4 of it, so the scale grows by 4/3.
    frame->dispatchCommand(kCmdZoomIn);
    const Corners in = cornersOf(driver());
    EXPECT_NEAR(driver().GetXScale() / canvas->GetBaseScale(), 4.0 / 3.0, 1e-9);
    EXPECT_NEAR(in.x1 - in.x0, (start.x1 - start.x0) * 0.75, 1e-9);
    canvas->ZoomLast();
    expectSameWindow(cornersOf(driver()), start);
    canvas->ZoomLast();
    expectSameWindow(cornersOf(driver()), in);
    // Enter zooms all.
    uitest::pressKey(surface(), ui::kKeyReturn);
    expectSameWindow(cornersOf(driver()), start);
}

// The window grown or shrunk by 1/8 of its width and height on each side.
Corners scaled(const Corners& c, int sign) {
    // sign 1 widens the window to 1.25 of its size, sign -1 narrows it to 0.75. The two don't
    // cancel: 1.25 x 0.75 = 0.9375. One step out and one in thus end in a slightly smaller window,
    // so the tests compare each step with the window just before it and not with the start.
    const double d = (c.x1 - c.x0) / 8, e = (c.y1 - c.y0) / 8;
    return Corners{c.x0 - sign * d, c.y0 - sign * e, c.x1 + sign * d, c.y1 + sign * e};
}

TEST_F(LayoutCanvas, WheelAndKeysZoomInAndOut) {
    open();
    const Corners start = cornersOf(driver());
    // A wheel value of 0 zooms out and 120 zooms in. The window keeps its own centre: the pointer
    // at (50, 50) doesn't draw it to itself.
    uitest::wheel(surface(), 0, 50, 50);
    const Corners out = cornersOf(driver());
    expectSameWindow(out, scaled(start, 1));
    uitest::wheel(surface(), 120, 50, 50);
    expectSameWindow(cornersOf(driver()), scaled(out, -1));
    // PageDown and PageUp: the canvas's keys and the frame's accelerators of Zoom In and Out.
    const Corners before = cornersOf(driver());
    uitest::pressKey(surface(), ui::kKeyPageDown);
    const Corners in = cornersOf(driver());
    expectSameWindow(in, scaled(before, -1));
    uitest::pressKey(surface(), ui::kKeyPageUp);
    expectSameWindow(cornersOf(driver()), scaled(in, 1));
    const Corners back = cornersOf(driver());
    // The same two zooms through the frame: pressAccelerator() returns whether the key belongs to
    // a command, and the command has to reach the canvas.
    ASSERT_TRUE(frame->pressAccelerator("PgDown"));
    const Corners in2 = cornersOf(driver());
    expectSameWindow(in2, scaled(back, -1));
    ASSERT_TRUE(frame->pressAccelerator("PgUp"));
    expectSameWindow(cornersOf(driver()), scaled(in2, 1));
    // From the whole sheet, 15 steps in are accepted ((4/3)^15 = 74.8), the 16th is refused.
    canvas->ZoomAll();
    int accepted = 0;
    // Twenty tries are more than can be accepted, so the loop ends at the refusal. A refused step
    // leaves the right edge in place, whereas even the fifteenth step's window of 374 / 74.8 = 5
    // cm would lose 0.6 cm there. The sixteenth would come to (4/3)^16 = 99.8, past the limit of
    // 80.
    for (int i = 0; i < 20; ++i) {
        const Corners c = cornersOf(driver());
        canvas->ZoomIn();
        if (std::fabs(cornersOf(driver()).x1 - c.x1) < 1e-12)
            break;
        ++accepted;
    }
    EXPECT_EQ(accepted, 15);
}

TEST_F(LayoutCanvas, AZoomBeyondEightyTimesIsRefused) {
    open();
    const Corners before = cornersOf(driver());
    // A box 1.7 cm wide; against the 374 cm of the whole window that is a ratio of 220.
    const double w = 340.0 / 200, h = 139.5 / 200;
    // The call returns the factor asked for even when it refuses it, so the return value alone
    // doesn't tell that the window changed.
    const double factor = canvas->ZoomToWindow(100, 50, 100 + w, 50 + h, kZoomBox);
    EXPECT_GT(factor, 80);
    expectSameWindow(cornersOf(driver()), before);
}

TEST_F(LayoutCanvas, TheZoomWindowRubberBand) {
    open();
    const Corners start = cornersOf(driver());
    // The command only arms the canvas; the next left drag draws the box. A box less than 6 pixels
    // wide or high is ignored and leaves the canvas armed for another try, and an accepted one
    // disarms it.
    frame->dispatchCommand(kCmdZoomWindow);
    EXPECT_TRUE(canvas->IsZoomWindowArmed());
    band(ui::kLeftButton, 100, 200, 5, 30); // 5 pixels wide
    EXPECT_TRUE(canvas->IsZoomWindowArmed());
    band(ui::kLeftButton, 100, 200, 30, 5);
    EXPECT_TRUE(canvas->IsZoomWindowArmed());
    expectSameWindow(cornersOf(driver()), start);
    // The box's lower left corner: 200 + 6 = 206 is the lower edge, as device y grows downwards.
    // It has to be converted before the zoom, after which the same pixel stands for another world
    // point.
    const Point a(driver().DeviceToWorldX(100), driver().DeviceToWorldY(206));
    band(ui::kLeftButton, 100, 200, 6, 6);
    EXPECT_FALSE(canvas->IsZoomWindowArmed());
    const Corners zoomed = cornersOf(driver());
    EXPECT_NEAR(zoomed.x0, a.GetX(), 1e-9);
    // The drag was made at the base scale, so 6 pixels were 6 / base scale centimetres, and that
    // becomes the window's width.
    EXPECT_NEAR(zoomed.x1 - zoomed.x0, 6 / canvas->GetBaseScale(), 1e-9);
    // Nothing was picked meanwhile.
    EXPECT_EQ(canvas->GetSelection().GetCount(), 0);
}

TEST_F(LayoutCanvas, ARightDragZoomsFromSixteenPixelsAndOpensThePopupBelow) {
    open();
    // Answers windows that hold up their caller until closed. The handler has to be queued before
    // the action that opens the menu, and it has to close it, or the action would not return.
    // pending() at 0 afterwards proves that the menu did open. The name hides the fixture's
    // `windows` in this test.
    uitest::Driver windows;
    std::vector<std::pair<int, bool>> entries;
    windows.then([&](uitest::Opened& w) {
        ui::MenuPopup menu = w.popupMenu();
        ASSERT_TRUE(menu.valid());
        for (int i = 0; i < menu.count(); ++i)
            entries.emplace_back(menu.id(i), menu.isSeparator(i) ? false : menu.enabled(i));
        w.close();
    });
    const Corners start = cornersOf(driver());
    // One pixel short in height: both sides have to reach 16 pixels for a zoom, so this counts as
    // a click and opens the menu.
    band(ui::kRightButton, 60, 150, 16, 15);
    EXPECT_EQ(windows.pending(), 0u);
    expectSameWindow(cornersOf(driver()), start);
    // Nothing selected: Delete and Transform disabled, Select All enabled.
    EXPECT_EQ(entries, (std::vector<std::pair<int, bool>>{{kCmdPopupDelete, false},
                                                          {kCmdPopupTransform, false},
                                                          {0, false},
                                                          {kCmdPopupSelectAll, true}}));
    // The menu's point is where the button went down, (60, 150), not where it came up, and it is
    // kept in screen coordinates. toScreen() converts its arguments in place.
    int px = 0, py = 0;
    canvas->GetPopupPoint(px, py);
    int sx = 60, sy = 150;
    surface().toScreen(sx, sy);
    EXPECT_EQ(px, sx);
    EXPECT_EQ(py, sy);

    // Converted before the second drag, which changes the window. The drag goes right and down, so
    // its start gives the left edge.
    const double left = driver().DeviceToWorldX(60);
    band(ui::kRightButton, 60, 150, 16, 16);
    const Corners zoomed = cornersOf(driver());
    EXPECT_NEAR(zoomed.x0, left, 1e-9);
    EXPECT_NEAR(zoomed.x1 - zoomed.x0, 16 / canvas->GetBaseScale(), 1e-9);
}

TEST_F(LayoutCanvas, ThePopupsEntriesFollowTheSelection) {
    open(600);
    click(item(0));
    uitest::Driver windows;
    std::vector<bool> enabled;
    // The states are read first: choosing an entry ends the menu.
    windows.then([&](uitest::Opened& w) {
        ui::MenuPopup menu = w.popupMenu();
        for (int id : {kCmdPopupDelete, kCmdPopupTransform, kCmdPopupSelectAll})
            enabled.push_back(menu.enabled(menu.indexOf(id)));
        // Select All from the popup reaches the canvas.
        w.chooseMenuCommand(kCmdPopupSelectAll);
    });
    // Returns once the handler has chosen Select All, so the selection can be checked straight
    // away.
    canvas->ShowPopupMenu(20, 20);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(canvas->GetSelection().GetCount(), 3);
    // Everything selected: Select All is off; the property command never is on.
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdPopupSelectAll));
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdProperty));
    // Transform is not offered in the stacking-cell mode.
    CurrentLayoutRunMode().mode = kModeJrw;
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdPopupTransform));
}

TEST_F(LayoutCanvas, ScrollingMovesTheWindowInWholeStepsOfEightPixels) {
    open(600);
    // Two steps in leave 0.75 x 0.75 = 0.5625 of the 374 cm, about 210 cm. The sheet then reaches
    // beyond the window and there is room to scroll both ways.
    canvas->ZoomIn();
    canvas->ZoomIn();
    // The whole sheet with its margin made a page of 1100; below 1000 the window is narrower than
    // the sheet itself.
    ASSERT_LT(surface().scrollPage(ui::kScrollHorz), 1000);
    struct Case {
        int bar, code;
        // Positive to the right and upwards in the world. That is why the vertical bar's line up
        // is positive and its page down negative.
        double share; // of the window's width or height, before the snap
    };
    const Case cases[] = {
        {ui::kScrollHorz, ui::kScrollLineDown, 0.05},
        {ui::kScrollHorz, ui::kScrollLineUp, -0.05},
        {ui::kScrollVert, ui::kScrollLineUp, 0.05},
        {ui::kScrollHorz, ui::kScrollPageDown, 1.0},
        {ui::kScrollVert, ui::kScrollPageDown, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Corners before = cornersOf(driver());
        const double scale = driver().GetXScale();
        const bool vertical = c.bar == ui::kScrollVert;
        const double size = vertical ? before.y1 - before.y0 : before.x1 - before.x0;
        // The distance is cut to whole pixels, then its size down to a multiple of 8, with the
        // sign put back afterwards so that both directions round alike. On a surface 580 pixels
        // wide a line step is 0.05 x 580 = 29 pixels, which become 24.
        const int pixels = static_cast<int>(c.share * size * scale);
        const double expected = (pixels < 0 ? -1 : 1) * (std::abs(pixels) / 8 * 8) / scale;
        surface().scroll(c.bar, c.code);
        const Corners after = cornersOf(driver());
        EXPECT_NEAR(vertical ? after.y0 - before.y0 : after.x0 - before.x0, expected, 1e-6);
        EXPECT_NEAR(vertical ? after.x0 - before.x0 : after.y0 - before.y0, 0, 1e-6);
    }
    // The thumb at the start of the horizontal bar: the window's left edge goes to the extent's.
    surface().scroll(ui::kScrollHorz, ui::kScrollThumbPosition, 0);
    // The thumb's move goes through whole steps as well, so the left edge may stop up to 8 pixels
    // short of 0.
    const double scale = driver().GetXScale();
    EXPECT_NEAR(cornersOf(driver()).x0, 0, 8 / scale);
}

// ---- selection and the drag ----

TEST_F(LayoutCanvas, PickingReplacesAddsAndClears) {
    // A plain click on an unselected part replaces the selection, and Ctrl adds to it.
    open(600);
    click(item(0));
    EXPECT_TRUE(canvas->IsSelected(item(0)));
    click(item(1));
    EXPECT_FALSE(canvas->IsSelected(item(0)));
    EXPECT_TRUE(canvas->IsSelected(item(1)));
    click(item(0), ui::kCtrlMask);
    // Both parts are needed for the next step, which shows that a plain press on one of them
    // doesn't reduce the selection; dragging several parts at once depends on that.
    EXPECT_EQ(canvas->GetSelection().GetCount(), 2);
    // A press on a part already selected keeps the selection.
    click(item(1));
    EXPECT_EQ(canvas->GetSelection().GetCount(), 2);
    // The selected parts are drawn with the highlight pen.
    canvas->UpdateWindow();
    // The middle of the part's left edge, which lies on the outline.
    const BoundingBox& b = item(0)->GetBox();
    EXPECT_EQ(
        surface().pixel(dx(b.GetMin().GetX()), dy((b.GetMin().GetY() + b.GetMax().GetY()) / 2)),
        draw::rgb(255, 0, 0));
    // A click on the empty sheet clears it; the part pane says so.
    uitest::mouseDown(surface(), ui::kLeftButton, dx(50), dy(100));
    // (50, 100) is clear of the parts, which lie between x 100 and 212 and y 40 and 48.
    uitest::mouseUp(surface(), ui::kLeftButton, dx(50), dy(100));
    EXPECT_EQ(canvas->GetSelection().GetCount(), 0);
    EXPECT_EQ(pane(1), "Part Location");
    // Selecting is no change of the layout, and neither were the presses on parts released where
    // they began.
    EXPECT_FALSE(doc().IsModified());
}

TEST_F(LayoutCanvas, APressOnASelectedPartDragsTheWholeSelection) {
    open(600);
    click(item(0));
    click(item(1), ui::kCtrlMask);
    // Copies from before the drag; the items themselves change at the drop.
    const Point p0 = item(0)->GetPosition(), p1 = item(1)->GetPosition();
    const auto [x, y] = middle(item(1));
    // Paints the highlight of the new selection now, so that a repaint pending later on could come
    // only from the drag.
    canvas->UpdateWindow();
    // Pressed on the second part, yet the first has to follow: the drag belongs to the selection,
    // not to the part under the cursor.
    uitest::mouseDown(surface(), ui::kLeftButton, x, y);
    ASSERT_TRUE(canvas->IsDragging());
    EXPECT_TRUE(surface().hasCapture());
    int w = 0, h = 0;
    canvas->GetDragImageSize(w, h);
    EXPECT_GT(w, 80); // both parts, 62 cm apart
    // Two moves, to (10, -20) and then (20, -40) pixels from the press. The drop counts from the
    // press, so the parts shift by 20 pixels and not by the sum of 30.
    uitest::mouseMove(surface(), x + 10, y - 20, ui::kLeftButton);
    uitest::mouseMove(surface(), x + 20, y - 40, ui::kLeftButton);
    EXPECT_EQ(surface().cursor(), ui::Cursor::Move);
    // Nothing moves while the button is down; only the image follows, drawn into the picture
    // without a repaint.
    EXPECT_FALSE(surface().paintPending());
    EXPECT_EQ(item(0)->GetPosition().GetX(), p0.GetX());
    uitest::mouseUp(surface(), ui::kLeftButton, x + 20, y - 40);
    EXPECT_FALSE(canvas->IsDragging());
    EXPECT_FALSE(surface().hasCapture());
    // The shift is built from the same pixels as the drag. A round number of centimetres wouldn't
    // do, as a drag goes in whole pixels.
    const double sx = driver().DeviceToWorldX(x + 20) - driver().DeviceToWorldX(x);
    const double sy = driver().DeviceToWorldY(y - 40) - driver().DeviceToWorldY(y);
    EXPECT_NEAR(item(0)->GetPosition().GetX(), p0.GetX() + sx, 1e-9);
    EXPECT_NEAR(item(0)->GetPosition().GetY(), p0.GetY() + sy, 1e-9);
    EXPECT_NEAR(item(1)->GetPosition().GetX(), p1.GetX() + sx, 1e-9);
    EXPECT_TRUE(doc().IsModified());
    // The status showed the part location of the drag.
    EXPECT_EQ(pane(1).rfind("Part: ", 0), 0u);
}

TEST_F(LayoutCanvas, ADropWhereOnePartBreaksALimitMovesNothing) {
    open(600);
    click(item(0));
    click(item(1), ui::kCtrlMask);
    const Point p0 = item(0)->GetPosition();
    const auto [x, y] = middle(item(0));
    uitest::mouseDown(surface(), ui::kLeftButton, x, y);
    // Down by 25 cm: the arm cannot open below the table's edge.
    const int down = static_cast<int>(25 * driver().GetXScale());
    uitest::mouseMove(surface(), x, y + down, ui::kLeftButton);
    EXPECT_EQ(surface().cursor(), ui::Cursor::Refused);
    // The run state keeps the last allowed location, so the status doesn't show a place where the
    // part can't be dropped.
    EXPECT_DOUBLE_EQ(CurrentLayoutRunMode().partLocation.GetY(), p0.GetY());
    uitest::mouseUp(surface(), ui::kLeftButton, x, y + down);
    EXPECT_EQ(item(0)->GetPosition().GetY(), p0.GetY());
    EXPECT_FALSE(doc().IsModified());

    // The stacking-cell mode never refuses.
    CurrentLayoutRunMode().mode = kModeJrw;
    // The press point still fits, as the refused drop left the part where it was.
    uitest::mouseDown(surface(), ui::kLeftButton, x, y);
    uitest::mouseMove(surface(), x, y + down, ui::kLeftButton);
    EXPECT_EQ(surface().cursor(), ui::Cursor::Move);
    uitest::mouseUp(surface(), ui::kLeftButton, x, y + down);
    // The bound of 20 instead of 25 cm leaves room for the pixels cut off in `down`.
    EXPECT_LT(item(0)->GetPosition().GetY(), p0.GetY() - 20);
    EXPECT_TRUE(doc().IsModified());
}

TEST_F(LayoutCanvas, TheDragImageShowsTheSelectionsOutlinesInItsColour) {
    open(600);
    click(item(2));
    // Returns 0 when an image was made and -1 when there is nothing to draw. The image is held by
    // the canvas, and a later call replaces it.
    ASSERT_EQ(canvas->MakeSelectionDragImage(canvas->GetSelection().GetBox(), kDragImageColor), 0);
    const ui::Bitmap* image = canvas->GetDragImage();
    ASSERT_NE(image, nullptr);
    // 12 x 8 cm at the screen's scale, plus one pixel.
    EXPECT_EQ(image->width(), static_cast<int>(driver().LengthToDeviceX(12) + 1));
    // The left edge at half height has the given colour, and a quarter of the way in the image is
    // black: the outline is drawn but not filled.
    EXPECT_EQ(image->pixel(0, image->height() / 2), kDragImageColor);
    EXPECT_EQ(image->pixel(image->width() / 4, image->height() / 4), draw::rgb(0, 0, 0));
    // The same image made from a single item, which has to come out at the size that its selection
    // gave.
    ASSERT_EQ(canvas->MakeLayoutDragImage(*item(2), kDragImageColor), 0);
    int w = 0, h = 0;
    canvas->GetDragImageSize(w, h);
    EXPECT_EQ(w, static_cast<int>(driver().LengthToDeviceX(12) + 1));
    EXPECT_EQ(h, static_cast<int>(driver().LengthToDeviceY(8) + 1));
    // An empty selection has no image.
    canvas->Select(nullptr, 0);
    EXPECT_EQ(canvas->MakeSelectionDragImage(BoundingBox(), kDragImageColor), -1);
    // The failed call has also dropped the earlier image; otherwise its width would still be
    // reported.
    canvas->GetDragImageSize(w, h);
    EXPECT_EQ(w, 0);
}

// ---- the arm limits ----

// One row per rule, the item (12 x 8) just inside and just outside, metric (tol 0.1, A 4 below a
// punched last hit) and inch (tol 0.04, A 40 / 25.4).
TEST_F(LayoutCanvas, TheArmLimitsRuleByRule) {
    open();
    Layout& l = *item(0);
    // Round limits of the test's own instead of the sample's, so that each boundary can be worked
    // out by hand.
    KzpRecord kzp;
    kzp.XStackingTable = 300;
    kzp.Ymin = 1;
    kzp.MinArmOpening = 20;
    kzp.YB_Home = 120;
    kzp.Xhome = 650;
    kzp.Xstack = 330;
    // Rows 1 to 3 test x with y at 50, clear of the limits in y; rows 4 to 7 test y with x at 10,
    // clear of the limits in x. Each row thus meets one rule.
    struct Case {
        const char* rule;
        double x, y; // the lower-left corner
        double ox, oy, ax, ay, ao;
        int tool;
        bool metric, forced;
        bool outside;
    };
    // Each rule is tried this far to either side of its boundary. Rule 3, for instance, keeps the
    // right edge inside the table: 300 - 0.1 - 12 = 287.9. Rule 7 adds opening, Ymin and
    // tolerance, 20 + 1 + 0.1 = 21.1, and a forced last hit takes the item's own opening off it,
    // 21.1 - 5 = 16.1.
    const double e = 0.001;
    const Case cases[] = {
        {"1 metric", 0.1 + e, 50, 0, 0, 0, 0, 0, 200, true, false, false},
        {"1 metric", 0.1 - e, 50, 0, 0, 0, 0, 0, 200, true, false, true},
        {"2 metric", 259.9 - e, 50, 20, 0, 0, 40, 0, 200, true, false, false},
        {"2 metric", 259.9 + e, 50, 20, 0, 0, 40, 0, 200, true, false, true},
        {"3 metric", 287.9 - e, 50, 0, 0, 0, 0, 0, 200, true, false, false},
        {"3 metric", 287.9 + e, 50, 0, 0, 0, 0, 0, 200, true, false, true},
        {"4 metric", 10, 111.9 - e, 0, 3, 0, 0, 5, 200, true, false, false},
        {"4 metric", 10, 111.9 + e, 0, 3, 0, 0, 5, 200, true, false, true},
        {"5 metric", 10, 36.1 + e, 0, 0, 40, 0, 5, 200, true, false, false},
        {"5 metric", 10, 36.1 - e, 0, 0, 40, 0, 5, 200, true, false, true},
        {"5 metric, tool 199", 10, 40.1 + e, 0, 0, 40, 0, 5, 199, true, false, false},
        {"5 metric, tool 199", 10, 40.1 - e, 0, 0, 40, 0, 5, 199, true, false, true},
        {"6 metric", 10, 30.1 + e, 0, 30, 0, 0, -30, 200, true, false, false},
        {"6 metric", 10, 30.1 - e, 0, 30, 0, 0, -30, 200, true, false, true},
        {"7 metric", 10, 21.1 + e, 0, 0, 0, 0, 0, 200, true, false, false},
        {"7 metric", 10, 21.1 - e, 0, 0, 0, 0, 0, 200, true, false, true},
        {"7 metric, forced last hit", 10, 16.1 + e, 0, 0, 0, 0, 5, 200, true, true, false},
        {"7 metric, forced last hit", 10, 16.1 - e, 0, 0, 0, 0, 5, 200, true, true, true},
        {"1 inch", 0.04 + e, 50, 0, 0, 0, 0, 0, 200, false, false, false},
        {"1 inch", 0.04 - e, 50, 0, 0, 0, 0, 0, 200, false, false, true},
        {"2 inch", 259.96 - e, 50, 20, 0, 0, 40, 0, 200, false, false, false},
        {"2 inch", 259.96 + e, 50, 20, 0, 0, 40, 0, 200, false, false, true},
        {"3 inch", 287.96 - e, 50, 0, 0, 0, 0, 0, 200, false, false, false},
        {"3 inch", 287.96 + e, 50, 0, 0, 0, 0, 0, 200, false, false, true},
        {"4 inch", 10, 111.96 - e, 0, 3, 0, 0, 5, 200, false, false, false},
        {"4 inch", 10, 111.96 + e, 0, 3, 0, 0, 5, 200, false, false, true},
        {"5 inch, tool 199", 10, 36.04 + 40 / 25.4 + e, 0, 0, 40, 0, 5, 199, false, false, false},
        {"5 inch, tool 199", 10, 36.04 + 40 / 25.4 - e, 0, 0, 40, 0, 5, 199, false, false, true},
        {"6 inch, tool 100", 10, 30.04 + 40 / 25.4 + e, 0, 30, 0, 0, -30, 100, false, false, false},
        {"6 inch, tool 100", 10, 30.04 + 40 / 25.4 - e, 0, 30, 0, 0, -30, 100, false, false, true},
        {"7 inch", 10, 21.04 + e, 0, 0, 0, 0, 0, 200, false, false, false},
        {"7 inch", 10, 21.04 - e, 0, 0, 0, 0, 0, 200, false, false, true},
    };
    // IsOutsideArmLimits takes a displacement from where the item stands, not a place, so the
    // wanted corner goes in less this point. The item isn't moved, so one value serves all the
    // rows.
    const Point at = l.GetPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.outside ? " outside" : " inside"));
        // Each row sets all six values, so none is left over from the row before.
        l.comment.offsetX = c.ox;
        l.comment.offsetY = c.oy;
        l.comment.armX = c.ax;
        l.comment.armY = c.ay;
        l.comment.armO = c.ao;
        l.comment.lastHitTool = c.tool;
        // Limits and unit are passed in here, so the result doesn't depend on the run state that
        // open() set up.
        EXPECT_EQ(IsOutsideArmLimits(c.x - at.GetX(), c.y - at.GetY(), l, kzp, c.metric, c.forced),
                  c.outside);
    }
}

TEST_F(LayoutCanvas, APartWithLastHitTool200MayStandFourCentimetresLower) {
    open();
    Layout& l = *item(0);
    // Clears the offsets and arm values read from the sample; what remains is the tolerance of 0.1
    // and the tool's 4 cm.
    l.comment = KzInfo{};
    KzpRecord kzp;
    kzp.XStackingTable = 300;
    kzp.YB_Home = 120;
    kzp.Xhome = 650;
    kzp.Xstack = 330;
    const Point at = l.GetPosition();
    // Changes the item's tool at each call and leaves it changed, so the order of the checks
    // doesn't matter. The limit itself counts as inside: 0.1 passes and 0.099 doesn't.
    auto outsideAt = [&](double y, int tool) {
        l.comment.lastHitTool = tool;
        return IsOutsideArmLimits(10 - at.GetX(), y - at.GetY(), l, kzp, true, false);
    };
    EXPECT_FALSE(outsideAt(0.1, 200));
    EXPECT_TRUE(outsideAt(0.099, 200));
    EXPECT_TRUE(outsideAt(4.099, 199));
    EXPECT_FALSE(outsideAt(4.1, 199));
    // The sample's own values through the run state: the part where it stands is inside.
    l.comment = doc().GetPart(0)->comment;
    EXPECT_FALSE(IsOutsideArmLimits(0, 0, l));
    // 30 cm down from y 40 is 10 cm, below the sample's lowest place.
    EXPECT_TRUE(IsOutsideArmLimits(0, -30, l));
}

// ---- nudging ----

TEST_F(LayoutCanvas, TheArrowsNudgeTheSelectionInModeZeroOnly) {
    open(600);
    click(item(0));
    const Point p = item(0)->GetPosition();
    // A step is 0.1 cm, and 0.5 cm with Shift.
    uitest::pressKey(surface(), ui::kKeyRight);
    EXPECT_NEAR(item(0)->GetPosition().GetX(), p.GetX() + 0.1, 1e-9);
    uitest::keyDown(surface(), 16, ui::kShiftMask);
    uitest::pressKey(surface(), ui::kKeyUp, ui::kShiftMask);
    uitest::keyUp(surface(), 16);
    EXPECT_NEAR(item(0)->GetPosition().GetY(), p.GetY() + 0.5, 1e-9);
    uitest::pressKey(surface(), ui::kKeyLeft);
    uitest::pressKey(surface(), ui::kKeyDown);
    EXPECT_NEAR(item(0)->GetPosition().GetX(), p.GetX(), 1e-9);
    // One step of 0.5 up and one of 0.1 down leave 0.4.
    EXPECT_NEAR(item(0)->GetPosition().GetY(), p.GetY() + 0.4, 1e-9);
    EXPECT_TRUE(doc().IsModified());
    // The pane shows millimetres: the 40.4 cm reached are 404.00.
    EXPECT_EQ(pane(1), "Part: 1000.00, 404.00mm");

    // In these modes the key has to leave the position exactly as it was, so the comparison has no
    // tolerance.
    for (int mode : {kModeQvt, kModeJrw}) {
        CurrentLayoutRunMode().mode = mode;
        const Point before = item(0)->GetPosition();
        uitest::pressKey(surface(), ui::kKeyRight);
        EXPECT_EQ(item(0)->GetPosition().GetX(), before.GetX());
    }
}

TEST_F(LayoutCanvas, ABlockedNudgeMovesNothingAndMarksNothing) {
    open(600);
    // The lowest place of the part: its last hit 2.5 mm under it, the arm opening 20 cm above
    // Ymin (0.3 cm) and the tolerance.
    const KzpRecord& kzp = CurrentLayoutRunMode().kzp;
    // 20 + 0.3 + 0.1 - (-0.25) = 20.65: the last hit lies below the part's corner, so its negative
    // offset raises the limit.
    const double lowest = kzp.MinArmOpening + kzp.Ymin + 0.1 - item(0)->comment.offsetY;
    EXPECT_NEAR(lowest, 20.65, 0.01);
    // MoveTo sets the position directly. With 0.05 cm left above the limit, a step of 0.1 down
    // would end 0.05 below it.
    item(0)->MoveTo(Point(100, lowest + 0.05), nullptr);
    click(item(0));
    // Cleared just before the key, so that a flag set afterwards can come only from the nudge.
    doc().SetModifiedFlag(false);
    uitest::pressKey(surface(), ui::kKeyDown);
    EXPECT_NEAR(item(0)->GetPosition().GetY(), lowest + 0.05, 1e-9);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_FALSE(surface().hasCapture());
    // Asks about a displacement without making it. The second call stays 1e-6 clear of the limit,
    // where rounding could otherwise decide the answer.
    EXPECT_TRUE(canvas->IsMoveBlocked(0, -0.1));
    EXPECT_FALSE(canvas->IsMoveBlocked(0, -0.05 + 1e-6));
}

// ---- delete and select all ----

TEST_F(LayoutCanvas, DeleteWithoutASelectionOnlyRefreshesAndSelectAllThenDeleteEmptiesTheLayout) {
    open(600);
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdDelete));
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdPopupDelete));
    // The popup that holds the command. Its entries get their current state from update(), which
    // therefore has to be called again after the selection changes.
    ui::MenuPopup edit = frame->menu()->popupOf(kCmdDelete);
    edit.update();
    EXPECT_FALSE(edit.enabled(edit.indexOf(kCmdDelete)));
    // Called directly, past the disabled command: the function itself has to bear an empty
    // selection.
    canvas->DeleteSelection();
    EXPECT_EQ(doc().GetLayout().GetCount(), 3);

    ASSERT_TRUE(frame->pressAccelerator("Ctrl+A")); // Select All
    EXPECT_EQ(canvas->GetSelection().GetCount(), 3);
    edit.update();
    EXPECT_TRUE(edit.enabled(edit.indexOf(kCmdDelete)));
    // Of several selected parts the pane shows the first one's location.
    EXPECT_EQ(pane(1), "Part: 1000.00, 400.00mm");
    uitest::pressKey(surface(), ui::kKeyDelete);
    EXPECT_EQ(doc().GetLayout().GetCount(), 0);
    EXPECT_EQ(canvas->GetSelection().GetCount(), 0);
    // Deleting placed pieces also lowers the part's count of placed ones, here from three to none.
    EXPECT_EQ(doc().GetPart(0)->placedCount, 0);
    EXPECT_DOUBLE_EQ(CurrentLayoutRunMode().partLocation.GetX(), kNoPartLocation.GetX());
    EXPECT_FALSE(canvas->IsCommandEnabled(kCmdPopupSelectAll));
}

// The toolbar is current right after the start and after each command, with nothing waited for
// (no event loop runs between).
TEST_F(LayoutCanvas, TheToolbarIsCurrentAfterTheStartAndEachCommand) {
    // Starts by hand instead of through open(), whose processEvents() would give a late toolbar
    // update the chance to run and hide that it came late.
    app.SetWindowHost(&windows);
    const std::vector<const char*> argv = {"TrayRizero", "1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP"};
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    frame = windows.GetFrame();
    ASSERT_NE(frame, nullptr);
    canvas = &frame->GetCanvas();
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdZoomAll));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdDelete));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdFileSave));

    ASSERT_TRUE(frame->pressAccelerator("Ctrl+A")); // Select All
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdDelete));
    frame->pressToolButton(kCmdDelete);
    ASSERT_EQ(doc().GetLayout().GetCount(), 0);
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdDelete));
    // The deletion marks the document as modified, which is what enables Save; saving clears the
    // mark and disables it again.
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdFileSave));
    frame->pressToolButton(kCmdFileSave);
    EXPECT_FALSE(doc().IsModified());
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdFileSave));
}

// ---- the status panes ----

TEST_F(LayoutCanvas, TheStatusPanesInInchAndMetric) {
    open();
    // The live run state, changed in place: ShowCoordinates reads unit, mode and part location
    // from it at each call.
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.metric = false;
    run.partLocation = Point(2, 1);
    // Inch values are shown as they are with four decimals; metric ones are multiplied by 10 to
    // millimetres and have two.
    frame->ShowCoordinates(Point(1.25, 0.5), false);
    EXPECT_EQ(pane(2), "Cur: 1.2500, 0.5000 in.");
    EXPECT_EQ(pane(1), "Part: 2.0000, 1.0000 in.");
    // (-999, -999) keeps the cursor shown before.
    run.partLocation = Point(-1000, -1000);
    frame->ShowCoordinates(Point(-999, -999), false);
    EXPECT_EQ(pane(2), "Cur: 1.2500, 0.5000 in.");
    EXPECT_EQ(pane(1), "Part Location");
    // A second value that stands for no part location, besides the (-1000, -1000) above.
    run.partLocation = Point(9999, 9999);
    // With true as the second argument the cursor pane keeps its text, so (3, 4) doesn't appear.
    frame->ShowCoordinates(Point(3, 4), true);
    EXPECT_EQ(pane(1), "Part Location");
    EXPECT_EQ(pane(2), "Cur: 1.2500, 0.5000 in.");
    run.metric = true;
    run.partLocation = Point(12.345, 1.5);
    frame->ShowCoordinates(Point(1, 2), false);
    EXPECT_EQ(pane(1), "Part: 123.45, 15.00mm");
    EXPECT_EQ(pane(2), "Cur: 10.00, 20.00mm");
    // The part location belongs to the KZ mode; in the others its pane is emptied.
    for (int mode : {kModeQvt, kModeJrw}) {
        run.mode = mode;
        frame->ShowCoordinates(Point(1, 2), false);
        EXPECT_EQ(pane(1), "");
    }
    // A move over the canvas shows the cursor's world point.
    run.mode = kModeKz;
    // The expected text below comes from the driver's own conversion, because a pixel seldom falls
    // on a round world value.
    uitest::mouseMove(surface(), 100, 100);
    EXPECT_EQ(pane(2), NsFormat("Cur: %.2f, %.2fmm", driver().DeviceToWorldX(100) * 10,
                                driver().DeviceToWorldY(100) * 10));
}

// ---- printing ----

TEST_F(LayoutCanvas, PrintingWritesOneLandscapePageAndBringsTheScreenFitBack) {
    open(600);
    // Leaves the whole-sheet fit first, so that its return after printing can be seen.
    canvas->ZoomIn();
    // Taken in the zoomed window and compared with the size at the whole sheet after printing, so
    // the two have to agree.
    const double textSize = driver().GetFontSize();
    const std::string path = canvas->PrintFilePath();
    EXPECT_EQ(path, inst->folder("FMS_TEMP") + "RVANE_PARTS.pdf");
    ASSERT_TRUE(canvas->PrintTo(path));
    const std::string bytes = inst->readFile(path);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
    // Landscape letter: 792 x 612 points.
    const std::size_t box = bytes.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    // Just the box's own text up to its bracket, so that the same numbers elsewhere in the file
    // can't satisfy the check.
    const std::string media = bytes.substr(box, bytes.find(']', box) - box);
    EXPECT_NE(media.find(" 792.000000 612.000000"), std::string::npos) << media;
    // The whole sheet again, with the screen's text size.
    EXPECT_NEAR(driver().GetXScale(), canvas->GetBaseScale(), 1e-9);
    EXPECT_NEAR(cornersOf(driver()).x1 - cornersOf(driver()).x0, 340 * 1.1, 1e-6);
    EXPECT_EQ(driver().GetFontSize(), textSize);

    uitest::Driver windows;
    // The preview holds up the command that opens it, so the handler is queued first and has to
    // press Close.
    windows.then([](uitest::Opened& w) {
        ui::ControlHost* host = w.host();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(uitest::checkControls(*host, {{ui::kIdcPreviewCanvas, std::nullopt},
                                                {ui::kIdcPreviewNext, "&Next Page"},
                                                {ui::kIdcPreviewPrev, "Pre&v Page"},
                                                {ui::kIdcPreviewClose, "&Close"}}),
                  std::vector<std::string>{});
        // One page: the current window.
        EXPECT_FALSE(host->item(ui::kIdcPreviewNext).enabled());
        w.screenshot("trayrizero-preview");
        w.click(ui::kIdcPreviewClose);
    });
    frame->dispatchCommand(kCmdPrintPreview);
    EXPECT_EQ(windows.pending(), 0u);
    // The preview, like the printing, ends with the whole sheet on the screen.
    EXPECT_NEAR(driver().GetXScale(), canvas->GetBaseScale(), 1e-9);
}

// ---- the structure pane ----

using StructurePane = LayoutWindow;

TEST_F(StructurePane, ThePartSelectedShowsItsProgramWithTheMargin) {
    // Without a window the pane stays blank until a part is selected.
    {
        // Declared before the view that refers to it, so the view is destroyed first.
        CTrayRizeroDoc bare;
        GCodeStructureView blank(bare);
        blank.Surface().updateNow();
        EXPECT_EQ(blank.GetDriver().GetDrawFlag(), 0);
        ui::Canvas& s = blank.Surface();
        // Every seventh pixel in both directions is enough to find a drawing and keeps the loop
        // short.
        for (int y = 0; y < s.height(); y += 7)
            for (int x = 0; x < s.width(); x += 7)
                ASSERT_EQ(s.pixel(x, y), draw::rgb(255, 255, 255));
    }
    open();
    GCodeStructureView& view = frame->GetStructureView();
    view.UpdateWindow();
    ui::Canvas& s = view.Surface();
    // The first update makes the part list's row 1 current: the opened document's first part.
    EXPECT_EQ(view.GetDriver().GetDrawFlag(), 1);
    // The info views select the part and send hint 8.
    ASSERT_NE(doc().SelectPart(0), nullptr);
    doc().UpdateAllViews(nullptr, kHintPartSelected);
    view.UpdateWindow();
    EXPECT_EQ(view.GetDriver().GetDrawFlag(), 1);
    // Works from the pane's current size, so the same check serves before and after the splitter
    // moves.
    auto expectFitted = [&] {
        const BoundingBox box = view.GetBox();
        Corners c = cornersOf(view.GetDriver());
        const double w = box.GetMax().GetX() - box.GetMin().GetX();
        const double h = box.GetMax().GetY() - box.GetMin().GetY();
        // The box in the pane's proportions, then 5 % of that on each side.
        const double dw = s.width(), dh = s.height();
        // The side that is tighter in the pane decides. A 12 x 8 box in a square pane has 8 / 12 <
        // 1, so its width of 12 counts and the window is 13.2 wide; an 8 x 12 box gives 12 x 1 =
        // 12 from its height instead.
        const double fitted = h / w >= dh / dw ? h * dw / dh : w;
        EXPECT_NEAR(c.x1 - c.x0, 1.1 * fitted, 1e-6);
        EXPECT_LE(c.x0, box.GetMin().GetX());
        EXPECT_GE(c.y1, box.GetMax().GetY());
        int drawn = 0;
        // Counts the pixels that aren't background: a right window with nothing drawn in it would
        // pass the checks above.
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                drawn += s.pixel(x, y) != draw::rgb(255, 255, 255);
        EXPECT_GT(drawn, 50);
    };
    expectFitted();
    const Corners before = cornersOf(view.GetDriver());
    frame->GetInnerSplitter().setRowInfo(0, 220, 0);
    frame->GetInnerSplitter().recalcLayout();
    QApplication::processEvents();
    view.UpdateWindow();
    const Corners after = cornersOf(view.GetDriver());
    // Which side grows depends on the side that decided the fit, so a change in either is enough.
    EXPECT_TRUE(std::fabs((after.y1 - after.y0) - (before.y1 - before.y0)) > 1e-6 ||
                std::fabs((after.x1 - after.x0) - (before.x1 - before.x0)) > 1e-6);
    expectFitted();
    // A part without program geometry: the pane keeps its window.
    const Corners kept = cornersOf(view.GetDriver());
    // The document has one part, so there is no index 5. The hint that follows then finds no
    // structure, and the window has to stay.
    Structure* none = doc().SelectPart(5);
    EXPECT_EQ(none, nullptr);
    doc().UpdateAllViews(nullptr, kHintPartSelected);
    expectSameWindow(cornersOf(view.GetDriver()), kept);
}

// ---- the frame ----

using MainFrame = LayoutWindow;

TEST_F(MainFrame, AFirstStartShowsNormalWithTheDrawingColumn240Wide) {
    // The installation is fresh, with no stored placement or sizes.
    open();
    EXPECT_TRUE(frame->visible());
    EXPECT_FALSE(frame->placement().maximized);
    EXPECT_FALSE(frame->placement().minimized);
    int width = 0, min = 0;
    frame->GetOuterSplitter().getColumnInfo(0, width, min);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(frame->caption(), "KZ/KZ-UL Manual Rizero");
    EXPECT_TRUE(frame->toolBarVisible());
    EXPECT_TRUE(frame->statusBarVisible());
    EXPECT_EQ(frame->statusBar()->paneCount(), 3);
    // Entries with the id 0 are no commands and have no button to look for.
    for (const ui::ToolButton& b : CMainFrame::ToolBar()) {
        if (b.id) {
            EXPECT_TRUE(frame->hasToolButton(b.id)) << b.text;
        }
    }
    // Ctrl+Z, Ctrl+L and Ctrl+W send nothing.
    EXPECT_FALSE(frame->pressAccelerator("Ctrl+Z"));
    EXPECT_FALSE(frame->pressAccelerator("Ctrl+L"));
    EXPECT_FALSE(frame->pressAccelerator("Ctrl+W"));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdDelete));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdFileSave));
    canvas->UpdateWindow();
    uitest::screenshot(*frame, "trayrizero-frame-kz");
}

TEST_F(MainFrame, SizesSavedAtCloseComeBackAndAMinimisedPlacementOpensNormal) {
    open();
    frame->GetOuterSplitter().setColumnInfo(0, 300, 0);
    frame->GetOuterSplitter().recalcLayout();
    frame->GetInnerSplitter().setRowInfo(0, 180, 0);
    frame->GetInnerSplitter().recalcLayout();
    // The layout is unmodified, so closing asks nothing and stores the placement and the splitter
    // sizes.
    frame->requestClose();
    EXPECT_TRUE(frame->closed());
    std::vector<std::uint8_t> bytes;
    // The read succeeds only for exactly the length asked for, so this also fixes the stored sizes
    // at 8 and 44 bytes.
    ASSERT_TRUE(ReadProfileBytes("Config", "SplitWndSz", 8, bytes));
    ASSERT_TRUE(ReadProfileBytes("Config", "WindowPos", 44, bytes));
    WindowPlacementRecord record;
    // Copied rather than cast, as a byte vector gives no guarantee of the record's alignment.
    std::memcpy(&record, bytes.data(), sizeof record);
    EXPECT_EQ(record.length, 44);
    EXPECT_EQ(record.showCmd, kShowNormal);
    EXPECT_GT(record.right - record.left, 100);
    // The destruction writes the reference settings.
    windows.DestroyFrame();
    EXPECT_EQ(nstsettings::getProfileString("Layout part", "Settings", "DrawReferenceGridFlag", ""),
              "0");
    EXPECT_EQ(
        nstsettings::getProfileString("Layout part", "Settings", "DrawReferenceGridPitchX", ""),
        "10.000000");
    EXPECT_EQ(nstsettings::getProfileString("Layout part", "Settings", "DrawReferenceRectFlag", ""),
              "0");
    // The first application has to be finished before the second starts, because both use the same
    // process-wide state.
    app.ExitInstance();

    // A stored minimised placement.
    record.showCmd = kShowMinimized;
    // The other fields keep the values just read, so the record stays valid. The rectangle is 840
    // - 40 = 800 wide, which is looked for again below.
    record.left = 40;
    record.top = 30;
    record.right = 840;
    record.bottom = 630;
    bytes.assign(sizeof record, 0);
    std::memcpy(bytes.data(), &record, sizeof record);
    ASSERT_TRUE(WriteProfileBytes("Config", "WindowPos", bytes));
    // The same resets as in SetUp, so that the second start finds what a new process would.
    ResetLayoutRunMode();
    NcResetKeptState();
    CTrayRizeroApp second;
    TrayRizeroWindows secondWindows;
    second.SetWindowHost(&secondWindows);
    const std::vector<const char*> argv = {"TrayRizero", "1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP"};
    ASSERT_TRUE(second.InitInstance(5, argv.data()));
    CMainFrame& again = *secondWindows.GetFrame();
    QApplication::processEvents();
    // The stored minimised state is dropped, but its rectangle is used.
    EXPECT_FALSE(again.minimized());
    EXPECT_TRUE(again.visible());
    EXPECT_EQ(again.placement().normal.width(), 800);
    int width = 0, min = 0;
    again.GetOuterSplitter().getColumnInfo(0, width, min);
    EXPECT_EQ(width, 300);
    // `width` receives the row's height here.
    again.GetInnerSplitter().getRowInfo(0, width, min);
    EXPECT_EQ(width, 180);
    secondWindows.DestroyFrame();
    second.ExitInstance();
}

TEST_F(MainFrame, ProfileBytesOfAnotherLengthCountAsMissing) {
    // Two hexadecimal digits for each byte, so 16 digits make the 8 bytes asked for.
    nstsettings::writeProfileString("Layout part", "Config", "SplitWndSz", "F0000000B4000000");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadProfileBytes("Config", "SplitWndSz", 8, bytes));
    EXPECT_EQ(bytes[0], 0xF0);
    // Seven bytes, nine bytes, the right length with digits that aren't hexadecimal, and no text
    // at all.
    for (const char* text : {"F0000000B40000", "F0000000B4000000AA", "F0000000B40000GG", ""}) {
        SCOPED_TRACE(text);
        nstsettings::writeProfileString("Layout part", "Config", "SplitWndSz", text);
        EXPECT_FALSE(ReadProfileBytes("Config", "SplitWndSz", 8, bytes));
    }
    // A first start after a broken value: the drawing column's own width.
    open();
    int width = 0, min = 0;
    frame->GetOuterSplitter().getColumnInfo(0, width, min);
    EXPECT_EQ(width, 240);
}

TEST_F(MainFrame, ClosingAModifiedLayoutAsksToSave) {
    open(600);
    click(item(0));
    uitest::pressKey(surface(), ui::kKeyUp);
    ASSERT_TRUE(doc().IsModified());
    // The answer to the question whether to save has to be waiting before the close is asked for.
    // Cancel stops the close, and with it the storing of the placement.
    sink.script(notice::kIdCancel);
    frame->requestClose();
    EXPECT_FALSE(frame->closed());
    EXPECT_EQ(nstsettings::getProfileString("Layout part", "Config", "WindowPos", ""), "");
}

TEST_F(MainFrame, ABatchRunShowsNoWindowAndKeepsNoPlacement) {
    app.SetWindowHost(&windows);
    const std::vector<const char*> argv = {"TrayRizero", "1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP",
                                           "/a"};
    // False means here that no message loop is to follow, not that the run failed: the written
    // view file and the exit code 0 show that the work was done.
    EXPECT_FALSE(app.InitInstance(6, argv.data()));
    EXPECT_EQ(windows.GetFrame(), nullptr);
    EXPECT_EQ(windows.GetSplash(), nullptr);
    EXPECT_TRUE(inst->fileExists(data("RVANE_VIEW.DAT")));
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(nstsettings::getProfileString("Layout part", "Config", "WindowPos", ""), "");
}

TEST_F(MainFrame, EscapeAfterARubberBandDragReturnsTheDraggedRectangle) {
    open(600);
    Tracker tracker;
    // Empty until the callback has run, which tells a missing call from an empty rectangle.
    std::optional<std::pair<bool, ui::Rect>> result;
    // Returns at once; the tracking goes on with the events below and reports through the callback
    // when it ends.
    ASSERT_TRUE(
        tracker.TrackRubberBand(surface(), 30, 40, true, [&](bool changed, const ui::Rect& r) {
            result.emplace(changed, r);
        }));
    uitest::mouseMove(surface(), 90, 70, ui::kLeftButton);
    // Ends the tracking without a release of the button. The rectangle still arrives as changed,
    // with the corner of the last move.
    uitest::pressKey(surface(), ui::kKeyEscape);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->first);
    EXPECT_EQ(result->second.right, 90);
    EXPECT_EQ(result->second.bottom, 70);
}

TEST_F(MainFrame, SplashAndAbout) {
    CSplashWnd splash;
    splash.show();
    QApplication::processEvents();
    // Paints the button at once, so that its pixels can be read below.
    splash.canvas(1006)->updateNow();
    EXPECT_EQ(uitest::checkControls(splash, {{1006, std::nullopt}}), std::vector<std::string>{});
    EXPECT_EQ(uitest::checkLabels(ui::widgetOf(splash),
                                  {"Unloader Version 3.0.0", "Analyzing gcode geometric data. "}),
              std::vector<std::string>{});
    // The picture button: the bitmap plus 5 pixels, a black frame and a dark grey shadow.
    ui::Canvas& button = *splash.canvas(1006);
    const ui::Bitmap& bitmap = splash.GetIcon().GetBitmap();
    EXPECT_EQ(button.width(), bitmap.width() + 5);
    EXPECT_EQ(button.height(), bitmap.height() + 5);
    EXPECT_EQ(button.pixel(0, 10), draw::rgb(0, 0, 0));
    EXPECT_EQ(button.pixel(button.width() - 1, 10), draw::rgb(128, 128, 128));
    EXPECT_EQ(button.pixel(10, button.height() - 1), draw::rgb(128, 128, 128));
    // The bitmap begins 2 pixels in from the left and the top, so its pixel (30, 30) is the
    // button's (32, 32). The other 3 of the 5 extra pixels lie to the right and below.
    EXPECT_EQ(button.pixel(2 + 30, 2 + 30), bitmap.pixel(30, 30));
    uitest::screenshot(splash, "trayrizero-splash");

    open();
    uitest::Driver windows;
    // Queued before the command, which returns only when the box is closed with OK.
    windows.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "About TrayRizero");
        EXPECT_EQ(uitest::checkControls(*w.host(), {{ui::kIdOk, "OK"}}),
                  std::vector<std::string>{});
        EXPECT_EQ(uitest::checkLabels(w.window(), {"Unloader Version 3.0.0"}),
                  std::vector<std::string>{});
        w.screenshot("trayrizero-about");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kCmdAppAbout);
    EXPECT_EQ(windows.pending(), 0u);
}

} // namespace
