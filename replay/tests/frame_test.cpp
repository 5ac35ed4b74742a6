// Tests of NcReplay's main frame and document, offscreen and in-process: the settings written when
// the frame goes, the window placement, the Option menu, Save of a single sheet, of a read-only
// program and after a failed copy, Save As to the same name, the outside editor's watch, and the
// screenshots of the main window, the about box and the print preview.
#include "replay/app/commandline.h"
#include "replay/app/mainframe.h"
#include "replay/app/ncreplayapp.h"
#include "replay/panel/anglechoicedlg.h"
#include "replay/panel/printoptiondlg.h"

#include "replay/tests/replayfixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/ui/app.h"
#include "platform/ui/uitest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using replaytest::kInp;

namespace {

namespace fs = std::filesystem;

// Drives the real frame, document and dialogs against an installation prepared by the base
// fixture, then checks the shared ReplayState(), the files on disk, the profile entries and the
// collected messages. Most tests write their program files and scripted answers first, call open()
// to load and simulate, and then dispatch commands as a user would. A modal window blocks the call
// that opens it, so its steps are queued in a uitest::Driver beforehand and must end by closing
// the window.
class FrameTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        replaytest::ReplayTest::SetUp();
        uitest::ensureApplication();
    }
    // A frame on a program, shown and simulated.
    std::unique_ptr<CMainFrame> open(const std::vector<std::string>& words) {
        command(words);
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns the frame.
        EXPECT_TRUE(frame->FirstUpdate());
        // Read after FirstUpdate, so the document gets the flag as the view holds it with the
        // program loaded.
        frame->document().copyBackGmt = frame->view().copyBackGmt();
        return frame;
    }
    std::string profile(const std::string& name) {
        // The default is a text no test expects, so an entry that was never written shows up as
        // missing and not as an empty value.
        return nstsettings::getProfileString(kReplayProfile, "Settings", name, "<none>");
    }
    // Text of a file read in text mode.
    std::string readText(const std::string& winPath) {
        std::FILE* f = textfile::open(winPath, "r");
        std::string text;
        // A marker instead of an empty string keeps a missing file apart from an empty one when a
        // comparison fails.
        if (!f)
            return "<missing>";
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces; appending each piece joins
        // it again, so the buffer size sets no limit on the line length.
        while (std::fgets(buffer, sizeof buffer, f))
            text += buffer;
        std::fclose(f);
        return text;
    }
};

TEST_F(FrameTest, TheFramesEndWritesTheSettingsBack) {
    {
        // The frame lives only inside this block. Its end writes the settings, so the profile may
        // be read only after the closing brace.
        CMainFrame frame;
        ReplaySettings& s = ReplayState().settings;
        s.speed = 800;
        s.printReference = {1, 0, 1, 0, 1, 1};
        s.printReference5dot = 120;
        s.arrowReference = 1;
        // Written with three decimals, so the entry expected below is 0.250 and not 0.25.
        s.tabRemoverTrim = 0.25;
        s.subWinPos = {10, 20, 310, 420};
        // This flag belongs to the simulation state and not to the settings, yet it has to come
        // out as the OTReference entry.
        ReplayState().sim.overTravelCheck = true;
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Speed", "800"},         {"PrintReference", "1"},       {"PrintReference2", "0"},
        {"PrintReference3", "1"}, {"PrintReference4", "0"},      {"PrintReference5", "1"},
        {"PrintReference6", "1"}, {"PrintReference5dot", "120"}, {"ArrowReference", "1"},
        {"OTReference", "1"},     {"TabRemoverTrim", "0.250"},   {"SubWinPos", "10 20 310 420"}};
    // The entry's name is added to the message, since a failure inside the loop would not
    // otherwise tell which of the entries differs.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(profile(name), value) << name;
}

