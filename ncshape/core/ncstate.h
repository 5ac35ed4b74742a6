// The interpreter's one process-wide state block. The interpreter is procedural: every step reads
// and writes this state. It has two parts:
//   gNc   - everything of one run, replaced by a fresh value when a run starts (so nothing a
//   program
//           leaves behind - pattern memories, the chain of long lists, the first-G05 latch - can
//           reach the next program analysed by the same process);
//   gNcKeep - what the system keeps between runs: the cosine table, the tap diameter table, the
//           two analysis switches and the last error text.
// One analysis at a time per process.
#pragma once

#include "datalib/nsmachinerecords.h"
#include "ncshape/core/blockresult.h"
#include "ncshape/core/commandrecord.h"
#include "ncshape/core/primnode.h"
#include "ncshape/core/specialtool.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One stored line of a U list: its text (at most 128 characters) and the line it was read on.
struct StoredLine {
    std::string text;
    std::int32_t line = 0;
};

// A pattern memory (A n defines, B n recalls).
struct PatternMemory {
    bool defined = false;
    std::int32_t line = 0;
    std::string text;
};

// The words of the pattern scanner (G05 and the punch patterns) and of the special-tool scanner,
// in program units and degrees. They keep their values from block to block until a later block
// gives the word again (G05 reads the K count of the last pattern block that gave one).
struct PatternWords {
    float first = 0, second = 0; // I/X and J/Y: first and second value
    int count = 0;               // K of 5, 26, 28, 29, 126, 128, 129
    int kCount = 0;              // K of 36, 37, 136, 137
    int pCount = 0;              // P of 36, 37, 136, 137
    float endDistance = 0;       // D of 66, J of 22
    float radius = 0;            // I of 26, 29, 68, 78, 126, 129
    float spacing = 0;           // I of 28, 128
    float length = 0;            // I of 66, 67, 69, 79
    float startAngle = 0;        // J of 26, 29, 68, 78, 129
    float angle = 0;             // J of 28, 66, 69, 79, 126, 128
    float yLength = 0;           // J of 67
    float acrossWidth = 0;       // K of 66
    bool kSeen = false;          // K of 66 given
    float arcAngle = 0;          // K of 68, 78 (-360 to 360)
    float toolWidth = 0;         // P of 22, 68, 69, 78, 79
    float angleStep = 0;         // P of 29, 129
    float pitch = 0;             // Q of 22, 68, 69, 78, 79
    float gridAngle = 0;         // Q of 36, 37, 136, 137
    float toolX = 0;             // P of 66, 67
    float toolY = 0;             // Q of 66, 67
    float spX = 0, spY = 0;      // X, Y of 136, 137: the special-tool point
};

// The words of the laser scanner (program units and degrees), each with its given flag. The
// scanner's handlers clear the words they read before each block.
struct LaserWords {
    float i = 0, j = 0, k = 0, r = 0, h = 0, d = 0;
    float lead = 0; // E or Q
    int l = 0, p = 0;
    int selector = 0; // I of G31: the shape beam override selector
    float targetX = 0, targetY = 0;
    bool iGiven = false, jGiven = false, kGiven = false, rGiven = false, hGiven = false;
    bool dGiven = false, leadGiven = false, lGiven = false, pGiven = false;
    bool xGiven = false, yGiven = false;
    // Set by any Q word; cleared only by G31 and G111 to G116, so a Q of an earlier block makes
    // a later E count as the lead of G11 to G13.
    bool qGiven = false;
};

// One level of stored-list calls (W words, mirrored, rotated and multiple-part replays).
struct CallLevel {
    std::int32_t callerLine = 0;
    int list = 0;
};

// The outline of the last refreshed tool: key points and a radius in record units, turned by
// the tool's mounting angle. The circle shapes keep their radius in p[0].x.
struct OutlineStore {
    struct Point {
        int x = 0, y = 0;
    };
    std::array<Point, 12> p{};
    int r = 0;
    // A rounded- or concave-corner tool whose corner radius is too large: its hits draw the
    // plain rectangle of its sizes (the corner points would be the previous tool's).
    bool rectangle = false;
};

// A check rectangle in record units: a hit beyond X low/high or Y high/low is outside it.
struct ZoneRect {
    std::int32_t xLow = 0, xHigh = 0, yHigh = 0, yLow = 0;
};

// The rectangles every hit is checked against (built before the loop, shifted by repositioning)
// and the clamps as the clamp blocks place them.
struct NcCheckTables {
    std::array<ZoneRect, 9> travel{}; // by size class: 9 on model 8/9 machines, else 3
    int travelCount = 3;
    std::array<std::array<ZoneRect, 8>, 4> clampZones{}; // per clamp, by zone index
    int clampCount = 2;
    std::array<ZoneRect, 4> offsetZones{}; // per clamp, seen from the offset station
    ZoneRect offsetTravel{};
    bool offsetTravelBuilt = false;
    std::array<std::int32_t, 4> clampX{}; // the clamps drawn: positions 1 and 2 from G05
    bool clampsSet = false;               // a clamp block set the clamps: the clamp check runs
    bool positionMark = false;            // during a G70 mark's checks: no clamp check
    int hitX = 0, hitY = 0;               // the point the last mark worked on
};

