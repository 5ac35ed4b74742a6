// What dialogs 141 (sheet patterns), 146 and 132 show and change.
#include "datamanager/dialogs/sheetdialogs.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/smalldialogs.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace nstplan {

namespace {

// Turns schedule and pattern files into what the dialogs show, without touching a window. The two
// fillers set the columns, start with 25 rows and write one record per row from row 1 on, and this
// helper adds a row when the index reaches the row count. SetupSheet::Load() gathers display texts
// by control id; Store() does not use them but reads the .GMT again, replaces two fields of its
// head and writes it back. The sizes in the .SCH and .GMT records are whole thousandths, hence the
// divisions by 1000.
void growSheetList(ListGrid& grid, int i) {
    if (i >= grid.rows())
        grid.setRows(i + 1);
}

} // namespace

void FillSheetPartsList(ListGrid& grid, FILE* sch, const NsSchHead& head) {
    using Align = GridColumn::Align;
    grid.setColumns({{"No", 600, "", Align::Center},
                     {"File Name ", 2700, "", Align::Left},
                     {"Part No.", 2700, "", Align::Left},
                     {"Quantity", 900, "", Align::Default},
                     {"Bin", 500, "", Align::Default},
                     {"X-Size", 900, "######.000", Align::Default},
                     {"Y-Size", 900, "######.000", Align::Default},
                     {"Ratio %", 900, "###.0", Align::Default},
                     {"Area", 900, "###.000", Align::Default}});
    grid.setRows(25);
    const double sheetX = head.sheet_x / 1000.0;
    const double sheetY = head.sheet_y / 1000.0;
    const bool english = head.unit == 'E';
    for (int i = 1; i <= head.record_count; ++i) {
        // The first 25 rows have the indexes 0 to 24, so the 25th record is the first to enlarge
        // the grid.
        growSheetList(grid, i);
        NsSchRecord r{};
        // A failed read ends the list with a message; the rows filled so far stay.
        if (!NsRead_NSTSCH(r, sch)) {
            disp_error(" NsRead_NSTSCH() error ");
            break;
        }
        std::string folder, file;
        NsSplitPath(folder, file, nsfield::str(r.part_path));
        const double partArea = r.part_area / 1000.0;
        // The share of the sheet that all pieces of this part cover. An area of 72 with quantity 4
        // on a sheet of 48 by 96 gives 288 / 4608, or 6.25 percent.
        const double ratio = partArea * r.quantity / (sheetX * sheetY) * 100.0;
        // Square inches become square feet and square millimetres become square metres: 288 square
        // inches show as 2, and 1000000 square millimetres as 1.
        const double area = partArea * r.quantity * (english ? 1.0 / 144.0 : 0.000001);
        grid.setCellBold(i, 0, true);
        // The number comes from the record, not from the row; a filler part with order number 3
        // shows as "3F".
        grid.setText(i, 0, NsFormat(r.filler ? "%dF" : "%d", r.order_number));
        grid.setText(i, 1, file);
        grid.setText(i, 2, nsfield::str(r.part_number));
        grid.setText(i, 3, NsFormat("%d", r.quantity));
        grid.setText(i, 4, NsFormat("%d", r.bin));
        grid.setText(i, 5, NsFormat("%f", r.size_x / 1000.0));
        grid.setText(i, 6, NsFormat("%f", r.size_y / 1000.0));
        grid.setText(i, 7, NsFormat("%f", ratio));
        grid.setText(i, 8, NsFormat("%f", area));
    }
    grid.select(1, 0);
}

