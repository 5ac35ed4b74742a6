// The zone division of ZonePost: the placed parts of the pattern go zone by zone into the zone
// location files, their programs are read and handed to the step files, the laser programs become
// macros, and the common-line sources of the pattern are made first.
//
// - division.cpp: fndivprt with its zone loop and next reposition offset, the QVT bin table, the
//   pattern count and the path-order call;
// - divloc.cpp: the placements of a zone (single parts, combinations, arrays, wide parts by
//   sections) and the location files;
// - divnames.cpp: the program names of a placed part;
// - divpart.cpp: the division of a placement's punch program into the break steps, tapping;
// - divlaser.cpp: the second head's program, the .MIT lines, the unloader lines and the scrap
//   punch;
// - divupn.cpp: the unloader punch division of machine type 5 (its own zones, step 7);
// - macros.cpp: macro numbers, fnmacro.src, the macro memory and the macros of the sorted source;
// - commonline.cpp: the common-line sources of a pattern and the rotated source names.
//
// Functions return 1 for success and 0 for failure (the system's division routines) unless a line
// says otherwise; every failure has shown its message.
#pragma once

#include "postpro/zonepost/zonepost.h"

#include "datalib/nsfnparts.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zonepost {

constexpr int kHeads = 2;                   // 0 the punch (or only) head, 1 the second head
constexpr int kMaxStoredPlacements = 2000;  // the stored list of a pattern
constexpr int kQvtRecordsMax = 600;         // records of qvtbin.dat
constexpr int kQvtBinEntries = 20;          // bin entries of one record
constexpr int kMaxMacros = 99;              // macro numbers 1-99
constexpr int kMacroHeadLineLimit = 0xffff; // lines of one macro (its head word)

#pragma pack(push, 1)
// qvtbin.dat (FMS_DATA): a 16-bit count, then one record per part.
struct QvtBinEntry {
    std::int16_t bin;
    std::int16_t mark; // the entry list ends at the first mark that is not positive
    std::int16_t count;
};
struct QvtBinRecord {
    std::int16_t part;                   // 0: part number (FNPARTS.DAT head)
    std::uint8_t reserved_2[12];         // 2
    QvtBinEntry entries[kQvtBinEntries]; // 14
};
static_assert(sizeof(QvtBinRecord) == 134);
static_assert(offsetof(QvtBinRecord, entries) == 14);
#pragma pack(pop)

// A placement stored in a location file (the first-zone option keeps a part from being stored
// twice).
struct StoredPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t part = 0;
    std::int16_t shape = 0;
    std::int8_t head = 0;
};

// A strip of scrap between two parts of a ZRN scrap-strip pattern, punched by the scrap punch.
struct ScrapStrip {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
};

// The macros of one placed shape: per sequence level the macro number, 0 when the level was
// stored without a macro, -1 when it has no lines.
struct MacroEntry {
    std::int16_t levels = 0;
    std::int16_t numbers[kSeqLevels] = {-1, -1, -1, -1, -1};
};

// What the macros of a placement are kept by: the part, its shape and the section of a wide part
// (a wide part's sections are different programs and never share macros).
using MacroKey = std::tuple<int, int, std::int32_t>;

// The division's state for one pattern. The results that the later steps need (zones, reposition
// lists, step-file counts, sequence levels) are in zp; this is the working state of the division.
struct DivisionState {
    // Part data of FNPARTS.DAT and FNPARTSR.DAT.
    std::vector<cPart> parts;
    int partCount = 0;
    std::vector<r_cPart> variants;
    int variantCount = 0;

    // The part locations and the pattern's first record.
    FILE* fnloc = nullptr;
    int fnlocCount = 0;
    int patternIndex = 0;
    long patternStart = 0;

    // Limits, thousandths: the raw X travel of the first head, the head offset, the sheet, the
    // ZRN allowance, the first zone's upper value.
    std::int32_t upperLimit = 0;
    std::int32_t lowerLimit = 0;
    std::int32_t headOffset = 0;
    std::int32_t sheetX = 0;
    std::int32_t allowance = 0;
    std::int32_t firstZoneUpper = 0;
    std::uint8_t firstZoneOption = 0;
    std::uint8_t scrapStripPattern = 0;

    // The zone being divided: windows of both heads, the uppers of the zone before, what waits.
    std::int32_t lower[kHeads] = {};
    std::int32_t upper[kHeads] = {};
    std::int32_t prevUpper[kHeads] = {};
    std::int32_t leftmost[kHeads] = {};
    int remaining[kHeads] = {};

    // The zone's location files.
    FILE* locFile[kHeads] = {};
    std::int32_t locCount[kHeads] = {};
    std::vector<StoredPlacement> stored;

    // The placement being handled: its edges (margins included).
    std::int32_t left = 0;
    std::int32_t right = 0;

    // QVT bins and the pattern count.
    std::vector<QvtBinRecord> qvt;
    std::int32_t patternCount = 0;

    // ZRN scrap strips.
    std::vector<ScrapStrip> strips;

