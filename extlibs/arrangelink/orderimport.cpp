// The order import: after the outside editor has changed the order of LeLayout.dat's location
// blocks, every zone's location file named in LeLayoutZoneList.dat is rewritten in that order.
#include "extlibs/arrangelink/lecore.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kImportOrder = "Import Order - ";

void orderMessage(const char* text) {
    disp_error((std::string(kImportOrder) + text).c_str());
}

struct OrderFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using OrderFile = std::unique_ptr<FILE, OrderFileCloser>;

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can
// give.
bool sameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A zone's location file is one the layout post-processor wrote: a file of the temporary folder
// whose name ends in "_P<pattern>Z<zone>.DAT". Any other path in the list is refused, so that the
// import never rewrites a file elsewhere.
bool isZoneFile(const std::string& path, const std::string& temp, int pattern, int zone) {
    std::string folder, name;
    NsSplitPath(folder, name, path);
    // The folder setting may or may not end in a backslash, so both forms are compared.
    if (!sameTextNoCase(folder + "\\", temp) && !sameTextNoCase(folder, temp))
        return false;
    // A slash or colon left in the name part could still lead to another folder, drive or stream.
    if (name.find_first_of("/:") != std::string::npos)
        return false;
    const std::string suffix = NsFormat("_P%dZ%d.DAT", pattern, zone);
    // At least one character must stand before the suffix. For pattern 2, zone 3, "A_P2Z3.DAT" is
    // accepted, while "_P2Z3.DAT" and "A_P12Z3.DAT" are not.
    return name.size() > suffix.size() &&
           sameTextNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

bool readRecords(const std::string& path, std::vector<cPloc>& records, std::int32_t& count) {
    OrderFile f(textfile::open(path, "rb"));
    if (!f) {
        orderMessage("Fail to open cPloc location file for reading");
        return false;
    }
    if (std::fread(&count, sizeof count, 1, f.get()) != 1 || count < 0) {
        orderMessage("Fail to read cPloc location file");
        return false;
    }
    // Every record must be there before the table takes it.
    if (std::fseek(f.get(), 0, SEEK_END) != 0 ||
        std::ftell(f.get()) < 4 + static_cast<long>(count) * static_cast<long>(sizeof(cPloc)) ||
        std::fseek(f.get(), 4, SEEK_SET) != 0) {
        orderMessage("Fail to read cPloc location file");
        return false;
    }
    // Bytes behind the counted records are tolerated but don't reach the rewritten file, which
    // importZone builds from the count and these records.
    records.resize(static_cast<std::size_t>(count));
    if (count > 0 &&
        std::fread(records.data(), sizeof(cPloc), records.size(), f.get()) != records.size()) {
        orderMessage("Fail to read cPloc location file");
        return false;
    }
    return true;
}

// Walks LeLayout.dat pattern by pattern and block by block.
class LayoutCursor {
  public:
    // The stream is borrowed: LeImportLayoutOrder opens and closes it, and nothing else may move
    // it while the cursor is in use.
    explicit LayoutCursor(FILE* in) : in_(in) {}

    // Reads pattern headers up to the one of pattern p (from 1, counted in the file).
    bool toPattern(int p) {
        // The file is only walked forwards, so the list has to name its patterns in rising order
        // and each one once.
        if (p <= current_) {
            orderMessage("Fail to read list data");
            return false;
        }
        while (current_ < p) {
            // Blocks left unread in the current pattern are passed over here, unless an earlier
            // read already ran onto the next heading.
            if (!atPattern_ && !LeSkipToSection(in_, kLeSectionPattern)) {
                orderMessage("Fail to read location data");
                return false;
            }
            LePatternHeader header;
            if (!LeReadPatternHeader(in_, header)) {
                orderMessage("Fail to read list data");
                return false;
            }
            ++current_;
            // A header without locations ends at the next pattern or at the end of the file. In
            // the first case that heading is consumed, and skipping to another would lose a
            // pattern.
            atPattern_ = !header.locationFollows && !std::feof(in_);
        }
        return true;
    }
    bool nextBlock(LeLayoutLocation& l) {
        // Once the next pattern's heading has been reached there are no blocks left, so asking for
        // one more is an error and never reads into the next pattern.
        if (atPattern_ || !LeReadLocationBlock(in_, l, atPattern_)) {
            orderMessage("Fail to read location data");
            return false;
        }
        return true;
    }

  private:
    FILE* in_;
    int current_ = 0;
    bool atPattern_ = false;
};

// Writes the bytes as the work file, then over the zone's file; false after the message.
bool replaceZoneFile(const std::string& work, const std::string& path, const std::string& bytes) {
    // The work file is completed first; if that fails, the zone's own file has not been touched.
    textfile::Replacement temp;
    if (!temp.begin(work, "wb")) {
        orderMessage("Fail to open temp cPloc location file for writing");
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), temp.file()) != bytes.size() || !temp.commit()) {
        orderMessage("Fail to write temp cPloc location file");
        return false;
    }
    textfile::Replacement zone;
    if (!zone.begin(path, "wb") ||
        std::fwrite(bytes.data(), 1, bytes.size(), zone.file()) != bytes.size() || !zone.commit()) {
        wfcermsg("Import Order - Fail to copy edited location file to", path.c_str());
        return false;
    }
    return true;
}

