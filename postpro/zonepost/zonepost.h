// ZonePost, the layout post-processor: one nested pattern of the free-shape nesting becomes the
// pattern's sorted source. The program is procedural: one static state (zp) that every step
// reads and writes, and plain functions with the names the system gives them. Functions return
// 0 for success and a small negative number naming the failing step unless a line says
// otherwise; every failure has shown its message when it returns.
//
// The parts of the run:
// - run.cpp: command line, run initialisation, the step machine FnAutoRepoGen, the exit routine;
// - thickness.cpp: the thickness code file NSARMAIN.TXT;
// - stepfiles.cpp: step files, held-back lines, the block concatenation into step 5;
// - zones.cpp: zone of a hit, clamp dead zones, sheet positions and repositioning lines;
// - runstate.cpp: the resumable run state TSSRGBL.;
// - patternbreak.cpp, areabreak.cpp: the pattern break into runs of one zone and clamp class;
// - sortedsrc.cpp: the sorted source writer;
// - the zone division (division.h): division.cpp, divloc.cpp, divnames.cpp, divpart.cpp,
//   divlaser.cpp, macros.cpp, commonline.cpp;
// - pathsort.cpp: the path sort of the step files (HitOrder, ToolOrder, HitMapper);
// - join.cpp: the join of the step files into the sorted source.
#pragma once

#include "datalib/nsdata.h"
#include "extlibs/arrangelink/arrangelink.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zonepost {

// ---- sizes of the run's tables ---------------------------------------------------------------

constexpr int kMaxZones = 20;
constexpr int kSeqLevels = 5;
constexpr int kWindows = 2;
constexpr int kClampClasses = 2;
constexpr int kMaxClamps = 4;
constexpr int kTravelEntries = 15;
constexpr int kStepTables = 9;
constexpr int kMaxBreakStep = 11;
constexpr int kPatternToolsMax = kNsToolTableSize;
// A step file, and a section of the sorted source, hold at most this many lines.
constexpr int kLineLimit = 65535;
// Path lengths kept in the run state.
constexpr int kPathMax = 300;

// Exit codes of the program.
constexpr int kExitDone = 1;
constexpr int kExitError = 3;
constexpr int kExitIncomplete = 9;

// ---- steps -----------------------------------------------------------------------------------

constexpr int SOURCE_BREAK_STEP = 1; // punch lines without a block id
constexpr int DIV_BLOCK_STEP = 2;    // punch lines with a block id
constexpr int kLaserStep = 3;        // laser and .MIT lines, laser macros
constexpr int TRAP_BREAK_STEP = 4;
constexpr int kBlockCatStep = 5; // the concatenation of steps 2 and 20
constexpr int REAR_BREAK_STEP = 6;
constexpr int UPN_BREAK_STEP = 7; // unloader punch lines of machine type 5
constexpr int DIV_TAP_SNG_STEP = 9;
constexpr int DIV_TAP_BLK_STEP = 10;
constexpr int QVT_BREAK_STEP = 11;
constexpr int kSortedStep = 20;     // path sort of step 1
constexpr int kJoinStep = 21;       // the break step while the step files are joined
constexpr int kSortedRearStep = 23; // path sort of step 6
constexpr int kSortedTapStep = 24;  // path sort of step 9
constexpr int kZoneTempStep = 30;   // "FNTMP%02d.SRC"

// ---- the run's state ---------------------------------------------------------------------------
// Everything but the open files and the NSTTMP.DAT records is plain data: the resumable run state
// (sSaveGlobal) is written as these blocks.

