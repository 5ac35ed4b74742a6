// Stand-in of the component's used-tool dialog: not here, unless a test installs a source.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

KWBUsedToolSource& usedToolSource() {
    static KWBUsedToolSource installed = nullptr;
    return installed;
}

} // namespace

int KWBUsedToolSP(void* parent, int mode, const _tools* tools, int kalder, const char* version,
                  const char* spToolPath) {
    if (usedToolSource())
        return usedToolSource()(parent, mode, tools, kalder, version, spToolPath);
    disp_error("KWBUsedToolSP is not available here.");
    return 0;
}

KWBUsedToolSource SetKWBUsedToolSource(KWBUsedToolSource source) {
    KWBUsedToolSource previous = usedToolSource();
    usedToolSource() = source;
    return previous;
}
