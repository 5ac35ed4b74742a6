// The maker's tool enrolment dialogs (ToolEnroll): the special tool rotation and the M-code
// registration of the workbench's Utility menu. This installation has none: each function shows
// "<function> is not available here." and answers 0, unless a test installed a source.
#pragma once

int StartToolEnrollDlg();
using StartToolEnrollDlgSource = int (*)();
StartToolEnrollDlgSource SetStartToolEnrollDlgSource(StartToolEnrollDlgSource source);

int StartMcodeRegisterDlg();
using StartMcodeRegisterDlgSource = int (*)();
StartMcodeRegisterDlgSource SetStartMcodeRegisterDlgSource(StartMcodeRegisterDlgSource source);
