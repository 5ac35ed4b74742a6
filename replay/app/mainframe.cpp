// The main frame of NcReplay.
#include "replay/app/mainframe.h"

#include "replay/app/commandline.h"
#include "replay/app/prepare.h"
#include "replay/edit/remnantcutdlg.h"
#include "replay/edit/workcopy.h"
#include "replay/panel/anglechoicedlg.h"
#include "replay/panel/printoptiondlg.h"
#include "replay/sim/simrun.h"

#include "datalib/nsspawn.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"
#include "platform/ui/filepick.h"
#include "platform/ui/print.h"

#include <cstdio>

namespace {

using ui::MenuItem;

// The laser direction entry has to stay third in its menu (index 2), because onInitMenuPopup
// removes it only at that position. Elsewhere it would stay visible for programs that have no use
// for it.
std::vector<MenuItem> replayMenu() {
    return {MenuItem::subMenu("&File",
                              {MenuItem::command(kIdFileSave, "&Save\tCtrl+S"),
                               MenuItem::command(kIdFileSaveAs, "Save &As..."), MenuItem::line(),
                               MenuItem::command(kIdFilePrint, "&Print...\tCtrl+P"),
                               MenuItem::command(kIdFilePrintPreview, "Print Pre&view"),
                               MenuItem::command(kIdFilePrintSetup, "P&rint Setup..."),
                               MenuItem::line(), MenuItem::command(kIdAppExit, "E&xit")}),
            MenuItem::subMenu("&Drawing",
                              {MenuItem::command(kIdZoomAll, "Zoom &All"),
                               MenuItem::command(kIdZoomIn, "Zoom &In\tPgUp"),
                               MenuItem::command(kIdZoomOut, "Zoom &Out\tPgDown"),
                               MenuItem::command(kIdZoomLast, "Zoom &Last"),
                               MenuItem::command(kIdZoomWindow, "Zoom &Window\tCtrl+W"),
                               MenuItem::line(), MenuItem::command(kIdStepStart, "S&tep Start"),
                               MenuItem::command(kIdStepCancel, "Step &Cancel")}),
            MenuItem::subMenu("&Option",
                              {MenuItem::command(kIdPrintOptions, "&Print..."),
                               MenuItem::command(kIdOtCheck, "Enable &OT Check on Single Part"),
                               MenuItem::command(kIdLaserDirection, "&Laser direction")}),
            MenuItem::subMenu("&Help", {MenuItem::command(kIdAppAbout, "&About NcReplay...")})};
}

const std::vector<ui::ToolButton> kReplayToolBar = {
    {kIdFileSave, "Save"},     {kIdFilePrint, "Print"},   {0, ""},
    {kIdZoomAll, "All"},       {kIdZoomIn, "In"},         {kIdZoomOut, "Out"},
    {kIdZoomWindow, "Window"}, {kIdZoomLast, "Last"},     {0, ""},
    {kIdStepStart, "Step"},    {kIdStepCancel, "Cancel"}, {0, ""},
    {kIdAppAbout, "About"}};

} // namespace

CAboutDlg::CAboutDlg() : ui::Dialog("About RovAvoz", 180, 56) {
    add(ui::ControlKind::Static, ui::kIdStatic, "NcReplay Version 5.0.1", 40, 12, 120, 8);
    add(ui::ControlKind::DefPushButton, ui::kIdOk, "OK", 124, 34, 48, 14);
}

