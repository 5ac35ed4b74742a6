// The file chooser on the toolkit's own file dialog (not the platform's native one, so that it
// looks the same everywhere, can carry the caller's buttons, and tests can drive it). The dialog
// matches its name filters without regard to case, as the system's file names want.
#include "platform/ui/filepick.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"
#include "platform/ui/msghook.h"
#include "platform/ui/qtbridge.h"
#include "platform/winpath/winpath.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

// "Desc (*.a)|*.a|Other|*.b;*.c||" -> "Desc (*.a)", "Other (*.b *.c)": a description that does
// not end with its own patterns in parentheses gets them, since the dialog takes its patterns
// from there.
QStringList nameFilters(const std::string& filter) {
    // The filter string is read as pairs of description and patterns. "Text (*.a)|*.a||" splits
    // into "Text (*.a)", "*.a" and two empty parts, so the second pair has an empty description,
    // which ends the list. A last part without a partner is dropped by the i + 1 bound.
    QStringList out;
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.b;*.c" becomes "(*.b *.c)" here, and the description is compared with this spaced
        // form, not with the patterns as passed.
        const QString tail = QLatin1String("(") + patterns.simplified() + QLatin1String(")");
        out.push_back(description.endsWith(tail, Qt::CaseInsensitive)
                          ? description
                          : description + QLatin1Char(' ') + tail);
    }
    return out;
}

// What the name box names in the folder shown: each quoted name when it holds quotes (several
// files), else its whole text; a name that is a whole path stays as it is.
QStringList namedFiles(const QFileDialog& dialog) {
    // The toolkit's own dialog gives its name box this object name. If the box isn't found, the
    // dialog's own idea of the selection stands in.
    const auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!box)
        return dialog.selectedFiles();
    const QString text = box->text();
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        // Splitting at the quotes leaves the names at the odd places: "a.txt" "b.txt" gives an
        // empty part, a.txt, a blank, b.txt and an empty part. A last quote left open still yields
        // its name.
        const QStringList parts = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < parts.size(); i += 2)
            names.push_back(parts[i]);
    } else {
        // An empty box still gives one name, the empty one, so the result has one entry here.
        names.push_back(text.trimmed());
    }
    const QDir folder = dialog.directory();
    QStringList files;
    for (const QString& name : names)
        files.push_back(QDir::isAbsolutePath(name) ? name : folder.filePath(name));
    return files;
}

// Keeps the order but leaves out each path that has no Windows form, so the result can be shorter
// than the input. A caller that needs all of them must compare the sizes, as FilePick does.
std::vector<std::string> windowsPaths(const QStringList& files) {
    std::vector<std::string> out;
    for (const QString& file : files) {
        std::optional<std::string> text = winpath::fromHost(file.toStdString());
        if (text)
            out.push_back(*text);
    }
    return out;
}

// A typed name without an extension gets the default one.
QString withExtension(const QString& file, const std::string& extension) {
    // One dot anywhere in the file name counts as an extension: with "txt", "report" becomes
    // "report.txt" while "report.v2" stays as it is. Dots in folder names don't count, because
    // only the last part of the path is looked at.
    if (extension.empty() || QFileInfo(file).fileName().contains(QLatin1Char('.')))
        return file;
    return file + QLatin1Char('.') + QString::fromLatin1(extension);
}

// The toolkit's dialog with the save form's own overwrite question, asked through the message
// layer so that a program without a display answers it like every other question.
class ChooserDialog : public QFileDialog {
  public:
    ChooserDialog(QWidget* parent, const QString& caption, const QString& folder,
                  const FilePickOptions& options)
        : QFileDialog(parent, caption, folder), options_(options) {}

    // Returning without calling the base class keeps the chooser open with its state unchanged.
    // The caller's check runs first, so a name it refuses never leads to the overwrite question.
    void accept() override {
        if (options_.onFileNameOk && !options_.onFileNameOk())
            return;
        if (options_.save && options_.overwritePrompt) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty()) {
                // The question must be about the file that FilePick will return, so the name gets
                // its default extension before the test for existence. Otherwise "report" would
                // pass unasked although "report.txt" exists.
                const QFileInfo target(withExtension(files.front(), options_.defaultExtension));
                if (target.exists() && !target.isDir()) {
                    const std::string name = target.fileName().toStdString();
                    if (notice::messageBox(filePickOverwriteText(name), windowTitle().toStdString(),
                                           notice::Buttons::YesNo,
                                           notice::Icon::Warning) != notice::kIdYes)
                        return;
                }
            }
        }
        QFileDialog::accept();
    }

  private:
    // Held by reference, so the options must outlive the dialog. FilePick meets this by keeping
    // both for the length of its call.
    const FilePickOptions& options_;
};