// Settings of the run (command line, configuration, classification).
struct RunSettings {
    double sheetX = 0.0; // x_material, y_material
    double sheetY = 0.0;
    std::int16_t patNo = 0;
    std::int16_t seqNo = 0;
    char patternBase[kPathMax + 1] = {};
    char patternProgram[kPathMax + 1] = {};  // .GCD / .LCD
    char patternToolFile[kPathMax + 1] = {}; // .GMT / .LMT
    char outputSource[kPathMax + 1] = {};    // .SRC / .LRC
    char stateFile[kPathMax + 1] = {};
    char sy2Path[kPathMax + 1] = {};
    char kzulLocPath[kPathMax + 1] = {};
    std::uint8_t fnFinish = 0;   // /FNFINISH
    std::uint8_t combi2 = 0;     // /COMBI2
    std::uint8_t aiSort = 0;     // /CALL_FOR_AISORT
    std::int32_t debugLevel = 0; // /P<n>; 3 keeps every temporary file
    std::uint8_t nestType = 0;   // 0 Rect, 1 ZRN, 2 Shape, 3 Combi
    std::uint8_t machineType = 0;
    std::uint8_t dataType = 0;
    std::uint8_t inch = 0;
    std::uint8_t unloader = 0; // NSTSETUP.DAT byte 100
    std::uint8_t kzMode = 0;
    std::uint8_t kzParts = 0;
    std::uint8_t aiMapping = 0;
    std::uint8_t pathSortFlag = 0;
    std::uint8_t repoBack = 0; // NSTSETUP.DAT byte 101
    std::uint8_t byte99 = 0;
    std::uint8_t byte136 = 0;
    std::uint8_t byte137 = 0;
    std::uint8_t byte139 = 0;
    std::uint8_t mit = 0;        // the named setting "MIT" exists
    std::int32_t scrapRange = 0; // thousandths
    std::uint8_t scrapRangeFlag = 0;
    std::int32_t scrapRangeForce = 0;
    std::int16_t largeScrapTool = -1; // indexes into the machine's tool records, -1 none
    std::int16_t scrapPunchTool = -1;
    std::uint8_t incomplete = 0; // the division cannot be completed (exit 9, 3 in batch)
    std::uint8_t noLastHit = 0;  // a KZ placement had no unloader program (its SY2 section is empty)
};

// The machine and the configuration as the run initialisation prepared them.
struct MachineValues {
    NsNstPrHead head{};
    _machine machine{};
    _tools tools[kNsToolTableSize]{};
    NsSetupRecord setup{};
    NsFnConfRecord fnconf{};
    NsToolEntry toolTable[kNsToolTableSize]{};
    NsToolEntry spareTool{}; // tools missing from the table: station letter 'I'
    std::int16_t patternTools[kPatternToolsMax + 1] = {}; // 0-terminated
    double thickness = 0.0;
    double upper[kTravelEntries] = {}; // travel limits less / plus the margin
    double lower[kTravelEntries] = {};
    std::int32_t travel[kTravelEntries] = {}; // raw X travel, thousandths
    double xStroke = 0.0;
    std::uint8_t perToolReach = 0;
    double maxReach = 0.0;
    double minReach = 0.0;
    double yHigh[4] = {};
    double yLow[4] = {};
    double clampWidth[8] = {}; // stations A-H
    double clampDepth[8] = {};
    double spClampWidth = 0.0;
    double spClampDepth = 0.0;
    double halfClampWidth = 0.0;
    double padLength = 0.0;
    double halfPad = 0.0;
    double secondPad = 0.0;
    double repoMargin = 0.0;
    double repoYOffset = 0.0;
    double overflowAllowance = 0.0;
    double repoY = 0.0;
    std::int32_t margin = 0; // thousandths
    double clamps[kMaxClamps] = {};
    std::int32_t numClamps = 0;
};

// One combination's step file: lines written (or found in the head) and the read cursor.
struct StepFileCount {
    std::int32_t lineCount = 0;
    std::int32_t linesLeft = 0;
};

// The line a break step holds back until the next one shows whether it ends its file.
struct HeldLine {
    unsigned char line[kNsSourceLineMax] = {};
    std::int16_t zone = 0; // 0: nothing held
    std::int16_t clamp = 0;
    std::int16_t window = 0;
    std::int16_t level = 0;
    std::uint8_t firstLine = 1;
};

struct StepState {
    StepFileCount counts[kStepTables][kSeqLevels][kWindows][kMaxZones][kClampClasses];
    HeldLine held[kMaxBreakStep + 1];
    std::int16_t lastZone[kMaxBreakStep + 1] = {}; // the zone and class stored last per step
    std::int16_t lastClass[kMaxBreakStep + 1] = {};
    std::int16_t currentStep = 0;
    std::int16_t currentWindow = 0;
    std::int16_t currentLevel = 0;
    std::int16_t numSeqLevels = 1;
    // Machine type 5: the two unloader M-code lines of the part and the bracket.
    unsigned char mcodeLine4[16] = {};
    unsigned char mcodeLine3[16] = {};
    std::int32_t unloaderMcode = 0; // 0: the part has none
    std::uint8_t bracketOpen = 0;
    std::uint8_t unloaderPunchDivision = 0;
    // The path sort's loop position (zone from 1).
    std::int16_t sortZone = 1;
    std::int16_t sortClamp = 0;
    std::int16_t sortWindow = 0;
    std::int16_t sortLevel = 0;
};

