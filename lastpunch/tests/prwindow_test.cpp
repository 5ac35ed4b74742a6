// PartRelease's windows in the test process, offscreen, on a copy of the sample installation with
// the unloading set (M1.KZP): the canvas on LINK-E (hover, the assigning click, the arm drag, the
// right button's band, zoom, modes), the status panes, the arm panel (133) and its spins, the
// angle dialog (134), About (100), the frame's placement, print and preview.
#include "lastpunch/app/mainframe.h"
#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/recentfiles.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/kzpparams.h"
#include "lastpunch/view/dlgarm.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"
#include "platform/ui/print.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kWinLinkE = "C:\\KTV9R\\INP\\LINK-E.GCD";
constexpr const char* kWinKzp = "C:\\KTV9R\\PERM\\M1.KZP";

class PartReleaseWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        root = sampletest::copyOfSample(folder, sampletest::builtSample(true, true));
        inst = std::make_unique<testsupport::Installation>(root);
        NsResetLibraryState();
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        CurrentRecentFiles() = RecentFileList{};
        geometry = std::make_unique<GeometryScope>();
        sink = std::make_unique<testsupport::RecordingSink>();
        app = std::make_unique<CPartReleaseApp>();
        winpath::setCurrentFolder(inst->folder("FMS_BIN"));
    }
    void TearDown() override {
        SetCurrentView(nullptr);
        SetCurrentHost(nullptr);
        frame.reset();
        app.reset();
        sink.reset();
        geometry.reset();
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        NsResetLibraryState();
        inst.reset();
    }

    // The frame shown, as the program makes it after its start with a device type.
    void makeFrame(int deviceType) {
        ProcessState& st = CurrentProcessState();
        st.deviceType = deviceType;
        st.argText[1] = std::to_string(deviceType);
        st.argText[2] = kWinKzp;
        st.argCount = 3;
        frame = std::make_unique<CMainFrame>(*app, false);
        SetCurrentHost(frame.get());
        frame->ShowFirst();
        QApplication::processEvents();
    }
    // LINK-E opened fresh at 0 degrees (the angle dialog answered with its default), as the user
    // opens it: from the File menu's recent files.
    void openLinkE(int deviceType = 5) {
        makeFrame(deviceType);
        openByCommand(kWinLinkE);
        ASSERT_EQ(CurrentProcessState().programPath, kWinLinkE)
            << ::testing::PrintToString(sink->texts());
        QApplication::processEvents();
        canvas().UpdateWindow();
    }
    void openByCommand(const std::string& path) {
        CurrentRecentFiles().Add(path);
        frame->RefreshMenu();
        driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
        frame->dispatchCommand(kCmdRecentFile1);
    }

    Canvas& canvas() const { return frame->GetCanvas(); }
    ui::Canvas& surface() const { return canvas().Surface(); }
    WndDriver& drv() const { return canvas().Logic().GetDriver(); }
    int dx(double x) const { return static_cast<int>(drv().WorldToDeviceX(x)); }
    int dy(double y) const { return static_cast<int>(drv().WorldToDeviceY(y)); }
    std::string pane(int i) const { return frame->statusBar()->text(i); }
    // Pixels of a colour in a device rectangle of the canvas's image.
    int count(draw::Color colour, int x0, int y0, int x1, int y1) const {
        surface().updateNow();
        int n = 0;
        for (int y = std::max(0, y0); y <= std::min(surface().height() - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(surface().width() - 1, x1); ++x)
                if (surface().pixel(x, y) == colour)
                    ++n;
        return n;
    }
    int countAll(draw::Color colour) const {
        return count(colour, 0, 0, surface().width() - 1, surface().height() - 1);
    }

    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<testsupport::Installation> inst;
    std::unique_ptr<GeometryScope> geometry;
    std::unique_ptr<testsupport::RecordingSink> sink;
    std::unique_ptr<CPartReleaseApp> app;
    std::unique_ptr<CMainFrame> frame;
    uitest::Driver driver;
};

// The third hole of LINK-E's G28 row, D8 at (140, 40) mm: centimetres in the model. The mouse
// goes to its centre.
constexpr double kHoleX = 14.0, kHoleY = 4.0, kHoleR = 0.4;

// The frame's canvas is the view the parts and the cups ask (its mode bits decide whether a 20th
// hit is taken), from its making to its end, as the program makes the frame.
TEST_F(PartReleaseWindow, TheCanvasIsTheModelsViewWhileTheFrameLives) {
    ASSERT_EQ(CurrentView(), nullptr);
    makeFrame(5);
    EXPECT_EQ(CurrentView(), &canvas().Logic());
    frame.reset();
    EXPECT_EQ(CurrentView(), nullptr);
}

