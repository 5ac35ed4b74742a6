// The G-code interpreter core: set-up, command records, block tokenizer, the reading pass with
// its stored blocks and sub-programs, and the positioning handlers. Plain functions over the one
// state block of ncstate.h. Lengths in the state are program units (millimetres or inches) as
// floats; records hold units of 0.01 mm or 0.001 inch. No Qt; messages go through NstNotice with
// the caption "NcShapeLib".
#pragma once

#include "ncshape/core/blockresult.h"
#include "ncshape/core/commandrecord.h"
#include "ncshape/core/ncarith.h"
#include "ncshape/core/ncstate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- a run -------------------------------------------------------------------------------------

// Interprets a part program: set-up, then ExecuteProgram. A negative result on failure (the
// error text, when an interpreter error was reported, in gNcKeep.errorText), else
// ExecuteProgram's.
int NcInterpretProgram(std::string_view path);
// Set-up and the reading pass only: the records as the handlers left them (the execution loop
// rewrites their index words). -1 on failure, else 0.
int NcReadProgram(std::string_view path);

// The step after the set-up: the reading pass over the whole program, then the execution loop;
// -1 when the reading stopped on an error, else RunCommands' result.
int ExecuteProgram();

// Frees what a run leaves: the per-line table with every line's text, primitive groups and tool
// state, and the command store.
void NcFreeRunBuffers();

// ---- execution loop ----------------------------------------------------------------------

// Walks the command store up to its end record, turning each record into primitive groups filed
// under its program line. 0.
int RunCommands();
// Whether a class is a laser cut (its blocks have no punch tool).
bool NcIsLaserClass(int cls);
// Fills the tool state of a record from the tool table: 1 when the tool was not found or has no
// shape, else 0. May turn a record of tool 408 into class 16.
std::int16_t LookupBlockTool(CommandRecord& record, ToolState& tool);
// The shape-table index of a two-letter shape code (any case); 86 after message 86.
std::int16_t FindShapeCode(const char* code);
// Appends a group to the current list; the group takes the array. Null when no memory is left.
PrimNode* AddPrimNode(DrawPrimRecord* prims, int count, int refX, int refY);
// Files the current list, the tool state copy and the record under a line (index = line - 1);
// false, with nothing filed, when the list is empty or no line has that index.
bool StoreBlockResult(int lineIndex, CommandRecord* record, ToolState* tool);
// A zero-filled primitive array and a zero-filled group from the run's storage (freed with the
// run's buffers); null when no memory is left.
DrawPrimRecord* NcNewPrims(int count);
PrimNode* NcNewPrimNode();

// ---- tool shapes -------------------------------------------------------------------------

enum ShapeIndex : std::int16_t {
    kShapeRO,
    kShapeSQ,
    kShapeRE,
    kShapeOB,
    kShapeSD,
    kShapeDD,
    kShapeRC,
    kShapeTR,
    kShapeCP,
    kShapeCR,
    kShapeSP,
    kShapeBlank,
    kShapeSS,
    kShapeCount
};
// The outline generator computes a tool's key points into the outline store; the hit generator
// places them at one hit (rotation w in 0.01 degree) and emits one group.
using OutlineGenerator = void (*)(const ToolState& tool);
using HitGenerator = void (*)(int x, int y, int w, const ToolState& tool);
struct ShapeEntry {
    const char* code;
    OutlineGenerator outline;
    HitGenerator hit;
};
// The 13 shapes in index order, ended by an entry whose code is null.
extern const ShapeEntry ShapeTable[kShapeCount + 1];
// A point turned about the origin by w (0.01 degree) with the cosine table.
OutlineStore::Point rot(int x, int y, int w);
// One hit of the tool state's shape; with the check switch on, the hit checks' result (the
// library never switches them on), else 0.
std::int16_t PunchHit(int x, int y, int w, const ToolState& tool, int check);

// ---- hit expansion -----------------------------------------------------------------------

// Each: (record, tool state, hit-check switch) -> 0 or the first non-zero hit result.
int NcSingleHit(const CommandRecord& record, const ToolState& tool, int check);
int NcLineOfHits(const CommandRecord& record, const ToolState& tool, int check);
int NcHolesOnLine(const CommandRecord& record, const ToolState& tool, int check);
int NcGridInRows(const CommandRecord& record, const ToolState& tool, int check);
int NcGridInColumns(const CommandRecord& record, const ToolState& tool, int check);
int NcLayoutLines(const CommandRecord& record, const ToolState& tool, int check);

