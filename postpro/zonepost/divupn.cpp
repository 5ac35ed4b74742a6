// The unloader punch division of machine type 5. After the punch and laser zones, the unloader
// programs of the placed parts ("U" files) are divided into unloader zones of their own, from the
// sheet's right end towards its left: a section of a part's program goes into the zone whose
// punch window holds its hits and whose unloader window (the punch window moved by the unloader
// punch's offset) holds its picks. The sections' lines go into step 7.
#include "postpro/zonepost/division.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zonepost {

UnloaderDivision ud;

void fnFreeUnloaderSections() {
    ud.lists.clear();
    ud.kinds.clear();
}

std::int32_t fnUnloaderOffset(const _machine& machine) {
    std::int32_t a = 0;
    std::memcpy(&a, machine.reserved_384, sizeof a);
    return a;
}

} // namespace zonepost

using namespace zonepost;

namespace {

constexpr std::int32_t kNoValueUpn = INT32_MAX;
constexpr std::int32_t kUpnMark = 0x40000;
constexpr int kUnloaderHead = 1; // the unloader location files are those of head index 1

// ---- the program of a shape -------------------------------------------------------------------

// Opens an unloader program and reads its head: the stream and its line count, or nullptr after
// "<routine> : open error <path>" / "<routine> : read error <text>".
FILE* openUpnProgram(const char* routine, const std::string& program, int& lineCount) {
    errno = 0;
    FILE* f = textfile::open(program, "rb");
    if (!f && (errno == 0 || errno == EMFILE || errno == ENFILE) && fnCloseOneStepFile())
        f = textfile::open(program, "rb");
    if (!f) {
        zpMessage("%s : open error %s", routine, program.c_str());
        return nullptr;
    }
    NsSourceHead head;
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        zpMessage("%s : read error %s", routine, std::strerror(errnoOr(ENODATA)));
        std::fclose(f);
        return nullptr;
    }
    lineCount = head.line_count[0];
    return f;
}

// A section mark (patterns 8 and 312) and its length.
bool upnSectionMark(const unsigned char* line, std::int32_t& length) {
    const int pattern = nssource::patternCode(line);
    if (pattern == 8) {
        length = itemOf(line, 26);
        return true;
    }
    if (pattern == 312) {
        length = itemOf(line, 322);
        if (zp.run.inch)
            length /= 10;
        return true;
    }
    return false;
}

// ---- extents ------------------------------------------------------------------------------------

double upnRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Collects the points of a line's extent.
struct UpnPoints {
    bool any = false;
    UnloaderBox box;
    void add(double x, double y) {
        if (!any) {
            box = {x, y, x, y};
            any = true;
            return;
        }
        box.minX = std::min(box.minX, x);
        box.minY = std::min(box.minY, y);
        box.maxX = std::max(box.maxX, x);
        box.maxY = std::max(box.maxY, y);
    }
    // The point (a, b) from p along the direction g (degrees).
    void along(NsPoint p, double g, double a, double b) {
        const double c = std::cos(upnRadians(g));
        const double s = std::sin(upnRadians(g));
        add(p.x + a * c - b * s, p.y + a * s + b * c);
    }
    void arc(NsPoint centre, double radius, double start, double sweep) {
        NsBox b;
        sArcBoundBox(b, centre, radius, start, sweep);
        add(b.minX, b.minY);
        add(b.maxX, b.maxY);
    }
};

// The sizes along (x) and across (y) of the line's tool (item 37) at an angle: the tool of that
// number, else the entry at position (number mod 100) from 1. A number that names neither (a
// multiple of 100 that is not in the table) has no tool: sizes 0, the extent is not widened.
NsPoint upnToolSize(std::int32_t number, double angle) {
    const NsToolEntry* table = zp.mach.toolTable;
    int index = sFindToolByNo(number, table, kNsToolTableSize);
    if (index < 0) {
        const int position = number % 100;
        index = position >= 1 && position <= kNsToolTableSize ? position - 1 : -1;
    }
    NsPoint size;
    if (index >= 0)
        sToolSizeAt(size, table[index], angle);
    return size;
}