// One zone: its records in the order of the next blocks of the layout.
bool importZone(LayoutCursor& layout, const std::string& temp, const std::string& path,
                int locations, int zone, const std::vector<LeCommonBlockRecord>& blocks) {
    std::vector<cPloc> records;
    std::int32_t count = 0;
    if (!readRecords(path, records, count))
        return false;
    // Marks the records already in `out`. Each is put exactly once, so the count copied from the
    // old file stays right.
    std::vector<bool> written(records.size(), false);
    std::string out(reinterpret_cast<const char*>(&count), sizeof count);
    int total = 0;
    auto put = [&](std::size_t i) {
        out.append(reinterpret_cast<const char*>(&records[i]), sizeof(cPloc));
        written[i] = true;
        ++total;
    };
    // Entries that are no part location come first.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].zone < 0)
            put(i);
    // The location number in the list includes these entries. With 10 locations and 2 of them, the
    // loop below places 8 records.
    const int q = total;
    int placed = 0;
    while (placed < locations - q) {
        LeLayoutLocation l;
        if (!layout.nextBlock(l))
            return false;
        std::size_t i = 0;
        // The first free match wins, by the same rule editOrder uses, so equal records are handed
        // out in their old order.
        while (i < records.size() &&
               (records[i].zone < 0 || written[i] || !LeMatchesLocation(records[i], l)))
            ++i;
        if (i == records.size()) {
            orderMessage("Fail to find matching location");
            return false;
        }
        put(i);
        ++placed;
        if (l.commonBlock == 0)
            continue;
        // The rest of a common block follows its first record as it stands.
        if (l.commonBlock < 1 || l.commonBlock > static_cast<int>(blocks.size()) ||
            zone >= kLeMaxZones) {
            orderMessage("Fail to read rest of common block from cPloc location file");
            return false;
        }
        // `zone` counts from 0 here, unlike in LeDividedRemainder. The first record is already
        // placed, hence the minus one: with 5 parts in this zone and the match at index 4, records
        // 5 to 8 follow.
        const int rest = blocks[static_cast<std::size_t>(l.commonBlock - 1)].zoneParts[zone] - 1;
        for (int r = 1; r <= rest; ++r) {
            if (i + r >= records.size()) {
                orderMessage("Fail to read rest of common block from cPloc location file");
                return false;
            }
            // The records of a block must lie together. One already taken means that the list and
            // the file disagree, and the zone is given up before anything is written.
            if (written[i + r]) {
                orderMessage("Fail to write rest of common block to temp cPloc location file");
                return false;
            }
            put(i + r);
            // These count as locations as well, so one layout block may use up several of the
            // zone's number.
            ++placed;
        }
    }
    // Records no block named keep their place after the ordered ones, so none is lost.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!written[i])
            put(i);
    return replaceZoneFile(temp + "LeTemp_cPloc.dat", path, out);
}

} // namespace