// The deepest dead-zone hit on each side of a clamp.
struct Penetration {
    float leftDepth = 0.0f;
    char leftLetter = 0;
    float leftX = 0.0f;
    float rightDepth = 0.0f;
    char rightLetter = 0;
    float rightX = 0.0f;
};

// The leftmost and rightmost dead-zone hits of a zone.
struct DeadZoneExtent {
    std::int32_t toolLeft = 0;
    float xLeft = FLT_MAX;
    std::int32_t toolRight = 0;
    float xRight = -FLT_MAX;
};

// Step kinds of the penetration records.
enum StepKind { kKindTrap = 0, kKindRear = 1, kKindTap = 2, kKindOther = 3, kStepKinds = 4 };

struct ZoneState {
    std::int16_t numZones = 0;
    std::int16_t numUnloaderZones = 0;
    std::int16_t currentZone = 1;                  // the zone being divided
    std::int32_t repoList[kMaxZones + 1] = {};     // reposition offsets by zone, thousandths
    std::int32_t repoUnloader[kMaxZones + 1] = {}; // step 7
    std::int32_t repoTap[kMaxZones + 1] = {};      // steps 9 and 10
    Penetration penetration[kStepKinds][kMaxZones + 1][kMaxClamps];
    DeadZoneExtent extent[kStepKinds][kMaxZones + 1];
    double sheetPosition = 0.0; // reached by the last repositioning written
    std::uint8_t firstMove = 1;
    char activeLetter = 0; // rotated-clamp letter of the line being broken
    std::uint8_t deadZoneHitStep11 = 0;
    std::uint8_t workChutePart = 0;
    std::uint8_t workChuteDeadZoneHit = 0;
    std::uint8_t clampOutReported = 0;
    std::int16_t scrapRangeZone = 0; // the zone that received the scrap-range record
    std::int32_t largestSingleX = 0; // parts placed singly (the scrap-cut line)
    std::int32_t zeroYSizeY = 0;     // size Y of a part placed at Y = 0
};

// The sorted source being written (not part of the resumable state: it is made after the path
// sorts).
struct SortedSource {
    std::uint16_t sectionLines[101] = {};
    std::int16_t sectionCount = 0;
    unsigned char pending[kNsSourceLineMax] = {};
    std::uint8_t havePending = 0;
    std::int16_t pendingSection = 0;
    std::int16_t section = 0;
    std::uint8_t laserMode = 0;
    std::uint8_t parkingMove = 0;
    std::uint8_t laserDwell = 0;
    std::uint8_t lineWritten = 0;
    std::int32_t currentTool = 0;
    std::uint8_t unloaderToolMode = 0;
};

struct ZonePostState {
    RunSettings run;
    MachineValues mach;
    StepState steps;
    ZoneState zones;
    SortedSource sorted;
    // Not saved: open files and the part records.
    FILE* stepFile[kStepTables][kSeqLevels][kWindows][kMaxZones][kClampClasses] = {};
    std::uint8_t stepFileWriting[kStepTables][kSeqLevels][kWindows][kMaxZones][kClampClasses] = {};
    FILE* sortFile = nullptr;
    std::vector<NsTmpRecord> tmp;
};

// The one state of the program.
extern ZonePostState zp;

// Closes every file of the state and clears it (run start, tests).
void ResetZonePostState();

// ---- messages ----------------------------------------------------------------------------------

// Shows a formatted message through disp_error.
void zpMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows "<text>: <system error text>" of errno value `err`.
void zpSystemError(const std::string& text, int err);

// ---- a source line being built -----------------------------------------------------------------

