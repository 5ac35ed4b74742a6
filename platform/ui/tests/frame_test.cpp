// Tests of the main window: bars around one view, toolbar buttons that follow the enabling rule,
// the placement, the close request a program refuses, capture and the wait cursor; and of the tab
// row control.
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

enum : int { kNew = 57600, kRun = 32778, kTabs = 1113, kEditFrame = 1001, kViewButton = 1002 };

class View : public ui::FormView {
  public:
    View() : ui::FormView(200, 120) {
        add(ui::ControlKind::Tab, kTabs, "", 0, 0, 200, 14);
        add(ui::ControlKind::Edit, kEditFrame, "", 10, 20, 80, 12);
        add(ui::ControlKind::PushButton, kViewButton, "Toggle", 100, 20, 50, 14);
        onChanged(kTabs, [this] { changes.push_back(item(kTabs).curSel()); });
    }
    std::vector<int> changes;
    std::function<void(unsigned)> messageHook;

  protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t, std::intptr_t) override {
        if (messageHook)
            messageHook(message);
        return 0;
    }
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
    std::function<void(int)> commandHook;
    bool mayClose = true;
    int closeRequests = 0;
    // Flips the enabling rule of Run.
    void toggleRun() {
        if (!disabled.erase(kRun))
            disabled.insert(kRun);
    }

  protected:
    bool isCommandEnabled(int id) override { return disabled.count(id) == 0; }
    void onCommand(int id) override {
        commands.push_back(id);
        if (commandHook)
            commandHook(id);
    }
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

// Each way a command comes (the menu, the toolbar, a key, the program, a button of the view) ends
// with the toolbar following the rule, with no event loop run; so does showing the frame.
TEST_F(FrameTest, TheToolbarFollowsEachCommandAtOnce) {
    Frame frame;
    frame.addAccelerator("Ctrl+N", kNew);
    EXPECT_TRUE(frame.toolButtonEnabled(kRun));
    frame.disabled = {kRun};
    frame.show();
    EXPECT_FALSE(frame.toolButtonEnabled(kRun)) << "shown";

    frame.commandHook = [&frame](int id) {
        if (id == kNew)
            frame.toggleRun();
    };
    frame.view.onClicked(kViewButton, [&frame] { frame.toggleRun(); });
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"menu", [&] { EXPECT_TRUE(frame.menu()->popupOf(kNew).choose(kNew)); }},
        {"toolbar", [&] { frame.pressToolButton(kNew); }},
        {"key", [&] { EXPECT_TRUE(frame.pressAccelerator("Ctrl+N")); }},
        {"program", [&] { frame.dispatchCommand(kNew); }},
        {"view", [&] { uitest::opened(frame.view).click(kViewButton); }},
    };
    bool enabled = false;
    for (const auto& [way, run] : ways) {
        run();
        enabled = !enabled;
        EXPECT_EQ(frame.toolButtonEnabled(kRun), enabled) << way;
    }
}

// A change that no command of the frame made (a posted message, a dialog's button, a control's
// notification) shows in the toolbar once the loop handles its posted events.
TEST_F(FrameTest, OtherChangesShowWhenTheLoopGoesIdle) {
    Frame frame;
    frame.show();
    ASSERT_TRUE(frame.toolButtonEnabled(kRun));
    frame.view.messageHook = [&frame](unsigned) { frame.toggleRun(); };
    frame.view.postMessage(ui::kUserMessage + 1);
    ui::pumpMessages();
    EXPECT_FALSE(frame.toolButtonEnabled(kRun)) << "posted message";

    ui::Dialog dialog("Options", 100, 60);
    dialog.add(ui::ControlKind::PushButton, kViewButton, "Toggle", 10, 10, 50, 14);
    dialog.onClicked(kViewButton, [&frame] { frame.toggleRun(); });
    dialog.dispatchClicked(kViewButton);
    EXPECT_FALSE(frame.toolButtonEnabled(kRun)) << "not before the loop goes idle";
    ui::pumpMessages();
    EXPECT_TRUE(frame.toolButtonEnabled(kRun)) << "a dialog's button";

    frame.view.onChanged(kTabs, [&frame] { frame.toggleRun(); });
    frame.view.dispatchChanged(kTabs);
    ui::pumpMessages();
    EXPECT_FALSE(frame.toolButtonEnabled(kRun)) << "a control's notification";
}

// A command may destroy the frame it came through: nothing touches it afterwards.
TEST_F(FrameTest, ACommandMayDestroyItsFrame) {
    auto frame = std::make_unique<Frame>();
    frame->show();
    frame->view.onClicked(kViewButton, [&frame] { frame.reset(); });
    frame->view.dispatchClicked(kViewButton);
    EXPECT_EQ(frame, nullptr);
    frame = std::make_unique<Frame>();
    frame->commandHook = [&frame](int) { frame.reset(); };
    frame->dispatchCommand(kNew);
    EXPECT_EQ(frame, nullptr);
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
