// The block tokenizer, the three number readers, the G-code dispatch and the M codes.
#include "ncshape/core/ncshapecore.h"
#include "ncshape/gcodes.h"

#include "prestage/wheeltool/wheeltool.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Every block is read up to this character.
constexpr int kBlockLimit = 128;

// Gives '\0' outside the block, so the scanners may look before the first or past the last
// character without a test of their own.
char at(int i) {
    const std::string& b = gNc.block;
    return i >= 0 && i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : '\0';
}

bool isLetter(char c) {
    // The cast matters: a negative char passed to the character tests is undefined behaviour.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A number ends at the end of the text, at a letter or at a parenthesis; any other character
// (the decimal point, stray punctuation) is passed over.
bool endsNumber(int i) {
    const char c = at(i);
    // Past the end `at` gives '\0', which is neither a letter nor a parenthesis; without the size
    // test the number loops would not stop.
    return i >= static_cast<int>(gNc.block.size()) || isLetter(c) || c == '(' || c == ')';
}

// From the character after the cursor: blanks and tabs, then an optional sign. Returns the
// index of the first character after them.
int numberStart(int& sign) {
    int i = gNc.cursor + 1;
    while (at(i) == ' ' || at(i) == '\t')
        ++i;
    sign = 1;
    // One sign is taken; a second one is passed over by the digit loop, so "X--5" reads as -5.
    if (at(i) == '+' || at(i) == '-')
        sign = at(i++) == '-' ? -1 : 1;
    return i;
}

// A length or an angle: digits into a float; after a point the divisor grows by 10 a digit;
// without one the divisor is `plainDivisor`. Outside +-limit: error 3, value 1.0. The limit is
// compared as the float the value is, so that the largest value written (99999.99) still reads.
float readReal(float plainDivisor, float limit) {
    // With a plain divisor of 100, "X1250" gives 1250 / 100 = 12.5, and "X12.5" gives digits 125
    // over divisor 10, also 12.5. A word without digits reads as 0.
    int sign;
    int i = numberStart(sign);
    float digits = 0;
    float divisor = 1;
    bool point = false;
    for (; !endsNumber(i); ++i) {
        const char c = at(i);
        if (isDigit(c)) {
            digits = digits * 10 + static_cast<float>(c - '0');
            if (point)
                divisor *= 10;
        } else if (c == '.') {
            point = true;
            // A second point restarts the divisor: "1.2.3" gives 123 / 10 = 12.3.
            divisor = 1;
        }
    }
    // The cursor is left on the number's last character, not after it; the callers' loops step
    // forward themselves.
    gNc.cursor = i - 1;
    const float value = static_cast<float>(sign) * digits / (point ? divisor : plainDivisor);
    // Written as a negated test so that NaN is refused too: a very long fraction can drive both
    // digits and divisor to infinity.
    if (!(std::fabs(value) <= limit)) {
        NcReportError(3);
        return 1.0f;
    }
    return value;
}

// G34: the block becomes an absolute X move to the last end position.
int lastEndAsG90() {
    NcRunState& s = gNc;
    const double scaled = double{s.lastEndX} * (s.metric ? 100.0 : 1000.0);
    // NaN becomes 0 and values outside the int range are clamped first, because converting them
    // directly is undefined.
    const int x = !(scaled == scaled) ? 0
                  : scaled > INT_MAX  ? INT_MAX
                  : scaled < INT_MIN  ? INT_MIN
                                      : static_cast<int>(scaled);
    char text[32];
    // The text carries no decimal point: a last end of 12.5 on a metric machine is written as
    // "G90X1250".
    std::snprintf(text, sizeof text, "G90X%d\n", x);
    s.block = text;
    // Index 2 is the last character of "G90", where reading the number would have left the cursor;
    // the scan then steps on to the X.
    s.cursor = 2;
    s.commandClass = 90;
    return NcAbsoluteIncremental(90);
}

// The words of one block from the cursor: skipped words (blanks, comments, block delete, N, O)
// go on to the next word; a command word handles the rest of the block.
void tokenizeWords(bool memory) {
    NcRunState& s = gNc;
    for (;;) {
        // Lines are offered at the top level only, once for each turn of this loop; `reentry`, set
        // at its end, marks the turns after the first.
        if (!memory && s.callDepth == 0) {
            NcOfferLine();
            if (s.error)
                return;
        }
        // A comment left open by an earlier block is continued as if "(" stood at the cursor.
        const char c = s.commentOpen ? '(' : at(s.cursor);
        bool goOn = true;
        switch (c) {
        case ' ':
        case '\t':
            ++s.cursor;
            break;
        case '(': {
            // A continued comment has no "(" of its own to step over, so its search starts at the
            // cursor itself.
            const int from = s.commentOpen ? s.cursor : s.cursor + 1;
            const std::size_t close = s.block.find(')', static_cast<std::size_t>(from));
            if (close == std::string::npos || static_cast<int>(close) >= kBlockLimit) {
                // The flag outlives the block: the following blocks are skipped until one holds
                // the ")".
                s.commentOpen = true;
                goOn = false;
            } else {
                s.commentOpen = false;
                s.cursor = static_cast<int>(close) + 1;
            }
            break;
        }
        case '/':
            // With block delete on, the loop stops at the slash instead of stepping on to the
            // words behind it.
            if (s.blockDelete)
                goOn = false;
            else
                ++s.cursor;
            break;
        case 'N':
            // The number is dropped; reading it moves the cursor to its last character, and the
            // step after it reaches the next word.
            NcReadInt();
            ++s.cursor;
            break;
        case 'O':
            if (s.zenta)
                s.cursor = std::min(s.cursor + 9, static_cast<int>(s.block.size()));
            else {
                NcReadInt();
                ++s.cursor;
            }
            break;
        default:
            goOn = false;
            break;
        }
        if (s.error)
            return;
        if (!goOn)
            break;
        s.reentry = true;
    }

    // The command word.
    const char c = s.commentOpen ? '\0' : at(s.cursor);
    switch (NcCommandWordOf(c)) {
    case NcCommandWord::G:
        if (!s.defineOnly) {
            NcDispatchG();
            // Cleared once the whole G block is done, so that a G90 nested in a pattern reference
            // still finds `noRecord` set and appends nothing.
            s.noRecord = false;
            s.originSetting = false;
        }
        break;
    case NcCommandWord::M:
        if (!s.defineOnly)
            NcHandleM();
        break;
    case NcCommandWord::T:
        s.offsetClamp = false;
        // "TR" is not taken as a tool word.
        if (!s.defineOnly && at(s.cursor + 1) != 'R') {
            NcTBlock();
            s.commandClass = 102;
            // A tool block moves nothing, so its record stands at the current position.
            s.recordX = s.curX;
            s.recordY = s.curY;
            NcAppendCommand();
        }
        break;
    case NcCommandWord::S:
        if (!s.defineOnly) {
            s.sWord = true;
            s.tool = NcReadInt();
        }
        break;
    case NcCommandWord::ModalMove:
        if (s.defineOnly)
            break;
        if (s.laserHead) {
            s.commandClass = s.moveClass;
            // One step back puts the cursor where reading a G number would leave it, just before
            // the next word, so the handler meets this coordinate too.
            --s.cursor;
            NcDispatchG(s.moveClass);
        } else if (c == 'X' || c == 'Y') {
            s.commandClass = s.marking ? 103 : 101;
            NcXYBlock();
        }
        break;
    case NcCommandWord::C:
        if (!s.defineOnly)
            NcCBlock();
        break;
    case NcCommandWord::E:
        if (s.fsController) {
            // The FS controller knows the cutting conditions 1 to 10: another number is the
            // program's fault here, not a laser mode that is off later.
            const int v = NcReadInt();
            if (v >= 1 && v <= 10) {
                // The mode is switched on even while blocks are only being defined; the condition
                // number is not taken then.
                s.laserMode = true;
                if (!s.defineOnly)
                    s.cuttingCondition = v;
            } else {
                NcReportError(3);
            }
        } else {
            NcReportError(704);
        }
        break;
    case NcCommandWord::U:
        // The list and memory words from here on are handled in the define-only pass too, unlike
        // the G, M, T, S, C and move words.
        NcStoreList(NcReadInt());
        break;
    case NcCommandWord::V: {
        // Outside a recall the V word was taken when the line was offered.
        const int n = NcReadInt();
        if (s.callDepth > 0 && n >= 1 && n <= 99)
            --s.storingDepth;
        break;
    }
    case NcCommandWord::W:
        NcRecallList(NcReadInt());
        break;
    case NcCommandWord::A:
        NcDefineMemory();
        break;
    case NcCommandWord::B:
        NcRecallMemory();
        break;
    case NcCommandWord::None:
        break;
    }
}

} // namespace

