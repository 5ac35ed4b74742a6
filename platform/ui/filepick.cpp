// The file chooser on the toolkit's own file dialog (not the platform's native one, so that it
// looks the same everywhere, can carry the caller's buttons, and tests can drive it). The dialog
// matches its name filters without regard to case, as the system's file names want.
#include "platform/ui/filepick.h"

#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace {

// "Desc (*.a)|*.a|Other|*.b;*.c||" -> "Desc (*.a)", "Other (*.b *.c)": a description that does
// not end with its own patterns in parentheses gets them, since the dialog takes its patterns
// from there.
QStringList nameFilters(const std::string& filter) {
    QStringList out;
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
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
    const auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!box)
        return dialog.selectedFiles();
    const QString text = box->text();
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        const QStringList parts = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < parts.size(); i += 2)
            names.push_back(parts[i]);
    } else {
        names.push_back(text.trimmed());
    }
    const QDir folder = dialog.directory();
    QStringList files;
    for (const QString& name : names)
        files.push_back(QDir::isAbsolutePath(name) ? name : folder.filePath(name));
    return files;
}

std::vector<std::string> windowsPaths(const QStringList& files) {
    std::vector<std::string> out;
    for (const QString& file : files) {
        std::optional<std::string> text = winpath::fromHost(file.toStdString());
        if (text)
            out.push_back(*text);
    }
    return out;
}

} // namespace

std::string filePickButtonName(int id) {
    return "ctl" + std::to_string(id);
}

int FilePick(const FilePickOptions& options, std::vector<std::string>& paths) {
    ensureToolkit();
    std::optional<std::string> host = winpath::toHost(options.folder, winpath::Resolve::Existing);
    if (!host || !winpath::isFolder(options.folder))
        host = winpath::toHost("C:\\", winpath::Resolve::Existing);
    QFileDialog dialog(QApplication::activeWindow(), QString::fromLatin1(options.title),
                       host ? QString::fromStdString(*host) : QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = nameFilters(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!options.name.empty())
        dialog.selectFile(QString::fromLatin1(options.name));

    if (!options.buttons.empty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            const int row = grid->rowCount();
            int col = 0;
            for (const FilePickOptions::Button& b : options.buttons) {
                auto* button = new QPushButton(QString::fromLatin1(b.label), &dialog);
                button->setObjectName(QString::fromStdString(filePickButtonName(b.id)));
                button->setAutoDefault(false);
                QObject::connect(button, &QPushButton::clicked, &dialog,
                                 [&dialog, action = b.action] {
                                     if (action)
                                         action(windowsPaths(namedFiles(dialog)));
                                 });
                grid->addWidget(button, row, col++);
            }
        }
    }

    if (dialog.exec() != QDialog::Accepted)
        return 0;
    std::vector<std::string> chosen = windowsPaths(dialog.selectedFiles());
    if (chosen.empty() || chosen.size() != static_cast<std::size_t>(dialog.selectedFiles().size()))
        return 0;
    paths = std::move(chosen);
    return 1;
}

} // namespace ui
