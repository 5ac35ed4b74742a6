// The Batch Nesting dialog (152) on the batch state of chain/batch.h: the schedule list 1059
// (several selected), "Files", "Delete", "MRP", "Parts", "Pattern", "Run" and "Close".
#pragma once

#include "platform/ui/dialog.h"

#include <functional>
#include <string>
#include <vector>

struct BatchButtons;

namespace workbench {

enum : int {
    kIdcBatchList = 1059,
    kIdcBatchRun = 1096,
    kIdcBatchDelete = 1098,
    kIdcBatchMrp = 1099,
    kIdcBatchParts = 1100,
    kIdcBatchPattern = 1101,
    kIdcBatchFiles = 1153,
};

class CBatchNestingDlg : public ui::Dialog {
  public:
    CBatchNestingDlg();
    // What "Files" asks for the chosen paths (empty: cancelled); unset, the MRP chooser's dialog
    // (ShowMrpChooserDialog).
    std::function<std::vector<std::string>()> chooseFiles;

  protected:
    bool onInitDialog() override;

  private:
    void fillList();
    void syncSelection();
    void selectionChanged();
    void showButtons(bool resultsMissing);
    void enableButtons(const BatchButtons& buttons);
    void openViewer(bool parts);
};

// The Batch command with its dialog (OpenBatchNestingDialog around CBatchNestingDlg).
int RunBatchNestingDialog();

} // namespace workbench
