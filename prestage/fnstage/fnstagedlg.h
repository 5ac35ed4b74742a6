// The window of FnStage: the progress dialog 102 "Nesting - Pre Processor" on the progress frame
// of platform/ui (the launcher's worker on its thread, 999 while it runs, the one-second poll),
// its About box 100 and the About entry of the system menu.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/progressframe.h"

#include <cstdint>

namespace fnstage {

// The worker's progress message (no parameters: the handler reads the stored percentage).
constexpr unsigned kProgressMessage = ui::kUserMessage + 5;
// The system menu's About entry.
constexpr int kIdmAboutBox = 16;

// Dialog 100, the About box.
class CAboutBox : public ui::Dialog {
  public:
    CAboutBox();
};

// Dialog 102.
class CFnStageDlg : public ui::ProgressFrame {
  public:
    // The launcher's worker unless a test gives another.
    explicit CFnStageDlg(int (*worker)() = nullptr);
    ~CFnStageDlg() override;
    // The percentage the progress handler last took (0 before the first).
    int progress() const { return progress_; }

  protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    int progress_ = 0;
};

} // namespace fnstage
