// The workbench's file and folder choosers: the parts-entry file chooser ("MRP File", open and
// save forms) and the folder chooser "Choose Directory", on the platform's choosers
// (platform/ui/filepick, platform/ui/folderpick). What they do with the choice is
// workbench/entry/fileselect.h.
#pragma once

#include <string>

namespace workbench {

// The parts-entry file chooser: `openFlag` 1 for "&Load from MRP File...", 0 for "&Save into MRP
// File..." and Save As (the save form, which asks before it replaces a file). The input folder is
// made current first; afterwards, whatever the answer, the folder the chooser showed last becomes
// the current folder and the input folder, and the view shows it. 1 when a file was chosen and
// taken (TakeChosenMrpFile), 0 on Cancel or when FNCONF.DAT cannot be read.
int ChooseMrpFile(int openFlag);

// The folder chooser, titled "Choose Directory", starting in the current folder. (The system's
// chooser was the old-style open dialog on template 1536 with its file controls hidden; the
// platform's folder chooser stands in for it.)
class CChooseDirDlg {
  public:
    // ui::kIdOk with `folder` the chosen folder as the chooser shows it, else ui::kIdCancel.
    int DoModal();
    std::string folder;
};

// On OK `folder` becomes the chosen folder ("C:\JOBS"; a drive's root "C:") and the result is its
// length; on Cancel `folder` is emptied and the result is 0.
int ChooseDirectory(std::string& folder);

// The work base folder chosen in the Select Directory dialog among the sub-folders of its
// listed folder (::ChangeWorkFolder); the dialog's result.
int ChangeWorkFolder();

} // namespace workbench
