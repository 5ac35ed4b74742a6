// The application object CNcReplayApp: the start-up of NcReplay in its order (single instance,
// the TELM lock, the print request, the command line, the current folder, the settings, the
// document file, the switches, the frame with its first update, the placement, the punch-to-shear
// switch, the title), and what a start without a display does instead of showing the window.
#pragma once

#include "replay/app/mainframe.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Application;
}

class CNcReplayApp {
  public:
    CNcReplayApp();
    ~CNcReplayApp();

    // The start-up with the program's arguments; false when the program ends here (exitCode()).
    bool InitInstance(ui::Application& app, const std::vector<std::string>& args);
    // After InitInstance, a print request ("/p") prints (the print dialog first with "/s" on a
    // display) and ends; without a display a plain start writes the simulation's summary and each
    // shown error to the run log and ends. The exit code.
    int PrintOrSummarize(bool display);
    int exitCode() const { return exitCode_; }
    CMainFrame* frame() const { return frame_.get(); }

  private:
    void Activate();
    void SwitchToShearProgram();

    std::unique_ptr<CMainFrame> frame_;
    int exitCode_ = 0;
};

// The lock of the outside manufacturing management system while it runs NcReplay: true when it
// is held.
bool TelmRunsNcReplay();
