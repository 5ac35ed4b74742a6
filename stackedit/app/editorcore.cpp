// The unloading data editor's logic: start, profile, list, edit command and the layout editor's
// round trip.
#include "stackedit/app/editorcore.h"

#include "stackedit/app/editorstrings.h"
#include "stackedit/conv/stackconv.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace stackedit {

namespace {

// Drops the result of fclose, so code that must know whether the last buffered bytes reached the
// disk releases the pointer and closes the file itself, as WriteOtherSy2List does.
struct EditorFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using EditorFile = std::unique_ptr<FILE, EditorFileCloser>;

// The sizes are compared first because strncasecmp over a.size() characters alone would accept a
// mere prefix: "JOB" against "JOB1".
bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The length test comes first: without it a text shorter than the tail would make the pointer
// start before the string.
bool endsWithNoCase(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, tail, n) == 0;
}

std::string folderOf(const std::string& path) {
    std::string folder, name;
    NsSplitPath(folder, name, path);
    return folder;
}

std::string nameOf(const std::string& path) {
    std::string folder, name;
    NsSplitPath(folder, name, path);
    return name;
}

// The extension of a path's file name, without its dot; empty without one.
std::string extensionOf(const std::string& path) {
    // The search runs on the file name alone, so a dot in a folder name is not taken for an
    // extension: "C:\A.B\JOB" gives an empty text.
    const std::string name = nameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Cuts at the last dot only, so "JOB.1.SY2" becomes "JOB.1".
std::string withoutExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Reads the first bytes of a machine or program file: 1 read, 0 no file, -1 after the message.
int readHead(const std::string& path, std::size_t size, const char* openText, const char* readText,
             std::string& bytes) {
    // A missing file is a normal case and gives no message; callers treat 0 as "unknown". A file
    // that exists but cannot be opened or is too short is an error.
    if (!winpath::exists(path))
        return 0;
    EditorFile file(textfile::open(path, "rb"));
    if (!file) {
        wfcermsg(openText, path.c_str());
        return -1;
    }
    // The buffer gets its full size before the read and a short read fails, so after an answer of
    // 1 callers may index fixed offsets below `size` without checking.
    bytes.assign(size, '\0');
    if (std::fread(bytes.data(), 1, size, file.get()) != size) {
        wfcermsg(readText, path.c_str());
        return -1;
    }
    return 1;
}

// `bytes` must reach past `offset`; callers pass 16 into a 434-byte record and 118 into a 252-byte
// head. Any unit other than these four letters counts as not inch.
bool isInchUnit(const std::string& bytes, std::size_t offset) {
    return strncasecmp(bytes.c_str() + offset, "ENGL", 4) == 0;
}

// A sheet program name of an external schedule that stays in the program folder: no folder, no
// drive and no climbing out.
bool plainProgramName(const std::string& name) {
    // The two dots are refused anywhere in the name, so "A..B" is turned down as well as "..".
    return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

// OnPollTimer sets child_ to null after closing it, so the handle is closed here only when the
// editor goes away while the child is still being polled.
StackEditorCore::~StackEditorCore() {
    if (child_ != nullptr)
        process::close(child_);
}

// ---- start ----

void StackEditorCore::ReadProfile() {
    using nstsettings::getProfileInt;
    using nstsettings::getProfileString;
    // Started with arguments, the cell, program folder and unit come from Initialise and must not
    // be overwritten. The SY2 type and both extensions are not read then either; Initialise fills
    // in extensions left empty.
    if (!withArguments) {
        kzpName = getProfileString(kEditorProgram, kEditorSection, "KZP name", "");
        programFolder = getProfileString(kEditorProgram, kEditorSection, "SY2 folder", "");
        inch = getProfileInt(kEditorProgram, kEditorSection, "Inch mode", 1);
        sy2Type = getProfileInt(kEditorProgram, kEditorSection, "SY2 type", 0);
        sy2Ext = getProfileString(kEditorProgram, kEditorSection, "SY2 ext", "");
        li1Ext = getProfileString(kEditorProgram, kEditorSection, "LI1 ext", "");
    }
    li1Folder = getProfileString(kEditorProgram, kEditorSection, "LI1 folder", "");
    hideOther = getProfileInt(kEditorProgram, kEditorSection, "Do not show other", 0);
    bySchedule = getProfileInt(kEditorProgram, kEditorSection, "By schedule", 0);
}

// Saves every value whichever way the program was started, so the cell, folder and unit given as
// arguments become what the next start without arguments reads back.
void StackEditorCore::WriteProfile() const {
    using nstsettings::writeProfileInt;
    using nstsettings::writeProfileString;
    writeProfileString(kEditorProgram, kEditorSection, "KZP name", kzpName);
    writeProfileString(kEditorProgram, kEditorSection, "SY2 folder", programFolder);
    writeProfileInt(kEditorProgram, kEditorSection, "Inch mode", inch);
    writeProfileInt(kEditorProgram, kEditorSection, "SY2 type", sy2Type);
    writeProfileString(kEditorProgram, kEditorSection, "SY2 ext", sy2Ext);
    writeProfileString(kEditorProgram, kEditorSection, "LI1 ext", li1Ext);
    writeProfileString(kEditorProgram, kEditorSection, "LI1 folder", li1Folder);
    writeProfileInt(kEditorProgram, kEditorSection, "Do not show other", hideOther);
    writeProfileInt(kEditorProgram, kEditorSection, "By schedule", bySchedule);
}

// The order matters: withArguments and the argument values are set before ReadProfile, which
// consults the flag; the cell is settled before its unit is read; the initial file comes last
// because a schedule needs programFolder. False means the start must be abandoned, and a message
// has already been given.
bool StackEditorCore::Initialise(const EditorArguments& arguments) {
    withArguments = arguments.given ? 1 : 0;
    if (arguments.given) {
        initialFile = arguments.initialFile;
        programFolder = arguments.programFolder;
        kzpName = arguments.kzpName;
        inch = arguments.inch != 0 ? 1 : 0;
    }
    if (!NstRegistryCopyFilePathToCUSER()) {
        EditorError(LoadEditorString(kIdsRegistryCopyFailed));
        return false;
    }
    ReadProfile();

    // The machine folder; a KTV9R folder of another name means the system nests for the laser.
    std::string root;
    if (!NstGetRegistryCharStrValue("File Path", "KTV9R", root) || root.empty()) {
        EditorError("StackEditor - Cannot load ORVANE from registry");
        return false;
    }
    if (!endsWithNoCase(root, "KTV9R")) {
        EditorError("The system detected ORVANE is currently in LASER mode.\nPlease change the "
                    "mode to PUNCH before running StackEditor.");
        return false;
    }
    machineFolder = root + "\\PERM";

    // The cells: every .KZP file of the machine folder.
    kzpNames.clear();
    for (const winpath::Entry& e : winpath::list(machineFolder + "\\*.KZP")) {
        if (!e.regular)
            continue;
        std::string name = withoutExtension(e.name);
        // The lambda takes unsigned char because toupper is undefined for negative values, which a
        // plain char above 127 can have.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        kzpNames.push_back(name);
    }
    kzpIndex = -1;
    for (std::size_t i = 0; i < kzpNames.size() && kzpIndex < 0; ++i)
        if (sameNoCase(kzpNames[i], kzpName))
            kzpIndex = static_cast<int>(i);
    // A cell named by the arguments must exist, or the start fails. A cell remembered in the
    // profile may have disappeared; then the first one found is taken, or none (-1) if the folder
    // holds no cell.
    if (kzpIndex < 0) {
        if (withArguments) {
            EditorWarning(FormatEditorString(kIdsKzpMissing, kzpName));
            return false;
        }
        kzpIndex = kzpNames.empty() ? -1 : 0;
    }
    // Takes over the upper-case spelling of the list. With no cell the name is empty, which
    // machineRecord reads as "no record" and EditUnloadingLayout refuses with a beep.
    kzpName = kzpIndex < 0 ? std::string() : kzpNames[kzpIndex];
    // The machine's own unit replaces the one from the arguments or profile. If the record is
    // missing or unreadable, the earlier value stays and the start goes on.
    ReadMachineUnit();

    // The initial file: an SY2 file, or an external schedule of its sheet programs.
    if (endsWithNoCase(initialFile, ".SY2")) {
        AddPath(initialFile);
        programFolder = folderOf(initialFile);
    } else if (endsWithNoCase(initialFile, ".LI1")) {
        // The schedule holds bare program names, which are looked up in the programFolder already
        // set by the arguments or the profile; unlike the SY2 case, that folder is left alone.
        ReadExternalSchedule(initialFile);
        li1Folder = folderOf(initialFile);
    }
    if (!entries.empty()) {
        selected[0] = 1;
        caret = 0;
    }
    if (sy2Ext.empty())
        sy2Ext = "SY2";
    if (li1Ext.empty())
        li1Ext = "LI1";
    return true;
}

// Answers 1 after setting `inch` from the record, 0 without a record, -1 after a read error;
// `inch` changes only in the first case.
int StackEditorCore::ReadMachineUnit() {
    std::string record;
    bool exists = false;
    if (!machineRecord(record, exists))
        return -1;
    if (!exists)
        return 0;
    inch = isInchUnit(record, 16) ? 1 : 0;
    return 1;
}

// The result and `exists` say different things: false is a read failure already reported, while
// true with `exists` false means there is no record. `record` may be used only when `exists` is
// true.
bool StackEditorCore::machineRecord(std::string& record, bool& exists) {
    exists = false;
    if (kzpName.empty())
        return true;
    const std::string path = machineFolder + "\\" + kzpName + ".PAR";
    const int read = readHead(path, 434, "StackEditor - Fail to open PAR file",
                              "StackEditor - Fail to read PAR file", record);
    exists = read == 1;
    return read >= 0;
}

void StackEditorCore::SelectKzp(int index) {
    if (index < 0 || index >= static_cast<int>(kzpNames.size()))
        return;
    kzpIndex = index;
    kzpName = kzpNames[index];
    ReadMachineUnit();
}

// ---- list ----

int StackEditorCore::AddPath(const std::string& path) {
    // Paths differing only in case count as the same file; -1 tells the caller that nothing was
    // added, otherwise the answer is the new entry's index.
    for (const std::string& e : entries)
        if (sameNoCase(e, path))
            return -1;
    // The list box sorts without regard to case.
    std::size_t at = 0;
    // Stops at the first entry that sorts after the path: adding "b.SY2" to "A.SY2", "C.SY2" gives
    // position 1.
    while (at < entries.size() && strcasecmp(entries[at].c_str(), path.c_str()) <= 0)
        ++at;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), path);
    // `entries` and `selected` are parallel and must grow and shrink together at the same index.
    selected.insert(selected.begin() + static_cast<std::ptrdiff_t>(at), 0);
    // Keeps the caret on the entry it was on: with the caret at 1, an insertion at 1 moves it to
    // 2. A caret of -1 stays, since positions start at 0.
    if (caret >= static_cast<int>(at))
        ++caret;
    return static_cast<int>(at);
}

