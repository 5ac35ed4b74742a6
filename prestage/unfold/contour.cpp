// The contour statements (between M100 and M101): motion G00-G03 and G72, the dwell G04, the
// statements with sets of numeric words, cutter compensation G40-G42, the path flags G61, G62,
// G64 and the cut frame around G111-G116 and for M103/M104. They fill the record and hand it to
// the writer at once: tool, C state and angle of the record stay as they are and no tool trailer
// follows.
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nssource.h"
#include "ncshape/core/ncarith.h"
#include "platform/nstnotice/nstnotice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Point {
    double x, y;
};

Point mirrored(double x, double y) {
    UnfoldMirrorPoint(x, y);
    return {x, y};
}

Point mirroredCurrent() {
    const UnfoldState& s = Unfold();
    return mirrored(s.currentX, s.currentY);
}

// The position as the controller holds it (its words summed in single precision), mirrored as
// it mirrors a record's point, or not.
Point heldCurrent(bool mirror = true) {
    float x, y;
    if (mirror)
        UnfoldHeldMirroredHead(x, y);
    else
        UnfoldHeldHead(x, y);
    return {x, y};
}

// A point of a move, a cut, a shape or a pattern of shapes where the controller's record holds it
// (in single precision, at its resolution): one rounding for every point, so that a cut starts
// where the one before it ended (a lead-in ending at 74.47 and its hole's arc starting at 74.467
// would be joined by a rapid move, a second pierce on the hole's edge), where a pattern of shapes
// left the head between two of its steps (495.2745 written 495.28 where the controller stands at
// 495.27), and where a layout's part stands by its pitches summed as held (355.7549 written
// 355.755 by a generator, which the controller reads as 355.76 where it holds 355.75).
Point atResolution(Point p) {
    return {UnfoldAsRecorded(p.x), UnfoldAsRecorded(p.y)};
}

UnfoldRecord& record() {
    return Unfold().record;
}

// How far apart an arc's ends lie from its centre, in the line's coordinate values.
double radiiApart(const Point& start, const Point& end, const Point& centre) {
    const double cx = UnfoldCoordinate(centre.x), cy = UnfoldCoordinate(centre.y);
    return std::fabs(std::hypot(UnfoldCoordinate(start.x) - cx, UnfoldCoordinate(start.y) - cy) -
                     std::hypot(UnfoldCoordinate(end.x) - cx, UnfoldCoordinate(end.y) - cy));
}

// How far apart a generator takes an arc's radii to be, in the line's coordinate values (0.01 mm,
// 0.001 inch): the most it writes as one arc.
constexpr double kRadiiReach = 10.0;

void clearSlots() {
    for (std::int32_t& p : record().p)
        p = 0;
}

// A length word as a coordinate value; 0 when absent.
std::int32_t lengthWord(char letter) {
    const UnfoldWord* w = UnfoldPresent(letter);
    return w ? UnfoldCoordinate(UnfoldLengthValue(*w)) : 0;
}

std::int32_t integerWordContour(char letter, std::int32_t absent) {
    const UnfoldWord* w = UnfoldPresent(letter);
    return w ? UnfoldIntegerValue(*w) : absent;
}

// An angle in thousandths of a degree within one turn.
std::int32_t milliAngle(double degrees) {
    return static_cast<std::int32_t>(sRealToCenti(degrees) % 36000 * 10);
}

// An angle word mirrored like the positions of a mirrored call; 0 when absent.
double mirroredAngle(char letter) {
    const UnfoldWord* w = UnfoldPresent(letter);
    return w ? UnfoldMirrorAngle(UnfoldAngleValue(*w)) : 0.0;
}

enum class Feed { Motion, WordSet, Frame }; // G01-G03, G11-G13, G111-G114

// The F word as the lines carry it. The product keeps the word's 32-bit precision, so F2.3 gives
// 230 and not 229.
std::int32_t feedWord(Feed group, std::int32_t absent) {
    const UnfoldWord* w = UnfoldPresent('F');
    if (!w)
        return absent;
    const double f = UnfoldAngleValue(*w); // a feed: without a point in hundredths
    if (!Unfold().setup.inch)
        return static_cast<std::int32_t>(
            static_cast<float>(f * (group == Feed::Motion ? 100.0 : 1000.0)));
    switch (group) {
    case Feed::Motion:
        return sRealToCenti(f);
    case Feed::WordSet:
        return UnfoldCoordinate(f) * (w->point ? 1 : 100);
    case Feed::Frame:
    default:
        return UnfoldCoordinate(f) * (w->point ? 10 : 1000);
    }
}

