// Special-tool outlines: the outline file of a special tool, its conversion into length units
// turned by the mounting angle, its placement at each hit, and the closed-outline test of the
// check shape "SS".
#include "ncshape/core/ncshapecore.h"

#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kTooMany[] = "error:  TOO MANY DRAW PRIMS indicated\n";
constexpr const char kInvalidType[] = "Error:Invalid Draw Prim type\n";
constexpr const char kInvalidChainType[] = "Error:Invalid Draw Prim type\nSPO has ivalid prim type";
// End points closer than this in x and in y are one point.
constexpr int kTolerance = 2;

using Point = OutlineStore::Point;

SpecialToolState& sp() {
    return gNc.exec.special;
}

// Both numbers of each pair stay valid after loading: convertOutline scales a 101 record but
// leaves its type, so later tests must accept 1 and 101 alike.
bool isLine(int type) {
    return type == 1 || type == 101;
}

bool isArc(int type) {
    return type == 2 || type == 102;
}

// Sums of record values wrap as the 32-bit arithmetic of the file's values does.
int wrapAdd(std::int64_t a, std::int64_t b) {
    // Going through an unsigned 32-bit value makes the wrap defined instead of a signed overflow:
    // 2147483647 + 1 gives -2147483648.
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(a + b)));
}

int toLengthUnits(std::int32_t v) {
    return NcSpoLengthUnits(v, gNc.metric);
}

// Turns one point of a record (0: a, b; 1: c, d; 2: e, f); the packed fields by value.
void turnSpecialtool(NsDrawPrimRecord& r, int point, int angle) {
    // rot returns both new coordinates in p before either field is written, because each of them
    // depends on both old values.
    switch (point) {
    case 0: {
        const Point p = rot(r.a, r.b, angle);
        r.a = p.x, r.b = p.y;
        break;
    }
    case 1: {
        const Point p = rot(r.c, r.d, angle);
        r.c = p.x, r.d = p.y;
        break;
    }
    default: {
        const Point p = rot(r.e, r.f, angle);
        r.e = p.x, r.f = p.y;
        break;
    }
    }
}

// Converts the buffer in place: units of types 101 and 102, the mounting angle, and arcs whose
// chord is tiny against their radius into lines.
void convertOutline(int angle) {
    // Must run once per loaded buffer: the types stay 101 and 102 afterwards, so a second pass
    // would scale and turn the records again.
    NsSpoFile& o = sp().outline;
    // An oversized count leaves the buffer unconverted. NcSpecialHit and FindOutlineChain repeat
    // the test, so such a buffer is not drawn from either.
    if (o.count > kNsSpoRecordMax) {
        std::fputs(kTooMany, stdout);
        return;
    }
    for (int i = 0; i < o.count; ++i) {
        NsDrawPrimRecord& r = o.records[i];
        // Types 1 and 2 keep their values unscaled. A line has no third point, so e and f are
        // scaled for 102 only.
        if (r.type == 101 || r.type == 102) {
            r.a = toLengthUnits(r.a), r.b = toLengthUnits(r.b);
            r.c = toLengthUnits(r.c), r.d = toLengthUnits(r.d);
            if (r.type == 102)
                r.e = toLengthUnits(r.e), r.f = toLengthUnits(r.f);
        }
        if (isLine(r.type)) {
            turnSpecialtool(r, 0, angle);
            turnSpecialtool(r, 1, angle);
        } else if (isArc(r.type)) {
            // The second and third points of an arc are offsets from its centre (a, b), so the
            // length of (c, d) is the radius. With radius 3000, a chord of 100 makes a line (3000
            // >= 30 * 100), while a chord of 101 stays an arc.
            const double radius = std::hypot(double(r.c), double(r.d));
            const double chord = std::hypot(double(r.c) - r.e, double(r.d) - r.f);
            if (radius >= 30 * chord) {
                // A line holds absolute points, so the centre is added to both offsets. All four
                // sums are taken before a to d are overwritten, since the end point still needs
                // the old centre.
                const int sx = wrapAdd(r.a, r.c), sy = wrapAdd(r.b, r.d);
                const int ex = wrapAdd(r.a, r.e), ey = wrapAdd(r.b, r.f);
                r.type = 101;
                r.a = sx, r.b = sy, r.c = ex, r.d = ey;
                turnSpecialtool(r, 0, angle);
                turnSpecialtool(r, 1, angle);
            } else {
                // Turning the centre and both offsets separately about the origin turns the whole
                // arc, because a rotation of a sum is the sum of the rotations.
                turnSpecialtool(r, 0, angle);
                turnSpecialtool(r, 1, angle);
                turnSpecialtool(r, 2, angle);
            }
        } else {
            std::fputs("error:Illegal Draw Prim type\n", stdout);
        }
    }
}