// ---- clamps, travel limits and clamp zones -------------------------------------------------
// The travel rectangles, clamp zones and offset-station rectangles of the machine (message 90
// for an offset station on a model 8/9 machine); built before the loop runs.
void NcBuildCheckTables();
// The hit checks at (x, y): 161/160/162/163 outside the travel rectangle of the tool's size
// class, 200 in a clamp zone (with a marker circle), 205 in an offset-station clamp zone; 0.
int NcHitChecks(int x, int y, const ToolState& tool);
// Clamp block (class 5) and repositioning (25, 27): the clamps and the marks drawn at the current
// position (x0, y0); repositioning also shifts the check tables. 0.
int NcClampBlock(const CommandRecord& record, const ToolState& tool, int check, int x0, int y0);
int NcRepositionBlock(const CommandRecord& record, const ToolState& tool, int check, int x0,
                      int y0);
// The sizes of the clamp and mark drawing, in record units (see clamps.cpp for their origin).
struct NcMarkSizes {
    int clampWidth = 0, clampHeight = 0;
    int markDiameter = 0, markSpacing = 0, markHeight = 0;
    int row[3] = {};
};
NcMarkSizes NcMachineMarkSizes();
// The per-table X offset of a tool on a model 8/9 machine (tools 1 to 9), else 0.
int NcStationOffset(int tool);
// ---- marks -------------------------------------------------------------------------------
// G70 and G74 marks (with the hit checks) and the marking hit of M111-M118 (class 103).
int NcPositionMarkHit(const CommandRecord& record, const ToolState& tool, int check);
int NcMarkingHit(const CommandRecord& record, const ToolState& tool, int check);
// Half of the record's tool: dim2 / 2 for shapes other than "RO", "SQ" and none, else dim1 / 2.
int NcHalfToolSize(CommandRecord& record);
// ---- pattern generators ------------------------------------------------------------------
// scaleT: r times a table value / 16384, r brought below 2^17 by shifts of 3 first.
inline std::int64_t scaleT(std::int64_t r, int t) {
    return NcTableScale(r, t);
}
// sign(v) * floor(|v| + 0.55)
inline double round055(double v) {
    return NcRound055(v);
}
int NcBoltCircleHits(const CommandRecord& record, const ToolState& tool, int check);
int NcHoleArcHits(const CommandRecord& record, const ToolState& tool, int check);
int NcArcHits(const CommandRecord& record, const ToolState& tool, int check);
int NcSimplifiedArc(const CommandRecord& record, const ToolState& tool, int check);
int NcSimplifiedLine(CommandRecord& record, const ToolState& tool, int check);
int NcShearProofHits(const CommandRecord& record, const ToolState& tool, int check);
int NcSquareNibbleHits(const CommandRecord& record, const ToolState& tool, int check);
// ---- set-up --------------------------------------------------------------------------------

// Starts a run: fresh run state, store, machine data, configuration files, the program's folder,
// the cosine table. 1, or 0 after the failure's message.
int NcSetUp(std::string_view path);

// The machine/tool file of a program: ".gcd" (any case) becomes ".GMT", ".lcd" ".LMT"; any other
// extension stays (the program itself is read).
std::string NcMachineFilePath(std::string_view programPath);

// Reads the machine/tool file into the run state and derives the machine flags. 1, or 0 after
// "Error Getting machine data! Please check machine data file." (or the unit check's 96).
int NcReadMachineData();
// CONFIG.DAT, CONFIG-S.DAT, MULTITAP.DAT. 1, or 0 after the failure's message.
int NcReadConfigFiles();
// COSTABLE.DAT into the kept table. 0 when neither this nor an earlier run read a table.
int NcLoadCosTable();

