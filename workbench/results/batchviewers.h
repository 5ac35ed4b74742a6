// The documents of the batch result viewers and of the MRP chooser, without any window: each
// viewer's columns (header, width in twips), its rows as texts, the row-count rule of their grids
// and the actions of their buttons. The dialogs of workbench/app show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ViewerColumn {
    const char* header;
    int width; // twips
};

// The columns after the fixed "No." column (600 twips) of each viewer.
const std::vector<ViewerColumn>& MrpViewerColumns();    // dialog 153
const std::vector<ViewerColumn>& PartsStatusColumns();  // dialog 154
const std::vector<ViewerColumn>& PatternListColumns();  // dialog 155
const std::vector<ViewerColumn>& PatternPartsColumns(); // dialog 159
constexpr int kNumberColumnWidth = 600;

// Initial row counts (the header row included).
constexpr int kMrpViewerRows = 21;
constexpr int kPartsStatusRows = 13;
constexpr int kPatternListRows = 13;
constexpr int kPatternPartsRows = 9;

// The grid's row count for `entries` rows of data: the initial count, or, when the data needs as
// many rows or more, the entry count rounded down to tens plus 11.
int ViewerRowCount(int initialRows, int entries);
// The text of the "No." column of data row r (1-based): "%03d".
std::string ViewerRowNumber(int row);

using ViewerRow = std::vector<std::string>;

// The rows of the MRP viewer from the current regular table (as ReadMrpFile left it).
std::vector<ViewerRow> MrpViewerRows();
// The parts status rows from the .RES parts, the source kinds taken from the regular table's
// record of the same row.
std::vector<ViewerRow> PartsStatusRows();
std::vector<ViewerRow> PatternListRows();
std::vector<ViewerRow> PatternPartsRows();

// The viewers' reading steps (the dialogs show their rows when these give true):
// - parts status: the .BER for parts must read (result 1), then at least one .RES part; the MRP
//   file is then read into the regular table for the source kinds;
// - pattern list: a .BER result of 0 or -1 ends it (a refused version goes on); then the .RES
//   patterns and their schedule heads; an empty list shows "No Pattern exist. ";
// - pattern parts: the pattern's .SCH; a refused file shows "Invalid File Version (Maybe Old
//   File)\n%s" with its path.
bool LoadPartsStatus(std::string_view name, std::string_view mrpPath);
bool LoadPatternList(std::string_view name);
bool LoadPatternParts(int pattern);

// "Error Info" on data row r (1-based, a row holding a part): the text of its status code (the
// code-0 text when it has none). "Warning Info" on a pattern row: the texts of its codes.
void ShowPartErrorInfo(int row);
void ShowPatternWarningInfo(int row);

// What the MRP chooser adds: each chosen path loses an extension of at most 4 characters (the
// text from its last "."), a path holding a comma is refused with its message, and at 1000 names
// "Sorry !\nSelected too many files ! " is shown once and the rest dropped.
std::vector<std::string> ChooseMrpFiles(const std::vector<std::string>& chosen);
constexpr int kMrpChooserLimit = 1000;
