// CellParam: the dialog on a display, the installation's answer without one.
#include "outside/cellparam/cellparam.h"

#include "outside/cellparam/cellparamdlg.h"
#include "outside/cellparam/jrwparams.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/ui/app.h"

namespace {

// A window program on the offscreen platform: nobody can answer a dialog.
bool withoutDisplay() {
    const ui::Application* app = ui::Application::instance();
    // Without an application object this is false, and CellParam goes on to the dialog.
    return app && !app->hasDisplay();
}

int answeredWithoutDialog() {
    std::string text;
    const bool scripted = NstGetRegistryCharStrValue("Answers", "CellParam", text) != 0;
    // Upper-cases ASCII letters only, so "ok" and "Ok" count as OK. Spaces are not trimmed: "OK "
    // is a Cancel.
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const int result = scripted && text == "OK" ? 1 : 0;
    notice::note(std::string("CellParam: ") + (result ? "OK" : "Cancel") +
                 (scripted ? " (scripted)" : " (closing)"));
    return result;
}

} // namespace

int CellParam(int metric, int mode) {
    std::string path;
    NsMakeDataPath("JRWPARAM.DAT", path);
    cellparam::JrwParameters parameters;
    std::string error;
    // The file is read before the display is checked, so an unreadable file gives 0 even when the
    // scripted answer is OK.
    if (!cellparam::ReadJrwParameters(path, parameters, error)) {
        disp_error(error.c_str());
        return 0;
    }
    if (withoutDisplay())
        return answeredWithoutDialog();
    ui::ensureToolkit();
    cellparam::CCellParamDlg dialog(parameters, metric, mode);
    // Closing with OK counts only in mode 1; otherwise nothing is written.
    if (dialog.doModal() != ui::kIdOk || mode != 1)
        return 0;
    // The edited values go into the parameters read above, and that whole set is written back, not
    // just the four fields.
    cellparam::SetValues(parameters, metric, dialog.values());
    if (!cellparam::WriteJrwParameters(path, parameters, error)) {
        disp_error(error.c_str());
        return 0;
    }
    return 1;
}