void StackEditorCore::AddSy2Files(const std::vector<std::string>& paths) {
    const bool wasEmpty = entries.empty();
    bool first = true;
    for (const std::string& p : paths) {
        // Only the first path really added sets the extension and program folder; duplicates ahead
        // of it are passed over.
        if (AddPath(p) < 0 || !first)
            continue;
        first = false;
        sy2Ext = extensionOf(p);
        programFolder = folderOf(p);
    }
    // The first entry is selected only when the list was empty before, so adding to a filled list
    // leaves the operator's selection alone.
    if (wasEmpty && !entries.empty()) {
        selected[0] = 1;
        caret = 0;
    }
    if (!entries.empty())
        host_.focusList();
}

bool StackEditorCore::CanReadSchedules() const { return !programFolder.empty(); }

void StackEditorCore::ReadSchedules(const std::vector<std::string>& paths) {
    if (!CanReadSchedules()) {
        EditorInformation(LoadEditorString(kIdsProgramFolderEmpty));
        return;
    }
    const bool wasEmpty = entries.empty();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const int read = ReadExternalSchedule(paths[i]);
        if (i == 0)
            li1Ext = extensionOf(paths[i]);
        // The first schedule that fails ends the whole run; entries added by it or by earlier ones
        // stay in the list.
        if (read == 0)
            break;
    }
    if (wasEmpty && !entries.empty()) {
        selected[0] = 1;
        caret = 0;
    }
    if (!entries.empty())
        host_.focusList();
}

