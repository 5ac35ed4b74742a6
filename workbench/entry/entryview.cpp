// The entry grid of the parts-entry view: columns, fill, read-back and the checks of an edit.
#include "workbench/entry/entryview.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/groupmanager.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsfield.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct ColumnInfo {
    const char* header;
    int width;
};

// The position is the grid column number: entry 4 is JRW and entry 16 is Machine. The hiding in
// ChooseEntryColumns uses the same numbers, so a moved entry has to be moved there as well.
constexpr ColumnInfo kColumns[kEntryColumns] = {
    {"No.", 600},     {"File Name", 1800}, {"Parts No.", 1400}, {"Quantity", 800},
    {"JRW", 800},     {"Reserved", 800},   {"Nested", 800},     {"UL", 800},
    {"Support", 800}, {"Com", 530},        {"Bin", 530},        {"Pri", 530},
    {"Rot", 530},     {"Seq", 530},        {"Material", 800},   {"Thick", 700},
    {"Machine", 900},
};

// Indexed by the common-cut code of a shear line, 0 to 8. CommonCutCellText goes from code to name
// and shearPatternCode from name to code, so both follow this order.
const char* const kShearPatterns[9] = {"No",       "X_shift",          "Y_shift",
                                       "XY_shift", "X_mirror",         "X_mirror Y_shift",
                                       "Y_mirror", "Y_mirror X_shift", "X_mirror Y_mirror"};

// Decides how the common_cut byte of a record is understood: as a pattern number 0 to 8 on a shear
// line, as one of the letters N, X, Y and Z otherwise.
bool shearLine() {
    return NsConfiguration().nest_type == 1;
}

std::string rowNumber(int row) {
    return entry::formatC("%03d", row);
}

// The common-cut code of a shear-line pattern name (1-8), 0 when none matches.
char shearPatternCode(const std::string& text) {
    // Starts at 1 because "No" needs no search: it gives 0, as does a text that matches nothing.
    for (int code = 1; code <= 8; ++code)
        if (entry::equalsNoCase(text, kShearPatterns[code]))
            return static_cast<char>(code);
    return 0;
}

// A table of lines as the view knows them: the regular or the filler table, whichever is shown.
PartsTable& shown() {
    return CurrentParts();
}

// The columns that take digits only (letters nullptr) or one letter of a set (upper-cased).
struct SimpleCellRule {
    int col;
    const char* letters;
    const char* message;
};
// AfterEdit goes through these rules before its switch, so a column listed here never reaches a
// case of that switch.
constexpr SimpleCellRule kSimpleCellRules[] = {
    {kColQuantity, nullptr, "Quantity (Number only)"},
    {kColNested, nullptr, "Nested Quantity (Number only)"},
    {kColUnloading, "SC", "Unloading method Suction cup / Clamp"},
    {kColSupport, "YN", "Apply support table Y/N"},
    {kColSequence, "PO", "Cutting sequence Punch first or Original"},
};

bool startsWithAny(const std::string& text, const char* letters) {
    // The first character is upper-cased before the search, so the set has to be given in
    // capitals.
    return !text.empty() &&
           std::strchr(letters, std::toupper(static_cast<unsigned char>(text[0]))) != nullptr;
}

} // namespace

const char* EntryColumnHeader(int col) {
    return col >= 0 && col < kEntryColumns ? kColumns[col].header : "";
}

int EntryColumnDefaultWidth(int col) {
    return col >= 0 && col < kEntryColumns ? kColumns[col].width : 0;
}

// Gives the headings in column order with bars between them, starting "No.|File Name|Parts No.".
std::string EntryGridFormat() {
    std::string format;
    for (int col = 0; col < kEntryColumns; ++col) {
        if (col)
            format += '|';
        format += kColumns[col].header;
    }
    return format;
}

