// The application object of the Nesting program (CNestingApp): the start-up in its order (single
// instance, the TELM lock, the installation's run lock, the frame, the view's first update, the
// placement, the program folder and the title) and the activation of the running instance by a
// second start.
#pragma once

#include "workbench/app/mainframe.h"
#include "workbench/app/shellhost.h"

#include "platform/instance/instance.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Application;
}

namespace workbench {

extern const char* const kTelmRunning;

class CNestingApp {
  public:
    CNestingApp();
    ~CNestingApp();

    // The start-up; false ends the program with exitCode() (0 for a second start, TELM or a
    // nesting run of nestrun in the installation, the view's code when the first update ended
    // it).
    bool InitInstance(ui::Application& app);
    int exitCode() const { return exitCode_; }
    CMainFrame* mainFrame() const { return frame_.get(); }

    // The running instance asked by a second start: restored when minimised, raised.
    void Activate();

  private:
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<ShellServices> services_;
    // The installation's run lock, held for the program's life (nestrun runs refuse meanwhile).
    instance::Lock runLock_;
    int exitCode_ = 0;
};

// The Nesting program from its application object to the end of its event loop; `started` runs
// once the start-up is through (a test's driver gives its command there). The exit code.
int RunNestingProgram(int& argc, char** argv,
                      const std::function<void(CNestingApp&)>& started = nullptr);

// The TELM system runs the workbench when another process holds the "NestingTelm" lock of the
// installation (a stand-in may hold it; nothing does by default).
bool TelmRunsTheWorkbench();

// The program's own executable as Windows path text ("Z:\..." when outside every mapped drive).
std::string ExecutablePath();

} // namespace workbench
