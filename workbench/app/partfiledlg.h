// The part file dialog: an open-file dialog for part and parts-entry files with the "MRP" button
// (1152), which shows the parts-entry file the dialog points at in the MRP viewer; and the MRP
// chooser behind "Files" of the Batch Nesting dialog, built on it.
#pragma once

#include <string>
#include <vector>

namespace workbench {

enum : int { kIdcPartFileMrp = 1152 };

class CPartFileDialog {
  public:
    // An open dialog: several existing files may be chosen, read-only ones like the others.
    // `fileName` is the initial text of the name box, `filter` the system's filter pairs
    // ("A (*.a)|*.a||").
    CPartFileDialog(std::string fileName, std::string filter);

    std::string title = "Select Part File";
    std::string initialFolder;

    // ui::kIdOk with the chosen paths (Windows text), else ui::kIdCancel.
    int DoModal();
    const std::vector<std::string>& paths() const { return paths_; }

  private:
    std::string fileName_;
    std::string filter_;
    std::vector<std::string> paths_;
};

// "MRP" of the part file dialog on the dialog's current path names: several files ("Please select
// single file to draw "), a wildcard ("Please select a file to draw "), nothing readable ("file
// does not exist "), else the file in the MRP viewer.
void OnPartFileDialogMrp(const std::vector<std::string>& current);

// The dialog of the MRP chooser: the input folder made current, then the part file dialog titled
// "Select" on "MRP files (*.mrp)" and "*.MRP" in the last MRP folder. The chosen paths (empty on
// Cancel).
std::vector<std::string> ShowMrpChooserDialog();

} // namespace workbench
