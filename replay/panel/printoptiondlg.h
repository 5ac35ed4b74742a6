// The print option dialog CPrintOptionDlg, dialog 137 "Print Option" of "&Print..." in the Option
// menu: the six print options of the printed pages on copies, stored when OK passes its check.
#pragma once

#include "platform/ui/dialog.h"

enum : int {
    kIdcPrintReferenceNumbers = 1033,
    kIdcPrintFullPath = 1034,
    kIdcPrintImageOnly = 1036,
    kIdcPartIdSequential = 1009,
    kIdcPartIdOrder = 1010,
    kIdcBlankWidthOn = 1072,
    kIdcBlankWidth = 1015,
    kIdcGmtComment = 1073,
};

class CPrintOptionDlg : public ui::Dialog {
  public:
    CPrintOptionDlg();

  protected:
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;
    void onOK() override;

  private:
    // Copies of "PrintReference" to "PrintReference6" and the blank width.
    int reference_ = 0, fullPath_ = 0, imageOnly_ = 0, partId_ = 0, blankOn_ = 0, comment_ = 0;
    int blankWidth_ = 0;
};
