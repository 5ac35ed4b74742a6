// Tests of the property sheet: a page whose check fails keeps the sheet on it with the focus on
// the named control, pages added and removed while the sheet runs, OK and Cancel reaching only the
// pages that were shown.
#include "platform/ui/propsheet.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include "testsupport/recordingsink.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kValue = 1100;

class NumberPage : public ui::PropertyPage {
  public:
    NumberPage(const char* title, int min, int max)
        : ui::PropertyPage(title, 180, 90), min_(min), max_(max) {
        add(ui::ControlKind::Static, 1101, title, 8, 8, 80, 10);
        add(ui::ControlKind::Edit, kValue, "", 90, 6, 50, 12);
    }
    int value = 5;
    int oks = 0;
    int cancels = 0;
    int activations = 0;

  protected:
    void exchange(ui::DataExchange& dx) override {
        dx.text(kValue, value);
        dx.range(value, min_, max_);
    }
    bool onSetActive() override {
        ++activations;
        return ui::PropertyPage::onSetActive();
    }
    void onOK() override { ++oks; }
    void onCancel() override { ++cancels; }

  private:
    int min_, max_;
};

QTabBar* tabsOf(ui::PropertySheet& sheet) {
    return ui::widgetOf(sheet)->findChild<QTabBar*>();
}

class PropertySheetTest : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }
    testsupport::RecordingSink sink;
};

TEST_F(PropertySheetTest, PageWithAFailedCheckIsNotLeft) {
    NumberPage system("System", 0, 9), nesting("Nesting", 1, 99);
    ui::PropertySheet sheet("Nesting Configuration");
    sheet.addPage(system);
    sheet.addPage(nesting);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.sheet(), &sheet);
        EXPECT_EQ(sheet.activeIndex(), 0);
        system.item(kValue).setText("12");
        // A click on the other tab: the check fails, the first page stays.
        tabsOf(sheet)->setCurrentIndex(1);
        EXPECT_EQ(sheet.activeIndex(), 0);
        EXPECT_EQ(tabsOf(sheet)->currentIndex(), 0);
        EXPECT_TRUE(system.item(kValue).hasFocus());
        EXPECT_FALSE(nesting.created());
        // OK refuses as well.
        sheet.pressOk();
        EXPECT_TRUE(sheet.running());
        system.item(kValue).setText("3");
        EXPECT_TRUE(sheet.setActivePage(1));
        EXPECT_TRUE(nesting.created());
        w.screenshot("ui-property-sheet");
        sheet.pressOk();
    });
    EXPECT_EQ(sheet.doModal(), ui::kIdOk);
    EXPECT_EQ(system.value, 3);
    EXPECT_EQ(system.oks, 1);
    EXPECT_EQ(nesting.oks, 1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Please enter an integer between 0 and 9.",
                                                      "Please enter an integer between 0 and 9."}));
}

TEST_F(PropertySheetTest, PagesComeAndGoWhileTheSheetRuns) {
    NumberPage system("System", 0, 9), nct("NCT", 0, 9), zrn("ZRN", 0, 9), batch("Batch", 0, 9);
    ui::PropertySheet sheet("Nesting Configuration");
    sheet.addPage(system);
    sheet.addPage(nct);
    sheet.addPage(batch);
    sheet.setStartPage(1);
    uitest::Driver driver;
    driver.then([&](uitest::Opened&) {
        EXPECT_EQ(sheet.activePage(), &nct);
        sheet.addPage(zrn);
        EXPECT_EQ(sheet.pageCount(), 4);
        EXPECT_EQ(sheet.pageIndex(zrn), 3);
        EXPECT_EQ(sheet.activePage(), &nct);
        EXPECT_EQ(tabsOf(sheet)->count(), 4);
        EXPECT_EQ(tabsOf(sheet)->tabText(3).toStdString(), "ZRN");
        EXPECT_FALSE(zrn.created());
        // A page before the active one goes: the active page stays active.
        sheet.removePage(system);
        EXPECT_EQ(sheet.activePage(), &nct);
        EXPECT_EQ(sheet.activeIndex(), 0);
        // The active page goes: its neighbour takes over.
        sheet.removePage(nct);
        EXPECT_EQ(sheet.activePage(), &batch);
        EXPECT_TRUE(batch.created());
        EXPECT_EQ(tabsOf(sheet)->currentIndex(), 0);
        sheet.pressCancel();
    });
    EXPECT_EQ(sheet.doModal(), ui::kIdCancel);
    EXPECT_EQ(batch.cancels, 1);
    // Pages outside the sheet or never shown hear nothing.
    EXPECT_EQ(system.cancels, 0);
    EXPECT_EQ(zrn.cancels, 0);
    EXPECT_EQ(sheet.pageCount(), 2);
}

TEST_F(PropertySheetTest, EscapeCancelsAndNothingIsStored) {
    NumberPage system("System", 0, 9);
    ui::PropertySheet sheet("Nesting Configuration");
    sheet.addPage(system);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        system.item(kValue).setText("7");
        w.pressKey(ui::kKeyEscape);
    });
    EXPECT_EQ(sheet.doModal(), ui::kIdCancel);
    EXPECT_EQ(system.value, 5);
    EXPECT_EQ(system.oks, 0);
    EXPECT_EQ(system.cancels, 1);
}

} // namespace
