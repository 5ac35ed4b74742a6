// Stand-in of the component's display of a drawing's forming tools: not here, unless a test
// installs a source.
#include "outside/kwbtoolchange/kwbtoolchange.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

KWBUsedToolFormingSource& usedFormingSource() {
    static KWBUsedToolFormingSource installed = nullptr;
    return installed;
}

} // namespace

int KWBUsedToolForming(const FormingToolList* list) {
    if (usedFormingSource())
        return usedFormingSource()(list);
    disp_error("KWBUsedToolForming is not available here.");
    return 0;
}

KWBUsedToolFormingSource SetKWBUsedToolFormingSource(KWBUsedToolFormingSource source) {
    KWBUsedToolFormingSource previous = usedFormingSource();
    usedFormingSource() = source;
    return previous;
}
