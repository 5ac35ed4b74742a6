// The parts-entry grid's title-row sort and change, the edit rules and the status texts.
#include "workbench/entry/gridmouse.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entrydialogs.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "outside/autocamlib/autocamlib.h"
#include "outside/kwbtoolchange/kwbtoolchange.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The sort key of the file name: the text after the last backslash, else after the last colon.
bool fileNameKey(const PartsData& line, std::string& key) {
    // The path must hold a separator, or the function returns false and the sort is refused.
    // "C:\JOB\Plate1" gives "plate1" and "D:PLATE" gives "plate". A path that ends in its
    // separator still succeeds, with an empty key that sorts before the others.
    const std::string_view path = nsfield::text(line.part_path);
    std::size_t at = path.rfind('\\');
    // The colon counts only when there is no backslash at all, so the drive colon of a full path
    // never cuts the name.
    if (at == std::string_view::npos)
        at = path.rfind(':');
    if (at == std::string_view::npos)
        return false;
    key = entry::lower(path.substr(at + 1));
    return true;
}

// One entry's key: a lower-cased text, or the thickness for column 15.
struct SortKey {
    // One sort fills just one of the two members, the number for the thickness column and the text
    // for the others; the comparison must read the same one.
    std::string text;
    std::int32_t number = 0;
};

// False means either a column without a text key or a file path without a separator. SortEntries
// turns other columns away before it calls this, so there a false can only come from the path.
bool textKeyGridMouse(const PartsData& line, int col, std::string& key) {
    switch (col) {
    case kColFileName:
        return fileNameKey(line, key);
    case kColPartsNo:
        key = entry::lower(nsfield::text(line.record.part_name));
        return true;
    case kColMaterial:
        key = entry::lower(nsfield::text(line.record.material));
        return true;
    case kColMachine:
        key = entry::lower(nsfield::text(line.record.machine));
        return true;
    default:
        return false;
    }
}

// Tested by EntryEditRuleFor to close the bin column to typing. The same three unloader values
// make binMessage answer a title-row change, so the two lists have to stay in step.
bool partRemoverUnloader() {
    const int unloader = NsConfiguration().unloader;
    return unloader == 2 || unloader == 4 || unloader == 5;
}

// True means the message was shown and the caller must stop; false means that bins may be chosen
// by hand.
bool binMessage() {
    const int unloader = NsConfiguration().unloader;
    if (unloader == 2) {
        entry::message("Bin selection is not available for QVT unloader.\nPlease use Unloading "
                       "Layout to assign bins.");
        return true;
    }
    if (unloader == 4 || unloader == 5) {
        entry::message("Please use Unloading Layout under the Nesting menu to assign unloading "
                       "position to the parts.");
        return true;
    }
    return false;
}

} // namespace

int SortEntries(int col) {
    PartsTable& table = CurrentParts();
    const bool numeric = col == kColThickness;
    // Other columns are turned away before any key is taken and without a message, so a click on
    // an unsortable title does nothing.
    if (!numeric && col != kColFileName && col != kColPartsNo && col != kColMaterial &&
        col != kColMachine)
        return 0;
    if (table.count < 2)
        return 0;
    // The keys are taken once and move with their entries.
    std::vector<SortKey> keys(static_cast<std::size_t>(table.count));
    for (int i = 0; i < table.count; ++i) {
        SortKey& k = keys[static_cast<std::size_t>(i)];
        if (numeric) {
            k.number = table[i].record.thickness;
        } else if (!textKeyGridMouse(table[i], col, k.text)) {
            // The first pass compares entry 0 (first) with every other entry (second); the
            // keys are checked before anything moves, so a refused sort leaves the list as it was.
            entry::message(i == 0 ? "Internal Error 1" : "Internal Error 2");
            return 0;
        }
    }
    // After pass i the smallest remaining key stands at i. Thicknesses 3, 1, 2 become 1, 3, 2 in
    // the first pass and 1, 2, 3 in the second. Entries with equal keys may change their order:
    // with 2a, 2b, 1 the first pass exchanges 2a and 1, which leaves 1, 2b, 2a.
    for (int i = 0; i < table.count; ++i) {
        for (int j = i + 1; j < table.count; ++j) {
            SortKey& a = keys[static_cast<std::size_t>(i)];
            SortKey& b = keys[static_cast<std::size_t>(j)];
            // Texts compare character by character, so a part named "10" comes before "9";
            // thicknesses compare as numbers.
            const bool smaller = numeric ? b.number < a.number : b.text < a.text;
            if (smaller) {
                // Key and entry move together. Without the first exchange, later comparisons would
                // judge an entry by another entry's key.
                std::swap(a, b);
                std::swap(table[i], table[j]);
            }
        }
    }
    return 1;
}

