// The unloading data the workbench prepares for the part removers and the bin-sorting unloader:
// the parts list RVANE_PARTS.DAT and the staged-program list PRESTAGE.LST it writes for the
// unloading layout editor, the layout RVANE_LAYOUT.DAT written back, matched to the parts and
// applied to the parts table and the bin files, the renumbering of both files after the parts
// were staged again, and the JRW nested quantities of the loader cell.
#pragma once

#include "workbench/results/unloadinglayout.h"

#include <string>
#include <vector>

class EntryView;

// The most plain layout entries of one part name and the most spots of one part (bins of the
// bin-sorting unloader's record); more are refused with an "Internal Error" message.
constexpr int kLayoutPlainEntriesMax = 20;
constexpr int kLayoutSpotsMax = 15;

// ---- the files the unloading layout editor reads ------------------------------------------------

// The PMET folder's PRESTAGE.LST (setting KTV9R_PMET, default "C:\KTV9R\PMET\", a final
// backslash added when missing).
std::string PrestageListPath();
// One line per staged program path, without its extension; 0 after "File Open Error\nprestage.lst".
int WritePrestageList(const std::vector<std::string>& stagedPrograms);

// The regular parts as RVANE_PARTS.DAT: the count, then per part "%d,%s,%s,%d,%d,%s,%.3f,%.1f,
// %.1f,%d,%d,%d" (order number, file name, staged program without extension, filler 0, quantity
// still to nest, the first part's material and thickness, 1.0, 1.0, quantity, JRW quantity,
// nested). `stagedPrograms[i]` is part i's staged program (its work name where the list is short);
// `jrwQuantities` the JRW quantity of each part (missing ones are 0). 0 after "File Open
// Error\nRVANE_PARTS.dat".
int WriteRvanePartsFile(const std::vector<std::string>& stagedPrograms,
                        const std::vector<int>& jrwQuantities = {});

class CKWBView;

// The last step of the Unloading Layout command: the regular parts staged with the capture of the
// staged programs on, PRESTAGE.LST and RVANE_PARTS.DAT written and read back, then the chain
// started on the layout editor: mode 106, or with the bin-sorting unloader (unloader type 2) the
// layout matched to the parts and mode 107. 1 (the messages say what failed; no chain then).
int WriteUnloadingPartsList(CKWBView* view);

// With the KZ unloaders (4, 5): every regular part to nest (and with filler nesting every filler
// part of the first part's material and thickness) whose part file is known holds a last hit of
// its unrotated shape, else the OK/Cancel question "No Last Hit is assigned to the original shape
// (0 degree) of the part. ..."; 0 on Cancel.
int CheckKzUnloadHits();

// The command "&Unloading Layout" (32803): work folders, the KZ parameter file of the KZ
// unloaders, the parts to nest and the first material, the duplicate-name question, the work
// files renumbered, the last-hit check, then WriteUnloadingPartsList.
void OnUnloadingLayout(CKWBView* view);

// ---- the layout ---------------------------------------------------------------------------------

// Sorts the table by order number and writes the kept entries; 0 after "File Open
// Error\nRVANE_LAYOUT.dat" (the old file stays).
int WriteRvaneLayoutFile(std::vector<RvaneLayoutEntry>& table);

// The entries of one part in the table: the plain ones (parts name equal to `name`, case ignored)
// share `quantity` (the first quantity mod count one more), a Co entry ("NAME:n", n 1..600) takes
// it whole; each gets the order number and the staged name and is kept unless it has no bin. 0
// after "Internal Error:\nvalue does not match !!\nQvt_Modify_Layout" (also for more than 20 plain
// entries) or "Internal Error\nRVANE_LAYOUT.DAT Co file name is incorrect".
int Qvt_Modify_Layout(std::vector<RvaneLayoutEntry>& table, int orderNumber,
                      const std::string& name, const std::string& stagedName, int quantity);

// Reads the layout, matches every regular part to it (staged names from the list, the work name
// where it is short) and writes it back; 0 when a step failed.
int MatchLayoutToParts(const std::vector<std::string>& stagedPrograms);

// Applies the layout file to the regular parts' bin fields and rebuilds the bin files: 0 without
// spots, 98 a Co part, 99 several spots, one spot its bin (ApplyQvtBinLayout) or 1
// (ApplyUnloadingLayout). 0 when the layout could not be read.
int ApplyUnloadingLayout();
int ApplyQvtBinLayout();

// ---- after the parts were staged again
// -----------------------------------------------------------

// Gives every line of the file the order number of its part (found by the second field among the
// regular parts' file names) and its work name "\~SYS\~Nnnn"; 0 when the work stopped.
int RenumberUnloadingFile(const std::string& path);
// Rewrites RVANE_PARTS.DAT in order 1..count, dropping other and repeated numbers.
int SortPartsListByOrder(const std::string& path);
// Both files of FMS_DATA renumbered, then the parts list ordered.
void RefreshUnloadingWorkFiles();

// ---- the loader cell's nested quantities ------------------------------------------------------

// Before a run in the JRW nesting mode: every regular part's quantity and nested quantity kept in
// the view's JRW table; a part with a JRW quantity q nests exactly q (quantity = nested + q), the
// others nothing (nested = quantity). Nothing outside the mode.
void SaveJrwQuantities(EntryView& view);
// After a run: a part with a JRW quantity whose nested quantity is no longer the kept one ends the
// mode (flag off, label 1125 empty); every part gets its kept quantity back, a part without JRW
// quantity its nested quantity too; when the mode ended the table is cleared and the JRW column
// refreshed.
void RestoreJrwQuantities(EntryView& view);
