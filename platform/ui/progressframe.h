// The frame of the window programs that run one worker thread beside a small modal progress
// dialog (FnPlace, FnStage): the dialog starts the worker as it opens, holds the exit code 999
// while the worker runs, asks the worker's state on a timer (one second), ignores close requests
// and Esc until the worker has ended and then ends with the worker's exit code, which becomes the
// process's. The worker reaches the dialog only through messages; a message the worker shows
// through NstNotice is shown on the dialog's thread.
#pragma once

#include "platform/nstexport.h"
#include "platform/ui/dialog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

namespace ui {

// The exit code while the worker runs.
constexpr int kWorkerRunning = 999;

class NST_EXPORT ProgressFrame : public Dialog {
  public:
    // `worker` is the worker body; its result (or a process::WorkerExit's code) is the exit code.
    ProgressFrame(std::string_view caption, int width, int height, std::function<int()> worker);
    ~ProgressFrame() override;

    // The worker's exit code once the dialog has ended (999 before).
    int exitCode() const { return exitCode_; }
    // Without a display nobody watches the poll: the dialog ends as soon as the worker ends. Set
    // before doModal.
    void setEndWithWorker(bool on) { endWithWorker_ = on; }
    // The poll of the worker's state (one second; tests lengthen it).
    void setPollInterval(int ms) { pollMs_ = ms; }

    // The frame whose window the worker may send to: set once the worker runs, nullptr before and
    // after (progress reported earlier is not shown).
    static ProgressFrame* published();
    // From the worker: runs the frame's handler of `message` on the dialog's thread and returns
    // its result once it has run (the system's "send"); 0 without a published frame.
    static std::intptr_t sendFromWorker(unsigned message, std::intptr_t wParam = 0,
                                        std::intptr_t lParam = 0);

  protected:
    bool onInitDialog() override;
    void onCancel() override;
    void onTimer(int id) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    void endWithWorkerCode();
    std::function<int()> worker_;
    std::thread thread_;
    std::atomic<int> workerState_;
    int exitCode_ = kWorkerRunning;
    bool endWithWorker_ = false;
    int pollMs_ = 1000;
    class NoticeRelay;
    NoticeRelay* relay_ = nullptr;
};

} // namespace ui
