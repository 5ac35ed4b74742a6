// The order edit of LeLayout.dat: the location blocks of one pattern rewritten in the order of a
// zone's location file (cPloc records) of the layout post-processor, common blocks that run over
// the zone's border divided.
#include "extlibs/arrangelink/lecore.h"

#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kEdit = "Edit Order - ";

void message(const char* text) {
    disp_error((std::string(kEdit) + text).c_str());
}
void messageWithPath(const char* text, const std::string& path) {
    wfcermsg((std::string(kEdit) + text).c_str(), path.c_str());
}

// Closes the file on every early return. The result of fclose is dropped here, so a caller that
// has to know whether the last bytes arrived must release the handle and close it itself, as
// LeEditLayoutOrder does with the work file.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The key of a "key >value" line; empty for a line without " >".
std::string keyOf(const std::string& line) {
    // "Num parts >6,4" is split at the blank before ">": the key is "Num parts" and valueOf gives
    // "6,4".
    const std::size_t at = line.find(" >");
    return at == std::string::npos ? std::string() : line.substr(0, at);
}
// The result points into the caller's string, so it holds only until that line is changed or read
// anew.
const char* valueOf(const std::string& line) {
    const std::size_t at = line.find(" >");
    return at == std::string::npos ? "" : line.c_str() + at + 2;
}

// The keys a rewritten block keeps. A line with another key, or with none, is lost once its block
// has passed through LeReadLocationLines, so a new block key has to be entered here to survive the
// edit.
constexpr const char* kKeys[] = {"Parts id",   "Location",       "Layout type", "Num parts",
                                 "Pitch",      "Rotation angle", "Window nest", "Shape offset",
                                 "Shape size", "Common block"};
constexpr std::size_t kMaxLine = 255; // a kept line holds at most this many characters

bool isKept(const std::string& key) {
    for (const char* k : kKeys)
        if (key == k)
            return true;
    return false;
}

// Fills the field that belongs to the key. A value sscanf can't read leaves the field as the
// caller initialised it, and "5" for a pair sets just the first half; atoi gives 0 for text
// without a number.
void parseLine(LeLayoutLocation& l, const std::string& key, const char* v) {
    if (key == "Parts id")
        l.partsId = std::atoi(v);
    else if (key == "Location")
        std::sscanf(v, "%f,%f", &l.x, &l.y);
    else if (key == "Layout type") {
        // Copying one character less than the field holds, after clearing it, keeps the text
        // terminated even when the value is too long.
        std::memset(l.layoutType, 0, sizeof l.layoutType);
        std::strncpy(l.layoutType, v, sizeof l.layoutType - 1);
    } else if (key == "Num parts")
        std::sscanf(v, "%d,%d", &l.countX, &l.countY);
    else if (key == "Pitch")
        std::sscanf(v, "%f,%f", &l.pitchX, &l.pitchY);
    else if (key == "Rotation angle")
        std::sscanf(v, "%f", &l.angle);
    else if (key == "Window nest")
        l.windowNest = std::atoi(v);
    else if (key == "Shape offset")
        std::sscanf(v, "%f,%f", &l.shapeOffsetX, &l.shapeOffsetY);
    else if (key == "Shape size")
        std::sscanf(v, "%f,%f", &l.shapeSizeX, &l.shapeSizeY);
    else if (key == "Common block")
        l.commonBlock = std::atoi(v);
}

// False means the end of the file or a read error alike; a caller that must tell them apart asks
// ferror, as LeReadLocationLines does.
bool readLine(FILE* in, std::string& line) {
    if (!textfile::readLine(in, line))
        return false;
    textfile::dropLineEnd(line);
    return true;
}

// Success only says that the stream took the bytes. They may still sit in its buffer, which is why
// editOrder flushes and LeEditLayoutOrder checks the close.
bool write(FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && !std::ferror(out);
}

