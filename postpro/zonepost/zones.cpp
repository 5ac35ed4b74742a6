// Zones and clamp dead zones: the zone of a hit, the dead-zone table of a zone, the evaluation of
// a hit, the whole-pattern test, the sheet position of a zone's step files and the repositioning
// lines of the sorted source.
#include "postpro/zonepost/zonepost.h"

#include "postpro/zonepost/breakwalk.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace zonepost;

namespace {

// Each list is indexed by zone from 1 and holds offsets in thousandths. The unloader step 7 and
// the tapping steps 9, 10 and 24 keep their own; other steps share the zone list.
const std::int32_t* repoListOf(int step) {
    if (step == UPN_BREAK_STEP)
        return zp.zones.repoUnloader;
    if (step == DIV_TAP_SNG_STEP || step == DIV_TAP_BLK_STEP || step == kSortedTapStep)
        return zp.zones.repoTap;
    return zp.zones.repoList;
}

// The step kind of the penetration records.
int stepKind(int step) {
    // A break step and the path sort of its files share one kind (6 and 23, or 9 and 24), so the
    // dead-zone hits recorded while breaking are found again when the sorted files are positioned.
    switch (step) {
    case 4:
    case 22:
        return kKindTrap;
    case 6:
    case 23:
        return kKindRear;
    case 9:
    case 10:
    case 24:
        return kKindTap;
    default:
        return kKindOther;
    }
}

bool isStationLetter(char letter) {
    return letter >= 'A' && letter <= 'H';
}

double widthOfLetter(char letter) {
    // Letter 'C' gives entry 2. A letter outside A-H must not index the table, so it takes the
    // special clamp width.
    return isStationLetter(letter) ? zp.mach.clampWidth[letter - 'A'] : zp.mach.spClampWidth;
}

// An int32 of the machine record at a byte offset.
std::int32_t machineIntZones(std::size_t offset) {
    std::int32_t v;
    // Copied bytewise because the offset need not be aligned for an int32: the callers pass 90 and
    // 150, neither a multiple of 4.
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&zp.mach.machine) + offset, sizeof v);
    return v;
}

double inUnits(double thousandths) {
    return thousandths / 1000.0;
}

bool reservedTool(const NsToolEntry& tool) {
    return sIsReservedToolNo(tool.tool_no, zp.mach.machine);
}

// Whether a recorded deepest hit of the zone lies in a clamp's dead zone at the trial position.
bool collides(int kind, int zone, double position) {
    for (int i = 0; i < kMaxClamps; ++i) {
        const Penetration& p = zp.zones.penetration[kind][zone][i];
        const struct {
            char letter;
            float x;
        } sides[] = {{p.leftLetter, p.leftX}, {p.rightLetter, p.rightX}};
        for (const auto& side : sides) {
            // A zero letter marks a side without a recorded hit.
            if (side.letter == 0)
                continue;
            const double w = widthOfLetter(side.letter);
            for (int j = 0; j < zp.mach.numClamps; ++j) {
                // Every recorded hit is tried against every clamp, since a shift that frees a hit
                // from one clamp can bring the next clamp over it. Clamp 100 at position 35 with
                // width 30 blocks X 105 to 165, both ends included.
                const double c = zp.mach.clamps[j] + position;
                if (side.x >= c - w && side.x <= c + w)
                    return true;
            }
        }
    }
    return false;
}

// A clamp-class-1 file punched at its zone's own position: the division is incomplete (a batch
// run records error 22 instead of the message and ends with 3).
void reportNoPosition(const char* text) {
    if (fnIsBatchRun())
        NsWriteBatPtrnErr(zp.run.patNo, 22);
    else
        disp_error(text);
    // The caller goes on with the zone's own position, so this flag is what carries the failure to
    // the end of the run.
    zp.run.incomplete = 1;
}