// Works in two stages: the switch gets one answer for the column, then the loop writes it row by
// row. Each cancel or refusal returns 0 from the switch, before the first cell is written, so a
// cancelled change leaves the lines as they were.
int ChangeHighlightedLines(EntryView& view, int col, const HeaderDialogs& dialogs) {
    EntryCells* cells = view.cells();
    if (!cells)
        return 0;
    const int count = CurrentParts().count;
    std::vector<int> rows;
    // Grid row 1 is entry 0. The test drops the title row and rows below the last entry, such as
    // the blank line for a new part.
    for (int row : cells->highlightedRows())
        if (row >= 1 && row <= count)
            rows.push_back(row);
    // Checked ahead of the switch so that no dialog opens when there is no line to change.
    if (rows.empty())
        return 0;
    const NsSetupRecord& config = NsConfiguration();
    std::string text;
    bool multiply = false;
    int factor = 1;
    switch (col) {
    case kColQuantity: {
        // A dialog the host did not supply counts as cancelled. Quantity 0 is a valid answer; only
        // negative values cancel.
        const int quantity = dialogs.quantity ? dialogs.quantity() : -1;
        if (quantity < 0)
            return 0;
        // These answers are read after the dialog has returned. In mode 1 the loop below replaces
        // the returned quantity with each row's own product.
        multiply = EntryDialogAnswers().quantityMode == 1;
        factor = EntryDialogAnswers().multiplier;
        text = std::to_string(quantity);
        break;
    }
    case kColNested:
        if (entry::ask("Reset Nested Quantities to ZERO ? ", true) != notice::kIdYes)
            return 0;
        text = "0";
        break;
    case kColCommonCut: {
        // With nest type 1 the choices are built for each entry by BuildCommonCutList, see
        // EntryEditRuleFor, so one answer is not spread over several lines.
        if (config.nest_type == 1)
            return 0;
        const int code = dialogs.commonLine ? dialogs.commonLine() : 0;
        if (code == 0)
            return 0;
        // The codes are not the cell texts: 'Y' stands for "Yes", while "Y only" has the code 'Z'.
        if (code == 'N')
            text = "No";
        else if (code == 'X')
            text = "X only";
        else if (code == 'Y')
            text = "Yes";
        else if (code == 'Z')
            text = "Y only";
        else {
            entry::message("PartsData[i].common_cut Error!!!");
            return 0;
        }
        break;
    }
    case kColBin:
        if (binMessage())
            return 0;
        // The dialog writes its text straight into the value for the cells, and a result other
        // than 1 drops it.
        if (!dialogs.bin || dialogs.bin(text) != 1)
            return 0;
        break;
    case kColRotation: {
        const bool laser = GetNestingMode() == 2;
        // The dialog that also offers 180 opens in nesting mode 2, or with a nest type other than
        // 0 and 1 while JRW mode is off. The other cases get a plain Yes/No/Cancel box, so 180
        // cannot be chosen there.
        if (laser || (config.nest_type != 0 && config.nest_type != 1 && !view.modes().jrwMode)) {
            const int choice = dialogs.rotation ? dialogs.rotation() : 0;
            if (choice == kRotationYes)
                text = "Y";
            else if (choice == kRotationNo)
                text = "N";
            else if (choice == kRotation180)
                text = "180";
            else
                return 0;
        } else {
            const int answer = notice::messageBox(
                "Change Rotation preference of highlighted parts\n\n        Yes - change to Yes\n"
                "        No  - change to No",
                "", notice::Buttons::YesNoCancel, notice::Icon::Question);
            if (answer == notice::kIdYes)
                text = "Y";
            else if (answer == notice::kIdNo)
                text = "N";
            else
                return 0;
        }
        break;
    }
    case kColSequence: {
        const int choice = dialogs.sequence ? dialogs.sequence() : 0;
        if (choice == kPunchFirst)
            text = "P";
        else if (choice == kKeepOriginal)
            text = "O";
        else
            return 0;
        break;
    }
    default:
        return 0;
    }
    // Taken before the first write, so that the user's current cell can be selected again after
    // the edits.
    const int currentRow = cells->row();
    const int currentCol = cells->col();
    for (int row : rows) {
        std::string value = text;
        // The product is taken per row from the quantity now in the cell and capped at
        // kQuantityMax. With factor 3, rows holding 4 and 10 become 12 and 30. The 64-bit type
        // keeps a large product from overflowing before the cap is applied.
        if (multiply) {
            const std::int64_t present = entry::readInt(cells->text(row, col));
            value = std::to_string(std::min<std::int64_t>(present * factor, kQuantityMax));
        }
        // Values go through the view's cell edit rather than straight into the parts table, as a
        // typed value would.
        view.EditEntryCell(row, col, value);
    }
    cells->select(currentRow, currentCol);
    if (rows.size() > 1)
        ClearEditHistory();
    // Counts the highlighted entry rows handled, whether or not a value differed from the old one.
    return static_cast<int>(rows.size());
}

