// The group manager mode: entering, leaving, the group counts and the command.
#include "workbench/entry/groupmanager.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Section and value name one setting. The mode reads, replaces and restores it through this pair,
// so the value put back lands where the kept one was read.
const char* const kStorageSection = "WKT File Path";
const char* const kStorageValue = "Storage Database";
// Counts above this are not the group dialog's: such a file is left as it is.
constexpr int kMaxGroupCount = 200;

std::string groupFilePath() {
    std::string path;
    NsMakeDataPath("GenMode.txt", path);
    return path;
}

// The first line of "GenMode.txt": 1 read, 0 no file, -1 a file without a line.
int readGroupLine(std::string& line) {
    FILE* f = textfile::open(groupFilePath(), "r");
    if (!f)
        return 0;
    // The file is closed before the result is looked at, so neither outcome leaves it open for the
    // later rewrite or delete.
    const bool read = textfile::readLineWithoutLf(f, line);
    std::fclose(f);
    return read ? 1 : -1;
}

bool twoNumbers(const std::string& line, int& storage, int& nesting) {
    // Text after the second number is ignored. "12 5" gives 12 and 5; "12" fails but may already
    // have set the first number, so callers pass locals.
    return std::sscanf(line.c_str(), "%d %d", &storage, &nesting) == 2;
}

// Step 2 of the command: the file the group dialog reads, with the schedule of this run.
void rewriteGroupFile() {
    std::string line;
    const int read = readGroupLine(line);
    if (read == 0)
        return;
    if (read < 0) {
        entry::message("Internal Error\nfgets GenMode.txt");
        return;
    }
    int storage = 0;
    int nesting = 0;
    // Both numbers are tested, so "201 5" leaves the file alone just as "5 201" does.
    if (!twoNumbers(line, storage, nesting) || storage > kMaxGroupCount || nesting > kMaxGroupCount)
        return;
    // The text is built anew from the first line, which drops a schedule line of an earlier run.
    // "12 5" with schedule "abc" becomes "12 5", then "ABC".
    std::string text = line + "\n";
    if (NsConfiguration().fms_schedule == 1) {
        std::string schedule;
        NsGetScheduleName(schedule);
        text += entry::upper(schedule) + "\n";
    }
    textfile::Replacement out;
    // The chain stops at the first failure, so the commit is reached only after the whole text was
    // written.
    if (!out.begin(groupFilePath(), "w") ||
        std::fwrite(text.data(), 1, text.size(), out.file()) != text.size() || !out.commit())
        entry::showPathError(groupFilePath(), errno);
}

std::string afterLastBackslash(const std::string& path) {
    // "D:\DB\Store1" gives "Store1"; a path without a backslash comes back whole.
    const std::size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

int ReadGroupCounts(int& storage, int& nesting) {
    std::string line;
    int s = 0;
    int n = 0;
    // The locals are copied out only after both numbers were read, which keeps the caller's values
    // intact on failure.
    if (readGroupLine(line) != 1 || !twoNumbers(line, s, n))
        return 0;
    storage = s;
    nesting = n;
    return 1;
}

void GroupManagerMode(EntryView& view, int kind, const std::string& path) {
    EntryModeFlags& modes = view.modes();
    GroupModeState& state = view.groupState();
    if (kind == 1) {
        // Kept once per stay in the mode. If kind 1 came again while the mode is on, keeping again
        // would replace the user's filler parts with the empty list and the user's path with the
        // group's.
        if (!modes.groupMode) {
            state.keptFiller = std::make_unique<PartsTable>(std::move(FillerParts()));
            ReplaceFillerTable(PartsTable());
            StageFillerParts();
            state.keptStoragePath.clear();
            if (!NstGetRegistryCharStrValue(kStorageSection, kStorageValue,
                                            state.keptStoragePath)) {
                state.keptStoragePath.clear();
                entry::messagef("ERROR: Registry Not Found \n%s\n%s", kStorageSection,
                                kStorageValue);
            }
        }
        // Has to follow the keeping above, or the group's path would be kept as the user's own.
        if (!path.empty())
            NstSetRegistryCharStrValue(kStorageSection, kStorageValue, path.c_str());
        view.FillEntryGrid(1);
        modes.groupMode = true;
        // The zeros stand when the file cannot be read, and then the plain label is chosen.
        int storage = 0;
        int nesting = 0;
        ReadGroupCounts(storage, nesting);
        if (storage != 0 && nesting != 0)
            view.SetModeLabel(entry::formatC("Group Manager Mode ... Storage:%d Nesting:%d %s",
                                             storage, nesting, afterLastBackslash(path).c_str()));
        else
            view.SetModeLabel("Group Manager Mode");
        StageRegularParts();
        return;
    }
    // Kind 0, a dialog without a result, ends here: the mode stays on or off as it was.
    if (kind != 2 && kind != 4) {
        StageRegularParts();
        return;
    }
    // Comes before the filler table is replaced, so the regular and filler tables are back in
    // their places when they are restored and written below.
    if (kind == 4 && FillerTableIsCurrent()) {
        SwapEditHistory(false);
        SwapPartsTables(false);
    }
    if (modes.groupMode) {
        if (state.keptFiller) {
            ReplaceFillerTable(std::move(*state.keptFiller));
            // Emptied after use, so a later leave has no old filler table to put back.
            state.keptFiller.reset();
        }
        StageFillerParts();
        if (!state.keptStoragePath.empty())
            NstSetRegistryCharStrValue(kStorageSection, kStorageValue,
                                       state.keptStoragePath.c_str());
    }
    modes.groupMode = false;
    view.SetModeLabel("");
    // Written after the restore, so the filler file receives the user's own filler parts and not
    // the mode's empty list.
    WriteRegularParts();
    WriteFillerParts();
    winpath::removeFile(groupFilePath());
}

int OnNestingGroup(EntryView& view, const PartGrouperCall& grouper) {
    // A refusal here stops the command before folders, staged parts or the group file are touched.
    if (!CommitAndCheckDrawing())
        return 0;
    MakeWorkFolders();
    CopyMachineConfigurationForFirstPart();
    StageRegularParts();
    // Must come before the dialog, which reads this file. The counts the dialog then writes are
    // read back by GroupManagerMode for the label.
    rewriteGroupFile();
    std::string path;
    PartsTable& regular = RegularParts();
    const int kind = grouper ? grouper(regular, path) : 0;
    // The dialog works on the live table and may change its count, so the count is brought back
    // into the table's range before other code uses it as a loop limit.
    regular.count = std::clamp(regular.count, 0, kPartsTableSize);
    // The dialog may have put the storage group's lines first: steps recorded on the old order
    // would undo the wrong lines.
    if (kind == 1)
        ClearEditHistory();
    GroupManagerMode(view, kind, path);
    return kind;
}