// The choosers that run, innermost last.
std::vector<QFileDialog*>& runningChoosers() {
    // A stack, because a callback of one chooser may open another. The filePick functions act on
    // the last entry only.
    static std::vector<QFileDialog*> list;
    return list;
}

QFileDialog* runningChooser() {
    return runningChoosers().empty() ? nullptr : runningChoosers().back();
}

QDialogButtonBox* buttonBoxOf(QFileDialog* dialog) {
    return dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
}

} // namespace

std::vector<FilePickItem> filePickItems() {
    std::vector<FilePickItem> items;
    QFileDialog* dialog = runningChooser();
    auto* view = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
    if (!view || !view->model())
        return items;
    const QDir folder = dialog->directory();
    // The model holds more than the folder shown, so rows are counted and fetched under the view's
    // root index.
    const QModelIndex root = view->rootIndex();
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        FilePickItem item;
        const QString text = index.data(Qt::DisplayRole).toString();
        item.text = text.toStdString();
        // Whether an entry is a folder is asked of the file system, with the entry's text joined
        // to the folder shown.
        item.folder = QFileInfo(folder.filePath(text)).isDir();
        item.selected = view->selectionModel() && view->selectionModel()->isSelected(index);
        items.push_back(item);
    }
    return items;
}

// The form of the result depends on the selection: one entry gives a full Windows path, several
// give quoted names without their folder, and none falls back on the name box. It is empty when no
// chooser runs or the path has no Windows form.
std::string filePickPathName() {
    QFileDialog* dialog = runningChooser();
    if (!dialog)
        return {};
    // The entries selected in the list name the files first (the name box follows the selection
    // only while it has no focus).
    std::vector<std::string> selected;
    for (const FilePickItem& item : filePickItems())
        if (item.selected)
            selected.push_back(item.text);
    if (selected.size() == 1) {
        const QString file = dialog->directory().filePath(QString::fromStdString(selected.front()));
        const std::vector<std::string> paths = windowsPaths(QStringList{file});
        return paths.empty() ? std::string() : paths.front();
    }
    if (selected.size() > 1) {
        // Entries a.txt and b.txt give "a.txt" "b.txt", with a single blank between the quoted
        // names.
        std::string names;
        for (const std::string& name : selected)
            names += (names.empty() ? "\"" : " \"") + name + "\"";
        return names;
    }
    const auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = box ? box->text().trimmed() : QString();
    // Quoted names and wildcards are not one file's path, so they go back as typed, without
    // conversion.
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('*')))
        return text.toStdString();
    const std::vector<std::string> files = windowsPaths(namedFiles(*dialog));
    return files.empty() ? std::string() : files.front();
}

std::string filePickFolder() {
    QFileDialog* dialog = runningChooser();
    if (!dialog)
        return {};
    std::optional<std::string> text =
        winpath::fromHost(dialog->directory().absolutePath().toStdString());
    return text ? *text : std::string();
}

// Acts on the whole button box, so Cancel is switched along with OK or Save. The caller's extra
// buttons sit in the layout outside the box and keep their state.
void filePickEnableButtons(bool enable) {
    if (QDialogButtonBox* box = buttonBoxOf(runningChooser()))
        box->setEnabled(enable);
}

// Also false when no chooser is running.
bool filePickButtonsEnabled() {
    QDialogButtonBox* box = buttonBoxOf(runningChooser());
    return box && box->isEnabled();
}

// Id 5 gives "ctl5", the object name FilePick sets on the caller's button so that it can be found
// in the dialog.
std::string filePickButtonName(int id) {
    return "ctl" + std::to_string(id);
}

std::string filePickOverwriteText(const std::string& name) {
    return name + " already exists.\nDo you want to replace it?";
}