// The carriage limits of the moves: the reach with per-tool reach, else the first travel entry.
void carriageLimits(std::int32_t& u, std::int32_t& v) {
    // u receives the upper limit and v the lower one, both relative to the sheet position and in
    // integer units.
    if (zp.mach.perToolReach) {
        u = sRealToUnit(zp.mach.maxReach);
        v = sRealToUnit(zp.mach.minReach);
    } else {
        u = sRealToUnit(zp.mach.upper[0]);
        v = sRealToUnit(zp.mach.lower[0]);
    }
}

int writeMoveLine(std::int32_t x, std::int32_t y, std::int32_t distance, char firstMove) {
    const int type = zp.run.machineType;
    if (type == 2 || type == 4) {
        // Types 2 and 4 take inch values with one more digit, so 1234 is written as 12340; the
        // pattern 8 line below is not scaled.
        const int scale = zp.run.inch ? 10 : 1;
        SourceLine line(312);
        line.add(307, x * scale);
        line.add(308, y * scale);
        line.add(322, distance * scale);
        line.add(336, 0);
        if (type == 4)
            line.add(363, firstMove == 'N' ? 0 : 1);
        return sStoreSortedSrc(line.data());
    }
    SourceLine line(8);
    line.add(1, x);
    line.add(2, y);
    line.add(26, distance);
    line.add(44, zp.mach.perToolReach ? 'Y' : 'N');
    line.add(85, firstMove);
    return sStoreSortedSrc(line.data());
}

} // namespace

void sInitHitAttr(HitAttr& attr) {
    // Zone 0 means no hit yet, so the first hit evaluated does not count as a zone change. The
    // reversed minimum and maximum let that hit set both.
    attr = HitAttr{};
}

void sDebugDump(const HitAttr& /*attr*/, double /*x*/, double /*y*/) {}

int fnTravelEntry(int tool) {
    if (!zp.mach.perToolReach)
        return 0;
    // Tool 305 gives entry 4. Tool 100 (-1) and tool 220 (19) fall outside the table and use entry
    // 0.
    const int entry = tool % 100 - 1;
    return entry >= 0 && entry < kTravelEntries ? entry : 0;
}

// Steps up to 11 test just the zone being divided, and a hit outside its travel is an error. Later
// steps search the finished zones. Returns -1 after the message.
int sGetZoneNo(double x, int tool) {
    const ZoneState& z = zp.zones;
    std::int32_t b = sRealToUnit(x);
    // The first zone has nothing before it, so a hit slightly left of the sheet is looked up as if
    // it were at 0.
    if (z.currentZone == 1 && b < 0)
        b = 0;
    const std::int32_t travel = zp.mach.travel[fnTravelEntry(tool)];
    const int step = zp.steps.currentStep;
    const std::int32_t* list = repoListOf(step);
    if (step > kMaxBreakStep) {
        // Searched from the last zone down, so where two zones overlap the later one wins: with
        // offsets 0 and 1000 and a travel of 1250, X 1100 belongs to zone 2.
        for (int k = std::min<int>(z.numZones, kMaxZones); k >= 1; --k)
            if (list[k] <= b && b <= list[k] + travel)
                return k;
    } else if (z.currentZone >= 1 && z.currentZone <= kMaxZones) {
        const std::int32_t o = list[z.currentZone];
        if (o <= b && b <= o + travel)
            return z.currentZone;
    }
    // The zone number may itself be what is wrong, so it is checked before it indexes the list for
    // the message.
    const long offset = z.currentZone >= 0 && z.currentZone <= kMaxZones ? list[z.currentZone] : 0L;
    zpMessage("sGetZoneNo - Fatal error. StepNo=%d zoneNo=%d numZone=%d x=%.3f repoList[]=%ld",
              step, z.currentZone, z.numZones, x, offset);
    return -1;
}

