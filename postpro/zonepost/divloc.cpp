// The placements of one zone: a single part, the sub-shapes of a combination, the elements of an
// array (with the array position flags of the pre-rotated variants), a part wider than the stroke
// section by section; each one either stored in the zone's location file of its head or counted
// as waiting for a later zone.
#include "postpro/zonepost/division.h"
#include "postpro/zonepost/kzunload.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace zonepost;

namespace {

// Nest type 1 is treated differently in two places below: a left edge below 0 counts as 0, and a
// part that runs past the sheet's right end is still taken by the zone that ends there.
bool isZrn() {
    return zp.run.nestType == 1;
}

// The value in dv.leftmost counts only while dv.remaining is not 0: the first waiting placement
// sets it whatever it held before, later ones can only lower it. Waits at 5000, 3000 and 4000
// leave 3000 and a count of 3.
void waitFor(int head, std::int32_t x) {
    if (dv.remaining[head] == 0 || x < dv.leftmost[head])
        dv.leftmost[head] = x;
    ++dv.remaining[head];
}

// The head is part of the match, so a placement stored for head 0 does not count as done for head
// 1. The search runs through the whole list, which holds both heads.
bool inStoredList(const cPloc& r, int head) {
    for (const StoredPlacement& s : dv.stored)
        if (s.x == r.x && s.y == r.y && s.part == r.part && s.shape == r.shape && s.head == head)
            return true;
    return false;
}

// The first-zone option's own rule: zone 1 takes a part that ends inside the machine's travel
// when it starts inside the zone (or lies in a window).
bool firstZoneTakes(std::int32_t left, std::int32_t right, int head, const cPloc& r) {
    // A part may end beyond the zone here, up to dv.upperLimit. With an upper limit of 800000 and
    // a dv.upperLimit of 1000000, a part from 700000 to 900000 is taken, while one from 850000 to
    // 950000 is taken only when it lies in a window.
    return dv.firstZoneOption && zp.zones.currentZone == 1 && right <= dv.upperLimit &&
           (left < dv.upper[head] || r.window != 0);
}

// The part's program of a Combi pattern (FMS_INP, source or G-code by NSTSETUP.DAT +248).
bool combiProgramReadable(const cPloc& r, bool laser) {
    const cPart* part = fnPartOf(r.part);
    std::string file;
    // The name that fnPartFileName returns is not used. The call refuses an empty name or one that
    // leads out of the directory before the full part name goes into a path.
    if (!part || !fnPartFileName(*part, file))
        return false;
    const bool source = zp.mach.setup.source_input != 0;
    const char* ext = laser ? (source ? "LRC" : "LCD") : (source ? "SRC" : "GCD");
    std::string path;
    NsMakeInpPathExt(nsfield::text(part->head.name), ext, path);
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return false;
    // The file was opened only to learn whether it can be read; its contents do not matter here.
    std::fclose(f);
    return true;
}

// A section mark of a wide part's program: its length and its X (absolute positions), or false.
bool sectionMark(const unsigned char* line, std::int32_t& length, std::int32_t& at) {
    const int pattern = nssource::patternCode(line);
    if (pattern == 8) {
        length = itemOf(line, 26);
        at = itemOf(line, 1);
        return true;
    }
    if (pattern == 312) {
        length = itemOf(line, 322);
        at = itemOf(line, 307);
        // In an inch run both values are divided by ten and cut, so 12345 gives 1234.
        // fndivprt_normblk divides the pattern 312 length the same way, and the two must agree: it
        // finds a section by comparing its own sum of lengths with the offset stored from here.
        if (zp.run.inch) {
            length /= 10;
            at /= 10;
        }
        return true;
    }
    return false;
}

// Stores a section of a wide part or counts it as waiting; `stop` when a section ends beyond the
// zone. False on a store failure.
bool placeSection(cPloc& r, int head, std::int32_t start, std::int32_t end, std::int32_t offset,
                  bool last, bool& stop) {
    stop = false;
    // A section that ends at or before the previous zone's limit belongs to an earlier zone, so it
    // is neither stored nor counted.
    if (end <= dv.prevUpper[head])
        return true;
    const std::int32_t from = isZrn() && start < 0 ? 0 : start;
    const bool inside = from >= dv.lower[head] &&
                        (end <= dv.upper[head] ||
                         (dv.firstZoneOption && zp.zones.currentZone == 1 && end <= dv.upperLimit));
    if (!inside) {
        waitFor(head, from);
        // Once a section reaches beyond the zone, the caller reads no further marks, so this one
        // wait stands for the rest of the part. The last section needs no stop because nothing
        // follows it.
        stop = !last && end > dv.upper[head];
        return true;
    }
    cPloc section = r;
    // The offset is measured from the part's left edge including its margin, not from the sheet,
    // and it is what picks the section's lines out of the program later.
    section.section = offset;
    // The sign marks the part's final section: in zone 3 the sections before it carry 3 and the
    // final one -3.
    section.zone = static_cast<std::int16_t>(last ? -zp.zones.currentZone : zp.zones.currentZone);
    return fnStoreLocZone(section, head) != 0;
}

bool sectionTooLong(const cPloc& r, std::int32_t length) {
    // A section is not split any further, so one longer than dv.upperLimit ends the placement with
    // message 967. A length equal to the limit passes.
    if (length <= dv.upperLimit)
        return false;
    const cPart* part = fnPartOf(r.part);
    NsFMSError(967, part ? nsfield::str(part->head.name).c_str() : "");
    return true;
}

// The array position flags of element `index` (from 1) of `count`: columns 3 first (5 first and
// last), 4 last, 2 otherwise; rows 24, 40, 32, 16.
std::int16_t columnFlag(int index, int count) {
    // The values are bits: 1 marks the first element, 2 goes to elements that have a next one or
    // lie between, 4 marks the last. Four columns get 3, 2, 2, 4, and a single column gets 5,
    // being first and last at once.
    if (index == 1)
        return count == 1 ? 5 : 3;
    return index == count ? 4 : 2;
}

std::int16_t rowFlag(int index, int count) {
    // These are the column values shifted up by three bits (3 becomes 24, 5 becomes 40), so a row
    // flag and a column flag can be joined in one number without touching each other.
    if (index == 1)
        return count == 1 ? 40 : 24;
    return index == count ? 32 : 16;
}

// The geometry of an array in thousandths: pitches, P1 (shape A), P2 (the next row's shift and
// step), P3 (shape B), the two shapes and whether rows alternate.
struct ArrayGeometry {
    double pitch1 = 0.0;
    double pitch2 = 0.0;
    double p1x = 0.0, p1y = 0.0;
    double p2x = 0.0, p2y = 0.0;
    double p3x = 0.0, p3y = 0.0;
    int shapeA = 0;
    int shapeB = 0;
    // When this is set, expandArray places shape A alone with pitch1; shape B, P3 and pitch2 are
    // not used.
    bool alternate = false;
};

double scaled(std::int16_t cells) {
    return sScaleShortToMilli(cells);
}

// From the part's array record (grid units). The record's pair after the two offsets is the
// next row's shift along the array and its step across it, as the preprocessor writes them.
ArrayGeometry gridArray(const cPart& part, bool alongY) {
    const cArray& a = alongY ? part.arrayY : part.arrayX;
    ArrayGeometry g;
    g.pitch1 = scaled(a.pitchA);
    g.pitch2 = scaled(a.pitchB);
    g.p1x = scaled(a.offsetA[0]);
    g.p1y = scaled(a.offsetA[1]);
    g.p3x = scaled(a.offsetB[0]);
    g.p3y = scaled(a.offsetB[1]);
    // The record names its pair by role and P2 is by axis, so the two fields change places for an
    // ArrayY. In both cases the shift ends up on the axis along the array and the step on the axis
    // across it.
    g.p2x = scaled(alongY ? a.rowPitch : a.rowShift);
    g.p2y = scaled(alongY ? a.rowShift : a.rowPitch);
    g.shapeA = a.shapeA;
    g.shapeB = a.shapeB;
    g.alternate = a.staggered != 0;
    return g;
}

// From the pre-rotated variant record: two pitches, then P1, P3 and P2 as reals of the unit.
ArrayGeometry variantArray(const cPart& part, const r_cPart& variant, bool alongY) {
    // The variant record gives only the eight distances. The two shapes and the alternating rows
    // still come from the part's own array record, which is why the grid version is built first.
    ArrayGeometry g = gridArray(part, alongY);
    const double* v = alongY ? variant.arrayY : variant.arrayX;
    g.pitch1 = sRealToMilli(v[0]);
    g.pitch2 = sRealToMilli(v[1]);
    g.p1x = sRealToMilli(v[2]);
    g.p1y = sRealToMilli(v[3]);
    g.p3x = sRealToMilli(v[4]);
    g.p3y = sRealToMilli(v[5]);
    g.p2x = sRealToMilli(v[6]);
    g.p2y = sRealToMilli(v[7]);
    return g;
}

std::int32_t milli(double value) {
    // Rounds halves away from zero, since a plain cast would cut toward zero: 2.5 gives 3 and -2.5
    // gives -3.
    return static_cast<std::int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

// Places every element of an array: rows (ArrayX) or columns (ArrayY) from the record's counts.
// With `flags`, the elements get the position flags of the part's corner mode.
int expandArray(NsFnLocRecord& record, const ArrayGeometry& g, bool flags) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return 0;
    const bool alongY = record.type == 3;
    // Bit 1 asks for column flags and bit 2 for row flags; 3 asks for both and 0 for none.
    int mode = part->head.rotationFlag & 3;
    if (g.shapeA != 0 && (mode == 1 || mode == 2))
        mode ^= 3;
    // Arrays with alternating rows get no position flags, whatever the corner mode says.
    const bool useColumns = flags && !g.alternate && (mode & 1);
    const bool useRows = flags && !g.alternate && (mode & 2);
    const int lines = record.rows;
    const double X = record.locX, Y = record.locY;
    // The part remover takes a KZ array as one group, from its far end: ArrayX row by row from
    // the last row, ArrayY each row from its last element.
    const bool group = flags && zp.run.kzMode && mode != 0;
    int groupNumber = 0;
    // Taken before any element is placed, so that the difference at the end is what this array
    // added to the list in this zone.
    std::size_t storedBefore = dv.stored.size();
    if (group) {
        // Group numbers start at 1, because fnMakePloc and the program names read a group of 0 as
        // no group at all.
        groupNumber = ++kz.nextGroup;
        if (groupNumber > kMaxArrayGroups) {
            zpMessage("fndivprt - The pattern has more than %d KZ arrays.", kMaxArrayGroups);
            return 0;
        }
        kz.groupCount = std::max(kz.groupCount, groupNumber);
        record.clGroup = static_cast<std::int16_t>(groupNumber);
    }
    const bool backRows = group && !alongY;
    const bool backItems = group && alongY;
    for (int ii = 1; ii <= lines; ++ii) {
        // Only the order of the visits is reversed. i and j remain the true positions, so
        // coordinates and flags are the same in both directions; with three rows taken from the
        // far end, i runs 3, 2, 1.
        const int i = backRows ? lines + 1 - ii : ii;
        // The row's true number decides its length, so an alternating array visited backwards
        // still gives its even rows their own count.
        const int items = g.alternate && i % 2 == 0 ? record.evenItems : record.oddItems;
        for (int jj = 1; jj <= items; ++jj) {
            const int j = backItems ? items + 1 - jj : jj;
            double along = 0.0, across = 0.0;
            int shape = g.shapeA;
            if (g.alternate) {
                // Only even rows are shifted, and the shift does not add up from row to row. With
                // P1 at 0, a shift of 50 and a pitch of 100, the third element of row 2 or of row
                // 4 lies at 250.
                along = (alongY ? g.p1y : g.p1x) + (i % 2 == 0 ? (alongY ? g.p2y : g.p2x) : 0.0) +
                        g.pitch1 * (j - 1);
                across = (alongY ? g.p1x : g.p1y) + (alongY ? g.p2x : g.p2y) * (i - 1);
            } else if (j % 2 == 1) {
                // Odd elements are shape A and even ones shape B, each with its own start and
                // pitch. Element 5 is the third A, at P1 plus two times pitch1; element 4 is the
                // second B, at P3 plus one time pitch2.
                along = (alongY ? g.p1y : g.p1x) + g.pitch1 * ((j - 1) / 2);
                across = (alongY ? g.p1x : g.p1y) + (alongY ? g.p2x : g.p2y) * (i - 1);
            } else {
                shape = g.shapeB;
                along = (alongY ? g.p3y : g.p3x) + g.pitch2 * (j / 2 - 1);
                across = (alongY ? g.p3x : g.p3y) + (alongY ? g.p2x : g.p2y) * (i - 1);
            }
            std::int16_t f = 0;
            // In an ArrayY the lines are the columns and the elements inside a line are the rows,
            // so i and j change roles in the two flag calls.
            if (useColumns)
                f |= alongY ? columnFlag(i, lines) : columnFlag(j, items);
            if (useRows)
                f |= alongY ? rowFlag(j, items) : rowFlag(i, lines);
            // The array's first element is marked with 64 as well, but only if it has a flag
            // already. In an ArrayX of two rows by three elements with mode 3 it gets 3 + 24 + 64
            // = 91.
            if (f != 0 && i == 1 && j == 1)
                f |= 64;
            // The flags travel in the record: fnMakePloc copies this field into the placement's
            // arrayFlags.
            record.reserved_68 = f;
            const double x = alongY ? X + across : X + along;
            const double y = alongY ? Y + along : Y + across;
            // Positions are kept as doubles and rounded only here, from the array's origin each
            // time, so rounding errors do not add up along the array.
            if (!fndivloc_part(record, shape, milli(x), milli(y)))
                return 0;
        }
    }
    // Cleared so that a later placement made from the same record does not inherit the last
    // element's flags.
    record.reserved_68 = 0;
    if (group) {
        const int zone = zp.zones.currentZone;
        if (zone >= 1 && zone <= kMaxZones)
            kz.groups[groupNumber - 1][zone - 1] =
                static_cast<std::int32_t>(dv.stored.size() - storedBefore);
    }
    return 1;
}

} // namespace

