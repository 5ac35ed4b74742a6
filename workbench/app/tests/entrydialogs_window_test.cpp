// The small entry dialogs offscreen, driven by control id: each with its controls checked and a
// screenshot, the codes their launchers give, the answers remembered for the next dialog, the
// range check of Quantity Change, the bin list's tab stops, Select Directory's start and the
// G-code listing.
#include "workbench/app/entrydialogs.h"
#include "workbench/app/tests/dialogchecks.h"

#include "workbench/entry/entrydialogs.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "platform/ui/uitest.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace workbench;

using dialogtest::expectNoFailures;
using dialogtest::listLines;

// Gives each test a readable setup and a metric machine. A test queues its answers in the driver,
// calls the launcher, and then checks the returned code, the remembered answers and the texts in
// the sink.
class EntryDialogsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        // State is reset before the setup is written and read, so nothing read for an earlier test
        // remains. Several tests depend on this by expecting the first dialog to open on its
        // default choice.
        NsResetLibraryState();
        ResetWorkbenchEntryState();
        fixtures::writeSetup(inst, NsSetupRecord{});
        ASSERT_EQ(NsReadConfiguration(), 1);
        writeMachine('M');
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        NsResetLibraryState();
    }
    // Writes a machine with the given unit and makes it the current one by reading it back. The
    // file alone wouldn't change the unit of a running test, and the bin test switches from M to E
    // halfway.
    void writeMachine(char unit) {
        fixtures::MachineDesc machine;
        machine.unit = unit;
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
    }
    void writeBins() {
        // The metric section has two bins and the inch section one, so the number of lines in the
        // list already tells which section was read.
        inst.writeFile(inst.folder("FMS_BIN") + "BLANKRUN.CHC",
                       "*BIN NO MM\r\n"
                       "1  100.0-200.0              50.0-80.0\r\n"
                       "2  200.0-400.0              80.0-120.0\r\n"
                       "*BIN NO INCH\r\n"
                       "1  1.0-2.0                  0.5-0.8\r\n"
                       "*END\r\n");
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

} // namespace

TEST_F(EntryDialogsWindowTest, BinSizeSelectListsTheBinsOnTheUnitsTabStops) {
    writeBins();
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Bin Size Select");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcEntryList, std::nullopt},
                                                           {kIdcBinPrompt, std::nullopt},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 140");
        expectNoFailures(uitest::checkLabels(w.window(), {"No.", "X size", "Y size"}),
                         "dialog 140");
        const ui::Control list = w.item(kIdcEntryList);
        // Four stops for the four tabs of each line. The inch machine further down has its own
        // set, with the first and last stops moved.
        EXPECT_EQ(list.tabStops(), (std::vector<int>{15, 50, 85, 120}));
        // The file's "100.0-200.0" is split at the dash and both numbers are shown with two
        // decimals, padded so that the columns line up.
        EXPECT_EQ(listLines(list),
                  (std::vector<std::string>{" 1\t100.00  -\t200.00\t 50.00  -\t 80.00",
                                            " 2\t200.00  -\t400.00\t 80.00  -\t120.00"}));
        // No line is selected at the start, which is what makes the following OK give bin number
        // 0.
        EXPECT_EQ(list.curSel(), -1);
        EXPECT_EQ(w.item(kIdcBinPrompt).text(), "Change Bin number of highlighted parts");
        w.screenshot("nesting-bin-size-select");
        w.click(ui::kIdOk);
    });
    // A text that can't be a bin number, so that the check below shows the launcher really wrote
    // its answer.
    std::string bin = "unchanged";
    // OK on no line: bin number 0.
    EXPECT_EQ(RunBinSizeDialog(bin, 1), 1);
    EXPECT_EQ(bin, "0");

    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcBinPrompt).text(), "");
        // Lines count from 0, and the result is the bin number on the line: index 1 gives "2".
        w.item(kIdcEntryList).setCurSel(1);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunBinSizeDialog(bin, 0), 1);
    EXPECT_EQ(bin, "2");

    // A double click chooses the line and closes the dialog.
    driver.then([](uitest::Opened& w) {
        w.item(kIdcEntryList).setCurSel(0);
        // The double click is sent straight to the dialog. There is no click on OK, so the dialog
        // has to close by itself.
        w.host()->dispatchDoubleClicked(kIdcEntryList);
    });
    EXPECT_EQ(RunBinSizeDialog(bin, 0), 1);
    EXPECT_EQ(bin, "1");

    writeMachine('E');
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcEntryList).tabStops(), (std::vector<int>{20, 50, 85, 115}));
        // Only the single inch bin is listed now, so the list is built anew for the current
        // machine at each opening.
        EXPECT_EQ(w.item(kIdcEntryList).count(), 1);
        w.item(kIdcEntryList).setCurSel(0);
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(RunBinSizeDialog(bin, 0), 0);
    // Cancel empties the string even though a line was selected and it held "1" before. A caller
    // has to look at the result 0 and not expect its old value back.
    EXPECT_EQ(bin, "");
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(EntryDialogsWindowTest, CommonLineOpensOnTheLastChoice) {
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Common Line");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcYes, "change to &Yes"},
                                                           {kIdcNo, "change to &No"},
                                                           {kIdcXOnly, "change to &X only"},
                                                           {kIdcYOnly, "change to Y &only"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 180");
        expectNoFailures(
            uitest::checkLabels(w.window(), {"Change common line cutting preference "}),
            "dialog 180");
        // With nothing remembered yet the dialog opens on Yes.
        EXPECT_EQ(w.item(kIdcYes).check(), 1);
        w.screenshot("nesting-common-line");
        w.click(kIdcYOnly);
        w.click(ui::kIdOk);
    });
    // The result is a letter, and it isn't always the initial of the label: Y only gives Z, X only
    // gives X.
    EXPECT_EQ(RunCommonLineDialog(), 'Z');
    // The second opening has to show the choice made in the first, with Yes no longer checked.
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcYOnly).check(), 1);
        EXPECT_EQ(w.item(kIdcYes).check(), 0);
        w.click(kIdcXOnly);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunCommonLineDialog(), 'X');
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcXOnly).check(), 1);
        // No is clicked and then cancelled, so that a dialog which stored its choice on the click
        // would be noticed by the last check.
        w.click(kIdcNo);
        w.click(ui::kIdCancel);
    });
    EXPECT_EQ(RunCommonLineDialog(), 0);
    // Cancel remembers nothing.
    EXPECT_EQ(EntryDialogAnswers().commonLine, 'X');
}

