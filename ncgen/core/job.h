// The generator's job state: one run of one job, held in one static record that every step reads
// and writes (the program is procedural), and the variant record that tells the builds apart.
//
// Every build of the generator (ComboGen, and later TurretGen and BeamGen) links this one core.
// What differs between the builds is data of the variant record a build's main installs before
// the run: its names, its pattern tables and the switches of the behaviour that differs. The core
// reads those fields and never asks which program it is. A later build adds a field here with
// ComboGen's value as the default, and the code that reads it, beside ComboGen's path.
//
// Reals of the job state are single-precision, as the roundings of the NC words were made with.
#pragma once

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- variants ----------------------------------------------------------------------------------

// The statement handlers a pattern table row can name.
enum class PatHandler : std::uint8_t {
    None,
    // Punching statements.
    SingleHit,
    LineOrSlot,
    Rectangle,
    G16,
    BoltCircle,
    MacroCallOffset,
    Reposition,
    MCode,
    SubprogramCall,
    G05,
    Arc,
    MoveWithoutPunching,
    LineByAngle,
    HolesAlongLine,
    HolesAlongArc,
    MultiplePart,
    ProgramStart,
    ProgramEnd,
    EndStatement,
    RoundHole,
    Grid,
    G15,
    Dwell,
    SymmetricCalls,
    ShearProof,
    NibblingLine,
    PunchingLine,
    RepositionG25G27,
    MaterialSetup85,
    Marking,
    MaterialSetup90,
    FeedMode,
    HitLine,
    G170,
    M692M693,
    RapidWithTool,
    G01Move,
    G02G03Move,
    G00Block,
    // Laser statements of table A.
    LaserRapid,
    LaserLine,
    LaserArc,
    LaserG11G13,
    LaserG25,
    LaserDwell,
    LaserMoveWithM,
    LaserPattern316,
    CutterCompensation,
    LaserM104,
    LaserG24,
    LaserG31,
    LaserG30,
    LaserG32,
    LaserG33,
    LaserG72,
    // Laser statements of table B (the laser head on an FS controller).
    LaserLineOrRapid,
    LaserArcB,
    LaserShapeG111G113,
    LaserShapeG114,
    LaserShapeG115,
    LaserShapeG126G129,
    LaserShapeG128G137,
    ConditionEWord,
    LaserPattern316B,
    LaserMCodes,
    LaserM104Statement,
    LaserG116,
    LaserG32G33,
    // Statements of builds with handlers of their own (GenVariant::ownHandler).
    G34,
    PlasmaRapid,
    PlasmaLine,
    PlasmaLineByAngle,
    PlasmaArc,
    HeadSwitch,
    MCodeWithPlasma,
    // The laser build's program frame and its laser statements.
    BeamMCode,
    BeamEnd,
    BeamUnload,
    BeamStatement,
};

// One row of a pattern table: a pattern number and its handler.
struct PatRow {
    std::int16_t pattern;
    PatHandler handler;
};

// A pattern table: the punching rows the tables share and the table's own rows (which take the
// place of a shared row of the same pattern).
struct PatTable {
    const PatRow* shared;
    int sharedCount;
    const PatRow* own;
    int ownCount;
};

// The folder settings and texts of a build's laser condition tables: the .TB2 is read from the
// folder of `paramSetting` (else `paramDefault`); the .TL1, .TL3 and the templates lie in the
// folder of `tablesSetting` followed by "\PARAM\".
struct LaserTableNames {
    const char* paramSetting;
    const char* paramDefault;
    const char* tablesSetting;
    const char* cantOpen;      // the .TB2 cannot be opened (the path follows)
    const char* cantRead;      // its head cannot be read (the path follows)
    const char* noFolder;      // no tables setting when the .TL1 or .TL3 is read
    const char* noFolderFatal; // no tables setting when the templates are copied
};

