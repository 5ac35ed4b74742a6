// The line builder: the record's kind selects the pattern number and the items of the pending
// line; positions are placed by a rotated macro call, the tool trailer and the angle pass apply to
// every line. Handlers decide the geometry, the builder the encoding.
#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfoldsteps.h"

#include "datalib/nssource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPiLinebuild = 3.14159265358979323846;

void add(int code, std::int32_t value) {
    UnfoldAddItem(code, value);
}

// The current position's coordinate values as the lines hold them (placed by a rotated call).
struct Current {
    double x, y;         // in program units
    std::int32_t cx, cy; // coordinate values
};

Current current() {
    const UnfoldState& s = Unfold();
    Current c{s.currentX, s.currentY, 0, 0};
    // The hit-list build writes every coordinate as a library length value.
    const bool hitList = UnfoldCurrentBuild().build == UnfoldBuild::HitList;
    UnfoldRotatePoint(c.x, c.y);
    // A point turned off the grid stands where the controller records it: kept to the
    // library's thousandths, a generator would round it a second time.
    if (s.rotation && !hitList) {
        c.x = UnfoldAsRecorded(c.x);
        c.y = UnfoldAsRecorded(c.y);
    }
    c.cx = hitList ? UnfoldLibraryLength(c.x) : UnfoldCoordinate(c.x);
    c.cy = hitList ? UnfoldLibraryLength(c.y) : UnfoldCoordinate(c.y);
    return c;
}

std::int32_t sideLetter(const UnfoldRecord& r) {
    return r.cState == 1 ? 'R' : 'F';
}

std::int32_t mergeLetter() {
    return Unfold().mergeRequest ? 'Y' : 'N';
}

// The lines of the contour statements that carry sets of numeric words.
void wordSetLinebuild(const UnfoldRecord& r) {
    const std::int32_t* p = r.p;
    if (p[9] > 0)
        add(302, p[9]);
    if (p[8] > 0)
        add(303, p[8]);
    if (p[12] != 0)
        add(304, p[12]);
    if (p[11] > 0)
        add(305, p[11]);
    if (p[10] > 0)
        add(306, p[10]);
    add(307, r.x);
    add(308, r.y);
    if (p[1] != 0)
        add(309, p[1]);
    if (p[2] != 0)
        add(310, p[2]);
    add(311, p[3]);
    add(312, p[6]);
    if (p[4] != 0 && (r.kind == 11 || r.kind == 111))
        add(313, p[4]);
    const std::int32_t z = UnfoldCoordinate(Unfold().contourZ);
    if (z > 0)
        add(337, z);
    add(349, p[7]);
}

// The pitch of a punched arc (G78) as every reader of the line steps it, on the circle of the hits
// and rounded up, so that the line gives the hits of the controller's own division (`steps` of
// the arc of the radius word by the pitch word): the middle of the pitches that give that count,
// in whole thousandths of the unit (a library length would round it to hundredths).
std::int32_t punchedArcPitch(std::int32_t radius, int steps) {
    const double arc = radius * std::fabs(Unfold().arcAngle) * kPiLinebuild / 180.0;
    return static_cast<std::int32_t>(std::llround(arc / (std::max(steps, 1) - 0.5)));
}