int NcReadInt() {
    int sign;
    int i = numberStart(sign);
    long long value = 0;
    // The point is passed over, so "12.5" reads as 125. Digits stop counting once the value
    // exceeds INT_MAX, which keeps the 64-bit sum from overflowing.
    for (; !endsNumber(i); ++i)
        if (isDigit(at(i)) && value <= INT_MAX)
            value = value * 10 + (at(i) - '0');
    gNc.cursor = i - 1;
    value *= sign;
    // The lower limit is -INT_MAX, not INT_MIN, so a caller can negate the result without
    // overflow.
    return value > INT_MAX ? INT_MAX : value < -INT_MAX ? -INT_MAX : static_cast<int>(value);
}

float NcReadLength() {
    // Without a point "X1250" is 1.25 in inch numbers and 12.5 in metric ones.
    return gNc.inchNumbers ? readReal(1000, 9999.999f) : readReal(100, 99999.99f);
}

float NcReadAngle() {
    // Angles keep two implied decimals in both unit systems: "C4500" is 45 degrees.
    return readReal(100, 99999.99f);
}

void NcTokenizeBlockAs(std::string_view text, std::int32_t line, bool memory) {
    NcRunState& s = gNc;
    // Blocks nest, so the caller's text, cursor, re-entry flag and line number are saved here and
    // put back at the end. The other run state, such as position, tool, an open comment or an
    // error, carries over to the caller.
    std::string outerBlock = std::move(s.block);
    const int outerCursor = s.cursor;
    const bool outerReentry = s.reentry;
    const std::int32_t outerLine = s.lineNo;
    s.block.assign(text.substr(0, kBlockLimit));
    s.cursor = 0;
    s.reentry = false;
    s.lineNo = line;
    s.cSeen = false;
    // Both are taken before the words run, because the block itself may change the flag and append
    // records. When `firstRecord` still equals the store's size afterwards, the block appended
    // nothing.
    const bool ran = !s.defineOnly;
    const int firstRecord = s.store.size();
    tokenizeWords(memory);
    if (gNcKeep.blockHook)
        gNcKeep.blockHook(NcBlockSeen{text.substr(0, kBlockLimit), line, ran, firstRecord});
    // A nested block (a recall, a memory, a sub-program line) returns to its caller's block.
    s.block = std::move(outerBlock);
    s.cursor = outerCursor;
    s.reentry = outerReentry;
    s.lineNo = outerLine;
}

