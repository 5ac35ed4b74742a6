// The converter's one program state, shared by the reader, the block frame, the statement
// handlers, the line builder and the block writer: the set-up of the program, the words of the
// current block, the pattern record, the pending source line and the writer's run state. Private
// to the converter library (the programs see unfold.h).
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- set-up ---------------------------------------------------------------------------------

// Bits of the single-hits flags of SINGHITS.FLG, by G number.
constexpr unsigned kSingleHitG26 = 4, kSingleHitG28 = 1, kSingleHitG29 = 2, kSingleHitG36 = 8,
                   kSingleHitG37 = 16, kSingleHitG66 = 32, kSingleHitG67 = 64, kSingleHitG68 = 128,
                   kSingleHitG69 = 256, kSingleHitG78 = 512, kSingleHitG79 = 1024;

// Values filled before the conversion and read by every later step.
struct UnfoldSetup {
    _machine machine{};               // the machine file's record
    _tools tools[kNsToolTableSize]{}; // the machine file's tools, merged with the tool file's
    NsToolEntry toolTable[kNsToolTableSize]{}; // the handlers' tool table built from `tools`
    bool inch = false;                         // machine record byte 16 is 'E'
    std::int16_t indexStation1 = 0;            // the two index-tool stations (bytes 208, 210)
    std::int16_t indexStation2 = 0;
    int machineType = 0;           // 0-3 from the controller code (byte 213)
    bool fs = false;               // controller text begins "FS"
    bool vo = false;               // controller "VO": an 'O' word ends a block's scan
    bool qx = false;               // machine name begins "QX"
    int macroTextLimit = 0;        // characters of stored macro text (byte 382)
    std::int32_t maxPitch = 0;     // byte 200, thousandths: the largest M12 pitch
    std::int32_t maxAngleStep = 0; // byte 204, thousandths of a degree: the largest index step
    bool kalder = false;           // the model is in the KALDER family list
    int kind = 0;                  // machine kind digit 0-6 (tool file head, or the /M option)
    bool blockDelete = false;      // tool file head byte 198 is 'Y'
    bool toolFileFs = false;       // laser build: the tool file's controller code begins "FS"
    unsigned singleHits = 0;       // bits above
    // The head byte of `kind` as the controller reads it: its multiple-part kind, the digit, 0
    // when the byte holds none (the controller then refuses G75 and G76 with error 193).
    int layoutKind = 0;
};

// ---- words of a block -----------------------------------------------------------------------

struct UnfoldWord {
    bool present = false;
    bool point = false; // the number was written with a decimal point
    double value =
        0.0;       // as read: the punch build keeps the 32-bit value, the laser build all of it
    int order = 0; // its place among the block's words (1 the first)
};

struct UnfoldWords {
    UnfoldWord word[26];       // 'A' to 'Z'
    bool zrn = false;          // the block is the ZRN head statement
    bool trm = false;          // the block is the TRM head statement
    char prefix = 0;           // macro prefix letter 'E', 'M', 'S' of a U or V word, 0 for none
    int compCode = 0;          // 40, 41 or 42 when the block holds that G word
    double compD = 0.0;        // its D word (0 when absent)
    bool xIncremental = false; // the mode in force when the X word was read
    bool yIncremental = false;
    bool secondM = false; // an M word followed an M104 in the block
    int secondMCode = 0;
    bool subCall = false; // the block held M96 or M98 (a P word after it is text)
    bool pText = false;   // the P word was taken as text
    char pName[9] = {};   // that text, up to 8 characters
    // The letter of the block's command word, the one the controller acts on: its first word
    // other than a sequence (N) or program (O) number; 0 for a block without words.
    char command = 0;
    // The block's text holds a 'C' somewhere, its comment included: a T word then leaves an index
    // tool's angle as it is.
    bool cInText = false;
    // Each stored word's number as written, in double precision, whatever the build keeps: a
    // 32-bit word holds a whole number above 16777216 only approximately (G81's code lists).
    double written[26] = {};
};

// ---- the pattern record and the source line ---------------------------------------------------

struct UnfoldRecord {
    std::int16_t kind = 0; // statement code, an internal kind, or 50 (program end)
    std::int32_t x = 0;    // start point, coordinate values
    std::int32_t y = 0;
    std::int16_t tool = 0;   // current tool number
    std::int16_t cState = 0; // 1 index tool with a C word, 0 no index tool, -1 index tool without
    std::int32_t angle = 0;  // tool angle of the C word, angle encoding
    std::int16_t noPosition = 0; // contour statements without X and Y
    std::int16_t error = 0;      // numbered error and its two line numbers
    std::int16_t line1 = 0;
    std::int16_t line2 = 0;
    std::int32_t p[15] = {}; // statement parameters P1 ... P14 (p[0] unused)
};

