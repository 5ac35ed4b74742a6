// The unloading data editor's windows offscreen: the main dialog 102, the configuration dialog 132
// and the About box 100 by control id with their labels (screenshots under build/screenshots/);
// the dialog's list, icon and system menu; and what the window refuses while the layout editor
// runs.
#include "stackedit/app/stackeditordlg.h"
#include "stackedit/app/tests/editorfixture.h"

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/uitest.h"

#include "platform/nstsettings/nstsettings.h"

namespace stackedittest {
namespace {

using namespace stackedit;

// Opens the real dialogs on an offscreen application and works them through a driver. Each then()
// queues a step for the next window that opens, so the steps must be queued before doModal, which
// returns only when the dialog is closed; for that reason each step ends by closing its own
// window. The dialog's core stays readable before, during and after the run, which lets the tests
// compare controls with the state behind them.
class StackEditorWindows : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        uitest::ensureApplication();
    }
    static void expectNoFailures(const std::vector<std::string>& failures) {
        for (const std::string& f : failures)
            ADD_FAILURE() << f;
    }
    uitest::Driver driver;
};

TEST_F(StackEditorWindows, TheMainDialogConfigurationAndAbout) {
    const std::string sy2 = writeSy2("P1.SY2");
    EditorArguments a;
    a.given = true;
    a.initialFile = sy2;
    a.programFolder = "C:\\KTV9R\\OUT";
    a.kzpName = "M1";
    a.inch = 0;
    CStackEditorDlg dialog(a);
    // The steps run nested in one another. The click on Configuration opens dialog 132 and comes
    // back only after the second step has closed it; the About command does the same with the
    // third step. The order of the then() calls must match the order in which the windows open.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Parts Unloading - StackEditor");
        w.screenshot("stackeditor-main");
        expectNoFailures(uitest::checkControls(
            dialog, {{kIdcSheetList, std::nullopt},
                     {kIdcSelect, "&Select "},
                     {kIdcBySchedule, "Read VOXA-IT"},
                     {kIdcDelete, "&Delete"},
                     {kIdcDeleteAll, "Delete &All"},
                     {kIdcProgramFolder, "C:\\KTV9R\\OUT"},
                     {kIdcEditLayout, "&Edit Unloading Layout"},
                     {kIdcHideOther, "Don't show other stacks"},
                     {kIdcKzpCombo, "M1"},
                     {kIdcInch, "inch"},
                     {kIdcMm, "mm"},
                     {kIdcConfiguration, "&Configuration..."},
                     {ui::kIdCancel, "Close"}}));
        expectNoFailures(uitest::checkLabels(w.window(), {"external schedule",
                                                          "Current Program Folder Path :",
                                                          "KZ Cell Name :", "Measurement Unit"}));
        // OK is there, hidden and disabled.
        EXPECT_FALSE(dialog.item(ui::kIdOk).visible());
        EXPECT_FALSE(dialog.item(ui::kIdOk).enabled());
        EXPECT_EQ(dialog.iconId(), kIconWithArguments);
        ASSERT_EQ(dialog.systemMenuItems().size(), 2u);
        EXPECT_EQ(dialog.systemMenuItems()[1].text, "&About StackEditor...");
        ui::Control list = dialog.item(kIdcSheetList);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.itemText(0), sy2);
        EXPECT_TRUE(list.isSelected(0));
        EXPECT_EQ(dialog.item(kIdcMm).check(), 1);
        w.click(kIdcConfiguration);
        dialog.dispatchCommand(kIdmAboutBox); // the system menu's entry
        w.click(ui::kIdCancel);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Configuration");
        w.screenshot("stackeditor-configuration");
        expectNoFailures(uitest::checkControls(
            *w.host(), {{kIdcOrvane, "ORVANE"}, {kIdcTrevant, "Trevant"}, {ui::kIdOk, "OK"},
                        {ui::kIdCancel, "Cancel"}}));
        expectNoFailures(uitest::checkLabels(w.window(), {"SY2 Output", "Nesting Application :"}));
        // A start with arguments ignores the stored SY2 type and begins with 0, which is ORVANE.
        // Choosing Trevant and OK turns it into 1, checked in the core and in the profile after
        // the main dialog has closed.
        EXPECT_EQ(w.item(kIdcOrvane).check(), 1);
        w.click(kIdcTrevant);
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "About StackEditor");
        w.screenshot("stackeditor-about");
        expectNoFailures(uitest::checkControls(*w.host(), {{ui::kIdOk, "OK"}}));
        w.click(ui::kIdOk);
    });
    dialog.doModal();
    // A step whose window did not open would skip its checks without a failure; an empty queue
    // proves that all three ran.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(dialog.core().sy2Type, 1);
    // Closing wrote the profile.
    EXPECT_EQ(nstsettings::getProfileString("StackEditor", "Settings", "SY2 type", ""), "1");
    EXPECT_EQ(nstsettings::getProfileString("StackEditor", "Settings", "KZP name", ""), "M1");
}