// Folders of the set-up files (Windows text, ending in a backslash): the parameter folder
// (KTV9R_PARAM), the permanent folder (KTV9R_PERM) and its fixed fall-back for CONFIG-S.DAT and
// MULTITAP.DAT, and the sub-program input folder (FMS_INP).
std::string NcParamFolder();
// A named setting (an empty value counts as missing); the root drive (the first two characters
// of KTV9R, "c:" without it); a folder setting by the folder rule of the set-up files (its own
// drive, else the root drive in front; a backslash at the end), else root drive + fallback.
std::optional<std::string> NcSetting(const char* name);
std::string NcRootDrive();
std::string NcFolderRule(const char* name, const char* fallback);
std::string NcPermFolder();
std::string NcPermFolderFixed();
std::string NcInputFolder();
// Makes `folder` the input folder of the runs that follow (where SUBPROGS is looked for), in place
// of the setting; an empty text gives the setting back. For a caller that hands the interpreter
// sub-programs of its own.
void NcSetInputFolder(const std::string& folder);

// ---- machine/tool files -------------------------------------------------------------------

// A part's machine/tool file as read: its bytes, head, machine record and tool records.
struct NcToolFile {
    std::string bytes;
    NsGmtHead head{};
    _machine machine{};
    std::vector<_tools> tools;
};
// Reads the head, the machine record and the head's count of tool records (0 to 99); false after
// "open error \n%s", "read error (HEADER_DS_SIZE)\n%s", "read error (MACHINE_DS_SIZE)\n%s" or
// "read error (TOOLS_DS_SIZE)\n%s" with the path, shown through `showMessage`.
bool NcReadToolFile(std::string_view path, NcToolFile& file,
                    void (*showMessage)(const std::string&));
// The file's bytes with its head (tool count set), machine record and tool records as they now
// stand, followed by what came after the first `oldToolCount` tool records.
std::string NcToolFileBytes(const NcToolFile& file, std::size_t oldToolCount);

// ---- messages and errors -------------------------------------------------------------------

// A message box with the caption "NcShapeLib" and the error icon.
void NcShowBox(std::string_view text);
// "Internal Error - %d".
void NcInternalError(int code);
// A message about a file: "%s %s" from the text and the path.
void NcFileMessage(std::string_view text, std::string_view path);

// The error report: appends an error record, sets the error flag and keeps the error text.
void NcReportError(int code);
// The text of an error number from GCODE.ERR (the root setting KTV9R + "\BIN\GCODE.ERR").
std::string NcErrorText(int code);
// The same from a given file.
std::string NcErrorTextFrom(const std::string& path, int code);

// ---- angles and units ----------------------------------------------------------------------

// Cosine and sine from the table: angle in 0.01 degree, result times 16384.
int cosT(int angle);
int sinT(int angle);
// Cosine and sine of an angle in 0.01 degree.
double cosF(double angle);
double sinF(double angle);
// floor(v + 0.5)
double nearest(double v);
// The other leg of a right triangle from its hypotenuse and one leg.
double NcLeg(double hypotenuse, double leg);
// The point at a radius and an angle in degrees.
void NcCirclePoint(double radius, double degrees, double& x, double& y);
// Integer division by 10 (towards zero).
std::int32_t NcDiv10(std::int32_t v);
// A program length in record units, an angle (degrees) in 0.01 degree.
std::int32_t NcLengthUnits(double v);
std::int32_t NcAngleUnits(double degrees);

// ---- command records -----------------------------------------------------------------------

// Appends a record with the common header for the record position (gNc.recordX/Y) and the
// current command class. Returns the record, or null when nothing was appended.
CommandRecord* NcAppendCommand();
// Program end (G10, G50, M02, M30): back to the last G92's point, local origin 0, 0, a record
// holding only class 50.
void NcEndOfProgram();
// Laser shape repeats: a fresh header at the new position, then class and parameters of the
// record before it.
void NcRepeatLastRecord();

// ---- tokenizer -----------------------------------------------------------------------------

// Tokenizes one block (a program line, a stored line or a memory's text) with its line number.
void NcTokenizeBlock(std::string_view text, std::int32_t line);
// The same for a pattern memory's text (`memory` set): it is never offered to the storing lists.
void NcTokenizeBlockAs(std::string_view text, std::int32_t line, bool memory);
// The number readers: the number after the letter at the cursor; the cursor is left on its last
// character.
int NcReadInt();
float NcReadLength();
float NcReadAngle();
// G-code dispatch of the G word at the cursor, or of `code` when it is not negative.
int NcDispatchG(int code = -1);
// The M word at the cursor.
void NcHandleM();

// ---- block words and positioning -------------------------------------------------------------