// The Z value of the motion and word-set statements: the block's Z word, 0 without one.
void readZ() {
    UnfoldState& s = Unfold();
    const UnfoldWord* z = UnfoldPresent('Z');
    s.contourZ = z ? UnfoldLengthValue(*z) : 0.0;
}

// The record with its start point goes straight to the writer (a rotated call places the point
// through the pending start). Nothing is written after an error.
void write(const Point& at) {
    UnfoldState& s = Unfold();
    if (s.status != 0)
        return;
    s.pendingX = at.x;
    s.pendingY = at.y;
    record().x = UnfoldCoordinate(at.x);
    record().y = UnfoldCoordinate(at.y);
    UnfoldBlockWriter();
}

bool positionGiven() {
    return UnfoldPresent('X') || UnfoldPresent('Y');
}

// G00 and G72 in contour mode.
void rapid() {
    UnfoldState& s = Unfold();
    if (!s.contour)
        return;
    s.otherRunsOn = false;
    UnfoldUpdatePosition();
    readZ();
    const bool both = s.headLeftByPattern;
    s.headLeftByPattern = false;
    record().p[1] =
        UnfoldHalves(both || UnfoldPresent('X') != nullptr, both || UnfoldPresent('Y') != nullptr);
    if (record().kind != 0) {
        write(atResolution(heldCurrent()));
        return;
    }
    s.lastContour = 0;
    write(atResolution(heldCurrent()));
}

// A controller of another family than FS refuses a cut while its beam is off (330).
bool cutRefusedWithBeamOff() {
    if (Unfold().setup.fs || !Unfold().otherBeamOff)
        return false;
    UnfoldNumberedError(330);
    return true;
}

// Where its beam went off and on again with the head standing at the end of a line or an arc, a
// controller of another family pierces again for the next one; the source has no line for such a
// switch, and a program written from it would run on.
bool cutRefusedAfterStandingSwitch() {
    const UnfoldState& s = Unfold();
    if (s.setup.fs || !s.otherRunsOn || !s.otherBeamWentOff)
        return false;
    UnfoldRefuseLine("the beam of a controller of another family went off and on again where the "
                     "head stands: the cut pierces there again, which the converter does not "
                     "carry.");
    return true;
}

// A line or an arc cut: the next one runs on from its end.
void pathCut() {
    UnfoldState& s = Unfold();
    s.otherRunsOn = true;
    s.otherBeamWentOff = false;
}

void linear() {
    UnfoldState& s = Unfold();
    if (!s.contour || cutRefusedWithBeamOff() || cutRefusedAfterStandingSwitch())
        return;
    const Point start = atResolution(heldCurrent());
    UnfoldUpdatePosition();
    readZ();
    const Point end = atResolution(heldCurrent());
    std::int32_t* p = record().p;
    p[1] = UnfoldCoordinate(end.x);
    p[2] = UnfoldCoordinate(end.y);
    p[3] = integerWordContour('S', -1);
    p[4] = feedWord(Feed::Motion, -1);
    p[5] = integerWordContour('P', -1);
    p[6] = integerWordContour('Q', -1);
    s.lastContour = 1;
    pathCut();
    // A held hit may take this move into a line-punching pattern.
    s.pendingX = start.x;
    s.pendingY = start.y;
    if (UnfoldCombineOffer(1))
        return;
    write(start);
}

