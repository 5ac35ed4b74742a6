// The exports of ArrangeLink, the exchange of nest data with the outside layout editor: the four
// interface files written into FMS_TEMP (LeConfig.dat, LeBlankSheet.dat, LeParts.dat,
// LeLayout.dat), the layout read back, the layout order kept in step with the zone files of the
// layout post-processor, and the marker-location files.
//
// Every export returns 1 on success and 0 after its failure has been shown (NstNotice). The
// library loads the nest data afresh on each call and keeps nothing open between calls. It shows
// no window; the parent arguments are not used (callers pass null).
#pragma once

#include "platform/nstexport.h"

// Writes the four interface files from the current nest data.
NST_EXPORT int LeExportDataToLE(void* parent);
// Reads LeLayout.dat back into the nest files.
NST_EXPORT int LeImportDataFromLE(void* parent);

extern "C" {
// LeExportDataToLE without a parent.
NST_EXPORT int LeExportDataToLE_C();
// The same export, as the layout post-processor calls it.
NST_EXPORT int LeExportDataToLE_C_NoRes();
// The marker-location files of the patterns.
NST_EXPORT int LeSaveMarkerLocation();
NST_EXPORT int LeSaveMarkerLocation_noRes();
// Rewrites the location blocks of pattern `pattern` of LeLayout.dat in the order of the zone's
// location file `cplocPath` (zone `zone`, from 1); `locationCount` holds the number of the
// pattern's blocks ordered by the zones before and grows by the number this call orders.
NST_EXPORT int LeEditLayoutOrder_C_NoRes(const char* cplocPath, int pattern, int* locationCount,
                                         int zone);
// Rewrites every zone's location file in the order of LeLayout.dat.
NST_EXPORT int LeImportLayoutOrder_C();
}
