// What the execution chain needs of the program that hosts it: the view's messages and poll
// timers, the windows it disables and enables, the wait cursor, the start of the step programs,
// the steps that run inside the workbench and the parts-entry operations that end a nesting run.
//
// One host at a time is installed. The window program's host sends the chain messages through
// its view and shows the dialogs; the headless driver `nestrun` answers them without a person;
// tests use a fake that records every call. The bodies given here are the ones every host
// shares (the program start over the data library's start helpers, the parts-entry operations)
// and the answers of steps whose own work is not built yet.
#pragma once

#include "platform/process/process.h"

#include <string>
#include <vector>

class CKWBView; // the parts-entry view of the workbench (the target of the chain's messages)

// The chain's messages: channel 1 (nesting and tool programs), 2 (programs started while the
// pattern-choice dialog is open), 3 (the viewer of the part-open dialog). wParam is the phase.
constexpr int kWmUser = 0x0400;
constexpr int kChainMessage1 = kWmUser + 1;
constexpr int kChainMessage2 = kWmUser + 2;
constexpr int kChainMessage3 = kWmUser + 3;

// How a step program is started: shown (a normal start) or detached (without a console window).
enum class StartKind { Shown, Detached };

class ChainHost {
  public:
    virtual ~ChainHost() = default;

    // ---- the view's messages and timers ------------------------------------------------------

    // Sends a chain message with the phase to the view: its handler (ProcessMessage,
    // ProcessMessagePattern, ProcessMessage2) runs before Send returns, nested in the caller.
    virtual void Send(CKWBView* view, int message, int phase) = 0;
    // Sets the 100 ms poll timer `id` (1, 2 or 3; its ticks call OnTimerPoll with that id);
    // returns the id, or 0 when no timer can be set.
    virtual int SetTimer(int id) = 0;
    // False when the timer could not be killed.
    virtual bool KillTimer(int id) = 0;

    // ---- windows -------------------------------------------------------------------------------

    virtual void DisableMainFrame() = 0;
    virtual void EnableMainFrame() = 0;
    virtual void BringMainFrameToFront() = 0;
    // The open pattern-choice dialog (nothing when none is open).
    virtual void DisablePatternDialog() = 0;
    virtual void EnablePatternDialog() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The part-open dialog's "&Display" and other display buttons while its viewer runs; at the
    // end its preview is drawn again. Nothing when the dialog does not exist.
    virtual void DisableDisplayButtons() {}
    virtual void EnableDisplayButtons() {}

    // ---- program start -------------------------------------------------------------------------

    // Starts a program by its bare launch name from the current folder (the chain has made the
    // program folder current); nullptr when it cannot be started. Shown: spawnlp_win; detached:
    // spawnlp_win_hide.
    virtual process::Child* StartProgram(const std::string& name,
                                         const std::vector<std::string>& args, StartKind kind);
    // NsPollProcessExit: -1 on error, 0 while the program runs, 1 with its exit code.
    virtual int PollProgram(process::Child* child, int& exitCode);
    virtual void CloseProgram(process::Child* child);
    // Starts a program without a console window and waits for its end (spawnlp_hide): its exit
    // code, -1 when it could not be started.
    virtual int RunProgramAndWait(const std::string& name, const std::vector<std::string>& args);

    // ---- steps that run inside the workbench ---------------------------------------------------