// The toolbar is current right after the start's simulation and after each command, with nothing
// waited for (no event loop runs between).
TEST_F(FrameTest, TheToolbarIsCurrentAfterTheStartAndEachCommand) {
    auto frame = open({std::string(kInp) + "LINK-E", "0", "0"});
    EXPECT_TRUE(frame->toolButtonEnabled(kIdStepStart));
    EXPECT_FALSE(frame->toolButtonEnabled(kIdStepCancel));
    EXPECT_TRUE(frame->toolButtonEnabled(kIdFilePrint));
    frame->dispatchCommand(kIdStepStart);
    // Start and cancel swap their states, and print goes with start. Cancelling has to bring back
    // all three, which the last checks compare with the state after loading.
    EXPECT_FALSE(frame->toolButtonEnabled(kIdStepStart));
    EXPECT_TRUE(frame->toolButtonEnabled(kIdStepCancel));
    EXPECT_FALSE(frame->toolButtonEnabled(kIdFilePrint)) << "no print while stepping";
    frame->dispatchCommand(kIdStepCancel);
    EXPECT_TRUE(frame->toolButtonEnabled(kIdStepStart));
    EXPECT_FALSE(frame->toolButtonEnabled(kIdStepCancel));
    EXPECT_TRUE(frame->toolButtonEnabled(kIdFilePrint));
}

TEST_F(FrameTest, WindowPlacementNeedsAllTenValues) {
    CMainFrame frame;
    frame.show();
    // Kept for comparison: a rejected entry has to leave the frame at the width it had before the
    // restore.
    const ui::Rect before = frame.placement().normal;
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "WindowPos",
                  "0,1,-1,-1,-1,-1,40,50,700,600");
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "WindowPos",
                  "0,1,-1,-1,-1,-1,40,50,700");
    frame.RestoreWindowPlacement();
    EXPECT_EQ(frame.placement().normal.width(), before.width()) << "nine values are ignored";
    // The same rectangle with all ten values, but with 2 as the second one, the minimised state.
    // The rectangle is to be taken over and the state is not.
    inst->setUser(std::string(kReplayProfile) + "\\Settings", "WindowPos",
                  "0,2,-1,-1,-1,-1,40,50,700,600");
    frame.RestoreWindowPlacement();
    EXPECT_FALSE(frame.minimized()) << "a minimised placement opens normal";
    // The last four values are left, top, right and bottom, so the width is 700 - 40 = 660.
    EXPECT_EQ(frame.placement().normal.width(), 660);
    frame.SaveWindowPlacement();
    // The first 17 characters end with the first digit of the left edge. They show that the state
    // is saved as 1 where 2 was read, and leave the rest of the rectangle unchecked.
    EXPECT_EQ(profile("WindowPos").substr(0, 17), "0,1,-1,-1,-1,-1,4");
}

TEST_F(FrameTest, TheOptionMenuFollowsTheKindAndTheSchedule) {
    auto frame = open({std::string(kInp) + "LINK-E", "0", "0"});
    // Switched on beforehand, so that the 0 expected after the update proves a reset and not just
    // a default.
    ReplayState().settings.arrowReference = 1;
    ui::MenuPopup option = frame->menu()->popupOf(kIdOtCheck);
    // All three entries must be there before the update; otherwise the count of 2 below would not
    // show that the update removed one.
    ASSERT_EQ(option.count(), 3);
    option.update();
    // A punch program: no laser direction arrows, and their entry goes.
    EXPECT_EQ(option.count(), 2);
    EXPECT_EQ(option.indexOf(kIdLaserDirection), -1);
    EXPECT_EQ(ReplayState().settings.arrowReference, 0);
    EXPECT_TRUE(option.enabled(option.indexOf(kIdOtCheck)));
    EXPECT_FALSE(option.checked(option.indexOf(kIdOtCheck)));
    EXPECT_TRUE(option.choose(kIdOtCheck));
    // Choosing the entry changes the state behind it; the tick is read from the menu after another
    // update.
    option.update();
    EXPECT_TRUE(option.checked(option.indexOf(kIdOtCheck)));
    // Setting the schedule flag by hand spares the test a schedule file; the next update has to
    // grey the over-travel check.
    ReplayState().prepare.found.sch = true;
    option.update();
    EXPECT_FALSE(option.enabled(option.indexOf(kIdOtCheck)));
    // The accelerators reach the view.
    const double upp = frame->view().window().current.unitsPerPixel;
    EXPECT_TRUE(frame->pressAccelerator("PgUp"));
    // Fewer world units per pixel means a closer view, so the key has zoomed in.
    EXPECT_LT(frame->view().window().current.unitsPerPixel, upp);
}

