// The special-tool extent lookup: a special tool found by station in a machine/tool file, its
// name resolved through the program's special-tool file, its outline file read into the run's
// buffer and measured in length units. Messages through disp_error.
#include "ncshape/core/ncshapecore.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

void showText(const std::string& text) {
    disp_error(text.c_str());
}

// The lookup's own copy of COSTABLE.DAT, read once per process.
void loadSecondCosTable() {
    std::vector<std::int16_t>& table = gNcKeep.secondCosTable;
    if (!table.empty())
        return;
    // When the file cannot be opened or is short, the kept table stays empty, so the next lookup
    // tries the read again.
    FILE* file = textfile::open(NcParamFolder() + "COSTABLE.DAT", "rb");
    if (!file) {
        disp_error("FatalError( 77 )");
        return;
    }
    // Read into a local vector first: a short file must not leave a half-filled table, which the
    // empty test above would take as loaded.
    std::vector<std::int16_t> read(9001);
    const bool whole =
        std::fread(read.data(), sizeof(std::int16_t), read.size(), file) == read.size();
    std::fclose(file);
    if (!whole) {
        disp_error("FatalError( 78 )");
        return;
    }
    table = std::move(read);
}

// The three-digit M code of a tool record (byte 43).
int mCode(const _tools& t) {
    int value = 0;
    // Stops at the first character that is no digit: "506" runs 5, 50, 506. The field's size
    // bounds the loop, so no terminator is needed.
    for (char c : t.numeric) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A direction in 0 to 2 pi; -1 for a vector of no length.
double direction(double dx, double dy) {
    if (std::fabs(dx) < 1e-6 && std::fabs(dy) < 1e-6)
        return -1;
    double a = std::atan2(dy, dx);
    if (a < 0)
        a += kTwoPi;
    // A vector a hair below the positive X axis comes out just under 2 pi; folding it to 0 gives
    // it the same direction as one on the axis.
    if (std::fabs(a - kTwoPi) < 1e-6)
        a = 0;
    return a;
}

// An angle within 0.001 of an axis belongs to the quadrant that begins there: pi / 2 gives 2, and
// 2 pi gives 4 % 4 + 1 = 1.
int quadrant(double a) {
    constexpr double q = std::numbers::pi / 2;
    for (int k = 0; k <= 4; ++k)
        if (std::fabs(a - k * q) < 0.001)
            return k % 4 + 1;
    return a < q ? 1 : a < 2 * q ? 2 : a < 3 * q ? 3 : 4;
}

void widen(double box[4], double x, double y) {
    box[0] = std::max(box[0], x), box[1] = std::max(box[1], y);
    box[2] = std::min(box[2], x), box[3] = std::min(box[3], y);
}

} // namespace

void NcArcBox(double cx, double cy, double sx, double sy, double ex, double ey, double box[4]) {
    const double r = std::hypot(sx - cx, sy - cy);
    const double a = direction(sx - cx, sy - cy), b = direction(ex - cx, ey - cy);
    // Equal start and end directions give a sweep of 2 pi, so a closed arc is measured as a full
    // circle.
    const double sweep = a >= b ? b - a + kTwoPi : b - a;
    widen(box, sx, sy);
    widen(box, ex, ey);
    if (std::fabs(sweep) < 0.001)
        return;
    // The extreme point crossed when leaving quadrant 1 (top), 2 (left), 3 (bottom), 4 (right).
    const double extreme[4][2] = {{cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx + r, cy}};
    const int qa = quadrant(a), qb = quadrant(b);
    // From 80 to 10 degrees both ends lie in quadrant 1 but the arc crosses all four axes; the
    // loop below would stop at once and add none of them.
    if (std::fabs(sweep - kTwoPi) < 0.001 || (qa == qb && a >= b)) {
        for (const auto& p : extreme)
            widen(box, p[0], p[1]);
        return;
    }
    // Round (0, 0) from (100, 0) to (-100, 0) the quadrants are 1 and 3, so the top (0, 100) and
    // the left (-100, 0) are added.
    for (int q = qa; q != qb; q = q % 4 + 1)
        widen(box, extreme[q - 1][0], extreme[q - 1][1]);
}

