// The laser set-up and switching statements of table A (most of them also in table B): the
// hold-down move "G25" (312), a dwell (313), the move "G72" (314), a move with an M code (315), an
// M code (316), the cutter compensation (318), a head retract (321), and the controller's "G24"
// (330), "G31" (331), "G30" (332), "G32" (333) and "G33" (334).
//
// With automatic conditions (condition-number switch 0) the set-up lines write nothing: "G24"
// and "G32" go out before the next contour, and the values of "G24" and "G31" are kept for the
// words the contours write.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/ncwords.h"

#include <string>

namespace {

bool explicitConditionsLaserstatements() {
    return gen_job().conditionSwitch != 0;
}

void lengthWordLaserstatements(const char* letter, std::int32_t value) {
    put_word_c(letter, 0, 0, static_cast<double>(value), 0, kWordSource);
}

void integerWord(const char* letter, std::int32_t value) {
    put_word_c(letter, value, 0, 0.0, 1, kWordRaw);
}

// The flag frame: the condition and the machine functions of item 336 before the statement, its
// machine functions after it.
SrcItem flagsBefore() {
    const SrcItem flags = src_item(336);
    if (flags.found) {
        set_cond_from_flags(flags.value);
        laser_flags_before(flags.value);
    }
    return flags;
}

void flagsAfter(const SrcItem& flags) {
    if (flags.found)
        laser_flags_after(flags.value);
}

// A set-up line with explicit conditions: the machine functions of its flag word around it (the
// condition is not taken from it), the code and the words of its values as the source gave them
// (`milliAt`: the index of the one in thousandths written to hundredths, -1 none), and L when
// `l` is given.
void explicitSetUpLine(const char* code, const LaserValue (&values)[4],
                       const char* const (&letters)[4], int milliAt, const SrcItem& l) {
    const SrcItem flags = src_item(336);
    if (flags.found)
        laser_flags_before(flags.value, false);
    put_text(code);
    for (int i = 0; i < 4; ++i) {
        if (!values[i].given)
            continue;
        if (i == milliAt)
            put_word_c(letters[i], 0, 0, values[i].value, 0, kWordMilli2);
        else
            integerWord(letters[i], values[i].value);
    }
    if (l.found)
        integerWord("L", l.value);
    put_block_c();
    flagsAfter(flags);
}

// The four values of a set-up line as the source gives them (absent: empty).
void keepValues(LaserValue (&kept)[4], const int (&items)[4]) {
    for (int i = 0; i < 4; ++i) {
        const SrcItem item = src_item(items[i]);
        kept[i] = {item.found, item.value};
    }
}

} // namespace

void pt312_g25() {
    GenJob& job = gen_job();
    const SrcItem flags = flagsBefore();
    const SrcItem x = src_item(307), y = src_item(308);
    laser_rapid(x.found ? x.value : to_units_int(job.curX),
                y.found ? y.value : to_units_int(job.curY));
    // The selector of a G27, which only moves the sheet where G25 also lowers it.
    put_text(src_item(363).value != 0 ? "G27" : "G25");
    const SrcItem travel = src_item(322);
    // The head stays where it stands: the part runs on from there, with no move and no pierce.
    if (travel.found)
        lengthWordLaserstatements("X", travel.value);
    put_block_c();
    flagsAfter(flags);
}

// "G72": the move to a point that leaves no cut, written as the part program gave it, in either
// table: the controller then stands where the part program's G72 leaves it. After a pattern the
// generator does not know where the controller stands, so it keeps not knowing until the G72
// gives both X and Y (the next move then writes both words).
void pt314_g72() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem flags = flagsBefore();
    const SrcItem x = src_item(307), y = src_item(308);
    const SrcItem z = src_item(337);
    if (x.found && y.found)
        l.headAfterPattern = false;
    put_text("G72");
    if (x.found) {
        lengthWordLaserstatements("X", x.value);
        job.curX = static_cast<float>(src_to_units(x.value));
    }
    if (y.found) {
        lengthWordLaserstatements("Y", y.value);
        job.curY = static_cast<float>(src_to_units(y.value));
    }
    if (z.found)
        lengthWordLaserstatements("Z", z.value);
    put_block_c();
    flagsAfter(flags);
}

void pt313_dwell() {
    const SrcItem flags = flagsBefore();
    const SrcItem dwell = src_item(323); // ten-thousandths of a second
    if (dwell.found) {
        put_text("G04");
        put_word_c("X", 0, 0, dwell.value * 0.0001, 0, kWordHundred);
        put_block_c();
    }
    flagsAfter(flags);
}