TEST_F(FrameTest, ScreenshotsOfTheMainWindowTheAboutBoxAndThePreview) {
    auto frame = open({std::string(kInp) + "LINK-E", "0", "0"});
    ui::pumpMessages();
    EXPECT_EQ(frame->caption(), "C:\\KTV9R\\INP\\LINK-E.GCD - NcReplay");
    EXPECT_FALSE(uitest::screenshot(*frame, "ncreplay-main").empty());
    uitest::Driver driver;
    // Queued before the command below, which does not return while the about box is open. The step
    // runs once the box is there.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "About RovAvoz");
        // The check hands back what did not match, so an empty result is the passing one.
        EXPECT_TRUE(uitest::checkLabels(w.window(), {"NcReplay Version 5.0.1"}).empty());
        w.screenshot("ncreplay-about");
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kIdAppAbout);
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "LINK-E");
        w.screenshot("ncreplay-print-preview");
        w.click(ui::kIdcPreviewClose);
    });
    frame->dispatchCommand(kIdFilePrintPreview);
    // Without this a window that never opened would go unnoticed, as the checks inside its step
    // would simply not run.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(frame->view().printing());
}

TEST_F(FrameTest, OneSheetOfAPatternIsSavedUnderItsSuffix) {
    const std::string base = std::string(kInp) + "P7";
    copySamplePart("PLATE-A", base);
    // The extension becomes the suffix of the saved files, P7-B. The quantity of 3 belongs to the
    // pattern and has to turn into 1 for the single sheet.
    write(base + ".qt", "quantity=3\nextension=-B\n");
    // Registered before the frame opens, because the choice of one sheet is already expected right
    // after opening. The text has to be the question as the program asks it, spaces and line
    // breaks included.
    inst->answer("Do you want to save the pattern or just one sheet? \nYes - pattern. \nNo - one "
                 "sheet. ",
                 "No");
    auto frame = open({base, "0", "0", "0", "x", "0", "Sheet 7"});
    CRovAvozDoc& doc = frame->document();
    EXPECT_TRUE(doc.singleSheetEdit());
    EXPECT_EQ(frame->caption(), "Sheet 7 - NcReplay");
    const std::string work = ReplayState().work.workCopy;
    // Stands for an edit: the work copy is rewritten directly and the document is then marked as
    // modified by hand, since nothing in the program saw the change.
    write(work, "G50\nG00X1.Y1.\n");
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(read(base + "-B.GCD"), "G50\nG00X1.Y1.\n");
    EXPECT_TRUE(exists(base + "-B.GMT"));
    EXPECT_EQ(readText(base + "-B.qt"), "quantity=1\nextension=-B\n");
    EXPECT_NE(read(base + ".GCD"), read(base + "-B.GCD")) << "the pattern stays as it was";

    // A sheet that cannot be written: the copy error, and the edit stays unsaved.
    fs::remove(inst->host(base + "-B.GCD"));
    // A folder under the target's name makes the copy fail whatever rights the test runs with,
    // which a write-protected file would not do for a privileged user.
    fs::create_directories(inst->host(base + "-B.GCD"));
    doc.SetModifiedFlag(true);
    // Drops earlier messages, so that the single text expected below can only come from this save.
    sink->clear();
    EXPECT_FALSE(doc.OnSaveDocument());
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(sink->texts().size(), 1u);
    // The heading with its line break takes 12 characters and the 13th is the first letter of the
    // work copy's path; the rest of the message is not compared.
    EXPECT_EQ(sink->texts()[0].substr(0, 13), "Copy Error \n" + work.substr(0, 1));
}

