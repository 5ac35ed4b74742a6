// The parts files of a nesting run (NSTPARTS.DAT regular, PARTSBENCH.DAT filler, in FMS_DATA)
// written from and read into the current table, their adjustment for parts a storage update has
// supplied, the last step of the Nesting command, the workbench's writers of the current machine
// files, and the two lists that dialogs show (the bins of the current machine and the distinct
// stock materials).
#pragma once

#include "workbench/entry/partsdata.h"
#include "workbench/entry/runcontrol.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- parts files ---------------------------------------------------------------------------

// Writes the current table to NSTPARTS.DAT (filler 0) or PARTSBENCH.DAT (filler 1): the lines of
// priority 1 to 9 and then 0, each in entry order, with the rotation rule of the unloaders; a line
// without part path or with a priority outside 0-9 is not written. For the regular file with the
// bin-sorting unloader it also writes the bin files through the run control. Result: the number
// of lines written whose quantity exceeds their nested quantity, or -1 on failure.
int SavePartsFile(int filler);
// Reads NSTPARTS.DAT or PARTSBENCH.DAT into bytes 0-127 of the current table's records; a count
// above 600 loads 600 after "Parts Entry Full !". 1, or 0 on failure (count 0 when the file
// cannot be opened). The part paths are restored by the caller from the file-name lists.
int LoadPartsFile(int filler);

// Staging the part programs of the regular / filler table (the list of the index is written
// through OpenCreateFileNameList) and then writing NSTPARTS.DAT / PARTSBENCH.DAT from the table;
// 1, or 0 when the staging or the write failed (after its message).
int StageRegularParts();
int StageFillerParts();
// The short names and file-name lists without staging (PrepareShortFileName), then the parts
// file; 0 after "Internal Error !\nPrepareShortFileName in WriteRegularParts" (... in
// WriteFillerParts) or a failed write.
int WriteRegularParts();
int WriteFillerParts();
// Loads PARTSBENCH.DAT into a fresh filler table and restores its long part paths; when they
// cannot be restored the new table is emptied, an empty PARTSBENCH.DAT is written and the filler
// file-name lists are rewritten empty. The new table replaces the filler table; 1.
int LoadFillerParts();

// Before a run / after it: the parts of the storage-update items are marked finished in the parts
// files (nested = quantity) / given back their nested quantity. 1 when there are no items or both
// files were rewritten; 0 when either could not be read or rewritten.
int AdjustNSTPARTS_DAT();
int RecoverNSTPARTS_DAT();

// What the Nesting command has changed and DosNesting must write before the run.
struct NestingWriteFlags {
    bool nstPr = false; // NST.PR (the current machine file)
    bool setup = false; // NSTSETUP.DAT (the configuration record)
};
NestingWriteFlags& NestingWrites();

// The last step of the Nesting command: clears the schedule work name outside schedule mode and
// the blank-nesting flag, writes NSTPARTS.DAT, NST.PR and NSTSETUP.DAT as marked, adjusts the
// parts files for the storage items and starts the run through the run control. 0 when the run
// does not start (after its message), else the run control's result.
int DosNesting(CKWBView* view);

// ---- current machine files -----------------------------------------------------------------

// NST.PR from the current machine (head, machine record, tool records, offset block); .PAR
// without the head ("wb"); a .PAR file ("rb") into the current machine. Failures leave the
// pending library error 9303 and give false; nothing is shown.
bool WriteNstPr();
bool WriteParFile(std::string_view path);
bool ReadParFile(std::string_view path);

// ---- lists for dialogs ---------------------------------------------------------------------

// One bin of the current machine (BLANKRUN.CHC); lengths in thousandths.
struct BinEntry {
    std::int16_t bin = 0;
    std::int32_t xFrom = 0;
    std::int32_t xTo = 0;
    std::int32_t yFrom = 0;
    std::int32_t yTo = 0;
};
constexpr int kMaxBins = 30;

// Reads the bin table of the current machine's unit section; the number of bins, or -1 when the
// file cannot be opened or read (after the path with the system's error text). A 31st bin shows
// "Overflow bin data" and ends the reading.
int ReadBinTable(std::vector<BinEntry>& bins);
// The Bin Size Select dialog's list: one line per bin, "%2d\t%6.2f  -\t%6.2f\t%6.2f  -\t%6.2f".
int ListBins(const std::function<void(const std::string& line)>& addLine);

// The material list of the Material dialog: once for each distinct material and thickness of
// STOCKENROLL.DAT, in file order, the display line, the material and the thickness as a real.
// At most 1025 pairs are listed; the number listed.
constexpr int kMaxStockMaterials = 1025;
int ListStockMaterials(
    const std::function<void(const std::string& line, const std::string& material,
                             double thickness)>& AddMaterialListEntry);
