// The parts-entry list of a nesting job in memory: the 384-byte PartsData line, the regular and
// filler tables with their limits, the record operations and the settings of the view they need.
//
// The first 128 bytes of a line are the parts record of NSTPARTS.DAT / PARTSBENCH.DAT
// (NsPartsRecord); the rest lives in memory only. Most operations work on the current table,
// which is the regular table unless the filler table has been swapped in (the Filler tab, or an
// operation on filler parts for its duration). Lengths are thousandths of the current machine's
// unit. Messages go to the window program's message box through NstNotice.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#pragma pack(push, 1)

// One line of the parts-entry list (384 bytes).
struct PartsData {
    NsPartsRecord record;     // 0: the parts record written to the parts files
    char part_path[239];      // 128: full path of the part program without its extension
    std::uint8_t filler;      // 367: 1 = the line belongs to the filler list (from an .mrp file)
    std::uint8_t source_mode; // 368: nesting mode the part was added in: 0 not recorded (older
                              //      files), 1 punch, 2 laser
    std::uint8_t file_kind;   // 369: 0 the mode's own G-code, 1 GCD, 2 LCD, 3 the extension at
                              //      370, 4 DXF, 5 KRQ, 6 PRT
    char extension[14];       // 370: the part file's extension without dot (3 significant
                              //      characters, upper case)
};

// One item of the storage update: a part the storage has already supplied for this run.
struct StorageUpdateItem {
    std::int32_t kind;     // 0: 0 regular, 1 filler
    std::int32_t quantity; // 4: the entry's quantity when the update ran
    std::int32_t nested;   // 8: the entry's nested quantity when the update ran
    std::int32_t index;    // 12: the entry's record index in its parts file (from 0)
};

#pragma pack(pop)

static_assert(sizeof(PartsData) == 384);
NS_FIELD_AT(PartsData, record, 0);
NS_FIELD_AT(PartsData, part_path, 128);
NS_FIELD_AT(PartsData, filler, 367);
NS_FIELD_AT(PartsData, source_mode, 368);
NS_FIELD_AT(PartsData, file_kind, 369);
NS_FIELD_AT(PartsData, extension, 370);
static_assert(sizeof(StorageUpdateItem) == 16);
NS_FIELD_AT(StorageUpdateItem, kind, 0);
NS_FIELD_AT(StorageUpdateItem, quantity, 4);
NS_FIELD_AT(StorageUpdateItem, nested, 8);
NS_FIELD_AT(StorageUpdateItem, index, 12);

// File kinds of a line (PartsData::file_kind).
enum PartFileKindCode : int {
    kPartKindModeGcode = 0,
    kPartKindGcd = 1,
    kPartKindLcd = 2,
    kPartKindOwnExtension = 3,
    kPartKindDxf = 4,
    kPartKindKrq = 5,
    kPartKindPrt = 6,
};

// ---- tables ----------------------------------------------------------------------------------

constexpr int kPartsTableSize = 600; // records of every parts table
// The largest quantity of an entry: the parts-entry file's quantity field holds six digits. A
// larger one (a damaged file) is refused by the reader and the Nesting command.
constexpr std::int32_t kMaxEntryQuantity = 999999;

// A parts table: 600 zeroed records and the number in use.
class PartsTable {
  public:
    PartsTable();
    PartsTable(PartsTable&&) noexcept = default;
    PartsTable& operator=(PartsTable&&) noexcept = default;

    PartsData& operator[](int index);
    const PartsData& operator[](int index) const;
    PartsData* data() { return records_.get(); }
    const PartsData* data() const { return records_.get(); }

    int count = 0;

  private:
    std::unique_ptr<PartsData[]> records_;
};

// The regular and the filler table of the program, whichever is current.
PartsTable& RegularParts();
PartsTable& FillerParts();
// The table most operations work on.
PartsTable& CurrentParts();
bool FillerTableIsCurrent();
// Makes the filler (true) or the regular table (false) current (the tab switch).
void SwapPartsTables(bool toFiller);
// Replaces the filler table as a whole.
void ReplaceFillerTable(PartsTable&& table);

// Swaps the filler table in for the lifetime of the object (an operation on filler parts).
class FillerTableScope {
  public:
    FillerTableScope();
    ~FillerTableScope();
    FillerTableScope(const FillerTableScope&) = delete;
    FillerTableScope& operator=(const FillerTableScope&) = delete;

  private:
    bool wasFiller_;
};

// Makes the regular table current for the lifetime of the object (an operation on regular parts).
class RegularTableScope {
  public:
    RegularTableScope();
    ~RegularTableScope();
    RegularTableScope(const RegularTableScope&) = delete;
    RegularTableScope& operator=(const RegularTableScope&) = delete;

