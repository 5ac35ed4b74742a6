// What the parts-entry grid does with the mouse, without the grid: the title-row sort, the change
// of a column of every highlighted line from the title row, the rules before a cell edit starts
// and the status text of a cell. The grid events themselves are the window host's.
#pragma once

#include <functional>
#include <string>

class EntryView;

// Sorts the current table ascending by a title-row column: 1 the file name of the part path (the
// text after its last backslash, else after its last colon), 2 the part name, 14 the material,
// 16 the machine (each without regard to case) or 15 the thickness. Entry i is exchanged with
// every later entry whose key is smaller. 1 when sorted; 0 for another column, fewer than two
// entries, or a part path with neither separator (after "Internal Error 1" for entry 0, "Internal
// Error 2" for a later one; the list unchanged).
int SortEntries(int col);

// The dialogs a title-row right click opens (the host's): each gives its answer, or its cancel
// value.
struct HeaderDialogs {
    std::function<int()> quantity;        // the quantity, -1 on Cancel
    std::function<int()> commonLine;      // 'Y', 'N', 'X', 'Z'; 0 on Cancel
    std::function<int(std::string&)> bin; // 1 with the bin's text; 0 on Cancel
    std::function<int()> rotation;        // 1 Yes, 2 No, 3 180; 0 on Cancel
    std::function<int()> sequence;        // 1 Punch First, 2 Keep Original; 0 on Cancel
};
// A right click on title-row column `col` with highlighted lines: the column's question or dialog,
// then its answer written into the column of every highlighted entry row as a cell edit; the
// current cell restored and, with more than one line, the edit history cleared. The rows written.
int ChangeHighlightedLines(EntryView& view, int col, const HeaderDialogs& dialogs);

// Whether cell (row, col) may be edited, its length limit (0 none) and, for column 9, its choice
// list (`setList`).
struct EntryEditRule {
    bool allowed = true;
    int maxLength = 0;
    bool setList = false;
    std::string list;
};
EntryEditRule EntryEditRuleFor(int row, int col);

// The help text of a column ("" for column 5 and outside 1-16).
std::string EntryColumnHelp(int col);
// The status text of cell (row, col): the help text, then "     <part path>" when the row lies
// within the entries, else one blank.
std::string EntryStatusText(int row, int col);

// ---- the line's pop-up menu (menu 174) -------------------------------------------------------

enum PopupCommandId : int {
    kPopupAddParts = 32819,
    kPopupDrawing = 32818,
    kPopupUsedTool = 32817,
    kPopupSource = 32828,
    kPopupSetDirectory = 32829,
    kPopupLaserAddParts = 32823,
    kPopupLaserDrawing = 32822,
    kPopupLaserSource = 32830,
    kPopupLaserSetDirectory = 32831,
    kPopupDxfAnalyzer = 32840,
};
// Whether a command of the pop-up menu applies to grid row `row` (1 = the first entry); false for
// an id the menu does not hold.
bool IsPopupCommandEnabled(int id, int row);
// Whether the id is one of the menu's.
bool IsPopupCommand(int id);
// The part file of the entry of `row`: its part path, "." and its extension text.
std::string EntryPartFile(int row);
// "&Set directory": the folder of the entry's part path becomes the input folder, shown. 1 when
// it changed.
int SetDirectoryOfEntry(EntryView& view, int row);
// "&Used Tool..." on a DXF (4) or KRQ (5) entry: its forming tools, listed by the automatic
// tooling library with the TCF of the current material and shown by the tool-change component;
// 1. 0 for any other entry (which takes the view's Used tool command).
int ShowFormingToolsOfEntry(int row);
