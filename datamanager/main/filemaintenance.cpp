// The main dialog's commands that change stored files: rename, delete, version update and the
// schedule's new order.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/patternfiles.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/scheduleorder.h"
#include "datamanager/main/strings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstring>

namespace nstplan {

namespace {

// The program name, the caption of the save question.
const char* const kMaintenanceProgram = "NstPlan";

// The program-name field of a tool file's head as it was before a rename patched it.
struct SavedToolName {
    std::string path;
    // Raw bytes without a closing zero, written back exactly as they were read.
    unsigned char bytes[40];
};

// Reads the first 40 bytes of each tool file's head that opens; the others are left out.
std::vector<SavedToolName> saveToolNames(const std::vector<std::string>& paths) {
    std::vector<SavedToolName> saved;
    for (const std::string& path : paths) {
        FILE* f = textfile::open(path, "rb");
        if (!f)
            continue;
        SavedToolName s;
        s.path = path;
        // A file shorter than 40 bytes is not kept, so restoreToolNames never writes bytes that
        // were not read.
        if (std::fread(s.bytes, 1, sizeof s.bytes, f) == sizeof s.bytes)
            saved.push_back(s);
        std::fclose(f);
    }
    return saved;
}

// Puts the saved 40 bytes back at the start of each file. Mode "r+b" leaves the rest of the file
// as it is. An error is shown and the loop goes on to the next file.
void restoreToolNames(const std::vector<SavedToolName>& saved) {
    for (const SavedToolName& s : saved) {
        FILE* f = textfile::open(s.path, "r+b");
        if (!f || std::fwrite(s.bytes, 1, sizeof s.bytes, f) != sizeof s.bytes) {
            ShowSystemError(s.path);
        }
        // Closes the file also when the write failed. Buffered bytes may reach the disk only here,
        // so a failing close counts as an error too.
        if (f && std::fclose(f) != 0)
            ShowSystemError(s.path);
    }
}

bool anyExists(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (FileExists(f))
            return true;
    return false;
}

// Missing files are skipped and nothing is reported from here, so callers ask CanWriteFileSet
// before they come to this point.
void deleteExisting(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (FileExists(f))
            winpath::removeFile(f);
}

} // namespace

// Overwrites the name field in the heads of the selected pattern's .GMT and .LMT. Returns 1 when
// at least one of them was written and 0 when neither was; a file that opens but fails is reported
// by itself and does not spoil the other's success.
int MainDialogCore::PatchToolFileName(const std::string& name) {
    int written = 0;
    // Each path goes with the byte that fills the unused end of its name field: "ABC" is followed
    // by zero bytes in the .GMT and by blanks in the .LMT.
    const std::pair<const std::string*, char> files[] = {{&s_.files.gmt, '\0'},
                                                         {&s_.files.lmt, ' '}};
    for (const auto& [path, pad] : files) {
        FILE* f = textfile::open(*path, "r+b");
        // A file that does not open is passed over without a message, since a pattern may have
        // only one of the two.
        if (!f)
            continue;
        NsGmtHead head{};
        bool ok = std::fread(&head, sizeof head, 1, f) == 1;
        if (ok) {
            // The whole field is filled first, otherwise the tail of a longer old name would stay
            // behind a shorter new one.
            std::memset(head.reserved_0, pad, sizeof head.reserved_0);
            // A name of up to 40 characters is copied whole; a longer one is cut to 39, so 40
            // characters give 40 and 45 give 39.
            const std::size_t n = name.size() <= 40 ? name.size() : 39;
            std::memcpy(head.reserved_0, name.data(), n);
            // The seek is needed twice over: the head must land on its old place, and C requires a
            // repositioning between reading and writing on the same stream.
            ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(&head, sizeof head, 1, f) == 1;
        }
        // A close that fails may mean the head never reached the disk, so the file is not counted
        // as written.
        if (std::fclose(f) != 0)
            ok = false;
        if (ok)
            ++written;
        else
            ShowSystemError(*path);
    }
    if (written == 0) {
        disp_error("Can't open .GMT or .LMT file ");
        return 0;
    }
    return 1;
}

// Renames all files of the current row's pattern. The checks that can refuse come first and change
// nothing on disk; then files in the way are removed, the names in the tool heads patched, the
// files renamed and at last the row brought up to date. The patching has to precede the renaming,
// because s_.files still holds the old paths.
void MainDialogCore::RenamePattern() {
    ListGrid& g = grid();
    const std::vector<int> selected = g.selectedRows();
    if (selected.empty()) {
        ShowBox("Please select a NC pattern for rename", "Nesting Data Manager-File Rename",
                notice::Icon::Warning);
        return;
    }
    if (selected.size() > 1) {
        ShowBox(LoadString(kIdsSingleSelection), "Invalid Selection", notice::Icon::Error);
        return;
    }
    s_.menuRow = g.row();
    // A row without a pattern would leave the files of an earlier command under work.
    if (g.rowData(s_.menuRow).empty())
        return;
    SelectPatternFiles(s_.menuRow);
    if (s_.files.base.empty())
        return;
    const std::string folder = FolderPart(s_.files.base);
    const std::string oldName = NamePart(s_.files.base);
    const std::vector<std::string> current = MakeTargetFileSet(folder, oldName);
    // A row whose files are all gone ends the command without a message.
    if (!anyExists(current))
        return;
    if (!CanWriteFileSet(current)) {
        ShowBox("Sorry, You don't have permission to rename this file ", "File Rename Error",
                notice::Icon::Error);
        return;
    }

    std::string typed;
    if (host_.runRename(oldName, typed) != notice::kIdOk)
        return;
    typed = Trimmed(typed);
    // The upper-case form serves the comparisons and the search for files in the way; the files
    // and the row get the name in the case it was typed.
    const std::string newName = Upper(typed);
    // Compared without case, so changing "part1" to "PART1" is refused like an unchanged name.
    // This also keeps the pattern's own files from being taken for files in the way and deleted
    // below.
    if (newName.empty() || newName == Upper(oldName)) {
        ShowBox("File Name must not be blank or similar to " + oldName, "Invalid File Name",
                notice::Icon::Warning);
        return;
    }
    if (NsHasIllegalFileChar(typed)) {
        ShowBox("A file name cannot contain any of the following characters:\n\\ / : * ? \" < > |",
                "Invalid File Name", notice::Icon::Warning);
        return;
    }
    if (NsIsReservedFileName(typed)) {
        ShowBox("The file name you entered is invalid", "Invalid File Name", notice::Icon::Warning);
        return;
    }
    const std::vector<std::string> target = MakeTargetFileSet(folder, newName);
    for (const std::string& path : target) {
        // Measures the full path with folder and extension: 260 characters pass, 261 are refused.
        // One path that is too long refuses the name for the whole set.
        if (path.size() >= 261) {
            ShowBox("Illegal file name: File name is too long\nPlease try shorter file name",
                    "Nesting Data Manager- File Name", notice::Icon::Warning);
            return;
        }
    }
    bool replaced = false;
    if (anyExists(target)) {
        if (!AskYesNo("A file with the name you specified already exists:" + typed +
                          "\nWould you like to remove the existing file?",
                      "Nesting Data Manager"))
            return;
        // Asked before the first deletion, so a refusal leaves the existing pattern complete.
        if (!CanWriteFileSet(target)) {
            ShowBox("Sorry, You don't have permission to delete this file ", "File Delete Error",
                    notice::Icon::Error);
            return;
        }
        deleteExisting(target);
        // Remembered for the list: the replaced pattern may have a row of its own, which has to go
        // once the renaming has succeeded.
        replaced = true;
    }

    // The program name in the tool files' heads follows the pattern's name (not for shear-line
    // patterns); what stood there comes back when the files cannot all be renamed.
    const std::vector<SavedToolName> oldToolNames = saveToolNames({s_.files.gmt, s_.files.lmt});
    // Becomes true only when PatchToolFileName has written a head; without that there is nothing
    // to put back after a failed rename.
    bool patched = false;
    FILE* sch = nullptr;
    NsSchHead head{};
    // When the .SCH head cannot be read it is unknown whether this is a shear-line pattern, so the
    // tool heads stay untouched; the renaming still goes on after the message.
    if (!NsOpen_r_NSTSCH(sch, head, s_.files.sch)) {
        disp_error("Open or Read NSTSCH.DAT file head error");
    } else {
        if (head.shear_pattern == 0) {
            patched = PatchToolFileName(typed) == 1;
            if (!patched)
                disp_error(" Can't Change .GMT header 'file' name ");
        }
        // The .SCH must not stay open into the renaming below, as Windows normally refuses to
        // rename a file that is held open.
        if (!NsClose_NSTSCH(sch))
            disp_error(" Close file NSTSCH.DAT error ");
    }

    // RenameFileSet: every file or none; a failure is reported and undone, and the row stays.
    std::vector<std::pair<std::string, std::string>> renamed;
    // The index ties current[i] to kPatternExtensions[i], so MakeTargetFileSet must list its files
    // in the order of that table. A change in one order alone would give files the wrong
    // extension.
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!FileExists(current[i]))
            continue;
        const std::string to = s_.storageFolder + "\\" + typed + kPatternExtensions[i];
        if (!winpath::rename(current[i], to)) {
            ShowSystemError(current[i]);
            // Undoes the finished renames, the latest first. A file that cannot go back is
            // reported and the others are still tried.
            for (auto it = renamed.rbegin(); it != renamed.rend(); ++it)
                if (!winpath::rename(it->second, it->first))
                    ShowSystemError(it->second);
            // Must follow the loop above, because the saved paths are the old names and exist
            // again only after the files have gone back.
            if (patched)
                restoreToolNames(oldToolNames);
            return;
        }
        // Noted only after success, so the undo never touches a file that was not moved.
        renamed.emplace_back(current[i], to);
    }
    const std::string data = g.rowData(s_.menuRow);
    const std::size_t slash = data.find_last_of('\\');
    // Keeps the folder as the row had it. "C:\NC\ABC" gives "C:\NC\"; data without a backslash
    // keeps its first two characters, so "C:ABC" gives "C:".
    const std::string dataFolder =
        slash == std::string::npos ? data.substr(0, 2) : data.substr(0, slash) + "\\";
    g.setText(s_.menuRow, kColName, typed);
    g.setRowData(s_.menuRow, dataFolder + typed);

    if (replaced) {
        const std::string other = dataFolder + newName;
        for (int r = 1; r <= s_.listedCount; ++r) {
            // The renamed row now carries the new name itself and would match, so it has to be
            // left out.
            if (r != s_.menuRow && SameWithoutCase(g.rowData(r), other)) {
                g.removeRow(r);
                // An empty row is added at the end for the one removed, which keeps the grid's row
                // count the same while listedCount drops by one.
                g.setRows(g.rows() + 1);
                --s_.listedCount;
                break;
            }
        }
    }
    g.setRedraw(false);
    // Numbered anew because a removed row moves those below it up.
    NumberRows(g.rows() - 1);
    g.select(1, kColName);
    g.setRedraw(true);
}

