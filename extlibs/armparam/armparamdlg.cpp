// The arm parameter dialog and the edit of a parameter file.
#include "extlibs/armparam/armparamdlg.h"

#include "datalib/nsspawn.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <sys/stat.h>
#include <unistd.h>

using ui::ControlKind;

namespace {

// Shows ten lengths of a parameter file in a dialog and writes them back on Save. The edit resets
// the shared record, reads the file into it, and copies the lengths into the dialog's members,
// which one field table ties to the controls. Default replaces those members from a template or
// the built-in values without touching the file. After Save a loaded template is copied over the
// file first, and the lengths are then written on top. Two flags drive the buttons: one marks a
// change, the other mutes change events while the code itself fills the fields.
struct ArmField {
    int id;
    const char* label;
    double CArmParamDlg::*value;
};
// The fields in the order of the dialog, top to bottom.
const ArmField kArmFields[] = {
    {kIdcArmXHome, "X Home:", &CArmParamDlg::Xhome},
    {kIdcArmXWait, "X Wait:", &CArmParamDlg::X_Wait},
    {kIdcArmXStack, "X stack 0:", &CArmParamDlg::Xstack},
    {kIdcArmXPickMin, "X PickMin:", &CArmParamDlg::Xpickmin},
    {kIdcArmYbHome, "YB Home:", &CArmParamDlg::YB_Home},
    {kIdcArmYaHome, "YA Home:", &CArmParamDlg::Ymin},
    {kIdcArmYbPickMax, "YB PickMax:", &CArmParamDlg::Ypickmax},
    {kIdcArmMinOpening, "Min Arm Opening:", &CArmParamDlg::MinArmOpening},
    {kIdcArmXStacking, "X Stacking Size:", &CArmParamDlg::XStackingTable},
    {kIdcArmYStacking, "Y Stacking Size:", &CArmParamDlg::YStackingTable},
};

void armMessage(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::None);
}

// A file the user may not write: no write permission bit, or no write access.
bool readOnlyFile(const std::string& path) {
    // A path that does not resolve or cannot be examined counts as not read-only.
    const std::optional<std::string> host = winpath::toHost(path, winpath::Resolve::Existing);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0)
        return false;
    // The permission bits are tested apart from access(), which grants a privileged user write
    // access even when no write bit is set.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(host->c_str(), W_OK) != 0;
}

// Copies the bytes unchanged, and commits the replacement only when all of them were written.
bool copyTemplate(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!textfile::readAll(from, bytes))
        return false;
    textfile::Replacement out;
    return out.begin(to, "wb") &&
           std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size() && out.commit();
}

} // namespace

ArmParamCall& ArmParamCallSettings() {
    static ArmParamCall call;
    return call;
}

CArmParamDlg::CArmParamDlg() : ui::Dialog("KZ/KZUL Parameter Setup", 232, 186) {
    int y = 8;
    // Rows are 17 units apart from 8 on, so the tenth starts at 161 and its field ends at 173,
    // inside the height of 186. Another row would not fit.
    for (const ArmField& f : kArmFields) {
        add(ControlKind::Static, ui::kIdStatic, f.label, 8, y + 2, 70, 8, ui::kStyleRight);
        add(ControlKind::Edit, f.id, "", 82, y, 60, 12);
        add(ControlKind::Static, ui::kIdStatic, "mm", 146, y + 2, 16, 8);
        y += 17;
    }
    add(ControlKind::DefPushButton, ui::kIdOk, "&Save", 172, 8, 52, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 172, 26, 52, 14);
    add(ControlKind::PushButton, kIdcArmDefault, "&Default", 172, 50, 52, 14);
    add(ControlKind::PushButton, kIdcArmEditFile, "&Edit file", 172, 68, 52, 14, ui::kStyleHidden);
    for (const ArmField& f : kArmFields)
        onChanged(f.id, [this] { fieldChanged(); });
    onClicked(kIdcArmDefault, [this] { onDefault(); });
    onClicked(kIdcArmEditFile, [this] { onEditFile(); });
}

void CArmParamDlg::loadFrom(const ArmParamRecord& r) {
    Xhome = r.Xhome;
    X_Wait = r.X_Wait;
    Xstack = r.Xstack;
    Xpickmin = r.Xpickmin;
    YB_Home = r.YB_Home;
    Ymin = r.Ymin;
    Ypickmax = r.Ypickmax;
    MinArmOpening = r.MinArmOpening;
    XStackingTable = r.XStackingTable;
    YStackingTable = r.YStackingTable;
}

