// The maker's turret update dialog, as the data manager's "Update &Turret..." calls it on a
// pattern's machine/tool file (.GMT). This installation has no such dialog: the stand-in says
// "TurretRefreshDlg is not available here." and changes nothing.
#pragma once

// The result is not used by the callers; the stand-in gives 0.
int TurretRefreshDlg(const char* gmtPath, void* parent);
