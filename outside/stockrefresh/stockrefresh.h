// The maker's parts storage update of the WKT tool storage: enters the parts of a nesting run in
// the storage database and says per part whether the storage can serve it. This installation has
// no storage database: the stand-in serves every part and answers 1. Tests install a source of
// their own.
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One part handed to the storage update (532 bytes).
struct _SU_PartsList {
    char work_file[255];        // 0: the part's staged tool file ("...\~SYS\~N001.GMT")
    std::uint8_t part_no;       // 255: the 1-based part number (wraps above 255)
    std::uint8_t reserved_256[4];
    char part_path[255];        // 260: the part's file path from its parts-table record
    std::uint8_t part_no_again; // 515: the 1-based part number again
    std::uint8_t reserved_516[4];
    std::int32_t table;         // 520: 0 regular, 1 filler
    std::int32_t result;        // 524: 0 before the call; written by the update: 0 served, 1 failed
    std::int32_t quantity;      // 528: the quantity still to nest (quantity less nested count)
};

#pragma pack(pop)

static_assert(sizeof(_SU_PartsList) == 532);
NS_FIELD_AT(_SU_PartsList, work_file, 0);
NS_FIELD_AT(_SU_PartsList, part_no, 255);
NS_FIELD_AT(_SU_PartsList, reserved_256, 256);
NS_FIELD_AT(_SU_PartsList, part_path, 260);
NS_FIELD_AT(_SU_PartsList, part_no_again, 515);
NS_FIELD_AT(_SU_PartsList, reserved_516, 516);
NS_FIELD_AT(_SU_PartsList, table, 520);
NS_FIELD_AT(_SU_PartsList, result, 524);
NS_FIELD_AT(_SU_PartsList, quantity, 528);

// The update of `count` entries: 1 done (see each entry's result), 2 stop quietly, 0 fatal; any
// other value is an error code of the library.
int Stock_Refresh(int count, _SU_PartsList* list);

// What Stock_Refresh does instead of the stand-in's answer; nullptr: the stand-in again. Returns
// the previous source.
using StockRefreshSource = int (*)(int count, _SU_PartsList* list);
StockRefreshSource SetStockRefreshSource(StockRefreshSource source);
