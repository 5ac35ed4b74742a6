// The About box and the New Schedule Name dialog.
#include "workbench/app/shelldialogs.h"

#include "workbench/entry/runcommands.h"

namespace workbench {

// Provides a fixed information box and a prompt for a schedule name. RunScheduleNameDialog gives
// the prompt a copy of the caller's name; exchange moves it to the edit and back, and the caller's
// text changes only after CheckScheduleName has accepted the result.
const char* const kAboutText = "ORVANE  Version 5.0.0 Release\nBuild: 09/20/2012";

CAboutDlg::CAboutDlg() : ui::Dialog("About Nesting", 217, 55) {
    using ui::ControlKind;
    add(ControlKind::Static, kIdcAboutIcon, "ORVANE", 11, 17, 30, 10, ui::kStyleSunken);
    add(ControlKind::Static, kIdcAboutText, kAboutText, 48, 10, 119, 24);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 178, 7, 32, 14);
}

CScheduleNameDlg::CScheduleNameDlg(std::string given)
    : ui::Dialog("New Schedule Name", 186, 58), name(std::move(given)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Schedule Name:", 7, 9, 60, 10);
    add(ControlKind::Edit, kIdcScheduleName, "", 7, 21, 118, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 134, 7, 45, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 134, 25, 45, 14);
}

void CScheduleNameDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcScheduleName, name);
    // The limit is set while the edit is being filled, not when its text is read back.
    if (!dx.saving())
        dx.maxChars(name, 127);
}

void CScheduleNameDlg::onOK() {
    // Brings the edit's text into name, so it must come before the length cut and the check.
    if (!updateData(true))
        return;
    // The text is taken up to 259 characters, as the system's buffer holds.
    if (name.size() > 259)
        name.resize(259);
    if (!CheckScheduleName(name)) {
        item(kIdcScheduleName).setFocus();
        // The refused text is selected so that typing replaces it.
        item(kIdcScheduleName).selectAll();
        return;
    }
    endDialog(ui::kIdOk);
}

int RunScheduleNameDialog(std::string& name) {
    CScheduleNameDlg dialog(name);
    // An accepted but empty name counts as no name, and the caller's text stays untouched.
    if (dialog.doModal() != ui::kIdOk || dialog.name.empty())
        return 0;
    name = dialog.name;
    return 1;
}

} // namespace workbench