CMainFrame::CMainFrame() : ui::FrameWindow("NcReplay", 900, 650) {
    ui::setString(ui::kIdsIdleMessage, "Ready");
    setMenu(replayMenu());
    createStatusBar({ui::StatusPane{0, true}, ui::StatusPane{170, false}, ui::StatusPane{36, false},
                     ui::StatusPane{36, false}, ui::StatusPane{36, false}});
    setToolBar(kReplayToolBar);
    setView(view_);
    view_.setHost(this);
    InstallPatternEditors(view_);
    addAccelerator("PgUp", kIdZoomIn);
    addAccelerator("PgDown", kIdZoomOut);
    addAccelerator("Ctrl+W", kIdZoomWindow);
    addAccelerator("Ctrl+S", kIdFileSave);
    // The view owns the timers, and the frame takes only the editor's tick from it. The hooks
    // capture this frame, so they must not be called after it is gone.
    view_.timerHook = [this](int id) {
        if (id == kIdEditorTimer)
            OnEditorTimer();
    };
    doc_.titleChanged = [this](const std::string& name) { SetTitle(name); };
    // False on cancel or an empty choice, with path left as it was.
    doc_.chooseFile = [](const std::string& filter, const std::string& folder,
                         const std::string& name, std::string& path) {
        ui::FilePickOptions options;
        options.title = "Save As";
        options.filter = filter;
        options.folder = folder;
        options.name = name;
        options.save = true;
        options.overwritePrompt = true;
        std::vector<std::string> paths;
        if (!ui::FilePick(options, paths) || paths.empty())
            return false;
        path = paths.front();
        return true;
    };
    ReplayState().host = this;
}

CMainFrame::~CMainFrame() {
    // The host is cleared only while it is still this frame, so a host registered later is not
    // removed.
    if (ReplayState().host == this)
        ReplayState().host = nullptr;
    // OnEditorTimer nulls editor_ once it has closed it, so a handle found here belongs to an
    // editor whose end was not handled, and it is not closed twice.
    if (editor_)
        process::close(editor_);
    // The frame's end writes the settings back and drops the temporary machine file.
    WriteReplaySettings();
    DeleteTempMachineFile();
}

void CMainFrame::SetStatusText(int pane, const std::string& text) {
    if (ui::StatusBar* bar = statusBar())
        bar->setText(pane, text);
}

void CMainFrame::SetTitle(const std::string& title) {
    // "ABC" gives the caption "ABC - NcReplay", an empty title just "NcReplay".
    title_ = title;
    setCaption(title.empty() ? "NcReplay" : title + " - NcReplay");
}

bool CMainFrame::FirstUpdate() {
    // The view goes first, so that the tool bar is refreshed from the state its first update
    // leaves behind.
    const bool goOn = view_.FirstUpdate();
    updateToolBar();
    return goOn;
}

void CMainFrame::FirstTimeSteps() {
    doc_.ReadQuantityFile();
}

// Without a display no dialog can be answered, so the base class decides. With one, -1 tells the
// caller that the user cancelled.
int CMainFrame::ChooseAngle(const std::array<bool, 4>& hasData) {
    const ui::Application* app = ui::Application::instance();
    if (!app || !app->hasDisplay())
        return ReplayHost::ChooseAngle(hasData);
    CAngleChoiceDlg dialog(hasData);
    return dialog.doModal() == ui::kIdOk ? dialog.angle() : -1;
}

void CMainFrame::Resimulate() {
    // An open panel runs the resimulation itself; without one the view is reset directly.
    if (CGcodePanelDlg* panel = view_.panel())
        panel->ResimulateAfterEdit();
    else
        view_.Reset();
}

void CMainFrame::EnableUndoRedo(bool undo, bool redo) {
    if (CGcodePanelDlg* panel = view_.panel())
        panel->EnableUndoRedo(undo, redo);
}

void CMainFrame::SelectLine(int line) {
    if (CGcodePanelDlg* panel = view_.panel())
        panel->SelectLine(line);
}

void CMainFrame::StopStepTimer() {
    if (CGcodePanelDlg* panel = view_.panel())
        panel->StopRun();
}

