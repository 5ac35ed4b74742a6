// Tests of the "Choose Pattern" dialog offscreen, driven by control id: every control of dialogs
// 142 and 144 with its label on the patterns the engine nests from the sample job (with
// screenshots), the grid's columns, check boxes and name edits, the wheel, Rename All through
// its dialog, the enabling of the buttons, and the results of OK, Cancel and Return to Blank
// Sheet Selection.
#include "workbench/app/choosepatterndlg.h"
#include "workbench/app/tests/dialogchecks.h"

#include "workbench/chain/runservices.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/unloadinglayout.h"
#include "workbench/results/tests/resultsfixture.h"

#include "datalib/nslists.h"
#include "platform/ui/uitest.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace workbench;
using resultstest::kOut;

CChoosePatternDlg& dialogOf(uitest::Opened& w) {
    auto* d = dynamic_cast<CChoosePatternDlg*>(w.host());
    EXPECT_NE(d, nullptr) << w.caption();
    return *d;
}

// The usage text is a parameter because it changes with the selection, while the other labels are
// fixed. The grid has no label to compare, hence nullopt. The ampersands are part of the labels
// and have to match too.
std::vector<uitest::ExpectedControl> controls142(const std::string& usage) {
    return {{kIdcPatternGrid, std::nullopt},
            {ui::kIdOk, "OK"},
            {ui::kIdCancel, "Cancel"},
            {kIdcSelectAll, "Select &All"},
            {kIdcDeselectAll, "De&Select All"},
            {kIdcRenameAll, "&Rename All..."},
            {kIdcPartsList, "&Parts List..."},
            {kIdcTool, "&Tool..."},
            {kIdcEditLayout, "&Edit Layout"},
            {kIdcDrawLayout, "&Draw Layout"},
            {kIdcConfiguration, "&Configuration"},
            {kIdcKzUnload, "KZ &Unload"},
            {kIdcReturnToBlankSheet, "Return to &Blank Sheet Selection"},
            {kIdcUsage, usage}};
}

using dialogtest::expectNoFailures;

// ---- on the sample job's patterns ------------------------------------------------------------

class SampleDialogTest : public testing::Test {
  protected:
    // The order matters: the folder has to exist before the sample is copied into it, the job is
    // nested on that copy, and only then is the library reset and the configuration read again for
    // the dialog.
    void SetUp() override {
        uitest::ensureApplication();
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst_ = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*folder_));
        sampletest::nestSampleJob(*inst_);
        // An ASSERT inside nestSampleJob leaves only that function, so its failure has to be
        // checked here to stop SetUp as well.
        ASSERT_FALSE(HasFatalFailure());
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        ASSERT_EQ(NsReadConfiguration(), 1);
        // Results, services and chain are state of the whole process. Resetting them keeps what an
        // earlier test left out of this one.
        ResetResultData();
        ResetRunServices();
        ResetChain();
    }
    void TearDown() override {
        // The installation lies in the temporary folder, so it is released before the folder.
        inst_.reset();
        folder_.reset();
    }

    // Held by pointer because both are built in SetUp, after the application object exists, and
    // because TearDown sets the order of their release.
    std::unique_ptr<testsupport::TempFolder> folder_;
    std::unique_ptr<testsupport::Installation> inst_;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

TEST_F(SampleDialogTest, ConfigurationOpensTheSheetLockedForThePatternChoice) {
    const std::string setupPath = inst_->folder("FMS_DATA") + "NSTSETUP.DAT";
    // Kept to compare with the file after the run: opening the sheet and cancelling it must not
    // change the setup.
    const std::string setupBefore = inst_->readFile(setupPath);
    driver.then([&](uitest::Opened& w) {
        // This click opens the configuration sheet, which the next handler answers. The Cancel
        // after it then goes to the pattern dialog.
        w.click(kIdcConfiguration);
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Configuration");
        ui::PropertySheet* s = w.sheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->activePage()->title(), "System");
        for (int id : {1192, 1193, 1100, 1272, 1278, 1399}) // mode 2 locks them
            EXPECT_FALSE(w.item(id).enabled()) << id;
        // One control that stays enabled shows that single controls are locked and not the whole
        // page.
        EXPECT_TRUE(w.item(1098).enabled());
        s->pressCancel();
    });
    sink.script(notice::kIdYes); // quit the nesting process
    EXPECT_EQ(RunChoosePatternDialog(), 3);
    // No handler left over means that the configuration sheet really opened; otherwise the second
    // handler would still be waiting.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(inst_->readFile(setupPath), setupBefore);
}

