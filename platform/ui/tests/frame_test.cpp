// Tests of the main window: bars around one view, toolbar buttons that follow the enabling rule,
// the placement, the close request a program refuses, capture and the wait cursor; and of the tab
// row control.
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

enum : int { kNew = 57600, kRun = 32778, kTabs = 1113, kEditFrame = 1001 };

class View : public ui::FormView {
  public:
    View() : ui::FormView(200, 120) {
        add(ui::ControlKind::Tab, kTabs, "", 0, 0, 200, 14);
        add(ui::ControlKind::Edit, kEditFrame, "", 10, 20, 80, 12);
        onChanged(kTabs, [this] { changes.push_back(item(kTabs).curSel()); });
    }
    std::vector<int> changes;
};

class Frame : public ui::FrameWindow {
  public:
    Frame() : ui::FrameWindow("Frame", 500, 400) {
        setMenu({ui::MenuItem::subMenu(
            "&File", {ui::MenuItem::command(kNew, "&New"), ui::MenuItem::command(kRun, "&Run")})});
        createStatusBar({ui::StatusPane{0, true}, ui::StatusPane{40, false}});
        setToolBar({{kNew, "New"}, {0, ""}, {kRun, "Run"}});
        setView(view);
    }
    View view;
    std::set<int> disabled;
    std::vector<int> commands;
    bool mayClose = true;
    int closeRequests = 0;

  protected:
    bool isCommandEnabled(int id) override { return disabled.count(id) == 0; }
    void onCommand(int id) override { commands.push_back(id); }
    bool onClose() override {
        ++closeRequests;
        return mayClose;
    }
};

class FrameTest : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }
};

TEST_F(FrameTest, TheViewFillsTheSpaceBetweenTheBars) {
    Frame frame;
    frame.show();
    const ui::Rect r = frame.viewRect();
    EXPECT_GT(r.top, 0);                            // below the menu bar and the toolbar
    EXPECT_LT(r.bottom, frame.clientRect().bottom); // above the status bar
    EXPECT_EQ(frame.view.clientRect().height(), r.height());
    frame.showToolBar(false);
    EXPECT_LT(frame.viewRect().top, r.top);
    frame.showStatusBar(false);
    EXPECT_EQ(frame.viewRect().bottom, frame.clientRect().bottom);
    uitest::screenshot(frame, "frame-window");
}

// A new menu bar on a shown frame (a program renews its menu when its recent-file list changes):
// the toolbar stays between the menu bar and the view, uncovered.
TEST_F(FrameTest, ANewMenuBarKeepsTheToolbarUnderIt) {
    Frame frame;
    frame.show();
    const ui::Rect before = frame.viewRect();
    frame.setMenu({ui::MenuItem::subMenu("&File", {ui::MenuItem::command(kNew, "&New"),
                                                   ui::MenuItem::command(kRun, "1 JOB1.mrp")})});
    EXPECT_EQ(uitest::checkBarsUncovered(ui::widgetOf(frame)), std::vector<std::string>{});
    EXPECT_EQ(frame.viewRect().top, before.top);
}

TEST_F(FrameTest, ToolbarButtonsFollowTheEnablingRule) {
    Frame frame;
    frame.show();
    EXPECT_TRUE(frame.hasToolButton(kRun));
    EXPECT_FALSE(frame.hasToolButton(0));
    frame.disabled = {kRun};
    frame.updateToolBar();
    EXPECT_FALSE(frame.toolButtonEnabled(kRun));
    EXPECT_TRUE(frame.toolButtonEnabled(kNew));
    frame.pressToolButton(kRun); // disabled: nothing
    frame.pressToolButton(kNew);
    EXPECT_EQ(frame.commands, std::vector<int>{kNew});
}

TEST_F(FrameTest, PlacementNeverOpensMinimised) {
    Frame frame;
    ui::Placement p;
    p.minimized = true;
    p.normal = ui::Rect{20, 30, 620, 480};
    frame.setPlacement(p);
    const ui::Placement now = frame.placement();
    EXPECT_FALSE(now.minimized);
    EXPECT_TRUE(frame.visible());
    EXPECT_EQ(now.normal.width(), 600);
    EXPECT_EQ(now.normal.height(), 450);
}

TEST_F(FrameTest, TheProgramDecidesTheCloseRequest) {
    Frame frame;
    frame.show();
    frame.mayClose = false;
    frame.requestClose();
    EXPECT_FALSE(frame.closed());
    EXPECT_TRUE(frame.visible());
    frame.mayClose = true;
    frame.requestClose();
    EXPECT_TRUE(frame.closed());
    EXPECT_EQ(frame.closeRequests, 2);
}

TEST_F(FrameTest, CaptureAndCountedWaitCursor) {
    Frame frame;
    frame.show();
    frame.captureMouse();
    EXPECT_TRUE(frame.hasCapture());
    frame.releaseMouse();
    EXPECT_FALSE(frame.hasCapture());
    ui::FrameWindow::setWaitCursor(true);
    ui::FrameWindow::setWaitCursor(true);
    ui::FrameWindow::setWaitCursor(false);
    EXPECT_TRUE(ui::FrameWindow::waitCursorShown());
    ui::FrameWindow::setWaitCursor(false);
    EXPECT_FALSE(ui::FrameWindow::waitCursorShown());
    ui::FrameWindow::setWaitCursor(false); // one off too many changes nothing
    EXPECT_FALSE(ui::FrameWindow::waitCursorShown());
}

TEST_F(FrameTest, TabRowItemsSelectionAndUserChanges) {
    View view;
    ui::Control tabs = view.item(kTabs);
    EXPECT_EQ(tabs.kind(), ui::ControlKind::Tab);
    EXPECT_EQ(tabs.addString("Regular Parts"), 0);
    EXPECT_EQ(tabs.addString(" Filler Parts"), 1);
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.itemText(1), " Filler Parts");
    EXPECT_EQ(tabs.curSel(), 0);
    tabs.setCurSel(1); // the program's own choice: no change event
    EXPECT_EQ(tabs.curSel(), 1);
    EXPECT_TRUE(view.changes.empty());
    view.dispatchChanged(kTabs); // as the user's click reports it
    EXPECT_EQ(view.changes, std::vector<int>{1});
    tabs.resetContent();
    EXPECT_EQ(tabs.count(), 0);
}

} // namespace
