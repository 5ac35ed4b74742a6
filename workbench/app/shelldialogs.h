// The small dialogs of the workbench shell: the About box (100) and the New Schedule Name dialog
// (151) with its launcher.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace workbench {

enum : int { kIdcAboutIcon = 1200, kIdcAboutText = 1201, kIdcScheduleName = 1093 };

// "About Nesting": the program's version line and OK.
class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();
};
extern const char* const kAboutText;

// "New Schedule Name": edit 1093 (at most 127 characters); OK checks the name (CheckScheduleName)
// and stays open when it is refused.
class CScheduleNameDlg : public ui::Dialog {
  public:
    explicit CScheduleNameDlg(std::string name);
    std::string name;

  protected:
    void exchange(ui::DataExchange& dx) override;
    void onOK() override;
};

// 1 with `name` replaced when OK was accepted with a text that is not empty; 0 otherwise.
int RunScheduleNameDialog(std::string& name);

} // namespace workbench
