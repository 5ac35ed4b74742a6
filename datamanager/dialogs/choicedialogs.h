// The one-question dialogs of the data manager: the delete mode of a schedule (dialog 150), the
// new name of a pattern (dialog 151), the choice between two files (dialog 133) and the
// confirmation of the server export (dialog 170).
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace nstplan {

// Dialog 150: "Delete Schedule Files Only" (flag 1) or with the sheet data files (flag 0).
class CDeleteModeDlg : public ui::Dialog {
  public:
    enum : int { kIdcFilesOnly = 1058, kIdcWithSheets = 1059 };
    CDeleteModeDlg();
    int scheduleFilesOnly() const { return flag_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    int flag_ = 1;
};

// Dialog 151: the new name of a pattern, at most 200 characters.
class CRenameDlg : public ui::Dialog {
  public:
    enum : int { kIdcName = 1062 };
    explicit CRenameDlg(std::string current);
    // The name typed, blanks around it removed (after OK).
    const std::string& newName() const { return name_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    std::string name_;
};

// Dialog 133: one of two files (flag 1 the first).
class CFileSelectDlg : public ui::Dialog {
  public:
    enum : int { kIdcFirst = 1019, kIdcSecond = 1020 };
    CFileSelectDlg(std::string first, std::string second);
    int firstChosen() const { return flag_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    std::string first_, second_;
    int flag_ = 1;
};

// Dialog 170, "Confirmation": "&Yes" ends as OK, "Yes to &All" also sets the caller's flag,
// "&No" ends as Cancel. The constructor clears the flag.
class CConfirmDlg : public ui::Dialog {
  public:
    enum : int { kIdcText = 1099, kIdcYes = 1096, kIdcYesToAll = 1097, kIdcNo = 1098 };
    CConfirmDlg(int* yesToAll, std::string text);

  protected:
    bool onInitDialog() override;

  private:
    int* yesToAll_;
    std::string text_;
};

} // namespace nstplan
