// The laser cutting handlers: the laser word scanner, the moves G00 to G03, the shape cycles
// G11 to G13 and G111 to G116, and G24, G31, G32 and the words of G40 to G42. Each move or shape
// leaves one record in final units; the execution loop draws the paths.
#include "ncshape/core/ncshapecore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBlockLimitLaser = 128;
constexpr double kRadiansLaser = kNcRadiansPerDegree;
// The cut state before a cycle of the FS head switched its beam on (G114 to G116 give it back).
int gCutStateBeforeCycleLaser = 0;

char atLaser(int i) {
    const std::string& b = gNc.block;
    return i >= 0 && i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : '\0';
}

int blockEndLaser() {
    return std::min(static_cast<int>(gNc.block.size()), kBlockLimitLaser);
}

// The longest default lead: 5 mm, 0.2 inch.
float leadLimit() {
    return gNc.metric ? 5.0f : 0.2f;
}

// Clears the shape words (I, J, K, R, H, D, the lead, L) and the target.
void clearShapeWords() {
    LaserWords& w = gNc.laser;
    const bool q = w.qGiven;
    w = LaserWords{};
    w.qGiven = q;
}

// A coordinate word: absolute from the local origin, incremental from the current position.
void targetWord(char axis) {
    NcRunState& s = gNc;
    const float v = NcReadLength();
    if (axis == 'X') {
        s.laser.targetX = v + (s.incremental ? s.curX : s.originX);
        s.laser.xGiven = true;
    } else {
        s.laser.targetY = v + (s.incremental ? s.curY : s.originY);
        s.laser.yGiven = true;
    }
}

// The target with a missing coordinate taken from the current position.
void completeTarget() {
    NcRunState& s = gNc;
    if (!s.laser.xGiven)
        s.laser.targetX = s.curX;
    if (!s.laser.yGiven)
        s.laser.targetY = s.curY;
}

// The record of the handler's class at (x, y), turned by the running mirror.
CommandRecord* appendMirrored(int cls, float x, float y) {
    NcRunState& s = gNc;
    NcMirrorPoint(x, y);
    s.commandClass = cls;
    s.recordX = x;
    s.recordY = y;
    return NcAppendCommand();
}

std::int32_t mirroredUnits(float x, float y, bool wantX) {
    NcMirrorPoint(x, y);
    return NcLengthUnits(wantX ? x : y);
}

// The lead of a shape record: the E or Q value when a Q word was given, else half of I held to
// the longest default lead.
float shapeLead(float passed) {
    const LaserWords& w = gNc.laser;
    return w.qGiven ? passed : std::min(std::fabs(w.i) / 2, leadLimit());
}

// The shape record of G11 to G13 and G111 to G113. The current position takes the given target
// coordinates; the record is about it mirrored (K turned with the mirror), and a negative J makes
// the record class 14.
CommandRecord* shapeRecord(int cls, int cutState, float lead) {
    NcRunState& s = gNc;
    const LaserWords& w = s.laser;
    if (w.xGiven)
        s.curX = w.targetX;
    if (w.yGiven)
        s.curY = w.targetY;
    float k = w.k;
    if (s.mirror) {
        if (s.mirrorType == 2)
            k = -k - 180;
        else if (s.mirrorType == 3)
            k = -k;
        else if (s.mirrorType == 4)
            k = k + 180;
    }
    CommandRecord* r = appendMirrored(cls, s.curX, s.curY);
    if (!r)
        return nullptr;
    LaserShapeParams p{};
    p.cutState = static_cast<std::int16_t>(cutState);
    p.side = static_cast<std::int16_t>(s.compLeft ? 1 : s.compRight ? -1 : 0);
    p.i = NcLengthUnits(w.i);
    p.j = NcLengthUnits(std::fabs(w.j));
    p.k = NcAngleUnits(k + (s.rotation ? s.rotationAngle : 0.0f));
    p.r = NcLengthUnits(w.r);
    p.h = NcLengthUnits(w.h);
    p.q = NcLengthUnits(shapeLead(lead));
    setParams(*r, p);
    if (w.j < 0)
        r->cls = 14;
    return r;
}

