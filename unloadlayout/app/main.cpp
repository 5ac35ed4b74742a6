// TrayRizero: the unloading layout editor. Lays the parts of a nest out for the part remover, the
// stacking cell or the bin-sorting unloader and writes the unloading layout files; started by the
// workbench (with "/a" to write the layout and view files without a window) and by the unloading
// data editor (with "/SY2EDIT").
#include "unloadlayout/app/trayrizeroapp.h"
#include "unloadlayout/app/windowhost.h"
#include "unloadlayout/core/layoutstrings.h"

#include "platform/ui/app.h"

#include <cstdio>
#include <string>

namespace {

const char kUsage[] =
    "usage: TrayRizero unit [mode [layout [part [/a | /SY2EDIT]]]]\n"
    "  The unloading layout editor on the parts list RVANE_PARTS.DAT of the data folder of the\n"
    "  installation named by NST_INSTALL.\n"
    "  unit    1 millimetre, 0 inch\n"
    "  mode    0 KZ part remover, 1 QVT bin sorting, 2 JRW stacking cell, 3 KZ with the\n"
    "          last hit forced\n"
    "  layout  1 reads the existing layout RVANE_LAYOUT.DAT\n"
    "  part    the part-remover parameter file (.KZP)\n"
    "  /a      writes RVANE_LAYOUT.DAT and RVANE_VIEW.DAT from the layout read, without a window\n"
    "  /SY2EDIT  works on the files converted from an SY2 unloading file (RVANE_PARTS_SY2.DAT)\n"
    "  Exit code 1 when a layout was saved, 0 when /a wrote its files, 3 otherwise.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    ui::Application app(argc, argv, LayoutString(kIdsProfileName));
    if (!app.ok())
        return app.status();
    CTrayRizeroApp tray;
    // Without a display the editor runs as a window closed at once (a batch run needs none).
    TrayRizeroWindows windows;
    if (app.hasDisplay())
        tray.SetWindowHost(&windows);
    if (tray.InitInstance(argc, argv))
        app.exec();
    return tray.ExitInstance();
}
