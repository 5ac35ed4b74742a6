// The exports of ArrangeLink. The library shows no window and switches no resources: the parent
// arguments are not used.
#include "extlibs/arrangelink/arrangelink.h"
#include "extlibs/arrangelink/lecore.h"

#include "outside/nstnotice/nstnotice.h"

namespace {

// The layout import, the order import and the marker-location files are not built yet.
int notAvailable(const char* name) {
    disp_error((std::string(name) + " is not available here.").c_str());
    return 0;
}

} // namespace

int LeExportDataToLE(void*) {
    return LeExportAll();
}

int LeImportDataFromLE(void*) {
    return notAvailable("LeImportDataFromLE");
}

int LeExportDataToLE_C() {
    return LeExportDataToLE(nullptr);
}

int LeExportDataToLE_C_NoRes() {
    return LeExportAll();
}

int LeSaveMarkerLocation() {
    return notAvailable("LeSaveMarkerLocation");
}

int LeSaveMarkerLocation_noRes() {
    return notAvailable("LeSaveMarkerLocation_noRes");
}

int LeEditLayoutOrder_C_NoRes(const char* cplocPath, int pattern, int* locationCount, int zone) {
    return LeEditLayoutOrder(cplocPath, pattern, locationCount, zone);
}

int LeImportLayoutOrder_C() {
    return notAvailable("LeImportLayoutOrder_C");
}
