// The part remover's unloading locations (from the unloading layout of the first pattern, then
// carried in KZUL_LOC.DAT with their use counts), the parts a location record places, and the
// zone files of the layout editor's order exchange: LeLayoutZoneList.dat and the pattern's common
// block list.
#include "postpro/zonepost/kzunload.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zonepost {

// State shared by the loaders, the zone list writers and the SY2 sections. The use counts raised
// by Append_SY2 live in its locations until Save_KZULLocInfo writes them out.
KzState kz;

// Rebuilds the object in place, so all members return to their initial values. The address of kz
// stays the same, but pointers to its location entries become invalid.
void ResetKzState() {
    kz.~KzState();
    new (&kz) KzState();
}

} // namespace zonepost

using namespace zonepost;

namespace {

std::string kzulLocPath() {
    std::string path;
    NsMakeTempPath("KZUL_LOC.DAT", path);
    return path;
}

void kzMessage(const char* text, const std::string& path) {
    wfcermsg(text, path.c_str());
}

// The comma-separated fields of a layout line (its line end removed).
std::vector<std::string> layoutFields(std::string line) {
    textfile::dropLineEnd(line);
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        // Empty fields are kept so that column numbers stay true: "3,,7," gives "3", "", "7" and
        // "". An empty line gives one empty field.
        fields.push_back(line.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// Converts a length to whole thousandths, so "12.5" becomes 12500. Text that is no number becomes
// 0 without an error.
std::int32_t layoutLength(const std::string& field) {
    return sRealToMilli(std::atof(field.c_str()));
}

} // namespace

// Fills the location table from the layout text. The old table is dropped first and the new one
// moved in after the last line, so a failure leaves the table empty, not half filled.
int Load_TrayRizeroInfo() {
    fnFreeKzulLocations();
    std::string path;
    NsMakeDataPath("RVANE_LAYOUT.DAT", path);
    // A missing layout counts as success with no locations; a layout that exists but cannot be
    // read is a failure.
    if (!winpath::exists(path))
        return 1;
    FILE* f = textfile::open(path, "r");
    if (!f) {
        kzMessage("Load_TrayRizeroInfo - Fail to open file", path);
        return 0;
    }
    std::string line;
    char* end = nullptr;
    // Stays at -1 when the first line cannot be read, which the range test below then rejects.
    long count = -1;
    if (textfile::readLine(f, line))
        count = std::strtol(line.c_str(), &end, 10);
    // A count that is not a number of lines to come is no layout this reader can take.
    if (end == line.c_str() || count < 0 || count > INT32_MAX / 28) {
        kzMessage("Load_TrayRizeroInfo - Fail to read file", path);
        std::fclose(f);
        return 0;
    }
    std::vector<KzulLocation> table;
    for (long i = 0; i < count; ++i) {
        if (!textfile::readLine(f, line)) {
            kzMessage("Load_TrayRizeroInfo - Fail to read data from file", path);
            std::fclose(f);
            return 0;
        }
        const std::vector<std::string> fields = layoutFields(line);
        // The highest column used is index 10, so eleven fields are the minimum; further ones are
        // ignored.
        if (fields.size() < 11) {
            disp_error("Load_TrayRizeroInfo - Invalid RVANE_LAYOUT.DAT file format");
            std::fclose(f);
            return 0;
        }
        // The braces zero the record, so the use count starts at 0 for each freshly loaded
        // location.
        KzulLocation r{};
        r.order = std::atoi(fields[0].c_str());
        r.x = layoutLength(fields[5]);
        r.y = layoutLength(fields[6]);
        r.sizeX = layoutLength(fields[8]);
        r.sizeY = layoutLength(fields[9]);
        r.angle = std::atoi(fields[10].c_str());
        table.push_back(r);
    }
    std::fclose(f);
    kz.locations = std::move(table);
    return 1;
}

// Reads back what Save_KZULLocInfo wrote: a 32-bit count, then the records as they lie in memory.
// A change to KzulLocation therefore makes existing files unreadable. Unlike the layout loader, a
// missing file is a failure here.
int Load_KZULLocInfo() {
    fnFreeKzulLocations();
    const std::string path = kzulLocPath();
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        kzMessage("Load_KZULLocInfo - Unable to open file", path);
        return 0;
    }
    std::int32_t count = -1;
    std::fseek(f, 0, SEEK_END);
    // If the size cannot be told, ftell gives -1, which is below the smallest possible need and
    // ends in the read error.
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(&count, sizeof count, 1, f) != 1 || count < 0) {
        kzMessage("Load_KZULLocInfo - Unable to read num_rec from file", path);
        std::fclose(f);
        return 0;
    }
    // The count must be backed by its records: nothing is read beyond the file's data.
    const long long needed =
        static_cast<long long>(sizeof count) + static_cast<long long>(count) * sizeof(KzulLocation);
    std::vector<KzulLocation> table;
    if (size < needed) {
        kzMessage("Load_KZULLocInfo - Unable to read data from file", path);
        std::fclose(f);
        return 0;
    }
    // Sized after the length check, so a damaged count cannot ask for a huge table. A count of 0
    // is valid and leaves it empty.
    table.resize(static_cast<std::size_t>(count));
    if (count > 0 &&
        std::fread(table.data(), sizeof(KzulLocation), table.size(), f) != table.size()) {
        kzMessage("Load_KZULLocInfo - Unable to read data from file", path);
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    kz.locations = std::move(table);
    return 1;
}

int Save_KZULLocInfo() {
    const std::string path = kzulLocPath();
    textfile::Replacement file;
    if (!file.begin(path, "wb")) {
        kzMessage("Save_KZULLocInfo - Unable to open file", path);
        return 0;
    }
    const std::int32_t count = static_cast<std::int32_t>(kz.locations.size());
    if (std::fwrite(&count, sizeof count, 1, file.file()) != 1) {
        kzMessage("Save_KZULLocInfo - Unable to write num_rec to file", path);
        return 0;
    }
    // An empty table is saved as the count alone. The commit is reached after both writes
    // succeeded, and its own failure is reported like a write error.
    if ((count > 0 && std::fwrite(kz.locations.data(), sizeof(KzulLocation), kz.locations.size(),
                                  file.file()) != kz.locations.size()) ||
        !file.commit()) {
        kzMessage("Save_KZULLocInfo - Unable to write data to file", path);
        return 0;
    }
    return 1;
}

void fnFreeKzulLocations() {
    kz.locations.clear();
    // Clearing keeps the capacity; this asks for the memory to be given back as well.
    kz.locations.shrink_to_fit();
}

int GetPartsInLocation(const NsFnLocRecord& record, const cPart* parts, int count) {
    // Part numbers above 10000 mean the same part less 10000, so 10003 is part 3. Numbers are
    // 1-based, and one outside the list gives no part: type 1 then yields 0, types 2 and 3 the
    // plain grid count.
    const int index = record.part > 10000 ? record.part - 10000 : record.part;
    const cPart* part = index >= 1 && index <= count ? &parts[index - 1] : nullptr;
    switch (record.type) {
    case 0:
        return 1;
    case 1:
        return part ? part->combi.block.placements : 0;
    case 2:
    case 3: {
        const bool staggered =
            part && (record.type == 2 ? part->arrayX : part->arrayY).staggered != 0;
        if (staggered) {
            int sum = 0;
            for (int r = 1; r <= record.rows; ++r) {
                // Odd rows take oddItems and even rows evenItems. Five rows with 4 and 3 give 4 +
                // 3 + 4 + 3 + 4 = 18, and a negative count adds nothing.
                const int n = r % 2 == 1 ? record.oddItems : record.evenItems;
                if (n > 0)
                    sum += n;
            }
            return sum;
        }
        // Without staggering each row holds oddItems, so the same five rows of 4 give 20.
        return record.oddItems * record.rows;
    }
    default:
        return 0;
    }
}

int SetZoneEntry(int zone, std::int32_t count, const std::string& path) {
    if (zone > kMaxZones || zone < 1) {
        disp_error("zone number exceeded the MAX_ZONE");
        return 0;
    }
    // A path of exactly the limit is refused too, since a terminating zero must still fit.
    if (path.size() >= static_cast<std::size_t>(kMaxZonePath)) {
        wfcermsg("zone location file path exceeded the MAX_PATH", path.c_str());
        return 0;
    }
    kz.zoneCount[zone - 1] = count;
    // Removes the rest of a longer earlier path and supplies the terminating zero that the copy
    // below leaves out and WriteZoneList relies on.
    std::memset(kz.zonePath[zone - 1], 0, sizeof kz.zonePath[zone - 1]);
    std::memcpy(kz.zonePath[zone - 1], path.data(), path.size());
    return 1;
}

// Appends one pattern's section to the zone list. SetZoneEntry must have filled zones 1 to zones
// beforehand, because their counts and paths are taken from kz as they stand.
int WriteZoneList(int sequence, int pattern, int zones) {
    std::string path;
    NsMakeTempPath("LeLayoutZoneList.dat", path);
    if (zones > kMaxZones) {
        disp_error("zone number exceeded the MAX_ZONE");
        return 0;
    }
    // Sequence 1 or lower starts a new file; higher ones add to the existing one.
    const bool first = sequence <= 1;
    FILE* f = textfile::open(path, first ? "wt" : "a+t");
    if (!f) {
        kzMessage("Fail to open zone list file", path);
        return 0;
    }
    bool ok = true;
    if (first)
        ok = std::fprintf(f, "//Number of patterns\n%04d\n", 1) > 0;
    ok = ok && std::fprintf(f, "\n//Pattern id, Number of zones\n%d,%d\n", pattern, zones) > 0;
    for (int z = 1; ok && z <= zones; ++z)
        ok = std::fprintf(f, "//Number of locations, file path\n%d,%s\n", kz.zoneCount[z - 1],
                          kz.zonePath[z - 1]) > 0;
    // Buffered text may reach the disk as late as the close, so a failed close counts as a failed
    // write.
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        disp_error("Fail to write zone list file");
        return 0;
    }
    if (first)
        return 1;
    // The count of patterns keeps its four digits, so the head is rewritten in place.
    f = textfile::open(path, "r+t");
    if (!f) {
        kzMessage("Fail to open zone list file", path);
        return 0;
    }
    // The mode r+ does not truncate, so the sections behind the head survive. For sequence 12,
    // "0001" becomes "0012" at the same length, which holds up to 9999.
    ok = std::fprintf(f, "//Number of patterns\n%04d\n", sequence) > 0;
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok) {
        disp_error("Fail to write zone list file");
        return 0;
    }
    return 1;
}

int WriteCommonBlockList(int pattern) {
    std::string path;
    NsMakeTempPath(NsFormat("LeLayoutCommonBlockList%d.dat", pattern), path);
    textfile::Replacement file;
    if (!file.begin(path, "wb")) {
        kzMessage("Fail to open common block list file", path);
        return 0;
    }
    // Copied into a 32-bit variable so that the width of the count in the file is fixed.
    const std::int32_t count = kz.groupCount;
    bool ok = std::fwrite(&count, sizeof count, 1, file.file()) == 1;
    for (int g = 0; ok && g < kz.groupCount; ++g)
        ok = std::fwrite(kz.groups[g], sizeof kz.groups[g], 1, file.file()) == 1;
    if (!ok || !file.commit()) {
        disp_error("Fail to write zone list file");
        return 0;
    }
    return 1;
}
