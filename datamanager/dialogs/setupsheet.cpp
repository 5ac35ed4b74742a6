// Dialog 132: the setup sheet.
#include "datamanager/dialogs/setupsheet.h"

namespace nstplan {

namespace {

// The boxes that show what the files hold; the programmer and the comment are the editable ones.
struct SetupBox {
    // Both the control's id and the key under which SetupSheet holds its text.
    int id;
    const char* label;
    int labelX, boxX, y, width;
    bool hidden;
};

// One row is enough for a new box: the constructor creates label and box from it and
// onInitDialog() fills the box. The hidden rows can all share one place, since they are not seen,
// but they get their texts like the others.
const SetupBox kSetupBoxes[] = {
    {SetupSheet::kIdcSheetX, "X: ", 10, 30, 30, 50, false},
    {SetupSheet::kIdcSheetY, "Y:", 90, 104, 30, 50, false},
    {SetupSheet::kIdcThickness, "Thickness:", 164, 206, 30, 54, false},
    {SetupSheet::kIdcMaterial, "Material Type:", 10, 84, 84, 66, false},
    {SetupSheet::kIdcMaterialId, "ID:", 156, 172, 84, 88, false},
    {SetupSheet::kIdcMachineParameter, "Machine Parameter:", 10, 84, 102, 66, false},
    {SetupSheet::kIdcUnit, "Eng/Meter:", 156, 198, 102, 62, false},
    {SetupSheet::kIdcBlockSkip, "Block Skip:", 10, 84, 176, 40, true},
    {SetupSheet::kIdcParts, "Number of Parts:", 10, 84, 176, 40, true},
    {SetupSheet::kIdcDate, "Date:", 10, 84, 176, 40, true},
    {SetupSheet::kIdcPartNumber, "Part No:", 10, 84, 176, 40, true},
    {SetupSheet::kIdcMultiple, "Multiple:", 10, 84, 176, 40, true},
};

} // namespace

CSetupSheetDlg::CSetupSheetDlg(std::string toolFile, std::string schPath)
    : ui::Dialog("Nesting Data Manager - Setup ", 280, 180),
      sheet_(std::move(toolFile), std::move(schPath)) {
    using ui::ControlKind;
    add(ControlKind::Static, ui::kIdStatic, "File Name:", 10, 10, 40, 10);
    add(ControlKind::Edit, SetupSheet::kIdcFile, "", 52, 8, 208, 13, ui::kStyleReadOnly);
    for (const SetupBox& b : kSetupBoxes) {
        const unsigned hidden = b.hidden ? ui::kStyleHidden : 0u;
        // The label takes the room up to its box less a gap of 2: for "Thickness:" that is 206 -
        // 164 - 2 = 40. It sits 2 lower than the box to line up with the text inside.
        add(ControlKind::Static, ui::kIdStatic, b.label, b.labelX, b.y + 2, b.boxX - b.labelX - 2,
            10, hidden);
        add(ControlKind::Edit, b.id, "", b.boxX, b.y, b.width, 13, ui::kStyleReadOnly | hidden);
    }
    add(ControlKind::GroupBox, ui::kIdStatic, "Clamp 1 - 4", 10, 48, 250, 30);
    for (int k = 0; k < 4; ++k) {
        const std::string label = "(" + std::to_string(k + 1) + ")";
        add(ControlKind::Static, ui::kIdStatic, label, 16 + 60 * k, 62, 12, 10);
        // Needs four consecutive ids from kIdcClamp1 on, as do the loop in onInitDialog() and
        // SetupSheet::Load(). The boxes start at 30, 90, 150 and 210, so the last ends at 250,
        // inside the group frame that ends at 260.
        add(ControlKind::Edit, SetupSheet::kIdcClamp1 + k, "", 30 + 60 * k, 60, 40, 13,
            ui::kStyleReadOnly);
    }
    add(ControlKind::Static, ui::kIdStatic, "Programmer:", 10, 122, 72, 10);
    add(ControlKind::Edit, SetupSheet::kIdcProgrammer, "", 84, 120, 60, 13);
    add(ControlKind::Static, ui::kIdStatic, "(Max. 10 char.)", 150, 122, 70, 10);
    add(ControlKind::Static, ui::kIdStatic, "Comment:", 10, 140, 72, 10);
    add(ControlKind::Edit, SetupSheet::kIdcComment, "", 84, 138, 130, 13);
    add(ControlKind::Static, ui::kIdStatic, "(Max. 40 char.)", 218, 140, 58, 10);
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 80, 160, 50, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 150, 160, 50, 14);
}

bool CSetupSheetDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Stops the typing at the limit; without it SetupSheet::Store() would cut a longer text to the
    // width of its field without a word.
    item(SetupSheet::kIdcProgrammer).setLimitText(SetupSheet::kProgrammerChars);
    item(SetupSheet::kIdcComment).setLimitText(SetupSheet::kCommentChars);
    // Must run before the texts are fetched. If a file can't be read, text() returns an empty
    // string for what is missing and those boxes stay blank.
    sheet_.Load();
    // These three boxes and the clamps are created outside the table, so their ids are added by
    // hand.
    std::vector<int> ids = {SetupSheet::kIdcFile, SetupSheet::kIdcProgrammer,
                            SetupSheet::kIdcComment};
    for (const SetupBox& b : kSetupBoxes)
        ids.push_back(b.id);
    for (int k = 0; k < 4; ++k)
        ids.push_back(SetupSheet::kIdcClamp1 + k);
    for (int id : ids)
        item(id).setText(sheet_.text(id));
    return true;
}

void CSetupSheetDlg::onOK() {
    // Store() has already shown its message when it fails; the dialog then stays open and the
    // typed text is not lost.
    if (sheet_.Store(item(SetupSheet::kIdcProgrammer).text(), item(SetupSheet::kIdcComment).text()))
        endDialog(ui::kIdOk);
}

} // namespace nstplan
