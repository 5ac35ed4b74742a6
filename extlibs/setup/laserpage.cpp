// The Laser page's logic: loading and the store.
#include "extlibs/setup/laserpage.h"

#include <iterator>

namespace nstsetup {

// Moves four settings between the configuration records and the page: init() reads one field for
// each, and store() writes the FNCONF settings to both of their fields so that the two stay equal.
void LaserPageLogic::init(const ConfEdit& e) {
    arcIj = YesNoFromByte(e.fnConf.arc_ij);
    cutCondition = YesNoFromByte(e.fnConf.use_cut_condition);
    subProgram = ListItemOf(e.fnConf.sub_program_mode, std::size(kSubProgramItems));
    layout = LaserPathLayout::fromCode(e.nstSetup.laser_path_layout);
}

void LaserPageLogic::store(ConfEdit& e) const {
    NsFnConfRecord& f = e.fnConf;
    f.arc_ij = f.arc_ij_2 = ByteFromYesNo(arcIj);
    f.use_cut_condition = f.use_cut_condition_2 = ByteFromYesNo(cutCondition);
    // The stored mode is the fallback for ItemOr().
    f.sub_program_mode = f.sub_program_mode_2 = ItemOr(subProgram, f.sub_program_mode);
    e.nstSetup.laser_path_layout = layout.code();
}

} // namespace nstsetup
