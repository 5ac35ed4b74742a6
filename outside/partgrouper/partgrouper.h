// PartGrouper, the maker's nesting-group dialog of the workbench's group manager ("Nesting
// &Group..."): the user picks regular parts into the storage group, whose parts the tool storage
// supplies, and names the storage database. The stand-in shows a small dialog of its own
// (partgrouperdlg.h); without a display it answers from the installation's "Answers".
#pragma once

#include <string>

// The regular table as the workbench hands it over: lines of 384 bytes, the parts record of
// NSTPARTS.DAT in the first 128 (the part number at 41, the quantity as int32 at 84) and the part
// program's path without extension at 128 (239 bytes, zero-terminated).
constexpr int kGrouperLineSize = 384;
constexpr int kGrouperPartNameOffset = 41;
constexpr int kGrouperPartNameSize = 21;
constexpr int kGrouperQuantityOffset = 84;
constexpr int kGrouperPathOffset = 128;
constexpr int kGrouperPathSize = 239;
constexpr int kGrouperMaxLines = 600;

// The group dialog on `count` lines of `regular` (view and window: the workbench's view and its
// window, the dialog's owner). On OK the lines of the storage group come first in the table, in
// their order, the others after them in theirs; "GenMode.txt" of FMS_DATA gets the first line
// "<storage> <nesting>" (the lines of each group) and keeps its other lines (the workbench wrote
// the schedule name there; a new file gets the stored schedule name in schedule mode); the
// storage database's path is given back. The result is the group manager mode's kind: 1 on OK, 0
// on Cancel or when the group file cannot be written (after its message).
//
// Without a display (a window program on the offscreen platform) no dialog shows: "Answers"
// value "PartGrouper" gives the result (OK 1, Cancel 0, or a number such as 2 or 4, which leave the
// mode), "PartGrouper storage" the storage group's lines (numbers from 1, separated by blanks or
// commas; none without it), and the path is the stored "WKT File Path" / "Storage Database". The
// group is made only for a result of 1; without a "PartGrouper" answer the result is 0. The answer
// is noted on standard error and in the run log.
int PartGrouper(void* view, void* window, unsigned char* regular, int& count,
                std::string& storagePath);
