// The unloading layout of the unloading modes: the locations of RVANE_LAYOUT.DAT by part order
// number, each given in turn to the parts of its order number, the least used first.
#include "postpro/shearpost/zrn.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <cstring>

using namespace nstzrn;

namespace {

// The number after the n-th comma of a line (0 when the line has fewer commas).
double afterComma(const char* line, int n) {
    const char* at = line;
    for (int k = 0; k < n; ++k) {
        at = std::strchr(at, ',');
        if (!at)
            return 0.0;
        ++at;
    }
    return std::atof(at);
}

} // namespace

int zrn_load_unload_layout() {
    zj.unloadLayout.clear();
    std::string path;
    NsMakeDataPath("RVANE_LAYOUT.DAT", path);
    FILE* f = textfile::open(path, "r");
    if (!f) {
        wfcermsg("Unable to open file", path.c_str());
        return 0;
    }
    char line[1025];
    int count = 0;
    int result = 1;
    if (!std::fgets(line, sizeof line, f) || std::sscanf(line, "%d", &count) != 1) {
        wfcermsg("Unable to read file", path.c_str());
        result = 0;
    } else if (count > kUnloadLocationsMax) {
        disp_error("Number of unloading location data exceeds the maximum");
        result = 0;
    }
    for (int i = 0; result && i < count; ++i) {
        if (!std::fgets(line, sizeof line, f)) {
            wfcermsg("Unable to read file", path.c_str());
            result = 0;
            break;
        }
        UnloadLocation location;
        location.order = std::atoi(line);
        // (v +- 0.00055) x 1000 cut to an integer, a far-off value held at the int range's end.
        location.x = sRealToMilli(afterComma(line, 5));
        location.y = sRealToMilli(afterComma(line, 6));
        zj.unloadLayout.push_back(location);
    }
    std::fclose(f);
    if (!result)
        zj.unloadLayout.clear();
    return result;
}

void zrn_next_unload_location(int order) {
    UnloadLocation* best = nullptr;
    for (UnloadLocation& location : zj.unloadLayout)
        if (location.order == order && (!best || location.uses < best->uses))
            best = &location;
    if (!best) {
        disp_error("Faital error:Cannot find matching order number in unloading location data");
        return;
    }
    zj.unloadX = best->x;
    zj.unloadY = best->y;
    ++best->uses;
}
