// The main dialog's drawing and editing commands: the draw kind of a pattern, the simulator's
// arguments and start, the unloading layout viewer and editor, the schedule note, and the two
// setup-data server commands up to their dialog.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "outside/textpad/textpad.h"
#include "platform/winpath/winpath.h"

#include <cstring>

namespace nstplan {

namespace {

// At most this many patterns go to the server in one save.
constexpr int kMaxServerPatterns = 999;

// A path without its extension (the last four characters), in double quotes: the simulator's
// file argument.
std::string quotedBase(const std::string& path) {
    // Cuts by length, not by searching for a dot: "NB00001.GCD" gives "NB00001". A path shorter
    // than four characters is kept whole, since the subtraction would wrap.
    std::string base = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    NsQuoteArg(base, 1);
    return base;
}

// The length is tested first, so a text shorter than the prefix does not match. With the prefix
// "VJ", "vj30" matches and "V" does not.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && SameWithoutCase(text.substr(0, n), prefix);
}

} // namespace

// The extension is passed with its dot: schedule BENCH and ".ULV" give BENCH.ULV, which is then
// completed to a schedule path.
std::string MainDialogCore::scheduleFile(const char* extension) const {
    std::string path;
    NsMakeSchedulePath((s_.scheduleName + extension).c_str(), path);
    return path;
}

// Returns 1 once the .SCH file was opened and examined, 0 if it could not be opened, -1 for an
// empty list, -2 if the row is not selected and -3 for several rows where only one is allowed.
// drawLShear is cleared first because just one branch below sets it; otherwise the value of an
// earlier pattern would remain.
int MainDialogCore::ClassifyDrawKind(int row, bool severalRows) {
    s_.drawLShear = false;
    if (s_.listedCount == 0) {
        s_.drawKind = kDrawNone;
        return -1;
    }
    ListGrid& g = grid();
    if (!g.isRowSelected(row)) {
        ShowBox(LoadString(kIdsSelectPattern), LoadString(kIdsTitle), notice::Icon::Information);
        return -2;
    }
    if (g.selectedRows().size() > 1 && !severalRows) {
        ShowBox(LoadString(kIdsSingleSelection), "Invalid Selection", notice::Icon::Error);
        return -3;
    }
    // Fills s_.files for this row; the .SCH, .GMT and .ZRN paths used below come from it.
    SelectPatternFiles(row);
    FILE* sch = nullptr;
    NsSchHead head{};
    if (!NsOpen_r_NSTSCH(sch, head, s_.files.sch))
        return 0;
    // The shear mark in the .SCH head decides before the machine is looked at, so the .GMT file is
    // not read for such a pattern.
    if (head.shear_pattern != 0) {
        s_.drawKind = kDrawShear;
    } else {
        std::string name, controller;
        char letter = 0;
        if (ReadPatternMachine(s_.files.gmt, name, controller, letter, nullptr)) {
            const bool laserFamily = NsIsCorvelMachine(name.c_str(), 8) ||
                                     startsWithNoCase(name, "VJ") || startsWithNoCase(name, "JWN");
            // Either the machine name or the controller letter is enough. A name outside the three
            // families still gets tool hits only when its letter is L, P or Y.
            if (laserFamily || letter == 'L' || letter == 'P' || letter == 'Y') {
                s_.drawKind = kDrawToolHitsOnly;
            } else {
                s_.drawKind = FileExists(s_.files.zrn) ? kDrawPunchZrn : kDrawPunch;
                s_.drawLShear = NsNameEndsWithL(name.c_str());
            }
        }
    }
    // The branches above do not return, so an opened file gets here in each case. A failed close
    // is reported but does not change the result.
    if (!NsClose_NSTSCH(sch))
        disp_error("Close .SCH file error");
    return 1;
}

// Gives 1 with the arguments filled, 0 when ChooseNcText returns false, and -2 when the row is
// empty, no laser text was chosen or a file cannot be read. The arguments are set only at the end,
// so they stay untouched on the other ways out.
int MainDialogCore::ToolHitsArgs(int row, std::vector<std::string>& args) {
    SelectPatternFiles(row);
    const PatternFileSet& f = s_.files;
    if (f.base.empty() || grid().rowData(row).empty())
        return -2;
    // The .GCD file is the default; the choice is offered only if an .LCD file exists.
    std::string text = f.gcd;
    if (FileExists(f.lcd)) {
        std::string punchText, laserText;
        if (!ChooseNcText(punchText, laserText))
            return 0;
        if (laserText.empty())
            return -2;
        text = laserText;
    }
    // The comparison with the .LCD path decides which pair must be readable: .LCD and .LMT, or
    // .GCD and .GMT. It also sets the third argument.
    const bool laser = text == f.lcd;
    if (laser) {
        if (!FileReadable(f.lcd) || !FileReadable(f.lmt)) {
            disp_error((f.lcd + " and/or\n" + f.lmt + " not available").c_str());
            return -2;
        }
    } else {
        const bool gcd = FileReadable(f.gcd);
        const bool gmt = FileReadable(f.gmt);
        if (!gcd || !gmt) {
            const std::string message = !gcd && !gmt ? f.gcd + " and\n" + f.gmt + " not available"
                                        : !gcd       ? f.gcd + " not available"
                                                     : f.gmt + " not available";
            disp_error(message.c_str());
            return -2;
        }
    }
    // The second argument tells the draw commands apart: "0" here, "1" in PatternArgs, "2" in
    // BothArgs and ShearArgs. The third is "1" for a laser text and "2" for ShearArgs, otherwise
    // "0".
    args = {quotedBase(text), "0", laser ? "1" : "0"};
    return 1;
}

