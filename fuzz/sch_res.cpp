// Fuzzes the pattern schedule file (.SCH: head and records, and its conversion from the old
// version) and the conversion of the results file (.RES). The first byte picks the file, the rest
// is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <string>

namespace {

const std::string kSch = std::string(fuzzsupport::kData) + "FUZZ.SCH";
const std::string kRes = std::string(fuzzsupport::kData) + "FUZZ.RES";

// Reads the head and every record the head counts.
void readSchedule() {
    FILE* stream = nullptr;
    NsSchHead head;
    if (!NsOpen_r_NSTSCH(stream, head, kSch)) {
        fuzzsupport::expect(stream == nullptr, "a failed open leaves no stream");
        return;
    }
    fuzzsupport::expect(head.record_count >= 0, "an accepted record count is not negative");
    for (int i = 0; i < head.record_count; ++i) {
        NsSchRecord record;
        fuzzsupport::expect(NsRead_NSTSCH(record, stream) == 1,
                            "the file holds the records of its count");
    }
    NsClose_NSTSCH(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    if (in.selector % 2 == 0) {
        fuzzsupport::writeFile(kSch, in.data, in.size);
        readSchedule();
        // A file converted (or already current) reads as a current one.
        if (NsConvertSchFile(kSch))
            readSchedule();
    } else {
        fuzzsupport::writeFile(kRes, in.data, in.size);
        if (NsConvertResFile(kRes))
            fuzzsupport::expect(NsConvertResFile(kRes) == 1, "a converted file is current");
    }
    return 0;
}
