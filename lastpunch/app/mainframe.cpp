// The last-hit program's main frame and its part of the host interface.
#include "lastpunch/app/mainframe.h"

#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/doc/recentfiles.h"
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/view/dlgarm.h"

#include "datalib/nsformat.h"
#include "platform/ui/app.h"
#include "platform/ui/filepick.h"
#include "platform/ui/print.h"

namespace {

// The status panes' texts; their widths follow them (about 7 pixels a character).
const char kCoordPaneText[] = "COORD                  ";
const char kUnitPaneText[] = "UNIT";
// The pane width is the character count times this, so "UNIT" gives 4 * 7 = 28 pixels, and the
// constructor adds 8 more for 36.
constexpr int kPanePixelsPerChar = 7;

// Must run before the constructor's loadString call, which reads the idle text back for the first
// pane. In the command texts a line break separates the long description from the short label.
void setFrameStrings() {
    ui::setString(ui::kIdsIdleMessage, "Ready");
    ui::setString(kCmdFileNew, "Clear window\nClear window");
    ui::setString(kCmdFileOpen, "Open an existing document\nOpen");
    ui::setString(kCmdFileSave, "Save the active document\nSave");
    ui::setString(kCmdFileSaveAs, "Save the active document with a new name\nSave As");
    ui::setString(kCmdZoomAll, "Zoom all\nZoom All");
    ui::setString(kCmdZoomLast, "Zoom last\nZoom Last");
    ui::setString(kCmdZoomIn, "Zoom in\nZoom In");
    ui::setString(kCmdZoomOut, "Zoom out\nZoom Out");
    ui::setString(kCmdZoomWindow, "Zoom window\nZoom Window");
    ui::setString(kCmdAssignLastHit, "Assign last hit\nAssign last hit");
    ui::setString(kCmdAssignCornerHit, "Assign corner hit\nAssign corner hit");
    ui::setString(kCmdUndo, "Undo the last assignment\nUndo");
    ui::setString(kCmdPartsRotation, "Choose the rotation angle\nRotation");
    ui::setString(kCmdAppAbout, "Display program information\nAbout");
    ui::setString(kIdsCoordPane, kCoordPaneText);
    ui::setString(kIdsUnitPane, kUnitPaneText);
}

// The file part of a path for the recent-file entries of the menu.
std::string recentEntryText(int index, const std::string& path) {
    // The index counts from 0 and the displayed digit from 1: index 0 with C:\A.GCD reads "&1
    // C:\A.GCD", the ampersand making the digit the access key. The path goes in whole, folder
    // included.
    return NsFormat("&%d %s", index + 1, path.c_str());
}

} // namespace

// Builds the whole bar from scratch on each call, because the File menu depends on the recent
// files at that moment. The constructor and RefreshMenu hand the result to setMenu.
std::vector<ui::MenuItem> CMainFrame::MenuBar() {
    using ui::MenuItem;
    std::vector<MenuItem> file = {
        MenuItem::command(kCmdFileNew, "&New\tCtrl+N"),
        MenuItem::command(kCmdFileOpen, "&Open...\tCtrl+O"),
        MenuItem::command(kCmdFileSave, "&Save\tCtrl+S"),
        MenuItem::command(kCmdFileSaveAs, "Save &As..."),
        MenuItem::line(),
        MenuItem::command(kCmdPrint, "&Print...\tCtrl+P"),
        MenuItem::command(kCmdPrintPreview, "Print Pre&view"),
        MenuItem::command(kCmdPrintSetup, "P&rint Setup..."),
        MenuItem::line(),
    };
    const std::vector<std::string>& recent = CurrentRecentFiles().GetEntries();
    // An empty list still gets one placeholder under the first recent-file id. onInitMenuPopup
    // greys it out by the same emptiness test, so the two conditions have to stay alike.
    if (recent.empty())
        file.push_back(MenuItem::command(kCmdRecentFile1, "Recent File"));
    // The id carries the list position: entry 2 gets 57616 + 2 = 57618, and onCommand subtracts
    // the base again to find it. The kSize bound keeps the ids inside the range onCommand decodes.
    for (int i = 0; i < static_cast<int>(recent.size()) && i < RecentFileList::kSize; ++i)
        file.push_back(MenuItem::command(kCmdRecentFile1 + i,
                                         recentEntryText(i, recent[static_cast<std::size_t>(i)])));
    file.push_back(MenuItem::line());
    file.push_back(MenuItem::command(kCmdAppExit, "E&xit"));
    return {
        MenuItem::subMenu("&File", file),
        MenuItem::subMenu("&View",
                          {MenuItem::command(kCmdViewToolBar, "&Toolbar"),
                           MenuItem::command(kCmdViewStatusBar, "&Status Bar"), MenuItem::line(),
                           MenuItem::command(kCmdZoomAll, "Zoom &All\tCtrl+A"),
                           MenuItem::command(kCmdZoomIn, "Zoom &In\tPage Down"),
                           MenuItem::command(kCmdZoomLast, "Zoom &Last\tCtrl+L"),
                           MenuItem::command(kCmdZoomOut, "Zoom &Out\tPage Up"),
                           MenuItem::command(kCmdZoomWindow, "Zoom &Window\tCtrl+W")}),
        MenuItem::subMenu("&Parts", {MenuItem::command(kCmdAssignLastHit, "Assign last hit"),
                                     MenuItem::command(kCmdAssignCornerHit, "Assign corner hit"),
                                     MenuItem::command(kCmdUndo, "&Undo\tCtrl+Z"),
                                     MenuItem::line(),
                                     MenuItem::command(kCmdPartsRotation, "&Rotation...")}),
        MenuItem::subMenu("&Help",
                          {MenuItem::command(kCmdAppAbout, "&About Last Hit Assignment...")}),
    };
}