TEST_F(PartReleaseWindow, AssigningTheLastHitWithTheArmOnLinkE) {
    openLinkE();
    EXPECT_EQ(pane(2), "mm");
    EXPECT_EQ(frame->caption(), "Last Hit Assignment: C:\\KTV9R\\INP\\LINK-E.GCD (0)");
    ASSERT_TRUE(frame->CommandEnabled(kCmdAssignLastHit));
    frame->dispatchCommand(kCmdAssignLastHit);
    EXPECT_EQ(canvas().Logic().GetModeBits(), kModeLastHit);

    // Over the hole's edge: highlighted, the arm placed, its block text in pane 0.
    const int hx = dx(kHoleX), hy = dy(kHoleY);
    uitest::mouseMove(surface(), hx, hy);
    ASSERT_NE(canvas().Logic().GetHighlighted(), nullptr);
    EXPECT_TRUE(canvas().Logic().IsArmShown());
    const int r = dx(kHoleX + kHoleR) - dx(kHoleX) + 3;
    const int cx = dx(kHoleX), cy = dy(kHoleY);
    EXPECT_GT(count(draw::rgb(255, 255, 0), cx - r, cy - r, cx + r, cy + r), 4);
    EXPECT_NE(pane(0).find("G28"), std::string::npos) << pane(0);
    uitest::screenshot(*frame, "partrelease-main-linke-arm");

    // The click: the hole in the last-hit pen, the arm panel with millimetres.
    uitest::mouseDown(surface(), ui::kLeftButton, hx, hy);
    uitest::mouseUp(surface(), ui::kLeftButton, hx, hy);
    DlgArm* panel = canvas().ArmPanel();
    ASSERT_NE(panel, nullptr);
    const ProcessState& st = CurrentProcessState();
    char x[32];
    std::snprintf(x, sizeof x, "%.2f", st.armX * 10);
    EXPECT_EQ(panel->item(kIdcArmX).text(), x);
    EXPECT_FALSE(panel->item(kIdcArmX).enabled());
    EXPECT_TRUE(app->GetDocument().IsModified());

    // A drag far to the right stops at X max and marks the document modified.
    app->GetDocument().SetModifiedFlag(false);
    const SuctionCupState& cs = CurrentSuctionCupState();
    // The drag starts on a cup of arm A (with the panel open the click takes the same hit).
    const Point cup = *canvas().Logic().GetCups()->GetCups(1)[0].GetCentre();
    const int ux = dx(cup.GetX()), uy = dy(cup.GetY());
    uitest::mouseDown(surface(), ui::kLeftButton, ux, uy);
    for (int k = 1; k <= 6; ++k)
        uitest::mouseMove(surface(), ux + 1000 * k, uy, ui::kLeftButton);
    uitest::mouseUp(surface(), ui::kLeftButton, ux + 6000, uy);
    EXPECT_NEAR(st.armX, cs.xMax, 1e-9);
    EXPECT_TRUE(app->GetDocument().IsModified());
    std::snprintf(x, sizeof x, "%.2f", cs.xMax * 10);
    EXPECT_EQ(panel->item(kIdcArmX).text(), x);
    uitest::screenshot(*panel, "partrelease-arm-panel");

    // Another hit while the panel is closed: the locked message.
    // OK closes the panel and leaves the mode: the hole shows in the last-hit pen.
    panel->item(ui::kIdOk).click();
    EXPECT_EQ(canvas().ArmPanel(), nullptr);
    EXPECT_EQ(canvas().Logic().GetModeBits(), 0u);
    EXPECT_GT(count(draw::rgb(255, 0, 0), cx - r, cy - r, cx + r, cy + r), 4);
    frame->dispatchCommand(kCmdAssignLastHit);
    EXPECT_EQ(canvas().Logic().GetModeBits(), kModeLastHit);
    const double otherX = 12.0;
    uitest::mouseMove(surface(), dx(otherX), dy(kHoleY));
    uitest::mouseDown(surface(), ui::kLeftButton, dx(otherX), dy(kHoleY));
    uitest::mouseUp(surface(), ui::kLeftButton, dx(otherX), dy(kHoleY));
    ASSERT_FALSE(sink->texts().empty());
    EXPECT_EQ(sink->texts().back(),
              "Last hit has already been assigned to this part. \nIt's not allowed to edit the "
              "part once last hit is assigned. ");
    // Undo stays disabled while the last hit is locked.
    EXPECT_FALSE(frame->CommandEnabled(kCmdUndo));
}

