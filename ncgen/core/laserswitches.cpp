// The switching lines of an FS controller's laser table: an explicit condition number (315), a
// free M code (316), the beam on and off with their options (331), the beam off with a retract
// of the head (334), and the start and end of a G32 section (338). The beam the source switches
// off stays off: its lines are then moves without the beam (laserpaths.cpp).
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/ncwords.h"

#include <string>

namespace {

// "M0" + value up to 9, "M" + value from 10.
void switchMWord(std::int32_t value) {
    put_word_c(value < 10 ? "M0" : "M", 0, 0, value, 0, kWordRaw);
}

void lengthWord(const char* letter, std::int32_t value) {
    put_word_c(letter, 0, 0, value, 0, kWordSource);
}

} // namespace

void pt315_e_word() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const std::int32_t n = src_item(362).value;
    // Automatic conditions write their own "E" blocks; only a number beyond the table's goes out.
    if (job.conditionSwitch != 1 && n <= 100)
        return;
    if (n == l.lastExplicitE && l.lastExplicitE != -1)
        return;
    put_text(("E" + std::to_string(n)).c_str());
    put_block_c();
    l.lastExplicitE = n;
}

void pt316_fs_mcode() {
    const SrcItem m = src_item(301);
    if (m.found && m.value == 100)
        laser_part_begins();
    if (m.found)
        switchMWord(m.value);
    put_block_c();
    // M134 and M135 switch the beam on, as M103 does.
    if (m.found && (m.value == 134 || m.value == 135))
        gen_job().laser.sourceBeamOff = false;
}

void pt331_beam() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem acts = src_item(352), on = src_item(354), option = src_item(355);
    const SrcItem flags = src_item(336);
    if (acts.found && acts.value == 1 && on.found && option.found) {
        const SrcItem value = src_item(353);
        l.sourceBeamOff = on.value == 0;
        if (on.value == 1) {
            const SrcItem code = src_item(301);
            put_text(code.found ? ("M" + std::to_string(code.value)).c_str() : "M103");
            job.laserShutterPending = false;
            l.beamState = -1;
            l.cutting = true;
            if (option.value != 1) {
                // The A option counts from 0; taken as a real, so no value overflows.
                const double a = option.value != 0 ? option.value - 1.0 : 0.0;
                put_word_c("A", 0, 0, a, 0, kWordRaw);
            }
            if (value.found && value.value >= 0)
                lengthWord("B", value.value);
        } else if (on.value == 0) {
            put_text("M104");
            job.laserShutterPending = true;
            l.cutting = false;
            switch (option.value) {
            case 1:
                put_text("M00");
                break;
            case 2:
                put_text("M180");
                break;
            case 3:
                put_text("M180Z50.");
                break;
            default:
                break;
            }
            if (value.found && value.value > 0)
                lengthWord("Z", value.value);
        }
        put_block_c();
    }
    if (flags.found)
        laser_flags_fs(flags.value);
}

void pt334_beam_off() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (!l.cutting)
        return;
    put_text("M104");
    const SrcItem code = src_item(301), z = src_item(338);
    if (code.found)
        switchMWord(code.value);
    if (z.found)
        lengthWord("Z", z.value);
    put_block_c();
    l.cutting = false;
    // The beam is off: the next cut switches it on again with its "M103".
    job.laserShutterPending = true;
}

void pt338_g32_g33() {
    const SrcItem select = src_item(354);
    if (!select.found)
        return;
    put_text(select.value == 1 ? "G32" : "G33");
    put_block_c();
}
