// The part file dialog on the platform's file chooser.
#include "workbench/app/partfiledlg.h"

#include "workbench/app/batchviewerdlg.h"
#include "workbench/chain/batch.h"
#include "workbench/entry/staging.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/filepick.h"
#include "platform/winpath/winpath.h"

#include <cstdio>

namespace workbench {

namespace {

// Runs the platform's file chooser as a modal dialog and adds a button that opens one parts-entry
// file in a viewer. DoModal builds the options from the constructor's texts and the public fields
// and leaves the chosen paths for paths(). The button's handler is a free function that gets the
// current path names as its argument, so it needs no dialog object.
void messagePartfiledlg(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

bool readableFile(const std::string& path) {
    // A folder also exists, so it is refused by its own test; opening the file then catches one
    // that is there but cannot be read.
    if (!winpath::exists(path) || winpath::isFolder(path))
        return false;
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

CPartFileDialog::CPartFileDialog(std::string fileName, std::string filter)
    : fileName_(std::move(fileName)), filter_(std::move(filter)) {}

int CPartFileDialog::DoModal() {
    ui::FilePickOptions options;
    options.title = title;
    options.filter = filter_;
    options.folder = initialFolder;
    options.name = fileName_;
    options.multiple = true;
    options.buttons.push_back({kIdcPartFileMrp, "MRP", OnPartFileDialogMrp});
    // Emptied so that a second run does not start from the paths of the first.
    paths_.clear();
    return ui::FilePick(options, paths_) ? ui::kIdOk : ui::kIdCancel;
}

void OnPartFileDialogMrp(const std::vector<std::string>& current) {
    if (current.size() > 1) {
        messagePartfiledlg("Please select single file to draw ");
        return;
    }
    // With no current name the path is empty: it passes the wildcard test and is left to
    // readableFile.
    const std::string path = current.empty() ? std::string() : current.front();
    // Catches a pattern such as the "*.MRP" that ShowMrpChooserDialog puts in the name box, before
    // it is tested as a file.
    if (path.find('*') != std::string::npos) {
        messagePartfiledlg("Please select a file to draw ");
        return;
    }
    if (!readableFile(path)) {
        messagePartfiledlg("file does not exist ");
        return;
    }
    ShowMrpFileDialog(path);
}

std::vector<std::string> ShowMrpChooserDialog() {
    RestoreInputDirectory();
    CPartFileDialog dialog("*.MRP", "MRP files (*.mrp)|*.mrp||");
    dialog.title = "Select";
    dialog.initialFolder = MrpChooserFolder();
    if (dialog.DoModal() != ui::kIdOk)
        return {};
    return dialog.paths();
}

} // namespace workbench