void arc() {
    UnfoldState& s = Unfold();
    if (!s.contour || cutRefusedWithBeamOff() || cutRefusedAfterStandingSwitch())
        return;
    const bool clockwise = record().kind == 2;
    // Its start, end and centre as the controller works them out from the head it holds.
    const Point start = heldCurrent(false);
    UnfoldUpdatePosition();
    readZ();
    const Point end = heldCurrent(false);
    Point centre = start;
    if (const UnfoldWord* rw = UnfoldPresent('R')) {
        const double r = UnfoldLengthValue(*rw);
        const Point m{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0};
        const double h = UnfoldHypotenuse(m.x - start.x, m.y - start.y);
        const double l = UnfoldDirection(end.x - m.x, end.y - m.y);
        // A radius shorter than half the chord gives no arc: refused before any line.
        if (std::fabs(r) <= h - 0.001) {
            UnfoldNumberedError(3);
            return;
        }
        const double used = std::fabs(std::fabs(r) - h) >= 0.001 ? h : std::fabs(r);
        const double d = std::sqrt(r * r - used * used);
        const double u = (r > 0.0) == clockwise ? l - 90.0 : l + 90.0;
        centre = {m.x + d * UnfoldCos(u), m.y + d * UnfoldSin(u)};
    } else {
        if (const UnfoldWord* i = UnfoldPresent('I'))
            centre.x += NcHeld(UnfoldLengthValue(*i));
        if (const UnfoldWord* j = UnfoldPresent('J'))
            centre.y += NcHeld(UnfoldLengthValue(*j));
    }
    const Point ms = atResolution(mirrored(start.x, start.y));
    const Point me = atResolution(mirrored(end.x, end.y));
    const Point mc = atResolution(mirrored(centre.x, centre.y));
    // The controller records the start, the end and the centre each at its resolution, which may
    // leave the ends of an arc that lie at one radius farther apart from its recorded centre than
    // a generated arc may lie (0.2006 and 0.1994 inch, an arc of 0.2 in a layout of a pitch past
    // the resolution): no program gives that record. (A source's own arc of two radii is the
    // generator's to refuse.)
    if (radiiApart(ms, me, mc) > kRadiiReach &&
        radiiApart(mirrored(start.x, start.y), mirrored(end.x, end.y),
                   mirrored(centre.x, centre.y)) <= kRadiiReach) {
        UnfoldRefuseLine("an arc whose start and end the controller records at two radii from "
                         "its centre farther apart than a generated arc's may be (0.01 mm, "
                         "0.001 inch).");
        return;
    }
    std::int32_t* p = record().p;
    p[1] = UnfoldCoordinate(me.x);
    p[2] = UnfoldCoordinate(me.y);
    p[3] = UnfoldCoordinate(mc.x);
    p[4] = UnfoldCoordinate(mc.y);
    p[5] = integerWordContour('S', -1);
    p[6] = feedWord(Feed::Motion, -1);
    p[7] = integerWordContour('P', -1);
    p[8] = integerWordContour('Q', -1);
    s.lastContour = record().kind;
    pathCut();
    write(ms);
}

void dwell() {
    UnfoldState& s = Unfold();
    if (!s.contour)
        return;
    UnfoldReadLength('X', s.dwell); // absent: the previous dwell
    write(mirroredCurrent());
}

// A shape of no size is damaged: the interpreter draws one shape of a negative size, a controller
// another or none. The size words that must be above 0, and those that must only not be 0 (a
// negative J turns G11-G13 and G113 over; the FS shapes G111-G114 take a negative I as the
// shape of |I|). False after the refusal of the line.
bool shapeSizesHold(int code) {
    const char* positive = "";
    const char* nonZero = "";
    switch (code) {
    case 11:
    case 12:
    case 13:
        positive = "I";
        nonZero = "J";
        break;
    case 111:
    case 112:
        // A negative I is the shape of |I|, which turns with a circle or an arc of shapes.
        positive = "J";
        nonZero = "I";
        break;
    case 113:
        nonZero = "IJ";
        break;
    case 114:
        nonZero = "I";
        break;
    case 115:
    case 116:
        positive = "JR"; // I is the arc's angle, either way round
        break;
    default:
        return true;
    }
    auto holds = [](const char* letters, bool zeroOnly) {
        for (const char* l = letters; *l != '\0'; ++l) {
            const UnfoldWord* w = UnfoldPresent(*l);
            if (w == nullptr || (zeroOnly ? w->value != 0.0 : w->value > 0.0))
                continue;
            char text[96];
            std::snprintf(text, sizeof text, "the shape's size %c%g is %s.", *l,
                          Unfold().words.written[*l - 'A'], zeroOnly ? "0" : "0 or below");
            UnfoldRefuseLine(text);
            return false;
        }
        return true;
    };
    return holds(positive, false) && holds(nonZero, true);
}

