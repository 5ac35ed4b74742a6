// The main frame: menus and toolbar over the command table, status bar, close and placement.
#include "workbench/app/mainframe.h"

#include "workbench/app/batchnestingdlg.h"
#include "workbench/app/filechoosers.h"
#include "workbench/app/missingsptooldlg.h"
#include "workbench/app/ncimportdlg.h"
#include "workbench/app/selectdlgs.h"
#include "workbench/app/shelldialogs.h"
#include "workbench/app/stordexloaddlg.h"

#include "workbench/chain/chainsteps.h"
#include "workbench/chain/gcodeview.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolmodes.h"
#include "workbench/chain/toolstorage.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/gridmouse.h"
#include "workbench/entry/groupmanager.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/printout.h"
#include "workbench/entry/runcommands.h"
#include "workbench/entry/staging.h"
#include "workbench/entry/stordexload.h"
#include "workbench/entry/utilitycommands.h"
#include "workbench/entry/viewcommands.h"
#include "workbench/results/unloadingdata.h"

#include "extlibs/armparam/armparam.h"
#include "extlibs/setup/nstsetup.h"
#include "outside/cellparam/cellparam.h"
#include "outside/partgrouper/partgrouper.h"

#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <cstddef>
#include <map>

namespace workbench {

namespace {

// Builds the frame's menus, keys and toolbar and turns a command id into a call on the parts-entry
// view or on the entry and chain libraries. A command passes through onCommand, which applies the
// enabling rule, and then runCommand, which does the work; onInitMenuPopup uses the same rules to
// grey menu items. The view is the shared state: its grid edit, current row and column widths feed
// both the commands and the rules. The constructor reads the kept column widths,
// RestoreWindowPlacement reads the window position, and onClose writes both back unless an open
// drawing window makes it refuse.
const char* const kDrawingOpen = "Drawing window is open. \nPlease close drawing window first. ";

// "Configuration &Templates...": the machines' stored configurations (NstSetup's dialog 152).
constexpr int kCmdConfigurationTemplates = 32814;
// "S&tordex Load...": programs loaded back from the setup-data server.
constexpr int kCmdStordexLoad = 32810;
constexpr int kCmdKzParameters = 32832;
// The parts-entry files, the filler parts and the reload (32793 and 32806 are the keys' twins of
// 32800 and 32773).
constexpr int kCmdLoadMrp = 32786;
constexpr int kCmdSaveMrp = 32787;
constexpr int kCmdLoadFiller = 32791;
constexpr int kCmdSaveFiller = 32790;
constexpr int kCmdReload = 32800;
constexpr int kCmdReloadKey = 32793;
constexpr int kCmdNestingConfiguration = 32773;
constexpr int kCmdNestingConfigurationKey = 32806;
constexpr int kCmdToolChange = 32774;
constexpr int kCmdToolPriority = 32775;
constexpr int kCmdUsedTool = 32777;
// F1: the help command's key.
constexpr int kCmdHelpKey = 57670;
constexpr int kCmdUnloadingLayout = 32803;
// "Nesting &Group..." and "&JRW Parameters...": the maker's dialogs PartGrouper and CellParam.
constexpr int kCmdNestingGroup = 32802;
constexpr int kCmdJrwParameters = 32804;

// PartGrouper reads and reorders the regular table's lines by these offsets.
static_assert(sizeof(PartsData) == kGrouperLineSize);
// The Nesting Group command hands the table over as raw bytes, so a field that moved or changed
// size would still compile there and be read wrongly. These checks stop the build instead.
static_assert(offsetof(PartsData, part_path) == kGrouperPathOffset);
static_assert(sizeof(PartsData::part_path) == kGrouperPathSize);
// These two offsets are measured inside NsPartsRecord, while the path offset above is measured
// inside PartsData.
static_assert(offsetof(NsPartsRecord, part_name) == kGrouperPartNameOffset);
static_assert(offsetof(NsPartsRecord, quantity) == kGrouperQuantityOffset);
// With equal capacities, even a completely full regular table stays within the number of lines the
// grouper accepts.
static_assert(kPartsTableSize == kGrouperMaxLines);

// The workbench menu, menu by menu, from the command table.
std::vector<ui::MenuItem> menuBar() {
    std::vector<ui::MenuItem> bar;
    for (const std::string& menu : EntryMenus()) {
        std::vector<ui::MenuItem> items;
        // Menus follow the order of EntryMenus and items the order of the command table. A command
        // whose menu text matches no entry of EntryMenus gets no item, though its id can still
        // arrive from a key or button.
        for (const EntryCommand& c : EntryCommands())
            if (menu == c.menu)
                items.push_back(ui::MenuItem::command(c.id, c.text));
        bar.push_back(ui::MenuItem::subMenu(menu, items));
    }
    return bar;
}

// The prompt strings the status bar shows for the commands the system describes.
void setPrompts() {
    ui::setString(ui::kIdsIdleMessage, "Ready");
    ui::setString(kCmdNesting, "Executes the nesting process\nNesting");
    ui::setString(kCmdPrint, "Print the active document\nPrint");
    ui::setString(32803, "Predefine unloading layout for KZ/KZ-UL or QVT unloader\nUnloading "
                         "Layout");
}

// The keys of the workbench menu's commands, as its texts show them ("&Print\tCtrl+P"), and F1
// for help. A key runs its command only while the command is enabled (onCommand).
struct MainFrameAccelerator {
    const char* keys;
    int id;
};
constexpr MainFrameAccelerator kMainFrameAccelerators[] = {
    {"Ctrl+N", kCmdNew},   {"Ctrl+Z", kCmdUndo}, {"Ctrl+Y", kCmdRedo},
    {"Ctrl+P", kCmdPrint}, {"F1", kCmdHelpKey},
};

} // namespace

// The toolbar's buttons are this workbench's choice: the parts-entry files, the two runs and About.
const std::vector<ui::ToolButton> kToolBar = {
    {32786, "Load"}, {32787, "Save"},      {0, ""}, {kCmdNesting, "Nesting"}, {kCmdBatch, "Batch"},
    {0, ""},         {kCmdAbout, "About"},
};

CMainFrame::CMainFrame() : ui::FrameWindow("ORVANE", 900, 640) {
    setPrompts();
    setMenu(menuBar());
    createStatusBar({ui::StatusPane{0, true}, ui::StatusPane{40, false}, ui::StatusPane{40, false},
                     ui::StatusPane{40, false}});
    setToolBar(kToolBar);
    for (const MainFrameAccelerator& a : kMainFrameAccelerators)
        addAccelerator(a.keys, a.id);
    view_.setFrame(this);
    setView(view_);
    widths_ = ReadMainGridWidths();
    // The view gets the widths for its grid, while widths_ keeps the values as read, because
    // onClose needs them beside the current ones.
    view_.keptWidths() = widths_;
    InitNcFileExtension();
    doc_.OnNewDocument();
}

CMainFrame::~CMainFrame() = default;

// Text sent while there is no status bar is dropped without an error.
void CMainFrame::ShowStatusText(const std::string& text) {
    if (ui::StatusBar* bar = statusBar())
        bar->setText(0, text);
}

// The pump runs after the capture and the cursor are set, so messages already queued are handled
// before the caller starts its work. Handlers may therefore run inside this call.
void CMainFrame::BeginLongOperation() {
    captureMouse();
    setWaitCursor(true);
    ui::pumpMessages();
}

// Must follow every BeginLongOperation, also on the caller's early returns; otherwise the mouse
// stays captured and the wait cursor stays on.
void CMainFrame::EndLongOperation() {
    releaseMouse();
    setWaitCursor(false);
}

void CMainFrame::RestoreWindowPlacement() {
    WindowPos pos;
    if (ReadWindowPos(pos)) {
        ui::Placement p;
        // Only the maximised state is carried over. The rectangle is set as the normal one even
        // then, so leaving the maximised state returns the window to its earlier size.
        p.maximized = pos.showCmd == kShowMaximized;
        p.normal = ui::Rect{pos.left, pos.top, pos.right, pos.bottom};
        showToolBar(true);
        showStatusBar(true);
        setPlacement(p);
    }
    show();
}

// The state is fetched from the view on each call, so the answer follows the row and job as they
// are now and must not be cached.
bool CMainFrame::isCommandEnabled(int id) {
    return IsEntryCommandEnabled(id, view_.enablingState());
}

void CMainFrame::onInitMenuPopup(ui::MenuPopup& popup) {
    // One snapshot serves the whole popup, so its items are judged alike. Entries with id 0 are
    // left as they are; grid popup commands are judged by the grid's row and the others by the
    // snapshot.
    const EnablingState state = view_.enablingState();
    for (int i = 0; i < popup.count(); ++i)
        if (const int id = popup.id(i))
            popup.enable(i, IsPopupCommand(id) ? IsPopupCommandEnabled(id, view_.grid().row())
                                               : IsEntryCommandEnabled(id, state));
}

void CMainFrame::onCommand(int id) {
    // A command runs only while its rule enables it (a key or button may ask at any time).
    if (FindEntryCommand(id) && !isCommandEnabled(id))
        return;
    // An id the command table does not hold skips the test above and arrives here unconditionally.
    runCommand(id);
}

namespace {

// The part remover's parameter file of the current machine, edited through ArmParam with the
// template of the unloader's KZ type (FNCONF.DAT).
void EditKzParameters() {
    const std::string path = KzParameterFile();
    // This is only a notice: the editor still opens on the missing path, whereas the two failures
    // below end the command.
    if (!winpath::exists(path))
        ui::messageBox("File does not exist. \n" + path + " ");
    NsFnConfRecord fnconf{};
    if (!Read_FNCONF(fnconf)) {
        ui::messageBox("Failed to read FNCONF.DAT");
        return;
    }
    // The type and the template name must agree, as both go to the editor. Type 1 takes the P V2
    // template and 2 the L V2 one; any other value, say 7, is turned into 0 and keeps the P V1
    // name set here.
    int type = fnconf.kz_type;
    const char* name = "KZ_P_V1_TEMPLATE.DAT";
    if (type == 1)
        name = "KZ_P_V2_TEMPLATE.DAT";
    else if (type == 2)
        name = "KZ_L_V2_TEMPLATE.DAT";
    else
        type = 0;
    std::string templatePath;
    NsMakeDataPath(name, templatePath);
    if (!winpath::exists(templatePath)) {
        ui::messageBox("File open error\nKZ parameter template file not found");
        return;
    }
    // Two separate writable buffers, each an empty string with room for its terminator only.
    char none1[1] = "", none2[1] = "";
    ArmParameter_V2(path.c_str(), templatePath.c_str(), type, none1, none2);
}

} // namespace

// Grid popup ids go to the view before the switch is tried. No enabling rule is tested here, so
// calls belong behind onCommand. Cases that change the machine, the mode or the run first call
// CommitAndCheckDrawing and stop when it returns false.
void CMainFrame::runCommand(int id) {
    if (IsPopupCommand(id)) {
        view_.PopupCommand(id);
        return;
    }
    switch (id) {
    case kCmdNesting:
        OnNesting(&view_);
        view_.ShowMachineName();
        return;
    case kCmdBlankNesting:
        OnBlankPartsNesting(&view_);
        return;
    case kCmdCreateTurretByParts:
        CreateTurretByParts(&view_);
        return;
    case kCmdBatch:
        if (!CommitAndCheckDrawing())
            return;
        PrepareBatchCommand();
        RunBatchNestingDialog();
        // The columns are shown again however the dialog ended, since its result is not looked at.
        view_.ShowEntryColumns();
        return;
    case kCmdExit:
        // The cell being typed is committed before the close is requested. The request can still
        // be refused by onClose, and the committed value then stays in the grid.
        view_.CommitGridEdit();
        requestClose();
        return;
    case kCmdAbout: {
        CAboutDlg about;
        about.doModal();
        return;
    }
    case kCmdViewToolbar:
        showToolBar(!toolBarVisible());
        return;
    case kCmdViewStatusBar:
        showStatusBar(!statusBarVisible());
        return;
    case kCmdDelete:
        view_.DeleteCommand();
        return;
    case kCmdMachineSelect:
        if (CommitAndCheckDrawing())
            SelectMachine();
        return;
    case kCmdChangeMode: {
        if (!CommitAndCheckDrawing())
            return;
        {
            // Both tables are written inside the scope, and the braces end it before the mode
            // dialog opens, so the dialog does not run under the temporary table selection.
            RegularTableScope regular;
            WriteRegularParts();
            WriteFillerParts();
        }
        RunChangeModeDialog();
        // Runs after the dialog, also when it was cancelled, so the folders are made for whatever
        // mode is then in force.
        MakeWorkFolders();
        return;
    }
    case kCmdConfigurationTemplates:
        DlgNstMacConf(nullptr);
        return;
    case kCmdKzParameters:
        EditKzParameters();
        return;
    case kCmdNestingGroup:
        // The library works on the table and gets the dialog as a callback. The cast to bytes
        // relies on the layout checks at the top, and regular.count tells the grouper how many
        // lines are in use.
        OnNestingGroup(view_, [this](PartsTable& regular, std::string& path) {
            return PartGrouper(&view_, this, reinterpret_cast<unsigned char*>(regular.data()),
                               regular.count, path);
        });
        return;
    case kCmdJrwParameters:
        // The cell's values in the machine's unit: metric unless the unit byte is 'E'.
        if (CommitAndCheckDrawing())
            CellParam(entry::currentMachineUnit() != 'E' ? 1 : 0, 1);
        return;
    case kCmdUnloadingLayout:
        if (CommitAndCheckDrawing())
            OnUnloadingLayout(&view_);
        return;
    case kCmdStordexLoad:
        // The load reaches its dialogs through these two registered functions, so both must be set
        // before OnStordexLoad is called.
        SetStordexLoadDialog(RunStordexLoadDialog);
        SetMissingSpToolAsk(RunMissingSpToolDialog);
        OnStordexLoad();
        return;
    case kCmdNew:
    case kCmdDeleteAll:
        ClearAllCommand(view_);
        return;
    case kCmdUndo:
        Undo();
        return;
    case kCmdRedo:
        Redo();
        return;
    case kCmdErase:
        DeleteSelectedLines();
        return;
    case kCmdLoadMrp:
        // The chooser is passed as a function, which leaves it to the command whether and when to
        // ask for a file. Its argument is 1 for loading and 0 in both save commands.
        LoadMrpCommand(view_, [] { return ChooseMrpFile(1); });
        return;
    case kCmdSaveMrp:
        // Save and Save As differ only in this first argument; they share the chooser.
        SaveMrpCommand(true, [] { return ChooseMrpFile(0); });
        return;
    case kCmdSaveAs:
        SaveMrpCommand(false, [] { return ChooseMrpFile(0); });
        return;
    case kCmdLoadFiller:
        LoadFillerCommand(view_);
        return;
    case kCmdSaveFiller:
        SaveFillerCommand();
        return;
    case kCmdReload:
    case kCmdReloadKey:
        ReloadPartsCommand(view_);
        return;
    case kCmdNestingConfiguration:
    case kCmdNestingConfigurationKey:
        NestingConfigurationCommand(view_, [this] { return DlgNstSetup(&view_, 0, 0); });
        return;
    case kCmdToolChange:
        ToolChangeCommand(false);
        return;
    case kCmdToolPriority:
        ToolChangeCommand(true);
        return;
    case kCmdUsedTool:
        UsedToolCommand(view_);
        return;
    case kCmdPrint:
        PrintEntryList();
        return;
    case 32801:
    case 32816:
    case 32826:
    case 32827:
    case 32834:
    case 32835:
    case 32837:
    case 32838:
    case kCmdHelpTopics:
    case kCmdHelpKey:
        // These ids share one entry point that tells them apart by id. The NC import dialog goes
        // along as a callback, so the entry library need not depend on this dialog class.
        RunUtilityCommand(id, &view_, [] { RunNcImportDialog(); });
        return;
    case kCmdBlankSheetRegistration:
    case kCmdNestingDataManager:
    case kCmdGcodeManager:
    case kCmdMachineParameterManager:
    case kCmdLastHitAssignment:
    case kCmdZrnCommonLinePattern:
    case kCmdDxfToSpecialTool:
        RunToolCommand(&view_, id);
        return;
    case kCmdDrawing:
        // The commit comes first so that the current row is read only after the pending edit has
        // been taken over.
        view_.CommitGridEdit();
        ShowEntryDrawing(view_.enablingState().currentRow);
        return;
    case kCmdDxfAnalyzerMenu:
        view_.CommitGridEdit();
        RunDxfAnalyzer(&view_, view_.enablingState().currentRow);
        return;
    default:
        // A command that is in the table but has no case here tells the user it is not available.
        // An id unknown to the table is ignored silently.
        if (const EntryCommand* c = FindEntryCommand(id))
            ui::messageBox(NotAvailableText(*c));
        return;
    }
}

bool CMainFrame::onClose() {
    // Tested before anything is written, so a refused close leaves the saved settings as they
    // were.
    if (DrawingWindowOpen()) {
        ui::messageBox(kDrawingOpen);
        return false;
    }
    setWaitCursor(true);
    GroupManagerMode(view_, 4, "");
    MainGridWidths current{};
    for (int col = 0; col < kEntryColumns; ++col)
        current[static_cast<std::size_t>(col)] = view_.grid().colWidth(col);
    // Takes the widths as read at start together with those the grid has now, and the result
    // becomes the kept set.
    widths_ = WriteMainGridWidths(widths_, current);
    const EntrySettings& settings = WorkbenchEntrySettings();
    WriteModeInputs(KeptModeInputs(), settings.nestingMode, settings.inputFolder,
                    settings.fileTypeIndex);
    const ui::Placement p = placement();
    WindowPos pos;
    // Minimised is tested first, so a window minimised from the maximised state is saved as
    // minimised and opens normal next time.
    pos.showCmd = p.minimized ? kShowMinimized : p.maximized ? kShowMaximized : kShowNormal;
    pos.minX = pos.minY = pos.maxX = pos.maxY = -1;
    // The normal rectangle is saved rather than the visible one; a maximised window would
    // otherwise lose its restored size.
    pos.left = p.normal.left;
    pos.top = p.normal.top;
    pos.right = p.normal.right;
    pos.bottom = p.normal.bottom;
    WriteWindowPos(pos);
    setWaitCursor(false);
    return true;
}

void CMainFrame::onSize(int cx, int cy) {
    // The base class handles the new size first, and the view rectangle is read after it. The
    // controls get the height from the view's top to the bottom of the client area: with cy 640
    // and top 50 that is 590.
    ui::FrameWindow::onSize(cx, cy);
    const ui::Rect r = viewRect();
    view_.placeControls(r.width(), cy - r.top);
}

} // namespace workbench
