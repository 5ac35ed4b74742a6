// The small entry dialogs of the workbench, each with its launcher that runs it modally and turns
// the outcome into a plain result: Bin Size Select (140), Common Line (180), the cutting order
// (164), HVS (166) and quadrant (165) of highlighted tools, Rotation (176), Quantity Change (179),
// Select Directory (136) and the G-code listing (177). What they remember and read is
// workbench/entry/entrydialogs.h.
#pragma once

#include "workbench/entry/entrydialogs.h"

#include "platform/ui/dialog.h"

#include <string>

namespace workbench {

enum : int {
    kIdcEntryList = 1059, // the list of dialogs 136, 140, 177
    kIdcBinPrompt = 1127,
    kIdcYes = 1077, // Common Line and Rotation: "change to Yes", and "Quantity:"
    kIdcNo = 1078,  // "change to No", and "Multiply:"
    kIdcXOnly = 1079,
    kIdcYOnly = 1080,
    kIdcQuantityRadio = 1077,
    kIdcMultiplyRadio = 1078,
    kIdcRotation180 = 1079,
    kIdcPunchFirst = 1128,
    kIdcKeepOriginal = 1129,
    kIdcHvsSectioning = 1130,
    kIdcHvsVertical = 1131,
    kIdcHvsHorizontal = 1132,
    kIdcHvsAuto = 1133,
    kIdcQuadrant0 = 1134, // "0: auto assign" .. 1138 "4: start from Top Right"
    kIdcQuantity = 1173,
    kIdcMultiplier = 1174,
    kIdcChosenFolder = 1063,
    kIdcListingFile = 1165,
};

// Fills a list dialog's list with its lines and selects the line it starts on.
void FillListedNames(ui::Control list, const ListedNames& listed);

// "Bin Size Select": the bins of the current machine in list 1059 with its tab stops; a line
// chosen gives the bin number at its start.
class CBinSizeDlg : public ui::Dialog {
  public:
    explicit CBinSizeDlg(int changeMode);
    std::string number = "0";

  protected:
    bool onInitDialog() override;

  private:
    int changeMode_;
};
// 1 with `out` the chosen bin number's text ("0" when OK was pressed on no line); 0 with `out`
// empty on Cancel. `changeMode` 1 shows "Change Bin number of highlighted parts".
int RunBinSizeDialog(std::string& out, int changeMode);

// "Common Line": four radios in the group "Change common line cutting preference ".
class CCommonLineDlg : public ui::Dialog {
  public:
    CCommonLineDlg();
    char code = 0;

  protected:
    bool onInitDialog() override;
    void onOK() override;
};
// 'Y', 'N', 'X' or 'Z' (remembered for the next dialog); 0 on Cancel.
int RunCommonLineDialog();

// "Nesting" asking the cutting sequence: "&Punch First" and "Keep &Original" close it at once.
class CPunchFirstDlg : public ui::Dialog {
  public:
    CPunchFirstDlg();
};
// 1 Punch First, 2 Keep Original, 0 Cancel.
int RunPunchFirstDialog();

// "Nesting" asking the path-sort direction of highlighted tools (HVS).
class CHvsDlg : public ui::Dialog {
  public:
    CHvsDlg();
    char code = ' ';

  protected:
    bool onInitDialog() override;
};
// ' ' (Auto), 'H', 'V' or 'S'; -1 on Cancel.
int RunHvsDialog();

// "Nesting" asking the start quadrant of highlighted tools.
class CQuadrantDlg : public ui::Dialog {
  public:
    CQuadrantDlg();
    char code = '0';

  protected:
    bool onInitDialog() override;
};
// The character '0' to '4'; -1 on Cancel.
int RunQuadrantDialog();

// "Rotation " asking the rotation preference of highlighted parts.
class CRotationDlg : public ui::Dialog {
  public:
    CRotationDlg();
    int choice = 0; // the radio: 0 Yes, 1 No, 2 180

  protected:
    void exchange(ui::DataExchange& dx) override;
};
// 1 Yes, 2 No, 3 180; 0 on Cancel.
int RunRotationDialog();

// "Quantity Change": a quantity or a multiplier, each in its own edit.
class CQuantityChangeDlg : public ui::Dialog {
  public:
    CQuantityChangeDlg();
    int mode = 0;
    int quantity = 0;
    int multiplier = 1;

  protected:
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;
    void onOK() override;
};
// The quantity (0-9999), with the mode and multiplier remembered (EntryDialogAnswers); -1 on
// Cancel.
int RunQuantityChangeDialog();

// "Select Directory": the folder list's names, sorted, and the chosen one in text 1063.
class CSelectDirectoryDlg : public ui::Dialog {
  public:
    explicit CSelectDirectoryDlg(std::string folder);
    std::string folder;

  protected:
    bool onInitDialog() override;
    void onOK() override;
};
// 1 with `folder` the chosen line; 0 on Cancel. The dialog starts on `folder` (upper-cased).
int RunSelectDirectoryDialog(std::string& folder);

// "G-code": a part program's lines, numbered.
class CProgramListDlg : public ui::Dialog {
  public:
    explicit CProgramListDlg(std::string path);

  protected:
    bool onInitDialog() override;

  private:
    std::string path_;
};
// Shows the program (its path with its extension); 1.
int ShowProgramListing(const std::string& path);

} // namespace workbench