std::string CommonCutCellText(char code, bool shear) {
    if (shear) {
        // Taken as unsigned so that a negative char cannot become an index below zero. A letter
        // left from the other coding, such as 'Y' with 89, lies above 8 and shows as "No".
        const int n = static_cast<unsigned char>(code);
        return n <= 8 ? kShearPatterns[n] : "No";
    }
    switch (code) {
    case 'Y':
        return "Yes";
    case 'X':
        return "X only";
    case 'Z':
        return "Y only";
    default:
        return "No";
    }
}

// The value is written only on success. An empty text has no wrong character and therefore reads
// as 0.
bool ReadDigits(const std::string& text, std::int32_t& value) {
    // Digits beyond the int range would overflow the conversion: refused like a letter.
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        if (n > std::numeric_limits<std::int32_t>::max())
            return false;
    }
    value = static_cast<std::int32_t>(n);
    return true;
}

// All columns start shown, the ones that depend on the machine are switched off, and the mode,
// nesting type and unloader then switch some of them on again.
EntryColumnChoice ChooseEntryColumns() {
    EntryColumnChoice choice;
    choice.shown.fill(true);
    // JRW, Reserved, UL, Support, Com, Bin, Rot and Seq. Nothing below switches Reserved on again,
    // so it stays hidden in every mode.
    for (int col : {4, 5, 7, 8, 9, 10, 12, 13})
        choice.shown[static_cast<std::size_t>(col)] = false;
    auto show = [&](int col, bool on = true) { choice.shown[static_cast<std::size_t>(col)] = on; };
    const NsSetupRecord& config = NsConfiguration();
    const bool jrw = IsJrwMode();
    const int nestType = config.nest_type;
    const int unloader = config.unloader;
    const bool laser = GetNestingMode() == 2;
    if (laser) {
        if (jrw)
            show(4);
        if (nestType == 1 && !jrw)
            show(10);
        if (unloader == 2)
            show(10);
        if (!jrw)
            show(12);
    } else {
        if (jrw)
            show(4);
        // On a shear line UL and Support belong to the JRW mode and Bin to the mode without it;
        // the unloader test further down can still show Bin in both.
        if (nestType == 1) {
            if (jrw) {
                show(7);
                show(8);
            }
            show(9, config.legacy_flags != 1);
            if (!jrw)
                show(10);
        }
        if (nestType == 2)
            show(9);
        if (unloader == 2 || unloader == 4 || unloader == 5)
            show(10);
        if (!jrw)
            show(12);
        const int type = NsCurMachineType();
        if (type == 1 || type == 5 || type == 6)
            show(13);
    }
    const bool rotate180 = laser || ((nestType == 2 || nestType == 3) && !jrw);
    // ShowEntryColumns compares this text with "Y|N" to learn whether 180 degrees is allowed, so
    // the spelling has to stay the same in both places.
    choice.rotationList = rotate180 ? "Y|N|180" : "Y|N";
    return choice;
}

// ---- EntryView ---------------------------------------------------------------------------------

EntryView::EntryView() : jrw_(kPartsTableSize) {
    shown_.fill(true);
}

EntryView::~EntryView() {
    // Uninstalled when it is the installed grid; another one stays.
    EntryGrid* installed = SetEntryGrid(nullptr);
    if (installed != this)
        SetEntryGrid(installed);
}

// Reads go through here and writes through putCell. Without attached cells a read gives an empty
// text and a write does nothing, which lets the fill run without a grid.
std::string EntryView::cellText(int row, int col) const {
    return cells_ ? cells_->text(row, col) : std::string();
}

void EntryView::putCell(int row, int col, const std::string& text) {
    if (cells_)
        cells_->setText(row, col, text);
}

int EntryView::CurrentRow() {
    return cells_ ? cells_->row() : 1;
}

std::vector<int> EntryView::HighlightedLines() {
    std::vector<int> lines;
    if (!cells_)
        return lines;
    for (int row : cells_->highlightedRows())
        if (row >= 1)
            lines.push_back(row - 1);
    return lines;
}

