// Stand-in of the component's tool-priority dialog: not here, unless a test installs a source.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

// Passes a tool-priority call on to an installed function pointer, or reports through disp_error
// and answers 0 while the pointer is null. Returning the static by reference gives the dialog call
// and the setter one shared slot.
KWBToolPrioritySource& toolPrioritySource() {
    static KWBToolPrioritySource installed = nullptr;
    return installed;
}

} // namespace

int KWBToolPrioritySP(void* parent, int mode, _tools* stations, int kalder, int inch,
                      const char* file, const _machine* machine, const char* spToolPath) {
    if (toolPrioritySource())
        return toolPrioritySource()(parent, mode, stations, kalder, inch, file, machine,
                                    spToolPath);
    disp_error("KWBToolPrioritySP is not available here.");
    return 0;
}

KWBToolPrioritySource SetKWBToolPrioritySource(KWBToolPrioritySource source) {
    // Taken before the overwrite, since the slot holds just one source.
    KWBToolPrioritySource previous = toolPrioritySource();
    toolPrioritySource() = source;
    return previous;
}