// Unlike the menu, the buttons depend on no state, so they are built once and handed out by
// reference. An entry with id 0 separates groups.
const std::vector<ui::ToolButton>& CMainFrame::ToolBar() {
    static const std::vector<ui::ToolButton> buttons = {
        {kCmdFileOpen, "Open"},
        {0, ""},
        {kCmdZoomAll, "Zoom All"},
        {kCmdZoomLast, "Zoom Last"},
        {kCmdZoomIn, "Zoom In"},
        {kCmdZoomOut, "Zoom Out"},
        {kCmdZoomWindow, "Zoom Window"},
        {0, ""},
        {kCmdAssignLastHit, "Last Hit"},
        {kCmdAssignCornerHit, "Corner Hit"},
        {kCmdUndo, "Undo"},
        {kCmdPartsRotation, "Rotation"},
    };
    return buttons;
}

// Order matters: the texts come first because the status bar reads them, and the canvas last
// because it is given this frame to write its status texts to. Until the canvas exists
// CommandEnabled answers false for all commands.
CMainFrame::CMainFrame(CPartReleaseApp& app, bool person)
    : ui::FrameWindow(kPartReleaseAppName, 800, 600), app_(app), person_(person) {
    setFrameStrings();
    // Remembers the list the first menu is built from, so that RefreshMenu has something to
    // compare with.
    menuRecent_ = CurrentRecentFiles().GetEntries();
    setMenu(MenuBar());
    setToolBar(ToolBar());
    // sizeof counts the terminating zero of the text, hence the minus one before multiplying.
    createStatusBar({ui::StatusPane{0, true},
                     ui::StatusPane{static_cast<int>(sizeof kCoordPaneText - 1) *
                                        kPanePixelsPerChar,
                                    false},
                     ui::StatusPane{static_cast<int>(sizeof kUnitPaneText - 1) *
                                            kPanePixelsPerChar +
                                        8,
                                    false}});
    statusBar()->setText(0, ui::loadString(ui::kIdsIdleMessage));
    statusBar()->setText(1, "");
    statusBar()->setText(2, "");
    addAccelerator("Ctrl+N", kCmdFileNew);
    addAccelerator("Ctrl+O", kCmdFileOpen);
    addAccelerator("Ctrl+S", kCmdFileSave);
    addAccelerator("Ctrl+P", kCmdPrint);
    addAccelerator("Ctrl+A", kCmdZoomAll);
    addAccelerator("PgDown", kCmdZoomIn);
    addAccelerator("Ctrl+L", kCmdZoomLast);
    addAccelerator("PgUp", kCmdZoomOut);
    addAccelerator("Ctrl+W", kCmdZoomWindow);
    addAccelerator("Ctrl+Z", kCmdUndo);
    // The canvas is given the application's document and this frame, so the application has to
    // outlive the frame; main declares them in that order.
    canvas_ = std::make_unique<Canvas>(app_.GetDocument(), *this);
    setView(*canvas_);
}

CMainFrame::~CMainFrame() {
    // Released by hand while the rest of the frame is still whole, since the canvas was given a
    // reference to it.
    canvas_.reset();
}