TEST_F(PartReleaseWindow, TheRightButtonZoomsOnALargeBandAndSwitchesACupOnASmallOne) {
    openLinkE();
    frame->dispatchCommand(kCmdAssignLastHit);
    const int hx = dx(kHoleX), hy = dy(kHoleY);
    uitest::mouseMove(surface(), hx, hy);
    uitest::mouseDown(surface(), ui::kLeftButton, hx, hy);
    uitest::mouseUp(surface(), ui::kLeftButton, hx, hy);
    ASSERT_NE(canvas().ArmPanel(), nullptr);
    SuctionCup* cups = canvas().Logic().GetCups();
    ASSERT_NE(cups, nullptr);

    // A band of 10 x 50 pixels from a cup: no zoom, the cup switched (its brush), the masks
    // follow.
    double wx0, wy0, wx1, wy1;
    drv().GetCorners(&wx0, &wy0, &wx1, &wy1);
    const Circle& cup = cups->GetCups(1)[0]; // arm A's first cup
    const Point centre = *cup.GetCentre();
    const bool wasSelected = cup.GetSelect();
    const int sx = dx(centre.GetX()), sy = dy(centre.GetY());
    const ProcessState& st = CurrentProcessState();
    const unsigned long masks = st.cupMaskA | (st.cupMaskB << 16);
    const draw::Color on = draw::rgb(0, 255, 0), off = draw::rgb(255, 255, 0);
    EXPECT_GT(count(wasSelected ? on : off, sx - 2, sy - 2, sx + 2, sy + 2), 0);
    uitest::mouseDown(surface(), ui::kRightButton, sx, sy);
    uitest::mouseMove(surface(), sx + 10, sy + 50, ui::kRightButton);
    uitest::mouseUp(surface(), ui::kRightButton, sx + 10, sy + 50);
    double ax0, ay0, ax1, ay1;
    drv().GetCorners(&ax0, &ay0, &ax1, &ay1);
    EXPECT_DOUBLE_EQ(ax0, wx0);
    EXPECT_DOUBLE_EQ(ay1, wy1);
    EXPECT_NE(cup.GetSelect(), wasSelected);
    EXPECT_NE(st.cupMaskA | (st.cupMaskB << 16), masks);
    EXPECT_GT(count(wasSelected ? off : on, sx - 2, sy - 2, sx + 2, sy + 2), 0);

    // A band of 40 x 40 pixels zooms to its box.
    const double scale = drv().GetXScale();
    uitest::mouseDown(surface(), ui::kRightButton, 100, 100);
    uitest::mouseMove(surface(), 140, 140, ui::kRightButton);
    uitest::mouseUp(surface(), ui::kRightButton, 140, 140);
    EXPECT_GT(drv().GetXScale(), scale * 2);
}

TEST_F(PartReleaseWindow, ZoomCommandsModesAndTheirEnableRules) {
    makeFrame(7);
    // Without parts: the zoom window and the modes are disabled.
    EXPECT_FALSE(frame->CommandEnabled(kCmdZoomWindow));
    EXPECT_FALSE(frame->CommandEnabled(kCmdAssignLastHit));
    EXPECT_FALSE(frame->CommandEnabled(kCmdFileSave));
    frame.reset();
    ResetProcessState();
    openLinkE();
    EXPECT_TRUE(frame->CommandEnabled(kCmdZoomWindow));
    EXPECT_TRUE(frame->CommandEnabled(kCmdAssignCornerHit));
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdAssignCornerHit));
    const double base = canvas().Logic().GetBaseScale();
    frame->dispatchCommand(kCmdZoomAll);
    const double all = drv().GetXScale();
    // Zoom In until refused: the ratio never passes 80, the refused step changes nothing.
    bool refused = false;
    for (int k = 0; k < 40 && !refused; ++k) {
        const double before = drv().GetXScale();
        frame->dispatchCommand(kCmdZoomIn);
        EXPECT_LE(drv().GetXScale() / base, 80.0 + 1e-9);
        refused = std::abs(drv().GetXScale() - before) < before * 1e-9;
    }
    EXPECT_TRUE(refused);
    EXPECT_GT(drv().GetXScale() / base, 50.0);
    // Zoom Last goes back one step; Enter is Zoom All; the wheel zooms in.
    frame->dispatchCommand(kCmdZoomLast);
    uitest::pressKey(surface(), ui::kKeyReturn);
    EXPECT_NEAR(drv().GetXScale(), all, all * 1e-9);
    uitest::wheel(surface(), 120, 200, 200);
    EXPECT_GT(drv().GetXScale(), all);

    // Corner mode highlights without an arm.
    frame->dispatchCommand(kCmdZoomAll);
    frame->dispatchCommand(kCmdAssignCornerHit);
    uitest::mouseMove(surface(), dx(kHoleX), dy(kHoleY));
    EXPECT_NE(canvas().Logic().GetHighlighted(), nullptr);
    EXPECT_FALSE(canvas().Logic().IsArmShown());
    // Undo with no corner hit: disabled; the toolbar follows.
    EXPECT_FALSE(frame->CommandEnabled(kCmdUndo));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdUndo));
}

