// The maker's tool-change component (KWB): the used-tool and tool-change dialogs of a program's
// tools, as the data manager and the workbench call them. This installation has no such
// component: each function says "<function> is not available here." and gives the answer that
// means nothing was changed. Tests install a source of their own for a function.
#pragma once

#include "datalib/nsmachinerecords.h"

// The used tools of a pattern: `tools` is the caller's table of kNsToolTableSize records (a
// record with tool number 0 is empty), `kalder` whether the machine is on the Kalder list,
// `version` the program head's version tag text (offset 202), `spToolPath` the pattern's
// special-tool file (.GSP). The result is not used by the callers; the stand-in gives 0.
int KWBUsedToolSP(void* parent, int mode, const _tools* tools, int kalder, const char* version,
                  const char* spToolPath);

// What KWBUsedToolSP does instead of the message; nullptr: the message again. Returns the
// previous source.
using KWBUsedToolSource = int (*)(void* parent, int mode, const _tools* tools, int kalder,
                                  const char* version, const char* spToolPath);
KWBUsedToolSource SetKWBUsedToolSource(KWBUsedToolSource source);
