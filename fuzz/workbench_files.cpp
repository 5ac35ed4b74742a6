// Fuzzes the workbench's readers of files people bring or older installations left. The selector
// byte picks the reader; the rest of the input is the file:
//   0 a part machine/tool file (.GMT): its used tools read, written back whole and read again
//   1 a machine parameter file (.PAR) into the current machine
//   2 the bin table BLANKRUN.CHC
//   3 a special-tool file (.GSP) whose entry of one tool is set
//   4 a part program copied through the staging's program-text filter
//   5 the extended file-name list FileNameList_Ext.txt behind a staged name
//   6 a part program searched for the part remover's sections
//   7 a machine's folder data (.Pcnf)
//   8 a machine's tooling file list (.TcfL)
//   9 a machine's configuration copies (.Ncnf, .Fcnf) and the machine record of a .PAR file
#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "extlibs/setup/confcopy.h"
#include "fuzz/fuzzsupport.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/sptools.h"
#include "workbench/entry/staging.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kInp = fuzzsupport::kInp;
const std::string kPerm = fuzzsupport::kPerm;
const std::string kData = fuzzsupport::kData;

void gmt(const std::uint8_t* data, std::size_t size) {
    const std::string path = kInp + "PART.GMT";
    fuzzsupport::writeFile(path, data, size);
    const int count = ReadGmtToolList(path);
    fuzzsupport::expect(count >= 0 && count <= kNsToolTableSize, "the count stays in the table");
    if (count == 0)
        return;
    fuzzsupport::expect(UsedTools().count == count, "the table holds the tools read");
    UsedToolTable before;
    std::memcpy(static_cast<void*>(&before), &UsedTools(), sizeof before);
    fuzzsupport::expect(WriteGmtToolList(path) == 1, "a file read can be written back");
    fuzzsupport::expect(ReadGmtToolList(path) == count &&
                            std::memcmp(UsedTools().tools, before.tools,
                                        sizeof(_tools) * static_cast<std::size_t>(count)) == 0,
                        "the tools written read back unchanged");
}

void fileNameExt(const std::uint8_t* data, std::size_t size) {
    // A name list that knows the staged name; the extended list is the input.
    fuzzsupport::writeFile(kData + "FileNameList.txt", "1\r\n~N001\tC:\\PARTS\\P1\r\n");
    fuzzsupport::writeFile(kData + "FileNameList_Ext.txt", data, size);
    PartsData entry;
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    GetLongFileName("C:~SYS\\~N001", entry, 0);
    fuzzsupport::expect(::strnlen(entry.extension, sizeof entry.extension) < sizeof entry.extension,
                        "the extension field keeps its terminator");
}

void configurationCopies(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"M1.Ncnf", "M1.Fcnf", "M1.PAR"})
        fuzzsupport::writeFile(kPerm + name, data, size);
    NsSetupRecord setup{};
    NcnfRead(kPerm + "M1.Ncnf", setup);
    NsFnConfRecord conf{};
    FcnfRead(kPerm + "M1.Fcnf", conf);
    _machine machine{};
    ParMachineRead(kPerm + "M1.PAR", machine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    ResetWorkbenchEntryState();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 10) {
    case 0:
        gmt(in.data, in.size);
        break;
    case 1:
        fuzzsupport::writeFile(kPerm + "M1.PAR", in.data, in.size);
        ReadParFile(kPerm + "M1.PAR");
        break;
    case 2: {
        fuzzsupport::writeFile(std::string(fuzzsupport::kBin) + "BLANKRUN.CHC", in.data, in.size);
        std::vector<BinEntry> bins;
        const int n = ReadBinTable(bins);
        fuzzsupport::expect(n <= kMaxBins && (n < 0 || static_cast<std::size_t>(n) == bins.size()),
                            "the bins stay in the table");
        break;
    }
    case 3:
        fuzzsupport::writeFile(kInp + "PART.GSP", in.data, in.size);
        SetSpToolFileEntry(kInp + "PART.GSP", 1 + static_cast<int>(in.selector / 10) % 99,
                           "SPTOOL");
        break;
    case 4:
        fuzzsupport::writeFile(kInp + "PART.GCD", in.data, in.size);
        CopyProgramText(kInp + "PART.GCD", kInp + "~SYS\\~N001.GCD");
        break;
    case 5:
        fileNameExt(in.data, in.size);
        break;
    case 6:
        fuzzsupport::writeFile(kInp + "PART.GCD", in.data, in.size);
        HasKzReleaseLine(kInp + "PART.GCD");
        HasKzReleaseLine2(kInp + "PART.GCD");
        break;
    case 7: {
        fuzzsupport::writeFile(kPerm + "M1.Pcnf", in.data, in.size);
        std::string output, schedule, batch, tcf;
        ReadPathData(kPerm + "M1.Pcnf", output, schedule, batch, tcf);
        break;
    }
    case 8: {
        fuzzsupport::writeFile(kPerm + "M1.TcfL", in.data, in.size);
        std::string tcf;
        GetTcfPathFromList(kPerm + "M1.TcfL", "SPCC", 1000 * static_cast<int>(in.selector / 10),
                           tcf);
        break;
    }
    default:
        configurationCopies(in.data, in.size);
        break;
    }
    return 0;
}
