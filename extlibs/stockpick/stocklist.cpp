// The blank-sheet selection's document: loading the stock list, the shown rows, Add and Edit, the
// OK checks and the atomic rewrite of STOCKENROLL.DAT.
#include "extlibs/stockpick/stocklist.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace stockpick {

// Holds the stock list while sheets are chosen and writes it back merged with what other processes
// wrote meanwhile. load keeps the file's records in loaded_, a working copy in records_ and the
// indexes of the rows for the current material and thickness in shown_. add and edit change the
// working copy, check judges the ticks, applySelection stores them, and write merges and replaces
// the file. An index below the loaded count means the same record in loaded_, records_ and
// touched_, so records_ may grow at its end but must not be reordered.
const char* const kCaption = "Blank Sheet Selection";
const char* const kHelpLine =
    "Press space bar or Click left mouse button on check box to select the sheet\n";
const char* const kConfirmCancel = "Are you sure you want to cancel blank sheet selection?";
const char* const kSelectASheet = "Please select a sheet or press cancel to quit";
const char* const kCannotUpdate = "Can't open stockenroll.dat for updating";
const char* const kOverLimit = "Number of selected sheet is over the limit.";
const char* const kLargerThanMachine = "You have selected blank sheet that is larger than the "
                                       "machine size in Y.\nDo you want to continue?";
const char* const kSelectSingleLine = "Please select single line to edit";
const char* const kAddTitle = "Add Blank Sheet";
const char* const kEditTitle = "Edit Blank Sheet";

namespace {

const char* const kInsufficientMemory = "Insufficient memory";
const char* const kMemoryCaption = "Material Selection";
const char* const kReadFailed = "Cannot read data from file";
const char* const kReadFailedCaption = "File Read Error";

// "<path>: <system error text>", the data library's form of a file error.
void showFileError(const std::string& subject, int err) {
    // Created once and kept for later calls; the "C" locale keeps the system's error text
    // independent of the user's language.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string text = subject + ": " + strerror_l(err, c);
    disp_error(text.c_str());
}

std::string upper(std::string text) {
    // Changes only ASCII letters, whatever the locale; other bytes pass through unchanged.
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

bool writeAll(FILE* f, const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, f) == size;
}

} // namespace

int ReadCurrentMachine() {
    return NsReadCurMachine();
}

MachineFacts CurrentMachineFacts() {
    MachineFacts facts;
    const NsNstPrHead head = NsCurMachineHead();
    const _machine machine = NsCurMachineRecord();
    const NsSetupRecord config = NsConfiguration();
    facts.material = upper(nsfield::str(head.material));
    facts.thickness = head.thickness;
    facts.blankNesting = head.blank_nesting == 1;
    facts.sizeY = machine.size_y;
    // One byte longer than the field and zero-filled, so the copy is terminated even when the
    // model name fills the whole field.
    char model[sizeof machine.model + 1] = {};
    std::memcpy(model, machine.model, sizeof machine.model);
    facts.modelEndsWithL = NsNameEndsWithL(model);
    facts.tableY = config.table_y;
    facts.nestType = config.nest_type;
    facts.legacyFlags = config.legacy_flags;
    return facts;
}

// The limit is in thousandths, like the sheet_y it is compared with. The order of the tests
// decides: a model ending in L uses the machine size even with blank nesting on. With table 50000
// and machine 60000, another model gets 50000 under blank nesting, or with nest type 1 and no
// legacy flags; otherwise it gets 60000.
std::int32_t YSizeLimit(const MachineFacts& m) {
    if (m.modelEndsWithL)
        return m.sizeY;
    if (m.blankNesting)
        return m.tableY;
    if (m.tableY < m.sizeY && m.nestType == 1 && m.legacyFlags == 0)
        return m.tableY;
    return m.sizeY;
}

std::string FormatSheetReal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    // A tiny negative such as -0.0004 rounds to "-0.000"; the sign is dropped so that it reads as
    // zero.
    if (text == "-0.000")
        text = "0.000";
    // Optional digits: no trailing zeros after the point, no lone zero before it.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (text.compare(start, 2, "0.") == 0)
        text.erase(start, 1);
    return text;
}

