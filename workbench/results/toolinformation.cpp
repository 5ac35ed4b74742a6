// What the tool information dialogs do, and the rows of the nested parts list.
#include "workbench/results/toolinformation.h"

#include "workbench/entry/gmtfile.h"
#include "workbench/results/hitorderqud.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/resultsinternal.h"
#include "workbench/results/usedtools.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nslists.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include <cstdint>
#include <ctime>

namespace {

// The mark NsNtpGetQnty counts a selected pattern by.
constexpr std::uint8_t kSelectedMark = 251;

// Shared by showSelectedPatterns, editPriorities and prepareQuadrant, which end with this message
// when no pattern has its box checked.
const char* const kNeedSelection = "At least one pattern has to be selected";

// Only the value 1 counts as selected; another value of present reads as not selected. The index
// is not checked, so callers keep it from 0 to Patterns().count() - 1.
bool patternSelected(int index) {
    return Patterns().records[static_cast<std::size_t>(index)].present == 1;
}

std::string nstPspPathOfTools() {
    std::string path;
    NsGetNstPspPath(path);
    return path;
}

// Marks the patterns of `kind` (1 = taken into account), computes the nested quantities (kind 2
// counts the selected patterns) and builds the used-tool list; `records` the quantity records
// read. The result of BuildUsedToolList.
int collectUsedTools(int kind, int pattern, int& records) {
    const int n = Patterns().count();
    // BuildUsedToolList takes no argument: the choice of patterns reaches it through this shared
    // table, which is therefore refilled for the current pattern count before the call.
    std::vector<std::uint8_t>& marks = ToolPatternMarks();
    marks.assign(static_cast<std::size_t>(n), 0);
    std::vector<std::uint8_t> selected(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const bool isSelected = patternSelected(i);
        // The marks follow the kind, while `selected` follows the check boxes whatever the kind.
        // With three patterns, the second one checked and kind kQntyOnePattern for pattern 0, the
        // marks are 1, 0, 0 and `selected` is 0, 251, 0.
        const bool taken = kind == kQntyOnePattern    ? i == pattern
                           : kind == kQntyAllPatterns ? true
                                                      : isSelected;
        marks[static_cast<std::size_t>(i)] = taken ? 1 : 0;
        if (isSelected)
            selected[static_cast<std::size_t>(i)] = kSelectedMark;
    }
    std::vector<std::int32_t> quantities;
    records = 0;
    NsNtpGetQnty(quantities, records, kind, pattern, selected);
    return BuildUsedToolList();
}

} // namespace

std::string ToolVersionTag() {
    return NsConfiguration().wkt_tool_change == 1 ? "ver5.0" : "";
}

// The bool becomes 1 or 0 because the KWB calls below take it as an int.
int CurrentMachineIsKalder() {
    return NsIsKalderMachine(NsCurMachineRecord().model, 8) ? 1 : 0;
}

ToolInformationDocument::ToolInformationDocument(int pattern) : pattern_(pattern) {}

bool ToolInformationDocument::anyPatternSelected() {
    for (int i = 0; i < Patterns().count(); ++i)
        if (patternSelected(i))
            return true;
    return false;
}

int ToolInformationDocument::collect(int kind) {
    // The record count is dropped here; NestedPartsList::compute keeps it, since its grid is sized
    // by it.
    int records = 0;
    return collectUsedTools(kind, pattern_, records);
}

// Shows the shared list as the last collect left it, so a caller runs collect first. An empty list
// ends in a message, without the component being opened.
void ToolInformationDocument::showUsedTools(void* parent) {
    UsedToolTable& list = UsedTools();
    if (list.count <= 0) {
        results::message("No Used Tool");
        return;
    }
    // The component reads the list up to its first record without a tool number.
    if (list.count < kNsToolTableSize)
        list.tools[list.count].tool_no = 0;
    const std::string version = ToolVersionTag();
    const std::string psp = nstPspPathOfTools();
    KWBUsedToolSP(parent, 0, list.tools, CurrentMachineIsKalder(), version.c_str(), psp.c_str());
}

void ToolInformationDocument::showOnePattern(void* parent) {
    collect(kQntyOnePattern);
    showUsedTools(parent);
}

void ToolInformationDocument::showAllPatterns(void* parent) {
    collect(kQntyAllPatterns);
    showUsedTools(parent);
}

