// The steps of the execution chain's modes, as tables of phases: the nesting modes 1-4, the
// blank nesting modes 5 and 6, the batch modes 7 and 8 on channel 1, and the pattern-choice
// dialog's programs (modes 110 and 111) on channel 2. The starters of channel 2 and the
// synchronous unloading run of the pattern-choice dialog.
#pragma once

#include <string>

class CKWBView;

// Runs the step of `phase` of `mode` on the channel (1 or 2). False when the channel has no such
// mode; a phase the mode does not have calls NoGoodPhase.
bool RunChainStep(CKWBView* view, int channel, int mode, int phase);

// Channel 3's viewer step (mode 105, the part-open dialog's viewer).
void RunViewerStep(CKWBView* view);

// From the pattern-choice dialog: makes FMS_BIN current, classifies the machine, and starts on
// channel 2 (mode 110, phase 1) the drawing of a pattern (NsSketch for rectangular nesting, else
// FnSketch) or, with the edit-layout flag 1, the layout editor ArrangeDesk, with `argument`.
// Returns the classification's result.
int StartPatternDrawing(const char* argument, int editLayout);
// The same for the unloading layout editor of the KZ unloader (mode 111, phase 1).
int StartKzUnloading();
// The KZ unloading run on OK of the pattern-choice dialog: reads FNCONF.DAT ("Failed to read
// FNCONF.DAT", 0), makes FMS_BIN current and, with the wait cursor shown, runs "TrayRizero.exe"
// with the unit, the mode ("3" for KZ type 2, else "0"), "1", the KZ parameter file in double
// quotes and "/a" and waits for it: its exit code; -1 when FMS_BIN cannot be entered (nothing
// runs).
int RunTrayRizeroAuto();

// Starts channel 1 on the unloading layout editor: mode 107 for the bin-sorting unloader (`qvt`),
// else mode 106.
void StartUnloadingLayoutChain(CKWBView* view, bool qvt);

// The KZ parameter file of the current machine: <KTV9R>\PERM\<machine name>.KZP.
std::string KzParameterFile();
