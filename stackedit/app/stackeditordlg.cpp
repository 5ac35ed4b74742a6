// The unloading data editor's dialogs on the window layer.
#include "stackedit/app/stackeditordlg.h"

#include "stackedit/app/editorstrings.h"

#include "platform/ui/app.h"
#include "platform/ui/filepick.h"
#include "platform/ui/menu.h"

#include <algorithm>

namespace stackedit {

using ui::ControlKind;

// Puts the editor core's state into window controls and brings the user's input back to it. The
// core owns the data: showList and showUnitAndCells copy it to the controls, and takeList copies
// the highlighting back. A command that depends on the highlighting therefore takes the list
// first, calls the core, then shows the list again if its entries may have changed. The dialog is
// also the core's host, so the core calls back into it for beeps, focus, enabling and the poll
// timer. Two small dialogs for the configuration and the about box follow.
CStackEditorDlg::CStackEditorDlg(EditorArguments arguments)
    : ui::Dialog("Parts Unloading - StackEditor", 340, 236), arguments_(std::move(arguments)),
      core_(*this) {
    add(ControlKind::GroupBox, ui::kIdStatic, "SY2 files of the sheet programs", 7, 4, 326, 128);
    // The sorted style has to agree with the order of the core's entries, because row numbers of
    // this list are used directly as indexes into them.
    add(ControlKind::ListBox, kIdcSheetList, "", 14, 16, 246, 96,
        ui::kStyleSorted | ui::kStyleMultiSelect);
    add(ControlKind::PushButton, kIdcSelect, "&Select ", 268, 16, 58, 14);
    add(ControlKind::CheckBox, kIdcBySchedule, "Read VOXA-IT", 268, 34, 62, 10);
    // On one line under the check box's text, as far right as the check box reaches: indented
    // under the text it no longer fits the group box.
    add(ControlKind::Static, ui::kIdStatic, "external schedule", 270, 45, 60, 8);
    add(ControlKind::PushButton, kIdcDelete, "&Delete", 268, 62, 58, 14);
    add(ControlKind::PushButton, kIdcDeleteAll, "Delete &All", 268, 80, 58, 14);
    add(ControlKind::Static, ui::kIdStatic, "Current Program Folder Path :", 14, 116, 100, 8);
    add(ControlKind::Edit, kIdcProgramFolder, "", 116, 114, 210, 12);
    add(ControlKind::DefPushButton, kIdcEditLayout, "&Edit Unloading Layout", 7, 140, 110, 16);
    add(ControlKind::CheckBox, kIdcHideOther, "Don't show other stacks", 126, 143, 100, 10);
    add(ControlKind::Static, ui::kIdStatic, "KZ Cell Name :", 7, 168, 56, 8);
    add(ControlKind::DropList, kIdcKzpCombo, "", 66, 166, 90, 80);
    add(ControlKind::GroupBox, ui::kIdStatic, "Measurement Unit", 170, 160, 100, 26);
    add(ControlKind::Radio, kIdcInch, "inch", 178, 171, 36, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcMm, "mm", 222, 171, 36, 10);
    add(ControlKind::PushButton, kIdcConfiguration, "&Configuration...", 7, 210, 80, 14);
    add(ControlKind::PushButton, ui::kIdOk, "OK", 200, 210, 60, 14,
        ui::kStyleHidden | ui::kStyleDisabled);
    add(ControlKind::PushButton, ui::kIdCancel, "Close", 273, 210, 60, 14);
    // Selecting a cell can also change the unit, as it follows the machine, so the radio buttons
    // are refreshed along with the combo.
    onChanged(kIdcKzpCombo, [this] {
        core_.SelectKzp(item(kIdcKzpCombo).curSel());
        showUnitAndCells();
    });
}

CStackEditorDlg::~CStackEditorDlg() = default;

bool CStackEditorDlg::onInitDialog() {
    appendSystemMenu({ui::MenuItem::line(),
                      ui::MenuItem::command(kIdmAboutBox, LoadEditorString(kIdsAboutBox))});
    ui::Dialog::onInitDialog();
    setIconId(arguments_.given ? kIconWithArguments : kIconByHand);
    item(kIdcProgramFolder).setLimitText(256);
    // After a failed start, started_ must be cleared before the dialog ends: onClose then skips
    // WriteProfile, and half-initialised values do not replace the stored profile.
    if (!core_.Initialise(arguments_)) {
        started_ = false;
        endDialog(ui::kIdCancel);
        return true;
    }
    showUnitAndCells();
    item(kIdcHideOther).setCheck(core_.hideOther);
    item(kIdcBySchedule).setCheck(core_.bySchedule);
    item(kIdcProgramFolder).setText(core_.programFolder);
    showList();
    return true;
}

// The names are added in the core's order so that kzpIndex fits the combo rows. Exactly one radio
// is set: inch 1 gives inch on and mm off, 0 the reverse.
void CStackEditorDlg::showUnitAndCells() {
    ui::Control combo = item(kIdcKzpCombo);
    combo.resetContent();
    for (const std::string& name : core_.kzpNames)
        combo.addString(name);
    combo.setCurSel(core_.kzpIndex);
    item(kIdcInch).setCheck(core_.inch ? 1 : 0);
    item(kIdcMm).setCheck(core_.inch ? 0 : 1);
}

// Refilling the list drops its highlighting, which is then restored from the core's flags.
// Highlighting the user has changed since is lost unless takeList ran before.
void CStackEditorDlg::showList() {
    ui::Control list = item(kIdcSheetList);
    list.resetContent();
    for (const std::string& e : core_.entries)
        list.addString(e);
    // Needs one flag per entry; a shorter selected vector would be read past its end.
    for (std::size_t i = 0; i < core_.entries.size(); ++i)
        list.setSelected(static_cast<int>(i), core_.selected[i] != 0);
    if (core_.caret >= 0)
        list.setCaretIndex(core_.caret);
    updateScrollWidth();
}

// Must run while the rows still match the core's entries, that is, before the core adds or deletes
// any; otherwise flags would land on the wrong paths.
void CStackEditorDlg::takeList() {
    ui::Control list = item(kIdcSheetList);
    for (std::size_t i = 0; i < core_.entries.size(); ++i)
        core_.selected[i] = list.isSelected(static_cast<int>(i)) ? 1 : 0;
    core_.caret = list.caretIndex();
}

void CStackEditorDlg::updateScrollWidth() {
    ui::Control list = item(kIdcSheetList);
    int widest = 0;
    for (const std::string& e : core_.entries)
        widest = std::max(widest, list.textWidth(e));
    // Leaves a margin of 10. With a list 300 wide, a widest text of 290 gives extent 0, and one of
    // 291 gives 301.
    list.setHorizontalExtent(widest > list.rect().width() - 10 ? widest + 10 : 0);
}

void CStackEditorDlg::onSelect() {
    ui::FilePickOptions o;
    o.multiple = true;
    std::vector<std::string> paths;
    if (core_.bySchedule) {
        if (!core_.CanReadSchedules()) {
            core_.ReadSchedules({}); // message 117
            return;
        }
        o.title = LoadEditorString(kIdsSelectSchedule);
        // The filter is made of pairs of label and pattern. An extension other than "LI1" comes
        // first, ahead of the standard pair: "ABC" yields "Other External Files (*.ABC)|*.ABC|"
        // and then the LI1 entry. The comparison is case-sensitive.
        o.filter = core_.li1Ext == "LI1"
                       ? "External Schedule Files (*.LI1)|*.LI1|All Files (*.*)|*.*||"
                       : "Other External Files (*." + core_.li1Ext + ")|*." + core_.li1Ext +
                             "|External Schedule Files (*.LI1)|*.LI1|All Files (*.*)|*.*||";
        o.folder = core_.li1Folder;
        o.defaultExtension = "LI1";
        // Any result but 1 leaves the list and the core untouched.
        if (ui::FilePick(o, paths) != 1)
            return;
        // Saves the current highlighting before the core changes its entries, as showList below
        // rebuilds the rows from the core.
        takeList();
        core_.ReadSchedules(paths);
    } else {
        o.title = LoadEditorString(kIdsSelectSy2);
        o.filter = core_.sy2Ext == "SY2"
                       ? "SY2 Files (*.SY2)|*.SY2|All Files (*.*)|*.*||"
                       : "Other SY2 Files (*." + core_.sy2Ext + ")|*." + core_.sy2Ext +
                             "|SY2 Files (*.SY2)|*.SY2|All Files (*.*)|*.*||";
        // With no program folder yet, the chooser is given the current directory.
        o.folder = core_.programFolder.empty() ? ".\\" : core_.programFolder;
        o.defaultExtension = "SY2";
        if (ui::FilePick(o, paths) != 1)
            return;
        takeList();
        core_.AddSy2Files(paths);
        // Adding SY2 files can change the program folder in the core, so the edit field is
        // refreshed.
        item(kIdcProgramFolder).setText(core_.programFolder);
    }
    showList();
}

void CStackEditorDlg::onCommand(int id) {
    switch (id) {
    case kIdmAboutBox: {
        CStackAboutDlg about;
        about.doModal();
        return;
    }
    case kIdcEditLayout:
        takeList();
        // Typing in the field does not update the core, so the text is copied just before the core
        // uses it.
        core_.programFolder = item(kIdcProgramFolder).text();
        core_.EditUnloadingLayout();
        return;
    case kIdcSelect:
        if (!core_.RefuseWhileRunning())
            onSelect();
        return;
    case kIdcDelete:
        if (core_.RefuseWhileRunning())
            return;
        // DeleteSelected works on the core's flags, not on the control, so they must be current.
        takeList();
        core_.DeleteSelected();
        showList();
        return;
    case kIdcDeleteAll:
        if (core_.RefuseWhileRunning())
            return;
        core_.DeleteAll();
        showList();
        return;
    case kIdcConfiguration: {
        if (core_.RefuseWhileRunning())
            return;
        // The configuration dialog edits its own copy of the type; only OK brings it back, and
        // Cancel leaves the core as it was.
        CStackConfigDlg config(core_.sy2Type);
        if (config.doModal() == ui::kIdOk)
            core_.sy2Type = config.sy2Type();
        return;
    }
    case kIdcInch:
    case kIdcMm:
        // Both radios end here, and reading the inch button alone settles either case.
        core_.inch = item(kIdcInch).check() ? 1 : 0;
        return;
    case kIdcHideOther:
        core_.hideOther = item(kIdcHideOther).check();
        return;
    case kIdcBySchedule:
        core_.bySchedule = item(kIdcBySchedule).check();
        return;
    default:
        ui::Dialog::onCommand(id);
    }
}

// Sends Cancel the same way as closing the window, so both refuse while the layout editor runs and
// both save the profile.
void CStackEditorDlg::onCancel() { onClose(); }

void CStackEditorDlg::onClose() {
    if (!started_) {
        ui::Dialog::onCancel();
        return;
    }
    // The write-back of the saved spots hangs on this dialog's poll timer, so the dialog has to
    // stay open until the layout editor has ended.
    if (core_.RefuseWhileRunning())
        return;
    // Reads the controls once more so that the profile gets what is on the screen.
    core_.programFolder = item(kIdcProgramFolder).text();
    core_.hideOther = item(kIdcHideOther).check();
    core_.bySchedule = item(kIdcBySchedule).check();
    core_.inch = item(kIdcInch).check() ? 1 : 0;
    core_.WriteProfile();
    // Calls the base class explicitly; this class's own onCancel would lead back into onClose
    // without end.
    ui::Dialog::onCancel();
}

void CStackEditorDlg::onTimer(int id) {
    if (id == kPollTimer)
        core_.OnPollTimer();
}

void CStackEditorDlg::beep() { ui::beep(700, 100); }
void CStackEditorDlg::focusList() { item(kIdcSheetList).setFocus(); }
void CStackEditorDlg::focusCombo() { item(kIdcKzpCombo).setFocus(); }

void CStackEditorDlg::enableConversionControls(bool enable) {
    // Select, the delete buttons and Configuration are not disabled here; while the layout editor
    // runs, their commands are refused with a beep in onCommand.
    for (int id : {kIdcKzpCombo, kIdcInch, kIdcMm, kIdcEditLayout, kIdcHideOther, kIdcBySchedule})
        item(id).enable(enable);
}

void CStackEditorDlg::startPollTimer() { setTimer(kPollTimer, 100); }
void CStackEditorDlg::stopPollTimer() { killTimer(kPollTimer); }

// ---- dialog 132 ----

CStackConfigDlg::CStackConfigDlg(int sy2Type)
    : ui::Dialog("Configuration", 180, 84), sy2Type_(sy2Type) {
    add(ControlKind::GroupBox, ui::kIdStatic, "SY2 Output", 7, 4, 166, 50);
    add(ControlKind::Static, ui::kIdStatic, "Nesting Application :", 14, 16, 80, 8);
    add(ControlKind::Radio, kIdcOrvane, "ORVANE", 22, 28, 60, 10, ui::kStyleGroup);
    add(ControlKind::Radio, kIdcTrevant, "Trevant", 22, 40, 60, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 36, 62, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 94, 62, 50, 14);
}

bool CStackConfigDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Any type other than 0 shows as Trevant, so one radio is always set.
    item(kIdcOrvane).setCheck(sy2Type_ == 0 ? 1 : 0);
    item(kIdcTrevant).setCheck(sy2Type_ == 0 ? 0 : 1);
    return true;
}

void CStackConfigDlg::onOK() {
    // Stored before the base class handles OK, because the caller reads sy2Type() once doModal
    // returns. The result is 0 or 1, whatever value came in.
    sy2Type_ = item(kIdcOrvane).check() ? 0 : 1;
    ui::Dialog::onOK();
}

// ---- dialog 100 ----

CStackAboutDlg::CStackAboutDlg() : ui::Dialog("About StackEditor", 200, 70) {
    add(ControlKind::Static, ui::kIdStatic, "StackEditor", 10, 8, 180, 12);
    add(ControlKind::Static, ui::kIdStatic, "Version 1.0", 10, 24, 180, 10);
    add(ControlKind::Static, ui::kIdStatic, "Unloading spots of the sheet programs' SY2 files", 10,
        36, 180, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 75, 52, 50, 14);
}

} // namespace stackedit