// The marks and the used-tool list are rebuilt before the selection is tested, so they have
// changed even when the message ends the call.
void ToolInformationDocument::showSelectedPatterns(void* parent) {
    collect(kQntyMarkedPatterns);
    if (!anyPatternSelected()) {
        results::message(kNeedSelection);
        return;
    }
    showUsedTools(parent);
}

void ToolInformationDocument::editPriorities(void* parent) {
    if (!anyPatternSelected()) {
        results::message(kNeedSelection);
        return;
    }
    // An empty result ends the edit without a message, unlike showUsedTools, which reports it.
    if (!collect(kQntyMarkedPatterns))
        return;
    // The unused tools are gathered before the dialog runs and go, with its answer, to
    // ApplyToolPriorities.
    std::vector<_tools> unused = UnusedMachineTools();
    const std::string version = ToolVersionTag();
    const std::string psp = nstPspPathOfTools();
    // A unit text starting with 'E' passes 1 for inch; another first letter passes 0.
    const int inch = NsCurMachineRecord().unit[0] == 'E' ? 1 : 0;
    const int changed =
        KWBToolPrioritySP(parent, 0, UsedTools().tools, CurrentMachineIsKalder(), inch,
                          version.c_str(), &NsCurMachineRecord(), psp.c_str());
    ApplyToolPriorities(changed, unused);
}

bool ToolInformationDocument::prepareQuadrant() {
    if (!anyPatternSelected()) {
        results::message(kNeedSelection);
        return false;
    }
    // The slots are reset before HITORDER.QUD is read, so a slot that the reading leaves alone
    // holds '0' and a blank instead of the values of an earlier dialog.
    HitOrderSlots& slots = HitOrderSettings();
    for (int s = 0; s < kHitOrderSlots; ++s) {
        slots.quadrant[s] = '0';
        slots.direction[s] = ' ';
    }
    ClearUsedToolList(UsedTools());
    ReadHitOrderQud();
    // The result is not tested: with a pattern selected the answer is true, even if the tool list
    // came out empty.
    collect(kQntyMarkedPatterns);
    return true;
}

// ---- the nested parts list ----------------------------------------------------------------

const char* const kNestedPartsHeads[kNestedPartsCols] = {"No.", "File Name", "Parts No.", "Qnty",
                                                         "Bin"};
// The widths add up to 6300 twips, which is 4.375 inches at 1440 twips an inch.
const int kNestedPartsWidths[kNestedPartsCols] = {500, 2800, 1800, 600, 600};

// The quantities are computed before the rows are picked. The rows are indexes into the shared
// NestedParts() table, not copies, so compute has to run again once that table changes; otherwise
// cellText would show other parts or reach past its end.
void NestedPartsList::compute(int kind) {
    collectUsedTools(kind, pattern_, records_);
    parts_.clear();
    const NestedPartsTable& table = NestedParts();
    for (int i = 0; i < table.count(); ++i)
        if (table.parts[static_cast<std::size_t>(i)].nested != 0)
            parts_.push_back(i);
}

// Sized by quantity records, not by partCount(): 10 records or fewer give 11 rows, 11 records give
// 12. Rows past the parts stay blank through cellText.
int NestedPartsList::gridRows() const {
    return records_ > 10 ? records_ + 1 : 11;
}

std::string NestedPartsList::cellText(int row, int col) const {
    // Row 0 and the filler rows of a short list end here, which also keeps row - 1 inside parts_.
    if (row < 1 || row > partCount())
        return std::string();
    const NestedPart& part =
        NestedParts().parts[static_cast<std::size_t>(parts_[static_cast<std::size_t>(row - 1)])];
    switch (col) {
    case 0:
        return NsFormat("%3d", row);
    case 1: {
        std::string name = part.name;
        // Outside blank nesting the record names the staged work file; the list of its table
        // gives the file the operator entered.
        std::string longName;
        if (NsCurMachineHead().blank_nesting != 1 &&
            GetLongName(part.name.c_str(), part.record.filler != 0 ? 1 : 0, longName) &&
            !longName.empty())
            name = longName;
        if (part.rotated == 'R')
            name += " (R)";
        return name;
    }
    case 2:
        return part.partNumber;
    case 3:
        return NsFormat("%d", part.nested);
    case 4:
        return NsFormat("%d", part.record.unloader);
    default:
        return std::string();
    }
}

std::string QuadrantPrintDate() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local structure, so the result does not depend on the static buffer
    // that localtime shares. The formatted text has 17 characters and fits the 32 of the buffer.
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}
