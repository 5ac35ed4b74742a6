// The QVT Bin Number dialog (161): the bins of one part of the entry grid, shown for reading only;
// "&Close" saves the part's bin record with its remaining quantity shared over the bins.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace ui {
class Grid;
}

namespace workbench {

enum : int {
    kIdcQvtBinGrid = 1000,
};

class CQvtBinDlg : public ui::Dialog {
  public:
    // The part's name (its record's key) and the bins of the bin list.
    explicit CQvtBinDlg(const std::string& name);

  protected:
    bool onInitDialog() override;

  private:
    ui::Grid* grid_ = nullptr;
};

// Runs the dialog for entry row `row` (from 1) of the regular parts: the records purged, the
// part's bins loaded ("Error : can not load QVTBIN.DAT " when they cannot be), and on "&Close"
// the record saved ("Error : can not save QVTBIN.DAT "). False when the dialog could not open.
bool RunQvtBinDialog(int row);

} // namespace workbench