// Control flag bytes that travel with a source line (items 101-104, 211 and 336).
struct UnfoldFlags {
    std::uint8_t line[4] = {}; // item 101: bytes 1-4 from bit 31 down
    std::uint16_t item102High = 0;
    std::uint16_t item102Low = 0; // the feed code
    std::uint16_t item103 = 0;    // written in the high half
    std::int16_t item104 = 0;     // the open condition code
    std::uint8_t toolM = 0;       // item 211 bits 31-24
    std::uint8_t m68x = 0;        // bits 23-16
    std::uint8_t m69x = 0;        // bits 15-8
    std::uint8_t hundreds = 0;    // bits 7-0: the hit-list build's hundreds of a tool M code
    std::uint16_t m59x = 0;       // item 212: the hit-list build's last M590-M592
    std::uint8_t m00 = 0;         // item 336: 2 bits from bit 30
    std::uint8_t m80 = 0;         // 4 bits from bit 26
    std::uint8_t lFlag = 0;       // 2 bits from bit 24
    std::uint8_t path = 0;        // bits 23-16
};

constexpr int kUnfoldLineRoom = 256;

// The source line under construction: its bytes (length byte, reserved byte, pattern, items) and
// what the writer appends to it.
struct UnfoldLine {
    unsigned char bytes[kUnfoldLineRoom] = {};
    int length = 0;        // bytes used (4 + the items)
    bool requestA = false; // append items 101-104 and 211
    bool requestB = false; // append item 336
    int block = 0;         // the block current when it was built
    int programLine = 0;   // the part program's line it was built for (the calling line in a
                           // replay)
};

// ---- the controller's pattern words -----------------------------------------------------------

// The words of the pattern statements as the controller keeps them from one statement to the
// next, punched and cut patterns alike: a block sets the words it gives and a pattern of shapes
// takes every other one from here (program units and degrees; X and Y of G126-G137 from the
// local origin, whatever the G90/G91 mode). Each letter is read as the controller reads it for
// the statement, so one word can carry over into another statement's meaning (the I and J pitches
// of a grid are the point of a later G126 without X and Y).
struct UnfoldPatternWords {
    double first = 0.0, second = 0.0; // X, Y of G126, G128, G129 (I, J of the grids, X, Y of
                                      // the punched patterns)
    int count = 0;                    // K of G05, G26, G28, G29, G126, G128, G129
    int rows = 0, columns = 0;        // K and P of G36, G37, G136, G137
    double radius = 0.0;              // I of G26, G29, G68, G78, G126, G129
    double pitch = 0.0;               // I of G28, G128
    double startAngle = 0.0;          // J of G26, G29, G68, G78, G129 (0 after G129)
    double angle = 0.0;               // J of G28, G66, G69, G79, G126, G128
    double step = 0.0;                // P of G29, G129 (0 after G129)
    double length = 0.0;              // I of G66, G67, G69, G79
    double arcAngle = 0.0;            // K of G68, G78 (-360 to 360)
    double endDistance = 0.0;         // J of G22, D of G66 (0 without it)
    double gridX = 0.0, gridY = 0.0;  // X, Y of G136, G137
    double gridAngle = 0.0;           // Q of G136, G137 as the statement took it
    // The pitches of the last grid as the controller's records hold them: a grid without Q right
    // after another one of the same pitches takes its angle.
    std::int32_t gridPitchX = 0, gridPitchY = 0;
    bool g05Passed = false; // the controller passes over the first G05 without its words
};

// ---- the block frame's stores --------------------------------------------------------------

// A line kept by the block frame: its whole text (code and closed comment) and its line number.
struct UnfoldStoredLine {
    std::string text;
    int lineNo = 0;
};

constexpr int kUnfoldMacroSlots = 100;    // 1-99 (0 unused): 1-89 macros, 90-99 groups
constexpr int kUnfoldGroupSize = 15;      // macro numbers of one group
constexpr int kUnfoldLineMemorySlots = 6; // line memory A0-A5
constexpr int kUnfoldCallDepth = 3;       // nested W calls
constexpr int kUnfoldSubprogramDepth = 3; // nested M96 sub-programs

// Bits of the hit-combining state.
constexpr unsigned kCombineArmed = 1, kCombineHit = 2, kCombineLinear = 4, kCombineLine = 8,
                   kCombineFurther = 16;