// Copies the lines before pattern `pattern`'s unordered blocks: everything up to the pattern's
// first "*LOCATION" line, then its first `ordered` blocks, ending after the heading of the first
// unordered block. `headingCopied` tells whether that heading was copied (not when the pattern
// ends first); `locations` is the pattern's "Number of location".
int LeCopyLeadingLocations(FILE* in, FILE* out, int pattern, int ordered, int& locations,
                           bool& headingCopied) {
    headingCopied = false;
    locations = 0;
    int patterns = 0;
    bool countSeen = false;
    std::string line;
    std::string heldBlank; // empty lines wait for the line after them
    auto copy = [&](const std::string& l) {
        const bool ok = write(out, heldBlank) && write(out, l + "\n");
        heldBlank.clear();
        return ok;
    };
    // Up to and including the pattern's first "*LOCATION".
    while (true) {
        if (!readLine(in, line))
            break;
        if (line == "*PATTERN")
            ++patterns;
        // Patterns count from 1 by their "*PATTERN" lines, so this is the header of the wanted
        // one. A "*LOCATION" line counts as its first block only after this line has been seen.
        if (patterns == pattern && keyOf(line) == "Number of location") {
            locations = std::atoi(valueOf(line));
            countSeen = true;
        }
        if (!copy(line))
            return -1;
        if (patterns == pattern && countSeen && line == "*LOCATION") {
            headingCopied = true;
            break;
        }
        if (patterns > pattern)
            break;
    }
    // A pattern that is missing, has a count of 0 or has no block at all gives 0, which editOrder
    // reports as no matching pattern.
    if (!countSeen || locations == 0 || !headingCopied)
        return 0;
    // The blocks the zones before have ordered; a "*PATTERN" line ends them and is left unread.
    for (int done = 0; done < ordered;) {
        // Remembered before each read so that a "*PATTERN" line can be handed back to the stream
        // for skipToPattern.
        const long at = std::ftell(in);
        if (!readLine(in, line)) {
            headingCopied = false;
            break;
        }
        if (line.empty()) {
            heldBlank += "\n";
            continue;
        }
        if (line == "*PATTERN") {
            std::fseek(in, at, SEEK_SET);
            // The empty lines before the next pattern are dropped because editOrder writes its own
            // one in front of "*PATTERN".
            heldBlank.clear();
            headingCopied = false;
            break;
        }
        if (!copy(line))
            return -1;
        // A block is done when the heading after it is reached. With ordered = 2, the headings of
        // blocks 2 and 3 are copied here, and the stream stands at the first line of block 3.
        if (line == "*LOCATION")
            ++done;
    }
    return 1;
}

// Moves the stream past the next "*PATTERN" line; false at the end of the file.
bool skipToPattern(FILE* in) {
    std::string line;
    while (readLine(in, line))
        if (line == "*PATTERN")
            return true;
    return false;
}

