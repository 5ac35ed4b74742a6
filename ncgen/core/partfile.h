// The part machine/tool file of the job (.GMT): read once at set-up, the machine and controller
// flags derived from it, older records upgraded in memory, the special tools refreshed from
// MCODE.KAL on Kalder machines, and the copy under another name.
#pragma once

#include "datalib/nsdata.h"

#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

// One record of MCODE.KAL (24 bytes; the file holds 99).
struct McodeKalRecord {
    char sp_name[10];         // 0: special-tool name, blank-padded
    char mcode_digits[3];     // 10: copied to the tool record at 43
    char text4[4];            // 13: copied to 50
    std::uint8_t reserved_17; // 17
    std::int32_t value;       // 18: copied to 46
    char auto_index_flag;     // 22: 'Y' or 'N', copied to 54
    std::uint8_t reserved_23; // 23
};

#pragma pack(pop)

static_assert(sizeof(McodeKalRecord) == 24);
static_assert(offsetof(McodeKalRecord, mcode_digits) == 10);
static_assert(offsetof(McodeKalRecord, text4) == 13);
static_assert(offsetof(McodeKalRecord, value) == 18);
static_assert(offsetof(McodeKalRecord, auto_index_flag) == 22);

// A head's unit field reads "METR" (four characters, any case).
bool head_is_metric(const NsGmtHead& head);

// Reads <job folder><job base>.GMT into the job, derives the job values, refreshes the special
// tools on Kalder machines and upgrades an older machine record in memory.
void read_part_file();
// Refreshes the special-tool records from MCODE.KAL and rewrites the file when one changed.
void gmt_updt(const std::string& path);
// Writes the job's part machine/tool file under another name.
void gmt_copy(const std::string& path);
