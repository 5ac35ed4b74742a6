// The rectangle registration stand-in: one message, nothing changed.
#include "outside/trayrectenroll/trayrectenroll.h"

#include "platform/nstnotice/nstnotice.h"

#include <utility>

namespace {

// Sends the registration call to an installed function with its metric unchanged, or shows an
// information box and answers 0 when none is installed.
TrayRectEnrollSource trayRectEnrollSource = nullptr;

} // namespace

int StartToolEnrollDlg_Unit(int metric) {
    if (trayRectEnrollSource)
        return trayRectEnrollSource(metric);
    notice::messageBox(kTrayRectEnrollNotAvailable, "", notice::Buttons::Ok,
                       notice::Icon::Information);
    return 0;
}

TrayRectEnrollSource SetTrayRectEnrollSource(TrayRectEnrollSource source) {
    // Stores the new source and yields the old one in one step.
    return std::exchange(trayRectEnrollSource, source);
}