// The execution loop's state.
struct NcExecState {
    int curX = 0, curY = 0; // current position, record units
    int recordIndex = 0;    // the record under execution
    bool offsetClamp = false;
    int simplify = 0; // the switch as read at the start of the loop
    ToolState tool;
    OutlineStore outline;
    PrimNode* tail = nullptr;       // last group of the current list
    ToolState* filedTool = nullptr; // the tool state copy filed last
    std::string spToolName;         // the special-tool name of the last "SP" lookup
    SpecialToolState special;       // outline buffer and chain list
    // The laser-shape patterns' angles (degrees): 0 except while a circle or arc pattern of
    // shapes runs.
    float patternAngle = 0, altPatternAngle = 0;
    CommandRecord work{}; // the defining shape at a pattern position
    NcCheckTables checks;
    bool stopped = false; // the position hook stopped the run
};

struct NcRunState {
    // ---- set-up ---------------------------------------------------------------------------
    std::string programPath;   // up to 255 characters
    std::string programFolder; // up to and including its last backslash
    NsGmtHead head{};
    _machine machine{};
    std::array<_tools, kNsToolTableSize> tools{};
    int toolCount = 0;
    bool metric = false; // the head's unit letter is "M"

    // Machine flags.
    bool fsController = false;                  // controller "FS"
    bool kalder = false;                        // machine name on the KALDER list
    bool zenta = false;                         // machine name begins "ZENTA"
    bool xj = false;                            // machine name begins "XJ"
    bool variant89 = false;                     // model digit "8" or "9"
    int headMode = 2;                           // 2; 4 with a fourth head clamp, 3 with a third
    bool hFlag = false;                         // clamp kind "H"
    bool yFlag = false;                         // the machine has the offset station
    std::array<std::int32_t, 9> tableOffsets{}; // variant 8/9: per-table X offsets

    // CONFIG.DAT as read (the ints at 14 and 18 converted for metric programs) and CONFIG-S.DAT.
    std::array<std::uint8_t, 60> config{};
    bool configSFlag = false; // the short at CONFIG-S.DAT byte 2 is greater than 2

    // ---- values of the reading pass --------------------------------------------------------
    bool inchNumbers = false; // numbers without a point are thousandths (cleared by G21)
    int controllerKind = 1;   // 3 for controller "2", 2 for "3", else 1
    bool gController = false; // controller "G"
    int storageCapacity = 0;  // bytes of stored blocks (machine record 382)
    float maxCStep = 0;       // degrees
    int multiPartKind = 0;    // head byte 122 as a digit
    // Maximum nibbling pitch in program units. The machine value is in hundredths of a
    // millimetre after set-up, so a metric program takes 0.01 of it (0.1 would let every
    // metric move ten times too long pass the nibbling check).
    float maxPitch = 0;
    bool blockDelete = false; // head byte 198 "Y"

    // ---- records ------------------------------------------------------------------------
    CommandStore store;
    BlockResultTable blocks;
    bool error = false;        // the error flag: set by an error report, stops the run
    int pendingWarning = 0;    // goes into the next record's errorNo
    int previousCommand = 0;   // the command code of the last appended record
    int replayedLines = 0;     // stored, memory and sub-program lines replayed in this run
    int subProgramDepth = 0;   // M98/M96 calls now open
    int memoryRecallDepth = 0; // B recalls now open

    // ---- the line being read -----------------------------------------------------------
    std::int32_t lineNo = 0;   // line number of the block (the stored one during a recall)
    std::string lineCopy;      // the file line, for error reports
    std::string block;         // the block text (at most 128 characters)
    int cursor = 0;            // the character being read
    bool commentOpen = false;  // a "(" left open at the end of a line
    bool reentry = false;      // a later word of the same block
    bool memoryRecall = false; // the block is a pattern memory's text
    int commandClass = 0; // G number being handled, 101-103 for X/Y and T blocks, 50 at the end
    int moveClass = 0;    // modal move class 0-3

    // ---- positions (program units) -----------------------------------------------------
    float curX = 0, curY = 0;           // current position
    float lastEndX = 0, lastEndY = 0;   // where the previous block left the tool
    float originX = 0, originY = 0;     // local origin (G93)
    float sheetRefX = 0, sheetRefY = 0; // sheet reference point (G92)
    float recordX = 0, recordY = 0;     // the point the next record is about
    bool incremental = false;

    // ---- tool and C angle --------------------------------------------------------------
    int tool = 0;
    int previousTool = 0;
    float cAngle = 0; // degrees
    int cState = 0;   // 0 not an auto-index tool, 1 C given, -1 carried over
    bool cSeen = false;
    bool sWord = false; // an S word was given

    // ---- block flags -------------------------------------------------------------------
    bool noRecord = false;      // G70, G72, G74: no 101 record for the rest of the block
    bool originSetting = false; // while G93 runs
    bool offsetClamp = false;   // G16 until the next T word
    bool g92Given = false;
    bool firstG05Passed = false; // the first G05 of a program is passed over
    bool g22 = false;
    bool compLeft = false, compRight = false; // G41 / G42
    bool feedGiven = false;

