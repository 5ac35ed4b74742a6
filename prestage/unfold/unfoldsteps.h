// The converter's steps as its modules call one another: reader and tokenizer, word values, the
// block frame, emit and the block writer, the line builder and the numeric functions. Private to
// the converter library.
#pragma once

#include "prestage/unfold/unfoldstate.h"
#include "prestage/unfold/variant.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- reader (reader.cpp) ----------------------------------------------------------------------

// A part program read as the C run-time reads it in text mode, in the pieces of a 300-character
// line buffer: up to 299 characters or through the line feed, whichever comes first, each piece
// counting as a line. A piece ends at its first NUL byte for every later step. The text is read
// once, through the text-file layer, and both passes take their pieces from memory.
class UnfoldLineReader {
  public:
    // Opens and reads the file; false with errno set when it cannot be opened. A read error
    // keeps the text before it (failed() then tells).
    bool open(std::string_view path);
    // The next piece (without its terminating NUL); false at the end of the text.
    bool next(std::string& piece);
    bool failed() const { return failed_; }
    int error() const { return error_; } // the system error of a failed read
    void rewind() { at_ = 0; }
    // What the interpreter could not read as this reader does: a line longer than the
    // interpreter's block (126 characters before its line end), a control character other than
    // tab and carriage return (a NUL above all), or a carriage return with more of the line after
    // it; end-of-file marks (Ctrl-Z) after the last line are left alone. 0 when the text is whole,
    // else the line number with `why` set.
    int damagedLine(std::string& why) const;

