// The Stordex load dialog (1537, "Stordex Load"): the setup-data server's key-manager control
// (1000) lets the user browse the server and select programs; Load copies them into the download
// folder and fills the selection table. The logic on the control is workbench/entry/stordexload.h.
#pragma once

#include "workbench/entry/stordexload.h"

#include "platform/ui/dialog.h"

#include <memory>
#include <string>

namespace workbench {

enum : int {
    kIdcStordexKeyManager = 1000,
    kIdcStordexUnit = 1002,
    kIdcStordexKinds = 1003,
    kIdcStordexGroup = 1004,
    kIdcStordexUnitLabel = 1005,
    kIdcStordexTypeLabel = 1006,
    kIdcStordexCommentLabel = 1146,
    kIdcStordexComment = 1147,
    kIdcStordexPartsLabel = 1148,
    kIdcStordexPartsName = 1149,
    kIdcStordexRestore = 1150,
    kIdcStordexMachineType = 1158,
};

class CStordexLoadDlg : public ui::Dialog {
  public:
    CStordexLoadDlg();
    ~CStordexLoadDlg() override;

    StordexFolders folders;
    std::string comment;       // of edit 1147
    std::string itemComment;   // the clicked item's comment (33)
    int restore = 1;           // check box 1150
    int displayUnit = 1;       // 0 metric, 1 inch

    stordex::CSTORDEXKeyManager& control() { return *control_; }

    // The control's Click event: the clicked item's kinds and comment.
    void OnClickKeyManager();
    void OnMachineType();
    void OnDisplayUnit();
    void OnLoad();

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;
    void onOK() override;
    void onCancel() override;
    void onSize(int cx, int cy) override;

  private:
    void fillView();
    void onViewChanged();
    void onViewOpen();
    void saveSettings();

    std::unique_ptr<stordex::CSTORDEXKeyManager> control_;
    bool filling_ = false; // the view is being refilled: its selection events are ours
    bool saved_ = false;
};

// Runs the dialog modally (the view's Stordex Load command): 1 when programs were loaded.
int RunStordexLoadDialog(StordexFolders& folders);

} // namespace workbench