void NcTokenizeBlock(std::string_view text, std::int32_t line) {
    NcTokenizeBlockAs(text, line, false);
}

int NcDispatchG(int code) {
    NcRunState& s = gNc;
    // A negative argument means the number is still to be read at the cursor; a modal move passes
    // its remembered class instead.
    if (code < 0)
        code = NcReadInt();
    s.commandClass = code;
    if (s.wheelMode) {
        // A wheel tool moves with G0 once it has moved, and its first G1 is a G0.
        if (code == 1 && s.wheelMoves == 0)
            code = 0;
        else if (code == 0 && s.wheelMoves != 0)
            code = 1;
        s.commandClass = code;
    } else {
        // With the laser head closed such a run passes over G0 and G1 without an error; the rest
        // of the block is not scanned.
        if ((code == 0 || code == 1) && s.kalder && !s.laserHead)
            return code;
        // An FS laser controller also moves at rapid with the laser head closed (the unload
        // move after M101).
        if (NcLaserHeadCode(code) && !s.laserHead && !(code == 0 && s.fsController)) {
            NcReportError(358);
            return code;
        }
    }
    if (NcPunchingCode(code) && s.laserHead) {
        NcReportError(359);
        return code;
    }

    int result = code;
    switch (NcGCodeOf(code).handler) {
    case NcGHandler::LaserMove:
        // Remembered so that a later block starting with a coordinate and no G word repeats this
        // kind of move.
        s.moveClass = code;
        result = NcLaserMove(code);
        break;
    case NcGHandler::LaserArc:
        s.moveClass = code;
        result = NcLaserArc(code);
        break;
    case NcGHandler::LaserShape:
        result = NcLaserShape(code);
        break;
    case NcGHandler::FsShape:
        result = NcFsShape(code);
        break;
    case NcGHandler::Polygon:
        result = NcPolygonCut();
        break;
    case NcGHandler::ArcSlot:
        result = NcArcSlotCut(code);
        break;
    case NcGHandler::LaserSetting:
        result = NcLaserSetting(code);
        break;
    case NcGHandler::ShapeCircle:
        result = NcShapeCircle();
        break;
    case NcGHandler::ShapeLine:
        result = NcShapeLine();
        break;
    case NcGHandler::ShapeArc:
        result = NcShapeArc();
        break;
    case NcGHandler::ShapeGrid:
        result = NcShapeGrid(code);
        break;
    case NcGHandler::ClampPositions:
        result = NcClampPositions();
        break;
    case NcGHandler::EndOfProgram:
        s.commandClass = 50;
        NcEndOfProgram();
        break;
    case NcGHandler::OffsetClamp:
        result = NcOffsetClamp();
        break;
    case NcGHandler::Metric:
        s.inchNumbers = false;
        break;
    case NcGHandler::LinePattern:
        if (code == 22)
            s.g22 = true;
        result = NcLinePattern(code);
        break;
    case NcGHandler::BoltCircle:
        result = NcBoltCircle();
        break;
    case NcGHandler::HoleLine:
        result = NcHoleLine();
        break;
    case NcGHandler::HoleArc:
        result = NcHoleArc();
        break;
    case NcGHandler::Grid:
        result = NcGrid(code);
        break;
    case NcGHandler::ShearProof:
        result = NcShearProof();
        break;
    case NcGHandler::SquareNibble:
        result = NcSquareNibble();
        break;
    case NcGHandler::ArcPattern:
        result = NcArcPattern(code);
        break;
    case NcGHandler::MirroredReplay:
        result = NcMirroredReplay();
        break;
    case NcGHandler::LayoutReplay:
        result = NcLayoutReplay(code);
        break;
    case NcGHandler::RotatedReplay:
        result = NcRotatedReplay();
        break;
    case NcGHandler::Layout:
        result = NcLayout();
        break;
    case NcGHandler::Reposition:
        result = NcReposition(code);
        break;
    case NcGHandler::LastEndAsG90:
        result = lastEndAsG90();
        break;
    case NcGHandler::Compensation:
        // A code other than 41 and 42 clears both sides.
        s.compLeft = code == 41;
        s.compRight = code == 42;
        NcLaserScan(code);
        // Tested after the scan has read the block's words, and an error the scan raised is not
        // followed by 701.
        if (!s.error && !s.laserMode)
            NcReportError(701);
        break;
    case NcGHandler::PositionMark:
        result = NcPositionMark(code);
        break;
    case NcGHandler::PatternReference:
        result = NcPatternReference();
        break;
    case NcGHandler::AbsoluteIncremental:
        result = NcAbsoluteIncremental(code);
        break;
    case NcGHandler::SheetReference:
        result = NcSheetReference();
        break;
    case NcGHandler::LocalOrigin:
        result = NcLocalOrigin();
        break;
    case NcGHandler::Nothing:
        // Other codes do nothing.
        break;
    }
    // Counts a G0 whose handler gave a result other than 0. In wheel mode that G0 may have been
    // written as G1; from then on G0 is turned into G1 above, until an M code sets the count back
    // to 0.
    if (s.wheelMode && code == 0 && result != 0)
        ++s.wheelMoves;
    return result;
}

