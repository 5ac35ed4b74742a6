// The parts-entry view CKWBView on form 101: the entry grid (1000), the tabs of the regular and
// filler parts (1113), the "Machine:" button, the input folder and machine texts and the mode line.
// Its logic is EntryView's; the view is the target of the execution chain's messages and timers.
#pragma once

#include "workbench/entry/entryview.h"
#include "workbench/entry/nestingcommand.h"

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"

#include <memory>

namespace workbench {
class CMainFrame;

enum : int {
    kIdcEntryGrid = 1000,
    kIdcDirectory = 1001,
    kIdcAddFiles = 1002,
    kIdcMachine = 1005,
    kIdcInputFolder = 1008,
    kIdcMachineName = 1009,
    kIdcF5 = 1062,
    kIdcChoosePattern = 1066,
    kIdcTabs = 1113,
    kIdcModeLine = 1125,
};

// The entry grid as the view's logic uses it.
class UiEntryCells : public EntryCells {
  public:
    explicit UiEntryCells(ui::Grid& grid) : g_(grid) {}
    int rows() const override { return g_.rows(); }
    void setRows(int rows) override { g_.setRows(rows); }
    std::string text(int row, int col) const override { return g_.text(row, col); }
    void setText(int row, int col, const std::string& text) override { g_.setText(row, col, text); }
    int colWidth(int col) const override { return g_.colWidth(col); }
    void setColWidth(int col, int twips) override { g_.setColWidth(col, twips); }
    bool colHidden(int col) const override { return g_.colHidden(col); }
    void setColHidden(int col, bool hidden) override { g_.setColHidden(col, hidden); }
    void setColComboList(int col, const std::string& list) override {
        g_.setColComboList(col, list);
    }
    int row() const override { return g_.row(); }
    int col() const override { return g_.col(); }
    void select(int row, int col) override { g_.select(row, col); }
    std::vector<int> highlightedRows() const override { return g_.selectedRows(); }
    void setRedraw(bool on) override { g_.setRedraw(on); }

  private:
    ui::Grid& g_;
};

} // namespace workbench

class CKWBView : public ui::FormView, public EntryView, public NestingView {
  public:
    CKWBView();
    ~CKWBView() override;

    ui::Grid& grid() const { return *grid_; }
    void setFrame(workbench::CMainFrame* frame) { frame_ = frame; }

    // ---- EntryView ----
    void ShowInputDirectory() override;
    void ShowMachineName() override;
    void InsertTabs() override;
    void SetModeLabel(const std::string& text) override;
    // The Bin Size Select and Material Select dialogs.
    int RunBinSizeDialog(std::string& out, int changeMode) override;
    int RunMaterialSelectDialog(std::string& material, std::string& thickness) override;
    // The QVT Bin Number dialog of a line.
    void RunQvtBinDialog(int row) override;

    // ---- NestingView ----
    bool CommitGridEdit() override;
    void BeginLongOperation() override;
    void EndLongOperation() override;
    int RunScheduleNameDialog(std::string& name) override;
    void ShowMachineName(const std::string& name) override;
    // From the view's JRW table.
    bool HasJrwQuantity() override;
    void RegularLinesReordered(const std::vector<int>& order) override;

    // The regular (0) or filler (1) tab shown; the tab switch.
    int currentTab() const;
    void switchTab(int tab);
    // What the menu's enabling rules look at.
    struct EnablingState enablingState() const;

    // ---- the grid's mouse ----
    // A mouse button released over the grid at (row, col) (-1 outside the cells), x and y in the
    // grid's pixels: the title-row sort and change, the line's right click and its pop-up menu.
    void GridMouseUp(int button, int row, int col, int x, int y);
    // A command of the line's pop-up menu (menu 174) on the current row.
    void PopupCommand(int id);
    // The pop-up menu 174's sub-menu of a nesting mode: "POPUP_PUNCH" (1) or "POPUP_LASER" (2).
    static ui::MenuItem EntryPopupMenu(int nestingMode);
    // The name of the sub-menu tracked last (empty: none yet).
    const std::string& lastPopupMenu() const { return lastPopup_; }
    // Places the tabs and the grid for a frame client area of W x H pixels.
    void placeControls(int width, int height);

  protected:
    void onTimer(int id) override;
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;

  private:
    void showStatusText();
    // Makes (row, col) current and runs the F5 action there.
    void F5AtCell(int row, int col);
    void contextMenu(int row, int col, int x, int y);

    bool statusSuppress_ = false;
    bool menuSuppress_ = false;
    std::string lastPopup_;
    ui::Grid* grid_ = nullptr;
    std::unique_ptr<workbench::UiEntryCells> cells_;
    workbench::CMainFrame* frame_ = nullptr;
};
