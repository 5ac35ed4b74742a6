// Fuzzes GcdToHits, the hit lists of the punch part programs of NSTSRLST.DAT. The first byte sets
// up the run, the second picks the file the rest of the input is:
//   byte 0: bit 0 an inch machine; bit 1 a KALDER model; bits 2-3 the unloader (0, 2, 4, 5);
//           bit 4 "/SHARE"; bit 5 the part's unloading file (.QVT); bit 6 the part listed with
//           rotation index 1; bit 7 special-tool M codes
//   byte 1: 0 the part program C:\KTV9R\INP\PART.GCD; 1 the list NSTSRLST.DAT; 2 NonAiToAi.DAT;
//           3 TOOLASIN.DAT (the others fixed)
// Whatever the files, the run ends with 1 or 3, and the hit list it leaves reads back.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/harnessfiles.h"
#include "prestage/unfold/gcdtohits.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_hit_lists {

const std::string kInp = fuzzsupport::kInp;
const std::string kTemp = fuzzsupport::kTemp;
const std::string kData = fuzzsupport::kData;

void writeMachine(unsigned flags) {
    const char unit = (flags & 1) != 0 ? 'E' : 'M';
    _machine m =
        fuzzsupport::machineRecord("PUNCH1", (flags & 2) != 0 ? "KD2510" : "XJ1000", unit, "0");
    m.auto_index1 = 20;
    m.reserved_tools = (flags & 128) != 0 ? 'Y' : 0;
    std::vector<_tools> tools = {fuzzsupport::toolRecord(1, 'A', "RO", 10000),
                                 fuzzsupport::toolRecord(2, 'B', "RE", 30000, 6000),
                                 fuzzsupport::toolRecord(3, 'B', "SQ", 10000, 10000),
                                 fuzzsupport::toolRecord(8, 'A', "RO", 8000),
                                 fuzzsupport::toolRecord(20, 'C', "RE", 20000, 5000)};
    tools.back().auto_index = 'A';
    const std::string par = fuzzsupport::parBytes(m, tools);
    fuzzsupport::writeFile(kData + "NST.PR", std::string(sizeof(NsNstPrHead), '\0') + par);
    fuzzsupport::writeFile(std::string(fuzzsupport::kPerm) + "PUNCH1.PAR", par);
    fuzzsupport::writeFile(kInp + "PART.GMT", fuzzsupport::gmtBytes(m, tools, '0', false));
    fuzzsupport::writeFile(std::string(fuzzsupport::kBin) + "Kalder_list.dat",
                           "*KALDER MACHINE LIST\nKD2510\n*END KALDER MACHINE LIST\n");
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split first = fuzzsupport::splitSelector(input, length);
    const fuzzsupport::Split in = fuzzsupport::splitSelector(first.data, first.size);
    const unsigned flags = first.selector;
    writeMachine(flags);
    NsSetupRecord setup = fuzzsupport::startSetup();
    static constexpr std::uint8_t kUnloaders[] = {0, 2, 4, 5};
    setup.unloader = kUnloaders[(flags >> 2) & 3];
    fuzzsupport::writeSetup(setup);
    if ((flags & 32) != 0)
        fuzzsupport::writeFile(kTemp + "PART.QVT", "");
    else
        fuzzsupport::removeFile(kTemp + "PART.QVT");

    const unsigned file = in.selector % 4;
    const auto place = [&](unsigned which, const std::string& path, const std::string& fixed) {
        if (file == which)
            fuzzsupport::writeFile(path, in.data, in.size);
        else
            fuzzsupport::writeFile(path, fixed);
    };
    place(0, kInp + "PART.GCD", fuzzsupport::kHitListProgram);
    place(1, kTemp + "NSTSRLST.DAT",
          fuzzsupport::sourceListRecord(kInp + "PART", 'P', (flags & 64) != 0 ? 1 : -1));
    place(2, kTemp + "NonAiToAi.DAT", fuzzsupport::kHitListNonAiToAi);
    place(3, kData + "TOOLASIN.DAT", fuzzsupport::hitListToolAsin());
    fuzzsupport::removeFile(kTemp + "PART.PRC");

    char program[] = "GcdToHits";
    char share[] = "/SHARE";
    char* argv[] = {program, share, nullptr};
    const int result = GcdToHitsMain((flags & 16) != 0 ? 2 : 1, argv);
    fuzzsupport::expect(result == 1 || result == 3, "a run ends with 1 or 3");
    fuzzsupport::expectSourceReadsBack(kTemp + "PART.PRC");
    fuzzsupport::writeSetup(fuzzsupport::startSetup());
    return 0;
}

} // namespace fuzz_hit_lists

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_hit_lists::fuzzInput(input, length);
}
