// The laser-shape patterns: the handlers of G126 (circle), G128 (line), G129 (arc), G136 and
// G137 (grids) that read a pattern of shapes into one record, and their generators, which repeat
// the nearest shape defined before the pattern at every position.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kNotGiven = std::numeric_limits<float>::quiet_NaN();

// 16-bit record counts wrap above 32767: refused as a value out of range.
bool countFitsLaserpatterns(long long count) {
    if (count >= -32768 && count <= 32767)
        return true;
    NcReportError(3);
    return false;
}

// Checks of every pattern of shapes: an FS machine (703) in laser mode (701), in the order
// each handler makes them.
bool fsMachine() {
    if (gNc.fsLaser)
        return true;
    NcReportError(703);
    return false;
}
bool laserMode() {
    if (gNc.laserMode)
        return true;
    NcReportError(701);
    return false;
}

CommandRecord* appendAt(int cls, float x, float y) {
    NcRunState& s = gNc;
    s.commandClass = cls;
    s.recordX = x;
    s.recordY = y;
    return NcAppendCommand();
}

// A W word in a pattern block opens a call level that nothing replays: it ends with the block.
void closeCallLaserpatterns(int depth) {
    if (!gNc.error)
        gNc.callDepth = depth;
}

// The pattern positions: each repeats the defining shape; false after the first failure.
struct Repeats {
    const CommandRecord& pattern;
    int result = 0;
    bool any = false;
    int lastX = 0, lastY = 0;

    bool at(std::int64_t x, std::int64_t y) {
        if (!NcPositionAllowed(x, y))
            return false;
        CommandRecord& work = gNc.exec.work;
        work.x = static_cast<std::int32_t>(x);
        work.y = static_cast<std::int32_t>(y);
        result = RepeatShape(work, pattern);
        if (result != 0)
            return false;
        any = true;
        lastX = work.x;
        lastY = work.y;
        return true;
    }
    int finish() {
        NcExecState& e = gNc.exec;
        if (any) {
            e.curX = lastX;
            e.curY = lastY;
        }
        e.patternAngle = 0;
        e.altPatternAngle = 0;
        return result;
    }
};

// The angle (0.01 degree) of a circle or arc position sets the pattern angles: the alternate
// one always, the main one when the shapes turn with the pattern (a negative radius).
void positionAngle(std::int64_t angle, bool turn) {
    NcExecState& e = gNc.exec;
    e.altPatternAngle = static_cast<float>(angle * 0.01);
    if (turn)
        e.patternAngle = static_cast<float>(angle * 0.01);
}

} // namespace

int NcShapeCircle() {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcSpecialToolScan(126);
    if (s.error || !fsMachine() || !laserMode())
        return 0;
    if (!countFitsLaserpatterns(w.count))
        return 0;
    CommandRecord* r = appendAt(126, w.first, w.second);
    if (!r)
        return 0;
    // A circle of no shapes has no step: the C angle and the step word stay as they are.
    if (s.cState == 1 && w.count != 0) {
        w.angleStep = NcSharedTurnStep(w.count);
        s.cAngle += static_cast<float>(w.count - 1) * 360.0f / static_cast<float>(w.count);
    }
    setParams(*r, NcBoltCircleRecord(w.radius, w.angle, w.count, s.metric));
    s.lastEndX = w.first;
    s.lastEndY = w.second;
    closeCallLaserpatterns(depth);
    return 1;
}

int NcShapeLine() {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    w.angle = kNotGiven;
    NcSpecialToolScan(128);
    if (std::isnan(w.angle))
        w.angle = 0;
    if (s.error || !laserMode())
        return 0;
    float x = w.first, y = w.second;
    NcMirrorPoint(x, y);
    if (!fsMachine() || !countFitsLaserpatterns(w.count))
        return 0;
    CommandRecord* r = appendAt(128, x, y);
    if (!r)
        return 0;
    setParams(*r, NcHoleLineRecord(w.spacing, w.angle, w.count, s.metric));
    NcHeldSum(s.curX, s.curY, static_cast<double>(w.count) * w.spacing, w.angle);
    s.lastEndX = w.first;
    s.lastEndY = w.second;
    closeCallLaserpatterns(depth);
    return 1;
}