// Arc nibbling: the tool dimension across the arc's start, the edge letter, the radius and pitch
// of the line. A punched arc (G78) steps otherwise than a nibbled one: its line is written on the
// circle of its hits ('C') with the pitch that steps it as the controller does, for every reader
// of the line, and also carries its own radius, tool width and pitch words (76, 84 and 77), from
// which a generator writes the punching statement itself. An arc of angle 0, nibbled or punched,
// is written in that form too: its one hit stands where the tool stands at the arc's start, but
// the controller's head stands at the radius I, where a pattern after it starts (worked out to
// more digits than a generator's G72 holds), so a generator writes the statement.
void arcNibbling(const UnfoldRecord& r) {
    const UnfoldState& s = Unfold();
    const std::int32_t width = UnfoldLibraryLength(s.toolP);
    std::int32_t dimension = std::abs(width); // an unknown tool: the width as written
    if (const _tools* t = UnfoldToolRecord(r.tool)) {
        const long a = static_cast<long>(t->angle) / 10 - r.p[2] + r.angle;
        dimension = (std::labs(a) == 9000 || std::labs(a) == 27000) && t->size_y != 0 ? t->size_y
                                                                                      : t->size_x;
    }
    const std::int32_t arc = sRealToCenti(s.arcAngle);
    const bool punched = r.kind == 78 || arc == 0;
    std::int32_t edge, radius, pitch;
    if (punched) {
        edge = 'C';
        radius = UnfoldLibraryLength(s.circleRadius + s.toolP / 2.0);
        pitch = punchedArcPitch(radius, s.holeCount);
    } else if (width != 0 && std::abs(width) != dimension) {
        edge = 'C';
        radius = UnfoldLibraryLength(s.circleRadius + s.toolP / 2.0);
        pitch = UnfoldLibraryLength(s.adjustedPitch);
    } else {
        edge = width > 0 ? 'O' : width < 0 ? 'I' : 'C';
        radius = UnfoldLibraryLength(s.circleRadius);
        pitch = UnfoldLibraryLength(s.nibPitch);
    }
    UnfoldStartLine(13);
    add(1, r.x);
    add(2, r.y);
    add(8, edge);
    add(9, radius);
    add(12, r.p[2]);
    add(14, arc);
    add(19, pitch);
    add(28, sideLetter(r));
    if (punched) {
        add(76, UnfoldLibraryLength(s.circleRadius));
        add(84, width);
        add(77, UnfoldLibraryLength(s.nibPitch));
    }
}

