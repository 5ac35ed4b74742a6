// Blank Parts Nesting and the Batch command's preparation.
#include "workbench/entry/runcommands.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/sptools.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstring>

namespace {

// The first record of BLANKRUN.DAT; false after the library's message when there is none.
bool readFirstBlankRun(NsBlankRunRecord& record) {
    // The stream belongs to this function: a failed open returns without closing, and after a good
    // open it is closed before the result is looked at, so both outcomes release it.
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_BLANKRUN(stream, count)) {
        NsFlushPendingError();
        return false;
    }
    // The count is tested first, so a file with no records counts as unreadable without a read
    // being tried.
    const bool read = count > 0 && NsRead_BLANKRUN(record, stream);
    NsClose_BLANKRUN(stream);
    if (!read) {
        // The general message appears only when the library had no message of its own waiting.
        if (!NsFlushPendingError())
            entry::message("Internal Error\nNsRead_BLANKRUN");
        return false;
    }
    return true;
}

} // namespace

int PrepareBlankNesting(CKWBView*) {
    // The blank sheet is read first: a run whose record cannot be read changes nothing.
    NsBlankRunRecord blank{};
    if (!readFirstBlankRun(blank))
        return 0;
    NsNstPrHead& head = NsCurMachineHead();
    // The changes are collected in a copy because head refers to the shared machine head;
    // cancelling the schedule name then leaves the shared one as it was.
    NsNstPrHead changed = head;
    if (NsConfiguration().fms_schedule) {
        if (!AskScheduleNameForRun(changed.schedule_name))
            return 0;
    } else {
        // Outside schedule mode the whole name field is cleared, so a name from an earlier run
        // cannot stay in the head.
        std::memset(changed.schedule_name, 0, sizeof changed.schedule_name);
    }
    changed.batch = 0;
    changed.blank_nesting = 1;
    std::memcpy(changed.material, blank.material, sizeof changed.material);
    changed.thickness = blank.thickness;
    const NsNstPrHead before = head;
    // WriteNstPr takes no argument, so the new head is put in place before the call and the saved
    // one is put back if the write fails.
    head = changed;
    if (!WriteNstPr()) {
        head = before;
        NsFlushPendingError();
        return 0;
    }
    return 1;
}

int OnBlankPartsNesting(CKWBView* view) {
    if (!CommitAndCheckDrawing())
        return 0;
    RegularTableScope regular;
    MakeWorkFolders();
    CleanWorkFolders();
    CopyMachineConfigurationForFirstPart();
    LayoutEditedFlag() = false;
    WriteRegularParts();
    WriteFillerParts();
    // The staging calls run in order, and the first one that fails ends the command before the
    // head's flags are touched.
    if (!StageGspFiles() || !StageZcpFiles())
        return 0;
    NsNstPrHead& head = NsCurMachineHead();
    head.batch = 0;
    head.blank_nesting = 1;
    SetRunOutputFolder();
    // NST.PR is written only after NSTSETUP.DAT succeeded; the chain starts only when both did.
    if (!NsWrite_NSTSETUP() || !NsWriteCurMachine()) {
        NsFlushPendingError();
        return 0;
    }
    return CurrentRunControl().StartNestingChain(view);
}

void PrepareBatchCommand() {
    MakeWorkFolders();
    CopyMachineConfigurationForFirstPart();
}

const char* const kLinV2NameMessage =
    "Maximum length of schedule name is 6 characters for LIN file V2 output.\nLIN file version "
    "option can be found in Nesting Configuration.";

bool CheckScheduleName(std::string_view name) {
    if (!IsValidFileName(name))
        return false;
    // With version 2, "ABCDEF" passes and "ABCDEFG" is refused before the overwrite question.
    if (KeptLinVersion() == 2 && name.size() > 6) {
        entry::message(kLinV2NameMessage);
        return false;
    }
    const std::string text(name);
    std::string schedule, result;
    NstRegistryMakeSchedulePath((text + ".LIN").c_str(), schedule);
    NstRegistryMakeBatchPath((text + ".RES").c_str(), result);
    // One question covers both files, and any answer but Yes returns false.
    if (entry::hasReadWriteAccess(schedule) || entry::hasReadWriteAccess(result))
        return entry::ask("This schedule file already exists !\nDo you want to overwrite it ?",
                          true) == notice::kIdYes;
    return true;
}
