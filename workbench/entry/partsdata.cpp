// The parts tables, the record operations on them, the part limits and the storage-update items.
#include "workbench/entry/partsdata.h"

#include "workbench/entry/entrydialogs.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/shellsettings.h"

#include "workbench/chain/runservices.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Both tables live here for the life of the process. fillerCurrent decides which one
// CurrentParts() hands out, so the record operations below take no table argument and act on
// whichever is selected at the moment of the call.
struct Tables {
    PartsTable regular;
    PartsTable filler;
    bool fillerCurrent = false;
};

Tables& tables() {
    static Tables instance;
    return instance;
}

StorageUpdateItems& storageItems() {
    static StorageUpdateItems instance{};
    return instance;
}

bool hasPartPath(const PartsData& line) {
    return line.part_path[0] != '\0';
}

} // namespace

// ---- tables ----

PartsTable::PartsTable() : records_(std::make_unique<PartsData[]>(kPartsTableSize)) {}

// The bound is the table size, not count, so slots past the last line can be reached; inserting
// relies on that. The check is an assert and disappears in builds with NDEBUG.
PartsData& PartsTable::operator[](int index) {
    assert(index >= 0 && index < kPartsTableSize);
    return records_[static_cast<std::size_t>(index)];
}

const PartsData& PartsTable::operator[](int index) const {
    assert(index >= 0 && index < kPartsTableSize);
    return records_[static_cast<std::size_t>(index)];
}

PartsTable& RegularParts() {
    return tables().regular;
}

PartsTable& FillerParts() {
    return tables().filler;
}

PartsTable& CurrentParts() {
    return tables().fillerCurrent ? tables().filler : tables().regular;
}

bool FillerTableIsCurrent() {
    return tables().fillerCurrent;
}

// Only the selection changes: no records move, and a repeated call with the same value has no
// effect.
void SwapPartsTables(bool toFiller) {
    tables().fillerCurrent = toFiller;
}

// Takes over the given table's contents and leaves the selection as it was. References to records
// of the previous filler table must not be used afterwards.
void ReplaceFillerTable(PartsTable&& table) {
    tables().filler = std::move(table);
}

// Remembers the selection found on entry instead of assuming the regular table, so scopes of both
// kinds can be nested and each one restores what its surroundings had, also on an early return or
// an exception.
FillerTableScope::FillerTableScope() : wasFiller_(FillerTableIsCurrent()) {
    SwapPartsTables(true);
}

FillerTableScope::~FillerTableScope() {
    SwapPartsTables(wasFiller_);
}

RegularTableScope::RegularTableScope() : wasFiller_(FillerTableIsCurrent()) {
    SwapPartsTables(false);
}

RegularTableScope::~RegularTableScope() {
    SwapPartsTables(wasFiller_);
}

EntrySettings& WorkbenchEntrySettings() {
    static EntrySettings settings;
    return settings;
}

// Every setting other than 2 counts as mode 1, so callers get no third value.
int GetNestingMode() {
    return WorkbenchEntrySettings().nestingMode == 2 ? 2 : 1;
}

namespace {
// A nonzero programFileKind overrides the nesting mode: kind 1 in mode 2 still gives ".GCD" and
// ".GMT". Only kind 0 follows the mode. Both extension functions ask here, which keeps program and
// tool files paired.
bool laserProgramFiles() {
    const int kind = WorkbenchEntrySettings().programFileKind;
    return kind != 0 ? kind == 2 : GetNestingMode() == 2;
}
} // namespace

const char* ProgramExtension() {
    return laserProgramFiles() ? ".LCD" : ".GCD";
}

const char* ToolFileExtension() {
    return laserProgramFiles() ? ".LMT" : ".GMT";
}

// Fresh tables replace the old ones, so record references held from before the call become
// invalid.
void ResetWorkbenchEntryState() {
    tables().regular = PartsTable();
    tables().filler = PartsTable();
    tables().fillerCurrent = false;
    WorkbenchEntrySettings() = EntrySettings();
    std::memset(storageItems().items, 0, sizeof storageItems().items);
    storageItems().count = 0;
    entry::resetEditState();
    entry::resetFileState();
    entry::resetServices();
    entry::resetOutsideLibraries();
    entry::resetStagingState();
    entry::resetNestingState();
    entry::resetJobFiles();
    ResetGmtBuffers();
    ResetRunServices();
    SetNestingView(nullptr);
    EntryDialogAnswers() = EntryDialogMemory();
    KeptModeInputs() = ModeInputs();
}

