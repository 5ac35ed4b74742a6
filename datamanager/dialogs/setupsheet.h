// Dialog 132, "Nesting Data Manager - Setup ": the setup data of a pattern's tool file and .SCH,
// with the programmer and the comment to be changed.
#pragma once

#include "datamanager/dialogs/sheetdialogs.h"
#include "platform/ui/dialog.h"

#include <string>

namespace nstplan {

class CSetupSheetDlg : public ui::Dialog {
  public:
    CSetupSheetDlg(std::string toolFile, std::string schPath);

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    SetupSheet sheet_;
};

} // namespace nstplan