// Runs the chooser modally and returns 1 with `paths` replaced, or 0 with `paths` untouched.
int FilePick(const FilePickOptions& options, std::vector<std::string>& paths) {
    // Must come first: no widget can be built before the toolkit's application object exists.
    ensureToolkit();
    std::optional<std::string> host = winpath::toHost(options.folder, winpath::Resolve::Existing);
    // A folder that can't be mapped or isn't there falls back to the root of C:. If that fails
    // too, the dialog gets an empty folder and chooses its own start.
    if (!host || !winpath::isFolder(options.folder))
        host = winpath::toHost("C:\\", winpath::Resolve::Existing);
    ChooserDialog dialog(QApplication::activeWindow(), QString::fromLatin1(options.title),
                         host ? QString::fromStdString(*host) : QString(), options);
    // The later steps look up child widgets by name and add rows to the grid layout, which only
    // the toolkit's own dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (options.save) {
        // The question is ours (see ChooserDialog); the toolkit asks none of its own.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!options.defaultExtension.empty())
            dialog.setDefaultSuffix(QString::fromLatin1(options.defaultExtension));
    } else {
        // Keeps the open form from renaming, deleting or creating anything in the folder shown.
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(options.multiple ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
    }
    const QStringList filters = nameFilters(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!options.name.empty())
        dialog.selectFile(QString::fromLatin1(options.name));

    if (!options.buttons.empty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            // Read once before the loop, so the buttons share one new row and only the column
            // advances.
            const int row = grid->rowCount();
            int col = 0;
            for (const FilePickOptions::Button& b : options.buttons) {
                auto* button = new QPushButton(QString::fromLatin1(b.label), &dialog);
                button->setObjectName(QString::fromStdString(filePickButtonName(b.id)));
                // Push buttons in a dialog are auto-default unless told otherwise, and one with
                // the focus would then take Enter from the dialog's own default button.
                button->setAutoDefault(false);
                // The action is copied into the handler, and the names are read from the box at
                // the moment of the click. Names without a Windows form are missing from the list
                // it receives.
                QObject::connect(button, &QPushButton::clicked, &dialog,
                                 [&dialog, action = b.action] {
                                     if (action)
                                         action(windowsPaths(namedFiles(dialog)));
                                 });
                grid->addWidget(button, row, col++);
            }
        }
    }

    QWidget* panelWidget = options.panel ? widgetOf(*options.panel) : nullptr;
    if (panelWidget) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            // The panel keeps the size its controls were placed for; the chooser grows by it.
            panelWidget->setMinimumSize(panelWidget->size());
            // Changing the parent hides a widget, hence the show() after it is placed. The row
            // count is read afresh, so the panel lands below any extra buttons and spans all
            // columns.
            panelWidget->setParent(&dialog);
            grid->addWidget(panelWidget, grid->rowCount(), 0, 1, grid->columnCount());
            panelWidget->show();
        }
    }
    // Connected after selectFile, so putting the initial name into the box is not reported.
    if (options.onFileNameChange)
        if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            QObject::connect(box, &QLineEdit::textChanged, &dialog,
                             [&options] { options.onFileNameChange(); });
    // The selection needs its own connection because the name box doesn't always follow it. When
    // both change, the callback runs more than once for a single click, so it should bear repeated
    // calls.
    if (options.onFileNameChange)
        if (auto* view = dialog.findChild<QListView*>(QStringLiteral("listView")))
            if (QItemSelectionModel* selection = view->selectionModel())
                QObject::connect(selection, &QItemSelectionModel::selectionChanged, &dialog,
                                 [&options] { options.onFileNameChange(); });
    if (options.onFolderChange)
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&options] { options.onFolderChange(); });
    if (options.onTypeChange)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&options] { options.onTypeChange(); });
    // Stays empty when there is no panel, and disconnecting an empty connection does nothing.
    // Otherwise the panel gets its idle call each time the event loop has run out of events and is
    // about to wait.
    QMetaObject::Connection idle;
    if (options.panel)
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            idle = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, &dialog,
                                    [&options] { enterIdle(*options.panel); });
    // Pushed before onInit, so that the filePick functions already answer for this dialog inside
    // that callback.
    runningChoosers().push_back(&dialog);
    if (options.onInit)
        options.onInit();
    const int answer = dialog.exec();
    // From here the filePick functions refer to the outer chooser again, or to none.
    runningChoosers().pop_back();
    QObject::disconnect(idle);
    if (panelWidget) {
        // The panel belongs to its caller: out of the chooser before the chooser goes.
        panelWidget->hide();
        panelWidget->setParent(nullptr);
    }
    // Reported after a cancel too, since it is filled before the answer is tested. It is empty if
    // the folder has no Windows form.
    if (options.shownFolder) {
        std::optional<std::string> shown =
            winpath::fromHost(dialog.directory().absolutePath().toStdString());
        *options.shownFolder = shown ? *shown : std::string();
    }
    if (answer != QDialog::Accepted)
        return 0;
    QStringList files = dialog.selectedFiles();
    // The same rule as in ChooserDialog::accept, so the path returned is the one the overwrite
    // question was about.
    if (options.save && !files.isEmpty())
        files = QStringList{withExtension(files.front(), options.defaultExtension)};
    std::vector<std::string> chosen = windowsPaths(files);
    // All or nothing: if three files were chosen and only two convert, the call reports 0 rather
    // than a partial list.
    if (chosen.empty() || chosen.size() != static_cast<std::size_t>(files.size()))
        return 0;
    paths = std::move(chosen);
    return 1;
}

} // namespace ui