// Reads the next "number" or "number,text" line, passing over empty lines and those starting with
// "/". "3,2" gives first 3, second 2 and text "2"; for a path after the comma only `text` is of
// use. Returns 0 at the end of the file or for a bad number.
int LeReadListLine(FILE* file, int& first, int& second, std::string& text, bool& comma) {
    first = second = 0;
    text.clear();
    comma = false;
    std::string line;
    while (textfile::readLine(file, line)) {
        textfile::dropLineEnd(line);
        if (line.empty() || line[0] == '/')
            continue;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(line.c_str(), &end, 10);
        // strtol reports ERANGE only for the limits of long, which can be wider than int, so the
        // int range is checked separately.
        if (end == line.c_str() || errno == ERANGE || v < -2147483647L || v > 2147483647L)
            return 0;
        first = static_cast<int>(v);
        // Split at the first comma only, so a path may itself contain commas.
        const std::size_t at = line.find(',');
        if (at != std::string::npos) {
            comma = true;
            text = line.substr(at + 1);
            second = std::atoi(text.c_str());
        }
        return 1;
    }
    return 0;
}

// The list gives the number of patterns, then for each a "pattern,zones" line followed by one
// "locations,path" line per zone. The first error ends the import; zones finished before it stay
// rewritten.
int LeImportLayoutOrder() {
    std::string temp;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", temp)) {
        orderMessage("Fail to get FMS_TEMP path from registry");
        return 0;
    }
    OrderFile list(textfile::open(temp + "LeLayoutZoneList.dat", "r"));
    if (!list) {
        orderMessage("Fail to open list file for reading");
        return 0;
    }
    OrderFile layoutFile(textfile::open(temp + "LeLayout.dat", "r"));
    if (!layoutFile) {
        orderMessage("Fail to open location file for reading");
        return 0;
    }
    int patterns = 0, unused = 0;
    std::string text;
    bool comma = false;
    if (!LeReadListLine(list.get(), patterns, unused, text, comma) || patterns < 0) {
        orderMessage("Fail to read list data");
        return 0;
    }
    // One cursor serves the whole run: each zone goes on at the block where the one before
    // stopped, so zones must be handled in list order.
    LayoutCursor layout(layoutFile.get());
    for (int n = 0; n < patterns; ++n) {
        int pattern = 0, zones = 0;
        if (!LeReadListLine(list.get(), pattern, zones, text, comma) || !comma || zones < 0 ||
            zones > kLeMaxZones) {
            orderMessage("Fail to read list data");
            return 0;
        }
        std::vector<LeCommonBlockRecord> blocks;
        if (!LeReadCommonBlockList(
                NsFormat("%sLeLayoutCommonBlockList%d.dat", temp.c_str(), pattern), blocks)) {
            disp_error("Edit Order - Fail to read common block list data");
            return 0;
        }
        if (!layout.toPattern(pattern))
            return 0;
        for (int k = 0; k < zones; ++k) {
            int locations = 0;
            std::string path;
            // File names count zones from 1, while importZone takes the index from 0.
            if (!LeReadListLine(list.get(), locations, unused, path, comma) || !comma ||
                locations < 0 || locations > kLeMaxLocations ||
                !isZoneFile(path, temp, pattern, k + 1)) {
                orderMessage("Fail to read list data");
                return 0;
            }
            if (!importZone(layout, temp, path, locations, k, blocks))
                return 0;
        }
    }
    return 1;
}
