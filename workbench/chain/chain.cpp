// The machinery every mode of the execution chain shares: the channels' handlers, the start
// family, the poll, the in-process blank-sheet and pattern steps, the judges.
#include "workbench/chain/chain.h"

#include "workbench/chain/chainsteps.h"
#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <stdexcept>

namespace {

// The system's 256-byte step name field.
constexpr std::size_t kStepNameMax = 255;
// The system keeps the saved current directory in a buffer of this many characters.
constexpr std::size_t kSavedDirectoryMax = 259;

// Looks the host up on each call and throws instead of giving back null, so callers can use the
// reference without a test.
ChainHost& host() {
    // Every entry point that can start a run checks for a host first; a handler reached without
    // one is a programming fault of the caller.
    ChainHost* h = CurrentChainHost();
    if (!h)
        throw std::logic_error("execution chain without a host");
    return *h;
}

void messageChain(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// Channels 1 to 3 map to consecutive message numbers, which DispatchChainMessage maps back to a
// handler. Channel 3, for example, gives kChainMessage1 + 2, so the three message constants must
// stay consecutive.
int messageOf(int channel) {
    return kChainMessage1 + channel - 1;
}

void send(CKWBView* view, int channel, int phase) {
    SendChainPhase(view, channel, phase);
}

void setStepName(const std::string& name) {
    Chain().run.stepName = name.substr(0, kStepNameMax);
}

// One slot serves channel 1 and channel 3, both of which save at their phase 0, so a later save
// replaces the earlier one. Channel 2 never saves.
void saveCurrentDirectory() {
    Chain().savedDirectory = winpath::currentFolder().substr(0, kSavedDirectoryMax);
}

void restoreCurrentDirectory() {
    if (!Chain().savedDirectory.empty())
        winpath::setCurrentFolder(Chain().savedDirectory);
}

std::string errorResultText() {
    // The longest text fits: 255 characters of name, 14 of fixed text, 11 for the lowest int and
    // the terminator make 281.
    char text[300];
    std::snprintf(text, sizeof text, "%s Error Result:%d", Chain().run.stepName.c_str(),
                  Chain().stepResult);
    return text;
}

// A program started in phase 10 is thus followed by phase 11, where its result can be judged.
void sendNextPhase(CKWBView* view, int channel) {
    send(view, channel, ChainChannelOf(channel).phase + 1);
}

// Any other phase of channel 1 or 2: the mode's step; an unknown mode finishes the channel, then
// says so.
void runModeStep(CKWBView* view, int channel, int phase) {
    host().BringMainFrameToFront();
    // An installation moved away under the run: its path names another folder now, which the
    // next step would work in beside whatever runs there.
    if (!CheckRunFolder()) {
        // Channel 1 goes through StopChain because lastEnd and the main frame belong to its run;
        // the other channels only need their phase 99.
        if (channel == 1)
            StopChain(view);
        else
            send(view, channel, 99);
        return;
    }
    // Copied before phase 99 can reset the channel, so that the message below still names the mode
    // that was not handled.
    const int mode = ChainChannelOf(channel).mode;
    if (RunChainStep(view, channel, mode, phase))
        return;
    if (channel == 1)
        Chain().lastEnd = ChainEnd::Stopped;
    send(view, channel, 99);
    char text[80];
    std::snprintf(text, sizeof text, "Internal Error !\nProcessMessage()\nExecute Mode # = %d",
                  mode);
    messageChain(text);
}

// Channel 1, phase 99: what ends each kind of mode.
void finishChannel1() {
    ChainState& s = Chain();
    ChainHost& h = host();
    const int mode = s.channel[0].mode;
    // These modes only need the frame and the current directory put back; the parts tables are not
    // read again. Mode 202 also reads the machine again.
    if ((mode >= 101 && mode <= 110) || mode == 201 || mode == 202) {
        h.EnableMainFrame();
        restoreCurrentDirectory();
        if (mode == 202)
            h.ReloadCurrentMachine();
        // A viewer that could not be started (or whose drawing could not be converted) never
        // reaches phase 11: the flag would refuse every tool command until the program ends.
        if (mode == 105)
            DrawingWindowOpen() = false;
        s.channel[0] = ChainChannel();
        return;
    }
    if (mode == 7 || mode == 8) {
        // The batch loop owns the rest: the frame stays disabled, the parts tables untouched.
        s.channel[0] = ChainChannel();
        return;
    }
    if (!CheckRunFolder(false)) {
        // The parts files and the machine at the installation's path are another folder's now:
        // nothing is written there nor read back from there.
        h.EnableMainFrame();
        s.channel[0] = ChainChannel();
        s.backFromScheduling = false;
        return;
    }
    // The save has to come before LoadRegularParts further down reads the table again. Modes 5 and
    // 6 are the ones StartRunChain picks for blank nesting.
    if (mode == 5 || mode == 6)
        h.SaveRegularParts();
    h.ReloadCurrentMachine();
    if (NsConfiguration().wkt_tool_change == 1)
        h.RestoreNstPr();
    h.RecoverNSTPARTS_DAT();
    h.LoadRegularParts();
    h.ResolveLongFileNames();
    h.RestoreJrwQuantities();
    h.LoadFillerParts();
    h.FillEntryGrid();
    h.EnableMainFrame();
    s.channel[0] = ChainChannel();
    s.backFromScheduling = false;
    h.RereadConfiguration();
}

// The start family's common part.
void startOnChannel(CKWBView* view, int channel, const char* name,
                    const std::vector<std::string>& args, StartKind kind, bool fromZcpBin) {
    ChainState& s = Chain();
    ChainHost& h = host();
    // Set before anything can fail, since StepEnded and the error message both take the name from
    // the run state.
    setStepName(name);
    bool inProgramFolder = true;
    if (fromZcpBin) {
        // As for FMS_BIN: a ZCP folder that cannot be entered must not start a ZCP of whatever
        // folder is current.
        const std::string folder = ZcpBinFolder();
        // The folder is changed before the program starts, and a refusal leaves child null below,
        // so both kinds of failure take the same path.
        inProgramFolder = winpath::setCurrentFolder(folder);
        if (!inProgramFolder)
            messageChain(folder + ": " + std::strerror(errno));
    } else
        inProgramFolder = ChdirFmsBin() != 0;
    // A program folder that cannot be entered fails the start: nothing of the current folder runs.
    process::Child* child = inProgramFolder ? h.StartProgram(name, args, kind) : nullptr;
    if (!child) {
        // A start that fails is reported, not passed over in silence; no timer is set.
        s.stepResult = -1;
        // A failed start is reported like a step that ended with -1, so the host hears of the step
        // either way.
        h.StepEnded(channel, ChainChannelOf(channel).phase, s.run.stepName, -1);
        if (channel == 1) {
            // This also records the stop and enables the main frame. The other channels show the
            // same text but leave lastEnd alone, and their own phase 99 puts their windows back.
            StopChainWithMessage(view);
        } else {
            messageChain(errorResultText());
            send(view, channel, 99);
        }
        return;
    }
    // There is a single process slot for all channels, so only one program can be watched at a
    // time; a second start would replace the pointer the poll relies on.
    s.run.process = child;
    // The timer is asked for under the channel number, because OnTimerPoll uses the timer id it
    // receives as the channel to advance.
    const int id = h.SetTimer(channel);
    if (id == 0) {
        // The program runs on unobserved.
        h.CloseProgram(child);
        s.run.process = nullptr;
        if (channel == 1)
            s.lastEnd = ChainEnd::Stopped;
        send(view, channel, 99);
        return;
    }
    s.pollTimerId = id;
}

} // namespace

// ---- state ---------------------------------------------------------------------------------

ChainState& Chain() {
    static ChainState state;
    return state;
}

ChainChannel& ChainChannelOf(int channel) {
    // Numbers outside 1 to 3 are clamped, not refused: 0 gives the first channel and 7 the third.
    // A caller that must tell a bad number apart has to check it first.
    return Chain().channel[std::clamp(channel, 1, 3) - 1];
}

void ResetChain() {
    // Only the record is replaced. A program or timer still noted in it is neither closed nor
    // stopped here.
    Chain() = ChainState();
}

// ---- frame operations ----------------------------------------------------------------------

void DisableMainFrame() {
    // The five functions of this group forward to the current host and throw, as host() does, when
    // there is none.
    host().DisableMainFrame();
}
void EnableMainFrame() {
    host().EnableMainFrame();
}
void BringMainFrameToFront() {
    host().BringMainFrameToFront();
}
void DisablePatternDialog() {
    host().DisablePatternDialog();
}
void EnablePatternDialog() {
    host().EnablePatternDialog();
}

// ---- entry points --------------------------------------------------------------------------

void StartRunChain(CKWBView* view) {
    ChainState& s = Chain();
    const NsNstPrHead& head = NsCurMachineHead();
    const bool schedule = NsConfiguration().fms_schedule == 1;
    int mode;
    // Outside a batch, blank nesting wins over the rectangular kind, and scheduling adds one to
    // the mode: blank nesting with fms_schedule 1 gives 6, without it 5. In a batch neither blank
    // nesting nor scheduling counts, only the rectangular kind.
    if (head.batch == 0) {
        if (head.blank_nesting == 1)
            mode = schedule ? 6 : 5;
        else if (s.rectKind != 0)
            mode = schedule ? 4 : 3;
        else
            mode = schedule ? 2 : 1;
    } else {
        mode = s.rectKind != 0 ? 8 : 7;
    }
    // The mode must be in place before phase 0 goes out, as every later phase picks its step by
    // it.
    s.channel[0].mode = mode;
    s.view = view;
    send(view, 1, 0);
}

int StartNestingChain(CKWBView* view) {
    if (!CurrentChainHost()) {
        messageChain("The nesting run control is not available.");
        return 0;
    }
    ChdirFmsBin();
    ChainState& s = Chain();
    // The probe is handed rectKind, which StartRunChain reads to choose the mode, so it has to
    // come first. Its result is returned whatever becomes of the run.
    const int classified = NsProbeMachineKind(s.nestType, s.machineType, s.rectKind);
    StartRunChain(view);
    return classified;
}

std::intptr_t ProcessMessage(CKWBView* view, int phase, std::intptr_t lParam) {
    ChainState& s = Chain();
    ChainHost& h = host();
    ChainChannel& c = s.channel[0];
    // Phases are counted from this field: sendNextPhase adds 1 to it and JudgeStep adds 9.
    c.phase = phase;
    s.view = view;
    if (phase == 0) {
        saveCurrentDirectory();
        // Cleared once per run, so that a later reader does not take the end of the previous run
        // for this one's.
        s.lastEnd = ChainEnd::None;
        h.DisableMainFrame();
        s.backFromScheduling = false;
        send(view, 1, 10);
        return lParam;
    }
    if (phase == 99) {
        finishChannel1();
        return lParam;
    }
    runModeStep(view, 1, phase);
    return lParam;
}

std::intptr_t ProcessMessagePattern(CKWBView* view, int phase, std::intptr_t lParam) {
    ChainHost& h = host();
    ChainChannel& c = Chain().channel[1];
    c.phase = phase;
    Chain().view = view;
    // Phases 0 and 1 are two ways in that differ in the window they disable; both join at phase
    // 10, the first that goes to the mode's step.
    if (phase == 0) {
        h.DisableMainFrame();
        send(view, 2, 10);
    } else if (phase == 1) {
        h.DisablePatternDialog();
        send(view, 2, 10);
    } else if (phase == 99) {
        h.EnablePatternDialog();
        c = ChainChannel();
    } else {
        runModeStep(view, 2, phase);
    }
    return lParam;
}

std::intptr_t ProcessMessage2(CKWBView* view, int phase, std::intptr_t lParam) {
    ChainHost& h = host();
    ChainChannel& c = Chain().channel[2];
    c.phase = phase;
    Chain().view = view;
    switch (phase) {
    case 0:
        saveCurrentDirectory();
        send(view, 3, 1);
        break;
    case 1:
        send(view, 3, 10);
        break;
    case 10:
        // Raised before the viewer is started, and lowered in phase 11, which the poll sends when
        // the viewer has ended, or in phase 99.
        DrawingWindowOpen() = true;
        h.DisableDisplayButtons();
        RunViewerStep(view);
        // Starting a program moves the current directory to the program folder, so it is put back
        // at once and not only when the viewer closes.
        restoreCurrentDirectory();
        break;
    case 11:
        DrawingWindowOpen() = false;
        send(view, 3, 99);
        break;
    case 99:
        // Also when the viewer could not be started and phase 11 never ran.
        DrawingWindowOpen() = false;
        h.EnableDisplayButtons();
        restoreCurrentDirectory();
        c = ChainChannel();
        break;
    default: {
        char text[100];
        std::snprintf(text, sizeof text,
                      "Internal Error !\nProcessMessage2()\nExecute Mode # = %d Phase # = %d",
                      c.mode, c.phase);
        messageChain(text);
        c = ChainChannel();
        break;
    }
    }
    return lParam;
}

void SendChainPhase(CKWBView* view, int channel, int phase) {
    // Noted on sending as well as on arrival, so the channel already shows the new phase while the
    // message is on its way.
    ChainChannelOf(channel).phase = phase;
    host().Send(view, messageOf(channel), phase);
}

std::intptr_t DispatchChainMessage(CKWBView* view, int messageChain, int phase,
                                   std::intptr_t lParam) {
    switch (messageChain) {
    case kChainMessage1:
        return ProcessMessage(view, phase, lParam);
    case kChainMessage2:
        return ProcessMessagePattern(view, phase, lParam);
    case kChainMessage3:
        return ProcessMessage2(view, phase, lParam);
    default:
        return lParam;
    }
}

// ---- poll ----------------------------------------------------------------------------------

void OnTimerPoll(CKWBView* view, int timerId) {
    ChainState& s = Chain();
    ChainHost& h = host();
    int exitCode = 0;
    // Zero means still running, and the timer simply fires again. A negative value means the poll
    // itself failed; anything else means the program ended and exitCode holds its result.
    const int polled = h.PollProgram(s.run.process, exitCode);
    if (polled == 0)
        return;
    if (polled < 0) {
        // Timer and process are cleared before the phase 99 messages go out, so the finishing
        // handlers find no program on record.
        h.KillTimer(s.pollTimerId);
        s.pollTimerId = 0;
        h.CloseProgram(s.run.process);
        s.run.process = nullptr;
        s.lastEnd = ChainEnd::Stopped;
        messageChain("Internal Error\nexit_code_process()");
        send(view, 1, 99);
        send(view, 2, 99);
        send(view, 3, 99);
        return;
    }
    // The judges read the result from here in the next phase, so it is stored before that phase is
    // sent.
    s.stepResult = exitCode;
    if (!h.KillTimer(s.pollTimerId)) {
        s.lastEnd = ChainEnd::Stopped;
        messageChain("Internal Error\nTimer does not stop");
        send(view, 1, 99);
        send(view, 2, 99);
        send(view, 3, 99);
    }
    s.pollTimerId = 0;
    h.CloseProgram(s.run.process);
    s.run.process = nullptr;
    // ChainChannelOf would clamp a foreign id and advance the wrong channel: id 7 would move
    // channel 3 on. The program is already closed by now, so only the advance is left out.
    if (timerId < 1 || timerId > 3) {
        messageChain("Internal Error\nTimer does not stop");
        return;
    }
    // Comes before the next phase is sent, since sending changes the phase number reported here.
    h.StepEnded(timerId, ChainChannelOf(timerId).phase, s.run.stepName, exitCode);
    sendNextPhase(view, timerId);
}

// ---- start family --------------------------------------------------------------------------

void StartChainProgram(CKWBView* view, const char* name, const std::vector<std::string>& args) {
    startOnChannel(view, 1, name, args, StartKind::Shown, false);
}

void StartChainProgramDetached(CKWBView* view, const char* name,
                               const std::vector<std::string>& args) {
    startOnChannel(view, 1, name, args, StartKind::Detached, false);
}

void StartZcpProgram(CKWBView* view, const char* name) {
    startOnChannel(view, 1, name, {}, StartKind::Shown, true);
}

void StartPatternChannelProgram(CKWBView* view, const char* name,
                                const std::vector<std::string>& args) {
    startOnChannel(view, 2, name, args, StartKind::Shown, false);
}

void StartPreviewViewer(const std::string& quotedPath) {
    // The path is stored before phase 0 is sent, because the channel's messages carry only a phase
    // number.
    ViewerRequest().path = quotedPath;
    ChainState& s = Chain();
    s.channel[2].mode = 105;
    // No view is passed in, so the one last recorded by a handler or by StartRunChain is used.
    SendChainPhase(s.view, 3, 0);
}

void StartViewerChannelProgram(CKWBView* view, const char* name,
                               const std::vector<std::string>& args) {
    startOnChannel(view, 3, name, args, StartKind::Shown, false);
}

std::string ZcpBinFolder() {
    // A setting that is present but empty counts as missing and gives the default folder.
    const std::string folder = NstRegi_getenv("ZCP_BIN").value_or("");
    return folder.empty() ? "c:\\ktv9r\\zcp\\bin" : folder;
}

// ---- in-process steps ----------------------------------------------------------------------

int RunBlankSheetSelection(CKWBView* view) {
    ChainState& s = Chain();
    ChainHost& h = host();
    // The step runs inside the workbench, so the frame is enabled for its duration and disabled
    // again afterwards. No timer or process is involved: the result is stored and the next phase
    // sent directly, as the poll would do for a program.
    h.EnableMainFrame();
    setStepName("NSTMATSL");
    s.stepResult = h.NstMatSl();
    h.DisableMainFrame();
    // Zero is turned into 3 before the host, the next phase or the caller sees it, so none of them
    // meets a 0 from this step.
    if (s.stepResult == 0)
        s.stepResult = 3;
    h.StepEnded(1, s.channel[0].phase, s.run.stepName, s.stepResult);
    sendNextPhase(view, 1);
    return s.stepResult;
}

void RunPatternChoiceStep(CKWBView* view, int backPhase) {
    ChainState& s = Chain();
    ChainHost& h = host();
    h.EnableMainFrame();
    setStepName("NSTPTRN");
    s.stepResult = h.RunChoosePatternDialog();
    h.DisableMainFrame();
    h.StepEnded(1, s.channel[0].phase, s.run.stepName, s.stepResult);
    // A result of 100 returns to the phase the caller named. Any other value, negative ones
    // included, goes on to the next phase, which has to judge it.
    if (s.stepResult == 100) {
        send(view, 1, backPhase);
    } else {
        sendNextPhase(view, 1);
    }
}

// ---- judges --------------------------------------------------------------------------------

void FinishChain(CKWBView* view, ChainEnd end) {
    Chain().lastEnd = end;
    send(view, 1, 99);
}

void StopChain(CKWBView* view) {
    Chain().lastEnd = ChainEnd::Stopped;
    // In modes 7 and 8 phase 99 leaves the frame disabled, so a stop has to enable it here or a
    // stopped batch would leave the window locked.
    host().EnableMainFrame();
    send(view, 1, 99);
}

void StopChainWithMessage(CKWBView* view) {
    Chain().lastEnd = ChainEnd::Stopped;
    host().EnableMainFrame();
    // The text is built from the step name and result while both still belong to the step that
    // failed.
    messageChain(errorResultText());
    send(view, 1, 99);
}

namespace {

void goTo(CKWBView* view, int phase) {
    send(view, 1, phase);
}

} // namespace

// The failure value is tested first, so a failure of -1 stops without a message while -2 stops
// with one. Other results go on by 9: judged in phase 11, a 0 leads to phase 20.
void JudgeStep(CKWBView* view, int failure) {
    const int result = Chain().stepResult;
    if (result == failure)
        StopChain(view);
    else if (result < 0)
        StopChainWithMessage(view);
    else
        goTo(view, Chain().channel[0].phase + 9);
}

// The stricter form: a result that is not listed stops the chain with a message even when it is
// positive. With 0 and 1 listed, a 7 stops. The failure value is tested first and need not be
// listed.
void JudgeStep(CKWBView* view, int failure, std::initializer_list<int> documented) {
    const int result = Chain().stepResult;
    if (result == failure)
        StopChain(view);
    else if (std::find(documented.begin(), documented.end(), result) == documented.end())
        StopChainWithMessage(view);
    else
        goTo(view, Chain().channel[0].phase + 9);
}

void JudgeBlankRun(CKWBView* view) {
    switch (Chain().stepResult) {
    case 1:
        goTo(view, 20);
        break;
    case 3:
        // Stopped as BlankRun asked: quietly, without a message of the chain's own.
        Chain().lastEnd = ChainEnd::Stopped;
        send(view, 1, 99);
        break;
    default:
        StopChainWithMessage(view);
    }
}

namespace {

// The skip value leads to phase 55 for every batch stage, while the value and phase for going on
// differ by stage. Any other result stops the whole batch with a message, not just the current
// file.
void judgeBatch(CKWBView* view, int goOn, int goOnPhase, int skip) {
    const int result = Chain().stepResult;
    if (result == goOn)
        goTo(view, goOnPhase);
    else if (result == skip)
        goTo(view, 55);
    else
        StopChainWithMessage(view);
}

} // namespace

void JudgeBatchFnStage(CKWBView* view) {
    judgeBatch(view, 0, 30, 4);
}

void JudgeBatchNsStage(CKWBView* view) {
    // Here 5 means go on, so a 0, which JudgeBatchFnStage accepts, stops the batch.
    judgeBatch(view, 5, 30, 4);
}

void JudgeBatchPlace(CKWBView* view) {
    // A 5 goes to phase 40 and an 11 to phase 55; the 4 that skips in the two earlier judges stops
    // the batch here.
    judgeBatch(view, 5, 40, 11);
}

void NoGoodPhase(CKWBView*, int channel) {
    ChainState& s = Chain();
    ChainHost& h = host();
    // With no timer id on record the channel number is used, since that is what SetTimer was
    // given.
    h.KillTimer(s.pollTimerId != 0 ? s.pollTimerId : channel);
    s.pollTimerId = 0;
    h.EnableMainFrame();
    messageChain("Internal Error\nNo Good Phase No.");
}