// The width of a tool's trace across an arc or square outline: 0 for 'C' (centre), else the size
// along at the angle, negated for 'I' (inside).
double upnTraceWidth(std::int32_t letter, std::int32_t tool, double angle) {
    if (letter == 'C')
        return 0.0;
    const double u = upnToolSize(tool, angle).x;
    return letter == 'I' ? -u : u;
}

} // namespace

bool fnMarkUpnItem(unsigned char* line) {
    const int at = sFindSourceItem(line, 103);
    if (at >= 0) {
        const std::uint32_t value = static_cast<std::uint32_t>(nssource::itemValue(line, at));
        nssource::setItemValue(line, at, static_cast<std::int32_t>((value & 0xffffu) | kUpnMark));
        return true;
    }
    const int length = line[0];
    if (length + 6 > kNsSourceLineMax)
        return false;
    const std::int16_t code = 103;
    const std::int32_t value = kUpnMark;
    std::memcpy(line + length, &code, sizeof code);
    std::memcpy(line + length + 2, &value, sizeof value);
    line[0] = static_cast<unsigned char>(length + 6);
    return true;
}

int fndivulo_extent(UnloaderBox& box, const unsigned char* line) {
    const int pattern = nssource::patternCode(line);
    switch (pattern) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 13:
    case 18:
    case 19:
    case 30:
    case 31:
    case 80:
    case 81:
    case 82:
        break;
    default:
        return 0;
    }
    sDivideSourceCode(line);
    const NsSourceItemTable& it = NsSourceItems();
    const double* r = it.real;
    const std::int32_t* v = it.value;
    const std::int32_t tool = v[37];
    const NsPoint p{r[1], r[2]};
    UpnPoints pts;
    switch (pattern) {
    case 2:
        pts.add(p.x, p.y);
        break;
    case 3: {
        const NsPoint q{r[3], r[4]};
        const double a = sAngleOf(q.x - p.x, q.y - p.y);
        const double across = upnToolSize(tool, r[15] - a).y;
        const double o = v[36] == 'C' ? 0.0 : v[36] == 'L' ? across / 2 : -across / 2;
        pts.along(p, a, 0.0, o);
        pts.along(q, a, 0.0, o);
        break;
    }
    case 4: {
        double d = r[5], f = r[6], g = r[11];
        if (d < 0) {
            d = -d;
            f = -f;
            g += 180.0;
        }
        const NsPoint size = upnToolSize(tool, r[15] - g);
        double across = size.y;
        if (f < 0) {
            f = -f;
            across = -across;
        }
        const double e = size.x / 2 - r[39];
        const double h = (across >= 0 ? f : -f) - across / 2;
        pts.along(p, g, e, across / 2);
        pts.along(p, g, d - e, across / 2);
        pts.along(p, g, e, h);
        pts.along(p, g, d - e, h);
        break;
    }
    case 6: {
        const int n = v[16];
        for (int i = 0; i < std::abs(n); ++i) {
            const double angle = upnRadians(r[12] + i * 360.0 / n);
            pts.add(p.x + r[9] * std::cos(angle), p.y + r[9] * std::sin(angle));
        }
        break;
    }
    case 13: {
        const double d = upnTraceWidth(v[8], tool, r[15] - r[12]);
        pts.arc(p, r[9] + d / 2, r[12], r[14]);
        break;
    }
    case 18: {
        NsPoint start = p;
        const NsPoint q{r[3], r[4]};
        if (v[30] == 'N' && v[16] != 0) {
            const double length = sHypot(q.x - p.x, q.y - p.y);
            if (length > 0) {
                const double t = (length / v[16]) / length;
                start = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            }
        }
        pts.add(start.x, start.y);
        pts.add(q.x, q.y);
        break;
    }
    case 19:
        pts.arc(p, r[9], r[12], (v[16] - 1) * r[14]);
        break;
    case 30: {
        const double half = r[10] / 2 + upnTraceWidth(v[8], tool, r[15]) / 2;
        pts.add(p.x - half, p.y - half);
        pts.add(p.x + half, p.y + half);
        break;
    }
    case 31: {
        const double a = (v[17] - 1) * r[21];
        const double b = (v[18] - 1) * r[22];
        pts.along(p, r[11], 0.0, 0.0);
        pts.along(p, r[11], a, 0.0);
        pts.along(p, r[11], 0.0, b);
        pts.along(p, r[11], a, b);
        break;
    }
    case 80: {
        double length = r[5], w81 = r[81], w82 = r[82], g = r[11];
        if (length < 0) {
            length = -length;
            w81 = -w81;
            w82 = -w82;
            g += 180.0;
        }
        const double e = std::abs(w81) / 2 - r[39];
        const double c = w82 / 2;
        pts.along(p, g, e, c);
        pts.along(p, g, length - e, c);
        if (it.present[6]) {
            const double h = (w82 >= 0 ? r[6] : -r[6]) - c;
            pts.along(p, g, e, h);
            pts.along(p, g, length - e, h);
        }
        break;
    }
    default: { // 81, 82
        double length = r[5], g = r[11];
        if (length < 0) {
            length = -length;
            g += 180.0;
        }
        pts.along(p, g, 0.0, r[84] / 2);
        pts.along(p, g, length, r[84] / 2);
        break;
    }
    }
    if (!pts.any)
        return 0; // a bolt-hole circle of no holes
    box = pts.box;
    return 1;
}