// What tells one build of the generator from another.
struct GenVariant {
    // Prints the banner of "/ver" (title with the program path and version, notice, usage).
    void (*printBanner)(const char* programPath);
    PatTable tableA; // the default pattern table
    PatTable tableB; // the table while the laser head of an FS controller is selected
    // The PERM folder path of a file (MCODE.KAL, SLOT.KAL, PITCH.KAL).
    void (*permPath)(std::string_view name, std::string& out);
    // The main block is read ahead for a pattern 90 line on Kalder machines.
    bool prescanPattern90;
    // The patterns before which the Kalder start block is not written (the first of them 0-ended).
    std::int16_t kalderStartSkips[4];

    // The word, block and M-code layer of a build that has its own; nullptr: the core's.
    void (*putWord)(const char* letter, int intA, int intB, double realX, int source,
                    int kind) = nullptr;
    void (*putBlock)() = nullptr;
    void (*putMcodesBefore)(std::int32_t flags101, bool found211, std::int32_t value211,
                            bool found212, std::int32_t value212) = nullptr;
    void (*putMcodesAfter)(std::int32_t flags101, bool found75, std::int32_t value75) = nullptr;
    // The combination machine's model tests (CRV, CRV245, CRVXJ, FS) and the widened laser zone.
    bool combinationSetup = true;
    // A second controller prefix (4 characters) that also asks for the split at close.
    const char* splitPrefix = nullptr;
    // Pattern 48 selects the laser head (the head-change station's "T" and the laser set-up).
    bool laserHeadAt48 = true;
    // LORKA machines get the Kalder start block too, after a "G05" of the first two clamps, and
    // their start statement carries the material code as a C word, without "M13".
    bool lorkaStart = false;
    // The start statement's A word (thickness) is written only when it is above 0.
    bool startAOnlyPositive = false;
    // The handlers of the rows the core has none for.
    void (*ownHandler)(PatHandler handler) = nullptr;
    // A build's own dispatch of the current line in place of the core's (returns its pattern).
    int (*dispatch)() = nullptr;
    // The program ends (patterns 28 and 29): "M56" of the bin-sorting unloader; the margin below
    // the Y reach of the combined-unloading "G70" (thousandths: inch, metric); the tool M code
    // the M13 of pattern 29 leaves; "F1" and the end of the auto-index state first; and pattern
    // 28's "%" left to the set-up sheet when one is appended (flag 2).
    bool endM56 = true; // also at the repositioning of pattern 8
    std::int32_t endYMargin[2] = {12000, 75400};
    int endToolMCode = 500;
    bool endsCloseFeedAndIndex = false;
    bool setupSheetTakesPercent = false;
    // Pattern 8: the feed block also without item 103 (feed 1); the auto-index state ended after
    // the M-codes before; in plasma mode a plasma rapid move to the new point in place of the
    // "G70"/"G74" block.
    bool repositionFeedAlways = false;
    bool repositionEndsAutoIndex = false;
    void (*plasmaRapid)(float x, float y) = nullptr;
    // Tool words: a statement without a station takes the current one (its angle word still
    // goes out); an unknown station gets the "(ERR: abnormal tool number entered)" comment.
    bool toolWordsCurrentStation = false;
    bool abnormalToolComment = true;
    // "G70": on families 200 and 3000 only a last statement kind 70 lets an unchanged word out
    // (otherwise 70 or 90 on every family).
    bool g70Kind70OnlyOffFamily6 = false;
    // The retract test: strict comparisons; X above the safe range taken as xp less (int xp mod
    // int high end) instead of the high end; the M13/M12 around the retract and the travel
    // detour only on Kalder machines.
    bool retractStrict = false;
    bool retractXModulo = false;
    bool retractM12OnlyKalder = false;
    // Handler forms: pattern 3's shear-proof cut on the unextended line with its D word on every
    // family; a narrow rectangle cut along its width also when 1.5 P equals D; a special tool
    // with a second size takes it across every direction; the plain header after a program
    // start when NSTSETUP.DAT asks for it (bytes 239 = 0, 170 = 1, 253 = 1); pattern 90's start
    // statement only while the flag is off; pattern 85's "G05" of the clamps on LORKA machines.
    bool shearProofUnextended = false;
    bool narrowAlongWidthAtEqual = false;
    bool specialToolSecondAcross = false;
    bool headerAfterProgramStart = false;
    bool pattern90Once = false;
    bool lorkaG05At85 = false;
    bool shearProofFoldsExtension = false; // pattern 80 on families 200 and 3000
    // Pattern 86: the texts of its eight faults (X, Y, I missing, I, J, K invalid, P, Q) of which
    // the first found is appended as " (<text>)"; nullptr: every fault in "   (Error: ...)". And
    // its M-codes after.
    const char* const* markingTexts = nullptr;
    bool markingMcodesAfter = true;
    // Macros: the build's own writer of a macro at its first call; the running size starts at 80
    // on every family (else 10 off family 6); pattern 23's corner moved by direction and counts,
    // its "M500" at the storage end, and its layouts by rows ("G75") unless 'V' (else by rows
    // only for 'H').
    void (*macroCtl)(int n) = nullptr;
    bool macroStartSize80 = false;
    // No memory limit for stored macros: only family 3000's 50 blocks cut and erase them.
    bool macroBlocksOnly = false;
    bool layoutCornerAdjust = true;
    bool layoutM500 = true;
    bool layoutRowsUnlessV = true;
    // A failed copy of the split's main program over the NC text says "Cannot execute" with
    // "copy <from> <to>" (else "Cannot copy a file to <to>" with the system's text).
    bool copyFailureAsCommand = false;
    // The job's files beside its path: the source, the part machine/tool file and the NC text
    // (the laser build reads .LRC and .LMT and writes .LCD); the source's extension also begins
    // the texts of its read errors.
    const char* sourceExtension = ".SRC";
    const char* partFileExtension = ".GMT";
    const char* ncExtension = ".GCD";
    // A repeated short M block (not of pattern 316) is dropped also with unloader mode 2.
    bool repeatedMAlwaysDropped = false;
    // The laser clamp detour tests every clamp also when the first is 0, runs while a macro is
    // written as outside one, and also from a current position of (0, 0).
    bool laserDetourEveryClamp = false;
    // The laser condition tables: their folders and the texts of their failures.
    LaserTableNames laserTables = {
        "Save Punch KTV9R_PARAM",
        "C:\\KTV9R\\PARAM\\",
        "Save Punch KTV9R",
        "Can't open Corvel Parameter Table ",
        "Can't read Corvel Parameter Table ",
        "Fail to get KTV9R from registry",
        "Fatal error: Cannot get KTV9R from registry",
    };
};

