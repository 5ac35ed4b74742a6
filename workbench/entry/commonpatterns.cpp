// The common-line pattern names and the choice list of a part's common-cut cell in a ZRN nest.
#include "workbench/entry/commoncut.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsfield.h"

namespace {

struct PatternName {
    const char* name;
    const char* shortName;
};
// The position is the pattern number. Position 0 only fills the gap, as the lookups below accept 1
// to 8.
constexpr PatternName kPatternNames[9] = {
    {"No", "    "},       {"X_shift", "Xs  "},          {"Y_shift", "Ys  "},
    {"XY_shift", "XYs "}, {"X_mirror", "Xm  "},         {"X_mirror Y_shift", "XmYs"},
    {"Y_mirror", "Ym  "}, {"Y_mirror X_shift", "YmXs"}, {"X_mirror Y_mirror", "XmYm"},
};

} // namespace

void PatternNameById(int id, std::string& out) {
    out = id >= 1 && id <= 8 ? kPatternNames[id].name : "No";
}

int PatternIdByName(std::string_view text) {
    // Starts at 1, so "No" gives 0 just like an unknown name.
    for (int id = 1; id <= 8; ++id)
        if (entry::equalsNoCase(text, kPatternNames[id].name))
            return id;
    return 0;
}

const char* PatternShortName(int id) {
    return id >= 1 && id <= 8 ? kPatternNames[id].shortName : nullptr;
}

// A result of 1 can mean one pattern or none; count tells them apart, as it stays 0 for "No" and
// "N".
int BuildCommonCutList(int entryIndex, std::string& list, ZrnPatternTable& table, int& count) {
    list.clear();
    count = 0;
    table = ZrnPatternTable{};
    const PartsTable& parts = CurrentParts();
    std::string zcp;
    // The ending is added to the full path, so A.GCD becomes A.GCD.zcp. An index outside the table
    // leaves the path empty and ends as "No".
    if (entryIndex >= 0 && entryIndex < parts.count)
        zcp = std::string(nsfield::text(parts[entryIndex].part_path)) + ".zcp";
    if (zcp.empty() || !entry::isReadable(zcp)) {
        list = "No";
        return 1;
    }
    int listed = 0;
    // The result is not looked at: a call that leaves listed at 0 ends as "N" below.
    GetZrnPatternID(zcp, table, listed);
    // The table holds 16 patterns whatever count the library gives.
    if (listed > 16)
        listed = 16;
    if (listed <= 0) {
        list = "N";
        return 1;
    }
    list = "N";
    for (int i = 0; i < listed; ++i) {
        // The first of an entry's nine integers is the pattern number. Numbers 1, 4 and 12 give
        // "N|X_shift|X_mirror|Pattern12".
        const int id = table.entries[i][0];
        if (id < 1 || id > 33) {
            entry::message("Pat_id[i].Pid < 0 || id > 32");
            list.clear();
            return 0;
        }
        std::string name;
        if (id <= 8)
            PatternNameById(id, name);
        else
            name = "Pattern" + std::to_string(id); // numbers 9-33 have no name of their own
        list += "|" + name;
    }
    // Set only after every number has passed the range check, so a rejected table leaves count at
    // 0.
    count = listed;
    return count;
}