// Works in two passes over the selection. The first takes out each row whose files may not all be
// deleted, the second deletes what is still selected, so one protected pattern does not hold back
// the others.
void MainDialogCore::DeleteStoragePatterns() {
    ListGrid& g = grid();
    std::vector<int> selected = g.selectedRows();
    if (selected.empty()) {
        ShowBox("Please select NC pattern(s) to be deleted", "Nesting Data Manager-File Delete",
                notice::Icon::Warning);
        return;
    }
    const std::string what = selected.size() == 1
                                 ? g.text(selected.front(), kColName)
                                 : std::to_string(selected.size()) + " selected items";
    if (!AskYesNo("Are you sure you want to delete " + what, "Nesting Data Manager")) {
        // After a No the multiple selection is dropped and the top visible row selected.
        g.select(g.topRow(), kColName);
    } else {
        // Rows whose files may not all be deleted are kept whole.
        for (int r : selected) {
            const std::string data = g.rowData(r);
            if (data.empty())
                continue;
            if (!CanWriteFileSet(MakeTargetFileSet(FolderPart(data), NamePart(data)))) {
                // Taking the row out of the selection is what protects it: the selection is read
                // afresh below and then lacks this row.
                g.setRowSelected(r, false);
                ShowBox("Sorry, You don't have permission to delete " + g.text(r, kColName),
                        "File Delete", notice::Icon::Error);
            }
        }
        std::vector<int> noted;
        for (int r : g.selectedRows())
            if (!g.rowData(r).empty())
                noted.push_back(r);
        if (!noted.empty()) {
            g.setRedraw(false);
            for (std::size_t k = 0; k < noted.size(); ++k) {
                // Each removal moves the later rows up by one, so k is taken off the noted number:
                // rows 3, 5 and 6 are removed as 3, 4 and 4. This needs the rows in ascending
                // order.
                const int row = noted[k] - static_cast<int>(k);
                // Sets s_.files to this row, whose base path then names the files to delete; it
                // must run before the row is removed.
                SelectPatternFiles(row);
                deleteExisting(
                    MakeTargetFileSet(FolderPart(s_.files.base), NamePart(s_.files.base)));
                g.removeRow(row);
                // Replaces the removed row with an empty one at the end, so the number of grid
                // rows stays constant through the loop.
                g.setRows(g.rows() + 1);
                --s_.listedCount;
            }
            // Every row gets its number again, the appended empty rows too.
            NumberRows(g.rows() - 1);
            if (s_.listedCount > 0)
                g.select(s_.listedCount, kColName);
            g.setRedraw(true);
        }
    }
    // Also reached after a No. A list shorter than kStartRows is scrolled back to its beginning,
    // overriding the selections made above.
    if (s_.listedCount < kStartRows) {
        g.setTopRow(1);
        g.select(1, kColName);
    }
}