void EntryView::ResetEntryGrid() {
    if (!cells_)
        return;
    // Goes down to the heading row before growing to the start size, then blanks the cells and
    // numbers the rows. The parts table itself is not touched.
    cells_->setRows(1);
    cells_->setRows(kEntryStartRows);
    for (int row = 1; row < kEntryStartRows; ++row) {
        for (int col = 1; col < kEntryColumns; ++col)
            cells_->setText(row, col, "");
        cells_->setText(row, 0, rowNumber(row));
    }
}

void EntryView::SetUpGrid() {
    if (!cells_)
        return;
    cells_->setRows(kEntryStartRows);
    for (int col = 0; col < kEntryColumns; ++col) {
        cells_->setText(0, col, kColumns[col].header);
        // A first kept width other than 0 tells that TakeColumnWidths has run, and then the kept
        // widths replace the default ones for all columns.
        const int width =
            keptWidths_[0] != 0 ? keptWidths_[static_cast<std::size_t>(col)] : kColumns[col].width;
        cells_->setColWidth(col, width);
    }
    for (int row = 1; row < kEntryStartRows; ++row)
        cells_->setText(row, 0, rowNumber(row));
    // These lists are the same in all modes. The one for rotation depends on the mode and is set
    // by ShowEntryColumns.
    cells_->setColComboList(kColUnloading, "S|C");
    cells_->setColComboList(kColSupport, "Y|N");
    cells_->setColComboList(kColCommonCut, "Yes|No|X only|Y only");
    cells_->setColComboList(kColPriority, "0|1|2|3|4|5|6|7|8|9");
    cells_->setColComboList(kColSequence, "P|O");
    // Makes the next ShowEntryColumns apply the hiding even when its choice equals the last one.
    shownKnown_ = false;
}

void EntryView::TakeColumnWidths() {
    if (!cells_)
        return;
    // A width of 0 is passed over, so the width kept earlier for that column survives.
    for (int col = 0; col < kEntryColumns; ++col)
        if (const int width = cells_->colWidth(col))
            keptWidths_[static_cast<std::size_t>(col)] = width;
}

void EntryView::ShowEntryColumns() {
    const EntryColumnChoice choice = ChooseEntryColumns();
    if (cells_)
        cells_->setColComboList(kColRotation, choice.rotationList);
    if (choice.rotationList == "Y|N") {
        // Without the 180 degrees choice a line that holds it may turn freely no more.
        for (PartsTable* table : {&RegularParts(), &FillerParts()})
            for (int i = 0; i < table->count; ++i)
                if ((*table)[i].record.rotation == 2)
                    (*table)[i].record.rotation = 0;
    }
    // The hiding is applied only when the choice differs from the last one or none has been
    // applied yet. The widths are taken first, before any column is hidden or brought back.
    if (!shownKnown_ || choice.shown != shown_) {
        if (cells_) {
            TakeColumnWidths();
            for (int col = 0; col < kEntryColumns; ++col)
                cells_->setColHidden(col, !choice.shown[static_cast<std::size_t>(col)]);
        }
        shown_ = choice.shown;
        shownKnown_ = true;
    }
    // The refill also brings the rotations changed above into the cells, and makes the first line
    // current.
    FillEntryGrid(1);
}

