// Machine Select, Material Select and Change Nesting Mode.
#include "workbench/app/selectdlgs.h"

#include "workbench/app/entrydialogs.h"

#include "workbench/entry/machineselect.h"
#include "workbench/entry/modechange.h"

#include "datalib/nsmachine.h"

namespace workbench {

using ui::ControlKind;

// ---- Machine Select ----------------------------------------------------------------------------

CMachineSelectDlg::CMachineSelectDlg() : ui::Dialog("Machine Select", 160, 130) {
    add(ControlKind::Static, kIdcMachineChosen, "", 7, 7, 92, 10, ui::kStyleSunken);
    // The list is sorted, so a line's index need not match the order in which the names were
    // added. The choice is therefore carried as text.
    add(ControlKind::ListBox, kIdcSelectList, "", 7, 21, 92, 102, ui::kStyleSorted);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 108, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 108, 25, 45, 14);
    // Copies the selected line into the sunken text, which exchange ties to name; the list itself
    // is not read at OK.
    auto take = [this] {
        const ui::Control list = item(kIdcSelectList);
        item(kIdcMachineChosen).setText(list.itemText(list.curSel()));
    };
    onChanged(kIdcSelectList, take);
    onDoubleClicked(kIdcSelectList, [this, take] {
        // The text must be updated before onOK, or the name taken at OK could be the one shown
        // before.
        take();
        onOK();
    });
}

bool CMachineSelectDlg::onInitDialog() {
    // Set before the base class call so that the current machine is there when the dialog's fields
    // are first filled.
    name = NsCurMachineName();
    ui::Dialog::onInitDialog();
    FillListedNames(item(kIdcSelectList), StartMachineSelect());
    return true;
}

void CMachineSelectDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcMachineChosen, name);
}

int SelectMachine() {
    CMachineSelectDlg dialog;
    if (dialog.doModal() != ui::kIdOk)
        return 1;
    return ApplyMachineSelection(dialog.name);
}

// ---- Material Select ---------------------------------------------------------------------------

CMaterialSelectDlg::CMaterialSelectDlg() : ui::Dialog("Material Select", 170, 140) {
    add(ControlKind::Static, ui::kIdStatic, kMaterialListHeading, 9, 7, 100, 9);
    // Not sorted, unlike the machine list: the choice is kept as a line index that Choice looks up
    // in the table, so the lines must stay in the order Fill gives them.
    add(ControlKind::ListBox, kIdcSelectList, "", 7, 17, 102, 116);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 118, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 118, 25, 45, 14);
    onChanged(kIdcSelectList, [this] { chosen = item(kIdcSelectList).curSel(); });
    onDoubleClicked(kIdcSelectList, [this] {
        chosen = item(kIdcSelectList).curSel();
        onOK();
    });
}

bool CMaterialSelectDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control list = item(kIdcSelectList);
    list.setTabStops(MaterialListTabStops());
    list.resetContent();
    table_.Fill([&](const std::string& line) { list.addString(line); });
    // The list and chosen are reset together. Until a line is picked, chosen stays -1, and that is
    // what Choice gets if OK is pressed at once.
    list.setCurSel(-1);
    chosen = -1;
    return true;
}

int RunMaterialSelectDialog(std::string& material, std::string& thickness) {
    material.clear();
    thickness.clear();
    CMaterialSelectDlg dialog;
    const bool ok = dialog.doModal() == ui::kIdOk;
    // The table belongs to the dialog object, which still exists after its window has closed.
    // After Cancel, Choice is not called and both texts stay empty.
    return ok && dialog.table().Choice(dialog.chosen, material, thickness) ? 1 : 0;
}

// ---- Change Nesting Mode -----------------------------------------------------------------------

CChangeModeDlg::CChangeModeDlg() : ui::Dialog("Change Nesting Mode", 160, 62) {
    add(ControlKind::GroupBox, ui::kIdStatic, "Nesting Mode", 7, 5, 90, 50);
    add(ControlKind::Radio, kIdcModePunch, "Punch", 18, 19, 60, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcModeLaser, "Laser", 18, 35, 60, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 108, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 108, 25, 45, 14);
}

bool CChangeModeDlg::onInitDialog() {
    // The mode at opening is kept apart from mode because ChangeNestingMode needs both the old and
    // the new one.
    start_ = NestingModeForDialog();
    mode = start_;
    ui::Dialog::onInitDialog();
    // Mode 1 checks Punch; any other value checks Laser, matching the 1 or 2 that onOK reads back.
    item(start_ == 1 ? kIdcModePunch : kIdcModeLaser).setCheck(1);
    return true;
}

// Replaces the base handling: it reads the radio buttons, applies the change and ends the dialog
// itself. The change is also called when nothing was altered, for example as ChangeNestingMode(1,
// 1).
void CChangeModeDlg::onOK() {
    mode = item(kIdcModePunch).check() ? 1 : 2;
    ChangeNestingMode(start_, mode);
    endDialog(ui::kIdOk);
}

int RunChangeModeDialog() {
    CChangeModeDlg dialog;
    return dialog.doModal();
}

} // namespace workbench