// Must run for a line before its hits are evaluated, because sDeadZoneTable reads the letter left
// here. The letter stays 0 when the tool has no saved station or is not turned.
void sSetDeadZoneLetter(const unsigned char* line, const NsToolEntry& tool) {
    zp.zones.activeLetter = 0;
    if (tool.saved_station == '0' || tool.saved_station == 0)
        return;
    bool turned = false;
    if (tool.auto_index) {
        // Only the first 16 items are searched for a tool angle.
        const int length = line[0];
        int at = kNsSourceLineMin;
        // An item is a two-byte code followed by a four-byte value, or by a fixed-length text.
        // Text items count towards the 16, and an item cut off by the line's end stops the search.
        for (int n = 0; n < 16 && at + 2 <= length; ++n) {
            const int code = nssource::itemCode(line, at);
            if (code == kNsTextItem) {
                at += 2 + kNsTextItemLength;
                continue;
            }
            if (at + 6 > length)
                break;
            if (code == 15 && nssource::itemValue(line, at) != 0) {
                turned = true;
                break;
            }
            at += 6;
        }
    } else {
        // Without auto index the line cannot turn the tool, so the angle of its table entry
        // decides.
        turned = tool.angle != 0.0f;
    }
    if (turned)
        zp.zones.activeLetter = tool.saved_station;
}

int sDeadZoneTable(DeadZoneTable& table, int zone, const NsToolEntry& tool) {
    const MachineValues& m = zp.mach;
    table = DeadZoneTable{};
    // Class 0 asks for the zone's own position, the one without a shift. Dead zones are thus
    // measured where the zone is first tried, and the depths recorded from them are relative to
    // it.
    table.offset = sGetRepoPos(zone, 0, zp.steps.currentStep);
    double width;
    double depth;
    const char own = tool.station;
    if (reservedTool(tool)) {
        width = m.spClampWidth;
        depth = m.spClampDepth;
    } else {
        char letter = own;
        if (tool.saved_station != '0' && tool.saved_station != 0 && zp.zones.activeLetter != 0)
            letter = zp.zones.activeLetter;
        width = widthOfLetter(letter);
        // The depth follows the letter just when both the station and the letter in use are A-H;
        // otherwise station F's depth stands in.
        depth = isStationLetter(own) && isStationLetter(letter) ? m.clampDepth[letter - 'A']
                                                                : m.clampDepth['F' - 'A'];
    }
    table.depth = depth;
    table.count = m.numClamps;
    for (int i = 0; i < m.numClamps; ++i) {
        // With offset 500, a clamp at 200 and width 50, the dead zone runs from X 650 to 750.
        table.low[i] = table.offset + m.clamps[i] - width;
        table.high[i] = table.offset + m.clamps[i] + width;
    }
    // Testing the first and last clamp is enough as long as the clamps are held in ascending
    // order.
    if (m.numClamps > 0 && (table.offset + m.clamps[0] < 0.0 ||
                            table.offset + m.clamps[m.numClamps - 1] > zp.run.sheetX)) {
        // The message appears once, but later calls still fail and mark the run incomplete.
        if (!zp.zones.clampOutReported) {
            zp.zones.clampOutReported = 1;
            disp_error("Clamp position is out of material.\nPlease check clamp position setting.");
            if (fnIsBatchRun())
                disp_error("Couldn't complete batch process.\nPlease discard existing output of "
                           "this MRP.");
        }
        zp.run.incomplete = 1;
        return -1;
    }
    return 0;
}

// Returns the clamp number from 1 for a hit in a dead zone, -1 for a hit low enough but beside the
// clamps, and 0 above the clamp depth. Hits exactly on an edge or at the depth count as inside.
int sInDeadZone(const DeadZoneTable& table, double x, double y) {
    if (y > table.depth)
        return 0;
    for (int i = 0; i < table.count; ++i)
        if (x >= table.low[i] && x <= table.high[i])
            return i + 1;
    return -1;
}