int StackEditorCore::ReadExternalSchedule(const std::string& path) {
    // The reading sits in a lambda so that its early returns all reach the check below with
    // `answer` still 0.
    int answer = 0;
    [&] {
        EditorFile file(textfile::open(path, "r"));
        if (!file) {
            wfcermsg("Fail to open LI1 file for reading", path.c_str());
            return;
        }
        std::string line;
        bool firstAdded = true, anyLine = false;
        // Lines of at most 255 characters, as a 256-byte buffer reads them.
        while (textfile::readLinePiece(file.get(), line, 255)) {
            textfile::dropLineEnd(line);
            // Set before the length test, so a schedule with only short lines still counts as read
            // (1), while an empty file answers 0.
            anyLine = true;
            if (line.size() < 81)
                continue; // names no sheet program
            // The name takes columns 81 to 112. The length test above keeps substr from throwing
            // on a start past the end.
            std::string name = line.substr(80, 32);
            // For a field of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
            // whole name is erased and the line skipped.
            name.erase(name.find_last_not_of(' ') + 1);
            if (name.empty())
                continue;
            const std::string sy2 = programFolder + "\\" + name + ".SY2";
            // A name that leaves the program folder is refused as a file that is not there.
            if (!plainProgramName(name) || !winpath::exists(sy2)) {
                EditorInformation(FormatEditorString(kIdsSy2Missing, sy2));
                return;
            }
            // AddPath has to stand first in the condition: it must run for each line, not only
            // until the first entry is added.
            if (AddPath(sy2) >= 0 && firstAdded) {
                firstAdded = false;
                li1Folder = folderOf(path);
            }
        }
        answer = anyLine ? 1 : 0;
    }();
    if (answer == 0 && !endsWithNoCase(path, ".LI1"))
        EditorInformation(FormatEditorString(kIdsScheduleUnreadable, path));
    return answer;
}

