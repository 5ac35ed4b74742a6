// The data manager's windows on the window layer.
#include "datamanager/main/nstplandlg.h"

#include "datamanager/dialogs/choicedialogs.h"
#include "datamanager/dialogs/gcodelist.h"
#include "datamanager/dialogs/partsdialogs.h"
#include "datamanager/dialogs/selectschedule.h"
#include "datamanager/dialogs/serversavedlg.h"
#include "datamanager/dialogs/setupsheet.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/strings.h"
#include "platform/ui/app.h"
#include "platform/ui/folderpick.h"
#include "platform/ui/menu.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace nstplan {

namespace {

// Screen resolution of the layer (dots per inch), for the fonts sized by it.
constexpr int kPixelsPerInch = 96;

// Sub-menus are converted by recursion, so nesting of any depth keeps its shape. Entries stay in
// their given order, one item for each entry, and an empty list gives an empty menu.
std::vector<ui::MenuItem> toMenuItems(const std::vector<MenuEntry>& entries) {
    std::vector<ui::MenuItem> items;
    for (const MenuEntry& e : entries) {
        // The sub-menu flag is tested before separator(), so an entry that carries items keeps
        // them whatever separator() answers for it.
        if (e.subMenu)
            items.push_back(ui::MenuItem::subMenu(e.text, toMenuItems(e.items)));
        else if (e.separator())
            items.push_back(ui::MenuItem::line());
        else
            items.push_back(ui::MenuItem::command(e.id, e.text));
    }
    return items;
}

// A menu of the window as the dialog's enabling sees it.
class PopupView : public MenuView {
  public:
    // The view holds only a reference, so the popup must outlive it. onInitMenuPopup meets this by
    // building the view on the stack for a single call; the core must not keep it.
    explicit PopupView(ui::MenuPopup& popup) : p_(popup) {}
    int count() const override { return p_.count(); }
    int id(int index) const override { return p_.id(index); }
    int firstIdOf(int index) const override {
        // Plain entries answer 0 here, before subMenu() is asked for something that is not a
        // sub-menu. A sub-menu without entries also gives 0, so the enabling code cannot tell the
        // two apart by this value.
        if (!p_.isSubMenu(index))
            return 0;
        const ui::MenuPopup sub = p_.subMenu(index);
        return sub.count() > 0 ? sub.id(0) : 0;
    }
    void enable(int index, bool on) override { p_.enable(index, on); }

  private:
    ui::MenuPopup& p_;
};

} // namespace

// ---- dialog 102 ----

namespace {

// The bold roman font of the mode and folder labels and of the mode box.
draw::Font labelFont() {
    draw::Font f;
    f.face = "Times New Roman";
    f.bold = true;
    // Integer arithmetic, evaluated from the left: 12 * 96 = 1152, and 1152 / 88 = 13 with the
    // fraction dropped. Dividing 12 by 88 first would give 0.
    f.height = 12 * kPixelsPerInch / 88;
    return f;
}

} // namespace

