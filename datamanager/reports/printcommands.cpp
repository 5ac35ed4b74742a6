// The print commands of the main dialog: the production schedule, the G-code, the pattern plot,
// the used tools, the simple list and the note; the joining of numbered report files and the
// start of the printing program.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/process/process.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <ctime>

namespace nstplan {

namespace {

const char* const kPrintCaption = "Nesting Data Manager-Print";
const char* const kSimpleListHead =
    " No Sheet name               X-size   Y-size  Trim   Qnty Shelf Ratio  T-study\n";

void askForSelection() {
    ShowBox("Please select NC pattern(s) for printing", kPrintCaption, notice::Icon::Warning);
}

// Seconds are not padded: 125 becomes 2'5".
std::string minutesAndSeconds(int seconds) {
    return NsFormat("%d'%d\"", seconds / 60, seconds % 60);
}

} // namespace

// Returns grid rows, which count from 1, in the order the grid gives them. An empty result is what
// makes the print commands ask for a selection.
std::vector<int> MainDialogCore::listedSelection() {
    // The grid may mark rows beyond the listed ones; only listed patterns are printed.
    std::vector<int> rows;
    for (int r : grid().selectedRows())
        if (r >= 1 && r <= s_.listedCount)
            rows.push_back(r);
    return rows;
}

// Copies the numbered reports 1..n one after the other into the base file. Parts 1 to n must all
// exist: the first one that cannot be opened ends the join with a message, and the base file keeps
// what was copied until then.
int MainDialogCore::JoinReportFiles(int n) {
    // Opening for writing empties the base file at once, so the text of the previous command is
    // gone even if the join fails later.
    FILE* out = textfile::open(s_.reportBasePath, "w");
    if (!out) {
        wfcermsg("Fail to open print text file for writing.", s_.reportBasePath.c_str());
        return 0;
    }
    for (int i = 1; i <= n; ++i) {
        const std::string part = ReportFile(i);
        FILE* in = textfile::open(part, "r");
        if (!in) {
            wfcermsg("Fail to open print text file for reading.", part.c_str());
            std::fclose(out);
            return 0;
        }
        std::string piece;
        // Pieces are written back without an added newline, so a line longer than one piece comes
        // out whole.
        while (textfile::readLinePiece(in, piece, 255)) {
            if (std::fputs(piece.c_str(), out) < 0) {
                wfcermsg("Fail to write print text file", s_.reportBasePath.c_str());
                std::fclose(in);
                std::fclose(out);
                return 0;
            }
        }
        std::fclose(in);
    }
    // Buffered text may reach the disk only on closing, so a write error can show up here for the
    // first time.
    if (std::fclose(out) != 0) {
        wfcermsg("Fail to write print text file", s_.reportBasePath.c_str());
        return 0;
    }
    return 1;
}

bool MainDialogCore::StartPagePrint(const std::string& path, const std::string& failureText) {
    // A copy, because the quoting changes its argument in place.
    std::string quoted = path;
    NsQuoteArg(quoted, 1);
    return StartWatchedPrintProgram("PagePrint", {quoted}, failureText);
}

// Builds one numbered report per selected pattern, or a single one for a schedule, then joins and
// prints them. A return inside the loop prints nothing, even when earlier patterns were already
// built.
void MainDialogCore::PrintProductionSchedule() {
    const bool schedule = s_.listMode == kScheduleMode;
    const std::vector<int> selected = listedSelection();
    const int count = schedule ? 1 : static_cast<int>(selected.size());
    if (count == 0) {
        askForSelection();
        return;
    }
    for (int n = 1; n <= count; ++n) {
        s_.reportPath = ReportFile(n);
        // A report of an earlier command must not be printed in this one's place.
        winpath::removeFile(s_.reportPath);
        // This fills s_.files for the row, and the lines below depend on it. A schedule goes
        // through its first row.
        SelectPatternFiles(schedule ? 1 : selected[n - 1]);
        if (s_.files.base.empty())
            continue;
        FILE* sch = nullptr;
        NsSchHead head{};
        if (!NsOpen_r_NSTSCH(sch, head, s_.files.sch)) {
            disp_error("NsOpen_r_NSTSCH - open .SCH header data error");
            return;
        }
        // The version is checked before building, and the file is closed on this way out too.
        if (head.version != kSchVersionCurrent) {
            ShowBox(LoadString(kIdsOlderVersion), LoadString(kIdsTitle), notice::Icon::Information);
            NsClose_NSTSCH(sch);
            return;
        }
        const int shear = head.shear_pattern != 0 ? 1 : 0;
        const int built = schedule ? BuildScheduleReport(shear, 1, 1, 1, 1, 1, 1)
                                   : BuildPatternReport(shear, 1, 1, 1);
        // Closed before the build result is looked at, so a failed build does not leave the file
        // open. A failed close is only reported; the report built before it is still used.
        if (!NsClose_NSTSCH(sch))
            disp_error("NsClose_NSTSCH - close .SCH header data error");
        if (!built)
            return;
    }
    JoinReportFiles(count);
    StartPagePrint(s_.reportBasePath);
}

void MainDialogCore::PrintGcode() {
    const std::vector<int> selected = listedSelection();
    if (selected.empty()) {
        askForSelection();
        return;
    }
    const int count = static_cast<int>(selected.size());
    // Taken once, so that all listings of this command carry the same date even if it runs past
    // midnight.
    const std::string date = reportDate();
    for (int n = 1; n <= count; ++n) {
        s_.reportPath = ReportFile(n);
        winpath::removeFile(s_.reportPath);
        SelectPatternFiles(selected[n - 1]);
        std::string punch, laser;
        // A false result ends the whole command without printing, not just this pattern.
        if (!ChooseNcText(punch, laser))
            return;
        // The laser program is considered only when no punch program is named. A punch program
        // that is named but does not exist gives the message and does not fall back to the laser
        // one.
        if (!punch.empty()) {
            if (FileExists(punch))
                WriteGcodeListing(s_.reportPath, punch, date);
            else
                disp_error(".GCD or .ZRN file not found");
        } else if (!laser.empty()) {
            if (FileExists(laser))
                WriteGcodeListing(s_.reportPath, laser, date);
            else
                disp_error(".GCD or .LCD file not found");
        }
    }
    JoinReportFiles(count);
    StartPagePrint(s_.reportBasePath, "Error Printing G-code");
}

void MainDialogCore::PrintPatternPlot() {
    const std::vector<int> selected = listedSelection();
    if (selected.empty()) {
        askForSelection();
        return;
    }
    // The loop below moves s_.menuRow along with the pattern being plotted. Its exits are
    // therefore breaks and not returns, so that the row is put back at the end.
    const int menuRow = s_.menuRow;
    for (int row : selected) {
        s_.menuRow = row;
        // Must run before the arguments are chosen, because that choice reads s_.drawLShear and
        // s_.drawKind for this row.
        if (ClassifyDrawKind(row, true) != 1)
            break;
        std::vector<std::string> args;
        int built = 0;
        // s_.drawLShear is tested first and wins over whatever draw kind is set.
        if (s_.drawLShear || s_.drawKind == kDrawPunchZrn)
            built = BothArgs(row, args);
        else if (s_.drawKind == kDrawToolHitsOnly || s_.drawKind == kDrawPunch)
            built = ToolHitsArgs(row, args);
        else if (s_.drawKind == kDrawShear)
            built = PatternArgs(row, args);
        else
            break;
        if (built != 1)
            break;
        // A single plot is started and watched, so the command returns while the simulator is
        // still running. The loop for several patterns waits for each one here instead.
        if (selected.size() == 1) {
            args.insert(args.end(), {"/p", "/s"});
            StartWatchedPrintProgram("NcReplay.exe", args, LoadString(kIdsSimulationFailed));
            break;
        }
        // Several patterns: one plot after the other, each waited for.
        args.push_back("/p");
        process::Child* child = spawnvp_win("NcReplay.exe", args);
        // A simulator that did not start and a wait that failed both give -1 and the same message;
        // any other exit code lets the next pattern follow.
        const int code = child ? process::wait(child) : -1;
        if (child)
            process::close(child);
        if (code == -1) {
            disp_error(LoadString(kIdsSimulationFailed).c_str());
            break;
        }
    }
    s_.menuRow = menuRow;
}

void MainDialogCore::PrintUsedToolReport() {
    const bool schedule = s_.listMode == kScheduleMode;
    const std::vector<int> selected = listedSelection();
    const int count = schedule ? 1 : static_cast<int>(selected.size());
    if (count == 0) {
        askForSelection();
        return;
    }
    // Number of the last report that was built. If the third of three patterns fails, it stays at
    // 2 and the first two are still printed.
    int built = 0;
    for (int i = 1; i <= count; ++i) {
        s_.reportPath = ReportFile(i);
        winpath::removeFile(s_.reportPath);
        SelectPatternFiles(schedule ? 1 : selected[i - 1]);
        if (s_.files.name.empty())
            continue;
        // Unlike a failed build, a missing tool file ends the command with nothing printed,
        // whatever was built before.
        if (!FileExists(s_.files.gmt)) {
            wfcermsg("GMT file not found", s_.files.gmt.c_str());
            return;
        }
        // Only the used tool section is switched on; its flag is the fourth for a schedule but the
        // third for a pattern.
        const int done =
            schedule ? BuildScheduleReport(0, 0, 0, 1, 0, 0, 0) : BuildPatternReport(0, 0, 1, 0);
        if (!done)
            break;
        built = i;
    }
    if (built == 0)
        return;
    // Only the reports of this command are joined: a stopped loop leaves no earlier report in.
    JoinReportFiles(built);
    StartPagePrint(s_.reportBasePath);
}

void MainDialogCore::PrintNote() {
    if (s_.listMode != kScheduleMode)
        return;
    // The note is a single report, so it is printed straight from s_.reportPath. The joined base
    // file is neither written nor read here.
    if (BuildScheduleReport(0, 0, 0, 0, 0, 0, 1))
        StartPagePrint(s_.reportPath);
}

void MainDialogCore::PrintSimpleList() {
    if (s_.listMode != kScheduleMode)
        return;
    FILE* f = textfile::open(s_.reportPath, "w");
    if (!f) {
        disp_error("Fail to open temp file.  Cannot proceed printing");
        return;
    }
    // The buffer has to be set before anything is written to the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    const std::time_t now = reports_->clock != 0 ? reports_->clock : std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::fputs("\n\n                             P R O D U C T I O N   S C H E D U L E\n", f);
    std::fprintf(f, "Printed : %-8s %-5s     -------------------------------------\n\n",
                 ReportDate(now).c_str(), NsFormat("%02d:%02d", t.tm_hour, t.tm_min).c_str());
    int line = 5;
    std::fprintf(f, "Schedule name : %s\n\n", FitText(s_.scheduleName, 58).c_str());
    line = 7;
    bool headed = false;
    // Goes through all listed patterns, not the selected ones. A pattern whose header cannot be
    // read is left out without a message, and since the row number is printed, the numbering then
    // shows a gap.
    for (int i = 1; i <= s_.listedCount; ++i) {
        SelectPatternFiles(i);
        if (s_.files.name.empty())
            continue;
        FILE* sch = nullptr;
        NsSchHead h{};
        if (!NsOpen_r_NSTSCH(sch, h, s_.files.sch))
            continue;
        // Only the header is needed and `h` holds it, so the file is closed before anything is
        // printed.
        NsClose_NSTSCH(sch);
        const int shearTime = h.shear_time < 0 ? 0 : h.shear_time;
        std::string time;
        // A shear pattern shows its shear time alone. Otherwise the shear time is added when there
        // is one or a .ZRN file exists: 125 and 40 seconds give 2'5"+0'40", and with the file but
        // no shear time the second part is 0'0".
        if (h.shear_pattern != 0)
            time = minutesAndSeconds(shearTime);
        else if (FileExists(s_.files.zrn) || shearTime != 0)
            time = minutesAndSeconds(h.punch_time) + "+" + minutesAndSeconds(shearTime);
        else
            time = minutesAndSeconds(h.punch_time);
        // The material and column head come before the first pattern that is listed.
        if (!headed) {
            // Material and thickness are printed once, from the first readable pattern, and stand
            // for the whole list.
            std::fprintf(f, "Material   : %-8s\n", nsfield::str(h.material).c_str());
            std::fprintf(f, "Thickness : %.3f\n\n", h.thickness / 1000.0);
            std::fputs(kSimpleListHead, f);
            line += 4;
            headed = true;
        } else if (line > 60) {
            std::fputs("\f\n", f);
            std::fputs("\n\n", f);
            std::fputs(kSimpleListHead, f);
            line = 4;
        }
        // Sizes, trim and ratio are stored in thousandths: 1250500 prints as 1250.500, and a ratio
        // of 87500 as 87.50.
        std::fprintf(f, "%3d %-22s %8.3f %8.3f %6.3f %5ld %3d  %6.2f  %s\n", i,
                     FitText(s_.files.name, 22).c_str(), h.sheet_x / 1000.0, h.sheet_y / 1000.0,
                     h.trim / 1000.0, static_cast<long>(h.pattern_quantity), h.shelf,
                     h.ratio / 1000.0, time.c_str());
        ++line;
    }
    std::fputs("\f\n", f);
    std::fflush(f);
    std::fclose(f);
    StartPagePrint(s_.reportPath);
}

} // namespace nstplan
