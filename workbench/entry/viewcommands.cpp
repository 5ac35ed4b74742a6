// The parts-entry view's commands on the list as a whole, the machine's tools and the nesting
// configuration.
#include "workbench/entry/viewcommands.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/groupmanager.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partconvert.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/shellsettings.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsmachine.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/instance/instance.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/winpath/winpath.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The parts-entry files the window read (Load) or wrote (Save), by host path, each with the bytes
// it held then. A run without a person (of another installation, by the file's host path) may keep
// its nested quantities in such a file meanwhile; Save writes into it only while it holds what
// the window knows of it.
std::map<std::string, std::unique_ptr<instance::FileHold>>& jobFiles() {
    // One map for the whole process, shared by Load, Save and Clear All. It owns the holds, so
    // replacing or erasing an entry ends that watch.
    static std::map<std::string, std::unique_ptr<instance::FileHold>> files;
    return files;
}

// What `file` holds now becomes what the window knows of it.
void knowJobFile(const std::string& file) {
    // A path without a host equivalent is not recorded; mayWriteJobFile lets such a path through
    // in the same way.
    const std::optional<std::string> host = winpath::toHost(file);
    if (!host)
        return;
    auto watched = std::make_unique<instance::FileHold>();
    // When the watch can't be set, the older entry is erased too. Otherwise Save would compare the
    // file with bytes from before the latest read or write and refuse it.
    if (watched->watch(*host) == instance::Lock::Result::Acquired)
        jobFiles()[*host] = std::move(watched);
    else
        jobFiles().erase(*host);
}

// Whether Save may write `file`: one the window never read nor wrote, one that still holds what
// the window knows of it, or one that is gone (nothing in it is lost). False after the message.
bool mayWriteJobFile(const std::string& file) {
    const std::optional<std::string> host = winpath::toHost(file);
    if (!host)
        return true;
    const auto known = jobFiles().find(*host);
    if (known == jobFiles().end())
        return true;
    const instance::FileHold::State state = known->second->state();
    // With an error code, exists reports a failure through its result instead of throwing out of
    // the Save command.
    std::error_code ec;
    // Replaced also covers a file that was deleted, so the path is looked up to tell the two
    // apart: gone may be written, another file in its place may not.
    if (state == instance::FileHold::State::Unchanged ||
        (state == instance::FileHold::State::Replaced && !std::filesystem::exists(*host, ec)))
        return true;
    entry::messagef("The job file %s was %s since this window read or saved it (a nesting run may "
                    "have kept its nested quantities in it): it is not written over. Load it again "
                    "to save into it.",
                    file.c_str(),
                    state == instance::FileHold::State::Changed ? "changed" : "replaced");
    return false;
}

bool yes(std::string_view question) {
    // Any answer other than Yes, closing the box included, counts as no.
    return entry::ask(question, true) == notice::kIdYes;
}

bool bothModeQuestions(EntryView& view) {
    // The second question is asked only when the first was accepted, so a refusal ends the command
    // at once.
    return view.AskLeaveGroupMode() && view.AskLeaveJrwMode();
}

// The setup is read first because the steps after it work from it. A failed read only has its
// pending error flushed; the output directory, FNCONF and the columns are still brought up to
// date.
void readConfigurationAgain(EntryView& view) {
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    CheckOutputDirectory();
    Read_FNCONF();
    view.ShowEntryColumns();
}

// Every bin of a table 0 (a part remover's layout names lines by position and no longer holds).
void clearBins(PartsTable& table) {
    for (int i = 0; i < table.count; ++i)
        table[i].record.bin = 0;
}

// The machine of the file's first line, when it differs from the current one, asked and loaded.
void offerMachineOfFile(EntryView& view, int firstLine) {
    const PartsTable& table = CurrentParts();
    // firstLine is the line count from before the file was read, so reaching the current count
    // means the file added no lines and names no machine.
    if (firstLine >= table.count)
        return;
    const std::string machine = nsfield::str(table[firstLine].record.machine);
    const std::string current = NsCurMachineName();
    // No question is asked when the line names no machine or names the current one in other letter
    // case.
    if (machine.empty() || entry::equalsNoCase(machine, current))
        return;
    if (!yes("Do you want to change current machine ?\n" + current + " --> " + machine))
        return;
    // When the machine can't be loaded, the configuration steps below are left out, as they would
    // work on the old machine.
    if (!LoadMachineFromPar(machine))
        return;
    CopyMachineConfigurationForFirstPart();
    readConfigurationAgain(view);
    if (!WriteNstPr())
        NsFlushPendingError();
}

} // namespace