// ComboGen's variant.
const GenVariant& comboGenVariant();

// ---- the job state -----------------------------------------------------------------------------

constexpr int kGenLineMax = 100;  // the generator's longest source line
constexpr int kGenBlocks = 100;   // blocks of a source file: the main block and macros 1-99
constexpr int kGenToolTable = 99; // tool records of the job's part file

// One macro's storage state (cleared by src_header).
struct GenMacro {
    int storage = 0; // 0 not stored; 1-99 the controller storage number; -1 written inline
    long size = 0;   // share of the controller memory; negative while it is the macro written last
    long blocks = 0;
    int split = 0; // -1 when the macro was cut into several storages
    // The first target point of its text and the tool there, and where its text ends; all
    // relative to the call point (the macro's text is written in its own coordinates).
    float entryX = 0.0f, entryY = 0.0f;
    int entryStation = 0;
    float endX = 0.0f, endY = 0.0f;
};

// A value of the laser condition logic that a source line gave; empty until one did.
struct LaserValue {
    bool given = false;
    std::int32_t value = 0;
};

// The four values of a laser set-up word ("G24" S P Q R, the cutting values F S P Q, the
// piercing values of "G31" I J P Q) as the source gave them, and the cache of a written word:
// -99 marks an empty cache entry.
constexpr std::int32_t kLaserCacheEmpty = -99;
struct LaserCache {
    std::int32_t values[4] = {kLaserCacheEmpty, kLaserCacheEmpty, kLaserCacheEmpty,
                              kLaserCacheEmpty};
    bool valid = false; // an invalid cache writes every value that is 0 or more
};

// The last "E" number written is forgotten: the next one is written whatever it is.
constexpr int kNoEWord = -2147483647 - 1;