// Evaluates one hit. The zone, the extremes and the band gather over successive hits until
// sInitHitAttr, while zoneChanged and clampClass describe this hit alone. On -1 the attribute may
// be partly updated.
int sUpdateAttr(HitAttr& attr, double x, double y, const NsToolEntry& tool) {
    if (x > zp.run.sheetX + zp.mach.overflowAllowance) {
        disp_error("sUpdateAttr - Punching X position overflow the maximum punching area.\n "
                   "Please change the sheet size.");
        return -1;
    }
    // Across the sheet the same allowance holds, on either side: a hit beyond it punches no
    // sheet of this pattern (a move that punches nothing may go where the travel lets it).
    if (brk::current.punches &&
        (y > zp.run.sheetY + zp.mach.overflowAllowance || y < -zp.mach.overflowAllowance)) {
        disp_error("sUpdateAttr - Punching Y position overflow the maximum punching area.\n "
                   "Please change the sheet size.");
        return -1;
    }
    const float fx = static_cast<float>(x);
    if (fx < attr.minX)
        attr.minX = fx;
    if (fx > attr.maxX)
        attr.maxX = fx;
    attr.zoneChanged = 0;
    attr.clampClass = 0;
    const int zone = sGetZoneNo(x, tool.tool_no);
    if (zone < 0)
        return -1;
    DeadZoneTable table;
    if (sDeadZoneTable(table, zone, tool) != 0)
        return -1;
    const int clamp = sInDeadZone(table, x, y);
    // Includes -1: the band covers hits beside the clamps as well as those in a dead zone.
    if (clamp != 0) {
        attr.band = 1;
        if (fx < attr.bandMinX)
            attr.bandMinX = fx;
        if (fx > attr.bandMaxX)
            attr.bandMaxX = fx;
    }
    if (clamp > 0) {
        // Step 11 and work chute parts do not go on to clamp class 1. The flag records why the hit
        // was refused, as the return value is the same as for other failures.
        if (zp.steps.currentStep == QVT_BREAK_STEP) {
            zp.zones.deadZoneHitStep11 = 1;
            return -1;
        }
        if (zp.zones.workChutePart) {
            zp.zones.workChuteDeadZoneHit = 1;
            return -1;
        }
        attr.clampClass = 1;
        const int kind = stepKind(zp.steps.currentStep);
        Penetration& p = zp.zones.penetration[kind][zone][clamp - 1];
        // The distance from the low edge is how far the clamps must move in the positive direction
        // to clear this hit; the distance to the high edge serves the negative direction. For a
        // dead zone 650 to 750 and a hit at 670 these are 20 and 80.
        const double left = x - table.low[clamp - 1];
        if (left > p.leftDepth) {
            p.leftDepth = static_cast<float>(left);
            p.leftLetter = tool.station;
            p.leftX = fx;
        }
        const double right = table.high[clamp - 1] - x;
        if (right > p.rightDepth) {
            p.rightDepth = static_cast<float>(right);
            p.rightLetter = tool.station;
            p.rightX = fx;
        }
        // The tool is kept with each extreme because, with per-tool reach, the travel limits
        // depend on it; sGetRepoPos looks them up by these numbers.
        DeadZoneExtent& e = zp.zones.extent[kind][zone];
        if (fx < e.xLeft) {
            e.xLeft = fx;
            e.toolLeft = tool.tool_no;
        }
        if (fx > e.xRight) {
            e.xRight = fx;
            e.toolRight = tool.tool_no;
        }
    }
    if (zone != attr.zone) {
        // Leaving zone 0 is the first hit, not a change.
        if (attr.zone != 0)
            attr.zoneChanged = 1;
        attr.zone = static_cast<std::int8_t>(zone);
    }
    sDebugDump(attr, x, y);
    return 0;
}

