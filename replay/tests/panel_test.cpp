// The G-code panel and its edit dialogs on the frame, offscreen: the panel's controls and size
// rule, placement, closing; Edit, Insert, Replace and Delete on the work copy with their answers
// scripted; the tool display and the step timer.
#include "replay/app/mainframe.h"
#include "replay/edit/gcodeeditdlgs.h"
#include "replay/panel/gcodepanel.h"
#include "replay/tests/replayfixture.h"

#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include <QApplication>
#include <QWidget>

using replaytest::kInp;

namespace {

// Drives the G-code panel as an operator would and checks the results in the controls, in
// ReplayState() and in the work copy on disk. open() runs the chain each test starts from: command
// line, frame, first update, then the command that creates the panel. An edit made in the panel or
// its dialogs changes the work copy, after which the program is simulated again and the list
// refilled. Dialog steps are queued on a driver before the button is clicked, because the dialog
// opens and closes within that click. List items count from 0, while program lines in
// ReplayState().step count from 1.
class PanelTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        replaytest::ReplayTest::SetUp();
        // Qt needs its application object before the first widget is created, so this comes before
        // open() builds the frame.
        uitest::ensureApplication();
        // The panel's memory outlives the panel, and the next opening takes its place from it.
        // Without this reset, a panel moved in one test would open there in another.
        PanelMemory() = GcodePanelMemory{};
        // The dialogs' buffers are global as well and are emptied for the same reason.
        EditBuffers() = GcodeEditBuffers{};
    }
    void TearDown() override {
        // The frame goes while the state and folders of the base fixture still stand. Left to the
        // member's destructor, it would outlive TearDown, since the fixture object is destroyed
        // after it.
        frame.reset();
        replaytest::ReplayTest::TearDown();
    }
    // The frame on a program, simulated, with the panel open.
    CGcodePanelDlg& open(const std::string& base) {
        command({base, "0", "0"});
        frame = std::make_unique<CMainFrame>();
        frame->show();
        // The first update must succeed before the step command, which needs a simulated program
        // to show.
        EXPECT_TRUE(frame->FirstUpdate());
        frame->view().RunCommand(kIdStepStart);
        // The view owns the panel, so this reference ends with the panel: after closing, ask the
        // view again.
        return *frame->view().panel();
    }
    // Selects one list item as the operator's click does.
    void click(CGcodePanelDlg& panel, int item) {
        ui::Control list = panel.list();
        list.setCurSel(item);
    }
    // The work copy's text with its line ends as LF.
    std::string work() const {
        std::string text = read(ReplayState().work.workCopy);
        // Removing CR lets the tests search for whole lines such as "G50\n" whatever line ends the
        // work copy has.
        std::erase(text, '\r');
        return text;
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PanelTest, ThePanelHasEveryControlAndKeepsItsSize) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    uitest::screenshot(panel, "ncreplay-gcode-panel");
    const std::vector<std::string> failures = uitest::checkControls(
        panel, {{kIdcGcodeList, {}},
                {kIdcRunBackward, "<<"},
                {kIdcPause, "||"},
                {kIdcRunForward, ">>"},
                {kIdcSpin1, {}},
                {kIdcSpin3, {}},
                {kIdcSpin2, {}},
                {kIdcErrorLabel, "Error"},
                {kIdcSpeed, {}},
                {kIdcModeStep, "&Step"},
                {kIdcModeSelect, "Sele&ct"},
                {kIdcModeTabL, "Tab - L"},
                {kIdcModeSlide, "Slide"},
                {kIdcModeTabT, "Tab - T"},
                {kIdcModeTabLine, "Tab - line"},
                {kIdcOverlap, {}},
                {kIdcNinety, "90"},
                {kIdcGcodeInsert, "&Insert"},
                {kIdcGcodeDelete, "&Delete"},
                {kIdcGcodeEdit, "&Edit"},
                {kIdcGcodeFind, "&Find"},
                {kIdcGcodeUndo, "&Undo"},
                {kIdcGcodeRedo, "&Redo"},
                {kIdcAddHit, "&Add hit"},
                {kIdcToolChange, "&Tool Change"},
                {kIdcTextEditor, "&Gcode text editor"},
                {kIdcRemnantCut, "Re&mnant Cut"},
                {kIdcToolText, {}}});
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(uitest::checkLabels(ui::widgetOf(panel), {"Speed", "Overlap:"}).empty());
    // These controls exist in the panel but stay hidden, so both conditions are checked: a missing
    // control would otherwise pass for a hidden one.
    for (int id : std::initializer_list<int>{kIdcLineBack, kIdcLineForward, kIdcSpeedMinus, kIdcSpeedPlus, kIdcOneHit,
                   kIdcOneHitForward, kIdcOneHitBack, kIdcOtCheck, int(ui::kIdOk),
                   int(ui::kIdCancel)}) {
        EXPECT_TRUE(panel.item(id).valid()) << id;
        EXPECT_FALSE(panel.item(id).visible()) << id;
    }
    // The opening: slider from the speed code, step mode, no errors; "&Add hit" waits for a hit
    // in Slide mode, "Re&mnant Cut" is there for a punch program.
    EXPECT_EQ(panel.item(kIdcSpeed).pos(), SliderOfSpeedCode(ReplayState().settings.speed));
    EXPECT_EQ(panel.item(kIdcModeStep).check(), 1);
    // This spin control is disabled while the program has no errors to step through.
    EXPECT_FALSE(panel.item(kIdcSpin2).enabled());
    EXPECT_FALSE(panel.item(kIdcAddHit).enabled());
    EXPECT_TRUE(panel.item(kIdcRemnantCut).enabled());
    EXPECT_TRUE(panel.item(kIdcToolChange).enabled()) << "a punch part edited where it lies";
    EXPECT_EQ(panel.item(kIdcOverlap).text(), "0.000");

    // Size: 302 high, at least 290 wide, the list's right edge 4 inside.
    ui::Rect r = panel.windowRect();
    EXPECT_EQ(r.height(), 302);
    EXPECT_GE(r.width(), 290);
    // Asks for 200 x 400, below the least width and above the fixed height; the panel answers with
    // 290 x 302.
    panel.setWindowRect(ui::Rect{r.left, r.top, r.left + 200, r.top + 400});
    // Read again, as the next request builds on the corrected rectangle.
    r = panel.windowRect();
    EXPECT_EQ(r.height(), 302);
    EXPECT_EQ(r.width(), 290);
    panel.setWindowRect(ui::Rect{r.left, r.top, r.left + 500, r.top + 302});
    // At width 500 the list has to follow the panel: its right edge is measured in client
    // coordinates, 4 short of the client width.
    EXPECT_EQ(panel.list().rect().right, panel.clientRect().width() - 4);
}

