// The edit history of the parts-entry lists: 16 steps of line edits, insertions and deletions per
// list, undo and redo, and the removal of a setup-data program's files when its line is deleted.
#include "workbench/entry/entryedit.h"

#include "workbench/entry/entryinternal.h"

#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

struct EditLineCopy {
    int index = 0;
    PartsData before{};
    PartsData after{};
};

// One step: a line edit, or the lines of one insertion or deletion.
struct EditStep {
    int kind = kEditLine;
    std::vector<EditLineCopy> lines;
};

struct EditHistory {
    std::vector<EditStep> steps; // steps[0, top): position of them are done
    int position = 0;
    int top = 0;
};

struct Histories {
    EditHistory shown; // the history of the list being shown
    EditHistory kept;  // the history of the other list
    bool fillerShown = false;
};

Histories& histories() {
    static Histories instance;
    return instance;
}

EditHistory& history() {
    return histories().shown;
}

// Stores a new step at the position: later steps can no longer be redone, and with 16 steps done
// the oldest is dropped.
void addStep(EditStep step) {
    EditHistory& h = history();
    h.steps.resize(static_cast<std::size_t>(h.position));
    if (h.position >= kEditHistorySteps) {
        h.steps.erase(h.steps.begin());
        h.position = kEditHistorySteps - 1;
    }
    h.steps.push_back(std::move(step));
    h.position = static_cast<int>(h.steps.size());
    h.top = h.position;
}

void startStep(int kind, int index, const PartsData& before, const PartsData* after) {
    EditStep step;
    step.kind = kind;
    EditLineCopy copy;
    copy.index = index;
    std::memcpy(static_cast<void*>(&copy.before), &before, sizeof before);
    if (after)
        std::memcpy(static_cast<void*>(&copy.after), after, sizeof *after);
    step.lines.push_back(copy);
    addStep(std::move(step));
}

void joinStep(int kind, int index, const PartsData& record) {
    EditHistory& h = history();
    if (h.position == 0 || h.steps[static_cast<std::size_t>(h.position - 1)].kind != kind ||
        h.position != h.top) {
        startStep(kind, index, record, nullptr);
        return;
    }
    EditLineCopy copy;
    copy.index = index;
    std::memcpy(static_cast<void*>(&copy.before), &record, sizeof record);
    h.steps[static_cast<std::size_t>(h.position - 1)].lines.push_back(copy);
}

// ---- the files of a part fetched from the setup-data server ----

// Such parts lie in the "~STORDEX" folder below the work base folder, where the workbench put
// them: only there, and only for a plain name, are its files removed; a part of a folder of the
// user that happens to have that name keeps its files. The path is resolved first (both
// separators, "." and ".."), so that a line naming a file elsewhere through our folder removes
// nothing.
void removeSetupDataFiles(const PartsData& record) {
    const std::string given(nsfield::text(record.part_path));
    const std::string& base = WorkbenchEntrySettings().workBaseFolder;
    if (given.empty() || base.empty() || given.find_first_of("*?") != std::string::npos)
        return;
    const std::string own = winpath::absolute(base + "~STORDEX");
    const std::string path = winpath::absolute(given);
    const std::size_t slash = path.find_last_of('\\');
    if (own.empty() || slash == std::string::npos ||
        !entry::equalsNoCase(path.substr(0, slash), own))
        return;
    const std::string name = path.substr(slash + 1);
    if (name.empty())
        return;
    // Every companion "name.*" goes: our folder is listed and each entry compared with the name
    // and its dot, without case, so that no wildcard of the line reaches the file system.
    const std::string prefix = name + ".";
    for (const winpath::Entry& e : winpath::list(own + "\\*")) {
        if (e.folder || e.name.size() <= prefix.size() ||
            !entry::equalsNoCase(e.name.substr(0, prefix.size()), prefix))
            continue;
        winpath::removeFile(own + "\\" + e.name);
    }
}

// ---- undo and redo ----

std::vector<EditLineCopy> sortedLines(const EditStep& step, bool ascending) {
    std::vector<EditLineCopy> lines = step.lines;
    std::stable_sort(lines.begin(), lines.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.index < b.index : a.index > b.index;
    });
    return lines;
}

int lowestIndex(const EditStep& step) {
    int lowest = step.lines.empty() ? 0 : step.lines.front().index;
    for (const EditLineCopy& line : step.lines)
        lowest = std::min(lowest, line.index);
    return lowest;
}

void putLine(int index, const PartsData& copy) {
    if (index < 0 || index >= kPartsTableSize)
        return;
    std::memcpy(static_cast<void*>(&CurrentParts()[index]), &copy, sizeof copy);
}

void removeLines(const EditStep& step) {
    for (const EditLineCopy& line : sortedLines(step, false))
        ShiftPartsData_Delete(line.index);
    entry::grid().ResetEntryGrid();
    entry::grid().FillEntryGrid(lowestIndex(step) + 1);
}

void reopenLines(const EditStep& step) {
    for (const EditLineCopy& line : sortedLines(step, true)) {
        const int at = ShiftPartsData(line.index);
        if (at >= 0)
            putLine(at, line.before);
    }
    entry::grid().FillEntryGrid(lowestIndex(step) + 1);
}

} // namespace

void AddUndo_EditLine(int index, const PartsData& before, const PartsData& after) {
    startStep(kEditLine, index, before, &after);
}

void AddUndo_InsertLine(int index, const PartsData& record) {
    startStep(kEditInsert, index, record, nullptr);
}

void AddUndo_InsertLine_More(int index, const PartsData& record) {
    joinStep(kEditInsert, index, record);
}

void AddUndo_DeleteLine(int index, const PartsData& record) {
    startStep(kEditDelete, index, record, nullptr);
    removeSetupDataFiles(record);
}

void AddUndo_DeleteLine_More(int index, const PartsData& record) {
    joinStep(kEditDelete, index, record);
    removeSetupDataFiles(record);
}

void Undo() {
    EditHistory& h = history();
    if (h.position <= 0)
        return;
    const EditStep step = h.steps[static_cast<std::size_t>(--h.position)];
    switch (step.kind) {
    case kEditLine:
        for (const EditLineCopy& line : step.lines)
            putLine(line.index, line.before);
        entry::grid().FillEntryGrid(entry::grid().CurrentRow());
        break;
    case kEditInsert:
        removeLines(step);
        break;
    case kEditDelete:
        reopenLines(step);
        break;
    }
}

void Redo() {
    EditHistory& h = history();
    if (h.position >= h.top)
        return;
    const EditStep step = h.steps[static_cast<std::size_t>(h.position)];
    switch (step.kind) {
    case kEditLine:
        for (const EditLineCopy& line : step.lines)
            putLine(line.index, line.after);
        entry::grid().FillEntryGrid(entry::grid().CurrentRow());
        break;
    case kEditInsert:
        reopenLines(step);
        break;
    case kEditDelete:
        removeLines(step);
        break;
    }
    ++h.position;
}

void ClearEditHistory() {
    history() = EditHistory();
}

bool CanUndo() {
    return history().position > 0;
}

bool CanRedo() {
    return history().position < history().top;
}

void SwapEditHistory(bool toFiller) {
    Histories& all = histories();
    if (all.fillerShown == toFiller)
        return;
    std::swap(all.shown, all.kept);
    all.fillerShown = toFiller;
}

void entry::resetEditHistories() {
    histories() = Histories();
}
