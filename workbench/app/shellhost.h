// The execution chain's window host in the Nesting program: the chain's messages sent to the view
// (re-entrantly), its poll timers 1-3 at 100 ms on the view, the main frame disabled while a step
// runs, the pattern dialog's enabling, the wait cursor, and the steps inside the workbench
// (NstMatSl, the pattern choice 142, the batch file steps, blank nesting, the layout editor's
// layout read back through ArrangeLink). Also the run control
// the program installs (the chain's run control with the unloading files of the result data).
#pragma once

#include "workbench/chain/chainhost.h"
#include "workbench/chain/partfilechecks.h"
#include "workbench/results/unloadingcontrol.h"

class NestingView;

namespace workbench {

class CMainFrame;

class ShellChainHost : public ChainHost {
  public:
    explicit ShellChainHost(CMainFrame& frame) : frame_(frame) {}

    void Send(CKWBView* view, int message, int phase) override;
    int SetTimer(int id) override;
    bool KillTimer(int id) override;
    void DisableMainFrame() override;
    void EnableMainFrame() override;
    void BringMainFrameToFront() override;
    void DisablePatternDialog() override;
    void EnablePatternDialog() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    int NstMatSl() override;
    int RunChoosePatternDialog() override;
    int WriteBatchOutputNames() override;
    int PrepareNextBatchFile() override;
    int PrepareBlankNesting(CKWBView* view) override;
    int LeImportDataFromLE() override;
    void ReloadPatternData() override;
    void RestoreLayoutFile() override;
    void PumpMessages() override;
    int GetKzType(const std::string& path) override;
    // The JRW nested quantities of the view.
    void RestoreJrwQuantities() override;
    int ApplyUnloadingLayout() override;
    int ApplyQvtBinLayout() override;

  private:
    CMainFrame& frame_;
};

class ShellRunControl : public UnloadingRunControl {};

// Installs both for the life of the object (the previous ones come back after it).
class ShellServices {
  public:
    explicit ShellServices(CMainFrame& frame);
    ~ShellServices();
    ShellServices(const ShellServices&) = delete;
    ShellServices& operator=(const ShellServices&) = delete;

  private:
    ShellChainHost host_;
    ShellRunControl run_;
    ChainHost* previousHost_;
    RunControl* previousRun_;
    ::NestingView* previousView_;
};

} // namespace workbench