TEST_F(SampleDialogTest, EveryControlIsThereWithItsLabel) {
    // Declared outside the handler because the checks after the dialog has closed still need the
    // count.
    int patterns = 0;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Choose Pattern");
        CChoosePatternDlg& d = dialogOf(w);
        // OpenPatternDialog gives the dialog while it is open, and null again after the run, as
        // checked below.
        EXPECT_EQ(OpenPatternDialog(), &d);
        patterns = d.choice().patternCount();
        // How many patterns there are is up to the nesting engine, so only the lower bound is
        // fixed and the later checks work from the count.
        EXPECT_GE(patterns, 1);
        expectNoFailures(uitest::checkControls(d, controls142("0.000%")), "dialog 142");
        ui::Grid& g = d.grid();
        EXPECT_EQ(g.rows(), d.choice().gridRows());
        EXPECT_EQ(g.cols(), kPatternGridCols);
        for (int c = 0; c < kPatternGridCols; ++c) {
            EXPECT_EQ(g.text(0, c), kPatternHeads[c]);
            // Whole pixels of 15 twips; the check-box column keeps the grid's narrowest width.
            if (c == kPcolSelect)
                EXPECT_GE(g.colWidth(c), kPatternWidths[c]);
            else
                EXPECT_NEAR(g.colWidth(c), kPatternWidths[c], ui::kTwipsPerPixel - 1) << c;
        }
        for (int row = 1; row <= patterns; ++row) {
            EXPECT_EQ(g.checked(row, kPcolSelect), ui::CheckState::Unchecked);
            // The zero is fixed text, so the comparison holds for row numbers of one digit: row 1
            // is NCTDAT01.
            EXPECT_EQ(g.text(row, kPcolName), "NCTDAT0" + std::to_string(row));
        }
        // The row after the last pattern has no check box at all, which is None and not Unchecked.
        EXPECT_EQ(g.checked(patterns + 1, kPcolSelect), ui::CheckState::None);
        EXPECT_EQ(g.row(), 1);
        w.screenshot("choose-pattern");
        w.click(kIdcSelectAll);
        EXPECT_EQ(g.checked(1, kPcolSelect), ui::CheckState::Checked);
        // The exact usage depends on how the engine nested the parts, so it is only checked that
        // it is no longer zero.
        EXPECT_NE(d.item(kIdcUsage).text(), "0.000%");
        // The Rename dialog opens inside this click and is answered by the second handler, which
        // types "sample". By the next line the new names are already in the grid, in capitals and
        // with a two-digit number.
        w.click(kIdcRenameAll);
        EXPECT_EQ(g.text(1, kPcolName), "SAMPLE01");
        w.screenshot("choose-pattern-renamed");
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Rename");
        ui::ControlHost* h = w.host();
        ASSERT_NE(h, nullptr);
        expectNoFailures(
            uitest::checkControls(
                *h, {{kIdcNewFileName, ""}, {ui::kIdOk, "OK"}, {ui::kIdCancel, "Cancel"}}),
            "dialog 144");
        w.setText(kIdcNewFileName, "sample");
        w.screenshot("choose-pattern-rename");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunChoosePatternDialog(), 1);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts()[0];
    EXPECT_EQ(OpenPatternDialog(), nullptr);
    std::string folder, name;
    // Looks up the last pattern by its order number, so the check covers the end of the renamed
    // list and not just row 1.
    ASSERT_EQ(NsFindRealOutputByOrder(patterns, &folder, name), 1);
    EXPECT_EQ(name, "SAMPLE0" + std::to_string(patterns));
    // Select All has to reach the pattern records and not only the check boxes in the grid.
    for (const NsPtrnRecord& r : Patterns().records)
        EXPECT_EQ(r.present, 1);
}

// ---- on fixture patterns ---------------------------------------------------------------------

class ChoosePatternDialogTest : public resultstest::ResultsTest {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
        // The workbench's first update leaves an empty layout, which the KZ steps filter.
        ClearLayoutFile();
    }
    void TearDown() override {
        // The tests change shared settings such as the nesting mode. They are put back before the
        // base class takes down its own part, in the reverse order of SetUp.
        ResetWorkbenchEntryState();
        ResultsTest::TearDown();
    }
    // Writes the given number of patterns, each with one sheet more than the one before:
    // patterns(3) gives NCTDAT10, NCTDAT11 and NCTDAT12 with 1, 2 and 3 sheets.
    void patterns(int count) {
        std::vector<fixtures::PatternDesc> list(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Counting from 10 keeps the number at two digits for up to 90 patterns; the largest
            // test uses 40.
            list[static_cast<std::size_t>(i)].name = "NCTDAT" + std::to_string(10 + i);
            list[static_cast<std::size_t>(i)].sheets = i + 1;
        }
        fixtures::writePatterns(inst, list);
    }
    uitest::Driver driver;
};