int NcShapeArc() {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcSpecialToolScan(129);
    if (s.error)
        return 0;
    float x = w.first, y = w.second;
    NcMirrorPoint(x, y);
    if (!fsMachine() || !laserMode() || !countFitsLaserpatterns(w.count))
        return 0;
    CommandRecord* r = appendAt(129, x, y);
    if (!r)
        return 0;
    // Without P the shapes share the full turn; a count of 0 leaves the step 0.
    if (w.angleStep == 0 && w.count != 0)
        w.angleStep = NcSharedTurnStep(w.count);
    setParams(*r, NcHoleArcRecord(w.radius, w.startAngle, w.angleStep, w.count, s.metric));
    NcHeldSum(s.curX, s.curY, w.radius,
              (static_cast<double>(w.count) - 1) * w.angleStep + w.startAngle);
    w.angleStep = 0;
    w.startAngle = 0;
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
    closeCallLaserpatterns(depth);
    return 1;
}

int NcShapeGrid(int code) {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    w.gridAngle = kNotGiven;
    NcSpecialToolScan(code);
    const std::int32_t pitchX = NcLengthUnits(w.first);
    const std::int32_t pitchY = NcLengthUnits(w.second);
    if (std::isnan(w.gridAngle)) {
        // A grid right after a grid of the same pitches keeps its angle.
        w.gridAngle = 0;
        const bool afterGrid = s.previousCommand == 136 || s.previousCommand == 137;
        if (afterGrid && !s.store.empty()) {
            const auto before = paramsOf<GridParams>(s.store.last());
            if (before.pitchX == pitchX && before.pitchY == pitchY)
                w.gridAngle = before.angle;
        }
    }
    if (s.error || !fsMachine() || !laserMode())
        return 0;
    if (!countFitsLaserpatterns(w.pCount + 1LL) || !countFitsLaserpatterns(w.kCount + 1LL))
        return 0;
    float x = w.spX, y = w.spY;
    NcMirrorPoint(x, y);
    CommandRecord* r = appendAt(code, x, y);
    if (!r)
        return 0;
    setParams(*r, NcGridRecord(w.gridAngle, w.first, w.pCount, w.second, w.kCount, s.metric));
    NcShapeGridEnd(s.curX, s.curY, w.spX, w.spY, w.first, w.pCount, w.second, w.kCount,
                   w.gridAngle);
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
    closeCallLaserpatterns(depth);
    return 1;
}

std::int16_t RepeatShape(CommandRecord& work, const CommandRecord& pattern) {
    (void)pattern;
    const NcRunState& s = gNc;
    for (int i = s.exec.recordIndex - 1; i >= 0; --i) {
        const CommandRecord& defining = s.store.at(i);
        const int cls = defining.cls;
        if (cls != 14 && (cls < 111 || cls > 116))
            continue;
        const std::int32_t x = work.x, y = work.y;
        work = defining;
        work.x = x;
        work.y = y;
        // A pattern repeats a single D in its FS form on any machine.
        NcLaserPath(work, true);
        return 0;
    }
    NcInternalError(74);
    return -1;
}

int NcShapeCirclePattern(const CommandRecord& r) {
    const auto p = paramsOf<BoltCircleParams>(r);
    const bool turn = p.radius < 0;
    Repeats rep{r};
    NcShapeCirclePoints(r.x, r.y, p, gNcKeep.cosTable,
                        [&](std::int64_t x, std::int64_t y, std::int64_t angle) {
                            positionAngle(angle, turn);
                            return rep.at(x, y);
                        });
    return rep.finish();
}

int NcShapeLinePattern(const CommandRecord& r) {
    Repeats rep{r};
    NcShapeLinePoints(r.x, r.y, paramsOf<HoleLineParams>(r),
                      [&](std::int64_t x, std::int64_t y, std::int64_t) { return rep.at(x, y); });
    return rep.finish();
}

int NcShapeArcPattern(const CommandRecord& r) {
    const auto p = paramsOf<HoleArcParams>(r);
    const bool turn = p.radius < 0;
    Repeats rep{r};
    NcShapeArcPoints(r.x, r.y, p, gNcKeep.cosTable,
                     [&](std::int64_t x, std::int64_t y, std::int64_t angle) {
                         positionAngle(angle, turn);
                         return rep.at(x, y);
                     });
    return rep.finish();
}

int NcShapeGridPattern(const CommandRecord& r) {
    Repeats rep{r};
    NcShapeGridPoints(r.cls == 136, r.x, r.y, paramsOf<GridParams>(r),
                      [&](std::int64_t x, std::int64_t y, std::int64_t) { return rep.at(x, y); });
    return rep.finish();
}