void CMainFrame::RestoreWindowPlacement() {
    // The text holds ten numbers: flags, show value, the minimised and maximised positions, and
    // the normal rectangle. If fewer can be read, as with the empty default, the window keeps its
    // present placement. The bars are shown before that check and so appear in either case.
    const std::string text =
        nstsettings::getProfileString(kReplayProfile, "Settings", "WindowPos", "");
    unsigned flags = 0, show = 0;
    int minX, minY, maxX, maxY, left, top, right, bottom;
    showToolBar(true);
    showStatusBar(true);
    if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &minX, &minY,
                    &maxX, &maxY, &left, &top, &right, &bottom) != 10)
        return;
    ui::Placement p;
    p.normal = ui::Rect{left, top, right, bottom};
    // "2,3,-1,-1,-1,-1,10,20,910,670" opens maximised, with 10,20,910,670 as the rectangle to
    // return to.
    p.maximized = (flags & 2) != 0 || show == 3;
    p.minimized = false; // a minimised or hidden placement opens normal
    setPlacement(p);
}

void CMainFrame::SaveWindowPlacement() {
    const ui::Placement p = placement();
    char text[160];
    // Writes the ten numbers RestoreWindowPlacement expects, in the same order; the four -1 stand
    // for positions it reads but does not use. A window minimised from normal gives "0,2,..." and
    // opens normal next time, one that is also marked maximised gives "2,2,..." and opens
    // maximised.
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.maximized ? 2u : 0u,
                  p.minimized   ? 2u
                  : p.maximized ? 3u
                                : 1u,
                  -1, -1, -1, -1, p.normal.left, p.normal.top, p.normal.right, p.normal.bottom);
    nstsettings::writeProfileString(kReplayProfile, "Settings", "WindowPos", text);
}

bool CMainFrame::onClose() {
    // If the document refuses, the frame stays open and no setting is touched.
    if (!doc_.SaveModified())
        return false;
    SaveWindowPlacement();
    nstsettings::writeProfileInt(kReplayProfile, "Toolbar", "Visible", toolBarVisible() ? 1 : 0);
    // The panel's rectangle goes only into the settings in memory here. The destructor writes them
    // out later, so this has to happen while the panel still exists.
    if (CGcodePanelDlg* panel = view_.panel()) {
        const ui::Rect r = panel->clientRect();
        ReplayState().settings.subWinPos = {r.left, r.top, r.right, r.bottom};
    }
    return true;
}

bool CMainFrame::isCommandEnabled(int id) {
    // Saving depends on the document alone; the view decides about every other command.
    if (id == kIdFileSave)
        return !doc_.IsReadOnly();
    return view_.IsCommandEnabled(id);
}

void CMainFrame::onInitMenuPopup(ui::MenuPopup& popup) {
    // Entries with id 0 carry no command and are passed over.
    for (int i = 0; i < popup.count(); ++i)
        if (int id = popup.id(i))
            popup.enable(i, isCommandEnabled(id));
    const int laser = popup.indexOf(kIdLaserDirection);
    const int kind = ReplayState().sim.kind;
    ReplaySettings& s = ReplayState().settings;
    if (laser >= 0) {
        if (kind == 3 || kind == 5) {
            popup.check(laser, s.arrowReference != 0);
        } else {
            // Other program kinds have no laser direction, so a setting left from an earlier
            // program is switched off as well as hidden.
            s.arrowReference = 0;
            if (laser == 2)
                popup.remove(2);
        }
    }
    // Looked up after the possible removal, so the index fits the popup as it now is. The enable
    // below replaces the state that the loop gave this entry.
    const int ot = popup.indexOf(kIdOtCheck);
    if (ot >= 0) {
        popup.check(ot, ReplayState().sim.overTravelCheck);
        popup.enable(ot, !ReplayState().prepare.found.sch);
    }
}

