// The data manager's windows: the main dialog 102 with its menu 130, context menu 161, status bar
// and the pattern list, the find dialog 131 and the About box 100. Their logic lives in
// MainDialogCore; these classes only show it.
#pragma once

#include "datamanager/dialogs/uilistgrid.h"
#include "datamanager/main/commands.h"
#include "datamanager/main/listgrid.h"
#include "datamanager/main/maindialog.h"
#include "datamanager/main/planhost.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

#include <memory>
#include <string>

namespace nstplan {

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
    int runDeleteMode(int& scheduleFilesOnly) override;
    int runRename(const std::string& current, std::string& newName) override;
    int runFileSelect(const std::string& first, const std::string& second,
                      int& firstChosen) override;
    void runGcodeList(const std::string& path) override;
    void runPartsList(FILE* sch, int partRecords) override;
    void runSheetParts(FILE* sch, const NsSchHead& head) override;
    void runPartsStatus(const std::string& scheduleName) override;
    void runMaterialUsage(const std::string& scheduleName) override;
    void runSetupSheet(const std::string& toolFile, const std::string& schPath) override;
    int runServerSave(const ServerSaveRequest& request) override;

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
