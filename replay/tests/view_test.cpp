// Tests of the simulator view and its picture, offscreen: the zoom rules, the rubber band, the
// mouse position in the status bar, the refusals of the first update, and the pixels the records
// give in the step, select and slide modes, with clamps, errors and a far line.
#include "replay/sim/rovavozview.h"

#include "replay/tests/replayfixture.h"

#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include <QWidget>

#include <cmath>

using replaytest::kInp;

namespace {

const draw::Color kWhite = draw::rgb(255, 255, 255);

TEST(SimViewWindow, ZoomRules) {
    SimViewWindow w;
    w.SetDeviceArea(201, 101); // 200 x 100 pixels
    // Zoom All widens the extents by 6 % on each side: 100 x 20 shows 112 x 22.4, fitted by
    // the width.
    ASSERT_TRUE(w.ZoomAll(0, 0, 100, 20));
    EXPECT_NEAR(w.current.unitsPerPixel, 112.0 / 200, 1e-9);
    EXPECT_NEAR(w.current.originX, -6, 1e-9);
    EXPECT_TRUE(w.fitted);
    // No records (extents still reset): nothing changes.
    const SimMapping before = w.current;
    EXPECT_FALSE(w.ZoomAll(100000, 100000, -100000, -100000));
    EXPECT_EQ(w.current.unitsPerPixel, before.unitsPerPixel);

    // Zoom In on a window 0.02 wide does nothing; Zoom Out on one 5000 high does nothing.
    w.SetWindow(0, 0, 0.02, 5);
    const double upp = w.current.unitsPerPixel;
    w.current.unitsPerPixel = 0.02 / 200;
    w.CentreOn(0.01, 2.5); // now 0.02 wide and 0.01 high
    EXPECT_FALSE(w.ZoomIn());
    w.current.unitsPerPixel = upp;
    w.SetWindow(0, 0, 10000, 5000);
    EXPECT_FALSE(w.ZoomOut());
    // Zoom In moves each side inward by a tenth of the size; Zoom Last swaps back.
    w.SetWindow(0, 0, 200, 100);
    w.RememberForZoomLast();
    ASSERT_TRUE(w.ZoomIn());
    EXPECT_NEAR(w.current.WindowWidth(), 160, 1e-6);
    EXPECT_NEAR(w.current.originX, 20, 1e-6);
    w.ZoomLast();
    EXPECT_NEAR(w.current.WindowWidth(), 200, 1e-6);
}

TEST(SimViewWindow, ANarrowBandOnlyMovesTheView) {
    struct Case {
        int width, height;
        bool zooms;
    } cases[] = {{12, 4, false}, {3, 40, false}, {12, 5, true}, {5, 5, true}};
    for (const Case& c : cases) {
        SimViewWindow w;
        w.SetDeviceArea(201, 101);
        w.SetWindow(0, 0, 200, 100); // one unit per pixel
        w.ZoomToBand(50, 60, 50 + c.width, 60 - c.height);
        if (c.zooms) {
            EXPECT_LT(w.current.unitsPerPixel, 1) << c.width << "x" << c.height;
        } else {
            EXPECT_DOUBLE_EQ(w.current.unitsPerPixel, 1) << c.width << "x" << c.height;
            // The band's lower-left corner (pixel 50, 60: world 50, 40) is the middle now.
            EXPECT_NEAR(w.current.originX + 100, 50, 1e-9);
            EXPECT_NEAR(w.current.originY + 50, 40, 1e-9);
        }
    }
}

TEST(SimViewWindow, ThePositionTextOfBothUnits) {
    EXPECT_EQ(SheetPositionText(0.5, 2.25, true), "0.500, 2.250\"");
    EXPECT_EQ(SheetPositionText(0.5, 2.25, false), "5.00, 22.50mm");
    EXPECT_EQ(SheetPositionText(1.25, 3.0, false), "12.50, 30.00mm");
    int h, v;
    SimMapping m;
    m.unitsPerPixel = 1;
    m.bottom = 100;
    m.ToDevice(-2.5, 0, h, v);
    EXPECT_EQ(h, -3) << "halves away from zero";
    m.ToDevice(2.5, 0, h, v);
    EXPECT_EQ(h, 3);
}

// A view on its own window with records put straight into the simulation state.
class ViewTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        replaytest::ReplayTest::SetUp();
        uitest::ensureApplication();
        view = std::make_unique<CRovAvozView>();
        ui::widgetOf(*view)->resize(400, 300);
        view->show();
        SimulationState& s = ReplayState().sim;
        s.inch = 1;
        s.scale = kSimScaleInch;
    }
    void TearDown() override {
        view.reset();
        replaytest::ReplayTest::TearDown();
    }
    // Lines of the program: each entry one record (a horizontal line at y = 10 k in pen pens[k]).
    void program(const std::vector<int>& pens) {
        SimulationState& s = ReplayState().sim;
        s.recordCount = static_cast<int>(pens.size());
        s.records = static_cast<SimDrawRecord*>(std::calloc(pens.size(), sizeof(SimDrawRecord)));
        s.lineCount = static_cast<int>(pens.size());
        s.lineIndex =
            static_cast<SimLineIndexEntry*>(std::calloc(pens.size(), sizeof(SimLineIndexEntry)));
        for (std::size_t k = 0; k < pens.size(); ++k) {
            SimDrawRecord& r = s.records[k];
            r.type = kSimLine;
            r.pen = pens[k];
            r.start_x = 10;
            r.end_x = 90;
            r.start_y = r.end_y = 10.0 * (static_cast<double>(k) + 1);
            s.lineIndex[k] =
                SimLineIndexEntry{static_cast<int>(k) + 1, -1, 1, static_cast<int>(k), 0};
        }
        s.minX = 0, s.minY = 0, s.maxX = 100, s.maxY = 100;
        // One world unit per pixel, the world's origin at the image's bottom-left corner.
        SimViewWindow& w = view->window();
        w.SetDeviceArea(view->canvas().width(), view->canvas().height());
        w.current.unitsPerPixel = 1;
        w.current.originX = w.current.originY = 0;
    }
    // The colour of line k (its middle).
    draw::Color lineColour(int k) {
        int h, v;
        view->window().current.ToDevice(50, 10.0 * (k + 1), h, v);
        return view->canvas().pixel(h, v);
    }
    std::unique_ptr<CRovAvozView> view;
};

