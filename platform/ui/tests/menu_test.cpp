// Tests of menus on a dialog, pop-up menus, prompt strings and the status bar, and of the other
// window services the data manager's main dialog needs: sizing, the folder chooser, the beep.
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filepick.h"
#include "platform/ui/folderpick.h"
#include "platform/ui/menu.h"
#include "platform/ui/qtbridge.h"
#include "platform/ui/uitest.h"

#include "platform/winpath/winpath.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The values matter in two more places: the expected traces spell them out as text, such as
// "command 32773", and a command's id is also the id of its prompt string. SetUp stores a string
// for kSetup but none for kGcode, and the status bar test needs both cases.
enum : int {
    kOpen = 32790,
    kExit = 32771,
    kSetup = 32772,
    kGcode = 32773,
    kAbout = 32779,
    kButton = 32797,
    kEdit = 1070,
};

// A dialog with a menu bar, a status bar and one button that shares an id with a command.
class MenuDialog : public ui::Dialog {
  public:
    MenuDialog() : ui::Dialog("Menus", 200, 100) {
        add(ui::ControlKind::Edit, kEdit, "", 10, 10, 100, 12);
        add(ui::ControlKind::PushButton, kButton, "&Return", 10, 30, 60, 14);
    }
    // Popup openings and commands in order of arrival. Tests compare the whole list, so one more
    // entry from either handler breaks them.
    std::vector<std::string> trace;
    // Read only while a popup is being initialised, so a change has no effect on the entry until
    // the next update() or opening.
    bool gcodeAllowed = false;
    int lastWidth = 0;

    static std::vector<ui::MenuItem> bar() {
        using ui::MenuItem;
        return {MenuItem::subMenu("&File", {MenuItem::command(kOpen, "&Get Schedule..."),
                                            MenuItem::line(), MenuItem::command(kExit, "&Exit")}),
                MenuItem::subMenu("&Info", {MenuItem::command(kSetup, "&Setup..."),
                                            MenuItem::command(kGcode, "&G-code...")}),
                MenuItem::subMenu("&Help", {MenuItem::command(kAbout, "&About...")})};
    }

  protected:
    // Runs for each popup that opens or is updated, submenus included. The trace names the popup
    // by the text of its first entry, so a context menu that starts with a submenu is recorded as
    // "init &Info".
    void onInitMenuPopup(ui::MenuPopup& popup) override {
        trace.push_back("init " + popup.text(0));
        int i = popup.indexOf(kGcode);
        // Popups without kGcode give a negative index and must be left alone.
        if (i >= 0)
            popup.enable(i, gcodeAllowed);
    }
    // Menu entries, accelerators and buttons all arrive here. The id is recorded before the base
    // class acts on it, so whatever that causes comes later in the trace.
    void onCommand(int id) override {
        trace.push_back("command " + std::to_string(id));
        ui::Dialog::onCommand(id);
    }
    void onSize(int cx, int) override { lastWidth = cx; }
};

class MenuTest : public testing::Test {
  protected:
    void SetUp() override {
        uitest::ensureApplication();
        ui::setString(ui::kIdsIdleMessage, "Ready");
        // Only the part before the line break is the prompt; the status bar test expects the text
        // without "Setup".
        ui::setString(kSetup, "Show the setup sheet of the pattern\nSetup");
        // This is the string for system command 0xF000; the status bar test shows how the one
        // number leads to the other.
        ui::setString(0xEF00, "Change the window size");
    }
    // The save form test declares a local sink of the same name, which hides this one there.
    testsupport::RecordingSink sink;
};

