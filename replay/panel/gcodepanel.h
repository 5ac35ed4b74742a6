// The G-code panel CGcodePanelDlg, dialog 130 "G-Code": the modeless panel the view opens for
// "S&tep Start" and destroys for "Step &Cancel". So far it holds the program's line list (1000)
// with several selected lines, what the step drawing asks of it, and its edit buttons' enabling.
#pragma once

#include "replay/sim/simdraw.h"

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

enum : int {
    kIdcGcodeList = 1000,
    kIdcGcodeInsert = 1001,
    kIdcGcodeDelete = 1002,
    kIdcGcodeEdit = 1003,
    kIdcGcodeFind = 1004,
};

class CGcodePanelDlg : public ui::Dialog, public SimPanelList {
  public:
    CGcodePanelDlg();

    ui::Control list() const { return item(kIdcGcodeList); }
    // Fills the list: each line "%04d:  %s", the horizontal extent of the widest text.
    void SetLines(const std::vector<std::string>& lines);
    // "&Insert" with exactly one selected item, "&Delete" with at least one, "&Edit" and "&Find"
    // with exactly one.
    void EnableEditButtons();

    // ---- SimPanelList ----
    int Count() const override;
    void SetTopIndex(int index) override;
    void SetCurrent(int index) override;
    std::vector<int> SelectedItems() const override;
    void ClearSelection(int first, int last) override;

    int topIndex() const { return top_; }

  private:
    int top_ = 0;
};
