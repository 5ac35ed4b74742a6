// The parts lists after a change of the nesting mode and at the view's start: the one-time
// upgrade of the plain file-name lists to their extended form and the reload of both parts tables.
#pragma once

#include <string_view>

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