TEST_F(StackEditorWindows, ByHandTheListSortsWithoutCaseAndTheCellChangesTheUnit) {
    // The first cell, A2, is in mm and M1 in inch, so changing the cell must also move the unit
    // buttons.
    writePar("M1", "ENGL");
    inst.writeFile("C:\\KTV9R\\PERM\\A2.KZP", "");
    writePar("A2", "METR");
    CStackEditorDlg dialog({});
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(dialog.iconId(), kIconByHand);
        // The first cell is A2 (M1 is in inch).
        ui::Control combo = dialog.item(kIdcKzpCombo);
        EXPECT_EQ(combo.itemText(combo.curSel()), "A2");
        EXPECT_EQ(dialog.item(kIdcMm).check(), 1);
        combo.setCurSel(1);
        // The change is dispatched explicitly after the selection is set, and the dialog then
        // takes the new cell and its unit into the core.
        dialog.dispatchChanged(kIdcKzpCombo);
        EXPECT_EQ(dialog.core().kzpName, "M1");
        EXPECT_EQ(dialog.item(kIdcInch).check(), 1);
        ui::Control list = dialog.item(kIdcSheetList);
        // These strings go straight into the list box, past the core and its own sorting, so the
        // order checked below is that of the control.
        for (const char* p : {"C:\\b.SY2", "C:\\A.SY2", "C:\\c.SY2"})
            list.addString(p);
        EXPECT_EQ(list.itemText(0), "C:\\A.SY2");
        EXPECT_EQ(list.itemText(1), "C:\\b.SY2");
        EXPECT_EQ(list.itemText(2), "C:\\c.SY2");
        w.click(ui::kIdCancel);
    });
    dialog.doModal();
}

TEST_F(StackEditorWindows, WhileTheLayoutEditorRunsCloseSelectAndConfigurationBeep) {
    const std::string sy2 = writeSy2("P1.SY2");
    ProgramFolder folder(inst.folder("FMS_BIN"));
    testsupport::linkStub(inst, "TrayRizero", {testsupport::StubAnswer(0, 500)});
    EditorArguments a;
    a.given = true;
    a.initialFile = sy2;
    a.programFolder = "C:\\KTV9R\\OUT";
    a.kzpName = "M1";
    CStackEditorDlg dialog(a);
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcEditLayout);
        ASSERT_TRUE(dialog.core().EditorRunning());
        // Only some controls are disabled during the run. Close, Select, Configuration and both
        // delete buttons can still be clicked and have to be refused by their commands.
        EXPECT_FALSE(dialog.item(kIdcKzpCombo).enabled());
        EXPECT_FALSE(dialog.item(kIdcEditLayout).enabled());
        // The beep counter may already have counted earlier beeps, so only the difference is
        // compared: five clicks, five beeps.
        const int before = ui::beepCount();
        for (int id : std::vector<int>{ui::kIdCancel, kIdcSelect, kIdcConfiguration, kIdcDelete,
                                     kIdcDeleteAll})
            w.click(id);
        EXPECT_EQ(ui::beepCount() - before, 5);
        // Still visible after the click on Close, which was the first of the five.
        EXPECT_TRUE(w.visible());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (dialog.core().EditorRunning() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Nothing here calls OnPollTimer, unlike waitForEditor in the fixture. The dialog's
            // own timer has to notice the end of the layout editor, and it can fire only while
            // messages are pumped; sleeping alone would run into the deadline.
            ui::pumpMessages();
        }
        EXPECT_FALSE(dialog.core().EditorRunning());
        EXPECT_TRUE(dialog.item(kIdcKzpCombo).enabled());
        // The entry is still listed, so the two delete commands did nothing besides beeping.
        EXPECT_EQ(dialog.item(kIdcSheetList).count(), 1);
        // Close works again now that the run is over, and it lets doModal return.
        w.click(ui::kIdCancel);
    });
    dialog.doModal();
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"TrayRizero 1 0 1 C:\\KTV9R\\PERM\\M1.KZP /SY2EDIT"});
}

} // namespace
} // namespace stackedittest