TEST_F(ViewTest, StepSelectAndSlideModesColourTheLines) {
    program({7, 1, 2, 3, 5, 6});
    SteppingState& step = ReplayState().step;
    view->Redraw();
    EXPECT_EQ(lineColour(0), draw::rgb(128, 0, 0)) << "pen 7 is drawn dark red, never white";
    EXPECT_EQ(lineColour(5), draw::rgb(128, 128, 0));

    // Step mode at L = 4: lines 1-4, line 4 red, the rest not yet.
    step.line = 4;
    view->Redraw();
    EXPECT_EQ(lineColour(1), draw::rgb(0, 0, 128));
    EXPECT_EQ(lineColour(3), draw::rgb(255, 0, 0));
    EXPECT_EQ(lineColour(4), kWhite);

    // Select mode: every line light grey, the current one red; tab modes magenta.
    step.mode = 1;
    view->Redraw();
    EXPECT_EQ(lineColour(5), draw::rgb(192, 192, 192));
    EXPECT_EQ(lineColour(3), draw::rgb(255, 0, 0));
    step.mode = 2;
    view->Redraw();
    EXPECT_EQ(lineColour(3), draw::rgb(255, 0, 255));
    // Slide mode: blue, unless the tool makes the line a pattern line (red).
    step.mode = 3;
    view->Redraw();
    EXPECT_EQ(lineColour(3), draw::rgb(0, 0, 255));
    step.patternLine = 1;
    view->Redraw();
    EXPECT_EQ(lineColour(3), draw::rgb(255, 0, 0));
}

TEST_F(ViewTest, AnArcThatEndsWhereItStartsIsAFullCircle) {
    program({1});
    SimDrawRecord& r = ReplayState().sim.records[0];
    r.type = kSimArc;
    r.centre_x = 50, r.centre_y = 50, r.radius = 20;
    r.start_x = r.end_x = 70, r.start_y = r.end_y = 50;
    r.start_degrees = r.end_degrees = 0;
    view->Redraw();
    int h, v;
    // The leftmost point of the circle is drawn.
    view->window().current.ToDevice(30, 50, h, v);
    bool found = false;
    for (int dx = -1; dx <= 1; ++dx)
        found = found || view->canvas().pixel(h + dx, v) == draw::rgb(0, 0, 128);
    EXPECT_TRUE(found);
}

