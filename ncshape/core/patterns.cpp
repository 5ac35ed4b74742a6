// The punch pattern handlers: lines (G22, G79, G69), holes along a line (G28), a bolt-hole circle
// (G26), holes along an arc (G29), grids (G36, G37), shear proof (G66), square nibbling (G67) and
// arcs (G68, G78). Each checks its words, turns them under a running mirror, appends one record
// in final units and moves the current position where the pattern leaves the tool. A W word
// makes the patterns of holes replay a stored list at every hole instead.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadians = kNcRadiansPerDegree;
constexpr double kSlack = 0.00001;
bool aboveMaxPitch(double v, double degrees) {
    return NcStepAbovePitch(v, degrees, gNc.maxPitch);
}

// A length kept with its fraction in record units.
double unitsWithFraction(double v) {
    return NcUnitsWithFraction(v, gNc.metric);
}

// A direction or start angle with the running rotation added.
double turned(double degrees) {
    const NcRunState& s = gNc;
    return degrees + (s.rotation ? s.rotationAngle : 0.0);
}

// As the record holds it (0.01 degree, reduced).
std::int32_t recordAngle(double degrees) {
    return NcAngleUnits(turned(degrees)) % 36000;
}

// 16-bit record counts wrap above 32767: refused as a value out of range.
bool countFits(long long count) {
    if (count >= -32768 && count <= 32767)
        return true;
    NcReportError(3);
    return false;
}

// The current position under the running mirror: the point the record is about.
void mirroredPosition(float& x, float& y) {
    x = gNc.curX;
    y = gNc.curY;
    NcMirrorPoint(x, y);
}

// An angle turned by the running mirror.
double mirrored(double degrees) {
    return gNc.mirror ? NcMirrorAngle(static_cast<float>(degrees)) : degrees;
}

// Under a mirror a C angle given in the block is turned as the pattern's angle.
void mirrorCAngle() {
    NcRunState& s = gNc;
    if (s.mirror && s.cState == 1)
        s.cAngle = NcMirrorAngle(s.cAngle);
}

bool mirroring(int type) {
    return gNc.mirror && gNc.mirrorType == type;
}
// Types 2 and 3 turn the side of the tool (and the way round an arc).
bool mirrorFlipsSide() {
    return mirroring(2) || mirroring(3);
}

// Appends the record of the current command class at (x, y).
CommandRecord* append(float x, float y) {
    NcRunState& s = gNc;
    s.recordX = x;
    s.recordY = y;
    return NcAppendCommand();
}

void endPattern() {
    NcRunState& s = gNc;
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
}

// The W form of a pattern of holes: the list is replayed with the local origin at each of the
// pattern's holes (ncarith.h); the origin and the call level are restored after. Refused under a
// rotation.
void replayAtHoles(int depth, const NcOrigins& origins) {
    NcRunState& s = gNc;
    if (s.rotation) {
        NcReportError(10);
        return;
    }
    const int list = s.calls[static_cast<std::size_t>(s.callDepth)].list;
    const float keepX = s.originX, keepY = s.originY;
    for (const auto& [x, y] : origins) {
        s.originX = x;
        s.originY = y;
        if (!NcReplayLines(list))
            return;
    }
    s.originX = keepX;
    s.originY = keepY;
    s.callDepth = depth;
    endPattern();
}

// A pattern without a replay ends the call level a W word opened in its block.
void closeCall(int depth) {
    if (!gNc.error)
        gNc.callDepth = depth;
    endPattern();
}

} // namespace

NcPitchSteps NcArcRuleNibbling(double radius, double arc, double toolWidth, double pitchQ) {
    return NcArcRuleNibbling(radius, arc, toolWidth, pitchQ, gNc.maxPitch);
}

int NcLinePattern(int code) {
    NcRunState& s = gNc;
    const PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcPatternScan(code);
    s.g22 = false;
    if (s.error)
        return 0;
    double length = w.length;
    double angle = w.angle;
    if (code == 22) {
        NcLineToPoint(s.incremental ? w.first : w.first - s.curX,
                      s.incremental ? w.second : w.second - s.curY, w.endDistance, length, angle);
    }
    if (length < 0) {
        angle += 180;
        length = -length;
    }
    const double pitch = w.pitch;
    const bool check = code == 69 || s.nibbleCheck;
    if (check && (pitch <= 0 || aboveMaxPitch(pitch, angle))) {
        NcReportError(147);
        return 0;
    }
    // The steps are a division by the pitch.
    if (pitch == 0) {
        NcReportError(3);
        return 0;
    }
    const NcPitchSteps rule = NcLineRule(length, pitch);
    if (!countFits(static_cast<long long>(rule.steps) + 1))
        return 0;

    double mAngle = mirrored(angle);
    double width = w.toolWidth;
    if (mirrorFlipsSide())
        width = -width;
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    NcHeldStep(x, y, std::fabs(width) / 2, width >= 0 ? mAngle + 90 : mAngle - 90);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcLineHitsRecord(rule, turned(mAngle), s.metric));
    if (s.error)
        return 0;
    NcHeldStep(s.curX, s.curY, length, angle);
    closeCall(depth);
    return 1;
}

