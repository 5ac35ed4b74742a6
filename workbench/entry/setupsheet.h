// Part programs from the setup-data server's NC files: the selection table the load dialog fills,
// and the conversion of a downloaded .ncd/.utl pair into a part program that starts with a
// set-up sheet of comment lines (sheet, machine, tools, dies) followed by the NC lines.
#pragma once

#include "datalib/nsdata.h"
#include "datalib/nsrecords.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#pragma pack(push, 1)

// One program chosen in the setup-data load dialog (536 bytes).
struct StordexSelectionRecord {
    char name[128];    // 0: the program name
    char material[64];  // 128
    char size_text[64]; // 192: sheet size, two numbers joined by "-"
    char machine[128];  // 256: the machine name
    char text[128];     // 384: a further text of the item
    double sheet_x;     // 512: the number before "-"
    double sheet_y;     // 520: the number after "-"
    double thickness;   // 528
};
static_assert(sizeof(StordexSelectionRecord) == 536);
NS_FIELD_AT(StordexSelectionRecord, name, 0);
NS_FIELD_AT(StordexSelectionRecord, material, 128);
NS_FIELD_AT(StordexSelectionRecord, size_text, 192);
NS_FIELD_AT(StordexSelectionRecord, machine, 256);
NS_FIELD_AT(StordexSelectionRecord, text, 384);
NS_FIELD_AT(StordexSelectionRecord, sheet_x, 512);
NS_FIELD_AT(StordexSelectionRecord, sheet_y, 520);
NS_FIELD_AT(StordexSelectionRecord, thickness, 528);

#pragma pack(pop)

constexpr int kStordexSelectionMax = 200;

struct StordexSelectionTable {
    StordexSelectionRecord records[kStordexSelectionMax];
    int count = 0;
};
// The workbench's table (the load dialog fills it, the conversion reads it).
StordexSelectionTable& StordexSelection();

// The shape table of the set-up sheet: "RO" 1, "SQ" 2, "RE" 3, "OB" 4, "SD" 5, "DD" 6, "RC" 7,
// "TR" 8, "CR" 9, "CP" 10, "BR" 11, "SP" 12, "SE" 13, "TP" 14, "~~" 15, "  " 16; -2 for no match
// (the first two characters, without case).
int FindToolShapeIndex(std::string_view code);
// Appends ", " and the item to a list that is not empty, else the item.
void AppendListItem(std::string& list, std::string_view item);

// The dialog asked for a special tool whose outline file is missing (the window's
// RunMissingSpToolDialog): 0 stop, 1 sizes entered, 2 skip the part, 3 outline imported. Without
// a window installed the question is answered as closed (0).
using MissingSpToolAsk = int (*)(const std::string& toolName, double& xSize, double& ySize,
                                 int inchFlag, const std::string& partName,
                                 const std::string& spoPath);
MissingSpToolAsk SetMissingSpToolAsk(MissingSpToolAsk ask);

// The tool lines of the set-up sheet: 1, 2 when the user skipped the part, 0 to stop. Special
// tools whose names are no plain file names count as tools without a name.
int WriteSetupSheetTools(_tools* tools, int count, FILE* file, const std::string& name);
// The die lines; 1.
int WriteSetupSheetDies(const _tools* tools, int count, FILE* file, const std::string& name);

// Converts a downloaded program: 1 written, 2 skipped by the user, 0 failed (after its message).
int ConvertNcdToPartProgram(std::string_view ncdPath, std::string_view utlPath,
                            std::string_view outputPath, const std::string& name);