// Returns the current zone when the whole box can be punched from its own position clear of the
// clamp depth, else 0. A clamp outside the sheet also gives 0.
int sFitZone(const PatternBox& box, const NsToolEntry& tool) {
    const MachineValues& m = zp.mach;
    double low;
    double high;
    if (reservedTool(tool)) {
        const double t = inUnits(machineIntZones(150) + m.margin);
        low = m.lower[0] + t;
        high = m.upper[0] + t;
    } else {
        const int e = fnTravelEntry(tool.tool_no);
        low = m.lower[e];
        high = m.upper[e];
    }
    const int zone = zp.zones.currentZone;
    DeadZoneTable table;
    if (sDeadZoneTable(table, zone, tool) != 0)
        return 0;
    // The lowest hit must lie strictly above the depth, matching sInDeadZone, where a hit exactly
    // at the depth still counts as low.
    if (table.offset + low <= box.minX && table.offset + high >= box.maxX &&
        (m.numClamps == 0 || box.minY > table.depth))
        return zone;
    return 0;
}

// Gives the sheet position for a zone's files. Class 0 uses the zone's offset; class 1 shifts it
// until the clamps clear the recorded hits, so those hits must have been recorded by sUpdateAttr
// first. A zone out of range gives 0.
double sGetRepoPos(int zone, int clamp, int step) {
    if (zone < 0 || zone > kMaxZones)
        return 0.0;
    const double base = inUnits(repoListOf(step)[zone]);
    if (clamp == 0 || step == UPN_BREAK_STEP)
        return base;
    const MachineValues& m = zp.mach;
    const int kind = stepKind(step);
    double deepestLeft = 0.0;
    double deepestRight = 0.0;
    // All clamps move together, so the shift must cover the deepest hit over all of them.
    for (int i = 0; i < kMaxClamps; ++i) {
        const Penetration& p = zp.zones.penetration[kind][zone][i];
        deepestLeft = std::max(deepestLeft, static_cast<double>(p.leftDepth));
        deepestRight = std::max(deepestRight, static_cast<double>(p.rightDepth));
    }
    // Dead zones include their edges, so a shift of exactly the depth would still touch the hit;
    // this clearance takes it past.
    const double e = zp.run.inch ? 0.002 : 0.02;
    const DeadZoneExtent& ext = zp.zones.extent[kind][zone];
    double low = m.lower[0];
    double high = m.upper[0];
    if (m.perToolReach) {
        low = m.lower[fnTravelEntry(ext.toolLeft)];
        high = m.upper[fnTravelEntry(ext.toolRight)];
    }
    if (step == DIV_TAP_SNG_STEP || step == DIV_TAP_BLK_STEP || step == kSortedTapStep) {
        low += inUnits(machineIntZones(150) + m.margin);
        high += inUnits(machineIntZones(90) - m.margin);
    }
    // With base 1000 and a deepest left hit of 20 the metric result is 1020.02.
    const double positive = base + deepestLeft + e;
    double result;
    if (m.numClamps == 0) {
        result = positive;
    } else if (m.halfClampWidth + m.clamps[m.numClamps - 1] + positive <= zp.run.sheetX &&
               positive + low <= ext.xLeft && !collides(kind, zone, positive)) {
        result = positive;
    } else {
        const double negative = base - deepestRight - e;
        // The mirror case: the first clamp must stay on the sheet and the rightmost hit within the
        // upper limit.
        if (m.clamps[0] + negative - m.halfClampWidth >= 0.0 && negative + high >= ext.xRight &&
            !collides(kind, zone, negative)) {
            result = negative;
        } else {
            reportNoPosition("Can't conclude positive reposition to avoid clamp dead zone.\nPlease "
                             "change the clamp position.");
            return base;
        }
    }
    // Both ends are tested for whichever shift was chosen. With no dead-zone hit recorded the
    // extremes keep their reversed start values and pass.
    if (result + low <= ext.xLeft && result + high >= ext.xRight)
        return result;
    reportNoPosition(
        "Can't conclude reposition to avoid clamp dead zone.\nPlease change the clamp position.");
    return base;
}