// Places the frame first, lets the pending window messages run, and then starts the view, so the
// first update comes after the messages of the new placement.
void CMainFrame::ShowFirst() {
    // The stored normal position counts only when both its corners lie on the display.
    const int* r = app_.m_rectFrame;
    const ui::Rect screen = ui::screenRect();
    // Right and bottom are exclusive. On a display from 0 to 1024 a corner at x = 1023 counts as
    // visible and one at 1024 does not, so a frame reaching exactly to the edge falls back to the
    // default position.
    const auto onScreen = [&screen](int x, int y) {
        return x >= screen.left && x < screen.right && y >= screen.top && y < screen.bottom;
    };
    ui::Placement p;
    p.maximized = app_.m_bMaximized != 0;
    // The size test also catches the all-zero rectangle that ReadProfile leaves when nothing
    // usable was stored. The maximised state is kept in either case.
    if (r[2] - r[0] > 0 && r[3] - r[1] > 0 && onScreen(r[0], r[1]) && onScreen(r[2], r[3]))
        p.normal = ui::Rect{r[0], r[1], r[2], r[3]};
    else
        p.normal = placement().normal;
    setPlacement(p);
    ui::pumpMessages();
    canvas_->OnInitialUpdate();
}

void CMainFrame::RefreshMenu() {
    // Only when the list changed: a new menu bar lays the frame out again.
    const std::vector<std::string>& recent = CurrentRecentFiles().GetEntries();
    // The comparison includes the order, so the same files in another sequence also rebuild the
    // menu.
    if (recent == menuRecent_)
        return;
    menuRecent_ = recent;
    setMenu(MenuBar());
}

// Stores the normal rectangle even when the frame is maximised, so the next start can restore
// both. It has to run while the window exists: ExitInstance writes these fields to the profile
// after the frame is destroyed.
void CMainFrame::KeepPlacement() {
    const ui::Placement p = placement();
    app_.m_bMaximized = p.maximized ? 1 : 0;
    app_.m_rectFrame[0] = p.normal.left;
    app_.m_rectFrame[1] = p.normal.top;
    app_.m_rectFrame[2] = p.normal.right;
    app_.m_rectFrame[3] = p.normal.bottom;
}

// ---- the status panes -------------------------------------------------------------------------

void CMainFrame::SetStatusText(const std::string& text) {
    if (ui::StatusBar* bar = statusBar())
        bar->setText(0, text);
}

void CMainFrame::SetCoordinateText(double x, double y, int metric) {
    // Metric coordinates arrive in a unit ten times the displayed one: x = 12.345 is shown as
    // 123.45 with two decimals. Otherwise the value is shown unscaled with four.
    if (ui::StatusBar* bar = statusBar())
        bar->setText(1, metric == 1 ? NsFormat("%.2f, %.2f", 10 * x, 10 * y)
                                    : NsFormat("%.4f, %.4f", x, y));
}

void CMainFrame::SetUnitText(int metric) {
    if (ui::StatusBar* bar = statusBar())
        bar->setText(2, metric == 1 ? "mm" : "in");
}

// ---- the host ---------------------------------------------------------------------------------

bool CMainFrame::PromptFile(const FilePrompt& prompt, std::string& path) {
    // The path is written only when a file was chosen; after a cancelled dialog the caller's text
    // stays as it was.
    ui::FilePickOptions options;
    options.title = prompt.title;
    options.filter = prompt.filter;
    options.folder = prompt.initialFolder;
    options.name = prompt.initialName;
    options.save = !prompt.open;
    // The single flag bit that is read here. The save prompt's 0x806 contains it and asks before
    // overwriting; the open prompt's 0x100C does not.
    options.overwritePrompt = (prompt.flags & 0x2) != 0;
    options.defaultExtension = prompt.defaultExt;
    std::vector<std::string> paths;
    if (ui::FilePick(options, paths) != 1 || paths.empty())
        return false;
    path = paths.front();
    return true;
}

int CMainFrame::ChooseAngleDialog(int currentIndex, const bool hasBlock[4], int mode) {
    // Anything but OK becomes 0, which ChooseAngle takes as cancelled, so a real choice has to
    // start at 1.
    DlgWin dialog(currentIndex, hasBlock, mode, CurrentProcessState().programPath);
    return dialog.doModal() == ui::kIdOk ? dialog.Choice() : 0;
}

void CMainFrame::RefreshMainWindow() {
    // Invalidating is followed at once by the update because EditInNcReplay hides the frame
    // straight afterwards and then waits for another program.
    canvas_->Invalidate(nullptr);
    canvas_->UpdateWindow();
}

void CMainFrame::UpdateViews(int hint, const BoundingBox* box, Element* element) {
    canvas_->Logic().OnUpdate(hint, box, element);
}