TEST_F(MenuTest, TemplateBecomesAMenuBarAboveTheControls) {
    MenuDialog d;
    // Both measurements must be taken before setMenu and createStatusBar, as each of these calls
    // changes the layout.
    const ui::Rect before = d.item(kEdit).rect();
    const int heightBefore = d.clientRect().height();
    ui::Menu& menu = d.setMenu(MenuDialog::bar());
    ui::StatusBar& status = d.createStatusBar({{0, true}, {60, false}});
    EXPECT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.text(1), "&Info");
    ui::MenuPopup file = menu.popup(0);
    ASSERT_EQ(file.count(), 3);
    EXPECT_EQ(file.id(0), kOpen);
    EXPECT_TRUE(file.isSeparator(1));
    EXPECT_EQ(file.text(2), "&Exit");
    // popupOf looks a popup up by a command in it, so asking for the second entry still yields the
    // popup whose first entry is Setup.
    EXPECT_EQ(menu.popupOf(kGcode).text(0), "&Setup...");
    // The bar takes a strip at the top, the status bar one at the bottom; the window grows.
    QWidget* bar = ui::widgetOf(d)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // The bar's height is taken from how far the edit moved down: a top that goes from 16 to 38
    // would mean a bar of 22. The client height must then have grown by those 22 plus the height
    // of the status bar.
    const int barHeight = d.item(kEdit).rect().top - before.top;
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(d.clientRect().height(), heightBefore + barHeight + status.height());
    EXPECT_EQ(status.rect().bottom, d.clientRect().height());
    EXPECT_EQ(status.paneCount(), 2);
    d.show();
    EXPECT_FALSE(uitest::screenshot(d, "ui-menu-dialog").empty());
}

TEST_F(MenuTest, OpeningEnablesChoosingCommandsAndButtonsShareIds) {
    MenuDialog d;
    ui::Menu& menu = d.setMenu(MenuDialog::bar());
    ui::MenuPopup info = menu.popup(1);
    // update() makes the dialog initialise the popup as opening it would, which here disables
    // kGcode because gcodeAllowed is still false.
    info.update();
    EXPECT_FALSE(info.enabled(info.indexOf(kGcode)));
    EXPECT_TRUE(info.enabled(info.indexOf(kSetup)));
    // Choosing a disabled entry is refused and sends nothing, so the trace below has no command
    // between the two "init" entries.
    EXPECT_FALSE(info.choose(kGcode));
    d.gcodeAllowed = true;
    info.update();
    EXPECT_TRUE(info.choose(kGcode));
    // The popup is not updated first, so the trace shows its command without an "init" entry
    // before it.
    EXPECT_TRUE(menu.popup(0).choose(kOpen));
    d.item(kButton).click();
    EXPECT_EQ(d.trace,
              (std::vector<std::string>{"init &Setup...", "init &Setup...", "command 32773",
                                        "command 32790", "command 32797"}));
}

TEST_F(MenuTest, CheckMarksRemovedEntriesAndAccelerators) {
    MenuDialog d;
    ui::Menu& menu = d.setMenu(MenuDialog::bar());
    ui::MenuPopup info = menu.popup(1);
    EXPECT_FALSE(info.checked(0));
    info.check(0, true);
    EXPECT_TRUE(info.checked(0));
    info.check(0, false);
    EXPECT_FALSE(info.checked(0));
    // Removing the entry at a position moves the later ones up.
    info.remove(0);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.id(0), kGcode);
    // With its entry gone no popup holds kSetup any more, and the lookup answers with an invalid
    // popup.
    EXPECT_EQ(menu.popupOf(kSetup).valid(), false);

    // An accelerator sends its command whether or not an entry shows it; any spelling of the keys.
    d.addAccelerator("PgUp", kSetup);
    d.addAccelerator("Ctrl+W", kExit);
    EXPECT_TRUE(d.pressAccelerator("PgUp"));
    EXPECT_TRUE(d.pressAccelerator("ctrl+w"));
    EXPECT_FALSE(d.pressAccelerator("Ctrl+Q"));
    // No "init" entry is expected: checking, removing and reading entries do not initialise the
    // popup. The refused Ctrl+Q leaves no trace either.
    EXPECT_EQ(d.trace, (std::vector<std::string>{"command 32772", "command 32771"}));
}