void fnLocZonePath(std::string& out, int zone, int head) {
    char name[32];
    // Zone 3 of head 1 gives LOCZN031.DAT, or ULOZN031.DAT while the unloader division runs, so
    // the two divisions do not overwrite each other's files.
    std::snprintf(name, sizeof name,
                  zp.steps.unloaderPunchDivision ? "ULOZN%02d%1d.DAT" : "LOCZN%02d%1d.DAT", zone,
                  head);
    NsMakeTempPath(name, out);
}

int fndivloc_part(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y) {
    // Combinations and arrays both place their elements through this call, so this one test sends
    // them to the unloader division or to the zone division.
    if (zp.steps.unloaderPunchDivision)
        return fndivulo_shape(record, shape, x, y);
    return fndivloc(record, shape, x, y);
}

cPloc fnMakePloc(const NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y) {
    std::int32_t sizeX = 0, sizeY = 0;
    fnShapeSize(record, shape, sizeX, sizeY);
    // Starts from zero because the whole structure is written to the location file as it stands.
    // Section 0 is also the right value for a part that is not divided.
    cPloc r{};
    r.part = record.part;
    r.shape = static_cast<std::int16_t>(shape);
    r.window = record.windowFill;
    r.x = x;
    r.y = y;
    r.sizeX = sizeX;
    r.sizeY = sizeY;
    r.arrayFlags = record.reserved_68;
    r.clCountX = record.clCount1;
    r.clCountY = record.clCount2;
    r.clId = record.clGroup;
    if (record.clGroup != 0) {
        // The first and third of these four margins are the ones fnPlacementMargins later uses as
        // the left and right margins of a group.
        for (int k = 0; k < 4; ++k)
            r.clValue[k] = record.clMargin[k];
        r.clValue[4] = record.clValue[0];
        r.clValue5 = record.clValue[1];
    }
    r.offsetFlag = record.freeAngle;
    // The field names of the two structures do not line up: offsetX and offsetY of the placement
    // take the record's sizes, and the record's offsets go to offsetData1 and offsetData2.
    if (record.freeAngle) {
        r.rotation = record.rotation;
        r.offsetData1 = record.offsetX;
        r.offsetData2 = record.offsetY;
        r.offsetX = record.sizeX;
        r.offsetY = record.sizeY;
        r.gridOffsetX = record.gridSizeX;
        r.gridOffsetY = record.gridSizeY;
    }
    return r;
}