// The laser part of the job: cutting conditions and value caches, the laser head's states.
struct GenLaser {
    // The laser parameter table (.TB2) as read at set-up; a table that cannot be read leaves 0
    // everywhere but the default condition 1 and the corner angle 90000.
    std::int32_t tb2CutZ = 0, tb2RapidZ = 0; // thousandths
    int tb2Compensation = 0;
    int tb2DefaultCondition = 1;
    int tb2A0 = 0;
    std::int32_t cornerAngle = 90000; // thousandths of a degree
    std::int32_t cutHeight = 0;       // thickness + cut Z, thousandths
    std::int32_t raiseHeight = 0;     // thickness + rapid Z, thousandths
    NsTl3Record condTable{};          // the job's cutting-condition record (zero when not found)
    std::string condTablePath;        // the .TL3 it came from or was looked for (or empty)

    // The condition state.
    int condition = 0;         // the current condition
    int lastE = kNoEWord;      // the last "E" number written, less 1
    int defaultCondition = -1; // the condition of the last laser line or arc of table B
    bool condWarned = false;   // the size lookup warned once
    bool codeWarned = false;   // a condition of the table outside 1-10 was said once
    bool eSuppressed = false;  // kept for the laser handlers that suppress "E": never set
    // The row and cutting size of the last shape statement with its own I word: a statement
    // without I repeats that shape (-1: none yet).
    int shapeRow = -1;
    std::int32_t shapeSize = 0;
    // The laser table of an FS controller: the number of the last explicit "E" statement (-1:
    // none since the head change, the macro or the program end), and the direction of travel
    // (degrees, 0-360) at the end of the last line or arc, which the corner stop compares with.
    int lastExplicitE = -1;
    double previousDirection = 0.0;
    int edgeFlag = 0;           // the low byte of a flag word, or the contour's own
    int bit24Flag = 0;          // from bit 24 of a flag word, or kept by the G24 mode
    int flagLowByte = 0;        // the low byte of the last flag word
    int lastG24LowByte = 0;     // the low byte noted when the last "G24" was written
    bool g24Mode = false;       // set by pattern 330 with automatic conditions
    std::int32_t g24Bit24 = -1; // the bit-24 value kept by that line (its item 349)
    bool g24Pending = false;    // a "G24" is due before the next contour
    bool g24Written = false;    // put_g24 wrote since the G24 cache was last reset
    bool g32Open = false;       // "G32" written, "G33" due
    bool g32Pending = false;    // pattern 333 left its values for the next contour
    std::int32_t g32P = -1, g32L = -1;
    // What the source gave (empty otherwise): pattern 330's S P Q R, a contour's S F P Q (the
    // current condition's values), pattern 331's I J P Q (the piercing values of "G31"; its P Q
    // are the cutting piercing pair).
    LaserValue g24Values[4];
    LaserValue cutValues[4]; // F S P Q
    LaserValue pierceValues[4];
    LaserCache g24Cache;
    LaserCache cutCache; // F S P Q as last written
    int cacheEdge = 0;   // the edge flag and condition the caches were kept for
    int cacheCondition = 0;
    bool cutValuesWritten = false; // the cutting values went out with the current condition
    int cutValuesCondition = 0;
    LaserValue lastG31Pair[2];    // the P Q of the last "G31" a contour wrote
    bool materialComment = false; // "M102" was written

    // The laser head (beam-off pending is the job's laserShutterPending).
    bool cutting = false;
    int beamState = -1; // 0 none, -1 after "M103", 1 or -2 in the FS sequences
    // The source switched the beam off (a beam switch line with M104): its lines are moves
    // without the beam until it switches the beam on again, or the head is selected anew.
    bool sourceBeamOff = false;
    bool headRaised = true;
    bool compActive = false;
    int compCode = 0, compOffset = 0; // the current compensation code and offset
    int queuedCode = 0;               // 40, 41 or 42 queued for the next contour; 0 none
    // The part program's side (41, 42; 0 after its G40) and its D word (0 when it gave none),
    // and the side the program leaves the controller on (0 after "G40", whatever compActive
    // says): a cut the part makes on its side is made on it, also after a move or a pattern
    // took it off.
    int partSide = 0, partD = 0;
    int sideWritten = 0;
    bool queuedOffsetGiven = false;
    int queuedOffset = 0;
    bool m00Written = false;
    bool g61 = false, g62 = false;
    bool s9 = false, s10 = false;
    // The flag word, Z value and mark a handler may leave for the next rapid move: no handler of
    // these builds leaves them, so they stay clear.
    bool pendingMark = false;
    std::int32_t pendingFlags = 0, pendingZ = 0;
    std::string m104Queue;     // text that goes out with the next "M104"
    bool rapidWritten = false; // a rapid move was written since the last contour
    // A hole pattern was the last statement: the controller does not stand where the generator
    // counts (it stays put after a circle, moves on from where it was after a line or an arc, and
    // stands at the far corner after a grid), so the next move is written whole.
    bool headAfterPattern = false;
};