TEST_F(MenuTest, StatusBarShowsPromptsWhileTheMenuIsOpenAndReadyAfter) {
    MenuDialog d;
    d.setMenu(MenuDialog::bar());
    ui::StatusBar& status = d.createStatusBar({{0, true}});
    // Hovering an entry as the user does.
    QMenu* info = nullptr;
    for (QMenu* m : ui::widgetOf(d)->findChildren<QMenu*>())
        if (m->title() == "&Info")
            info = m;
    ASSERT_NE(info, nullptr);
    // QAction::hover() emits the hovered signal directly, so the menu need not be open on the
    // screen.
    info->actions().at(0)->hover();
    EXPECT_EQ(status.text(0), "Show the setup sheet of the pattern");
    info->actions().at(1)->hover(); // no string: no prompt
    EXPECT_EQ(status.text(0), "");
    d.dispatchMenuSelect(0xF000); // the system menu's Size entry
    EXPECT_EQ(status.text(0), "Change the window size");
    // Closing the menu brings back the idle message that SetUp stored under kIdsIdleMessage.
    d.dispatchMenuSelect(ui::kMenuClosed);
    EXPECT_EQ(status.text(0), "Ready");
    // For system commands the offset from 0xF000 is divided by 16 and added to 0xEF00: 0xF020
    // gives 0x20 / 16 = 2, hence 0xEF02, and 0xF1E0 gives 0xEF1E. An ordinary command id is its
    // own string id.
    EXPECT_EQ(ui::promptStringId(0xF020), 0xEF02);
    EXPECT_EQ(ui::promptStringId(0xF1E0), 0xEF1E);
    EXPECT_EQ(ui::promptStringId(kSetup), kSetup);
}

TEST_F(MenuTest, PopupMenuChoosesAfterItClosed) {
    MenuDialog d;
    d.show();
    using ui::MenuItem;
    const MenuItem context = MenuItem::subMenu(
        "", {MenuItem::subMenu("&Info", {MenuItem::command(kSetup, "&Setup..."),
                                         MenuItem::command(kGcode, "&G-code...")}),
             MenuItem::command(kAbout, "&About...")});
    uitest::Driver driver;
    std::vector<std::string> seen;
    // The step has to be queued before trackPopupMenu, which does not return until the menu is
    // closed; the step is what closes it.
    driver.then([&](uitest::Opened& w) {
        ui::MenuPopup popup = w.popupMenu();
        // A failed ASSERT_ returns from this lambda only, not from the test.
        ASSERT_TRUE(popup.valid());
        EXPECT_TRUE(popup.isSubMenu(0));
        ui::MenuPopup sub = popup.subMenu(0);
        sub.update();
        EXPECT_FALSE(sub.enabled(1));
        // Nothing is done while the menu is open.
        seen = d.trace;
        w.chooseMenuCommand(kSetup);
    });
    EXPECT_EQ(d.trackPopupMenu(context, 20, 20), kSetup);
    // The first entry comes from opening the menu, the second from sub.update(). No command is
    // among them, since seen was copied before the choice.
    EXPECT_EQ(seen, (std::vector<std::string>{"init &Info", "init &Setup..."}));
    EXPECT_EQ(d.trace.back(), "command 32772");
    // Closed without a choice.
    driver.then([](uitest::Opened& w) { w.close(); });
    EXPECT_EQ(d.trackPopupMenu(context, 20, 20), 0);
    // The last entry is the opening of the second menu, so closing it without a choice sent no
    // command.
    EXPECT_EQ(d.trace.back(), "init &Info");
}

TEST_F(MenuTest, ResizableDialogReportsItsSizeAndKeepsItsSmallestWidth) {
    MenuDialog d;
    d.setMenu(MenuDialog::bar());
    d.setResizable(200, 120);
    QWidget* w = ui::widgetOf(d);
    w->resize(500, 300);
    d.show();
    // The size was set before show(), and the dialog must still have been told of it.
    EXPECT_EQ(d.lastWidth, 500);
    w->resize(150, 300);
    // The 150 asked for is below the smallest width of 200, so the window stops at 200.
    EXPECT_EQ(w->width(), 200);
    // The menu bar keeps the width of the window.
    QWidget* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), 200);
    d.item(kEdit).setRect(ui::Rect{10, 40, 210, 60});
    EXPECT_EQ(d.item(kEdit).rect().width(), 200);
}