// Builds the controls first, then the grid adapter, then the core, and connects the events last.
// The order matters because the handlers call through core_, and the core receives this window as
// its host while the constructor is still running.
CNstPlanDlg::CNstPlanDlg(StartOptions options) : ui::Dialog(LoadString(kIdsCaption), 460, 250) {
    using ui::ControlKind;
    const draw::Font font = labelFont();
    add(ControlKind::Static, ui::kIdStatic, "Mode:", 6, 8, 28, 11).setFont(font);
    add(ControlKind::DropList, kIdcMode, "", 36, 6, 74, 60).setFont(font);
    add(ControlKind::Static, ui::kIdStatic, "Dir:", 118, 8, 18, 11).setFont(font);
    add(ControlKind::Edit, kIdcFolder, "", 138, 6, 240, 13, ui::kStyleReadOnly);
    // The folder button shows a picture of a folder on the original; a text here.
    add(ControlKind::PushButton, kCmdFolderButton, "...", 382, 6, 18, 13);
    add(ControlKind::Static, kIdcNameLabel, "", 6, 26, 60, 10);
    add(ControlKind::Edit, kIdcScheduleName, "", 68, 24, 120, 13, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kCmdReturn, "Return to &Choose Pattern", 330, 23, 120, 15);
    add(ControlKind::Static, kIdcSeparator, "", 0, 42, 460, 2, ui::kStyleSunken);
    ui::Grid& g = addGrid(kIdcGrid, 6, 46, 448, 196);
    g.setSelectionMode(ui::SelectionMode::ListBox);
    g.setEditable(false);
    // The mode travels as text: the change handler passes the chosen string to the core, and
    // selectMode looks for an exact match in this list. A changed spelling here must be changed
    // wherever the core names a mode.
    item(kIdcMode).addString("STORAGE");
    item(kIdcMode).addString("SCHEDULE");

    for (const auto& [id, text] : StringTable())
        ui::setString(id, text);
    // The menu is built once. Which entries are enabled is decided anew each time a popup opens,
    // through onInitMenuPopup.
    setMenu(toMenuItems(MainMenu()));
    createStatusBar({{0, true}});
    setResizable(200, 150);

    list_ = std::make_unique<UiListGrid>(g);
    core_ = std::make_unique<MainDialogCore>(*this, options);

    // The handler only ever sets cancel to true and otherwise leaves it as it came, so a refusal
    // already made by the grid is not undone.
    g.beforeMouseDown = [this](int, int, int, int, bool& cancel) {
        if (core_->OnBeforeMouseDown())
            cancel = true;
    };
    // The position arguments are ignored; the row and column come from the grid's own record of
    // where the mouse is.
    g.mouseDown = [this](int button, int, int, int) {
        const ui::Grid& lg = listGrid();
        core_->OnGridMouseDown(button, lg.mouseRow(), lg.mouseCol());
    };
    g.mouseUp = [this](int button, int, int x, int y) { onGridMouseUp(button, x, y); };
    g.selectionChanged = [this] { core_->OnSelChange(); };
    // selectMode raises selectingMode_ while it changes the box itself. Without this test, a
    // selection made by the program would come back to the core as if the user had asked for a
    // mode change.
    onChanged(kIdcMode, [this] {
        if (!selectingMode_)
            core_->OnModeChange(item(kIdcMode).text());
    });
}

// The grid handlers capture this window and call core_. Members are destroyed before the
// ui::Dialog base, so the handlers are cleared first; a grid event raised during the teardown then
// finds nothing to call.
CNstPlanDlg::~CNstPlanDlg() {
    ui::Grid& g = listGrid();
    g.beforeMouseDown = nullptr;
    g.mouseDown = g.mouseUp = nullptr;
    g.selectionChanged = nullptr;
}

bool CNstPlanDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    if (ui::StatusBar* bar = statusBar())
        bar->setText(0, LoadString(kIdsReady));
    centerWindow();
    core_->OnInitDialog();
    const ui::Rect client = clientRect();
    // Size events that arrive before this point are ignored by onSize. The flag goes up only after
    // the core has set up its state, and the explicit layOut call below makes up for any size
    // change skipped until then.
    laidOut_ = true;
    layOut(client.width(), client.height());
    return false;
}

void CNstPlanDlg::setControlText(int id, const std::string& text) {
    item(id).setText(text);
}

void CNstPlanDlg::showControl(int id, bool visible) {
    item(id).show(visible);
}

void CNstPlanDlg::enableControl(int id, bool enabled) {
    item(id).enable(enabled);
}

void CNstPlanDlg::selectMode(const std::string& text) {
    ui::Control mode = item(kIdcMode);
    // The flag covers only the setCurSel call, so it silences a change notification sent from
    // within that call, not one delivered later.
    selectingMode_ = true;
    mode.setCurSel(mode.findStringExact(text));
    selectingMode_ = false;
}

void CNstPlanDlg::focusGrid() {
    item(kIdcGrid).setFocus();
}

// Topmost and back only lifts the window above the others; raising does that without hiding and
// showing it again. Before the dialog first shows there is nothing to raise.
void CNstPlanDlg::raiseMainWindow() {
    // Enabling is done even while the window is hidden; only the raising depends on visibility. A
    // printing program runs with the whole window disabled, so this call also gives the window
    // back to the user.
    enable(true);
    if (visible())
        show(true);
}

void CNstPlanDlg::bringToFront() {
    if (visible())
        activate();
}

void CNstPlanDlg::enableSystemMenu() {
    // The window's system menu belongs to the window system here and is never disabled.
}

void CNstPlanDlg::pumpMessages() {
    ui::pumpMessages();
}

