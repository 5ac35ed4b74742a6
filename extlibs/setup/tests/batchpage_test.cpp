// Tests of the Batch page: the minimum ratio in thousandths of a percent, and the conditional
// values under "Registered" (kept as the record holds them, even out of their ranges) and under
// "Conditional" (checked); its controls (with a screenshot).
#include "extlibs/setup/tests/sheetfixture.h"

namespace {

using namespace sheettest;
using namespace nstsetup;

// Adds nothing to SheetTest; it gives these tests a suite name of their own.
class BatchPageTest : public SheetTest {};

TEST_F(BatchPageTest, RegisteredKeepsTheConditionalValuesEvenAtZero) {
    setup.batch_conditional = 0;
    setup.primary_x = 0; // as the sample holds it: below the range 1 to 9999
    setup.batch_trimming = 12345;
    write();
    // This only queues the steps. They run while DlgMacConf below has the dialog open, so they
    // must be queued before that call.
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Batch));
        EXPECT_FALSE(w.item(kIdcPrimaryX).enabled());
        EXPECT_EQ(w.item(kIdcPrimaryX).text(), "0");
        // The minimum ratio lies outside the conditional values and stays editable here: 55.5
        // percent becomes 55500 thousandths in the record.
        w.setText(kIdcMinRatio, "55.5");
        noMachineCopies();
        pressOk(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // Read back from the file to prove what was stored. The unary plus below turns a field into a
    // plain value before the macro takes it by reference.
    const NsSetupRecord after = readSetup();
    EXPECT_EQ(+after.batch_min_ratio, 55500);
    EXPECT_EQ(+after.batch_conditional, 0);
    EXPECT_EQ(+after.primary_x, 0);
    EXPECT_EQ(+after.batch_trimming, 12345);
}

TEST_F(BatchPageTest, ConditionalChecksItsValues) {
    setup.batch_conditional = 0;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Batch));
        // Enables the fields without filling them, so Primary X is still below 1 when OK is
        // pressed and its range check has to refuse.
        w.click(kIdcConditional);
        EXPECT_TRUE(w.item(kIdcPrimaryX).enabled());
        // Pressed directly on the sheet because this OK is expected to fail: the sheet stays open
        // with the page active, and the steps go on below.
        sheetOf(w).pressOk();
        EXPECT_EQ(texts().back(), "Please enter a number between 1 and 9999.");
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcPrimaryX);
        // Valid entries for a second OK. Lengths and ratios are stored in thousandths: 2500
        // becomes 2500000 and 0.1 becomes 100.
        const struct {
            int id;
            const char* text;
        } values[] = {{kIdcPrimaryX, "2500"}, {kIdcPrimaryY, "1250"}, {kIdcMinimumX, "1000"},
                      {kIdcMaximumX, "3000"}, {kIdcIncrement, "0.1"}, {kIdcMinRatio, "99.9995"}};
        for (const auto& v : values)
            w.setText(v.id, v.text);
        noMachineCopies();
        pressOk(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    const NsSetupRecord after = readSetup();
    EXPECT_EQ(+after.batch_conditional, 1);
    EXPECT_EQ(+after.primary_x, 2500000);
    EXPECT_EQ(+after.batch_increment, 100);
    // 99.9995 percent is 99999.5 thousandths, so the expected value shows that the entry is
    // rounded and not cut off to 99999.
    EXPECT_EQ(+after.batch_min_ratio, 100000);
}

TEST_F(BatchPageTest, EveryControlIsThereWithItsLabel) {
    setup.batch_conditional = 1;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Batch));
        ui::PropertyPage& page = *sheetOf(w).activePage();
        expectNoFailures(uitest::checkControls(page, {{kIdcMinRatio, "0"},
                                                      {kIdcRegistered, "Registered"},
                                                      {kIdcConditional, "Conditional"},
                                                      {kIdcPrimaryX, "0"},
                                                      {kIdcPrimaryY, "0"},
                                                      {kIdcTrimming, "0"},
                                                      {kIdcPrimaryMinRatio, "0"},
                                                      {kIdcMinimumX, "0"},
                                                      {kIdcMaximumX, "0"},
                                                      {kIdcIncrement, "0"}}),
                         "dialog 137");
        expectNoFailures(checkPageLabels(w, {"Minimum Ratio :", "Primary X :", "Y :", "Trimming :",
                                             "Min Ratio for Primary :", "Minimum X :",
                                             "Maximum X :", "Increment :"}),
                         "dialog 137");
        EXPECT_EQ(w.item(kIdcConditional).check(), 1);
        w.screenshot("setup-batch-page");
        // Switching back must disable the conditional fields at once, without OK. The sheet is
        // then cancelled, for which DlgMacConf returns 0 and not 1.
        w.click(kIdcRegistered);
        EXPECT_FALSE(w.item(kIdcIncrement).enabled());
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
}

} // namespace
