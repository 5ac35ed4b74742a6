// The group manager mode of the parts-entry view ("Nesting &Group..."): while it is on, the regular
// parts are split into a storage group, which the tool storage supplies, and the parts to nest
// (the group dialog PartGrouper makes the split and writes the counts into "GenMode.txt" of
// FMS_DATA); the filler parts are kept aside and an empty filler list is in force; the storage
// database named by the group replaces the setting "WKT File Path" / "Storage Database" until the
// mode is left.
#pragma once

#include "workbench/entry/partsdata.h"

#include <functional>
#include <string>

class EntryView;

// The group dialog as the command calls it: the regular table (its lines and count, which the
// dialog may reorder) and the storage path it gives back; its result is the mode's kind.
using PartGrouperCall = std::function<int(PartsTable& regular, std::string& storagePath)>;

// The two numbers of the first line of "GenMode.txt" (storage, nesting); both unchanged when the
// file or the line is missing (or does not hold two numbers). 1 when read.
int ReadGroupCounts(int& storage, int& nesting);

// Kind 1 enters the mode (from off: the filler table kept aside and an empty one staged, the
// stored storage path kept, "ERROR: Registry Not Found \n%s\n%s" when there is none); a non-empty
// `path` becomes the stored storage path; the grid refilled; the label "Group Manager Mode ...
// Storage:%d Nesting:%d %s" (both counts nonzero; the path's text after its last backslash) or
// "Group Manager Mode"; the regular parts staged. Kinds 2 and 4 leave it (4, the program's end,
// first makes the regular table current again): the kept filler table back and staged, the kept
// storage path stored back, the label emptied, both parts files written and "GenMode.txt"
// deleted, whether the mode was on or not. Any other kind stages the regular parts only.
void GroupManagerMode(EntryView& view, int kind, const std::string& path);

// "Nesting &Group..." (32802): the work folders, the machine's configuration for the first part,
// the regular parts staged, "GenMode.txt" rewritten ("Internal Error\nfgets GenMode.txt" when its
// first line cannot be read; rewritten only when both of its numbers are at most 200: that line,
// then in schedule mode the stored schedule name upper-cased), then the group dialog and
// GroupManagerMode with its result. The result (0 when the command did not run).
int OnNestingGroup(EntryView& view, const PartGrouperCall& grouper);
