// Stand-in of the component's tool priority editor: not here, unless a test installs a source.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "outside/nstnotice/nstnotice.h"

namespace {

// Routes the tool-priority call through one static function pointer: set, its result goes straight
// back to the caller; null, a message is shown and 0 returned. The setter writes through the
// reference this function returns.
KWBToolPrioritySource& toolPrioritySource() {
    static KWBToolPrioritySource installed = nullptr;
    return installed;
}

} // namespace

int KWBToolPrioritySP(void* parent, int mode, _tools* tools, int kalder, int inch,
                      const char* version, const _machine* machine, const char* spToolPath) {
    if (toolPrioritySource())
        return toolPrioritySource()(parent, mode, tools, kalder, inch, version, machine,
                                    spToolPath);
    disp_error("KWBToolPrioritySP is not available here.");
    return 0;
}

KWBToolPrioritySource SetKWBToolPrioritySource(KWBToolPrioritySource source) {
    // A copy, not a reference, so the assignment below does not change what is returned.
    KWBToolPrioritySource previous = toolPrioritySource();
    toolPrioritySource() = source;
    return previous;
}