TEST_F(EntryDialogsWindowTest, PunchFirstButtonsCloseTheDialogAtOnce) {
    // Each button ends the dialog with its own code, without a separate OK.
    struct Case {
        int button;
        int result;
    } cases[] = {{kIdcPunchFirst, 1}, {kIdcKeepOriginal, 2}, {ui::kIdCancel, 0}};
    for (const Case& c : cases) {
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Nesting");
            // The controls and the screenshot are the same for all cases, so they are checked only
            // in the first.
            if (c.button == kIdcPunchFirst) {
                expectNoFailures(
                    uitest::checkControls(*w.host(), {{kIdcPunchFirst, "&Punch First"},
                                                      {kIdcKeepOriginal, "Keep &Original"},
                                                      {ui::kIdCancel, "Cancel"}}),
                    "dialog 164");
                expectNoFailures(uitest::checkLabels(
                                     w.window(), {"Change cutting sequence of highlighted parts"}),
                                 "dialog 164");
                // The dialog has no visible OK, since the two choices are buttons and not radios.
                EXPECT_FALSE(w.item(ui::kIdOk).visible());
                w.screenshot("nesting-punch-first");
            }
            w.click(c.button);
        });
        EXPECT_EQ(RunPunchFirstDialog(), c.result) << c.button;
    }
}

