// Insertion of lines for chosen part files and deletion of the highlighted lines, with the
// services they use (the grid, the installed part-file converter) and the selected-file list.
#include "workbench/entry/entryedit.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/staging.h"

#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

class NoGrid : public EntryGrid {
  public:
    int CurrentRow() override { return 1; }
    std::vector<int> HighlightedLines() override { return {}; }
    void ResetEntryGrid() override {}
    void FillEntryGrid(int) override {}
};

} // namespace

namespace {

EntryGrid*& installedGrid() {
    static EntryGrid* grid = nullptr;
    return grid;
}

PartConverter*& installedConverter() {
    static PartConverter* converter = nullptr;
    return converter;
}

std::vector<std::string>& selectedFiles() {
    static std::vector<std::string> files;
    return files;
}

PartConverter& converter() {
    static PartConverter workbench;
    return installedConverter() ? *installedConverter() : workbench;
}

} // namespace

PartConverter& CurrentPartConverter() {
    return converter();
}

namespace {

bool exists(const std::string& path) {
    return winpath::exists(path);
}

// Decides where the part information of entry `e` (a path without extension) comes from and
// reads it; false when the entry is to be skipped (after a message).
bool readPartInfo(const std::string& e, PartInfo& info) {
    const EntrySettings& settings = WorkbenchEntrySettings();
    const std::string machineFile = e + ToolFileExtension();
    if (exists(machineFile) && settings.fileTypeIndex == 0)
        return converter().LoadGmtHead(machineFile, info);
    if (exists(e + ".dxf") || exists(e + ".krq") || exists(e + ".prt")) {
        info = PartInfo(); // a drawing: nothing is known of the part yet
        return true;
    }
    const std::string nc = e + settings.ncExtension;
    const bool ncExists = exists(nc);
    if (!ncExists && !exists(e)) {
        entry::messagef("File does not exist\n%s", e.c_str());
        return false;
    }
    std::string converted;
    const int result = converter().ConvertNcToWorkFolder(ncExists ? nc : e, converted);
    if (result == 0)
        return false;
    if (result != 9)
        return converter().LoadGmtHead(converted, info);
    return true;
}

// The extension text and file kind of a new line of the given file-type index.
void setFileKind(PartsData& line, int typeIndex) {
    const int mode = GetNestingMode();
    line.source_mode = static_cast<std::uint8_t>(mode);
    line.file_kind = static_cast<std::uint8_t>(typeIndex);
    std::string ext;
    switch (typeIndex) {
    case kPartKindModeGcode:
        ext = mode == 2 ? "LCD" : "GCD";
        line.file_kind = mode == 2 ? kPartKindLcd : kPartKindGcd;
        break;
    case kPartKindOwnExtension: {
        const std::string& nc = WorkbenchEntrySettings().ncExtension;
        ext = !nc.empty() && nc[0] == '.' ? nc.substr(1) : nc;
        break;
    }
    case kPartKindDxf:
        ext = "DXF";
        break;
    case kPartKindKrq:
        ext = "KRQ";
        break;
    case kPartKindPrt:
        ext = "PRT";
        break;
    default:
        break;
    }
    nsfield::setText(line.extension, ext.substr(0, std::min<std::size_t>(ext.size(), 13)));
}

std::string cut(const std::string& text, std::size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

} // namespace

EntryGrid* SetEntryGrid(EntryGrid* grid) {
    EntryGrid* previous = installedGrid();
    installedGrid() = grid;
    return previous;
}

void FillEntryGrid(int row) {
    entry::grid().FillEntryGrid(row);
}

EntryGrid& entry::grid() {
    static NoGrid none;
    return installedGrid() ? *installedGrid() : none;
}

EntryGrid* InstalledEntryGrid() {
    return installedGrid();
}

PartConverter* SetPartConverter(PartConverter* converter) {
    PartConverter* previous = installedConverter();
    installedConverter() = converter;
    return previous;
}

const std::vector<std::string>& SelectedFiles() {
    return selectedFiles();
}

void ClearSelectedFiles() {
    selectedFiles().clear();
}

bool AddSelectedFile(std::string_view path) {
    if (selectedFiles().size() >= static_cast<std::size_t>(kMaxSelectedFiles))
        return false;
    selectedFiles().emplace_back(path);
    return true;
}

void AddPartsFromList() {
    const std::vector<std::string>& list = selectedFiles();
    if (list.empty())
        return;
    EntryGrid& grid = entry::grid();
    PartsTable& table = CurrentParts();
    if (table.count + static_cast<long long>(list.size()) > GetPartsLimit()) {
        ShowPartsLimit();
        grid.FillEntryGrid(grid.CurrentRow());
        return;
    }
    const NsSetupRecord& config = NsConfiguration();
    const int startRow = grid.CurrentRow();
    int added = 0;
    bool mixed = false;
    for (const std::string& e : list) {
        // The path field holds 238 characters: a longer path cannot be kept and is refused
        // before any line is opened.
        if (e.size() >= sizeof(PartsData::part_path)) {
            entry::messagef("The part path is too long\n%s", e.c_str());
            continue;
        }
        // A parts-entry file separates its fields by commas and takes a line led by a blank or
        // "(" for a comment: such a path could never be saved and loaded again.
        if (!HasNoComma(e) || e.empty() || e[0] == ' ' || e[0] == '(') {
            entry::messagef("The part path cannot be kept in a parts-entry file\n%s", e.c_str());
            continue;
        }
        PartInfo info;
        if (!readPartInfo(e, info))
            continue;
        if (!HasNoComma(info.material)) {
            entry::messagef("The material cannot be kept in a parts-entry file\n%s",
                            info.material.c_str());
            continue;
        }
        const int at = ShiftPartsData(startRow - 1 + added);
        if (at < 0)
            continue;
        PartsData line;
        std::memset(static_cast<void*>(&line), 0, sizeof line);
        nsfield::setText(line.part_path, e);
        setFileKind(line, WorkbenchEntrySettings().fileTypeIndex);
        NsPartsRecord& r = line.record;
        nsfield::setText(r.part_name, cut(info.name, 20));
        r.common_cut = config.nest_type == 1 ? 0 : 'N';
        r.rotation = config.rotation_default;
        r.sequence = 'P';
        nsfield::setText(r.material, cut(info.material, 6));
        r.thickness = info.thickness;
        nsfield::setText(r.machine, entry::upper(cut(info.machine, 8)));
        std::memcpy(static_cast<void*>(&table[at]), &line, sizeof line);
        if (table.count > 1 && DiffersInMaterial(table[at == 0 ? 1 : 0], table[at]))
            mixed = true;
        if (added == 0)
            AddUndo_InsertLine(at, line);
        else
            AddUndo_InsertLine_More(at, line);
        ++added;
    }
    grid.FillEntryGrid(startRow);
    if (mixed)
        entry::message("Incompatible material type / thickness ");
}

int DeleteSelectedLines() {
    PartsTable& table = CurrentParts();
    EntryGrid& grid = entry::grid();
    if (table.count <= 0)
        return 0;
    std::set<int> highlighted;
    for (int line : grid.HighlightedLines())
        if (line >= 0 && line < table.count)
            highlighted.insert(line);
    if (highlighted.empty())
        return 0;
    int deleted = 0;
    int lowest = 0;
    for (auto it = highlighted.rbegin(); it != highlighted.rend(); ++it) {
        const int index = *it;
        PartsData copy;
        std::memcpy(static_cast<void*>(&copy), &table[index], sizeof copy);
        // Only a line that was removed goes into the history, so that undo never doubles one.
        if (!ShiftPartsData_Delete(index))
            continue;
        if (deleted == 0)
            AddUndo_DeleteLine(index, copy);
        else
            AddUndo_DeleteLine_More(index, copy);
        ++deleted;
        lowest = index;
    }
    if (deleted != static_cast<int>(highlighted.size()))
        entry::message("Internal Error\nDEL 1");
    if (deleted == 0)
        return 0;
    grid.ResetEntryGrid();
    grid.FillEntryGrid(lowest + 1);
    return 1;
}

void entry::resetEditState() {
    selectedFiles().clear();
    installedGrid() = nullptr;
    installedConverter() = nullptr;
    resetEditHistories();
}
