// PartGrouper: the dialog on a display, the installation's answers without one.
#include "outside/partgrouper/partgrouper.h"

#include "outside/partgrouper/groupcore.h"
#include "outside/partgrouper/partgrouperdlg.h"

#include "platform/ui/app.h"

#include <algorithm>

namespace {

// A window program on the offscreen platform: nobody can answer a dialog.
bool withoutDisplay() {
    const ui::Application* app = ui::Application::instance();
    return app && !app->hasDisplay();
}

} // namespace

int PartGrouper(void*, void*, unsigned char* regular, int& count, std::string& storagePath) {
    const int lines = std::clamp(count, 0, kGrouperMaxLines);
    if (withoutDisplay())
        return partgrouper::AnsweredGroup(regular, lines, storagePath);
    ui::ensureToolkit();
    partgrouper::CPartGrouperDlg dialog(partgrouper::ReadLines(regular, lines),
                                        partgrouper::StoredStoragePath());
    if (dialog.doModal() != ui::kIdOk)
        return 0;
    return partgrouper::MakeGroup(regular, lines, dialog.storageLines(), dialog.storagePath(),
                                  storagePath);
}