TEST_F(EntryDialogsWindowTest, HvsAndQuadrantGiveTheCodeOfTheRadioClicked) {
    driver.then([](uitest::Opened& w) {
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcHvsAuto, "Auto"},
                                                           {kIdcHvsHorizontal, "Horizontal"},
                                                           {kIdcHvsVertical, "Vertical"},
                                                           {kIdcHvsSectioning, "Sectioning"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 166");
        expectNoFailures(uitest::checkLabels(w.window(), {"Change HVS of highlighted tools"}),
                         "dialog 166");
        EXPECT_EQ(w.item(kIdcHvsAuto).check(), 1);
        w.screenshot("nesting-hvs");
        w.click(kIdcHvsSectioning);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunHvsDialog(), 'S');
    // OK without touching a radio gives a blank, the code of Auto, although Sectioning was chosen
    // the time before. Unlike Common Line, this dialog doesn't remember its last choice.
    driver.then([](uitest::Opened& w) { w.click(ui::kIdOk); });
    EXPECT_EQ(RunHvsDialog(), ' ');
    driver.then([](uitest::Opened& w) {
        w.click(kIdcHvsVertical);
        w.click(ui::kIdCancel);
    });
    // Cancel is -1 here and not a character, so it can't be mistaken for the blank of Auto.
    EXPECT_EQ(RunHvsDialog(), -1);

    driver.then([](uitest::Opened& w) {
        expectNoFailures(
            uitest::checkControls(*w.host(), {{kIdcQuadrant0, "0: auto assign"},
                                              {kIdcQuadrant0 + 1, "1: start from Bottom Left"},
                                              {kIdcQuadrant0 + 2, "2: start from Bottom Right"},
                                              {kIdcQuadrant0 + 3, "3: start from Top Left"},
                                              {kIdcQuadrant0 + 4, "4: start from Top Right"},
                                              {ui::kIdOk, "OK"},
                                              {ui::kIdCancel, "Cancel"}}),
            "dialog 165");
        expectNoFailures(uitest::checkLabels(w.window(), {"Change quadrant of highlighted tools"}),
                         "dialog 165");
        EXPECT_EQ(w.item(kIdcQuadrant0).check(), 1);
        w.screenshot("nesting-quadrant");
        // The five radios have consecutive control ids from kIdcQuadrant0, so the id plus 4 is the
        // one labelled 4.
        w.click(kIdcQuadrant0 + 4);
        w.click(ui::kIdOk);
    });
    // The character, not the number.
    EXPECT_EQ(RunQuadrantDialog(), '4');
    driver.then([](uitest::Opened& w) { w.click(ui::kIdCancel); });
    EXPECT_EQ(RunQuadrantDialog(), -1);
}

TEST_F(EntryDialogsWindowTest, RotationGivesOneTwoOrThree) {
    // A radio of 0 means that none is clicked. That case follows the one choosing No, so its
    // result 1 also shows that the dialog starts on Yes again.
    struct Case {
        int radio;
        int button;
        int result;
    } cases[] = {{kIdcRotation180, ui::kIdOk, 3},
                 {kIdcNo, ui::kIdOk, 2},
                 {0, ui::kIdOk, 1},
                 {kIdcNo, ui::kIdCancel, 0}};
    // Lets the controls be checked once, in whichever case comes first. The flag is cleared inside
    // the handler, after the screenshot.
    bool first = true;
    for (const Case& c : cases) {
        driver.then([&](uitest::Opened& w) {
            // The blank at the end is part of the caption.
            EXPECT_EQ(w.caption(), "Rotation ");
            // Holds for each case, also after 180 or No was chosen before: the rotation isn't
            // remembered.
            EXPECT_EQ(w.item(kIdcYes).check(), 1);
            if (first) {
                expectNoFailures(
                    uitest::checkControls(*w.host(), {{kIdcYes, "change to Yes"},
                                                      {kIdcNo, "change to No"},
                                                      {kIdcRotation180, "change to 180"},
                                                      {ui::kIdOk, "OK"},
                                                      {ui::kIdCancel, "Cancel"}}),
                    "dialog 176");
                expectNoFailures(
                    uitest::checkLabels(w.window(),
                                        {"Change Rotation preference of highlighted parts "}),
                    "dialog 176");
                w.screenshot("nesting-rotation");
                first = false;
            }
            // Only a real control id is clicked; 0 leaves the radios as the dialog set them.
            if (c.radio)
                w.click(c.radio);
            w.click(c.button);
        });
        EXPECT_EQ(RunRotationDialog(), c.result) << c.radio;
    }
}

TEST_F(EntryDialogsWindowTest, QuantityChangeChecksTheRangeAndRemembersItsValues) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Quantity Change");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcQuantityRadio, "Quantity:"},
                                                           {kIdcMultiplyRadio, "Multiply:"},
                                                           {kIdcQuantity, "0"},
                                                           {kIdcMultiplier, "1"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 179");
        expectNoFailures(uitest::checkLabels(w.window(), {"Quantity Change "}), "dialog 179");
        EXPECT_EQ(w.item(kIdcQuantityRadio).check(), 1);
        // Only the edit box of the chosen mode is enabled, and the check is repeated the other way
        // round after the switch to Multiply.
        EXPECT_TRUE(w.item(kIdcQuantity).enabled());
        EXPECT_FALSE(w.item(kIdcMultiplier).enabled());
        w.screenshot("nesting-quantity-change");
        // Above the highest allowed value of 9999, so OK has to refuse it.
        w.setText(kIdcQuantity, "12000");
        w.click(ui::kIdOk);
        // Refused: the dialog stays open.
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{"Please enter an integer between 0 and 9999."});
        EXPECT_TRUE(w.visible());
        // The quantity is typed before the switch to Multiply, because the switch disables its
        // box.
        w.setText(kIdcQuantity, "25");
        w.click(kIdcMultiplyRadio);
        EXPECT_FALSE(w.item(kIdcQuantity).enabled());
        EXPECT_TRUE(w.item(kIdcMultiplier).enabled());
        w.setText(kIdcMultiplier, "3");
        w.click(ui::kIdOk);
    });
    // The launcher returns the quantity even in Multiply mode. Which mode was chosen and the
    // multiplier have to be read from EntryDialogAnswers, as the next two checks do.
    EXPECT_EQ(RunQuantityChangeDialog(), 25);
    EXPECT_EQ(EntryDialogAnswers().quantityMode, 1);
    EXPECT_EQ(EntryDialogAnswers().multiplier, 3);

    driver.then([](uitest::Opened& w) {
        // All three answers come back: the mode, the multiplier, and the quantity too, although
        // its box was disabled when OK was clicked.
        EXPECT_EQ(w.item(kIdcMultiplyRadio).check(), 1);
        EXPECT_EQ(w.item(kIdcMultiplier).text(), "3");
        EXPECT_EQ(w.item(kIdcQuantity).text(), "25");
        w.setText(kIdcMultiplier, "7");
        w.click(ui::kIdCancel);
    });
    // Cancel gives -1 because 0 is a valid quantity. The typed 7 is dropped and the multiplier
    // stays 3.
    EXPECT_EQ(RunQuantityChangeDialog(), -1);
    EXPECT_EQ(EntryDialogAnswers().multiplier, 3);
}

