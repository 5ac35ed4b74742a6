// The data manager without a display: the list is made as usual and each listed row written to
// the run log; a scheduling step ("EnableReverse") becomes one question, "Return to Choose
// Pattern?" (Yes ends as "Return to &Choose Pattern", No or no answer as "&Exit"); the other
// starts end as "&Exit" (a PrintOnly start after its printing).
#pragma once

#include "datamanager/main/listgrid.h"
#include "datamanager/main/maindialog.h"
#include "datamanager/main/planhost.h"

namespace nstplan {

// A host without a window: the list lives in a MemoryGrid, the dialogs are cancelled, the rest
// does nothing but remember the exit code.
class HeadlessHost : public PlanHost {
  public:
    ListGrid& grid() override { return grid_; }
    void setControlText(int, const std::string&) override {}
    void showControl(int, bool) override {}
    void enableControl(int, bool) override {}
    void selectMode(const std::string&) override {}
    void focusGrid() override {}
    void setCaption(const std::string&) override {}
    void minimize() override {}
    void raiseMainWindow() override {}
    void bringToFront() override {}
    void enableWindow(bool) override {}
    void enableSystemMenu() override {}
    void setTimer(int, int) override {}
    void killTimer(int) override {}
    void pumpMessages() override {}
    void sleep(int) override {}
    void beep(int, int) override {}
    void endDialog(int code) override { exitCode_ = code; }
    int runScheduleChoice(std::string&) override { return 2; }
    int runFindFile(const std::string&) override { return 0; }
    int folderPick(const std::string&, std::string&) override { return 0; }
    void showAbout() override {}
    int runDeleteMode(int&) override { return 2; }
    int runRename(const std::string&, std::string&) override { return 2; }
    int runFileSelect(const std::string&, const std::string&, int&) override { return 2; }
    void runGcodeList(const std::string&) override {}
    void runPartsList(FILE*, int) override {}
    void runSheetParts(FILE*, const NsSchHead&) override {}
    void runPartsStatus(const std::string&) override {}
    void runMaterialUsage(const std::string&) override {}
    void runSetupSheet(const std::string&, const std::string&) override {}

    // The code the dialog ended with (0 while it runs).
    int exitCode() const { return exitCode_; }

  private:
    MemoryGrid grid_;
    int exitCode_ = 0;
};

// The question of a scheduling step without a display.
constexpr const char* kReturnQuestion = "Return to Choose Pattern?";

// Runs the data manager without a display; returns the program's exit code.
int RunWithoutDisplay(const StartOptions& options);

} // namespace nstplan