// Makes room in both vectors, since each new sheet is appended to records_ and to shown_. A false
// result leaves their contents as they were.
bool StockList::reserve(std::size_t records) {
    if (records > allocationLimit_)
        return false;
    try {
        records_.reserve(records);
        shown_.reserve(records);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

StockList::Load StockList::readFile(std::vector<NsStockRecord>& out) const {
    out.clear();
    const std::string& path = NsTablePath(NsPath::STOCKENROLL);
    // A file that opens but is refused by the reader holds a broken count; one that does not open
    // is missing (the list starts empty).
    FILE* probe = path.empty() ? nullptr : textfile::open(path, "rb");
    const bool opens = probe != nullptr;
    if (probe)
        std::fclose(probe);

    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_STOCKENROLL(stream, count))
        return opens ? Load::Broken : Load::Missing;
    // A negative count would turn into a huge unsigned number, which either exceeds the limit or
    // makes reserve throw, so it ends as NoMemory.
    bool room = static_cast<std::size_t>(count) <= allocationLimit_;
    try {
        if (room)
            out.reserve(static_cast<std::size_t>(count));
    } catch (const std::exception&) {
        room = false;
    }
    if (!room) {
        NsClose_STOCKENROLL(stream);
        notice::messageBox(kInsufficientMemory, kMemoryCaption, notice::Buttons::Ok,
                           notice::Icon::Warning);
        return Load::NoMemory;
    }
    for (int i = 0; i < count; ++i) {
        NsStockRecord r{};
        if (!NsRead_STOCKENROLL(r, stream)) {
            // The records not read would be lost by the next rewrite: nothing is written.
            notice::messageBox(kReadFailed, kReadFailedCaption, notice::Buttons::Ok,
                               notice::Icon::Warning);
            NsClose_STOCKENROLL(stream);
            out.clear();
            return Load::Broken;
        }
        out.push_back(r);
    }
    NsClose_STOCKENROLL(stream);
    return Load::Loaded;
}

// All four vectors are emptied first, so any result but Loaded leaves an empty list rather than
// rows from an earlier load.
StockList::Load StockList::load(const MachineFacts& machine) {
    records_.clear();
    shown_.clear();
    loaded_.clear();
    touched_.clear();
    const Load state = readFile(loaded_);
    if (state != Load::Loaded)
        return state;
    if (!reserve(loaded_.size())) {
        loaded_.clear();
        notice::messageBox(kInsufficientMemory, kMemoryCaption, notice::Buttons::Ok,
                           notice::Icon::Warning);
        return Load::NoMemory;
    }
    // r is a copy on purpose: clearing selected for other materials must not reach loaded_, which
    // merged compares with the file as it was read.
    for (NsStockRecord r : loaded_) {
        if (nsfield::text(r.material) == machine.material && r.thickness == machine.thickness) {
            shown_.push_back(records_.size());
        } else {
            r.selected = 0;
        }
        records_.push_back(r);
    }
    // Sized for the loaded records only; sheets added later have no entry, which is why edit and
    // applySelection test the index first.
    touched_.assign(records_.size(), false);
    return Load::Loaded;
}

SheetValues StockList::newSheet(const MachineFacts& machine) const {
    SheetValues s;
    s.material = machine.material;
    char thickness[40];
    // add parses this text back into thousandths, so three decimals keep the thickness exact: 60
    // becomes "0.060" and then 60 again.
    std::snprintf(thickness, sizeof thickness, "%.3f", NsMilliToReal(machine.thickness));
    s.thicknessText = thickness;
    s.x = 0;
    s.y = 0;
    s.trim = 0;
    s.quantity = 1;
    s.shelf = 0;
    return s;
}

// The new sheet starts selected and is shown whatever its material. row receives its place among
// the shown rows, not its index in records_, and is set only on success.
bool StockList::add(const SheetValues& sheet, std::size_t& row) {
    NsStockRecord r{};
    nsfield::setText(r.material, sheet.material, nsfield::Terminator::Optional);
    r.thickness = sRealToMilli(std::strtod(sheet.thicknessText.c_str(), nullptr));
    r.sheet_x = sRealToMilli(sheet.x);
    r.sheet_y = sRealToMilli(sheet.y);
    r.trim = sRealToMilli(sheet.trim);
    r.quantity = sheet.quantity;
    r.shelf = static_cast<std::int16_t>(sheet.shelf);
    r.selected = 1;
    nsfield::setText(r.material_id, sheet.materialId);
    // With room made first, appending cannot fail half-way.
    if (!reserve(records_.size() + 1)) {
        notice::messageBox(kInsufficientMemory, kMemoryCaption, notice::Buttons::Ok,
                           notice::Icon::Warning);
        return false;
    }
    records_.push_back(r);
    shown_.push_back(records_.size() - 1);
    row = shown_.size() - 1;
    return true;
}

// Takes an index into records_, not a shown row. Material, thickness and the selected flag stay as
// they are, so the record keeps its place among the shown rows.
void StockList::edit(std::size_t recordIndex, const SheetValues& sheet) {
    if (recordIndex >= records_.size())
        return;
    NsStockRecord& r = records_[recordIndex];
    if (recordIndex < touched_.size())
        touched_[recordIndex] = true;
    r.sheet_x = sRealToMilli(sheet.x);
    r.sheet_y = sRealToMilli(sheet.y);
    r.trim = sRealToMilli(sheet.trim);
    r.quantity = sheet.quantity;
    r.shelf = static_cast<std::int16_t>(sheet.shelf);
    nsfield::setText(r.material_id, sheet.materialId);
}

// checked runs parallel to the shown rows. The count is judged before the sizes, and the first
// sheet over the limit settles the answer; a sheet exactly as large as the limit passes.
StockList::Verdict StockList::check(const std::vector<bool>& checked,
                                    const MachineFacts& machine) const {
    int count = 0;
    for (std::size_t i = 0; i < shown_.size() && i < checked.size(); ++i)
        if (checked[i])
            ++count;
    if (count == 0)
        return Verdict::NoneChecked;
    if (count > kMaxChecked)
        return Verdict::OverLimit;
    const std::int32_t limit = YSizeLimit(machine);
    for (std::size_t i = 0; i < shown_.size() && i < checked.size(); ++i)
        if (checked[i] && records_[shown_[i]].sheet_y > limit)
            return Verdict::AskLargeSheet;
    return Verdict::Accept;
}

void StockList::applySelection(const std::vector<bool>& checked) {
    for (std::size_t i = 0; i < shown_.size() && i < checked.size(); ++i) {
        const std::size_t index = shown_[i];
        const std::uint8_t selected = checked[i] ? 1 : 0;
        // Only a real change marks the record as touched; marking all shown rows would make merged
        // overwrite another writer's changes to sheets that were left alone here.
        if (records_[index].selected != selected && index < touched_.size())
            touched_[index] = true;
        records_[index].selected = selected;
    }
}

// A record changed here wins over another writer's change; an untouched one follows the file, and
// is dropped if the file has become too short to hold it. Say A, B, C were loaded, another process
// changed B and appended D, and here C was edited and E added: the result is A, their B, our C, D,
// E.
std::vector<NsStockRecord> StockList::merged(const std::vector<NsStockRecord>& current) const {
    const auto same = [](const NsStockRecord& a, const NsStockRecord& b) {
        // Compares all bytes, so a change to any field counts, including the selected flag.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const std::size_t loaded = std::min(loaded_.size(), records_.size());
    std::vector<NsStockRecord> out;
    out.reserve(current.size() + records_.size());
    for (std::size_t i = 0; i < loaded; ++i) {
        const bool theirs = i >= current.size() || !same(current[i], loaded_[i]);
        if (!theirs || touched_[i])
            out.push_back(records_[i]);
        else if (i < current.size())
            out.push_back(current[i]);
    }
    for (std::size_t i = loaded; i < current.size(); ++i)
        out.push_back(current[i]); // added by another writer meanwhile
    for (std::size_t i = loaded; i < records_.size(); ++i)
        out.push_back(records_[i]); // added here
    return out;
}

bool StockList::write(const std::string& caption) const {
    const std::string& path = NsTablePath(NsPath::STOCKENROLL);
    // Other processes may have written the list since it was loaded: under the lock of its folder
    // the list is read again and this list's changes are merged into it.
    textfile::UpdateLock lock;
    // Declared after the lock and so destroyed before it: the replacement is finished or dropped
    // while the folder is still locked.
    textfile::Replacement file;
    if (path.empty() || !lock.lock(path) || !file.begin(path, "wb")) {
        notice::messageBox(kCannotUpdate, caption, notice::Buttons::Ok, notice::Icon::Warning);
        return false;
    }
    std::vector<NsStockRecord> current;
    // A file that does not exist is no failure: current stays empty and the merge goes on without
    // it.
    if (winpath::exists(path) && readFile(current) != Load::Loaded)
        return false; // the message was shown; the file stays as it is
    const std::vector<NsStockRecord> records = merged(current);
    // Holds the place of the record count at the head of the file; the real count is written over
    // it once all records are out.
    const std::int32_t zero = 0;
    if (!writeAll(file.file(), &zero, sizeof zero)) {
        showFileError(path, errno);
        return false;
    }
    for (const NsStockRecord& r : records)
        if (!NsWrite_STOCKENROLL(r, file.file()))
            return false; // the data library showed the failure; the old file stays
    const std::int32_t count = static_cast<std::int32_t>(records.size());
    if (std::fseek(file.file(), 0, SEEK_SET) != 0 || !writeAll(file.file(), &count, sizeof count)) {
        showFileError(path, errno);
        return false;
    }
    if (!file.commit()) {
        showFileError(path, errno);
        return false;
    }
    return true;
}

} // namespace stockpick