void CNstPlanDlg::sleep(int milliseconds) {
    // This blocks the calling thread, and no window messages are handled meanwhile. A caller that
    // waits in a loop has to call pumpMessages between the sleeps to keep the window responding.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CNstPlanDlg::beep(int hertz, int milliseconds) {
    ui::beep(hertz, milliseconds);
}

void CNstPlanDlg::endDialog(int code) {
    // The code is stored before the base class closes the dialog, so anything that runs during the
    // closing already finds it.
    exitCode_ = code;
    ui::Dialog::endDialog(code);
}

int CNstPlanDlg::runScheduleChoice(std::string& name) {
    CSelectScheduleDlg dialog;
    const int result = dialog.doModal();
    // The name is written whatever the result, also after a cancel, so the caller must look at the
    // return value before using it. runDeleteMode, runRename and runFileSelect fill their output
    // arguments in the same way.
    name = dialog.result();
    return result;
}

int CNstPlanDlg::runFindFile(const std::string& folder) {
    CFindFileDlg dialog(*list_, folder);
    // A cancel is reported as 0. That cannot be mistaken for a match, because the find dialog
    // closes with OK only for a row above 0.
    return dialog.doModal() == ui::kIdOk ? dialog.row() : 0;
}

int CNstPlanDlg::folderPick(const std::string& start, std::string& folder) {
    return ui::FolderPick(start, folder);
}

void CNstPlanDlg::showAbout() {
    CAboutDlg dialog;
    dialog.doModal();
}

int CNstPlanDlg::runDeleteMode(int& scheduleFilesOnly) {
    CDeleteModeDlg dialog;
    const int result = dialog.doModal();
    scheduleFilesOnly = dialog.scheduleFilesOnly();
    return result;
}

int CNstPlanDlg::runRename(const std::string& current, std::string& newName) {
    CRenameDlg dialog(current);
    const int result = dialog.doModal();
    newName = dialog.newName();
    return result;
}

int CNstPlanDlg::runFileSelect(const std::string& first, const std::string& second,
                               int& firstChosen) {
    CFileSelectDlg dialog(first, second);
    const int result = dialog.doModal();
    firstChosen = dialog.firstChosen();
    return result;
}

void CNstPlanDlg::runGcodeList(const std::string& path) {
    CGcodeListDlg dialog(path);
    dialog.doModal();
}

// The stream belongs to the caller: it is neither opened nor closed here. The dialog is modal, so
// the stream must stay open until this call returns.
void CNstPlanDlg::runPartsList(FILE* sch, int partRecords) {
    CPartsListDlg dialog(sch, partRecords);
    dialog.doModal();
}

void CNstPlanDlg::runSheetParts(FILE* sch, const NsSchHead& head) {
    CSheetPartsDlg dialog(sch, head);
    dialog.doModal();
}

void CNstPlanDlg::runPartsStatus(const std::string& scheduleName) {
    CPartsStatusDlg dialog(scheduleName);
    dialog.doModal();
}

void CNstPlanDlg::runMaterialUsage(const std::string& scheduleName) {
    CMaterialUsageDlg dialog(scheduleName);
    dialog.doModal();
}

void CNstPlanDlg::runSetupSheet(const std::string& toolFile, const std::string& schPath) {
    CSetupSheetDlg dialog(toolFile, schPath);
    dialog.doModal();
}

int CNstPlanDlg::runServerSave(const ServerSaveRequest& request) {
    return RunServerSaveDialog(request);
}

// Cancelling does not close the window by itself. The request goes to the core, which ends the
// dialog through endDialog if it agrees.
void CNstPlanDlg::onCancel() {
    core_->OnCloseRequest();
}

void CNstPlanDlg::onCommand(int id) {
    if (id == ui::kIdOk)
        onOK();
    else if (id == ui::kIdCancel)
        onCancel();
    else
        core_->OnCommand(id);
}

void CNstPlanDlg::onTimer(int) {
    // The dialog acts on the timer it remembers, not on the id of the tick.
    core_->OnTimer();
}

void CNstPlanDlg::onInitMenuPopup(ui::MenuPopup& popup) {
    PopupView view(popup);
    core_->OnInitMenuPopup(view);
}

void CNstPlanDlg::onSize(int cx, int cy) {
    if (laidOut_)
        layOut(cx, cy);
}