void pt315_move_with_m() {
    GenJob& job = gen_job();
    const SrcItem flags = flagsBefore();
    const SrcItem x = src_item(307), y = src_item(308), m = src_item(301);
    if (x.found) {
        const double value = src_to_units(x.value);
        put_word_c("X", 0, 0, value, 0, kWordLength);
        job.curX = static_cast<float>(value);
    }
    if (y.found) {
        const double value = src_to_units(y.value);
        put_word_c("Y", 0, 0, value, 0, kWordLength);
        job.curY = static_cast<float>(value);
    }
    if (m.found)
        integerWord("M", m.value);
    put_block_c();
    flagsAfter(flags);
}

void pt316_mcode() {
    const SrcItem flags = flagsBefore();
    const SrcItem m = src_item(301);
    if (m.found && m.value == 100)
        laser_part_begins();
    if (m.found) {
        integerWord("M", m.value);
        put_block_c();
    }
    flagsAfter(flags);
}

void pt318_compensation() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem flags = flagsBefore();
    laser_g33_close();
    const SrcItem code = src_item(324), offset = src_item(304);
    // A side goes out with the next cut and the beam stays on: the line after runs on from the
    // one before. So does the cancel, in a block of its own without a rapid move, where a cut of
    // another family than FS is open; elsewhere it ends the cut first.
    if (code.value == 40) {
        if (!l.compActive)
            l.queuedCode = 40;
        if (!job.fs && l.cutting && l.compActive) {
            laser_code_block("G40");
            l.compActive = false;
            l.sideWritten = 0;
        } else {
            // Without a side in force there is nothing to end: the cut stays open.
            if (!job.fs && l.compActive)
                laser_close_cut();
            laser_cancel_comp();
        }
        l.compCode = 0;
        l.compOffset = 0;
        l.partSide = 0;
    } else if (code.value == 41 || code.value == 42) {
        l.queuedCode = code.value;
        l.partSide = code.value;
        if (offset.found)
            l.partD = offset.value;
    } else if (!offset.found) {
        // Reported in the NC text only: the comment stands at the front of the next block.
        put_text(("( ERR pattern#=318,  cutter compensation=" + std::to_string(code.value) + " )")
                     .c_str());
    }
    if (offset.found) {
        l.queuedOffsetGiven = true;
        l.queuedOffset = offset.value;
    }
    flagsAfter(flags);
}

void pt321_head_retract() {
    GenJob& job = gen_job();
    const SrcItem flags = flagsBefore();
    if (job.fs && job.unloaderMode2 && job.laserTable && !job.laserShutterPending) {
        laser_code_block("M104");
        job.laserShutterPending = true;
    }
    const SrcItem z = src_item(337);
    if (z.found) {
        if (!explicitConditionsLaserstatements())
            laser_close_cut();
        put_text("G00");
        lengthWordLaserstatements("Z", z.value);
        put_block_c();
    }
    flagsAfter(flags);
}

void pt330_g24() {
    GenLaser& l = gen_job().laser;
    static const int kItems[4] = {303, 350, 351, 323}; // S P Q R
    keepValues(l.g24Values, kItems);
    const SrcItem lItem = src_item(349);
    if (!explicitConditionsLaserstatements()) {
        // Written before the next contour; the line's L keeps the bit-24 flag meanwhile.
        l.g24Mode = true;
        l.g24Bit24 = lItem.found ? lItem.value : -1;
        l.g24Pending = true;
        return;
    }
    static const char* const letters[4] = {"S", "P", "Q", "R"};
    explicitSetUpLine("G24", l.g24Values, letters, 3, lItem);
}

void pt331_g31() {
    GenLaser& l = gen_job().laser;
    static const int kItems[4] = {352, 353, 354, 355}; // I J P Q
    keepValues(l.pierceValues, kItems);
    if (!explicitConditionsLaserstatements())
        return;
    static const char* const letters[4] = {"I", "J", "P", "Q"};
    explicitSetUpLine("G31", l.pierceValues, letters, -1, SrcItem{});
}

void pt332_g30() {
    const SrcItem flags = flagsBefore();
    const SrcItem p = src_item(347), r = src_item(348);
    put_text("G30");
    if (p.found)
        integerWord("P", p.value);
    if (r.found)
        lengthWordLaserstatements("R", r.value);
    put_block_c();
    flagsAfter(flags);
}

void pt333_g32() {
    GenLaser& l = gen_job().laser;
    const SrcItem p = src_item(337), count = src_item(349);
    if (!explicitConditionsLaserstatements()) {
        l.g32Pending = true;
        l.g32P = p.found ? p.value : -1;
        l.g32L = count.found ? count.value : -1;
        return;
    }
    const SrcItem flags = flagsBefore();
    put_text("G32");
    if (p.found)
        lengthWordLaserstatements("P", p.value);
    if (count.found)
        integerWord("L", count.value);
    put_block_c();
    l.g32Open = true;
    flagsAfter(flags);
}

void pt334_g33() {
    laser_g33_close();
}
