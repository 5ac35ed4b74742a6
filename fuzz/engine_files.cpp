// Fuzzes the nesting engine's readers of settings and work files besides the part files. The
// selector byte picks the reader; the rest of the input is the file (or the setting's text):
//   0 _lowesty.qvt, the clamp height of the QVT unloader
//   1 the LEFT_TRIMMING setting
//   2 LPCOMBI.DAT, the laser records of a Combi job of one to three parts
//   3 the laser machine's parameter file, read for the Combi clamp heights
//   4 BATPART.ERR, the batch status table read and written
//   5 BATPTRN.ERR, a pattern's error code added
#include "datalib/nsdata.h"
#include "engine/core/areafill.h"
#include "engine/core/fnstate.h"
#include "engine/core/nestrun.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "fuzz/fuzzsupport.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstdint>
#include <string>

namespace {

const std::string kTemp = fuzzsupport::kTemp;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    Reset_fnstate();
    Reset_part_table();
    Reset_run_state();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    const std::string text(reinterpret_cast<const char*>(in.data), in.size);
    switch (in.selector % 6) {
    case 0:
        NsConfiguration().unloader = 2;
        clamp_height = 1000;
        fuzzsupport::writeFile(kTemp + "_lowesty.qvt", in.data, in.size);
        read_lowest_qvt();
        fuzzsupport::expect(clamp_height >= 1000, "the clamp height is only ever raised");
        break;
    case 1:
        if (nstsettings::set(nstsettings::Layer::Machine, "File Path", "LEFT_TRIMMING", text))
            setting_trim("LEFT_TRIMMING");
        nstsettings::remove(nstsettings::Layer::Machine, "File Path", "LEFT_TRIMMING");
        break;
    case 2:
        nest_type = kNestTypeCombi;
        part_count = static_cast<int16_t>(1 + (in.selector / 6) % 3);
        fuzzsupport::writeFile(std::string(fuzzsupport::kData) + "LPCOMBI.DAT", in.data, in.size);
        if (Read_lowest_laser())
            fuzzsupport::expect(lFpartsr.size() == static_cast<std::size_t>(part_count),
                                "one laser record per part");
        break;
    case 3: {
        nsfield::setText(machine_head.combi_laser_machine, "LASER1");
        fnconf.grid_unit_2 = static_cast<int32_t>(in.selector) * 10;
        const std::string folder = "C:\\KTV9R\\LASER\\PERM\\";
        if (nstsettings::set(nstsettings::Layer::Machine, "File Path", "LASER_PERM", folder)) {
            fuzzsupport::writeFile(folder + "LASER1.PAR", in.data, in.size);
            get_clamp_heigth();
        }
        nstsettings::remove(nstsettings::Layer::Machine, "File Path", "LASER_PERM");
        break;
    }
    case 4:
        fuzzsupport::writeFile(kTemp + "BATPART.ERR", in.data, in.size);
        if (Batpart_status(0, 0, -1))
            Batpart_status(0, 0, -2);
        break;
    default:
        fuzzsupport::writeFile(kTemp + "BATPTRN.ERR", in.data, in.size);
        NsWriteBatPtrnErr(1 + static_cast<int>(in.selector) * 4 % 999, 7);
        break;
    }
    return 0;
}
