// Stand-in of SysTools: not here, unless a test installs a source.
#include "outside/systools/systools.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

SysToolsSource& installedSysTools() {
    static SysToolsSource source = nullptr;
    return source;
}

} // namespace

int SysTools(void* view) {
    if (installedSysTools())
        return installedSysTools()(view);
    disp_error("SysTools is not available here.");
    return 0;
}

SysToolsSource SetSysToolsSource(SysToolsSource source) {
    SysToolsSource previous = installedSysTools();
    installedSysTools() = source;
    return previous;
}
