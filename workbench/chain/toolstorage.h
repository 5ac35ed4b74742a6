// The WKT tool storage of a punch machine: before a nesting run the parts storage is updated with
// the parts to nest (Stock_Refresh) and a nesting turret is built for their tools
// (Turret_Expander); the parts neither can serve go into the failed-parts list and out of the run.
// Also "Create &Turret by Parts...", which hands the parts to the TELM turret program (chain mode
// 202) and takes its turret back into NST.PR.
//
// Messages go to the workbench's message box.
#pragma once

#include "workbench/entry/partsdata.h"

#include <string>

class CKWBView;

// The failed-parts list: the parts the storage update or the turret generation could not serve
// (table, quantity, nested count, 0-based part number). It is the Nesting command's
// storage-update items: emptied at the start of each Nesting command, its parts are taken out of
// the run when the parts files are written.
StorageUpdateItems& FailedPartsList();

// The storage update (only with the WKT flag, NSTSETUP.DAT byte 239, set): 1 go on, 0 stop the
// Nesting command (after its message, or quietly when the update says so).
int RunStorageUpdate();

// The nesting turret (punch mode with the WKT flag only): the current machine as WKT_IN.PAR, the
// expander's WKT_OUT.PAR loaded as the current machine. 1 go on, 0 stop.
int RunWktTurretGeneration();

// The turret size the expander is asked for: over the machine's stations, the highest tool number
// modulo 100, plus one per tool of the 500, 600 and 700 ranges, plus one each when a 500 or a 600
// tool is there, plus one; six more when the machine keeps reserved tools (byte 432 'Y').
int WktTurretSize(const _machine& machine, const _tools* tools);

// TelmCreateTurretInterface.dat for the TELM turret program: its comment lines, the machine's
// .PAR path with the initial turret name, the temporary folder, the nesting turret file and one
// line per regular part to nest. 1 written, 0 when the file could not be created.
int WriteTelmTurretInterface(const std::string& path);
// FMS_TEMP + "TelmCreateTurretInterface.dat" and FMS_TEMP + "Nesting.STDT".
std::string TelmInterfacePath();
std::string NestingTurretPath();

// "Create &Turret by Parts...": enabled when the regular parts are shown, there are parts and the
// nesting mode is punch.
bool CanCreateTurretByParts();
// The command: 1 when chain mode 202 was started, 0 when it stopped before (after its message).
int CreateTurretByParts(CKWBView* view);

// Chain mode 202: phase 10 starts TelmCreateTurret with the interface file and "/NEST"; phase 11
// takes the nesting turret back into NST.PR when the program ended with 1.
void StartTelmCreateTurret(CKWBView* view);
void JudgeTelmCreateTurret(CKWBView* view);