int MainDialogCore::PatternArgs(int row, std::vector<std::string>& args) {
    SelectPatternFiles(row);
    if (s_.files.base.empty() || grid().rowData(row).empty())
        return -2;
    // Only the .PLI file is tested, although the argument is made from the .GCD path; quotedBase
    // removes the extension anyway.
    if (!FileExists(s_.files.pli)) {
        disp_error(".PLI file not found.");
        return 0;
    }
    args = {quotedBase(s_.files.gcd), "1", "0"};
    return 1;
}

int MainDialogCore::BothArgs(int row, std::vector<std::string>& args) {
    SelectPatternFiles(row);
    const PatternFileSet& f = s_.files;
    if (f.base.empty() || grid().rowData(row).empty())
        return -2;
    // Needs all three files, because it combines the tool hits and the pattern; one message covers
    // whichever is missing.
    if (!FileExists(f.gcd) || !FileExists(f.gmt) || !FileExists(f.pli)) {
        disp_error(".GCD, .GMT, or .PLI file not found");
        return -2;
    }
    args = {quotedBase(f.gcd), "2", "0"};
    return 1;
}

int MainDialogCore::ShearArgs(int row, std::vector<std::string>& args) {
    SelectPatternFiles(row);
    const PatternFileSet& f = s_.files;
    if (f.base.empty() || grid().rowData(row).empty())
        return -2;
    if (!FileExists(f.zrn) || !FileExists(f.zms)) {
        disp_error(".ZRN or .ZMS file not found");
        return -2;
    }
    args = {quotedBase(f.zrn), "2", "2"};
    return 1;
}

// Works on the grid's current row and does nothing when several rows are selected. Each builder
// reports its own failures, so any result but 1 simply ends the command here. An unknown command
// returns before a program is started.
void MainDialogCore::Draw(int command) {
    if (grid().selectedRows().size() > 1)
        return;
    const int row = grid().row();
    std::vector<std::string> args;
    int built = 0;
    switch (command) {
    case kCmdToolHits:
        built = ToolHitsArgs(row, args);
        break;
    case kCmdPattern:
        built = PatternArgs(row, args);
        break;
    case kCmdToolHitsAndPattern:
        built = BothArgs(row, args);
        break;
    case kCmdZrn:
        built = ShearArgs(row, args);
        break;
    default:
        return;
    }
    if (built != 1)
        return;
    StartWatchedProgram("NcReplay.exe", args, LoadString(kIdsSimulationFailed));
}

// Compares the layout with the .SY2 files of the listed patterns before showing it. The warning
// does not stop the viewer: it starts in either case. The loop moves s_.files from row to row, so
// afterwards it belongs to the last row visited.
void MainDialogCore::ViewUnloadingLayout() {
    const std::string ulv = scheduleFile(".ULV");
    if (!FileExists(ulv))
        return;
    const std::optional<winpath::FileTime> view = winpath::modificationTime(ulv);
    // Testing view in the condition skips the whole comparison when the layout's time cannot be
    // read.
    for (int r = 1; r <= s_.listedCount && view; ++r) {
        if (grid().rowData(r).empty())
            continue;
        SelectPatternFiles(r);
        const std::optional<winpath::FileTime> sy2 = winpath::modificationTime(s_.files.sy2);
        // Nanoseconds count only when the seconds are equal: 100 s + 5 ns is newer than 100 s + 3
        // ns. Equal times are not newer. The first newer file ends the loop, so the message
        // appears at most once.
        if (sy2 && (sy2->seconds > view->seconds ||
                    (sy2->seconds == view->seconds && sy2->nanoseconds > view->nanoseconds))) {
            ShowBox(LoadString(kIdsSy2Newer), LoadString(kIdsTitle), notice::Icon::None);
            break;
        }
    }
    StartWatchedProgram("TrayViewer.exe", {ulv}, "Fail to execute TrayViewer.exe");
}

void MainDialogCore::PrintUnloadingLayout() {
    std::string ulv = scheduleFile(".ULV");
    if (!FileExists(ulv))
        return;
    // Quoting changes the string in place, so it has to follow the existence test, which needs the
    // bare path.
    NsQuoteArg(ulv, 1);
    StartWatchedPrintProgram("TrayViewer.exe", {ulv, "/p", "/s"}, "Fail to execute TrayViewer.exe");
}

