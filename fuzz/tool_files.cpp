// Fuzzes the tool files of a machine: the tool list .UTL (read into tool records) and the tool
// parameter files .TL1 and .TL3 (record search by material and thickness, and the tables built
// from both). The first byte picks the file, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void utl(const std::uint8_t* data, std::size_t size, int capacity) {
    const std::string path = std::string(fuzzsupport::kTemp) + "FUZZ.UTL";
    fuzzsupport::writeFile(path, data, size);
    std::vector<_tools> tools(static_cast<std::size_t>(capacity) + 1);
    std::memset(&tools[static_cast<std::size_t>(capacity)], 0x5a, sizeof(_tools));
    int count = -1;
    if (NsReadUtlFile(path, count, tools.data(), capacity))
        fuzzsupport::expect(count >= 0 && count <= capacity, "the count fits the table");
    const unsigned char* guard =
        reinterpret_cast<const unsigned char*>(&tools[static_cast<std::size_t>(capacity)]);
    for (std::size_t i = 0; i < sizeof(_tools); ++i)
        fuzzsupport::expect(guard[i] == 0x5a, "nothing written past the caller's tool table");
}

// The machine FUZZ's .TL1 or .TL3 in the punch parameter folder; the other file is a copy, so the
// tables are built when both searches find the record.
void tl(const std::uint8_t* data, std::size_t size) {
    const std::string base = std::string(fuzzsupport::kParam) + "FUZZ";
    fuzzsupport::writeFile(base + ".TL1", data, size);
    fuzzsupport::writeFile(base + ".TL3", data, size);
    NsTl1Record tl1;
    NsTl3Record tl3;
    for (const char* material : {"SPCC", "spcc", "AL", ""}) {
        for (std::int32_t thickness : {1600, 0, -1}) {
            NsReadTl1Record(base + ".TL1", material, thickness, tl1);
            NsReadTl3Record(base + ".TL3", material, thickness, tl3);
        }
    }
    NsTlTableA a;
    NsTlTableB b;
    NsTlTableC c;
    NsReadTlParameters("SPCC", 1.6, "FUZZ", 0, a, b, c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 3) {
    case 0:
        utl(in.data, in.size, kNsToolTableSize);
        break;
    case 1:
        utl(in.data, in.size, 2);
        break;
    default:
        tl(in.data, in.size);
        break;
    }
    return 0;
}