EntryEditRule EntryEditRuleFor(int row, int col) {
    EntryEditRule rule;
    const int count = CurrentParts().count;
    // The JRW quantities are typed where the column is shown, when the loader cell takes the
    // parts, on the regular lines; elsewhere the column takes nothing.
    const bool jrwTyped = col == kColJrw && IsJrwMode() && !FillerTableIsCurrent();
    // Row count + 1 is the blank line for a new part and takes a file name alone. With 3 entries,
    // row 4 accepts column 1 and nothing else, and row 5 accepts nothing.
    if (row > count + 1 || (row > count && col != kColFileName) ||
        (col == kColBin && partRemoverUnloader()) || col == kColPartsNo ||
        (col == kColJrw && !jrwTyped) || col == kColMaterial || col == kColThickness ||
        col == kColMachine) {
        rule.allowed = false;
        return rule;
    }
    // The limits count characters, so four allow a quantity of up to 9999. Columns not named here
    // keep 0, which means no limit.
    if (col == kColFileName)
        rule.maxLength = 128;
    else if (col == kColQuantity || col == kColNested || col == kColJrw)
        rule.maxLength = 4;
    else if (col == kColCommonCut) {
        rule.setList = true;
        // With nest type 1 the list depends on the entry, hence the zero-based index. The pattern
        // table and its count are by-products that end with this block; just the list text is
        // handed on.
        if (NsConfiguration().nest_type == 1) {
            ZrnPatternTable table;
            int patterns = 0;
            BuildCommonCutList(row - 1, rule.list, table, patterns);
        } else {
            rule.list = "Yes|No|X only|Y only";
        }
    }
    return rule;
}

std::string EntryColumnHelp(int col) {
    switch (col) {
    case kColFileName:
    case kColPartsNo:
        return "Double click to add parts, right mouse button for options. Click title row to "
               "sort.";
    case kColQuantity:
        return "Enter the required Quantity of each part, Right mouse click on title row to "
               "change quantity of highlighted rows.";
    case kColJrw:
        return "JRW Nested Quantity";
    case kColNested:
        return "Nested quantity. Right mouse click on title row to reset data of highlighted "
               "rows.";
    case kColUnloading:
        return "Enter the unloading method Suction cup or Clamp";
    case kColSupport:
        return "Enter the support table Y or N";
    case kColCommonCut:
        // The nest type 1 text leaves out the right click on the title row, because
        // ChangeHighlightedLines refuses this column for that type.
        return NsConfiguration().nest_type == 1
                   ? "Enter Yes or No for common line cutting. "
                   : "Enter Yes, No, X only or Y only for common line cutting. Right mouse "
                     "click on title row to change data of highlighted rows.";
    case kColBin:
        return "Enter the sorting Bin number.   press right mouse button for selection.";
    case kColPriority:
        return "Part priority. enter 1 (highest) through 9 (lowest) or 0 (off)";
    case kColRotation:
        return "Enter Y, N or 180 for the part rotation. Right mouse click on title row to "
               "change data of highlighted rows.";
    case kColSequence:
        return "Cutting sequence, enter P for punch first or O to keep the original";
    case kColMaterial:
        return "Material type to be used for nesting.   press right mouse button for selection.";
    case kColThickness:
        return "Material thickness to be used for nesting.   press right mouse button for "
               "selection.";
    case kColMachine:
        return "Machine parameter name";
    default:
        return "";
    }
}