TEST_F(ChoosePatternDialogTest, CheckBoxesAndNamesAreEditedInTheGrid) {
    patterns(3);
    configure([](NsSetupRecord& s) { s.unloader = 4; });
    driver.then([&](uitest::Opened& w) {
        CChoosePatternDlg& d = dialogOf(w);
        ui::Grid& g = d.grid();
        // Three patterns still give a grid of 17 rows, so rows 4 to 16 are empty. Row 4 is used
        // below as a row without a pattern.
        EXPECT_EQ(g.rows(), 17);
        EXPECT_FALSE(d.item(kIdcKzUnload).enabled());
        // Grid rows count from 1 because row 0 is the heading, while the records count from 0: row
        // 2 is records[1].
        uitest::clickCell(g, 2, kPcolSelect);
        EXPECT_EQ(Patterns().records[1].present, 1);
        EXPECT_EQ(d.item(kIdcUsage).text(), "80.000%");
        // KZ Unload is enabled only while a pattern is selected; it was disabled when the dialog
        // opened with none.
        EXPECT_TRUE(d.item(kIdcKzUnload).enabled());
        uitest::clickCell(g, 2, kPcolSelect);
        EXPECT_EQ(Patterns().records[1].present, 0);
        EXPECT_EQ(d.item(kIdcUsage).text(), "0.000%");

        EXPECT_TRUE(uitest::editCell(g, 1, kPcolName, "part 7"));
        EXPECT_EQ(g.text(1, kPcolName), "PART 7");
        // editCell gives true because the cell can be edited, not because the text was taken: the
        // comma is refused with a message and the old name stays.
        EXPECT_TRUE(uitest::editCell(g, 3, kPcolName, "A,B"));
        EXPECT_EQ(g.text(3, kPcolName), "NCTDAT12");
        // The quantity column and the row without a pattern can't be edited, so here editCell
        // gives false.
        EXPECT_FALSE(uitest::editCell(g, 1, kPcolQuantity, "9"));
        EXPECT_FALSE(uitest::editCell(g, 4, kPcolName, "X"));
        EXPECT_EQ(g.checked(4, kPcolSelect), ui::CheckState::None);

        w.click(kIdcDeselectAll);
        // With nothing selected OK only gives a message and the dialog stays open. The second OK,
        // after row 3 is checked, closes it.
        w.click(ui::kIdOk);
        EXPECT_TRUE(w.visible());
        uitest::clickCell(g, 3, kPcolSelect);
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunChoosePatternDialog(), 1);
    // OK for the KZ unloader goes on without the machine's KZ parameter file (no unloading run).
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Error:\nContains illegal character !",
                                        "At least one pattern has to be selected",
                                        "File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP "}));
    // The names of all three patterns are written, selected or not: PART 7 belongs to the
    // unselected pattern 1. NCTDAT12 shows that the refused name left no trace.
    EXPECT_EQ(realOutput(), fixtures::realOutputList({{"~TEMP01", kOut, "PART 7"},
                                                      {"~TEMP02", kOut, "NCTDAT11"},
                                                      {"~TEMP03", kOut, "NCTDAT12"}}));
    const std::vector<NsPtrnRecord> stored = storedPatterns();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].present, 0);
    EXPECT_EQ(stored[2].present, 1);
}

TEST_F(ChoosePatternDialogTest, RenameDialogStaysOpenOnARefusedName) {
    patterns(3);
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcRenameAll);
        CChoosePatternDlg& d = dialogOf(w);
        // The click above returns only after the Rename dialog has closed, so the rows already
        // show the accepted name "job" as JOB01 to JOB03.
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(d.grid().text(row, kPcolName), "JOB0" + std::to_string(row));
        // The answer is scripted just before Cancel, which asks whether to quit.
        sink.script(notice::kIdYes);
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        // One character over the limit of 127 named in the message, so the length is refused
        // before the characters matter.
        w.setText(kIdcNewFileName, std::string(128, 'A'));
        w.click(ui::kIdOk);
        EXPECT_TRUE(w.visible());
        w.setText(kIdcNewFileName, "ABCDEFG*");
        w.click(ui::kIdOk);
        EXPECT_TRUE(w.visible());
        w.setText(kIdcNewFileName, "job");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(RunChoosePatternDialog(), 3);
    // The order of the texts follows the handlers: both refusals from the Rename dialog come
    // before the question of the outer dialog.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                ui::maxCharsMessage(127), "Error:\nContains illegal character !",
                                "Are you sure you want to quit the nesting process ?"}));
}

