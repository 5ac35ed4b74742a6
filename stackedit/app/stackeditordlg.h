// The windows of the unloading data editor: the main dialog 102 "Parts Unloading - StackEditor",
// the configuration dialog 132 and the About box 100.
#pragma once

#include "stackedit/app/editorcore.h"

#include "platform/ui/dialog.h"

namespace stackedit {

// Control ids of dialog 102.
enum : int {
    kIdcKzpCombo = 1000,
    kIdcEditLayout = 1003,
    kIdcInch = 1004,
    kIdcMm = 1005,
    kIdcProgramFolder = 1011,
    kIdcSelect = 1012,
    kIdcDelete = 1013,
    kIdcDeleteAll = 1014,
    kIdcSheetList = 1015,
    kIdcHideOther = 1016,
    kIdcBySchedule = 1017,
    kIdcConfiguration = 1020,
};
// Dialog 132.
enum : int { kIdcOrvane = 1018, kIdcTrevant = 1019 };
// The system menu's About entry.
constexpr int kIdmAboutBox = 16;
// Icons: started by hand, started with arguments.
constexpr int kIconByHand = 128;
constexpr int kIconWithArguments = 130;
constexpr int kPollTimer = 1;

class CStackEditorDlg : public ui::Dialog, private EditorHost {
  public:
    explicit CStackEditorDlg(EditorArguments arguments);
    ~CStackEditorDlg() override;

    StackEditorCore& core() { return core_; }
    // False when the start ended the program (the dialog then closes at once).
    bool started() const { return started_; }

  protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onCancel() override;
    void onTimer(int id) override;

  private:
    // EditorHost
    void beep() override;
    void focusList() override;
    void focusCombo() override;
    void enableConversionControls(bool enable) override;
    void startPollTimer() override;
    void stopPollTimer() override;

    // The list box from the core and back (selection and caret).
    void showList();
    void takeList();
    // The list's horizontal scroll width follows its widest entry.
    void updateScrollWidth();
    void showUnitAndCells();
    void onSelect();
    void onClose();

    EditorArguments arguments_;
    StackEditorCore core_;
    bool started_ = true;
};

class CStackConfigDlg : public ui::Dialog {
  public:
    explicit CStackConfigDlg(int sy2Type);
    int sy2Type() const { return sy2Type_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    int sy2Type_;
};

class CStackAboutDlg : public ui::Dialog {
  public:
    CStackAboutDlg();
};

} // namespace stackedit
