// Stand-in of the component's tool-change dialog: not here, unless a test installs a source.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

// Hands a tool-change call to the installed function pointer with its arguments unchanged, or
// shows a message and answers 0 when there is none. The pointer starts null and lasts for the
// whole process, so a source stays until the setter replaces it.
KWBToolChangeSource& toolChangeSource() {
    static KWBToolChangeSource installed = nullptr;
    return installed;
}

} // namespace

int KWBToolChangeSP(void* parent, int mode, _tools* stations, int kalder, int inch,
                    const char* file, const _machine* machine, const char* spToolPath) {
    if (toolChangeSource())
        return toolChangeSource()(parent, mode, stations, kalder, inch, file, machine,
                                  spToolPath);
    // Reached only without a source; `stations` is left untouched.
    disp_error("KWBToolChangeSP is not available here.");
    return 0;
}

KWBToolChangeSource SetKWBToolChangeSource(KWBToolChangeSource source) {
    KWBToolChangeSource previous = toolChangeSource();
    toolChangeSource() = source;
    return previous;
}
