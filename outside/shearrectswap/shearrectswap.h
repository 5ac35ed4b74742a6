// The maker's shear tool swap dialog ShearRectSwap, called by the workbench's "A&lter Shear RE Tool
// to SP..." with its view. This installation has none: each function shows "<function> is not
// available here." and answers 0, unless a test installed a source.
#pragma once

int ShearRectSwap_Dlg(void* view);
using ShearRectSwap_DlgSource = int (*)(void* view);
ShearRectSwap_DlgSource SetShearRectSwap_DlgSource(ShearRectSwap_DlgSource source);