// Besides writing the row, this puts the record in order: the unloading bits, the common-cut code
// and the machine name are corrected in the table itself. It does so without a grid too, as
// putCell then does nothing.
void EntryView::fillLine(int line) {
    PartsData& d = shown()[line];
    NsPartsRecord& r = d.record;
    const int row = line + 1;

    std::string path = nsfield::str(d.part_path);
    // The name starts after the last backslash or colon, so both "C:\PARTS\ab12" and "C:ab12" show
    // AB12; a path with neither is shown whole.
    const std::size_t slash = path.find_last_of("\\:");
    std::string name = entry::upper(slash == std::string::npos ? path : path.substr(slash + 1));
    GetPartFileKindText(d, name);
    putCell(row, kColFileName, name);
    putCell(row, kColPartsNo, std::string(nsfield::text(r.part_name).substr(0, 20)));
    putCell(row, kColQuantity, entry::formatC("%d", r.quantity));
    // The JRW quantities are kept by line of the regular list, so the same index means nothing for
    // the filler list and its column stays blank.
    const JrwQuantityEntry& j = jrw_[static_cast<std::size_t>(line)];
    putCell(row, kColJrw,
            j.flag && !FillerTableIsCurrent() ? entry::formatC("%d", j.quantity) : std::string());
    putCell(row, kColReserved, "");
    putCell(row, kColNested, entry::formatC("%d", r.nested));
    // Suction cup and clamp both set, or neither: suction cup.
    const int unload = r.unloading_flags & 3;
    // Only the two low bits change: flags of 7, with both methods and the support bit 4, become 5,
    // which is suction cup with support.
    if (unload == 0 || unload == 3)
        r.unloading_flags = static_cast<std::uint8_t>((r.unloading_flags & ~3) | 1);
    putCell(row, kColUnloading, (r.unloading_flags & 1) ? "S" : "C");
    putCell(row, kColSupport, (r.unloading_flags & 4) ? "Y" : "N");
    const bool shear = shearLine();
    if (shear) {
        // Letters left from a line that is not a shear line have no pattern number, so they become
        // 0, which shows as "No".
        if (r.common_cut == 'Y' || r.common_cut == 'N')
            r.common_cut = 0;
    } else if (!std::strchr("NXYZ", r.common_cut) || r.common_cut == 0) {
        // strchr also finds the zero that ends the set, so a code of 0 passes the search and needs
        // its own test to become 'N'.
        r.common_cut = 'N';
    }
    putCell(row, kColCommonCut, CommonCutCellText(r.common_cut, shear));
    putCell(row, kColBin, entry::formatC("%d", r.bin));
    putCell(row, kColPriority, entry::formatC("%d", r.priority));
    // Every value other than 0 and 1 shows as 180, which matches how ReadEntryLine reads the cell
    // back.
    putCell(row, kColRotation, r.rotation == 1 ? "Y" : r.rotation == 0 ? "N" : "180");
    putCell(row, kColSequence, r.sequence ? std::string(1, r.sequence) : std::string());
    putCell(row, kColMaterial, std::string(nsfield::text(r.material).substr(0, 6)));
    putCell(row, kColThickness, entry::formatC("%.3f", ThousandthsToValue(r.thickness)));
    // The shortened upper-case name is stored in the record as well, so table and cell agree.
    const std::string machine = entry::upper(nsfield::text(r.machine).substr(0, 8));
    nsfield::setText(r.machine, machine);
    putCell(row, kColMachine, machine);
}

void EntryView::FillEntryGrid(int row) {
    const int count = shown().count;
    if (cells_) {
        cells_->setRedraw(false);
        // The rows include the heading. With 25 lines in a grid of 26 rows or fewer the new size
        // is 20 + 11 = 31, the heading and 30 lines. At least one free row remains below the list
        // until kEntryMaxRows sets the limit.
        if (count + 1 >= cells_->rows()) {
            const int rows = std::min(count / 10 * 10 + 11, kEntryMaxRows);
            cells_->setRows(rows);
            for (int r = 1; r < rows; ++r)
                cells_->setText(r, 0, rowNumber(r));
        }
    }
    // Only rows that hold a line are written. Rows below the last line keep their texts; blanking
    // them is the work of ResetEntryGrid.
    for (int line = 0; line < count; ++line)
        fillLine(line);
    if (cells_) {
        cells_->setRedraw(true);
        cells_->select(row, 1);
    }
}

void EntryView::RefreshJrwColumn() {
    jrwRefresh_ = false;
    if (!cells_)
        return;
    // The current cell is remembered and selected again at the end, so the refresh does not move
    // the user's place in the grid.
    const int row = cells_->row();
    const int col = cells_->col();
    const bool regular = !FillerTableIsCurrent();
    for (int line = 0; line < shown().count; ++line) {
        const JrwQuantityEntry& j = jrw_[static_cast<std::size_t>(line)];
        putCell(line + 1, kColJrw, j.flag && regular ? entry::formatC("%d", j.quantity) : "");
    }
    cells_->select(row, col);
}

