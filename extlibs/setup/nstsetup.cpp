// The exports of NstSetup: the configuration sheet and the machine list. The copies of a
// machine's stored configuration are NstConfCopy's (confcopyexports.cpp).
#include "extlibs/setup/nstsetup.h"

#include "extlibs/setup/confsheet.h"
#include "platform/ui/app.h"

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