int NcSpToolExtent(int station, std::string_view toolFilePath, int* xMax, int* yMax, int* xMin,
                   int* yMin) {
    loadSecondCosTable();
    NcToolFile gmt;
    if (!NcReadToolFile(toolFilePath, gmt, showText))
        return -1;
    const _tools* tool = nullptr;
    for (const _tools& t : gmt.tools)
        if (t.tool_no == station && std::memcmp(t.shape, "SP", 2) == 0 && mCode(t) >= 506 &&
            mCode(t) <= 509) {
            tool = &t;
            break;
        }
    if (!tool)
        return -1;
    // The name may fill its field without a terminator, hence the bounded length.
    std::string name(tool->sp_name, strnlen(tool->sp_name, sizeof tool->sp_name));
    const bool metric = gmt.head.unit != 'E';

    const std::size_t slash = toolFilePath.find_last_of("\\/:");
    const std::size_t dot = toolFilePath.rfind('.');
    // The dot must come after the last separator; one in a folder name would cut the path there.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return -1;
    const std::string gspPath = std::string(toolFilePath.substr(0, dot)) + ".GSP";
    if (NsLookupSpToolName(gspPath, station, name) == 0)
        return -1;

    const std::string perm = NcFolderRule("save punch KTV9R_PERM", "\\KTV9R\\PERM\\");
    const std::string defaultPath = perm + "default.spo";
    // A name from a file becomes part of a path only when it is a plain file name.
    if (!NcIsPlainToolName(name))
        return -1;
    std::string outlinePath = NcRootDrive().substr(0, 1) + ":\\KTV9R\\SPT\\" + name + ".SPT";
    if (!winpath::exists(outlinePath)) {
        outlinePath = perm + name + ".SPO";
        if (!winpath::exists(outlinePath))
            return -1;
    }
    NsSpoFile& o = gNc.exec.special.outline;
    int loaded = NcSpoLoad(outlinePath, o);
    // The default outline replaces a file that cannot be opened (0), not one that fails while
    // being read (-1).
    if (loaded == 0)
        loaded = NcSpoLoad(defaultPath, o);
    if (loaded == 0) {
        disp_error(("Error open special tool file  " + defaultPath).c_str());
        return -1;
    }
    if (loaded < 0) {
        disp_error("FatalError( 73 )");
        return -1;
    }
    // The loop below indexes the fixed record array by this count.
    if (o.count > kNsSpoRecordMax) {
        std::fputs("error:  TOO MANY DRAW PRIMS indicated\n", stdout);
        return -1;
    }

    // Starts inside out, so the first point sets all four sides; an outline without drawable
    // records returns these starting values.
    double box[4] = {-99999, -99999, 99999, 99999};
    for (int i = 0; i < o.count; ++i) {
        NsDrawPrimRecord& r = o.records[i];
        if (r.type == 101 || r.type == 102) {
            // Converted in place while the type stays 101 or 102, so a second pass over the same
            // buffer would scale the values again.
            r.a = NcSpoLengthUnits(r.a, metric), r.b = NcSpoLengthUnits(r.b, metric);
            r.c = NcSpoLengthUnits(r.c, metric), r.d = NcSpoLengthUnits(r.d, metric);
            if (r.type == 102)
                r.e = NcSpoLengthUnits(r.e, metric), r.f = NcSpoLengthUnits(r.f, metric);
        }
        if (r.type == 1 || r.type == 101) {
            widen(box, r.a, r.b);
            widen(box, r.c, r.d);
        } else if (r.type == 2 || r.type == 102) {
            const double cx = r.a, cy = r.b;
            // Start and end are stored as offsets from the centre: centre (500, 300) with the
            // offset (100, 0) starts at (600, 300).
            NcArcBox(cx, cy, cx + r.c, cy + r.d, cx + r.e, cy + r.f, box);
        } else {
            std::fputs("error:Illegal Draw Prim type\n", stdout);
        }
    }
    *xMax = NsTruncateToInt(box[0]);
    *yMax = NsTruncateToInt(box[1]);
    *xMin = NsTruncateToInt(box[2]);
    *yMin = NsTruncateToInt(box[3]);
    return 0;
}