void EntryView::clearJrwTable() {
    std::fill(jrw_.begin(), jrw_.end(), JrwQuantityEntry{});
}

bool EntryView::HasJrwQuantity() const {
    // Only lines of the regular list count, whichever list is shown; entries beyond its last line
    // are ignored.
    const int lines = std::min(RegularParts().count, kPartsTableSize);
    for (int line = 0; line < lines; ++line) {
        const JrwQuantityEntry& j = jrw_[static_cast<std::size_t>(line)];
        if (j.flag && j.quantity > 0)
            return true;
    }
    return false;
}

// order[k] is the old line that moves to line k: with {2, 0, 1} the first line takes the quantity
// of the old third one. An index out of range, or a line beyond the end of the order, gets an
// empty entry.
void EntryView::ReorderJrwTable(const std::vector<int>& order) {
    std::vector<JrwQuantityEntry> reordered(jrw_.size());
    for (std::size_t k = 0; k < order.size() && k < reordered.size(); ++k)
        if (order[k] >= 0 && static_cast<std::size_t>(order[k]) < jrw_.size())
            reordered[k] = jrw_[static_cast<std::size_t>(order[k])];
    jrw_ = std::move(reordered);
}

// The flag, the label and the quantities go together, since quantities left behind would still
// count in HasJrwQuantity after the mode has ended.
void EntryView::ClearJrwMode() {
    modes_.jrwMode = false;
    SetModeLabel("");
    clearJrwTable();
    requestJrwRefresh();
}

// The result is 1 when the caller may go on and 0 when it has to stop, which only Cancel causes.
// No keeps the mode and still lets the operation run.
int EntryView::AskLeaveGroupMode() {
    if (!modes_.groupMode)
        return 1;
    const int answer = notice::messageBox(
        "You're in Group Manager mode. \nThe operation you've attempted may cause a discrepancy "
        "in the group. \nDo you want to EXIT the Group Manager mode ? ",
        "", notice::Buttons::YesNoCancel, notice::Icon::Question);
    if (answer == notice::kIdCancel)
        return 0;
    if (answer == notice::kIdYes)
        GroupManagerMode(*this, 2, "");
    return 1;
}

// Answers like AskLeaveGroupMode, but Yes also drops all JRW quantities through ClearJrwMode.
int EntryView::AskLeaveJrwMode() {
    if (!modes_.jrwMode)
        return 1;
    const int answer = notice::messageBox(
        "You're in JRW Nesting mode. \nThe operation you've attempted may cause a discrepancy in "
        "the group. \nDo you want to EXIT the JRW Nesting mode ? ",
        "", notice::Buttons::YesNoCancel, notice::Icon::Question);
    if (answer == notice::kIdCancel)
        return 0;
    if (answer == notice::kIdYes)
        ClearJrwMode();
    return 1;
}

EntryView* CurrentEntryView() {
    // Gives null both when no grid is installed and when the installed one is of another kind, so
    // callers have to test the result.
    return dynamic_cast<EntryView*>(InstalledEntryGrid());
}