SuctionCup* CMainFrame::GetCupModel() {
    return canvas_->Logic().GetCups();
}

void CMainFrame::DeleteCupModel() {
    // Destroys the cup model held by the view's logic, so a pointer obtained earlier from
    // GetCupModel must not be used after this.
    canvas_->Logic().CupModel().reset();
}

void CMainFrame::ForgetArmShownAtClick() {
    canvas_->Logic().ForgetArmShownAtClick();
}

void CMainFrame::CloseArmPanel() {
    canvas_->CloseArmPanel();
}

// ---- commands ---------------------------------------------------------------------------------

bool CMainFrame::CommandEnabled(int id) const {
    // The canvas is missing while the constructor sets up the menu and toolbar, and again once the
    // destructor has released it.
    if (!canvas_)
        return false;
    CPartReleaseDoc& doc = app_.GetDocument();
    switch (id) {
    case kCmdFileNew:
        return doc.CanClearOrZoom();
    case kCmdFileSave:
    case kCmdFileSaveAs:
        return doc.CanSave();
    case kCmdPartsRotation:
        return CPartReleaseDoc::CanRotate();
    default:
        // The canvas gives no answer for commands it does not know. Those count as enabled, which
        // is how Open, About and Exit stay available.
        return canvas_->CommandEnabled(id).value_or(true);
    }
}

void CMainFrame::onInitMenuPopup(ui::MenuPopup& popup) {
    for (int i = 0; i < popup.count(); ++i) {
        const int id = popup.id(i);
        // Entries without a command id have neither an enable state nor a check mark to set.
        if (id == 0)
            continue;
        // The placeholder needs its own test: the general rule below knows nothing of the recent
        // list and could leave it enabled.
        if (id == kCmdRecentFile1 && CurrentRecentFiles().GetEntries().empty()) {
            popup.enable(i, false);
            continue;
        }
        popup.enable(i, CommandEnabled(id));
        if (id == kCmdAssignLastHit || id == kCmdAssignCornerHit)
            popup.check(i, canvas_->CommandChecked(id));
        else if (id == kCmdViewToolBar)
            popup.check(i, toolBarVisible());
        else if (id == kCmdViewStatusBar)
            popup.check(i, statusBarVisible());
    }
}

// Tests the enable state again before acting, so a command that arrives without its menu having
// been opened, such as a shortcut, obeys the same rules.
void CMainFrame::onCommand(int id) {
    CPartReleaseDoc& doc = app_.GetDocument();
    if (!CommandEnabled(id))
        return;
    switch (id) {
    case kCmdFileNew:
        doc.OnClearWindow();
        break;
    case kCmdFileOpen:
        app_.OnFileOpen();
        break;
    case kCmdFileSave:
    case kCmdFileSaveAs:
        doc.OnFileSaveAs();
        break;
    case kCmdPartsRotation:
        app_.OnPartsRotation();
        break;
    case kCmdPrintSetup: {
        ui::PrintSetupDialog setup(ui::programPrintSetup());
        setup.doModal();
        break;
    }
    case kCmdAppAbout: {
        CAboutDlg about;
        about.doModal();
        break;
    }
    // Leaves without the menu refresh below, because the frame has been asked to close.
    case kCmdAppExit:
        requestClose();
        return;
    case kCmdViewToolBar:
        showToolBar(!toolBarVisible());
        break;
    case kCmdViewStatusBar:
        showStatusBar(!statusBarVisible());
        break;
    default:
        if (id >= kCmdRecentFile1 && id < kCmdRecentFile1 + RecentFileList::kSize) {
            // A copy on purpose: opening a document changes the recent list, and a reference into
            // that list could become invalid while OpenDocumentFile still uses the path. The bound
            // below also covers the empty list's placeholder, where index 0 finds nothing.
            const std::vector<std::string> recent = CurrentRecentFiles().GetEntries();
            const std::size_t index = static_cast<std::size_t>(id - kCmdRecentFile1);
            if (index < recent.size())
                app_.OpenDocumentFile(recent[index]);
            break;
        }
        // What is left, such as zooming, assigning, undo and printing, belongs to the canvas.
        canvas_->RunCommand(id);
        break;
    }
    // Opening, clearing or saving may have changed the recent files; RefreshMenu returns early if
    // they did not.
    RefreshMenu();
}

// The document is asked first and can keep the frame open, so the placement is stored and the arm
// panel closed only once the closing is certain.
bool CMainFrame::onClose() {
    if (!app_.GetDocument().CanCloseFrame())
        return false;
    KeepPlacement();
    canvas_->CloseArmPanel();
    return true;
}
