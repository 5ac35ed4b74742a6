// The inside of ArrangeLink: the nest data every export loads, the writers of the four interface
// files and the order edit of LeLayout.dat. The shared library and its tests call these directly;
// the library exports only what arrangelink.h names.
//
// Interface files are text written in text mode, one "key >value" line each, in the machine's
// unit (stored thousandths times 0.001). Each file is replaced whole through a temporary file, so
// a failed export leaves the previous file as it was.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A sheet of the table, with the layout of a STOCKENROLL.DAT record.
using LeSheet = NsStockRecord;

// The limits of the data model. Input beyond one is refused by the operation that meets it.
constexpr int kLeMaxPartRecords = 1200; // NSTTMP.DAT records
constexpr int kLeMaxFnParts = 600;      // FNPARTS.DAT parts, FNPARTSR.DAT records
constexpr int kLeMaxPatterns = 999;
constexpr int kLeMaxLocations = 2000; // location blocks of one pattern
constexpr int kLeMaxSchParts = 600;   // part records of a .SCH file

// The nest data of one export, filled by LeLoadNestData and released by the driver.
struct LeNestData {
    std::vector<LeSheet> sheets;
    std::vector<NsTmpRecord> parts; // all NSTTMP.DAT records: the parts, then their turned twins
    int partCount = 0;              // n: records / 2
    // Shape nests (nest types 2 and 3) only.
    std::vector<cPart> fnParts; // owns its shapes while fnPartCount > 0
    int fnPartCount = 0;
    std::vector<r_cPart> fnExtents;
    int fnExtentCount = 0;
    NsFnConfRecord fnconf{};
    std::string tempFolder; // FMS_TEMP as the setting holds it; names are appended directly
    int nestType = 0;       // 0 rectangular, 1 ZRN, 2 shape, 3 shape combination
    int machineKind = 0;    // 0-6
};
LeNestData& LeData();
// Frees the free-shape parts and empties every table.
void LeReleaseNestData();

// The common load of every export but the order exports: configuration, NST.PR, machine
// classification, FNCONF.DAT, the temporary folder, then LeLoadNestTables. 1, or 0 after the
// failing step's message.
int LeLoadNestData();
// The sheet table, the part table and (nest types 2 and 3) the free-shape tables.
int LeLoadNestTables();

// The export driver: load, LeConfig.dat, LeBlankSheet.dat, LeParts.dat, LeLayout.dat, each only
// after the ones before succeeded; the tables are released on every path.
int LeExportAll();

// ---- values the writers share ----------------------------------------------------------------

bool LeIsShapeNest();
bool LeIsLaserKind(int machineKind);
// A shuttle-clamp QY machine: the machine record's shuttle-clamp flag with a model of the QY list.
bool LeIsShuttleClampQy();
// FNCONF.DAT's values stored twice: inch machines read the first copy, metric ones the second.
std::int32_t LeFnConfValue(std::int32_t first, std::int32_t second);
// Whether a sheet of the table counts: with the batch-nesting flag of NST.PR, the run's material
// and thickness; otherwise its selected flag.
bool LeSheetEligible(const LeSheet& sheet);
bool LeSheetCounts(const LeSheet& sheet);
// The common-line flag of a free-shape part: the spare field of its array record along X
// (nonzero: the part is punched with common lines). The preprocessor that prepares common-line
// parts sets it; the other fields of the part head are the engine's.
int LeCommonLineFlag(const cPart& part);

// ---- the interface files ----------------------------------------------------------------------

// Writes the text; on a write error shows "Fatal error: Fail to wirte interface text file" and
// returns 0 (the caller drops the unfinished file), else 1.
int LeWriteLine(FILE* file, std::string_view text);
int LeWriteConfig();
int CreateBlankSheet();
int LeWriteParts();
int LeWriteLayout();