// Takes the editable cells of the whole row into the record, not just the one that changed. File
// name, part name and machine are not read back, because those cells are no source for the record.
void EntryView::ReadEntryLine(int row) {
    if (row < 1 || row > kPartsTableSize)
        return;
    NsPartsRecord& r = shown()[row - 1].record;
    auto number = [&](int col) { return entry::readInt(cellText(row, col)); };
    r.quantity = number(kColQuantity);
    r.nested = number(kColNested);
    // Both method bits are cleared before one is set, so exactly one of them remains: S gives 1
    // and anything else, an empty cell included, gives 2. Bit 4 is handled the same way for the
    // support.
    r.unloading_flags = static_cast<std::uint8_t>(r.unloading_flags & ~3);
    r.unloading_flags |= startsWithAny(cellText(row, kColUnloading), "S") ? 1 : 2;
    r.unloading_flags = static_cast<std::uint8_t>(r.unloading_flags & ~4);
    if (startsWithAny(cellText(row, kColSupport), "Y"))
        r.unloading_flags |= 4;
    const std::string com = entry::upper(cellText(row, kColCommonCut));
    if (shearLine()) {
        r.common_cut = shearPatternCode(com);
    } else {
        // The first letter is the code, except that "Yes" and "Y only" share theirs. The length
        // separates them: "YES" has three characters and stays 'Y', while "Y ONLY" has six and
        // becomes 'Z'.
        r.common_cut = com.empty() ? 0 : com[0];
        if (r.common_cut == 'Y' && com.size() > 3)
            r.common_cut = 'Z';
    }
    r.bin = static_cast<std::int16_t>(number(kColBin));
    r.priority = static_cast<std::int8_t>(number(kColPriority));
    const std::string rot = entry::upper(cellText(row, kColRotation));
    // Whatever starts with neither Y nor N, an empty cell included, is read as 2, the 180 degrees
    // choice.
    r.rotation = rot.starts_with("Y") ? 1 : rot.starts_with("N") ? 0 : 2;
    const std::string seq = entry::upper(cellText(row, kColSequence));
    r.sequence = seq.empty() ? 0 : seq[0];
    nsfield::setText(r.material, entry::upper(cellText(row, kColMaterial)).substr(0, 6));
    // Rounded to the nearest thousandth: truncating the product turned 1.001 into 1.000.
    double thickness = 0;
    // A text that is no number, or one beyond the range of the field, gives a thickness of 0.
    if (entry::readReal(cellText(row, kColThickness), thickness) && FitsThousandths(thickness))
        r.thickness = static_cast<std::int32_t>(std::llround(thickness * 1000.0));
    else
        r.thickness = 0;
}

int EntryView::EditEntryCell(int row, int col, const std::string& text) {
    if (row < 1 || row > kPartsTableSize)
        return 1;
    // A copy, not a reference: ReadEntryLine changes the record in place, and the undo step needs
    // the state from before.
    const PartsData before = shown()[row - 1];
    // The cell holds the accepted text before the line is read back, so that a letter the check
    // upper-cased reads as it is shown.
    putCell(row, col, text);
    ReadEntryLine(row);
    AddUndo_EditLine(row - 1, before, shown()[row - 1]);
    return 1;
}

// Changes the shown text alone; the record and the edit history stay as they are, unlike with
// EditEntryCell.
void EntryView::SetEntryCell(int row, int col, const std::string& text) {
    putCell(row, col, text);
}

void EntryView::BeginEdit(int row, int col) {
    // AfterEdit compares with this text to see whether anything changed, and a refused entry is
    // replaced by it.
    editText_ = cellText(row, col);
}

void EntryView::refuse(int row, int col, const char* text) {
    entry::message(text);
    putCell(row, col, editText_);
}