// The toolbar is current right after the start and after each command, with nothing waited for
// (no event loop runs between): the frame updates it when shown and at the end of every command.
// A change without a command (a click assigning a hit) shows once the loop goes idle.
TEST_F(PartReleaseWindow, TheToolbarIsCurrentAfterTheStartAndEachCommand) {
    CurrentProcessState().deviceType = 5;
    frame = std::make_unique<CMainFrame>(*app, false);
    SetCurrentHost(frame.get());
    frame->ShowFirst();
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdFileOpen));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdZoomAll));
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdAssignLastHit));

    openByCommand(kWinLinkE);
    ASSERT_EQ(CurrentProcessState().programPath, kWinLinkE);
    for (int id : std::vector<int>{kCmdFileOpen, kCmdZoomAll, kCmdZoomWindow, kCmdAssignLastHit,
                                   kCmdAssignCornerHit, kCmdPartsRotation})
        EXPECT_TRUE(frame->toolButtonEnabled(id)) << id;
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdUndo)) << "no mode yet";

    // Corner mode, then a click on a hole assigns a corner hit: Undo once the loop is idle.
    frame->dispatchCommand(kCmdAssignCornerHit);
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdUndo));
    canvas().UpdateWindow();
    const int hx = dx(kHoleX), hy = dy(kHoleY);
    uitest::mouseMove(surface(), hx, hy);
    uitest::mouseDown(surface(), ui::kLeftButton, hx, hy);
    uitest::mouseUp(surface(), ui::kLeftButton, hx, hy);
    ASSERT_FALSE(app->GetDocument().GetCornerHits().empty());
    ui::pumpMessages();
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdUndo));
    // Undo by its key: an accelerator is a command like the others.
    ASSERT_TRUE(frame->pressAccelerator("Ctrl+Z"));
    EXPECT_TRUE(app->GetDocument().GetCornerHits().empty());
    EXPECT_FALSE(frame->toolButtonEnabled(kCmdUndo));

    // Clear window (File New): no parts to assign or rotate, at once.
    if (app->GetDocument().IsModified())
        sink->script(notice::kIdOk);
    frame->dispatchCommand(kCmdFileNew);
    for (int id : std::vector<int>{kCmdZoomWindow, kCmdAssignLastHit, kCmdAssignCornerHit,
                                   kCmdPartsRotation})
        EXPECT_FALSE(frame->toolButtonEnabled(id)) << id;
    EXPECT_TRUE(frame->toolButtonEnabled(kCmdFileOpen));
}

