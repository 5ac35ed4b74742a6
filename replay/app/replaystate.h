// The program-wide state of the simulator NcReplay that its parts share: the command-line word
// table, the input preparation's results, the simulation state, the work copy's history and the
// host the window program installs (the panel's buttons, the document's modified mark, the
// re-simulation). One instance per process; ResetReplayState clears it (tests).
#pragma once

#include "replay/sim/simrecords.h"

#include "datalib/nsmachinerecords.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// ---- command line ------------------------------------------------------------------------------

// The command-line word table: slot 0 the whole command line, slots 1 to 9 the words. Slots:
// 1 program path without extension; 2 mode ('0' single program, '1' / '2' nested pattern with .SCH
// and .PLI); 3 family ('0' punch, '1' laser, '2' shear); 4 file kind (1 GCD/GMT, 2 LCD/LMT, 3 NC
// file, 4 DXF, 5 KRQ, 6 PRT, other: all kinds); 5 a name (with kind 3 the NC file's extension);
// 6 a number (nonzero: configuration and current machine are not read; 1: NC conversion mode 2);
// 7 a window title; 8 passed to the simulator only.
struct NcReplayCommandLine {
    static constexpr int kSlots = 10;
    static constexpr int kSlotSize = 256;
    std::array<std::array<char, kSlotSize>, kSlots> slots{};
    int used = 1;             // slots used, slot 0 included
    bool print = false;       // "/p"
    bool printDialog = false; // "/s"
    bool batch = false;       // "/a" or "/b": batch run of the part-location file

    // The text of a slot ("" when empty).
    std::string text(int slot) const;
    // Sets a slot (cut at 255 characters); `used` grows to cover it.
    void set(int slot, std::string_view text);
    char mode() const { return slots[2][0]; }
    char family() const { return slots[3][0]; }
    // Slot 4 as a number (0 when empty).
    int fileKind() const;
    // Slot 6 as a number; a word that begins with '/' counts as absent (0).
    int number() const;
    // Slot 7 unless it begins with '/'.
    std::string title() const;
};

// A command line of words given one by one: slot 0 their text joined by blanks, slots 1 on the
// words (at most 9; the switches /p, /s, /a, /b are read from every word and left out of the
// slots).
NcReplayCommandLine MakeCommandLine(const std::vector<std::string>& words);

// ---- input preparation ------------------------------------------------------------------------

// The companions of a program's base path that the preparation found (readable files).
struct CompanionFlags {
    bool zms = false, zrn = false, gcd = false, gmt = false, nc = false, dxf = false, krq = false,
         prt = false, sch = false, pli = false, lcd = false, lmt = false, zcp = false, gsp = false;
};

// The shear setup head of a .ZMS (lengths as integers in the shear's units).
struct ShearSetupHead {
    bool read = false; // the file opened
    std::string version, nestType, inchMm;
    std::int32_t tableX = 0, tableY = 0, pxLimit = 0, pyLimit = 0, nxLimit = 0, nyLimit = 0;
    std::int32_t sheetX = 0, sheetY = 0, bladeYM = 0, bladeYS = 0, bladeX = 0, bladeY = 0;
    std::int32_t slitX = 0;
    std::array<std::int32_t, 4> clamps{};
};

// What the preparation keeps of a program head (.GMT/.LMT) for the drawing.
struct PreparedHead {
    std::string machineName; // bytes 138-145
    std::string marker;      // bytes 202-208
    int patternFlag = 0;     // byte 210
    std::int32_t sheetX = 0, sheetY = 0;
    double machineLength = 0; // machine record int32 at 30, times 0.001
    std::string comment;      // the 40 bytes from 78 when the marker begins "ver"
};

struct PrepareState {
    bool firstCallDone = false;
    std::string ncExtension = ".NC"; // with its point
    CompanionFlags found;
    ShearSetupHead shear;
    PreparedHead head;
    std::string programName; // the operator's file (shown, target of Save)
    std::string workBase;    // the work copy's base path
    // The punch-and-shear state: 0 first, 1 a shear program waits behind the punch program, 2 the
    // shear program's turn.
    int shearState = 0;
    bool shearPrepared = false;    // this run's shear pattern work copies were built
    bool patternConverted = false; // a nested pattern with its tools was converted
    bool ncConverted = false;      // a foreign NC file was converted
    // Set when the preparation placed the work copy itself (shear, converted NC file, converted
    // pattern): the work-copy set-up then keeps it.
    bool workCopyPlaced = false;
    std::string placedWorkCopy;
    bool tempMachineMade = false; // KTV9R\PERM\~NCTMP.PAR was written
    // Angle programs (the last-hit sections): the chosen angle's files while angle mode is on.
    bool angleMode = false;
    int angle = 0;
    std::string angleProgram, angleToolFile, angleSpToolFile;
};

