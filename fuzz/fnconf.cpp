// Fuzzes the configuration records: FNCONF.DAT (read, written back, read again) and NSTSETUP.DAT
// (read alone, through NsReadConfiguration with the folders it derives, and classified). The
// first byte picks the file, the rest is the file.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void fnConf(const std::uint8_t* data, std::size_t size) {
    std::string path;
    NsMakeDataPath("FNCONF.DAT", path);
    fuzzsupport::writeFile(path, data, size);
    NsFnConfRecord record;
    std::memset(&record, 0x5a, sizeof record);
    const NsFnConfRecord before = record;
    if (!Read_FNCONF(record)) {
        fuzzsupport::expect(std::memcmp(&record, &before, sizeof record) == 0,
                            "a failed read leaves the record unchanged");
        return;
    }
    fuzzsupport::expect(size >= sizeof record, "a record was read from a whole file");
    fuzzsupport::expect(std::memcmp(&record, data, sizeof record) == 0,
                        "the record holds the file's bytes");
    fuzzsupport::expect(Write_FNCONF(record) == 1, "the record read can be written");
    NsFnConfRecord again{};
    fuzzsupport::expect(Read_FNCONF(again) == 1 && std::memcmp(&again, &record, sizeof again) == 0,
                        "the record written reads back unchanged");
}

void setup(const std::uint8_t* data, std::size_t size) {
    const std::string path = NsTablePath(NsPath::NSTSETUP);
    const std::string good = [&] {
        std::string bytes(sizeof(NsSetupRecord), '\0');
        std::memcpy(bytes.data(), &NsConfiguration(), bytes.size());
        return bytes;
    }();
    fuzzsupport::writeFile(path, data, size);
    if (NsRead_NSTSETUP()) {
        NsGetCurMachineKind();
    } else {
        fuzzsupport::expect(NsLibraryError().code == kNsErrReadSetup,
                            "a failed read leaves its pending error");
        NsFlushPendingError();
    }
    // The current folders derived from the record's drive letters and folder texts.
    NsResetLibraryState();
    NsSetConfigErrorReturns(1);
    if (NsReadConfiguration()) {
        std::string out;
        NsMakeInpPath("PART1", out);
        NsMakeOutPath("PART1", out);
        NsMakeInpPathExt("PART1", "GCD", out);
        NsMakeLaserInpPath("PART1", out);
        (void)NsCurrentInputFolder();
        (void)NsCurrentOutputFolder();
    }
    std::uint8_t nestType = 0, machineType = 0, rectKind = 0;
    NsProbeMachineKind(nestType, machineType, rectKind);
    fuzzsupport::writeFile(path, good); // the next input starts from a valid configuration
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    if (in.selector % 2 == 0)
        fnConf(in.data, in.size);
    else
        setup(in.data, in.size);
    return 0;
}
