// Fuzzes the laser build of the converter: BeamUnfold over the part programs of NSTSRLST.DAT into
// laser sources. The selector byte sets up the run; the rest of the input is the part program
// C:\KTV9R\INP\PART.GCD that the list names, or with bit 7 the list itself (naming the part and
// a second one with a fixed program):
//   bit 0 an inch machine; bit 1 a controller that is not FS; bits 2-3 the unloader (0, 2, 4, 5);
//   bit 4 the ZE-V part remover; bit 5 the part's unloading file (.QVT); bit 6 machine kind 2
// Whatever the program, the run ends with 1 or 3, and the source it leaves reads back.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/harnessfiles.h"
#include "prestage/unfold/unfold.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_laser_conversion {

const std::string kInp = fuzzsupport::kInp;
const std::string kTemp = fuzzsupport::kTemp;

// The machine and the tool files of both parts, as the selector sets them.
void writeMachine(unsigned selector) {
    const char unit = (selector & 1) != 0 ? 'E' : 'M';
    const _machine m =
        fuzzsupport::machineRecord("LASER1", "LC3015", unit, (selector & 2) != 0 ? "0" : "FS100");
    const std::vector<_tools> tools = {
        fuzzsupport::toolRecord(1, 'A', "RO", 1000), fuzzsupport::toolRecord(2, 'B', "RO", 1500),
        fuzzsupport::toolRecord(3, 'C', "RO", 2000), fuzzsupport::toolRecord(4, 'D', "RO", 2500)};
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "NST.PR",
                           std::string(sizeof(NsNstPrHead), '\0') +
                               fuzzsupport::parBytes(m, tools));
    const std::string gmt =
        fuzzsupport::gmtBytes(m, tools, (selector & 64) != 0 ? '2' : '0', false);
    fuzzsupport::writeFile(kInp + "PART.GMT", gmt);
    fuzzsupport::writeFile(kInp + "SECOND.GMT", gmt);
    fuzzsupport::writeFile(std::string(fuzzsupport::kBin) + "Kalder_list.dat",
                           "*KALDER MACHINE LIST\nKD2510\n*END KALDER MACHINE LIST\n");
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    writeMachine(in.selector);
    NsSetupRecord setup = fuzzsupport::startSetup();
    static constexpr std::uint8_t kUnloaders[] = {0, 2, 4, 5};
    setup.unloader = kUnloaders[(in.selector >> 2) & 3];
    fuzzsupport::writeSetup(setup);
    NsFnConfRecord fnconf{};
    fnconf.kz_type = (in.selector & 16) != 0 ? 2 : 1;
    fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "FNCONF.DAT",
                           std::string(reinterpret_cast<const char*>(&fnconf), sizeof fnconf));
    if ((in.selector & 32) != 0)
        fuzzsupport::writeFile(kTemp + "PART.QVT", "");
    else
        fuzzsupport::removeFile(kTemp + "PART.QVT");
    fuzzsupport::writeFile(kInp + "SECOND.GCD", "G92X1000.Y500.\nG90X10.Y10.M103\nG01X50.\nG50\n");
    const std::string list = kTemp + "NSTSRLST.DAT";
    if ((in.selector & 128) != 0) {
        fuzzsupport::writeFile(kInp + "PART.GCD", "G92X1000.Y500.\nG90X20.Y20.\nG50\n");
        fuzzsupport::writeFile(list, in.data, in.size);
    } else {
        fuzzsupport::writeFile(kInp + "PART.GCD", in.data, in.size);
        fuzzsupport::writeFile(list, fuzzsupport::sourceListRecord(kInp + "PART", 'L', -1) +
                                         fuzzsupport::sourceListRecord(kInp + "SECOND", 'L', -1));
    }
    for (const char* name : {"PART.LRC", "SECOND.LRC"})
        fuzzsupport::removeFile(kTemp + name);

    char program[] = "BeamUnfold";
    char* argv[] = {program, nullptr};
    const int result = BeamUnfoldMain(1, argv);
    fuzzsupport::expect(result == 1 || result == 3, "a run ends with 1 or 3");
    for (const char* name : {"PART.LRC", "SECOND.LRC"})
        fuzzsupport::expectSourceReadsBack(kTemp + name);
    fuzzsupport::writeSetup(fuzzsupport::startSetup());
    return 0;
}

} // namespace fuzz_laser_conversion

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_laser_conversion::fuzzInput(input, length);
}
