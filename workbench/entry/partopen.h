// The part open dialog of "&Add Parts..." without its window: the filter by part file type, the
// selection taken into the folder list, the information and program-head texts, the preview's
// drawing records (part programs through the preview simulator, DXF drawings through the tooling
// library's reader) and their drawing into a pane. The window is workbench/app/partopendlg.h.
#pragma once

#include "datalib/nsdata.h"
#include "platform/draw/draw.h"
#include "replay/sim/simrecords.h"

#include <string>
#include <string_view>
#include <vector>

// ---- process-wide state ------------------------------------------------------------------------

enum OpenSelectionState : int {
    kOpenOnePart = 0, // one part file selected
    kOpenSeveral = 2, // several entries selected
    kOpenNone = 3,    // none, or one entry that is not a part file
};

struct PartOpenState {
    bool preview = false;    // the "Preview" box (profile "Settings"/"Preview Status")
    std::string currentFile; // the one selected part file, empty otherwise
    int selection = kOpenNone;
    std::string selectedPath; // the dialog's path name and folder at the last change
    std::string selectedFolder;
    std::string fallbackInfo; // the information text shown when a part has none
    // The drawing records (malloc'ed: the preview simulator's buffer or the drawing reader's).
    SimDrawRecord* records = nullptr;
    int recordCount = 0;
    double box[4] = {99999, 99999, -99999, -99999}; // min x, min y, max x, max y
    double originX = 0, originY = 0, scale = 1;
    // What the preview simulator returned last, handed back on its next call.
    SimInterface kept;
};
PartOpenState& OpenDialogState();
// Frees the drawing records.
void FreeDrawingRecords();

// ---- filter and selection ----------------------------------------------------------------------

// The filter and default extension of the part file type (0 program, 3 NC, 4 DXF, 5 KRQ, 6 PRT)
// in a nesting mode (1 punch: the short filters, 2 laser: the long ones) with the NC extension
// (".NC"; "." for NC files without extension).
std::string PartOpenFilter(int partFileType, int nestingMode, std::string_view ncExtension,
                           std::string& defaultExtension);

// The chosen paths taken: the input folder from the first (a folder itself, else its folder), the
// folder list filled with the paths (extensions of at most 4 characters with the dot removed,
// paths with a comma refused with their message; the collection stops once the list holds more
// than the parts limit), the part file type from the last path's extension. 1.
int TakeOpenDialogSelection(const std::vector<std::string>& paths);

// One entry of the chooser's list: its text and whether it is a folder.
struct OpenListItem {
    std::string text;
    bool folder = false;
};

// "Path=<folder>\nSelected:\n" and a line per selected item ("(FOLDER)" for a folder); the kept
// copy of a text above 510 characters is its first 502 cut at the last line break, "\n...".
std::string SelectionInfoText(std::string_view folder, const std::vector<OpenListItem>& selected);
std::string KeptInfoText(const std::string& text);

// A part file name: the program extension, ".krq", ".prt", ".dxf" or the NC extension (of at least
// 2 characters) ends it, without case.
bool IsPartFileName(std::string_view name);

// ---- texts of the panes ------------------------------------------------------------------------

// The first 256 bytes of a file as a text (up to a zero byte), "..." after 256 bytes read; an
// unreadable file gives an empty text.
std::string ReadFileHead(std::string_view path);
// The program head shown in the preview pane: lines (at most 253 characters each) up to one that
// begins "%", one that begins "G" with the number 10 or 50, or 50 lines; then "...\n". 0 when the
// file cannot be read (the pane is emptied); -1 for a KRQ or PRT part (the pane stays); 1 with
// the text.
int ProgramHeadText(std::string_view path, std::string& text);
// The information pane's text of a part file: 1 with the part's machine, material, thickness,
// part number and tools (its machine/tool file read into the used-tool table); 0 with the
// fallback text when the file or its machine/tool file cannot be read; 0 with "Not Available..."
// for a KRQ or PRT part.
int PartInfoText(std::string_view path, std::string& text);
// A tool as the information pane lists it.
std::string FormatToolText(const _tools& tool);

// ---- preview -----------------------------------------------------------------------------------

// 0 missing or no folder, 3 no extension, 1 GCD, 2 LCD, 3 the NC extension, 5 DXF, else 0.
int ClassifyPreviewFile(std::string_view path);
// Loads the drawing records of a file; 1 when a drawing was attempted, 0 when not.
int LoadPreview(std::string_view path);
// The temporary machine "~NCTMP" of a program with tool changes: its .PAR (machine record, the 99
// stations with each tool at its number modulo 100, 1024 zero bytes) and the tool records that a
// station of their other tool number received (`extra`, appended). 1, or 0 after a message.
int MakeToolChangeMachine(std::string_view gmtPath, std::vector<_tools>& extra,
                          std::string& parPath);
// Appends tool records to a machine/tool file and raises its count; 0 for none, after a message on
// a read failure, and when the file would hold more than 99 tools (after a message, unchanged).
int AppendGmtTools(std::string_view gmtPath, const std::vector<_tools>& records);
// The preview simulator on a program: its records become the drawing records and the outline box.
int SimulatePreview(std::string_view path);
// A DXF drawing's elements as drawing records.
int LoadCadPreview(std::string_view path);
// The box of an arc from `start` to `end` (radians, counter-clockwise) about (cx, cy).
void ArcExtents(double cx, double cy, double start, double end, double r, double box[4]);
// Draws the records into a pane of the given size (pixels); nothing without records.
void DrawPreview(draw::Context& dc, int paneWidth, int paneHeight);

// ---- "&Display" --------------------------------------------------------------------------------

// The checks of "&Display" on the dialog's path name and the viewer request: 1 when the viewer
// request is filled (StartPreviewViewer then shows it), 0 after a message.
int PrepareDisplayRequest(std::string_view pathName);
