// The Stordex load dialog on the key-manager control of the setup-data server.
#include "workbench/app/stordexloaddlg.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "platform/ui/app.h"
#include "platform/ui/frame.h"

namespace workbench {

using ui::ControlKind;

namespace {

// The wait cursor while the control works.
struct StordexWaitCursor {
    // Lets the user pick programs on the setup-data server and loads them. The list box shows the
    // lines of the key-manager control: fillView copies them in, and selections, clicks and double
    // clicks go back to the control by line number. The control answers through its event sink,
    // and its click event fills the comment and the kinds. Load closes the dialog only when
    // something was loaded; Load and Cancel both store the settings, once per dialog.
    StordexWaitCursor() { ui::FrameWindow::setWaitCursor(true); }
    ~StordexWaitCursor() { ui::FrameWindow::setWaitCursor(false); }
};

bool currentModelIsCorvel() {
    return NsIsCorvelMachine(NsCurMachineRecord().model, 8) != 0;
}

} // namespace

CStordexLoadDlg::CStordexLoadDlg()
    : ui::Dialog("Stordex Load", 520, 250), folders(MakeStordexFolders()),
      control_(stordex::CreateKeyManager()) {
    add(ControlKind::ListBox, kIdcStordexKeyManager, "", 7, 7, 506, 150, ui::kStyleMultiSelect);
    add(ControlKind::GroupBox, kIdcStordexGroup, "", 7, 162, 506, 80);
    add(ControlKind::Static, kIdcStordexUnitLabel, "Display Unit", 30, 176, 50, 9);
    add(ControlKind::DropList, kIdcStordexUnit, "", 84, 174, 60, 60);
    add(ControlKind::Static, kIdcStordexTypeLabel, "Machine type", 30, 199, 50, 9);
    add(ControlKind::DropList, kIdcStordexMachineType, "", 84, 197, 60, 60);
    // Lies on the same spot as the machine type list and starts hidden; OnClickKeyManager fills
    // it.
    add(ControlKind::DropList, kIdcStordexKinds, "", 84, 197, 60, 60, ui::kStyleHidden);
    add(ControlKind::Static, kIdcStordexCommentLabel, "Stordex Comment", 160, 176, 60, 9);
    add(ControlKind::Edit, kIdcStordexComment, "", 222, 174, 130, 13);
    add(ControlKind::Static, kIdcStordexPartsLabel, "&Parts Name", 160, 199, 60, 9);
    add(ControlKind::Edit, kIdcStordexPartsName, "", 222, 197, 130, 13);
    add(ControlKind::CheckBox, kIdcStordexRestore, "Restore Server Next Time", 160, 220, 120, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "Load", 372, 218, 60, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 440, 218, 60, 14);
    // The order matters: the index, 0 for Metric and 1 for Inch, matches displayUnit, which
    // onInitDialog uses to choose the entry.
    item(kIdcStordexUnit).addString("Metric");
    item(kIdcStordexUnit).addString("Inch");
    setResizable(600, 360);
    onChanged(kIdcStordexMachineType, [this] { OnMachineType(); });
    onChanged(kIdcStordexUnit, [this] { OnDisplayUnit(); });
    onClicked(kIdcStordexRestore, [this] { restore = item(kIdcStordexRestore).check(); });
    onChanged(kIdcStordexKeyManager, [this] { onViewChanged(); });
    onDoubleClicked(kIdcStordexKeyManager, [this] { onViewOpen(); });
    // The sink keeps a pointer to this dialog, so the destructor has to take it away again.
    control_->SetEventSink([this](int event) {
        // The control's own event 1 is accepted and ignored.
        if (event == stordex::kEventClick)
            OnClickKeyManager();
    });
    // The selection table outlives the dialog. Emptying it here keeps a cancelled dialog from
    // leaving an earlier choice in it.
    StordexSelection().count = 0;
}

CStordexLoadDlg::~CStordexLoadDlg() {
    // Cuts the control's way back to the dialog before the members are destroyed, so no event can
    // reach a half-destroyed object.
    control_->SetEventSink(nullptr);
}

bool CStordexLoadDlg::onInitDialog() {
    StordexManagerSettings settings;
    // When the settings can't be read, restore keeps its default of 1 and no server is restored.
    if (ReadStordexManagerIni(folders.settingsPath, settings)) {
        restore = settings.restore ? 1 : 0;
        RestoreStordexServer(*control_, settings);
    }
    control_->Op49ViewStyle(-1);
    item(kIdcStordexKeyManager).setFocus();

    ui::Control types = item(kIdcStordexMachineType);
    types.resetContent();
    // Nesting mode 2 counts as laser. The machine model is looked at only in the other modes.
    const bool laser = GetNestingMode() == 2;
    for (const std::string& type :
         StordexMachineTypes(*control_, laser, !laser && currentModelIsCorvel()))
        types.addString(type);
    types.setCurSel(0);
    // The first type is handed to the control here, so that control and list agree before the user
    // chooses anything.
    ApplyStordexMachineType(*control_, types.itemText(0));

    control_->Op17DisplayUnit(static_cast<std::int16_t>(displayUnit));
    control_->Op36Refresh();

    ui::Control kinds = item(kIdcStordexKinds);
    kinds.resetContent();
    kinds.addString("");
    kinds.setCurSel(0);
    item(kIdcStordexUnit).setCurSel(displayUnit == 0 ? 0 : 1);
    // Comes after the server, machine type and unit have been passed on, so the lines read reflect
    // them.
    fillView();
    ui::Dialog::onInitDialog();

    item(kIdcStordexKeyManager).setFocus();
    control_->Op1CanRestorePosition();
    setCaption("Stordex Load");
    item(kIdcStordexComment).enable(false);
    item(kIdcStordexPartsName).enable(false);
    saved_ = false;
    // Runs the layout once for the size the window already has, without waiting for the user to
    // resize it.
    const ui::Rect r = clientRect();
    onSize(r.width(), r.height());
    // By the Windows convention false means that the focus was already set here, so the default
    // focus must not replace it.
    return false;
}

void CStordexLoadDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcStordexComment, comment);
    dx.check(kIdcStordexRestore, restore);
}

