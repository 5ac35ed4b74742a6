// Tests of the static splitter in a main window: ideal sizes, the last pane taking the rest, sizes
// read back, nested splitters.
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/splitter.h"
#include "platform/ui/uitest.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Pane : public ui::FormView {
  public:
    Pane() : ui::FormView(50, 50) { canvas = &addCanvas(1, 0, 0, 50, 50); }
    ui::Canvas* canvas;
};

class SplitFrame : public ui::FrameWindow {
  public:
    SplitFrame() : ui::FrameWindow("Split", 600, 400), outer(1, 2), inner(2, 1, true) {
        outer.setPane(0, 0, left, 240, 0);
        inner.setPane(0, 0, top, 0, 100);
        inner.setPane(1, 0, bottom, 0, 100);
        outer.setPane(0, 1, inner);
        outer.setColumnInfo(0, 240, 0);
        inner.setRowInfo(0, 150, 0);
        setClient(outer);
    }
    Pane left, top, bottom;
    ui::Splitter outer;
    ui::Splitter inner;
};

TEST(Splitter, IdealSizesHoldAndTheLastPaneTakesTheRest) {
    uitest::ensureApplication();
    SplitFrame frame;
    frame.show();
    frame.outer.recalcLayout();
    frame.inner.recalcLayout();
    QApplication::processEvents();
    int current = 0, min = -1;
    frame.outer.getColumnInfo(0, current, min);
    EXPECT_EQ(current, 240);
    EXPECT_EQ(min, 0);
    frame.inner.getRowInfo(0, current, min);
    EXPECT_EQ(current, 150);
    EXPECT_EQ(frame.outer.pane(0, 0), &frame.left);
    EXPECT_EQ(frame.inner.pane(1, 0), &frame.bottom);
    EXPECT_EQ(frame.outer.pane(0, 1), &frame.inner);
    // Column info of a one-column splitter reads 0.
    frame.inner.getColumnInfo(0, current, min);
    EXPECT_EQ(current, 0);

    // The window grows: the first column keeps its width.
    ui::widgetOf(frame)->resize(800, 500);
    QApplication::processEvents();
    frame.outer.getColumnInfo(0, current, min);
    EXPECT_EQ(current, 240);
    EXPECT_GT(ui::widgetOf(frame.inner)->width(), 500);
    // The pane fills its column.
    EXPECT_EQ(ui::widgetOf(frame.left)->width(), 240);

    frame.outer.setColumnInfo(0, 100, 0);
    frame.outer.recalcLayout();
    frame.outer.getColumnInfo(0, current, min);
    EXPECT_EQ(current, 100);
    uitest::screenshot(frame, "ui-splitter");
}

} // namespace
