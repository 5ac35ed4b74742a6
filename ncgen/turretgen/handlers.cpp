// The statements only TurretGen has: pattern 5's bare "G34", the plasma statements and the M-code
// statement with the plasma states.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"
#include "ncgen/turretgen/plasma.h"
#include "ncgen/turretgen/turretrun.h"

#include <string>

namespace {

// Pattern 5: the converter's G16 (a line with a position) is written as the combination machine
// writes it, since the controller clamps off the hit there; a bare pattern 5 is "G34" between
// the M-codes, then the feed of item 102.
void pt05_g34() {
    GenJob& job = gen_job();
    if (src_item(1).found || src_item(2).found)
        return pt05_g16();
    const PunchFrame f = frame_items();
    frame_mcodes(f);
    put_code_block("G34");
    put_mcodes_after_c(f.flags.value, false, 0);
    const SrcItem feed = src_item(102);
    if (feed.found)
        put_feed(feed.value);
    job.lastKind = 90;
}

} // namespace

void turret_own_handler(PatHandler handler) {
    switch (handler) {
    case PatHandler::G34:
        return pt05_g34();
    case PatHandler::PlasmaRapid:
        return pt43_plasma_rapid();
    case PatHandler::PlasmaLine:
        return pt44_plasma_line();
    case PatHandler::PlasmaLineByAngle:
        return pt45_plasma_line_by_angle();
    case PatHandler::PlasmaArc:
        return pt47_plasma_arc();
    case PatHandler::HeadSwitch:
        return pt48_head_switch();
    case PatHandler::MCodeWithPlasma:
        return pt09_turret_mcode();
    default:
        gen_not_available("Pattern " + std::to_string(current_pattern()));
    }
}