void CStordexLoadDlg::fillView() {
    // Clearing and filling the list can raise change events; while the flag is set onViewChanged
    // drops them.
    filling_ = true;
    ui::Control view = item(kIdcStordexKeyManager);
    view.resetContent();
    view.setTabStops(control_->ViewColumns());
    for (const std::string& line : control_->ViewLines())
        view.addString(line);
    // The new lines start unselected, and line numbers from the old content could now mean other
    // items, so the control's selection is emptied too.
    control_->OnViewSelection({});
    filling_ = false;
}

void CStordexLoadDlg::onViewChanged() {
    if (filling_)
        return;
    ui::Control view = item(kIdcStordexKeyManager);
    std::vector<int> lines;
    for (int i = 0; i < view.count(); ++i)
        if (view.isSelected(i))
            lines.push_back(i);
    control_->OnViewSelection(lines);
    control_->OnViewClick(view.curSel());
}

void CStordexLoadDlg::onViewOpen() {
    // The lines are read again only when the control reports that opening the item changed
    // something for the view.
    if (control_->OnViewOpen(item(kIdcStordexKeyManager).curSel()))
        fillView();
}

void CStordexLoadDlg::OnClickKeyManager() {
    std::int32_t kinds;
    {
        // The inner block ends the wait cursor before a message box can appear.
        StordexWaitCursor wait;
        kinds = control_->Op14ItemKinds();
    }
    // -1 brings no new item: the fields are refreshed from the members and the kinds list stays as
    // it is.
    if (kinds == -1) {
        updateData(false);
        return;
    }
    // -2 means the item could not be shown. The user is told, the control refreshed, and the
    // previous comment and kinds stay.
    if (kinds == -2) {
        // The control gives no reason; the box says what happened.
        ui::messageBox(kStordexItemNotShown);
        control_->Op36Refresh();
        return;
    }
    item(kIdcStordexPartsName).setText("");
    itemComment = control_->Op33ItemComment();
    comment = itemComment;
    item(kIdcStordexComment).setText(comment);
    ui::Control combo = item(kIdcStordexKinds);
    combo.resetContent();
    for (const std::string& kind : StordexMachineKinds(kinds))
        combo.addString(kind);
    combo.setCurSel(0);
}