// The record of G114 to G116: the current position takes the given target coordinates and the
// record is about it, not mirrored; then the beam goes off.
CommandRecord* cutRecord(int cls, std::int32_t i, std::int32_t j, float lead) {
    NcRunState& s = gNc;
    const LaserWords& w = s.laser;
    if (w.xGiven)
        s.curX = w.targetX;
    if (w.yGiven)
        s.curY = w.targetY;
    s.commandClass = cls;
    s.recordX = s.curX;
    s.recordY = s.curY;
    CommandRecord* r = NcAppendCommand();
    if (!r)
        return nullptr;
    LaserCutParams p{};
    p.cutState = static_cast<std::int16_t>(s.cutState);
    p.i = i;
    p.j = j;
    p.k = NcAngleUnits(w.k);
    p.r = NcLengthUnits(w.r);
    p.h = NcLengthUnits(w.h);
    p.q = NcLengthUnits(lead);
    setParams(*r, p);
    r->skip = w.xGiven ? 0 : 1;
    // The cycle's own beam goes off with it; the program's beam is as it was before the block.
    NcBeamSwitch(false);
    s.cutState = gCutStateBeforeCycleLaser;
    return r;
}

// The repeat form of G111 to G116 (a block without I): the shape of the record before at the
// given position. Needs X and the same code in the block before (341).
int repeatShape(int code) {
    NcRunState& s = gNc;
    const LaserWords& w = s.laser;
    if (!w.xGiven || s.previousCommand != code) {
        NcReportError(341);
        return 0;
    }
    s.curX = w.targetX;
    if (w.yGiven)
        s.curY = w.targetY;
    float x = s.curX, y = s.curY;
    NcMirrorPoint(x, y);
    s.commandClass = code;
    s.recordX = x;
    s.recordY = y;
    NcRepeatLastRecord();
    return s.error ? 0 : 1;
}

// Checks common to the FS shape cycles: 703 on another machine, then the head and mode checks
// the cycle asks for. False after an error.
bool fsCycleChecks(bool head) {
    NcRunState& s = gNc;
    if (!s.fsLaser) {
        NcReportError(703);
        return false;
    }
    if (head && !s.laserHead) {
        NcReportError(702);
        return false;
    }
    if (!s.laserMode) {
        NcReportError(701);
        return false;
    }
    return true;
}

// The words of a cycle of the FS head: the shape words and Q cleared, the beam switched on, the
// block scanned. False after an error.
bool scanCycleWords(int code) {
    clearShapeWords();
    gNc.laser.qGiven = false;
    gCutStateBeforeCycleLaser = gNc.cutState;
    NcBeamSwitch(true);
    NcLaserScan(code);
    return !gNc.error;
}

// A shape or cut is made where the tool stands: the next path starts there.
int madeAtCurrent() {
    NcRunState& s = gNc;
    s.lastEndX = s.curX;
    s.lastEndY = s.curY;
    return 1;
}

} // namespace

void NcBeamSwitch(bool on) {
    NcRunState& s = gNc;
    s.cutState = on ? 1 : 0;
    s.shapeBeamState = on ? 1 : 0;
    if (on) {
        s.words.arcAngle = 0;
        s.exec.patternAngle = 0;
        s.exec.altPatternAngle = 0;
    }
}