void StackEditorCore::DeleteSelected() {
    const int former = caret;
    // Runs backwards so that an erase does not shift the indexes still to be visited.
    for (std::size_t i = entries.size(); i-- > 0;)
        if (selected[i]) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::fill(selected.begin(), selected.end(), 0);
    caret = -1;
    if (entries.empty() || former < 0)
        return;
    // The caret keeps its position number, limited to the new end: at 4 of five entries with two
    // deleted, it lands on min(4, 2) = 2.
    caret = std::min(former, static_cast<int>(entries.size()) - 1);
    selected[caret] = 1;
}

void StackEditorCore::DeleteAll() {
    entries.clear();
    selected.clear();
    caret = -1;
}

int StackEditorCore::SelectedCount() const {
    return static_cast<int>(std::count(selected.begin(), selected.end(), 1));
}

// Writes a five-digit count line, then one path per line. The count is known only at the end, so
// "00000" holds its place. selectedSy2 must be set beforehand, as it is the entry left out.
int StackEditorCore::WriteOtherSy2List(const std::string& path, int& count) const {
    count = 0;
    EditorFile file(textfile::open(path, "w"));
    if (!file || std::fputs("00000\n", file.get()) < 0) {
        wfcermsg("Fail to open SY2 list file for writing", path.c_str());
        return 0;
    }
    for (const std::string& e : entries) {
        if (sameNoCase(e, selectedSy2))
            continue;
        if (std::fputs((e + "\n").c_str(), file.get()) < 0) {
            wfcermsg("Fail to write SY2 list file", path.c_str());
            return 0;
        }
        ++count;
    }
    // Buffered text may fail to be written only at the close, so its result is checked; release()
    // keeps the deleter from closing the file a second time.
    if (std::fclose(file.release()) != 0) {
        wfcermsg("Fail to write SY2 list file", path.c_str());
        return 0;
    }
    if (count > 0) {
        // Mode "r+" keeps the contents and starts at the beginning, so five digits replace five:
        // for 12 files "00000" becomes "00012" and the line end stays. With no files the
        // placeholder is already right.
        EditorFile update(textfile::open(path, "r+"));
        if (!update) {
            wfcermsg("Fail to open SY2 list file for writing", path.c_str());
            return 0;
        }
        if (std::fputs(NsFormat("%05d", count).c_str(), update.get()) < 0 ||
            std::fclose(update.release()) != 0) {
            wfcermsg("Fail to write SY2 list file", path.c_str());
            return 0;
        }
    }
    return 1;
}

// ---- commands ----

bool StackEditorCore::RefuseWhileRunning() {
    if (!EditorRunning())
        return false;
    host_.beep();
    return true;
}

// Uses sheetName, which must be set first. programInch becomes 1 or 0, or -1 if there is no such
// file; false is returned only after a read error.
bool StackEditorCore::sheetProgramUnit(int& programInch) {
    std::string head;
    const std::string path = programFolder + "\\" + sheetName + ".GMT";
    const int read = readHead(path, 252, "StackEditor - Fail to open GMT file",
                              "StackEditor - Fail to read GMT file", head);
    programInch = read == 1 ? (isInchUnit(head, 118) ? 1 : 0) : -1;
    return read >= 0;
}