TEST_F(FrameTest, AReadOnlyProgramGoesToSaveAsAndSaveAsToItsOwnNameSavesInPlace) {
    const std::string base = std::string(kInp) + "P8";
    copySamplePart("PLATE-A", base);
    auto frame = open({base, "0", "0"});
    CRovAvozDoc& doc = frame->document();
    std::vector<std::string> chooser;
    std::string answer;
    // Replaces the file chooser. It notes what it was offered and returns answer, which is
    // captured by reference so that the test can change it between calls; an empty answer counts
    // as Cancel.
    doc.chooseFile = [&](const std::string& filter, const std::string& folder,
                         const std::string& name, std::string& path) {
        chooser.push_back(filter + " " + folder + " " + name);
        path = answer;
        return !answer.empty();
    };
    const std::string work = ReplayState().work.workCopy;
    write(work, "G50\nG00X2.Y2.\n");

    // Save As to the same name in other letters saves in place.
    answer = "c:\\ktv9r\\inp\\p8.gcd";
    doc.SetModifiedFlag(true);
    doc.OnFileSaveAs();
    ASSERT_EQ(chooser.size(), 1u);
    // The lambda joins filter, folder and name with spaces, which is why a space follows the
    // folder's last backslash.
    EXPECT_EQ(chooser[0], "GCD files (*.GCD)|*.GCD|| C:\\KTV9R\\INP\\ P8.GCD");
    // The chosen path differs from the program's own only in letter case, and the edited text has
    // to land in that program.
    EXPECT_EQ(read(base + ".GCD"), "G50\nG00X2.Y2.\n");
    EXPECT_FALSE(doc.IsModified());

    // Read-only: Save is greyed, and closing after an edit opens Save As.
    ReplayState().work.readOnly = true;
    ui::MenuPopup file = frame->menu()->popupOf(kIdFileSave);
    file.update();
    EXPECT_FALSE(file.enabled(file.indexOf(kIdFileSave)));
    doc.SetModifiedFlag(true);
    // From here the chooser reports Cancel. SaveModified is still expected to return true, so a
    // cancelled Save As does not hold up the closing.
    answer.clear();
    EXPECT_TRUE(doc.SaveModified());
    // One call from the Save As above and one from this closing.
    EXPECT_EQ(chooser.size(), 2u);
}

