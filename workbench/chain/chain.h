// The execution chain: the state machine that runs the steps of a nesting run, and the
// workbench's tool programs, one after another from the window thread.
//
// Three channels, each driven by its own message and poll timer: channel 1 (WM_USER+1, timer 1,
// the nesting modes 1-8 and the tool modes), channel 2 (WM_USER+2, timer 2, the programs started
// from the open pattern-choice dialog: modes 110 and 111), channel 3 (WM_USER+3, timer 3, the
// viewer of the part-open dialog: mode 105). An even phase runs a step; a step that starts a
// program returns at once and the poll sends the odd phase after it when the program has ended;
// a step inside the workbench sends the odd phase itself. The odd phase judges the step's result:
// the failure code stops, listed codes lead back to an earlier step, the rest goes on. Phase 0
// starts a channel, 99 finishes it. The step tables of the modes are in chainsteps.cpp.
//
// Everything the chain needs of its program goes through the installed ChainHost.
#pragma once

#include "workbench/chain/chainhost.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// ---- state ---------------------------------------------------------------------------------

struct ChainChannel {
    int mode = 0; // 0: idle
    int phase = 0;
};

struct RunRecord {
    process::Child* process = nullptr; // the running program, nullptr when none
    // The launch name of the running program, or "NSTMATSL" / "NSTPTRN" for the two steps that
    // run inside the workbench: what the judges print. At most 255 characters, as the system's
    // 256-byte field holds.
    std::string stepName;
};

// How the last channel-1 run ended.
enum class ChainEnd {
    None,      // no run has ended yet
    Completed, // the mode's last step finished it (a batch: no file left)
    Stopped,   // a step's result, a refusal or an error stopped it
};

struct ChainState {
    ChainChannel channel[3];    // channels 1, 2, 3
    RunRecord run;              // shared by the three channels: one program at a time
    int stepResult = 0;         // the last program's exit code, or an in-process step's result
    int pollTimerId = 0;        // the running poll timer, 0 when none
    std::string savedDirectory; // taken when channel 1 or channel 3 starts
    // Set when NstPlan asks to go back to the pattern choice; cleared when a channel-1 run
    // starts and when it finishes; the pattern-choice step reads it.
    bool backFromScheduling = false;
    // The machine classification of the last StartNestingChain, StartPatternDrawing or
    // StartKzUnloading (NsProbeMachineKind).
    std::uint8_t nestType = 0;
    std::uint8_t machineType = 0;
    std::uint8_t rectKind = 0;
    // Channel 2's program and argument (StartPatternDrawing).
    std::string patternProgram;
    std::string patternArgument;
    ChainEnd lastEnd = ChainEnd::None;
    // The view of the last chain message: the target of the sends of the pattern dialog's
    // starters, which the system calls without one.
    CKWBView* view = nullptr;
};

ChainState& Chain();
// The channel of a number 1-3.
ChainChannel& ChainChannelOf(int channel);
// Back to the idle state (tests, a new document); the host stays installed.
void ResetChain();

// ---- entry points --------------------------------------------------------------------------

// Chooses the channel-1 mode of a nesting run from the batch and blank-nesting flags of the
// NST.PR head, the schedule mode and the rectangular-nesting flag (batch: 8 rectangular, else 7;
// blank: 5, 6 in schedule mode; rectangular: 3, 4; else 1, 2), sets phase 0 and sends it.
void StartRunChain(CKWBView* view);
// Makes FMS_BIN current, classifies the machine (NsProbeMachineKind) and starts the run; the
// classification's result (1 read, 0 failed). Without an installed host: "The nesting run
// control is not available." and 0.
int StartNestingChain(CKWBView* view);

// The three handlers of WM_USER+1, +2, +3 (wParam the phase); each returns lParam.
std::intptr_t ProcessMessage(CKWBView* view, int phase, std::intptr_t lParam);
std::intptr_t ProcessMessagePattern(CKWBView* view, int phase, std::intptr_t lParam);
std::intptr_t ProcessMessage2(CKWBView* view, int phase, std::intptr_t lParam);
// Sets the channel's phase and sends it (the handler runs nested in the caller).
void SendChainPhase(CKWBView* view, int channel, int phase);