TEST_F(PanelTest, PlacementClosingAndTheSecondOpening) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    const ui::Rect frameRect = frame->windowRect();
    ui::Rect r = panel.windowRect();
    // The panel opens with its right edge 3 inside the frame's, provided that its left edge
    // doesn't fall below 0. On a small screen the rule can't be met, so the check is skipped.
    if (frameRect.right - 3 - r.width() >= 0) {
        EXPECT_EQ(r.right, frameRect.right - 3);
    }
    // The same for the bottom edge, 23 above the frame's, with the panel's height of 302.
    if (frameRect.bottom - 23 - 302 >= 0) {
        EXPECT_EQ(r.bottom, frameRect.bottom - 23);
    }
    // A place the opening rule wouldn't choose by itself, so finding it again below shows that it
    // was remembered.
    panel.setWindowRect(ui::Rect{40, 50, 40 + r.width(), 50 + 302});

    click(panel, 6);
    EXPECT_EQ(ReplayState().step.line, 7);
    panel.ClosePanel();
    EXPECT_EQ(ReplayState().step.line, -1);
    EXPECT_EQ(ReplayState().step.jump, 6);
    EXPECT_EQ(ReplayState().step.mode, 0);
    // The view lets the panel go through a queued event, not inside ClosePanel, so the events must
    // run before the pointer is checked.
    QApplication::processEvents();
    EXPECT_EQ(frame->view().panel(), nullptr) << "the view let the closed panel go";

    frame->view().RunCommand(kIdStepStart);
    ASSERT_NE(frame->view().panel(), nullptr);
    // The reopened panel takes the position saved at closing in place of the frame's corner.
    EXPECT_EQ(frame->view().panel()->windowRect().left, 40);
    EXPECT_EQ(frame->view().panel()->windowRect().top, 50);
}