TEST_F(ViewTest, ClampsFollowTheNearestEarlierLineWithRecords) {
    program({1, 1, 1});
    SimulationState& s = ReplayState().sim;
    s.lineIndex[2].record_count = 0; // line 3 has no records
    s.records[1].axis[0] = 10000;    // line 2's X position: 10 units
    // Clamp reference: X from 20 to 30, Y from 0 to 5 (thousandths), one clamp drawn thrice.
    s.reference = {10000, 0, 0, 0, 20000, 30000, 5000, 0, 0, 0, 5000, 0};
    SteppingState& step = ReplayState().step;
    step.line = 3;
    step.otDisplay = 1;
    view->Redraw();
    int h, v;
    // A = b0 - r104 = 0: the clamp stands at 20..30 in X.
    view->window().current.ToDevice(25, 5, h, v);
    EXPECT_EQ(view->canvas().pixel(h, v), draw::rgb(0, 128, 0));
    // Without an earlier line with records, record 0 takes the reference block's own position.
    s.lineIndex[0].record_count = s.lineIndex[1].record_count = 0;
    view->Redraw();
    EXPECT_EQ(s.records[0].axis[0], 10000);
}

TEST_F(ViewTest, ErrorNoteAndAPenBeyondTheTableReportedOnce) {
    program({1, 21});
    SimulationState& s = ReplayState().sim;
    s.errorCount = 2;
    view->Redraw();
    view->Redraw();
    // "2 Error(s) found" in dark magenta near the top-left corner.
    bool note = false;
    for (int y = 1; y < 16 && !note; ++y)
        for (int x = 1; x < 100 && !note; ++x)
            note = view->canvas().pixel(x, y) == draw::rgb(128, 0, 128);
    EXPECT_TRUE(note);
    EXPECT_EQ(sink->texts(),
              std::vector<std::string>{"Internal Error:\ncolor >= 16\nin OnDrawImage"});
    EXPECT_EQ(lineColour(1), draw::rgb(0, 0, 0)) << "drawn with pen 0";
}

TEST_F(ViewTest, TheWholeProgramClipsFarLinesInsteadOfBendingThem) {
    program({1});
    SimulationState& s = ReplayState().sim;
    s.subPrograms = 1;
    // From (10, 10) up and right at a slope of one half, far beyond the device range.
    SimDrawRecord& r = s.records[0];
    r.start_x = 10, r.start_y = 10, r.end_x = 40010, r.end_y = 20010;
    view->Redraw();
    int h, v;
    view->window().current.ToDevice(210, 110, h, v);
    bool onLine = false;
    for (int dy = -1; dy <= 1; ++dy)
        onLine = onLine || view->canvas().pixel(h, v + dy) == draw::rgb(0, 0, 128);
    EXPECT_TRUE(onLine);
    view->window().current.ToDevice(110, 110, h, v);
    EXPECT_EQ(view->canvas().pixel(h, v), kWhite);
}

TEST_F(ViewTest, MouseShowsThePositionAndAZoomWindowTakesTwoClicks) {
    struct Host : SimViewHost {
        void SetStatusText(int pane, const std::string& text) override {
            texts.push_back(std::to_string(pane) + " " + text);
        }
        std::vector<std::string> texts;
    } host;
    view->setHost(&host);
    program({1});
    // An inch program at (0.5, 2.25), then a millimetre one.
    SimMapping& m = view->window().current;
    m.unitsPerPixel = 0.01;
    m.originX = m.originY = 0;
    view->OnMouseMove(50, m.bottom - 225, 0);
    ReplayState().sim.inch = 0;
    view->OnMouseMove(50, m.bottom - 225, 0); // the same point: no new text
    view->OnMouseMove(51, m.bottom - 225, 0);
    EXPECT_EQ(host.texts, (std::vector<std::string>{"1 0.500, 2.250\"", "1 5.10, 22.50mm"}));
    m.unitsPerPixel = 1;

    const double before = view->window().current.unitsPerPixel;
    ASSERT_TRUE(view->RunCommand(kIdZoomWindow));
    view->OnLButtonDown(20, 20);
    EXPECT_EQ(view->zoomWindowState(), 2);
    view->OnLButtonDown(120, 80);
    EXPECT_EQ(view->zoomWindowState(), 0);
    EXPECT_LT(view->window().current.unitsPerPixel, before);
    // The rubber band's XOR leaves no trace.
    EXPECT_EQ(view->canvas().pixel(20, 20), kWhite);
    view->setHost(nullptr);
}

