// What the small dialogs of the main dialog show, without their windows: the parts list of a
// shear-line pattern (dialog 141), the material usage of a schedule (dialog 143) and the lines of
// a G-code text (dialog 135). Each fills a ListGrid, which the window shows.
#pragma once

#include "datamanager/main/listgrid.h"

#include <cstdio>
#include <string>
#include <vector>

namespace nstplan {

// The schedule's results (.RES in the batch folder) opened as text, and their version (the first
// four characters of line 1): 1 for "5.00", "6.00" and "6.10", -1 for another version (the file
// closed again), 0 when the file does not open.
int OpenScheduleResults(const std::string& scheduleName, FILE*& file, std::string& version);

// The head record of the results (the line after the version): its fields, separated by blanks in
// a "5.00" file and by "," in later ones (counted from 0: 2 the material usage summary, 3 the
// regular part count, 4 the filler part count, 5 the number of sheet lines). False at the end of
// the file.
bool ReadResHead(FILE* file, const std::string& version, std::vector<std::string>& fields);

// A part line of the results: part file, part number, quantity, nested quantity.
struct ResPartLine {
    std::string file, partNumber;
    long quantity = 0, nested = 0;
};
// Reads the next part line; false at the end of the file.
bool ReadResPartLine(FILE* file, const std::string& version, ResPartLine& part);

// A sheet line of the results, as texts: a "5.00" line has no material ID and shelf 0.
struct ResSheetLine {
    std::string material, thickness, x, y, trim, quantity, id, shelf = "0";
};
// Reads the next sheet line; false at the end of the file.
bool ReadResSheetLine(FILE* file, const std::string& version, ResSheetLine& sheet);

// Dialog 141 of a shear-line pattern: the part records that follow the .SCH head (the file is
// positioned after it), one row each: sequence number, part number, X and Y size, quantity, bin.
// The grid starts with 25 rows and grows as records come; a record that cannot be read ends the
// list after " NsRead_NSTSCH() error ".
void FillShearPartsList(ListGrid& grid, FILE* sch, int partRecords);

// Dialog 143: the sheet lines of the schedule's results (.RES in the batch folder), one row each;
// `usage` gets the head's total material usage followed by "%". False when the file's version is
// none of "5.00", "6.00", "6.10" (the dialog closes at once); a missing file leaves the grid empty.
bool FillMaterialUsage(ListGrid& grid, const std::string& scheduleName, std::string& usage);

// Dialog 135: the lines of a text file as 511-character line buffers read them, each without its
// line end ("\n" or "\r\n"; a last line without one keeps all its characters). False after
// " .GCD file open error !" when the file does not open.
bool ReadGcodeListLines(const std::string& path, std::vector<std::string>& lines);

} // namespace nstplan