// ---- the whole state ------------------------------------------------------------------------

struct UnfoldState {
    UnfoldSetup setup;
    std::string gcodePath; // the part program being converted (its folder holds VO sub-programs)

    // Reader.
    int lineNo = 0; // line number in the current pass
    bool openComment = false;
    bool incremental = false; // G91 in force
    UnfoldWords words;

    // Head statements (kept from the set-up pass into the main pass), thousandths.
    bool zrnGiven = false;
    std::int32_t zrnX = 0, zrnY = 0, zrnH = 0, zrnV = 0;
    bool trmGiven = false;
    std::int32_t trmA = 0, trmB = 0, trmC = 0, trmD = 0;

    // Replays: a stored macro line, a line-memory line, a sub-program line or a macro written as a
    // block at the end. Inside one the block's own number is line 2 of a numbered error.
    int nesting = 0;      // replays in progress
    int replayLineNo = 0; // line number of the line being replayed, 0 outside a replay
    bool replaying = false;

    // Block frame.
    int block = 0;          // the block lines are written to: 0 main program, 1-99 macros
    int statement = -1;     // the block's statement code (its G word), -1 without one
    bool mPresent = false;  // the block has an M code:
    int mCode = 0;          // its value (negative for statement 17)
    bool qxSkipping = true; // QX machines: the leading M0 blocks are still being skipped
    bool ePending = false;  // an E word waits to be written (FS machines)
    int eValue = 0;
    int condition = 0; // the open condition block's code (0: none)
    // Macros: the stored lines of slots 1-99, their text length, the groups 90-99 and, for
    // machine kind 6, the number a macro was written with -> the slot it went to.
    std::vector<UnfoldStoredLine> macro[kUnfoldMacroSlots];
    int macroText[kUnfoldMacroSlots] = {};
    int macroTextTotal = 0;
    int group[10][kUnfoldGroupSize] = {};
    int groupCount[10] = {};
    int macroMap[kUnfoldMacroSlots] = {};
    int defining = 0;        // the macro whose definition is open (0: none)
    bool defineOnly = false; // its lines are stored, not run
    int groupRecording = 0;  // the group being recorded (0: none)
    int callDepth = 0;       // W calls in progress
    int callLine[kUnfoldCallDepth + 1] = {};
    UnfoldStoredLine lineMemory[kUnfoldLineMemorySlots];
    bool lineMemoryUsed[kUnfoldLineMemorySlots] = {};
    unsigned lineMemoryActive = 0; // bits of the slots being replayed
    bool writingMacros = false;    // machine kind 6: the macros are being written as blocks
    // Sub-programs (M96).
    int subprogramDepth = 0;
    std::vector<std::string> subprogramPaths; // the sub-programs being run, outermost first
    bool subprogramEnded = false;             // M97 was read

    // Tool state.
    std::int16_t tool = 0;
    std::int16_t previousTool = 0;
    std::int16_t cState = 0; // 1 index tool with a C word, -1 index tool without, 0 no index tool
    double cValue = 0.0;     // degrees
    std::vector<std::int16_t> usedTools; // the distinct tools, in order of first use
    bool m12 = false;                    // M12 mode
    bool marking = false;                // M111-M118 on, M110 off: plain hits mark
    bool wheelTool = false;              // a wheel tool is on (G00/G01 move it)
    int m12Count = 0;                    // records emitted in M12 mode
    // The controller's M12 check of a move: the records it has left since M12 (the first is not
    // checked), and where its last hit or pattern left the head (unmirrored, unrotated), which it
    // measures the next record's point from; not known after a replay the converter does not
    // expand. `headEndSlack`: how far the generated program's head may stand from there (its
    // words at the records' step where the controller's head is not).
    int m12Records = 0;
    bool headEndKnown = false;
    double headEndX = 0.0, headEndY = 0.0;
    double headEndSlack = 0.0;
    // Where the generated program's last record under M12 left its head, which it measures the
    // next from: a mirrored list's hit where it lands, and no clamp block or positioning (the
    // generators write none).
    bool writtenEndKnown = false;
    double writtenEndX = 0.0, writtenEndY = 0.0;
    // The current position as the controller holds it, in single precision summed word by word,
    // while `currentX`/`currentY` are still the values it was summed to (else their rounding).
    float singleX = 0.0f, singleY = 0.0f;
    double singleOfX = 0.0, singleOfY = 0.0;
    int feedIndex = 0; // the F word (1-4)

