// The missing special tool dialog (175) offscreen: sizes shown and taken back in inch and metric,
// the range check, skip, cancel, and the import that closes the dialog only when it left the
// outline file.
#include "workbench/app/missingsptooldlg.h"
#include "workbench/app/tests/dialogchecks.h"

#include "datalib/nsdata.h"
#include "outside/sptimport/sptimport.h"
#include "platform/ui/uitest.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace {

using namespace workbench;

const char* const kSpo = "C:\\KTV9R\\PERM\\KEY8.SPO";
// The import sources are plain functions without access to the fixture, so they reach the
// installation and record the tool names through these two variables. SetUp sets both anew for
// each test.
const testsupport::Installation* gInst = nullptr;
std::vector<std::string> gImported;

// Returns 0 just as importNothing does, so the result code cannot be what closes the dialog. The
// difference is the outline file written here, and two zero bytes are enough for it.
int importWrites(void*, const char* name, void*) {
    gImported.push_back(name);
    gInst->writeFile(kSpo, std::string(2, '\0'));
    return 0;
}

int importNothing(void*, const char* name, void*) {
    gImported.push_back(name);
    return 0;
}

class MissingSpToolTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        gInst = &inst;
        gImported.clear();
    }
    // The import source is global and would otherwise still be set in the next test.
    void TearDown() override { SetSptImportSource(nullptr); }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    uitest::Driver driver;
};

// With the unit argument 1 the sizes are in hundredths: 250 is shown as 2.5, and 0.75 comes back
// as 75. The Y size is not touched and must return as 400.
TEST_F(MissingSpToolTest, InchSizesAreShownAndTakenBackInHundredths) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Stordex Load - Missing Special Tool File");
        ui::ControlHost* host = w.host();
        ASSERT_NE(host, nullptr);
        dialogtest::expectNoFailures(
            uitest::checkControls(*host, {{kIdcSpToolImport, "&Import"},
                                          {kIdcSpToolOk, "OK"},
                                          {kIdcSpToolSkip, "&Skip This Part"},
                                          {ui::kIdCancel, "Cancel"},
                                          {kIdcSpToolX, std::nullopt},
                                          {kIdcSpToolY, std::nullopt},
                                          {kIdcSpToolPartName, "Part Name :  BRACKET"},
                                          {kIdcSpToolName, "Tool Name : KEY8"}}),
            "175");
        dialogtest::expectNoFailures(
            uitest::checkLabels(w.window(), {"Special tool file does not exist.", "Enter Tool Size",
                                             "X size :", "Y size :"}),
            "175");
        EXPECT_FALSE(w.item(kIdcSpToolAnswer).visible());
        EXPECT_EQ(w.item(kIdcSpToolX).text(), "2.5");
        w.screenshot("nesting-missing-sptool-175");
        w.setText(kIdcSpToolX, "0.75");
        w.click(kIdcSpToolOk);
    });
    double x = 250, y = 400;
    EXPECT_EQ(RunMissingSpToolDialog("KEY8", x, y, 1, "BRACKET", kSpo), 1);
    EXPECT_DOUBLE_EQ(x, 75);
    EXPECT_DOUBLE_EQ(y, 400);
    EXPECT_EQ(driver.pending(), 0u);
}

// With the unit argument 0 the sizes are in thousandths: 7250 is shown as 7.25, and 4 comes back
// as 4000. Skip checks the range and takes the sizes over just as OK does, but returns 2.
TEST_F(MissingSpToolTest, MetricRangeSkipAndCancel) {
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.item(kIdcSpToolX).text(), "7.25");
        w.setText(kIdcSpToolY, "1000");
        w.click(kIdcSpToolSkip); // refused: the dialog stays
        EXPECT_TRUE(w.visible());
        w.setText(kIdcSpToolY, "4");
        w.click(kIdcSpToolSkip);
    });
    double x = 7250, y = 0;
    EXPECT_EQ(RunMissingSpToolDialog("KEY8", x, y, 0, "P", kSpo), 2);
    EXPECT_DOUBLE_EQ(y, 4000);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please enter a number between 0 and 999."});

    driver.then([&](uitest::Opened& w) {
        w.setText(kIdcSpToolX, "9");
        w.click(ui::kIdCancel);
    });
    // Cancel returns 0 and drops the 9 typed before, so x keeps its 7250.
    EXPECT_EQ(RunMissingSpToolDialog("KEY8", x, y, 0, "P", kSpo), 0);
    EXPECT_DOUBLE_EQ(x, 7250);
    EXPECT_EQ(driver.pending(), 0u);
}

// Clicks Import twice in one run of the dialog. The first import leaves no outline and the dialog
// stays; the second writes it and the dialog ends with 3.
TEST_F(MissingSpToolTest, ImportClosesOnlyWithAnOutline) {
    SetSptImportSource(importNothing);
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcSpToolImport);
        EXPECT_TRUE(w.visible()); // nothing imported: still open
        // Exchanged while the dialog is open, which works because the source is looked up at each
        // click. Both clicks pass the tool name, hence KEY8 twice in the list.
        SetSptImportSource(importWrites);
        w.click(kIdcSpToolImport);
    });
    double x = 0, y = 0;
    EXPECT_EQ(RunMissingSpToolDialog("KEY8", x, y, 0, "P", kSpo), 3);
    EXPECT_EQ(gImported, (std::vector<std::string>{"KEY8", "KEY8"}));
    EXPECT_EQ(driver.pending(), 0u);
}

} // namespace
