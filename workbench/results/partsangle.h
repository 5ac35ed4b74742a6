// The parts angle list of the pattern choice: per distinct part of the selected patterns the
// pieces nested at 0, 90, 180 and 270 degrees, as the part-list library reads them from the
// layout editor's exchange file, and its file UL_PartsAngleList.dat (FMS_TEMP), which the
// unloading layout editor reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PartsAngleEntry {
    int partNumber = 0;         // the part's record number in NSTTMP.DAT, from 1
    std::int32_t quantity[5]{}; // at 0, 90, 180, 270 degrees, and the library's fifth value
    std::int32_t reserved[5]{}; // written as 0
    std::string name;           // the part's file name, without folder
};

constexpr int kPartsAngleMax = 999;
// The angles of the first four quantities.
constexpr int kPartsAngles[4] = {0, 90, 180, 270};

// The list of the selected patterns of Patterns(); false with an empty list when there is none to
// build: in shear-line (ZRN) nesting, after "Internal Error: ArrangeDesk\nLeExportDataToLE " when
// the exchange files cannot be written, or when the library names no part. Entries of one part
// are summed in order of first appearance; a new entry takes its name from the long name of the
// part's NSTTMP.DAT record (the record's own file name when the lookup fails).
bool BuildPartsAngleList(std::vector<PartsAngleEntry>& list);

// Rewrites UL_PartsAngleList.dat with the list; nothing is written for an empty list or when the
// file cannot be made.
void WriteUlPartsAngleList(const std::vector<PartsAngleEntry>& list);
// Builds the list and writes it.
void WriteUlPartsAngleList();
