// The pattern editors in the window, offscreen: the Slide mode's press, drag and release on the
// view, "&Add hit" and "90" on the panel, the tab picks by mouse, and the Remnant Cut dialog with
// its preview, limits, Enter and OK.
#include "replay/app/mainframe.h"
#include "replay/edit/patternedit.h"
#include "replay/edit/remnantcut.h"
#include "replay/edit/remnantcutdlg.h"
#include "replay/panel/gcodepanel.h"
#include "replay/panel/tooldisplay.h"
#include "replay/tests/replayfixture.h"

#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include <QApplication>

using replaytest::kInp;

namespace {

// Drives the real frame through mouse events on its canvas and clicks on its panel, then checks
// the outcome in the work copy and in ReplayState(). The panel memory, the pattern edit and the
// remnant values live outside the frame, so they would carry over from one test to the next unless
// they are reset here.
class PatternWindowTest : public replaytest::ReplayTest {
  protected:
    // The base fixture is set up first and the Qt application is ensured before open() builds a
    // window, because widgets cannot be created without one.
    void SetUp() override {
        replaytest::ReplayTest::SetUp();
        uitest::ensureApplication();
        PanelMemory() = GcodePanelMemory{};
        ResetPatternEdit();
        RemnantInsert() = RemnantInsertState{};
    }
    void TearDown() override {
        // The frame goes first: pending events are then drained and the pattern edit is reset with
        // no window left that still uses them.
        frame.reset();
        QApplication::processEvents();
        ResetPatternEdit();
        replaytest::ReplayTest::TearDown();
    }
    // The frame on an inch program with the test tools, simulated, the panel open.
    CGcodePanelDlg& open(const std::string& program) {
        // The machine file and the program share this base name, which is also what the command
        // hands over, so both must be written before the frame does its first update.
        const std::string base = std::string(kInp) + "PATTERNW";
        writeGmt(base + ".GMT", "unit ENGL\nmachine_name M1\nmodel TP3015\nversion 2.50\n"
                                "machine_unit ENGL\nblank 120 60\n"
                                "tool 103 A RO 5\ntool 120 B SQ 10\ntool 130 B RE 30 5\n"
                                "tool_mcode 130 520\n");
        write(base + ".GCD", program);
        command({base, "0", "0"});
        frame = std::make_unique<CMainFrame>();
        frame->show();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(frame->FirstUpdate());
        frame->view().RunCommand(kIdStepStart);
        return *frame->view().panel();
    }
    CRovAvozView& view() { return frame->view(); }
    // Turns program coordinates into canvas pixels with the view's current transformation. The
    // result is whole pixels, so a position read back from the mouse is near the given one but not
    // equal to it; the tests allow 0.2 for that.
    void device(double x, double y, int& h, int& v) {
        view().window().current.ToDevice(x, y, h, v);
    }
    void press(double x, double y) {
        int h, v;
        device(x, y, h, v);
        uitest::mouseDown(view().canvas(), ui::kLeftButton, h, v);
    }
    void release(double x, double y) {
        int h, v;
        device(x, y, h, v);
        uitest::mouseUp(view().canvas(), ui::kLeftButton, h, v);
    }
    // Passes the left button along with the move, so that the canvas sees a drag and not a plain
    // hover.
    void drag(double x, double y) {
        int h, v;
        device(x, y, h, v);
        uitest::mouseMove(view().canvas(), h, v, ui::kLeftButton);
    }
    // Carriage returns are dropped so that comparisons do not depend on the line endings of the
    // file.
    std::string work() const {
        std::string text = read(ReplayState().work.workCopy);
        std::erase(text, '\r');
        return text;
    }
    // Counts from 1, as the numbers beside kWindowProgram do; an inserted line shifts the ones
    // after it.
    std::string line(int n) const {
        std::string text;
        ReadWorkLine(n, text);
        return text;
    }