// Deletes the schedule's own files or none: the whole set is checked before the first one goes. On
// success listedCount becomes 0, so a caller that still needs the number of rows has to copy it
// beforehand.
bool MainDialogCore::DeleteScheduleFiles() {
    const std::vector<std::string> files = MakeScheduleFileSet(s_.scheduleName);
    if (!CanWriteFileSet(files)) {
        ShowBox("Sorry, You can't delete these schedule files", "File Delete Error",
                notice::Icon::Error);
        return false;
    }
    deleteExisting(files);
    s_.listedCount = 0;
    return true;
}

// Deletes the schedule together with the files of its listed patterns. The sets of all rows are
// gathered and checked first, so a protected pattern ends the command before anything is deleted.
bool MainDialogCore::DeleteScheduleAndSheets() {
    ListGrid& g = grid();
    const int count = s_.listedCount;
    std::vector<std::vector<std::string>> sets;
    for (int r = 1; r <= count; ++r) {
        const std::string data = g.rowData(r);
        if (data.empty())
            continue;
        // Moves the selection along with the check, so after a refusal the row that caused it is
        // the selected one.
        g.select(r, kColName);
        SelectPatternFiles(r);
        sets.push_back(MakeTargetFileSet(FolderPart(data), NamePart(data)));
        if (!CanWriteFileSet(sets.back())) {
            ShowBox("Sorry, You can't delete these files", "File Delete Error",
                    notice::Icon::Error);
            return false;
        }
    }
    // Comes before the pattern files because it makes its own permission check; if that refuses,
    // the patterns are still complete.
    if (!DeleteScheduleFiles())
        return false;
    for (const std::vector<std::string>& set : sets)
        deleteExisting(set);
    s_.listedCount = 0;
    return true;
}

