// The selection dialogs of the workbench: Machine Select (131) with SelectMachine, Material Select
// (139) with RunMaterialSelectDialog, and Change Nesting Mode (171). Their logic is that of
// workbench/entry (machineselect.h, materialselect.h, modechange.h).
#pragma once

#include "workbench/entry/materialselect.h"

#include "platform/ui/dialog.h"

#include <string>

namespace workbench {

enum : int {
    kIdcSelectList = 1059,
    kIdcMachineChosen = 1061,
    kIdcModePunch = 1128,
    kIdcModeLaser = 1143,
};

// "Machine Select": the machines of the machine parameter folder; the chosen one in text 1061.
class CMachineSelectDlg : public ui::Dialog {
  public:
    CMachineSelectDlg();
    std::string name; // the chosen machine (starts as the current one)

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;
};

// The Machine Select command (32771, the view's "Machine:" button, "&Machine" of the NC file
// conversion): the dialog, then the chosen machine loaded with everything that follows
// (ApplyMachineSelection). 1 when a machine was loaded or the user cancelled, 0 when the load
// failed.
int SelectMachine();

// "Material Select": the distinct materials and thicknesses of the sheet stock.
class CMaterialSelectDlg : public ui::Dialog {
  public:
    CMaterialSelectDlg();
    int chosen = -1;
    const MaterialTable& table() const { return table_; }

  protected:
    bool onInitDialog() override;

  private:
    MaterialTable table_;
};

// 1 with the chosen line's material and thickness ("%.3f"); 0 with both empty on Cancel or OK
// without a line.
int RunMaterialSelectDialog(std::string& material, std::string& thickness);

// "Change Nesting Mode": Punch or Laser; OK changes the mode (ChangeNestingMode) and closes.
class CChangeModeDlg : public ui::Dialog {
  public:
    CChangeModeDlg();
    int mode = 1;

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    int start_ = 1;
};
// The dialog modally; its result (ui::kIdOk when it closed through OK, also after a change that
// stopped at its swap, which ends the dialog).
int RunChangeModeDialog();

} // namespace workbench
