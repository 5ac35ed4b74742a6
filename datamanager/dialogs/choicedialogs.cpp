// The one-question dialogs of the data manager.
#include "datamanager/dialogs/choicedialogs.h"

#include "datamanager/main/planutil.h"

namespace nstplan {

// Four modal dialogs that each ask one question and leave the answer in a member or, for the
// confirmation, in an int owned by the caller. The constructors lay out the controls,
// onInitDialog() sets the starting values after the base class has run, and onOK() reads the
// controls before it ends the dialog. A Cancel skips onOK(), so the members then still hold their
// starting values and the caller has to look at how the dialog ended.
CDeleteModeDlg::CDeleteModeDlg() : ui::Dialog("Delete file(s) in Schedule mode", 200, 84) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Please Select a method for deleting file(s) ", 10, 8,
        180, 10);
    add(ControlKind::Radio, kIdcFilesOnly, "Delete Schedule Files Only", 20, 24, 170, 10,
        ui::kStyleGroup);
    add(ControlKind::Radio, kIdcWithSheets, "Delete Schedule Files and Sheet Data Files", 20, 38,
        170, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 40, 62, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 110, 62, 50, 14);
}

bool CDeleteModeDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // The wider deletion is preselected: an OK without any change gives flag 0, although flag_
    // itself starts at 1.
    item(kIdcFilesOnly).setCheck(0);
    item(kIdcWithSheets).setCheck(1);
    return true;
}

void CDeleteModeDlg::onOK() {
    flag_ = item(kIdcFilesOnly).check() == 1 ? 1 : 0;
    endDialog(ui::kIdOk);
}

CRenameDlg::CRenameDlg(std::string current) : ui::Dialog("Rename ", 200, 70) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Please enter new file name : ", 10, 8, 180, 10);
    add(ControlKind::Static, ui::kIdStatic, "File Name:", 10, 26, 40, 10);
    add(ControlKind::Edit, kIdcName, current, 52, 24, 138, 13);
    add(ControlKind::DefPushButton, ui::kIdOk, "Rename", 40, 48, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 110, 48, 50, 14);
    // Moved last, because the edit control above still reads current and a moved-from string has
    // no defined content.
    name_ = std::move(current);
}

bool CRenameDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    ui::Control name = item(kIdcName);
    name.setLimitText(200);
    name.setText(name_);
    return true;
}

// After a Cancel newName() is still the old name. Text made of blanks alone becomes an empty name,
// and the dialog ends as OK all the same.
void CRenameDlg::onOK() {
    name_ = Trimmed(item(kIdcName).text());
    endDialog(ui::kIdOk);
}

CFileSelectDlg::CFileSelectDlg(std::string first, std::string second)
    : ui::Dialog("Nesting Data Manager-File Selection", 180, 84), first_(std::move(first)),
      second_(std::move(second)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "Please select a file ", 10, 8, 160, 10);
    // Uses the members, since the parameters of the same purpose were already moved from in the
    // initializer list.
    add(ControlKind::Radio, kIdcFirst, first_, 20, 24, 150, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcSecond, second_, 20, 38, 150, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 30, 62, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 100, 62, 50, 14);
}

bool CFileSelectDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    item(kIdcFirst).setCheck(1);
    item(kIdcSecond).setCheck(0);
    return true;
}

void CFileSelectDlg::onOK() {
    flag_ = item(kIdcFirst).check() == 1 ? 1 : 0;
    endDialog(ui::kIdOk);
}

CConfirmDlg::CConfirmDlg(int* yesToAll, std::string text)
    : ui::Dialog("Confirmation", 220, 80), yesToAll_(yesToAll), text_(std::move(text)) {
    using ui::ControlKind;
    // A null pointer is allowed for callers that have no use for the flag.
    if (yesToAll_)
        *yesToAll_ = 0;
    add(ControlKind::Static, kIdcText, "", 10, 8, 200, 40);
    add(ControlKind::DefPushButton, kIdcYes, "&Yes", 20, 58, 50, 14);
    add(ControlKind::PushButton, kIdcYesToAll, "Yes to &All", 85, 58, 50, 14);
    add(ControlKind::PushButton, kIdcNo, "&No", 150, 58, 50, 14);
    onClicked(kIdcYes, [this] { endDialog(ui::kIdOk); });
    onClicked(kIdcYesToAll, [this] {
        // This button ends with the same code as "&Yes", so the flag is the one thing that tells
        // the two apart.
        if (yesToAll_)
            *yesToAll_ = 1;
        endDialog(ui::kIdOk);
    });
    onClicked(kIdcNo, [this] { endDialog(ui::kIdCancel); });
}

bool CConfirmDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    item(kIdcText).setText(text_);
    return true;
}

} // namespace nstplan
