// The folder list and the listings that fill it.
#include "workbench/entry/folderlist.h"

#include "workbench/entry/entryinternal.h"

#include "platform/winpath/winpath.h"

#include <functional>

namespace {

// Fills the one shared folder list from folder listings. Each listing passes its own filter and
// text rule to fillFolderList, which empties the list, appends what passes and stops when the list
// is full. A new listing therefore replaces the result of the one before, and a caller that needs
// both must copy the first.
bool isPlainFile(const winpath::Entry& e) {
    return e.regular && !e.name.starts_with('.');
}

// Appends the text of each entry the listing keeps; stops at the list's limit. `listed` sees each
// entry that was appended.
template <class Keep, class Text>
int fillFolderList(std::string_view pattern, Keep keep, Text text,
                   const std::function<void(const winpath::Entry&)>& listed = nullptr) {
    ClearFolderList();
    for (const winpath::Entry& e : winpath::list(pattern)) {
        if (!keep(e))
            continue;
        if (!AddFolderListItem(text(e)))
            break;
        // Reached only after a successful append, so an entry beyond the limit is not seen here:
        // of 1030 matches the first 1024 get through.
        if (listed)
            listed(e);
    }
    return static_cast<int>(FolderList().size());
}

} // namespace

const std::vector<std::string>& FolderList() {
    return SelectedFiles();
}

void ClearFolderList() {
    ClearSelectedFiles();
}

int AddFolderListItem(std::string_view text) {
    if (AddSelectedFile(text))
        return 1;
    entry::messagef("Sorry !!\nNo more than %d files in folder ", kFolderListSize);
    return 0;
}

int ListFolderFiles(std::string_view pattern) {
    return fillFolderList(pattern, isPlainFile, [](const winpath::Entry& e) {
        // Only the last dot counts: "A.B.GCD" is listed as "A.B".
        const std::size_t dot = e.name.rfind('.');
        return dot == std::string::npos ? e.name : e.name.substr(0, dot);
    });
}

int ListSubfolders(std::string_view pattern) {
    auto keep = [](const winpath::Entry& e) {
        if (!e.folder || e.name.size() > 12 || e.name.find(' ') != std::string::npos)
            return false;
        for (const char* skipped : {".", "..", "~SYS", "~NC"})
            if (entry::equalsNoCase(e.name, skipped))
                return false;
        return true;
    };
    return fillFolderList(pattern, keep, [](const winpath::Entry& e) { return e.name; });
}

int MakeFolderFilesWritable(std::string_view pattern, std::string_view folder) {
    // The folder must be the one the pattern names, as the two are not compared.
    const std::string base = std::string(folder) + "\\";
    auto path = [&](const winpath::Entry& e) { return base + e.name; };
    // Only the files the listing found read-only are changed.
    std::vector<std::string> readOnly;
    // Files are noted during the listing and changed after it; those past the limit are neither
    // listed nor changed. The count is of listed files, not of changed ones.
    const int count = fillFolderList(pattern, isPlainFile, path, [&](const winpath::Entry& e) {
        if (e.readOnly)
            readOnly.push_back(path(e));
    });
    for (const std::string& file : readOnly)
        winpath::makeWritable(file);
    return count;
}

// No value is computed, so a long text cannot overflow; a sign or a blank gives 0.
int IsAllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    return 1;
}
