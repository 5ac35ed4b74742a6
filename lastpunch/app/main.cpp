// PartRelease: the last-hit assignment program. The operator chooses, for one part program, the
// hit that cuts the part free, the corner hits, the part-removal arm's position and its suction
// cups, and writes the choice back into the program. Started by the workbench with the device
// type and the part-removal parameter file, or by hand without arguments.
#include "lastpunch/app/mainframe.h"
#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/prmessages.h"

#include "datalib/nsdata.h"
#include "platform/process/process.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: PartRelease [TYPE [PARAMETERS]]\n"
    "  The last-hit assignment on the installation named by NST_INSTALL: opens a part program\n"
    "  (.GCD), assigns its last hit, corner hits, the part-removal arm and its suction cups, and\n"
    "  saves the program with the part-removal block.\n"
    "  TYPE        the part-removal device type: 5 or 6, 7 for the arm with the A1/A6 cups;\n"
    "              without it the program only opens and saves programs\n"
    "  PARAMETERS  the part-removal parameter file (.KZP)\n"
    "  Without a display a refused start writes its message to standard error and the run log;\n"
    "  otherwise the window is made offscreen and the program ends.\n"
    "  Exit status: 0.\n";

// The program's own path in the installation (the folder it starts in is its folder).
std::string modulePath(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::absolute(argv0, ec).lexically_normal();
    if (!ec)
        if (auto text = winpath::fromHost(self.string()))
            return *text;
    return NsFolderText(NsFolder::FMS_BIN) + "PartRelease";
}

} // namespace

int main(int argc, char** argv) {
    const int own = process::takeUsageOptions(argc, argv, "PartRelease", kUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, kPartReleaseAppName);
    if (!app.ok())
        return app.status();
    CPartReleaseApp partRelease;
    const ui::Rect screen = ui::screenRect();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A refused start ends with 0: the workbench does not judge the program's exit.
    if (!partRelease.InitInstance(args, modulePath(argv[0]),
                                  ScreenRect{screen.left, screen.top, screen.right, screen.bottom}))
        return 0;
    int code = 0;
    {
        CMainFrame frame(partRelease, app.hasDisplay());
        SetCurrentHost(&frame);
        frame.ShowFirst();
        if (app.hasDisplay())
            code = app.exec();
        else
            frame.requestClose();
        SetCurrentHost(nullptr);
    }
    partRelease.ExitInstance();
    return code;
}
