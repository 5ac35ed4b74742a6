// NcReplay: the NC program simulator. One window shows a punch, laser or shear program simulated,
// steps through it, edits and prints it.
#include "replay/app/ncreplayapp.h"

#include "platform/process/process.h"
#include "platform/ui/app.h"

namespace {

const char kUsage[] =
    "usage: NcReplay PROGRAM MODE FAMILY [KIND [NAME [NUMBER [TITLE]]]] [/p] [/s] [/a] [/b]\n"
    "  Simulates the NC program PROGRAM (Windows path without extension) of the installation\n"
    "  named by NST_INSTALL and shows it: MODE 0 a single program, 1 or 2 a nested pattern;\n"
    "  FAMILY 0 punch, 1 laser, 2 shear. /p prints (one PDF named after the program in the\n"
    "  print folder) and ends, /s shows the print dialog first, /a and /b run the program's\n"
    "  part-location file. A second start raises the running one.\n"
    "  Without a display a start prepares and simulates, writes a summary line and each shown\n"
    "  error to the run log and ends (or prints with /p).\n"
    "  Exit status: 0, or 1 after a refusal (a message says why).\n";

} // namespace

int main(int argc, char** argv) {
    // A result of zero or more is the exit status of a start that is already answered. A negative
    // one means that the program goes on.
    const int own = process::takeUsageOptions(argc, argv, "NcReplay", kUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "NcReplay");
    if (!app.ok())
        return app.status();
    // The program's own name is left out: "NcReplay P 0 1" gives "P", "0", "1", so args[0] is the
    // program to show.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Declared after app and therefore destroyed before it, so the application object still exists
    // while replay is taken down.
    CNcReplayApp replay;
    if (!replay.InitInstance(app, args))
        return replay.exitCode();
    // Without a display, or with the print switch, the event loop is never entered and the result
    // of PrintOrSummarize becomes the exit status.
    if (!app.hasDisplay() || ReplayState().cmd.print)
        return replay.PrintOrSummarize(app.hasDisplay());
    return app.exec();
}