void CNstPlanDlg::layOut(int cx, int cy) {
    ui::Control list = item(kIdcGrid);
    const ui::Rect at = list.rect();
    // The grid keeps its top edge and follows the other three sides: a client area of 700 by 400
    // puts its right edge at 690 and its bottom at 370. The maximum keeps it at least one pixel
    // high in a very low window; with a top of 80 and cy of 60, the bottom becomes 81 instead of
    // 30.
    list.setRect({10, at.top, cx - 10, std::max(at.top + 1, cy - 30)});
    ui::Control line = item(kIdcSeparator);
    const ui::Rect lineAt = line.rect();
    // The line spans the whole client width (the original lets it run one pixel past each side).
    line.setRect({0, lineAt.top, cx, lineAt.bottom});
    if (ui::StatusBar* bar = statusBar()) {
        const int h = bar->height();
        // The bar keeps its own height and sits on the bottom edge: with h = 20 and cy = 400 it
        // covers 380 to 400. It stays clear of the grid as long as it is no higher than the 30
        // pixels left free there.
        bar->setRect({10, cy - h, cx, cy});
    }
}

void CNstPlanDlg::onGridMouseUp(int button, int x, int y) {
    if (button != ui::kRightButton)
        return;
    const ui::Grid& g = listGrid();
    // The row comes from the grid, while x and y serve only to place the menu. They are relative
    // to the grid, so its left and top are added below to get a position in the window.
    if (!core_->ContextMenuWanted(g.mouseRow()))
        return;
    const ui::Rect at = item(kIdcGrid).rect();
    const MenuEntry& menu = ContextMenu();
    trackPopupMenu(ui::MenuItem::subMenu(menu.text, toMenuItems(menu.items)), at.left + x,
                   at.top + y);
}

// ---- dialog 131 ----

namespace {
constexpr int kIdcFindName = 1004;
}

CFindFileDlg::CFindFileDlg(const ListGrid& list, std::string folder)
    : ui::Dialog("Find File", 200, 70), list_(list), folder_(std::move(folder)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Please Enter File Name", 10, 8, 180, 10);
    add(ControlKind::Static, ui::kIdStatic, "File Name", 10, 26, 40, 10);
    add(ControlKind::Edit, kIdcFindName, "", 52, 24, 138, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 40, 48, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 110, 48, 50, 14);
    item(kIdcFindName).setLimitText(250);
}

void CFindFileDlg::onOK() {
    ui::Control name = item(kIdcFindName);
    // FindPatternRow shows its own message when it returns 0. The dialog then stays open with the
    // focus back in the name field, so the user can correct the entry.
    const int row = FindPatternRow(list_, folder_, name.text());
    if (row > 0) {
        // The row is stored before the dialog ends, because runFindFile reads it as soon as
        // doModal returns.
        row_ = row;
        endDialog(ui::kIdOk);
        return;
    }
    name.setFocus();
}

// ---- dialog 100 ----

const char* const kAboutNotice = "Stored patterns and schedules of the nesting runs";

namespace {
enum : int { kIdcAboutTitle = 1078, kIdcAboutVersion = 1079, kIdcAboutNotice = 1080 };
}

CAboutDlg::CAboutDlg() : ui::Dialog("About Zudo Vuvodivu", 220, 80) {
    using ui::ControlKind;
    add(ControlKind::Static, kIdcAboutTitle, "Nesting Data Manager ", 10, 8, 200, 14);
    add(ControlKind::Static, kIdcAboutVersion, "Version 5.0.1", 10, 26, 200, 10);
    add(ControlKind::Static, kIdcAboutNotice, kAboutNotice, 10, 38, 200, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 85, 58, 50, 14);
}

bool CAboutDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    draw::Font title;
    title.face = "Times New Roman";
    title.bold = true;
    // Whole-number division again: 1152 / 72 gives exactly 16 here, while 1152 / 97 for the
    // smaller lines below is cut to 11.
    title.height = 12 * kPixelsPerInch / 72;
    item(kIdcAboutTitle).setFont(title);
    draw::Font line;
    line.bold = true;
    line.height = 12 * kPixelsPerInch / 97;
    item(kIdcAboutVersion).setFont(line);
    item(kIdcAboutNotice).setFont(line);
    return true;
}

} // namespace nstplan
