// Mirrored (G73) and rotated (G77) replays of a stored list, the multiple-part layout (G98) and
// its replays at every part (G75 in rows along X, G76 in columns along Y).
#include "ncshape/core/ncshapecore.h"

#include <algorithm>

namespace {

// A replay runs one call level deeper than its block. A block without a W word replays the list
// kept from an earlier block on a level of its own, so that its lines are never offered to the
// lists being stored and its records carry the calling line; false after error 122.
bool callLevel(int depthBefore, int list) {
    NcRunState& s = gNc;
    if (s.callDepth > depthBefore)
        return true;
    ++s.callDepth;
    if (s.callDepth < static_cast<int>(s.calls.size()))
        s.calls[static_cast<std::size_t>(s.callDepth)] = CallLevel{s.lineNo, list};
    if (s.callDepth > 3) {
        NcReportError(122);
        return false;
    }
    return true;
}

// The end of a mirrored or rotated replay: the call level closed, the local origin back where it
// was before the replay (a G93 among the replayed blocks ends with it) and the tool there.
void endReplay(int depth, float originX, float originY) {
    NcRunState& s = gNc;
    s.callDepth = depth;
    s.originX = originX;
    s.originY = originY;
    s.curX = originX;
    s.curY = originY;
}

// Local origin, current position and part offset of a layout walk, moved together.
struct LayoutPoint {
    float originX, originY, curX, curY, partX, partY;
};

LayoutPoint layoutPoint() {
    const NcRunState& s = gNc;
    return {s.originX, s.originY, s.curX, s.curY, s.partOffsetX, s.partOffsetY};
}

void setLayoutPoint(const LayoutPoint& p) {
    NcRunState& s = gNc;
    s.originX = p.originX;
    s.originY = p.originY;
    s.curX = p.curX;
    s.curY = p.curY;
    s.partOffsetX = p.partX;
    s.partOffsetY = p.partY;
}

void moveLayout(float dx, float dy) {
    NcRunState& s = gNc;
    s.originX += dx;
    s.originY += dy;
    s.curX += dx;
    s.curY += dy;
    s.partOffsetX += dx;
    s.partOffsetY += dy;
}

// 16-bit record counts: P + 1 and K + 1 must fit.
bool fitsCount(float count) {
    return count + 1 >= -32768 && count + 1 <= 32767;
}

} // namespace

int NcMirroredReplay() {
    NcRunState& s = gNc;
    if (s.mirror || s.rotation) {
        NcReportError(10);
        return 0;
    }
    s.mirror = true;
    const int depth = s.callDepth;
    NcReplayScan(73);
    if (s.error || !callLevel(depth, s.mirrorList))
        return 0;
    s.curX = s.originX;
    s.curY = s.originY;
    const float originX = s.originX, originY = s.originY;
    if (!NcReplayLines(s.mirrorList))
        return 0;
    s.mirror = false;
    endReplay(depth, originX, originY);
    return 1;
}

int NcRotatedReplay() {
    NcRunState& s = gNc;
    if (s.mirror || s.rotation) {
        NcReportError(10);
        return 0;
    }
    s.rotation = true;
    const int depth = s.callDepth;
    NcReplayScan(77);
    s.centreSet = true;
    if (s.error || !callLevel(depth, s.rotationList))
        return 0;
    if (s.centreXFollows)
        s.centreX = s.originX;
    if (s.centreYFollows)
        s.centreY = s.originY;
    const float originX = s.originX, originY = s.originY;
    if (!NcReplayLines(s.rotationList))
        return 0;
    s.rotation = false;
    endReplay(depth, originX, originY);
    return 1;
}