int NcHoleLine() {
    NcRunState& s = gNc;
    const PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcPatternScan(28);
    if (s.error)
        return 0;
    double spacing = w.spacing;
    double angle = w.angle;
    if (spacing < 0) {
        angle += 180;
        spacing = -spacing;
    }
    if (s.nibbleCheck && aboveMaxPitch(spacing, angle)) {
        NcReportError(147);
        return 0;
    }
    if (s.callDepth > depth) {
        // From the unmirrored current position, one spacing on for each hole.
        replayAtHoles(depth, NcLineReplayOrigins(s.curX, s.curY, w.count, spacing, angle));
        return s.error ? 0 : 1;
    }
    if (!countFits(w.count))
        return 0;
    const double mAngle = mirrored(angle);
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    NcHeldStep(x, y, spacing, mAngle);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcHoleLineRecord(spacing, turned(mAngle), w.count, s.metric));
    if (s.error)
        return 0;
    NcHoleLineEnd(s.curX, s.curY, spacing, angle, w.count);
    closeCall(depth);
    return 1;
}

namespace {

// Under a mirror the W forms of the circle and the arc take their centre reflected about the
// local origin; the replayed blocks are mirrored again by their own handlers.
void replayCentre(float& x, float& y) {
    const NcRunState& s = gNc;
    x = s.curX;
    y = s.curY;
    if (!s.mirror)
        return;
    if (s.mirrorType == 2 || s.mirrorType == 4)
        x = 2 * s.originX - x;
    if (s.mirrorType == 3 || s.mirrorType == 4)
        y = 2 * s.originY - y;
}

// The W form of the circle and the arc: hole i at the centre + radius along start + i step.
void replayAroundCentre(int depth, int holes, double radius, double start, double step) {
    float cx, cy;
    replayCentre(cx, cy);
    replayAtHoles(depth, NcCircleReplayOrigins(cx, cy, holes, radius, start, step));
}

} // namespace

int NcBoltCircle() {
    NcRunState& s = gNc;
    const PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcPatternScan(26);
    if (s.error)
        return 0;
    const int holes = w.count;
    // A circle without holes has no step; it keeps its count of 0.
    const double step = holes == 0 ? 0 : 360.0 / holes;
    if (holes != 0 && s.nibbleCheck) {
        if (aboveMaxPitch(w.radius * step * kRadians, step)) {
            NcReportError(147);
            return 0;
        }
        if (s.cState != 0 && NcAngleStepAbove(step, s.maxCStep)) {
            NcReportError(148);
            return 0;
        }
    }
    if (s.callDepth > depth) {
        replayAroundCentre(depth, holes, w.radius, w.startAngle, step);
        return s.error ? 0 : 1;
    }
    if (!countFits(holes))
        return 0;
    const double mStart = mirrored(w.startAngle);
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcBoltCircleRecord(w.radius, turned(mStart), holes, s.metric));
    if (s.error)
        return 0;
    if (s.cState == 1)
        s.cAngle += static_cast<float>((holes - 1) * step);
    closeCall(depth);
    return 1;
}

int NcHoleArc() {
    NcRunState& s = gNc;
    const PatternWords& w = s.words;
    const int depth = s.callDepth;
    NcPatternScan(29);
    if (s.error)
        return 0;
    const double step = w.angleStep;
    if (s.nibbleCheck) {
        if (aboveMaxPitch(w.radius * step * kRadians, step)) {
            NcReportError(147);
            return 0;
        }
        if (s.cState != 0 && NcAngleStepAbove(step, s.maxCStep)) {
            NcReportError(148);
            return 0;
        }
    }
    const int holes = w.count;
    if (s.callDepth > depth) {
        replayAroundCentre(depth, holes, w.radius, w.startAngle, step);
        return s.error ? 0 : 1;
    }
    if (!countFits(holes))
        return 0;
    const double mStart = mirrored(w.startAngle);
    const double mStep = mirrorFlipsSide() ? -step : step;
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcHoleArcRecord(w.radius, turned(mStart), mStep, holes, s.metric));
    if (s.error)
        return 0;
    if (s.cState == 1)
        s.cAngle += static_cast<float>((holes - 1) * mStep);
    NcHeldStep(s.curX, s.curY, w.radius, w.startAngle + (holes - 1) * step);
    closeCall(depth);
    return 1;
}

