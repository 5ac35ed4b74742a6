// The dialogs of the blank-sheet selection: the list of sheets (dialog 129) and the sheet size
// dialog of Add and Edit (dialog 131).
#pragma once

#include "extlibs/stockpick/stocklist.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

#include <string>
#include <vector>

namespace stockpick {

// Control ids of dialog 129.
enum : int {
    kIdcGrid = 1000,
    kIdcSelectAll = 1001,
    kIdcDeselectAll = 1002,
    kIdcAdd = 1003,
    kIdcHelpLine = 1005,
    kIdcConfiguration = 1008,
    kIdcEdit = 1009,
};

// Control ids of dialog 131.
enum : int {
    kIdcMaterialId = 1007,
    kIdcShelf = 1008,
    kIdcQuantity = 1009,
    kIdcTrim = 1010,
    kIdcSizeY = 1011,
    kIdcSizeX = 1012,
    kIdcMaterial = 1013,
    kIdcThickness = 1014,
};

// Grid columns.
enum : int {
    kColNumber = 0,
    kColCheck = 1,
    kColMaterial = 2,
    kColThickness = 3,
    kColSizeX = 4,
    kColSizeY = 5,
    kColTrim = 6,
    kColQuantity = 7,
    kColShelf = 8,
    kColMaterialId = 9,
    kColRecord = 10, // hidden: the record's index in the stock list
};
constexpr int kGridCols = 11;
constexpr int kInitialGridRows = 26;

class CStockSheetDlg : public ui::Dialog {
  public:
    // The title (string 10 or 11) and the values the dialog starts from.
    CStockSheetDlg(const char* title, const SheetValues& values);
    SheetValues values;

  protected:
    void exchange(ui::DataExchange& dx) override;
};

class CStockPickDlg : public ui::Dialog {
  public:
    CStockPickDlg();
    ui::Grid& grid() { return *grid_; }
    const StockList& list() const { return list_; }
    int shownRows() const { return static_cast<int>(list_.shown().size()); }
    int gridRows() const { return grid_->rows(); }

  protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

  private:
    void setUpGrid();
    void fillRow(int row);
    void showRow(int row);
    std::vector<bool> checkStates() const;
    void selectAll(bool check);
    void addSheet();
    void editSheet();
    void configure();
    void keepCursorInCheckColumn();
    void keepSelectionInShownRows();

    ui::Grid* grid_ = nullptr;
    StockList list_;
    MachineFacts machine_;
    bool adjusting_ = false;
};

} // namespace stockpick
