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

// The tool-change dialog of a program's tools: `stations` the 99 station records with the
// program's tools laid over them (edited in place), `kalder` and `inch` the machine's flags,
// `file` unused (null), `machine` the program's machine record, `spToolPath` its special-tool file
// (.GSP). Nonzero when the operator changed and confirmed the tools; the stand-in gives 0.
int KWBToolChangeSP(void* parent, int mode, _tools* stations, int kalder, int inch,
                    const char* file, const _machine* machine, const char* spToolPath);

// What KWBToolChangeSP does instead of the message; nullptr: the message again. Returns the
// previous source.
using KWBToolChangeSource = int (*)(void* parent, int mode, _tools* stations, int kalder, int inch,
                                    const char* file, const _machine* machine,
                                    const char* spToolPath);
KWBToolChangeSource SetKWBToolChangeSource(KWBToolChangeSource source);

// The tool-priority dialog of the current machine's tools, with the arguments of KWBToolChangeSP.
// 1 when the operator changed the priorities and confirmed them; the stand-in gives 0.
int KWBToolPrioritySP(void* parent, int mode, _tools* stations, int kalder, int inch,
                      const char* file, const _machine* machine, const char* spToolPath);
using KWBToolPrioritySource = KWBToolChangeSource;
KWBToolPrioritySource SetKWBToolPrioritySource(KWBToolPrioritySource source);

#include "outside/autocamlib/formingtools.h"

// The forming tools of a drawing (filled by the automatic tooling library) shown as its used
// tools. The result is not used by the callers; the stand-in shows "KWBUsedToolForming is not
// available here." and gives 0, unless a test installed a source.
int KWBUsedToolForming(const FormingToolList* list);
using KWBUsedToolFormingSource = int (*)(const FormingToolList* list);
KWBUsedToolFormingSource SetKWBUsedToolFormingSource(KWBUsedToolFormingSource source);