TEST_F(FrameTest, TheEditorWatchTakesAChangedWorkCopyAsOneUndoStep) {
    auto frame = open({std::string(kInp) + "LINK-E", "0", "0"});
    const std::string script = folder.path() + "/editor.sh";
    {
        // The inner block closes the stream before the script is started. Until then the text may
        // still sit in the buffer, and a file open for writing may refuse to run.
        std::ofstream out(script);
        // The script appends one line to the file named by its first argument, here the work copy,
        // and ends at once.
        out << "#!/bin/sh\necho 'G00X1.Y1.' >> \"$1\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // Runs one editor from start to end: the frame has to be disabled while the editor runs and
    // enabled again afterwards. The option is set before the start so that this editor is the one
    // used.
    auto watch = [&](const std::string& editor) {
        inst->setMachine("Option", "Editor", editor);
        EXPECT_EQ(frame->StartEditor(ReplayState().work.workCopy), 1);
        EXPECT_FALSE(frame->enabled());
        // Until the watch has seen the editor end, however long a loaded machine takes.
        while (frame->editorRunning()) {
            // The watch needs the message loop to notice the editor's end, so a plain sleep would
            // wait for ever. The pause only keeps the loop from using a whole processor.
            ui::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(frame->editorRunning());
        EXPECT_TRUE(frame->enabled());
    };
    // An editor that leaves the file alone changes nothing.
    watch("/bin/true");
    // The end of the editor alone is not an edit: without a change in the file there is neither an
    // undo step nor a modified mark.
    EXPECT_EQ(ReplayState().work.history.undoAvailable, 0);
    EXPECT_FALSE(frame->document().IsModified());
    // One that changes it: undo available, simulated again.
    const int lines = ReplayState().sim.lineCount;
    watch(script);
    EXPECT_EQ(ReplayState().work.history.undoAvailable, 1);
    EXPECT_TRUE(frame->document().IsModified());
    // The one line added by the script shows up in the simulation's own count, which proves that
    // the program was simulated again and not just marked as modified.
    EXPECT_EQ(ReplayState().sim.lineCount, lines + 1);
}

} // namespace

namespace {

// A punch program with a shear program of the same name: the start simulates the punch program,
// then the shear program with the punch records kept behind it, grey while stepping.
TEST_F(FrameTest, ThePunchRecordsStayBehindTheShearProgram) {
    const std::string base = std::string(kInp) + "SHEET";
    copySamplePart("LINK-E", base);
    const std::string cases = std::string(NST_SOURCE_DIR) + "/replay/tests/golden/sim/shear-zrn/";
    // Binary mode passes the case's bytes on unchanged, line ends included.
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write(base + ".ZRN", slurp(cases + "in.zrn"));
    write(base + ".ZMS", slurp(cases + "in.zms"));
    // Static, so the count and the strings outlive the application object built on them; the array
    // ends with a null pointer as main's does.
    static int argc = 1;
    static char name[] = "NcReplay";
    static char* argv[] = {name, nullptr};
    ui::Application app(argc, argv, "NcReplay");
    CNcReplayApp replay;
    ASSERT_TRUE(replay.InitInstance(app, {base, "0", "2"}));
    const SimulationState& s = ReplayState().sim;
    // Fatal, because the search for a punch hit below makes no sense without background records.
    ASSERT_GT(s.background.size(), 0u);
    EXPECT_EQ(ReplayState().prepare.shearState, 2);
    EXPECT_EQ(ReplayState().cmd.mode(), '0');
    EXPECT_EQ(s.zrnPrepared, 1);
    CRovAvozView& view = replay.frame()->view();
    // A punch hit (circle) of the background: its own pen, then pen 8 while stepping.
    const SimDrawRecord* hit = nullptr;
    // There is no break, so hit ends up as the last matching circle. It points into the background
    // records and stays valid only while that list is not changed.
    for (const SimDrawRecord& r : s.background)
        if (r.type == kSimCircle && r.background == 0 && r.radius > 0.5)
            hit = &r;
    ASSERT_NE(hit, nullptr);
    // Samples the top of the circle, where centre_y + radius is the highest point because y grows
    // upwards. Rounding can miss a thin line by one pixel, so the rows above and below are tried
    // too; white means that nothing was drawn there.
    auto colourAt = [&] {
        int h, v;
        view.window().current.ToDevice(hit->centre_x, hit->centre_y + hit->radius, h, v);
        for (int dy = -1; dy <= 1; ++dy)
            if (view.canvas().pixel(h, v + dy) != draw::rgb(255, 255, 255))
                return view.canvas().pixel(h, v + dy);
        return draw::rgb(255, 255, 255);
    };
    view.Redraw();
    EXPECT_EQ(colourAt(), SimPenColor(hit->pen));
    // Puts the state into stepping without running the command. The canvas keeps the old picture
    // until Redraw, so the colour must not be read before that.
    ReplayState().step.line = 2;
    view.Redraw();
    EXPECT_EQ(colourAt(), draw::rgb(128, 128, 128));
    // Takes the shared state out of stepping again before the test ends.
    ReplayState().step.line = -1;
}

} // namespace

namespace {

TEST_F(FrameTest, PrintOptionsOnCopiesWithTheBlankWidthsCheck) {
    ReplaySettings& s = ReplayState().settings;
    s.printReference = {1, 0, 1, 0, 0, 0};
    uitest::Driver driver;
    // Without part locations the part options are disabled and keep their values.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Print Option");
        EXPECT_TRUE(
            uitest::checkControls(
                *w.host(), {{kIdcPrintReferenceNumbers,
                             "Print parts reference number on nested sheet pattern"},
                            {kIdcPrintFullPath, "Print full G-code file path at top of page"},
                            {kIdcPrintImageOnly, "Print sheet image view only"},
                            {kIdcPartIdSequential, "Sequential number"},
                            {kIdcPartIdOrder, "Order number"},
                            {kIdcBlankWidthOn, "Blank width on top of pages:"},
                            {kIdcBlankWidth, std::nullopt},
                            {kIdcGmtComment, "Comment of GMT header"}})
                .empty());
        EXPECT_FALSE(w.item(kIdcPrintReferenceNumbers).enabled());
        EXPECT_FALSE(w.item(kIdcPartIdOrder).enabled());
        // Disabled but still ticked: the stored 1 is shown and has to survive OK, as
        // printReference[0] shows further down.
        EXPECT_EQ(w.item(kIdcPrintReferenceNumbers).check(), 1);
        EXPECT_FALSE(w.item(kIdcBlankWidth).enabled());
        w.screenshot("ncreplay-print-option");
        w.click(kIdcBlankWidthOn);
        EXPECT_TRUE(w.item(kIdcBlankWidth).enabled());
        // One above the upper limit of 200. OK is then refused, so the same step can go on with a
        // valid width in the same dialog.
        w.setText(kIdcBlankWidth, "201");
        w.click(ui::kIdOk);
        EXPECT_TRUE(w.visible()) << "the range message keeps the dialog open";
        w.setText(kIdcBlankWidth, "75");
        w.click(ui::kIdOk);
    });
    CPrintOptionDlg options;
    EXPECT_EQ(options.doModal(), ui::kIdOk);
    // Exactly one message: 201 raised it and 75 did not.
    EXPECT_EQ(sink->texts(), std::vector<std::string>{ui::integerRangeMessage(0, 200)});
    // The accepted width goes to two places, the setting and the blank offset, while the image
    // offset becomes 30 and not 75.
    EXPECT_EQ(s.printReference5dot, 75);
    EXPECT_EQ(s.blankOffset, 75);
    EXPECT_EQ(s.imageOffset, 30);
    EXPECT_EQ(s.printReference[0], 1);
    EXPECT_EQ(s.printReference[2], 1);

    // Switched off: both offsets 0; Cancel changes nothing.
    ReplayState().locations.positions.push_back(LocPosition{});
    // A single position, even an empty one, is enough to enable the part options.
    driver.then([](uitest::Opened& w) {
        EXPECT_TRUE(w.item(kIdcPrintReferenceNumbers).enabled());
        // The first dialog left the box ticked, so this click clears it, and both offsets have to
        // return to 0.
        w.click(kIdcBlankWidthOn);
        w.click(kIdcPartIdOrder);
        w.click(ui::kIdOk);
    });
    CPrintOptionDlg again;
    again.doModal();
    EXPECT_EQ(s.blankOffset, 0);
    EXPECT_EQ(s.imageOffset, 0);
    EXPECT_EQ(s.printReference[3], 1);
    driver.then([](uitest::Opened& w) {
        w.click(kIdcPrintFullPath);
        w.click(ui::kIdCancel);
    });
    CPrintOptionDlg cancelled;
    cancelled.doModal();
    // The click would have made this 1; it stays at the 0 set at the top because the dialog was
    // cancelled.
    EXPECT_EQ(s.printReference[1], 0);
}