// ---- simulation ---------------------------------------------------------------------------------

struct SimulationState {
    // The simulator object's in/out fields between calls (buffers from malloc, freed with free).
    SimDrawRecord* records = nullptr;
    int recordCount = 0, recordAlloc = 0;
    SimLineIndexEntry* lineIndex = nullptr;
    int lineCount = 0, lineAlloc = 0;
    SimErrorRecord* errors = nullptr;
    int errorCount = 0, errorAlloc = 0;
    SimLineRecord* lineRecords = nullptr;
    int lineRecordAlloc = 0;
    int zrnPrepared = 0; // field 56
    int inch = 0;        // 1 inch program, 0 millimetre
    int subPrograms = 0;
    std::array<std::int32_t, 12> reference{};
    int kind = 0; // the simulator kind of the last run
    // A number of its own for each simulation of the process (0: none yet): what was made once
    // per simulation (the tool display's line states) is made again when it changes.
    long long run = 0;
    double scale = kSimScaleMm;
    double minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    bool laser = false;   // the laser flag (family '1'; stays set)
    bool refused = false; // a run refused its program (as "/a" and "/b": slot 1 stays)
    bool xwShear = false; // the shear head names the XW machine
    std::vector<SimErrorRecord> shownErrors; // the errors copied aside, filtered
    bool overTravelCheck = false;            // "OTReference": every error shown
    // The records of an earlier pass of the same run (a punch program behind its shear program).
    std::vector<SimDrawRecord> background;
    // The preview of a pattern or remnant cut being edited (make_DB_by_pattern).
    std::vector<SimDrawRecord> preview;
    bool penErrorShown = false;   // "color >= 16" shown once per simulation
    bool zmsMessageShown = false; // ".ZMS File Not Found !" of the blade shown once per run
};

// ---- stepping and the settings of the profile ---------------------------------------------------

// The stepping state of the G-code panel, which the view and its drawing read.
struct SteppingState {
    int line = -1;         // L: 1-based entry of the line index; -1 not stepping
    int jump = 0;          // J: 0 none, else a 0-based list item taken as L = J + 1
    int runTimer = 0;      // nonzero while the step timer runs
    int direction = 1;     // 1 forward, 0 backward
    int hitCount = 0;      // H: sub-steps of the current line (0 when only one)
    int hitIndex = 0;      // h: the hit shown
    int oneHit = 0;        // the "One Hit" switch
    int mode = 0;          // M: 0 step, 1 select, 2 Tab-L, 3 slide, 4 Tab-T, 5 Tab-line
    int otDisplay = 0;     // the clamps shown
    double overlap = 0;    // tab overlap of the tab editor
    int ninety = 0;        // "90": "Add hit" across the pattern
    int referenceLine = 0; // second pick of the tab editor (0 none)
    int motionKind = 0, patternLine = 0, currentTool = 0; // the tool display's scan
    int listItem = 0; // the list item selected when the panel closed
};

// The settings of the profile section "Settings" ("G-code Drawing"), read at start and written
// when the main frame goes.
struct ReplaySettings {
    int speed = 600;                     // "Speed", 200..1000
    std::array<int, 6> printReference{}; // "PrintReference", "PrintReference2".."6"
    int printReference5dot = 0;          // "PrintReference5dot"
    int blankOffset = 0;                 // B: the dot size while "PrintReference5" is on
    int imageOffset = 0;                 // B': 0.4 x the dot size while it is on
    int arrowReference = 0;              // "ArrowReference": laser direction arrows
    double tabRemoverTrim = 0;           // "TabRemoverTrim"
    std::array<int, 4> subWinPos{};      // "SubWinPos": the panel's rectangle
    bool subWinPosRead = false;
};

// ---- part locations -----------------------------------------------------------------------------

#pragma pack(push, 1)
// A part of a part-location file (552 bytes).
struct LocPartRecord {
    std::int32_t number; // 0: part number
    std::int32_t order;  // 4: order number
    std::int32_t flag;   // 8: shown as "F"
    char name[256];      // 12: part name
    char program[256];   // 268: program path with extension
    std::uint8_t reserved_524[4];
    double width;          // 528: part size X
    double height;         // 536: part size Y
    std::int32_t quantity; // 544: quantity on the sheet
    std::uint8_t reserved_548[4];
};
static_assert(sizeof(LocPartRecord) == 552);
// A position of a part on the sheet (24 bytes).
struct LocPosition {
    std::int32_t part; // 0: part number
    std::uint8_t reserved_4[4];
    double x; // 8
    double y; // 16
};
static_assert(sizeof(LocPosition) == 24);
#pragma pack(pop)