void EntryView::AfterEdit(int row, int col) {
    // Set while KeyDown has its questions open; an edit that ends during that time is not
    // evaluated.
    if (keyCheck_)
        return;
    const std::string text = cellText(row, col);
    // A change of letter case alone counts as no edit, so it makes no undo step.
    if (entry::equalsNoCase(text, editText_))
        return;
    // The waiting refresh rewrites the JRW column, so it has to come after the new text was read
    // above, or an entry just typed there would be lost.
    if (jrwRefresh_)
        RefreshJrwColumn();
    const NsSetupRecord& config = NsConfiguration();
    const bool qvt = config.nest_type == 2 && config.unloader == 2;
    std::int32_t value = 0;
    const std::string up = entry::upper(text);
    for (const SimpleCellRule& rule : kSimpleCellRules) {
        if (rule.col != col)
            continue;
        // A letter cell takes exactly one letter of its set in either case: "s" is stored as "S",
        // while "SC" is refused. A number cell left empty passes as 0.
        const bool ok = rule.letters ? up.size() == 1 && std::strchr(rule.letters, up[0])
                                     : ReadDigits(text, value);
        if (!ok)
            return refuse(row, col, rule.message);
        EditEntryCell(row, col, rule.letters ? up : text);
        return;
    }
    switch (col) {
    case kColFileName: {
        // The typed name is a request for a part and not the text of this cell, so the old text
        // returns first. The name then goes through the list of selected files, emptied beforehand
        // so that only this part is inserted, and a name that fails CheckFileName inserts nothing.
        putCell(row, col, editText_);
        ClearSelectedFiles();
        AddSelectedFile(WorkbenchEntrySettings().inputFolder + "\\" + text);
        if (CheckFileName(text))
            AddPartsFromList();
        return;
    }
    case kColPartsNo:
        return refuse(row, col, "FileName & PartsNo. Only Selected");
    case kColJrw:
        // This quantity lives in the view's own table and not in the parts record, so it is stored
        // here directly and makes no step of the edit history.
        if (!ReadDigits(text, value))
            return refuse(row, col, "JRW Nested Quantity (Number only)");
        // The table holds the regular lines' quantities; the filler list has none.
        if (FillerTableIsCurrent() || row < 1 || row > shown().count) {
            putCell(row, col, editText_);
            return;
        }
        {
            // The flag follows the quantity, so that the column shows what was entered.
            JrwQuantityEntry& j = jrw_[static_cast<std::size_t>(row - 1)];
            j.quantity = value;
            j.flag = value != 0 ? 1 : 0;
        }
        // The first quantity the cell is to take enters the loader cell's nesting mode.
        if (value > 0 && !modes_.jrwMode && IsJrwMode()) {
            modes_.jrwMode = true;
            // In group mode the label is left alone, though the JRW mode is entered all the same.
            if (!modes_.groupMode)
                SetModeLabel(kJrwModeLabel);
        }
        return;
    case kColCommonCut:
        EditEntryCell(row, col, text);
        if (!shearLine() && !startsWithAny(text, "YNX"))
            putCell(row, col, editText_);
        return;
    case kColBin: {
        // With the QVT unloader 15, 98 and 99 pass and 16 is refused; otherwise everything up to
        // 99 passes. ReadDigits takes no sign, so a lower bound needs no test.
        const bool ok = ReadDigits(text, value) &&
                        (qvt ? (value < 16 || value == 98 || value == 99) : value < 100);
        if (!ok)
            return refuse(row, col,
                          qvt ? "QVT Bin number (0-15) or QVT Multi Bin Number (98,99) "
                              : "Sorting Bin number (0-99)");
        EditEntryCell(row, col, text);
        if (qvt && (value == 98 || value == 99)) {
            RunQvtBinDialog(row);
            putCell(row, col, editText_);
        }
        return;
    }
    case kColPriority:
        if (!ReadDigits(text, value) || value > 9)
            return refuse(row, col, "Part priority 1(Highest) through 9 or 0(off)");
        EditEntryCell(row, col, text);
        return;
    case kColRotation:
        // The 1 stands for the start of "180", which the rotation list offers in some modes.
        if (!startsWithAny(text, "1NY"))
            return refuse(row, col, "Part rotation Y/N");
        EditEntryCell(row, col, text);
        return;
    case kColMaterial:
    case kColThickness:
        // Typing is refused here because both values come from the selection in F5Action, which
        // writes them without passing through AfterEdit.
        return refuse(row, col, "Material & Thickness");
    case kColMachine:
        return refuse(row, col, "Machine");
    default:
        putCell(row, col, editText_);
        return;
    }
}

void EntryView::KeyDown(int& key, int shift) {
    constexpr int kShift = 1, kCtrl = 2;
    constexpr int kF5 = 0x74, kDelete = 0x2E;
    // With Shift or Ctrl held the key is left to the grid, so Shift+Delete, for one, deletes no
    // line here.
    if (shift & (kShift | kCtrl))
        return;
    if (key == kF5) {
        F5Action();
        return;
    }
    if (key == kDelete) {
        DeleteCommand();
        return;
    }
    if (!cells_)
        return;
    const int col = cells_->col();
    const bool typing = (key >= '0' && key <= '9') || (key >= 65 && key <= 122);
    if ((col == kColQuantity || col == kColNested) && typing) {
        keyCheck_ = true;
        // The group question comes first, and a Cancel there skips the JRW question.
        const bool goOn = AskLeaveGroupMode() && AskLeaveJrwMode();
        keyCheck_ = false;
        if (!goOn)
            key = 0; // the cell keeps the text it had before the key
    }
}

