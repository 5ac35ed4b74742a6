// The join of the step files into the sorted source: zone by zone or step by step, window 1
// before window 0, with the repositioning moves between zones and the parking moves and
// laser-mode lines around the tapping and laser steps.
#include "postpro/zonepost/zonepost.h"

#include "datalib/nssource.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstdlib>
#include <cstring>

using namespace zonepost;

namespace {

// Copies four bytes from a byte offset into the machine record. The offsets used here, such as 94,
// 150 and 366, are not multiples of four, so memcpy is used where a direct integer read could be
// misaligned. Nothing checks the offset: the caller must keep offset plus four inside the record.
std::int32_t machineIntJoin(std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&zp.mach.machine) + offset, sizeof v);
    return v;
}

// This field is 16 bits wide, so machineIntJoin would also take in the two bytes after it.
int unloaderTool() {
    std::int16_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&zp.mach.machine) + 420, sizeof v);
    return v;
}

// A missing count record is treated like an empty step, so callers can skip it without opening a
// file.
bool hasLines(int zone, int clamp, int window, int step, int level) {
    const StepFileCount* count = fnGetFileInfo(zone, clamp, window, step, level);
    return count && count->lineCount > 0;
}

// Moves the sheet to the position of a zone, clamp class and step when it is not there; 0 or -1.
int repositionTo(int zone, int clamp, int step) {
    const double target = sGetRepoPos(zone, clamp, step);
    // Both positions are converted to units before the comparison, so doubles that differ by less
    // than the conversion can show cause no move.
    if (sRealToUnit(target) == sRealToUnit(zp.zones.sheetPosition))
        return 0;
    return sWriteMoveRepo(target, zp.zones.sheetPosition) != 0 ? -1 : 0;
}

// Machine types outside this list get neither parking moves nor laser-mode lines.
bool parkingMachine() {
    const int type = zp.run.machineType;
    return type == 1 || type == 3 || type == 5 || type == 6;
}

// The parking point of a second head: halfway along the travel beyond the head's offset.
int park(std::int32_t headOffset) {
    // With the sheet at 1000, fields 94 and 34 holding 300 and 100, and a head offset of 200, x is
    // 1000 + 600 / 2 = 1300. The integer division drops an odd half.
    const std::int32_t x = sRealToUnit(zp.zones.sheetPosition) +
                           (machineIntJoin(94) + headOffset + machineIntJoin(34)) / 2;
    const std::int32_t y = (machineIntJoin(154) + machineIntJoin(174)) / 2;
    zp.sorted.parkingMove = 1;
    // The result is kept so that the parking flag is cleared on failure too; otherwise later moves
    // would be stored with it still set.
    const int result = sStoreMoveCmd(x, y);
    zp.sorted.parkingMove = 0;
    return result;
}

bool zoneByZone() {
    // A nonzero setting forces the zone order. Zero or text that is no number does not forbid it:
    // the machine test below still decides.
    const std::optional<std::string> setting = NstRegi_getenv("ZONE_BY_ZONE");
    if (setting && std::atoi(setting->c_str()) != 0)
        return true;
    const int type = zp.run.machineType;
    const int unloader = zp.run.unloader;
    return (type == 0 || type == 1 || type == 6) && zp.run.nestType == 2 &&
           (unloader == 2 || unloader == 4 || unloader == 5);
}

} // namespace

