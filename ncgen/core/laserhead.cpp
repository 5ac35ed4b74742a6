// The laser head's states and rapid moves.
#include "ncgen/core/laserhead.h"

#include "ncgen/core/frame.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"

#include <cmath>
#include <cstdint>

namespace {

// Bits count from 0 at the low end. The cast to unsigned lets bit 31, the sign bit of the flag
// word, be read like the others.
bool flagBit(std::int32_t flags, int n) {
    return ((static_cast<std::uint32_t>(flags) >> n) & 1u) != 0;
}

void sourceWord(const char* letter, std::int32_t value) {
    put_word_c(letter, 0, 0, static_cast<double>(value), 0, kWordSource);
}

void heightWord(std::int32_t height) {
    put_word_c("Z", 0, 0, static_cast<double>(height), 0, kWordMilli3);
}

void intWordLaserhead(const char* letter, int value) {
    put_word_c(letter, value, 0, 0.0, 1, kWordRaw);
}

bool shapePattern(int pattern) {
    return pattern >= 303 && pattern <= 305;
}

// The Z word of a rapid move's end: the pending Z value, else the cut height while the head
// stands raised (not during a detour); the head is lowered by it.
bool lowerDue() {
    const GenJob& job = gen_job();
    const GenLaser& l = job.laser;
    return l.pendingMark || (l.headRaised && l.cutHeight != 0 && !job.inDetour);
}

// Adds only the word, so the caller opens the block and ends it. A pending Z wins over the cut
// height, and either one clears headRaised, so the next laser_raise_head writes its block again.
void lowerWord() {
    GenLaser& l = gen_job().laser;
    if (!lowerDue())
        return;
    if (l.pendingMark)
        sourceWord("Z", l.pendingZ);
    else
        heightWord(l.cutHeight);
    l.headRaised = false;
}

} // namespace

double src_to_units(std::int32_t value) {
    if (gen_job().metric)
        return value * 0.001;
    // Inch values round half away from zero: 12345 becomes (12345 + 5) / 10 = 1235, so 1.235, and
    // -12345 becomes -1.235. The 64-bit copy keeps the added 5 from overflowing near the ends of
    // the 32-bit range.
    const std::int64_t v = value;
    const std::int64_t thousandths = v > 0 ? (v + 5) / 10 : (v - 5) / 10;
    return static_cast<double>(thousandths) * 0.001;
}

std::int32_t to_units_int(double value) {
    const double scale = gen_job().metric ? 1000.0 : 10000.0;
    // Rounds to the nearest unit, an exact half going down: 2.5 gives 2. This absorbs the small
    // error of a position kept as float. An inch position was already rounded to thousandths, so
    // source 12345 comes back as 12350.
    return gen_trunc(std::ceil(value * scale - 0.5));
}

void laser_code_block(const char* code) {
    put_text(code);
    put_block_c();
}

void laser_z_block(std::int32_t height) {
    put_text("G00");
    heightWord(height);
    put_block_c();
}

void laser_close_cut() {
    GenJob& job = gen_job();
    if (!job.laser.cutting)
        return;
    if (!job.fs)
        laser_code_block("G31P0Q0");
    // FS controllers get no block here, but the flag is cleared for them too, so the next cut
    // counts as a new one.
    job.laser.cutting = false;
}

void laser_g33_close() {
    GenLaser& l = gen_job().laser;
    if (!l.g32Open)
        return;
    laser_code_block("G33");
    l.g32Open = false;
    laser_close_cut();
}

void laser_raise_head() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (job.laserTable || l.headRaised || l.raiseHeight == 0)
        return;
    laser_z_block(l.raiseHeight);
    l.headRaised = true;
}

// Clearing sideWritten makes part_side_due true again while the part program has a side, so that
// side returns with the next compensation words.
void laser_cancel_comp() {
    GenLaser& l = gen_job().laser;
    if (!l.compActive)
        return;
    laser_code_block("G00G40");
    l.compActive = false;
    l.sideWritten = 0;
}

void laser_head_safe() {
    laser_cancel_comp();
    laser_raise_head();
}

// The order matters: "G33", then "G31P0Q0", then "G00G40", and the head goes up last. With the
// laser table on, a cut outside a G32 section stays marked open here, and laser_rapid clears the
// mark itself after its move.
void laser_close_for_move() {
    laser_g33_close();
    if (!gen_job().laserTable)
        laser_close_cut();
    laser_head_safe();
}