int ClearAllCommand(EntryView& view) {
    // All questions come before the first change, so any refusal leaves the list as it was.
    if (!bothModeQuestions(view))
        return 0;
    if (!yes("Clear All Data ?"))
        return 0;
    view.ResetEntryGrid();
    ClearEditHistory();
    ClearPartsTable();
    // With the lines gone the window knows no job file any more, and a later Save treats each path
    // as one it never read.
    jobFiles().clear();
    EntryModeFlags& modes = view.modes();
    if (modes.jrwMode)
        view.ClearJrwMode();
    modes.layoutDefined = modes.layoutFromArchive = modes.qvtLayoutDefined = false;
    return 1;
}

int LoadMrpCommand(EntryView& view, const std::function<int()>& choose) {
    if (!bothModeQuestions(view) || !CommitAndCheckDrawing())
        return 0;
    // Reset before the files are read and tested after the last one, so mixed materials give one
    // message however many files were chosen.
    MixedMaterialFlag() = false;
    // Lines count from 0 and grid rows from 1: with 3 lines present, the first new line has index
    // 3 and goes to row 4, hence before + 1 below.
    const int before = CurrentParts().count;
    if (!choose || !choose())
        return 0;
    // The folder list holds the chosen files; a copy, since the machine load lists folders too.
    const std::vector<std::string> files = FolderList();
    for (const std::string& file : files) {
        const int first = CurrentParts().count;
        // The watch starts before the read, so a change made by another run while the file is
        // being read is noticed at the next Save.
        knowJobFile(file);
        ReadMrpFile(file);
        offerMachineOfFile(view, first);
    }
    view.FillEntryGrid(before + 1);
    ClearEditHistory();
    if (MixedMaterialFlag())
        entry::message("Incompatible material type / thickness ");
    EntryModeFlags& modes = view.modes();
    if (modes.layoutDefined) {
        // The added lines make the bins of the defined layout invalid. A layout from the archive
        // is applied again to the longer list; any other is given up and has to be defined anew.
        clearBins(RegularParts());
        if (modes.layoutFromArchive) {
            CurrentRunControl().ApplyUnloadingLayout(&view);
            view.FillEntryGrid(1);
        } else {
            modes.layoutDefined = false;
        }
        view.FillEntryGrid(before + 1);
    }
    return 1;
}

// Returns 1 once files were chosen, even if some were refused. With check false, the pending grid
// edit and the drawing window are not looked at.
int SaveMrpCommand(bool check, const std::function<int()>& choose) {
    if (check && !CommitAndCheckDrawing())
        return 0;
    if (!choose || !choose())
        return 0;
    const std::vector<std::string> files = FolderList();
    // A refused file is passed over and the rest still saved. Only a write that returned 0 renews
    // what the window knows; without that, the next Save would take the window's own output for a
    // foreign change.
    for (const std::string& file : files)
        if (mayWriteJobFile(file) && WriteMrpFile(file) == 0)
            knowJobFile(file);
    return 1;
}

int LoadFillerCommand(EntryView& view) {
    if (CurrentParts().count > 0 && !yes("Load Filler Parts ?"))
        return 0;
    ClearEditHistory();
    // The count is set to 0 first so that the file replaces the list. The 1 passed below selects
    // the filler parts, where ReloadPartsCommand passes 0.
    CurrentParts().count = 0;
    LoadPartsFile(1);
    ResolveLongFileNames(1);
    view.ResetEntryGrid();
    view.FillEntryGrid(1);
    return 1;
}