// Checks everything first, then converts the chosen file, prepares the other stacks and starts the
// child. True means only that the child is running; its result is picked up later by OnPollTimer.
bool StackEditorCore::EditUnloadingLayout() {
    if (RefuseWhileRunning())
        return false;
    const int count = SelectedCount();
    if (entries.empty() || count != 1) {
        EditorWarning(LoadEditorString(entries.empty() ? kIdsListEmpty
                                       : count == 0    ? kIdsNoneSelected
                                                       : kIdsMultipleSelected));
        host_.focusList();
        return false;
    }
    // The count of exactly one, checked above, guarantees that find hits an entry.
    selectedSy2 = entries[std::find(selected.begin(), selected.end(), 1) - selected.begin()];
    sheetName = withoutExtension(nameOf(selectedSy2));
    if (!winpath::exists(selectedSy2) || winpath::isFolder(selectedSy2) ||
        winpath::isReadOnly(selectedSy2)) {
        EditorWarning(LoadEditorString(kIdsSy2NotWritable));
        return false;
    }
    if (kzpName.empty()) {
        host_.beep();
        return false;
    }
    const std::string kzpPath = machineFolder + "\\" + kzpName + ".KZP";
    if (!textfile::canRead(kzpPath)) {
        EditorWarning(LoadEditorString(kIdsKzpNotReadable));
        host_.focusCombo();
        return false;
    }

    // The unit chosen must agree with the machine's and the sheet program's, where they are known.
    std::string record;
    bool machineKnown = false;
    if (!machineRecord(record, machineKnown))
        return false;
    // The record is looked into only when it was read; otherwise it may be too short for offset 8.
    const bool corvel = machineKnown && NsIsCorvelMachine(record.c_str() + 8, 8);
    int programInch = -1;
    if (!sheetProgramUnit(programInch))
        return false;
    if (machineKnown && (isInchUnit(record, 16) ? 1 : 0) != inch) {
        EditorWarning(LoadEditorString(kIdsMachineUnitConflict));
        return false;
    }
    if (programInch >= 0 && programInch != inch) {
        EditorWarning(LoadEditorString(kIdsProgramUnitConflict));
        return false;
    }

    const int converted = StackConv_SY2ToRvane(selectedSy2.c_str(), inch, sy2Type);
    if (converted != 1) {
        EditorWarning(LoadEditorString(converted == 0 ? kIdsConvertFailed : kIdsNothingToPickUp));
        return false;
    }

    // The other stacks: the other SY2 files of the list, or none.
    if (!hideOther) {
        std::string temp;
        if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", temp) || temp.empty()) {
            EditorError("Cannot load FMS_TEMP from registry.");
            return false;
        }
        const std::string listPath = temp + kOtherSy2ListName;
        int others = 0;
        if (!WriteOtherSy2List(listPath, others)) {
            EditorError("Fail to create SY2 list file.");
            return false;
        }
        if (!StackConv_MakeOtherStackRect(listPath.c_str(), others > 0 ? 1 : 0, sy2Type)) {
            EditorError("Fail to create Other Stack Rect file.");
            return false;
        }
    } else if (!StackConv_MakeOtherStackRect("", 0, sy2Type)) {
        EditorError("Fail to create Other Stack Rect file.");
        return false;
    }

    // Locked until the child ends, because OnPollTimer converts back using the `inch` and
    // selectedSy2 in force then. A failed start must unlock the controls here, since no timer
    // will.
    host_.enableConversionControls(false);
    child_ = spawnlp_win("TrayRizero.exe", TrayRizeroUnitArg(inch), TrayRizeroModeArg(corvel),
                         "1", kzpPath.c_str(), "/SY2EDIT", nullptr);
    if (child_ == nullptr) {
        EditorWarning(LoadEditorString(kIdsTrayRizeroFailed));
        host_.enableConversionControls(true);
        return false;
    }
    host_.startPollTimer();
    return true;
}

void StackEditorCore::OnPollTimer() {
    // A tick arriving after the child was closed finds nothing to do.
    if (child_ == nullptr)
        return;
    int exitCode = 0;
    const int ended = NsPollProcessExit(child_, exitCode);
    if (ended == 0)
        return;
    // Timer, handle and child_ are cleared before the result is handled, so a further tick cannot
    // convert the same layout twice.
    host_.stopPollTimer();
    process::close(child_);
    child_ = nullptr;
    // Exit code 1: the operator saved the layout.
    if (ended == 1 && exitCode == 1 && StackConv_RvaneToSY2(selectedSy2.c_str(), inch) != 1)
        EditorWarning(LoadEditorString(kIdsUpdateFailed));
    host_.enableConversionControls(true);
}

} // namespace stackedit