int NcGrid(int code) {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const bool rows = code == 36;
    const int depth = s.callDepth;
    w.gridAngle = 0;
    NcPatternScan(code);
    if (s.error)
        return 0;
    const double g = w.gridAngle;
    if (s.nibbleCheck && (aboveMaxPitch(w.first, g) || aboveMaxPitch(w.second, g + 90))) {
        NcReportError(147);
        return 0;
    }
    const int countP = w.pCount, countK = w.kCount;
    if (!countFits(static_cast<long long>(countP) + 1) ||
        !countFits(static_cast<long long>(countK) + 1))
        return 0;
    if (s.callDepth > depth) {
        // Every grid position but the first, in the order the hits are punched.
        replayAtHoles(depth, NcGridReplayOrigins(rows, s.curX, s.curY, w.first, countP, w.second,
                                                 countK, w.gridAngle));
        return s.error ? 0 : 1;
    }
    double mAngle = g, pitchJ = w.second;
    if (s.mirror && s.mirrorType >= 2 && s.mirrorType <= 4) {
        mAngle = mirrored(g);
        if (s.mirrorType != 4)
            pitchJ = -pitchJ;
    }
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcGridRecord(static_cast<float>(mAngle + (s.rotation ? s.rotationAngle : 0)),
                                   w.first, countP, pitchJ, countK, s.metric));
    if (s.error)
        return 0;
    NcGridEnd(rows, s.curX, s.curY, w.first, countP, w.second, countK);
    closeCall(depth);
    return 1;
}

int NcShearProof() {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    w.endDistance = 0;
    w.toolY = 99999;
    NcPatternScan(66);
    if (s.error)
        return 0;
    if (w.toolY == 99999)
        w.toolY = w.toolX;
    double length = w.length, angle = w.angle, p = w.toolX, q = w.toolY;
    const double d = w.endDistance;
    if (length < 0) {
        angle += 180;
        length = -length;
        p = -p;
        q = -q;
    }
    const bool gModel = s.machine.model[0] == 'G';
    if ((gModel ? 2 * d + length : length) + kSlack < 1.5 * std::fabs(p)) {
        NcReportError(400);
        return 0;
    }
    // The overlap rule divides by the tool's size.
    if (p == 0 || (w.kSeen && q == 0)) {
        NcReportError(3);
        return 0;
    }
    if (s.nibbleCheck) {
        const double pitch =
            w.kSeen ? NcOverlapRule(w.acrossWidth, q, 0).pitch : NcOverlapRule(length, p, d).pitch;
        if (aboveMaxPitch(pitch, angle)) {
            NcReportError(147);
            return 0;
        }
    }
    double mAngle = mirrored(angle), mP = p, mQ = q;
    if (mirrorFlipsSide()) {
        mP = -p;
        mQ = -q;
    }
    const NcPitchSteps along = NcOverlapRule(length, mP, d);
    const NcPitchSteps across = w.kSeen ? NcOverlapRule(w.acrossWidth, mQ, 0) : NcPitchSteps{0, 0};
    if (!countFits(static_cast<long long>(along.steps) + 1) ||
        !countFits(static_cast<long long>(across.steps) + 1))
        return 0;
    mirrorCAngle();
    float bx, by;
    mirroredPosition(bx, by);
    bx -= static_cast<float>(d * std::cos(mAngle * kRadians));
    by -= static_cast<float>(d * std::sin(mAngle * kRadians));
    double h, t;
    if (mQ != 0 && mP > 0) {
        h = NcHypot(mP / 2, mQ / 2);
        t = mAngle + NcVectorAngle(mP / 2, mQ / 2);
    } else if (mQ != 0) {
        h = NcHypot(mP / 2, mQ / 2);
        t = mAngle - NcVectorAngle(-mP / 2, -mQ / 2);
    } else {
        h = std::fabs(mP) / 2;
        t = mAngle;
    }
    const float x = bx + static_cast<float>(h * std::cos(t * kRadians));
    const float y = by + static_cast<float>(h * std::sin(t * kRadians));
    if (CommandRecord* r = append(x, y)) {
        ShearProofParams params{};
        params.angle = recordAngle(mAngle);
        params.stepsAlong = static_cast<std::int16_t>(along.steps + 1);
        params.pitchAlong = unitsWithFraction(along.pitch);
        params.stepsAcross = static_cast<std::int16_t>(w.kSeen ? across.steps + 1 : 1);
        params.pitchAcross = w.kSeen ? unitsWithFraction(across.pitch) : 0.0;
        setParams(*r, params);
    }
    if (s.error)
        return 0;
    NcHeldStep(s.curX, s.curY, length, angle);
    w.kSeen = false;
    closeCall(depth);
    return 1;
}