// A buffer record placed at a hit: lines as type 1, arcs as type 2 with the record's radius.
// False for any other type.
bool place(const NsDrawPrimRecord& r, int x, int y, int w, NsDrawPrimRecord& out) {
    // w is the turn of the hit and comes on top of the mounting angle already in the buffer. The
    // record itself is not changed, so one buffer serves any number of hits.
    out = NsDrawPrimRecord{};
    if (isLine(r.type)) {
        const Point s = rot(r.a, r.b, w), e = rot(r.c, r.d, w);
        out.type = kPrimLine;
        out.a = wrapAdd(x, s.x), out.b = wrapAdd(y, s.y);
        out.c = wrapAdd(x, e.x), out.d = wrapAdd(y, e.y);
        return true;
    }
    if (isArc(r.type)) {
        // The output arc holds absolute points where the buffer holds offsets. Without a turn,
        // centre (100, 0) and start offset (50, 0) at hit (1000, 1000) give centre (1100, 1000)
        // and start (1150, 1000).
        const Point c = rot(r.a, r.b, w), s = rot(r.c, r.d, w), e = rot(r.e, r.f, w);
        out.type = kPrimArc;
        out.a = wrapAdd(x, c.x), out.b = wrapAdd(y, c.y);
        out.c = wrapAdd(out.a, s.x), out.d = wrapAdd(out.b, s.y);
        out.e = wrapAdd(out.a, e.x), out.f = wrapAdd(out.b, e.y);
        out.r = r.r;
        return true;
    }
    return false;
}

// ---- the closed-outline test ----------------------------------------------------------------

struct Ends {
    Point start, end;
};

// A difference of exactly 2 still matches: (0, 0) equals (2, -2) but not (3, 0). The relation does
// not carry over, as 0 matches 2 and 2 matches 4 but 0 does not match 4. Differences are taken in
// 64 bits so that distant points cannot overflow.
bool same(Point a, Point b) {
    return std::abs(std::int64_t{a.x} - b.x) <= kTolerance &&
           std::abs(std::int64_t{a.y} - b.y) <= kTolerance;
}

// Any type that is not a line is read as an arc, so the caller must have checked the types first.
Ends endsOf(const NsDrawPrimRecord& r) {
    if (isLine(r.type))
        return {{r.a, r.b}, {r.c, r.d}};
    return {{wrapAdd(r.a, r.c), wrapAdd(r.b, r.d)}, {wrapAdd(r.a, r.e), wrapAdd(r.b, r.f)}};
}

// The limits start inverted, so the first point added sets all four. Callers feed it end points
// only; the bulge of an arc between its ends is not included.
struct Extent {
    int xMax = INT32_MIN, yMax = INT32_MIN, xMin = INT32_MAX, yMin = INT32_MAX;
    void add(Point p) {
        xMax = std::max(xMax, p.x), yMax = std::max(yMax, p.y);
        xMin = std::min(xMin, p.x), yMin = std::min(yMin, p.y);
    }
};