struct SourceLine {
    unsigned char bytes[kNsSourceLineMax] = {};
    SourceLine(int pattern, int skip = 0);
    // Appends an item; false (line unchanged) when it does not fit.
    bool add(int code, std::int32_t value);
    const unsigned char* data() const { return bytes; }
    unsigned char* data() { return bytes; }
    int length() const { return bytes[0]; }
};

// The value of an item of a line, or `fallback` when the line has none.
std::int32_t itemOf(const unsigned char* line, int code, std::int32_t fallback = 0);
bool hasItem(const unsigned char* line, int code);
// Sets the value of an item the line has; false when it has none.
bool setItem(unsigned char* line, int code, std::int32_t value);

// ---- hits -----------------------------------------------------------------------------------

// The attribute of the hit being evaluated.
struct HitAttr {
    std::int8_t zone = 0;
    std::int8_t zoneChanged = 0;
    std::int8_t clampClass = 0;
    std::int8_t band = 0;
    float minX = 3.4e37f;
    float maxX = -FLT_MAX;
    float bandMinX = 3.4e37f;
    float bandMaxX = -FLT_MAX;
};

// The dead-zone table of a zone for a tool.
struct DeadZoneTable {
    double offset = 0.0;
    double depth = 0.0;
    int count = 0;
    double low[kMaxClamps] = {};
    double high[kMaxClamps] = {};
};

// The box of a pattern's hits (its max Y is not used).
struct PatternBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
};

} // namespace zonepost

// ---- run (run.cpp) -----------------------------------------------------------------------------

// The program: the command line, the run and its exit (never returns from fnExit).
int ZonePostMain(int argc, char** argv);
// The exit routine: hands the code back to FnFinish with /FNFINISH, else ends the process.
[[noreturn]] void fnExit(int code);
// Run initialisation steps 5-8: 0, -1 (pattern tool file), -2 (machine or FNCONF.DAT), -6 (a
// clamp outside the sheet refused).
int fnInitMachine();
// 1 accept the clamp, 0 stop collecting clamps, -1 refused.
int fnCheckClamp(std::int32_t position);
// Run steps 13-15: the unloader and switch bytes, the "MIT" setting, NSTTMP.DAT, the QVT shrink
// or the scrap tools, the KZ files. 0, or -1 when NSTTMP.DAT cannot be read.
int fnLoadRunSettings();
// The repositioning state at the start of the step machine.
void fnResetRepoState();
// The step machine from a process switch: 0 or a negative code.
int FnAutoRepoGen(int processSwitch);
int fnHasKzParts();
// Whether this is a batch run (byte 22 of the NST.PR head the run read).
int fnIsBatchRun();
// The exit code of a finished run from the step machine's result.
int fnRunExitCode(int stepResult);
// A pattern 11 line (clamp repositioning) into the sorted source.
int sStoreClampReposition(std::int32_t first, std::int32_t second, std::int32_t value);

// ---- thickness code (thickness.cpp) -------------------------------------------------------------

// The code of NSARMAIN.TXT for a thickness in thousandths; 0 when nothing matches, -1 when the
// file cannot be read.
int fnGetThicknessCode(std::int32_t thickness);

// ---- step files (stepfiles.cpp) ----------------------------------------------------------------

// The Windows path of a step file (FMS_TEMP); -2 for an illegal step.
int fnGetTmpSrcPath(std::string& path, int zone, int clamp, int window, int step, int seqlvl);
// The table index of a step (0-8), -1 for a step without a table (no message).
int fnStepTable(int step);
// The count entry of a combination; nullptr (with its message) for an illegal step.
zonepost::StepFileCount* fnGetFileInfo(int zone, int clamp, int window, int step, int seqlvl);
int fnStoreSrc(const unsigned char* line, int zone, int clamp, int window, int step, int seqlvl);
int sStoreSourceCode(const unsigned char* line, int zone, int clamp);
int sOutputPrevSrc();
int fnCloseWfile(int zone, int window, int step);
// Opens a step file for reading; the count entry is set from its head.
int fnOpenRfile(int zone, int clamp, int window, int step, int seqlvl);
int fnCloseRfileInfo(int zone, int clamp, int window, int step, int seqlvl);
// The open file of a combination (nullptr when closed).
FILE*& fnStepFile(int zone, int clamp, int window, int step, int seqlvl);
int fnDelTmpSrc(int step);
void fnResetStepState();
int fnCloseOneStepFile();
int fnCatZoneBlocks();
// Closes every open step file without rewriting heads (before saving the run state).
void fnCloseAllStepFiles();

