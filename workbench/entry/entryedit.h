// Changes of the parts-entry list besides single cell edits: inserting lines for chosen part
// files, deleting the highlighted lines, and the edit history of 16 steps (one for the regular and
// one for the filler list) with undo and redo.
//
// The grid that shows the list is a service of the window, reached through the interface below;
// the conversion of foreign part files goes through the installed part converter.
#pragma once

#include "workbench/entry/partsdata.h"

#include <string>
#include <string_view>
#include <vector>

// ---- services --------------------------------------------------------------------------------

// The entry grid of the view, as the edit operations use it.
class EntryGrid {
  public:
    virtual ~EntryGrid() = default;
    // The current grid row (1 = the first line).
    virtual int CurrentRow() = 0;
    // The highlighted lines (0 = the first line).
    virtual std::vector<int> HighlightedLines() = 0;
    virtual void ResetEntryGrid() = 0;
    // Fills the grid from the current table and makes (row, 1) the current cell.
    virtual void FillEntryGrid(int row) = 0;
};
// Installs the grid (nullptr: none; then the current row is 1, nothing is highlighted and the
// refills do nothing); returns the previous one.
EntryGrid* SetEntryGrid(EntryGrid* grid);
// The installed grid (nullptr: none).
EntryGrid* InstalledEntryGrid();
// Refills the installed grid from the current table with (row, 1) the current cell (nothing
// without a grid).
void FillEntryGrid(int row);

// What a part's machine/tool file tells of it.
struct PartInfo {
    std::string name;     // part name (20 significant characters)
    std::string material; // 6 significant characters
    std::int32_t thickness = 0;
    std::string machine; // machine model (8 significant characters)
};

// The conversion of part files into the system's programs. The bodies are the workbench's own
// conversions (partconvert.h); tests install a converter of their own.
class PartConverter {
  public:
    virtual ~PartConverter() = default;
    // Converts an NC file into the work NC folder; 1 with the path of the machine/tool file
    // written, 9 when converted without a machine/tool file to read, 0 on failure.
    virtual int ConvertNcToWorkFolder(const std::string& ncPath, std::string& machineFilePath);
    // Reads the part information from a machine/tool file; false on failure (after
    // "Internal Error\nReadGMTFile").
    virtual bool LoadGmtHead(const std::string& machineFilePath, PartInfo& info);
    // Converts a CAD part file (.prt) into a DXF drawing; 1 with its path, 0 on failure.
    virtual int ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath, int fillerFlag,
                                int index);
    // Tools a drawing (.dxf, .krq) automatically into a program in the work NC folder; 1 with the
    // path of its machine/tool file, 0 on failure.
    virtual int AutoToolDxfPart(const std::string& drawingPath, std::string& machineFilePath,
                                int fillerFlag, int index);
};
// Installs the converter (nullptr: the workbench's own); returns the previous one.
PartConverter* SetPartConverter(PartConverter* converter);
PartConverter& CurrentPartConverter();

// ---- selected-file list ----------------------------------------------------------------------

constexpr int kMaxSelectedFiles = 1024;

// Part paths without extension chosen by the file selection or typed into the grid.
const std::vector<std::string>& SelectedFiles();
void ClearSelectedFiles();
// False when the list is full (1024 paths).
bool AddSelectedFile(std::string_view path);

// ---- insertion and deletion -----------------------------------------------------------------

// Inserts one line per selected file at the current row, in list order, as one step of the edit
// history; refuses the whole list with the limit message when it would exceed the part limit.
void AddPartsFromList();
// Deletes every highlighted line as one step of the edit history; 1 when a line was deleted.
int DeleteSelectedLines();

// ---- edit history ----------------------------------------------------------------------------

constexpr int kEditHistorySteps = 16;

enum EditKind : int { kEditLine = 0, kEditInsert = 10, kEditDelete = 20 };

void AddUndo_EditLine(int index, const PartsData& before, const PartsData& after);
void AddUndo_InsertLine(int index, const PartsData& record);
void AddUndo_InsertLine_More(int index, const PartsData& record);
// Both also remove the files of a part fetched from the setup-data server (see the .cpp).
void AddUndo_DeleteLine(int index, const PartsData& record);
void AddUndo_DeleteLine_More(int index, const PartsData& record);

void Undo();
void Redo();
void ClearEditHistory();
// The enabling of the menu's Undo and Redo.
bool CanUndo();
bool CanRedo();
// Keeps the history of the list being left and brings back the one of the list being shown.
void SwapEditHistory(bool toFiller);