int NcLayout() {
    NcRunState& s = gNc;
    if (s.rotation) {
        NcReportError(10);
        return 0;
    }
    s.multiPartSet = true;
    s.countP = 0;
    s.countK = 0;
    s.pitchI = 0;
    s.pitchJ = 0;
    const int depth = s.callDepth;
    NcReplayScan(98);
    if (s.error)
        return 0;
    // A W word only names the list of the later G75/G76 blocks.
    s.callDepth = depth;
    if (!fitsCount(s.countP) || !fitsCount(s.countK)) {
        NcReportError(3);
        return 0;
    }
    s.originX = s.g98X - s.previousG98X + s.originX;
    s.originY = s.g98Y - s.previousG98Y + s.originY;
    s.curX = s.baseOriginX = s.originX;
    s.curY = s.baseOriginY = s.originY;
    s.recordX = s.originX;
    s.recordY = s.originY;
    s.commandClass = 98;
    if (CommandRecord* r = NcAppendCommand())
        setParams(*r,
                  LayoutParams{NcLengthUnits(s.pitchI), static_cast<std::int16_t>(s.countP + 1),
                               NcLengthUnits(s.pitchJ), static_cast<std::int16_t>(s.countK + 1)});
    s.previousG98X = s.g98X;
    s.previousG98Y = s.g98Y;
    return 1;
}

int NcLayoutReplay(int code) {
    NcRunState& s = gNc;
    const bool rows = code == 75;
    if (s.rotation) {
        NcReportError(10);
        return 0;
    }
    if (s.multiPartKind == 0) {
        NcReportError(193);
        return 0;
    }
    if (s.multiPartKind == 1)
        return 0;
    if (!s.storingStack.empty()) {
        NcReportError(194);
        return 0;
    }
    // A layout without parts along the rows is refused, and the block still reads its words.
    if ((rows ? s.countP : s.countK) == 0)
        NcReportError(196);
    (rows ? s.g75Run : s.g76Run) = true;
    const int depth = s.callDepth;
    NcReplayScan(code);
    if (s.error)
        return 0;
    // Counts that the layout's record could not hold are refused as they are at G98.
    if (!fitsCount(s.countP) || !fitsCount(s.countK)) {
        NcReportError(3);
        return 0;
    }
    // A corner outside 1 to 4 sets no steps: refused, as the converter refuses it, where the kind
    // walks from the corner at all.
    const int kind = s.multiPartKind;
    const bool usesCorner = kind != 1 && kind != 2 && kind != 4;
    const bool lastRowOnly = rows ? s.countK == 0 && (s.startCorner == 3 || s.startCorner == 4)
                                  : s.countP == 0 && (s.startCorner == 2 || s.startCorner == 4);
    if (lastRowOnly || (usesCorner && (s.startCorner < 1 || s.startCorner > 4))) {
        NcReportError(197);
        return 0;
    }
    if (!callLevel(depth, s.multiPartList))
        return 0;

    s.curX = s.originX;
    s.curY = s.originY;
    int countP = static_cast<int>(s.countP);
    int countK = static_cast<int>(s.countK);
    // Kind 4 walks no more than two parts a row (from the layout's origin: it has no corner).
    if (kind == 4) {
        countP = std::min(countP, 1);
        countK = std::min(countK, 1);
    }
    const NcLayoutWalk walk = NcLayoutWalkOf(rows, usesCorner ? s.startCorner : 1, countP, countK,
                                             s.pitchI, s.pitchJ, kind == 2);
    s.partOffsetX = s.g98X;
    s.partOffsetY = s.g98Y;
    NcLayoutStart(walk, moveLayout);
    const auto walkList = [&](int list) {
        return NcWalkLayout(walk, moveLayout, [list] {
            gNc.centreXFollows = true;
            gNc.centreYFollows = true;
            return NcReplayLines(list) != 0;
        });
    };

    const int list = s.calls[static_cast<std::size_t>(s.callDepth)].list;
    if (list >= 90 && s.longChain[2] != 0) {
        // A long list runs as its chained lists, each over the whole layout from the start.
        const LayoutPoint from = layoutPoint();
        for (std::size_t i = 2; i < s.longChain.size() && s.longChain[i] != 0; ++i) {
            setLayoutPoint(from);
            if (!walkList(s.longChain[i]))
                return 0;
        }
    } else if (!walkList(list)) {
        return 0;
    }

    (rows ? s.g75Run : s.g76Run) = false;
    s.callDepth = depth;
    s.originX = s.baseOriginX;
    s.originY = s.baseOriginY;
    s.curX -= walk.acrossX;
    s.curY -= walk.acrossY;
    return 1;
}
