// The Nesting command: the checks in their order, the staging and the hand-over.
#include "workbench/entry/nestingcommand.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/sptools.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstring>

namespace {

NestingView*& installedView() {
    static NestingView* view = nullptr;
    return view;
}

NestingView& nestingView() {
    return CurrentNestingView();
}

// Loads the stored configuration of the current machine for the first part's material and
// thickness and reads it back: the checks and the configuration record written for the run must
// be the loaded copy, not the record read before it. Reading it back is this workbench's own
// step: without it the copy would reach the file only to be overwritten at the hand-over by the
// record in memory, and the run would nest with the configuration of the previous material.
bool loadMachineConfiguration() {
    CopyMachineConfigurationForFirstPart();
    if (NsRead_NSTSETUP())
        return true;
    NsFlushPendingError();
    return false;
}

// Step 15: the loader cell's quantities and the schedule name.
bool scheduleStep() {
    const NsSetupRecord& config = NsConfiguration();
    if (IsJrwMode()) {
        if (!nestingView().HasJrwQuantity()) {
            entry::message("No quantity in the JRW Nesting mode. ");
            return false;
        }
        if (!config.fms_schedule) {
            entry::message("Must be schedule mode. ");
            return false;
        }
    } else if (!config.fms_schedule) {
        return true;
    }
    return AskScheduleNameForRun(NsCurMachineHead().schedule_name) != 0;
}

// Step 17: the parts files and the staging.
bool stagingStep() {
    if (NsConfiguration().nest_filler == 0) {
        if (!WriteFillerParts())
            return false;
    } else if (!StageFillerParts()) {
        return false;
    }
    if (!StageRegularParts())
        return false;
    StageGspFiles();
    return StageZcpFiles() != 0;
}

} // namespace

NestingView& CurrentNestingView() {
    static NestingView standIn;
    return installedView() ? *installedView() : standIn;
}

NestingView* SetNestingView(NestingView* view) {
    NestingView* previous = installedView();
    installedView() = view;
    return previous;
}

bool CommitAndCheckDrawing() {
    if (!nestingView().CommitGridEdit())
        return false;
    if (DrawingWindowOpen()) {
        entry::message("Drawing window is open. \nPlease close drawing window first. ");
        return false;
    }
    return true;
}

int AskScheduleNameForRun(char (&scheduleName)[9]) {
    std::string name;
    NsGetScheduleName(name);
    name = entry::upper(name);
    if (!nestingView().RunScheduleNameDialog(name))
        return 0;
    name = entry::upper(name);
    if (name.empty())
        return 0;
    nsfield::setText(scheduleName, "~TEMP");
    NsSetScheduleName(name.c_str());
    return 1;
}

void SetRunOutputFolder() {
    NsSetupRecord& config = NsConfiguration();
    const std::string root = NstRegi_getenv("KTV9R").value_or("");
    config.output_drive = root.empty() ? 'C' : entry::upper(root.substr(0, 1))[0];
    nsfield::setText(config.output_dir, "~SYS");
    std::string outputFolder;
    NstRegistryGetOutputDir(outputFolder);
}

bool CanNest() {
    return RegularParts().count > 0 && !FillerTableIsCurrent();
}