    // The blank-sheet selection dialog of NstStockPick: nonzero when a selection was confirmed
    // (STOCKENROLL.DAT written), 0 when cancelled.
    virtual int NstMatSl() = 0;
    // The pattern-choice dialog: 1 OK (NSTPTRN.DAT written), 100 back to the blank-sheet
    // selection, 3 cancelled. Until the dialog exists: 1, no file touched.
    virtual int RunChoosePatternDialog();
    // The output names of a batch file's patterns (RealOutput.dat), before the post-processor.
    // Until batch nesting exists: nothing written, 1.
    virtual int WriteBatchOutputNames();
    // Loads and stages the next file of a batch: 1, or negative when no file is left (-1) or the
    // file cannot be set up (-2). Until batch nesting exists: -1 (no file).
    virtual int PrepareNextBatchFile();
    // A batch file's post-processor has ended well, and the list program is to record the file:
    // what the host keeps of the file's run. Nothing by default (the workbench keeps the parts
    // entry file as it was; nestrun keeps the nested quantities in it).
    virtual void BatchFileNested() {}
    // The schedule name question (schedule mode), the blank-nesting flags and the blank-sheet
    // data in NST.PR: 1, or 0 when refused. Until the workbench's own exists: 0 after "Blank
    // nesting is not available here.".
    virtual int PrepareBlankNesting(CKWBView* view);
    // The layout editor's layout read back into the nest data (LeImportDataFromLE): 1/0. Until
    // the layout-editor exchange exists: 0.
    virtual int LeImportDataFromLE();
    // After an import: the pattern data reloaded (NsPslInit), the pattern grid and the material
    // usage rebuilt. Until the pattern-choice dialog exists: nothing.
    virtual void ReloadPatternData() {}
    // The unloading layout file put back from its copy. Until the pattern-choice dialog exists:
    // nothing.
    virtual void RestoreLayoutFile() {}
    // The unloading layout the editor wrote, applied to the regular parts (chain mode 106) or to
    // the parts and the bin files of the bin-sorting unloader (mode 107). Without the result data
    // (a host of the chain alone): nothing applied.
    virtual int ApplyUnloadingLayout() { return 1; }
    virtual int ApplyQvtBinLayout() { return 1; }

    // ---- the parts-entry operations that end a nesting run -------------------------------------

    virtual void ReloadCurrentMachine();   // NsReadCurMachine
    virtual void RestoreNstPr();           // the copy kept before the turret generation
    virtual void RecoverNSTPARTS_DAT();    // the storage update's rewrite undone
    virtual void LoadRegularParts();       // regular count 0, then NSTPARTS.DAT
    virtual void ResolveLongFileNames();   // the long part names of the regular list
    virtual void RestoreJrwQuantities() {} // the loader-cell mode is never on here
    virtual void LoadFillerParts();        // PARTSBENCH.DAT into a fresh filler table
    virtual void FillEntryGrid();          // the entry grid refilled from the tables
    virtual void RereadConfiguration();    // NSTSETUP.DAT, then FNCONF.DAT
    virtual void SaveRegularParts();       // NSTPARTS.DAT from the regular table
    virtual void CheckSpToolNames();       // the special-tool names of NST.PR, after preprocessing

    // ---- what the tool modes need of the workbench ---------------------------------------------

    // NST.PR from the current machine, before the data manager and the storage manager start;
    // false after the library's message.
    virtual bool WriteCurrentMachine();
    // After the machine parameter program: asks whether to reload the machine when its .PAR file
    // is newer than NST.PR (CheckMachineFileDate).
    virtual void CheckMachineFileDate();
    // Dispatches the waiting window messages (after a viewer); nothing without a main window.
    virtual void PumpMessages() {}
    // The "KzType" of a KZ parameter file (ArmParameter_V2_GetKzType): -1 when the file is
    // missing or has none.
    virtual int GetKzType(const std::string& path);
    // A PRT part converted to a DXF drawing in the work folder for the viewer (ConvertPrtToDxf
    // with 9 and 998: "~9-999.dxf"): 1 with its path, 0 when the converter left none.
    virtual int ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath);

    // ---- trace ---------------------------------------------------------------------------------

    // A step has ended: its channel, the phase that ran it, its step name and result (for a
    // program its exit code, -1 when it could not be started).
    virtual void StepEnded(int /*channel*/, int /*phase*/, const std::string& /*name*/,
                           int /*result*/) {}
};

// Installs the host (nullptr: none); returns the previous one.
ChainHost* SetChainHost(ChainHost* host);
// The installed host, or nullptr.
ChainHost* CurrentChainHost();