// Writes the way from current to target as one or more moves of at most a stroke. Integer units
// let the remainder reach exactly zero. Returns 0, -1 when a laser mode line fails, or -2 when a
// move line fails.
int sWriteMoveRepo(double target, double current) {
    const MachineValues& m = zp.mach;
    std::int32_t cur = sRealToUnit(current);
    std::int32_t l = sRealToUnit(target) - cur;
    std::int32_t remaining = std::abs(l);
    const std::int32_t stroke = sRealToUnit(m.xStroke);
    std::int32_t u = 0;
    std::int32_t v = 0;
    carriageLimits(u, v);
    const std::int32_t sheet = sRealToUnit(zp.run.sheetX);
    const std::int32_t margin = sRealToUnit(m.repoMargin);
    const std::int32_t halfPad = sRealToUnit(m.halfPad);
    // Laser mode is switched off before the first move and on again after the last; without a
    // distance to move neither line is written.
    const bool laser = zp.sorted.laserMode != 0 && remaining >= 1;
    // Unlike the other store functions used here, this one reports failure with 0.
    if (laser && !sStoreLaserModeSrc(0))
        return -1;
    int result = 0;
    while (remaining >= 1) {
        // Without other limits a way of 2500 with stroke 1000 becomes 1000, 1000 and 500.
        std::int32_t r = l >= 0 ? stroke : -stroke;
        if (remaining < stroke)
            r = l;
        std::int32_t x;
        if (l >= 0) {
            x = cur + u;
            // Near the sheet's end the carriage point is drawn back inside the margin, and the
            // move is shortened so the point stays within the lower limit afterwards. With cur
            // 1000, u 1250, v 0, sheet 2000 and margin 50, x becomes 1950 and r at most 950.
            if (x + margin > sheet) {
                x = sheet - margin;
                if (x < halfPad)
                    x = halfPad;
                r = std::min(r, x - v - cur);
            }
            // A move that cannot go the way it should gains nothing.
            if (r < 0)
                r = 0;
        } else {
            x = cur + v;
            if (x - margin < 0) {
                x = margin;
                // The same at the sheet's start: after the move the point at the margin must still
                // lie within the upper limit.
                if (std::abs(r) > cur + u - x)
                    r = -(cur + u - x);
            }
            if (r > 0)
                r = 0;
        }
        // A move limited to nothing would repeat forever, so the loop ends with cur at the
        // position reached.
        if (r == 0)
            break;
        std::int32_t y = sRealToUnit(m.repoY);
        // Tools 100-199 shift the Y by the offset upwards and tools 300-399 downwards; tool 215,
        // for example, uses repoY itself.
        const int group = zp.sorted.currentTool / 100;
        if (group == 1)
            y += sRealToUnit(m.repoYOffset);
        else if (group == 3)
            y -= sRealToUnit(m.repoYOffset);
        const char firstMove = zp.zones.firstMove && zp.run.byte136 != 0 ? 'N' : 'Y';
        // Cleared whatever byte136 says, so 'N' can appear on the first move alone.
        zp.zones.firstMove = 0;
        if (writeMoveLine(x, y, r, firstMove) != 0) {
            disp_error("sWriteMoveRepo : write error");
            result = -2;
            break;
        }
        l -= r;
        cur += r;
        remaining -= std::abs(r);
    }
    // Records the position reached rather than the target, also after a write error, because
    // sRepoTo starts the next move from it.
    zp.zones.sheetPosition = NsMilliToReal(cur);
    if (laser && result == 0 && !sStoreLaserModeSrc(1))
        return -1;
    return result;
}

int sRepoTo(double target) {
    // Compared in integer units, so a rounding difference between the two doubles writes no line.
    if (sRealToUnit(target) == sRealToUnit(zp.zones.sheetPosition))
        return 0;
    return sWriteMoveRepo(target, zp.zones.sheetPosition) == 0 ? 0 : -1;
}
