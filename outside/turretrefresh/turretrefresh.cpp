// Stand-in of the turret update dialog.
#include "outside/turretrefresh/turretrefresh.h"

#include "platform/nstnotice/nstnotice.h"

int TurretRefreshDlg(const char*, void*) {
    disp_error("TurretRefreshDlg is not available here.");
    return 0;
}