namespace {

// ---- the section list of a shape ---------------------------------------------------------------

// The running section of a program walk.
struct UpnSectionWalk {
    UnloaderSection current;
    bool picks = false;
    bool hits = false;
    std::int32_t total = 0;

    void pick(std::int32_t x, std::int32_t y) {
        current.pickMinX = picks ? std::min(current.pickMinX, x) : x;
        current.pickMaxX = picks ? std::max(current.pickMaxX, x) : x;
        current.lastPickX = x;
        current.lastPickY = y;
        picks = true;
    }
    void hit(std::int32_t minX, std::int32_t maxX, std::int32_t minY) {
        current.hitMinX = hits ? std::min(current.hitMinX, minX) : minX;
        current.hitMaxX = hits ? std::max(current.hitMaxX, maxX) : maxX;
        current.hitMinY = hits ? std::min(current.hitMinY, minY) : minY;
        hits = true;
    }
    // Judges the section: false (after message 967) when it cannot be unloaded from one position.
    bool judge(const cPart& part) const {
        const std::int64_t pickMin = current.pickMinX, pickMax = current.pickMaxX;
        const std::int64_t hitMin = current.hitMinX, hitMax = current.hitMaxX;
        bool bad =
            (picks && pickMax - pickMin > ud.stroke) || (hits && hitMax - hitMin > dv.upperLimit);
        if (picks && hits)
            bad = bad || hitMax - pickMin > ud.reach || pickMin - hitMin > ud.offsetA;
        if (bad)
            NsFMSError(967, nsfield::str(part.head.name).c_str());
        return !bad;
    }
    // Appends the section (one with neither picks nor hits is skipped) and starts the next.
    void close(UnloaderSectionList& list, std::int32_t length) {
        if (picks || hits) {
            current.offset = total;
            list.sections.push_back(current);
        }
        total += length;
        current = UnloaderSection{};
        picks = hits = false;
    }
};

// The size X of a placed shape: the pre-rotated variant's when the variants were read, else the
// shape's extent.
std::int32_t upnShapeSizeX(const NsFnLocRecord& record, int shape) {
    const int index = record.part > 10000 ? record.part - 10000 : record.part;
    if (dv.variantCount > 0 && index >= 1 && index <= dv.variantCount && shape >= 0 && shape < 8)
        return sRealToMilli(dv.variants[static_cast<std::size_t>(index - 1)].size[shape][0]);
    std::int32_t sizeX = 0, sizeY = 0;
    fnShapeSize(record, shape, sizeX, sizeY);
    return sizeX;
}

// The unloader kind number of a part: 382 when its NSTTMP.DAT record holds 99 at +74, else 381.
std::int32_t upnKindOf(int partIndex, int shape) {
    const auto found = ud.kinds.find(partIndex);
    if (found != ud.kinds.end())
        return found->second;
    const NsTmpRecord* tmp = fnTmpRecordOf(partIndex, shape);
    const std::int32_t kind = tmp && tmp->unloader == 99 ? 382 : 381;
    ud.kinds[partIndex] = kind;
    return kind;
}

// Builds the section list of a shape from its unloader program; nullptr after the message.
const UnloaderSectionList* upnSectionList(const cPloc& ploc, const cPart& part, bool wide) {
    const auto key = std::make_pair(static_cast<int>(ploc.part), static_cast<int>(ploc.shape));
    if (const auto found = ud.lists.find(key); found != ud.lists.end())
        return &found->second;
    upnKindOf(ploc.part, ploc.shape);
    std::string program;
    if (!fnPartProgramName(ploc, 5, program))
        return nullptr;
    int lineCount = 0;
    FILE* f = openUpnProgram("fndivulo_shape", program, lineCount);
    if (!f)
        return nullptr;
    UnloaderSectionList list;
    UpnSectionWalk walk;
    bool ok = true;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount && ok; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivulo_shape", std::strerror(errnoOr(ENODATA)));
            ok = false;
            break;
        }
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        std::int32_t length = 0;
        if (pattern == 5) {
            walk.pick(itemOf(line, 1), itemOf(line, 2));
        } else if (upnSectionMark(line, length)) {
            if (wide) {
                ok = walk.judge(part);
                if (ok)
                    walk.close(list, length);
            }
        } else {
            UnloaderBox box;
            if (fndivulo_extent(box, line))
                walk.hit(sRealToUnit(box.minX), sRealToUnit(box.maxX), sRealToUnit(box.minY));
        }
    }
    std::fclose(f);
    if (ok) {
        ok = walk.judge(part);
        if (ok)
            walk.close(list, 0);
    }
    if (!ok)
        return nullptr;
    list.count = list.sections.empty() ? -1 : static_cast<int>(list.sections.size());
    return &(ud.lists[key] = std::move(list));
}

} // namespace

