// The window hooks: the chain of hooks on one window, removal from either end, detaching at the
// window's destruction, and the dialog update pair that runs the enabling rules once per idle
// moment after a burst of commands.
#include "workbench/app/subclasswnd.h"

#include "platform/ui/dialog.h"
#include "platform/ui/uitest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks in which order hooks and window handle a message, and what is left once hooks or window
// are gone. NamedHook and CountingDialog append to this shared list when a command reaches them,
// so its order is the order of handling. SetUp empties the list and TearDown expects an empty hook
// map, so a test has to detach its hooks or let the window go first. The last test counts runs of
// the enabling rules instead.
std::vector<std::string> gSeen;

class NamedHook : public CSubclassWnd {
  public:
    explicit NamedHook(std::string name) : name_(std::move(name)) {}
    std::intptr_t HandleMessage(unsigned message, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        if (message == ui::kWmCommand)
            gSeen.push_back(name_);
        // Every message has to be passed on, recorded or not; otherwise the older hooks and the
        // window itself would not see it.
        return CSubclassWnd::HandleMessage(message, wParam, lParam);
    }

  private:
    std::string name_;
};

class CountingDialog : public ui::Dialog {
  public:
    CountingDialog() : ui::Dialog("Panel", 100, 60) {
        add(ui::ControlKind::PushButton, 1170, "&Display", 5, 5, 50, 14);
        onClicked(1170, [] { gSeen.push_back("window"); });
    }
    int updates = 0;

  protected:
    void enablingRules() override { ++updates; }
};

class SubclassHooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        gSeen.clear();
    }
    void TearDown() override { EXPECT_TRUE(CSubclassWnd::GetHookMap().empty()); }
};

TEST_F(SubclassHooksTest, NewestHookSeesAMessageFirst) {
    CountingDialog window;
    NamedHook older("older"), newer("newer");
    older.AttachTo(&window);
    newer.AttachTo(&window);
    window.item(1170).click();
    EXPECT_EQ(gSeen, (std::vector<std::string>{"newer", "older", "window"}));
    EXPECT_EQ(CSubclassWnd::FindHook(&window), &newer);
    newer.AttachTo(nullptr);
    older.AttachTo(nullptr);
}

TEST_F(SubclassHooksTest, RemovingEitherHookKeepsTheOther) {
    // The first pass takes out the older hook, at the inner end of the chain, and the second the
    // newer one, which the window calls first.
    for (bool removeNewer : {false, true}) {
        CountingDialog window;
        NamedHook older("older"), newer("newer");
        older.AttachTo(&window);
        newer.AttachTo(&window);
        (removeNewer ? newer : older).AttachTo(nullptr);
        gSeen.clear();
        window.item(1170).click();
        const std::string kept = removeNewer ? "older" : "newer";
        EXPECT_EQ(gSeen, (std::vector<std::string>{kept, "window"})) << kept;
        // The window keeps the shared hook procedure as long as one hook is left.
        EXPECT_EQ(ui::windowProc(window), &CSubclassWnd::HookedWindowProc);
        (removeNewer ? older : newer).AttachTo(nullptr);
        // The last hook gone, the window's own handling is back.
        EXPECT_EQ(ui::windowProc(window), nullptr);
        gSeen.clear();
        window.item(1170).click();
        EXPECT_EQ(gSeen, std::vector<std::string>{"window"});
    }
}

TEST_F(SubclassHooksTest, DestroyingTheWindowDetachesItsHooks) {
    // Declared outside the block so that they outlive the window and their cleared handles can be
    // read afterwards.
    NamedHook first("first"), second("second");
    {
        CountingDialog window;
        first.AttachTo(&window);
        second.AttachTo(&window);
    }
    EXPECT_TRUE(CSubclassWnd::GetHookMap().empty());
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_EQ(second.m_hWnd, nullptr);
    EXPECT_EQ(first.AttachTo(nullptr), 1); // nothing left to do
}

TEST_F(SubclassHooksTest, BurstOfCommandsRunsTheUpdateOnceWhenIdle) {
    CountingDialog owner, chooser, panel;
    // The panel lies in the chooser, which belongs to the owner; idle messages are sent to two of
    // these windows below.
    ui::setOwnerWindow(chooser, &owner);
    ui::setParentWindow(panel, &chooser);
    {
        DialogUpdateHooks hooks;
        hooks.AttachDialog(&panel);
        // Sets aside any runs made while attaching, so that only the burst is counted.
        panel.updates = 0;
        for (int i = 0; i < 3; ++i)
            panel.item(1170).click();
        // A notification joins the three clicks: four messages, still no run until the chooser
        // goes idle, then a single one.
        ui::sendWindowMessage(panel, ui::kWmNotify, 0, 0);
        EXPECT_EQ(panel.updates, 0);
        ui::enterIdle(chooser);
        EXPECT_EQ(panel.updates, 1);
        ui::enterIdle(chooser); // nothing pending
        EXPECT_EQ(panel.updates, 1);
        // The idle message of another dialog does not count.
        panel.item(1170).click();
        ui::sendWindowMessage(owner, ui::kWmEnterIdle, 0, reinterpret_cast<std::intptr_t>(&owner));
        EXPECT_EQ(panel.updates, 1);
        EXPECT_EQ(gSeen.size(), 4u); // every click reached the panel
    }
    // The hooks went out of scope with the block, which has to give the windows their own handling
    // back.
    EXPECT_EQ(ui::windowProc(owner), nullptr);
    EXPECT_EQ(ui::windowProc(panel), nullptr);
}

} // namespace