void NcLaserScan(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    const bool g31 = code == 31;
    // On G11 to G13 the E word is the lead; a Q after it in the block is the cutting value
    // written beside S, F and P, not a second lead.
    bool eWord = false;
    for (++s.cursor; s.cursor < blockEndLaser() && !s.error; ++s.cursor) {
        const char c = atLaser(s.cursor);
        switch (c) {
        case '(': {
            const std::size_t close = s.block.find(')', static_cast<std::size_t>(s.cursor) + 1);
            if (close == std::string::npos || static_cast<int>(close) >= kBlockLimitLaser) {
                s.commentOpen = true;
                s.cursor = blockEndLaser();
            } else {
                s.cursor = static_cast<int>(close);
            }
            break;
        }
        case 'A':
        case 'B':
        case 'T':
            NcReadInt();
            break;
        case 'C':
            if (code == 111 || code == 114) {
                w.r = -NcReadLength();
                w.rGiven = true;
            } else {
                NcReadLength();
            }
            break;
        case 'D':
            w.d = NcReadLength();
            w.dGiven = true;
            break;
        case 'E':
            if (code >= 0 && code <= 3 && s.fsController) {
                // On an FS controller an E word on a move selects the cutting condition, as a
                // block of its own does.
                const int at = s.cursor;
                const int condition = NcReadInt();
                if (condition < 1 || condition > 10) {
                    NcReportError(3);
                    return;
                }
                s.laserMode = true;
                s.cuttingCondition = condition;
                s.cursor = at;
            }
            w.lead = NcReadLength();
            w.leadGiven = true;
            eWord = true;
            break;
        case 'F':
            s.feedGiven = true;
            NcReadInt();
            break;
        case 'G': {
            const int g = NcReadInt();
            if (g == 40 || g == 41 || g == 42) {
                // A side word inside a laser block raises its own flag only.
                if (g == 40)
                    s.compLeft = s.compRight = false;
                else if (g == 41)
                    s.compLeft = true;
                else
                    s.compRight = true;
            } else if (g == 90 || g == 91) {
                s.incremental = g == 91;
            } else {
                NcDispatchG(g);
                s.commandClass = code;
                return;
            }
            break;
        }
        case 'H':
            w.h = NcReadLength();
            w.hGiven = true;
            break;
        case 'I':
            if (g31)
                w.selector = NcReadInt();
            else
                w.i = NcReadLength();
            w.iGiven = true;
            break;
        case 'J':
            if (g31 || code == 114)
                w.j = static_cast<float>(NcReadInt());
            else
                w.j = NcReadLength();
            w.jGiven = true;
            break;
        case 'K':
            w.k = NcReadAngle();
            w.kGiven = true;
            break;
        case 'L':
            w.l = NcReadInt();
            w.lGiven = true;
            break;
        case 'M':
            if (code >= 0 && code <= 3) {
                NcHandleM();
                s.commandClass = code;
            }
            break;
        case 'P':
            w.p = NcReadInt();
            w.pGiven = true;
            break;
        case 'Q':
            if (g31) {
                NcReadInt();
            } else if (eWord && code >= 11 && code <= 13) {
                NcReadLength();
            } else {
                const float lead = NcReadLength();
                // The generators write a source's "no value" (-9990000 thousandths of a mm or
                // ten-thousandths of an inch) as it stands: no lead given, the default holds.
                if (lead == (s.metric ? -9990.0f : -999.0f))
                    break;
                w.lead = lead;
                w.leadGiven = true;
            }
            w.qGiven = true;
            break;
        case 'R':
            w.r = NcReadLength();
            w.rGiven = true;
            break;
        case 'X':
        case 'Y':
            targetWord(c);
            break;
        default:
            break;
        }
    }
}

int NcLaserMove(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    w.xGiven = w.yGiven = false;
    NcLaserScan(code);
    if (s.error)
        return 0;
    if (code == 0 && !w.xGiven && !w.yGiven)
        return 0;
    completeTarget();
    if (code == 1) {
        if (!s.laserMode) {
            NcReportError(701);
            return 0;
        }
        if (!s.wheelMode && !s.fsLaser) {
            if (!s.feedGiven) {
                NcReportError(11);
                return 0;
            }
            if (s.cutState == 0) {
                NcReportError(330);
                return 0;
            }
        }
    } else {
        // A rapid move goes to the target first: its record starts and ends there.
        s.curX = w.targetX;
        s.curY = w.targetY;
    }
    CommandRecord* r = appendMirrored(code, s.curX, s.curY);
    if (!r)
        return 0;
    LaserMoveParams p{};
    p.cutState = static_cast<std::int16_t>(s.cutState);
    p.endX = mirroredUnits(w.targetX, w.targetY, true);
    p.endY = mirroredUnits(w.targetX, w.targetY, false);
    setParams(*r, p);
    s.curX = s.lastEndX = w.targetX;
    s.curY = s.lastEndY = w.targetY;
    return 1;
}

