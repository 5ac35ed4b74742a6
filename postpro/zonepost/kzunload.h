// The part remover's unloading data of ZonePost (unloader 4 and 5): the SY2 file of the pattern
// with the last-hit data read from each part's NC program, the unloading locations carried from
// pattern to pattern in KZUL_LOC.DAT, and the zone files that the layout editor's order edit reads.
//
// - kzlocations.cpp: the location table (RVANE_LAYOUT.DAT, KZUL_LOC.DAT), parts per location, the
//   zone table, LeLayoutZoneList.dat and the common block lists;
// - kzsy2.cpp: the last-hit reader and the SY2 sections.
//
// Functions return 1 for success and 0 for failure after their message.
#pragma once

#include "postpro/zonepost/zonepost.h"

#include "datalib/nsfnparts.h"
#include "datalib/nssy2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zonepost {

constexpr int kMaxArrayGroups = 600;
constexpr int kMaxZonePath = 300; // a zone path with its terminator

#pragma pack(push, 1)
// An unloading location (KZUL_LOC.DAT record; lengths in thousandths of the job unit).
struct KzulLocation {
    std::int32_t order;    // 0: the part's order number
    std::int32_t useCount; // 4: sections sent to it (0 when loaded from the layout)
    std::int32_t x;        // 8: AX
    std::int32_t y;        // 12: AY
    std::int32_t sizeX;    // 16: HSZX
    std::int32_t sizeY;    // 20: HSZY
    std::int32_t angle;    // 24: degrees
};
static_assert(sizeof(KzulLocation) == 28);
static_assert(offsetof(KzulLocation, useCount) == 4);
static_assert(offsetof(KzulLocation, angle) == 24);

// The last-hit data of a part, read from the part-removal comment block of its NC program
// (lengths in thousandths).
struct PartReleaseInfo {
    std::int32_t offsetX; // 0: "(KZ_PARTRELEASE_OFFSET_X"
    std::int32_t offsetY; // 4: "(KZ_PARTRELEASE_OFFSET_Y"
    std::int32_t tool;    // 8: "(KZ_PARTRELEASE_T"
    std::int32_t armX;    // 12: "(KZ_ARM_X"
    std::int32_t armY;    // 16: "(KZ_ARM_Y"
    std::int32_t armO;    // 20: "(KZ_ARM_O"
    std::int32_t cupsA;   // 24: "(KZ_ARM_IA", hexadecimal
    std::int32_t cupsB;   // 28: "(KZ_ARM_IB", hexadecimal
    std::int32_t mcode;   // 32: "(KZ_M383_M384"
};
static_assert(sizeof(PartReleaseInfo) == 36);
static_assert(offsetof(PartReleaseInfo, armX) == 12);
static_assert(offsetof(PartReleaseInfo, mcode) == 32);
#pragma pack(pop)

// The unloading state of one run.
struct KzState {
    std::vector<KzulLocation> locations;
    // The SY2 file: sections written in this run and the header values of the pattern.
    int sections = 0;
    NsSy2Header header{};
    std::int32_t patternCount = 0; // sheets of the pattern (NSTPTRN.DAT +20)
    // Array groups of the pattern's KZ arrays: parts stored per zone (index zone - 1).
    std::int32_t groups[kMaxArrayGroups][kMaxZones] = {};
    int groupCount = 0; // groups used by the pattern
    int nextGroup = 0;  // the group the next array of a zone's walk takes, from 1
    // The zone table of the order exchange (index zone - 1).
    std::int32_t zoneCount[kMaxZones] = {};
    char zonePath[kMaxZones][kMaxZonePath] = {};
    // The order exchange of an AI sort run.
    std::uint8_t exported = 0;     // LeExportDataToLE_C_NoRes has run
    std::int32_t orderedCount = 0; // the pattern's location blocks ordered so far
};

extern KzState kz;

// Clears the unloading state (run start, tests).
void ResetKzState();

} // namespace zonepost

// ---- unloading locations and zone files (kzlocations.cpp) -------------------------------------

// The locations of the unloading layout RVANE_LAYOUT.DAT (FMS_DATA); no file: none.
int Load_TrayRizeroInfo();
// The locations of FMS_TEMP + "KZUL_LOC.DAT".
int Load_KZULLocInfo();
// Writes the locations with their use counts to KZUL_LOC.DAT.
int Save_KZULLocInfo();
// Frees the location table.
void fnFreeKzulLocations();
// The parts one FNLOC.DAT record places (`parts` the FNPARTS.DAT entries, `count` of them).
int GetPartsInLocation(const NsFnLocRecord& record, const cPart* parts, int count);
// Sets a zone's entry of the zone table: its location count and the path of its order file.
int SetZoneEntry(int zone, std::int32_t count, const std::string& path);
// Writes the pattern's block into LeLayoutZoneList.dat (FMS_TEMP); `sequence` 1 starts the file.
int WriteZoneList(int sequence, int pattern, int zones);
// Writes LeLayoutCommonBlockList<pattern>.dat (FMS_TEMP) from the array groups.
int WriteCommonBlockList(int pattern);

// ---- SY2 file (kzsy2.cpp) ---------------------------------------------------------------------

// Reads the part-removal comment block of a part's NC program.
int Load_PartReleaseInfo(const std::string& program, zonepost::PartReleaseInfo& info);
// Appends the section of a removed part: its order number, last-hit data (zero without), CFLG,
// pick angle, file-name list (0 regular, 1 filler) and placed position (thousandths).
int Append_SY2(int order, const zonepost::PartReleaseInfo& info, int cflg, int angle, int list,
               std::int32_t x, std::int32_t y);
// Creates the SY2 file with its header section.
int Header_SY2();