struct GenJob {
    const GenVariant* variant = nullptr;

    // Names and run switches of the command line.
    std::string jobFolder; // up to and including the last backslash of argument 2
    std::string jobBase;   // the name after it, cut at its first '.'
    std::string jobPath;   // folder + base
    std::string ncPath;    // job path + ".GCD"
    std::string mwkPath;   // job path + ".MWK"
    int oNumber = -1;      // -1: no program number
    int outFlags = 0;      // 1 plain header, 4 QM540G-style header, 2 set-up sheet
    int argA = 0;          // argument 5: the tool M code comes from the tool record
    int argB = 0;          // argument 6: the auto-index state follows the tool record
    bool atf = false;      // a single part started with "/ATF"
    int batchPattern = 0;  // last two characters of the base name in a batch run

    // Configuration switches (read_gen_config).
    std::string dataFolder; // "FMS_DATA" setting, else "C:\KTV9R\FMS\DATA\"
    int cuttingSwitch = 0;
    int conditionSwitch = 0;
    int eWordSwitch = 0;
    int headChangeStation = 0;
    bool unloaderMode2 = false;
    bool byte99Mode2 = false;
    bool combinedSwitch = false;
    NsSetupRecord setup{};   // NSTSETUP.DAT as read (zero when it could not be read)
    NsFnConfRecord fnconf{}; // FNCONF.DAT as read (zero when it could not be read)

    // The part machine/tool file.
    std::string gmtPath;
    NsGmtHead head{};
    _machine machine{};
    _tools tools[kGenToolTable]{};
    int toolCount = 0; // the head's tool record count N
    bool metric = false;
    float thickness = 0.03f; // job unit
    float unitStep = 0.125f;
    std::string material; // trailing blanks removed
    std::int32_t clamps[4]{};
    bool vesk = false, vo = false, crv245 = false, crvxj = false, fs = false, jq = false;
    bool corvel = false, fvoxa = false, kalder = false;
    bool splitAtClose = false; // "VO", or the build's second split prefix
    int family = 6;            // controller family: 6, 200 ("480T") or 3000 ("5170N")
    int mcodeFamily = 0;       // punch M-code family 1 or 2, else 0
    float maxPitch = 0.0f;     // machine record 200 x 0.001
    float maxAngleStep = 0.0f; // machine record 204 x 0.001

    // Clamp options of "Option".
    bool retractOption = true;
    bool avoidOption = true;

    // The source file.
    std::string srcPath;
    FILE* src = nullptr;
    long blockOffset[kGenBlocks]{};
    int blockLines[kGenBlocks]{};
    unsigned char line[kGenLineMax]{};
    int itemCount = 0;
    bool pattern90 = false; // a pattern 90 line, or the Kalder start block was written
    char macroPhase = 'W';
    int previousPattern = 0;
    bool laserTable = false; // the laser head is selected on an FS controller
    // The laser head is selected (on any controller): the source's lines are the laser build's,
    // whose lengths an inch job holds in ten-thousandths, its punching lines' (G70, G74) too.
    bool laserSection = false;
    bool multiplePart = false; // a multiple-part layout is open (pattern 23)
    bool g98Written = false;   // a "G98" block was written (storage mode 4 stores only then)
    // The layout as last written with "G98" (thousandths): origin, pitches, counts; and the
    // offset of the part a plain-text layout writes next.
    std::int32_t multipleX = 0, multipleY = 0;
    std::int32_t multiplePitchX = 0, multiplePitchY = 0;
    std::int32_t multipleCountX = 0, multipleCountY = 0;
    std::int32_t partOffsetX = 0, partOffsetY = 0;
    int mTool = 0; // the M-coded tool of the last pattern 2 hit (800 and up); "M110" ends it
    GenMacro macros[kGenBlocks]{};
    long totalSize = 0, totalBlocks = 0;
    int storageCounter = 0;
    bool macroLaserSeen = false; // a laser line (301-305) was met in a macro of the run

