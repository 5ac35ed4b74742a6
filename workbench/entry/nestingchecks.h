// The pre-nesting checks of the Nesting command, each usable on its own: the parts' files, the
// automatic tooling set-up, the entry list, the material, the shear-line growth values, the
// unloaders' bins, the order by priority and the number of parts to nest; the normalisations of
// the tables before a run; finding and preparing one part's program in the ~NC work folder.
//
// Each check returns 1 (go on) or 0 (stop) after its message; questions go on with Yes or OK.
#pragma once

#include "workbench/entry/partsdata.h"

#include <string>
#include <string_view>
#include <vector>

// ---- normalisations --------------------------------------------------------------------------

// ZRN nest: a common cut 'Y' or 'N' becomes 0 (the field holds a pattern number there); any other
// nest: a common cut other than 'N', 'X', 'Y', 'Z' becomes 'N'. Both tables.
void NormalizeCommonCutCodes();
// Rotation "180 degrees only" becomes "no rotation" in both tables, except in laser mode and in
// nest types other than Rect and ZRN outside the loader-cell mode.
void ResetPartFlags();
// With the bin-sorting unloader every bin of both tables becomes 0.
void ClearQvtBins();

// ---- finding a part's program ----------------------------------------------------------------

// Finds and prepares the program of a part (path without extension) of entry `index` of the
// regular (filler 0) or filler table: a program text with its tool file is copied into ~NC, an NC
// file or a drawing is converted or tooled there. On success `location` holds the program's work
// location ("C:~NC\PART", drive-relative) and the result is 1; 0 after a message.
int CheckPartFile(std::string_view partPath, std::string& location, int filler, int index);
// Copies a part's program text and tool file (and its pattern, special-tool and, in a Combi nest,
// laser files) into ~NC; `out` is "C:~NC\NAME" (the work base's drive), upper-cased. 0 after a
// message.
int CopyPartToNcFolder(std::string_view partPath, std::string& out);

// The head and machine record of a part's machine/tool file.
struct PartMachineFile {
    NsGmtHead head;
    _machine machine;
};
// Reads the machine/tool file of the program at `location` (resolved in the input folders):
// 1 when read, -1 when the program or its tool file is missing, -2 when the tool file is there
// but cannot be read (cut short or damaged); the path in `errorPath` (the tool file read when 1).
// With `combination` the laser program of a Combi nest is looked for.
int CheckPartMachineFile(PartMachineFile& buffer, int combination, std::string_view location,
                         std::string& errorPath);

// ---- the checks ------------------------------------------------------------------------------

// Every part to nest (regular, then filler when filler nesting is on) has its files.
int CheckPartsPresent();
int CheckPartPresent(std::string_view partPath, int filler, int entryNumber);
// Scrap and ending cuts of the automatic tooling set-up (laser mode).
int NestingPartsDataCheck_IsScrapCut();
// Material, thickness and quantities of the regular table, duplicates, every part's program and
// machine/tool file with its unit and machine type; the NST.PR head takes the first entry's
// material and thickness.
int CheckEntryList();
// The first entry's material and thickness are in the stock material list.
int CheckMaterialFile();
int IsFirstMaterialListed();
int CheckZrnGrowthValues();
int CheckQvtBins();
int CheckKzUnloading();
// Orders both tables by priority (1 to 9, then 0); 1 when either order changed. Entries that
// cannot be placed (no part path, a priority outside 0-9) keep their entry order at the end.
// When the regular order changed, `regularOrder` (unless null) tells where each line came from:
// line k was line regularOrder[k].
int PartsDataOrder(std::vector<int>* regularOrder = nullptr);
int CheckPartsToNest();
// "Output Directory does not exist. \n%s " when the output folder is named and missing; 1.
int CheckOutputDirectory();

// ---- the current machine and the free-shape configuration ------------------------------------

// The current machine's parameter file (machine parameter folder, name + ".PAR") against NST.PR:
// 0 after "Machine parameter file does not exist\n%s" (its path) when it is missing. When it was
// changed after NST.PR (a missing NST.PR counts as older), the user is asked whether to reload
// the machine; Yes loads it (LoadMachineFromPar; 0 when that fails), makes its stored
// configuration for the first entry's material current, reads NSTSETUP.DAT again (0 after the
// library's error when that fails), checks the output folder and reads FNCONF.DAT again. 1
// otherwise.
int CheckMachineFileDate();
// Reads FNCONF.DAT (the data library's reader) and keeps its LIN file version when it is 2 or 5,
// else 0; 1, or 0 after the library's message and "Read_FNCONF() - fail to read FNCONF.DAT" (the
// kept version is then 0).
int Read_FNCONF();
// The LIN file version kept by the last Read_FNCONF (0, 2 or 5).
int KeptLinVersion();

// The same-name notice of the parts-present check has been answered in this command.
bool& SameNameNoticeShown();