void CStordexLoadDlg::OnMachineType() {
    ui::Control types = item(kIdcStordexMachineType);
    ApplyStordexMachineType(*control_, types.itemText(types.curSel()));
}

void CStordexLoadDlg::OnDisplayUnit() {
    // The choice is matched by its text; with neither text selected the old unit stays and is sent
    // again.
    const std::string text = item(kIdcStordexUnit).itemText(item(kIdcStordexUnit).curSel());
    if (text == "Metric")
        displayUnit = 0;
    else if (text == "Inch")
        displayUnit = 1;
    control_->Op17DisplayUnit(static_cast<std::int16_t>(displayUnit));
    control_->Op36Refresh();
}

void CStordexLoadDlg::OnLoad() {
    int loaded;
    {
        // The wait cursor covers just the load, and is gone before the dialog closes or returns to
        // the user.
        StordexWaitCursor wait;
        loaded = LoadStordexSelection(*control_, folders, StordexSelection());
    }
    if (!loaded)
        return; // nothing selected: the dialog stays
    // Saving reads the check box and the control, so it is done before the dialog ends.
    saveSettings();
    endDialog(ui::kIdOk);
}

void CStordexLoadDlg::onOK() {
    OnLoad();
}

void CStordexLoadDlg::onCancel() {
    saveSettings();
    ui::Dialog::onCancel();
}

void CStordexLoadDlg::saveSettings() {
    // Written as the dialog's window goes, after Load or Cancel.
    if (saved_)
        return;
    // Set before writing, so a further call during or after the write returns at once.
    saved_ = true;
    WriteStordexManagerIni(folders.settingsPath, *control_, item(kIdcStordexRestore).check() != 0);
}

void CStordexLoadDlg::onSize(int cx, int cy) {
    ui::Dialog::onSize(cx, cy);
    ui::Control view = item(kIdcStordexKeyManager);
    ui::Control group = item(kIdcStordexGroup);
    // Size events can come before the controls exist or the dialog runs; there is nothing to lay
    // out then.
    if (!view || !group || !running())
        return;
    // The group keeps its height and sits under the list. For a client area of 800 by 500 and a
    // group 100 high, the list ends at 799, 390, and the group reaches from 391 to 491.
    ui::Rect g = group.rect();
    const int h = g.height();
    ui::Rect v = view.rect();
    v.right = cx - 1;
    v.bottom = cy - h - 10;
    view.setRect(v);
    g = ui::Rect{g.left, v.bottom + 1, cx - 1, v.bottom + 1 + h};
    group.setRect(g);
    // Moves a control to (x, y), its size kept.
    auto moveTo = [](ui::Control c, int x, int y) {
        const ui::Rect r = c.rect();
        c.setRect(ui::Rect{x, y, x + r.width(), y + r.height()});
    };
    moveTo(item(kIdcStordexUnitLabel), g.left + 40, g.top + 20);
    // Placed from the label's right edge, so the label has to be moved first.
    moveTo(item(kIdcStordexUnit), item(kIdcStordexUnitLabel).rect().right + 5, g.top + 20);
    moveTo(item(kIdcStordexTypeLabel), g.left + 40, g.top + 55);
    moveTo(item(kIdcStordexKinds), item(kIdcStordexTypeLabel).rect().right + 5, g.top + 55);
    moveTo(item(ui::kIdOk), g.left + 500, g.top + 70);
    moveTo(item(ui::kIdCancel), g.left + 600, g.top + 70);
}

int RunStordexLoadDialog(StordexFolders& folders) {
    CStordexLoadDlg dialog;
    const int result = dialog.doModal();
    // The folders are handed back after Cancel as well; the caller's values are overwritten, not
    // read.
    folders = dialog.folders;
    return result == ui::kIdOk ? 1 : 0;
}

} // namespace workbench
