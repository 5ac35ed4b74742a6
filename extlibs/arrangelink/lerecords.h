// The record files every export reads whole: each opened, checked against the data model's limit,
// read and closed on every path, its failure shown once.
#pragma once

#include "extlibs/arrangelink/lecore.h"

#include <vector>

namespace arrangelink {

// One wording for every file that would fill a table beyond the data model's limit.
void refuseLimit(const char* file, int count, int limit);

int readPatterns(std::vector<NsPtrnRecord>& out); // NSTPTRN.DAT, at most 999
int readStock(std::vector<LeSheet>& out);         // STOCKENROLL.DAT
int readPartTable(std::vector<NsTmpRecord>& out); // NSTTMP.DAT, at most 1200
int readLocations(std::vector<NsLocRecord>& out); // NSTLOC.DAT
int readFnLoc(std::vector<NsFnLocRecord>& out);    // FNLOC.DAT of the data folder

} // namespace arrangelink
