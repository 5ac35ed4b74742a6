// The angle work files of the last-hit program: one work copy of the part program per placement
// angle (0, 90, 180, 270 degrees) in the temporary folder, made by splitting a sectioned program
// or by rotating a fresh one, and joined again into one program with section markers.
//
// Work files, in the folder GetCustomerPath_Temp gives (a backslash added): "_0.gcd", "_90.gcd",
// "_180.gcd", "_270.gcd" with their ".gmt" and ".gsp", and for device type 7 the 0-degree copy
// before the dummy tool went in, "_0x.gcd" and "_0x.gmt". Only one program can be worked on at a
// time per temporary folder.
//
// A sectioned program holds four sections in the order 0, 90, 180, 270 degrees, each opened by its
// marker "(---[angle N]---)". A reader takes any line holding a marker as the start of that
// section; the marker line belongs to no section and lines before the first marker are dropped.
#pragma once

#include <string>

// The section markers, by angle index 1 to 4.
const char* AngleMarker(int index);

// The work program of angle index 1 (0 degrees) to 4 (270); false for any other index.
bool AngleWorkFileName(int index, std::string& path);
// The device-type-7 copy of the 0-degree work program ("_0x.gcd").
std::string AngleWorkCopyName();
// A companion of a program: the text after its last "." replaced by the extension ("gmt");
// false when the path holds no ".".
bool CompanionPath(const std::string& program, const char* extension, std::string& path);

// Sets angleHasBlock of each work program that holds a part-removal comment line
// ("(KZ_PARTRELEASE_"; an unreadable file shows its read error and counts as without).
void RescanAngleBlocks();

// Splits a sectioned program into the four work programs; tool and special-tool files copied from
// the source's (tool angles turned by each angle). Device type 7 gets the dummy tool in "_0.gcd".
bool SplitAngleSections(const std::string& source);

// Makes the four work programs of a fresh program: 90, 180 and 270 degrees rotated about
// programMin/programMax of the process state, 0 degrees a copy opened by an empty line (device
// type 7: the dummy tool instead, "This is not ZE-V parts." without a probe point).
bool CreateAngleFiles(const std::string& source);

// Joins the four work programs into the target with their markers (device type 7: the 0-degree
// work program alone). A hit line that the same section repeats later with "(LAST)" is left out.
bool MergeAngleFiles(const std::string& target);

// The 0-based line of the first line that repeats, without its mark, a line marked "(LAST)";
// -1 for none (and after "File Open Error (Read) : \n%s ").
int FindReleaseHitDuplicate(const std::string& path);
// The first line holding "(LAST)" / any line holding "(KZ_PARTRELEASE_"; false also after
// "File Open Error (Read) : \n%s ".
bool HasLastMark(const std::string& path);
bool HasPartRemovalLine(const std::string& path);
