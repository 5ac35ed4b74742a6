// The utility commands and the help command.
#include "workbench/entry/utilitycommands.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "extlibs/setup/nstsetup.h"
#include "outside/autocamlib/autocamlib.h"
#include "outside/shearrectswap/shearrectswap.h"
#include "outside/sptimport/sptimport.h"
#include "outside/systools/systools.h"
#include "outside/toolenroll/toolenroll.h"

namespace {

// True means the caller must stop, and the user has already been told why. Unlike the commands
// that go through CommitAndCheckDrawing, this only looks at the window and changes nothing.
bool drawingOpenUtility() {
    if (!DrawingWindowOpen())
        return false;
    entry::message("Drawing window is open. \nPlease close drawing window first. ");
    return true;
}

} // namespace

int EditCurrentTcf() {
    // Comes before the table and the machine name are used, so that the list searched below
    // belongs to the configuration made current here.
    CopyMachineConfigurationForFirstPart();
    const PartsTable& table = RegularParts();
    // Without a part there is no material or thickness to search with, so it returns 0 without a
    // message.
    if (table.count == 0)
        return 0;
    const NsPartsRecord& first = table[0].record;
    std::string list;
    NsMakePermPath(NsCurMachineName() + ".TcfL", list);
    // Only the first six characters of the material go into the search; a shorter name is taken
    // whole, as substr stops at its end.
    const std::string material(nsfield::text(first.material).substr(0, 6));
    std::string tcf;
    // Only a result of 1 counts as found, and tcf is used only then.
    if (ConfGetTcfPathFromListExp(list.c_str(), material.c_str(), first.thickness, tcf) != 1) {
        entry::message("No TCF file for this material type and thickness is registered under the "
                       "current machine.\nPlease register a TCF file through the Edit TCF File "
                       "List button in the Nesting Configuration.\n");
        return 0;
    }
    AutoToolingConfig(tcf.c_str(), GetNestingMode() == 2 ? 1 : 0);
    return 1;
}

// The result says whether the id is known, not whether anything ran: a command stopped by an open
// drawing window still returns true. False is left for ids outside the switch, so the caller can
// pass them on.
bool RunUtilityCommand(int id, void* view, const std::function<void()>& ncImportDialog) {
    switch (id) {
    case 32801:
        if (CommitAndCheckDrawing()) {
            // The work folders are made before the dialog opens, and only once the check has let
            // the command through.
            MakeWorkFolders();
            if (ncImportDialog)
                ncImportDialog();
        }
        return true;
    case 32816:
        if (CommitAndCheckDrawing())
            SysTools(view);
        return true;
    case 32826:
        if (CommitAndCheckDrawing()) {
            MakeWorkFolders();
            // The setup-data client object of the view: the importer gets none here.
            SptImport_QM540G_Dlg(nullptr, "", nullptr);
        }
        return true;
    case 32827:
        if (CommitAndCheckDrawing())
            SptImport(view);
        return true;
    case 32834:
        // The rotation of special tools leaves a pending grid edit as it is.
        if (!drawingOpenUtility())
            StartToolEnrollDlg();
        return true;
    case 32835:
        if (CommitAndCheckDrawing())
            StartMcodeRegisterDlg();
        return true;
    case 32837:
        if (!drawingOpenUtility())
            ShearRectSwap_Dlg(view);
        return true;
    case 32838:
        // The result is dropped: the id counts as handled even when no editor was opened.
        EditCurrentTcf();
        return true;
    case 57667:
    case 57670:
        // Help commits the pending edit but doesn't look at the drawing window, so it answers
        // while a drawing is open.
        CurrentNestingView().CommitGridEdit();
        ChdirFmsBin();
        // The help viewer and its topic "orvane3.chm::/htm/introduction.htm" are not installed.
        entry::message("Help Topics is not available here.");
        return true;
    default:
        return false;
    }
}