    // The NC text.
    textfile::Replacement output;
    FILE* nc = nullptr;
    std::string block;     // the block being built
    std::string lastBlock; // first four characters of the block written last
    bool skip = false;     // the skip byte of the line being handled
    bool macroWriting = false;
    bool counting = false;
    FILE* mwk = nullptr;
    std::vector<std::string> madePieces; // sub-program pieces of the split, removed on failure
    long sizeCount = 0;
    long blockCount = 0;
    bool laserFeedFormat = false;

    // M-code states.
    int s1 = 0, s2 = 0;
    char s3 = 0; // 0 none, 'S' or 'R'
    int s4 = 0;  // the M12 state
    int autoIndex = 0;
    int indexStep = 1;
    int s5 = 0, s6 = 0, s7 = 0;
    int toolMCode = 0;
    int feed = 1;

    // Statements.
    float curX = 0.0f, curY = 0.0f;
    // Where the controller's head stands after a nibbling path (its line or arc end, without the
    // tool's half width that curX and curY carry) or a circle of holes (its centre, where curX
    // and curY stand at the last hole), while that is the last statement.
    double headX = 0.0, headY = 0.0;
    int lastKind = 100;
    int curStation = 0;
    int curAngle = 0; // thousandths of a degree
    bool abnormalTool = false;
    int blockTool = 0;
    std::int32_t repositionTravel = 0; // thousandths
    // The laser's beam-off pending state: "M103" is due before the next cut (on at set-up).
    bool laserShutterPending = true;

    // Tool geometry.
    int curTool = 0;    // index of the current station's record, 0 when not found
    char curToolAi = 0; // its auto-index mark

    // Positioning.
    bool inDetour = false;
    bool macroTargetKept = false;
    float macroTargetX = 0.0f, macroTargetY = 0.0f;
    int macroTargetStation = 0;
    // The laser rapid move of the laser statements (source units); detours go through it.
    void (*laserRapidMove)(std::int32_t x, std::int32_t y) = nullptr;

    GenLaser laser;

    // The turret build: LORKA machines, the M696/M697 state and the LORKA step (M681-M686).
    bool lorka = false;
    int s8 = 0;
    int lorkaStep = 0; // 0: none yet
    // Plasma: the mode between the head switches, the torch, the first rapid move done, the
    // compensation (offset number, side 'C', 'L', 'R' or blank), the last S and F words, and the
    // post-only output that leaves the plasma section out of the NC text.
    bool plasmaMode = false;
    bool torch = false;
    bool plasmaPositioned = false;
    int compOffset = -1;
    char compSide = ' ';
    double lastSpindle = 0.0, lastPlasmaFeed = 0.0;
    bool plasmaPostOnly = false;
};

// The one job of the process.
GenJob& gen_job();
// Resets the job to its state at set-up, keeping the variant.
void gen_reset(const GenVariant& variant);

// ---- errors ------------------------------------------------------------------------------------

// Ends the run: thrown by every error of the generator after its message, caught by ncgen_main,
// which returns the code. The NC text of the run is then dropped.
struct GenExit {
    int code;
};

// Shows "<subject>\n<text>" (wfcermsg) and ends the run with exit code 3.
[[noreturn]] void gen_fail(const std::string& subject, const char* text);
// Shows a plain text (disp_error) and ends the run with exit code 3.
[[noreturn]] void gen_fail_text(const std::string& text);
// What this build cannot do yet: "<what>: not available." and exit code 3.
[[noreturn]] void gen_not_available(const std::string& what);
// Ends the run after an error of the source file: "<job base>\n<source extension><text>".
[[noreturn]] void gen_source_fail(const char* text);
