// The statement dispatcher: the block's statement code selects one handler from the statement
// table; a code without a handler stops the conversion with one message.
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "ncshape/gcodes.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdio>

namespace {

void noEffect() {}

// A code without a handler: its message, and the conversion stops without a numbered error.
void unsupported(int code) {
    char message[64];
    std::snprintf(message, sizeof message, "\nUnsupported G-code %d", code);
    disp_error(message);
    Unfold().status = 1;
}

// G21: metric words and values from here on.
void metric() {
    Unfold().setup.inch = false;
}

// G50 and G10: the end of the program, refused inside a rotated macro call.
void programEnd() {
    UnfoldState& s = Unfold();
    if (s.rotation) {
        UnfoldNumberedError(10);
        return;
    }
    s.programEnd = true;
    if (s.contour)
        UnfoldBeamOnAtPartEnd();
    UnfoldEndOfProgramStatement();
}

// G92: in contour mode where the head stands, reached without a cut; otherwise the sheet
// reference.
void reference() {
    if (Unfold().contour)
        UnfoldContourReference();
    else
        UnfoldCoordinateReference();
}

// G72: in contour mode a rapid move of its own pattern; otherwise an origin move without output.
void originOrRapid() {
    if (!Unfold().contour) {
        UnfoldOriginMove();
        return;
    }
    UnfoldContourStatement();
}

// The laser build's punched patterns: no line of their own, but a pattern of holes with W replays
// its list and any other moves the head as the controller's head moves, so that the laser section
// starts where the punched section left it.
void punchedPattern() {
    const int code = Unfold().statement;
    const int slot = UnfoldPatternList();
    if (slot < 0)
        return;
    if (slot > 0 && (code == 26 || code == 28 || code == 29 || code == 36 || code == 37))
        UnfoldReplayAtHoles(code, slot);
    else
        UnfoldPunchedPatternMove(code);
}

// G22 in the laser build: punched, it moves the head as a punched pattern does; in the laser
// head's section it is refused as in the punch build.
void lineToPoint() {
    if (Unfold().contour)
        UnfoldLineToPointPattern();
    else
        punchedPattern();
}

// The punch build's statement table: one handler per code, none for the codes it refuses.
struct PunchTable {
    UnfoldHandler handler[kUnfoldStatementCodes] = {};
    PunchTable() {
        for (int code : {0,  1,  2,  3,  4,  11, 12,  13,  24,  25,  27,
                         30, 32, 33, 61, 62, 64, 126, 128, 129, 136, 137})
            handler[code] = UnfoldContourStatement;
        for (int code = 111; code <= 116; ++code)
            handler[code] = UnfoldFramedStatement;
        handler[73] = UnfoldMirroredCall;
        handler[75] = handler[76] = UnfoldLayoutCall;
        handler[77] = UnfoldRotatedCall;
        handler[98] = UnfoldLayout;
        for (int code : {5, 6, 15, 20})
            handler[code] = noEffect;
        // G10 ends the program as G50 does: the controller reads nothing after either.
        handler[10] = programEnd;
        handler[31] = UnfoldPiercingStatement;
        handler[16] = UnfoldPositionWithValues;
        handler[21] = metric;
        handler[26] = UnfoldCircleOfHoles;
        handler[28] = UnfoldLineOfHoles;
        handler[29] = UnfoldArcOfHoles;
        handler[36] = handler[37] = UnfoldGridOfHoles;
        handler[50] = programEnd;
        handler[66] = UnfoldOverlapLine;
        handler[67] = UnfoldOverlapRectangle;
        handler[68] = handler[78] = UnfoldNibbleArc;
        handler[69] = handler[79] = UnfoldNibbleLine;
        handler[22] = UnfoldLineToPointPattern;
        handler[70] = handler[74] = UnfoldPositionOnly;
        handler[72] = originOrRapid;
        handler[92] = reference;
        handler[93] = UnfoldOriginOffset;
    }
};

// The laser build's table: the contour statements and positioning of the punch build, its own
// G25/G27, G32/G33, G77, G81 and G92, and the punch patterns, which only move the head.
struct LaserTable {
    UnfoldHandler handler[kUnfoldStatementCodes] = {};
    LaserTable() {
        for (int code :
             {0, 1, 2, 3, 4, 11, 12, 13, 24, 25, 27, 30, 61, 62, 64, 126, 128, 129, 136, 137})
            handler[code] = UnfoldContourStatement;
        // G72 is the contour rapid move of its own pattern; among the punched hits it moves the
        // head without a hit, as in the punch build (a pattern or a cut from the head starts
        // there).
        handler[72] = originOrRapid;
        for (int code = 111; code <= 116; ++code)
            handler[code] = UnfoldFramedStatement;
        handler[32] = handler[33] = UnfoldBeamSwitchStatement;
        handler[70] = handler[74] = UnfoldPositionOnly;
        handler[93] = UnfoldOriginOffset;
        handler[98] = UnfoldLayout;
        handler[21] = metric;
        handler[50] = programEnd;
        handler[73] = UnfoldMirroredCall;
        handler[75] = handler[76] = UnfoldLayoutCall;
        handler[81] = UnfoldLaserMarking;
        handler[92] = reference;
        for (int code : {5, 6, 10, 15, 16, 20, 170, 171, 172})
            handler[code] = noEffect;
        for (int code : {26, 28, 29, 36, 37, 66, 67, 68, 69, 78, 79})
            handler[code] = punchedPattern;
        handler[22] = lineToPoint;
        handler[77] = UnfoldLaserRotatedCall;
        handler[31] = UnfoldPiercingStatement;
    }
};

// G111-G116: the shape statements whose words the laser build keeps.
bool shapeStatement(int code) {
    return code >= 111 && code <= 116;
}

// The controller's last record after a statement, as its dispatch says: a statement that leaves
// none (a dwell, G24, G31, G72, G92, G93, G90 without a point, ...) keeps the record before it.
void noteControllerRecord(int code, bool firstG05) {
    UnfoldState& s = Unfold();
    const NcGCode g = NcGCodeOf(code);
    bool leaves = false;
    switch (g.record) {
    case NcGRecord::Own:
        leaves = true;
        break;
    case NcGRecord::WithPoint:
        leaves = UnfoldPresent('X') || UnfoldPresent('Y');
        break;
    case NcGRecord::AfterFirst:
        leaves = !firstG05;
        break;
    case NcGRecord::OwnUnlessW:
        leaves = UnfoldPresent('W') == nullptr;
        break;
    case NcGRecord::None:
    case NcGRecord::Replayed: // the replayed lines left theirs
        break;
    }
    if (leaves)
        s.controllerRecord = g.command;
    // The M12 check of the records the handlers do not measure themselves (the hits, G70, G74,
    // G16 and the patterns' own records do), and where the head is left for the next one: a
    // pattern leaves it where it ends (the generated program's head there within its words'
    // rounding: a step for each pitch or count), G05 records where the head stands and leaves it
    // there, G25, G27 and G98 record where the head (the layout's origin) stands and leave it
    // where it was. The replays' own lines noted theirs; a replay the converter does not expand
    // (machine kind 6) leaves it unknown.
    using H = NcGHandler;
    const UnfoldPatternWords& w = s.patternWords;
    switch (g.handler) {
    case H::HoleLine:
        if (leaves || g.record == NcGRecord::OwnUnlessW)
            UnfoldM12HeadAt(s.currentX, s.currentY, std::abs(w.count));
        break;
    case H::Grid:
        if (leaves || g.record == NcGRecord::OwnUnlessW)
            UnfoldM12HeadAt(s.currentX, s.currentY, std::abs(w.rows) + std::abs(w.columns));
        break;
    case H::BoltCircle:
    case H::HoleArc:
    case H::LinePattern:
    case H::ArcPattern:
    case H::ShearProof:
    case H::SquareNibble:
        if (leaves || g.record == NcGRecord::OwnUnlessW)
            UnfoldM12HeadAt(s.currentX, s.currentY, 1);
        break;
    case H::ClampPositions:
        if (leaves)
            UnfoldM12MoveRefused(s.currentX, s.currentY, false);
        return;
    case H::Reposition:
        UnfoldM12RecordRefused(s.currentX, s.currentY);
        return;
    case H::Layout:
        UnfoldM12RecordRefused(s.originX, s.originY);
        return;
    case H::MirroredReplay:
    case H::LayoutReplay:
    case H::RotatedReplay:
        if (s.setup.kind == 6)
            s.headEndKnown = s.writtenEndKnown = false;
        break;
    default:
        break;
    }
    if (leaves && s.m12 && g.handler != H::PositionMark && g.handler != H::OffsetClamp)
        ++s.m12Records;
}

} // namespace

