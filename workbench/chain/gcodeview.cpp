// The run control's G-code view and the seam of the chain's viewer start.
#include "workbench/chain/gcodeview.h"

#include "workbench/chain/runservices.h"

#include "outside/nstnotice/nstnotice.h"

int ShowGcodeFile(const std::string& path) {
    if (DrawingWindowOpen()) {
        notice::messageBox("Drawing window is open. \nPlease close drawing window first. ", "",
                           notice::Buttons::Ok, notice::Icon::Warning);
        return 1;
    }
    StartGcodeViewer(path);
    return 1;
}

int StartGcodeViewer(const std::string&) {
    notice::messageBox("The G-code viewer is not available here.", "", notice::Buttons::Ok,
                       notice::Icon::Information);
    return 0;
}
