// Fuzzes the readers of the SY2 unloading file and of what the SY2 conversion hands to the layout
// editor. The selector byte picks the road; the rest of the input is the file:
//   0 an SY2 file converted for the editor (bit 2 inch proxies, bit 3 the Trevant type) and, when
//     that converted it, the spots written back into it
//   1 an SY2 file named twice by the list of the other stacks' rectangles, whose rectangle file
//     the layout editor then reads
//   2 the layout list RVANE_LAYOUT_SY2.DAT written back into a fixed SY2 file
//   3 a part program's part-removal comment block as ZonePost reads it for the SY2 file (bit 2
//     the ZE-V part remover)
// The library's calls are made without the exports' catch, so that an exception shows. A
// write-back that fails leaves the SY2 file as it was.
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "postpro/zonepost/kzunload.h"
#include "stackedit/conv/convfiles.h"
#include "unloadlayout/core/machineparams.h"
#include "unloadlayout/core/runmode.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_sy2_files {

const std::string kData = fuzzsupport::kData;
const std::string kTemp = fuzzsupport::kTemp;
const std::string kSy2 = kTemp + "JOB.SY2";

// Two parts of one name, the second at 90 degrees, and a part that is not picked up.
constexpr const char* kFixedSy2 =
    "\r\n[HEADER_INFO]\r\nTK=1\r\nPDNUM=3\r\nVER=1.00\r\n"
    "\r\n[PD_0001]\r\nHNAME=PLATE-A\r\nHSZX=120.000\r\nHSZY=80.000\r\n"
    "PBX=10.000\r\nPBY=20.000\r\nPANG=0.0\r\nCFLG=1\r\n"
    "FCUTX=60.000\r\nFCUTY=40.000\r\nFTOOL=150\r\nFTY=0.000\r\n"
    "RXPICK=300.000\r\nRYPICK=200.000\r\nRARMO=60.000\r\nAID=1\r\n"
    "AX=500.000\r\nAY=400.000\r\n"
    "\r\n[PD_0002]\r\nHNAME=PLATE-A\r\nHSZX=120.000\r\nHSZY=80.000\r\n"
    "PBX=10.000\r\nPBY=20.000\r\nPANG=90.0\r\nCFLG=1\r\n"
    "FCUTX=60.000\r\nFCUTY=40.000\r\nFTOOL=250\r\nFTY=0.000\r\n"
    "RXPICK=300.000\r\nRYPICK=200.000\r\nRARMO=60.000\r\nAID=1\r\n"
    "AX=700.000\r\nAY=400.000\r\n"
    "\r\n[PD_0003]\r\nHNAME=PANEL-B\r\nHSZX=200.000\r\nHSZY=100.000\r\n"
    "PBX=10.000\r\nPBY=20.000\r\nPANG=0.0\r\nCFLG=0\r\n"
    "FCUTX=60.000\r\nFCUTY=40.000\r\nFTOOL=350\r\nFTY=0.000\r\n"
    "RXPICK=300.000\r\nRYPICK=200.000\r\nRARMO=60.000\r\nAID=0\r\n"
    "AX=0.000\r\nAY=0.000\r\n";

void writeTemplates() {
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzsupport::writeFile(kData + "STACKCONV_TEMPLATE_MM.GMT", "MM TEMPLATE");
    fuzzsupport::writeFile(kData + "STACKCONV_TEMPLATE_INCH.GMT", "INCH TEMPLATE");
}

std::string readBytes(const std::string& winPath) {
    std::ifstream in(fuzzsupport::hostPath(winPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The write-back: 1, or 0 with the SY2 file unchanged.
void writeBack() {
    const std::string before = readBytes(kSy2);
    if (stackconv::RvaneToSy2(kSy2.c_str()) != 1)
        fuzzsupport::expect(readBytes(kSy2) == before, "a failed write-back keeps the SY2 file");
}

void convert(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(kSy2, in.data, in.size);
    fuzzsupport::removeFile(kData + "RVANE_LAYOUT_SY2.DAT");
    const int inch = (in.selector & 4) != 0;
    const int type = (in.selector & 8) != 0;
    if (stackconv::Sy2ToRvane(kSy2.c_str(), inch, type) == 1)
        writeBack();
}

void otherStacks(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(kSy2, in.data, in.size);
    const std::string list = kTemp + "SY2LIST.TXT";
    fuzzsupport::writeFile(list, "2\r\n" + kSy2 + "\r\n" + kSy2 + "\r\n");
    if (stackconv::MakeOtherStackRect(list.c_str(), 1, (in.selector & 8) != 0) != 1)
        return;
    ResetLayoutRunMode();
    CurrentLayoutRunMode().sy2Edit = true;
    fuzzsupport::expect(ReadOtherStackRects(), "the rectangles written read back");
    ResetLayoutRunMode();
}

void layoutList(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(kSy2, kFixedSy2);
    fuzzsupport::writeFile(kData + "RVANE_LAYOUT_SY2.DAT", in.data, in.size);
    writeBack();
}

void releaseBlock(const fuzzsupport::Split& in) {
    zonepost::ResetKzState();
    zonepost::ResetZonePostState();
    zonepost::zp.mach.fnconf.kz_type = (in.selector & 4) != 0 ? 2 : 1;
    const std::string program = std::string(fuzzsupport::kInp) + "PART.GCD";
    fuzzsupport::writeFile(program, in.data, in.size);
    zonepost::PartReleaseInfo info{};
    Load_PartReleaseInfo(program, info);
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    writeTemplates();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 4) {
    case 0:
        convert(in);
        break;
    case 1:
        otherStacks(in);
        break;
    case 2:
        layoutList(in);
        break;
    default:
        releaseBlock(in);
        break;
    }
    return 0;
}

} // namespace fuzz_sy2_files

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_sy2_files::fuzzInput(input, length);
}
