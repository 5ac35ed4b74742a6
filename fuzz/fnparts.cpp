// Fuzzes the data library's readers of the free-shape nest files: FNPARTS.DAT rebuilt as cPart
// records (with and without the outline cells) and freed again, FNPARTSR.DAT and FNLOC.DAT. The
// first byte picks the file and the table's room, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks everything a part owns, as the programs after the engine do, so that a pointer or count
// that does not match its array shows.
unsigned long long touch(const cBound& b) {
    // The casts to 16 bits unsigned keep each term non-negative: a count of -1 adds 65535. A count
    // of zero or less skips the arrays, which may then be null.
    unsigned long long sum = static_cast<std::uint16_t>(b.head.count);
    if (b.head.count > 0) {
        fuzzsupport::expect(b.boundx != nullptr && b.boundy != nullptr,
                            "a bound with cells has its arrays");
        for (int i = 0; i < b.head.count; ++i)
            sum += static_cast<std::uint16_t>(b.boundx[i].x) +
                   static_cast<std::uint16_t>(b.boundy[i].y);
    }
    return sum;
}

// Visits each shape's outline, then its holes, then the combination's outline and placements. Both
// counts are checked before their loops, since a negative one would simply skip the loop and go
// unnoticed.
unsigned long long touch(const cPart& part) {
    unsigned long long sum = 0;
    fuzzsupport::expect(part.head.shapes >= 0, "a part's shape count is not negative");
    for (int s = 0; s < part.head.shapes; ++s) {
        const cShape& shape = part.shapes[s];
        sum += touch(shape.bound);
        fuzzsupport::expect(shape.block.holes >= 0, "a shape's hole count is not negative");
        for (int h = 0; h < shape.block.holes; ++h)
            sum += touch(shape.holes[h]);
    }
    sum += touch(part.combi.bound);
    for (int p = 0; p < part.combi.block.placements; ++p)
        sum += static_cast<std::uint16_t>(part.combi.places[p].shape);
    return sum;
}

// Loads the same file twice into the same table, first with points 0 and then with 1, so the
// second pass also shows whether the first left its entries reusable.
void fnParts(const std::uint8_t* data, std::size_t size, int capacity) {
    std::string path;
    NsMakeDataPath("FNPARTS.DAT", path);
    fuzzsupport::writeFile(path, data, size);
    std::vector<cPart> parts(static_cast<std::size_t>(capacity));
    for (std::int16_t points : {0, 1}) {
        // Starts at -1, a value that neither check below accepts, so the reader has to set the
        // count whether it succeeds or fails.
        int count = -1;
        if (NsLoad_FNPARTS(count, parts.data(), points, capacity)) {
            fuzzsupport::expect(count >= 0 && count <= capacity, "the count fits the table");
            // Volatile, so that the reads made by touch are not optimized away as unused.
            volatile unsigned long long sum = 0;
            for (int i = 0; i < count; ++i)
                sum = sum + touch(parts[static_cast<std::size_t>(i)]);
            NsFreeParts(count, parts.data());
        } else {
            fuzzsupport::expect(count == 0, "a failed read counts no part");
        }
        // Runs after success and failure alike, over the full capacity and not just count: a
        // failed load must have released whatever it had built, and entries it did not reach must
        // still hold null pointers.
        for (const cPart& p : parts)
            fuzzsupport::expect(p.shapes == nullptr && p.combi.places == nullptr,
                                "every part is freed");
    }
}

// The table gets one record more than the reader is told of, filled with 0x5a as a guard. With
// capacity 1 there are two records, and records[1] must come back untouched.
void fnPartsR(const std::uint8_t* data, std::size_t size, int capacity) {
    std::string path;
    NsMakeDataPath("FNPARTSR.DAT", path);
    fuzzsupport::writeFile(path, data, size);
    std::vector<r_cPart> records(static_cast<std::size_t>(capacity) + 1);
    std::memset(&records[static_cast<std::size_t>(capacity)], 0x5a, sizeof(r_cPart));
    int count = -1;
    // The guard is compared below even if the load fails, since a reader could overrun the table
    // before giving up.
    if (NsLoad_FNPARTSR(count, records.data(), capacity))
        fuzzsupport::expect(count >= 0 && count <= capacity, "the count fits the table");
    const unsigned char* guard =
        reinterpret_cast<const unsigned char*>(&records[static_cast<std::size_t>(capacity)]);
    for (std::size_t i = 0; i < sizeof(r_cPart); ++i)
        fuzzsupport::expect(guard[i] == 0x5a, "nothing written past the caller's table");
}

// The open hands over the stream and the record count; this function then reads the records itself
// and closes the stream. A count of 0 reads nothing and still closes.
void fnLoc(const std::uint8_t* data, std::size_t size) {
    std::string path;
    NsMakeDataPath("FNLOC.DAT", path);
    fuzzsupport::writeFile(path, data, size);
    FILE* stream = nullptr;
    int count = -1;
    if (!NsOpen_r_FNLOC(stream, count)) {
        fuzzsupport::expect(stream == nullptr && count == 0, "a failed open leaves no stream");
        return;
    }
    // Relies on the open leaving the stream at the first record, and on the count having been held
    // against what the file really contains.
    for (int i = 0; i < count; ++i) {
        NsFnLocRecord record;
        fuzzsupport::expect(std::fread(&record, sizeof record, 1, stream) == 1,
                            "the file holds the records of its count");
    }
    std::fclose(stream);
}

} // namespace

// Two readers run with the full table and again with room for only 2 or 1 parts, so that even a
// small file can hold more than fits. Selector 13 gives 13 % 5 = 3, the FNPARTSR.DAT reader with
// room for one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 5) {
    case 0:
        fnParts(in.data, in.size, kNsMaxFnParts);
        break;
    case 1:
        fnParts(in.data, in.size, 2);
        break;
    case 2:
        fnPartsR(in.data, in.size, kNsMaxFnParts);
        break;
    case 3:
        fnPartsR(in.data, in.size, 1);
        break;
    default:
        fnLoc(in.data, in.size);
        break;
    }
    return 0;
}
