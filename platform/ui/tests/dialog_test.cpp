// Tests of dialogs by control id: the data exchange and its checks with the house wording, the
// focus on the failed control, OK and Cancel, enabling rules, a dialog that ends while it opens,
// text bytes, and the control check of the test helper.
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/uitest.h"

#include "platform/ui/qtbridge.h"
#include "testsupport/recordingsink.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum : int {
    kQuantity = 1009,
    kSizeX = 1012,
    kIdent = 1007,
    kLabel = 1013,
    kUseTrim = 1020,
    kTrim = 1010,
    kRadioA = 1030,
    kRadioB = 1031,
    kRadioC = 1032,
    kOther = 1033,
    kList = 1040,
};

// A small dialog with the kinds of fields the system's dialogs exchange.
class SizeDialog : public ui::Dialog {
  public:
    SizeDialog() : ui::Dialog("Add Blank Sheet", 200, 150) {
        add(ui::ControlKind::Static, kLabel, "SPCC", 10, 8, 60, 10);
        add(ui::ControlKind::Edit, kSizeX, "", 80, 6, 60, 12);
        add(ui::ControlKind::Edit, kQuantity, "", 80, 22, 60, 12);
        add(ui::ControlKind::Edit, kIdent, "", 80, 38, 60, 12);
        add(ui::ControlKind::CheckBox, kUseTrim, "&Trim", 10, 54, 60, 10);
        add(ui::ControlKind::Edit, kTrim, "", 80, 54, 60, 12);
        add(ui::ControlKind::Radio, kRadioA, "A", 10, 70, 30, 10, ui::kStyleGroup);
        add(ui::ControlKind::Radio, kRadioB, "B", 45, 70, 30, 10);
        add(ui::ControlKind::Radio, kRadioC, "C", 80, 70, 30, 10);
        add(ui::ControlKind::Radio, kOther, "Other", 120, 70, 40, 10, ui::kStyleGroup);
        add(ui::ControlKind::DropList, kList, "", 10, 86, 80, 60);
        add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", 90, 128, 50, 14);
        add(ui::ControlKind::PushButton, ui::kIdCancel, "Cancel", 145, 128, 50, 14);
        item(kList).addString("Punch");
        item(kList).addString("Laser");
        onClicked(kUseTrim, [this] { updateEnabling(); });
    }

    double sizeX = 2500;
    int quantity = 1;
    std::string ident = "A-1";
    int useTrim = 0;
    double trim = 0;
    int radio = 1;
    int kind = 0;
    int cancels = 0;
    bool endAtOnce = false;

  protected:
    bool onInitDialog() override {
        if (endAtOnce) {
            endDialog(ui::kIdCancel);
            return true;
        }
        return ui::Dialog::onInitDialog();
    }
    void exchange(ui::DataExchange& dx) override {
        dx.text(kSizeX, sizeX);
        dx.range(sizeX, 0.001, 10000.0);
        dx.text(kQuantity, quantity);
        dx.range(quantity, 1, 99999);
        dx.text(kIdent, ident);
        dx.maxChars(ident, 20);
        dx.check(kUseTrim, useTrim);
        dx.text(kTrim, trim);
        dx.radio(kRadioA, radio);
        dx.listIndex(kList, kind);
    }
    void enablingRules() override { item(kTrim).enable(item(kUseTrim).check() == 1); }
    void onCancel() override {
        ++cancels;
        ui::Dialog::onCancel();
    }
};

class DialogTest : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }
    testsupport::RecordingSink sink;
};

TEST_F(DialogTest, LoadAndStoreEveryKindOfField) {
    SizeDialog d;
    d.updateData(false);
    EXPECT_EQ(d.item(kSizeX).text(), "2500");
    EXPECT_EQ(d.item(kQuantity).text(), "1");
    EXPECT_EQ(d.item(kIdent).text(), "A-1");
    EXPECT_EQ(d.item(kRadioB).check(), 1);
    EXPECT_EQ(d.item(kRadioA).check(), 0);
    EXPECT_EQ(d.item(kList).curSel(), 0);

    d.item(kSizeX).setText(" 1250.5 ");
    d.item(kQuantity).setText("42");
    d.item(kIdent).setText("SHELF-9");
    d.item(kUseTrim).setCheck(1);
    d.item(kTrim).setText("0.001");
    d.item(kRadioC).click();
    d.item(kList).setCurSel(1);
    ASSERT_TRUE(d.updateData(true));
    EXPECT_DOUBLE_EQ(d.sizeX, 1250.5);
    EXPECT_EQ(d.quantity, 42);
    EXPECT_EQ(d.ident, "SHELF-9");
    EXPECT_EQ(d.useTrim, 1);
    EXPECT_DOUBLE_EQ(d.trim, 0.001);
    EXPECT_EQ(d.radio, 2);
    EXPECT_EQ(d.kind, 1);
    // One radio group does not reach into the next.
    EXPECT_EQ(d.item(kOther).check(), 0);
    EXPECT_TRUE(sink.records().empty());
}