TEST_F(FrameTest, AnAngleProgramIsChosenSimulatedAndSavedBack) {
    // Dialog 140 on its own: only the angles with last-hit data can be chosen.
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Gcode Drawing");
        EXPECT_TRUE(uitest::checkControls(*w.host(), {{kIdcAngle0, "0 degree"},
                                                      {kIdcAngle90, "90 degrees"},
                                                      {kIdcAngle180, "180 degrees"},
                                                      {kIdcAngle270, "270 degrees"}})
                        .empty());
        EXPECT_TRUE(uitest::checkLabels(w.window(), {"Last Hit rotation data detected."}).empty());
        EXPECT_FALSE(w.item(kIdcAngle0).enabled());
        EXPECT_TRUE(w.item(kIdcAngle90).enabled());
        EXPECT_FALSE(w.item(kIdcAngle180).enabled());
        EXPECT_EQ(w.item(kIdcAngle90).check(), 1) << "the first angle with data";
        w.screenshot("ncreplay-angle-choice");
        // Takes the angle that is not preselected, so the 270 read back shows the choice and not
        // the default.
        w.click(kIdcAngle270);
        w.click(ui::kIdOk);
    });
    // The flags stand for 0, 90, 180 and 270 degrees in that order, so 90 and 270 can be chosen.
    CAngleChoiceDlg dialog({false, true, false, true});
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    EXPECT_EQ(dialog.angle(), 270);

    // Without a display the frame takes the scripted answer; 270 is simulated and titled so.
    const std::string base = std::string(kInp) + "KZ";
    const std::string plate = readText(std::string(kInp) + "PLATE-A.GCD");
    std::string sections;
    // Builds four sections from the same plate program. Only 90 and 270 get the release line, the
    // same two angles that had data in the dialog above.
    for (const char* angle : {"0", "90", "180", "270"}) {
        sections += std::string("(---[angle ") + angle + "]---)\n" + plate;
        if (std::string(angle) == "90" || std::string(angle) == "270")
            sections += "(KZ_PARTRELEASE_1)\n";
    }
    write(base + ".GCD", sections);
    write(base + ".GMT", read(std::string(kInp) + "PLATE-A.GMT"));
    // Must be in place before open(), which asks for the angle while loading.
    inst->answer(kAngleChoiceText, "270");
    auto frame = open({base, "0", "0"});
    EXPECT_EQ(frame->caption(), "C:\\KTV9R\\INP\\KZ.GCD  (270) - NcReplay");
    EXPECT_TRUE(ReplayState().prepare.angleMode);
    // With an angle program the view must not ask for the GMT file to be copied back.
    EXPECT_FALSE(frame->view().copyBackGmt());
    // Save merges the four sections back: every line kept, in order.
    frame->document().SetModifiedFlag(true);
    frame->dispatchCommand(kIdFileSave);
    const std::string saved = readText(base + ".GCD");
    for (const char* angle : {"0", "90", "180", "270"})
        EXPECT_NE(saved.find(std::string("(---[angle ") + angle + "]---)\n"), std::string::npos);
    // Equality covers everything the searches above look for; those tell which section heading was
    // lost when it fails.
    EXPECT_EQ(saved, sections) << "the merged program is the program";
}

