// Stand-in of the part-list library: no layout editor, so no parts (unless a test says so).
#include "outside/pickpartslist/pickpartslist.h"

namespace {

PickPartsListSource& source() {
    static PickPartsListSource installed = nullptr;
    return installed;
}

} // namespace

int GetPickPartsListData(const char* layoutFile, int patternCount, const int* patterns,
                         PickPartsListEntry* out, int capacity) {
    if (source())
        return source()(layoutFile, patternCount, patterns, out, capacity);
    return 0;
}

int GetPickPartsNameListData(const char*, int, const int*, PickPartsNameEntry*, int) {
    return 0;
}

int GetPickPartsListDataQuantity(const char*, int, const int*, PickPartsQuantityEntry*, int) {
    return 0;
}

PickPartsListSource SetPickPartsListSource(PickPartsListSource s) {
    PickPartsListSource previous = source();
    source() = s;
    return previous;
}
