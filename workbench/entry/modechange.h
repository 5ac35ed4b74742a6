// The change of the nesting mode without its dialog: the swap of the current and parked file sets
// of FMS_DATA, the mode's settings, folders and program file kind, and the parts lists after a
// change and at the view's start (the one-time upgrade of the plain file-name lists to their
// extended form and the reload of both parts tables). The dialog (171) lives with the window host
// (workbench/app/selectdlgs.h).
#pragma once

#include <string>
#include <string_view>

// ---- the file swap -----------------------------------------------------------------------------
// The current files of FMS_DATA (NST.PR, NST.PSP, NSTSETUP.DAT, FNCONF.DAT, NSTPARTS.DAT,
// PARTSBENCH.DAT and the four file-name lists) and the copies parked for each mode ("PUNCH.PR",
// "LASER.PR", ".PSP", and "P" or "L" before the other names).
//
// SwapToLaserFiles parks the current set as the punch set and brings the parked laser set back
// under the current names (SwapToPunchFiles the other way round). The mode being left parks its
// files in its own data folder, the mode entered takes its parked files in the data folder its
// folder set names (ModeDataFolder); where both share one folder, as installations do, this is
// the plain swap.
// - Every required file is tested first, in the system's order; the first that cannot be read
//   stops the swap with "Part File Does Not Exist\n%s" (its path) and nothing changes.
// - Every copy is written in full beside its target before any target is replaced; a copy that
//   fails stops the swap with "Cannot copy the file\n%s\nto\n%s\n%s" (source, target, the system's
//   error text) and no file changes. The parked copies of the mode entered stay as they were.
// - NST.PSP becomes the parked special-tool file of the mode entered, or goes when it has none.
// 1, or 0 after a message.
int SwapToPunchFiles();
int SwapToLaserFiles();

// The FMS_DATA folder of a mode's folder set (1 punch, 2 laser) as its NstRegistryChangePathTo...
// makes it current: the machine-wide "File Path (Punch)" or "File Path (Laser)" value, else the
// machine-wide "File Path" one, else "c:\\ktv9r\\fms\\data\\".
std::string ModeDataFolder(int mode);

// ---- the Change Nesting Mode dialog ------------------------------------------------------------

// The mode the dialog starts on: that of the settings; when it cannot be read, "Internal
// Error:\nNstRegistryGetNestingMode" and the workbench's mode.
int NestingModeForDialog();
// OK with the chosen mode (1 punch, else laser) on a dialog that started on `current`:
// - the same mode changes nothing and writes no file (0);
// - otherwise the swap comes first; when it fails, nothing else changes (0);
// - then the input folder and file type are kept as the mode left's, the settings take the new
//   folder set and mode (their failures reported after the swap), the configuration, FNCONF.DAT
//   and NST.PR are read again, the input folder and file type of the mode entered become current,
//   the program file kind follows NST.PR's machine ("Internal Error:\nNST.PR is still PUNCH
//   machine mode " / "... LASER ..." when it does not match the mode), the parts are reloaded and
//   the view shows them with its columns, labels and an empty edit history (1).
int ChangeNestingMode(int current, int chosen);

// Makes the extended list of each of the six plain file-name lists (regular and filler, of the
// current set and of the parked punch and laser sets) that has none yet; 1.
int UpgradeFileNameLists();
// Writes the extended form of one plain list: the count line unchanged, then per line the short
// name, "|0|0|0||" and the long name (a line without a tab is left out). 0 after "File Open Error
// \n%s " (either path), or after "File Read Error: \n%s \nNumber of Line is incorrect = %d " for a
// count below 0 or above 600 (the extended list then stays empty); 1.
int ConvertFileNameList(std::string_view plainPath, std::string_view extPath);
// UpgradeFileNameLists, then the regular table from NSTPARTS.DAT with its long part names and the
// run control's JRW quantities, the regular tab current, and the filler table from PARTSBENCH.DAT;
// the filler load's result.
int ReloadPartsFiles();