// Copies one step file line by line into the sorted source, applying the tool changes its lines
// call for. Returns 0 or a negative code, and closes the file on each path that got past opening.
int fnCatBrokenSrc(int zone, int clamp, int window, int step, int level) {
    if (!fnStepFile(zone, clamp, window, step, level)) {
        const int opened = fnOpenRfile(zone, clamp, window, step, level);
        if (opened == -2 || opened == -1)
            return -1;
        if (opened != 0)
            return -3;
    }
    FILE* f = fnStepFile(zone, clamp, window, step, level);
    std::string path;
    fnGetTmpSrcPath(path, zone, clamp, window, step, level);
    NsSourceHead head;
    // The file may have been open already with its position elsewhere, so reading starts again
    // from the head.
    if (!f || std::fseek(f, 0, SEEK_SET) != 0) {
        zpMessage("fnCatBrokenSrc : seek error %s", path.c_str());
        fnCloseRfileInfo(zone, clamp, window, step, level);
        return -2;
    }
    if (std::fread(&head, sizeof head, 1, f) != 1) {
        zpMessage("fnCatBrokenSrc : read error %s", path.c_str());
        fnCloseRfileInfo(zone, clamp, window, step, level);
        return -3;
    }
    // The count in the head bounds the loop, not the end of the file, so a file shorter than its
    // count ends with -4.
    const int lines = head.line_count[0];
    int result = 0;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; i < lines; ++i) {
        if (sReadSourceCode(line, f) == 0) {
            zpMessage("fnCatBrokenSrc : read error %s", path.c_str());
            result = -4;
            break;
        }
        if (step == UPN_BREAK_STEP) {
            const bool unloading = nssource::patternCode(line) == 5;
            // A tool command goes out just when the mode changes. Starting from mode 0, pattern
            // codes 5, 5, 3, 5 give commands before the first, third and fourth lines.
            if (unloading != (zp.sorted.unloaderToolMode != 0)) {
                if (sStoreTnoCmd(unloaderTool()) != 0) {
                    result = -6;
                    break;
                }
                zp.sorted.unloaderToolMode = unloading ? 1 : 0;
            }
        }
        // Zero and reserved numbers leave currentTool at the last ordinary tool.
        const std::int32_t tool = itemOf(line, 37);
        if (tool != 0 && !sIsReservedToolNo(tool, zp.mach.machine))
            zp.sorted.currentTool = tool;
        if (sStoreSortedSrc(line) != 0) {
            zpMessage("fnCatBrokenSrc : write error");
            result = -5;
        }
    }
    fnCloseRfileInfo(zone, clamp, window, step, level);
    return result;
}

// Joins a step's clamp classes in rising order. A class without lines is passed over before its
// position is looked up, so it causes no move.
int fnCatStepRepo(int zone, int window, int step, int level) {
    for (int clamp = 0; clamp < kClampClasses; ++clamp) {
        if (!hasLines(zone, clamp, window, step, level))
            continue;
        const double target = sGetRepoPos(zone, clamp, step);
        if (sRealToUnit(target) != sRealToUnit(zp.zones.sheetPosition)) {
            // Unloader mode is ended before the sheet moves. With the flag back at 0, the next
            // line of pattern code 5 requests the unloader tool again.
            if (step == UPN_BREAK_STEP && zp.sorted.unloaderToolMode != 0) {
                if (sStoreTnoCmd(unloaderTool()) != 0)
                    return -1;
                zp.sorted.unloaderToolMode = 0;
            }
            if (sWriteMoveRepo(target, zp.zones.sheetPosition) != 0)
                return -2;
        }
        if (fnCatBrokenSrc(zone, clamp, window, step, level) != 0)
            return -4;
    }
    return 0;
}

int fnCatTapSteps(int zone, int window, int level) {
    for (int clamp = 0; clamp < kClampClasses; ++clamp) {
        if (!hasLines(zone, clamp, window, kSortedTapStep, level) &&
            !hasLines(zone, clamp, window, DIV_TAP_BLK_STEP, level))
            continue;
        // Both tapping files share the position of DIV_TAP_BLK_STEP, so one move serves the pair.
        if (repositionTo(zone, clamp, DIV_TAP_BLK_STEP) != 0)
            return -1;
        const std::int32_t tapOffset = machineIntJoin(150);
        if (parkingMachine() && zp.sorted.lineWritten && park(tapOffset) != 0)
            return -2;
        // Cleared after the first parking so that the test behind the two joins does not answer
        // for earlier lines.
        zp.sorted.lineWritten = 0;
        if (hasLines(zone, clamp, window, kSortedTapStep, level) &&
            fnCatBrokenSrc(zone, clamp, window, kSortedTapStep, level) != 0)
            return -3;
        if (hasLines(zone, clamp, window, DIV_TAP_BLK_STEP, level) &&
            fnCatBrokenSrc(zone, clamp, window, DIV_TAP_BLK_STEP, level) != 0)
            return -4;
        if (parkingMachine() && zp.sorted.lineWritten) {
            if (park(tapOffset) != 0)
                return -5;
            zp.sorted.lineWritten = 0;
        }
    }
    return 0;
}

