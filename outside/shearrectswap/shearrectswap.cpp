// Stand-in of ShearRectSwap: not here, unless a test installs a source.
#include "outside/shearrectswap/shearrectswap.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

// Returns a reference to one function-local static, so SetShearRectSwap_DlgSource assigns through
// it and ShearRectSwap_Dlg sees the change on its next call. The slot starts null, and null
// selects the message and the answer 0.
ShearRectSwap_DlgSource& installedShearRectSwap_Dlg() {
    static ShearRectSwap_DlgSource source = nullptr;
    return source;
}

} // namespace

int ShearRectSwap_Dlg(void* view) {
    if (installedShearRectSwap_Dlg())
        return installedShearRectSwap_Dlg()(view);
    disp_error("ShearRectSwap_Dlg is not available here.");
    return 0;
}

ShearRectSwap_DlgSource SetShearRectSwap_DlgSource(ShearRectSwap_DlgSource source) {
    ShearRectSwap_DlgSource previous = installedShearRectSwap_Dlg();
    installedShearRectSwap_Dlg() = source;
    return previous;
}
