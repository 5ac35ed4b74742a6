// Seams of the data manager that later work replaces (outside/README.md lists them).
#include "datamanager/main/commands.h"
#include "datamanager/main/planhost.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/strings.h"

namespace nstplan {

// The server save dialog is not built yet: the command says so and saves nothing.
int PlanHost::runServerSave(const ServerSaveRequest& request) {
    ShowBox(NotAvailableText(request.command), LoadString(kIdsTitle), notice::Icon::Information);
    return notice::kIdCancel;
}

} // namespace nstplan
