// The data manager without a display.
#include "datamanager/main/headless.h"

#include "datamanager/main/commands.h"
#include "platform/nstnotice/nstnotice.h"

namespace nstplan {

int RunWithoutDisplay(const StartOptions& options) {
    HeadlessHost host;
    MainDialogCore dialog(host, options);
    dialog.OnInitDialog();
    for (const std::string& row : dialog.ListedRows())
        notice::appendRunLog(row);
    if (options.enableReverse) {
        const bool back = NstAskYesNo(kReturnQuestion, "Nesting Data Manager") == notice::kIdYes;
        dialog.OnCommand(back ? kCmdReturn : kCmdExit);
    } else if (options.printOnly) {
        // The start-up timer's work: the printing, then the end.
        dialog.OnTimer();
    } else {
        dialog.OnCommand(kCmdExit);
    }
    return host.exitCode();
}

} // namespace nstplan
