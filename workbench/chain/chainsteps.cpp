// The step tables of the execution chain's modes: one row per phase, one column per mode.
#include "workbench/chain/chainsteps.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/chain/toolmodes.h"
#include "workbench/chain/toolstorage.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/partsdata.h"

#include <iterator>

namespace {

using Step = void (*)(CKWBView*);

template <int Columns> struct Row {
    int phase;
    Step byMode[Columns]; // nullptr: the mode has no such phase
};

ChainHost& hostChainsteps() {
    return *CurrentChainHost();
}

ChainState& state() {
    return Chain();
}

int result() {
    return Chain().stepResult;
}

void goToChainsteps(CKWBView* view, int phase) {
    SendChainPhase(view, 1, phase);
}

void finishPattern(CKWBView* view) {
    SendChainPhase(view, 2, 99);
}

void messageChainsteps(const char* text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// ---- steps of channel 1 ----

void startFnStage(CKWBView* v) {
    StartChainProgram(v, "FnStage");
}
void startNsStage(CKWBView* v) {
    StartChainProgram(v, "NsStage");
}
void startBlankRun(CKWBView* v) {
    StartChainProgram(v, "BlankRun");
}
void startFnPlace(CKWBView* v) {
    hostChainsteps().BeginWaitCursor();
    StartChainProgram(v, "FnPlace");
}
void startNsPlace(CKWBView* v) {
    StartChainProgram(v, "NsPlace");
}
void startFnFinish(CKWBView* v) {
    StartChainProgram(v, "FnFinish");
}
void startBlankFinish(CKWBView* v) {
    StartChainProgramDetached(v, "BlankFinish");
}
void startNstPlan(CKWBView* v) {
    StartChainProgram(v, "NstPlan", {"EnableReverse"});
}
void startListMakeNested(CKWBView* v) {
    StartChainProgramDetached(v, "ListMake", {"1"});
}
void startListMakeNothing(CKWBView* v) {
    StartChainProgramDetached(v, "ListMake", {"0"});
}

void stockSelection(CKWBView* v) {
    RunBlankSheetSelection(v);
}
void patternChoiceBackTo20(CKWBView* v) {
    RunPatternChoiceStep(v, 20);
}
void patternChoiceBackTo30(CKWBView* v) {
    RunPatternChoiceStep(v, 30);
}

void prepareBlankNesting(CKWBView* v) {
    hostChainsteps().EnableMainFrame();
    const int prepared = hostChainsteps().PrepareBlankNesting(v);
    hostChainsteps().DisableMainFrame();
    hostChainsteps().StepEnded(1, 20, "PrepareBlankNesting", prepared);
    if (prepared == 0)
        FinishChain(v, ChainEnd::Stopped);
    else
        goToChainsteps(v, 30);
}

void prepareNextBatchFile(CKWBView* v) {
    const int prepared = hostChainsteps().PrepareNextBatchFile();
    hostChainsteps().StepEnded(1, 10, "PrepareNextBatchFile", prepared);
    if (prepared == -1)
        FinishChain(v, ChainEnd::Completed); // no file left
    else if (prepared < 0)
        FinishChain(v, ChainEnd::Stopped);
    else
        goToChainsteps(v, 20);
}

void batchFinish(CKWBView* v) {
    hostChainsteps().WriteBatchOutputNames();
    startFnFinish(v);
}
// The host keeps what it keeps of a post-processed batch file before the list program records it.
void batchListMakeNested(CKWBView* v) {
    hostChainsteps().BatchFileNested();
    startListMakeNested(v);
}

// FnStage and NsStage report their own failure with 1; FnStage, ours, documents 0 (done) and 4
// (nothing to nest).
void judgeFnStage(CKWBView* v) {
    hostChainsteps().CheckSpToolNames();
    JudgeStep(v, 1, {0, 4});
}
void judgeNsStage(CKWBView* v) {
    hostChainsteps().CheckSpToolNames();
    JudgeStep(v, 1);
}
void judgeBlankRun(CKWBView* v) {
    hostChainsteps().CheckSpToolNames();
    JudgeBlankRun(v);
}
void judgeBatchFnStage(CKWBView* v) {
    hostChainsteps().CheckSpToolNames();
    JudgeBatchFnStage(v);
}
void judgeBatchNsStage(CKWBView* v) {
    hostChainsteps().CheckSpToolNames();
    JudgeBatchNsStage(v);
}
void judge3(CKWBView* v) {
    JudgeStep(v, 3);
}
// ListMake, judged in schedule mode: it ends with 1; any other code (a crash, a sanitizer report)
// stops the run with its message.
void judgeListMake(CKWBView* v) {
    JudgeStep(v, 3, {1});
}
// FnPlace ends an interactive run with 1.
void judgeFnPlace(CKWBView* v) {
    JudgeStep(v, 3, {1});
    hostChainsteps().EndWaitCursor();
}
void judgeBatchFnPlace(CKWBView* v) {
    JudgeBatchPlace(v);
    hostChainsteps().EndWaitCursor();
}
void judgeBatchNsPlace(CKWBView* v) {
    JudgeBatchPlace(v);
}
// FnFinish: 1 goes on, 2 goes back to the pattern choice, 3 stops after its own message; any
// other code (a crash, a sanitizer report) is no success: the run stops with its message.
void judgeFnFinish(CKWBView* v) {
    if (result() == 2)
        goToChainsteps(v, 40);
    else
        JudgeStep(v, 3, {1});
}

// FnFinish of a batch file: 1 goes on to the list program, 3 stops after its own message, any
// other code with its message (2 would ask for the pattern choice, which a batch has not).
void judgeBatchFnFinish(CKWBView* v) {
    JudgeStep(v, 3, {1});
}

// NstPlan: 2 goes back to the pattern choice with the back-from-scheduling flag set, 1 finishes
// the run; any other code stops it with its message.
void judgeScheduling(CKWBView* v, int backPhase) {
    if (result() == 2) {
        state().backFromScheduling = true;
        goToChainsteps(v, backPhase);
    } else if (result() == 1) {
        FinishChain(v);
    } else {
        StopChainWithMessage(v);
    }
}
void judgeSchedulingBackTo40(CKWBView* v) {
    judgeScheduling(v, 40);
}
void judgeSchedulingBackTo50(CKWBView* v) {
    judgeScheduling(v, 50);
}
// ListMake's exit code is not judged: the next file.
void nextBatchFile(CKWBView* v) {
    goToChainsteps(v, 10);
}

// ---- the tables of channel 1 ----

// Nesting modes 1-4 (free shape 1 and 2, rectangular 3 and 4; 2 and 4 in schedule mode).
const Row<4> kNestingSteps[] = {
    //     mode 1                    mode 2                   mode 3                    mode 4
    {10, {startFnStage, startFnStage, startNsStage, startNsStage}},
    {11, {judgeFnStage, judgeFnStage, judgeNsStage, judgeNsStage}},
    {20, {stockSelection, stockSelection, stockSelection, stockSelection}},
    {21, {judge3, judge3, judge3, judge3}},
    {30, {startFnPlace, startFnPlace, startNsPlace, startNsPlace}},
    {31, {judgeFnPlace, judgeFnPlace, judge3, judge3}},
    {40,
     {patternChoiceBackTo20, patternChoiceBackTo20, patternChoiceBackTo20, patternChoiceBackTo20}},
    {41, {judge3, judge3, judge3, judge3}},
    {50, {startFnFinish, startFnFinish, startFnFinish, startFnFinish}},
    {51, {judgeFnFinish, judgeFnFinish, judgeFnFinish, judgeFnFinish}},
    {60, {startNstPlan, startListMakeNested, startNstPlan, startListMakeNested}},
    {61, {judgeSchedulingBackTo40, judgeListMake, judgeSchedulingBackTo40, judgeListMake}},
    {70, {nullptr, startNstPlan, nullptr, startNstPlan}},
    {71, {nullptr, judgeSchedulingBackTo40, nullptr, judgeSchedulingBackTo40}},
};

// Blank nesting, modes 5 and 6 (6 in schedule mode).
const Row<2> kBlankSteps[] = {
    //     mode 5                     mode 6
    {10, {startBlankRun, startBlankRun}},
    {11, {judgeBlankRun, judgeBlankRun}},
    {20, {prepareBlankNesting, prepareBlankNesting}},
    {30, {stockSelection, stockSelection}},
    {31, {judge3, judge3}},
    {40, {startNsPlace, startNsPlace}},
    {41, {judge3, judge3}},
    {50, {patternChoiceBackTo30, patternChoiceBackTo30}},
    {51, {judge3, judge3}},
    {60, {startBlankFinish, startBlankFinish}},
    {61, {judge3, judge3}}, // BlankFinish's 2 goes on like any other code
    {70, {startNstPlan, startListMakeNested}},
    {71, {judgeSchedulingBackTo50, judgeListMake}},
    {80, {nullptr, startNstPlan}},
    {81, {nullptr, judgeSchedulingBackTo50}},
};

// Batch nesting, modes 7 (free shape) and 8 (rectangular); one cycle per parts-entry file.
const Row<2> kBatchSteps[] = {
    //     mode 7                     mode 8
    {10, {prepareNextBatchFile, prepareNextBatchFile}},
    {20, {startFnStage, startNsStage}},
    {21, {judgeBatchFnStage, judgeBatchNsStage}},
    {30, {startFnPlace, startNsPlace}},
    {31, {judgeBatchFnPlace, judgeBatchNsPlace}},
    {40, {batchFinish, batchFinish}},
    {41, {judgeBatchFnFinish, judgeBatchFnFinish}},
    {50, {batchListMakeNested, batchListMakeNested}},
    {51, {nextBatchFile, nextBatchFile}},
    {55, {startListMakeNothing, startListMakeNothing}},
    {56, {nextBatchFile, nextBatchFile}},
};

// The tool modes: one program each, started at phase 10 and judged at phase 11 (phase 99 then
// enables the main frame and makes the folder current again that was current at the start).
struct ToolModeRow {
    int mode;
    Step start; // phase 10
    Step end;   // phase 11
};

// ---- the unloading layout editor, modes 106 and 107 ----

std::string unitArgument();
std::string quoted(const std::string& text);
bool readFnConf(NsFnConfRecord& record);

// FNCONF.DAT read and the parts-entry file named for the editor (the current one when the layout
// is made with it, else "A"); false when FNCONF.DAT could not be read (the chain then finishes).
bool prepareUnloadingStep(CKWBView* v) {
    NsFnConfRecord fnconf{};
    if (!readFnConf(fnconf)) {
        goToChainsteps(v, 99);
        return false;
    }
    const std::string mrp =
        fnconf.kz_layout_with_mrp == 1 ? WorkbenchEntrySettings().mrpFile : std::string("A");
    NstSetRegistryCharStrValue("File Path", "KTV9R_MRP", mrp.c_str());
    return true;
}

void startKzLayoutEditor(CKWBView* v) {
    if (!prepareUnloadingStep(v))
        return;
    NsFnConfRecord fnconf{};
    Read_FNCONF(fnconf);
    const std::string mode =
        NsConfiguration().nest_type == 1 ? "2" : fnconf.kz_type == 2 ? "3" : "0";
    StartChainProgram(v, "TrayRizero",
                      {unitArgument(), mode, KzLayoutExists() ? "1" : "0", quoted(KzParameterFile())});
}

void judgeKzLayoutEditor(CKWBView* v) {
    if (!prepareUnloadingStep(v))
        return;
    if (result() == 1) {
        KzLayoutExists() = true;
        if (EntryView* view = CurrentEntryView())
            view->modes().layoutDefined = true;
        hostChainsteps().ApplyUnloadingLayout();
        hostChainsteps().FillEntryGrid();
    }
    goToChainsteps(v, 99);
}

bool& qvtLayoutDefined() {
    static bool withoutView = false;
    EntryView* view = CurrentEntryView();
    return view ? view->modes().qvtLayoutDefined : withoutView;
}

void startQvtLayoutEditor(CKWBView* v) {
    hostChainsteps().BeginWaitCursor();
    StartChainProgram(v, "TrayRizero", {unitArgument(), "1", qvtLayoutDefined() ? "1" : "0"});
}

void judgeQvtLayoutEditor(CKWBView* v) {
    if (result() == 1) {
        qvtLayoutDefined() = true;
        hostChainsteps().ApplyQvtBinLayout();
        hostChainsteps().FillEntryGrid();
    }
    hostChainsteps().EndWaitCursor();
    goToChainsteps(v, 99);
}

const ToolModeRow kToolModeSteps[] = {
    {101, StartStockEnroll, FinishToolMode},
    {102, StartNstPlanManager, FinishWithMachineReload},
    {103, StartShelfKeep, FinishWithMachineReload},
    {104, StartMachSetup, FinishMachineSetup},
    {105, StartViewerMode, FinishViewerMode},
    {108, StartPartRelease, FinishToolMode},
    {109, StartZcp, FinishToolMode},
    {110, StartTelmAtfStep, FinishToolMode},
    {201, StartDxfToSpoTool, FinishToolMode},
    // The unloading layout editor: KZ part removal (106) and QVT bins (107).
    {106, startKzLayoutEditor, judgeKzLayoutEditor},
    {107, startQvtLayoutEditor, judgeQvtLayoutEditor},
    // Turret creation by parts (the TELM turret program on the parts to nest).
    {202, StartTelmCreateTurret, JudgeTelmCreateTurret},
};

const ToolModeRow* findToolMode(int mode) {
    for (const ToolModeRow& row : kToolModeSteps)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

// ---- channel 2: programs of the pattern-choice dialog ----

// The FNCONF.DAT of modes 111's phases; false after "Failed to read FNCONF.DAT" (the channel
// then finishes).
bool readFnConf(NsFnConfRecord& record) {
    if (Read_FNCONF(record))
        return true;
    messageChainsteps("Failed to read FNCONF.DAT");
    return false;
}

std::string unitArgument() {
    return NsCurMachineRecord().unit[0] == 'E' ? "0" : "1";
}

std::string kzModeArgument(const NsFnConfRecord& fnconf) {
    return fnconf.kz_type == 2 ? "3" : "0";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void startPatternProgram(CKWBView* v) {
    StartPatternChannelProgram(v, state().patternProgram.c_str(), {state().patternArgument});
}

// A drawing program or the layout editor has ended: after a 1 (not on the shear line) the layout
// is read back into the nest data.
void judgePatternProgram(CKWBView* v) {
    if (result() == 1 && state().nestType != 1) {
        if (hostChainsteps().LeImportDataFromLE()) {
            hostChainsteps().ReloadPatternData();
            LayoutEditedFlag() = true;
        } else {
            messageChainsteps("Error: ArrangeDesk\nLeImportDataFromLE");
        }
    }
    finishPattern(v);
}

void startKzUnloading(CKWBView* v) {
    NsFnConfRecord fnconf{};
    if (!readFnConf(fnconf)) {
        finishPattern(v);
        return;
    }
    StartPatternChannelProgram(
        v, "TrayRizero", {unitArgument(), kzModeArgument(fnconf), "1", quoted(KzParameterFile())});
}

// The unloading layout editor's 3 (cancelled): the layout file is put back from its copy.
void judgeKzUnloading(CKWBView* v) {
    NsFnConfRecord fnconf{};
    if (readFnConf(fnconf) && result() == 3)
        hostChainsteps().RestoreLayoutFile();
    finishPattern(v);
}

const Row<2> kPatternChannelSteps[] = {
    //     mode 110                 mode 111
    {10, {startPatternProgram, startKzUnloading}},
    {11, {judgePatternProgram, judgeKzUnloading}},
};

template <int Columns, std::size_t Rows>
void runRow(CKWBView* view, int channel, const Row<Columns> (&table)[Rows], int column, int phase) {
    for (const Row<Columns>& row : table)
        if (row.phase == phase && row.byMode[column]) {
            row.byMode[column](view);
            return;
        }
    NoGoodPhase(view, channel);
}

// Makes FMS_BIN current and classifies the machine for a channel-2 start.
int classify() {
    ChdirFmsBin();
    ChainState& s = state();
    return NsProbeMachineKind(s.nestType, s.machineType, s.rectKind);
}

} // namespace

bool RunChainStep(CKWBView* view, int channel, int mode, int phase) {
    if (channel == 1) {
        if (mode >= 1 && mode <= 4)
            runRow(view, 1, kNestingSteps, mode - 1, phase);
        else if (mode == 5 || mode == 6)
            runRow(view, 1, kBlankSteps, mode - 5, phase);
        else if (mode == 7 || mode == 8)
            runRow(view, 1, kBatchSteps, mode - 7, phase);
        else if (const ToolModeRow* tool = findToolMode(mode)) {
            if (phase == 10)
                tool->start(view);
            else if (phase == 11)
                tool->end(view);
            else
                NoGoodPhase(view, 1);
        } else {
            return false;
        }
        return true;
    }
    if (channel == 2 && (mode == 110 || mode == 111)) {
        runRow(view, 2, kPatternChannelSteps, mode - 110, phase);
        return true;
    }
    return false;
}

int StartPatternDrawing(const char* argument, int editLayout) {
    const int classified = classify();
    ChainState& s = state();
    if (editLayout == 1)
        s.patternProgram = "ArrangeDesk";
    else
        s.patternProgram = s.rectKind != 0 ? "NsSketch" : "FnSketch";
    s.patternArgument = argument ? argument : "";
    s.channel[1].mode = 110;
    SendChainPhase(s.view, 2, 1);
    return classified;
}

void StartUnloadingLayoutChain(CKWBView* view, bool qvt) {
    ChainState& s = state();
    s.channel[0].mode = qvt ? 107 : 106;
    s.view = view;
    SendChainPhase(view, 1, 0);
}

int StartKzUnloading() {
    const int classified = classify();
    ChainState& s = state();
    s.channel[1].mode = 111;
    SendChainPhase(s.view, 2, 1);
    return classified;
}

int RunTrayRizeroAuto() {
    NsFnConfRecord fnconf{};
    if (!Read_FNCONF(fnconf)) {
        messageChainsteps("Failed to read FNCONF.DAT");
        return 0;
    }
    // As a program that cannot be started: nothing of the current folder may run instead.
    if (!ChdirFmsBin())
        return -1;
    hostChainsteps().BeginWaitCursor();
    const int code = hostChainsteps().RunProgramAndWait(
        "TrayRizero.exe",
        {unitArgument(), kzModeArgument(fnconf), "1", quoted(KzParameterFile()), "/a"});
    hostChainsteps().EndWaitCursor();
    return code;
}

std::string KzParameterFile() {
    std::string path;
    NsMakePermPath(NsCurMachineName() + ".KZP", path);
    return path;
}