int fndivloc(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y) {
    const RunSettings& run = zp.run;
    // Part -1 has no entry in the parts table, so it must be let through before fnPartOf can
    // reject it with a message.
    if (record.part != -1 && !fnPartOf(record.part))
        return 0;
    cPloc r = fnMakePloc(record, shape, x, y);
    const std::int32_t sizeX = r.sizeX;
    std::int32_t marginL = 0, marginM = 0;
    fnPlacementMargins(r, marginL, marginM);
    // The limits are tested with the margins included: x 1000, size 500 and margins 20 and 30 give
    // the span 980 to 1530 and a width of 550.
    const std::int32_t left = x - marginL;
    const std::int32_t right = x + sizeX + marginM;
    const std::int32_t width = sizeX + marginL + marginM;
    // fndivloc_bigshape takes the part's edges from these two fields, not from its arguments, so
    // they must be set before it is called.
    dv.left = left;
    dv.right = right;

    // A part that ends at or before the previous zone's limit is finished for this head. In nest
    // type 3 a part without a readable program for this head is passed over, neither stored nor
    // waiting, and is no failure.
    if (fnHasHead(0) && right > dv.prevUpper[0] &&
        !(run.nestType == 3 && record.part != -1 && !combiProgramReadable(r, false))) {
        if (width > dv.upperLimit) {
            std::string program;
            if (!fnPartProgramName(r, 0, program) || !fndivloc_bigshape(program, r, 0))
                return 0;
        } else {
            const std::int32_t from = isZrn() && left < 0 ? 0 : left;
            // This test must come before the limits. The first zone may store a part that ends
            // beyond its own limit, and the next zone would otherwise see that part as unfinished
            // and store or count it a second time.
            if (dv.firstZoneOption && inStoredList(r, 0)) {
                // Stored by the first zone already: done, not waiting for a later zone.
            } else if (from < dv.lower[0]) {
                waitFor(0, from);
            } else {
                bool take = right <= dv.upper[0];
                // In nest type 1 the zone that ends exactly at the sheet's edge also takes a part
                // hanging over that edge; no later limit would let it in.
                if (!take)
                    take = (isZrn() && dv.upper[0] == dv.sheetX && right > dv.sheetX) ||
                           firstZoneTakes(from, right, 0, r);
                if (take) {
                    cPloc stored = r;
                    stored.zone = zp.zones.currentZone;
                    if (!fnStoreLocZone(stored, 0))
                        return 0;
                } else {
                    waitFor(0, from);
                }
            }
        }
    }

    dv.left = left;
    dv.right = right;
    // Head 1 is decided on its own, with its own limits, and a part may be stored for one head and
    // wait for the other. The left edge is not raised to 0 here.
    if (fnHasHead(1) && right > dv.prevUpper[1] &&
        !(run.nestType == 3 && record.part != -1 && !combiProgramReadable(r, true))) {
        if (width > dv.upperLimit) {
            std::string program;
            if (!fnPartProgramName(r, 1, program) || !fndivloc_bigshape(program, r, 1))
                return 0;
        } else {
            const bool done = dv.firstZoneOption && inStoredList(r, 1);
            const bool waits =
                left < dv.lower[1] || (right > dv.upper[1] && !firstZoneTakes(left, right, 1, r));
            if (done) {
                // Stored by the first zone already.
            } else if (waits) {
                waitFor(1, left);
            } else {
                cPloc stored = r;
                stored.zone = zp.zones.currentZone;
                if (!fnStoreLocZone(stored, 1))
                    return 0;
                if (record.part == -1)
                    zp.zones.scrapRangeZone = zp.zones.currentZone;
            }
        }
    }
    return 1;
}

