// The maker's system utility program SysTools, called by the workbench's "&System Utility..." with
// its view. This installation has none: each function shows "<function> is not available here." and
// answers 0, unless a test installed a source.
#pragma once

int SysTools(void* view);
using SysToolsSource = int (*)(void* view);
SysToolsSource SetSysToolsSource(SysToolsSource source);
