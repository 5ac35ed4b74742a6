// Fuzzes the readers of the part-removal parameter file (.KZP). The selector byte picks the reader;
// the rest of the input is the file:
//   0 the shared reader KzpReadFile (the layout editor's record)
//   1 the last-hit program's ReadKzpParameters (second cup table, cup groups, device type)
//   2 the arm parameter library's KzpRead, then its KzpWrite over the file and a second reading
//   3 the layout editor's opening in a part-remover mode (ReadMachineParameters), bit 2 metric
// Whatever the file, the counts stay within their tables.
#include "extlibs/armparam/armparamcore.h"
#include "fuzz/fuzzsupport.h"
#include "lastpunch/rewrite/kzpparams.h"
#include "unloadlayout/core/kzpfile.h"
#include "unloadlayout/core/machineparams.h"
#include "unloadlayout/core/runmode.h"

#include <cstdint>
#include <string>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_kzp_files {

const std::string kKzp = std::string(fuzzsupport::kPerm) + "M1.KZP";

void expectTables(const KzpRecord& r) {
    fuzzsupport::expect(r.suctionCupCount >= 0 && r.suctionCupCount <= KzpRecord::kMaxSuctionCups,
                        "the cup count stays in its table");
    fuzzsupport::expect(r.armShapeCount >= 0 && r.armShapeCount <= KzpRecord::kMaxArmShapePoints,
                        "the arm-shape count stays in its table");
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    fuzzsupport::writeFile(kKzp, in.data, in.size);
    switch (in.selector % 4) {
    case 0: {
        KzpRecord record;
        KzpReadFile(kKzp, record);
        expectTables(record);
        break;
    }
    case 1: {
        ResetKzpParameters();
        KzpParameters record;
        ReadKzpParameters(kKzp, record);
        expectTables(record.base);
        fuzzsupport::expect(record.groupCount >= 0 &&
                                record.groupCount <= KzpParameters::kMaxGroups,
                            "the group count stays in its table");
        const KzpCounts& counts = CurrentKzpCounts();
        fuzzsupport::expect(
            counts.suctionCups >= 0 && counts.suctionCups <= KzpRecord::kMaxSuctionCups &&
                counts.groups >= 0 && counts.groups <= KzpParameters::kMaxGroups &&
                counts.armShape >= 0 && counts.armShape <= KzpRecord::kMaxArmShapePoints,
            "the kept counts stay in their tables");
        break;
    }
    case 2: {
        ArmParamRecord record{};
        if (KzpRead(kKzp, record) == 1 && KzpWrite(kKzp, record) == 1) {
            ArmParamRecord again{};
            fuzzsupport::expect(KzpRead(kKzp, again) == 1, "a file written reads again");
        }
        break;
    }
    default: {
        ResetLayoutRunMode();
        LayoutRunMode& run = CurrentLayoutRunMode();
        run.mode = kModeKz;
        run.metric = (in.selector & 4) != 0;
        run.partRemoverPath = kKzp;
        MachineParameters parameters;
        ReadMachineParameters("", "SPCC", parameters);
        expectTables(run.kzp);
        ResetLayoutRunMode();
        break;
    }
    }
    return 0;
}

} // namespace fuzz_kzp_files

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_kzp_files::fuzzInput(input, length);
}
