// The unloading parts list (FMS_DATA + "RVANE_PARTS.DAT") read back into the view's unloading
// data: the parts the unloading layout editor lays out, one line per regular part.
#pragma once

#include <string>
#include <vector>

struct UnloadingPart {
    int orderNumber = 0;   // the part's position in the regular parts list, from 1
    std::string partsName; // upper case
    std::string gemName;   // the staged program path without extension
    int filler = 0;
    int quantity = 0; // still to nest
    std::string material;
    double thickness = 0;
    double thicknessFactor = 0;
    double weightFactor = 0;
    int totalQuantity = 0;
    int jrwQuantity = 0;
    int nested = 0;
};

constexpr int kUnloadingPartsMax = 600;

// The view's unloading data (program lifetime).
std::vector<UnloadingPart>& UnloadingParts();

// The list file's path.
std::string UnloadingPartsPath();

// Reads the list into UnloadingParts() (emptied first); 1, or 0 after a message. A missing or
// empty file leaves the table empty and the file rewritten as "0\n" (no message); an empty or
// missing line before the count is reached is a read error that leaves the file as it is. A count below 1 leaves the table empty; one above 600 is
// refused with the count. A line without one of its twelve fields shows the first missing
// field's name ("order number", "parts name", ...) and empties the table.
int ReadUnloadingPartsList();