// The rotation keyword of a shape part in LeParts.dat.
void GetRotation(int singleCount, int commonLine, int rotationOption, std::string& text);
// The angles of the shapes A and B of an array block, from their shape indices.
void GetAngle(int singleCount, const int shapeIndex[2], double& angleA, double& angleB);
void GetAngleCommonLine(int singleCount, const int shapeIndex[2], double& angleA, double& angleB);
// The degrees of a placed pre-rotated shape.
double GetRotationAngle(int singleCount, int shapeIndex, int commonLine, int rotationOption);
// The 1-based position of the pattern's sheet in the sheet table; 0 (after a message) when none.
int GetMaterialId(const LeSheet* sheets, int sheetCount, const NsPtrnRecord& pattern, int& id);
// Writes one location block; counts and numbers the pattern's blocks of more than one part.
int LeWriteLocation(FILE* file, int partsId, double x, double y, const char* layoutType, int countX,
                    int countY, double pitchX, double pitchY, double angle, int windowNest);
// Starts the block numbering of a pattern.
void LeResetBlockCounter();

// ---- the layout import ----------------------------------------------------------------------

// The import driver: load, then LeReadLayout; the tables are released on every path.
int LeImportAll();
// Reads LeLayout.dat and rewrites NSTQNTY.DAT, NSTPTRN.DAT, NSTLOC.DAT and (shape nests)
// FNLOC.DAT. The four files are put in place together and only when the whole layout was read:
// a failed import leaves every nest file as it was.
int LeReadLayout();

// The sections of LeLayout.dat.
constexpr int kLeSectionHeader = 1;
constexpr int kLeSectionPattern = 2;
constexpr int kLeSectionLocation = 3;
// Reads lines up to one that begins with the section's heading; 1, or 0 at the end of the file.
int LeSkipToSection(FILE* file, int kind);

// The lines of a pattern before its locations.
struct LePatternHeader {
    std::int32_t sheetId = 0;
    char patternName[64] = {};
    std::int32_t quantity = 0;
    std::int32_t groupId = 0;
    std::int32_t locations = 0;
    // The header ended at the pattern's first "*LOCATION" (read); otherwise at the next
    // "*PATTERN" (read) or the end of the file, and the pattern has no locations.
    bool locationFollows = false;
};
// Reads a pattern's lines up to its first "*LOCATION", the next "*PATTERN" or the end of the
// file; 1 only when all five keys were found.
int LeReadPatternHeader(FILE* file, LePatternHeader& out);
// Reads one location block up to the next "*LOCATION" or "*PATTERN" line (read) or the end of
// the file; 1 only when all ten keys were found with values that fit the nest files.
struct LeLayoutLocation;
int LeReadLocation(FILE* file, LeLayoutLocation& out);
// The same; `atPattern` tells that the block ended at a "*PATTERN" line.
int LeReadLocationBlock(FILE* file, LeLayoutLocation& out, bool& atPattern);

// True when the line begins with the key, without regard to ASCII case.
bool MatchKeyPrefix(std::string_view line, std::string_view key);
// The value after the first '>' (a second one after the first ','); false without them, and for
// a number that is not one.
bool LeParseInt(std::string_view line, int& value);
bool LeParseIntPair(std::string_view line, int& first, int& second);
bool LeParseReal(std::string_view line, double& value);
bool LeParseRealPair(std::string_view line, double& first, double& second);
// The rest of the line after '>', without its line end.
bool LeParseText(std::string_view line, std::string& text);

// The pre-rotated shape of a placement's angle (degrees, taken modulo 360).
int GetShapeIndex(int singleCount, int commonLine, double angle);
// Whether a placement's angle is none of the part's pre-rotated shapes.
int IsFreeAngle(int singleCount, int commonLine, double angle, int rotationOption);
// Reals into ten-thousandths, as sRealToMilli does into thousandths.
int sRealToTenthMilli(double x);

// ---- the marker-location files -------------------------------------------------------------

