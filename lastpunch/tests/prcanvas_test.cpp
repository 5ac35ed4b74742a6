// The canvas's logic without drawing, on the sample part LINK-E: zoom steps and their limits, the
// mode commands and Undo's enable table, the highlight under the mouse, the clicks on a locked
// part, and the arm drag's clamp at the X limit.
#include "lastpunch/tests/prfixture.h"

#include "lastpunch/view/canvaslogic.h"

namespace {

using prtest::kLinkE;

// The canvas widget, recorded: a client area of 800 x 600.
class FakeCanvas : public CanvasWindow {
  public:
    bool IsWindow() const override { return true; }
    void GetClientSize(int& width, int& height) const override {
        width = 800;
        height = 600;
    }
    bool SetScrollInfo(int, const ScrollInfo&, bool) override { return true; }
    bool SetScrollRange(int, int, int, bool) override { return true; }
    void Invalidate(const DeviceRect*) override { ++invalidations; }
    void SetCoordinateText(double x, double y, int metric) override {
        char text[64];
        std::snprintf(text, sizeof text, metric ? "%.2f, %.2f" : "%.4f, %.4f", metric ? 10 * x : x,
                      metric ? 10 * y : y);
        coordinates = text;
    }
    void SetPaneText(const std::string& text) override { pane0 = text; }
    bool IsArmPanelOpen() const override { return panelOpen; }
    void OpenArmPanel() override { panelOpen = true; }
    void CloseArmPanel() override { panelOpen = false; }
    void RefreshArmPanel() override { ++panelRefreshes; }

    int invalidations = 0;
    std::string coordinates, pane0;
    bool panelOpen = false;
    int panelRefreshes = 0;
};

// The scripted host with the canvas as its view.
class CanvasHost : public prtest::ScriptedHost {
  public:
    CanvasLogic* canvas = nullptr;
    void UpdateViews(int hint, const BoundingBox* box, Element* element) override {
        hints.push_back(hint);
        canvas->OnUpdate(hint, box, element);
    }
    SuctionCup* GetCupModel() override { return canvas->GetCups(); }
    void DeleteCupModel() override { canvas->CupModel().reset(); }
    void CloseArmPanel() override { window->CloseArmPanel(); }
    FakeCanvas* window = nullptr;
};

class PartReleaseDocCanvas : public prtest::PartReleaseTest {
  protected:
    void SetUp() override {
        PartReleaseTest::SetUp();
        canvas = std::make_unique<CanvasLogic>(window, app->GetDocument());
        canvasHost.canvas = canvas.get();
        canvasHost.window = &window;
        SetCurrentHost(&canvasHost);
        SetCurrentView(canvas.get());
    }
    void TearDown() override {
        SetCurrentView(nullptr);
        SetCurrentHost(nullptr);
        canvas.reset();
        PartReleaseTest::TearDown();
    }
    void openLinkE(int deviceType) {
        startAs(deviceType);
        canvasHost.angles = {1};
        ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument());
    }
    // The device point of a world point.
    void device(double x, double y, int& dx, int& dy) {
        dx = static_cast<int>(canvas->GetDriver().WorldToDeviceX(x));
        dy = static_cast<int>(canvas->GetDriver().WorldToDeviceY(y));
    }
    double scaleRatio() { return canvas->GetDriver().GetXScale() / canvas->GetBaseScale(); }

    FakeCanvas window;
    CanvasHost canvasHost;
    std::unique_ptr<CanvasLogic> canvas;
};

TEST_F(PartReleaseDocCanvas, ZoomInStopsAtEightyTimesTheFittedScaleAndZoomLastReturns) {
    EXPECT_FALSE(canvas->CanZoomWindow());
    openLinkE(5);
    EXPECT_TRUE(canvas->CanZoomWindow());
    EXPECT_DOUBLE_EQ(canvas->ZoomTo(CanvasLogic::Zoom::All), 1.0);
    double before[4] = {}, after[4] = {};
    for (int step = 0; step < 40; ++step) {
        canvas->GetDriver().GetCorners(&before[0], &before[1], &before[2], &before[3]);
        const double ratio = canvas->ZoomIn();
        canvas->GetDriver().GetCorners(&after[0], &after[1], &after[2], &after[3]);
        EXPECT_LE(scaleRatio(), CanvasLogic::kMaxZoomRatio + 1e-9) << step;
        if (ratio > CanvasLogic::kMaxZoomRatio) {
            // The refused step leaves the window as it was.
            for (int i = 0; i < 4; ++i)
                EXPECT_DOUBLE_EQ(after[i], before[i]) << i;
            break;
        }
        ASSERT_LT(step, 39) << "zooming in never stopped";
    }
    const double kept = scaleRatio();
    canvas->ZoomOut();
    EXPECT_LT(scaleRatio(), kept);
    canvas->ZoomTo(CanvasLogic::Zoom::Last);
    EXPECT_NEAR(scaleRatio(), kept, 1e-9);
    EXPECT_DOUBLE_EQ(canvas->ZoomTo(CanvasLogic::Zoom::All), 1.0);
}