TEST_F(MenuTest, FolderPickGivesTheChosenFolderAsWindowsText) {
    testsupport::Installation inst;
    // Writing the file also creates the folders above it, which the chooser needs in order to
    // select JOBS.
    inst.writeFile("C:\\KTV9R\\OUT\\JOBS\\A.SCH", "x");
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(w.caption(), ui::folderPickCaption());
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), inst.host("C:\\KTV9R\\OUT"));
        dialog->selectFile(QString::fromStdString(inst.host("C:\\KTV9R\\OUT\\JOBS")));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::string folder;
    EXPECT_EQ(ui::FolderPick("C:\\KTV9R\\OUT", folder), 1);
    EXPECT_EQ(folder, "C:\\KTV9R\\OUT\\JOBS");
    driver.then([](uitest::Opened& w) { w.close(); });
    // A marker value shows that a cancelled chooser leaves the caller's string as it was.
    folder = "unchanged";
    EXPECT_EQ(ui::FolderPick("C:\\KTV9R\\OUT", folder), 0);
    EXPECT_EQ(folder, "unchanged");
}

TEST_F(MenuTest, FolderPickTakesTheCallersCaption) {
    testsupport::Installation inst;
    inst.writeFile("C:\\JOBS\\A.MRP", "x");
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Choose Directory");
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(inst.host("C:\\JOBS")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::string folder;
    EXPECT_EQ(ui::FolderPick("C:\\", folder, "Choose Directory"), 1);
    EXPECT_EQ(folder, "C:\\JOBS");
}

// The save form: a new name gets the default extension, an existing file asks before it is
// chosen (No keeps the chooser open), and the folder shown is reported on Cancel too.
TEST_F(MenuTest, FilePickSaveFormAsksBeforeItReplacesAFile) {
    testsupport::Installation inst;
    inst.writeFile("C:\\JOBS\\OLD.MRP", "x");
    testsupport::RecordingSink sink;
    ui::FilePickOptions options;
    options.title = "MRP File";
    // Pairs of label and pattern separated by bars, with a double bar at the end.
    options.filter = "MRP Files (*.mrp)|*.mrp|All Files (*.*)|*.*||";
    options.folder = "C:\\JOBS";
    options.save = true;
    options.overwritePrompt = true;
    options.defaultExtension = "mrp";
    std::string shown;
    // The options keep the address of shown and serve all three calls below, so shown must live as
    // long as they are in use.
    options.shownFolder = &shown;
    // "fileNameEdit" is the object name Qt's own file dialog gives its name box; a native dialog
    // would have no such child.
    auto nameBox = [](QFileDialog* f) { return f->findChild<QLineEdit*>("fileNameEdit"); };

    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        nameBox(dialog)->setText("new");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::vector<std::string> paths;
    ASSERT_EQ(ui::FilePick(options, paths), 1);
    EXPECT_EQ(paths, std::vector<std::string>{"C:\\JOBS\\new.mrp"});
    // new.mrp does not exist yet, so no question was asked.
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(shown, "C:\\JOBS");

    // OLD.MRP exists: No keeps the chooser open, Yes takes the file.
    bool stillOpen = false;
    driver.then([&](uitest::Opened& w) {
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        nameBox(dialog)->setText("OLD.MRP");
        // The answer must be scripted before accept, because the question is asked and answered
        // inside that call.
        sink.script(notice::kIdNo);
        QMetaObject::invokeMethod(dialog, "accept");
        // Noted here because the chooser is closed by the time FilePick returns and the value can
        // be checked.
        stillOpen = dialog->isVisible();
        sink.script(notice::kIdYes);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    paths.clear();
    ASSERT_EQ(ui::FilePick(options, paths), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(paths, std::vector<std::string>{"C:\\JOBS\\OLD.MRP"});
    // One question for each accept, the refused one and the confirmed one.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"OLD.MRP already exists.\nDo you want to replace it?",
                                        "OLD.MRP already exists.\nDo you want to replace it?"}));

    // Cancel after browsing elsewhere: nothing chosen, the folder shown reported.
    driver.then([&](uitest::Opened& w) {
        auto* dialog = qobject_cast<QFileDialog*>(w.window());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(inst.host("C:\\KTV9R")));
        w.close();
    });
    // Emptied so that the check below speaks for this call and not for the path chosen before.
    paths.clear();
    EXPECT_EQ(ui::FilePick(options, paths), 0);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(shown, "C:\\KTV9R");
}

TEST_F(MenuTest, BeepsAreCounted) {
    // The counter runs on for the whole process, so only the difference is compared.
    const int before = ui::beepCount();
    ui::beep(700, 100);
    ui::beep(700, 100);
    EXPECT_EQ(ui::beepCount(), before + 2);
}

} // namespace