int fnCatLaserStep(int zone, int window, int level) {
    // The scrap range zone passes through in window 0 even without laser lines, so its move and
    // laser-mode lines are still written.
    const bool scrapZone =
        zp.run.scrapRangeFlag != 0 && zone == zp.zones.scrapRangeZone && window == 0;
    if (!hasLines(zone, 0, window, kLaserStep, level) && !scrapZone)
        return 0;
    if (repositionTo(zone, 0, kLaserStep) != 0)
        return -2;
    const std::int32_t laserOffset = machineIntJoin(366);
    if (parkingMachine()) {
        if (zp.sorted.lineWritten && park(laserOffset) != 0)
            return -3;
        // This call reports success as 1, unlike the neighbouring calls, where 0 is success.
        if (sStoreLaserModeSrc(1) != 1)
            return -4;
    }
    zp.sorted.laserDwell = zp.run.machineType == 3 ? 1 : 0;
    zp.sorted.lineWritten = 0;
    const int joined = hasLines(zone, 0, window, kLaserStep, level)
                           ? fnCatBrokenSrc(zone, 0, window, kLaserStep, level)
                           : 0;
    // Reset before the result is tested, so a failed join cannot leave the dwell on for later
    // steps.
    zp.sorted.laserDwell = 0;
    if (joined != 0)
        return -5;
    if (parkingMachine()) {
        if (zp.sorted.lineWritten && park(laserOffset) != 0)
            return -6;
        if (sStoreLaserModeSrc(0) != 1)
            return -7;
    }
    return 0;
}

// Runs the whole join and returns 1 if a step failed, 0 otherwise. A failure is remembered in
// failed, while the remaining steps and zones are still attempted.
int fnCatSortedSrc() {
    zp.steps.currentStep = kJoinStep;
    zp.sorted.lineWritten = 0;
    const int zones = std::min<int>(zp.zones.numZones, kMaxZones);
    const int unloaderZones = std::min<int>(zp.zones.numUnloaderZones, kMaxZones);
    const int levels = std::min<int>(zp.steps.numSeqLevels, kSeqLevels);
    const int type = zp.run.machineType;
    bool failed = false;
    // Steps 5, tapping, laser and 4 of a zone's level; false at the first failure.
    auto front = [&](int zone, int window, int level) {
        // The chain fixes the order within a level and stops at the first failure.
        const bool ok = fnCatStepRepo(zone, window, kBlockCatStep, level) == 0 &&
                        fnCatTapSteps(zone, window, level) == 0 &&
                        fnCatLaserStep(zone, window, level) == 0 &&
                        fnCatStepRepo(zone, window, TRAP_BREAK_STEP, level) == 0;
        failed = failed || !ok;
        return ok;
    };
    auto one = [&](int zone, int window, int step, int level) {
        const bool ok = fnCatStepRepo(zone, window, step, level) == 0;
        failed = failed || !ok;
        return ok;
    };
    if (zoneByZone()) {
        const bool forced = type == 0 || type == 1 || type == 6;
        for (int zone = 1; zone <= zones; ++zone) {
            for (int window = 1; window >= 0; --window) {
                // The condition does the work. If level 1 of 3 fails, level 2 is not joined, but
                // the rear step still starts from level 0.
                for (int level = 0; level < levels && front(zone, window, level); ++level) {
                }
                for (int level = 0; level < levels && one(zone, window, kSortedRearStep, level);
                     ++level) {
                }
                // The machine test in zoneByZone excludes type 5, so this branch is reached
                // through the ZONE_BY_ZONE setting.
                if (type == 5) {
                    zp.sorted.unloaderToolMode = 0;
                    for (int level = 0; level < levels && one(zone, window, UPN_BREAK_STEP, level);
                         ++level) {
                    }
                }
                // This step has level 0 alone. A failure in window 1 also skips window 0 of the
                // zone, then the next zone follows.
                if (forced && !one(zone, window, QVT_BREAK_STEP, 0))
                    break;
            }
        }
    } else {
        for (int window = 1; window >= 0; --window) {
            for (int zone = 1; zone <= zones; ++zone)
                for (int level = 0; level < levels && front(zone, window, level); ++level) {
                }
            // The rear step runs backwards, starting at the zone where the front steps ended: with
            // three zones, 1, 2, 3 and then 3, 2, 1.
            for (int zone = zones; zone >= 1; --zone)
                for (int level = 0; level < levels && one(zone, window, kSortedRearStep, level);
                     ++level) {
                }
            if (type == 5) {
                zp.sorted.unloaderToolMode = 0;
                for (int zone = 1; zone <= unloaderZones; ++zone)
                    for (int level = 0; level < levels && one(zone, window, UPN_BREAK_STEP, level);
                         ++level) {
                    }
            }
        }
    }
    return failed ? 1 : 0;
}