bool FillPartsStatus(ListGrid& grid, const std::string& scheduleName) {
    using Align = GridColumn::Align;
    grid.setColumns({{"No", 600, "", Align::Center},
                     {"File Name", 2700, "", Align::Left},
                     {"Part No.", 2700, "", Align::Left},
                     {"Quantity", 900, "", Align::Default},
                     {"Nested", 900, "", Align::Default},
                     {"Remain", 900, "", Align::Default}});
    grid.setRows(25);
    FILE* f = nullptr;
    std::string version;
    const int opened = OpenScheduleResults(scheduleName, f, version);
    // A negative code returns false, which makes the dialog close; 0 returns true and leaves the
    // list without parts. Past this point f is open and each way out has to close it.
    if (opened <= 0)
        return opened == 0;
    std::vector<std::string> head;
    if (!ReadResHead(f, version, head)) {
        disp_error("Read .RES file header record error");
        std::fclose(f);
        // True although the head could not be read: the message was shown, and the dialog opens
        // with its columns but no parts.
        return true;
    }
    // A head with too few fields counts as 0 parts of that kind, and so does a field that is not a
    // number.
    const int regular = head.size() > 3 ? std::atoi(head[3].c_str()) : 0;
    const int fillers = head.size() > 4 ? std::atoi(head[4].c_str()) : 0;
    for (int i = 0; i < regular + fillers; ++i) {
        ResPartLine part;
        // Fewer lines than the head announces end the list without a message.
        if (!ReadResPartLine(f, version, part))
            break;
        const std::string& file = part.file;
        const std::string& partNumber = part.partNumber;
        const long quantity = part.quantity;
        const long nested = part.nested;
        const int row = i + 1;
        growSheetList(grid, row);
        grid.setCellBold(row, 0, true);
        // The regular parts come first and the fillers after them, each counted from 1: with 5
        // regular parts, i = 4 shows "5" and i = 5 shows "1F".
        grid.setText(row, 0,
                     i < regular ? NsFormat("%d", i + 1) : NsFormat("%dF", i - regular + 1));
        grid.setText(row, 1, Upper(file));
        grid.setText(row, 2, partNumber);
        grid.setText(row, 3, NsFormat("%ld", quantity));
        grid.setText(row, 4, NsFormat("%ld", nested));
        // More pieces nested than ordered show as a surplus with a plus sign: 10 ordered and 12
        // nested give "+ 2", while 7 nested give "3".
        grid.setText(row, 5,
                     nested > quantity ? NsFormat("+ %ld", nested - quantity)
                                       : NsFormat("%ld", quantity - nested));
    }
    std::fclose(f);
    return true;
}

SetupSheet::SetupSheet(std::string toolFile, std::string schPath)
    : toolFile_(std::move(toolFile)), schPath_(std::move(schPath)) {}

