// The exports of NstSetup: the configuration sheet, the machine list and the copies of a
// machine's stored configuration; and the library's start-up in its own copy of the data library.
#include "extlibs/setup/nstsetup.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "extlibs/setup/confsheet.h"
#include "platform/ui/app.h"

namespace {

// The library carries its own copy of the data library. It is loaded by the workbench, which a
// configuration that cannot be read must never end: the copy returns 0 instead.
struct LibraryStart {
    LibraryStart() { NsSetConfigErrorReturns(1); }
};
const LibraryStart libraryStart;

} // namespace

int CopyMacToConfExp(const char* machine, int ask) {
    return CopyMachineToConf(machine, ask, nullptr, 0);
}

int CopyMacToConfExp2(const char* machine, int ask, const char* material, std::int32_t thickness) {
    return CopyMachineToConf(machine, ask, material, thickness);
}

int ConfGetTcfPathFromListExp(const char* listPath, const char* material, std::int32_t thickness,
                              std::string& tcfPath) {
    if (!listPath)
        return 0;
    return GetTcfPathFromList(listPath, material, thickness, tcfPath);
}

// The library owns its dialogs: no resource handle to switch.
int DlgNstSetup(ui::Window* parent, unsigned firstPage, int mode) {
    return DlgMacConf(parent, firstPage, mode, nullptr);
}

int DlgNstMacConf(ui::Window*) {
    ui::ensureToolkit();
    CMacConfDlg dialog; // shown without an owner window
    dialog.doModal();
    return 1;
}