int OnNesting(CKWBView* view) {
    NestingView& host = nestingView();
    RunControl& run = CurrentRunControl();
    if (!CommitAndCheckDrawing())
        return 0;
    RegularTableScope regular;
    MakeWorkFolders();
    CleanWorkFolders();
    if (!loadMachineConfiguration())
        return 0;
    LayoutEditedFlag() = false;
    NormalizeCommonCutCodes();
    ResetPartFlags();

    host.BeginLongOperation();
    const int present = CheckPartsPresent();
    host.EndLongOperation();
    if (!present || !NestingPartsDataCheck_IsScrapCut() || !CheckEntryList())
        return 0;
    if (!CheckMaterialFile()) // the message is the check's own
        return 0;
    if (!CheckZrnGrowthValues() || !CheckQvtBins() || !CheckKzUnloading())
        return 0;
    std::vector<int> regularOrder;
    if (PartsDataOrder(&regularOrder)) {
        if (!regularOrder.empty())
            host.RegularLinesReordered(regularOrder);
        entry::grid().FillEntryGrid(1);
    }
    run.RefreshUnloadingWorkFiles(view);
    if (!CheckPartsToNest() || !scheduleStep())
        return 0;
    if (!run.CheckRegularPartFiles() || !run.CheckFillerPartFiles())
        return 0;
    if (!stagingStep())
        return 0;

    run.SaveStorageQuantities(view);
    StorageItems().count = 0;
    if (!run.RunStorageUpdate()) {
        run.RestoreStorageQuantities(view);
        return 0;
    }
    PrepareMultiTool();
    if (!run.RunWktTurretGeneration()) {
        RestoreNstPr();
        // The loader cell's quantities were applied to the lines: they go back unnested.
        run.RestoreStorageQuantities(view);
        return 0;
    }

    SetRunOutputFolder();
    NestingWrites().nstPr = true;
    NestingWrites().setup = true;
    NsCurMachineHead().batch = 0;

    const int started = DosNesting(view);
    if (!started) {
        RestoreNstPr();
        run.RestoreStorageQuantities(view);
    }
    FreeCommonCutLibrary();
    return started;
}

namespace {

// Every machine the job's lines name must be one the installation has the parameter file of, and
// the one the job runs on (its first line's, else the current machine): a part written for a
// machine that is not here, or for another machine than the job's, would be made on the wrong one.
// False after the message that names the first line that names such a machine.
bool jobMachinesHere(std::string_view mrpPath) {
    const PartsTable& table = CurrentParts();
    const std::string path(mrpPath);
    const std::string current = NsCurMachineName();
    const std::string first = table.count > 0 ? nsfield::str(table[0].record.machine) : "";
    const std::string jobMachine = first.empty() ? current : first;
    for (int i = 0; i < table.count; ++i) {
        const std::string machine = nsfield::str(table[i].record.machine);
        if (machine.empty())
            continue;
        if (!entry::equalsNoCase(machine, current)) {
            std::string parPath;
            NsMakePermPath(machine + ".PAR", parPath);
            if (!entry::isReadable(parPath)) {
                entry::messagef("Line %d of the job file %s names the machine %s, which has no "
                                "parameter file here (%s): the job is not run.",
                                MrpEntryLine(i), path.c_str(), machine.c_str(), parPath.c_str());
                return false;
            }
        }
        if (entry::equalsNoCase(machine, jobMachine))
            continue;
        if (first.empty())
            entry::messagef("Line %d of the job file %s names the machine %s, and the job runs on "
                            "the current machine %s (line %d names none): the parts of one job "
                            "are made on one machine. The job is not run.",
                            MrpEntryLine(i), path.c_str(), machine.c_str(), current.c_str(),
                            MrpEntryLine(0));
        else
            entry::messagef("Line %d of the job file %s names the machine %s, and line %d the "
                            "machine %s: the parts of one job are made on one machine. The job is "
                            "not run.",
                            MrpEntryLine(i), path.c_str(), machine.c_str(), MrpEntryLine(0),
                            first.c_str());
        return false;
    }
    return true;
}

// The job runs on the machine its first line names, made current as the parts-entry file loader
// makes it when its question is answered Yes: nobody is there to ask, and the job was written for
// that machine (whose parameter file jobMachinesHere has found). False after the message of a
// load that failed.
bool takeMachineOfJob() {
    const PartsTable& table = CurrentParts();
    if (table.count == 0)
        return true;
    const std::string machine = nsfield::str(table[0].record.machine);
    const std::string current = NsCurMachineName();
    if (machine.empty() || entry::equalsNoCase(machine, current))
        return true;
    notice::note("The job's machine is made current: " + current + " --> " + machine);
    if (!LoadMachineFromPar(machine))
        return false;
    CopyMachineConfigurationForFirstPart();
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    CheckOutputDirectory();
    Read_FNCONF();
    if (!WriteNstPr()) {
        NsFlushPendingError();
        return false;
    }
    return true;
}

} // namespace

