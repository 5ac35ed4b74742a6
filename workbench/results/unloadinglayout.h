// The unloading layout of the part removers (FMS_DATA + "RVANE_LAYOUT.DAT", written by the
// unloading layout editor) as the pattern choice reads it, keeps a copy of it while the editor
// runs and trims it to the chosen patterns.
#pragma once

#include <string>
#include <vector>

struct PartsAngleEntry;

// One placed part of the layout.
struct RvaneLayoutEntry {
    int orderNumber = 0;   // the part's position in the regular parts list
    std::string partsName; // upper case; "NAME:n" is entry n of a part on several spots
    std::string gemName;   // the staged program path, upper case
    int filler = 0;        // 0 or 1
    int quantity = 0;      // pieces for this spot
    double x = 0, y = 0;   // location
    int bin = 0;           // the QVT bin of the spot
    double sizeX = 0, sizeY = 0;
    int angle = 0; // 0, 90, 180 or 270; 0 in files of the old version
    bool keep = false;
};

constexpr int kRvaneLayoutMax = 2400;

// The layout file's path.
std::string RvaneLayoutPath();

// Reads the layout file into `table` (emptied first). A file that cannot be opened leaves the
// table empty: 1. A count below 0 or above 2400 ("File Read Error: \nRVANE_LAYOUT.DAT\n%s\nNumber
// of Line is incorrect = %d", path and count) or a line without one of its first ten fields (the
// field's name is shown: "order number", "parts name", ...) gives 0. A line without its rotation
// angle shows "This file does not include rotation angle. (OLD version) \n%s " (the path) and
// takes 0.
int ReadRvaneLayoutFile(std::vector<RvaneLayoutEntry>& table);

// Copies the layout file to the same name with ".txt" appended, overwriting the copy (nothing to
// copy when there is no layout file), and back again: the copy then replaces the layout and is
// deleted (nothing when there is no copy).
void BackUpLayoutFile();
void RestoreLayoutFile();
// Writes the layout file as an empty layout: "%d          \n" with 0.
void ClearLayoutFile();

// Keeps the layout lines the chosen patterns need (per part and angle the pieces of the parts
// angle list): 0 on success, -1 on failure.
int FilterLayoutByPatterns(const std::string& layoutPath,
                           const std::vector<PartsAngleEntry>& partsAngles);