int SaveFillerCommand() {
    if (CurrentParts().count == 0) {
        entry::message("No Parts.");
        return 0;
    }
    if (!yes("Save Filler Parts ?"))
        return 0;
    return StageFillerParts();
}

int ReloadPartsCommand(EntryView& view) {
    // Checks the window alone and doesn't commit the pending grid edit, since the lines are
    // dropped and read again.
    if (DrawingWindowOpen()) {
        entry::message("Drawing window is open. \nPlease close drawing window first. ");
        return 0;
    }
    if (!bothModeQuestions(view))
        return 0;
    if (CurrentParts().count > 0 && !yes("Re-Load Parts Entry Data ?"))
        return 0;
    ClearEditHistory();
    CurrentParts().count = 0;
    LoadPartsFile(0);
    ResolveLongFileNames(0);
    view.ResetEntryGrid();
    view.FillEntryGrid(1);
    return 1;
}

int NestingConfigurationCommand(EntryView& view, const std::function<int()>& runSheet) {
    if (!CommitAndCheckDrawing())
        return 0;
    // Copied as a number before the sheet runs, because the configuration is read again afterwards
    // and the old value would be lost.
    const int unloaderBefore = NsConfiguration().unloader;
    if (!runSheet || !runSheet())
        return 0;
    readConfigurationAgain(view);
    const NsSetupRecord& config = NsConfiguration();
    EntryModeFlags& modes = view.modes();
    const bool partRemover = unloaderBefore == 2 || unloaderBefore == 4 || unloaderBefore == 5;
    // Only leaving a part remover, or changing to another one, drops the layout: 4 to 0 or 4 to 5
    // clears the bins of both tables, 0 to 4 leaves them.
    if (partRemover && config.unloader != unloaderBefore) {
        modes.qvtLayoutDefined = modes.layoutFromArchive = modes.layoutDefined = false;
        modes.jrwMode = false;
        view.SetModeLabel("");
        clearBins(RegularParts());
        clearBins(FillerParts());
        view.FillEntryGrid(1);
    }
    // Looks at the flag after the block above, which may already have cleared it; what remains is
    // a mode the new configuration no longer supports.
    if (modes.jrwMode && !IsJrwMode())
        view.ClearJrwMode();
    InitNcFileExtension();
    if (modes.groupMode &&
        (config.fms_schedule == 0 || config.wkt_tool_change == 0 || config.nest_type == 1)) {
        // The group manager mode needs the schedule mode and the tool storage, and no shear-line
        // nesting: it is left.
        GroupManagerMode(view, 2, "");
    }
    return 1;
}

int ToolChangeCommand(bool priority) {
    if (!CommitAndCheckDrawing())
        return 0;
    const _machine& machine = NsCurMachineRecord();
    const int kalder = NsIsKalderMachine(machine.model, 8);
    // The unit field starting with E means inches; anything else is passed on as metric.
    const int inch = machine.unit[0] == 'E' ? 1 : 0;
    std::string psp;
    NsMakeDataPath("NST.PSP", psp);
    char none[1] = "";
    const int result = priority ? KWBToolPrioritySP(nullptr, 0, NsCurToolTable(), kalder, inch,
                                                    none, &machine, psp.c_str())
                                : KWBToolChangeSP(nullptr, 0, NsCurToolTable(), kalder, inch, none,
                                                  &machine, psp.c_str());
    // NST.PR is written only after a result of 1. A failed write flushes its error and doesn't
    // alter the result returned.
    if (result == 1 && !WriteNstPr())
        NsFlushPendingError();
    return result;
}