int fndivloc_bigshape(const std::string& program, cPloc& record, int head) {
    int lineCount = 0;
    FILE* f = fnOpenProgram("fndivloc_bigshape", program, lineCount);
    if (!f)
        return 0;
    const int type = zp.run.machineType;
    // For these machine types the marks of head 1's program hold the section's X themselves; in
    // the other cases a section begins where the sum of the lengths before it ends.
    const bool absolute =
        head == 1 && (type == 1 || type == 2 || type == 4 || type == 5 || type == 6);
    const std::int32_t left = dv.left;
    const std::int32_t right = dv.right;
    std::int32_t running = 0;
    std::int32_t lastEnd = 0; // absolute positions: where the last marked section ends
    // Tells whether lines stand below the last mark read. A mark closes the section above it, so
    // such lines form one more section without a mark of its own.
    bool content = false;
    bool stop = false;
    int result = 1;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lineCount && !stop; ++i) {
        if (!sReadSourceCode(line, f)) {
            zpMessage("%s : read error %s", "fndivloc_bigshape",
                      std::strerror(errno != 0 ? errno : ENODATA));
            result = 0;
            break;
        }
        const int pattern = nssource::patternCode(line);
        if (pattern == 28)
            break;
        std::int32_t length = 0, at = 0;
        if (!sectionMark(line, length, at)) {
            if (pattern != 27 && pattern != 48)
                content = true;
            continue;
        }
        // A negative length would move the running offset back over sections already placed, so
        // the program is refused.
        if (length < 0) {
            zpMessage("fndivloc_bigshape - A section of %s has a negative length (%d).",
                      program.c_str(), length);
            result = 0;
            break;
        }
        if (sectionTooLong(record, length)) {
            result = 0;
            break;
        }
        // With a left edge of 1000 and lengths of 500 and 300, the sections start at 1000 and 1500
        // with offsets 0 and 500; whatever follows the second mark starts at 1800 with offset 800.
        const std::int32_t start = absolute ? left + at : left + running;
        const std::int32_t offset = absolute ? at : running;
        if (!placeSection(record, head, start, start + length, offset, false, stop)) {
            result = 0;
            break;
        }
        running += length;
        lastEnd = at + length;
        content = false;
    }
    std::fclose(f);
    // After a stop the remainder is left for a later zone, and without lines below the last mark
    // there is nothing more to place.
    if (result == 0 || stop || !content)
        return result;
    // What follows the last mark runs to the part's right edge.
    const std::int32_t offset = absolute ? lastEnd : running;
    const std::int32_t start = left + offset;
    if (sectionTooLong(record, right - start))
        return 0;
    return placeSection(record, head, start, right, offset, true, stop) ? 1 : 0;
}