TEST_F(FrameTest, ThePreviewShowsTheReportOfANestedSheet) {
    const std::string base = std::string(kInp) + "P7";
    copySamplePart("PLATE-A", base);
    write(std::string(kInp) + "P1.GCD", "G92X200.Y120.\nG90X15.Y15.T105\nX100.Y30.T111\nG50\n");
    write(std::string(kInp) + "P1.GMT", read(std::string(kInp) + "PLATE-A.GMT"));
    // Builds the location file in three lists: parts, positions and part pictures. Each list
    // starts with its count, so the 12 in the text and the loop bounds have to be changed
    // together.
    std::string loc = "1.00\n2;1000.0;500.0;SPCC;1.6\n12\n";
    for (int k = 1; k <= 12; ++k)
        loc += std::to_string(k) + ";" + std::to_string(k) + ";0;PART" + std::to_string(k) +
               ";C:\\KTV9R\\INP\\P1.GCD;20.0;12.0;1\n";
    loc += "12\n";
    // Positions lie 60 apart on one row, from 60.0 for the first part to 720.0 for the twelfth.
    for (int k = 1; k <= 12; ++k)
        loc += std::to_string(k) + ";" + std::to_string(60 * k) + ".0;50.0\n";
    loc += "12;\t// Number of total parts\n";
    for (int k = 1; k <= 12; ++k)
        loc += "2;\t// " + std::to_string(k) + ". \"PART" + std::to_string(k) +
               "\"\n 3;  0.0000;  0.0000;  0.0000;  0.0000;  1.5000;  1.5000;  0.3250;   0.0000;"
               "   0.0000;  0.0;  0.0 \n 1;  0.0000;  0.0000; 20.0000; 12.0000;  0.0000;  0.0000;"
               "  0.0000;   0.0000;   0.0000;  0.0;  0.0 \n";
    write(base + ".loc", loc);
    auto frame = open({base, "0", "0"});
    // Fatal, since the next line reads the first picture.
    ASSERT_EQ(ReplayState().locations.pictures.size(), 12u);
    EXPECT_EQ(ReplayState().locations.pictures[0].records.size(), 2u);
    uitest::Driver driver;
    driver.then([](uitest::Opened& w) {
        // The preview opens on its first page, so one step forward is needed before the picture of
        // the report is taken.
        w.click(ui::kIdcPreviewNext);
        w.screenshot("ncreplay-print-preview-report");
        w.click(ui::kIdcPreviewClose);
    });
    frame->dispatchCommand(kIdFilePrintPreview);
    // Proves that the preview opened and its step ran; otherwise the test would pass without
    // having shown a report.
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