    // Position model (program units). Absolute X and Y words refer to the origin = layout origin
    // + origin offset.
    double currentX = 0.0; // the tool position after the last statement
    double currentY = 0.0;
    double pendingX = 0.0; // the start point the next emitted record takes
    double pendingY = 0.0;
    bool pendingPlaced = false; // it stands where a running rotated call places it already
    // The last record written is a pattern a generator starts the next pattern from where its own
    // head was left, when that lies within 0.002 of the next one's point (a circle, a line, an
    // arc or a grid of holes, a nibbling line or arc); after any other it writes that point.
    bool chainable = false;
    // Where the generated program's head stands after that pattern (held, as the line gives the
    // pattern, mirrored), where its words are past the resolution the line gives them to; not
    // known: where the converter follows the head.
    bool writtenHeadKnown = false;
    float writtenHeadX = 0.0f, writtenHeadY = 0.0f;
    double originX = 0.0, originY = 0.0;
    // The origin is a point the controller worked out (a hole of a pattern that replays a list, a
    // part of a multiple-part layout): a hit there stands where the controller's record rounds it.
    bool originAtHole = false;
    // How far the controller's head stands from `currentX` (`currentY`) after a list replayed at
    // holes: it works the list's end out about a hole past its resolution, where the hits a
    // generated program writes leave its head at the resolution (`currentX` holds that place).
    // 0 again once a position of its own is given.
    double headOffX = 0.0, headOffY = 0.0;
    double layoutX = 0.0, layoutY = 0.0;       // layout origin: the current part of a G98 layout
    double offsetX = 0.0, offsetY = 0.0;       // the origin less the layout origin (G93, G92)
    double referenceX = 0.0, referenceY = 0.0; // the last G92
    bool programEnd = false;                   // the G50 statement was processed

    // Macro-call states the handlers and the line builder read (set by the macro-call statements).
    bool mirror = false; // a mirrored macro call runs
    int mirrorType = 1;  // 1 none, 2 X, 3 Y, 4 both
    double mirrorWidth = 0.0, mirrorHeight = 0.0;
    bool rotation = false;      // a rotated macro call runs
    double rotationAngle = 0.0; // degrees
    double rotationCentreX = 0.0, rotationCentreY = 0.0;
    double rotationOriginX = 0.0, rotationOriginY = 0.0; // the origin of the call
    // The centre a G77 X or Y gave; an axis without one follows the origin, as it does again
    // after a G93 or at each part of a layout.
    bool rotationCentreFollowsX = true, rotationCentreFollowsY = true, rotationCentreSet = false;
    bool layoutGiven = false; // a G98 layout is in force: macros below 60 are only stored
    double layoutFirstX = 0.0, layoutFirstY = 0.0; // the first part's position (G98 X, Y)
    // A G98 gave X or Y: the controller measures G93 from that sheet offset from then on.
    bool layoutOffsetGiven = false;
    // The origin the controller comes back to after a layout's walk: the one a G98 or a G93
    // outside a walk set, or a G93 among the walk's lines (a G92 leaves it).
    double layoutBaseX = 0.0, layoutBaseY = 0.0;
    double layoutPitchX = 0.0, layoutPitchY = 0.0;
    int layoutCountX = 0, layoutCountY = 0; // further parts along X and Y
    int startCorner = 1;
    bool layoutRunning = false; // a G75 or G76 walks the layout

    // Pattern parameters: each keeps its value until a word sets it again.
    double circleRadius = 0.0; // G26, G29, G68, G78
    double circleStart = 0.0;  // start angle of G26, G29, G68, G78
    double arcStep = 0.0;      // G29 P (a G26 leaves it, as the controller does)
    std::int16_t holeCount = 0;
    double linePitch = 0.0; // G28 I
    double lineAngle = 0.0; // G28, G66, G69, G79 J
    double gridPitchX = 0.0, gridPitchY = 0.0;
    std::int16_t gridCountX = 0, gridCountY = 0;
    double nibLength = 0.0;     // I of G66, G67 (X side), G69, G79
    double nibSecond = 0.0;     // K of G66, J of G67 (Y side)
    double toolP = 0.0;         // P of the nibbling statements (tool size, tool width)
    double toolQ = 0.0;         // Q of G66, G67 (the second tool size)
    double nibPitch = 0.0;      // Q of G68, G69, G78, G79
    double arcAngle = 0.0;      // K of G68, G78
    double nibD = 0.0;          // D of G68, G69, G78, G79
    double d66 = 0.0;           // D of G66
    double adjustedPitch = 0.0; // G68, G78: the pitch of the step calculation, for the line