TEST_F(ViewTest, AnFsLaserProgramIsNotForThePunchFamily) {
    fixtures::MachineDesc fs;
    fs.model = "FSL3015";
    fs.controller = "FS";
    const std::string base = std::string(kInp) + "FSCUT";
    write(base + ".GCD", "G50\n");
    write(base + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(fs), fs));
    command({base, "0", "0"});
    EXPECT_FALSE(view->FirstUpdate());
    EXPECT_TRUE(view->endOfRun());
    EXPECT_EQ(sink->texts(), std::vector<std::string>{base + " \nthis is not for fs laser."});
}

TEST_F(ViewTest, StepStartListsTheWorkCopysLinesAndCancelEndsStepping) {
    const std::string base = std::string(kInp) + "PLATE-A";
    command({base, "0", "0"});
    ASSERT_TRUE(view->FirstUpdate());
    EXPECT_TRUE(view->IsCommandEnabled(kIdStepStart));
    EXPECT_FALSE(view->IsCommandEnabled(kIdStepCancel));
    view->RunCommand(kIdStepStart);
    ASSERT_NE(view->panel(), nullptr);
    EXPECT_EQ(ReplayState().step.line, 1);
    EXPECT_EQ(view->panel()->list().itemText(0).substr(0, 7), "0001:  ");
    EXPECT_TRUE(view->IsCommandEnabled(kIdStepCancel));
    EXPECT_FALSE(view->IsCommandEnabled(kIdFilePrint));
    view->RunCommand(kIdStepCancel);
    EXPECT_EQ(view->panel(), nullptr);
    EXPECT_EQ(ReplayState().step.line, -1);
}

} // namespace

namespace {

// The panel's list as the pick sees it.
struct FakeList : SimPanelList {
    int count = 20;
    std::vector<int> selected;
    std::vector<std::string> calls;
    int Count() const override { return count; }
    void SetTopIndex(int) override {}
    void SetCurrent(int index) override {
        selected = {index};
        calls.push_back("current " + std::to_string(index));
    }
    std::vector<int> SelectedItems() const override { return selected; }
    void ClearSelection(int first, int last) override {
        calls.push_back("clear " + std::to_string(first) + "-" + std::to_string(last));
        std::erase_if(selected, [&](int i) { return i >= first && i <= last; });
    }
};

TEST_F(ViewTest, APickTakesTheNearestLineAndClearsTheSelectionFirst) {
    program({1, 1, 1, 1});
    SteppingState& step = ReplayState().step;
    step.mode = 1;
    step.line = 2;
    FakeList list;
    for (int i = 0; i < 12; ++i)
        list.selected.push_back(i + 3);
    SimDrawTarget t{view->canvas().dc(), view->window().current};
    t.panel = &list;
    // Near the third line (y = 30), between the ends of its record: the nearer end decides
    // among the lines whose boxes hold the point.
    PickToolPath(t, 85, 31);
    EXPECT_EQ(step.line, 3);
    EXPECT_EQ(list.calls, (std::vector<std::string>{"clear 0-19", "current 2"}));
    EXPECT_EQ(lineColour(2), draw::rgb(255, 0, 0));
    EXPECT_EQ(lineColour(3), draw::rgb(192, 192, 192));
    // Outside every line's box: nothing changes.
    list.calls.clear();
    PickToolPath(t, 500, 500);
    EXPECT_EQ(step.line, 3);
    EXPECT_TRUE(list.calls.empty());
}

} // namespace
