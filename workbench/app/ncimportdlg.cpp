// The NC file conversion dialog on the conversion logic of the parts-entry library.
#include "workbench/app/ncimportdlg.h"

#include "workbench/app/filechoosers.h"
#include "workbench/app/selectdlgs.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/ncimport.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/shellsettings.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/filepick.h"
#include "platform/winpath/winpath.h"

namespace workbench {

using ui::ControlKind;

// Collects foreign NC files in a list box and converts them for the current machine. The list box
// is itself the store: a selection is merged with its lines and written back, and the conversion
// reads them from there. The machine and the output folder are the workbench's own settings, so a
// change made here also takes effect in the parts-entry view, which is told to show it. The source
// folder is kept outside the dialog and outlives it.
CNcImportDlg::CNcImportDlg() : ui::Dialog("QM540 to GCD/GMT Conversion", 300, 180) {
    add(ControlKind::PushButton, kIdcNcMachine, "&Machine", 7, 7, 64, 14);
    add(ControlKind::Edit, kIdcNcMachineName, "", 77, 7, 80, 14, ui::kStyleReadOnly);
    add(ControlKind::PushButton, kIdcNcOutputDirectory, "Output &Directory", 7, 25, 64, 14);
    add(ControlKind::Edit, kIdcNcOutputFolder, "", 77, 25, 216, 14, ui::kStyleReadOnly);
    add(ControlKind::ListBox, kIdcNcFileList, "", 7, 45, 222, 128, ui::kStyleSorted);
    add(ControlKind::PushButton, kIdcNcFileSelect, "&File Select...", 235, 45, 58, 14);
    add(ControlKind::PushButton, kIdcNcClear, "&Clear", 235, 63, 58, 14);
    add(ControlKind::PushButton, kIdcNcConvert, "Con&vert", 235, 81, 58, 14);
    // The dialog is left through its close box.
    add(ControlKind::DefPushButton, ui::kIdOk, "OK", 235, 141, 58, 14, ui::kStyleHidden);
    add(ControlKind::PushButton, ui::kIdCancel, "Cancel", 235, 159, 58, 14, ui::kStyleHidden);
    onClicked(kIdcNcMachine, [this] { OnMachine(); });
    onClicked(kIdcNcOutputDirectory, [this] { OnOutputDirectory(); });
    onClicked(kIdcNcFileSelect, [this] { OnFileSelect(); });
    onClicked(kIdcNcClear, [this] { OnClear(); });
    onClicked(kIdcNcConvert, [this] { OnConvert(); });
}

bool CNcImportDlg::onInitDialog() {
    // An empty setting leaves the source folder alone, so one chosen earlier in the same process
    // stays in use.
    const std::string kept =
        nstsettings::getProfileString(kNestingProfile, "Settings", "InDirectory", "");
    if (!kept.empty())
        NcSourceFolder() = kept;
    setCaption(GetNestingMode() == 2 ? "QM540 to LCD/LMT Conversion"
                                     : "QM540 to GCD/GMT Conversion");
    showFolders();
    return ui::Dialog::onInitDialog();
}

void CNcImportDlg::showFolders() {
    item(kIdcNcMachineName).setText(entry::upper(entry::currentMachineName()));
    item(kIdcNcOutputFolder).setText(WorkbenchEntrySettings().inputFolder);
}

void CNcImportDlg::OnMachine() {
    SelectMachine();
    // The main window stands behind this dialog and shows the same machine, so it is refreshed
    // too. Without a current view only the dialog's own fields are updated.
    if (EntryView* view = CurrentEntryView())
        view->ShowMachineName();
    showFolders();
}

void CNcImportDlg::OnOutputDirectory() {
    RestoreInputDirectory();
    std::string folder;
    // Any result of 0 or less leaves the output folder unchanged.
    if (ChooseDirectory(folder) > 0) {
        WorkbenchEntrySettings().inputFolder = folder;
        if (EntryView* view = CurrentEntryView())
            view->ShowInputDirectory();
    }
    showFolders();
}

void CNcImportDlg::OnFileSelect() {
    const std::string pattern = "*" + WorkbenchEntrySettings().ncExtension;
    std::string start;
    if (!NcSourceFolder().empty())
        start = NcSourceFolder() + "\\" + pattern;
    else
        NsMakeInpPath(pattern, start);
    // Splits the start path at its last backslash: C:\IN\*.NC gives the folder C:\IN and the name
    // *.NC. Without a backslash the whole text is the name and the folder stays empty.
    const std::size_t slash = start.rfind('\\');
    ui::FilePickOptions options;
    options.title = "Select";
    options.folder = slash == std::string::npos ? std::string() : start.substr(0, slash);
    const std::string name = slash == std::string::npos ? start : start.substr(slash + 1);
    NcImportFilter(name, options.filter, options.defaultExtension, options.name);
    options.multiple = true;
    std::string shown;
    // The options hold only a pointer to this string, so it must live until FilePick returns.
    options.shownFolder = &shown;
    std::vector<std::string> paths;
    const int chosen = ui::FilePick(options, paths);
    // The chooser leaves the process in the folder it showed last, which the next selection
    // starts from.
    if (!shown.empty())
        winpath::setCurrentFolder(shown);
    // Runs before the choice is tested, so a cancelled chooser still moves the source folder to
    // where the user had browsed.
    NcSourceFolder() = winpath::currentFolder();
    if (chosen)
        takeSelection(paths);
}

void CNcImportDlg::takeSelection(const std::vector<std::string>& selected) {
    // The old lines are read for the merge before the list is emptied; the other way round,
    // earlier selections would be lost.
    const std::vector<std::string> lines = MergeNcSelection(selected, listedLines());
    ui::Control list = item(kIdcNcFileList);
    list.resetContent();
    for (const std::string& line : lines)
        list.addString(line);
}

std::vector<std::string> CNcImportDlg::listedLines() const {
    std::vector<std::string> lines;
    ui::Control list = item(kIdcNcFileList);
    // The list box sorts its lines, so this order can differ from the order in which they were
    // added. It is the order the row numbers in OnConvert refer to.
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.itemText(i));
    return lines;
}

void CNcImportDlg::OnClear() {
    item(kIdcNcFileList).resetContent();
    // The folder list is kept outside the dialog and must be emptied together with the lines, or
    // it would still hold folders of files no longer listed.
    ClearFolderList();
}

void CNcImportDlg::OnConvert() {
    // The converter reports progress through a plain function and a context pointer, so the lambda
    // captures nothing and gets the dialog as context. The reported line is an index into the
    // lines passed here, which equals the list row to select as long as the list is not changed
    // meanwhile.
    ConvertNcList(
        listedLines(),
        [](int line, void* context) {
            static_cast<CNcImportDlg*>(context)->item(kIdcNcFileList).setCurSel(line);
        },
        this);
}

void RunNcImportDialog() {
    CNcImportDlg dialog;
    dialog.doModal();
}

} // namespace workbench
