// The parts files written with the staging of their part programs or with the short names only,
// and the filler table loaded back with its long part paths.
#include "workbench/entry/partsfiles.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/staging.h"

namespace {

// Writes the current table's parts file; a failed write is reported (the library's pending
// error) and fails the whole.
int saveParts(int filler) {
    if (SavePartsFile(filler) >= 0)
        return 1;
    if (NsLibraryError().value != 0)
        NsFlushPendingError();
    return 0;
}

} // namespace

int StageRegularParts() {
    RegularTableScope regular;
    if (!OpenCreateFileNameList(0))
        return 0;
    return saveParts(0);
}

int StageFillerParts() {
    FillerTableScope filler;
    if (!OpenCreateFileNameList(1))
        return 0;
    return saveParts(1);
}

int WriteRegularParts() {
    RegularTableScope regular;
    if (!PrepareShortFileName(0)) {
        entry::message("Internal Error !\nPrepareShortFileName in WriteRegularParts");
        return 0;
    }
    return saveParts(0);
}

int WriteFillerParts() {
    FillerTableScope filler;
    if (!PrepareShortFileName(1)) {
        entry::message("Internal Error !\nPrepareShortFileName in WriteFillerParts");
        return 0;
    }
    return saveParts(1);
}

int LoadFillerParts() {
    ReplaceFillerTable(PartsTable());
    FillerTableScope filler;
    LoadPartsFile(1);
    if (!ResolveLongFileNames(1)) {
        ClearPartsTable();
        SavePartsFile(1);
        ResetFileNameLists(1);
    }
    return 1;
}