// G11, G12, G13: the controller cuts the shape at the block's X and Y when it gives them (and
// stands there afterwards), else where it stands.
void wordSet() {
    UnfoldState& s = Unfold();
    if (!s.contour || !shapeSizesHold(record().kind))
        return;
    // The laser build writes G11-G13 on the lines of G111-G113, which an FS controller's
    // generator writes as those (its E word as the lead Q and a condition): on an FS controller
    // they are refused, not cut as other shapes.
    if (UnfoldCurrentBuild().laserShapes && s.setup.toolFileFs) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "\nUnsupported G-code %d: a shape of another family than FS", record().kind);
        disp_error(message);
        s.status = 1;
        return;
    }
    // The controller refuses a lead E longer than half the shape (350), both read in its single
    // precision: a lead of exactly half (E0.6 of I1200, 1.2 inches) is cut.
    const UnfoldWord* e = UnfoldPresent('E');
    const UnfoldWord* i = UnfoldPresent('I');
    if (e && i &&
        std::fabs(static_cast<float>(UnfoldLengthValue(*e))) >
            std::fabs(static_cast<float>(UnfoldLengthValue(*i))) / 2.0f) {
        UnfoldNumberedError(350);
        return;
    }
    // A controller of another family refuses the shape after G31 P0 (330); while its beam is off
    // after M104 it moves over the shape and stands at its point: the line is a move there, since
    // the generator switches the beam on for every shape it writes.
    if (!s.setup.fs && s.otherShapesOff && !s.otherShapeSelector) {
        UnfoldNumberedError(330);
        return;
    }
    if (!s.setup.fs && (s.otherShapeSelector ? s.otherShapeBeamOff : s.otherBeamOff)) {
        // The move stands for the shape: the controller's modal move (a block without a G word)
        // stays what the lines before left it. Without X and Y the head stands: the cut after it
        // is one after a standing switch.
        const int modal = s.lastContour;
        const bool stands = s.otherRunsOn && !positionGiven();
        record().kind = 0;
        rapid();
        s.lastContour = modal;
        s.otherRunsOn = stands;
        return;
    }
    s.otherRunsOn = false;
    std::int32_t* p = record().p;
    p[1] = lengthWord('I');
    p[2] = lengthWord('J');
    p[3] = UnfoldAngleCode(mirroredAngle('K'));
    p[4] = lengthWord('R');
    p[5] = lengthWord('H');
    p[6] = lengthWord('E');
    p[7] = integerWordContour('L', 0);
    p[8] = integerWordContour('S', 0);
    p[9] = integerWordContour('P', 0);
    p[10] = integerWordContour('Q', 0);
    p[11] = feedWord(Feed::WordSet, 0);
    p[12] = integerWordContour('D', 0);
    readZ();
    UnfoldUpdatePosition();
    write(mirroredCurrent());
}

void g24() {
    UnfoldState& s = Unfold();
    if (!s.contour)
        return;
    std::int32_t* p = record().p;
    p[1] = integerWordContour('S', -1);
    const UnfoldWord* r = UnfoldPresent('R');
    p[2] = r ? sRealToMilli(UnfoldLengthValue(*r)) : -1;
    p[3] = integerWordContour('L', -1);
    p[4] = integerWordContour('Q', -1);
    p[5] = integerWordContour('P', -1);
    // The controller stops on a G24 without L (or with L0) while the beam is off.
    if (s.beamOff && p[3] <= 0) {
        UnfoldNumberedError(334);
        return;
    }
    if (p[3] == 1)
        s.statementFlags.lFlag |= 1; // into item 336 of this statement's own line
    write(mirroredCurrent());
}

// G25, G27: X is a length; the position does not move. The laser build runs them in any mode.
// The point is where the controller holds the head, as a line's end is: after a line from where
// a pattern left the head (75.1925, the line's end 75.19) the generators would move to 75.193 and
// pierce again for the cut that runs on.
void g25() {
    // Among the punched hits a repositioning moves the clamps between two hits, where every copy
    // of the part on a sheet would move them again: the punch build refuses it rather than
    // leave it out (the laser build, which reads the punched lines too, leaves them to it).
    if (!Unfold().contour && !UnfoldCurrentBuild().g25AnyMode) {
        UnfoldRefuseLine("G" + std::to_string(record().kind) +
                         " among the punched hits cannot be carried: every copy of the part on a "
                         "sheet would move the clamps again.");
        return;
    }
    record().p[1] = lengthWord('X');
    write(atResolution(heldCurrent()));
}

void g30() {
    if (!Unfold().contour)
        return;
    record().p[1] = integerWordContour('P', 0);
    record().p[2] = lengthWord('R');
    write(mirroredCurrent());
}

void g32() {
    if (!Unfold().contour)
        return;
    std::int32_t* p = record().p;
    if (UnfoldPresent('P')) {
        p[1] = UnfoldHalves(1, 0);
        p[2] = lengthWord('P');
    }
    if (UnfoldPresent('L')) {
        p[3] = UnfoldHalves(1, 0);
        p[4] = integerWordContour('L', 0);
    }
    write(mirroredCurrent());
}

void g33() {
    if (Unfold().contour)
        write(mirroredCurrent());
}

// G61, G62, G64: a path flag on the pending line and one for the next.
void pathFlags() {
    UnfoldState& s = Unfold();
    if (!s.contour)
        return;
    const int code = record().kind;
    const unsigned first = code == 61 ? 0 : code == 62 ? 4 : 2;
    s.pendingFlags.path |= static_cast<std::uint8_t>(1u << first);
    s.statementFlags.path |= static_cast<std::uint8_t>(2u << first);
}

