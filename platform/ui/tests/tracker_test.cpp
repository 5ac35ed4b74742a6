// Tests of a canvas's input as trackers and drags use it: keys, the mouse capture, input taken by
// a tracker, cursors, the scroll bars' thumb, bitmaps put with XOR, and the rubber-band tracker's
// endings.
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/tracker.h"
#include "platform/ui/uitest.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Drives a canvas with made-up mouse and key events and checks what reaches its handlers, its
// picture and a rubber-band tracker. The base fixture gives each test a fresh form with one
// canvas. The derived one adds a tracker and keeps the last reported outcome, so a track that
// reported nothing can be told from one that reported no change. The events are delivered before
// the helper calls return, so the tests check results at once without running an event loop. White
// is the usual ground because inverting it gives black, which shows in single pixels whether a
// frame is there.
const draw::Color kWhiteTracker = draw::rgb(255, 255, 255);

class CanvasInputTest : public testing::Test {
  protected:
    // The application must exist before the first widget is made. The view owns the canvas, so the
    // plain pointer is good as long as the view lives.
    void SetUp() override {
        uitest::ensureApplication();
        view = std::make_unique<ui::FormView>(200, 150);
        canvas = &view->addCanvas(1200, 0, 0, 200, 150);
        view->show();
    }
    // The capture is shared between canvases, so one left behind by a test could make the next
    // test's track be refused.
    void TearDown() override { canvas->releaseCapture(); }
    std::unique_ptr<ui::FormView> view;
    ui::Canvas* canvas = nullptr;
};

TEST_F(CanvasInputTest, KeysReachTheHandlersWithTheirVirtualCodes) {
    std::vector<std::pair<int, int>> down, up;
    canvas->onKeyDown = [&](const ui::KeyEvent& k) { down.emplace_back(k.key, k.shift); };
    canvas->onKeyUp = [&](const ui::KeyEvent& k) { up.emplace_back(k.key, k.shift); };
    uitest::pressKey(*canvas, ui::kKeyLeft);
    // This press and the release below make up the third key, since pressKey sends both halves by
    // itself; hence three entries in each list.
    uitest::keyDown(*canvas, 0x10, ui::kShiftMask);
    uitest::keyUp(*canvas, 0x10);
    uitest::pressKey(*canvas, ui::kKeyReturn, ui::kCtrlMask);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[0], std::make_pair(int(ui::kKeyLeft), 0));
    EXPECT_EQ(down[1].first, 0x10);
    EXPECT_EQ(down[2], std::make_pair(int(ui::kKeyReturn), int(ui::kCtrlMask)));
    EXPECT_EQ(up.size(), 3u);
    EXPECT_EQ(up[1].first, 0x10);
}

TEST_F(CanvasInputTest, ATrackerSeesEveryEventFirstUntilItLetsGo) {
    int downs = 0;
    canvas->onMouseDown = [&](const ui::MouseEvent&) { ++downs; };
    std::vector<ui::CanvasInput::Kind> seen;
    // Returning true keeps the event from the canvas's own handlers. The press is swallowed, so
    // downs stays 0, while the move is recorded and passed on.
    canvas->grabInput([&](const ui::CanvasInput& in) {
        seen.push_back(in.kind);
        return in.kind == ui::CanvasInput::MouseDown; // swallows presses only
    });
    uitest::mouseDown(*canvas, ui::kLeftButton, 5, 5);
    uitest::mouseMove(*canvas, 6, 6, ui::kLeftButton);
    EXPECT_EQ(downs, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], ui::CanvasInput::MouseMove);
    canvas->releaseInput();
    EXPECT_FALSE(canvas->inputGrabbed());
    uitest::mouseDown(*canvas, ui::kLeftButton, 5, 5);
    EXPECT_EQ(downs, 1);
}