TEST_F(EntryDialogsWindowTest, SelectDirectoryStartsOnTheFolderOrItsFirstLine) {
    // Added in mixed case and out of order, so that the list has to put them in capitals and sort
    // them.
    for (const char* name : {"job2", "JOB1", "Alpha"})
        AddFolderListItem(name);
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Select Directory");
        expectNoFailures(uitest::checkControls(*w.host(), {{kIdcEntryList, std::nullopt},
                                                           {kIdcChosenFolder, "JOB1"},
                                                           {ui::kIdOk, "OK"},
                                                           {ui::kIdCancel, "Cancel"}}),
                         "dialog 136");
        const ui::Control list = w.item(kIdcEntryList);
        EXPECT_EQ(listLines(list), (std::vector<std::string>{"ALPHA", "JOB1", "JOB2"}));
        // The folder passed in is "job1" and the line reads JOB1, so the start line is found
        // without regard to case.
        EXPECT_EQ(list.curSel(), 1);
        w.screenshot("nesting-select-directory");
        w.item(kIdcEntryList).setCurSel(2);
        // Moving the selection alone updates the box with the chosen folder; no click is needed.
        EXPECT_EQ(w.item(kIdcChosenFolder).text(), "JOB2");
        w.click(ui::kIdOk);
    });
    std::string folder = "job1";
    EXPECT_EQ(RunSelectDirectoryDialog(folder), 1);
    EXPECT_EQ(folder, "JOB2");
    EXPECT_TRUE(sink.texts().empty());

    driver.then([](uitest::Opened& w) {
        // GONE isn't in the list, so the dialog reports that and starts on the first line instead
        // of on none.
        EXPECT_EQ(w.item(kIdcEntryList).curSel(), 0);
        w.click(ui::kIdCancel);
    });
    folder = "GONE";
    EXPECT_EQ(RunSelectDirectoryDialog(folder), 0);
    // Cancel leaves the caller's folder as it was, even one that doesn't exist. The bin dialog, by
    // contrast, empties its string.
    EXPECT_EQ(folder, "GONE");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Current directory does not exist. "});
}

TEST_F(EntryDialogsWindowTest, ProgramListingShowsTheNumberedLines) {
    // The last line has no line end, and it still has to be listed as the third. The carriage
    // returns of the others must not show up in the list.
    inst.writeFile("C:\\PARTS\\Bracket.GCD", "G92X1000.Y500.\r\nG00X100.Y100.\r\nM30");
    driver.then([](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "G-code");
        expectNoFailures(
            uitest::checkControls(*w.host(), {{kIdcListingFile, "c:\\parts\\bracket.gcd"},
                                              {kIdcEntryList, std::nullopt},
                                              {ui::kIdOk, "OK"}}),
            "dialog 177");
        expectNoFailures(uitest::checkLabels(w.window(), {"File Name:"}), "dialog 177");
        EXPECT_FALSE(w.item(ui::kIdCancel).visible());
        // Each line gets a four-digit number counted from 1, a colon and two blanks before the
        // text of the file.
        EXPECT_EQ(listLines(w.item(kIdcEntryList)),
                  (std::vector<std::string>{"0001:  G92X1000.Y500.", "0002:  G00X100.Y100.",
                                            "0003:  M30"}));
        w.screenshot("nesting-gcode-listing");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ShowProgramListing("C:\\PARTS\\Bracket.GCD"), 1);

    driver.then([](uitest::Opened& w) {
        // A file that can't be opened still brings up the dialog, with an empty list.
        EXPECT_EQ(w.item(kIdcEntryList).count(), 0);
        w.click(ui::kIdOk);
    });
    // The result is 1 here as well, so the missing file can be told only from the message and not
    // from the code.
    EXPECT_EQ(ShowProgramListing("C:\\PARTS\\NONE.GCD"), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Open Error"});
}
