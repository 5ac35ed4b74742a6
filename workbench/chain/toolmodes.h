// The workbench's tool programs on channel 1 of the execution chain: the steps of the tool modes
// (101 blank-sheet registration, 102 nesting data manager, 103 G-code storage manager, 104 machine
// parameter manager, 105 viewer, 108 last-hit assignment, 109 common-line pattern program, 110
// automatic tooling, 201 DXF to special-tool outline), the viewer step both viewer channels share,
// the starters the workbench's commands call, and the DXF analyzer command.
//
// Each tool mode starts its program at phase 10 and ends at phase 11; phase 99 enables the main
// frame and makes the folder current again that was current when the mode started.
#pragma once

#include <string>

class CKWBView;

// The text every tool command refuses with while a viewer or drawing program runs.
extern const char* const kDrawingWindowOpenText;

// ---- steps (the step table of chainsteps.cpp calls them) -------------------------------------

void StartStockEnroll(CKWBView* view);        // 101
void StartNstPlanManager(CKWBView* view);     // 102: NST.PR written first
void StartShelfKeep(CKWBView* view);          // 103: NST.PR written first
void StartMachSetup(CKWBView* view);          // 104
void StartViewerMode(CKWBView* view);         // 105: the drawing-window flag set
void StartPartRelease(CKWBView* view);        // 108
void StartZcp(CKWBView* view);                // 109: from the ZCP_BIN folder
void StartTelmAtfStep(CKWBView* view);        // 110
void StartDxfToSpoTool(CKWBView* view);       // 201
void FinishToolMode(CKWBView* view);          // 101, 108, 109, 110, 201
void FinishWithMachineReload(CKWBView* view); // 102, 103
void FinishMachineSetup(CKWBView* view);      // 104: the .PAR date check
void FinishViewerMode(CKWBView* view);        // 105: messages pumped, the flag cleared

// ---- the viewer of a part file -----------------------------------------------------------------

// What the viewer knows of the part it shows: the drawing flag (the part came from a drawing or
// a foreign NC file), the drawing kind (4 DXF, 5 KRQ, 6 PRT; 3 a foreign NC file) and the
// three-character extension.
struct ViewerPartData {
    bool drawing = false;
    int kind = 0;
    std::string extension;
};

// The part of channel 1's viewer: the Drawing command's entry (ShowEntryDrawing); StartGcodeViewer
// without it (nestrun --tool 105) shows a program.
ViewerPartData& GcodeViewerPart();
// The program and file of the viewer of the last StartGcodeViewer / StartPreviewViewer.
struct ViewerProgramRecord {
    std::string program = "NcReplay";
    std::string file;
};
ViewerProgramRecord& ViewerProgram();

// Starts the viewer of `file` on channel 1 or 3 (StartChainProgram / StartViewerChannelProgram):
// NcReplay <file> "0" <"0" punch, "1" laser> [kind extension], or CadGlance for a CAD drawing
// (kind 4-6; kind 6 converted to a DXF drawing first, with the wait cursor). A failed conversion
// on channel 1 says so and finishes the channel.
void StartViewer(CKWBView* view, int channel, const std::string& file, const ViewerPartData& part);

// ---- starters ----------------------------------------------------------------------------------

// Starts a tool mode of channel 1 as a workbench command does: refused with
// kDrawingWindowOpenText while the drawing-window flag is set (and "The nesting run control is
// not available." without a host); else the mode, phase 0, sent. 1 when the mode was started.
int StartToolMode(CKWBView* view, int mode);

// Puts a non-empty text that does not begin with a single quote into single quotes.
std::string QuoteArgSingle(const std::string& text);
// The automatic tooling of a DXF part (mode 110) on `first` (quoted as QuoteArgSingle does);
// `second` is quoted too but not passed on. 1 when the mode was started.
int StartTelmAtf(const std::string& first, const std::string& second);

// From FMS_BIN, starts PARTSBENCH.EXE without waiting for it; after "Error Execute (spawnlp)\n%s"
// (the launch name) 0 when it could not be started, else 1.
int RunPartsBench();

// ---- the DXF analyzer command ------------------------------------------------------------------

// Enabled when the entry at grid row `row` (1 = the first line of the current table) exists and
// holds a CAD drawing (drawing flag, kind 4, 5 or 6).
bool IsDxfAnalyzerEnabled(int row);
// "D&xf Analyzer": the first entry's configuration made current, the tooling file of its
// material and thickness looked up in the machine's .TcfL list, the entry's tooling parameter file
// written (the part check in DXF analyzer mode) and the automatic tooling started on it (mode 110).
// 1 when the mode was started, 0 after a refusal or a message.
int RunDxfAnalyzer(CKWBView* view, int row);

// ---- the workbench's commands ------------------------------------------------------------------

enum ToolCommandId : int {
    kCmdBlankSheetRegistration = 32783,  // "&Blank Sheet Registration...": mode 101
    kCmdNestingDataManager = 32784,      // "&Nesting Data Manager...": 102
    kCmdGcodeManager = 32785,            // "&G-code(s) Manager...": 103
    kCmdMachineParameterManager = 32772, // "Machine &Parameter Manager...": 104
    kCmdLastHitAssignment = 32807,       // "&Last Hit Assignment...": 108
    kCmdZrnCommonLinePattern = 32825,    // "ZRN &Common Line Pattern...": 109
    kCmdDxfToSpecialTool = 32836,        // "&DXF...": 201
    kCmdDxfAnalyzerMenu = 32843,         // "D&xf Analyzer..." of the Application menu
    kCmdDxfAnalyzerPopup = 32840,        // "D&xf Analyzer" of the laser grid's pop-up menu
};

// A command of the list above that starts a tool mode: a pending grid edit ended, refused while a
// drawing window is open; the last-hit assignment of a KZ or KZ-UL unloader needs the machine's
// KZ parameter file ("File does not exist. ..."); the ZRN common-line pattern makes the work
// folders first. 1 when the mode was started.
int RunToolCommand(CKWBView* view, int id);
