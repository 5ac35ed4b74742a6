// Fuzzes the count-prefixed record files (NSTPARTS.DAT, PARTSBENCH.DAT, STOCKENROLL.DAT,
// BLANKRUN.DAT, NSTZRN.DAT, NSTTMP.DAT, NSTQNTY.DAT, NSTPTRN.DAT, NSTLOC.DAT) and the NSTTMP.DAT
// loader. The first byte picks the file, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Opens, reads every record the count promises and closes, as the callers do.
template <class R>
void readAll(const char* name, int (*open)(FILE*&, int&, int), int (*read)(R&, FILE*),
             int (*close)(FILE*), int capacity, const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + name, data, size);
    FILE* stream = nullptr;
    // Starts at -1 so that an open which reports success without setting the count fails the range
    // check below.
    int count = -1;
    if (!open(stream, count, capacity)) {
        // The early return skips the close, so a failed open has to leave the stream null or its
        // handle would leak with every refused input.
        fuzzsupport::expect(stream == nullptr, "a failed open leaves no stream");
        return;
    }
    // This has to come before the table is sized: a negative count cast to size_t would ask for a
    // huge vector.
    fuzzsupport::expect(count >= 0 && count <= capacity, "the count fits the table");
    std::vector<R> table(static_cast<std::size_t>(count));
    // Every read must succeed, so the open itself has to refuse a count larger than the file can
    // back: a count of 3 over the bytes of two records may not get this far.
    for (int i = 0; i < count; ++i)
        fuzzsupport::expect(read(table[static_cast<std::size_t>(i)], stream) != 0,
                            "the file holds the records of its count");
    R extra;
    // The result is ignored because both outcomes are valid; the read only has to cope with the
    // position after the last counted record.
    read(extra, stream); // one past the count: the end of the file or a trailing record
    close(stream);
}

// Does the work of readAll for the parts files, whose open also takes the file selector; `which`
// must pick the same file in the name written and in the open.
void parts(int which, const std::uint8_t* data, std::size_t size, int capacity) {
    fuzzsupport::writeFile(
        std::string(fuzzsupport::kData) + (which ? "PARTSBENCH.DAT" : "NSTPARTS.DAT"), data, size);
    FILE* stream = nullptr;
    int count = -1;
    if (NsOpen_r_NSTPARTS(stream, count, which, capacity)) {
        fuzzsupport::expect(count >= 0 && count <= capacity, "the count fits the table");
        for (int i = 0; i < count; ++i) {
            NsPartsRecord record;
            fuzzsupport::expect(NsRead_NSTPARTS(record, stream) != 0,
                                "the file holds the records of its count");
        }
        NsClose_NSTPARTS(stream);
    }
    // Runs after a refused open as well as after a full read, so no pending error is left behind
    // by either path.
    if (NsLibraryError().value != 0)
        NsFlushPendingError();
}

NsTmpRecord tmpTable[kNsMaxTmpRecords];

void tmpLoad(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "NSTTMP.DAT", data, size);
    for (int all : {0, 1}) {
        // With both values of `all` this gives four loads of the same file; the capacity of 3
        // makes the loader meet its limit with a small input.
        for (int capacity : {kNsMaxTmpRecords, 3}) {
            // A guard record after the table the loader may fill.
            std::vector<NsTmpRecord> table(static_cast<std::size_t>(capacity) + 1);
            // The guard is the element at index `capacity`: with a capacity of 3 the table has
            // four elements and index 3 must keep its 0x5a bytes.
            std::memset(&table[static_cast<std::size_t>(capacity)], 0x5a, sizeof(NsTmpRecord));
            int count = -1;
            std::int16_t half = -1;
            NsLoadNSTTMP(count, half, table.data(), all, capacity);
            const unsigned char* guard =
                reinterpret_cast<const unsigned char*>(&table[static_cast<std::size_t>(capacity)]);
            for (std::size_t i = 0; i < sizeof(NsTmpRecord); ++i)
                fuzzsupport::expect(guard[i] == 0x5a, "nothing written past the caller's table");
        }
    }
    int count = 0;
    std::int16_t half = 0;
    // No capacity is passed, so the loader's default applies and tmpTable must have room for it.
    NsLoadNSTTMP(count, half, tmpTable, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    // Ten choices, 0 to 9, with 9 falling to the default: selector 25 gives 5, NSTTMP.DAT.
    // Changing the modulus or the order changes what stored inputs exercise.
    switch (in.selector % 10) {
    case 0:
        parts(0, in.data, in.size, kNsMaxParts);
        break;
    case 1:
        // With room for 2 records, a file that claims 3 already goes beyond the table.
        parts(1, in.data, in.size, 2);
        break;
    case 2:
        readAll<NsStockRecord>("STOCKENROLL.DAT", NsOpen_r_STOCKENROLL, NsRead_STOCKENROLL,
                               NsClose_STOCKENROLL, 50, in.data, in.size);
        break;
    case 3:
        readAll<NsBlankRunRecord>("BLANKRUN.DAT", NsOpen_r_BLANKRUN, NsRead_BLANKRUN,
                                  NsClose_BLANKRUN, 50, in.data, in.size);
        break;
    case 4:
        readAll<NsZrnRecord>("NSTZRN.DAT", NsOpen_r_NSTZRN, NsRead_NSTZRN, NsClose_NSTZRN, 50,
                             in.data, in.size);
        break;
    case 5:
        readAll<NsTmpRecord>("NSTTMP.DAT", NsOpen_r_NSTTMP, NsRead_NSTTMP, NsClose_NSTTMP,
                             kNsMaxTmpRecords, in.data, in.size);
        break;
    case 6:
        readAll<NsQntyRecord>("NSTQNTY.DAT", NsOpen_r_NSTQNTY, NsRead_NSTQNTY, NsClose_NSTQNTY, 500,
                              in.data, in.size);
        break;
    case 7:
        readAll<NsPtrnRecord>(
            "NSTPTRN.DAT", NsOpen_r_NSTPTRN,
            [](NsPtrnRecord& r, FILE* f) { return NsRead_NSTPTRN(r, f); }, NsClose_NSTPTRN,
            kNsMaxPatterns, in.data, in.size);
        // One pattern's record by its number, as the post-processors read it.
        for (int pattern : {1, 2, kNsMaxPatterns}) {
            NsPtrnRecord one;
            // Takes no stream, and relies on the file readAll has just written. The result is
            // ignored, since the input need not hold that pattern.
            NsRead_NSTPTRN(pattern, one);
        }
        break;
    case 8:
        readAll<NsLocRecord>("NSTLOC.DAT", NsOpen_r_NSTLOC, NsRead_NSTLOC, NsClose_NSTLOC, 500,
                             in.data, in.size);
        break;
    default:
        tmpLoad(in.data, in.size);
        break;
    }
    return 0;
}