    // Contour mode (read by the line builder; set by the contour statements).
    bool contour = false;
    int lastContour = 0; // the statement a contour block without a G word repeats
    // A pattern of shapes left the head where the controller puts it, which a reader of the
    // pattern's line does not know: the rapid move after it gives both its words.
    bool headLeftByPattern = false;
    double contourZ = 0.0;
    double dwell = 0.0;
    // FS machines: the beam switched off by M104 and not on again (M103, M134, M135, M100).
    bool beamOff = false;
    // Machines of another family: their controller's beam, switched by the same M codes and G31,
    // which no line of the source follows (the controller refuses a cut while it is off).
    bool otherBeamOff = false;
    // The controller's cut state (M100, M103, M134, M135 on; M104 off, and M101 on another
    // family; G31's P there): another family's controller stops on M00 and M01 while it is on.
    bool cutOn = false;
    // Their shapes switched off by G31 P0 until a G31 with P: the controller refuses a table-A
    // shape (G11-G13) then (330), whatever the M codes do; after M104 alone it moves over it.
    bool otherShapesOff = false;
    // A G31 with I not 0 makes the table-A shapes follow the beam of the M codes alone
    // (otherShapeBeamOff) rather than G31's P; a G31 with I0 ends that and switches it off.
    bool otherShapeSelector = false;
    bool otherShapeBeamOff = false;
    // Their controller pierces again where its beam went off and on with the head standing: a
    // line or an arc then refused rather than run on from the cut before it (no source line
    // carries such a switch). otherRunsOn: the last thing the head did was a line or an arc, and
    // it stands at its end; otherBeamWentOff: the beam went off since.
    bool otherRunsOn = false;
    bool otherBeamWentOff = false;
    // Laser build: the last shape statement (G111-G116; -1 after any other statement) and the
    // words it kept.
    int lastShape = -1;
    UnfoldWord shapeWords[26];
    // A shape (G111-G116) was cut or defined in this part: a pattern of shapes repeats the last.
    bool shapeDefined = false;
    // The angle K (thousandths of a degree) of the last shape line, as the controller's record of
    // it holds it: a repeat copies it whole, turned or not by the mirrored replay it was made in.
    std::int32_t shapeRecordK = 0;
    // The command of the controller's last record (0: none yet), as its dispatch leaves them: a
    // shape without I repeats that record only when it is the same shape, a grid without Q takes
    // the angle of a grid only when that is the record.
    int controllerRecord = 0;
    // The pattern words as the controller keeps them (G126-G137 take theirs from here).
    UnfoldPatternWords patternWords;

    // Hit combining: state bits and the held values.
    unsigned combine = 0;
    double heldX = 0.0, heldY = 0.0; // the held hit
    std::int16_t heldTool = 0, heldCState = 0;
    double heldCValue = 0.0;
    UnfoldRecord heldLinear; // the held linear statement's record
    double heldLinearX = 0.0, heldLinearY = 0.0;
    double heldLineX = 0.0, heldLineY = 0.0; // where the held line punching started
    std::int16_t heldCount = 0;
    double heldPitch = 0.0;
    double heldAngle = 0.0;
    int heldFeed = 0;

    // Writer.
    UnfoldRecord record;
    UnfoldLine pending;
    UnfoldFlags statementFlags; // gathered from the block's M codes
    UnfoldFlags pendingFlags;   // of the pending line
    bool mergeRequest = false;  // the next record replaces the pending hit
    std::int16_t status = 0;    // 0 go on, 1 numbered error, -1 write failure, -2 read failure
    bool refused = false;       // a damaged program refused (its message shown): no source
    bool headWritten = false;
    bool firstCall = true;
    FILE* source = nullptr;
    int fileErrno = 0; // the system error of the last file failure, for its message
    std::uint16_t lineCount[100] = {};
    bool kind5SecondBlock = false; // kind 5: a pattern-23 line was written
    // How the writer turns the record into the pending line (the line builder; tests may drive
    // the writer with a builder of their own).
    void (*buildLine)() = nullptr;
};

UnfoldState& Unfold();

// Every value of the state to its start, the set-up included.
void UnfoldResetAll();
// The conversion state to its start: every mode, position, flag and counter of the handlers, the
// stored macros, the words and the writer (its head marked not yet written, its first call to
// come). The set-up, the program's path, the head statements' values and the source stream stay.
void UnfoldResetConversion();