int fndivulo_shape(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y) {
    if (x >= ud.unloaderLimit)
        return 1;
    // A common-line block is punched as one; its parts are picked by their own records.
    if (record.part > 10000 || record.part < 1)
        return 1;
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return 0;
    cPloc ploc = fnMakePloc(record, shape, x, y);
    const bool wide = upnShapeSizeX(record, shape) > dv.upperLimit;
    const UnloaderSectionList* list = upnSectionList(ploc, *part, wide);
    if (!list)
        return 0;
    for (const UnloaderSection& s : list->sections) {
        const bool picks = s.pickMinX != kNoValueUpn;
        const bool hits = s.hitMinX != kNoValueUpn;
        const std::int64_t pickFrom = std::int64_t{x} + s.pickMinX;
        const std::int64_t pickTo = std::int64_t{x} + s.pickMaxX;
        const std::int64_t hitFrom = std::int64_t{x} + s.hitMinX;
        const std::int64_t hitTo = std::int64_t{x} + s.hitMaxX;
        const bool considered =
            (picks && pickFrom < ud.unloaderLimit) || (hits && hitFrom < ud.punchLimit);
        if (!considered)
            continue;
        const bool picksInside =
            !picks || (pickFrom >= ud.unloaderLower && pickTo <= ud.unloaderUpper);
        const bool hitsInside = !hits || (hitFrom >= ud.punchLower && hitTo <= ud.punchUpper);
        if (picksInside && hitsInside) {
            cPloc stored = ploc;
            stored.section = s.offset;
            stored.zone = zp.zones.currentZone;
            stored.pickupX = picks ? x + s.lastPickX : x + s.hitMinX;
            stored.pickupY = picks ? y + s.lastPickY : y + s.hitMinY;
            if (!fnStoreLocZone(stored, kUnloaderHead))
                return 0;
            continue;
        }
        if (picks) {
            ud.pickEnd = ud.pickWaits ? std::max(ud.pickEnd, pickTo) : pickTo;
            ud.pickWaits = true;
        }
        if (hits) {
            ud.hitEnd = ud.hitWaits ? std::max(ud.hitEnd, hitTo) : hitTo;
            ud.hitWaits = true;
        }
        ++ud.remaining;
    }
    return 1;
}

