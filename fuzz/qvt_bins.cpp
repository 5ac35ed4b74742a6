// Fuzzes the readers of the bin-sorting (QVT) unloader's files. The selector byte picks the file;
// the rest of the input is the file:
//   0 the workbench's qvtbin2.dat: read, a part's bins loaded, a part's record saved (bit 2 with
//     its own bins), then its compact copy qvtbin.dat made, which ZonePost must read
//   1 ZonePost's qvtbin.dat: loaded, saved back and loaded again to the same records
//   2 the layout editor's bin parameter file Qvt.set (bit 2 metric, Mqvt.set)
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "postpro/zonepost/division.h"
#include "postpro/zonepost/zonepost.h"
#include "unloadlayout/core/qvtdoc.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/qvtbin.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_qvt_bins {

void workbenchBins(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(QvtBin2Path(), in.data, in.size);
    fuzzsupport::removeFile(QvtBinPath());
    std::vector<QvtBin2Record> records;
    const bool whole = ReadQvtBin2File(records);
    if (whole)
        for (const QvtBin2Record& r : records)
            fuzzsupport::expect(r.bin_count >= 0 && r.bin_count <= kQvtSlots,
                                "the bins in use stay in the record");
    NsBinLoadData2("PLATE-A");
    const int keep = (in.selector & 4) != 0;
    if (SaveQvtBinRecord("PLATE-A", 1, 7, keep) == 1) {
        fuzzsupport::expect(ReadQvtBin2File(records), "a file saved reads back");
        ConvertQvtBinFile();
        zonepost::ResetZonePostState();
        zonepost::ResetDivisionState();
        fuzzsupport::expect(fnLoadQvtBin() == 1 && zonepost::dv.qvt.size() == records.size(),
                            "the compact copy reads in ZonePost, a record for each");
    }
}

void zonePostBins(const fuzzsupport::Split& in) {
    zonepost::ResetZonePostState();
    zonepost::ResetDivisionState();
    std::string path;
    NsMakeDataPath("qvtbin.dat", path);
    fuzzsupport::writeFile(path, in.data, in.size);
    if (fnLoadQvtBin() != 1)
        return;
    const std::vector<zonepost::QvtBinRecord> loaded = zonepost::dv.qvt;
    fuzzsupport::expect(loaded.size() * sizeof(zonepost::QvtBinRecord) <= in.size,
                        "no more records than the file holds");
    if (fnSaveQvtBin() != 1)
        return;
    zonepost::dv.qvt.clear();
    fuzzsupport::expect(
        fnLoadQvtBin() == 1 && zonepost::dv.qvt.size() == loaded.size() &&
            (loaded.empty() || std::memcmp(zonepost::dv.qvt.data(), loaded.data(),
                                           loaded.size() * sizeof(zonepost::QvtBinRecord)) == 0),
        "the records saved read back unchanged");
}

void binParameters(const fuzzsupport::Split& in) {
    ResetLayoutRunMode();
    CurrentLayoutRunMode().mode = kModeQvt;
    CurrentLayoutRunMode().metric = (in.selector & 4) != 0;
    const std::string path =
        std::string(fuzzsupport::kData) + ((in.selector & 4) != 0 ? "Mqvt.set" : "Qvt.set");
    fuzzsupport::writeFile(path, in.data, in.size);
    {
        QvtDoc doc;
        if (doc.ReadBinFile(path) == 0)
            fuzzsupport::expect(doc.GetBin(0) == nullptr && doc.GetBin(1) == doc.GetBins().GetAt(0),
                                "bins are numbered from 1");
    }
    ResetLayoutRunMode();
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 3) {
    case 0:
        workbenchBins(in);
        break;
    case 1:
        zonePostBins(in);
        break;
    default:
        binParameters(in);
        break;
    }
    return 0;
}

} // namespace fuzz_qvt_bins

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_qvt_bins::fuzzInput(input, length);
}
