// Dialog 140, "Select Schedule": the schedule lists of the schedule folder to choose from.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace nstplan {

class CSelectScheduleDlg : public ui::Dialog {
  public:
    enum : int { kIdcList = 1051, kIdcName = 1076 };
    CSelectScheduleDlg();
    // The chosen name (after OK).
    const std::string& result() const { return result_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    std::string result_;
};

} // namespace nstplan