// The laser build's shapes carry their M word (absent -1) where the punch build has P, and an
// absent Q as -99999999, which no line writes.
void laserShapeSlots() {
    if (!UnfoldCurrentBuild().laserShapes)
        return;
    std::int32_t* p = record().p;
    p[9] = integerWordContour('M', -1);
    if (!UnfoldPresent('Q'))
        p[6] = -99999999;
}

// The corner of a rectangle or a polygon as the controller reads it: R rounds, R below 0 and C
// chamfer (C is R's negative); of the two, the later word in the block stands.
std::int32_t cornerWord() {
    const UnfoldWord* r = UnfoldPresent('R');
    const UnfoldWord* c = UnfoldPresent('C');
    if (c && (!r || c->order > r->order))
        return -lengthWord('C');
    return lengthWord('R');
}

// Where a shape stands and how it is turned under a mirrored replay, as the controller reads the
// shape: G111 to G113 stand at the mirrored point, turned with the mirror (a K it was not given
// as 0); G114 to G116 stand at their own point, turned by their own K. A repeat (no I) stands at
// the mirrored point and copies the record before it, K as it is there.
Point shapePoint(int code, bool repeat) {
    return heldCurrent(code <= 113 || repeat);
}

std::int32_t shapeAngle(int code, bool repeat) {
    if (repeat)
        return Unfold().shapeRecordK;
    const UnfoldWord* w = UnfoldPresent('K');
    const double k = w ? UnfoldAngleValue(*w) : 0.0;
    return milliAngle(code <= 113 ? UnfoldMirrorAngle(k) : k);
}

// G111-G114: the position moves; I, J, K, R or C, H, Q and the integer words.
void frameWordSet(bool repeat) {
    const int code = record().kind;
    UnfoldUpdatePosition();
    std::int32_t* p = record().p;
    p[1] = lengthWord('I');
    p[3] = shapeAngle(code, repeat);
    p[4] = cornerWord();
    if (code == 114) {
        p[2] = integerWordContour('J', 0);
    } else {
        p[2] = lengthWord('J');
        p[10] = integerWordContour('Q', 0);
    }
    p[5] = lengthWord('H');
    p[6] = lengthWord('Q');
    p[7] = integerWordContour('A', -1);
    p[8] = integerWordContour('S', 0);
    p[9] = integerWordContour('P', 0);
    p[11] = feedWord(Feed::Frame, 0);
    p[12] = integerWordContour('D', 0);
    laserShapeSlots();
    readZ();
    write(atResolution(shapePoint(code, repeat)));
}

// The arc angle of an arc slot: its I word, read as a length as the controller reads it, taken as
// degrees, in thousandths of a degree in either unit (as every reader of item 309 takes it; a
// coordinate value divided by 10 gave hundredths of a degree in millimetres).
std::int32_t arcSlotAngle() {
    const UnfoldWord* w = UnfoldPresent('I');
    return w ? sRealToMilli(UnfoldLengthValue(*w)) : 0;
}

void g115(bool repeat) {
    const int code = record().kind;
    UnfoldUpdatePosition();
    std::int32_t* p = record().p;
    p[1] = arcSlotAngle();
    p[2] = lengthWord('J');
    p[3] = shapeAngle(code, repeat);
    p[4] = lengthWord('R');
    p[5] = lengthWord('H');
    p[6] = lengthWord('Q');
    p[7] = integerWordContour('A', -1);
    laserShapeSlots();
    write(atResolution(shapePoint(code, repeat)));
}

// G126-G137 act in contour mode only. Every word comes from the controller's pattern words
// (UnfoldReadPatternWords, which the dispatcher ran for the block): the line carries each of them
// and the pattern's point, so a program written from it cuts the same pattern whatever words the
// part program's block left out. A count the controller's 16 bits do not hold is refused there.
bool countHolds(long long n) {
    if (n >= -32768 && n <= 32767)
        return true;
    UnfoldNumberedError(3);
    return false;
}

// Outside laser mode the controller refuses a pattern of shapes (701): its shapes are not
// dropped without a word. A pattern repeats the last shape before it: without one in the part,
// the controller would repeat whatever shape came before the part on the sheet (the copy before
// it in a nested program), so the part is refused.
bool patternHolds() {
    Unfold().otherRunsOn = false;
    if (!Unfold().contour) {
        UnfoldNumberedError(701);
        return false;
    }
    if (!Unfold().shapeDefined) {
        UnfoldRefuseLine("a pattern of shapes with no shape (G111-G116) before it in the part.");
        return false;
    }
    return true;
}