// Whether the tool is an auto-index tool (its station's index kind is "A").
bool NcIsAutoIndexTool(int tool);
// The scanners, from the character after the cursor: the positioning scanner returns whether an
// X or Y word was seen; the pattern scanner 1 for an auto-index tool, 0 for another, -1 after
// error 324.
bool NcPositionScan(int code);
int NcPatternScan(int code);
void NcSpecialToolScan(int code);

// ---- laser cutting handlers ---------------------------------------------------------------
// The laser word scanner of G00 to G03, G11 to G13, G111 to G116, G24, G31, G32 and G40 to G42.
void NcLaserScan(int code);
// Beam on (the shape cycles' start, the M codes): cut state and shape beam state 1, the kept
// arc angle and the pattern angles cleared. Beam off: both states 0.
void NcBeamSwitch(bool on);
int NcLaserMove(int code);    // G00, G01: 1 when a record was made
int NcLaserArc(int code);     // G02, G03
int NcLaserShape(int code);   // G11, G12, G13
int NcFsShape(int code);      // G111, G112, G113
int NcPolygonCut();           // G114
int NcArcSlotCut(int code);   // G115, G116
int NcLaserSetting(int code); // G24, G31, G32: no record

// ---- laser-shape patterns ------------------------------------------------------------------
// The handlers of G126 (circle), G128 (line), G129 (arc), G136 and G137 (grids).
int NcShapeCircle();
int NcShapeLine();
int NcShapeArc();
int NcShapeGrid(int code);
// The cutting path of a laser record (classes 1 to 3, 11 to 14, 111 to 116) as one group;
// `fsForm`: a single D in its FS form. Returns 0.
int NcLaserPath(const CommandRecord& record, bool fsForm);
// Repeats the nearest shape defined before the record under execution at the work record's
// position: 0, or -1 after message 74 when there is none.
std::int16_t RepeatShape(CommandRecord& work, const CommandRecord& pattern);
// The pattern generators: 0, or the first non-zero result of RepeatShape.
int NcShapeCirclePattern(const CommandRecord& record);
int NcShapeLinePattern(const CommandRecord& record);
int NcShapeArcPattern(const CommandRecord& record);
int NcShapeGridPattern(const CommandRecord& record);

// The mirror transform of the running mirrored replay (a point in program units), and the
// rotation of the record position under a rotated replay.
void NcMirrorPoint(float& x, float& y);
// An angle (degrees) turned by the running mirror's type: 2 gives 180 - a, 3 -a, 4 a + 180.
float NcMirrorAngle(float degrees);
void NcRotateRecordPosition();

// The blocks whose first command word is X or Y, C, or T.
void NcXYBlock();
void NcCBlock();
void NcTBlock();

// Handlers of G90/G91, G16, G70/G74, G72, G92, G93, G05, G25/G27 (the dispatcher's code).
int NcAbsoluteIncremental(int code);
int NcOffsetClamp();
int NcPositionMark(int code);
int NcPatternReference();
int NcSheetReference();
int NcLocalOrigin();
int NcClampPositions();
int NcReposition(int code);

// ---- replays and the multiple-part layout ---------------------------------------------------

// The word scanner of G73, G75, G76, G77 and G98, from the character after the cursor.
void NcReplayScan(int code);
// G73 (mirrored replay), G77 (rotated replay), G98 (the layout and its record), G75 and G76
// (the replay at every part of the layout, in rows along X or in columns along Y).
int NcMirroredReplay();
int NcRotatedReplay();
int NcLayout();
int NcLayoutReplay(int code);

// ---- punch patterns ------------------------------------------------------------------------

// G68's arc rule (ncarith.h) with the machine's largest pitch.
NcPitchSteps NcArcRuleNibbling(double radius, double arc, double toolWidth, double pitchQ);

// The handlers: G22 and G79 and G69 (lines), G28 (holes along a line), G26 (bolt-hole circle),
// G29 (holes along an arc), G36 and G37 (grids), G66 (shear proof), G67 (square nibbling), G68
// and G78 (arcs). Each takes the dispatcher's code where it serves more than one.
int NcLinePattern(int code);
int NcHoleLine();
int NcBoltCircle();
int NcHoleArc();
int NcGrid(int code);
int NcShearProof();
int NcSquareNibble();
int NcArcPattern(int code);

