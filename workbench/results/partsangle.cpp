// The parts angle list of the selected patterns and its file.
#include "workbench/results/partsangle.h"

#include "extlibs/arrangelink/arrangelink.h"
#include "workbench/results/resultdata.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "outside/pickpartslist/pickpartslist.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The numbers count from 1 as the grid rows do: with the first and third records selected the
// result is 1 and 3.
std::vector<int> selectedPatternNumbers() {
    std::vector<int> numbers;
    const PatternTable& table = Patterns();
    for (int i = 0; i < table.count(); ++i)
        if (table.records[static_cast<std::size_t>(i)].present == 1)
            numbers.push_back(i + 1);
    return numbers;
}

// The part's file name through the file-name list of its table, without folder.
std::string partFileName(const NestedPart& part) {
    std::string name;
    // The filler flag picks which table's name list is searched. An empty long name counts as a
    // failed lookup.
    if (GetLongName(part.name.c_str(), part.record.filler != 0 ? 1 : 0, name) && !name.empty())
        return name;
    return part.name;
}

} // namespace

// Exports the pattern data, has the library count the pieces of the selected patterns from the
// exchange file, and merges the answers by part number. The list is cleared first, so a failed
// call never leaves entries of an earlier one.
bool BuildPartsAngleList(std::vector<PartsAngleEntry>& list) {
    list.clear();
    if (NsConfiguration().nest_type == 1)
        return false;
    const std::vector<int> patterns = selectedPatternNumbers();
    // The export has to come before the library calls, which read the exchange file by its path.
    if (!LeExportDataToLE(nullptr)) {
        results::message("Internal Error: ArrangeDesk\nLeExportDataToLE ");
        return false;
    }
    std::string layout;
    NsMakeTempPath("LeLayout.dat", layout);
    const int n = static_cast<int>(patterns.size());
    // The library answers in three calls; the list is built from the part entries, the name and
    // per-pattern records are not read here.
    std::vector<PickPartsListEntry> entries(kPartsAngleMax);
    const int found =
        GetPickPartsListData(layout.c_str(), n, patterns.data(), entries.data(), kPartsAngleMax);
    std::vector<PickPartsNameEntry> names(kPartsAngleMax);
    GetPickPartsNameListData(layout.c_str(), n, patterns.data(), names.data(), kPartsAngleMax);
    std::vector<PickPartsQuantityEntry> quantities(kPartsAngleMax);
    GetPickPartsListDataQuantity(layout.c_str(), n, patterns.data(), quantities.data(),
                                 kPartsAngleMax);

    const NestedPartsTable& parts = NestedParts();
    // The limit keeps the loop inside the buffer should the library report more parts than it has
    // room for.
    for (int i = 0; i < std::min(found, kPartsAngleMax); ++i) {
        const PickPartsListEntry& e = entries[static_cast<std::size_t>(i)];
        // The pointer is used only within this pass, because a later push_back may move the list's
        // entries.
        PartsAngleEntry* entry = nullptr;
        for (PartsAngleEntry& known : list)
            if (known.partNumber == e.part_number)
                entry = &known;
        if (!entry) {
            // A part the nested parts table does not hold cannot be named.
            if (e.part_number < 1 || e.part_number > parts.count())
                continue;
            // The number was just checked to lie between 1 and the part count, so the index one
            // below it is valid. The address is taken after the push_back, which may have moved
            // the entries.
            list.push_back(PartsAngleEntry{});
            entry = &list.back();
            entry->partNumber = e.part_number;
            entry->name = partFileName(parts.parts[static_cast<std::size_t>(e.part_number - 1)]);
        }
        // A part that comes twice, with 2 pieces at 0 degrees and 1 at 90, then 1 more at 0, ends
        // as 3 and 1. The fifth value is summed too.
        for (int q = 0; q < 5; ++q)
            entry->quantity[q] += e.quantity[q];
    }
    return !list.empty();
}

// The result of the build can be ignored, since a failed build gives an empty list and the writer
// then does nothing.
void WriteUlPartsAngleList() {
    std::vector<PartsAngleEntry> list;
    BuildPartsAngleList(list);
    WriteUlPartsAngleList(list);
}

void WriteUlPartsAngleList(const std::vector<PartsAngleEntry>& list) {
    // A file from an earlier call stays in place here, so after the last pattern is deselected it
    // still holds the previous list.
    if (list.empty())
        return;
    std::string path;
    NsMakeTempPath("UL_PartsAngleList.dat", path);
    FILE* f = textfile::open(path, "w+");
    if (!f)
        return;
    // The count line is followed by eleven lines for each part: its name, five quantities and five
    // reserved values. Two parts give "002" and 23 lines in all. Readers go by position, so the
    // order must stay.
    std::fprintf(f, "%03d\t// number of parts data\n", static_cast<int>(list.size()));
    for (const PartsAngleEntry& e : list) {
        std::fprintf(f, "%s\n", e.name.c_str());
        std::fprintf(f, "%d\t// 0\n", e.quantity[0]);
        std::fprintf(f, "%d\t// 90\n", e.quantity[1]);
        std::fprintf(f, "%d\t// 180\n", e.quantity[2]);
        std::fprintf(f, "%d\t// 270\n", e.quantity[3]);
        std::fprintf(f, "%d\t// unknown\n", e.quantity[4]);
        for (std::int32_t r : e.reserved)
            std::fprintf(f, "%d\t// \n", r);
    }
    std::fclose(f);
}