// ---- zones, clamp dead zones and repositioning (zones.cpp) -------------------------------------

// The travel entry of a tool: (tool mod 100) - 1 when that is 0..14 with per-tool reach, else 0.
int fnTravelEntry(int tool);
int sGetZoneNo(double x, int tool);
void sSetDeadZoneLetter(const unsigned char* line, const NsToolEntry& tool);
int sDeadZoneTable(zonepost::DeadZoneTable& table, int zone, const NsToolEntry& tool);
int sInDeadZone(const zonepost::DeadZoneTable& table, double x, double y);
int sUpdateAttr(zonepost::HitAttr& attr, double x, double y, const NsToolEntry& tool);
void sInitHitAttr(zonepost::HitAttr& attr);
int sFitZone(const zonepost::PatternBox& box, const NsToolEntry& tool);
double sGetRepoPos(int zone, int clamp, int step);
int sWriteMoveRepo(double target, double current);
int sRepoTo(double target);
// The empty debug hook called with every evaluated hit.
void sDebugDump(const zonepost::HitAttr& attr, double x, double y);

// ---- the resumable run state (runstate.cpp) -----------------------------------------------------

int sSaveGlobal();
int sRecoverGlobal();

// ---- pattern break (patternbreak.cpp, areabreak.cpp) -------------------------------------------

// The tool of a line: its entry of the tool table, or the spare entry with that number.
NsToolEntry fnToolOfLine(int toolNo);
// Breaks a line whose items have been spread (sDivideSourceCode) into the current break step.
int sBreakPattern(const unsigned char* line);
int sStoreHitSrc(double x, double y, double toolAngle, int zone, int clamp);

// ---- sorted source (sortedsrc.cpp) -------------------------------------------------------------

int sCreateSortSrc();
int sStoreSortedSrc(const unsigned char* line);
int sStoreMcodeCmd(int mcode, int skip);
int sStoreLaserModeSrc(int mode);
int sStoreMoveCmd(std::int32_t x, std::int32_t y);
int sStoreTnoCmd(int tool);
int sCloseSortSrc();
int sLmpPadMcode();

// ---- zone division (division.h)
// ------------------------------------------------------------------

// The zone division of the layout: 1 success (the number of zones set), 0 failure.
int fndivprt();
// Installs a division in place of the zone division (tests of the later steps); returns the
// previous one.
using ZoneDivision = int (*)();
ZoneDivision SetZoneDivision(ZoneDivision division);
// The macros appended to the sorted source: 1 or 0.
int fnFlushMacros();
// The common-line library: forgotten at the run start, released at its end.
void fnResetCommonCutLib();
void fnFreeCommonCutLib();

// ---- path sort (pathsort.cpp) and join (join.cpp) ---------------------------------------------

// The path sort of one step's files into another's, from the saved loop position: HitOrder
// (path sort flag set; it must answer 1) or ToolOrder (must answer 1), with the hit mapping
// around it, or plain copies with /CALL_FOR_AISORT. 0 or -1 after the message.
int sCallHitOrder(int sourceStep, int destinationStep, int pathSortFlag);
// ToolOrder on one step file: its exit code, -1 when it cannot be started.
int sCallToolOrder(const std::string& input, const std::string& output, const char* toolFile);
// The join of the step files into the sorted source: 0, or non-zero when any step failed (the
// join goes on after a failure).
int fnCatSortedSrc();
// One step of a zone's window and level, clamp class 0 then 1, each after a repositioning to its
// position: 0, -1 (unloader tool line), -2 (repositioning), -4 (copy).
int fnCatStepRepo(int zone, int window, int step, int level);
// The tapping steps 24 and 10 between parking moves: 0 or -1 .. -5.
int fnCatTapSteps(int zone, int window, int level);
// The laser step 3 between parking moves and laser-mode lines: 0 or -2 .. -7.
int fnCatLaserStep(int zone, int window, int level);
// Copies one step file into the sorted source: 0 or -1 .. -6.
int fnCatBrokenSrc(int zone, int clamp, int window, int step, int level);
