// The data manager's windows: the main dialog 102 with its menu 130, context menu 161, status bar
// and the pattern list, the find dialog 131 and the About box 100. Their logic lives in
// MainDialogCore; these classes only show it.
#pragma once

#include "datamanager/main/commands.h"
#include "datamanager/main/listgrid.h"
#include "datamanager/main/maindialog.h"
#include "datamanager/main/planhost.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

#include <memory>
#include <string>

namespace nstplan {

// The pattern list on the window layer's grid.
class UiListGrid : public ListGrid {
  public:
    explicit UiListGrid(ui::Grid& grid) : g_(grid) {}
    void setColumns(const std::vector<GridColumn>& columns) override;
    int cols() const override { return g_.cols(); }
    int rows() const override { return g_.rows(); }
    void setRows(int rows) override { g_.setRows(rows); }
    std::string text(int row, int col) const override { return g_.text(row, col); }
    std::string shownText(int row, int col) const override { return g_.shownText(row, col); }
    void setText(int row, int col, const std::string& text) override { g_.setText(row, col, text); }
    void setCellBold(int row, int col, bool bold) override { g_.setCellBold(row, col, bold); }
    bool cellBold(int row, int col) const override { return g_.cellBold(row, col); }
    std::string rowData(int row) const override { return g_.rowData(row); }
    void setRowData(int row, const std::string& data) override { g_.setRowData(row, data); }
    void clearScrollable() override { g_.clearScrollable(); }
    int row() const override { return g_.row(); }
    void select(int row, int col, int row2, int col2) override { g_.select(row, col, row2, col2); }
    std::vector<int> selectedRows() const override { return g_.selectedRows(); }
    void setRowSelected(int row, bool selected) override { g_.setRowSelected(row, selected); }
    int topRow() const override { return g_.topRow(); }
    void setTopRow(int row) override { g_.setTopRow(row); }
    void setRedraw(bool on) override { g_.setRedraw(on); }
    void sort(bool ascending, int row, int col, int row2, int col2) override;

  private:
    ui::Grid& g_;
};

// Dialog 102, "Nesting Data Manager".
class CNstPlanDlg : public ui::Dialog, public PlanHost {
  public:
    explicit CNstPlanDlg(StartOptions options);
    ~CNstPlanDlg() override;

    MainDialogCore& core() { return *core_; }
    ui::Grid& listGrid() const { return *grid(kIdcGrid); }
    // The code the dialog ended with.
    int exitCode() const { return exitCode_; }

    // ---- PlanHost ----
    ListGrid& grid() override { return *list_; }
    void setControlText(int id, const std::string& text) override;
    void showControl(int id, bool visible) override;
    void enableControl(int id, bool enabled) override;
    void selectMode(const std::string& text) override;
    void focusGrid() override;
    void setCaption(const std::string& text) override { ui::Window::setCaption(text); }
    void minimize() override { ui::Window::minimize(); }
    void raiseMainWindow() override;
    void bringToFront() override;
    void enableWindow(bool enabled) override { enable(enabled); }
    void enableSystemMenu() override;
    void setTimer(int id, int milliseconds) override { ui::Window::setTimer(id, milliseconds); }
    void killTimer(int id) override { ui::Window::killTimer(id); }
    void pumpMessages() override;
    void sleep(int milliseconds) override;
    void beep(int hertz, int milliseconds) override;
    void endDialog(int code) override;
    int runScheduleChoice(std::string& name) override;
    int runFindFile(const std::string& folder) override;
    int folderPick(const std::string& start, std::string& folder) override;
    void showAbout() override;

    using ui::ControlHost::grid;

  protected:
    bool onInitDialog() override;
    // Enter in a control that does not take it: the dialog stays (no stray end of the step).
    void onOK() override {}
    // Escape and the close box.
    void onCancel() override;
    void onCommand(int id) override;
    void onTimer(int id) override;
    void onInitMenuPopup(ui::MenuPopup& popup) override;
    void onSize(int cx, int cy) override;

  private:
    void layOut(int cx, int cy);
    void onGridMouseUp(int button, int x, int y);

    std::unique_ptr<UiListGrid> list_;
    std::unique_ptr<MainDialogCore> core_;
    int exitCode_ = kExitCode;
    bool laidOut_ = false;
    bool selectingMode_ = false;
};

// Dialog 131, "Find File": the typed name is looked up among the rows of the list.
class CFindFileDlg : public ui::Dialog {
  public:
    CFindFileDlg(const ListGrid& list, std::string folder);
    // The row found (after OK).
    int row() const { return row_; }

  protected:
    void onOK() override;

  private:
    const ListGrid& list_;
    std::string folder_;
    int row_ = 0;
};

// Dialog 100, the About box.
class CAboutDlg : public ui::Dialog {
  public:
    CAboutDlg();

  protected:
    bool onInitDialog() override;
};

// The notice line of the About box.
extern const char* const kAboutNotice;

} // namespace nstplan
