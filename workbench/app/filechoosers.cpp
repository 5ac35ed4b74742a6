// The parts-entry file chooser and the folder chooser.
#include "workbench/app/filechoosers.h"

#include "workbench/app/entrydialogs.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/fileselect.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"
#include "workbench/entry/viewcommands.h"

#include "platform/ui/dialog.h"
#include "platform/ui/filepick.h"
#include "platform/ui/folderpick.h"
#include "platform/winpath/winpath.h"

namespace workbench {

// Any answer other than a taken file gives 0. The options are built from the settings only after
// RestoreInputDirectory has run, so the chooser starts in the input folder.
int ChooseMrpFile(int openFlag) {
    EntrySettings& settings = WorkbenchEntrySettings();
    RestoreInputDirectory();
    ui::FilePickOptions options;
    options.title = kMrpChooserTitle;
    options.filter = kMrpChooserFilter;
    options.folder = settings.inputFolder;
    // Every value but 1 gives the save form.
    options.save = openFlag != 1;
    options.overwritePrompt = true;
    options.defaultExtension = kMrpChooserExtension;
    std::string shown;
    options.shownFolder = &shown;
    std::vector<std::string> paths;
    const int chosen = ui::FilePick(options, paths);
    // The system's chooser leaves the process in the folder it showed last.
    if (!shown.empty())
        winpath::setCurrentFolder(shown);
    // The folder is read back from the process instead of copied from `shown`, so the setting
    // matches the real current folder even when the chooser reported none. An empty reading keeps
    // the old setting.
    const std::string current = winpath::currentFolder();
    if (!current.empty())
        settings.inputFolder = current;
    if (EntryView* view = CurrentEntryView())
        view->ShowInputDirectory();
    // Tested only now, because browsing and then cancelling must still move the input folder.
    if (!chosen || paths.empty())
        return 0;
    return TakeChosenMrpFile(paths.front(), openFlag);
}

int CChooseDirDlg::DoModal() {
    std::string chosen;
    if (!ui::FolderPick(winpath::currentFolder(), chosen, kChooseDirectoryTitle))
        return ui::kIdCancel;
    // Written on OK only; a cancelled run leaves the member as it was.
    folder = ChosenDirectoryText(chosen);
    return ui::kIdOk;
}

int ChooseDirectory(std::string& folder) {
    CChooseDirDlg dialog;
    if (dialog.DoModal() != ui::kIdOk) {
        folder.clear();
        return 0;
    }
    folder = dialog.folder;
    // The length doubles as the success flag: "C:\JOBS" gives 7, a drive's root "C:" gives 2.
    return static_cast<int>(folder.size());
}

int ChangeWorkFolder() {
    // The leading :: reaches the global function, which this one hides inside the namespace. The
    // lambda hands it the dialog to run.
    return ::ChangeWorkFolder([](std::string& folder) { return RunSelectDirectoryDialog(folder); });
}

} // namespace workbench
