// The enabling rules of the main dialog's commands.
#include "datamanager/main/enablerules.h"

#include "datamanager/main/commands.h"

namespace nstplan {

// File tests stand last in their && chains, so the flags must hold before one runs; moving a test
// forward would have it touch files for a command that is disabled anyway.
bool CommandEnabled(int id, const EnableState& s, FileTests& files) {
    // Wins over the whole table, so even Exit and About are disabled while a program runs.
    if (s.busy)
        return false;
    const bool storage = !s.schedule;
    switch (id) {
    case kCmdGetSchedule:
        return s.schedule;
    case kCmdProductionSchedule:
    case kCmdPrintGcode:
    case kCmdPatternPlot:
    case kCmdFind:
    case kCmdDelete:
    case kCmdGcodeList:
    case kCmdPartsList:
    case kCmdVersionUpdate:
        return s.listed;
    case kCmdRename:
        return storage && s.listed;
    case kCmdSetup:
        return s.listed && s.rowSelected && files.notShearPattern();
    case kCmdUsedTool:
        return s.listed && s.rowSelected && files.gcdOrGmtExists();
    case kCmdToolHits:
        // A drawKind of 0 passes the drawKind tests here and in the next three rules. With 1 only
        // the tool hits remain of these four commands; with 2 the pattern and the ZRN command
        // remain; with 3 just the ZRN command drops out.
        return s.listed && s.drawKind != 2;
    case kCmdPattern:
        return s.listed && s.drawKind != 1;
    case kCmdToolHitsAndPattern:
        return s.listed && s.drawKind != 1 && s.drawKind != 2;
    case kCmdZrn:
        return s.listed && s.drawKind != 1 && s.drawKind != 3;
    case kCmdChangeDirectory:
        return storage;
    case kCmdExit:
    case kCmdAbout:
        return true;
    case kCmdServerSave:
        return storage && s.listed && s.serverKey;
    case kCmdServerScheduleSave:
        return s.schedule && s.listed && s.serverKey;
    case kCmdSaveSchedule:
    case kCmdSimpleList:
    case kCmdPartsStatus:
    case kCmdMaterialUsage:
    case kCmdWriteNote:
        return s.schedule && s.listed;
    case kCmdUpdateTurret:
        return s.listed && s.punchNesting && s.rowSelected && files.gcdOrGmtExists();
    case kCmdPrintUsedTool:
        return s.listed && s.rowSelected && files.gmtExists();
    case kCmdViewUnloadingLayout:
    case kCmdPrintUnloadingLayout:
        return s.schedule && s.listed && files.unloadingViewExists();
    case kCmdDeleteNote:
    case kCmdPrintNote:
        return s.schedule && s.listed && files.noteExists();
    case kCmdEditUnloadingLayout:
        // Asks about row 1 and not the selected row, so no row selection is required.
        return s.schedule && s.listed && files.firstRowUnloadingDataExists();
    default:
        return true;
    }
}

} // namespace nstplan
