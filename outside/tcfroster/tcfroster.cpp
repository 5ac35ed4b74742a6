// The tooling file list stand-in: one message, nothing changed.
#include "outside/tcfroster/tcfroster.h"

#include "platform/nstnotice/nstnotice.h"

#include <utility>

namespace {

// Holds one process-wide source that, when set, answers the dialog call from the path alone;
// otherwise a message is shown and the result is 0.
TcfRosterSource tcfRosterSource = nullptr;

} // namespace

int NsTcfRosterDlg(const char* parPath, ui::Window*) {
    if (tcfRosterSource)
        return tcfRosterSource(parPath);
    notice::messageBox(kTcfRosterNotAvailable, "", notice::Buttons::Ok, notice::Icon::Information);
    return 0;
}

TcfRosterSource SetTcfRosterSource(TcfRosterSource source) {
    return std::exchange(tcfRosterSource, source);
}