namespace {

// ---- dividing a zone's records into step 7 ------------------------------------------------------

// Marks a line and stores it into step 7 (clamp class 0, the record's window, level 0).
bool upnStoreLine(unsigned char* line, const cPloc& record) {
    if (!fnMarkUpnItem(line) ||
        fnStoreSrc(line, zp.zones.currentZone, 0, record.window, UPN_BREAK_STEP, 0) != 0) {
        zpMessage("%s : UPN_BREAK_STEP write error", "fndivupn_shape");
        return false;
    }
    return true;
}

// Writes a held line of a part into step 7: a pick reduced to its X and Y.
bool upnWriteLine(unsigned char* line, const cPloc& record) {
    if (nssource::patternCode(line) == 5) {
        SourceLine pick(5);
        pick.add(1, itemOf(line, 1));
        pick.add(2, itemOf(line, 2));
        std::memcpy(line, pick.data(), static_cast<std::size_t>(pick.length()));
    }
    return upnStoreLine(line, record);
}

// The last pick of a part: the pickup line, where the unloader punch takes the part off.
void upnPickupLine(unsigned char* line, const cPloc& record) {
    const std::int32_t x = itemOf(line, 1);
    const std::int32_t y = itemOf(line, 2);
    SourceLine pickup(5);
    pickup.add(1, x);
    pickup.add(2, y);
    pickup.add(3, record.x + record.sizeX);
    pickup.add(4, record.y);
    pickup.add(21, record.x + record.sizeX - x);
    pickup.add(31, upnKindOf(record.part, record.shape));
    pickup.add(88, 4);
    std::memcpy(line, pickup.data(), static_cast<std::size_t>(pickup.length()));
}

// Whether a zone's record is wider than the X travel (its shape's extent in grid units).
bool upnRecordWide(const cPloc& record) {
    NsShortPoint cells;
    if (record.offsetFlag) {
        cells.x = record.gridOffsetX;
        cells.y = record.gridOffsetY;
    } else {
        const cPart* part = fnPartOf(record.part);
        if (!part || record.shape < 0 || record.shape >= part->head.shapes || !part->shapes)
            return false;
        cells.x = part->shapes[record.shape].bound.head.width;
        cells.y = part->shapes[record.shape].bound.head.height;
    }
    NsMilliPoint size;
    sScalePointToMilli(size, cells);
    return size.x > dv.upperLimit;
}

// Reads a zone's unloader location file; false after the message.
bool upnReadZone(std::vector<cPloc>& records) {
    std::string path;
    fnLocZonePath(path, zp.zones.currentZone, kUnloaderHead);
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        zpMessage("fndivupn_zone : open error %s", path.c_str());
        return false;
    }
    std::int32_t count = 0;
    bool ok =
        std::fread(&count, sizeof count, 1, f) == 1 && count >= 0 && count <= kMaxStoredPlacements;
    if (!ok) {
        disp_error("fndivupn_zone - read number error");
    } else {
        records.resize(static_cast<std::size_t>(count));
        ok = count == 0 ||
             std::fread(records.data(), sizeof(cPloc), records.size(), f) == records.size();
        if (!ok)
            disp_error("fndivupn_zone - read cPloc error");
    }
    std::fclose(f);
    return ok;
}

// The order of a zone's records: pickup X, then pickup Y, both descending.
void upnSortZone(std::vector<int>& order, const std::vector<cPloc>& records) {
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const cPloc& ra = records[static_cast<std::size_t>(a)];
        const cPloc& rb = records[static_cast<std::size_t>(b)];
        if (ra.pickupX != rb.pickupX)
            return ra.pickupX > rb.pickupX;
        return ra.pickupY > rb.pickupY;
    });
}

} // namespace

