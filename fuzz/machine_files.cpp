// Fuzzes the machine files: the current machine NST.PR (read, classified, written back and read
// again) and the machine parameter files .PAR (every reader, with tables of several sizes). The
// first byte picks the file and the tool table's room, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void nstPr(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeFile(NsTablePath(NsPath::NST_PR), data, size);
    if (!NsReadCurMachine()) {
        fuzzsupport::expect(NsLibraryError().code == kNsErrReadCurMachine,
                            "a failed NST.PR read leaves its pending error");
        NsFlushPendingError();
        return;
    }
    NsGetCurMachineKind();
    (void)NsCurMachineName();
    (void)NsIsBatchNesting();
    NsToolEntry entries[kNsToolTableSize];
    sBuildToolTable(entries, NsCurMachineRecord(), NsCurToolTable(), kNsToolTableSize);

    // What was read can be written and read again whole.
    const _machine before = NsCurMachineRecord();
    fuzzsupport::expect(NsWriteCurMachine() == 1, "a machine read from NST.PR can be written");
    fuzzsupport::expect(NsReadCurMachine() == 1, "the NST.PR written reads again");
    fuzzsupport::expect(std::memcmp(&before, &NsCurMachineRecord(), sizeof before) == 0,
                        "the machine record survives the round trip");
}

void par(const std::uint8_t* data, std::size_t size, int capacity) {
    const std::string path = std::string(fuzzsupport::kPerm) + "FUZZ.PAR";
    fuzzsupport::writeFile(path, data, size);

    // A table of `capacity` records and a guard record behind it.
    std::vector<_tools> tools(static_cast<std::size_t>(capacity) + 1);
    std::memset(&tools[static_cast<std::size_t>(capacity)], 0x5a, sizeof(_tools));
    _machine machine{};
    NsOffsetData offsets{};
    NsReadParFile(path, &machine, tools.data(), &offsets, capacity);
    const unsigned char* guard =
        reinterpret_cast<const unsigned char*>(&tools[static_cast<std::size_t>(capacity)]);
    for (std::size_t i = 0; i < sizeof(_tools); ++i)
        fuzzsupport::expect(guard[i] == 0x5a, "nothing written past the caller's tool table");
    NsReadParFile(path, nullptr, nullptr, nullptr);

    if (NsReadCurMachineFromPAR("FUZZ")) {
        NsGetCurMachineKind();
        (void)NsCurMachineName();
    }
    _machine only{};
    NsReadMachineFromPAR(only, "FUZZ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 4) {
    case 0:
        nstPr(in.data, in.size);
        break;
    case 1:
        par(in.data, in.size, kNsToolTableSize);
        break;
    case 2:
        par(in.data, in.size, 5);
        break;
    default:
        par(in.data, in.size, 0);
        break;
    }
    return 0;
}
