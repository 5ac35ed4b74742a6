// The main dialog's information commands: setup sheet, G-code, used tools, parts list, parts
// status, material usage and the turret update, with the choices of a pattern's files.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datamanager/main/patternfiles.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "outside/turretrefresh/turretrefresh.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

namespace nstplan {

namespace {

// Tool files keep 19 characters of a long name, NC texts 20.
constexpr int kToolFileKeep = 19;
constexpr int kNcTextKeep = 20;

} // namespace

// Opening step of the commands that work on one pattern. Besides refusing a multiple selection it
// sets s_.files to the current row, which the methods called afterwards rely on. With nothing
// selected it still succeeds and takes the grid's current row.
bool MainDialogCore::SingleSelection() {
    if (grid().selectedRows().size() > 1) {
        ShowBox(LoadString(kIdsSingleSelection), "Invalid Selection", notice::Icon::Error);
        return false;
    }
    SelectPatternFiles(grid().row());
    return true;
}

// Returns 0 only when the user cancels the choice. A result of 1 does not promise a file: toolFile
// stays empty when no pattern is under work or neither file exists, so callers must test it.
int MainDialogCore::ChooseToolFile(std::string& toolFile) {
    toolFile.clear();
    const PatternFileSet& f = s_.files;
    if (f.base.empty())
        return 1;
    const bool gmt = FileExists(f.gmt);
    const bool lmt = FileExists(f.lmt);
    if (gmt && lmt) {
        // Preset to the .GMT; the dialog changes it to 0 for the .LMT.
        int first = 1;
        if (host_.runFileSelect(DisplayName(f.name, ".GMT", kToolFileKeep),
                                DisplayName(f.name, ".LMT", kToolFileKeep), first) != notice::kIdOk)
            return 0;
        toolFile = first ? f.gmt : f.lmt;
    } else if (gmt) {
        toolFile = f.gmt;
    } else if (lmt) {
        toolFile = f.lmt;
    } else {
        disp_error(" .GMT and .LMT not found ");
    }
    return 1;
}

// Finds the NC text to show and returns it as punch text, laser text or both. As with
// ChooseToolFile, 0 means cancelled and 1 may come with both texts empty.
int MainDialogCore::ChooseNcText(std::string& punchText, std::string& laserText) {
    punchText.clear();
    laserText.clear();
    const PatternFileSet& f = s_.files;
    if (f.base.empty())
        return 1;
    if (FileExists(f.gcd)) {
        int first = 1;
        // The .ZRN is looked at before the .LCD, so with .GCD, .ZRN and .LCD all present the
        // choice is between the first two and the .LCD is not offered.
        if (FileExists(f.zrn)) {
            if (host_.runFileSelect(DisplayName(f.name, ".GCD", kNcTextKeep),
                                    DisplayName(f.name, ".ZRN", kNcTextKeep),
                                    first) != notice::kIdOk)
                return 0;
            punchText = first ? f.gcd : f.zrn;
        } else if (FileExists(f.lcd)) {
            if (host_.runFileSelect(DisplayName(f.name, ".GCD", kNcTextKeep),
                                    DisplayName(f.name, ".LCD", kNcTextKeep),
                                    first) != notice::kIdOk)
                return 0;
            // Beside an .LCD the chosen text counts as laser text, even when it is the .GCD.
            laserText = first ? f.gcd : f.lcd;
        } else {
            // A .GCD alone can be either kind, so both results name it; GcodeList looks at the
            // laser text first and shows it once.
            punchText = laserText = f.gcd;
        }
    } else if (FileExists(f.zrn)) {
        punchText = f.zrn;
    } else if (FileExists(f.lcd)) {
        laserText = f.lcd;
    } else {
        disp_error(" .GCD and .ZRN not found ");
    }
    return 1;
}

int MainDialogCore::ReadPatternMachine(const std::string& toolFile, std::string& machineName,
                                       std::string& controller, char& typeLetter, NsGmtHead* head) {
    std::string path = toolFile;
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        path = s_.files.lmt;
        f = textfile::open(path, "rb");
    }
    if (!f) {
        disp_error(LoadString(kIdsNoToolFile).c_str());
        return 0;
    }
    NsGmtHead h{};
    _machine m{};
    // The order is fixed by the file: the head comes first and the machine block directly behind
    // it.
    const bool read = std::fread(&h, sizeof h, 1, f) == 1 && std::fread(&m, sizeof m, 1, f) == 1;
    if (!read) {
        // A file that is merely too short raises no system error, so errno gets a value here;
        // otherwise the message could show the code of some earlier failure.
        if (!std::ferror(f))
            errno = ENODATA;
        // Shown before the close, since fclose may change errno.
        ShowSystemError(path);
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    // The machine name the family lists and the name rules are written for: the model.
    machineName = nsfield::str(m.model);
    controller = nsfield::str(m.controller);
    typeLetter = m.type_letter;
    // The head is optional; callers that do not need it pass null.
    if (head)
        *head = h;
    return 1;
}

// Fills the tool list from the .GMT when that opens, else by scanning sourceText; in the second
// case the machine block and the rest of the head keep their defaults. Returns the number of
// tools, or -1 on failure.
int MainDialogCore::LoadUsedTools(const std::string& sourceText, UsedTools& used) {
    used = UsedTools();
    FILE* probe = textfile::open(s_.files.gmt, "rb");
    if (!probe) {
        const int n = ScanGcodeTools(sourceText, used.tools);
        if (n < 0)
            return -1;
        used.head.tool_count = static_cast<std::int16_t>(n);
        return n;
    }
    std::fclose(probe);
    if (NsReadGmtFile(s_.files.gmt, &used.head, &used.machine, used.tools, nullptr) != 0) {
        DropPendingError();
        ShowSystemError(s_.files.gmt);
        return -1;
    }
    // Machines that count only tools 1 to 799 as used tools.
    if (used.machine.reserved_tools == 'Y') {
        int kept = 0;
        // Tools out of range keep their place in the list but get number 0, so tools 5, 800 and 12
        // become 5, 0 and 12 with a count of 2. The count may therefore be smaller than the list,
        // and readers must skip the zeros.
        for (_tools& t : used.tools) {
            if (t.tool_no >= 800 || t.tool_no <= 0)
                t.tool_no = 0;
            else
                ++kept;
        }
        used.head.tool_count = static_cast<std::int16_t>(kept);
    }
    return used.head.tool_count;
}

void MainDialogCore::Setup() {
    if (!SingleSelection())
        return;
    std::string toolFile;
    if (!ChooseToolFile(toolFile))
        return;
    // ChooseToolFile may succeed without a file, hence the test for an empty path.
    if (!toolFile.empty() && !s_.files.name.empty() && FileExists(toolFile))
        host_.runSetupSheet(toolFile, s_.files.sch);
}

void MainDialogCore::GcodeList() {
    if (!SingleSelection())
        return;
    std::string punch, laser;
    if (!ChooseNcText(punch, laser))
        return;
    // The laser text goes first and ends the choice, so a .GCD that was returned as both kinds is
    // listed only once.
    if (!laser.empty()) {
        if (FileExists(laser))
            host_.runGcodeList(laser);
        else
            disp_error(".GCD or .LCD  file not found");
    } else if (!punch.empty()) {
        if (FileExists(punch))
            host_.runGcodeList(punch);
        else
            disp_error(".GCD or .ZRN  file not found");
    }
}

// Shows the tools of the current row's pattern. The source chosen here matters only without a
// readable .GMT, because LoadUsedTools prefers the .GMT whenever it opens.
void MainDialogCore::UsedTool() {
    if (!SingleSelection())
        return;
    std::string source;
    if (FileExists(s_.files.gcd))
        source = s_.files.gcd;
    else if (FileExists(s_.files.gmt))
        source = s_.files.gmt;
    else
        return;
    UsedTools used;
    // Ends on a failure (-1) and equally on a pattern without tools (0), so the list is never
    // opened empty.
    if (LoadUsedTools(source, used) <= 0)
        return;
    std::string machineName, controller;
    char typeLetter = 0;
    // The result is not needed to go on: if no tool file can be read, its message appears and the
    // machine name stays empty.
    ReadPatternMachine(s_.files.gmt, machineName, controller, typeLetter, nullptr);
    const int kalder = NsIsKalderMachine(machineName.c_str(), 8) ? 1 : 0;
    const std::string version = nsfield::str(used.head.version);
    KWBUsedToolSP(nullptr, 0, used.tools, kalder, version.c_str(), s_.files.gsp.c_str());
}

// Opens the .SCH and hands the open file to one of two lists. The file belongs to this method, so
// the lists must leave the closing to it.
void MainDialogCore::PartsList() {
    if (!SingleSelection())
        return;
    if (s_.files.base.empty())
        return;
    FILE* sch = nullptr;
    NsSchHead head{};
    if (!NsOpen_r_NSTSCH(sch, head, s_.files.sch)) {
        disp_error("NsNtpLoadData - open .SCH header data error");
        return;
    }
    // Any version other than the current one gets a message in place of a list, as the records are
    // read only in the current layout. The branches all meet at the close below.
    if (head.version != kSchVersionCurrent)
        ShowBox(LoadString(kIdsOlderVersion), LoadString(kIdsTitle), notice::Icon::Information);
    else if (head.shear_pattern != 0)
        host_.runPartsList(sch, head.record_count);
    else
        host_.runSheetParts(sch, head);
    NsClose_NSTSCH(sch);
}

namespace {

// The schedule's results in the batch folder; false after the message when they are missing.
bool scheduleResultsExist(const std::string& scheduleName) {
    std::string res;
    NsMakeBatchPath((scheduleName + ".RES").c_str(), res);
    if (FileExists(res))
        return true;
    ShowBox(FormatString(kIdsResMissing, res), LoadString(kIdsTitle), notice::Icon::Warning);
    return false;
}

} // namespace

void MainDialogCore::PartsStatus() {
    if (scheduleResultsExist(s_.scheduleName))
        host_.runPartsStatus(s_.scheduleName);
}

void MainDialogCore::MaterialUsage() {
    if (scheduleResultsExist(s_.scheduleName))
        host_.runMaterialUsage(s_.scheduleName);
}

void MainDialogCore::UpdateTurret() {
    if (!SingleSelection())
        return;
    // The path is empty when the row has no pattern files selected; then there is nothing to
    // update and the command ends quietly.
    if (!s_.files.gmt.empty())
        TurretRefreshDlg(s_.files.gmt.c_str(), nullptr);
}

} // namespace nstplan