int NcLaserArc(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    w.i = w.j = w.r = 0;
    w.iGiven = w.jGiven = w.rGiven = w.xGiven = w.yGiven = false;
    NcLaserScan(code);
    if (s.error)
        return 0;
    if (!s.laserMode) {
        NcReportError(701);
        return 0;
    }
    completeTarget();
    if (!s.feedGiven && !s.fsLaser) {
        s.pendingWarning = 11;
        s.feedGiven = true;
    }
    if (s.cutState == 0 && !s.fsLaser) {
        NcReportError(330);
        return 0;
    }
    const double sx = s.curX, sy = s.curY;
    const double ex = w.targetX, ey = w.targetY;
    double cx = sx + w.i, cy = sy + w.j;
    if (w.rGiven && !NcArcCentre(sx, sy, ex, ey, w.r, code == 2, s.metric, cx, cy)) {
        NcReportError(331);
        return 0;
    }
    // A clockwise arc is stored reversed, from its end to its start.
    float px = s.curX, py = s.curY;
    if (code == 2) {
        s.curX = w.targetX;
        s.curY = w.targetY;
    } else {
        px = w.targetX;
        py = w.targetY;
    }
    CommandRecord* r = appendMirrored(code, s.curX, s.curY);
    if (!r)
        return 0;
    LaserArcParams p{};
    p.cutState = static_cast<std::int16_t>(s.cutState);
    p.pointX = mirroredUnits(px, py, true);
    p.pointY = mirroredUnits(px, py, false);
    const auto fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    p.centreX = mirroredUnits(fx, fy, true);
    p.centreY = mirroredUnits(fx, fy, false);
    setParams(*r, p);
    s.curX = s.lastEndX = w.targetX;
    s.curY = s.lastEndY = w.targetY;
    return 1;
}

int NcLaserShape(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    clearShapeWords();
    NcLaserScan(code);
    if (s.error)
        return 0;
    if (!s.feedGiven) {
        s.pendingWarning = 11;
        s.feedGiven = true;
    }
    int error = 0;
    if (!s.shapeEnable && !s.shapeBeamOverride)
        error = 330;
    else if (!w.iGiven || w.i <= 0)
        error = 341;
    if (!error) {
        if (!w.jGiven) {
            if (code == 13)
                error = 342;
            else
                w.j = w.i;
        } else if (w.j <= 0) {
            if (code != 13)
                error = 343;
            else if (w.j == 0)
                error = 342;
            else if (!(-w.j > w.i / 2))
                error = 344;
            else if (-w.j > w.i)
                error = 344; // a single D deeper than its circle has no flat
        } else if (code == 13 && !(w.i > w.j)) {
            error = 344;
        }
    }
    if (!error && !w.kGiven)
        error = 345;
    if (!error && code == 11 && w.rGiven) {
        if (w.r <= 0)
            error = 346;
        else if (w.r >= w.i / 2 || w.r >= w.j / 2)
            error = 347;
    }
    if (!error) {
        if (w.h < 0)
            error = 348;
        else if (!w.leadGiven)
            error = 349;
        else if (std::fabs(w.lead) > w.i / 2)
            error = 350;
        else if (w.lGiven && w.l != 0 && w.l != 1)
            error = 351;
        else if (w.d < 0)
            error = 352;
    }
    // A micro-joint longer than the arc it is cut from has no end point on it.
    if (!error && code == 12 && w.h > w.j / 2)
        error = 344;
    if (!error && code == 13 && w.j > 0 && w.h > (w.i + w.j) / 2)
        error = 344;
    if (!error && code == 13 && w.j < 0 && w.h > -w.j)
        error = 344;
    if (error) {
        NcReportError(error);
        return 0;
    }
    const int cut = s.shapeBeamOverride ? s.shapeBeamState : s.cutState;
    CommandRecord* r = shapeRecord(code, cut, w.lead);
    if (!r)
        return 0;
    return madeAtCurrent();
}

