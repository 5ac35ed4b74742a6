// TOOLASIN.DAT: per part program, the tools written in the program and the tools that replace them
// on the machine, with alternatives by the part's rotation index. The workbench's tool information
// lists the tools a part really uses from it; the hit-list converter applies the replacements.
// Also the two small part-program helpers of the workbench that go with it: the extension path and
// the classification of a part program's machine/tool file.
//
// Layout (FMS_DATA, binary, little-endian): blocks back to back, one per part program, each a
// 328-byte head followed by its 16-byte records. The routines keep the file open between calls,
// an index of the heads (in file order) and the current part's records.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

struct NsToolAsinHead {
    char part_path[316];         // 0: folder, backslash, program name; the key of the block
                                 //    (compared without regard to case)
    std::int16_t count;          // 316: number of records that follow
    std::uint8_t reserved_318[2];
    std::int32_t records_at;     // 320: not used in the file; in memory the file position of the
                                 //      block's records
    std::uint8_t reserved_324[4];
};

struct NsToolAsinRecord {
    std::int16_t tool_no;     // 0: tool number as written in the part program
    std::int16_t new_tool;    // 2: the machine's tool (0 = keep the program's tool)
    std::int16_t alt_tool[3]; // 4: alternative for rotation index 1, 2, 3 (0 = use new_tool)
    std::int16_t reserved_10;
    std::int32_t angle_key;   // 12: tool angle (0.001 degree) the record applies to;
                              //     kNsToolAsinAnyAngle = any angle (only such records use the
                              //     alternatives)
};

#pragma pack(pop)

static_assert(sizeof(NsToolAsinHead) == 328);
NS_FIELD_AT(NsToolAsinHead, part_path, 0);
NS_FIELD_AT(NsToolAsinHead, count, 316);
NS_FIELD_AT(NsToolAsinHead, reserved_318, 318);
NS_FIELD_AT(NsToolAsinHead, records_at, 320);
NS_FIELD_AT(NsToolAsinHead, reserved_324, 324);
static_assert(sizeof(NsToolAsinRecord) == 16);
NS_FIELD_AT(NsToolAsinRecord, tool_no, 0);
NS_FIELD_AT(NsToolAsinRecord, new_tool, 2);
NS_FIELD_AT(NsToolAsinRecord, alt_tool, 4);
NS_FIELD_AT(NsToolAsinRecord, reserved_10, 10);
NS_FIELD_AT(NsToolAsinRecord, angle_key, 12);

constexpr std::int32_t kNsToolAsinAnyAngle = 2147483647;

// Builds the index of FMS_DATA + "TOOLASIN.DAT" and keeps the file open. The caller's nesting mode
// (1 punch, 2 laser) decides: in laser mode nothing is read, the index stays empty and the result
// is 1. 0 after "<path>: <system error text>" when the file cannot be opened or read, or after
// "<path>: broken file (...)" for a head whose count is negative or a block that ends past the
// file (the index is then empty and the file closed). A file open from an earlier call is closed
// first.
int FnOpenToolAsin(int nestingMode = 1);

// Loads the first block of the index whose part program equals `partProgram` (case ignored). 1
// when found and loaded; otherwise the current head and records are cleared and the result is 0.
int FnFindToolAsin(std::string_view partProgram);

// Takes `entry` (a head of the index) as the current head and reads its records from the open
// file. A count of 0 or less loads no record and gives 1. 0 after "FnLoadToolAsin: <system error
// text>" when the records cannot be read; the current records are then empty.
int FnLoadToolAsin(const NsToolAsinHead& entry);

// Closes the file: 1 when closed or not open, 0 when the close failed.
int FnCloseToolAsin();

// The distinct tools the current part uses after replacement, in record order: per record the new
// tool (the program's tool when it is 0), then each nonzero alternative. Returns their number.
int ListAssignedTools(std::vector<int>& tools);

// The index as built by the last FnOpenToolAsin, and the current block.
const std::vector<NsToolAsinHead>& NsToolAsinIndex();
const NsToolAsinHead& NsToolAsinCurrentHead();
const std::vector<NsToolAsinRecord>& NsToolAsinCurrentRecords();

// The name, a "." and the extension.
void MakeExtPath(std::string& out, std::string_view name, std::string_view extension);

// Classifies the machine of a part program (`path` without its extension). The tool file is the
// path with ".GMT" (mode 0), ".LMT" (mode 1), or for mode 2 ".LMT" when the current machine type
// code is 2 or 4 and ".GMT" otherwise. When that file's head and machine record can be read, its
// machine record is classified (NsClassifyMachine with the library's configuration and head);
// otherwise the current machine's, or for machine type 3 with a nonzero mode `secondMachine` when
// the caller has one.
void LookUpPartProgramHead(std::string_view path, std::uint8_t& nestType,
                           std::uint8_t& machineType, std::uint8_t& flag, int mode,
                           const _machine* secondMachine = nullptr);

namespace nsdata {
// Closes the file and clears the index and the current block (part of NsResetLibraryState).
void resetToolAsin();
} // namespace nsdata