// G126, G129: shapes on a circle (radius, start angle, count; G129 its step). The controller
// stays where it was after G126 and moves from there by the radius towards the last shape after
// G129, and then forgets the arc's start angle and step. Under a mirrored replay it mirrors the
// point of G129 but not that of G126, and the angles of neither (nor those of G128, G136, G137).
void circle() {
    UnfoldState& s = Unfold();
    if (!patternHolds())
        return;
    UnfoldPatternWords& w = s.patternWords;
    if (!countHolds(w.count))
        return;
    const bool arc = record().kind == 129;
    // An arc's step the controller records as 0 from a word that is none (P-0.005 is -0.00499)
    // puts its shapes on one another; a step written 0 is the whole turn shared to it.
    if (arc && w.step != 0.0 && NcRecordAngle(NcHeld(w.step)) == 0) {
        UnfoldRefuseLine("an arc of shapes of a step below 0.005 degree, which the controller "
                         "records as 0 and a generated program can write only as P0, the whole "
                         "turn shared.");
        return;
    }
    std::int32_t* p = record().p;
    // The words as the controller records them, which a generator writes as they stand.
    p[1] = UnfoldRecordedCoordinate(w.radius);
    p[2] = UnfoldRecordedAngleCode(arc ? w.startAngle : w.angle);
    if (arc) {
        p[3] = 10 * NcRecordAngle(NcHeld(w.step));
        p[4] = UnfoldHalves(w.count, 0);
    } else {
        p[3] = UnfoldHalves(w.count, 0);
    }
    write(atResolution(arc ? mirrored(w.first, w.second) : Point{w.first, w.second}));
    s.headLeftByPattern = true;
    if (!arc)
        return;
    // The head as the controller holds it (NcArith): its words summed in single precision.
    float x, y;
    UnfoldHeldHead(x, y);
    NcHeldSum(x, y, NcHeld(w.radius),
              (static_cast<double>(w.count) - 1) * NcHeld(w.step) + NcHeld(w.startAngle));
    s.currentX = x;
    s.currentY = y;
    w.step = 0.0;
    w.startAngle = 0.0;
}

// G128: shapes on a line; the controller moves from where it was by the line's K pitches. Its
// record holds K, the further shapes: K32767 is 32768 shapes, a count the line holds whole.
void g128() {
    UnfoldState& s = Unfold();
    if (!patternHolds())
        return;
    UnfoldPatternWords& w = s.patternWords;
    if (!countHolds(w.count))
        return;
    std::int32_t* p = record().p;
    p[1] = UnfoldRecordedCoordinate(w.pitch);
    p[2] = UnfoldRecordedAngleCode(w.angle);
    p[3] = w.count + 1;
    write(atResolution(mirrored(w.first, w.second)));
    s.headLeftByPattern = true;
    // From the head as the controller holds it: a word summed on a layout's origin in single
    // precision may stand a hair from the exact sum, across a rounding tie.
    float x, y;
    UnfoldHeldHead(x, y);
    NcHeldSum(x, y, static_cast<double>(w.count) * NcHeld(w.pitch), NcHeld(w.angle));
    s.currentX = x;
    s.currentY = y;
}

// G136, G137: a grid of shapes; the controller stands P pitches along the grid's angle and K
// pitches across it from the grid's point.
void g136() {
    UnfoldState& s = Unfold();
    if (!patternHolds())
        return;
    const UnfoldPatternWords& w = s.patternWords;
    if (!countHolds(w.columns + 1LL) || !countHolds(w.rows + 1LL))
        return;
    // P and K count the further columns and rows: below 0 the grid has no shape, and the
    // controller cuts nothing there.
    if (w.columns < 0 || w.rows < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "the grid of shapes P%d K%d has no shape.", w.columns,
                      w.rows);
        UnfoldRefuseLine(text);
        return;
    }
    // The controller turns the grid's steps by its angle as held; the line carries the angle to
    // 0.01 degree, as the generators write it. Where that turns a step elsewhere, no line can
    // give the grid: it is refused.
    const auto steps = [&](float degrees) {
        return NcShapeGridSteps(
            NcGridRecord(degrees, w.first, w.columns, w.second, w.rows, !Unfold().setup.inch));
    };
    if (!(steps(NcHeld(w.gridAngle)) == steps(NcHeld(sRealToCenti(w.gridAngle) / 100.0)))) {
        UnfoldRefuseLine("a grid of shapes turned by an angle past 0.01 degree, which a generated "
                         "program writes to 0.01 degree: its shapes would stand elsewhere.");
        return;
    }
    std::int32_t* p = record().p;
    p[2] = UnfoldRecordedCoordinate(w.first);
    p[4] = UnfoldRecordedCoordinate(w.second);
    const float q = static_cast<float>(milliAngle(w.gridAngle));
    std::memcpy(&p[1], &q, sizeof q); // kept as a real number
    p[3] = UnfoldHalves(w.columns + 1, 0);
    p[5] = UnfoldHalves(w.rows + 1, 0);
    write(atResolution(mirrored(w.gridX, w.gridY)));
    s.headLeftByPattern = true;
    float x, y;
    NcShapeGridEnd(x, y, NcHeld(w.gridX), NcHeld(w.gridY), NcHeld(w.first), w.columns,
                   NcHeld(w.second), w.rows, NcHeld(w.gridAngle));
    s.currentX = x;
    s.currentY = y;
}