// Each bad input: the message shown, the control that gets the focus, and the members exchanged
// after it left as they were.
TEST_F(DialogTest, ChecksUseTheHouseWordingAndFocusTheControl) {
    struct Case {
        int id;
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {kSizeX, "0", "Please enter a number between 0.001 and 10000."},
        {kSizeX, "10000.5", "Please enter a number between 0.001 and 10000."},
        {kSizeX, "12,5", "Please enter a number."},
        {kSizeX, "", "Please enter a number."},
        {kQuantity, "0", "Please enter an integer between 1 and 99999."},
        {kQuantity, "100000", "Please enter an integer between 1 and 99999."},
        {kQuantity, "1a", "Please enter an integer."},
        {kQuantity, "1.5", "Please enter an integer."},
        {kQuantity, "99999999999", "Please enter an integer."},
        {kIdent, "123456789012345678901", "Please enter no more than 20 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " \"" << c.text << "\"");
        SizeDialog d;
        d.show();
        d.updateData(false);
        d.item(c.id).setText(c.text);
        d.item(kTrim).setText("7");
        sink.clear();
        EXPECT_FALSE(d.updateData(true));
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.records()[0].message.text, c.message);
        EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Warning);
        EXPECT_EQ(d.failedControl(), c.id);
        EXPECT_TRUE(d.item(c.id).hasFocus());
        EXPECT_EQ(d.trim, 0.0);
    }
    // Loading limits the length the user can type; the program's own text is set whole.
    SizeDialog d;
    d.updateData(false);
    d.item(kIdent).setText("");
    QTest::keyClicks(ui::widgetOf(d.item(kIdent)), QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(d.item(kIdent).text(), "12345678901234567890");
}

TEST_F(DialogTest, OkKeepsTheDialogUntilTheChecksPass) {
    SizeDialog d;
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        ASSERT_EQ(w.host(), &d);
        w.setText(kQuantity, "0");
        w.click(ui::kIdOk);
        EXPECT_TRUE(d.running());
        EXPECT_TRUE(w.visible());
        w.setText(kQuantity, "25");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(d.doModal(), ui::kIdOk);
    EXPECT_EQ(d.quantity, 25);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Please enter an integer between 1 and 99999."});
}

TEST_F(DialogTest, CancelButtonEscapeAndCloseBoxAllCancel) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        SizeDialog d;
        uitest::Driver driver;
        driver.then([&](uitest::Opened& w) {
            w.setText(kQuantity, "not stored");
            if (how == 0)
                w.click(ui::kIdCancel);
            else if (how == 1)
                w.close();
            else
                w.pressKey(ui::kKeyEscape);
        });
        EXPECT_EQ(d.doModal(), ui::kIdCancel);
        EXPECT_EQ(d.cancels, 1);
        EXPECT_EQ(d.quantity, 1);
    }
}

TEST_F(DialogTest, EnablingRulesFollowTheCheckBox) {
    SizeDialog d;
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_FALSE(w.item(kTrim).enabled());
        w.click(kUseTrim);
        EXPECT_TRUE(w.item(kTrim).enabled());
        w.click(kUseTrim);
        EXPECT_FALSE(w.item(kTrim).enabled());
        w.click(ui::kIdCancel);
    });
    d.doModal();
}

TEST_F(DialogTest, DialogEndingWhileItOpensNeverShows) {
    SizeDialog d;
    d.endAtOnce = true;
    uitest::Driver driver; // any window that opened would fail the test
    EXPECT_EQ(d.doModal(), ui::kIdCancel);
    EXPECT_FALSE(d.visible());
}