    // ---- modes switched by M codes -----------------------------------------------------
    bool laserMode = false;
    bool laserHead = false; // M100 to M101
    int cutState = 0;       // 1 beam on
    bool wheelMode = false;
    int wheelMoves = 0;
    bool nibbleCheck = false; // M12 to M13
    int nibbleRecords = 0;
    // The FS laser statements (G111 to G137, laser lines without a feed): from an FS controller,
    // as the generators write them for it, and from a machine with an FS model name under another
    // controller (BeamGen's lasers of controller families 200 and 3000). The M codes and the E
    // word go by the controller alone (`fsController`).
    bool fsLaser = false;
    int shapeBeamState = 0;
    bool shapeBeamOverride = false; // G31 I not 0
    bool shapeEnable = true;        // G31 P; on until a G31 P0
    // The cutting condition of the last E word that selected one (1 to 10; 0 before any). No
    // record keeps it: the callers that compare programs read it after each block.
    int cuttingCondition = 0;
    LaserWords laser;
    bool marking = false; // M111 to M118
    int markingNo = 0;
    bool subCall = false; // M96/M98 to M97/M99

    // ---- pattern, mirror, rotation and multiple-part state --------------------------------
    PatternWords words;
    bool mirror = false;
    int mirrorType = 0;
    float mirrorExtentX = 0, mirrorExtentY = 0;
    int mirrorList = 0;
    bool rotation = false;
    float rotationAngle = 0; // degrees
    float centreX = 0, centreY = 0;
    bool centreXFollows = true, centreYFollows = true, centreSet = false;
    int rotationList = 0;
    bool multiPartSet = false;
    float g98X = 0, g98Y = 0;
    bool g98Given = false;
    float previousG98X = 0, previousG98Y = 0;
    float pitchI = 0, pitchJ = 0, countP = 0, countK = 0;
    int startCorner = 1; // a corner never given counts as 1
    int multiPartList = 0;
    float partOffsetX = 0, partOffsetY = 0;
    float baseOriginX = 0, baseOriginY = 0;
    bool g75Run = false, g76Run = false;

    // ---- stored blocks --------------------------------------------------------------------
    std::array<std::vector<StoredLine>, 100> lists; // 1 to 99
    std::vector<int> storingStack;                  // lists being stored, innermost last
    int storingDepth = 0;
    int nestingCount = 0;
    std::array<int, 18> longChain{}; // positions 2 to 16, ended by 0
    std::array<int, 100> listSize{}; // bytes (blocks on controller kind 2) per list
    std::array<int, 100> listBlocks{};
    int totalSize = 0;
    int totalBlocks = 0;
    bool defineOnly = false; // stored blocks are not executed
    int callDepth = 0;       // 0 to 3
    std::array<CallLevel, 5> calls{};
    std::array<PatternMemory, 6> memories{}; // 1 to 5

    // ---- execution ------------------------------------------------------------------------
    NcExecState exec;
};

struct NcBlockSeen; // ncshapecore.h

struct NcKeptState {
    std::array<std::int16_t, 9001> cosTable{}; // cos(a) x 16384, a = 0 to 90 degrees in 0.01
    bool cosTableRead = false;
    // Tap diameters of the marking modes 0 to 8; MULTITAP.DAT replaces them from index 0 on.
    std::array<float, 9> tapTable{0.0f, 2.32f, 2.8f, 3.7f, 4.68f, 5.6f, 7.5f, 0.0f, 0.0f};
    int simplify = 0;             // simplified-outline switch, never cleared by the library
    std::int16_t checkSpTool = 0; // special-tool switch
    std::string errorText;        // the last error report's text
    // The name the error report gives the program in place of its path (a work copy named by its
    // part); empty: the path.
    std::string programName;
    // The special-tool extent lookup's own copy of COSTABLE.DAT (empty until its first use).
    std::vector<std::int16_t> secondCosTable;
    int storeCapacity = CommandStore::kDefaultCapacity;
    int replayLimit = 0; // 0: the default (see NcReplayLimit)
    void (*afterRun)() = nullptr;
    // Run between the reading pass and the execution loop (see NcSetStoreHook).
    void (*storeHook)() = nullptr;
    // Run for each record the execution loop has dispatched (see NcSetRecordHook).
    void (*recordHook)(const CommandRecord& record, const ToolState& tool,
                       const PrimNode* groups) = nullptr;
    // Run for each punch hit the execution loop makes (see NcSetHitHook).
    void (*hitHook)(int x, int y, int w, const ToolState& tool) = nullptr;
    // Run before each hit and each shape of a pattern of shapes (see NcSetPositionHook).
    bool (*positionHook)(std::int64_t x, std::int64_t y) = nullptr;
    // Run after each block the reading pass has handled (see NcSetBlockHook).
    void (*blockHook)(const NcBlockSeen& block) = nullptr;
};

extern NcRunState gNc;
extern NcKeptState gNcKeep;
