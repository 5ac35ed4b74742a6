// A chain host for tests: it records every call, dispatches the chain messages at once, starts
// no program (each start takes the next exit code scripted for its name) and keeps the poll
// timer, which the test ticks (a fake 100 ms clock). Messages are recorded in the same log.
#pragma once

#include "workbench/chain/chain.h"

#include "platform/nstnotice/nstnotice.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace chaintest {

// Exit codes with a meaning for the fake starter.
constexpr int kNotStarted = INT_MIN;    // the start fails (no handle)
constexpr int kPollError = INT_MIN + 1; // the poll of the program fails

class FakeHost : public ChainHost, public notice::Sink {
  public:
    // With `recordMessages` false the messages stay with the sink installed before.
    explicit FakeHost(bool recordMessages = true) : recordMessages_(recordMessages) {
        previousHost_ = SetChainHost(this);
        if (recordMessages_)
            previousSink_ = notice::setSink(this);
        ResetChain();
    }
    ~FakeHost() override {
        SetChainHost(previousHost_);
        if (recordMessages_)
            notice::setSink(previousSink_);
        ResetChain();
    }

    // ---- scripting ----

    // Exit codes of a program's starts, in order; the last one repeats. Unscripted: 0.
    std::map<std::string, std::deque<int>> exits;
    // How many polls see the program still running before it ends.
    int runningPolls = 0;
    // Answers of the in-process steps, in order; the last one repeats.
    std::deque<int> stock{1};
    std::deque<int> patterns{1};
    std::deque<int> batchFiles{-1};
    std::deque<int> blankPreparations{1};
    int layoutImport = 1;
    bool timersWork = true;
    bool killWorks = true;
    // Runs inside the pattern choice (a dialog's own actions), before it answers.
    std::function<void()> insidePatternChoice;
    // When false, sends are recorded but not handed to the chain.
    bool dispatch = true;
    // The answers of the questions, in order (a question beyond them fails the test).
    std::deque<int> answers;
    // Runs at each program start (before the start is answered).
    std::function<void()> onStart;

    // ---- what happened ----

    // Everything, in order: "1:10" (a phase sent on channel 1), "FnStage" / "ListMake 1
    // (detached)" (a start), "NSTMATSL", "NSTPTRN", "msg <text>", and the host calls below.
    std::vector<std::string> calls;
    bool frameEnabled = true;
    bool patternDialogEnabled = true;
    int waitCursor = 0;
    int timer = 0; // the timer that is set, 0 when none
    // Frame state at each program start and in each in-process dialog.
    std::vector<bool> frameAtStart, frameInDialog;
    std::vector<bool> backFlagInPatternChoice;

