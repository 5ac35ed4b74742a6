// The run control's operations that need nothing of the parts-entry document: the file-name
// check, the program folder and the waiting program start, the tests of the part remover's
// sections in a part program, the flags the chain shares with the workbench's commands, and the
// copy of the current machine kept around the multi-tool step.
//
// The parts limits (GetPartsLimit, ShowPartsLimit, ShowZrnTotalLimit) are defined once, with the
// parts tables, in workbench/entry/partsdata.h. Messages go to the workbench's message box.
#pragma once

#include "datalib/nsdata.h"
#include "platform/instance/instance.h"

#include <string>
#include <string_view>

// ---- names -----------------------------------------------------------------------------------

// 1 when the text may serve as a file name. Otherwise shows "Error:\nContains illegal
// character !" (for \ / : * " < | , > ?) or "Error:\nThe filename you specified is invalid !" (an
// empty name, a name beginning or ending with a blank or a dot, CON, PRN, COM1-COM9, LPT1-LPT9
// without regard to case) and returns 0.
int IsValidFileName(std::string_view text);
int CheckFileName(std::string_view text);

// ---- program folder and program start --------------------------------------------------------

// Makes the program folder (FMS_BIN) the current drive and folder; 1 (also when no folder is set),
// or 0 after the folder with the system's error text when it cannot be entered.
int ChdirFmsBin();
// From the program folder, starts `name` (upper-cased, with ".EXE") with two or three arguments,
// waits for it and returns its exit code; -1 after "Error Execute (spawnlp)\n%s" when it could not
// be started, and -1 without starting anything when the program folder cannot be entered.
int SpawnProgram2(std::string_view name, const char* arg1, const char* arg2);
int SpawnProgram3(std::string_view name, const char* arg1, const char* arg2, const char* arg3);

// ---- part remover sections of a part program -------------------------------------------------

// Each reads whole lines, so a marker is seen wherever it stands in a line. A program that cannot
// be opened shows "File Open Error (Read) : \n%s " and counts as false.
//
// True when a line holding "(KZ_PARTRELEASE_" comes before the first line holding
// "(---[angle 90]---)" (the unrotated section).
bool HasKzReleaseLine(std::string_view programPath);
// True when any line holds "(KZ_PARTRELEASE_".
bool HasKzReleaseLine2(std::string_view programPath);
// True when all four markers "(---[angle 0]---)", "(---[angle 90]---)", "(---[angle 180]---)"
// and "(---[angle 270]---)" occur.
bool HasKzAngleSections(std::string_view programPath);
// Splits the source program's four sections into the staged program (0 degrees) and its rotated
// names (P1.GCD: P190.GCD, P1180.GCD, P1270.GCD), without the marker lines and the lines before
// the first; the staged tool file is copied to its rotated names with the tool angles turned by
// 90, 180 and 270 degrees, the companion file (when it exists) copied too; a rotated program
// without a "(KZ_PARTRELEASE_" line is deleted with its copies. 0 after "File Open Error (Read) :
// \n%s " or "File Open Error (Write) : \n%s ", else 1.
int SplitKzAngleSections(const std::string& stagedProgram, const std::string& stagedToolFile,
                         const std::string& stagedCompanion, const std::string& sourceProgram);

// ---- flags shared with the workbench's commands ----------------------------------------------

// 1 while a viewer or drawing program started by the workbench runs; the commands refuse with
// "Drawing window is open. \nPlease close drawing window first. " while it is set.
bool& DrawingWindowOpen();
// Set when the outside layout editor changed the layout during the pattern choice; the nesting
// commands clear it before a run.
bool& LayoutEditedFlag();
// Set when the KZ part remover's unloading layout exists for the job (the unloading layout editor
// ended with 1, or the pattern choice ran the KZ unloading).
bool& KzLayoutExists();
// Set while batch nesting runs: the part-file conversions show no messages.
bool& BatchNestingActive();

// Set by the DXF analyzer command while it runs: the automatic tooling then writes the tooling
// parameter file with the value instead of tooling the part, and a CAD part's drawing is named
// after the part.
struct DxfAnalyzerState {
    bool active = false;
    int value = 0;
};
DxfAnalyzerState& DxfAnalyzerMode();

// What the part-open dialog asks the viewer to show (written before StartPreviewViewer).
struct ViewerRequestRecord {
    std::string path; // the quoted base path of the file (up to 255 characters)
    int fileType = 0; // the part file type (the nesting mode for a program)
    int nestingMode = 1;
    std::string extension; // upper case, without the dot
};
ViewerRequestRecord& ViewerRequest();

// ---- the installation's run lock -------------------------------------------------------------

// The lock the Nesting program holds for its life and nestrun for a whole run (single or batch),
// so that two runs never work in one installation's work files at once: a lock on the
// installation's root folder (instance::Lock::holdFolder, its takers meeting at the file
// "run.lock" there), whichever path or user reaches it and whatever becomes of "run.lock", let
// go when the process and the steps it started (which hold it with it) have ended. 1 when this
// process now holds it in `lock`; 0 when another process holds it; -1 when it cannot be taken
// (errno set; `failure` gets the message naming the file and what is wrong with it: a run must not
// start).
int TakeRunLock(instance::Lock& lock, std::string* failure = nullptr);
// What each refuses with while the other holds it.
extern const char* const kNestRunLockBusy;
extern const char* const kNestingLockBusy;

// Whether the installation's root path still names the folder the run lock of this process
// stands on: an installation moved away while a run works (and another made or restored at its
// path) must not get the rest of the run's work, nor its steps. 1 when it does, or when this
// process holds no run lock; 0 when it does not, after the message naming the installation when
// `say` is set.
int CheckRunFolder(bool say = true);

// ---- the current machine around the multi-tool step ------------------------------------------

// Keeps a copy of the NST.PR head, the machine record, the 99 tool records and the offset data
// block, marks it kept and returns the result of the multi-tool step (KWBToolMultiTool).
int PrepareMultiTool();
// When PrepareMultiTool kept a copy: puts the machine record, the tool records and the offset
// block back and rewrites NST.PR; 1, or 0 when NST.PR could not be written (the library error
// stays pending). Without a copy nothing happens (1).
int RestoreNstPr();

// The multi-tool step of the maker's tool-change component: gives the tools of a part program
// with tool changes their places in the turret. Stand-in: changes nothing and answers 1.
int KWBToolMultiTool(_tools* tools, _machine& machine);

// Clears the flags and the kept copy (for tests and a new document).
void ResetRunServices();