TEST_F(PartReleaseDocCanvas, ModeCommandsExcludeEachOtherAndUndoFollowsItsTable) {
    openLinkE(5);
    EXPECT_EQ(canvas->CanUndo(), std::optional<bool>(false));
    canvas->OnAssignLastHit();
    EXPECT_EQ(canvas->GetModeBits(), kModeLastHit);
    EXPECT_EQ(canvas->CanUndo(), std::optional<bool>(false)); // no last hit yet
    canvas->OnAssignCornerHit();
    EXPECT_EQ(canvas->GetModeBits(), kModeCornerHit);
    EXPECT_EQ(canvas->CanUndo(), std::optional<bool>(false));
    // A hit under the mouse in the corner mode: highlighted, no arm.
    int x = 0, y = 0;
    device(4.0, 4.0, x, y); // the D20 hole at X40 Y40
    canvas->MouseMove(x, y);
    ASSERT_NE(canvas->GetHighlighted(), nullptr);
    EXPECT_FALSE(canvas->IsArmShown());
    // Millimetres with two decimals, within a pixel of the hole's centre.
    EXPECT_EQ(window.coordinates.substr(0, 4), "40.0") << window.coordinates;
    EXPECT_NE(window.coordinates.find(", 40.0"), std::string::npos) << window.coordinates;
    EXPECT_FALSE(canvas->LeftButtonDown(x, y));
    EXPECT_EQ(app->GetDocument().GetCornerHits().size(), 1u);
    EXPECT_EQ(canvas->CanUndo(), std::optional<bool>(true));
    // A pending Zoom Window beside a mode bit: the platform's default state.
    canvas->OnZoomWindow();
    EXPECT_EQ(canvas->CanUndo(), std::nullopt);
    // Corner hits are not for device type 7, nor once a last hit is locked.
    CurrentProcessState().releaseHitLocked = true;
    EXPECT_FALSE(canvas->CanAssignCornerHit());
    EXPECT_EQ(canvas->CanUndo(), std::optional<bool>(false));
    CurrentProcessState().releaseHitLocked = false;
    CurrentProcessState().deviceType = 7;
    EXPECT_FALSE(canvas->CanAssignCornerHit());
}

TEST_F(PartReleaseDocCanvas, ALastHitClickPlacesTheArmWhichStopsAtItsXLimit) {
    openLinkE(5);
    canvas->OnAssignLastHit();
    int x = 0, y = 0;
    device(14.0, 4.0, x, y); // the third hole of the G28 row
    canvas->MouseMove(x, y);
    ASSERT_NE(canvas->GetHighlighted(), nullptr);
    EXPECT_TRUE(canvas->IsArmShown());
    ASSERT_TRUE(canvas->LeftButtonDown(x, y));
    EXPECT_TRUE(window.panelOpen);
    const ProcessState& st = CurrentProcessState();
    EXPECT_TRUE(st.releaseHitLocked);
    EXPECT_TRUE(st.armPlaced);
    // Drag arm A far to the right: it stops at the X limit.
    const Circle& cup = canvas->GetCups()->GetCups(1)[0];
    const Point onArm = *cup.GetCentre();
    canvas->BeginArmDrag(onArm);
    canvas->DragArmTo(Point(onArm.GetX() + 500, onArm.GetY()));
    canvas->DragArmTo(Point(onArm.GetX() + 1000, onArm.GetY()));
    canvas->EndArmDrag();
    EXPECT_DOUBLE_EQ(st.armX, CurrentSuctionCupState().xMax);
    EXPECT_TRUE(app->GetDocument().IsModified());
    EXPECT_EQ(window.panelRefreshes, 1);

    // Another hit now: refused while the panel is closed.
    window.panelOpen = false;
    device(12.0, 4.0, x, y);
    canvas->MouseMove(x, y);
    canvas->LeftButtonDown(x, y);
    EXPECT_EQ(shown().back(), "Last hit has already been assigned to this part. \nIt's not "
                              "allowed to edit the part once last hit is assigned. ");
    CurrentProcessState().deviceType = 7;
    canvas->LeftButtonDown(x, y);
    EXPECT_EQ(shown().back(), "Last cut has already been assigned to this part. \nIt's not "
                              "allowed to edit the part once last cut is assigned. ");
}

} // namespace