    // Created by open() and destroyed in TearDown(). The panel reference that open() returns is
    // valid just as long as this frame lives.
    std::unique_ptr<CMainFrame> frame;
};

const char* const kWindowProgram = "G92X120.Y60.\n"           // 1
                                   "G72X50.Y30.\n"            // 2
                                   "G66I60.J0.P10.Q10.T120\n" // 3: x 50..110, y 30..40
                                   "G90X20.Y10.T130\n"        // 4: RE 30 x 5 along X
                                   "X20.Y50.T103\n"           // 5: round
                                   "G50\n";

TEST_F(PatternWindowTest, SlideModePressDragAndRelease) {
    CGcodePanelDlg& panel = open(kWindowProgram);
    panel.item(kIdcModeSlide).click();
    ASSERT_EQ(ReplayState().step.mode, 3);
    const std::string before = work();

    // Press and release on the pattern without moving: nothing changes.
    press(80, 35);
    EXPECT_EQ(ReplayState().step.line, 3);
    release(80, 35);
    EXPECT_EQ(work(), before);

    // The end dragged back: the preview follows, the release writes the shortest allowed.
    press(105, 35);
    // The drag counts from the press point: from 105 to 95 is 10 back, which takes I60 down to 50.
    drag(95, 35);
    EXPECT_FALSE(ReplayState().sim.preview.empty());
    EXPECT_FALSE(PatternEdit().currentLine.empty());
    drag(60, 35); // would leave 5: refused, the preview stays at 50
    uitest::screenshot(*frame, "ncreplay-slide-preview");
    release(60, 35);
    // The last allowed step: 10 back (to the pixel the mouse stood on).
    const std::string shrunk = line(3);
    // Checks that the line starts with G66I; the ASSERT also keeps the next line from reading past
    // the end of a shorter text.
    ASSERT_EQ(shrunk.rfind("G66I", 0), 0u) << shrunk;
    EXPECT_NEAR(std::atof(shrunk.c_str() + 4), 50, 0.2) << shrunk;
    // The edit rewrites the whole line with fixed decimals, so J0. comes back as J0.00 and P10. as
    // P10.000.
    EXPECT_NE(shrunk.find("J0.00P10.000Q10.000T120"), std::string::npos) << shrunk;
    EXPECT_TRUE(ReplayState().sim.preview.empty());
    EXPECT_TRUE(panel.item(kIdcGcodeUndo).enabled());

    // A hit with a round tool is not picked: no drag follows.
    press(20, 50);
    drag(25, 55);
    release(25, 55);
    // The text still has its short X20. form, which shows that the line was not rewritten at all.
    EXPECT_EQ(line(5), "X20.Y50.T103");
}

TEST_F(PatternWindowTest, AddHitAlongOrAcrossTheCurrentHit) {
    CGcodePanelDlg& panel = open(kWindowProgram);
    panel.item(kIdcModeSlide).click();
    // On a G66 line the buttons stay disabled.
    press(80, 35);
    release(80, 35);
    EXPECT_FALSE(panel.item(kIdcAddHit).enabled());
    // On the rectangular hit they are enabled.
    press(20, 10);
    release(20, 10);
    EXPECT_EQ(ReplayState().step.line, 4);
    ASSERT_TRUE(panel.item(kIdcAddHit).enabled());
    EXPECT_TRUE(panel.item(kIdcNinety).enabled());
    panel.item(kIdcAddHit).click();
    EXPECT_EQ(line(5), "G90X35.000Y10.000T130");
    panel.item(kIdcNinety).click();
    ASSERT_EQ(ReplayState().step.ninety, 1);
    // Puts the current line back on the original hit, so that the second one is measured from X20
    // Y10 too.
    ReplayState().step.line = 4;
    panel.item(kIdcAddHit).click();
    // With 90 on, the step goes across the tool by half its width: 10 + 5 / 2 = 12.5, while X
    // stays at 20.
    EXPECT_EQ(line(5), "G90X20.000Y12.500T130");
    EXPECT_EQ(line(6), "G90X35.000Y10.000T130");
}

TEST_F(PatternWindowTest, RemnantCutDialogPreviewLimitsAndOk) {
    CGcodePanelDlg& panel = open(kWindowProgram);
    const std::string before = work();
    // The current line holds tool 130: the dialog opens with it.
    panel.list().setCurSel(3);
    ASSERT_EQ(ToolDisplay().tool, 130);
    ASSERT_TRUE(panel.item(kIdcRemnantCut).enabled());
    panel.item(kIdcRemnantCut).click();
    CRemnantCutDlg* dialog = OpenRemnantCutDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(panel.enabled());
    const std::vector<std::string> failures =
        uitest::checkControls(*dialog, {{kIdcRemnantStation, {}},
                                        {kIdcRemnantLocation, {}},
                                        {kIdcRemnantTop, {}},
                                        {kIdcRemnantBottom, {}},
                                        {kIdcRemnantInside, {}},
                                        {kIdcRemnantHowMany, {}},
                                        {kIdcRemnantAiAngle, {}},
                                        {kIdcRemnantLeft, "Left side"},
                                        {kIdcRemnantRight, "Right side"},
                                        {kIdcRemnantAuto, "Auto"},
                                        {kIdcRemnantBefore, "Before current line"},
                                        {kIdcRemnantAfter, "After current line"},
                                        {kIdcRemnantPunch, "Punch"},
                                        {kIdcRemnantLaser, "Laser"},
                                        {kIdcRemnantOk, "OK"},
                                        {ui::kIdCancel, "Cancel"}});
    // The message is evaluated on failure alone, so front() is not called on an empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(uitest::checkLabels(ui::widgetOf(*dialog),
                                    {"Station:", "Location:", "Top:", "Bottom:", "Inside:",
                                     "How Many:", "AI Angle:", "Sheet Y size:"})
                    .empty());
    ui::Control combo = dialog->item(kIdcRemnantStation);
    // The three tools of the machine file, in its order: 103, 120, 130. Index 2 below is therefore
    // tool 130.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "103");
    EXPECT_EQ(dialog->item(kIdcRemnantSheetY).text(), "60.000");
    EXPECT_EQ(dialog->item(kIdcRemnantPunch).check(), 1);
    EXPECT_FALSE(dialog->item(kIdcRemnantLaser).enabled());
    EXPECT_EQ(combo.curSel(), 2);
    EXPECT_FALSE(dialog->item(kIdcRemnantAiAngle).enabled()) << "no auto-index tool";
    // The operator's choice of another tool shows its data; back to 130 (RE 30 x 5).
    combo.setCurSel(1);
    // The change is dispatched by hand after the selection is set, to run the dialog's handler for
    // it.
    dialog->dispatchChanged(kIdcRemnantStation);
    EXPECT_EQ(dialog->item(kIdcRemnantSizeX).text(), "10.000");
    // The tool type is shown with a trailing blank, which belongs to the compared text.
    EXPECT_EQ(dialog->item(kIdcRemnantToolType).text(), "SQ ");
    combo.setCurSel(2);
    dialog->dispatchChanged(kIdcRemnantStation);
    EXPECT_EQ(dialog->item(kIdcRemnantSizeX).text(), "30.000");
    EXPECT_EQ(dialog->item(kIdcRemnantToolType).text(), "RE ");
    EXPECT_FALSE(dialog->item(kIdcRemnantOk).enabled()) << "location 0 keeps OK disabled";
    dialog->item(kIdcRemnantTop).setText("1");
    dialog->item(kIdcRemnantBottom).setText("1");
    dialog->item(kIdcRemnantInside).setText("0.5");
    dialog->item(kIdcRemnantHowMany).setText("2");
    // A click in the view sets the location.
    press(90, 20);
    release(90, 20);
    EXPECT_NEAR(RemnantCut().location, 90, 0.2);
    // Replaces the clicked value, which is exact to a pixel at best, with exactly 90, so that the
    // block written later can be compared as text.
    dialog->item(kIdcRemnantLocation).setText("90");
    EXPECT_TRUE(dialog->item(kIdcRemnantOk).enabled());
    EXPECT_FALSE(ReplayState().sim.preview.empty());
    uitest::screenshot(*frame, "ncreplay-remnant-cut");
    uitest::screenshot(*dialog, "ncreplay-remnant-cut-dialog");

    // Enter with Inside beyond its limit: the range message, the dialog stays open.
    dialog->item(kIdcRemnantInside).setText("1000");
    // Empties the sink so that the comparison sees the messages of this Enter alone.
    sink->clear();
    dialog->dispatchCommand(ui::kIdOk);
    EXPECT_EQ(sink->texts(), std::vector<std::string>{ui::numberRangeMessage(0, 999)});
    EXPECT_TRUE(dialog->isOpen());
    // Enter with valid values closes without inserting.
    dialog->item(kIdcRemnantInside).setText("0.5");
    // Enter arrives as ui::kIdOk, which keeps the values and closes. The OK button has its own id,
    // kIdcRemnantOk, and that is the one that inserts the block.
    dialog->dispatchCommand(ui::kIdOk);
    QApplication::processEvents();
    EXPECT_EQ(OpenRemnantCutDlg(), nullptr);
    EXPECT_TRUE(panel.enabled());
    EXPECT_EQ(work(), before);

    // The kept values come back with the next opening; OK before the current line writes the
    // block and closes.
    ReplayState().step.line = 4;
    panel.item(kIdcRemnantCut).click();
    dialog = OpenRemnantCutDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->item(kIdcRemnantStation).curSel(), 2);
    EXPECT_EQ(dialog->item(kIdcRemnantHowMany).text(), "2");
    dialog->item(kIdcRemnantBefore).click();
    dialog->item(kIdcRemnantOk).click();
    QApplication::processEvents();
    EXPECT_EQ(OpenRemnantCutDlg(), nullptr);
    EXPECT_EQ(line(4), "(REMNANT CUT STARTS HERE)");
    EXPECT_EQ(line(5).substr(0, 8), "G72X90.0");
    EXPECT_EQ(line(6), "G66I-19.000J90.00P5.000Q30.000T130");
    EXPECT_EQ(line(11), "(REMNANT CUT ENDS HERE)");
    EXPECT_EQ(line(12), "G90X20.Y10.T130");
    EXPECT_TRUE(panel.enabled());
}