// An order record of the pattern's text list.
struct LocOrderRecord {
    std::string name;                  // 0
    std::array<std::string, 5> fields; // 80, 160, 240, 320, 400
    std::string composed;              // 480: the row's display name
    int quantity = 0;                  // 688
};

// A part's picture on the report: its records and where they go in their box.
struct LocPartPicture {
    std::vector<SimDrawRecord> records;
    double minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    double scale = 1, originX = 0, originY = 0;
};

// The part locations of the sheet (a part-location file beside the pattern) and what the report
// prints with them.
struct LocationState {
    std::vector<LocPartRecord> parts;
    std::vector<LocPosition> positions;
    bool HasPartLocations() const { return !positions.empty(); }
    // The pattern's name on the report: the window title of slot 7 (empty: the program's file name).
    std::string patternName;
    // The sheet data line: quantity, sheet size, material, thickness.
    int sheetQuantity = 0;
    double sheetX = 0, sheetY = 0, thickness = 0;
    std::string material;
    // The pattern text list: extra header lines, the six column titles, the order records.
    std::vector<std::string> extraLines;
    std::array<std::string, 6> titles;
    bool hasTitles = false;
    std::vector<LocOrderRecord> orders;
    std::vector<LocPartPicture> pictures;
    // The pattern's used tools, its head's marker text, the numbering and KALDER switches.
    std::vector<_tools> tools;
    std::string marker;
    bool numbering = false, kalder = false;
};

// ---- work copy ---------------------------------------------------------------------------------

struct EditHistory {
    int undoAvailable = 0;
    int redoAvailable = 0;
    int undoLine = 0;
    int redoLine = 0;
};

struct WorkCopyState {
    bool prepared = false; // the set-up ran in this program run
    bool readOnly = false; // the operator's program cannot be opened for reading and writing
    std::string workCopy;  // punch customer folder + "~NC\~sim" + the program's extension
    EditHistory history;
};

// Dialog 140 "Gcode Drawing" of a program with last-hit angle sections.
inline constexpr const char* kAngleChoiceText = "Last Hit rotation data detected.";
// Its first choice: 0 when that angle has last-hit data, else the first of 90, 180, 270 with
// data; 0 when none has.
int InitialAngleChoice(const std::array<bool, 4>& hasData);
// The choice without a window: the question answered from "Answers" under its text ("0", "90",
// "180", "270"; OK takes the first choice); -1 for Cancel (the closing answer) or an angle without
// last-hit data.
int ScriptedAngleChoice(const std::array<bool, 4>& hasData);

// What the window program does for the core: the panel's buttons and list, the document's
// modified mark, the re-simulation step, the angle choice. The default host does nothing (and
// answers the angle choice as a program without a display does).
class ReplayHost {
  public:
    virtual ~ReplayHost() = default;
    // The panel's "&Undo" and "&Redo" buttons.
    virtual void EnableUndoRedo(bool undo, bool redo) { (void)undo, (void)redo; }
    // Makes a line (1-based) current and selects its item (line - 1) in the panel's list.
    virtual void SelectLine(int line) { (void)line; }
    // Stops the panel's step timer.
    virtual void StopStepTimer() {}
    // Marks the document modified.
    virtual void MarkModified() {}
    // Runs the simulation again on the work copy and refreshes the panel's list.
    virtual void Resimulate() {}
    // The angle to simulate (0, 90, 180, 270) among those whose program has last-hit data
    // (index 0 to 3); -1 for Cancel.
    virtual int ChooseAngle(const std::array<bool, 4>& hasData) {
        return ScriptedAngleChoice(hasData);
    }
};

// ---- the program-wide state ---------------------------------------------------------------------

struct NcReplayState {
    NcReplayCommandLine cmd;
    PrepareState prepare;
    SimulationState sim;
    WorkCopyState work;
    SteppingState step;
    ReplaySettings settings;
    LocationState locations;
    ReplayHost* host = nullptr; // null: the default host
    // The pending message (posted texts): shown once the main frame exists; the simulation is not
    // run while it is set.
    bool messagePending = false;
    std::string message;
};

NcReplayState& ReplayState();
// The installed host, or the default one.
ReplayHost& ReplayHostOf();
// Frees the simulation buffers and clears the whole state (tests, and the application's exit).
void ResetReplayState();

// Posts a message: the text and a blank, at most 255 characters, and the pending flag.
void PostReplayMessage(std::string_view text);

// The customer folders (14.102): the named setting KTV9R (default "C:\KTV9R") or LASER (default
// "C:\LASER"), "\CUSTOMER\", lower-cased. The second output is always empty.
void GetPunchCustomerFolder(std::string& folder, std::string& second);
void GetLaserCustomerFolder(std::string& folder, std::string& second);
// The laser customer folder for a laser program, else the punch customer folder.
std::string CustomerFolder(bool laser);