int fndivupn_shape(const std::string& program, const cPloc& record, int wide) {
    int lineCount = 0;
    FILE* f = openUpnProgram("fndivupn_shape", program, lineCount);
    if (!f)
        return 0;
    std::int32_t total = 0;
    bool holding = false;
    unsigned char held[kNsSourceLineMax];
    unsigned char line[kNsSourceLineMax];
    int result = 1;
    for (int i = 0; i < lineCount; ++i) {
        errno = 0;
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivupn_shape", std::strerror(errnoOr(ENODATA)));
            result = 0;
            break;
        }
        if (nssource::patternCode(line) == 28)
            break;
        std::int32_t length = 0;
        if (upnSectionMark(line, length)) {
            if (!wide)
                continue;
            total += length;
            if (total > record.section)
                break;
            continue;
        }
        if (wide && total != record.section)
            continue;
        sShiftSourceCode(line, record.x, record.y);
        if (holding && !upnWriteLine(held, record)) {
            result = 0;
            break;
        }
        std::memcpy(held, line, line[0]);
        holding = true;
    }
    std::fclose(f);
    if (result == 0 || !holding)
        return result;
    if (record.section == 0) {
        if (nssource::patternCode(held) != 5) {
            disp_error("last pattern should be subpunch.");
        } else {
            // The part's last pick: the pickup line keeps its items, only item 103 is marked.
            upnPickupLine(held, record);
            return upnStoreLine(held, record) ? 1 : 0;
        }
    }
    return upnWriteLine(held, record) ? 1 : 0;
}

int fndivupn_part(const cPloc& record) {
    std::string program;
    if (!fnPartProgramName(record, 5, program))
        return 0;
    return fndivupn_shape(program, record, upnRecordWide(record) ? 1 : 0);
}

int fndivupn_zone() {
    std::vector<cPloc> records;
    if (!upnReadZone(records))
        return 0;
    std::vector<int> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    upnSortZone(order, records);
    int result = 1;
    for (int pass = 0; pass < 2; ++pass)
        for (int i : order) {
            const cPloc& r = records[static_cast<std::size_t>(i)];
            if ((r.section == 0) != (pass == 0))
                continue;
            if (!fndivupn_part(r)) {
                result = 0;
                break;
            }
        }
    return result;
}

