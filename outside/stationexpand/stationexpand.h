// The maker's turret expander of the WKT tool storage: builds a nesting turret for the tools the
// staged parts need, from the current machine written as a .PAR file, into another .PAR file.
// This installation has no tool storage: the stand-in hands back the machine's own turret (the
// input file copied to the output), serves every part and answers 1. Tests install a source of
// their own.
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One part handed to the expander (528 bytes).
struct _TE_PartsList {
    char work_file[255];        // 0: the part's staged tool file ("...\~SYS\~N001.GMT")
    std::uint8_t part_no;       // 255: the 1-based part number (wraps above 255)
    std::uint8_t reserved_256[4];
    std::int32_t table;         // 260: 0 regular, 1 filler
    std::int32_t result;        // 264: written by the expander: 0 served, 1 a regular part does
                                //      not fit, 2 a filler part does not fit
    char detail[255];           // 268: a text written by the expander
    std::uint8_t part_no_again; // 523: the 1-based part number again
    std::int32_t common_cut;    // 524: byte 102 of the part's record (above 10 sent as 0)
};

#pragma pack(pop)

static_assert(sizeof(_TE_PartsList) == 528);
NS_FIELD_AT(_TE_PartsList, work_file, 0);
NS_FIELD_AT(_TE_PartsList, part_no, 255);
NS_FIELD_AT(_TE_PartsList, reserved_256, 256);
NS_FIELD_AT(_TE_PartsList, table, 260);
NS_FIELD_AT(_TE_PartsList, result, 264);
NS_FIELD_AT(_TE_PartsList, detail, 268);
NS_FIELD_AT(_TE_PartsList, part_no_again, 523);
NS_FIELD_AT(_TE_PartsList, common_cut, 524);

// The expander: `count` entries of `list`, the machine in `inPath` (.PAR), the generated machine
// to `outPath`; the configuration values pass through unchanged. 0 or 2 stop the run; any other
// value means the entries' results and the output file tell the outcome.
int Turret_Expander(int count, _TE_PartsList* list, const char* inPath, const char* outPath,
                    int acrossStation, int TE_ToolPriority, int TE_AssignMode, int turretSize,
                    int autoToolAssign, int TE_ExecMode, int mcodeFromPart, int turretValue);

// What Turret_Expander does instead of the stand-in's copy; nullptr: the copy again. Returns the
// previous source.
using TurretExpanderSource = int (*)(int count, _TE_PartsList* list, const char* inPath,
                                     const char* outPath, int acrossStation, int TE_ToolPriority,
                                     int TE_AssignMode, int turretSize, int autoToolAssign,
                                     int TE_ExecMode, int mcodeFromPart, int turretValue);
TurretExpanderSource SetTurretExpanderSource(TurretExpanderSource source);
