// The laser-shape patterns: the handlers of G126 (circle), G128 (line), G129 (arc), G136 and
// G137 (grids) that read a pattern of shapes into one record, and their generators, which repeat
// the nearest shape defined before the pattern at every position.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kRadiansLaserpatterns = 0.017453292522222223;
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

int gridLaserpatterns(const CommandRecord& r, int inner, int outer, std::int64_t innerX,
                      std::int64_t innerY, std::int64_t outerX, std::int64_t outerY) {
    Repeats rep{r};
    std::int64_t x = r.x, y = r.y;
    for (int line = 0; line < outer; ++line) {
        if (line > 0)
            x += outerX, y += outerY;
        for (int j = 0; j < inner; ++j) {
            if (j > 0)
                x += innerX, y += innerY;
            if (!rep.at(x, y))
                return rep.finish();
        }
        innerX = -innerX;
        innerY = -innerY;
    }
    return rep.finish();
}

std::int64_t truncated(double v) {
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -1e15, 1e15));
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
        w.angleStep = 360.0f / static_cast<float>(w.count);
        s.cAngle += static_cast<float>(w.count - 1) * 360.0f / static_cast<float>(w.count);
    }
    BoltCircleParams p{};
    p.radius = NcLengthUnits(w.radius);
    p.startAngle = NcAngleUnits(w.angle) % 36000;
    p.holes = static_cast<std::int16_t>(w.count);
    setParams(*r, p);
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
    HoleLineParams p{};
    p.spacing = NcLengthUnits(w.spacing);
    p.angle = NcAngleUnits(w.angle) % 36000;
    p.holes = static_cast<std::int16_t>(w.count);
    setParams(*r, p);
    const double along = static_cast<double>(w.count) * w.spacing;
    s.curX = static_cast<float>(s.curX + along * std::cos(w.angle * kRadiansLaserpatterns));
    s.curY = static_cast<float>(s.curY + along * std::sin(w.angle * kRadiansLaserpatterns));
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
        w.angleStep = 360.0f / static_cast<float>(w.count);
    HoleArcParams p{};
    p.radius = NcLengthUnits(w.radius);
    p.startAngle = NcAngleUnits(w.startAngle) % 36000;
    p.angleStep = NcAngleUnits(w.angleStep);
    p.holes = static_cast<std::int16_t>(w.count);
    setParams(*r, p);
    const double end = (static_cast<double>(w.count) - 1) * w.angleStep + w.startAngle;
    s.curX = static_cast<float>(s.curX + w.radius * std::cos(end * kRadiansLaserpatterns));
    s.curY = static_cast<float>(s.curY + w.radius * std::sin(end * kRadiansLaserpatterns));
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
    GridParams p{};
    p.angle = w.gridAngle;
    p.pitchX = pitchX;
    p.countP = static_cast<std::int16_t>(w.pCount + 1);
    p.pitchY = pitchY;
    p.countK = static_cast<std::int16_t>(w.kCount + 1);
    setParams(*r, p);
    const double q = w.gridAngle * kRadiansLaserpatterns;
    s.curX = static_cast<float>(w.spX + static_cast<double>(w.pCount) * w.first * std::cos(q));
    s.curY = static_cast<float>(w.spY + static_cast<double>(w.kCount) * w.second *
                                            std::sin(q + 90 * kRadiansLaserpatterns));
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
    std::int64_t radius = p.radius;
    const bool turn = radius < 0;
    if (turn)
        radius = -radius;
    // A circle of no shapes cuts the one shape at its start angle.
    const int step = p.holes != 0 ? 36000 / p.holes : 0;
    const int count = std::max(std::abs(int{p.holes}), 1);
    Repeats rep{r};
    for (int i = 0; i < count; ++i) {
        const std::int64_t angle = std::int64_t{p.startAngle} + std::int64_t{i} * step;
        positionAngle(angle, turn);
        const int a = static_cast<int>(angle % 36000);
        if (!rep.at(r.x + radius * cosT(a) / 16384, r.y + radius * sinT(a) / 16384))
            break;
    }
    return rep.finish();
}

int NcShapeLinePattern(const CommandRecord& r) {
    const auto p = paramsOf<HoleLineParams>(r);
    const auto stepX = static_cast<std::int64_t>(nearest(p.spacing * cosF(p.angle)));
    const auto stepY = static_cast<std::int64_t>(nearest(p.spacing * sinF(p.angle)));
    const int count = std::max(int{p.holes}, 0);
    Repeats rep{r};
    for (int i = 0; i <= count; ++i)
        if (!rep.at(r.x + i * stepX, r.y + i * stepY))
            break;
    return rep.finish();
}

int NcShapeArcPattern(const CommandRecord& r) {
    const auto p = paramsOf<HoleArcParams>(r);
    std::int64_t radius = p.radius;
    const bool turn = radius < 0;
    if (turn)
        radius = -radius;
    const int count = std::max(int{p.holes}, 1);
    Repeats rep{r};
    double angle = p.startAngle;
    for (int i = 0; i < count; ++i, angle += p.angleStep) {
        const std::int64_t a = truncated(angle);
        positionAngle(a, turn);
        const int t = static_cast<int>(a % 36000);
        if (!rep.at(r.x + scaleT(radius, cosT(t)), r.y + scaleT(radius, sinT(t))))
            break;
    }
    return rep.finish();
}

int NcShapeGridPattern(const CommandRecord& r) {
    const auto p = paramsOf<GridParams>(r);
    const double g = static_cast<double>(p.angle) * kRadiansLaserpatterns;
    const double g90 = g + 90 * kRadiansLaserpatterns;
    const std::int64_t xStepX = truncated(p.pitchX * std::cos(g));
    const std::int64_t xStepY = truncated(p.pitchX * std::sin(g));
    const std::int64_t yStepX = truncated(p.pitchY * std::cos(g90));
    const std::int64_t yStepY = truncated(p.pitchY * std::sin(g90));
    if (r.cls == 136)
        return gridLaserpatterns(r, p.countP, p.countK, xStepX, xStepY, yStepX, yStepY);
    return gridLaserpatterns(r, p.countK, p.countP, yStepX, yStepY, xStepX, xStepY);
}
