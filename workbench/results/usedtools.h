// The tools of the nested patterns: the used-tool list of the tool information (from the parts'
// sources in rectangular nesting, from TOOLASIN.DAT in free-shape nesting, with the common-line
// tools of the shear-line patterns), the quadrant list of the Quadrant dialog with its print file,
// and the priority edit's rewrite of the tool table.
//
// The list is the workbench's used-tool table (UsedTools(), 99 records of the machine's tool
// record type). Messages go to the workbench's message box.
#pragma once

#include "workbench/entry/gmtfile.h"

#include <cstdint>
#include <string>
#include <vector>

// The pattern marks of the tool dialog: one byte per pattern, 1 = taken into account.
std::vector<std::uint8_t>& ToolPatternMarks();

// Empties the list: every record 0 with blanks in its key, size and type (bytes 2-5) and its name
// (26-37), record i with priority i + 1; count 0.
void ClearUsedToolList(UsedToolTable& list);

// The used tools of the nested parts whose nested quantity is not 0 (NestedParts(), after
// NsNtpGetQnty). 1 when at least one tool was found.
int BuildUsedToolList();

// The common-line tool's name: "%s-C%02d-%03dX%03d" of the part's file name (without drive and
// folder), the code and the two counts, in FMS_TEMP with ".ZCS".
std::string MakeZcsName(const std::string& partPath, int code, int a, int b);
// The four size fields of a common-line tool description from a and b: shapes 1 and 4 a, 1, 1, b;
// 2 and 6 1, b, a, 1; any other a, b, 1, 1.
void SetCommonLineToolSize(int shape, int a, int b, std::int32_t sizes[4]);

// The source of a common-line tool (a 28-byte description of seven int32: shape, two pitches,
// four sizes) made from the part's common-line pattern file (the part's file name with ".ZCP" in
// the input folder) by the common-line pattern library, through the workbench's binding
// (GetZrnPatternSRC, which shows its own message when the library or the function is missing).
// 1 when the library made it (its 0), else 0.
int GetZrnPatternSrcFromDll(const std::string& zcpPath, const std::int32_t description[7],
                            const std::string& srcPath);

// The common-line tools of part `part` (0-based in NestedParts()) in the marked patterns, added
// to the list. 0 after "AddCommonLineTool - nstloc.dat data open error", "... data read error" or
// "AddCommonLineTool - fail to generate SRC file" (each with the system's error text).
int AddCommonLineTool(int part);

// ---- the quadrant list ----------------------------------------------------------------------

// The Quadrant dialog's rows: the used tools shown by priority; the slots of HitOrderSettings()
// keep each tool's quadrant and direction.
class QuadrantList {
  public:
    // Takes the used-tool list as it is (its order is kept for OK) and sorts the rows by priority;
    // with the WKT flag the "No." cells are labelled by copies.
    void load(bool wkt);
    // Rows of the grid: 11, or the tool count + 1 when there are more than 10.
    int rowCount() const;
    int toolCount() const { return static_cast<int>(rows_.size()); }
    const _tools& tool(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The texts of a row's 12 cells (empty for rows past the tools).
    std::string cell(int row, int column) const;
    // An edit of column 1 ('0'-'4') or 2 (' ', 'H', 'S', 'V', upper-cased) of a tool row.
    void edit(int row, int column, const std::string& text);
    // The chooser's value for every listed row (column 1 quadrant, 2 direction).
    void setRows(const std::vector<int>& rows, int column, char value);
    // Quadrant '0' and direction ' ' for slots 0-98 (the tools below 500).
    void reset();
    // The list back in its loaded order, HITORDER.QUD written; "Can't save QUADRANT data" when
    // that fails. 1 when written.
    int ok();
    // NstPrint.txt in FMS_TEMP (the quadrant list with the special-tool section); its path, empty
    // when it could not be created.
    std::string writePrintFile(const std::string& dateText) const;

  private:
    std::vector<_tools> rows_;
    std::vector<std::string> labels_;
    UsedToolTable loaded_{};
};

// "&Quadrant" of the tool dialog and "&Print" of the Quadrant dialog's printing: the print file
// then PagePrint with "/p".
int PrintQuadrantList(const QuadrantList& list, const std::string& dateText);

// The priority edit's result applied (1 = changed): the special-tool names of the machine's "SP"
// tools copied into the used records of the same tool number; when changed, the unused tools get
// the priorities after the used ones, the machine's tool table is rewritten used tools first and
// NST.PR is written. `unused` holds the machine tools not in the list.
void ApplyToolPriorities(int changed, std::vector<_tools>& unused);
// The machine tools (tool number not 0) that are not in the used list.
std::vector<_tools> UnusedMachineTools();
