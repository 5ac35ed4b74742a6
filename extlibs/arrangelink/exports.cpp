// The exports of ArrangeLink. The library shows no window and switches no resources: the parent
// arguments are not used.
#include "extlibs/arrangelink/arrangelink.h"
#include "extlibs/arrangelink/lecore.h"

int LeExportDataToLE(void*) {
    return LeExportAll();
}

int LeImportDataFromLE(void*) {
    return LeImportAll();
}

int LeExportDataToLE_C() {
    return LeExportDataToLE(nullptr);
}

int LeExportDataToLE_C_NoRes() {
    return LeExportAll();
}

int LeSaveMarkerLocation() {
    return LeSaveMarkerAll();
}

int LeSaveMarkerLocation_noRes() {
    return LeSaveMarkerAll();
}

int LeEditLayoutOrder_C_NoRes(const char* cplocPath, int pattern, int* locationCount, int zone) {
    return LeEditLayoutOrder(cplocPath, pattern, locationCount, zone);
}

int LeImportLayoutOrder_C() {
    return LeImportLayoutOrder();
}
