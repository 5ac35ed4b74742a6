// The first update of the parts-entry view, in the order the workbench runs it at start-up.
#include "workbench/entry/firstupdate.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/modechange.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/shellsettings.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>

namespace {

// Brings the entry view to its start state: settings and machine first, then the nesting mode
// derived from the machine, then the grid, the tables and the work files. Since setting the mode
// can switch the folder set, configuration and machine are read a second time before the grid uses
// them. Failed reads are reported or flushed and the run goes on; a machine with too many stations
// ends it early with an exit code. The common-line library path is kept in a function static for
// later callers.
std::string& libraryPath() {
    static std::string path;
    return path;
}

void readConfigurations() {
    if (!NsReadConfiguration())
        NsFlushPendingError();
    Read_FNCONF();
    if (NstRegi_getenv("KTV9R"))
        WorkbenchEntrySettings().workBaseFolder = WorkBaseFolder();
}

void classifyMachine() {
    std::uint8_t nestType = 0, machineType = 0, rectKind = 0;
    if (!NsProbeMachineKind(nestType, machineType, rectKind))
        NsFlushPendingError();
}

// NST.PR, classified (the nesting mode follows its machine); a machine whose tool numbers name
// stations above 72 is reloaded from its .PAR file.
void readCurrentMachine() {
    // Without a readable NST.PR the classification and the station check are skipped, and the
    // caller still goes on.
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        entry::message("Read Error:\nNST.PR");
        return;
    }
    NsGetCurMachineKind();
    // The smaller of the two bounds keeps the loop inside the tool table when the machine record
    // asks for more.
    const int records = std::min(NsStationRecordCount(NsCurMachineRecord()), kNsToolTableSize);
    const _tools* tools = NsCurToolTable();
    for (int i = 0; i < records; ++i) {
        // The last two digits are tested: tool 1273 gives 73 and causes the reload, 1272 gives 72
        // and does not. Entries with number 0 are passed over.
        if (tools[i].tool_no != 0 && tools[i].tool_no % 100 > 72) {
            if (NsReadCurMachineFromPAR(NsCurMachineName()) && !NsWriteCurMachine())
                NsFlushPendingError();
            // One such tool is enough, as the reload is for the whole machine and is tried once,
            // whether or not it works.
            break;
        }
    }
}

// Step 7: the mode follows the machine: lasers (types 2 and 4) the laser folder set.
void setNestingMode() {
    int mode = 1;
    if (!NstRegistryGetNestingMode(mode))
        mode = 1;
    const int type = NsCurMachineType();
    const bool laser = type == 2 || type == 4;
    if (laser) {
        NstRegistryChangePathToLaser();
        NstRegistrySetNestingModeToLaser();
    } else {
        NstRegistryChangePathToPunch();
        NstRegistrySetNestingModeToPunch();
    }
    WorkbenchEntrySettings().nestingMode = laser ? 2 : 1;
    // The mode is read back to check that the profile took it; a mismatch is reported, but the
    // entry settings keep the new mode.
    int again = 0;
    if (!NstRegistryGetNestingMode(again) || again != WorkbenchEntrySettings().nestingMode)
        entry::message("Internal Error:\nNstRegistrySetNestingModeToPunch/Laser/Get");
}

} // namespace

const char* CommonCutLibraryPath() {
    return libraryPath().c_str();
}

FirstUpdateResult EntryFirstUpdate(EntryView& view, CKWBView* target) {
    FirstUpdateResult result;
    RunControl& run = CurrentRunControl();
    if (!NstRegistryCopyFilePathToCUSER())
        entry::message("Internal Error:\nNstRegistryCopyFilePathToCUSER");
    readConfigurations();
    CheckOutputDirectory();
    classifyMachine();
    readCurrentMachine();
    setNestingMode();

    std::string zcp;
    // A missing setting is reported and a fixed folder takes its place, so the library path can
    // still be built.
    if (!NstGetRegistryCharStrValue("File Path", "Zcp_bin", zcp)) {
        entry::messagef("ERROR: Registry Not Found \n%s\n%s", "File Path", "Zcp_bin");
        zcp = "c:\\ktv9r\\zcp\\bin";
    }
    libraryPath() = zcp + "\\CommonCutLib.dll";

    // The folder set may have changed with the mode.
    readConfigurations();
    classifyMachine();
    readCurrentMachine();

    view.SetUpGrid();
    view.ShowEntryColumns();

    ReloadPartsFiles();
    EntryModeFlags& modes = view.modes();
    modes.qvtLayoutDefined = modes.jrwMode = modes.layoutFromArchive = modes.layoutDefined = false;
    view.SetModeLabel("");
    run.ReadUnloadingPartsList(target);
    // The bins are zeroed in the tables before FillEntryGrid, so the grid is filled from the
    // cleared values.
    if (NsConfiguration().unloader == 2) {
        for (PartsTable* table : {&RegularParts(), &FillerParts()})
            for (int i = 0; i < table->count; ++i)
                (*table)[i].record.bin = 0;
    }
    view.FillEntryGrid(1);
    view.InsertTabs();

    _machine& machine = NsCurMachineRecord();
    // A count of 120, say, is written back as 99. The return below leaves out the folder clean-up,
    // the input folder and the reset of the MRP setting.
    if (machine.station_count >= 100) {
        entry::message("NST.PR is broken !!! \nPlease Reload Machine ");
        machine.station_count = 99;
        if (!WriteNstPr())
            NsFlushPendingError();
        result.exit = true;
        result.exitCode = 1;
        return result;
    }

    CleanWorkFoldersAtStart();
    std::string path;
    NsMakeDataPath("GenMode.*", path);
    NsDeleteFiles(path);
    NsMakeTempPath("~F*.*", path);
    NsDeleteFiles(path);
    NsMakeTempPath("~N*.*", path);
    NsDeleteFiles(path);

    run.CopyQvtBin2ToQvtBin();
    run.ClearLayoutFile();

    ModeInputs inputs = ReadModeInputs();
    EntrySettings& settings = WorkbenchEntrySettings();
    // A reference into `inputs`, so a folder filled in from FMS_INP also reaches KeptModeInputs
    // below, not just the settings.
    std::string& current = settings.nestingMode == 1 ? inputs.punchFolder : inputs.laserFolder;
    if (current.empty())
        current = NstRegi_getenv("FMS_INP").value_or("");
    settings.inputFolder = current;
    settings.fileTypeIndex = settings.nestingMode == 1 ? inputs.punchType : inputs.laserType;
    KeptModeInputs() = inputs;

    // Comes after the settings are filled, as it makes the input folder current.
    view.ShowInputDirectory();
    view.ShowMachineName();

    // Replaces whatever path TakeChosenMrpFile left in this setting.
    NstSetRegistryCharStrValue("File Path", "KTV9R_MRP", "A");
    return result;
}
