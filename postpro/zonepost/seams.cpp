// Seams: what later pieces of the post-processor replace (outside/README.md lists each). Until
// then the path sort keeps the order of the division and the join copies the step files in a plain
// order.
#include "postpro/zonepost/zonepost.h"

#include "outside/nstnotice/nstnotice.h"

using namespace zonepost;

namespace {

// Copies one step file into the sorted source, its tool becoming the current tool; the sheet is
// first moved to the position of the file's zone and clamp class.
int joinStepFile(int zone, int clamp, int window, int step, int level) {
    const StepFileCount* count = fnGetFileInfo(zone, clamp, window, step, level);
    if (!count || count->lineCount <= 0)
        return 0;
    const double target = sGetRepoPos(zone, clamp, step);
    // The two positions are compared after conversion to units, not as doubles, so a difference
    // that vanishes in the conversion writes no move.
    if (sRealToUnit(target) != sRealToUnit(zp.zones.sheetPosition) &&
        sWriteMoveRepo(target, zp.zones.sheetPosition) != 0)
        return -2;
    // Opening reads the line count again from the file's head into the record that count points
    // to, so the loop below runs to that number.
    if (fnOpenRfile(zone, clamp, window, step, level) != 0)
        return -1;
    FILE* f = fnStepFile(zone, clamp, window, step, level);
    int result = 0;
    unsigned char line[kNsSourceLineMax];
    for (int i = 0; f && i < count->lineCount; ++i) {
        if (sReadSourceCode(line, f) == 0) {
            result = -4;
            break;
        }
        // A reserved tool number is copied with its line but does not become the current tool, the
        // same rule as in sStoreTnoCmd.
        const std::int32_t tool = itemOf(line, 37);
        if (tool != 0 && !sIsReservedToolNo(tool, zp.mach.machine))
            zp.sorted.currentTool = tool;
        // A failed store is remembered and copying goes on, whereas a failed read ends the loop;
        // both still reach the close below.
        if (sStoreSortedSrc(line) != 0)
            result = -5;
    }
    fnCloseRfileInfo(zone, clamp, window, step, level);
    return result;
}

int joinStep(int zone, int window, int step, int level) {
    int result = 0;
    for (int clamp = 0; clamp < kClampClasses; ++clamp)
        if (const int r = joinStepFile(zone, clamp, window, step, level))
            result = r;
    return result;
}

} // namespace

// Copies the non-empty files of the source step to the names of the destination step. No counts
// are set: step pairs such as 1 and 20 share one table in fnStepTable, so the count of one serves
// the other.
int sCallHitOrder(int sourceStep, int destinationStep, int /*pathSortFlag*/) {
    StepState& s = zp.steps;
    s.currentStep = static_cast<std::int16_t>(destinationStep);
    const int levels = std::min<int>(s.numSeqLevels, kSeqLevels);
    // One position per combination, levels outermost and zones innermost, from the saved one on.
    const int total = levels * kWindows * kClampClasses * kMaxZones;
    // Zones count from 1, the other three from 0: zone 1, class 0, window 0, level 0 gives 0, and
    // zone 1 of class 1 gives kMaxZones. The loop undoes this with remainders.
    int at = ((s.sortLevel * kWindows + s.sortWindow) * kClampClasses + s.sortClamp) * kMaxZones +
             (s.sortZone - 1);
    for (; at < total; ++at) {
        const int zone = at % kMaxZones + 1;
        const int clamp = at / kMaxZones % kClampClasses;
        const int window = at / (kMaxZones * kClampClasses) % kWindows;
        const int level = at / (kMaxZones * kClampClasses * kWindows);
        // The position is saved before the copy, so after a failed copy the next call begins at
        // the same combination.
        s.sortZone = static_cast<std::int16_t>(zone);
        s.sortClamp = static_cast<std::int16_t>(clamp);
        s.sortWindow = static_cast<std::int16_t>(window);
        s.sortLevel = static_cast<std::int16_t>(level);
        const StepFileCount* count = fnGetFileInfo(zone, clamp, window, sourceStep, level);
        if (!count || count->lineCount <= 0)
            continue;
        std::string from;
        std::string to;
        fnGetTmpSrcPath(from, zone, clamp, window, sourceStep, level);
        fnGetTmpSrcPath(to, zone, clamp, window, destinationStep, level);
        if (NsCopyFile(from, to) != 0)
            return -1;
    }
    // A saved level one past the last puts the start at or beyond the total, so a repeated call
    // copies nothing until the position is set back.
    s.sortLevel = static_cast<std::int16_t>(levels);
    return 0;
}

int fnCatSortedSrc() {
    zp.steps.currentStep = kJoinStep;
    zp.sorted.lineWritten = 0;
    const int zones = std::min<int>(zp.zones.numZones, kMaxZones);
    const int levels = std::min<int>(zp.steps.numSeqLevels, kSeqLevels);
    int result = 0;
    // A failure does not stop the join; the last non-zero code is the one returned.
    auto join = [&result](int zone, int window, int step, int level) {
        if (const int r = joinStep(zone, window, step, level))
            result = r;
    };
    for (int window = 1; window >= 0; --window) {
        for (int zone = 1; zone <= zones; ++zone)
            for (int level = 0; level < levels; ++level)
                for (int step :
                     {kBlockCatStep, kSortedTapStep, DIV_TAP_BLK_STEP, kLaserStep, TRAP_BREAK_STEP})
                    join(zone, window, step, level);
        // The rear step runs from the last zone back to the first, once the forward pass over the
        // zones of this window is done.
        for (int zone = zones; zone >= 1; --zone)
            for (int level = 0; level < levels; ++level)
                join(zone, window, kSortedRearStep, level);
        for (int zone = 1; zone <= zones; ++zone)
            join(zone, window, zp.run.machineType == 5 ? UPN_BREAK_STEP : QVT_BREAK_STEP, 0);
    }
    return result;
}