void CMainFrame::onCommand(int id) {
    NcReplayState& st = ReplayState();
    // Asked again here because a shortcut can arrive without the menu having been opened and
    // refreshed.
    if (!isCommandEnabled(id))
        return;
    switch (id) {
    case kIdFileSave:
        doc_.OnSaveDocument();
        return;
    case kIdFileSaveAs:
        doc_.OnFileSaveAs();
        return;
    case kIdFilePrint:
        activate();
        view_.Print(ui::Application::instance() && ui::Application::instance()->hasDisplay());
        return;
    case kIdFilePrintPreview:
        view_.PrintPreview();
        return;
    case kIdFilePrintSetup: {
        ui::PrintSetupDialog dialog(ui::programPrintSetup());
        dialog.doModal();
        return;
    }
    case kIdAppExit:
        requestClose();
        return;
    case kIdAppAbout:
        showAbout();
        return;
    case kIdPrintOptions: {
        CPrintOptionDlg options;
        options.doModal();
        return;
    }
    case kIdLaserDirection:
        st.settings.arrowReference = st.settings.arrowReference ? 0 : 1;
        view_.Redraw();
        return;
    case kIdOtCheck: {
        // The flag is switched before the shown errors are rebuilt, so the new list goes by the
        // new setting.
        st.sim.overTravelCheck = !st.sim.overTravelCheck;
        BuildShownErrors();
        if (view_.panel()) {
            st.step.runTimer = 0;
            // The modified state is kept across the reset, because switching a check is no edit
            // and must not change whether the user is asked to save.
            const bool modified = doc_.IsModified();
            view_.Reset();
            doc_.SetModifiedFlag(modified);
        }
        view_.Redraw();
        return;
    }
    default:
        view_.RunCommand(id);
        return;
    }
}

void CMainFrame::showAbout() {
    CAboutDlg about;
    about.doModal();
}

// ---- the outside editor ----

int CMainFrame::StartEditor(const std::string& file) {
    // The snapshot and the file time are taken before the editor starts, so whatever it writes can
    // be told from the earlier state. Returns -1 when the editor did not start, 0 when there is no
    // timer to watch it and 1 when it is being watched. The frame is disabled only in the last
    // case, since only OnEditorTimer enables it again.
    SnapshotWorkCopy();
    RememberWorkTime(ReplayState().work.workCopy);
    editor_ = NsStartTextEditor(file);
    if (!editor_)
        return -1;
    view_.setTimer(kIdEditorTimer, 300);
    if (!view_.hasTimer(kIdEditorTimer))
        return 0;
    enable(false);
    return 1;
}

void CMainFrame::RememberWorkTime(const std::string& path) {
    workTime_ = winpath::modificationTime(path).value_or(winpath::FileTime{});
}

bool CMainFrame::WorkChanged(const std::string& path) const {
    // Only a strictly newer time counts. With 100 s and 500 ns remembered, 100 s and 700 ns is a
    // change; an equal time or 99 s and 900 ns is not. A missing file counts as unchanged.
    const std::optional<winpath::FileTime> now = winpath::modificationTime(path);
    if (!now)
        return false;
    return now->seconds > workTime_.seconds ||
           (now->seconds == workTime_.seconds && now->nanoseconds > workTime_.nanoseconds);
}

void CMainFrame::OnEditorTimer() {
    int exitCode = 0;
    // State 0 means the editor is still running, and the next tick asks again. A negative state,
    // also used when there is no handle, shows an error but takes the same way out as a normal
    // end, so the frame never stays disabled.
    const int state = editor_ ? NsPollProcessExit(editor_, exitCode) : -1;
    if (state == 0)
        return;
    if (state < 0)
        disp_error("Internal Error\nexit_code_process()");
    view_.killTimer(kIdEditorTimer);
    if (editor_) {
        process::close(editor_);
        editor_ = nullptr;
    }
    enable(true);
    // Setting topmost and dropping it at once lifts the frame above the other windows without
    // pinning it there.
    setTopmost(true);
    setTopmost(false);
    activate();
    // The file time alone decides whether there was an edit; the editor's exit code is not looked
    // at. An unchanged file adds no undo step and leaves the modified flag alone.
    if (WorkChanged(ReplayState().work.workCopy)) {
        TakeEditorChangeAsUndo(ReplayState().step.line);
        doc_.SetModifiedFlag(true);
    }
}