// The order edit once its files are open; the caller keeps LeLayout.dat unless it returns 1.
int editOrder(FILE* in, FILE* work, FILE* divided, const std::string& workPath,
              const std::string& dividedPath, const char* cplocPath, int pattern, int* ordered,
              int zone, const std::vector<LeCommonBlockRecord>& blocks) {
    int locations = 0;
    bool headingPending = false;
    const int copied =
        LeCopyLeadingLocations(in, work, pattern, *ordered, locations, headingPending);
    if (copied == 0)
        message("Fail to find matching pattern record or format is invalid");
    if (copied != 1) {
        message("Fail to copy location data");
        return 0;
    }
    if (locations > kLeMaxLocations) {
        disp_error(NsFormat("Edit Order - Pattern %d has %d locations, more than %d", pattern,
                            locations, kLeMaxLocations)
                       .c_str());
        return 0;
    }
    // The stream stands just behind the first unordered heading now. With a count of 12 and 5
    // blocks ordered by earlier zones, up to 7 are read.
    const int m = std::max(locations - *ordered, 0);
    // The pattern's unordered blocks, read once; the search takes the first one not yet taken.
    std::vector<LeLayoutLocation> pending;
    for (int b = 0; b < m; ++b) {
        LeLayoutLocation l;
        const int got = LeReadLocationLines(in, l);
        if (got < 0) {
            message("Fail to read location data");
            message("Fail to find matching location");
            return 0;
        }
        // The pattern may hold fewer blocks than its count says; those found are used.
        if (got == 0)
            break;
        pending.push_back(std::move(l));
    }

    File ploc(textfile::open(cplocPath, "rb"));
    if (!ploc) {
        message("Fail to open cPloc location file for reading");
        return 0;
    }
    std::int32_t count = 0;
    if (std::fread(&count, sizeof count, 1, ploc.get()) != 1 || count < 0) {
        message("Fail to read cPloc location file");
        return 0;
    }
    // Each block can be taken once, so two blocks with the same part and position serve two
    // records, in file order.
    std::vector<bool> taken(pending.size(), false);
    int lastBlock = -1;
    int dividedBlocks = 0;
    bool failed = false;
    for (std::int32_t r = 0; r < count; ++r) {
        cPloc rec;
        if (std::fread(&rec, sizeof rec, 1, ploc.get()) != 1) {
            message("Fail to read cPloc location file");
            return 0;
        }
        // The records of a common block stand for one layout block, so only the first of a run is
        // looked up. With the clId values 0, 0, 3, 3, 0 the records 1, 2, 3 and 5 are. Entries
        // with a negative zone have no block to find.
        if (rec.clId == lastBlock || rec.zone < 0)
            continue;
        std::size_t index = 0;
        while (index < pending.size() && (taken[index] || !LeMatchesLocation(rec, pending[index])))
            ++index;
        if (index == pending.size()) {
            message("Fail to find matching location");
            return 0;
        }
        const LeLayoutLocation& found = pending[index];
        // The copy step may already have written one "*LOCATION" line. The first block written
        // after it goes without a heading, or the line would appear twice.
        if (!LeWriteLocationLines(work, found, !headingPending)) {
            message("Fail to write location data");
            return 0;
        }
        headingPending = false;
        taken[index] = true;
        // This count is what the next zone's call passes over as already ordered. Divided copies
        // are not counted in it, so that call finds them among the unordered blocks.
        ++*ordered;
        // A record can also match by part and position, so the block's own number is compared
        // before it is treated as that common block.
        if (rec.clId != 0 && found.commonBlock == rec.clId) {
            if (rec.clId < 1 || rec.clId > static_cast<int>(blocks.size())) {
                disp_error(NsFormat("Edit Order - Common block %d is not in the common block list",
                                    rec.clId)
                               .c_str());
                return 0;
            }
            int countX = 0;
            const int rest = LeDividedRemainder(found, blocks[rec.clId - 1], zone, countX);
            if (rest > 0) {
                if (LeWriteDividedLocation(divided, found, countX, found.countY))
                    ++dividedBlocks;
                else {
                    message("Fail to write divided location data");
                    failed = true;
                }
            }
        }
        // Zero means no common block. It is turned into -1 so that the next record with clId 0 is
        // not skipped as a repetition.
        lastBlock = rec.clId != 0 ? rec.clId : -1;
    }
    ploc.reset();

    if (dividedBlocks > 0) {
        // The file is read back through a second handle, which sees only what has left this one's
        // buffer.
        if (std::fflush(divided) != 0) {
            message("Fail to write divided location data");
            return 0;
        }
        File back(textfile::open(dividedPath, "r"));
        if (!back) {
            message("Fail to open divided block file for reading");
            return 0;
        }
        std::string line;
        // The copies go right behind the blocks this zone ordered, ahead of the unmatched ones.
        // The next zone therefore meets the rest of a divided block first.
        while (textfile::readLine(back.get(), line))
            if (!write(work, line)) {
                message("Fail to write location data");
                return 0;
            }
    }
    // Blocks no record matched follow in their old order.
    for (std::size_t b = 0; b < pending.size(); ++b) {
        if (taken[b])
            continue;
        if (!LeWriteLocationLines(work, pending[b], !headingPending)) {
            message("Fail to write location data");
            return 0;
        }
        headingPending = false;
    }
    // The rest of the file: the patterns after this one, as they stand.
    if (skipToPattern(in)) {
        // skipToPattern has consumed the heading, so it is written again before the remaining
        // lines are copied with their line ends.
        if (!write(work, "\n*PATTERN\n")) {
            message("Fail to write location data");
            return 0;
        }
        std::string line;
        while (textfile::readLine(in, line))
            if (!write(work, line)) {
                message("Fail to write location data");
                return 0;
            }
    }
    if (std::fflush(work) != 0 || std::ferror(work)) {
        message("Fail to write location data");
        return 0;
    }
    // LeAddLocationCount opens the work file by its path, so the flush above must come first, and
    // nothing may be written through `work` afterwards. The new blocks have to be in the count, or
    // the next zone would read too few.
    if (dividedBlocks > 0 && !LeAddLocationCount(workPath, pattern, dividedBlocks))
        return 0;
    return failed ? 0 : 1;
}

} // namespace