TEST_F(PartReleaseWindow, ArmPanelSpinsStopOnTheirBounds) {
    openLinkE();
    frame->dispatchCommand(kCmdAssignLastHit);
    const int hx = dx(kHoleX), hy = dy(kHoleY);
    uitest::mouseMove(surface(), hx, hy);
    uitest::mouseDown(surface(), ui::kLeftButton, hx, hy);
    uitest::mouseUp(surface(), ui::kLeftButton, hx, hy);
    DlgArm* panel = canvas().ArmPanel();
    ASSERT_NE(panel, nullptr);
    ProcessState& st = CurrentProcessState();
    const SuctionCupState& cs = CurrentSuctionCupState();

    // 0.05 below X max a coarse up step lands on X max; then neither X arrow goes up.
    st.armX = cs.xMax - 0.05;
    panel->item(kIdcSpinXCoarse).spin(-1);
    EXPECT_DOUBLE_EQ(st.armX, cs.xMax);
    panel->item(kIdcSpinXCoarse).spin(-1);
    panel->item(kIdcSpinXFine).spin(-1);
    EXPECT_DOUBLE_EQ(st.armX, cs.xMax);
    panel->item(kIdcSpinXFine).spin(1);
    EXPECT_NEAR(st.armX, cs.xMax - 0.01, 1e-12);

    // The opening at its minimum: B down and A up do nothing.
    st.armYB = st.armYA + cs.minOpening;
    const double a = st.armYA, b = st.armYB;
    panel->item(kIdcSpinBCoarse).spin(1);
    panel->item(kIdcSpinAFine).spin(-1);
    EXPECT_DOUBLE_EQ(st.armYA, a);
    EXPECT_DOUBLE_EQ(st.armYB, b);
    char o[32];
    std::snprintf(o, sizeof o, "%.2f", cs.minOpening * 10);
    panel->item(kIdcSpinBCoarse).spin(-1);
    panel->item(kIdcSpinBCoarse).spin(1);
    EXPECT_EQ(panel->item(kIdcArmO).text(), o);

    std::vector<uitest::ExpectedControl> controls = {
        {kIdcArmX, std::nullopt},        {kIdcArmY, std::nullopt},
        {kIdcArmO, std::nullopt},        {kIdcSpinXCoarse, std::nullopt},
        {kIdcSpinXFine, std::nullopt},   {kIdcSpinBCoarse, std::nullopt},
        {kIdcSpinBFine, std::nullopt},   {kIdcSpinACoarse, std::nullopt},
        {kIdcSpinAFine, std::nullopt},   {ui::kIdOk, std::string("OK")}};
    EXPECT_EQ(uitest::checkControls(*panel, controls), std::vector<std::string>{});
    EXPECT_EQ(uitest::checkLabels(ui::widgetOf(*panel), {"X", "Y", "O", "A", "B"}),
              std::vector<std::string>{});
    EXPECT_FALSE(panel->item(ui::kIdCancel).visible());
}

TEST_F(PartReleaseWindow, TheAngleDialogShowsTheAssignedAnglesAndSavesToTheOriginal) {
    struct Case {
        int choice;
        int checked;
    } cases[] = {{0, kIdcAngle0}, {5, kIdcAngle0}, {3, kIdcAngle180}, {4, kIdcAngle270}};
    const bool assigned[4] = {false, true, false, true};
    for (const Case& c : cases) {
        DlgWin dialog(c.choice, assigned, 1, "C:\\KTV9R\\INP\\LINK-E.GCD");
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.item(c.checked).check(), 1) << c.choice;
            EXPECT_EQ(w.item(kIdcAngleStatus0 + 1).text(), "--- Assigned ---");
            EXPECT_EQ(w.item(kIdcAngleStatus0).text(), "");
            EXPECT_FALSE(w.item(ui::kIdCancel).enabled());
            EXPECT_FALSE(w.item(kIdcSaveToOriginal).enabled());
            if (c.choice == 0) {
                w.screenshot("partrelease-angle-dialog");
                EXPECT_EQ(uitest::checkControls(
                              *w.host(), {{kIdcAngle0, std::string("0 degree")},
                                          {kIdcAngle90, std::string("90 degrees")},
                                          {kIdcAngle180, std::string("180 degrees")},
                                          {kIdcAngle270, std::string("270 degrees")},
                                          {kIdcProgramName, std::nullopt},
                                          {ui::kIdOk, std::string("OK")}}),
                          std::vector<std::string>{});
                EXPECT_EQ(uitest::checkLabels(w.window(), {"Last Hit status:"}),
                          std::vector<std::string>{});
            }
            w.click(kIdcAngle90);
            w.click(ui::kIdOk);
        });
        ASSERT_EQ(dialog.doModal(), ui::kIdOk);
        EXPECT_EQ(dialog.Choice(), 2);
    }

    // A path of 31 characters shows its last component, one of 30 whole.
    for (const std::string& path : {std::string("C:\\KTV9R\\INP\\LINK-E-LONGER.GCD"),
                                    std::string("C:\\KTV9R\\INP\\LINK-E-LONGE.GCD")}) {
        DlgWin dialog(1, assigned, 0, path);
        std::string shown;
        driver.then([&](uitest::Opened& w) {
            shown = w.item(kIdcProgramName).text();
            w.click(ui::kIdOk);
        });
        dialog.doModal();
        EXPECT_EQ(shown, path.size() > 30 ? path.substr(path.rfind('\\') + 1) : path)
            << path.size();
    }

    // "&Save to Original file": Yes merges the four angle files into the program.
    makeFrame(5);
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    ASSERT_EQ(app->OpenDocumentFile(kWinLinkE), &app->GetDocument());
    DlgWin dialog(1, assigned, 0, kWinLinkE);
    sink->script(notice::kIdYes);
    dialog.OnSaveToOriginal();
    ASSERT_FALSE(sink->texts().empty());
    EXPECT_EQ(sink->texts().back(), std::string(kWinLinkE) +
                                        " \nRotation angle data (0,90,180,270) will be added. ");
    EXPECT_TRUE(ReadKzAngleSections(kWinLinkE));
}

