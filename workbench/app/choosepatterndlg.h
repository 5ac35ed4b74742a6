// The "Choose Pattern" dialog (142) on the pattern-choice document, its Rename dialog (144), and
// the pattern-choice step as the window host runs it.
#pragma once

#include "workbench/results/patternchoice.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

#include <string>

namespace workbench {

// Control ids of dialog 142.
enum : int {
    kIdcPatternGrid = 1000,
    kIdcSelectAll = 1067,
    kIdcRenameAll = 1068,
    kIdcPartsList = 1069,
    kIdcTool = 1070,
    kIdcEditLayout = 1071,
    kIdcDeselectAll = 1076,
    kIdcUsage = 1094,
    kIdcReturnToBlankSheet = 1126,
    kIdcConfiguration = 1145,
    kIdcDrawLayout = 1164,
    kIdcKzUnload = 1171,
};
// Control id of dialog 144.
enum : int { kIdcNewFileName = 1072 };

// The Rename dialog of "Rename All": the new file name (at most 127 characters), which OK checks
// against the pattern choice's rule and leaves the dialog open when it is refused.
class CRenameDlg : public ui::Dialog {
  public:
    explicit CRenameDlg(const PatternChoice& choice);
    std::string name;

  protected:
    void exchange(ui::DataExchange& dx) override;
    void onOK() override;

  private:
    const PatternChoice& choice_;
};

class CChoosePatternDlg : public ui::Dialog {
  public:
    CChoosePatternDlg();
    ~CChoosePatternDlg() override;

    ui::Grid& grid() { return *grid_; }
    PatternChoice& choice() { return choice_; }
    // The pattern data loaded again (after a layout import): the grid refilled, the usage
    // recomputed.
    void reload();

  protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    void enablingRules() override;

  private:
    void setUpGrid();
    void fillGrid();
    void fillRow(int row);
    void showUsage();
    void afterEdit(int row, int col);
    int currentPattern() const;
    void renameAll();
    void configure();
    void returnToBlankSheet();
    void scroll(int notches);

    PatternChoice choice_;
    ui::Grid* grid_ = nullptr;
};

// The dialog that is open, for the chain's channel 2 (nullptr when none).
CChoosePatternDlg* OpenPatternDialog();
// What the window host does to the open dialog for channel 2: disable it while a program runs,
// enable and raise it afterwards, and load the pattern data again after a layout import. Nothing
// when no dialog is open.
void DisableOpenPatternDialog();
void EnableOpenPatternDialog();
void ReloadOpenPatternDialog();

} // namespace workbench

// The pattern-choice step: NsPslInit, then dialog 142; 1 after OK (NSTPTRN.DAT written), 100 on
// the way back to the blank-sheet selection, 3 after Cancel.
int RunChoosePatternDialog();