  private:
    std::string text_;
    std::size_t at_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

// What the laser build knows of the part it converts, set by the program before each part.
struct UnfoldLaserPart {
    bool unloading = false;   // the part's unloading data file FMS_TEMP\<name>.QVT exists
    bool scanLastPart = true; // look for "(LAST)" lines (not for unloaders 4 and 5 with KZ type 2)
};
UnfoldLaserPart& UnfoldLaserInput();
// The laser build's main pass over a program (after the set-up pass, the state reset): the lines
// the unloading and the exclusion list leave out are not read; the others are counted and run as
// blocks; reading ends after "G50", "G10" or "%" with no comment open.
void UnfoldLaserMainPass(UnfoldLineReader& reader);

// The program as the reports name it: the part's name while a caller has named it
// (UnfoldPartName), else its path.
std::string UnfoldProgramName(std::string_view path);

// Refuses the program: "<program>\nLine <n>: <why>" (the current line; the part's name in place of
// the program's path while a caller has named it, UnfoldPartName), and the conversion stops
// without a numbered error and leaves no source. Returns the status.
int UnfoldRefuseLine(const std::string& why);

// Splits a line into its code text and comment text (the open-comment flag of the state carries
// over to the next line); returns the length of the code text.
int UnfoldSplit(std::string_view line, std::string& code, std::string& comment);

// Fills the word table and the block's marks from a code text.
void UnfoldTokenize(std::string_view code);

// The set-up pass's handling of a ZRN or TRM line (errors 1000-1003); returns the status.
int UnfoldHeadStatement();

// The set-up values that follow from the machine record and the tool records of the set-up
// (machine type, flags, limits, the handlers' tool table).
void UnfoldFillSetup();
// The machine kind of the tool file head's byte (`setup.kind`, the converter's reading, and
// `setup.layoutKind`, the controller's).
void UnfoldSetKind(UnfoldSetup& setup, char digit);

// ---- word values (tokenizer.cpp) ---------------------------------------------------------------

// The entry of a letter when the block holds it, else null.
const UnfoldWord* UnfoldPresent(char letter);
// A length: with a decimal point as written, else divided by 1000 (inch) or 100 (millimetre);
// beyond 9999.999 inch or 99999.99 mm it is numbered error 3 (the value is still returned).
double UnfoldLengthValue(const UnfoldWord& word);
// An angle or feed: with a decimal point as written, else times 0.01; beyond 99999.99 error 3.
double UnfoldAngleValue(const UnfoldWord& word);
// The value truncated toward zero (held to the int range).
int UnfoldIntegerValue(const UnfoldWord& word);

// Word readers of the handlers: when the block holds the letter, its value goes to `into` (a
// length, an angle, or a 16-bit count) and the result is true; otherwise `into` keeps its value.
bool UnfoldReadLength(char letter, double& into);
// Two letters that set one controller word (X and I, Y and J of G05, G36, G37): both read in
// their order in the block, so the later one stands. False when the block holds neither.
bool UnfoldReadOneWord(char a, char b, double& into);
bool UnfoldReadAngle(char letter, double& into);
bool UnfoldReadCount(char letter, std::int16_t& into);

// ---- block frame (frame.cpp, macros.cpp, subprogram.cpp) -------------------------------------

// What the converter does with one line of the part program; returns the status. Inside a replay
// (UnfoldReplayBlock) the number is the replayed line's.
int UnfoldBlock(std::string_view text, int lineNo);
// Runs a kept line (a stored macro line, a line-memory line, a sub-program line) as a block: its
// number becomes line 2 of a numbered error, and no open macro definition stores it.
int UnfoldReplayBlock(std::string_view text, int lineNo);
// Runs a kept line (a copy: the slot may change while it runs) with the calling line's open
// comment set aside.
int UnfoldReplayKept(const UnfoldStoredLine& line);
// Appends a block's whole text to the open macro definition (error 187 past the text limit).
int UnfoldStoreMacroLine(const std::string& whole, int lineNo);
// A block with a U or V word, or a W word without a G word: macro definitions, groups and calls.
int UnfoldMacroStatement();
// The stored lines of macro `slot` (1-89), or of every member of group `slot` (90-99), run as
// blocks; stops at the first error.
int UnfoldReplayMacro(int slot);
// A macro call begins: the calling line is kept and the call depth (W calls and the G73, G75,
// G76 and G77 calls together) goes up by one; the caller lowers it again.
void UnfoldEnterCall();
// The stored lines of one macro slot run as blocks, without changing the call depth.
int UnfoldReplayMacroLines(int slot);
// The macros of a number: the macro itself (below 90) or the members of the group, in order.
std::vector<int> UnfoldMacroMembers(int slot);
// The slot of a macro number as the program wrote it (machine kind 6 renumbers).
int UnfoldMacroSlot(int n);
// G73, G75, G76, G77 and G98 (macrocalls.cpp).
void UnfoldMirroredCall(); // G73
void UnfoldLayout();       // G98
void UnfoldLayoutCall();   // G75, G76
void UnfoldRotatedCall();  // G77
// The laser build's G77: refused in the laser head's section (see macrocalls.cpp), replayed as
// the punch build replays it outside it.
void UnfoldLaserRotatedCall();
// The W word of a punched pattern, checked as the controller's pattern scanner checks it: 0 without
// W, -1 after a numbered error (186, 199, 122), else the slot of the list it calls.
int UnfoldPatternList();
// A pattern of holes with W (G26, G28, G29, G36, G37, from the controller's pattern words): no
// holes of its own, the list replayed with the origin at each hole instead (refused in a rotated
// call, error 10, and in a mirrored one).
void UnfoldReplayAtHoles(int code, int slot);
// M96: the lines of the named sub-program run as blocks until its M97.
int UnfoldSubprogram();
// The end-of-program step after the main pass (also after a numbered error): the program end is
// emitted, so the writer closes the file with its end line and head.
void UnfoldEndOfProgram();
// Machine kind 6 at the program end: the stored macros written as blocks 1 to 89.
void UnfoldWriteMacroBlocks();
// The M-code flags of a block: the marks on the pending line before its statement, the statement
// bytes for the next line after it.
void UnfoldFlagsBeforeStatement();
void UnfoldFlagsAfterStatement();

// ---- hit combining (combine.cpp) ----------------------------------------------------------------

// Offers a statement of `kind` (1001 plain hit, 1 linear, 28 line punching, -13, any other) to
// the hit combining: 1 when it was absorbed, 0 when it runs normally (after what was held has
// been written). The hit-list build runs its own step (hitlist.h).
int UnfoldCombineOffer(int kind);
// Writes what the combining holds and clears it (the armed bit stays).
void UnfoldCombineFlush();

// ---- dispatcher (dispatch.cpp) ------------------------------------------------------------------

// Runs the statement of the block (Unfold().statement) by the build's statement table; returns
// the status.
int UnfoldDispatch();
// The statement tables of the punch and the laser build (kUnfoldStatementCodes entries).
const UnfoldHandler* UnfoldPunchStatements();
const UnfoldHandler* UnfoldLaserStatements();

// ---- position model and positioning statements (position.cpp) --------------------------------

// The block's X and Y words move the current position (incremental axes from the current
// position, absolute ones from the origin).
void UnfoldUpdatePosition();
// Inside a mirrored macro call: a point, an angle, the tool angle of an index tool with a C word.
void UnfoldMirrorPoint(double& x, double& y);
double UnfoldMirrorAngle(double degrees);
void UnfoldMirrorToolAngle();
// Inside a rotated macro call: a point placed about the call's centre.
void UnfoldRotatePoint(double& x, double& y);
// Whether a step of length d in direction `degrees` (the words as held) is longer than the
// machine's largest M12 pitch on either axis as the controller checks it (NcStepAbovePitch; a
// machine without a value checks against 0).
bool UnfoldStepTooLong(double d, double degrees);
// Whether an index tool's turn by `step` degrees from hole to hole (as held) is past the machine's
// largest angle step as the controller checks it (NcAngleStepAbove; a machine without a value has
// none).
bool UnfoldAngleStepTooLarge(double step);
// The M12 pitch check of the pattern statements: in M12 mode and on a machine outside the KALDER
// list, a step that is too long is numbered error 147. True when it was raised.
bool UnfoldM12Check(double d, double degrees);
// The M12 check of a record at (`x`, `y`), as the controller records it (mirrored where it
// mirrors it): from the second record after M12 on, the move from where the last hit or pattern
// left the head may not exceed the largest pitch on either axis (147), and one so close to it
// that the generated program's place and words decide is refused naming the line. True when
// refused. The head stays where it was (a pattern's first record, a tool change's, G25, G27,
// G98).
bool UnfoldM12RecordRefused(double x, double y);
// The same for a record that leaves the head at the current position (a hit, G70, G74, G16,
// G05); `written`: the generated program writes it (a hit), else it measures its next record
// from its last one (G70, G74 and G05 among the hits).
bool UnfoldM12MoveRefused(double x, double y, bool written = true);
// The check of a pattern's own record, (`dx`, `dy`) from the current position mirrored (the
// controller's first hit or corner, in mirrored directions).
bool UnfoldM12PatternRecordRefused(double dx, double dy);
// Where a pattern left the controller's head for the M12 check of the next record; `steps` of
// its words whose rounding moves the generated program's head.
void UnfoldM12HeadAt(double x, double y, int steps);
// Whether the pending line is a single hit at the current position with the current tool (the
// pattern that starts there may replace it).
bool UnfoldMergesWithPendingHit();
// Emits the record of a pattern statement: the current position mirrored in place (the line
// builder reads it), the pending start `dx`, `dy` from it (an offset already in mirrored
// directions), then the position put back.
int UnfoldEmitMirrored(double dx = 0.0, double dy = 0.0);
// The head put at the resolution where the controller records it, the rest kept in headOffX
// and headOffY (after a list replayed at holes, and a hit from there in G91).
void UnfoldHeadAtResolution();
// A pattern's first hole (dx, dy from the head) beside a head the controller holds past its
// resolution: the generated program works it out from the head at the resolution, and where the
// two round apart no block of it punches the controller's hole. Refuses the line then.
bool UnfoldRoundsApartFromHead(double dx, double dy);

void UnfoldPlainHit();              // X or Y without a G word
void UnfoldPositionOnly();          // G70, G74
void UnfoldOriginMove();            // G72
void UnfoldCoordinateReference();   // G92
void UnfoldOriginOffset();          // G93
void UnfoldPositionWithValues();    // G16
void UnfoldEndOfProgramStatement(); // G50

// ---- the head as the controller holds it (heldhead.cpp) ---------------------------------------

// The controller's head, unmirrored and unrotated, in single precision.
void UnfoldHeldHead(float& x, float& y);
// The same under a running mirror, mirrored as the controller mirrors a record's point.
void UnfoldHeldMirroredHead(float& x, float& y);
// An angle turned by a running mirror as the controller turns it (in single precision); without
// a mirror as it stands.
double UnfoldHeldMirrorAngle(double degrees);
// A held point turned by a running rotated call as the controller turns a record's point, and an
// angle with the call's turn added, as a record holds it.
void UnfoldHeldRotation(float& x, float& y);
double UnfoldHeldTurn(double degrees);
// The angle item (0.01 degree) that gives the record's angle of `degrees` (mirrored) once the line
// builder has added a running call's turn to it.
std::int32_t UnfoldTurnedAngleItem(double degrees);
// Whether a point the controller holds lies so near a rounding tie of its record units that the
// part written at its place on the sheet may record it otherwise.
bool UnfoldNearTie(double v);
// The head as the line of a pattern that starts from it gives it (mirrored): after a pattern a
// generator chains from, the head as the converter follows it (a generator starts from where its
// own pattern left the head, past the resolution); else where the controller records the head,
// which a generator's G72 or hit puts its head at.
void UnfoldHeadReference(double& x, double& y);
// Where the generated program's head stands before a pattern that starts from the head (held,
// mirrored, unrotated): where a generator's own pattern left it, when it chains from there, or
// where the line's head is written.
void UnfoldWrittenHead(float& x, float& y);
// The same where a generator may chain or not (its head near the margin of its choice): both
// heads, the first one's as above; their count.
int UnfoldWrittenHeads(float x[2], float y[2]);
// After a pattern written as one: where the generated program's head stands (not in a rotated
// call, where the line builder turns the pattern).
void UnfoldWrittenHeadAfter(float x, float y);
// Under M12, whether hits a pattern would be punched as, one by one, move farther than the
// largest pitch (from where the last hit or pattern left the head, and from hit to hit), which
// the controller refuses of hits where it takes the pattern itself.
bool UnfoldHitsMoveTooFar(const std::vector<std::pair<double, double>>& hits);
// A pattern's holes or hits punched one by one where the controller records each (program units,
// in place: a running rotated call turns them no more), each place once, after what the hit
// combining holds.
void UnfoldPunchOneByOne(const std::vector<std::pair<double, double>>& hits);
// As UnfoldPunchOneByOne; under M12, where they would move farther than the largest pitch, the
// line is refused with `why` instead.
void UnfoldHitsOneByOne(const std::vector<std::pair<double, double>>& hits, const char* why);
// Whether the controller holds a word as the value a generator writes for it, at the resolution
// (0.01 mm, 0.001 inch, 0.01 degree; `angle` the degree's).
bool UnfoldWordAtResolution(double v, bool angle);
// The value a generator writes for a coordinate or length of the line (its thousandths rounded to
// 0.01 mm, or as they stand in inches).
double UnfoldWrittenLength(double v);

// ---- hole patterns (holes.cpp) ----------------------------------------------------------------

void UnfoldCircleOfHoles(); // G26
void UnfoldLineOfHoles();   // G28
void UnfoldArcOfHoles();    // G29
void UnfoldGridOfHoles();   // G36, G37

// ---- nibbling (nibbling.cpp) ------------------------------------------------------------------

void UnfoldOverlapLine();        // G66
void UnfoldOverlapRectangle();   // G67
void UnfoldNibbleArc();          // G68, G78
void UnfoldNibbleLine();         // G69, G79
void UnfoldLineToPointPattern(); // G22: written as the G79 it punches

// ---- contour statements (contour.cpp) -----------------------------------------------------------

// The contour statement of the record's kind (G00-G04, G11-G13, G24, G25, G27, G30, G32, G33,
// G61, G62, G64, G72 in contour mode, G126, G128, G129, G136, G137); outside contour mode they
// do nothing.
void UnfoldContourStatement();
// G111-G116: the cut frame before and after, the statement between in contour mode only.
void UnfoldFramedStatement();
// G92 in contour mode: where the head stands, reached by a move without a cut (kind 72).
void UnfoldContourReference();
// The cut-frame line (kind 31): a 1 for the frame of a statement, 0 for M103/M104; b 1 switches
// on (the B word, the A word's condition), 0 off (the Z word, c the angle value or -1).
void UnfoldCutFrame(int a, int b, int c);
// The end of a part's laser lines (M101, or G50 with the head still on): a beam its M104 left off
// is switched on again, so that the lines end with the beam as they began; the next copy of the
// part on the sheet (or the next part) is cut, not moved over.
void UnfoldBeamOnAtPartEnd();
// The cutter compensation of a block (G40, G41, G42 with its D value; D 0 of a G40 comes as -1):
// in contour mode its line (kind 40-42).
void UnfoldCompensationSetUp(int code, double d);

// The laser build's feed line (pattern 300 with the feed item 305 alone): a feed the part program
// gives in the laser head's section off a line or an arc (on G00, in a block of its own, on a
// shape or a pattern of shapes) goes out before the block's statement, so that the controller
// cuts what follows under it.
constexpr int kUnfoldFeedLine = 305;
void UnfoldFeedLine();

// The laser build's G32 and G33: the beam-switch line of either code, without words.
void UnfoldBeamSwitchStatement();
// The laser build's G31: the controller's beam comes on with its P (goes off with P0); in contour
// mode the beam-switch line where the beam changes, as for M103 and M104.
void UnfoldPiercingStatement();

// ---- the laser build's own statements (laserstatements.cpp) -------------------------------------

// G81: a code marked on the sheet (I, J, K code lists, P and Q) at X, Y.
void UnfoldLaserMarking();
// G81 of either build: `codeList` reads a code list word (0 when absent), `length` turns P and Q
// into the values of the build's lines.
void UnfoldMarkingStatement(long long (*codeList)(char letter), std::int32_t (*length)(double));
// A marking code list of G81: four two-digit groups from the left, each 0 to 10 or 99, no code
// after an empty group. 0 when it holds (with the codes counted into `count`), else numbered
// error 3 (too many digits) or 4.
int UnfoldMarkingCodes(long long v, int& count);
// The shape statements G111-G116 keep their words: the block's missing words take the kept ones,
// unless the statement differs from the last shape statement or holds one of its words (then the
// kept words start again from the block's). Returns what the block held, to be put back after the
// handler.
UnfoldWords UnfoldModalShapeWords(int code);

// ---- the controller's pattern words (patternwords.cpp) ---------------------------------------

// The words of a pattern statement's block into the controller's pattern words (every statement
// runs it before its handler; the others only end a run of grids).
void UnfoldReadPatternWords(int code);
// G22's line as the controller works it out from its pattern words: from where the head stands to
// X and Y (not from the local origin; in G91 from the head), short of the point by J; its length
// (negative when J is the longer) and its direction in the controller's degrees.
void UnfoldLineToPoint(double& length, double& degrees);
// The current position moved to where the controller's head stands after the punched pattern
// `code` of the block, from its pattern words (the laser build, which writes no punched line, so
// that its laser section starts there).
void UnfoldPunchedPatternMove(int code);

// ---- emit and the block writer (writer.cpp) -----------------------------------------------------

// Records numbered error n (the first one of a conversion): the record's error number and line
// numbers, kind 50, the current tool; status 1. Returns 1.
int UnfoldNumberedError(int n);
// Fills the record from the handlers' state and hands it to the block writer; returns the status.
int UnfoldEmit();
// The block writer: writes the pending line and builds the next one from the record; at the
// program end writes the head. Returns the status.
int UnfoldBlockWriter();

// ---- line builder (linebuild.cpp) ---------------------------------------------------------------

// Builds the pending line from the record (the writer's default builder).
void UnfoldBuildLine();
// The laser build's line builder: its own rows (laserbuild.cpp), the punch build's for the rest.
void UnfoldBuildLaserLine();
// A row of the laser build: 1 built (pattern, items, requests and `trailer`), 0 a kind the laser
// build writes no line for, -1 a kind it builds as the punch build does.
int UnfoldLaserRow(UnfoldRecord& r, bool& trailer);
// The line builder's pieces for its rows: a fresh pending line of a pattern, one more item.
void UnfoldStartLine(int pattern);
void UnfoldAddItem(int code, std::int32_t value);
// The tool trailer: item 15 = the record's angle, item 37 = the record's tool.
void UnfoldAddTrailer();
// Angle items 11-15 times 10, the length byte and the line's block.
void UnfoldFinishLine();

// ---- numbers (numbers.cpp) --------------------------------------------------------------------

// Length encoding: thousandths of the unit (ten-thousandths of an inch in contour mode).
std::int32_t UnfoldCoordinate(double value);
// Angle encoding: hundredths of a degree, remainder of 36000 (sign kept); times 10 in contour mode.
std::int32_t UnfoldAngleCode(double degrees);
// An index tool's turn as the controller records it: held in single precision and rounded by its
// rule (80.0049 is 80.00, where the angle encoding's rounding gives 80.01); encoded as above.
std::int32_t UnfoldTurnCode(double degrees);
// The library length value: thousandths in inch work, hundredths times 10 in millimetre work.
std::int32_t UnfoldLibraryLength(double value);
// A length at the controller's resolution (0.01 mm, 0.001 inch), where the controller stands after
// working a point out itself: the library's rounding and then a generator's would round it twice.
double UnfoldAtResolution(double value);
// A length as the controller's record holds it (ncarith.h): its single-precision value in record
// units (0.01 mm, 0.001 inch), in program units, and as a library length value (which a generator
// then writes as it stands).
std::int32_t UnfoldHeldUnits(double value);
double UnfoldAsRecorded(double value);
std::int32_t UnfoldRecordedLength(double value);
// The same as a coordinate value of the line (UnfoldCoordinate's unit), and an angle word as the
// record holds it (0.01 degree within one turn) in thousandths of a degree.
std::int32_t UnfoldRecordedCoordinate(double value);
std::int32_t UnfoldRecordedAngleCode(double degrees);
// Direction of the vector (a, b) in degrees 0 to 360.
double UnfoldDirection(double a, double b);
// (r cos(angle) + x0, r sin(angle) + y0), the angle in degrees.
void UnfoldPolar(double& x, double& y, double r, double degrees, double x0, double y0);
double UnfoldHypotenuse(double a, double b);
// Cosine and sine of an angle in degrees.
double UnfoldCos(double degrees);
double UnfoldSin(double degrees);
double UnfoldLeg(double a, double b);

// Hits along an arc of radius r and angle A (degrees) with pitch p, tool size t and the machine's
// largest pitch P: the count n, the pitch and the signed step angle. An arc of no length or a
// pitch of 0 gives n 0, pitch 0 and step 0.
struct UnfoldArcSteps {
    int count = 0;
    double pitch = 0.0;
    double step = 0.0;
};
UnfoldArcSteps UnfoldArcDivision(double r, double arcDegrees, double p, double t, double largest);
// The same, always on the outer radius r + t/2 with the pitch p.
UnfoldArcSteps UnfoldOuterArcDivision(double r, double arcDegrees, double p, double t);

// The tool record (the machine file's, merged with the tool file's) of a tool number, by the
// same rule; null when there is none.
const _tools* UnfoldToolRecord(int tool);

// A statement parameter slot made of two 16-bit halves, and its halves.
inline std::int32_t UnfoldHalves(int low, int high) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(high))
                                         << 16 |
                                     static_cast<std::uint16_t>(low));
}
inline std::int16_t UnfoldLow(std::int32_t slot) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(slot) & 0xffffu);
}
inline std::int16_t UnfoldHigh(std::int32_t slot) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(slot) >> 16);
}

// The handlers' tool table entry of a tool number: the entry with that number, else the entry at
// position (number modulo 100), counted from 1; null when neither exists.
const NsToolEntry* UnfoldToolEntry(int tool);
