// The window host of the nesting engine: the progress dialog that owns the worker thread and
// polls it once a second, and the part-too-big question. The worker talks to the dialog only by
// messages: WM_USER+5 shows the progress text, WM_USER+6 asks the question (the worker then polls
// the question-pending flag in 500 ms sleeps); the frame shows the worker's message boxes.
#pragma once

#include "engine/fnplace/question.h"
#include "platform/ui/dialog.h"
#include "platform/ui/progressframe.h"

#include <cstdint>
#include <string>

namespace fnplace {

constexpr unsigned kProgressMessage = ui::kUserMessage + 5;
constexpr unsigned kQuestionMessage = ui::kUserMessage + 6;

// The worker exit code while the worker runs.
constexpr int kRunning = ui::kWorkerRunning;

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

// Dialog 102, "Nesting - Pattern Generation": the program's main window, on the progress frame
// of platform/ui (worker thread, 999 while it runs, the one-second poll).
class CFnPlaceDlg : public ui::ProgressFrame {
  public:
    // `worker` is the worker body; its result is the exit code.
    explicit CFnPlaceDlg(int (*worker)());
    // The shown progress text (control 1000).
    std::string shownText() const;
    // Without a display the question is answered as a console program answers it.
    void setAnswerWithoutDialog(bool on) { answerWithoutDialog_ = on; }

  protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    bool answerWithoutDialog_ = false;
};

// The worker's side of the frame: the hooks the engine calls and the state it shares with the
// dialog. Install before the dialog runs.
void installWorkerHooks(CFnPlaceDlg& dialog);
void removeWorkerHooks();

} // namespace fnplace