  private:
    bool wasFiller_;
};

// ---- what the operations need of the view ----------------------------------------------------

struct EntrySettings {
    int nestingMode = 1;             // 1 punch, 2 laser
    std::string ncExtension = ".NC"; // the NC file extension with its dot
    int fileTypeIndex = 0;           // kind of the part files chosen last (0-6)
    std::string workBaseFolder;      // lower case, ends in a backslash; empty until formed
    std::string inputFolder;         // the view's current input folder (shown beside
                                     // "Directory:"), without a trailing backslash
    std::string mrpFile;             // the current parts-entry file (chosen last)
    int programFileKind = 0;         // the program file kind of the current machine: 1 punch
                                     // (".GCD"/".GMT"), 2 laser (".LCD"/".LMT"); 0 that of the
                                     // nesting mode (until a mode change sets it)
};
EntrySettings& WorkbenchEntrySettings();

// 1 punch, 2 laser.
int GetNestingMode();
// The program file kind, with its dot: the part program (".GCD", laser ".LCD") and its
// machine/tool file (".GMT", laser ".LMT").
const char* ProgramExtension();
const char* ToolFileExtension();

// Clears the tables, the settings, the storage items, the write flags, the edit histories, the
// selected-file list and the installed services (for tests and a new document).
void ResetWorkbenchEntryState();

// ---- numbers ---------------------------------------------------------------------------------

// A real length as thousandths: (value + 0.00055) x 1000 for value >= 0, (value - 0.00055) x 1000
// otherwise, truncated toward zero. A value that is not finite gives 0 and one outside the int32
// range is held at its end (callers that read files refuse such values first).
std::int32_t RoundToThousandth(double value);
// True when RoundToThousandth gives the value's thousandths without holding it at a limit.
bool FitsThousandths(double value);
double ThousandthsToValue(std::int32_t n);

// ---- record operations on the current table --------------------------------------------------

// Copies bytes 0-127 of record `index` of the current table.
void CopyPartsRecord(NsPartsRecord& dst, int index);
// True when b's material text or thickness differs from a's.
bool DiffersInMaterial(const PartsData& a, const PartsData& b);
// Opens a line at `index` and returns the index of the new line: at or past the end the count
// grows and the old count is returned; otherwise, when record `index` has a part path, the
// records from `index` move down by one. -1 after "Internal Error !\n#ShiftPartsData" (no part
// path at `index`, or the table is full).
int ShiftPartsData(int index);
// Removes record `index`: 1 when removed; 0 when there is nothing to remove, or after
// "Internal Error !\n#ShiftPartsData_Delete" for a record without a part path. The slot past the
// new end keeps its bytes.
int ShiftPartsData_Delete(int index);
// Zeroes every record of the current table; count 0.
void ClearPartsTable();

// The record's source mode and file kind; `ext` (4 bytes) cleared and, when the source mode is
// not 0, given the first three characters of the extension. Result 1 when the mode is not 0.
int GetPartFileKind(const PartsData& part, char (&ext)[4], int& mode, int& kind);
// Result 0 for source mode 0; else every output is -1 except the one of the record's kind group
// (kinds 0-2 the first two, 3 the third, 4 the fourth, 5 the fifth, 6 the sixth), which is 0.
int ClassifyPartFileKind(const PartsData& part, int& gcode, int& gcode2, int& nc, int& dxf,
                         int& krq, int& prt);
// The line's part came from a CAD drawing: its source mode is recorded and its kind is DXF, KRQ
// or PRT.
bool HoldsCadDrawing(const PartsData& part);
// Appends " ." and the lower-cased kind text of the record ("gcd", "dxf"...) when it has one.
void GetPartFileKindText(const PartsData& part, std::string& text);
// Moves the regular lines flagged as filler to the filler table (emptied first); 1.
int SplitFillerParts();

// ---- limits and modes ------------------------------------------------------------------------

// 200 in shear-line nesting (configuration nest type 1), else 600.
int GetPartsLimit();
// "Total number of parts exceeds the limit ..." with the limit.
void ShowPartsLimit();
// "Total number of (regular & filler) parts exceeds the limit ... \nCannot continue!! ".
void ShowZrnTotalLimit();
// True when the loader/stacking cell JRW takes the parts (configuration and current machine).
bool IsJrwMode();

// ---- storage-update items --------------------------------------------------------------------

struct StorageUpdateItems {
    StorageUpdateItem items[kPartsTableSize];
    int count = 0;
};
StorageUpdateItems& StorageItems();