void NcHandleM() {
    NcRunState& s = gNc;
    const int m = NcReadInt();
    const NcMAction action = NcMCodeOf(m);
    // Marking is switched before the nibbling test below, so it changes even when the M code is
    // then refused.
    if (action == NcMAction::MarkingOff)
        s.marking = false;
    else if (action == NcMAction::MarkingOn) {
        s.marking = true;
        // M111 gives marking number 1.
        s.markingNo = m - 110;
    }
    // Inside a nibbling check the M code that ends it is the one accepted; others raise 144.
    if (s.nibbleCheck && action != NcMAction::NibbleCheckEnd && !s.kalder) {
        NcReportError(144);
        return;
    }
    switch (action) {
    case NcMAction::Stop:
        if (s.cutState == 1 && !s.fsController)
            NcReportError(334);
        break;
    case NcMAction::EndOfProgram:
        NcEndOfProgram();
        break;
    case NcMAction::NibbleCheck:
        if (!s.kalder) {
            s.nibbleCheck = true;
            s.nibbleRecords = 0;
        }
        break;
    case NcMAction::NibbleCheckEnd:
        if (!s.kalder) {
            if (!s.nibbleCheck) {
                NcReportError(322);
                break;
            }
            s.nibbleCheck = false;
            s.nibbleRecords = 0;
        }
        break;
    case NcMAction::SubProgramCall:
        s.subCall = true;
        NcCallSubProgram();
        break;
    case NcMAction::SubProgramEnd:
        s.subCall = false;
        break;
    case NcMAction::LaserHeadOn:
        NcBeamSwitch(true);
        s.laserHead = true;
        // An FS controller gets its laser mode from the E word instead.
        if (!s.fsController)
            s.laserMode = true;
        break;
    case NcMAction::LaserHeadOff:
        s.laserMode = false;
        if (!s.fsController)
            NcBeamSwitch(false);
        s.laserHead = false;
        break;
    case NcMAction::BeamOn:
        NcBeamSwitch(true);
        break;
    case NcMAction::BeamOff:
        NcBeamSwitch(false);
        break;
    case NcMAction::WheelMovesAgain:
        s.wheelMoves = 0;
        break;
    case NcMAction::MarkingOff:
    case NcMAction::MarkingOn:
    case NcMAction::Nothing:
        break;
    }
    if (s.error)
        return;
    // Tested by number after the action, so one M code can do both. Opening the laser head here
    // lets the G moves of the wheel tool pass the head test in NcDispatchG.
    if (NsIsWheelTool(m)) {
        s.wheelMode = true;
        s.wheelMoves = 0;
        NcBeamSwitch(true);
        s.laserHead = true;
        s.laserMode = true;
    } else if (s.wheelMode && NsIsWheelToolCancel(m)) {
        // Reached in wheel mode only, so a cancel code met outside it leaves the laser head as it
        // is.
        s.wheelMode = false;
        s.wheelMoves = 0;
        s.laserHead = false;
        s.laserMode = false;
    }
}