int laser_rapid(std::int32_t x, std::int32_t y) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const double tx = src_to_units(x);
    const double ty = src_to_units(y);
    // The detour comes before the comparison below, so that the move is measured from the position
    // the detour leaves in curX and curY.
    laser_rapid_detour(x, y);
    const bool shape = shapePattern(current_pattern());
    const bool moved =
        std::fabs(tx - job.curX) > 0.001 || std::fabs(ty - job.curY) > 0.001 || l.headAfterPattern;
    l.headAfterPattern = false;
    int wrote = 0;
    // A shape cut writes its start block even when the head already stands there, while lines and
    // other patterns need a real move.
    if (moved || shape) {
        laser_close_for_move();
        // The flags that came with the pending Z take effect around this move: condition and
        // "before" functions ahead of it, "after" functions once its block is out.
        if (l.pendingMark) {
            set_cond_from_flags(l.pendingFlags);
            laser_flags_before(l.pendingFlags);
        }
        if (!shape || job.inDetour) {
            if (moved) {
                put_text("G00");
                sourceWord("X", x);
                sourceWord("Y", y);
                put_block_c();
            }
            if (job.laserTable)
                l.cutting = false;
            // The height goes in a block after X and Y, so the head comes down only at the target.
            if (lowerDue()) {
                put_text("G00");
                lowerWord();
            }
        } else {
            // A shape cut: its start point and height in one block (the laser table's moves
            // carry no height).
            put_text(job.laserTable ? "G00" : "G72");
            sourceWord("X", x);
            sourceWord("Y", y);
            if (!job.laserTable)
                lowerWord();
        }
        put_block_c();
        if (l.pendingMark) {
            laser_flags_after(l.pendingFlags);
            l.pendingMark = false;
        }
        wrote = 1;
        // No travel is needed, but the head is still up from an earlier close: only the height is
        // written, and the function still returns 0.
        l.rapidWritten = true;
    } else if (!job.laserTable && l.headRaised && l.cutHeight != 0 && current_pattern() != 312) {
        put_text(shape ? "G72" : "G00");
        heightWord(l.cutHeight);
        put_block_c();
        l.headRaised = false;
    }
    // With automatic conditions the G24 and cut value caches are each tied to the edge flag or
    // condition they were made for. A change of that key, or an invalid cache, resets it before
    // the new key is stored.
    if (job.conditionSwitch == 0) {
        if (l.edgeFlag != l.cacheEdge || !l.g24Cache.valid)
            reset_g24_cache();
        if (l.condition != l.cacheCondition || !l.cutCache.valid)
            reset_cut_cache();
        l.cacheEdge = l.edgeFlag;
        l.cacheCondition = l.condition;
    }
    job.curX = static_cast<float>(tx);
    job.curY = static_cast<float>(ty);
    return wrote;
}

void laser_rapid_move(std::int32_t x, std::int32_t y) {
    (void)laser_rapid(x, y);
}

void put_m103() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    // During an open cut "M103" is written only with beamState 1, which laser_flags_fs sets after
    // it has ended a cut for a machine function.
    if (job.laserShutterPending && (!l.cutting || l.beamState == 1)) {
        laser_code_block(l.tb2A0 > 0 ? "M103A0" : "M103");
        l.beamState = -1;
        job.laserShutterPending = false;
    }
    // Without beam-off pending the beam is still on: the cut goes on under it.
    l.cutting = true;
}

void put_m104() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    // A beamState of -2 lets "M104" out even when the cut is already marked closed. If the block
    // is not written, the queued text stays for a later call, but cutting is cleared either way.
    if (l.beamState != 0 && !job.laserShutterPending && (l.cutting || l.beamState == -2)) {
        put_text("M104");
        put_text(l.m104Queue.c_str());
        l.m104Queue.clear();
        put_block_c();
        job.laserShutterPending = true;
    }
    l.cutting = false;
}

void set_comp_state(bool haveValue, std::int32_t value) {
    GenLaser& l = gen_job().laser;
    if (!haveValue)
        return;
    // For example, -25 queues "G41" with D 25, 30 queues "G42" with D 30, and 0 queues "G41" with
    // D 0. The smallest 32-bit integer has no positive counterpart, so it is held to the largest
    // one.
    l.queuedCode = value <= 0 ? 41 : 42;
    l.queuedOffsetGiven = true;
    l.queuedOffset = value == INT32_MIN ? INT32_MAX : (value < 0 ? -value : value);
}

