// Fuzzes the readers of the part machine/tool files (.GMT, .LMT): head, machine record, tool
// records and entries, with tables of several sizes and with buffers left out; the whole-file
// read of the generators with its write back; and the simulator's whole-file read with its three
// optional blocks into tables of exactly the sizes it promises to respect. The first byte picks the
// room of the tables, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "platform/textfile/textfile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A table of n records followed by a guard record that no reader may touch.
template <class T> struct Guarded {
    explicit Guarded(int n) : records(static_cast<std::size_t>(n) + 1), size(n) {
        std::memset(&records[static_cast<std::size_t>(n)], 0x5a, sizeof(T));
    }
    T* data() { return records.data(); }
    bool intact() const {
        const unsigned char* guard =
            reinterpret_cast<const unsigned char*>(&records[static_cast<std::size_t>(size)]);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            if (guard[i] != 0x5a)
                return false;
        return true;
    }
    std::vector<T> records;
    int size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const std::string path = std::string(fuzzsupport::kInp) + "FUZZ.GMT";
    fuzzsupport::writeFile(path, in.data, in.size);

    constexpr int kToolRooms[4] = {kNsToolTableSize, 10, 1, 0};
    constexpr int kEntryRooms[4] = {0, 64, 3, 1000};
    const int toolRoom = kToolRooms[in.selector % 4];
    const int entryRoom = kEntryRooms[(in.selector / 4) % 4];

    NsGmtHead head{};
    _machine machine{};
    Guarded<_tools> tools(toolRoom);
    Guarded<NsGmtEntry> entries(entryRoom);
    const int result =
        NsReadGmtFile(path, &head, &machine, tools.data(), entries.data(), toolRoom, entryRoom);
    fuzzsupport::expect(tools.intact(), "nothing written past the caller's tool table");
    fuzzsupport::expect(entries.intact(), "nothing written past the caller's entry table");
    if (result == 0) {
        fuzzsupport::expect(head.tool_count >= 0 && head.tool_count <= toolRoom,
                            "an accepted tool count fits the table");
        NsToolEntry compact[kNsToolTableSize];
        sBuildToolTable(compact, machine, tools.data(), head.tool_count);
        NsApplyAutoIndexRule(machine, tools.data(), head.tool_count);
    } else if (NsLibraryError().value != 0) {
        NsFlushPendingError();
    }
    // Only the head and the machine record, as the workbench reads them.
    NsReadGmtFile(path, &head, &machine, nullptr, nullptr);
    if (NsLibraryError().value != 0)
        NsFlushPendingError();

    // The simulator's read: 99 tools, 64 entries and the three blocks, each guarded.
    Guarded<_tools> fullTools(kNsToolTableSize);
    Guarded<NsGmtEntry> fullEntries(kNsGmtEntryCapacity);
    Guarded<NsGmtBlock1> block1(1);
    Guarded<NsGmtBlock2> block2(1);
    Guarded<NsGmtBlock3> block3(1);
    const bool full = NsReadGmtFull(path, nullptr, nullptr, fullTools.data(), fullEntries.data(),
                                    block1.data(), block2.data(), block3.data()) == 0;
    fuzzsupport::expect(fullTools.intact() && fullEntries.intact() && block1.intact() &&
                            block2.intact() && block3.intact(),
                        "nothing written past the simulator's tables");
    if (!full && NsLibraryError().value != 0)
        NsFlushPendingError();

    // The whole file as the generators copy it: what was read writes back byte for byte.
    NsGmtFile whole;
    if (NsReadGmtWhole(path, whole) == NsGmtPart::None) {
        const std::string copy = std::string(fuzzsupport::kInp) + "FUZZCOPY.GMT";
        fuzzsupport::expect(NsWriteGmtWhole(copy, whole) == 1, "a whole file read writes back");
        std::string original, written;
        fuzzsupport::expect(textfile::readAll(path, original) && textfile::readAll(copy, written),
                            "both files read back");
        fuzzsupport::expect(written.size() <= original.size() &&
                                original.compare(0, written.size(), written) == 0,
                            "the written file is the read one up to its tail");
    }
    return 0;
}