// A record chained at its start: the start snaps to the current point.
void snapStart(NsDrawPrimRecord& r, Point current) {
    if (isLine(r.type)) {
        r.a = current.x, r.b = current.y;
    } else {
        // The offset form is kept: with the centre at x 100 and the current point at x 151, c
        // becomes 51. The centre and the radius field stay as they were.
        r.c = wrapAdd(current.x, -std::int64_t{r.a});
        r.d = wrapAdd(current.y, -std::int64_t{r.b});
    }
}

// A record chained at its end: a line is reversed to start at the current point, an arc keeps
// its direction and its end snaps to the current point.
void snapEnd(NsDrawPrimRecord& r, Point current) {
    if (isLine(r.type)) {
        // The old start must be copied to the end before it is overwritten with the current point.
        r.c = r.a, r.d = r.b;
        r.a = current.x, r.b = current.y;
    } else {
        r.e = wrapAdd(current.x, -std::int64_t{r.a});
        r.f = wrapAdd(current.y, -std::int64_t{r.b});
    }
}

} // namespace

// The cast drops the fraction towards zero: 105 gives 26 in metric (26.67) and 10 otherwise
// (10.5), and -105 gives -10.
int NcSpoLengthUnits(std::int32_t v, bool metric) {
    return static_cast<int>(v * (metric ? 0.254 : 0.1));
}