TEST_F(DialogTest, TextsKeepTheirBytes) {
    SizeDialog d;
    // Windows-1252: degree sign, euro sign and an undefined byte all come back unchanged.
    std::string bytes = "t=1\xb0 \x80 \x81 \xe9";
    d.item(kIdent).setText(bytes);
    EXPECT_EQ(d.item(kIdent).text(), bytes);
    EXPECT_EQ(ui::toQString("\x80").at(0).unicode(), 0x20AC);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    SizeDialog d;
    ui::Rect r = d.item(kSizeX).rect();
    EXPECT_EQ(r.left, d.dluToPixelsX(80));
    EXPECT_EQ(r.top, d.dluToPixelsY(6));
    EXPECT_EQ(r.width(), d.dluToPixelsX(60));
    // Four horizontal units are one average character of the dialog font.
    QFontMetrics fm(ui::widgetOf(d)->font());
    int average = fm.horizontalAdvance(
                      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                  52;
    EXPECT_NEAR(d.dluToPixelsX(4), average, 1);
    EXPECT_EQ(d.dluToPixelsY(8), fm.height());
    // Labels without an id of their own: as many as needed, none found by id.
    EXPECT_TRUE(d.add(ui::ControlKind::Static, ui::kIdStatic, "X Size", 10, 100, 40, 10).valid());
    EXPECT_TRUE(d.add(ui::ControlKind::Static, ui::kIdStatic, "Y Size", 10, 112, 40, 10).valid());
    EXPECT_FALSE(d.item(ui::kIdStatic).valid());
    EXPECT_FALSE(d.add(ui::ControlKind::Edit, kSizeX, "", 10, 100, 40, 10).valid());
}

// A static text shows its mnemonic as the system's static texts do: "&" is not shown ("&&" shows
// one "&"), the text itself is kept, and the mnemonic goes to the next control.
TEST_F(DialogTest, StaticTextsShowTheirMnemonicAndGiveItToTheNextControl) {
    ui::Dialog d("Replace", 200, 80);
    const ui::Control find = d.add(ui::ControlKind::Static, ui::kIdStatic, "Fi&nd what:", 7, 9, 52, 8);
    d.add(ui::ControlKind::Edit, kSizeX, "", 62, 7, 60, 12);
    const ui::Control plain = d.add(ui::ControlKind::Static, ui::kIdStatic, "Find what:", 7, 27, 52, 8);
    const ui::Control both = d.add(ui::ControlKind::Static, ui::kIdStatic, "R&&D", 7, 45, 52, 8);
    const ui::Control last = d.add(ui::ControlKind::Static, kLabel, "&Last", 7, 60, 52, 8);
    auto* findLabel = qobject_cast<QLabel*>(ui::widgetOf(find));
    auto* plainLabel = qobject_cast<QLabel*>(ui::widgetOf(plain));
    auto* bothLabel = qobject_cast<QLabel*>(ui::widgetOf(both));
    ASSERT_TRUE(findLabel && plainLabel && bothLabel);

    EXPECT_EQ(find.text(), "Fi&nd what:");
    EXPECT_EQ(d.item(kLabel).text(), "&Last");
    EXPECT_EQ(findLabel->buddy(), ui::widgetOf(d.item(kSizeX)));
    // Without a control after it the label still shows its mnemonic.
    EXPECT_NE(qobject_cast<QLabel*>(ui::widgetOf(last))->buddy(), nullptr);

    // The width shown is the text's without the marks.
    EXPECT_EQ(findLabel->sizeHint().width(), plainLabel->sizeHint().width());
    const QFontMetrics fm(bothLabel->font());
    EXPECT_EQ(bothLabel->sizeHint().width() - fm.horizontalAdvance(QStringLiteral("R&D")),
              plainLabel->sizeHint().width() - fm.horizontalAdvance(QStringLiteral("Find what:")));
}

TEST_F(DialogTest, ListBoxTabStopsPlaceTheColumnsOfItsLines) {
    ui::Dialog d("Bins", 200, 100);
    ui::Control list = d.add(ui::ControlKind::ListBox, 1059, "", 5, 5, 190, 80);
    list.addString("1\t100.00\t200.00");
    auto* widget = qobject_cast<QListWidget*>(ui::widgetOf(d)->findChild<QListWidget*>());
    ASSERT_NE(widget, nullptr);
    const int plain = widget->sizeHintForColumn(0);
    list.setTabStops({15, 50, 85});
    EXPECT_EQ(list.tabStops(), (std::vector<int>{15, 50, 85}));
    // The line reaches past its second stop: the last column starts there.
    const int stopped = widget->sizeHintForColumn(0);
    EXPECT_GT(stopped, d.dluToPixelsX(50));
    EXPECT_NE(stopped, plain);
    EXPECT_EQ(list.itemText(0), "1\t100.00\t200.00");
    uitest::screenshot(d, "ui-listbox-tabstops");
    // Stops on a control that is no list box are ignored.
    ui::Control edit = d.add(ui::ControlKind::Edit, 1060, "", 5, 88, 60, 10);
    edit.setTabStops({10});
    EXPECT_TRUE(edit.tabStops().empty());
}

TEST_F(DialogTest, ControlCheckReportsMissingHiddenOutsideAndWrongLabel) {
    SizeDialog d;
    d.add(ui::ControlKind::Static, 2001, "Far away", 190, 140, 40, 10);
    d.add(ui::ControlKind::Static, 2002, "Hidden", 10, 110, 40, 10, ui::kStyleHidden);
    d.show();
    std::vector<std::string> failures = uitest::checkControls(d, {{kLabel, "SPCC"},
                                                                  {ui::kIdOk, "OK"},
                                                                  {kUseTrim, "&Trim"},
                                                                  {2001, std::nullopt},
                                                                  {2002, "Hidden"},
                                                                  {2003, std::nullopt},
                                                                  {ui::kIdCancel, "Close"}});
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("2001"), std::string::npos);
    EXPECT_NE(failures[0].find("inside"), std::string::npos);
    EXPECT_EQ(failures[1], "control 2002 is not visible");
    EXPECT_EQ(failures[2], "control 2003 is missing");
    EXPECT_EQ(failures[3], "control 2 says \"Cancel\", not \"Close\"");
    EXPECT_FALSE(uitest::screenshot(d, "ui-size-dialog").empty());
}

