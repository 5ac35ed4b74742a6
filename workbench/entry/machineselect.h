// The Machine Select command without its dialog: the machines of the machine parameter folder as
// the dialog lists them, and what choosing one does (the machine loaded, its configuration made
// current, the per-tool sort files of the previous machine removed). The dialog (131) and
// SelectMachine live with the window host (workbench/app/selectdlgs.h).
#pragma once

#include "workbench/entry/entrydialogs.h"

#include <string_view>

// Fills the folder list with the names (without extension) of the "*.PAR" files of the machine
// parameter folder and gives the dialog's lines: upper-cased, sorted, starting on the current
// machine, else on line 0 after "Current machine does not exist. ".
ListedNames StartMachineSelect();

// OK on `name`: LoadMachineFromPar (0 when it fails, nothing else done); then the JRW nesting mode
// is left, the machine's configuration for the first entry's material made current, NSTSETUP.DAT
// read again, the output folder checked, FNCONF.DAT read again, the grid's columns chosen again
// and NST.PR written; HITORDER.QUD of the previous machine deleted (NsMakeHitOrderQudPath) and the
// tool sort list emptied. 1.
int ApplyMachineSelection(std::string_view name);

// Empties the tool sort list AiSortToolList.dat of FMS_TEMP; 1, or 0 after "File open error\n%s "
// (its path).
int ResetToolSortList();