// The laser build's cut frame: a length in thousandths (ten-thousandths of an inch), truncated.
std::int32_t frameLength(char letter, std::int32_t absent) {
    const UnfoldWord* w = UnfoldPresent(letter);
    if (!w)
        return absent;
    return static_cast<std::int32_t>(UnfoldLengthValue(*w) * (Unfold().setup.inch ? 10000 : 1000));
}

// The shape statements of the laser build keep their words; the block's own come back after.
struct KeptShapeWords {
    bool on;
    UnfoldWords held;
    explicit KeptShapeWords(int code) : on(UnfoldCurrentBuild().modalShapeWords) {
        if (on)
            held = UnfoldModalShapeWords(code);
    }
    ~KeptShapeWords() {
        if (on)
            Unfold().words = held;
    }
};

} // namespace

void UnfoldFeedLine() {
    UnfoldRecord& r = record();
    r.kind = kUnfoldFeedLine;
    clearSlots();
    r.p[1] = feedWord(Feed::Motion, -1);
    UnfoldBlockWriter();
}

void UnfoldBeamSwitchStatement() {
    g33();
}

void UnfoldPiercingStatement() {
    UnfoldState& s = Unfold();
    const std::int32_t p = integerWordContour('P', -1);
    if (!s.contour || p < 0)
        return;
    if (!s.setup.fs) {
        if (UnfoldPresent('I')) {
            s.otherShapeSelector = integerWordContour('I', 0) != 0;
            if (!s.otherShapeSelector)
                s.otherShapeBeamOff = true;
        }
        s.otherBeamOff = s.otherShapesOff = p == 0;
        s.cutOn = p != 0;
        s.otherBeamWentOff = s.otherBeamWentOff || p == 0;
        return;
    }
    if (p != 0 && s.beamOff) {
        UnfoldCutFrame(0, 1, -1);
        s.beamOff = false;
    } else if (p == 0 && !s.beamOff) {
        UnfoldCutFrame(0, 0, -1);
        s.beamOff = true;
    }
}

void UnfoldCutFrame(int a, int b, int c) {
    UnfoldRecord& r = record();
    const std::int16_t code = r.kind;
    r.kind = 31;
    clearSlots();
    r.p[1] = a == 1 ? 0 : 1;
    const bool lengths = UnfoldCurrentBuild().cutFrameLengths;
    if (b == 1) {
        r.p[2] =
            lengths ? frameLength(UnfoldPresent('B') ? 'B' : 'R', -1) : integerWordContour('B', -1);
        r.p[3] = 1;
        const int value =
            integerWordContour('A', -1); // the block's A word: the condition of the cut
        r.p[4] = value == 0 ? 0 : value > 0 ? value + 1 : 1;
    } else {
        r.p[2] = lengths ? frameLength('Z', 0) : integerWordContour('Z', 0);
        r.p[3] = 0;
        r.p[4] = c == 0 ? 1 : c == 180 ? 2 : 0;
    }
    write(mirroredCurrent());
    if (a == 1 && b == 1)
        r.kind = code;
}

void UnfoldBeamOnAtPartEnd() {
    UnfoldState& s = Unfold();
    if (!s.beamOff || s.status != 0)
        return;
    UnfoldCutFrame(0, 1, -1);
    s.beamOff = false;
}