TEST_F(PanelTest, ToolDisplayModesAndSingleSteps) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    click(panel, 10);
    EXPECT_EQ(ReplayState().step.line, 11);
    EXPECT_EQ(panel.toolText(), "T103 RO 5.000 ");
    click(panel, 17);
    EXPECT_EQ(panel.toolText(), "T211 RE 30.000 x 5.000  90.000 ");
    EXPECT_TRUE(panel.item(kIdcModeTabL).enabled()) << "a G66 line: the tab editors";

    // The spin control counts downwards: -1 moves one line on, from 18 to 19, and +1 moves back.
    // The selected item follows one behind, at 18.
    panel.item(kIdcSpin1).spin(-1);
    EXPECT_EQ(ReplayState().step.line, 19);
    EXPECT_EQ(panel.SelectedItems(), std::vector<int>{18});
    panel.item(kIdcSpin1).spin(1);
    EXPECT_EQ(ReplayState().step.line, 18);

    // The tab mode changes three things together: the step mode, the overlap field, which is
    // enabled, and the prompt in the status bar.
    panel.item(kIdcModeTabL).click();
    EXPECT_EQ(ReplayState().step.mode, 2);
    EXPECT_TRUE(panel.item(kIdcOverlap).enabled());
    EXPECT_EQ(frame->statusBar()->text(0), "Pick 2 tool paths to add/remove tab at intersection");
    panel.item(kIdcModeStep).click();
    EXPECT_EQ(ReplayState().step.mode, 0);
    EXPECT_EQ(panel.item(kIdcModeStep).check(), 1);
    // The mode buttons exclude one another, so returning to Step must also clear the tab button.
    EXPECT_EQ(panel.item(kIdcModeTabL).check(), 0);

    // The run on the view's timer: ">>" at the fastest code reaches the end and stops.
    panel.item(kIdcSpeed).slideTo(9);
    // Slider position 9 stands for speed code 204, which the run below uses.
    EXPECT_EQ(ReplayState().settings.speed, 204);
    panel.item(kIdcRunForward).click();
    EXPECT_TRUE(frame->view().hasTimer(kIdStepTimer));
    // The timer's handler is called by hand, so the test needs no waiting. At this speed a single
    // call runs through to the last line and then stops the timer itself.
    panel.OnStepTimer();
    EXPECT_EQ(ReplayState().step.line, ReplayState().sim.lineCount);
    EXPECT_FALSE(frame->view().hasTimer(kIdStepTimer));
}

