// TurretGen's run: the command-line forms (direct, nest and long), the job set-up without a
// current-machine file, the start of the NC text, the close and the hand-over of QX machines.
#pragma once

#include "ncgen/core/job.h"

// TurretGen's variant record: its layer, its one pattern table and its switches.
const GenVariant& turretGenVariant();
// The whole run; returns the exit code (1 after a run and "/ver", 3 after an error; the code of
// SHEETOUT when a QX machine's run hands over to it).
int turretgen_main(int argc, char** argv);
// Handles the rows only TurretGen has (pattern 5, "G16" or a bare "G34", and the plasma statements).
void turret_own_handler(PatHandler handler);
// The path of a file in the PERM folder: the "Save Punch KTV9R_PERM" setting, else
// "C:\KTV9R\PERM\", followed by the name.
void turret_perm_path(std::string_view name, std::string& out);
