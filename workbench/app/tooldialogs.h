// The tool information dialogs of the pattern choice: "Tool Information" (148) with its five
// buttons, the "Quadrant" dialog (149) with the grid of the used tools' start quadrants and
// directions, and the "Nested Parts List" (145). What they do is workbench/results/
// toolinformation.h and usedtools.h.
#pragma once

#include "workbench/results/toolinformation.h"
#include "workbench/results/usedtools.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

namespace workbench {

// Control ids of dialog 148.
enum : int {
    kIdcOnePattern = 1073,
    kIdcAllPattern = 1074,
    kIdcSelectedPatterns = 1075,
    kIdcToolPriority = 1086,
    kIdcToolQuadrant = 1087,
};
// Control ids of dialog 149 (and its grid).
enum : int {
    kIdcQuadrantGrid = 1000,
    kIdcQuadrantPrint = 1142,
    kIdcQuadrantReset = 1166,
};
// Control ids of dialog 145. The grid has the id of the system's other grids.
enum : int {
    kIdcNestedPartsGrid = 1000,
    kIdcPartsOne = 1089,
    kIdcPartsAll = 1090,
    kIdcPartsSelected = 1091,
};

// The quadrant grid's cell lists (columns 1 and 2).
extern const char* const kQuadrantChoices;
extern const char* const kDirectionChoices;

class CToolInformationDlg : public ui::Dialog {
  public:
    explicit CToolInformationDlg(int pattern);
    ToolInformationDocument& document() { return tools_; }

  protected:
    bool onInitDialog() override;

  private:
    ToolInformationDocument tools_;
};

class CQuadrantListDlg : public ui::Dialog {
  public:
    CQuadrantListDlg();
    ui::Grid& grid() { return *grid_; }
    QuadrantList& list() { return list_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    void setUpGrid();
    void fillRow(int row);
    void fillGrid();
    void afterEdit(int row, int col);
    void rightClick(int col);
    void dropRowsPastTools();

    QuadrantList list_;
    ui::Grid* grid_ = nullptr;
    bool dropping_ = false;
};

class CNestedPartsListDlg : public ui::Dialog {
  public:
    explicit CNestedPartsListDlg(int pattern);
    ui::Grid& grid() { return *grid_; }
    NestedPartsList& list() { return list_; }

  protected:
    bool onInitDialog() override;

  private:
    void show(int kind);
    void scroll(int notches);

    NestedPartsList list_;
    ui::Grid* grid_ = nullptr;
};

} // namespace workbench

// Dialog 148 for a pattern (from 0).
int ShowToolInformation(int pattern);
// Dialog 149 on the used-tool list as it stands (HITORDER.QUD written after OK); the dialog's
// result (1 OK, 2 Cancel).
int RunQuadrantDialog2();
// Dialog 145 for a pattern (from 0).
int ShowNestedPartsList(int pattern);
