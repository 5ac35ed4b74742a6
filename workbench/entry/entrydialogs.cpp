// The small entry dialogs' remembered answers, codes and contents.
#include "workbench/entry/entrydialogs.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/folderlist.h"

#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cstdio>

// Created on the first call and shared by all callers; writing through the reference changes what
// the next dialog offers.
EntryDialogMemory& EntryDialogAnswers() {
    static EntryDialogMemory memory;
    return memory;
}

// Undoes CommonLineCode: 'X' gives radio 2, and checking that radio gives 'X' again. Both 'Y' and
// the initial 0 fall to the default, Yes.
int CommonLineRadio(char code) {
    switch (code) {
    case 'N':
        return 1;
    case 'X':
        return 2;
    case 'Z':
        return 3;
    default:
        return 0;
    }
}

char CommonLineCode(bool yes, bool no, bool xOnly) {
    return yes ? 'Y' : no ? 'N' : xOnly ? 'X' : 'Z';
}

// Both numbers are checked whatever the mode, and before anything is stored, so a refused entry
// such as 10000 leaves the earlier answers whole.
bool AcceptQuantityChange(int mode, int quantity, int multiplier) {
    auto inRange = [](int n) { return n >= 0 && n <= kQuantityMax; };
    if (!inRange(quantity) || !inRange(multiplier))
        return false;
    EntryDialogMemory& memory = EntryDialogAnswers();
    memory.quantityMode = mode;
    memory.quantity = quantity;
    memory.multiplier = multiplier;
    return true;
}

std::vector<int> BinListTabStops() {
    if (entry::currentMachineUnit() == 'E')
        return {20, 50, 85, 115};
    return {15, 50, 85, 120};
}

std::string BinNumberOfLine(std::string_view line) {
    return entry::formatC("%d", entry::readInt(line));
}

ListedNames StartFolderListDialog(std::string_view current, const char* missingMessage) {
    ListedNames listed;
    for (const std::string& name : FolderList())
        listed.lines.push_back(entry::upper(name));
    // Sorting has to precede the search, because the selected index is a position in the sorted
    // list.
    std::sort(listed.lines.begin(), listed.lines.end());
    // The names were upper-cased above, so the wanted name must be too, or the exact comparison
    // would miss it.
    const std::string wanted = entry::upper(current);
    const auto found = std::find(listed.lines.begin(), listed.lines.end(), wanted);
    if (found == listed.lines.end()) {
        entry::message(missingMessage);
        listed.selected = 0;
    } else {
        listed.selected = static_cast<int>(found - listed.lines.begin());
    }
    return listed;
}

bool ReadProgramListing(std::string_view path, std::string& shownPath,
                        std::vector<std::string>& lines) {
    // Set before the file is opened, so the caller has the path to show even after a failure.
    shownPath = entry::lower(path);
    lines.clear();
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        entry::message("Open Error");
        return false;
    }
    std::string piece;
    // The number counts pieces, not file lines: a line of 600 characters takes three numbers, and
    // the lines after it are shifted accordingly.
    for (int number = 1; textfile::readLinePiece(stream, piece, 253); ++number) {
        // Only a line end is dropped: a last line without one keeps its last character.
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        // Must follow the removal of '\n', since in a CR LF ending the '\r' becomes the last
        // character only then.
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        lines.push_back(entry::formatC("%04d:  %s", number, piece.c_str()));
    }
    std::fclose(stream);
    return true;
}
