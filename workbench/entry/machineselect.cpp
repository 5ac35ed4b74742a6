// The Machine Select command's list and its steps after OK.
#include "workbench/entry/machineselect.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingchecks.h"
#include "workbench/entry/partsfiles.h"

#include "datalib/nsdata.h"
#include "datalib/nshitorderqud.h"
#include "datalib/nslists.h"
#include "platform/textfile/textfile.h"

#include <cstdio>

// Lists the machines that can be selected and carries out the choice. ApplyMachineSelection
// depends on its order: the new machine is loaded first, because the later steps work on the
// current machine, and a failed load returns before any of them runs.
ListedNames StartMachineSelect() {
    std::string pattern;
    NsMakePermPath("*.PAR", pattern);
    ListFolderFiles(pattern);
    return StartFolderListDialog(NsCurMachineName(), "Current machine does not exist. ");
}

int ApplyMachineSelection(std::string_view name) {
    if (!LoadMachineFromPar(name))
        return 0;
    EntryView* view = CurrentEntryView();
    if (view)
        view->ClearJrwMode();
    CopyMachineConfigurationForFirstPart();
    // A failure here or in the NST.PR write below only flushes the pending error; the remaining
    // steps still run and the result stays 1.
    if (!NsRead_NSTSETUP())
        NsFlushPendingError();
    CheckOutputDirectory();
    Read_FNCONF();
    if (view)
        view->ShowEntryColumns();
    if (!WriteNstPr())
        NsFlushPendingError();
    // The previous machine's per-tool sort settings do not fit the new one.
    std::string qud;
    NsMakeHitOrderQudPath(qud);
    NsDeleteFiles(qud);
    ResetToolSortList();
    return 1;
}

int ResetToolSortList() {
    std::string path;
    NsMakeTempPath("AiSortToolList.dat", path);
    // Opening for writing and closing at once leaves an empty list.
    FILE* stream = textfile::open(path, "w");
    if (!stream) {
        entry::messagef("File open error\n%s ", path.c_str());
        return 0;
    }
    std::fclose(stream);
    return 1;
}
