// Dialog 171: the save of patterns to the setup-data server.
#include "datamanager/dialogs/serversavedlg.h"

#include "datamanager/dialogs/choicedialogs.h"
#include "datamanager/main/strings.h"
#include "platform/ui/frame.h"

namespace nstplan {

using ui::ControlKind;

namespace {

// Puts a window around ServerSaveCore, which does the saving, and a key-manager control, which
// supplies the lines of the view. The constructor creates the control, the core and the handlers;
// onInitDialog() opens the core and then copies its settings into the controls. Both save buttons
// work under the wait cursor that this struct holds for a scope, and they end the dialog only when
// the core returns notice::kIdOk. Each way out goes through saveSettings(), which closes the core
// once.
struct ServerSaveWaitCursor {
    ServerSaveWaitCursor() { ui::FrameWindow::setWaitCursor(true); }
    ~ServerSaveWaitCursor() { ui::FrameWindow::setWaitCursor(false); }
};

} // namespace

// control_ must stay declared before core_: the core is built on *control_, and as members are
// destroyed in reverse order the control outlives it. A request that is not for a schedule passes
// an empty name, whatever scheduleName holds.
CServerSaveDlg::CServerSaveDlg(const ServerSaveRequest& request)
    : ui::Dialog(LoadString(request.schedule ? kIdsServerScheduleSaveTitle : kIdsServerSaveTitle),
                 420, 250),
      control_(stordex::CreateKeyManager()),
      core_(std::make_unique<ServerSaveCore>(
          request.paths, request.schedule ? request.scheduleName : "", request.punch, *control_)),
      scheduleName_(request.schedule ? request.scheduleName : ""), schedule_(request.schedule) {
    add(ControlKind::ListBox, kIdcKeyManager, "", 7, 7, 406, 140);
    add(ControlKind::CheckBox, kIdcRestore, "&Restore Server Next Time", 7, 154, 120, 10);
    add(ControlKind::Static, ui::kIdStatic, "Display Unit", 140, 155, 50, 9);
    add(ControlKind::DropList, kIdcUnit, "", 192, 153, 60, 60);
    add(ControlKind::GroupBox, ui::kIdStatic, "Schedule", 7, 170, 406, 50);
    add(ControlKind::Static, ui::kIdStatic, "Schedule &Name", 14, 184, 60, 9);
    add(ControlKind::Edit, kIdcScheduleName, "", 80, 182, 120, 13);
    add(ControlKind::Static, ui::kIdStatic, "Schedule &Comment", 14, 201, 64, 9);
    add(ControlKind::Edit, kIdcScheduleComment, "", 80, 199, 240, 13);
    add(ControlKind::PushButton, kIdcSaveSchedule, "Save S&chedule", 330, 182, 76, 14);
    add(ControlKind::DefPushButton, ui::kIdOk, "&Save G-code", 282, 228, 64, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 352, 228, 60, 14);
    // The order matters, because the handler passes the index on to the core: 0 is metric and 1 is
    // inch.
    item(kIdcUnit).addString("Metric");
    item(kIdcUnit).addString("Inch");
    onChanged(kIdcUnit, [this] { core_->OnUnitChange(item(kIdcUnit).curSel()); });
    // Copied to the core at each click, so saveSettings() needs no control.
    onClicked(kIdcRestore, [this] { core_->restore = item(kIdcRestore).check(); });
    onChanged(kIdcKeyManager, [this] { onViewChanged(); });
    onDoubleClicked(kIdcKeyManager, [this] { onViewOpen(); });
    onClicked(kIdcSaveSchedule, [this] { onSaveSchedule(); });
    // The core asks its questions through this hook and needs no dialog class of its own.
    // CConfirmDlg clears yesToAll first, so it is 1 afterwards only if that button was pressed.
    core_->confirm = [](const std::string& text, int& yesToAll) {
        CConfirmDlg confirm(&yesToAll, text);
        return confirm.doModal();
    };
}

CServerSaveDlg::~CServerSaveDlg() = default;

bool CServerSaveDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Has to come first: the unit, the restore box and the view lines below are read from the core
    // and its control.
    core_->Open();
    // The schedule section serves the save of a schedule only.
    item(kIdcSaveSchedule).enable(schedule_);
    item(kIdcScheduleName).enable(schedule_);
    item(kIdcScheduleComment).enable(schedule_);
    item(kIdcScheduleName).setLimitText(255);
    item(kIdcScheduleComment).setLimitText(255);
    item(kIdcUnit).setCurSel(core_->displayUnit == 1 ? 1 : 0);
    item(kIdcRestore).setCheck(core_->restore ? 1 : 0);
    if (!scheduleName_.empty())
        item(kIdcScheduleName).setText(scheduleName_);
    fillView();
    item(kIdcKeyManager).setFocus();
    // False follows the Win32 convention for a dialog that has set the focus itself.
    return false;
}

void CServerSaveDlg::fillView() {
    // While the list is rebuilt, onViewChanged() must not pass selection changes on as clicks of
    // the user.
    filling_ = true;
    ui::Control view = item(kIdcKeyManager);
    view.resetContent();
    view.setTabStops(control_->ViewColumns());
    for (const std::string& line : control_->ViewLines())
        view.addString(line);
    filling_ = false;
}

void CServerSaveDlg::onViewChanged() {
    if (!filling_)
        control_->OnViewClick(item(kIdcKeyManager).curSel());
}

void CServerSaveDlg::onViewOpen() {
    if (control_->OnViewOpen(item(kIdcKeyManager).curSel()))
        fillView();
}

void CServerSaveDlg::onOK() {
    int result = 0;
    {
        // The inner block gives the cursor back before the result is handled, also when the save
        // throws.
        ServerSaveWaitCursor wait;
        result = core_->SaveGcodeToServer();
    }
    if (result != notice::kIdOk)
        return; // the dialog stays open after a stop
    saveSettings();
    endDialog(ui::kIdOk);
}

void CServerSaveDlg::onSaveSchedule() {
    int result = 0;
    {
        ServerSaveWaitCursor wait;
        result = core_->SaveScheduleToServer(item(kIdcScheduleName).text(),
                                             item(kIdcScheduleComment).text());
    }
    // Once the programs are stored the caption says that the schedule is what is left.
    setCaption(core_->Title());
    // Tested after the caption was set, so a save that stopped halfway shows the new title too.
    if (result != notice::kIdOk)
        return;
    saveSettings();
    endDialog(ui::kIdOk);
}

void CServerSaveDlg::onCancel() {
    // The settings are kept on Cancel as well.
    saveSettings();
    ui::Dialog::onCancel();
}

void CServerSaveDlg::saveSettings() {
    if (saved_)
        return;
    saved_ = true;
    core_->Close();
}

int RunServerSaveDialog(const ServerSaveRequest& request) {
    CServerSaveDlg dialog(request);
    return dialog.doModal();
}

} // namespace nstplan