int fndivloc_combi(NsFnLocRecord& record) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return 0;
    // The sub-shapes differ only in shape and position; everything else in their placements comes
    // from the one record. Their offsets are in grid units and are scaled before being added.
    for (int k = 0; k < part->combi.block.placements; ++k) {
        const cPlacement& p = part->combi.places[k];
        if (!fndivloc_part(record, p.shape, record.locX + sScaleShortToMilli(p.x),
                           record.locY + sScaleShortToMilli(p.y)))
            return 0;
    }
    return 1;
}

int fndivloc_array(NsFnLocRecord& record) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return 0;
    return expandArray(record, gridArray(*part, record.type == 3), false);
}

int fndivloc_array_shape(NsFnLocRecord& record) {
    const cPart* part = fnPartOf(record.part);
    if (!part)
        return 0;
    // Numbers above 10000 point to the same table entries as the low ones: 10005 is entry 5.
    // fnPartOf has already rejected an index outside the table, so index - 1 cannot be negative.
    const int index = record.part > 10000 ? record.part - 10000 : record.part;
    // A part beyond the variant list has no real distances, so its array is built from the grid
    // record and without position flags.
    if (index > dv.variantCount)
        return expandArray(record, gridArray(*part, record.type == 3), false);
    const r_cPart& variant = dv.variants[static_cast<std::size_t>(index - 1)];
    return expandArray(record, variantArray(*part, variant, record.type == 3), true);
}