// The handler of a chain message (kChainMessage1..3); a host's Send calls it. Other messages
// return lParam and do nothing.
std::intptr_t DispatchChainMessage(CKWBView* view, int message, int phase, std::intptr_t lParam);

// The view's WM_TIMER handler: polls the running program; when it has ended, its exit code
// becomes the step result and the timer's channel goes on to its next phase.
void OnTimerPoll(CKWBView* view, int timerId);

// ---- the start family ----------------------------------------------------------------------
// Each makes the program folder current (FMS_BIN; ZCP_BIN for StartZcpProgram), starts the
// program by its launch name, keeps its handle and sets the channel's poll timer. A program that
// cannot be started: "%s Error Result:%d" with the launch name and -1, then the channel's phase
// 99 (no timer is left behind).

void StartChainProgram(CKWBView* view, const char* name, const std::vector<std::string>& args = {});
void StartChainProgramDetached(CKWBView* view, const char* name,
                               const std::vector<std::string>& args = {});
void StartZcpProgram(CKWBView* view, const char* name);
void StartPatternChannelProgram(CKWBView* view, const char* name,
                                const std::vector<std::string>& args);
void StartViewerChannelProgram(CKWBView* view, const char* name,
                               const std::vector<std::string>& args);

// Shows a file with the viewer (the part open dialog's "&Display"): the viewer request holds the
// quoted path (runservices.h); channel 3 starts in mode 105 on the view of the last chain message.
void StartPreviewViewer(const std::string& quotedPath);

// The ZCP_BIN folder: the named setting, or "c:\ktv9r\zcp\bin" when it is not set.
std::string ZcpBinFolder();

// ---- steps inside the workbench ------------------------------------------------------------

// "NSTMATSL": the blank-sheet selection with the main frame enabled; a cancel (0) becomes 3;
// then the next phase is sent. Returns the step result.
int RunBlankSheetSelection(CKWBView* view);
// "NSTPTRN": the pattern choice with the main frame enabled; 100 sends `backPhase` (the
// blank-sheet selection), anything else the next phase.
void RunPatternChoiceStep(CKWBView* view, int backPhase);

// ---- judges --------------------------------------------------------------------------------
// Each reads the step result of the channel-1 step just ended. "stop": the main frame enabled,
// then phase 99; "message": "%s Error Result:%d" (step name, result) between the two. A negative
// result (a program killed or not started) always stops with the message.

// Failure code: stop without a message (the program reported its failure); else phase + 9.
void JudgeStep(CKWBView* view, int failure);
// The same after one of our own programs: only its documented codes go on; any other stops with
// the message.
void JudgeStep(CKWBView* view, int failure, std::initializer_list<int> documented);
// BlankRun: 1 -> phase 20; 3 -> stop; else message.
void JudgeBlankRun(CKWBView* view);
// Batch FnStage: 0 -> 30; 4 (nothing to nest) -> 55; else message.
void JudgeBatchFnStage(CKWBView* view);
// Batch NsStage: 5 -> 30; 4 -> 55; else message.
void JudgeBatchNsStage(CKWBView* view);
// Batch nesting engine: 5 -> 40; 11 (nothing nested) -> 55; else message.
void JudgeBatchPlace(CKWBView* view);

// "finish": channel 1's phase 99 as the step table says, the run recorded as ended the way given
// (Completed after a mode's last step; Stopped for a refusal such as a cancelled schedule name).
void FinishChain(CKWBView* view, ChainEnd end = ChainEnd::Completed);
// The judges' "stop": the main frame enabled, then phase 99.
void StopChain(CKWBView* view);
// The judges' "message" and stop.
void StopChainWithMessage(CKWBView* view);

// A step function called with a phase it does not know: the poll timer killed, the main frame
// enabled, "Internal Error\nNo Good Phase No."; the channel keeps its mode and phase.
void NoGoodPhase(CKWBView* view, int channel = 1);

// ---- frame operations (through the host) ---------------------------------------------------

void DisableMainFrame();
void EnableMainFrame();
void BringMainFrameToFront();
void DisablePatternDialog();
void EnablePatternDialog();
