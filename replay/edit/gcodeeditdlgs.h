// The G-code edit dialogs of the panel: "Edit G-code" (134) replaces the current line, "Insert
// G-code " (136) inserts a line before or after it, "Replace G-code " (135) finds text in the
// panel's list and replaces it in the work copy. The texts they keep live as long as the program.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CGcodePanelDlg;

enum : int {
    kIdcGcodeText = 1015,
    kIdcInsertNext = 1016,
    kIdcEditReplaceHidden = 1017,
    kIdcDeleteLines = 1018,
    kIdcInsertPrevious = 1019,
    kIdcReplaceWith = 1021,
    kIdcReplaceAll = 1023,
    kIdcFindNextHidden = 1024,
    kIdcReplaceClose = 1029,
    kIdcDeleteSelected = 1040,
    kIdcPositionPrevious = 1009,
    kIdcPositionNext = 1010,
    kIdcReplaceOne = 1017,
};

struct GcodeEditBuffers {
    std::string currentLine; // the current line, read before Edit G-code opens
    std::string insert;      // cleared each time Insert G-code opens
    std::string search;      // the search text, shown again at the next opening
    std::string replacement;
    bool found = false; // Find Next found a line (cleared by a selection in the panel's list)
};
GcodeEditBuffers& EditBuffers();

class CEditGcodeDlg : public ui::Dialog {
  public:
    explicit CEditGcodeDlg(CGcodePanelDlg& panel);

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    void deleteSelected();
    CGcodePanelDlg& panel_;
};

class CInsertGcodeDlg : public ui::Dialog {
  public:
    explicit CInsertGcodeDlg(CGcodePanelDlg& panel);

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    CGcodePanelDlg& panel_;
    bool after_ = false;
};

class CReplaceGcodeDlg : public ui::Dialog {
  public:
    explicit CReplaceGcodeDlg(CGcodePanelDlg& panel);

    // Find Next; true when an item was found ("Cannot find !! " otherwise, when `report`).
    bool FindNext(bool report = true);
    void Replace();
    void ReplaceAll();

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    // The current item's texts replaced in the list and its line in the work copy; false when
    // reading or writing the line failed.
    bool replaceItem(int index);
    CGcodePanelDlg& panel_;
};

// The panel's entry of each dialog: Edit (2 when the current line cannot be read) and Insert give
// the dialog's result, Replace always 2 (it simulates again itself).
int RunEditGcodeDialog(CGcodePanelDlg& panel);
int RunInsertGcodeDialog(CGcodePanelDlg& panel);
int RunReplaceGcodeDialog(CGcodePanelDlg& panel);
