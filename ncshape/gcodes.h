// The interpreter's G-code dispatch as a table: for every code, the handler that reads its block
// and what that block leaves in the command store. The interpreter dispatches by this table; the
// converter reads from it which statements the controller passes over without a record (a grid
// without Q, a shape without I look at the record before them). Beside it the M codes and the
// command words of a block, by which the interpreter dispatches too, and the codes it reads in
// one section of a program only; the round trip's dispatch test walks all of them.
#pragma once

#include <cstdint>

// The handlers of the dispatch (ncshapecore.h declares their functions).
enum class NcGHandler : std::uint8_t {
    Nothing, // a code without a handler: the block does nothing
    LaserMove,
    LaserArc,
    LaserShape,
    FsShape,
    Polygon,
    ArcSlot,
    LaserSetting,
    ShapeCircle,
    ShapeLine,
    ShapeArc,
    ShapeGrid,
    ClampPositions,
    EndOfProgram,
    OffsetClamp,
    Metric,
    LinePattern,
    BoltCircle,
    HoleLine,
    HoleArc,
    Grid,
    ShearProof,
    SquareNibble,
    ArcPattern,
    MirroredReplay,
    LayoutReplay,
    RotatedReplay,
    Layout,
    Reposition,
    LastEndAsG90,
    Compensation,
    PositionMark,
    PatternReference,
    AbsoluteIncremental,
    SheetReference,
    LocalOrigin,
};

// What a block of the code leaves in the command store when it reads without an error, as the
// statement after it sees it (its previous command).
enum class NcGRecord : std::uint8_t {
    None,       // no record: the record before stays the last one
    Own,        // a record of its own
    WithPoint,  // a record only when the block gives X or Y
    AfterFirst, // none for the first of a program (its words are passed over), then one
    OwnUnlessW, // a record of its own; with a W word the records of the list it replays instead
    Replayed,   // the records of the list it replays, none of its own
};

struct NcGCode {
    NcGHandler handler = NcGHandler::Nothing;
    NcGRecord record = NcGRecord::None;
    std::int16_t command = 0; // the command its record leaves as the last one
};

constexpr NcGCode NcGCodeOf(int code) {
    using H = NcGHandler;
    using R = NcGRecord;
    auto own = [code](H h) { return NcGCode{h, R::Own, static_cast<std::int16_t>(code)}; };
    switch (code) {
    case 0:
        return {H::LaserMove, R::WithPoint, 0};
    case 1:
        return own(H::LaserMove);
    case 2:
    case 3:
        return own(H::LaserArc);
    case 5:
        return {H::ClampPositions, R::AfterFirst, 5};
    case 10:
    case 50:
        // Its end record closes the store: no statement follows it to look back.
        return {H::EndOfProgram, R::None, 50};
    case 11:
    case 12:
    case 13:
        return own(H::LaserShape);
    case 16:
        return {H::OffsetClamp, R::WithPoint, 16};
    case 21:
        return {H::Metric, R::None, 0};
    case 22:
    case 69:
    case 79:
        return own(H::LinePattern);
    case 24:
    case 31:
    case 32:
        return {H::LaserSetting, R::None, 0};
    case 25:
    case 27:
        return own(H::Reposition);
    case 26:
        return {H::BoltCircle, R::OwnUnlessW, 26};
    case 28:
        return {H::HoleLine, R::OwnUnlessW, 28};
    case 29:
        return {H::HoleArc, R::OwnUnlessW, 29};
    case 34:
        return {H::LastEndAsG90, R::Own, 101}; // an X move: the record of a position
    case 36:
    case 37:
        return {H::Grid, R::OwnUnlessW, static_cast<std::int16_t>(code)};
    case 40:
    case 41:
    case 42:
        return {H::Compensation, R::None, 0};
    case 66:
        return own(H::ShearProof);
    case 67:
        return own(H::SquareNibble);
    case 68:
    case 78:
        return own(H::ArcPattern);
    case 70:
    case 74:
        return own(H::PositionMark);
    case 72:
        return {H::PatternReference, R::None, 0};
    case 73:
        return {H::MirroredReplay, R::Replayed, 0};
    case 75:
    case 76:
        return {H::LayoutReplay, R::Replayed, 0};
    case 77:
        return {H::RotatedReplay, R::Replayed, 0};
    case 90:
    case 91:
        return {H::AbsoluteIncremental, R::WithPoint, 101};
    case 92:
        return {H::SheetReference, R::None, 0};
    case 93:
        return {H::LocalOrigin, R::None, 0};
    case 98:
        return own(H::Layout);
    case 111:
    case 112:
    case 113:
        return own(H::FsShape);
    case 114:
        return own(H::Polygon);
    case 115:
    case 116:
        return own(H::ArcSlot);
    case 126:
        return own(H::ShapeCircle);
    case 128:
        return own(H::ShapeLine);
    case 129:
        return own(H::ShapeArc);
    case 136:
    case 137:
        return own(H::ShapeGrid);
    default:
        return {};
    }
}