void UnfoldContourStatement() {
    switch (record().kind) {
    case 0:
    case 72:
        rapid();
        break;
    case 1:
        linear();
        break;
    case 2:
    case 3:
        arc();
        break;
    case 4:
        dwell();
        break;
    case 11:
    case 12:
    case 13:
        wordSet();
        break;
    case 24:
        g24();
        break;
    case 25:
    case 27:
        g25();
        break;
    case 30:
        g30();
        break;
    case 32:
        g32();
        break;
    case 33:
        g33();
        break;
    case 61:
    case 62:
    case 64:
        pathFlags();
        break;
    case 126:
    case 129:
        circle();
        break;
    case 128:
        g128();
        break;
    case 136:
    case 137:
        g136();
        break;
    default:
        break;
    }
}

void UnfoldContourReference() {
    UnfoldState& s = Unfold();
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    // The controller takes X and Y as where the head stands, clears the local origin and leaves
    // no record. The generated program keeps its one sheet reference: the head goes there by a
    // move without a cut (G72, no record either), so that a cut from the head starts there.
    const UnfoldWord* x = UnfoldPresent('X');
    const UnfoldWord* y = UnfoldPresent('Y');
    if (x) {
        s.referenceX = s.currentX = UnfoldLengthValue(*x);
        s.singleX = static_cast<float>(s.currentX);
        s.singleOfX = s.currentX;
    }
    if (y) {
        s.referenceY = s.currentY = UnfoldLengthValue(*y);
        s.singleY = static_cast<float>(s.currentY);
        s.singleOfY = s.currentY;
    }
    // A layout's sheet offset (G98) stays in the controller's reckoning: a later G93 is measured
    // from it again, and a later G98 moves the origin by the difference of the two offsets.
    s.headOffX = s.headOffY = 0.0;
    s.originX = s.originY = 0.0;
    s.offsetX = -s.layoutX;
    s.offsetY = -s.layoutY;
    if (!x && !y)
        return;
    s.otherRunsOn = false;
    s.contourZ = 0.0;
    clearSlots();
    record().kind = 72;
    record().p[1] = UnfoldHalves(x != nullptr, y != nullptr);
    write(mirroredCurrent());
}

void UnfoldFramedStatement() {
    UnfoldState& s = Unfold();
    const std::int16_t code = record().kind;
    // A shape without I repeats the controller's last record at X: the controller refuses it
    // (341) without X or after a record of another statement, rather than cut another shape.
    // G114 checks that before the laser mode, the others after it (701).
    const bool iGiven = UnfoldPresent('I') != nullptr;
    const bool repeats = UnfoldPresent('X') != nullptr && s.controllerRecord == code;
    if (code == 114 && !iGiven && !repeats) {
        UnfoldNumberedError(341);
        return;
    }
    // Outside laser mode the controller refuses a shape (701), and the converter writes no shape
    // there: a G114 repeat it would cut is refused too rather than left out.
    if (!s.contour) {
        UnfoldNumberedError(701);
        return;
    }
    if (!iGiven && !repeats) {
        UnfoldNumberedError(341);
        return;
    }
    // A G113 with I needs J (342) unless it stands on X after a G113.
    if (code == 113 && iGiven && UnfoldPresent('J') == nullptr && !repeats) {
        UnfoldNumberedError(342);
        return;
    }
    UnfoldCutFrame(1, 1, -1);
    s.otherRunsOn = false;
    if (s.status == 0 && s.contour) {
        clearSlots();
        record().kind = code;
        record().noPosition = !positionGiven();
        KeptShapeWords kept(code);
        const bool sized = shapeSizesHold(code); // else refused: nothing more is written
        if (sized && code <= 114)
            frameWordSet(!iGiven);
        else if (sized)
            g115(!iGiven);
        if (sized && s.status == 0) {
            s.shapeDefined = true;
            s.shapeRecordK = record().p[3];
        }
    }
    UnfoldCutFrame(1, 0, -1);
    // The controller's beam after the shape: G111 to G113 leave it on, and so does a repeat of
    // G114 to G116 (it runs as G111's repeat); a full G114 to G116 leaves it as it was. Such a
    // repeat is written out in full, which would leave the beam off: it is switched on after it.
    if (s.status == 0 && s.contour && (code <= 113 || !iGiven)) {
        if (code >= 114 && s.beamOff)
            UnfoldCutFrame(0, 1, -1);
        s.beamOff = false;
    }
}

void UnfoldCompensationSetUp(int code, double d) {
    UnfoldState& s = Unfold();
    if (!s.contour || s.status != 0)
        return;
    record().kind = static_cast<std::int16_t>(code);
    clearSlots();
    record().p[1] = UnfoldHalves(static_cast<int>(d), 0);
    write(mirroredCurrent());
}