int NcFsShape(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    if (!scanCycleWords(code))
        return 0;
    if (!fsCycleChecks(false))
        return 0;
    if (!w.iGiven)
        return repeatShape(code);
    const float ai = std::fabs(w.i);
    int error = 0;
    if (w.jGiven && w.j <= 0) {
        if (code != 113)
            error = 343;
        else if (w.j == 0)
            error = 342;
        else if (std::fabs(w.j) < ai / 2)
            error = 344;
        else if (std::fabs(w.j) > ai)
            error = 344; // a single D deeper than its circle has no flat
    } else if (!w.jGiven) {
        if (code == 113) {
            if (!w.xGiven || s.previousCommand != 113)
                error = 342;
        } else {
            w.j = ai;
        }
    }
    // A G113 without J keeps J 0: its sizes are then measured on I.
    const float aj = w.j == 0 ? ai : std::fabs(w.j);
    if (!error) {
        if (w.h < 0)
            error = 6;
        else if (w.h >= aj / 4)
            error = 705;
        else if (std::fabs(w.r) >= ai / 2 || std::fabs(w.r) >= aj / 2)
            error = 347;
    }
    if (error) {
        NcReportError(error);
        return 0;
    }
    CommandRecord* r = shapeRecord(code, s.cutState, w.lead);
    if (!r)
        return 0;
    r->skip = w.xGiven ? 0 : 1;
    return madeAtCurrent();
}

int NcPolygonCut() {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    if (!scanCycleWords(114))
        return 0;
    if (!s.fsLaser) {
        NcReportError(703);
        return 0;
    }
    if (!w.iGiven)
        return repeatShape(114);
    const float ai = std::fabs(w.i);
    int error = 0;
    if (w.h < 0)
        error = 6;
    else if (w.h >= ai / 4)
        error = 705;
    else if (!s.laserHead)
        error = 702;
    else if (!s.laserMode)
        error = 701;
    else if (w.j < 0)
        error = 709;
    else if (w.j < 3)
        error = 710;
    else if (std::fabs(w.r) >= ai / 2)
        error = 347;
    if (error) {
        NcReportError(error);
        return 0;
    }
    const float lead = w.qGiven ? w.lead : std::min(ai, leadLimit());
    if (!cutRecord(114, NcLengthUnits(w.i), static_cast<std::int32_t>(w.j), lead))
        return 0;
    return madeAtCurrent();
}

int NcArcSlotCut(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    if (!scanCycleWords(code))
        return 0;
    if (!fsCycleChecks(true))
        return 0;
    if (!w.iGiven)
        return repeatShape(code);
    int error = 0;
    if (!w.rGiven || w.r == 0)
        error = 712;
    else if (w.r < 0)
        error = 711;
    else if (w.j < 0)
        error = 713;
    else if (2 * w.r <= w.j)
        error = 714;
    if (!error && !w.jGiven)
        w.j = std::fabs(w.i);
    if (!error) {
        if (w.h < 0)
            error = 6;
        else if (w.h >= std::fabs(std::sin(w.i / 2 * kRadiansLaser) * w.r / 2))
            error = 706;
    }
    if (error) {
        NcReportError(error);
        return 0;
    }
    const float lead = w.qGiven ? w.lead : std::min(std::fabs(w.j) / 2, leadLimit());
    if (!cutRecord(code, NcAngleUnits(w.i), NcLengthUnits(w.j), lead))
        return 0;
    return madeAtCurrent();
}

int NcLaserSetting(int code) {
    NcRunState& s = gNc;
    LaserWords& w = s.laser;
    if (code == 31) {
        w.qGiven = w.pGiven = w.jGiven = w.iGiven = false;
    } else {
        w.l = 0;
        w.lGiven = false;
    }
    NcLaserScan(code);
    if (s.error)
        return 0;
    switch (code) {
    case 24:
        if (w.l == 0 && s.cutState == 0)
            NcReportError(334);
        break;
    case 32:
        if (w.lGiven && w.l != 0 && w.l != 1)
            NcReportError(357);
        break;
    case 31:
        if (w.iGiven && !w.jGiven)
            NcReportError(353);
        else if (w.jGiven && !w.iGiven)
            NcReportError(354);
        else if (!w.pGiven)
            NcReportError(355);
        else if (!w.qGiven)
            NcReportError(356);
        if (s.error)
            return 0;
        if (w.iGiven) {
            s.shapeBeamOverride = w.selector != 0;
            if (w.selector == 0)
                s.shapeBeamState = s.cutState = 0;
        }
        s.cutState = w.p != 0 ? 1 : 0;
        s.shapeEnable = w.p != 0;
        // A cut opened by G31 cuts with the controller's cutting condition, which carries the
        // feed: programs of automatic conditions write no F.
        if (w.p != 0)
            s.feedGiven = true;
        break;
    default:
        break;
    }
    return 0;
}
