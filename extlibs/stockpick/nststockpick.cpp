// The export of NstStockPick: reads the configuration and the current machine, then runs the
// blank-sheet selection dialog.
#include "extlibs/stockpick/nststockpick.h"

#include "datalib/nsdata.h"
#include "extlibs/stockpick/stockpickdlg.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/app.h"

int NstMatSl(ui::Window*) {
    ui::ensureToolkit();
    // A library never ends its host: a configuration that cannot be read is reported and the
    // dialog goes on.
    NsSetConfigErrorReturns(1);
    NsReadConfiguration();
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        disp_error("NstStockPick - fail to read NST.PR");
    }
    stockpick::CStockPickDlg dialog;
    return dialog.doModal() == ui::kIdOk ? 1 : 0;
}