// Builds the pattern and items of the record's kind; false for a kind without a row.
bool row(UnfoldRecord& r, const Current& c, bool& trailer) {
    UnfoldState& s = Unfold();
    // The cut frame and the FS lines have an encoding only where the build switched on its laser
    // condition items.
    if ((r.kind == 31 || r.kind == 315 || r.kind == 316) &&
        !UnfoldCurrentBuild().laserConditionItems)
        return false;
    UnfoldLine& line = s.pending;
    const std::int32_t* p = r.p;
    bool requestA = false, requestB = false;
    trailer = false;
    switch (r.kind) {
    case 0:
    case 72: {
        const std::int32_t z = UnfoldCoordinate(s.contourZ);
        UnfoldStartLine(r.kind == 72 ? 314 : z != 0 ? 321 : 300);
        if (UnfoldLow(p[1]))
            add(307, r.x);
        if (UnfoldHigh(p[1]))
            add(308, r.y);
        if (z != 0)
            add(337, z);
        requestB = true;
        break;
    }
    case 1:
    case 2:
    case 3: {
        const bool arc = r.kind != 1;
        UnfoldStartLine(arc ? 302 : 301);
        add(307, r.x);
        add(308, r.y);
        add(328, p[1]);
        add(329, p[2]);
        if (arc) {
            add(330, p[3]);
            add(331, p[4]);
            add(332, r.kind == 3);
        }
        const std::int32_t z = UnfoldCoordinate(s.contourZ);
        if (z > 0)
            add(337, z);
        const int first = arc ? 5 : 3;
        static const int kCodes[4] = {303, 305, 350, 351};
        for (int i = 0; i < 4; ++i)
            if (p[first + i] >= 0)
                add(kCodes[i], p[first + i]);
        requestB = true;
        break;
    }
    case 4:
        UnfoldStartLine(313);
        add(323,
            static_cast<std::int32_t>(10u * static_cast<std::uint32_t>(sRealToMilli(s.dwell))));
        requestB = true;
        break;
    case 11:
    case 111:
    case 12:
    case 112:
    case 13:
    case 113:
    case 114:
        UnfoldStartLine(r.kind == 114 ? 306 : 303 + (r.kind % 100 - 11));
        wordSetLinebuild(r);
        requestB = true;
        break;
    case 16: {
        UnfoldStartLine(5);
        add(1, r.x);
        add(2, r.y);
        static const int kCodes[7] = {3, 4, 21, 22, 32, 31, 88};
        for (int i = 0; i < 7; ++i)
            if (UnfoldLow(p[1 + 2 * i]))
                add(kCodes[i], p[2 + 2 * i]);
        break;
    }
    case 24:
        UnfoldStartLine(330);
        if (p[1] >= 0)
            add(303, p[1]);
        if (p[2] >= 0)
            add(323, p[2]);
        if (p[3] >= 0)
            add(349, p[3]);
        if (p[5] >= 0)
            add(350, p[5]);
        if (p[4] >= 0)
            add(351, p[4]);
        requestB = true;
        break;
    case 25:
    case 27:
        UnfoldStartLine(312);
        add(307, r.x);
        add(308, r.y);
        add(322, p[1]);
        // The controller lowers the sheet on G25 and only moves it on G27: the generators
        // write G27 on the selector.
        if (r.kind == 27)
            add(363, 1);
        requestB = true;
        break;
    case 26:
    case 29:
        UnfoldStartLine(r.kind == 26 ? 6 : 19);
        add(1, r.x);
        add(2, r.y);
        add(9, p[1]);
        add(12, p[2]);
        if (r.kind == 29)
            add(14, p[3]);
        add(16, UnfoldLow(p[r.kind == 26 ? 3 : 4]));
        add(28, sideLetter(r));
        trailer = requestA = true;
        break;
    case 28: {
        // The last hole: count x pitch from the position along the line.
        const int count = UnfoldLow(p[3]);
        const double a = p[2] * 0.01 * kPiLinebuild / 180.0;
        double endX = s.currentX + count * p[1] * 0.001 * std::cos(a);
        double endY = s.currentY + count * p[1] * 0.001 * std::sin(a);
        UnfoldRotatePoint(endX, endY);
        if (s.rotation) {
            // From the turned position as the line holds it, along the turned angle: the
            // line's own angle and pitch reach the end point.
            const double t =
                (p[2] + UnfoldAngleCode(s.rotationAngle)) * 0.01 * kPiLinebuild / 180.0;
            endX = c.x + count * p[1] * 0.001 * std::cos(t);
            endY = c.y + count * p[1] * 0.001 * std::sin(t);
        }
        UnfoldStartLine(18);
        add(1, c.cx);
        add(2, c.cy);
        add(3, UnfoldCoordinate(endX));
        add(4, UnfoldCoordinate(endY));
        add(16, count);
        add(30, mergeLetter());
        // The line's own angle and pitch beside its end point: taken from the rounded end point
        // they are off (in inches J280. came out J280.01, I0.64 came out I.639).
        add(11, p[2]);
        add(5, p[1]);
        trailer = requestA = true;
        break;
    }
    case 30:
        UnfoldStartLine(332);
        if (p[1] != 0)
            add(347, p[1]);
        if (p[2] != 0)
            add(348, p[2]);
        requestB = true;
        break;
    case 31:
        UnfoldStartLine(331);
        for (int i = 1; i <= 4; ++i)
            if (p[i] >= 0)
                add(351 + i, p[i]);
        break;
    case 32:
        UnfoldStartLine(333);
        if (UnfoldLow(p[1]))
            add(337, p[2]);
        if (UnfoldLow(p[3]))
            add(349, p[4]);
        requestB = true;
        break;
    case 33:
        UnfoldStartLine(334);
        requestB = true;
        break;
    case 36:
    case 37:
        UnfoldStartLine(31);
        add(1, c.cx);
        add(2, c.cy);
        add(11, 0);
        add(17, UnfoldLow(p[2]));
        add(18, UnfoldLow(p[4]));
        add(21, p[1]);
        add(22, p[3]);
        add(34, r.kind == 36 ? 'H' : 'V');
        add(30, mergeLetter());
        trailer = requestA = true;
        break;
    case 40:
    case 41:
    case 42:
        UnfoldStartLine(318);
        add(324, r.kind);
        if (UnfoldLow(p[1]) >= 1 && UnfoldLow(p[1]) <= 31)
            add(304, UnfoldLow(p[1]));
        requestB = true;
        break;
    case 50:
        UnfoldStartLine(28);
        break;
    case 66:
        UnfoldStartLine(80);
        add(1, c.cx);
        add(2, c.cy);
        add(5, UnfoldLibraryLength(s.nibLength));
        if (UnfoldHigh(p[2]) > 1)
            add(6, UnfoldLibraryLength(s.nibSecond));
        add(11, UnfoldAngleCode(s.lineAngle));
        add(81, UnfoldLibraryLength(s.toolP));
        add(82, UnfoldLibraryLength(s.toolQ));
        add(39, UnfoldLibraryLength(s.d66));
        trailer = requestA = true;
        break;
    case 67:
        UnfoldStartLine(4);
        add(1, c.cx);
        add(2, c.cy);
        add(5, UnfoldLibraryLength(s.nibLength));
        add(6, UnfoldLibraryLength(s.nibSecond));
        add(11, 0);
        add(35, 'F');
        add(39, 0);
        trailer = requestA = true;
        break;
    case 68:
    case 78:
        arcNibbling(r);
        trailer = requestA = true;
        break;
    case 69:
    case 79:
        UnfoldStartLine(r.kind == 69 ? 81 : 82);
        add(1, c.cx);
        add(2, c.cy);
        add(5, UnfoldLibraryLength(s.nibLength));
        add(84, UnfoldLibraryLength(s.toolP));
        add(11, UnfoldAngleCode(s.lineAngle));
        add(19, UnfoldLibraryLength(s.nibPitch));
        if (r.kind == 79)
            add(83, UnfoldLibraryLength(s.nibD));
        trailer = requestA = true;
        break;
    case 70:
    case 74:
        UnfoldStartLine(15);
        add(1, r.x);
        add(2, r.y);
        add(44, r.kind == 70 ? 'N' : 'Y');
        trailer = requestA = true;
        break;
    case 73: {
        const bool widthAdded = s.mirrorType == 2 || s.mirrorType == 4;
        const bool heightAdded = s.mirrorType == 3 || s.mirrorType == 4;
        UnfoldStartLine(38);
        add(23, UnfoldLibraryLength(s.originX + (widthAdded ? s.mirrorWidth : 0.0)));
        add(24, UnfoldLibraryLength(s.originY + (heightAdded ? s.mirrorHeight : 0.0)));
        add(29, p[1]);
        for (int type = 1; type <= 4; ++type)
            add(39 + type, s.mirrorType == type);
        requestA = true;
        break;
    }
    case 75:
    case 76:
        UnfoldStartLine(23);
        add(17, s.layoutCountX + 1);
        add(18, s.layoutCountY + 1);
        add(21, UnfoldLibraryLength(s.layoutPitchX));
        add(22, UnfoldLibraryLength(s.layoutPitchY));
        add(23, UnfoldLibraryLength(s.originX));
        add(24, UnfoldLibraryLength(s.originY));
        add(25, s.startCorner);
        add(29, p[1]);
        add(34, r.kind == 75 ? 'H' : 'V');
        requestA = true;
        break;
    case 92:
        UnfoldStartLine(27);
        add(1, UnfoldCoordinate(s.referenceX));
        add(2, UnfoldCoordinate(s.referenceY));
        requestA = true;
        break;
    case 98:
        UnfoldStartLine(23);
        add(17, UnfoldLow(p[2]));
        add(18, UnfoldLow(p[4]));
        add(21, p[1]);
        add(22, p[3]);
        add(23, r.x);
        add(24, r.y);
        add(25, 1);
        add(29, 1);
        add(34, 'H');
        break;
    case 100:
    case 101:
        UnfoldStartLine(48);
        add(62, r.kind == 100);
        break;
    case 102: {
        const _tools* t = UnfoldToolRecord(s.tool);
        UnfoldStartLine(92);
        add(1, c.cx);
        add(2, c.cy);
        add(5, p[1]);
        add(11, p[2]);
        add(19, p[3]);
        add(81, t ? t->size_x : 0);
        add(82, t ? t->size_y : 0);
        add(92, p[4]);
        trailer = requestA = true;
        break;
    }
    case 103:
        UnfoldStartLine(7);
        add(23, UnfoldLibraryLength(s.originX));
        add(24, UnfoldLibraryLength(s.originY));
        add(29, p[1]);
        requestA = true;
        break;
    case 315:
        UnfoldStartLine(315);
        add(362, p[1]);
        break;
    case 316:
        UnfoldStartLine(316);
        add(301, p[1]);
        if (p[2] > 0)
            add(336, p[2]);
        break;
    case 1001:
        UnfoldStartLine(2);
        add(1, r.x);
        add(2, r.y);
        trailer = requestA = true;
        break;
    default:
        return false;
    }
    line.requestA = requestA;
    line.requestB = requestB;
    return true;
}

} // namespace