// ---- numbers ----

namespace {
constexpr double kInt32End = 2147483648.0; // 2^31
}

// True exactly when RoundToThousandth can convert the value without clamping; both must keep the
// same arithmetic and bounds. NaN and infinities give false.
bool FitsThousandths(double value) {
    if (!std::isfinite(value))
        return false;
    const double t = value >= 0 ? (value + 0.00055) * 1000.0 : (value - 0.00055) * 1000.0;
    // The cast truncates toward zero, so values down to just above -2^31 - 1 still fit:
    // -2147483648.5 becomes -2147483648.
    return t < kInt32End && t > -kInt32End - 1.0;
}

// Adds 0.55 of a thousandth away from zero, then truncates, so a fraction slightly below one half
// already rounds up. 0.0125 gives 13.05 and returns 13; 0.0004 gives 0.95 and returns 0. Values
// out of range, infinities included, clamp to the int32 limits.
std::int32_t RoundToThousandth(double value) {
    // NaN would fail both range comparisons below and reach the cast, whose result is then
    // undefined.
    if (std::isnan(value))
        return 0;
    const double t = value >= 0 ? (value + 0.00055) * 1000.0 : (value - 0.00055) * 1000.0;
    if (t >= kInt32End)
        return 2147483647;
    if (t <= -kInt32End - 1.0)
        return -2147483647 - 1;
    return static_cast<std::int32_t>(t);
}

double ThousandthsToValue(std::int32_t n) {
    return n * 0.001;
}

// ---- record operations ----

void CopyPartsRecord(NsPartsRecord& dst, int index) {
    // Copies only the record part of the line, from the table selected now. The index is not
    // compared with count, so a slot past the last line yields whatever it still holds.
    std::memcpy(&dst, &CurrentParts()[index].record, sizeof dst);
}

// Thickness is compared exactly, without tolerance; the smallest numeric difference makes two
// parts differ.
bool DiffersInMaterial(const PartsData& a, const PartsData& b) {
    return nsfield::text(a.record.material) != nsfield::text(b.record.material) ||
           a.record.thickness != b.record.thickness;
}

// Opens a slot for a new line in the current table and returns its index, or -1 after a message.
// The slot is not cleared: after an insertion it still holds the old line, so the caller must
// overwrite it.
int ShiftPartsData(int index) {
    PartsTable& table = CurrentParts();
    // A negative line opens at the top; a full table takes no line (both would reach outside the
    // table).
    if (index < 0)
        index = 0;
    if (table.count >= kPartsTableSize) {
        entry::message("Internal Error !\n#ShiftPartsData");
        return -1;
    }
    // An index at or past the end appends, whatever its size: with 5 lines, index 9 returns 5.
    if (index >= table.count)
        return table.count++;
    if (!hasPartPath(table[index])) {
        entry::message("Internal Error !\n#ShiftPartsData");
        return -1;
    }
    std::memmove(&table[index + 1], &table[index],
                 sizeof(PartsData) * static_cast<std::size_t>(table.count - index));
    ++table.count;
    return index;
}

int ShiftPartsData_Delete(int index) {
    PartsTable& table = CurrentParts();
    if (index < 0 || table.count <= 0 || index >= table.count)
        return 0;
    if (!hasPartPath(table[index])) {
        entry::message("Internal Error !\n#ShiftPartsData_Delete");
        return 0;
    }
    std::memmove(&table[index], &table[index + 1],
                 sizeof(PartsData) * static_cast<std::size_t>(table.count - index - 1));
    --table.count;
    return 1;
}

void ClearPartsTable() {
    PartsTable& table = CurrentParts();
    std::memset(static_cast<void*>(table.data()), 0, sizeof(PartsData) * kPartsTableSize);
    table.count = 0;
}

// mode and kind are filled even when 0 is returned; ext is then empty. At most 3 characters are
// copied into the zeroed 4 bytes, so ext is always terminated.
int GetPartFileKind(const PartsData& part, char (&ext)[4], int& mode, int& kind) {
    std::memset(ext, 0, sizeof ext);
    mode = part.source_mode;
    kind = part.file_kind;
    if (mode == 0)
        return 0;
    const std::string_view text = nsfield::text(part.extension);
    std::memcpy(ext, text.data(), std::min<std::size_t>(text.size(), 3));
    return 1;
}

