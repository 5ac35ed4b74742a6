// The laser build's rows of the line builder: the shape and hole-pattern lines of G111-G137, the
// word-set lines with their position marks, the hold-down move outside contour mode, the beam
// switch of G32/G33, the marking line of G81 and the cut frame's M code. The punch patterns and
// the plain hit have no line here; every other kind is built as in the punch build.
#include "prestage/unfold/unfoldsteps.h"

#include <cstring>

namespace {

void put(int code, std::int32_t value) {
    UnfoldAddItem(code, value);
}

// Z of the motion and word-set statements as the lines carry it.
std::int32_t contourZ() {
    return UnfoldCoordinate(Unfold().contourZ);
}

// Lines of the contour statements with sets of numeric words (G11-G13, G111-G114).
void wordSetRow(const UnfoldRecord& r) {
    const std::int32_t* p = r.p;
    if (p[9] != -1)
        put(302, p[9]);
    if (p[8] > 0)
        put(303, p[8]);
    if (p[12] != 0)
        put(304, p[12]);
    if (p[11] > 0)
        put(305, p[11]);
    if (p[10] > 0)
        put(306, p[10]);
    // A G11-G13 is cut at the block's point or where the head stands: its line always carries
    // that point (a shape of the FS family without X and Y only defines the shape of its
    // patterns).
    if (!r.noPosition || r.kind <= 13) {
        put(307, r.x);
        put(308, r.y);
    }
    if (p[1] != 0)
        put(309, p[1]);
    if (p[2] != 0)
        put(310, p[2]);
    put(311, p[3]);
    if (p[6] >= -99999998)
        put(312, p[6]);
    if (p[4] != 0 && (r.kind == 11 || r.kind == 111 || r.kind == 114))
        put(313, p[4]);
    if (p[5] != 0)
        put(314, p[5]);
    if (contourZ() > 0)
        put(337, contourZ());
    if (p[7] != -1)
        put(349, p[7]);
    if (r.noPosition)
        put(327, 1);
}

// G115, G116: the shapes with a corner radius.
void radiusShapeRow(const UnfoldRecord& r) {
    const std::int32_t* p = r.p;
    if (!r.noPosition) {
        put(307, r.x);
        put(308, r.y);
    }
    if (p[1] != 0)
        put(309, p[1]);
    if (p[2] != 0)
        put(310, p[2]);
    put(311, p[3]);
    if (p[6] >= -99999998)
        put(312, p[6]);
    if (p[4] != 0)
        put(315, p[4]);
    if (p[5] != 0)
        put(314, p[5]);
    if (contourZ() > 0)
        put(337, contourZ());
    if (p[7] != -1)
        put(349, p[7]);
    if (r.noPosition)
        put(327, 1);
    if (p[9] != -1)
        put(302, p[9]);
}

// G126, G129: shapes on a circle, every word of the controller's written (the count, the radius
// and the point also when 0). Every reader of the line takes 317 as the count and 318 as the step
// in thousandths of a degree: for G126 the step of a full turn (a circle without shapes has none),
// for G129 the P word. The line names its statement (334: 0 G126, 1 G129): the controller steps
// a circle by its own division of the turn and keeps its head where it stood, so a circle whose
// count does not divide the turn, or an arc whose P and K make one, is not the other statement.
void holeCircleRow(const UnfoldRecord& r) {
    const std::int32_t* p = r.p;
    const int count = UnfoldLow(r.kind == 126 ? p[3] : p[4]);
    put(330, r.x);
    put(331, r.y);
    put(315, p[1]);
    put(316, p[2]);
    put(317, count);
    put(318, r.kind == 129 ? p[3] : count != 0 ? 360000 / count : 0);
    put(334, r.kind == 129);
}

// G136, G137: a grid of shapes; the angle was kept as a real number. The line says it is a grid
// (363) and carries its columns (317) beside its rows (319), both as counts of shapes, so that a
// grid of one row stays a grid and keeps its columns; every word is written.
void holeGridRow(const UnfoldRecord& r) {
    const std::int32_t* p = r.p;
    float angle;
    std::memcpy(&angle, &p[1], sizeof angle);
    put(307, r.x);
    put(308, r.y);
    put(363, 1);
    put(334, r.kind == 137);
    put(320, p[2]);
    put(321, p[4]);
    put(311, static_cast<std::int32_t>(angle));
    put(317, UnfoldLow(p[3]));
    put(319, UnfoldLow(p[5]));
}

} // namespace

int UnfoldLaserRow(UnfoldRecord& r, bool& trailer) {
    UnfoldState& s = Unfold();
    const std::int32_t* p = r.p;
    bool requestA = false, requestB = false;
    trailer = false;
    switch (r.kind) {
    case 16:
    case 26:
    case 66:
    case 67:
    case 68:
    case 69:
    case 78:
    case 79:
    case 1001:
        return 0; // punch patterns and the plain hit
    case 11:
    case 12:
    case 13:
    case 111:
    case 112:
    case 113:
    case 114:
        UnfoldStartLine(r.kind == 114 ? 306 : 303 + (r.kind % 100 - 11));
        wordSetRow(r);
        requestB = true;
        break;
    case 115:
    case 116:
        UnfoldStartLine(r.kind == 115 ? 307 : 335);
        radiusShapeRow(r);
        requestB = true;
        break;
    case 126:
    case 129:
        UnfoldStartLine(308);
        holeCircleRow(r);
        requestB = true;
        break;
    case 128:
        UnfoldStartLine(309);
        put(307, r.x);
        put(308, r.y);
        put(363, 0);
        put(320, p[1]);
        put(311, p[2]);
        put(317, p[3]);
        requestB = true;
        break;
    case 136:
    case 137:
        UnfoldStartLine(309);
        holeGridRow(r);
        requestB = true;
        break;
    case 25:
    case 27:
        if (s.contour)
            return -1;
        // Outside contour mode the hold-down move is a repositioning by the X length.
        UnfoldStartLine(8);
        put(1, r.x);
        put(2, r.y);
        put(26, p[1]);
        break;
    case 31:
        UnfoldStartLine(331);
        for (int i = 1; i <= 4; ++i)
            if (p[i] >= 0)
                put(351 + i, p[i]);
        // A shape's beam (item 352 0) switched on carries the block's M code; a beam switch of its
        // own (M103, or the end of a part) carries none.
        if (p[1] == 0 && p[3] == 1 && s.mPresent && s.mCode != 103)
            put(301, s.mCode);
        break;
    case 32:
    case 33:
        UnfoldStartLine(338);
        put(354, r.kind == 32);
        requestB = true;
        break;
    case 40:
    case 41:
    case 42:
        UnfoldStartLine(318);
        put(324, r.kind);
        if (UnfoldLow(p[1]) > 0)
            put(304, UnfoldLow(p[1]));
        requestB = true;
        break;
    case kUnfoldFeedLine:
        // No flag items: the statement after it takes the block's marks.
        UnfoldStartLine(300);
        put(305, p[1]);
        break;
    case 81:
        UnfoldStartLine(86);
        put(1, r.x);
        put(2, r.y);
        put(95, p[1]);
        put(96, p[2]);
        put(97, p[3]);
        put(21, p[4]);
        put(22, p[5]);
        trailer = requestA = true;
        break;
    default:
        return -1;
    }
    s.pending.requestA = requestA;
    s.pending.requestB = requestB;
    return 1;
}