void UnfoldStartLine(int pattern) {
    UnfoldLine& line = Unfold().pending;
    line = UnfoldLine{};
    line.length = kNsSourceLineMin;
    nssource::setPatternCode(line.bytes, static_cast<std::int16_t>(pattern));
}

void UnfoldAddItem(int code, std::int32_t value) {
    UnfoldLine& line = Unfold().pending;
    if (line.length + 6 > kUnfoldLineRoom)
        return; // no row comes near the room of a line
    const std::int16_t c = static_cast<std::int16_t>(code);
    std::memcpy(line.bytes + line.length, &c, 2);
    std::memcpy(line.bytes + line.length + 2, &value, 4);
    line.length += 6;
}

void UnfoldAddTrailer() {
    const UnfoldRecord& r = Unfold().record;
    UnfoldAddItem(15, r.angle);
    UnfoldAddItem(37, r.tool);
}

void UnfoldFinishLine() {
    UnfoldState& s = Unfold();
    UnfoldLine& line = s.pending;
    const std::int32_t turn = s.rotation ? UnfoldAngleCode(s.rotationAngle) : 0;
    for (int at = kNsSourceLineMin; at + 6 <= line.length; at += 6) {
        const int code = nssource::itemCode(line.bytes, at);
        if (code < 11 || code > 15)
            continue;
        std::int64_t v = nssource::itemValue(line.bytes, at);
        // A rotated call turns the angles; a start angle stays within one turn.
        if (s.rotation && code != 14) {
            v += turn;
            if (code != 13 || std::llabs(v) > 36000)
                v %= 36000;
        }
        // Angles in thousandths of a degree.
        nssource::setItemValue(line.bytes, at,
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * 10u));
    }
    line.bytes[0] = static_cast<unsigned char>(line.length);
    line.block = s.block;
}