TEST_F(ChoosePatternDialogTest, WheelScrollsOneRowPerNotch) {
    // Enough patterns to make the grid longer than its window; otherwise the wheel would have
    // nothing to scroll. The row count is 40 patterns and the heading.
    patterns(40);
    driver.then([&](uitest::Opened& w) {
        ui::Grid& g = dialogOf(w).grid();
        EXPECT_EQ(g.rows(), 41);
        EXPECT_EQ(g.topRow(), 1);
        // Negative notches scroll down: from top row 1 three notches lead to 4, and one notch up
        // leads back to 3.
        uitest::wheelGrid(g, -3);
        EXPECT_EQ(g.topRow(), 4);
        uitest::wheelGrid(g, 1);
        EXPECT_EQ(g.topRow(), 3);
        // Five notches up from row 3 would pass the start, so the top row stops at 1, just below
        // the heading.
        uitest::wheelGrid(g, 5);
        EXPECT_EQ(g.topRow(), 1);
        w.click(kIdcReturnToBlankSheet);
    });
    // Return to Blank Sheet Selection has its own result, 100, apart from 1 for OK and 3 for
    // quitting.
    EXPECT_EQ(RunChoosePatternDialog(), 100);
}

TEST_F(ChoosePatternDialogTest, ButtonsFollowTheModeAndTheNestType) {
    patterns(2);
    // What the nested parts list reads: part 1 on pattern 1, no tool assignments.
    fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 1)});
    inst.writeFile(data("TOOLASIN.DAT"), "");
    // Tool follows the nesting mode, enabled in mode 1 and not in mode 2. Edit Layout follows the
    // nest type, enabled for 2 and not for 1. The three cases vary one of the two at a time.
    struct Case {
        const char* what;
        int mode;
        int nestType;
        bool tool, editLayout;
    } cases[] = {
        {"punch, free shape", 1, 2, true, true},
        {"laser", 2, 2, false, true},
        {"shear line", 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode and nest type have to be set before the dialog opens, since the handler checks the
        // buttons as it finds them.
        WorkbenchEntrySettings().nestingMode = c.mode;
        configure([&](NsSetupRecord& s) { s.nest_type = static_cast<std::uint8_t>(c.nestType); });
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.item(kIdcTool).enabled(), c.tool);
            EXPECT_EQ(w.item(kIdcEditLayout).enabled(), c.editLayout);
            // Each opens its dialog for the current row's pattern.
            if (c.tool) {
                // Queued from inside a running handler, right before the click that opens the
                // window. It is queued only when Tool is enabled; otherwise it would be left
                // waiting and would answer the parts list instead.
                driver.then([](uitest::Opened& t) { t.click(ui::kIdCancel); });
                w.click(kIdcTool);
            }
            driver.then([](uitest::Opened& p) { p.click(ui::kIdOk); });
            w.click(kIdcPartsList);
            // Disabling and enabling go through the open dialog itself, so the caller doesn't have
            // to pass it.
            DisableOpenPatternDialog();
            EXPECT_FALSE(dialogOf(w).enabled());
            EnableOpenPatternDialog();
            EXPECT_TRUE(dialogOf(w).enabled());
            // No leaves the dialog open and Yes closes it, so each case asks the question twice,
            // as the texts below expect.
            sink.script(notice::kIdNo);
            w.click(ui::kIdCancel);
            EXPECT_TRUE(w.visible());
            sink.script(notice::kIdYes);
            w.click(ui::kIdCancel);
        });
        // The sink lives through all cases, so the texts of the case before have to go.
        sink.clear();
        EXPECT_EQ(RunChoosePatternDialog(), 3);
        std::vector<std::string> opened = {"Choose Pattern"};
        if (c.tool)
            opened.push_back("Tool Information");
        opened.push_back("Nested Parts List");
        // The driver's captions add up over the cases, so only the last ones are compared: three
        // when Tool was opened, two for the laser.
        EXPECT_EQ(std::vector<std::string>(driver.captions().end() - opened.size(),
                                           driver.captions().end()),
                  opened);
        EXPECT_EQ(sink.texts(), std::vector<std::string>(
                                    2, "Are you sure you want to quit the nesting process ?"));
    }
}

} // namespace