// Asks twice, first whether to delete and then how much, and clears the list only when the
// deletion reports success. A refusal leaves rows, schedule name and folder as they were.
void MainDialogCore::DeleteSchedule() {
    if (!AskYesNo("Are you sure you want to delete these schedule files", "Nesting Data Manager"))
        return;
    // The choice handed to the dialog starts as 1, schedule files only; 0 takes the patterns'
    // files as well.
    int scheduleFilesOnly = 1;
    if (host_.runDeleteMode(scheduleFilesOnly) != notice::kIdOk)
        return;
    // Copied now because both deletions set listedCount to 0, and the loop below must still reach
    // each former row.
    const int former = s_.listedCount;
    if (!(scheduleFilesOnly ? DeleteScheduleFiles() : DeleteScheduleAndSheets()))
        return;
    ListGrid& g = grid();
    g.setRedraw(false);
    g.select(1, kColName, former, kColTime);
    // The rows of the deleted patterns keep nothing, not even the files they named.
    for (int r = 1; r <= former; ++r) {
        for (int c = kColName; c <= kColTime; ++c)
            g.setText(r, c, "");
        g.setRowData(r, "");
    }
    g.select(1, kColNumber, 1, kColTime);
    g.setRedraw(true);
    host_.setControlText(kIdcScheduleName, "");
    host_.setControlText(kIdcFolder, "");
}