namespace {

// ---- the zone loop ------------------------------------------------------------------------------

// The windows of the unloader zone at offset s.
void upnSetWindows(std::int32_t s) {
    ud.offset = s;
    ud.punchLower = s + dv.lowerLimit;
    ud.punchUpper = s + dv.upperLimit;
    ud.unloaderLower = ud.punchLower + ud.offsetA;
    ud.unloaderUpper = ud.punchUpper + ud.offsetA;
}

// Opens FNLOC.DAT at the pattern's first record.
bool upnOpenLocations() {
    if (!NsOpen_r_FNLOC(dv.fnloc, dv.fnlocCount)) {
        dv.fnloc = nullptr;
        return false;
    }
    for (int index = 0;; ++index) {
        const long at = std::ftell(dv.fnloc);
        NsFnLocRecord r;
        if (index >= dv.fnlocCount || std::fread(&r, sizeof r, 1, dv.fnloc) != 1) {
            zpSystemError("fndivupn - cFnloc data read error 1.",
                          std::ferror(dv.fnloc) ? errno : ENODATA);
            return false;
        }
        if (r.pattern == zp.run.patNo) {
            dv.patternStart = at;
            dv.patternIndex = index;
            return true;
        }
    }
}

// Every record of the pattern through the placement expansion (fndivulo_shape places).
bool upnWalkZone() {
    if (std::fseek(dv.fnloc, dv.patternStart, SEEK_SET) != 0) {
        disp_error("Error seek to the first FNLOC of the pattern.");
        return false;
    }
    for (int index = dv.patternIndex; index < dv.fnlocCount; ++index) {
        NsFnLocRecord r;
        if (std::fread(&r, sizeof r, 1, dv.fnloc) != 1) {
            zpSystemError("cFnloc data read error", std::ferror(dv.fnloc) ? errno : ENODATA);
            return false;
        }
        if (r.pattern != zp.run.patNo)
            break;
        r.reserved_68 = 0;
        int ok = 0;
        switch (r.type) {
        case 0:
            ok = fndivloc_part(r, r.shape, r.locX, r.locY);
            break;
        case 1:
            ok = fndivloc_combi(r);
            break;
        case 2:
        case 3:
            ok = dv.variantCount > 0 ? fndivloc_array_shape(r) : fndivloc_array(r);
            break;
        default:
            zpMessage("fndivupn - Invalid nesttype %d", r.type);
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Divides a zone that stored records: the records into step 7, the zone's files closed.
bool upnDivideZone(int zone) {
    if (!fnCloseLocZones() || !fndivupn_zone())
        return false;
    for (int window = 0; window < kWindows; ++window)
        if (fnCloseWfile(zone, window, UPN_BREAK_STEP) != 0)
            return false;
    if (zp.run.debugLevel != 3) {
        std::string path;
        fnLocZonePath(path, zone, kUnloaderHead);
        winpath::removeFile(path);
    }
    zp.zones.numUnloaderZones = static_cast<std::int16_t>(zone);
    return true;
}

// The next zone's offset from what waits: its rightmost hit under the punch window's upper end,
// or its rightmost pick under the unloader window's when that lies further right.
std::int32_t upnNextOffset() {
    const std::int64_t a = ud.offsetA;
    std::int64_t w = ud.hitWaits ? ud.hitEnd : INT32_MIN;
    if (ud.pickWaits && ud.pickEnd >= a + w)
        w = ud.pickEnd - a;
    std::int64_t s = std::max<std::int64_t>(w - dv.upperLimit, -a - dv.lowerLimit);
    const MachineValues& m = zp.mach;
    if (m.numClamps > 0) {
        const double r = static_cast<double>(s) / 1000.0;
        if (m.clamps[0] + r - m.halfClampWidth < 0.0)
            s = sRealToUnit(m.halfClampWidth - m.clamps[0]);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

bool upnDivideZones() {
    const int lastPunchZone = std::clamp<int>(zp.zones.numZones, 0, kMaxZones);
    upnSetWindows(std::max(zp.zones.repoList[lastPunchZone], dv.sheetX - dv.upperLimit));
    ud.punchLimit = ud.punchUpper + 1;
    ud.unloaderLimit = ud.unloaderUpper + 1;
    for (int zone = 1;;) {
        if (zone > kMaxZones) {
            zpMessage("fndivupn - The pattern needs more than %d unloader zones.", kMaxZones);
            return false;
        }
        zp.zones.currentZone = static_cast<std::int16_t>(zone);
        zp.zones.repoUnloader[zone] = ud.offset;
        dv.locCount[0] = dv.locCount[1] = 0;
        ud.remaining = 0;
        ud.pickWaits = ud.hitWaits = false;
        if (!upnWalkZone())
            return false;
        if (dv.locCount[kUnloaderHead] > 0) {
            if (!upnDivideZone(zone))
                return false;
            ++zone;
        }
        if (ud.remaining == 0)
            return true;
        const std::int32_t next = upnNextOffset();
        const std::int32_t punchLower = ud.punchLower;
        const std::int32_t unloaderLower = ud.unloaderLower;
        upnSetWindows(next);
        if (ud.punchLower == punchLower && ud.unloaderLower == unloaderLower) {
            disp_error(dv.text966.empty() ? "Message 966 not found" : dv.text966.c_str());
            return false;
        }
        ud.punchLimit = punchLower;
        ud.unloaderLimit = unloaderLower;
    }
}

} // namespace

int fndivupn() {
    StepState& steps = zp.steps;
    steps.unloaderPunchDivision = 1;
    char text[1024] = {};
    NsGetMessageText(text, sizeof text, 966);
    dv.text966 = text;
    const int table = fnStepTable(UPN_BREAK_STEP);
    std::memset(&steps.counts[table], 0, sizeof steps.counts[table]);
    steps.held[UPN_BREAK_STEP] = HeldLine{};
    zp.zones.numUnloaderZones = 0;
    std::memset(zp.zones.repoUnloader, 0, sizeof zp.zones.repoUnloader);
    dv.stored.clear();
    const std::int32_t a = fnUnloaderOffset(zp.mach.machine);
    ud.offsetA = a;
    ud.stroke = dv.upperLimit - dv.lowerLimit;
    ud.reach = dv.upperLimit - dv.lowerLimit - a;

    bool ok = upnOpenLocations() && upnDivideZones();
    for (FILE*& f : dv.locFile)
        if (f) {
            std::fclose(f);
            f = nullptr;
        }
    if (dv.fnloc) {
        std::fclose(dv.fnloc);
        dv.fnloc = nullptr;
    }
    steps.unloaderPunchDivision = 0;
    zp.zones.currentZone = zp.zones.numZones > 0 ? zp.zones.numZones : 1;
    if (!ok)
        zp.zones.numUnloaderZones = 0;
    return ok ? 1 : 0;
}