// The outputs are flags with 0 for a match and -1 for none. They stay untouched when the line has
// no source mode, and an unknown kind returns 1 with all of them at -1.
int ClassifyPartFileKind(const PartsData& part, int& gcode, int& gcode2, int& nc, int& dxf,
                         int& krq, int& prt) {
    if (part.source_mode == 0)
        return 0;
    gcode = gcode2 = nc = dxf = krq = prt = -1;
    switch (part.file_kind) {
    case kPartKindModeGcode:
    case kPartKindGcd:
    case kPartKindLcd:
        gcode = gcode2 = 0;
        break;
    case kPartKindOwnExtension:
        nc = 0;
        break;
    case kPartKindDxf:
        dxf = 0;
        break;
    case kPartKindKrq:
        krq = 0;
        break;
    case kPartKindPrt:
        prt = 0;
        break;
    default:
        break;
    }
    return 1;
}

// Tests a range, so it depends on the order of the kind constants: a kind added between
// kPartKindDxf and kPartKindPrt would count as a drawing.
bool HoldsCadDrawing(const PartsData& part) {
    return part.source_mode != 0 && part.file_kind >= kPartKindDxf &&
           part.file_kind <= kPartKindPrt;
}

// Appends to the caller's text and never replaces it. Nothing is added without a source mode, for
// an unknown kind or for an empty own extension.
void GetPartFileKindText(const PartsData& part, std::string& text) {
    if (part.source_mode == 0)
        return;
    std::string kind;
    switch (part.file_kind) {
    case kPartKindModeGcode:
        kind = part.source_mode == 1 ? "GCD" : "LCD";
        break;
    case kPartKindGcd:
        kind = "GCD";
        break;
    case kPartKindLcd:
        kind = "LCD";
        break;
    case kPartKindOwnExtension:
        kind = entry::upper(nsfield::text(part.extension));
        break;
    case kPartKindDxf:
        kind = "DXF";
        break;
    case kPartKindKrq:
        kind = "KRQ";
        break;
    case kPartKindPrt:
        kind = "PRT";
        break;
    default:
        return;
    }
    if (kind.empty())
        return;
    text += " .";
    text += entry::lower(kind);
}

// Works on both tables by name, whichever is current. Earlier filler lines are dropped, and order
// is kept on both sides: regular A, F, B with F marked becomes regular A, B and filler F.
int SplitFillerParts() {
    PartsTable& regular = RegularParts();
    PartsTable& filler = FillerParts();
    filler.count = 0;
    int kept = 0;
    for (int i = 0; i < regular.count; ++i) {
        if (regular[i].filler == 1) {
            std::memcpy(static_cast<void*>(&filler[filler.count++]), &regular[i],
                        sizeof(PartsData));
        } else {
            // kept never runs ahead of i, so a line is overwritten only after it has been read;
            // the test also avoids copying a record onto itself.
            if (kept != i)
                std::memcpy(static_cast<void*>(&regular[kept]), &regular[i], sizeof(PartsData));
            ++kept;
        }
    }
    regular.count = kept;
    return 1;
}

// ---- limits and modes ----

int GetPartsLimit() {
    return NsConfiguration().nest_type == 1 ? 200 : 600;
}

void ShowPartsLimit() {
    if (NsConfiguration().nest_type == 1)
        entry::messagef("Total number of parts exceeds the limit of ZRN nest (%d). ", 200);
    else
        entry::messagef("Total number of parts exceeds the limit (%d). ", 600);
}

void ShowZrnTotalLimit() {
    if (NsConfiguration().nest_type == 1)
        entry::messagef("Total number of (regular & filler) parts exceeds the limit of ZRN nest "
                        "(%d). \nCannot continue!! ",
                        200);
    else
        entry::messagef("Total number of (regular & filler) parts exceeds the limit (%d). "
                        "\nCannot continue!! ",
                        600);
}

// With nest type 1 the zrn_unloader setting decides, unless the current model ends with L; that
// case falls through to the general unloader setting, where the matching value is 3 instead of 2.
bool IsJrwMode() {
    const NsSetupRecord& config = NsConfiguration();
    if (config.nest_type == 1 && !entry::currentModelEndsWithL())
        return config.zrn_unloader == 2;
    return config.unloader == 3;
}

StorageUpdateItems& StorageItems() {
    return storageItems();
}
