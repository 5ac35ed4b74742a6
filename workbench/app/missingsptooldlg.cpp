// The missing special tool dialog on the outline files of the parts-entry library.
#include "workbench/app/missingsptooldlg.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/spofiles.h"

namespace workbench {

using ui::ControlKind;

// Asks what to do about a special tool whose outline file is missing: import it, type its size or
// skip the part. Each of these three buttons stores its word in answer and ends the dialog with
// the OK id, so the word alone tells them apart. RunMissingSpToolDialog scales the sizes for
// display, scales them back afterwards and turns the word into its return code.
CMissingSpToolDlg::CMissingSpToolDlg(std::string toolName, std::string partName,
                                     std::string spoPath)
    : ui::Dialog("Stordex Load - Missing Special Tool File", 260, 160),
      toolName_(std::move(toolName)), partName_(std::move(partName)), spoPath_(std::move(spoPath)) {
    add(ControlKind::Static, kIdcSpToolPartName, "Part Name :", 7, 7, 180, 9);
    add(ControlKind::Static, kIdcSpToolName, "Tool Name :", 7, 19, 180, 9);
    add(ControlKind::Static, ui::kIdStatic, "Special tool file does not exist.", 7, 33, 246, 9);
    add(ControlKind::Static, ui::kIdStatic,
        "Please press <Import> to import the file from QM540G or enter tool size and press <OK>.",
        7, 44, 246, 18);
    add(ControlKind::Static, ui::kIdStatic,
        "Once the file is imported, the system will automatically calculate the size for you.", 7,
        64, 246, 18);
    add(ControlKind::GroupBox, ui::kIdStatic, "Enter Tool Size", 7, 86, 150, 56);
    add(ControlKind::Static, ui::kIdStatic, "X size :", 15, 101, 40, 9);
    add(ControlKind::Edit, kIdcSpToolX, "", 60, 99, 80, 13);
    add(ControlKind::Static, ui::kIdStatic, "Y size :", 15, 121, 40, 9);
    add(ControlKind::Edit, kIdcSpToolY, "", 60, 119, 80, 13);
    add(ControlKind::Static, kIdcSpToolAnswer, "", 165, 86, 10, 9, ui::kStyleHidden);
    add(ControlKind::DefPushButton, kIdcSpToolImport, "&Import", 190, 86, 63, 14);
    add(ControlKind::PushButton, kIdcSpToolOk, "OK", 190, 104, 63, 14);
    add(ControlKind::PushButton, kIdcSpToolSkip, "&Skip This Part", 190, 122, 63, 14);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 190, 140, 63, 14);
    onClicked(kIdcSpToolImport, [this] { onImport(); });
    onClicked(kIdcSpToolOk, [this] { onSizes("OK"); });
    onClicked(kIdcSpToolSkip, [this] { onSizes("SKIP"); });
}

bool CMissingSpToolDlg::onInitDialog() {
    item(kIdcSpToolPartName).setText("Part Name :  " + partName_);
    item(kIdcSpToolName).setText("Tool Name : " + toolName_);
    return ui::Dialog::onInitDialog();
}

void CMissingSpToolDlg::exchange(ui::DataExchange& dx) {
    dx.text(kIdcSpToolX, xSize);
    // The range applies to the displayed unit, after the division, so the caller's integers may
    // reach 99900 in inch and 999000 otherwise.
    dx.range(xSize, 0.0, 999.0);
    dx.text(kIdcSpToolY, ySize);
    dx.range(ySize, 0.0, 999.0);
}

void CMissingSpToolDlg::onImport() {
    // The import's own result is not used; whether the outline file can be read afterwards decides
    // if it succeeded.
    ImportQm540SpecialTool(toolName_.c_str());
    if (!entry::isReadable(spoPath_))
        return; // nothing imported: the user may still type the sizes or skip
    // The edit boxes are not read on this path, so half-typed sizes cannot block a successful
    // import.
    answer = "IMPORT";
    item(kIdcSpToolAnswer).setText(answer);
    endDialog(ui::kIdOk);
}

void CMissingSpToolDlg::onSizes(const char* text) {
    // A size that fails the exchange keeps the dialog open. Skip comes through here too, so it
    // also needs valid sizes.
    if (!updateData(true))
        return;
    answer = text;
    item(kIdcSpToolAnswer).setText(answer);
    endDialog(ui::kIdOk);
}

int RunMissingSpToolDialog(const std::string& toolName, double& xSize, double& ySize, int inchFlag,
                           const std::string& partName, const std::string& spoPath) {
    // An inch size of 250 is shown as 2.5, a metric size of 25000 as 25.
    const double divisor = inchFlag ? 100.0 : 1000.0;
    CMissingSpToolDlg dialog(toolName, partName, spoPath);
    dialog.xSize = xSize / divisor;
    dialog.ySize = ySize / divisor;
    if (dialog.doModal() != ui::kIdOk)
        return 0;
    // Reached by Skip and Import as well, so the caller's sizes are rewritten for every answer
    // except Cancel.
    xSize = dialog.xSize * divisor;
    ySize = dialog.ySize * divisor;
    if (dialog.answer == "SKIP")
        return 2;
    if (dialog.answer == "IMPORT")
        return 3;
    return 1;
}

} // namespace workbench
