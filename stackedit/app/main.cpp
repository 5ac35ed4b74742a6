// StackEditor: the unloading data editor. One dialog lists the SY2 files of sheet programs; the
// chosen one is converted for the unloading layout editor, edited there, and its spots written
// back. Started by hand (no arguments) or by the data manager (four). The exit code is always 0.
// Without a display the start runs and the dialog ends as if closed at once.
#include "stackedit/app/editorstrings.h"
#include "stackedit/app/stackeditordlg.h"

#include "platform/process/process.h"
#include "platform/ui/app.h"

#include <cstdlib>

namespace {

const char kStackEditorUsage[] =
    "usage: StackEditor [SY2-or-LI1-file program-folder KZP-name inch-flag]\n"
    "  The unloading data editor of the installation named by NST_INSTALL: converts the SY2\n"
    "  unloading file of a sheet program for TrayRizero (\"/SY2EDIT\") and writes the unloading\n"
    "  spots back when it saved. Without arguments the files are chosen in the dialog; the four\n"
    "  arguments are the data manager's: the initial file (.SY2, or a .LI1 external schedule),\n"
    "  the folder of the sheet programs, the cell (.KZP name) and 1 for inch, 0 for mm.\n"
    "  Exit code 0.\n";

// The window's host without a window: nothing to focus, enable or time.
class NoWindowHost : public stackedit::EditorHost {
  public:
    void beep() override {}
    void focusList() override {}
    void focusCombo() override {}
    void enableConversionControls(bool) override {}
    void startPollTimer() override {}
    void stopPollTimer() override {}
};

} // namespace

int main(int argc, char** argv) {
    const int own = process::takeUsageOptions(argc, argv, "StackEditor", kStackEditorUsage);
    if (own >= 0)
        return own;
    ui::Application app(argc, argv, "StackEditor");
    if (!app.ok())
        return 0;
    ui::setMessageCaption(stackedit::EditorTitle());
    if (argc != 1 && argc != 5) {
        ui::messageBox("StackEditor.exe - wrong program arguments");
        return 0;
    }
    stackedit::EditorArguments arguments;
    if (argc == 5) {
        arguments.given = true;
        arguments.initialFile = argv[1];
        arguments.programFolder = argv[2];
        arguments.kzpName = argv[3];
        arguments.inch = std::atoi(argv[4]) != 0 ? 1 : 0;
    }
    if (!app.hasDisplay()) {
        NoWindowHost host;
        stackedit::StackEditorCore core(host);
        if (core.Initialise(arguments))
            core.WriteProfile();
        return 0;
    }
    stackedit::CStackEditorDlg dialog(arguments);
    dialog.doModal();
    return 0;
}