void MainDialogCore::EditUnloadingLayout() {
    if (s_.files.sy2.empty())
        SelectPatternFiles(1);
    NsGmtHead head{};
    _machine machine{};
    // Success is 0 here, unlike the calls in this class that return 1 for it.
    if (NsReadGmtFile(s_.files.gmt, &head, &machine, nullptr, nullptr) != 0) {
        // The editor's machine and unit arguments would be undefined: it is not started.
        DropPendingError();
        ShowBox("Fail to read sheet GMT file:" + s_.files.gmt, LoadString(kIdsTitle),
                notice::Icon::None);
        return;
    }
    const std::string machineParameter = nsfield::str(head.machine_name);
    // Looks at exactly four characters, so the field needs no terminator: "ENGL" in any case gives
    // "1", anything else "0".
    const std::string unit =
        SameWithoutCase(std::string_view(head.unit_text, 4), "ENGL") ? "1" : "0";
    const std::string folder = FolderPart(s_.files.sy2);
    std::string file = scheduleFile(".Li1");
    // Without the schedule's .Li1 file the editor gets a single pattern's .SY2 file, that of the
    // first selected row or of row 1 if no row is selected.
    if (!FileExists(file)) {
        ShowBox(LoadString(kIdsNoLi1File), LoadString(kIdsTitle), notice::Icon::Information);
        const std::vector<int> selected = grid().selectedRows();
        SelectPatternFiles(selected.empty() ? 1 : selected.front());
        file = s_.files.sy2;
    }
    StartWatchedProgram("StackEditor.exe", {file, folder, machineParameter, unit},
                        LoadString(kIdsStackEditorFailed));
}

// A read-only note only brings a warning; the editor opens all the same, so the text can still be
// read. A result of -1 means that saving failed.
void MainDialogCore::WriteNote() {
    const std::string note = scheduleFile(".TXT");
    if (FileExists(note) && winpath::isReadOnly(note))
        wfcermsg("The existing file is a read-only file.\nYou cannot edit the contents and save",
                 note.c_str());
    if (TextPadDlg(note.c_str()) == -1)
        wfcermsg("Fail to save file", note.c_str());
}

void MainDialogCore::DeleteNote() {
    if (!AskYesNo(LoadString(kIdsDeleteNoteQuestion), LoadString(kIdsTitle)))
        return;
    const std::string note = scheduleFile(".TXT");
    // A note that does not exist is no error: the command then ends without a message.
    if (FileExists(note) && !winpath::removeFile(note))
        wfcermsg("Fail to delete file - the file may be in use or write protected", note.c_str());
}

// Sends all selected patterns in one request or none: a row without a complete file pair ends the
// command before the host is called. Rows beyond the limit are left out without a message.
void MainDialogCore::ServerSave() {
    ListGrid& g = grid();
    const std::vector<int> selected = g.selectedRows();
    if (selected.empty()) {
        ShowBox("Please select a NC pattern to save", "Nesting Data Manager-STORDEX Save",
                notice::Icon::Warning);
        return;
    }
    ServerSaveRequest request;
    request.command = kCmdServerSave;
    request.punch = 1;
    for (int r : selected) {
        if (static_cast<int>(request.paths.size()) >= kMaxServerPatterns)
            break;
        SelectPatternFiles(r);
        const PatternFileSet& f = s_.files;
        // Each row is judged by itself, and the punch pair wins when both pairs exist.
        if (FileExists(f.gcd) && FileExists(f.gmt)) {
            request.paths.push_back(f.gcd);
        } else if (FileExists(f.lcd) && FileExists(f.lmt)) {
            request.paths.push_back(f.lcd);
        } else {
            disp_error(LoadString(kIdsNcFilesMissing).c_str());
            return;
        }
    }
    host_.runServerSave(request);
}

// Row 1 decides for the whole schedule whether punch or laser files are sent, and each row taken
// must then have that same pair. If row 1 has .GCD and .GMT and row 5 only .LCD and .LMT, nothing
// is sent.
void MainDialogCore::ServerScheduleSave() {
    SelectPatternFiles(1);
    ServerSaveRequest request;
    request.command = kCmdServerScheduleSave;
    request.schedule = true;
    request.scheduleName = s_.scheduleName;
    if (FileExists(s_.files.gcd) && FileExists(s_.files.gmt)) {
        request.punch = 1;
    } else if (FileExists(s_.files.lcd) && FileExists(s_.files.lmt)) {
        request.punch = 0;
    } else {
        disp_error(LoadString(kIdsNcFilesMissing).c_str());
        return;
    }
    // Rows after the 999th are neither checked nor sent.
    for (int r = 1; r <= s_.listedCount && r <= kMaxServerPatterns; ++r) {
        SelectPatternFiles(r);
        const PatternFileSet& f = s_.files;
        const bool whole = request.punch ? FileExists(f.gcd) && FileExists(f.gmt)
                                         : FileExists(f.lcd) && FileExists(f.lmt);
        if (!whole) {
            disp_error(LoadString(kIdsNcFilesMissing).c_str());
            return;
        }
        request.paths.push_back(request.punch ? f.gcd : f.lcd);
    }
    host_.runServerSave(request);
}

} // namespace nstplan