TEST_F(PanelTest, EditReplacesTheCurrentLineUpperCased) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    click(panel, 6);
    uitest::Driver driver;
    // Queued before the button is pressed: the click doesn't return until the dialog has closed,
    // so a step added afterwards would come too late.
    driver.then([](uitest::Opened& w) {
        w.screenshot("ncreplay-edit-gcode");
        EXPECT_EQ(w.caption(), "Edit G-code");
        EXPECT_TRUE(uitest::checkControls(*w.host(), {{kIdcGcodeText, {}},
                                                      {ui::kIdOk, "&Replace"},
                                                      {ui::kIdCancel, "Cancel"}})
                        .empty());
        // The edit gets the bare G-code, without the "0007:  " that the list puts before it.
        EXPECT_EQ(w.item(kIdcGcodeText).text(), "X185. Y15.");
        w.setText(kIdcGcodeText, "x186. y15.");
        w.click(ui::kIdOk);
    });
    panel.item(kIdcGcodeEdit).click();
    // Zero pending steps prove that the dialog opened; otherwise the checks inside the step would
    // have been left out unnoticed.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_NE(work().find("X186. Y15.\n"), std::string::npos);
    // The prefix is the line number with four digits, and the text shows the upper-cased form that
    // was written.
    EXPECT_EQ(panel.list().itemText(6), "0007:  X186. Y15.") << "re-simulated, list refilled";
    EXPECT_TRUE(panel.item(kIdcGcodeUndo).enabled());
    EXPECT_TRUE(frame->document().IsModified());

    // Two items selected: an empty, disabled edit; only Cancel works.
    panel.list().setSelected(8, true);
    ASSERT_EQ(panel.SelectedItems().size(), 2u);
    driver.then([](uitest::Opened& w) {
        EXPECT_FALSE(w.item(kIdcGcodeText).enabled());
        EXPECT_FALSE(w.item(ui::kIdOk).enabled());
        EXPECT_EQ(w.item(kIdcGcodeText).text(), "");
        w.click(ui::kIdCancel);
    });
    // The button is enabled by hand so that the click reaches the dialog even with two items
    // selected, and the dialog's own handling of that case can be checked.
    panel.item(kIdcGcodeEdit).enable(true);
    panel.item(kIdcGcodeEdit).click();
    EXPECT_EQ(driver.pending(), 0u);
}

TEST_F(PanelTest, InsertNextOnTheLastLineAppends) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    const int last = panel.Count() - 1;
    click(panel, last);
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        w.screenshot("ncreplay-insert-gcode");
        EXPECT_EQ(w.caption(), "Insert G-code ");
        EXPECT_TRUE(uitest::checkControls(*w.host(), {{kIdcGcodeText, {}},
                                                      {kIdcPositionPrevious, "previous"},
                                                      {kIdcPositionNext, "next"},
                                                      {ui::kIdOk, "Insert"},
                                                      {ui::kIdCancel, "Cancel"}})
                        .empty());
        // "previous" is the default, so the step has to choose "next" to get behind the last line.
        EXPECT_EQ(w.item(kIdcPositionPrevious).check(), 1);
        w.setText(kIdcGcodeText, "m30");
        w.click(kIdcPositionNext);
        w.click(ui::kIdOk);
    });
    panel.item(kIdcGcodeInsert).click();
    const std::string text = work();
    ASSERT_GE(text.size(), 4u);
    // The last eight characters are the two final lines of four each. "next" on the last line
    // appends, and "m30" is written in upper case.
    EXPECT_EQ(text.substr(text.size() - 8), "G50\nM30\n");
}

