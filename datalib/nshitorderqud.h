// HITORDER.QUD: the start quadrant and sort direction of each tool for the path sort program,
// written by the workbench's quadrant dialog and read by the workbench and by HitOrder.
//
// Layout (little-endian): an int16 record count, then 4-byte records. The workbench finds the
// file as KTV9R + "PMET\HITORDER.QUD" (NsMakeHitOrderQudPath); HitOrder finds it in the folder of
// the named setting KTV9R_PMET, which every installation sets to that same folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)

struct NsHitOrderQudRecord {
    std::int16_t tool_no; // 0: tool number
    std::int8_t quadrant; // 2: 0 automatic, 1 bottom left, 2 bottom right, 3 top left, 4 top right
    char hvs;             // 3: ' ' automatic, 'H' horizontal, 'V' vertical, 'S' sectioning (any
                          //    other value reads as automatic)
};
static_assert(sizeof(NsHitOrderQudRecord) == 4);
static_assert(offsetof(NsHitOrderQudRecord, tool_no) == 0);
static_assert(offsetof(NsHitOrderQudRecord, quadrant) == 2);
static_assert(offsetof(NsHitOrderQudRecord, hvs) == 3);

#pragma pack(pop)

// The file as read. Only whole records are kept; a file that ends inside a record says which
// field was missing, so that a reader can report it its own way.
struct NsHitOrderQud {
    bool opened = false;    // the file exists and could be opened
    bool countRead = false; // its count could be read
    std::int16_t count = 0; // the count as stored (a negative count holds no records)
    std::vector<NsHitOrderQudRecord> records;
    // When the file ends before `count` records: the field of record records.size() that is
    // missing (0 tool number, 1 quadrant, 2 direction); -1 when every counted record was read.
    int missingField = -1;
};

// Reads the file at a Windows path. 1 when the count and every counted record were read; 0 for a
// missing file, a missing count or a file that ends early (`qud` then holds what was read). No
// message: the callers decide what a short file means.
int NsReadHitOrderQud(std::string_view path, NsHitOrderQud& qud);

// Writes the count and the records, replacing the file atomically. 1, or 0 with errno set (the
// old file stays as it was).
int NsWriteHitOrderQud(std::string_view path, const NsHitOrderQudRecord* records, int count);

// The record of a tool: the first with its number; nullptr when there is none.
const NsHitOrderQudRecord* NsFindHitOrderQud(const NsHitOrderQud& qud, int tool);

// The workbench's path of the file: the named setting KTV9R (C:\KTV9R when it is not set), a
// backslash when it does not end with one, then "PMET\HITORDER.QUD".
void NsMakeHitOrderQudPath(std::string& out);
