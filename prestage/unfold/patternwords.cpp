// The pattern words as the controller keeps them: every pattern statement, punched or cut, sets
// the words its block gives, each letter read as the controller reads it for that statement, and
// the patterns of shapes (G126-G137) take every word a block leaves out from here.
#include "prestage/unfold/unfoldsteps.h"

#include "ncshape/core/ncarith.h"

#include <algorithm>
#include <cmath>

namespace {

bool length(char letter, double& into) {
    return UnfoldReadLength(letter, into);
}

bool angle(char letter, double& into) {
    return UnfoldReadAngle(letter, into);
}

bool count(char letter, int& into) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (w)
        into = UnfoldIntegerValue(*w);
    return w != nullptr;
}

bool oneOf(int code, std::initializer_list<int> codes) {
    for (const int c : codes)
        if (c == code)
            return true;
    return false;
}

// The punched patterns: X and Y as they stand (not from the origin), and each of I, J, K, P by
// the statement (I and J of G05, G36 and G37 are X's and Y's word).
void punched(int code) {
    UnfoldPatternWords& w = Unfold().patternWords;
    if (oneOf(code, {5, 36, 37})) {
        UnfoldReadOneWord('X', 'I', w.first);
        UnfoldReadOneWord('Y', 'J', w.second);
    } else {
        length('X', w.first);
        length('Y', w.second);
    }
    if (oneOf(code, {26, 29, 68, 78})) {
        length('I', w.radius);
        angle('J', w.startAngle);
    } else if (code == 28) {
        length('I', w.pitch);
        angle('J', w.angle);
    } else if (oneOf(code, {66, 69, 79})) {
        angle('J', w.angle);
    }
    if (oneOf(code, {66, 67, 69, 79}))
        length('I', w.length);
    // G66 starts from no end distance; G22 keeps the last one it or G66 gave.
    if (code == 66 && !length('D', w.endDistance))
        w.endDistance = 0.0;
    if (code == 22)
        length('J', w.endDistance);
    if ((code == 68 || code == 78) && angle('K', w.arcAngle))
        w.arcAngle = std::clamp(w.arcAngle, -360.0, 360.0);
    if (oneOf(code, {5, 26, 28, 29}))
        count('K', w.count);
    else if (code == 36 || code == 37)
        count('K', w.rows);
    if (code == 29)
        angle('P', w.step);
    else if (code == 36 || code == 37)
        count('P', w.columns);
}

// The point of a pattern of shapes: from the local origin, in either mode, summed as held.
void point(double& x, double& y) {
    const UnfoldState& s = Unfold();
    if (length('X', x))
        x = NcHeld(x) + NcHeld(s.originX);
    if (length('Y', y))
        y = NcHeld(y) + NcHeld(s.originY);
}

// The punch build keeps the same controller words in registers of its own: after a pattern of
// shapes they hold what the controller holds, so a later punched pattern without a word takes
// the word the controller takes (G129's start angle and step are forgotten after its shapes).
void punchRegisters(int code) {
    UnfoldState& s = Unfold();
    const UnfoldPatternWords& w = s.patternWords;
    s.circleRadius = w.radius;
    s.circleStart = code == 129 ? 0.0 : w.startAngle;
    s.arcStep = code == 129 ? 0.0 : w.step;
    s.holeCount = static_cast<std::int16_t>(w.count);
    s.linePitch = w.pitch;
    s.lineAngle = w.angle;
    s.gridPitchX = w.first;
    s.gridPitchY = w.second;
    s.gridCountX = static_cast<std::int16_t>(w.columns);
    s.gridCountY = static_cast<std::int16_t>(w.rows);
}

} // namespace