// Sets only the ten lengths shown; the initial locations in the record are stale until
// KzpDeriveInitial runs.
void CArmParamDlg::storeTo(ArmParamRecord& r) const {
    r.Xhome = Xhome;
    r.X_Wait = X_Wait;
    r.Xstack = Xstack;
    r.Xpickmin = Xpickmin;
    r.YB_Home = YB_Home;
    r.Ymin = Ymin;
    r.Ypickmax = Ypickmax;
    r.MinArmOpening = MinArmOpening;
    r.XStackingTable = XStackingTable;
    r.YStackingTable = YStackingTable;
}

bool CArmParamDlg::onInitDialog() {
    // Filling the fields can raise their change handlers; with loading_ set, fieldChanged ignores
    // them and Save stays disabled on opening.
    loading_ = true;
    const bool result = ui::Dialog::onInitDialog();
    loading_ = false;
    changed_ = false;
    updateEnabling();
    return result;
}

// Serves both directions, from members to fields and back. The range applies to all ten lengths,
// so 9999 is accepted and 10000 refused.
void CArmParamDlg::exchange(ui::DataExchange& dx) {
    for (const ArmField& f : kArmFields) {
        dx.text(f.id, this->*f.value);
        dx.range(this->*f.value, 0.0, 9999.0);
    }
}

// Save only after a change; "Edit file" only before one.
void CArmParamDlg::enablingRules() {
    item(ui::kIdOk).enable(changed_);
    item(kIdcArmEditFile).enable(!changed_);
}

void CArmParamDlg::fieldChanged() {
    if (loading_)
        return;
    changed_ = true;
    updateEnabling();
}

void CArmParamDlg::onDefault() {
    ArmParamCall& call = ArmParamCallSettings();
    if (call.templateMode) {
        // Works on a copy of the shared record, so a failed read alters neither that record nor
        // the dialog's lengths. A length missing from the template keeps the value read from the
        // parameter file.
        ArmParamRecord loaded = ArmParamData();
        if (KzpLoadTemplate(call.templatePath, loaded))
            loadFrom(loaded);
        else
            armMessage("File open error\nKZ parameter template file not found\n(" +
                       call.templatePath + ")");
        call.templateLoaded = true;
    } else {
        ArmParamRecord defaults;
        KzpDefaultRecord(defaults);
        loadFrom(defaults);
    }
    loading_ = true;
    updateData(false);
    loading_ = false;
    // Set by hand because the refresh above was muted. Save is thus enabled even when the defaults
    // equal the values already shown.
    changed_ = true;
    updateEnabling();
}

// The user's text editor on the file, not waited for; the dialog ends as cancelled.
void CArmParamDlg::onEditFile() {
    if (process::Child* editor = NsStartTextEditor(path))
        process::close(editor);
    // Ending as cancelled keeps ArmParamEdit from writing the dialog's lengths over the file while
    // the editor has it.
    endDialog(ui::kIdCancel);
}

int ArmParamEdit(const std::string& path) {
    ArmParamRecord& record = ArmParamData();
    ArmParamCall& call = ArmParamCallSettings();
    CArmParamDlg dlg;
    // Needed because the record outlives the call and KzpRead leaves fields without a key
    // untouched. For a file that does not exist yet, the dialog opens with zeros.
    KzpResetRecord(record);
    if (winpath::exists(path)) {
        if (readOnlyFile(path)) {
            armMessage(path + "\nwrite permission error!! ");
            return 0;
        }
        // Marks "no type in the file", which 0 could not do, as 0 can be a stored type.
        record.KzType = -1;
        if (!KzpRead(path, record))
            return 0;
        // No type in the file is accepted only when 0 is requested: -1 against 2 is reported, -1
        // against 0 is not, and 1 against 2 is. The message does not stop the edit.
        if ((record.KzType == -1 && call.requestedKzType != 0) ||
            (record.KzType != -1 && record.KzType != call.requestedKzType))
            armMessage("Existing parameter does not match the current KZ type.\nPlease click "
                       "Default button to reset your parameter then enter appropriate values.");
    }
    dlg.loadFrom(record);
    dlg.path = path;
    if (dlg.doModal() != ui::kIdOk)
        return 1;
    // Must come before KzpWrite, which takes the cup block from the file on disk. This order
    // brings in the template's cups and type, while the lengths come from the dialog.
    if (call.templateMode && call.templateLoaded)
        copyTemplate(call.templatePath, path);
    dlg.storeTo(record);
    KzpDeriveInitial(record);
    return KzpWrite(path, record) ? 1 : 0;
}