    // The calls without the host's window, timer and parts-entry operations: phases, programs,
    // in-process steps and messages.
    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.empty() || c[0] != '.')
                out.push_back(c);
        return out;
    }

    // Ticks the poll timer until no timer is set (at most `limit` ticks).
    void runClock(int limit = 200) {
        for (int i = 0; i < limit && timer != 0; ++i)
            OnTimerPoll(nullptr, timer);
        EXPECT_EQ(timer, 0) << "the chain still waits for a program";
    }

    // Starts channel 1 in a mode and runs it to its end.
    void run(int mode) {
        Chain().channel[0].mode = mode;
        SendChainPhase(nullptr, 1, 0);
        runClock();
    }

    // ---- ChainHost ----

    void Send(CKWBView* view, int message, int phase) override {
        calls.push_back(std::to_string(message - kWmUser) + ":" + std::to_string(phase));
        if (dispatch)
            DispatchChainMessage(view, message, phase, 0);
    }
    int SetTimer(int id) override {
        calls.push_back(".SetTimer " + std::to_string(id));
        if (!timersWork)
            return 0;
        EXPECT_EQ(timer, 0) << "a second poll timer";
        timer = id;
        return id;
    }
    bool KillTimer(int id) override {
        calls.push_back(".KillTimer " + std::to_string(id));
        if (id == timer)
            timer = 0;
        return killWorks;
    }
    void DisableMainFrame() override {
        calls.push_back(".DisableMainFrame");
        frameEnabled = false;
    }
    void EnableMainFrame() override {
        calls.push_back(".EnableMainFrame");
        frameEnabled = true;
    }
    void BringMainFrameToFront() override {}
    void DisablePatternDialog() override {
        calls.push_back(".DisablePatternDialog");
        patternDialogEnabled = false;
    }
    void EnablePatternDialog() override {
        calls.push_back(".EnablePatternDialog");
        patternDialogEnabled = true;
    }
    void BeginWaitCursor() override {
        calls.push_back(".BeginWaitCursor");
        ++waitCursor;
    }
    void EndWaitCursor() override {
        calls.push_back(".EndWaitCursor");
        --waitCursor;
    }
    void DisableDisplayButtons() override { calls.push_back(".DisableDisplayButtons"); }
    void EnableDisplayButtons() override { calls.push_back(".EnableDisplayButtons"); }

    process::Child* StartProgram(const std::string& name, const std::vector<std::string>& args,
                                 StartKind kind) override {
        std::string line = name;
        for (const std::string& a : args)
            line += " " + a;
        if (kind == StartKind::Detached)
            line += " (detached)";
        calls.push_back(line);
        frameAtStart.push_back(frameEnabled);
        if (onStart)
            onStart();
        const int code = next(exits[name], 0);
        if (code == kNotStarted)
            return nullptr;
        running_ = Running{code, runningPolls};
        return reinterpret_cast<process::Child*>(&running_);
    }
    int PollProgram(process::Child* child, int& exitCode) override {
        if (child != reinterpret_cast<process::Child*>(&running_) || running_.code == kPollError)
            return -1;
        if (running_.polls-- > 0)
            return 0;
        exitCode = running_.code;
        return 1;
    }
    void CloseProgram(process::Child* child) override {
        if (child)
            calls.push_back(".CloseProgram");
    }
    int RunProgramAndWait(const std::string& name, const std::vector<std::string>& args) override {
        std::string line = name;
        for (const std::string& a : args)
            line += " " + a;
        calls.push_back(line + " (waited)");
        return next(exits[name], 0);
    }

    int NstMatSl() override {
        calls.push_back("NSTMATSL");
        frameInDialog.push_back(frameEnabled);
        return next(stock, 1);
    }
    int RunChoosePatternDialog() override {
        calls.push_back("NSTPTRN");
        frameInDialog.push_back(frameEnabled);
        backFlagInPatternChoice.push_back(Chain().backFromScheduling);
        if (insidePatternChoice)
            insidePatternChoice();
        return next(patterns, 1);
    }
    int WriteBatchOutputNames() override {
        calls.push_back("WriteBatchOutputNames");
        return 1;
    }
    int PrepareNextBatchFile() override {
        calls.push_back("PrepareNextBatchFile");
        return next(batchFiles, -1);
    }
    int PrepareBlankNesting(CKWBView*) override {
        calls.push_back("PrepareBlankNesting");
        frameInDialog.push_back(frameEnabled);
        return next(blankPreparations, 1);
    }
    int LeImportDataFromLE() override {
        calls.push_back("LeImportDataFromLE");
        return layoutImport;
    }
    void ReloadPatternData() override { calls.push_back("ReloadPatternData"); }
    void RestoreLayoutFile() override { calls.push_back("RestoreLayoutFile"); }
    int ApplyUnloadingLayout() override {
        calls.push_back("ApplyUnloadingLayout");
        return 1;
    }
    int ApplyQvtBinLayout() override {
        calls.push_back("ApplyQvtBinLayout");
        return 1;
    }

    void ReloadCurrentMachine() override { calls.push_back(".ReloadCurrentMachine"); }
    void RestoreNstPr() override { calls.push_back(".RestoreNstPr"); }
    void RecoverNSTPARTS_DAT() override { calls.push_back(".RecoverNSTPARTS_DAT"); }
    void LoadRegularParts() override { calls.push_back(".LoadRegularParts"); }
    void ResolveLongFileNames() override { calls.push_back(".ResolveLongFileNames"); }
    void RestoreJrwQuantities() override { calls.push_back(".RestoreJrwQuantities"); }
    void LoadFillerParts() override { calls.push_back(".LoadFillerParts"); }
    void FillEntryGrid() override { calls.push_back(".FillEntryGrid"); }
    void RereadConfiguration() override { calls.push_back(".RereadConfiguration"); }
    void SaveRegularParts() override { calls.push_back(".SaveRegularParts"); }
    void CheckSpToolNames() override { calls.push_back(".CheckSpToolNames"); }

    // The tool modes' workbench operations: recorded in the trace (they are steps of the mode).
    bool WriteCurrentMachine() override {
        calls.push_back("WriteNstPr");
        return true;
    }
    // With realMachineFileDate the workbench's own date check runs (its question in the trace).
    bool realMachineFileDate = false;
    void CheckMachineFileDate() override {
        calls.push_back("CheckMachineFileDate");
        if (realMachineFileDate)
            ChainHost::CheckMachineFileDate();
    }
    void PumpMessages() override { calls.push_back("PumpMessages"); }
    // The KzType of the parameter files, by path; unlisted: -1 (no such key).
    std::map<std::string, int> kzTypes;
    int GetKzType(const std::string& path) override {
        const auto it = kzTypes.find(path);
        return it == kzTypes.end() ? -1 : it->second;
    }
    // The conversion of a PRT part for the viewer: succeeds with this DXF path unless empty.
    std::string convertedDxf = "C:\\KTV9R\\WORK\\~9-999.dxf";
    int ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath) override {
        calls.push_back("ConvertPrtToDxf " + prtPath + " (wait cursor " +
                        std::to_string(waitCursor) + ")");
        if (convertedDxf.empty())
            return 0;
        dxfPath = convertedDxf;
        return 1;
    }

    // ---- notice::Sink ----

    int show(const notice::Message& m) override {
        calls.push_back("msg " + m.text);
        if (m.buttons != notice::Buttons::Ok && !answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        EXPECT_EQ(m.buttons, notice::Buttons::Ok) << "an unscripted question: " << m.text;
        return notice::kIdOk;
    }

  private:
    static int next(std::deque<int>& queue, int fallback) {
        if (queue.empty())
            return fallback;
        const int value = queue.front();
        if (queue.size() > 1)
            queue.pop_front();
        return value;
    }

    struct Running {
        int code = 0;
        int polls = 0;
    };
    Running running_;
    bool recordMessages_ = true;
    ChainHost* previousHost_ = nullptr;
    notice::Sink* previousSink_ = nullptr;
};

} // namespace chaintest