std::string EntryStatusText(int row, int col) {
    const PartsTable& table = CurrentParts();
    std::string text = EntryColumnHelp(col);
    // Guards the index row - 1: the title row and the blank line after the last entry have no part
    // path to show.
    if (row >= 1 && row <= table.count)
        text += "     " + std::string(nsfield::text(table[row - 1].part_path));
    else
        text += " ";
    return text;
}

bool IsPopupCommand(int id) {
    // The ids have gaps between them, so they are listed one by one instead of tested as a range.
    // A new command needs a case here and in IsPopupCommandEnabled, whose default is false.
    switch (id) {
    case kPopupAddParts:
    case kPopupDrawing:
    case kPopupUsedTool:
    case kPopupSource:
    case kPopupSetDirectory:
    case kPopupLaserAddParts:
    case kPopupLaserDrawing:
    case kPopupLaserSource:
    case kPopupLaserSetDirectory:
    case kPopupDxfAnalyzer:
        return true;
    default:
        return false;
    }
}

namespace {

// The folder of an entry's part path (up to its last backslash); empty without one.
std::string entryFolderGridMouse(int row) {
    const PartsTable& table = CurrentParts();
    if (row < 1 || row > table.count)
        return {};
    // Cuts at a backslash and ignores a colon, unlike the sort key. "C:\JOB\Plate1" gives
    // "C:\JOB", while "D:PLATE" gives an empty text, which its callers take as no folder.
    const std::string_view path = nsfield::text(table[row - 1].part_path);
    const std::size_t at = path.rfind('\\');
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

} // namespace

bool IsPopupCommandEnabled(int id, int row) {
    const PartsTable& table = CurrentParts();
    // Adding parts does not depend on this, so it stays available on the blank line and in an
    // empty list.
    const bool within = row >= 1 && row <= table.count;
    switch (id) {
    case kPopupAddParts:
    case kPopupLaserAddParts:
        return true;
    case kPopupDrawing:
    case kPopupLaserDrawing:
    case kPopupUsedTool:
    case kPopupDxfAnalyzer:
        return within;
    case kPopupSource:
    case kPopupLaserSource: {
        if (!within)
            return false;
        const PartsData& line = table[row - 1];
        // The source command needs a nonzero source mode and a file kind other than 4, 5 and 6.
        // The bounds test has to come first, because the entry is read here.
        return line.source_mode != 0 && line.file_kind != 4 && line.file_kind != 5 &&
               line.file_kind != 6;
    }
    case kPopupSetDirectory:
    case kPopupLaserSetDirectory: {
        // Offered only when it would change something: a folder that differs from the input folder
        // just in case counts as the same.
        const std::string folder = entryFolderGridMouse(row);
        return !folder.empty() &&
               !entry::equalsNoCase(folder, WorkbenchEntrySettings().inputFolder);
    }
    default:
        return false;
    }
}

std::string EntryPartFile(int row) {
    const PartsTable& table = CurrentParts();
    if (row < 1 || row > table.count)
        return {};
    // The part path is stored without its extension, so "C:\JOB\Plate1" with "DXF" gives
    // "C:\JOB\Plate1.DXF". A row outside the entries gives an empty text.
    const PartsData& line = table[row - 1];
    return std::string(nsfield::text(line.part_path)) + "." +
           std::string(nsfield::text(line.extension));
}

int SetDirectoryOfEntry(EntryView& view, int row) {
    const std::string folder = entryFolderGridMouse(row);
    if (folder.empty())
        return 0;
    // The setting is changed before the view is told to show it. Whether the folder differs from
    // the present one is tested in IsPopupCommandEnabled, not here.
    WorkbenchEntrySettings().inputFolder = folder;
    view.ShowInputDirectory();
    return 1;
}

int ShowFormingToolsOfEntry(int row) {
    const PartsTable& table = CurrentParts();
    if (row < 1 || row > table.count)
        return 0;
    const int kind = table[row - 1].file_kind;
    if (kind != 4 && kind != 5)
        return 0;
    // The part file and the TCF path are the inputs and must be in the list before the tooling
    // library is called; the same list then goes to the component that shows it. The result 1 says
    // that the entry was of the right kind, not that tools were found.
    FormingToolList list;
    list.partFile = EntryPartFile(row);
    NstRegistryGetTcfFilePath(list.tcfPath);
    GetFormingToolNameAngList(&list);
    KWBUsedToolForming(&list);
    return 1;
}
