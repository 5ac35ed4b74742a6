// The unloading set of an installation as the validator and the description read it: the
// part-remover parameters of the current machine, the stacking cell's parameter file, the bin
// pallets and, when the workbench (or nstsample --unloading) wrote them, the unloading parts list
// and layout with the programs they name. Read in the open installation.
#pragma once

#include "unloadlayout/core/kzpfile.h"

#include <optional>
#include <string>
#include <vector>

namespace sample {

struct BinPallet {
    std::string file;      // Qvt.set (inch) or Mqvt.set (millimetres)
    bool readable = false; // two reals, the columns and rows, a line per bin
    double x = 0, y = 0;
    int columns = 0, rows = 0;
    int bins = 0; // bin lines read
};

struct UnloadingProgram {
    std::string name;
    std::string path; // the program base path of the parts list
    int quantity = 0;
    bool exists = false; // path + ".gcd"
    bool marked = false; // a "G92X" line, then a "(LAST" line before the program's end
};

struct UnloadingSet {
    std::string kzpPath; // <KTV9R>\PERM\<machine>.KZP
    std::optional<KzpRecord> kzp;
    bool jrwParameters = false;            // JRWPARAM.DAT of the data folder exists
    std::vector<std::string> jrwMaterials; // its material lines
    std::vector<BinPallet> pallets;        // the ones that exist
    bool partsList = false;                // RVANE_PARTS.DAT exists
    std::vector<UnloadingProgram> programs;
    int layoutLines = -1;         // RVANE_LAYOUT.DAT's lines; -1 without the file
    std::vector<int> layoutParts; // each layout line's part number
};

// Reads what exists of the set (the current machine must be loaded for the .KZP path).
UnloadingSet readUnloadingSet(const std::string& machineName);

} // namespace sample