TEST_F(PartReleaseWindow, AboutPrintAndPreview) {
    openLinkE();
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(uitest::checkControls(*w.host(), {{ui::kIdOk, std::string("OK")}}),
                  std::vector<std::string>{});
        EXPECT_EQ(uitest::checkLabels(w.window(), {"Last Hit Assignment", "Version 2.3.0"}),
                  std::vector<std::string>{});
        w.screenshot("partrelease-about");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kCmdAppAbout);
    EXPECT_EQ(driver.pending(), 0u);

    driver.then([](uitest::Opened& w) {
        w.screenshot("partrelease-print-preview");
        w.close();
    });
    frame->dispatchCommand(kCmdPrintPreview);
    EXPECT_EQ(driver.pending(), 0u);

    frame->dispatchCommand(kCmdPrint);
    const std::string pdf = inst->readFile(ui::printTarget("PartRelease"));
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 1u);
}

TEST_F(PartReleaseWindow, StatusPanesAndThePlacement) {
    makeFrame(5);
    frame->SetCoordinateText(-0.05, 12.5, 1);
    EXPECT_EQ(pane(1), "-0.50, 125.00");
    frame->SetCoordinateText(1.5, -0.25, 0);
    EXPECT_EQ(pane(1), "1.5000, -0.2500");
    frame->SetUnitText(0);
    EXPECT_EQ(pane(2), "in");
    EXPECT_EQ(frame->caption(), "Last Hit Assignment");
    const std::vector<int> order = {kCmdFileOpen,      kCmdZoomAll,         kCmdZoomLast,
                                    kCmdZoomIn,        kCmdZoomOut,         kCmdZoomWindow,
                                    kCmdAssignLastHit, kCmdAssignCornerHit, kCmdUndo,
                                    kCmdPartsRotation};
    std::vector<int> buttons;
    for (const ui::ToolButton& b : CMainFrame::ToolBar())
        if (b.id != 0)
            buttons.push_back(b.id);
    EXPECT_EQ(buttons, order);

    // A stored rectangle whose lower-right corner is off the display is not used.
    const ui::Rect screen = ui::screenRect();
    frame.reset();
    app->m_rectFrame[0] = 10;
    app->m_rectFrame[1] = 10;
    app->m_rectFrame[2] = screen.right + 100;
    app->m_rectFrame[3] = 300;
    makeFrame(5);
    EXPECT_LT(frame->placement().normal.right, screen.right + 100);
    // Closing while maximised keeps Maximized 1 for the next start.
    ui::Placement p = frame->placement();
    p.maximized = true;
    frame->setPlacement(p);
    QApplication::processEvents();
    frame->requestClose();
    EXPECT_EQ(app->m_bMaximized, 1);
}

// The program: a refused start writes its message on standard error (no display) and ends with 0.
TEST_F(PartReleaseWindow, TheProgramsRefusedStartsAndItsUsage) {
    const std::string bin = inst->host(inst->folder("FMS_BIN"));
    const auto run = [&](const std::vector<std::string>& args) {
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst->environment();
        options.env["DISPLAY"] = "";
        options.env["WAYLAND_DISPLAY"] = "";
        options.cwd = bin;
        return testsupport::runProgram(bin + "/PartRelease", options);
    };
    testsupport::RunResult r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: PartRelease"), std::string::npos) << r.out;

    r = run({"5", "a", "b"});
    EXPECT_TRUE(r.clean()) << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("Parameter Error !!"), std::string::npos) << r.err;

    // An accepted start without a display makes its window offscreen and ends.
    r = run({"5", kWinKzp});
    EXPECT_TRUE(r.clean()) << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;

    inst->setMachine("System data", "Nesting mode", "2");
    inst->setUser("System data", "Nesting mode", "2");
    r = run({"5", kWinKzp});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("You must run with Punch mode!! "), std::string::npos) << r.err;
}

} // namespace
