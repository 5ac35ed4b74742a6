// Stand-in of the maker's folder name chooser (the FolderMake library): the System page's hidden
// input and output folder buttons call it. No chooser is installed here: every call is answered
// as cancelled.
#pragma once

#include <string>

// Shows the folder name chooser below `start` with `baseName` offered; `name` comes in as the
// current name and goes out as the chosen one. 0 = cancelled (always, here).
int FolderMake(const char* start, const char* baseName, std::string& name);
