// Tests of the window drawing driver: zoom, scroll bars, scrolling, panning, pens and the draw
// mode.
#include "geometry/geometry.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A view of a given client size that records the scroll-bar calls.
class FakeView : public DriverView {
  public:
    // The size stays fixed for the life of the view, so a test picks its scale through it: 200 by
    // 100 over a world of 100 by 50 gives 2.
    FakeView(int width, int height) : width_(width), height_(height) {}
    bool IsWindow() const override { return window; }
    void GetClientSize(int& width, int& height) const override {
        width = width_;
        height = height_;
    }
    // Writes the fields of the setting into one line of text, so that a test can compare a whole
    // call at once. The line is added before the result is given, so a refused setting leaves its
    // line too.
    bool SetScrollInfo(int bar, const ScrollInfo& info, bool redraw) override {
        calls.push_back("info " + std::to_string(bar) + " mask " + std::to_string(info.mask) +
                        " size " + std::to_string(info.size) + " min " + std::to_string(info.min) +
                        " max " + std::to_string(info.max) + " page " + std::to_string(info.page) +
                        " pos " + std::to_string(info.pos) + (redraw ? " redraw" : ""));
        return infoWorks;
    }
    // Succeeds whatever infoWorks says, so with this view a 0 from SetScrollBar comes from
    // SetScrollInfo alone.
    bool SetScrollRange(int bar, int min, int max, bool redraw) override {
        calls.push_back("range " + std::to_string(bar) + " " + std::to_string(min) + " " +
                        std::to_string(max) + (redraw ? " redraw" : ""));
        return true;
    }

    // Tests clear these two in mid-run: window to make the driver report the view, infoWorks to
    // send it on to SetScrollRange.
    bool window = true;
    bool infoWorks = true;
    std::vector<std::string> calls;

  private:
    int width_, height_;
};

// Left, bottom, right, top, in world units.
std::vector<double> Corners(const DoubleDC& d) {
    double v[4];
    d.GetCorners(&v[0], &v[1], &v[2], &v[3]);
    return {v[0], v[1], v[2], v[3]};
}

TEST(WndDriverTest, ScrollMovesByWholeStepsOfEightDeviceUnits) {
    // At scale 2, 3.9 gives 7.8 device units, less than one step, so the window stays; 4 gives
    // exactly 8 and moves; 12.3 gives 24.6, cut to 24, that is 12 world units.
    struct Row {
        double amount;
        unsigned char vertical;
        double dx, dy;
    };
    // x scale 2: 10 world units are 20 device units, cut to 16, that is 8 world units.
    const Row rows[] = {{10, 0, 8, 0}, {-10, 0, -8, 0}, {3.9, 0, 0, 0}, {-3.9, 1, 0, 0},
                        {10, 1, 0, 8}, {-10, 1, 0, -8}, {4, 0, 4, 0},   {12.3, 0, 12, 0}};
    // A fresh driver for each row, so that the steps do not add up and each is measured from the
    // window (0, 0)-(100, 50).
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.amount << (r.vertical ? " vertical" : ""));
        FakeView view(200, 100);
        WndDriver d(&view);
        d.SetView(0, 0, 100, 50, 0);
        // The expected steps hold at scale 2 only, so the test stops here at any other.
        ASSERT_DOUBLE_EQ(d.GetXScale(), 2);
        d.Scroll(r.amount, r.vertical);
        const std::vector<double> c = Corners(d);
        EXPECT_DOUBLE_EQ(c[0], r.dx);
        EXPECT_DOUBLE_EQ(c[2], 100 + r.dx);
        EXPECT_DOUBLE_EQ(c[1], r.dy);
        EXPECT_DOUBLE_EQ(c[3], 50 + r.dy);
    }
}

TEST(WndDriverTest, PanFollowsTheMouseInWholeDeviceUnits) {
    FakeView view(200, 100);
    WndDriver d(&view);
    d.SetView(0, 0, 100, 50, 0);
    d.Pan(5.9, -3.9);
    // -5 / 2 in x; device y grows downwards, so -3 device units move the window by -3 / 2.
    EXPECT_EQ(Corners(d), (std::vector<double>{-2.5, -1.5, 97.5, 48.5}));
}

TEST(WndDriverTest, ScrollBarsFollowTheWindowOnceTheExtentIsSet) {
    FakeView view(200, 100);
    WndDriver d(&view);
    // Before the extent: the bars are left alone.
    d.SetView(0, 0, 100, 50, 0);
    EXPECT_TRUE(view.calls.empty());

    // The window equal to the extent: position 0, page S, maximum S - 1.
    d.SetWorldExtent(0, 0, 100, 50);
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "info 0 mask 7 size 28 min 0 max 999 page 1000 pos 0 redraw",
                              "info 1 mask 7 size 28 min 0 max 999 page 1000 pos 0 redraw"}));
    BoundingBox extent;
    ASSERT_TRUE(d.GetWorldExtent(extent));
    EXPECT_EQ(extent.GetMax(), Point(100, 50));

    // A zoom into the upper right quarter: the vertical position counts from the top.
    view.calls.clear();
    // SetView alone must move the bars now, from the extent kept by the call above. Across, 50 of
    // 100 is 500 of 1000; the window's top is the extent's top, so the vertical position is 0, and
    // its 25 of 50 make a page of 500.
    d.SetView(50, 25, 100, 50, 0);
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "info 0 mask 7 size 28 min 0 max 999 page 500 pos 500 redraw",
                              "info 1 mask 7 size 28 min 0 max 999 page 500 pos 0 redraw"}));

    // A page of 1 or less: the maximum is the range less the page.
    view.calls.clear();
    EXPECT_EQ(d.SetScrollBar(kScrollBarHorz, 3, 1, 10), 1);
    // The page is above 1 here, but a range of 0 takes the same branch: 0 - 5 = -5.
    EXPECT_EQ(d.SetScrollBar(kScrollBarVert, 3, 5, 0), 1);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"info 0 mask 7 size 28 min 0 max 9 page 1 pos 3 redraw",
                                        "info 1 mask 7 size 28 min 0 max -5 page 5 pos 3 redraw"}));

    // A failing bar falls back to its range.
    view.calls.clear();
    view.infoWorks = false;
    // Each bar makes two calls, the refused setting and then the range, so the ranges stand at 1
    // and 3. A refused horizontal bar must not keep the vertical one from its turn, and the result
    // is 0 although both ranges were set.
    EXPECT_EQ(d.SetScrollBars(1, 2, 30, 4, 5, 60), 0);
    EXPECT_EQ(view.calls.size(), 4u);
    EXPECT_EQ(view.calls[1], "range 0 0 30 redraw");
    EXPECT_EQ(view.calls[3], "range 1 0 60 redraw");
}