bool part_side_due() {
    const GenLaser& l = gen_job().laser;
    return l.queuedCode != 0 || (l.partSide != 0 && l.sideWritten != l.partSide);
}

void put_queued_comp_words() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    // Nothing queued: the part program's side where the program took it off.
    const int code = l.queuedCode != 0 ? l.queuedCode : part_side_due() ? l.partSide : 0;
    if (code != 0) {
        intWordLaserhead("G", code);
        l.compCode = code;
        l.compActive = code != 40;
        l.sideWritten = code == 40 ? 0 : code;
    }
    if (l.queuedOffsetGiven && !job.fs) {
        intWordLaserhead("D", l.queuedOffset);
    } else if (code != 0 && code != 40 && code == l.partSide && l.partD > 0) {
        // The part program's D word goes with its side on every controller.
        intWordLaserhead("D", l.partD);
    }
    // The offset is remembered even on FS controllers, where no D word goes out here: laserShape
    // falls back on it when its line gives no offset. Clearing the queue afterwards makes each
    // queued code go out once.
    if (l.queuedOffsetGiven)
        l.compOffset = l.queuedOffset;
    l.queuedCode = 0;
    l.queuedOffsetGiven = false;
}

void laser_side_switch_off() {
    GenLaser& l = gen_job().laser;
    if (!part_side_due())
        return;
    const int code = l.queuedCode != 0 ? l.queuedCode : l.partSide;
    // With "G41" on and "G42" due, "G00G40" goes out first. A due "G40", the same side again or no
    // side on needs no such block.
    if ((code == 41 || code == 42) && l.sideWritten != 0 && l.sideWritten != code) {
        laser_code_block("G00G40");
        l.compActive = false;
        l.sideWritten = 0;
    }
}

void laser_part_begins() {
    GenLaser& l = gen_job().laser;
    if (l.partSide == 0)
        return;
    // The part before left its side on: this part's cuts are made without it until it gives one.
    if (l.sideWritten == l.partSide && l.queuedCode == 0)
        l.queuedCode = 40;
    // Cleared only after the comparison above, which needs the old side to tell whether the
    // controller was left on it.
    l.partSide = 0;
    l.partD = 0;
}

void put_part_side_block() {
    if (!part_side_due())
        return;
    put_queued_comp_words();
    put_block_c();
}

void put_comp_words() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (part_side_due()) {
        put_queued_comp_words();
        return;
    }
    if (l.compActive || l.tb2Compensation == 0 || job.conditionSwitch != 0)
        return;
    // Zero has already returned above, so the sign decides: -150 gives "G41" and, except on FS
    // controllers, D 150.
    const int value = l.tb2Compensation;
    intWordLaserhead("G", value <= 0 ? 41 : 42);
    if (!job.fs)
        intWordLaserhead("D", value < 0 ? -value : value);
    l.compActive = true;
    l.sideWritten = value <= 0 ? 41 : 42;
}

// The odd bits 17 to 31 act before the statement; laser_flags_after reads the even bits 16 to 30
// for the same codes. Each test sees the state the previous one left, so a word with bits 27 and
// 29 both set, starting from s2 at 0, switches on and then off again.
void laser_flags_before(std::int32_t flags, bool takeCondition) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    // S2 ("M80"/"M81") is the M-code state machine's; the codes go out only with the laser table.
    const auto switchS2 = [&](int on, const char* code) {
        laser_g33_close();
        laser_close_cut();
        job.s2 = on;
        laser_head_safe();
        if (job.laserTable)
            laser_code_block(code);
    };
    if (!job.s2 && flagBit(flags, 27))
        switchS2(1, "M80");
    if (job.s2 && flagBit(flags, 29))
        switchS2(0, "M81");
    // A stop already written after the previous statement is not repeated before this one. The
    // mark is dropped just below in either case, so it holds back one stop at most.
    if (!l.m00Written && flagBit(flags, 31)) {
        laser_g33_close();
        laser_close_cut();
        laser_head_safe();
        laser_code_block("M00");
    }
    l.m00Written = false;
    if (!l.g61 && flagBit(flags, 17)) {
        laser_code_block("G61");
        l.g61 = true;
    }
    if ((l.g61 || l.g62) && flagBit(flags, 19)) {
        laser_code_block("G64");
        l.g61 = false;
        l.g62 = false;
    }
    if (flagBit(flags, 21) && !l.g62) {
        laser_code_block("G62");
        l.g62 = true;
    }
    if (!takeCondition)
        return;
    // A low byte of 0 leaves edgeFlag and bit24Flag as they were, while flagLowByte and the
    // condition are still replaced. A word of 0x01000003 gives low byte 3, edge flag 3 and
    // bit24Flag 1.
    const int low = static_cast<int>(flags & 0xff);
    l.flagLowByte = low;
    if (low != 0) {
        l.edgeFlag = low;
        l.bit24Flag = flagBit(flags, 24) ? 1 : 0;
    }
    l.condition = laser_flag_condition(flags);
}

