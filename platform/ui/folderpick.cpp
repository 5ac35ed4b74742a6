// The folder chooser on the toolkit's own file dialog (not the platform's native one, so that it
// looks the same everywhere and tests can drive it).
#include "platform/ui/folderpick.h"

#include "platform/ui/app.h"
#include "platform/ui/qtbridge.h"
#include "platform/winpath/winpath.h"

#include <QApplication>
#include <QFileDialog>

namespace ui {

const char* folderPickCaption() {
    return "Select Folder";
}

int FolderPick(const std::string& start, std::string& folder) {
    return FolderPick(start, folder, folderPickCaption());
}

int FolderPick(const std::string& start, std::string& folder, const std::string& caption) {
    ensureToolkit();
    std::optional<std::string> host = winpath::toHost(start, winpath::Resolve::Existing);
    if (!host || !winpath::isFolder(start))
        host = winpath::toHost("C:\\", winpath::Resolve::Existing);
    QFileDialog dialog(QApplication::activeWindow(), QString::fromLatin1(caption),
                       host ? QString::fromStdString(*host) : QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    std::optional<std::string> text =
        winpath::fromHost(dialog.selectedFiles().front().toStdString());
    if (!text)
        return 0;
    folder = *text;
    return 1;
}

} // namespace ui