// Replays the lines of a stored list (an empty list counts as one replayed line); false when the
// interpretation stopped.
bool NcReplayLines(int list);

// ---- reading pass --------------------------------------------------------------------------

// Reads the program line by line into records and block results; 1, or 0 with the error flag set.
int NcReadingPass();
// Frees every stored list.
void NcFreeStoredLists();
// Offers the block to the lists being stored (the V word that ends one, then the line itself
// once per block).
void NcOfferLine();
// U, W, A, B words (the V word inside a recall only lowers the storing depth).
void NcStoreList(int list);
void NcRecallList(int list);
void NcDefineMemory();
void NcRecallMemory();
// M98/M96: the sub-program named by the P word, L times.
void NcCallSubProgram();
// Counts one replayed line; false after error 339 when the run's bound is passed.
bool NcCountReplay();

// ---- limits (tests and the fuzz harness) ---------------------------------------------------

// Records per run; replayed lines per run (stored lists, memories, sub-programs).
constexpr int kNcDefaultReplayLimit = 1000000;
void NcSetStoreCapacity(int records);
void NcSetReplayLimit(int lines);
// Tests: a function run after the execution loop, before the results are read (null: none).
void NcSetAfterRunHook(void (*hook)());
// Tests: a function run once the reading pass has filled the command store, before the check
// tables are built and the execution loop runs it: it may change gNc.store (a record's fields,
// records added or passed over), as a test of what reads the loop's results (null: none).
void NcSetStoreHook(void (*hook)());
// A function run for every record the execution loop dispatches, before the record's groups are
// filed under its line: the record (its line is the calling line of a replayed block), the tool it
// was executed with (shape -1 for a laser cut) and its first group (null when it drew nothing).
// The check tables and the loop's state stand as the record left them. The simulator sees every
// record this way, also those that give way to a later record of the same line in the filed
// results. Null: none.
using NcRecordHook = void (*)(const CommandRecord& record, const ToolState& tool,
                              const PrimNode* groups);
void NcSetRecordHook(NcRecordHook hook);
// A function run for every punch hit of the execution loop: its position (record units), its own
// turn w (0.01 degree, beside the tool state's angle) and the tool state it is punched with; the
// record under execution is gNc.store.at(gNc.exec.recordIndex). The special-tool check pass,
// which repeats a record's hits with the tool's check outline, reports none. Null: none.
using NcHitHook = void (*)(int x, int y, int w, const ToolState& tool);
void NcSetHitHook(NcHitHook hook);
// A function run before each punch hit and before each shape of a pattern of shapes is made,
// with its position (record units; the record under execution is
// gNc.store.at(gNc.exec.recordIndex)). False stops the run there: that position and every one
// after it are not made, the execution loop ends, and NcRunStopped() tells so. Callers bound a
// run's positions with it (how many, how far apart) before a pattern's words make more shapes than
// they can hold. Null: none.
using NcPositionHook = bool (*)(std::int64_t x, std::int64_t y);
void NcSetPositionHook(NcPositionHook hook);
// Whether the position hook stopped the last run.
bool NcRunStopped();
// A function run after the reading pass has handled each block: a block of the program, and
// each block a recall, a pattern memory or a sub-program call runs (before the block that called
// it ends). It gets the block's text as read (up to the block limit, comments included), its line
// (a replayed block's own line in its list), whether the block ran (false for a block only
// stored for a later recall, which runs then) and the first record the block appended: the block
// and the blocks it called appended gNc.store.at(firstRecord) up to the store's size. The reading
// state (gNc: the number unit, the laser head) stands as the block left it. The words the
// interpreter reads and does not keep (a dwell, a feed, the laser set-up's words, a shape's A)
// are read from the text this way. Null: none.
struct NcBlockSeen {
    std::string_view text;
    std::int32_t line = 0;
    bool ran = true;
    int firstRecord = 0;
};
using NcBlockHook = void (*)(const NcBlockSeen& block);
void NcSetBlockHook(NcBlockHook hook);
// The hit and pattern loops ask this before each position: false once the run is stopped.
bool NcPositionAllowed(std::int64_t x, std::int64_t y);
// Forgets the kept state (cosine table, tap table, switches, error text, limits).
void NcResetKeptState();
