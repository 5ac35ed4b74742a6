// The last step of the Nesting command: the run's files are written and the run control takes
// over.
#include "workbench/entry/partsfiles.h"

#include "workbench/entry/entryinternal.h"

#include "datalib/nsmachine.h"

#include <cstring>

int DosNesting(CKWBView* view) {
    NsNstPrHead& head = NsCurMachineHead();
    NestingWriteFlags& flags = NestingWrites();
    // Outside schedule mode the run has no schedule name; a blank-sheet run is started by its own
    // command, never from here.
    if (NsConfiguration().fms_schedule == 0 && !nsfield::text(head.schedule_name).empty()) {
        std::memset(head.schedule_name, 0, sizeof head.schedule_name);
        flags.nstPr = true;
    }
    if (head.blank_nesting == 1) {
        head.blank_nesting = 0;
        flags.nstPr = true;
    }

    // The regular parts, whichever list the view shows.
    int toNest;
    {
        RegularTableScope regular;
        toNest = SavePartsFile(0);
    }

    bool ok = toNest >= 0;
    if (ok) {
        if (flags.nstPr) {
            if (WriteNstPr())
                flags.nstPr = false;
            else
                ok = false;
        }
        if (flags.setup) {
            if (NsWrite_NSTSETUP())
                flags.setup = false;
            else
                ok = false;
        }
    }
    if (ok && toNest == 0) {
        entry::message("No nesting data");
        return 0;
    }
    if (NsLibraryError().value != 0) {
        NsFlushPendingError();
        return 0;
    }
    // The storage-supplied parts must be marked finished before the run reads the parts files;
    // a run over files that could not be adjusted would make them again.
    if (ok && AdjustNSTPARTS_DAT())
        return CurrentRunControl().StartNestingChain(view);
    entry::message("Internal Error\nDosNesting");
    return 0;
}