TEST(WndDriverTest, AnEmptyExtentShowsOnePage) {
    FakeView view(100, 100);
    WndDriver d(&view);
    d.SetView(0, 0, 10, 10, 0);
    // A width of 0 cannot be divided by, so the page is the full 1000 whatever the window shows.
    // The two calls are one for each bar: the SetView before the extent made none.
    d.SetWorldExtent(5, 5, 5, 5);
    EXPECT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0], "info 0 mask 7 size 28 min 0 max 999 page 1000 pos 0 redraw");
}

TEST(WndDriverTest, ConstructionBindsTheViewAndMakesTheBuildsPens) {
    FakeView view(10, 10);
    WndDriver bound(&view);
    EXPECT_EQ(bound.GetBuild(), DriverBuild::LayoutEditor);
    EXPECT_EQ(bound.GetView(), &view);
    ASSERT_NE(bound.GetSpareMatrix(), nullptr);
    EXPECT_TRUE(bound.GetSpareMatrix()->IsIdentity());
    // The view-bound constructor leaves the first pen unset and makes one further pen, so index 0
    // is red and index 1 is past the end.
    EXPECT_EQ(bound.GetFirstPen(), nullptr);
    ASSERT_NE(bound.GetFurtherPen(0), nullptr);
    EXPECT_EQ(bound.GetFurtherPen(0)->color, draw::rgb(255, 0, 0));
    EXPECT_EQ(bound.GetFurtherPen(1), nullptr);
    EXPECT_EQ(bound.GetDrawFlag(), 0);
    EXPECT_DOUBLE_EQ(bound.GetScrollScale(), 1000);

    // Made from a build instead of a view: there is a first pen, but no spare matrix.
    WndDriver editor(DriverBuild::LayoutEditor);
    ASSERT_NE(editor.GetFirstPen(), nullptr);
    EXPECT_EQ(editor.GetFirstPen()->style, draw::PenStyle::Dot);
    EXPECT_EQ(editor.GetSpareMatrix(), nullptr);

    WndDriver lastHit;
    EXPECT_EQ(lastHit.GetBuild(), DriverBuild::LastHit);
    EXPECT_EQ(lastHit.GetFirstPen()->style, draw::PenStyle::Solid);
    const draw::Color colours[] = {draw::rgb(255, 0, 0), draw::rgb(0, 255, 0),
                                   draw::rgb(255, 255, 0), draw::rgb(0, 0, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lastHit.GetFurtherPen(i)->color, colours[i]);
    EXPECT_EQ(lastHit.GetFurtherPen(3)->style, draw::PenStyle::Dot);
    lastHit.SetDrawFlag(1);
    EXPECT_EQ(lastHit.GetDrawFlag(), 1);
}

TEST(WndDriverTest, AViewThatIsNoWindowIsReported) {
    testsupport::RecordingSink sink;
    FakeView view(10, 10);
    WndDriver d;
    d.SetWindowHandle(&view);
    EXPECT_TRUE(sink.texts().empty());
    view.window = false;
    d.SetWindowHandle(&view);
    ASSERT_EQ(sink.texts().size(), 1u);
    char expected[32];
    // The notice carries the address cut to an unsigned, so the expected text is cut the same way;
    // the full pointer would differ wherever addresses need more than 32 bits.
    std::snprintf(expected, sizeof expected, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&view)));
    EXPECT_EQ(sink.texts()[0], expected);
    EXPECT_EQ(d.GetView(), &view);
}

TEST(WndDriverTest, DrawModeSwitchesTheFillAndComesBack) {
    FakeView view(10, 10);
    WndDriver d(&view);
    struct Step {
        int mode;
        int result;
        bool fillAfter;
        int current;
    };
    // The steps run on one driver and build on each other. The second 1 stores 2 as the mode
    // before, so 0 brings back 2; 7 stores 2 again, and the last 0 returns to it.
    const Step steps[] = {
        {1, 0, false, 1}, // outlines; fill was off
        {2, 0, true, 2},  // filled; fill was off
        {1, 1, false, 1}, // fill was on
        {0, 2, false, 2}, // back to the mode before; the fill stays
        {7, 5, false, 7}, // another mode: stored, mode - 2
        {0, 2, false, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(d.SetDrawMode(s.mode), s.result);
        // SetPolygonFill gives the former setting, so setting the expected value again reads the
        // fill without changing it.
        EXPECT_EQ(d.SetPolygonFill(s.fillAfter), s.fillAfter);
        EXPECT_EQ(d.GetDrawMode(), s.current);
    }
}

} // namespace