    // Per placement and program.
    int level = 0;
    std::uint8_t sequenceOption = 0;
    std::uint8_t shown973 = 0;
    std::uint8_t shownG70 = 0; // once per run

    // Tapping lines of the zone.
    FILE* tapFile = nullptr;
    std::int32_t tapCount = 0;
    std::int32_t tapMaxX = INT32_MIN; // the pattern's largest tapping X
    std::uint8_t tapAny = 0;

    // Macros.
    FILE* macroFile = nullptr;
    NsSourceHead macroHead{};
    std::map<MacroKey, MacroEntry> macros;
    unsigned char lastMacroLine[kNsSourceLineMax] = {};

    std::string text966;
};

extern DivisionState dv;

// Closes the division's files and clears its state (the parts read are freed).
void ResetDivisionState();

// Whether the machine type has head `head` (0: all but the lasers 2 and 4; 1: all but 0).
bool fnHasHead(int head);
// Whether the division makes the unloader lines of the QVT bin unloader (step 11).
bool fnDividesUnloaderLines();

// The error of the last failed call, or `fallback` when the call set none.
inline int errnoOr(int fallback) {
    return errno != 0 ? errno : fallback;
}

} // namespace zonepost

// ---- zone division (division.cpp) --------------------------------------------------------------

int fnGetPatternCount();
int fnLoadQvtBin();
int fnSaveQvtBin();
int fnCallPathOrder(const std::string& path);

// ---- placements (divloc.cpp) -------------------------------------------------------------------

// `record` is the FNLOC.DAT record in memory; its +68 holds the array position flags.
int fndivloc_part(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y);
int fndivloc(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y);
int fndivloc_bigshape(const std::string& program, cPloc& record, int head);
int fndivloc_combi(NsFnLocRecord& record);
int fndivloc_array(NsFnLocRecord& record);
int fndivloc_array_shape(NsFnLocRecord& record);
int fnStoreLocZone(const cPloc& record, int head);
int fnCloseLocZones();
// The location file of a zone and head (FMS_TEMP + "LOCZN%02d%1d.DAT").
void fnLocZonePath(std::string& out, int zone, int head);

// The placement record of a shape placed at (x, y): part, shape, window, location, size (as the
// division reads it), array flags, common-block and shape-offset fields.
cPloc fnMakePloc(const NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y);

// ---- program names (divnames.cpp) --------------------------------------------------------------

// The part entry of a part index (common-line blocks: index - 10000); nullptr with a message when
// the index is not in the part table.
const cPart* fnPartOf(int partIndex);
// The part name as it becomes a file name: the name after drive and folder. False (with a message)
// for an empty name or "..".
bool fnPartFileName(const cPart& part, std::string& name);
// The program of a placement: kind 0 the first head, 1 the second head, 2 the laser companion
// (.MIT), 3 the unloader program (.QVT), 4 the part's NC program in FMS_INP that carries its
// last-hit data (.GCD), 5 the unloader punch program of machine type 5 ('U' and the shape's
// rotation digits, FMS_TEMP). False (with a message) when no name can be made.
bool fnPartProgramName(const cPloc& record, int kind, std::string& out);
// The angle text of a placement ("90", "180", "270" or empty) that the names of its unloader and
// last-hit programs carry.
std::string fnPlacementAngleText(const cPloc& record);
// The part remover's pick angle of a placement: 0, 90, 180 or 270.
int fnPickAngle(const cPloc& record);
// The shape's extent (thousandths) of a placement as the division reads it.
void fnShapeSize(const NsFnLocRecord& record, int shape, std::int32_t& sizeX, std::int32_t& sizeY);
// The left and right margins of a placement: ZRN patterns of data type 1 only, from the common
// block or the part's NSTTMP.DAT record (halved on a scrap-strip machine).
void fnPlacementMargins(const cPloc& record, std::int32_t& left, std::int32_t& right);
// The NSTTMP.DAT record of a part (by its filler byte and number, in the half of its shape);
// nullptr when there is none.
const NsTmpRecord* fnTmpRecordOf(int partIndex, int shape);

// ---- division of programs (divpart.cpp, divlaser.cpp) -----------------------------------------

int fndivprt_zone_ot(int head);
int fndivprt_part(cPloc& record, int head);
int fndivprt_normblk(const std::string& program, const cPloc& record, int wide);
int fndivprt_laser(const std::string& program, const cPloc& record, int wide);
int fndivprt_mit(const std::string& program, const cPloc& record, int macroNo);
int fndivprt_qvt(const std::string& program, const cPloc& record);
int fndivprt_scrap_punch();
// Sets the current window, step and sequence level (the division's) and breaks the line, whose
// items have been spread: 0 or the pattern break's failure.
int fnBreakToStep(const unsigned char* line, int window, int step);
int fndivtap_tmp(unsigned char* line, int window, int level);
int fndivtap_closetmp();
int fndivtap_store();
int fnAdjustG70Y(unsigned char* line);
// The sequence level after a raise of a program's level: at most 4; beyond it message 973, once
// per program.
int fnRaiseSeqLevel(int level);
// 1 when a line of the program has any of bits 24-26 in item 101.
int fnHasTrapHits(const std::string& program);
// Opens a program of a placement and checks its head: the open stream and the line count, or
// nullptr after the message ("<routine> - illegal number of used macros %d in %s" or the system
// error text).
FILE* fnOpenProgram(const char* routine, const std::string& program, int& lineCount);