void EntryView::F5Action() {
    if (!cells_)
        return;
    const int row = cells_->row();
    const int col = cells_->col();
    // From the quantity column on, the row has to hold a line of the list; the free rows below it
    // have no record to change.
    if (col >= 3 && row > shown().count)
        return;
    const NsSetupRecord& config = NsConfiguration();
    if (col == kColBin) {
        // Unloaders 2, 4 and 5 get their bins from a layout, so only the others reach the
        // selection.
        if (config.unloader == 2) {
            entry::message("Bin selection is not available for QVT unloader.\nPlease use "
                           "Unloading Layout to assign bins.");
        } else if (config.unloader == 4 || config.unloader == 5) {
            entry::message("Please use Unloading Layout under the Nesting menu to assign "
                           "unloading position to the parts.");
        } else {
            std::string bin;
            // Goes straight to EditEntryCell, which records the undo step but makes none of
            // AfterEdit's checks.
            if (RunBinSizeDialog(bin, 0) == 1)
                EditEntryCell(row, col, bin);
        }
    } else if (col == kColMaterial || col == kColThickness) {
        // In the regular list the material is chosen on the first line only, while the filler list
        // allows it on any line.
        if (!FillerTableIsCurrent() && row != 1)
            return;
        std::string material, thickness;
        if (RunMaterialSelectDialog(material, thickness) == 1) {
            // The thickness has to be in its cell before EditEntryCell runs, because that call
            // reads the whole row back. Both values thus enter the record together and form a
            // single undo step.
            putCell(row, kColThickness, thickness);
            EditEntryCell(row, kColMaterial, material);
            materialChanged_ = true;
        }
    }
}

int EntryView::RunBinSizeDialog(std::string& out, int) {
    out.clear();
    entry::message("Bin Size Select is not available here.");
    // A result other than 1 tells F5Action to leave the cell as it is.
    return 0;
}

int EntryView::RunMaterialSelectDialog(std::string& material, std::string& thickness) {
    material.clear();
    thickness.clear();
    entry::message("Material Select is not available here.");
    // As with the bin selection, 0 means that nothing was chosen, so neither cell changes and
    // materialChanged_ stays as it was.
    return 0;
}

void EntryView::RunQvtBinDialog(int) {
    entry::message("QVT Bin is not available here.");
}

void EntryView::DeleteCommand() {
    // Both questions come before anything is changed, so a Cancel leaves the bins, the layout and
    // the lines as they were.
    if (!AskLeaveGroupMode() || !AskLeaveJrwMode())
        return;
    const int unloader = NsConfiguration().unloader;
    if (unloader == 4 || unloader == 5) {
        // The part remover's layout names lines by position: it no longer holds.
        PartsTable& regular = RegularParts();
        // Every line of the regular list loses its bin, even when the filler list is shown. The
        // bins are written directly, so this loop adds no step to the edit history.
        for (int i = 0; i < regular.count; ++i)
            regular[i].record.bin = 0;
        modes_.qvtLayoutDefined = modes_.layoutFromArchive = modes_.layoutDefined = false;
        CurrentRunControl().ClearLayoutFile();
    }
    DeleteSelectedLines();
}

void EntryView::ShowInputDirectory() {
    // The folder is restored before the label takes it, or the label would show the setting from
    // before.
    RestoreInputDirectory();
    inputLabel_ = WorkbenchEntrySettings().inputFolder;
}

void EntryView::ShowMachineName() {
    machineLabel_ = entry::upper(NsCurMachineName());
    // The upper-case name is handed back, so the current machine's name and the label read the
    // same.
    NsSetCurMachineName(machineLabel_);
}