bool LeMatchesLocation(const cPloc& r, const LeLayoutLocation& l) {
    if (r.part == l.partsId && r.x == sRealToMilli(l.x) && r.y == sRealToMilli(l.y))
        return true;
    // The divided copy of a common block keeps the position of the whole block, so in a later zone
    // it is found by its number and not by part and position.
    return l.commonBlock != 0 && l.commonBlock == r.clId;
}

// The file is a 32-bit count followed by that many records. Common block n is list[n - 1], so
// callers check the number against 1 and the size first. After a failure the list is empty.
int LeReadCommonBlockList(const std::string& path, std::vector<LeCommonBlockRecord>& list) {
    list.clear();
    File f(textfile::open(path, "rb"));
    if (!f) {
        messageWithPath("Fail to open common block list file", path);
        return 0;
    }
    std::int32_t count = 0;
    if (std::fread(&count, sizeof count, 1, f.get()) != 1 || count < 0) {
        message("Fail to read zone list file");
        return 0;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        LeCommonBlockRecord r;
        if (std::fread(&r, sizeof r, 1, f.get()) != 1) {
            list.clear();
            message("Fail to read zone list file");
            return 0;
        }
        list.push_back(r);
    }
    return 1;
}

// Reads one block whose heading has already been consumed. It returns 1 for a block, 0 when the
// pattern or file ends without one and -1 on a read error.
int LeReadLocationLines(FILE* in, LeLayoutLocation& location) {
    location = LeLayoutLocation{};
    std::string line;
    bool any = false;
    while (true) {
        const long at = std::ftell(in);
        if (!readLine(in, line)) {
            if (std::ferror(in))
                return -1;
            return any ? 1 : 0;
        }
        // The heading of the next block is consumed, which leaves the stream where the next call
        // expects it.
        if (line == "*LOCATION")
            return 1;
        if (line == "*PATTERN") {
            // Handed back so that a further call for this pattern ends here too, and skipToPattern
            // can still find the line.
            std::fseek(in, at, SEEK_SET);
            return any ? 1 : 0;
        }
        const std::string key = keyOf(line);
        if (!isKept(key))
            continue;
        // Cut before valueOf is called, since that returns a pointer into this string.
        if (line.size() > kMaxLine)
            line.resize(kMaxLine);
        parseLine(location, key, valueOf(line));
        location.lines.push_back(line);
        any = true;
    }
}

// Writes the kept text lines and not the parsed fields, so changing a field of the location has no
// effect on the file.
int LeWriteLocationLines(FILE* out, const LeLayoutLocation& location, bool heading) {
    std::string text = heading ? "\n*LOCATION\n" : "";
    for (const std::string& l : location.lines)
        text += l + "\n";
    return write(out, text) ? 1 : 0;
}

// Only the "Num parts" line of a copy is changed, because the text lines are what gets written.
// The heading is always included, as these blocks go to a file of their own first.
int LeWriteDividedLocation(FILE* out, const LeLayoutLocation& location, int countX, int countY) {
    LeLayoutLocation copy = location;
    for (std::string& l : copy.lines)
        if (keyOf(l) == "Num parts")
            l = NsFormat("Num parts >%d,%d", countX, countY);
    return LeWriteLocationLines(out, copy, true);
}

// Works out what is left of a common block after this zone; `zone` counts from 1. For 6 x 4 parts
// of which the zone holds 16, the rest is 8 and countX becomes 2, written as "Num parts >2,4".
// Zero means there is nothing to divide.
int LeDividedRemainder(const LeLayoutLocation& location, const LeCommonBlockRecord& record,
                       int zone, int& countX) {
    countX = 0;
    if (zone < 1 || zone > kLeMaxZones || location.countY <= 0)
        return 0;
    // Multiplied in 64 bits, as the product of two counts read from text may not fit an int.
    const long long rest =
        static_cast<long long>(location.countX) * location.countY - record.zoneParts[zone - 1];
    if (rest <= 0)
        return 0;
    countX = static_cast<int>(rest / location.countY);
    return static_cast<int>(rest);
}