TEST_F(CanvasInputTest, CaptureCursorAndScreenPoint) {
    EXPECT_FALSE(canvas->hasCapture());
    canvas->setCapture();
    EXPECT_TRUE(canvas->hasCapture());
    EXPECT_FALSE(canvas->captureHeldElsewhere());
    // A canvas in a second window sees the same capture from the other side: it is held elsewhere
    // until the first canvas lets go.
    ui::FormView other(50, 50);
    ui::Canvas& second = other.addCanvas(1, 0, 0, 50, 50);
    other.show();
    EXPECT_TRUE(second.captureHeldElsewhere());
    canvas->releaseCapture();
    EXPECT_FALSE(second.captureHeldElsewhere());

    EXPECT_EQ(canvas->cursor(), ui::Cursor::Arrow);
    canvas->setCursor(ui::Cursor::Refused);
    EXPECT_EQ(canvas->cursor(), ui::Cursor::Refused);
    EXPECT_EQ(ui::canvasWidgetOf(*canvas)->cursor().shape(), Qt::ForbiddenCursor);

    int x = 3, y = 4;
    canvas->toScreen(x, y);
    // The expected point comes from Qt's own mapping, so the check holds wherever the window was
    // placed.
    const QPoint p = ui::canvasWidgetOf(*canvas)->mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(x, p.x());
    EXPECT_EQ(y, p.y());
}

TEST_F(CanvasInputTest, AScrollBarsPageSizesItsThumb) {
    canvas->showScrollBars(true);
    // A proportional thumb: the range runs to the last position a page can start at.
    canvas->setScrollRange(ui::kScrollHorz, 0, 600);
    // With positions 0 to 600 and a page of 400 the bar stands for 1000 units of content, and
    // position 250 is within the range.
    canvas->setScrollPage(ui::kScrollHorz, 400);
    EXPECT_EQ(canvas->scrollPage(ui::kScrollHorz), 400);
    canvas->setScrollPos(ui::kScrollHorz, 250);
    EXPECT_EQ(canvas->scrollPos(ui::kScrollHorz), 250);
}

TEST_F(CanvasInputTest, ABitmapPutWithXorTwiceLeavesThePictureAsItWas) {
    canvas->clear(kWhiteTracker);
    ui::Bitmap image(10, 6);
    EXPECT_EQ(image.pixel(0, 0), draw::rgb(0, 0, 0));
    image.dc().setPen(draw::rgb(80, 255, 0));
    // Row 2 of the bitmap lands on canvas row 32 when the bitmap is put at (20, 30), so pixel (25,
    // 32) lies on the line and (25, 31) on the black rest.
    image.dc().line(0, 2, 9, 2);
    canvas->drawBitmap(image, 20, 30, draw::Rop::Xor);
    // White XOR the pen colour; the black rest leaves the picture alone.
    EXPECT_EQ(canvas->pixel(25, 32), draw::rgb(255 ^ 80, 0, 255));
    EXPECT_EQ(canvas->pixel(25, 31), kWhiteTracker);
    // The second XOR undoes the first: red 255 ^ 80 is 175, and 175 ^ 80 is 255 again; green goes
    // 255, 0, 255 and blue stays 255.
    canvas->drawBitmap(image, 20, 30, draw::Rop::Xor);
    EXPECT_EQ(canvas->pixel(25, 32), kWhiteTracker);
}

TEST_F(CanvasInputTest, APaintRunsOnPaintOnlyAfterTheImageWasMadeStale) {
    int paints = 0;
    canvas->onPaint = [&] { ++paints; };
    canvas->updateNow();
    EXPECT_EQ(paints, 0);
    canvas->invalidate();
    EXPECT_TRUE(canvas->paintPending());
    canvas->updateNow();
    // The first update used up the stale mark, so this one finds nothing to paint and the count
    // stays at 1.
    canvas->updateNow();
    EXPECT_EQ(paints, 1);
    // Showing the image does not make it stale, so the update after it paints nothing either.
    canvas->showImage();
    canvas->updateNow();
    EXPECT_EQ(paints, 1);
}

// ---- the rubber band ----

struct Outcome {
    bool changed = false;
    ui::Rect rect;
};

class RubberBandTest : public CanvasInputTest {
  protected:
    bool start(int x, int y) {
        return band.track(*canvas, x, y, true, [this](bool changed, const ui::Rect& r) {
            outcome = Outcome{changed, r};
        });
    }
    // Declared in the derived fixture, so it is destroyed before the view; its destructor may
    // still call the canvas.
    ui::RubberBand band;
    std::optional<Outcome> outcome;
};

