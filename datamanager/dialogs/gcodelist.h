// Dialog 135, "Nesting Data Manager - G-code ": the lines of a pattern's NC text in a list.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace nstplan {

class CGcodeListDlg : public ui::Dialog {
  public:
    enum : int { kIdcPath = 1073, kIdcLines = 1041 };
    explicit CGcodeListDlg(std::string path);

  protected:
    bool onInitDialog() override;

  private:
    std::string path_;
};

} // namespace nstplan