int LeAddLocationCount(const std::string& path, int pattern, int added) {
    File f(textfile::open(path, "r+"));
    if (!f) {
        messageWithPath("Fail to open location file for read and write", path);
        return 0;
    }
    int patterns = 0;
    std::string line;
    while (true) {
        const long at = std::ftell(f.get());
        if (!readLine(f.get(), line))
            break;
        if (line == "*PATTERN")
            ++patterns;
        if (patterns != pattern || keyOf(line) != "Number of location")
            continue;
        // Four digits with leading zeros: "0012" plus 3 becomes "0015". A count written as "12",
        // or a sum of 10000, changes the width and is refused, since it would overwrite the line
        // end or leave old characters behind.
        const std::string updated =
            NsFormat("Number of location >%04d", std::atoi(valueOf(line)) + added);
        // Written in place: only a line of the same width can take it.
        if (updated.size() != line.size() || std::fseek(f.get(), at, SEEK_SET) != 0 ||
            !write(f.get(), updated) || std::fflush(f.get()) != 0) {
            message("Fail to read update number of locations");
            return 0;
        }
        return 1;
    }
    message("Fail to read update number of locations");
    return 0;
}

// Call once per zone, in zone order, with the same counter. On entry locationCount holds how many
// blocks of the pattern are ordered already; success adds this zone's blocks and failure restores
// the old value. LeLayout.dat is replaced only at the very end.
int LeEditLayoutOrder(const char* cplocPath, int pattern, int* locationCount, int zone) {
    std::string temp;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_TEMP", temp)) {
        message("Fail to get FMS_TEMP path from registry");
        return 0;
    }
    if (!cplocPath || !locationCount) {
        message("Fail to open cPloc location file for reading");
        return 0;
    }
    if (zone < 1 || zone > kLeMaxZones) {
        disp_error(NsFormat("Edit Order - Invalid zone number %d", zone).c_str());
        return 0;
    }
    std::vector<LeCommonBlockRecord> blocks;
    if (!LeReadCommonBlockList(NsFormat("%sLeLayoutCommonBlockList%d.dat", temp.c_str(), pattern),
                               blocks)) {
        message("Fail to copy location data");
        return 0;
    }
    // The names are appended directly, so the folder setting has to end in a separator.
    const std::string layoutPath = temp + "LeLayout.dat";
    const std::string workPath = temp + "LeLayout_temp.dat";
    const std::string dividedPath = temp + "LeLayoutCommonDivided.dat";
    File in(textfile::open(layoutPath, "r"));
    if (!in) {
        message("Fail to open location file for reading");
        return 0;
    }
    File work(textfile::open(workPath, "w"));
    if (!work) {
        message("Fail to open work location file for writing");
        return 0;
    }
    File divided(textfile::open(dividedPath, "w"));
    if (!divided) {
        message("Fail to open divided block file for writing");
        return 0;
    }
    const int ordered = *locationCount;
    if (!editOrder(in.get(), work.get(), divided.get(), workPath, dividedPath, cplocPath, pattern,
                   locationCount, zone, blocks)) {
        // The zone ordered nothing the next zone could rely on.
        *locationCount = ordered;
        return 0;
    }
    // Windows doesn't let an open file be replaced, so the layout is closed before the rename.
    in.reset();
    divided.reset();
    // Closing writes what is still buffered and can fail. The handle is released so that it isn't
    // closed a second time.
    if (std::fclose(work.release()) != 0) {
        message("Fail to write location data");
        *locationCount = ordered;
        return 0;
    }
    // The complete work file takes the layout's place in one step.
    if (!winpath::rename(workPath, layoutPath)) {
        messageWithPath("Fail to copy edited location file to", layoutPath);
        *locationCount = ordered;
        return 0;
    }
    return 1;
}
