// Stand-in of ToolEnroll: not here, unless a test installs a source.
#include "outside/toolenroll/toolenroll.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

// Answers each of two dialog calls from an installed function if there is one, and otherwise with
// a message and 0. Each dialog keeps its source in a function-local static reached by reference,
// so setting one leaves the other alone. The setters hand back the previous pointer, which lets a
// caller restore it.
StartToolEnrollDlgSource& installedStartToolEnrollDlg() {
    static StartToolEnrollDlgSource source = nullptr;
    return source;
}

StartMcodeRegisterDlgSource& installedStartMcodeRegisterDlg() {
    static StartMcodeRegisterDlgSource source = nullptr;
    return source;
}

} // namespace

int StartToolEnrollDlg() {
    if (installedStartToolEnrollDlg())
        return installedStartToolEnrollDlg()();
    disp_error("StartToolEnrollDlg is not available here.");
    return 0;
}

StartToolEnrollDlgSource SetStartToolEnrollDlgSource(StartToolEnrollDlgSource source) {
    StartToolEnrollDlgSource previous = installedStartToolEnrollDlg();
    // Writes the static itself through the reference, so the old pointer has to be read first.
    installedStartToolEnrollDlg() = source;
    return previous;
}

int StartMcodeRegisterDlg() {
    if (installedStartMcodeRegisterDlg())
        return installedStartMcodeRegisterDlg()();
    disp_error("StartMcodeRegisterDlg is not available here.");
    return 0;
}

StartMcodeRegisterDlgSource SetStartMcodeRegisterDlgSource(StartMcodeRegisterDlgSource source) {
    StartMcodeRegisterDlgSource previous = installedStartMcodeRegisterDlg();
    installedStartMcodeRegisterDlg() = source;
    return previous;
}
