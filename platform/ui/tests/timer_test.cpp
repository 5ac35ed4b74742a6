// Tests of a view's timers and user messages: posted messages are queued and carry their
// parameters, sent ones run at once, timers keep running inside the nested loop of a modal dialog
// or message box, and a timer handler that shows a box is never entered twice.
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/uitest.h"

#include "testsupport/recordingsink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Posted {
    unsigned message;
    std::intptr_t w, l;
};

class ChainView : public ui::FormView {
  public:
    ChainView() : ui::FormView(100, 50) {}
    std::vector<Posted> messages;
    std::map<int, int> ticks;
    int depth = 0;
    int deepest = 0;
    std::function<void(int)> whileTicking;

  protected:
    void onTimer(int id) override {
        ++ticks[id];
        ++depth;
        deepest = std::max(deepest, depth);
        if (whileTicking)
            whileTicking(id);
        --depth;
    }
    std::intptr_t onMessage(unsigned message, std::intptr_t w, std::intptr_t l) override {
        messages.push_back({message, w, l});
        return static_cast<std::intptr_t>(message) + w;
    }
};

// Runs the event loop until `done` or a time limit.
bool spinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class TimerTest : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }
};

TEST_F(TimerTest, PostedMessagesAreQueuedSentOnesRunAtOnce) {
    ChainView view;
    view.postMessage(ui::kUserMessage + 1, 0, 7);
    view.postMessage(ui::kUserMessage + 2, 5, -1);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.sendMessage(ui::kUserMessage + 3, 1, 0), ui::kUserMessage + 4);
    ASSERT_EQ(view.messages.size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return view.messages.size() == 3; }));
    EXPECT_EQ(view.messages[1].message, ui::kUserMessage + 1);
    EXPECT_EQ(view.messages[1].l, 7);
    EXPECT_EQ(view.messages[2].message, ui::kUserMessage + 2);
    EXPECT_EQ(view.messages[2].w, 5);
    EXPECT_EQ(view.messages[2].l, -1);
}

TEST_F(TimerTest, TimersTickReplaceAndStop) {
    ChainView view;
    view.setTimer(1, 10);
    view.setTimer(1, 10); // the same id replaces the timer
    EXPECT_TRUE(view.hasTimer(1));
    ASSERT_TRUE(spinUntil([&] { return view.ticks[1] >= 3; }));
    EXPECT_TRUE(view.killTimer(1));
    EXPECT_FALSE(view.killTimer(1));
    int seen = view.ticks[1];
    QTest::qWait(60);
    EXPECT_EQ(view.ticks[1], seen);
}

TEST_F(TimerTest, TimersKeepTickingInsideAModalDialog) {
    ChainView view;
    view.setTimer(2, 10);
    ui::Dialog dialog("Choose Pattern", 100, 60);
    dialog.add(ui::ControlKind::PushButton, ui::kIdOk, "OK", 10, 40, 40, 14);
    uitest::Driver driver;
    int before = 0, during = 0;
    driver.then([&](uitest::Opened& w) {
        before = view.ticks[2];
        // The dialog's own loop runs; the view's timer is served meanwhile.
        spinUntil([&] { return view.ticks[2] >= before + 3; });
        during = view.ticks[2] - before;
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    EXPECT_GE(during, 3);
}

TEST_F(TimerTest, HandlerShowingABoxIsNotEnteredAgain) {
    ChainView view;
    testsupport::RecordingSink sink;
    int boxes = 0;
    // The handler of timer 1 shows a box (a real one here) and waits in its loop, while timer 3
    // keeps ticking; timer 1's own ticks wait for the handler to return.
    ui::MessageBoxSink boxSink;
    notice::setSink(&boxSink);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        int start = view.ticks[3];
        spinUntil([&] { return view.ticks[3] >= start + 5; });
        w.press(notice::kIdOk);
    });
    view.whileTicking = [&](int id) {
        if (id == 1 && boxes == 0) {
            ++boxes;
            ui::messageBox("Phase 3 running");
        }
    };
    view.setTimer(1, 5);
    view.setTimer(3, 5);
    ASSERT_TRUE(spinUntil([&] { return boxes == 1 && view.ticks[1] >= 3; }));
    EXPECT_EQ(view.deepest, 2); // timer 3 inside timer 1's box, never 1 inside 1
    view.killTimer(1);
    view.killTimer(3);
    notice::setSink(&sink);
}

} // namespace