// An id without a text gives an empty string, so callers may ask for any box, even after a Load()
// that failed.
std::string SetupSheet::text(int id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

void SetupSheet::Load() {
    texts_.clear();
    texts_[kIdcFile] = Upper(toolFile_);
    FILE* sch = nullptr;
    NsSchHead schHead{};
    // Only the head is needed, so the file is closed at once. A failure here is reported but does
    // not stop the .GMT from being read.
    if (NsOpen_r_NSTSCH(sch, schHead, schPath_)) {
        NsClose_NSTSCH(sch);
        texts_[kIdcMaterial] = nsfield::str(schHead.material);
        texts_[kIdcMaterialId] = nsfield::str(schHead.material_id);
    } else {
        disp_error(" .SCH read error ! ");
    }
    NsGmtHead h{};
    FILE* f = textfile::open(toolFile_, "rb");
    // A file shorter than one head counts as a failure, just like one that can't be opened. The
    // file name and the texts from the .SCH then remain.
    const bool read = f && std::fread(&h, sizeof h, 1, f) == 1;
    if (f)
        std::fclose(f);
    if (!read) {
        disp_error(" .GMT open error !");
        return;
    }
    // Three decimals in the unit of the file: 48500 shows as "48.500".
    auto length = [](std::int32_t thousandths) { return NsFormat("%4.3f", thousandths / 1000.0); };
    texts_[kIdcSheetX] = length(h.sheet_x);
    texts_[kIdcSheetY] = length(h.sheet_y);
    texts_[kIdcThickness] = length(h.thickness);
    for (int k = 0; k < 4; ++k)
        texts_[kIdcClamp1 + k] = length(h.clamp_x[k]);
    texts_[kIdcMachineParameter] = nsfield::str(h.machine_name);
    texts_[kIdcUnit] = h.unit == 'E' ? "ENGLISH" : "METRIC";
    texts_[kIdcProgrammer] = nsfield::str(h.programmer);
    texts_[kIdcComment] = nsfield::str(h.comment);
    texts_[kIdcBlockSkip] = h.block_delete == 'Y' ? "YES" : "NO ";
    texts_[kIdcParts] = NsFormat("%d", h.parts);
    texts_[kIdcDate] = nsfield::str(h.date);
    texts_[kIdcPartNumber] = nsfield::str(h.part_number);
    texts_[kIdcMultiple] = NsFormat("%c", h.multi_part_kind);
}

namespace {

// How many of the three optional blocks after the entries the file holds whole, so that the file
// is written back with the same blocks and no more.
int blocksHeld(const std::string& path, const NsGmtHead& head) {
    const std::optional<std::string> host = winpath::toHost(path);
    std::error_code ec;
    const std::uintmax_t size = host ? std::filesystem::file_size(*host, ec) : 0;
    // A path that can't be converted, or a size that can't be read, counts as no blocks.
    if (!host || ec)
        return 0;
    // Where the first optional block would start: after the tool table and the entries, whose
    // counts come from the head.
    std::uintmax_t at = static_cast<std::uintmax_t>(kNsGmtToolsAt) +
                        sizeof(_tools) * static_cast<std::uintmax_t>(head.tool_count) +
                        sizeof(NsGmtEntry) * static_cast<std::uintmax_t>(head.entry_count);
    int held = 0;
    for (std::uintmax_t block : {sizeof(NsGmtBlock1), sizeof(NsGmtBlock2), sizeof(NsGmtBlock3)}) {
        // The blocks follow each other in a fixed order, so the first one that does not fit ends
        // the count. With the first block whole and half of the second, the result is 1.
        if (at + block > size)
            break;
        at += block;
        ++held;
    }
    return held;
}

// A text into a fixed field: at most its width, zero bytes after a shorter text.
template <std::size_t N> void putZeroPadded(char (&field)[N], const std::string& text) {
    // Clearing the whole field first removes the rest of a longer old text. A text of exactly N
    // characters or more fills the field and leaves no zero byte at its end.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

} // namespace

// Everything apart from the two texts goes back as it was just read from the file, which is why
// all sections are loaded although only the head changes.
bool SetupSheet::Store(const std::string& programmer, const std::string& comment) {
    NsGmtHead head{};
    _machine machine{};
    _tools tools[kNsToolTableSize]{};
    NsGmtEntry entries[kNsGmtEntryCapacity]{};
    NsGmtBlock1 block1{};
    NsGmtBlock2 block2{};
    NsGmtBlock3 block3{};
    if (NsReadGmtFull(toolFile_, &head, &machine, tools, entries, &block1, &block2, &block3) != 0) {
        DropPendingError();
        disp_error(NsFormat("Fail to read original GMT file: %s", toolFile_.c_str()).c_str());
        return false;
    }
    // Counted before the write, while the file still has its old length.
    const int held = blocksHeld(toolFile_, head);
    putZeroPadded(head.programmer, programmer);
    putZeroPadded(head.comment, comment);
    // A null pointer stands for a block the file did not hold; passing the zeroed buffer instead
    // would add it. With held = 2 the first two blocks are passed on and the third is null.
    if (NsWriteGmtFull(toolFile_, &head, &machine, tools, entries, held > 0 ? &block1 : nullptr,
                       held > 1 ? &block2 : nullptr, held > 2 ? &block3 : nullptr) != 0) {
        disp_error(NsFormat("Fail to write GMT file: %s", toolFile_.c_str()).c_str());
        return false;
    }
    return true;
}

} // namespace nstplan