void UnfoldPunchedPatternMove(int code) {
    UnfoldState& s = Unfold();
    const UnfoldPatternWords& w = s.patternWords;
    float x, y;
    UnfoldHeldHead(x, y);
    switch (code) {
    case 22: {
        double length = 0.0, degrees = 0.0;
        UnfoldLineToPoint(length, degrees);
        NcHeldStep(x, y, length, degrees);
        break;
    }
    case 28: {
        const double spacing = std::fabs(w.pitch);
        NcHoleLineEnd(x, y, spacing, w.pitch < 0.0 ? w.angle + 180.0 : w.angle, w.count);
        break;
    }
    case 29:
        NcHeldStep(x, y, w.radius, w.startAngle + (w.count - 1) * w.step);
        break;
    case 36:
    case 37:
        NcGridEnd(code == 36, x, y, w.first, w.columns, w.second, w.rows);
        break;
    case 66:
    case 69:
    case 79:
        // A negative length runs the other way.
        NcHeldStep(x, y, std::fabs(w.length), w.length < 0.0 ? w.angle + 180.0 : w.angle);
        break;
    case 68:
    case 78:
        NcHeldStep(x, y, w.radius, NcHeld(w.startAngle) + NcHeld(w.arcAngle));
        break;
    default: // the circle of holes and the square nibbling leave the head where it stands
        return;
    }
    s.currentX = x;
    s.currentY = y;
    s.headOffX = s.headOffY = 0.0;
}

void UnfoldLineToPoint(double& length, double& degrees) {
    const UnfoldState& s = Unfold();
    const UnfoldPatternWords& w = s.patternWords;
    // X and Y as they stand, not from the local origin; the difference in single precision.
    const float x = static_cast<float>(w.first), y = static_cast<float>(w.second);
    const float dx = s.incremental ? x : x - static_cast<float>(s.currentX);
    const float dy = s.incremental ? y : y - static_cast<float>(s.currentY);
    NcLineToPoint(dx, dy, static_cast<float>(w.endDistance), length, degrees);
}

void UnfoldReadPatternWords(int code) {
    UnfoldState& s = Unfold();
    UnfoldPatternWords& w = s.patternWords;
    switch (code) {
    case 5:
        // The first G05 of a program is passed over without its words.
        if (!w.g05Passed) {
            w.g05Passed = true;
            break;
        }
        punched(code);
        {
            // Its I, J and K are the grids' pitches and the holes' count the punched patterns
            // after it take where they leave those words out, as the controller takes them.
            UnfoldState& s = Unfold();
            s.gridPitchX = w.first;
            s.gridPitchY = w.second;
            s.holeCount = static_cast<std::int16_t>(w.count);
        }
        break;
    case 36:
    case 37:
        punched(code);
        break;
    case 22:
    case 26:
    case 28:
    case 29:
    case 66:
    case 67:
    case 68:
    case 69:
    case 78:
    case 79:
        punched(code);
        // Their X and Y are the grids' I and J the controller keeps for a grid that leaves them
        // out.
        if (UnfoldPresent('X'))
            s.gridPitchX = w.first;
        if (UnfoldPresent('Y'))
            s.gridPitchY = w.second;
        break;
    case 126:
    case 129:
        point(w.first, w.second);
        length('I', w.radius);
        angle('J', code == 126 ? w.angle : w.startAngle);
        count('K', w.count);
        if (code == 129)
            angle('P', w.step);
        // Without P the shapes of an arc share the full turn.
        if (code == 129 && w.step == 0.0 && w.count != 0)
            w.step = NcSharedTurnStep(w.count);
        break;
    case 128:
        point(w.first, w.second);
        length('I', w.pitch);
        // A line of shapes without J runs along 0 degrees, and a later G126 takes that angle.
        if (!angle('J', w.angle))
            w.angle = 0.0;
        count('K', w.count);
        break;
    case 136:
    case 137: {
        point(w.gridX, w.gridY);
        length('I', w.first);
        length('J', w.second);
        count('K', w.rows);
        count('P', w.columns);
        // Without Q: the angle of a grid that is the controller's last record, when its pitches
        // are the same, else 0.
        const std::int32_t pitchX = UnfoldHeldUnits(w.first), pitchY = UnfoldHeldUnits(w.second);
        const bool afterGrid = s.controllerRecord == 136 || s.controllerRecord == 137;
        if (!angle('Q', w.gridAngle))
            w.gridAngle =
                afterGrid && w.gridPitchX == pitchX && w.gridPitchY == pitchY ? w.gridAngle : 0.0;
        w.gridPitchX = pitchX;
        w.gridPitchY = pitchY;
        break;
    }
    default:
        break;
    }
    if (oneOf(code, {126, 128, 129, 136, 137}))
        punchRegisters(code);
}