namespace {

void buildPendingLine(bool laser) {
    UnfoldState& s = Unfold();
    UnfoldRecord& r = s.record;
    // A rotated macro call places the start point and the position about its centre.
    // (A hole worked out where the controller records it in the call stands there already.)
    if (s.rotation && !s.pendingPlaced) {
        double x = s.pendingX, y = s.pendingY;
        UnfoldRotatePoint(x, y);
        // A point turned off the grid stands where the controller records it: kept to the
        // library's thousandths, a generator would round it a second time.
        x = UnfoldAsRecorded(x);
        y = UnfoldAsRecorded(y);
        r.x = UnfoldCoordinate(x);
        r.y = UnfoldCoordinate(y);
    }
    const Current c = current();
    bool trailer = false;
    const int own = laser ? UnfoldLaserRow(r, trailer) : -1;
    if (own == 0 || (own < 0 && !row(r, c, trailer))) {
        // A kind without a row leaves the pending line empty: nothing is written for it.
        s.pending = UnfoldLine{};
        return;
    }
    if (trailer)
        UnfoldAddTrailer();
    UnfoldFinishLine();
}

} // namespace

void UnfoldBuildLine() {
    buildPendingLine(false);
}

bool UnfoldPunchRow(UnfoldRecord& r, bool& trailer) {
    return row(r, current(), trailer);
}

void UnfoldBuildLaserLine() {
    buildPendingLine(true);
}