// A modeless dialog that deletes itself when its window goes, as the system's tool windows do.
class ToolWindow : public ui::ModelessDialog {
  public:
    ToolWindow(int& alive, int& value) : ui::ModelessDialog("Move", 120, 50), alive_(alive),
                                         value_(value) {
        ++alive_;
        add(ui::ControlKind::Edit, kQuantity, "", 10, 8, 50, 12);
        add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", 70, 8, 40, 14);
        add(ui::ControlKind::PushButton, ui::kIdCancel, "Close", 70, 26, 40, 14);
    }
    ~ToolWindow() override { --alive_; }

  protected:
    void exchange(ui::DataExchange& dx) override {
        dx.text(kQuantity, value_);
        dx.range(value_, 0, 99);
    }
    void onDestroyed() override { delete this; }

  private:
    int& alive_;
    int& value_;
};

TEST_F(DialogTest, AModelessDialogRunsBesideTheProgramAndGoesFromItsOwnButtons) {
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        int alive = 0, value = 5;
        auto* d = new ToolWindow(alive, value);
        ASSERT_TRUE(d->create());
        EXPECT_FALSE(d->create());
        // It shows and returns at once: no step of a driver is needed, and the caller refreshes it.
        EXPECT_TRUE(d->isOpen());
        EXPECT_TRUE(d->visible());
        EXPECT_EQ(d->item(kQuantity).text(), "5");
        d->moveTo(40, 60);
        EXPECT_EQ(d->windowRect().left, 40);
        EXPECT_EQ(d->windowRect().top, 60);
        uitest::Opened w = uitest::opened(*d);
        EXPECT_EQ(w.caption(), "Move");
        if (how == 0) {
            // OK with a value the check refuses keeps the window.
            w.setText(kQuantity, "120");
            w.click(ui::kIdOk);
            EXPECT_TRUE(d->isOpen());
            w.setText(kQuantity, "12");
            w.click(ui::kIdOk);
        } else if (how == 1) {
            w.click(ui::kIdCancel);
        } else if (how == 2) {
            w.pressKey(ui::kKeyEscape);
        } else {
            w.close();
        }
        // The window goes at once, the object once the handler has returned.
        EXPECT_FALSE(d->isOpen());
        EXPECT_FALSE(d->visible());
        EXPECT_EQ(alive, 1);
        ui::pumpMessages();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(value, how == 0 ? 12 : 5);
    }
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please enter an integer between 0 and 99."});
}

// The test helper's measure of texts against their controls: a label one word too wide for its
// line, whose wrapped second line falls below it; one too narrow for a single word; a label whose
// only overflow is a trailing blank, which takes no room; a check box too narrow for its text
// beside its box; and the same controls wide enough.
TEST(TextFitCheck, FindsTheTextsTheirControlsCut) {
    uitest::ensureApplication();
    struct Case {
        ui::ControlKind kind;
        const char* text;
        bool wide; // the control is given room to spare, else a few characters' width
        bool cut;
    };
    const Case cases[] = {
        {ui::ControlKind::Static, "external schedule", false, true},
        {ui::ControlKind::Static, "external schedule", true, false},
        {ui::ControlKind::Static, "Thickness", false, true},
        {ui::ControlKind::Static, "Export File Type : ", true, false},
        {ui::ControlKind::CheckBox, "Read VOXA-IT", false, true},
        {ui::ControlKind::CheckBox, "Read VOXA-IT", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.wide ? " wide" : " narrow"));
        ui::Dialog d("Fit", 200, 60);
        d.add(c.kind, 1000, c.text, 4, 4, c.wide ? 190 : 12, 8);
        d.show();
        const std::vector<std::string> found = uitest::checkTextsFit(ui::widgetOf(d));
        EXPECT_EQ(found.size(), c.cut ? 1u : 0u) << ::testing::PrintToString(found);
        if (c.cut && !found.empty()) {
            EXPECT_NE(found[0].find(c.text), std::string::npos) << found[0];
        }
    }
}

} // namespace
