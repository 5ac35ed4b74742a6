// The list dialogs of the data manager: the parts list of a pattern (dialog 141, one resource with
// two classes: CPartsListDlg for shear-line patterns, CSheetPartsDlg for the others), the parts
// status of a schedule (dialog 146) and its material usage (dialog 143). Their rows come from the
// window-free fillers (smalldialogs.h, sheetdialogs.h).
#pragma once

#include "datalib/nsrecords.h"
#include "datamanager/dialogs/uilistgrid.h"
#include "platform/ui/dialog.h"

#include <cstdio>
#include <memory>
#include <string>

namespace nstplan {

enum : int { kIdcListGrid = 1052, kIdcUsageLabel = 1053 };

// A dialog of one list and an OK button: the list fills the client area with 10-pixel margins
// left, top and right and ends 60 pixels above the bottom; OK keeps its size, centred 10 pixels
// above the bottom. Closing the window counts as OK.
class ListDialog : public ui::Dialog {
  public:
    ListDialog(std::string_view caption, int width, int height);
    ui::Grid& listGrid() const { return *grid(kIdcListGrid); }
    ListGrid& list() { return *list_; }

  protected:
    bool onInitDialog() override;
    void onCancel() override { endDialog(ui::kIdOk); }
    void onSize(int cx, int cy) override;
    // Called after the list was laid out (dialog 146 widens its file column).
    virtual void afterLayOut() {}

  private:
    std::unique_ptr<UiListGrid> list_;
    bool laidOut_ = false;
};

// Dialog 141 of a shear-line pattern.
class CPartsListDlg : public ListDialog {
  public:
    CPartsListDlg(FILE* sch, int partRecords);

  protected:
    bool onInitDialog() override;

  private:
    FILE* sch_;
    int partRecords_;
};

// Dialog 141 of the other patterns.
class CSheetPartsDlg : public ListDialog {
  public:
    CSheetPartsDlg(FILE* sch, const NsSchHead& head);

  protected:
    bool onInitDialog() override;

  private:
    FILE* sch_;
    NsSchHead head_;
};

// Dialog 146: the ordered, nested and remaining quantities of a schedule's parts.
class CPartsStatusDlg : public ListDialog {
  public:
    explicit CPartsStatusDlg(std::string scheduleName);

  protected:
    bool onInitDialog() override;
    void afterLayOut() override;

  private:
    std::string scheduleName_;
};

// Dialog 143: the sheets a schedule uses.
class CMaterialUsageDlg : public ui::Dialog {
  public:
    explicit CMaterialUsageDlg(std::string scheduleName);
    ui::Grid& listGrid() const { return *grid(kIdcListGrid); }

  protected:
    bool onInitDialog() override;
    void onCancel() override { endDialog(ui::kIdOk); }

  private:
    std::string scheduleName_;
    std::unique_ptr<UiListGrid> list_;
};

} // namespace nstplan