// Converts stored files to the current version. In storage mode this covers the selected rows;
// otherwise the schedule's .RES comes first and then the .SCH of each listed row.
void MainDialogCore::UpdateFileVersions() {
    ListGrid& g = grid();
    const std::string title = LoadString(kIdsTitle);
    if (s_.listMode == kStorageMode) {
        const std::vector<int> selected = g.selectedRows();
        if (selected.empty()) {
            ShowBox("Please Select the file to be updated", "File Version Update",
                    notice::Icon::Warning);
            return;
        }
        if (!AskYesNo(LoadString(kIdsUpdatePatterns), title)) {
            g.select(g.topRow(), kColName);
            return;
        }
        for (int r : selected) {
            if (g.rowData(r).empty())
                continue;
            // Fills s_.files for the row, from which the next line takes the .SCH path; without it
            // the previous row's file would be converted again.
            SelectPatternFiles(r);
            NsConvertSchFile(s_.files.sch);
        }
        return;
    }
    if (!AskYesNo(LoadString(kIdsUpdateSchedule), title))
        return;
    std::string res;
    NsMakeBatchPath((s_.scheduleName + ".RES").c_str(), res);
    // When the .RES cannot be converted the command stops here, before any .SCH of the schedule is
    // touched.
    if (!NsConvertResFile(res))
        return;
    for (int r = 1; r <= s_.listedCount; ++r) {
        if (g.rowData(r).empty())
            continue;
        // The selection follows the row being converted.
        g.select(r, kColName);
        SelectPatternFiles(r);
        NsConvertSchFile(s_.files.sch);
    }
}

void MainDialogCore::SaveSchedule() {
    if (!AskYesNo(FormatString(kIdsSaveScheduleQuestion, s_.scheduleName), kMaintenanceProgram))
        return;
    std::vector<std::string> names;
    // The position in the vector carries the new order: row 1 becomes names[0], row 2 names[1].
    // Rows past listedCount are empty filler and stay out.
    for (int r = 1; r <= s_.listedCount; ++r)
        names.push_back(grid().text(r, kColName));
    SaveScheduleOrder(s_.scheduleName, names);
}

} // namespace nstplan