// A fixture of four lines with T106, one of them line 12.
TEST_F(PanelTest, ReplaceFindsForwardAndReplacesEachLineAsItsOwnEdit) {
    const std::string base = std::string(kInp) + "REPL";
    // The sample supplies the tool file; its program is overwritten next. In the reverse order the
    // copy would replace the test program.
    copySamplePart("PLATE-A", base);
    write(base + ".GCD", "G92 X200. Y120.\n"
                         "G90 X15. Y15. T106\n"
                         "X185. Y15.\n"
                         "X185. Y105. T106\n"
                         "X15. Y105.\n"
                         "X40. Y60. T106\n"
                         "X50. Y60.\n"
                         "X60. Y60.\n"
                         "X70. Y60. T106\n"
                         "X80. Y60.\n"
                         "X90. Y60.\n"
                         "X100. Y60.\n"
                         "G50\n");
    CGcodePanelDlg& panel = open(base);
    // The search starts from this item. T106 stands on items 1, 3, 5 and 8, so item 1 lies behind
    // the start and must not be found by Find Next.
    click(panel, 2);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        w.screenshot("ncreplay-replace-gcode");
        EXPECT_EQ(w.caption(), "Replace G-code ");
        EXPECT_TRUE(uitest::checkControls(*w.host(), {{kIdcGcodeText, {}},
                                                      {kIdcReplaceWith, {}},
                                                      {ui::kIdOk, "&Find Next"},
                                                      {kIdcReplaceOne, "&Replace"},
                                                      {kIdcReplaceAll, "Replace &All"},
                                                      {kIdcReplaceClose, "&Close"}})
                        .empty());
        EXPECT_FALSE(w.item(ui::kIdOk).enabled()) << "an empty search text";
        // The search ignores case: "t106" finds "T106".
        w.setText(kIdcGcodeText, "t106");
        EXPECT_TRUE(w.item(ui::kIdOk).enabled());
        w.click(ui::kIdOk); // from the caret (item 2): item 3
        EXPECT_EQ(panel.SelectedItems(), std::vector<int>{3});
        EXPECT_EQ(ReplayState().step.line, 4);
        w.click(ui::kIdOk); // after the found line
        EXPECT_EQ(panel.SelectedItems(), std::vector<int>{5});
        w.click(ui::kIdOk);
        EXPECT_EQ(panel.SelectedItems(), std::vector<int>{8});
        // The search doesn't wrap round to item 1; it gives the message and leaves item 8
        // selected.
        w.click(ui::kIdOk); // none after: the selection stays
        EXPECT_EQ(panel.SelectedItems(), std::vector<int>{8});
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"Cannot find !! "});
        // Cleared so that the next comparison sees the message of Replace All alone.
        sink->clear();

        w.setText(kIdcReplaceWith, "T107");
        w.click(kIdcReplaceAll);
        // Four, not three: Replace All covers the whole list, including item 1 above the starting
        // place.
        EXPECT_EQ(sink->texts(), std::vector<std::string>{"4 strings replaced "});
        w.click(kIdcReplaceClose);
    });
    panel.item(kIdcGcodeFind).click();
    EXPECT_EQ(driver.pending(), 0u);
    std::string text = work();
    EXPECT_EQ(text.find("T106"), std::string::npos);
    EXPECT_NE(text.find("X70. Y60. T107\n"), std::string::npos);

    // One Undo restores only the last line replaced.
    panel.item(kIdcGcodeUndo).click();
    // Each replaced line made an undo step of its own. The last one, on X70, is taken back, while
    // X40 still has T107.
    text = work();
    EXPECT_NE(text.find("X70. Y60. T106\n"), std::string::npos);
    EXPECT_NE(text.find("X40. Y60. T107\n"), std::string::npos);

    // A search text of a line number only: the line is written back unchanged.
    sink->clear();
    const std::string before = work();
    driver.then([&](uitest::Opened& w) {
        w.setText(kIdcGcodeText, "0012");
        w.setText(kIdcReplaceWith, "9999");
        w.click(kIdcReplaceAll);
        w.click(kIdcReplaceClose);
    });
    click(panel, 0);
    panel.item(kIdcGcodeFind).click();
    EXPECT_EQ(sink->texts(), std::vector<std::string>{"1 strings replaced "});
    EXPECT_EQ(work(), before);
}

TEST_F(PanelTest, DeleteAnsweredYesRemovesTheSelectedLines) {
    CGcodePanelDlg& panel = open(std::string(kInp) + "PLATE-A");
    // Taken before the deletion, because the list is refilled by the simulation that follows it.
    const std::vector<std::string> lines = panel.Lines();
    click(panel, 0);
    // Items 0 and 5 are selected with others between them left out, so the deletion has to treat
    // them singly and not as a range.
    panel.list().setSelected(5, true);
    // The answer is set before the click, since the question is asked within it.
    inst->answer("Are you sure? ", "Yes");
    panel.item(kIdcGcodeDelete).click();
    const std::string text = work();
    EXPECT_EQ(text.find("(PLATE-A"), std::string::npos) << text;
    EXPECT_EQ(text.find("G90 X15. Y15. T105"), std::string::npos);
    // A line between the two deleted ones must survive.
    EXPECT_NE(text.find("(CORNER HOLES"), std::string::npos);
    EXPECT_EQ(ReplayState().step.line, 1);
    EXPECT_EQ(panel.Count(), static_cast<int>(lines.size()) - 2) << "re-simulated";

    inst->answer("Are you sure? ", "No");
    click(panel, 0);
    panel.item(kIdcGcodeDelete).click();
    // With "No" the work copy must equal the text after the first deletion, not the original
    // program.
    EXPECT_EQ(work(), text);
}

} // namespace