// ---- the unloader punch division of machine type 5 (divupn.cpp) ------------------------------

namespace zonepost {

// A section of a shape's unloader program, relative to the part's location (thousandths); a
// pick or hit value that does not exist is INT32_MAX.
struct UnloaderSection {
    std::int32_t pickMinX = INT32_MAX;
    std::int32_t pickMaxX = INT32_MAX;
    std::int32_t lastPickX = INT32_MAX;
    std::int32_t lastPickY = INT32_MAX;
    std::int32_t offset = 0;
    std::int32_t hitMinX = INT32_MAX;
    std::int32_t hitMaxX = INT32_MAX;
    std::int32_t hitMinY = INT32_MAX;
};
static_assert(sizeof(UnloaderSection) == 32);

// The section list of a shape: count -1 when its program has no section.
struct UnloaderSectionList {
    int count = -1;
    std::vector<UnloaderSection> sections;
};

// The unloader punch division's state for one pattern (thousandths).
struct UnloaderDivision {
    std::int32_t offsetA = 0; // the unloader punch's X distance from the punch head
    std::int32_t stroke = 0;  // upper - lower
    std::int32_t reach = 0;   // upper - lower - a
    std::int32_t offset = 0;  // the zone's offset s
    std::int32_t punchLower = 0, punchUpper = 0;
    std::int32_t unloaderLower = 0, unloaderUpper = 0;
    std::int32_t punchLimit = 0, unloaderLimit = 0;
    // What waits for a later zone: the largest pick and hit X ends.
    int remaining = 0;
    bool pickWaits = false;
    bool hitWaits = false;
    std::int64_t pickEnd = 0;
    std::int64_t hitEnd = 0;
    std::map<std::pair<int, int>, UnloaderSectionList> lists; // by part index and shape
    std::map<int, std::int32_t> kinds;                        // unloader kind number by part
};

extern UnloaderDivision ud;

// The box (minimum X, minimum Y, maximum X, maximum Y) of a line, in reals of the unit.
struct UnloaderBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// The unloader punch's X distance from the punch head (thousandths): the machine record's int32 at
// byte 384, a field the data library keeps unnamed.
std::int32_t fnUnloaderOffset(const _machine& machine);

// Frees the section lists and the kind numbers of the pattern.
void fnFreeUnloaderSections();

} // namespace zonepost

int fndivupn();
int fndivulo_shape(NsFnLocRecord& record, int shape, std::int32_t x, std::int32_t y);
int fndivulo_extent(zonepost::UnloaderBox& box, const unsigned char* line);
int fndivupn_zone();
int fndivupn_part(const cPloc& record);
int fndivupn_shape(const std::string& program, const cPloc& record, int wide);
// Marks a line as the unloader punch's: item 103 becomes (its low 16 bits | 0x40000), appended
// when the line has none. False when the line has no room for it.
bool fnMarkUpnItem(unsigned char* line);

// ---- macros (macros.cpp) -----------------------------------------------------------------------

int fnUseMacros();
int new_macro_no(long& position);
int reset_macro_no(int number, long position);
int fnStoreMacroSrc(const unsigned char* line, int number);
int fnCloseMacroSrc();
int get_macro_no_loc(const cPloc& placement, int entry, int level);
int set_macro_no_loc(const cPloc& placement, int entry, int number, int level);
int fnHasMacroLoc(const cPloc& placement);
int fnStoreMcallLoc(const cPloc& placement);
int fnStoreMcallSrc(int number, std::int32_t x, std::int32_t y, int zone, int window, int step,
                    int level);
void fnFreeMacroLocs();

// ---- common-line sources and rotated source names (commonline.cpp) ----------------------------

// A common-line request to the library (28 bytes).
#pragma pack(push, 1)
struct ZrnPatternRequest {
    std::int16_t kind;
    std::int16_t reserved_2;
    std::int32_t value1; // FNLOC.DAT +116
    std::int32_t value2; // FNLOC.DAT +120
    std::int32_t counts[4];
};
static_assert(sizeof(ZrnPatternRequest) == 28);
#pragma pack(pop)

void MakeZcsName(std::string& out, const std::string& partName, int kind, int nx, int ny, int flag);
void SetCommonLineToolSize(int kind, int nx, int ny, ZrnPatternRequest& request);
int GenCommonLineSRC(FILE* fnloc, long offset, int pattern);
int fnLoadCommonCutLib();
int fnGetZrnPatternSrc(const std::string& zcpPath, const ZrnPatternRequest& request,
                       const std::string& output);
// The source of a part placed with a rotation: FMS_TEMP, the part's file name, "." and 'P' (punch)
// or 'L' with the rotation's two base-20 digits. False with a message when the rotation gives a
// character no file name can hold.
bool fnMakeAngleSrcName(int punch, std::string& out, const std::string& partName,
                        std::int32_t rotation);