// Returns 1 when loaded, 0 when the file cannot be opened and -1 when it is broken. Clearing first
// means that a file shorter than the buffer is accepted, with zeros in the remainder, and that no
// earlier outline survives a failure.
int NcSpoLoad(std::string_view path, NsSpoFile& buffer) {
    std::memset(&buffer, 0, sizeof buffer);
    FILE* file = textfile::open(path, "rb");
    if (!file)
        return 0;
    std::fread(&buffer, 1, sizeof buffer, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A negative count would pass every "more than 512" check: the file is broken.
    if (failed || buffer.count < 0) {
        std::memset(&buffer, 0, sizeof buffer);
        return -1;
    }
    return 1;
}

std::string NcSpoPermFolder() {
    const std::optional<std::string> perm = NcSetting("KTV9R_PERM");
    if (!perm)
        return NcRootDrive() + "\\KTV9R\\PERM\\";
    // Drive and directory: the file-name part after the last separator is dropped.
    const std::size_t last = perm->find_last_of("\\/");
    // "D:\DATA\X" gives "D:\DATA\", and "\DATA\X" gets the root drive in front. A folder written
    // without a closing separator therefore loses its last part. "D:X" has no separator and leaves
    // just "D:".
    std::string folder = last == std::string::npos ? std::string() : perm->substr(0, last + 1);
    const bool hasDrive = perm->size() >= 2 &&
                          std::isalpha(static_cast<unsigned char>((*perm)[0])) && (*perm)[1] == ':';
    if (hasDrive && folder.empty())
        folder = perm->substr(0, 2);
    return hasDrive ? folder : NcRootDrive() + folder;
}

// An empty result means the name was refused. The SPT file on the program's drive wins if it
// exists; the SPO path is returned untested, and a failed open is left to the caller.
std::string NcSpoFilePath(std::string_view programPath, std::string_view name) {
    if (!NcIsPlainToolName(name))
        return {};
    if (!programPath.empty()) {
        const std::string spt =
            std::string(1, programPath[0]) + ":\\KTV9R\\SPT\\" + std::string(name) + ".SPT";
        if (winpath::exists(spt))
            return spt;
    }
    return NcSpoPermFolder() + std::string(name) + ".SPO";
}

void NcSpecialOutline(const ToolState& tool) {
    NsSpoFile& o = sp().outline;
    const std::string defaultPath = NcSpoPermFolder() + "default.spo";
    const std::string path = NcSpoFilePath(gNc.programPath, gNc.exec.spToolName);
    // Only a result of 0 leads to the default file. A tool file that opens but is broken keeps its
    // -1 and ends in the internal error, so it is not silently replaced by another outline.
    int loaded = path.empty() ? 0 : NcSpoLoad(path, o);
    if (loaded == 0)
        loaded = NcSpoLoad(defaultPath, o);
    if (loaded == 0) {
        NcFileMessage("Error open special tool file ", defaultPath);
        return;
    }
    if (loaded < 0) {
        NcInternalError(73);
        return;
    }
    convertOutline(tool.angle);
}

void NcSpecialHit(int x, int y, int w, const ToolState&) {
    const NsSpoFile& o = sp().outline;
    if (o.count > kNsSpoRecordMax) {
        std::fputs(kTooMany, stdout);
        return;
    }
    DrawPrimRecord* prims = NcNewPrims(o.count);
    // A null array counts as a failure only when primitives were asked for; an empty outline goes
    // on.
    if (o.count > 0 && !prims)
        return;
    for (int i = 0; i < o.count; ++i)
        if (!place(o.records[i], x, y, w, prims[i])) {
            NcShowBox(kInvalidType);
            gNc.error = true;
            return;
        }
    AddPrimNode(prims, o.count, x, y);
    if (gNc.error)
        NcShowBox(kInvalidType);
}

// Returns 1 when a usable chain was found, 2 for an enclosing circle and 0 otherwise. The indices
// go to s.chain, and chained records are snapped or reversed in the buffer itself, so a later call
// starts from the changed records.
int FindOutlineChain() {
    SpecialToolState& s = sp();
    NsSpoFile& o = s.outline;
    s.chainCount = 0;
    if (o.count > kNsSpoRecordMax) {
        std::fputs(kTooMany, stdout);
        return 0;
    }
    const int n = std::max<int>(0, o.count);
    std::array<Ends, kNsSpoRecordMax> ends;
    for (int i = 0; i < n; ++i) {
        if (!isLine(o.records[i].type) && !isArc(o.records[i].type))
            return 0;
        ends[i] = endsOf(o.records[i]);
    }
    if (n < 3)
        return 0;

    // A record is a duplicate if an earlier one has the same start and the same end. A copy
    // running the other way is not marked.
    std::array<bool, kNsSpoRecordMax> duplicate{}, chained{};
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i && !duplicate[i]; ++j)
            duplicate[i] = same(ends[i].start, ends[j].start) && same(ends[i].end, ends[j].end);

    // Degrees of the end points: a count above 1 is a branch.
    std::array<int, kNsSpoRecordMax> startCount{}, endCount{};
    // In a simple closed outline each end meets one other, so the counts are 1 and branches stays
    // 0. Three ends at one point form three pairs, raise each count to 2 and give 3 branches.
    int branches = 0;
    auto meet = [&](int& a, int& b) {
        branches += ++a > 1;
        branches += ++b > 1;
    };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (duplicate[i] || duplicate[j])
                continue;
            if (same(ends[i].start, ends[j].start))
                meet(startCount[i], startCount[j]);
            if (same(ends[i].start, ends[j].end))
                meet(startCount[i], endCount[j]);
            if (same(ends[i].end, ends[j].start))
                meet(endCount[i], startCount[j]);
            if (same(ends[i].end, ends[j].end))
                meet(endCount[i], endCount[j]);
        }

    Extent all;
    for (int i = 0; i < n; ++i)
        all.add(ends[i].start), all.add(ends[i].end);

    // The outermost record: a full circle around the whole outline draws the rectangle.
    int outer = -1;
    // Arcs touching the right edge are preferred over lines, since the circle test below applies
    // to arcs only.
    for (int i = 0; i < n && outer < 0; ++i)
        if (isArc(o.records[i].type) && (ends[i].start.x == all.xMax || ends[i].end.x == all.xMax))
            outer = i;
    for (int i = n - 1; i >= 0 && outer < 0; --i)
        if (ends[i].start.x == all.xMax || ends[i].end.x == all.xMax)
            outer = i;
    if (outer < 0)
        outer = 0;
    // Tested before the branches, so 2 is returned even where ends branch. The radius must reach
    // at least as far as the end points on all four sides.
    const NsDrawPrimRecord& ro = o.records[outer];
    if (isArc(ro.type) && same({ro.a, ro.b}, {0, 0}) &&
        std::abs(std::int64_t{ro.d}) <= kTolerance &&
        std::abs(std::int64_t{ro.c} - ro.e) <= kTolerance && ro.r >= all.xMax && ro.r >= all.yMax &&
        -std::int64_t{ro.r} <= all.xMin && -std::int64_t{ro.r} <= all.yMin)
        return 2;
    if (branches > 0)
        return 0;

    // The chain starts at a line if there is one. This first record is never snapped; the others
    // are fitted to it.
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (!duplicate[i] && isLine(o.records[i].type))
            first = i;
    if (first < 0)
        first = outer;
    s.chain[0] = static_cast<std::int16_t>(first);
    s.chainCount = 1;
    chained[first] = true;
    Point current = ends[first].end;
    // Each pass appends the lowest unused record touching the current point, trying its start
    // before its end, and the search stops when none fits. Since a record is marked once chained,
    // there are at most n passes.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < n && !found; ++i) {
            if (duplicate[i] || chained[i])
                continue;
            if (same(ends[i].start, current)) {
                snapStart(o.records[i], current);
                current = ends[i].end;
            } else if (same(ends[i].end, current)) {
                snapEnd(o.records[i], current);
                current = ends[i].start;
            } else {
                continue;
            }
            chained[i] = found = true;
            s.chain[static_cast<std::size_t>(s.chainCount++)] = static_cast<std::int16_t>(i);
        }
    }

    // A chain that goes round only an inner part falls short of the full extent and is rejected.
    Extent chain;
    for (int k = 0; k < s.chainCount; ++k)
        chain.add(ends[s.chain[k]].start), chain.add(ends[s.chain[k]].end);
    if (chain.xMax < all.xMax || chain.yMax < all.yMax || chain.xMin > all.xMin ||
        chain.yMin > all.yMin)
        return 0;
    // With no branches the counts are 0 or 1, so this asks for at least one start and one end that
    // meet another record.
    bool startOnce = false, endOnce = false;
    for (int i = 0; i < n; ++i)
        startOnce |= startCount[i] == 1, endOnce |= endCount[i] == 1;
    if (!startOnce || !endOnce)
        return 0;
    // A record left over, such as one of a second separate contour, rejects the outline.
    for (int i = 0; i < n; ++i)
        if (!duplicate[i] && !chained[i])
            return 0;
    return 1;
}

// Relies on FindOutlineChain having filled the chain for the present buffer. Records go out in
// chain order, with their snapped ends.
int EmitOutlineChain(int x, int y, int w) {
    SpecialToolState& s = sp();
    if (s.chainCount > kNsSpoRecordMax) {
        std::fputs(kTooMany, stdout);
        return 0;
    }
    DrawPrimRecord* prims = NcNewPrims(s.chainCount);
    if (s.chainCount > 0 && !prims)
        return 0;
    for (int k = 0; k < s.chainCount; ++k)
        if (!place(s.outline.records[s.chain[k]], x, y, w, prims[k])) {
            gNc.error = true;
            NcShowBox(kInvalidChainType);
            return 0;
        }
    AddPrimNode(prims, s.chainCount, x, y);
    if (gNc.error) {
        NcShowBox(kInvalidChainType);
        return 0;
    }
    return 1;
}

// The chain is searched anew at each hit, and nothing is emitted unless the search gives 1. On 0
// the caller draws the rectangle.
int NcCheckOutlineHit(int x, int y, int w) {
    return FindOutlineChain() == 1 && EmitOutlineChain(x, y, w) == 1 ? 1 : 0;
}
