// FnPlaceWindow: the window host of FnPlace, which FnPlace becomes on a display. It shows the
// progress window, runs the engine on its worker thread and ends with the worker's exit code.
#include "engine/core/nestrun.h"
#include "engine/fnplace/fnplacedlg.h"
#include "engine/fnplace/question.h"
#include "platform/ui/app.h"

int main(int argc, char** argv) {
    const int own = fnplace::takeOwnOptions(argc, argv);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "FnPlace");
    if (!app.ok())
        return app.status();
    fnplace::keepCommandLine(argc, argv);

    fnplace::CFnPlaceDlg dialog(Nest_thread);
    dialog.setAnswerWithoutDialog(!app.hasDisplay());
    // The pause after each pattern and the one-second poll let a person read the progress; without
    // a display the program ends with its worker.
    dialog.setEndWithWorker(!app.hasDisplay());
    if (!app.hasDisplay())
        progress_pause_ms = 0;
    fnplace::installWorkerHooks(dialog);
    dialog.doModal();
    const int code = dialog.exitCode();
    fnplace::removeWorkerHooks();
    return code;
}
