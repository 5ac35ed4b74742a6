// FnStage: the preprocessor launcher, the first program of a free-shape nesting run. It shows its
// progress window, runs the launcher's worker on its own thread and ends with the worker's exit
// code: 0 done, 1 failure, 4 nothing left to nest in a batch run. Without a display it runs on
// the offscreen platform and ends as soon as the worker ends.
#include "platform/process/process.h"
#include "platform/ui/app.h"
#include "prestage/fnstage/fnstagedlg.h"

namespace {

const char kUsage[] =
    "usage: FnStage\n"
    "  The preprocessor launcher of a free-shape nesting run, as the nesting run starts it from\n"
    "  the program folder (FMS_BIN) of NST_INSTALL, without arguments. It checks the nesting\n"
    "  set-up, lists the parts still to nest in prestage.lst (KTV9R_PMET), marks their wheel-tool\n"
    "  blocks and runs FnToolPrep, the pre-preprocessor of the machine, CoreStage (and the\n"
    "  common-cut programs) and, for an unloader that needs them, the part sources.\n"
    "  Exit 0 done, 1 failure, 4 a batch run with nothing left to nest.\n";

} // namespace

int main(int argc, char** argv) {
    const int own = process::takeUsageOptions(argc, argv, "FnStage", kUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "FnStage");
    if (!app.ok())
        return app.status();
    fnstage::CFnStageDlg dialog;
    // Nobody watches the one-second poll without a display.
    dialog.setEndWithWorker(!app.hasDisplay());
    dialog.doModal();
    return dialog.exitCode();
}