// The marker driver: load, then LeWriteMarkerLocations; the tables are released on every path.
int LeSaveMarkerAll();
// Writes <output name>.LOC beside the .SCH of every pattern in use. Each file is put in place
// only when complete; the first failure ends the run with 0 (the files before it written).
int LeWriteMarkerLocations();
// Completes a part's program path with its NC file extension: the extension list's, else the
// G-code file when it and its tool file exist, else the user's NC file extension when that file
// exists, else ".DXF".
void LeResolveNcFileName(std::string& path, const NsTmpRecord& record, int filler);
// One location line: the part's line and the centre of the placed part (reals in the unit).
int LeWriteMarkerLine(FILE* file, int line, double x, double y, double extentX, double extentY);

// ---- the order edit ----------------------------------------------------------------------------

// The order edit behind LeEditLayoutOrder_C_NoRes (arrangelink.h). A failed edit leaves
// LeLayout.dat and the ordered count as they were.
int LeEditLayoutOrder(const char* cplocPath, int pattern, int* locationCount, int zone);

// A location block as read: the values the order edit matches on and its key lines as read.
struct LeLayoutLocation {
    std::int32_t partsId = 0;
    float x = 0, y = 0;
    char layoutType[12] = {};
    std::int32_t countX = 0, countY = 0;
    float pitchX = 0, pitchY = 0;
    float angle = 0;
    std::int32_t windowNest = 0;
    float shapeSizeX = 0, shapeSizeY = 0;
    float shapeOffsetX = 0, shapeOffsetY = 0;
    std::int32_t commonBlock = 0;
    // The ten key lines (without line end) in the order of the file; lines of other keys dropped.
    std::vector<std::string> lines;
};

// A record of a pattern's common block list: entry z - 1 is the number of the block's parts in
// zone z.
struct LeCommonBlockRecord {
    std::int32_t zoneParts[20];
};
static_assert(sizeof(LeCommonBlockRecord) == 80);
constexpr int kLeMaxZones = 20;

// Reads the list at the path (Windows path text). 1, or 0 after the message.
int LeReadCommonBlockList(const std::string& path, std::vector<LeCommonBlockRecord>& list);
// Reads the next block from the stream, up to its closing "*LOCATION" line (read) or the next
// "*PATTERN" line (left unread). 1 with the block, 0 at the end of the pattern or file, -1 on a
// read error.
int LeReadLocationLines(FILE* in, LeLayoutLocation& location);
// Writes the block's lines, after an empty line and "*LOCATION" when `heading` is set.
int LeWriteLocationLines(FILE* out, const LeLayoutLocation& location, bool heading);
// Writes the block with its heading and "Num parts >countX,countY".
int LeWriteDividedLocation(FILE* out, const LeLayoutLocation& location, int countX, int countY);
// The parts of a common block that lie beyond zone `zone`: count X x count Y minus the block's
// parts in the zone; `countX` the columns they take.
int LeDividedRemainder(const LeLayoutLocation& location, const LeCommonBlockRecord& record,
                       int zone, int& countX);
// Adds `added` to the "Number of location" line of pattern `pattern`, in place.
int LeAddLocationCount(const std::string& path, int pattern, int added);
// Whether a zone's location record is the location: the same part at the same place, or the
// same common block.
bool LeMatchesLocation(const cPloc& record, const LeLayoutLocation& location);

// ---- the order import ----------------------------------------------------------------------

// The order import behind LeImportLayoutOrder_C: every zone's location file of LeLayoutZoneList.dat
// rewritten in the order of LeLayout.dat's location blocks.
int LeImportLayoutOrder();
// The next data line of the zone list (comment lines, those beginning with '/', and empty lines
// passed over): its integer, and after the first ',' the rest as text and as an integer.
// `comma` tells whether the line has one. 1, or 0 at the end of the file or for a line that
// does not begin with an integer.
int LeReadListLine(FILE* file, int& first, int& second, std::string& text, bool& comma);
