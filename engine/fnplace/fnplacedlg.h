// The window host of the nesting engine: the progress dialog that owns the worker thread and
// polls it once a second, and the part-too-big question. The worker talks to the dialog only by
// messages: WM_USER+5 shows the progress text, WM_USER+6 asks the question (the worker then polls
// the question-pending flag in 500 ms sleeps), WM_USER+7 carries a message box that the worker
// shows on a display; without a display WM_USER+8 tells the dialog that the worker ended.
#pragma once

#include "engine/fnplace/question.h"
#include "platform/ui/dialog.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace fnplace {

constexpr unsigned kProgressMessage = ui::kUserMessage + 5;
constexpr unsigned kQuestionMessage = ui::kUserMessage + 6;
constexpr unsigned kNoticeMessage = ui::kUserMessage + 7;
// Posted by the worker as it ends, when the dialog ends with its worker (our own message).
constexpr unsigned kWorkerEndMessage = ui::kUserMessage + 8;

// The worker exit code while the worker runs.
constexpr int kRunning = 999;
constexpr int kTimerId = 1;

// Dialog 129, "Nesting - Part is Too Big".
class CPartTooBigDlg : public ui::Dialog {
  public:
    explicit CPartTooBigDlg(const std::string& partName);
    // 1 "Skip This Part", 0 "Quit Nesting" (also Esc and the close box).
    int answer() const { return answer_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    std::string partName_;
    int answer_ = 0;
};

// Dialog 102, "Nesting - Pattern Generation": the program's main window.
class CFnPlaceDlg : public ui::Dialog {
  public:
    // `worker` is the worker body; its result is the exit code.
    explicit CFnPlaceDlg(int (*worker)());
    ~CFnPlaceDlg() override;
    // The worker's exit code once the dialog has ended (999 before).
    int exitCode() const { return exitCode_; }
    // The shown progress text (control 1000).
    std::string shownText() const;
    // Without a display the question is answered as a console program answers it.
    void setAnswerWithoutDialog(bool on) { answerWithoutDialog_ = on; }
    // Without a display nobody watches the one-second poll: the dialog ends as soon as the worker
    // ends. Set before doModal.
    void setEndWithWorker(bool on) { endWithWorker_ = on; }
    // The poll of the worker's state (one second; tests lengthen it).
    void setPollInterval(int ms) { pollMs_ = ms; }

  protected:
    bool onInitDialog() override;
    void onCancel() override;
    void onTimer(int id) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    int (*worker_)();
    std::thread thread_;
    std::atomic<int> workerState_;
    int exitCode_ = kRunning;
    bool answerWithoutDialog_ = false;
    bool endWithWorker_ = false;
    int pollMs_ = 1000;

    void endWithWorkerCode();
};

// The worker's side of the frame: the hooks the engine calls and the state it shares with the
// dialog. Install before the dialog runs.
void installWorkerHooks(CFnPlaceDlg& dialog);
void removeWorkerHooks();

} // namespace fnplace