int fnStoreLocZone(const cPloc& record, int head) {
    const int zone = zp.zones.currentZone;
    std::string path;
    fnLocZonePath(path, zone, head);
    // The limit applies to the list as a whole, so the placements of both heads and of earlier
    // zones still in it count together.
    if (static_cast<int>(dv.stored.size()) >= kMaxStoredPlacements) {
        zpMessage("fnStoreLocZone - The pattern has more than %d placements to store.",
                  kMaxStoredPlacements);
        return 0;
    }
    FILE*& f = dv.locFile[head];
    if (!f) {
        // The file is created, and an old one emptied, when the first placement of a head arrives;
        // a head with none gets no file. The count of 0 only holds the place at the front until
        // fnCloseLocZones writes the real one.
        f = textfile::open(path, "w+b");
        dv.locCount[head] = 0;
        if (!f || std::fwrite(&dv.locCount[head], sizeof(std::int32_t), 1, f) != 1) {
            zpSystemError(path, errno);
            if (f)
                std::fclose(f);
            f = nullptr;
            return 0;
        }
    }
    if (std::fwrite(&record, sizeof record, 1, f) != 1) {
        zpSystemError(path, errno);
        return 0;
    }
    // Raised only after a complete write, so the count does not include a record that failed.
    ++dv.locCount[head];
    StoredPlacement s;
    s.x = record.x;
    s.y = record.y;
    s.part = record.part;
    s.shape = record.shape;
    s.head = static_cast<std::int8_t>(head);
    dv.stored.push_back(s);
    return 1;
}

// Must run before the current zone changes: fnStoreLocZone goes on writing to an open file without
// checking which zone it was opened for. A head without a file is passed over and counts as
// success.
int fnCloseLocZones() {
    int result = 1;
    for (int head = 0; head < kHeads; ++head) {
        FILE*& f = dv.locFile[head];
        if (!f)
            continue;
        std::string path;
        fnLocZonePath(path, zp.zones.currentZone, head);
        if (std::fseek(f, 0, SEEK_SET) != 0 ||
            std::fwrite(&dv.locCount[head], sizeof(std::int32_t), 1, f) != 1) {
            zpSystemError(path, errno);
            result = 0;
        }
        // Closing can fail when buffered data is written out, so its result counts too; a second
        // message is held back if the count has already failed.
        if (std::fclose(f) != 0 && result) {
            zpSystemError(path, errno);
            result = 0;
        }
        f = nullptr;
    }
    return result;
}
