// The foreign NC file conversion: the conversion library's two uses, the output test, and the
// file list and convert loop of the conversion dialog.
#include "workbench/entry/ncimport.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/shellsettings.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"

#include <set>

namespace {

// Both conversion entry points run through here and differ only in the convert flag and mode they
// pass. The library's last argument is 1 in nesting mode 2 and 0 otherwise.
int translate(const std::string& machine, const std::string& outputFolder,
              const std::string& ncPath, int convert, int mode) {
    char text1[256] = {};
    char text2[256] = {};
    int dynamicToolChange = 0;
    const int result =
        NcTranslate_C(ncPath.c_str(), outputFolder.c_str(), machine.c_str(), convert, text1, text2,
                      &dynamicToolChange, mode, GetNestingMode() == 2 ? 1 : 0);
    // A result of 0 leaves the kept flag as it was, so a caller that reads it after a failure has
    // to clear it beforehand, as ConvertNcList does.
    if (result != 0)
        NcDynamicToolChange() = dynamicToolChange;
    return result;
}

const char* const kTooMuch = "Sorry !\nFile is too much ! ";

} // namespace

// Returned by reference so that translate can store the flag and the convert loop can clear it;
// one value serves the whole program.
int& NcDynamicToolChange() {
    static int flag = 0;
    return flag;
}

int ConvertNcFile(const std::string& machine, const std::string& outputFolder,
                  const std::string& ncPath) {
    return translate(machine, outputFolder, ncPath, 1, 0);
}

int ConvertNcFileForPreview(const std::string& machine, const std::string& outputFolder,
                            const std::string& ncPath) {
    return translate(machine, outputFolder, ncPath, 0, 3);
}

int CheckConversionOutputs(std::string_view ncPath, std::string_view outputFolder,
                           std::string& basePath) {
    const std::size_t slash = ncPath.rfind('\\');
    // On both early returns of 1 `basePath` stays untouched, so a caller may use it only after a
    // result of 0.
    if (slash == std::string_view::npos)
        return 1;
    std::string path = std::string(outputFolder) + "\\" + std::string(ncPath.substr(slash + 1));
    const std::size_t dot = path.rfind('.');
    // A dot in the folder must not pass for the extension: with C:\OUT.1\PART the last dot
    // (position 6) lies before the last backslash (position 8), so the name has no extension.
    if (dot == std::string::npos || dot < path.rfind('\\'))
        return 1;
    // Output folder D:\WORK and C:\NC\PART.NC give the base "D:\WORK\PART.", ready for an
    // extension without a dot.
    basePath = path.substr(0, dot + 1);
    const bool laser = GetNestingMode() == 2;
    if (entry::isReadable(basePath + (laser ? "LCD" : "GCD")) ||
        entry::isReadable(basePath + (laser ? "LMT" : "GMT")))
        return 0;
    return 1;
}

std::string& NcSourceFolder() {
    static std::string folder;
    return folder;
}

void NcImportFilter(std::string_view pattern, std::string& filter, std::string& defaultExtension,
                    std::string& fileName) {
    const std::size_t dot = pattern.rfind('.');
    const std::string ext =
        dot == std::string_view::npos ? "" : std::string(pattern.substr(dot + 1));
    fileName = std::string(pattern);
    // Covers a pattern without a dot as well as one that ends in a dot; the pattern is then
    // replaced by "*" as the file name too.
    if (ext.empty()) {
        filter = "NC Files (*)|*|All files (*.*)|*.*||";
        defaultExtension = "*";
        fileName = "*";
    } else if (entry::equalsNoCase(ext, "txt")) {
        filter = "Convert Files (*.txt)|*.txt|All files (*.*)|*.*||";
        defaultExtension = "txt";
    } else if (entry::equalsNoCase(ext, "inv")) {
        filter = "Convert Files (*.inv)|*.inv|All files (*.*)|*.*||";
        defaultExtension = "inv";
    } else {
        // Any other extension keeps the whole pattern as its filter, so "*.NC" gives "NC Files
        // (*.NC)|*.NC|" and the default extension "NC".
        const std::string p(pattern);
        filter = "NC Files (" + p + ")|" + p + "|All files (*.*)|*.*||";
        defaultExtension = ext;
    }
}

std::vector<std::string> MergeNcSelection(const std::vector<std::string>& selected,
                                          const std::vector<std::string>& listed) {
    std::set<std::string> known;
    for (const std::string& line : listed)
        known.insert(entry::upper(line));
    // The folder list serves as the place where the merged list is built, so its former content is
    // dropped first.
    ClearFolderList();
    for (const std::string& path : selected) {
        // Duplicates are skipped before the limit is tested, so a path that is listed already does
        // not cause the message.
        if (known.count(entry::upper(path)))
            continue;
        if (FolderList().size() >= static_cast<std::size_t>(kNcImportSelectionLimit)) {
            entry::message(kTooMuch);
            break;
        }
        // Recording the new path also drops a second occurrence of it within the same selection.
        known.insert(entry::upper(path));
        AddFolderListItem(path);
    }
    // The lines listed before follow the new ones; the list never holds more than the folder list.
    for (const std::string& line : listed) {
        if (FolderList().size() >= static_cast<std::size_t>(kFolderListSize)) {
            entry::message(kTooMuch);
            break;
        }
        AddFolderListItem(line);
    }
    std::vector<std::string> lines;
    for (const std::string& item : FolderList())
        lines.push_back(entry::upper(item));
    return lines;
}

int ConvertNcList(const std::vector<std::string>& lines, void (*select)(int line, void* context),
                  void* context) {
    if (lines.empty()) {
        entry::message("No convert data ! ");
        return -1;
    }
    // The folder is saved before the first conversion, so it is kept even when files are skipped
    // or the loop ends early.
    nstsettings::writeProfileString(kNestingProfile, "Settings", "InDirectory", NcSourceFolder());
    ClearFolderList();
    for (const std::string& line : lines)
        AddFolderListItem(line);
    const bool laser = GetNestingMode() == 2;
    const std::string& output = WorkbenchEntrySettings().inputFolder;
    int done = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string path = entry::upper(lines[i]);
        if (select)
            select(static_cast<int>(i), context);
        std::string base;
        // A result of 0 guarantees that `base` is filled, which the question text below relies on.
        if (!CheckConversionOutputs(path, output, base)) {
            const std::string question = entry::formatC(
                "Overwrite warning:\n%s%s/%s\nFile already exists in the output directory. \nDo "
                "you want to replace it ?  ",
                base.c_str(), laser ? "LCD" : "GCD", laser ? "LMT" : "GMT");
            // Only the answer No skips the file; any other answer converts it over the existing
            // outputs.
            if (entry::ask(question, true) == notice::kIdNo)
                continue;
        }
        // After a failed conversion translate does not store the flag; clearing it here keeps the
        // previous file's value from remaining.
        NcDynamicToolChange() = 0;
        const int result = ConvertNcFile(entry::currentMachineName(), output, path);
        // The files converted before the failure stay counted and appear in the closing message.
        if (result == 0)
            break;
        if (NcDynamicToolChange())
            entry::messagef("WKT dynamic tool change code is detected ! \n%s\nCannot convert this "
                            "part.",
                            path.c_str());
        else if (result == 1)
            ++done;
    }
    entry::messagef(" %d file(s) done ! ", done);
    return done;
}