void laser_flags_after(std::int32_t flags) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (!job.s2 && flagBit(flags, 26)) {
        laser_close_cut();
        laser_raise_head();
        job.s2 = 1;
        laser_code_block("M80");
    }
    if (job.s2 && flagBit(flags, 28)) {
        laser_close_cut();
        job.s2 = 0;
        laser_code_block("M81");
    }
    if (flagBit(flags, 30)) {
        laser_close_cut();
        laser_raise_head();
        laser_code_block("M00");
        l.m00Written = true;
    }
    if (!l.g61 && flagBit(flags, 16)) {
        laser_code_block("G61");
        l.g61 = true;
    }
    if (l.g61 && flagBit(flags, 18)) {
        laser_code_block("G64");
        l.g61 = false;
        l.g62 = false;
    }
    if (flagBit(flags, 20) && !l.g62) {
        laser_code_block("G62");
        l.g62 = true;
    }
}

// Bits 16, 18 and 20 mean other codes here than in laser_flags_after ("M08", "M09" and "M82"
// instead of "G61", "G64" and "G62"), so a flag word must go to the function that fits the
// controller.
void laser_flags_fs(std::int32_t flags) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (!l.s9 && flagBit(flags, 16)) {
        laser_code_block("M08");
        l.s9 = true;
    }
    if (l.s9 && flagBit(flags, 18)) {
        laser_code_block("M09");
        l.s9 = false;
    }
    if (!l.s10 && flagBit(flags, 20)) {
        laser_code_block("M82");
        l.s10 = true;
    }
    if (l.s10 && flagBit(flags, 22)) {
        laser_code_block("M83");
        l.s10 = false;
    }
    // Read once, before the branches below change beamState. A nonzero state ends an open cut
    // through put_m104, zero ends it with "M61".
    const bool beam = l.beamState != 0;
    if (flagBit(flags, 24)) {
        laser_head_safe();
        if (l.cutting) {
            if (beam) {
                // Queued rather than written, so that it shares the block of the "M104" that
                // put_m104 writes. Afterwards beamState 1 and the pending shutter let the next
                // put_m103 switch the beam on again.
                l.m104Queue += "M180";
                l.beamState = -2;
                put_m104();
                l.beamState = 1;
                job.laserShutterPending = true;
            } else {
                laser_code_block("M61");
                laser_code_block("M80");
            }
            l.cutting = false;
        } else {
            laser_code_block(beam ? "M180" : "M80");
        }
        job.s2 = 0;
    }
    // Bit 24 has just set s2 to 0, so a word with both bits writes its code first and then "M80"
    // or "M88", and s2 ends at 1.
    if ((flagBit(flags, 24) || !job.s2) && flagBit(flags, 26)) {
        laser_head_safe();
        if (l.cutting) {
            if (l.beamState != 0) {
                l.beamState = -2;
                put_m104();
                l.beamState = 1;
            } else {
                laser_code_block("M61");
                l.cutting = false;
            }
        }
        job.s2 = 1;
        laser_code_block(l.beamState != 0 ? "M80" : "M88");
    }
    if (job.s2 && flagBit(flags, 28)) {
        laser_head_safe();
        // put_m104 writes nothing while beamState is 0, but it still marks the cut closed.
        if (l.cutting)
            put_m104();
        job.s2 = 0;
        laser_code_block(l.beamState != 0 ? "M81" : "M89");
    }
    if (flagBit(flags, 30)) {
        if (!l.cutting) {
            laser_code_block("M00");
        } else if (l.beamState != 0) {
            // The stop goes out with the "M104" that ends the cut; beam-off pending stays clear
            // so that that "M104" is written.
            l.m104Queue += "M00";
            l.beamState = -2;
        } else {
            laser_code_block("M61");
            laser_code_block("M00");
            l.cutting = false;
        }
    }
}