TEST_F(PatternWindowTest, TabPicksByMouseMakeOneEdit) {
    // The first strip ends at x 50 and the second begins at x 55, which leaves a gap of 5 between
    // them.
    const std::string program = "G92X120.Y60.\n"
                                "G72X10.Y10.\n"
                                "G66I40.J0.P10.Q5.T120\n" // x 10..50, y 10..15
                                "G72X60.Y5.\n"
                                "G66I40.J90.P10.Q5.T120\n" // x 55..60, y 5..45
                                "G50\n";
    CGcodePanelDlg& panel = open(program);
    panel.item(kIdcOverlap).setText("0.25");
    EXPECT_DOUBLE_EQ(ReplayState().settings.tabRemoverTrim, 0.25);
    panel.item(kIdcModeTabT).click();
    ASSERT_EQ(ReplayState().step.mode, 4);
    const std::string before = work();
    press(30, 12);
    release(30, 12);
    EXPECT_EQ(work(), before) << "one pick edits nothing";
    press(57, 30);
    release(57, 30);
    std::string text;
    ReadWorkLine(3, text);
    // The first strip is lengthened across the gap and by the overlap: 40 + 5 + 0.25 = 45.25. It
    // now ends at x 55.25, just inside the second strip.
    EXPECT_EQ(text, "G66I45.250J0.00P10.000Q5.000T120");
    EXPECT_TRUE(panel.item(kIdcGcodeUndo).enabled());
    panel.item(kIdcGcodeUndo).click();
    ReadWorkLine(3, text);
    // A single undo brings back the original text, short number format included, so the two picks
    // count as one edit.
    EXPECT_EQ(text, "G66I40.J0.P10.Q5.T120");
}

} // namespace