TEST_F(RubberBandTest, TheEndingsOfATrack) {
    // Each case acts on a track already started at (10, 10) and must end it. The rectangle lists
    // the start corner, then the moving corner.
    struct Case {
        const char* name;
        std::function<void(ui::Canvas&)> user;
        bool changed;
        ui::Rect rect;
    };
    const Case cases[] = {
        {"left release keeps",
         [](ui::Canvas& c) {
             uitest::mouseMove(c, 30, 25, ui::kLeftButton);
             // The release lies beyond the last move, and it still moves the corner: the result
             // ends at (40, 35), not at (30, 25).
             uitest::mouseUp(c, ui::kLeftButton, 40, 35);
         },
         true,
         {10, 10, 40, 35}},
        {"Escape keeps what was dragged",
         [](ui::Canvas& c) {
             uitest::mouseMove(c, 30, 25, ui::kLeftButton);
             uitest::pressKey(c, ui::kKeyEscape);
         },
         true,
         {10, 10, 30, 25}},
        {"right release keeps what was dragged",
         [](ui::Canvas& c) {
             uitest::mouseMove(c, 50, 60, ui::kRightButton);
             uitest::mouseUp(c, ui::kRightButton, 50, 60);
         },
         true,
         {10, 10, 50, 60}},
        {"other keys are swallowed",
         [](ui::Canvas& c) {
             // The key must neither end the track nor reach the canvas; the later move to (12, 14)
             // still counting shows that the track went on.
             uitest::pressKey(c, 'A');
             uitest::mouseMove(c, 12, 14, ui::kLeftButton);
             uitest::mouseUp(c, ui::kLeftButton, 12, 14);
         },
         true,
         {10, 10, 12, 14}},
        {"no move: the start rectangle",
         [](ui::Canvas& c) { uitest::pressKey(c, ui::kKeyEscape); },
         false,
         {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tracker and canvas, so an outcome left from the round before would
        // hide a missing report.
        outcome.reset();
        canvas->clear(kWhiteTracker);
        int keys = 0;
        // Counts the keys that get past the tracker. It must stay 0 even for the Escape that ends
        // a track.
        canvas->onKeyDown = [&](const ui::KeyEvent&) { ++keys; };
        ASSERT_TRUE(start(10, 10));
        EXPECT_TRUE(band.tracking());
        EXPECT_TRUE(canvas->hasCapture());
        c.user(*canvas);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->changed, c.changed);
        EXPECT_EQ(outcome->rect.left, c.rect.left);
        EXPECT_EQ(outcome->rect.top, c.rect.top);
        EXPECT_EQ(outcome->rect.right, c.rect.right);
        EXPECT_EQ(outcome->rect.bottom, c.rect.bottom);
        EXPECT_EQ(keys, 0);
        EXPECT_FALSE(band.tracking());
        EXPECT_FALSE(canvas->hasCapture());
        // The frame is gone from the picture.
        EXPECT_EQ(canvas->pixel(10, 10), kWhiteTracker);
        EXPECT_EQ(canvas->pixel(20, 10), kWhiteTracker);
    }
}

TEST_F(RubberBandTest, TheFrameIsDrawnInvertedWhileTheUserDrags) {
    canvas->clear(kWhiteTracker);
    ASSERT_TRUE(start(10, 10));
    uitest::mouseMove(*canvas, 40, 30, ui::kLeftButton);
    // The frame spans (10, 10) to (40, 30), so (20, 10) lies on its top edge, where white was
    // inverted to black.
    EXPECT_EQ(canvas->pixel(20, 10), draw::rgb(0, 0, 0));
    uitest::mouseMove(*canvas, 60, 50, ui::kLeftButton);
    // The earlier frame was erased, the new one drawn.
    EXPECT_EQ(canvas->pixel(40, 20), kWhiteTracker);
    // The pixel (50, 10) is on the top edge of the new frame but right of the old one, which ended
    // at x = 40.
    EXPECT_EQ(canvas->pixel(50, 10), draw::rgb(0, 0, 0));
    uitest::mouseUp(*canvas, ui::kLeftButton, 60, 50);
    EXPECT_EQ(canvas->pixel(50, 10), kWhiteTracker);
}

TEST_F(RubberBandTest, ACaptureHeldElsewhereRefusesTheTrack) {
    ui::FormView other(50, 50);
    ui::Canvas& second = other.addCanvas(1, 0, 0, 50, 50);
    other.show();
    second.setCapture();
    EXPECT_FALSE(start(10, 10));
    EXPECT_FALSE(band.tracking());
    // A refused track reports through the return value alone, so the callback must not have run.
    EXPECT_FALSE(outcome.has_value());
    second.releaseCapture();
}

} // namespace