int OpenJobWithoutWindow(std::string_view mrpPath) {
    if (!notice::requireInstallation())
        return 0;
    NsSetConfigErrorReturns(1);
    if (!NsReadConfiguration() || !NsReadCurMachine()) {
        NsFlushPendingError();
        return 0;
    }
    ResetWorkbenchEntryState();
    // The mode the settings are in: a laser mode's parts are .LCD programs with .LMT files.
    int mode = 1;
    if (NstRegistryGetNestingMode(mode) && mode == 2)
        WorkbenchEntrySettings().nestingMode = 2;
    CleanWorkFoldersAtStart();
    if (ReadMrpFile(mrpPath) != 0)
        return 0;
    if (MrpFormatErrorLine() != 0) {
        ShowMrpFormatErrorLine(mrpPath);
        return 0;
    }
    // The window offers the Nesting command only with regular lines in the list.
    if (CurrentParts().count == 0) {
        entry::messagef("The job file %s holds no part line: there is nothing to nest.",
                        std::string(mrpPath).c_str());
        return 0;
    }
    if (!jobMachinesHere(mrpPath) || !takeMachineOfJob())
        return 0;
    SplitFillerParts();
    if (RegularParts().count == 0) {
        entry::messagef("The job file %s holds only filler lines: there is nothing to nest.",
                        std::string(mrpPath).c_str());
        return 0;
    }
    return 1;
}

long NestedOfRegularLines() {
    const PartsTable& parts = RegularParts();
    long nested = 0;
    for (int i = 0; i < parts.count; ++i)
        nested += parts[i].record.nested;
    return nested;
}

int SaveJobWithoutWindow(std::string_view mrpPath) {
    if (FillerParts().count > 0)
        return 0;
    RegularTableScope regular;
    return WriteMrpFile(mrpPath) == 0 ? 1 : -1;
}

namespace {

std::string trimmedName(const PartsData& line) {
    std::string name = nsfield::str(line.record.part_name);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

} // namespace

int KeepJobOfRun(std::string_view mrpPath, const instance::FileHold& hold) {
    if (FillerParts().count > 0)
        return 0;
    const std::string path(mrpPath);
    const char* why = nullptr;
    if (!CheckRunFolder()) {
        why = "the installation was moved away or replaced while the run worked";
    } else {
        switch (hold.state()) {
        case instance::FileHold::State::Unchanged:
            break;
        case instance::FileHold::State::Changed:
            why = "the file was changed while the run worked";
            break;
        case instance::FileHold::State::Replaced:
            why = "the file was replaced or removed while the run worked";
            break;
        }
    }
    if (!why) {
        const int saved = SaveJobWithoutWindow(mrpPath);
        if (saved >= 0)
            return saved;
        why = "the file could not be written";
    }
    std::string text = "The nested quantities of this run are not kept in the job file " + path +
                       ": " + why + ". A later run of the job would make these parts again:";
    const PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count; ++i)
        text += "\n" + trimmedName(parts[i]) + " nested " + std::to_string(parts[i].record.nested) +
                " of " + std::to_string(parts[i].record.quantity);
    disp_error(text.c_str());
    return -1;
}

int CheckJobCanBeSaved(std::string_view mrpPath) {
    if (FillerParts().count > 0)
        return 0;
    RegularTableScope regular;
    const std::string path(mrpPath);
    if (const std::optional<MrpKeepFault> fault = FindMrpKeepFault()) {
        if (fault->entry < 0) {
            entry::messagef("The nested quantities cannot be kept in the job file %s: %s. The "
                            "job is not run.",
                            path.c_str(), fault->what.c_str());
        } else {
            const std::string name = trimmedName(CurrentParts()[fault->entry]);
            entry::messagef("Line %d of the job file %s (%s) cannot be kept with the nested "
                            "quantities: %s. The job is not run.",
                            MrpEntryLine(fault->entry), path.c_str(), name.c_str(),
                            fault->what.c_str());
        }
        return -1;
    }
    if (const int err = CheckMrpFileReplaceable(mrpPath)) {
        entry::messagef("The job file %s cannot be written, so the nested quantities cannot be "
                        "kept in it: %s. The job is not run.",
                        path.c_str(), std::strerror(err));
        return -1;
    }
    return 1;
}