const UnfoldHandler* UnfoldPunchStatements() {
    static const PunchTable table;
    return table.handler;
}

const UnfoldHandler* UnfoldLaserStatements() {
    static const LaserTable table;
    return table.handler;
}

int UnfoldDispatch() {
    UnfoldState& s = Unfold();
    const UnfoldVariant& build = UnfoldCurrentBuild();
    const int code = static_cast<std::int16_t>(s.statement);
    // The next shape statement after any other starts from its defaults.
    if (build.modalShapeWords && !shapeStatement(code))
        s.lastShape = -1;
    const UnfoldHandler handler =
        code >= 0 && code < kUnfoldStatementCodes ? build.statements[code] : nullptr;
    if (!handler) {
        unsupported(code);
        return s.status;
    }
    // Whatever the hit combining holds is written before any other statement (the plain hit, the
    // line of holes and the linear move offer themselves).
    if (code != 28 && code != 1 && UnfoldCombineOffer(code))
        return s.status;
    for (std::int32_t& slot : s.record.p)
        slot = 0;
    s.record.kind = static_cast<std::int16_t>(code);
    // The laser build marks every line of a block without X and Y.
    if (build.laserShapes)
        s.record.noPosition = !UnfoldPresent('X') && !UnfoldPresent('Y');
    const bool firstG05 = code == 5 && !s.patternWords.g05Passed;
    UnfoldReadPatternWords(code);
    handler();
    if (s.status == 0)
        noteControllerRecord(code, firstG05);
    return s.status;
}