int UsedToolCommand(EntryView& view) {
    if (!CommitAndCheckDrawing())
        return 0;
    const PartsTable& table = CurrentParts();
    const int row = view.CurrentRow();
    // Rows count from 1, so row 0 and rows below the last line have no part; the table is then
    // read at row - 1.
    if (row < 1 || row > table.count) {
        entry::message("No Used Tool");
        return 0;
    }
    const PartsData& line = table[row - 1];
    const std::string partPath = nsfield::str(line.part_path);
    std::string toolFile = partPath + ToolFileExtension();
    // Kind 3 is converted from its NC file each time, even if a tool file exists; other kinds only
    // when the tool file is missing. The extension field holds no dot, so path C:\W\PA with NC
    // becomes C:\W\PA.NC.
    if (line.file_kind == 3 || !winpath::exists(toolFile)) {
        const std::string nc = partPath + (line.file_kind == 3 ? "." + nsfield::str(line.extension)
                                                               : NcFileExtension().extension);
        if (!winpath::exists(nc)) {
            entry::messagef("File does not exist\n%s", nc.c_str());
            return 0;
        }
        if (!ConvertNcToWorkFolder(nc, toolFile))
            return 0;
    }
    const char code = line.record.common_cut;
    // The code is a small number, not a digit character. If the .ZCP file is missing or the
    // pattern can't be taken from it, the part's own tool file stays in use.
    if (NsConfiguration().nest_type == 1 && code >= 1 && code <= 8) {
        const std::string zcp = partPath + ".ZCP";
        if (winpath::exists(zcp)) {
            std::string tmp;
            NsMakeTempPath("ZcpTmp.gmt", tmp);
            if (GetZrnPatternGMT(zcp, code, tmp))
                toolFile = tmp;
        }
    }
    std::string model, version;
    if (!ReadGmtUsedTools(toolFile, model, version) || UsedTools().count == 0) {
        entry::message("No Used Tool");
        return 0;
    }
    // The component reads the tools up to an empty entry.
    auto tools = std::make_unique<_tools[]>(kNsToolTableSize + 1);
    const UsedToolTable& used = UsedTools();
    std::memcpy(tools.get(), used.tools, sizeof(_tools) * static_cast<std::size_t>(used.count));
    std::memset(static_cast<void*>(&tools[used.count]), 0, sizeof(_tools));
    // Follows the file actually read: C:\W\PA.GMT gives C:\W\PA.GSP, and a common cut pattern
    // gives ZcpTmp.GSP in the temporary folder.
    std::string gsp = toolFile;
    const std::size_t dot = gsp.rfind('.');
    if (dot != std::string::npos)
        gsp.resize(dot);
    gsp += ".GSP";
    // Model and version come from the tool file, not from the current machine, which may be a
    // different one.
    KWBUsedToolSP(nullptr, 0, tools.get(), NsIsKalderMachine(model.c_str(), 8), version.c_str(),
                  gsp.c_str());
    return 1;
}

int ChangeWorkFolder(const std::function<int(std::string&)>& selectDirectory) {
    EntrySettings& settings = WorkbenchEntrySettings();
    std::string base = settings.workBaseFolder.empty() ? WorkBaseFolder() : settings.workBaseFolder;
    while (!base.empty() && base.back() == '\\')
        base.pop_back();
    const std::size_t slash = base.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : base.substr(0, slash);
    const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    // The input folder's name as the folder set keeps it (the last element of FMS_INP).
    const std::string inputName = NsInpLastElement();
    // When the base is the input folder itself, its own subfolders are listed rather than its
    // neighbours. The input folder's name is then added as a choice, which stands for the listed
    // folder itself.
    const std::string listed = entry::equalsNoCase(name, inputName) ? base : folder;
    ListSubfolders(listed + "\\*.*");
    AddFolderListItem(inputName);
    std::string chosen = name;
    const int result = selectDirectory ? selectDirectory(chosen) : 0;
    if (!result)
        return 0;
    // With C:\KTV9R\INP listed, choosing INP gives that folder and choosing JOB2 gives the one
    // below it. The setting is stored in lower case with a closing backslash, here
    // c:\ktv9r\inp\job2\.
    const std::string next =
        entry::equalsNoCase(chosen, inputName) ? listed : listed + "\\" + chosen;
    settings.workBaseFolder = entry::lower(next) + "\\";
    // The setting is changed even when no view is open; only the display of it needs one.
    if (EntryView* view = CurrentEntryView())
        view->ShowInputDirectory();
    if (!NsWrite_NSTSETUP())
        NsFlushPendingError();
    return result;
}

// Forgets every watched file, after which Save treats each path as one the window never read.
void entry::resetJobFiles() {
    jobFiles().clear();
}
