// The JRW cell parameter stand-in's dialog "JRW Parameters": the table size, stack height and
// pallet load in the unit given, the materials with their specific gravities, "&Save" and Cancel.
#pragma once

#include "outside/cellparam/jrwparams.h"

#include "platform/ui/dialog.h"

namespace cellparam {

enum : int {
    kIdcCellTableX = 1001,
    kIdcCellTableY = 1002,
    kIdcCellStackHeight = 1003,
    kIdcCellPalletLoad = 1004,
    kIdcCellMaterials = 1005,
    kIdcCellUnit = 1006,
};

class CCellParamDlg : public ui::Dialog {
  public:
    // `editable` 0 shows the values without "&Save".
    CCellParamDlg(const JrwParameters& parameters, int metric, int editable);

    // The values as stored by "&Save".
    const UnitValues& values() const { return values_; }

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;

  private:
    JrwParameters parameters_;
    int metric_;
    int editable_;
    UnitValues values_;
};

} // namespace cellparam
