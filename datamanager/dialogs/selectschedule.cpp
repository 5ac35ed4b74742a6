// Dialog 140: every schedule list of the schedule folder; a choice shows its name in the box.
#include "datamanager/dialogs/selectschedule.h"

#include "datamanager/main/maindialog.h"

namespace nstplan {

// Offers the names from ListScheduleNames() for a choice. The read-only box carries that choice: a
// change in the list copies the name into it, and onOK() takes the result from the box, not from
// the list.
CSelectScheduleDlg::CSelectScheduleDlg() : ui::Dialog("Select Schedule", 180, 150) {
    using ui::ControlKind;
    add(ControlKind::ListBox, kIdcList, "", 10, 10, 160, 90, ui::kStyleSorted);
    add(ControlKind::Static, ui::kIdStatic, "Schedule Name:", 10, 108, 56, 10);
    add(ControlKind::Edit, kIdcName, "", 68, 106, 102, 13, ui::kStyleReadOnly);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 30, 128, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 100, 128, 50, 14);
    onChanged(kIdcList, [this] {
        ui::Control list = item(kIdcList);
        if (list.curSel() >= 0)
            item(kIdcName).setText(list.itemText(list.curSel()));
    });
    // Relies on the selection change having filled the box before the double click arrives.
    onDoubleClicked(kIdcList, [this] { onOK(); });
}

bool CSelectScheduleDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control list = item(kIdcList);
    list.resetContent();
    for (const std::string& name : ListScheduleNames())
        list.addString(name);
    return true;
}

void CSelectScheduleDlg::onOK() {
    // No entry is preselected, so an OK without a choice gives an empty result.
    result_ = item(kIdcName).text();
    endDialog(ui::kIdOk);
}

} // namespace nstplan