int NcSquareNibble() {
    NcRunState& s = gNc;
    PatternWords& w = s.words;
    const int depth = s.callDepth;
    w.toolY = 99999;
    NcPatternScan(67);
    if (s.error)
        return 0;
    if (w.toolY == 99999)
        w.toolY = w.toolX;
    const double p = w.toolX, q = w.toolY;
    // The overlap rule divides by the tool's sizes.
    if (p == 0 || q == 0) {
        NcReportError(3);
        return 0;
    }
    const NcPitchSteps alongX = NcOverlapRule(std::fabs(w.length), p, 0);
    const NcPitchSteps alongY = NcOverlapRule(std::fabs(w.yLength), q, 0);
    // Reported, and then nothing is appended.
    if (s.nibbleCheck && (aboveMaxPitch(alongX.pitch, 0) || aboveMaxPitch(alongY.pitch, 0))) {
        NcReportError(147);
        return 0;
    }
    if (!countFits(static_cast<long long>(alongX.steps) + 1) ||
        !countFits(static_cast<long long>(alongY.steps) + 1))
        return 0;
    double i = w.length, j = w.yLength;
    if (mirroring(2) || mirroring(4))
        i = -i;
    if (mirroring(3) || mirroring(4))
        j = -j;
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    // I or J of 0 counts as positive: the corner lies up and to the right.
    x += static_cast<float>((i < 0 ? -std::fabs(p) : std::fabs(p)) / 2);
    y += static_cast<float>((j < 0 ? -std::fabs(q) : std::fabs(q)) / 2);
    if (CommandRecord* r = append(x, y)) {
        SquareNibbleParams params{};
        params.angle = s.rotation ? s.rotationAngle : 0.0f;
        // The walk runs from the corner into the rectangle: a pitch takes the direction of its
        // side. With the tool's sign only, a negative I or J (the generator's G67 from the corner
        // with the largest coordinates) would nibble the rectangle beside the one programmed.
        params.pitchX =
            unitsWithFraction(i < 0 ? -std::fabs(alongX.pitch) : std::fabs(alongX.pitch));
        params.stepsX = static_cast<std::int16_t>(alongX.steps + 1);
        params.pitchY =
            unitsWithFraction(j < 0 ? -std::fabs(alongY.pitch) : std::fabs(alongY.pitch));
        params.stepsY = static_cast<std::int16_t>(alongY.steps + 1);
        setParams(*r, params);
    }
    if (s.error)
        return 0;
    closeCall(depth);
    return 1;
}

int NcArcPattern(int code) {
    NcRunState& s = gNc;
    const PatternWords& w = s.words;
    const bool nibbling = code == 68;
    const int depth = s.callDepth;
    NcPatternScan(code);
    if (s.error)
        return 0;
    const bool check = nibbling || s.nibbleCheck;
    if (check && (w.pitch <= 0 || aboveMaxPitch(w.pitch, w.arcAngle))) {
        NcReportError(147);
        return 0;
    }
    // The step count divides by the pitch, the step angle by the radius; as in the converter, a
    // negative pitch or radius (a negative arc length and count) is refused the same way.
    if (!(w.pitch > 0) || !(w.radius > 0)) {
        NcReportError(3);
        return 0;
    }
    double start = w.startAngle, arc = w.arcAngle;
    if (s.mirror && s.mirrorType >= 2 && s.mirrorType <= 4) {
        start = mirrored(start);
        if (s.mirrorType != 4)
            arc = -arc;
    }
    const NcPitchSteps rule = nibbling ? NcArcRuleNibbling(w.radius, arc, w.toolWidth, w.pitch)
                                       : NcArcRulePunching(w.radius, arc, w.pitch);
    if (check && s.cState != 0 && NcAngleStepAbove(rule.pitch, s.maxCStep)) {
        NcReportError(148);
        return 0;
    }
    if (!countFits(static_cast<long long>(rule.steps) + 1))
        return 0;
    mirrorCAngle();
    float x, y;
    mirroredPosition(x, y);
    if (CommandRecord* r = append(x, y))
        setParams(*r, NcArcHitsRecord(w.radius, w.toolWidth, turned(start), rule, s.metric));
    if (s.error)
        return 0;
    if (s.cState == 1)
        s.cAngle += static_cast<float>(rule.pitch * rule.steps);
    NcHeldStep(s.curX, s.curY, w.radius, w.startAngle + w.arcAngle);
    closeCall(depth);
    return 1;
}