// Codes the controller reads only with the laser head on (M100), and punching codes it refuses
// there; the converter refuses them where the controller does.
constexpr bool NcLaserHeadCode(int code) {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13:
    case 24:
    case 30:
    case 31:
    case 40:
    case 41:
    case 42:
    case 61:
        return true;
    default:
        return false;
    }
}

constexpr bool NcPunchingCode(int code) {
    switch (code) {
    case 26:
    case 28:
    case 29:
    case 36:
    case 37:
    case 66:
    case 67:
    case 68:
    case 69:
    case 78:
    case 79:
        return true;
    default:
        return false;
    }
}

// What the interpreter does with an M code. The interpreter acts by this table; a code it does
// not list passes (a wheel tool's codes come from the machine's data files, not from here).
enum class NcMAction : std::uint8_t {
    Nothing,
    Stop,            // M00, M01: a stop the cut must not stand across on another family
    EndOfProgram,    // M02, M30
    NibbleCheck,     // M12: the punched nibbling after it is checked up to M13
    NibbleCheckEnd,  // M13
    SubProgramCall,  // M96, M98
    SubProgramEnd,   // M97, M99
    LaserHeadOn,     // M100
    LaserHeadOff,    // M101
    BeamOn,          // M103, M134, M135
    BeamOff,         // M104
    MarkingOff,      // M110
    MarkingOn,       // M111-M118: marking tool 1 to 8
    WheelMovesAgain, // M692: a wheel tool's next move is its first
};

constexpr NcMAction NcMCodeOf(int code) {
    using A = NcMAction;
    switch (code) {
    case 0:
    case 1:
        return A::Stop;
    case 2:
    case 30:
        return A::EndOfProgram;
    case 12:
        return A::NibbleCheck;
    case 13:
        return A::NibbleCheckEnd;
    case 96:
    case 98:
        return A::SubProgramCall;
    case 97:
    case 99:
        return A::SubProgramEnd;
    case 100:
        return A::LaserHeadOn;
    case 101:
        return A::LaserHeadOff;
    case 103:
    case 134:
    case 135:
        return A::BeamOn;
    case 104:
        return A::BeamOff;
    case 110:
        return A::MarkingOff;
    case 692:
        return A::WheelMovesAgain;
    default:
        return code >= 111 && code <= 118 ? A::MarkingOn : A::Nothing;
    }
}

// The command word of a block: the first word after those the tokenizer passes over (blanks,
// comments, block delete, N and O). Its letter decides what reads the rest of the block.
enum class NcCommandWord : std::uint8_t {
    None, // a block of nothing but passed-over words, or a letter that commands nothing
    G,
    M,
    T,         // a tool change
    S,         // the tool number without a change
    ModalMove, // X, Y, I, J, R without a G word: the laser head's move goes on, a punch hits
    C,         // an auto-index turn
    E,         // a cutting condition
    U,         // a macro's store begins
    V,         // ... and ends
    W,         // a macro's recall
    A,         // a pattern memory's definition
    B,         // a pattern memory's recall
};

constexpr NcCommandWord NcCommandWordOf(char letter) {
    using W = NcCommandWord;
    switch (letter) {
    case 'G':
        return W::G;
    case 'M':
        return W::M;
    case 'T':
        return W::T;
    case 'S':
        return W::S;
    case 'X':
    case 'Y':
    case 'I':
    case 'J':
    case 'R':
        return W::ModalMove;
    case 'C':
        return W::C;
    case 'E':
        return W::E;
    case 'U':
        return W::U;
    case 'V':
        return W::V;
    case 'W':
        return W::W;
    case 'A':
        return W::A;
    case 'B':
        return W::B;
    default:
        return W::None;
    }
}
