// Plasma cutting.
#include "ncgen/turretgen/plasma.h"

#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns the contour statements of a plasma section into G00, G01, G02 and G03 blocks, and keeps
// the torch, cutter compensation and position in the job from one statement to the next. A contour
// statement writes any new S and F, then the M-codes before, the move with its compensation words
// as one block, and the M-codes after. The end point is stored rounded as it was written, so the
// next statement compares against what the NC text says. The torch is lit only once a rapid move
// has set plasmaPositioned. The head switch and the M-code statement turn plasma mode on and off.
bool bit(std::int32_t value, int n) {
    return ((static_cast<std::uint32_t>(value) >> n) & 1u) != 0;
}

// A value in the job unit brought to whole thousandths (half away from zero).
double thousandths(double value) {
    return static_cast<double>(round_half_away(value, 0.0005, 1000.0)) * 0.001;
}

// Positions are compared in this whole-number form, so the single-precision error in curX and curY
// cannot make an unchanged axis look moved.
long long milli(double value) {
    return round_half_away(value, 0.0005, 1000.0);
}

void lengthWord(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordLength);
}

// The torch goes off; a current compensation is cancelled with its own block.
void torchOff() {
    GenJob& job = gen_job();
    put_code_block("M71");
    job.torch = false;
    // The reset to -1 and a blank side makes the next statement that gives both an offset and a
    // side write its D and G41 or G42 afresh.
    if (job.compOffset > 0) {
        put_code_block("G00G40");
        job.compOffset = -1;
        job.compSide = ' ';
    }
}

// The S and F blocks, each when its value changed, and the plasma M-codes before.
void statementStart(const SrcItem& flags) {
    GenJob& job = gen_job();
    const SrcItem spindle = src_item(61);
    if (spindle.found) {
        // The fraction is cut off before the comparison: 1205 and 1209 both give S120, so the
        // second writes no block.
        const int s = static_cast<int>(spindle.value * 0.1);
        if (s != job.lastSpindle) {
            put_word_c("S", s, 0, 0.0, 1, kWordRaw);
            put_block_c();
            job.lastSpindle = s;
        }
    }
    const SrcItem feed = src_item(59);
    if (feed.found) {
        const double f = feed.value * 0.001;
        if (f != job.lastPlasmaFeed) {
            lengthWord("F", f);
            put_block_c();
            job.lastPlasmaFeed = f;
        }
    }
    // Comes last so that a torch-on M70 follows the new S and F blocks.
    if (flags.found)
        plasma_mcodes_before(flags.value);
}

// The compensation words: "D" with a new offset number, then "G40", "G41" or "G42" when the side
// changes.
void compensationWords() {
    GenJob& job = gen_job();
    const SrcItem sideItem = src_item(53);
    const SrcItem offsetItem = src_item(52);
    const char side = sideItem.found ? item_letter(sideItem) : job.compSide;
    const int offset = offsetItem.found && offsetItem.value > 0 ? offsetItem.value : job.compOffset;
    // Either change repeats D: going from left to right with offset 3 kept gives D3G42, while a
    // new offset on the same side gives D alone.
    if (offset != job.compOffset || side != job.compSide) {
        if (offset > 0)
            job.compOffset = offset;
        if (job.compOffset > 0)
            put_word_c("D", job.compOffset, 0, 0.0, 1, kWordRaw);
    }
    // A blank side, as torchOff leaves it, has no code, so nothing is written and compSide stays.
    const char* code = side == 'C' ? "G40" : side == 'L' ? "G41" : side == 'R' ? "G42" : nullptr;
    if (code && side != job.compSide) {
        put_text(code);
        job.compSide = side;
    }
}

// A straight move to the end point (G00 or G01): an unchanged axis is left out.
void straightMove(const char* code, int kind, double x, double y) {
    GenJob& job = gen_job();
    const SrcItem flags = src_item(201);
    statementStart(flags);
    // Rounded before anything is compared or stored: from X100, a target of 100.0004 becomes 100
    // and the X word is left out.
    x = thousandths(x);
    y = thousandths(y);
    put_text(code);
    if (milli(x) != milli(job.curX))
        lengthWord("X", x);
    if (milli(y) != milli(job.curY))
        lengthWord("Y", y);
    // Set after statementStart has run, so this move's own bit 10 can light the torch only if an
    // earlier rapid had already set the flag.
    if (kind == 0)
        job.plasmaPositioned = true;
    compensationWords();
    put_block_c();
    if (flags.found)
        plasma_mcodes_after(flags.value);
    job.curX = static_cast<float>(x);
    job.curY = static_cast<float>(y);
    job.lastKind = kind;
}

void endPoint(double& x, double& y) {
    const GenJob& job = gen_job();
    x = item_length(src_item(45), job.curX);
    y = item_length(src_item(46), job.curY);
}

} // namespace

void plasma_mcodes_before(std::int32_t f) {
    GenJob& job = gen_job();
    // Runs before the torch-on test, so flags with bit 10 but not bit 8 put a burning torch out
    // and light it again: M71, then M70.
    if (!bit(f, 8) && job.torch)
        torchOff();
    if (bit(f, 10) && job.plasmaPositioned && !job.torch) {
        put_code_block("M70");
        job.torch = true;
    }
    if (bit(f, 17))
        put_code_block("M00");
    if (bit(f, 19))
        put_code_block("M01");
    // The M82/M83 state is the punching statements' S3.
    if (bit(f, 30) && job.s3 != 'S') {
        // s3 holds the last state written, 'S' for M83 and 'R' for M82, so repeating the same flag
        // adds no block.
        put_code_block("M83");
        job.s3 = 'S';
    } else if (bit(f, 31) && job.s3 != 'R') {
        put_code_block("M82");
        job.s3 = 'R';
    }
}

void plasma_mcodes_after(std::int32_t f) {
    GenJob& job = gen_job();
    // The torch goes out before the stops below, so an M00 or M01 of the same statement halts with
    // it off.
    if (bit(f, 11) && job.torch)
        torchOff();
    if (bit(f, 25))
        put_code_block("M88");
    if (bit(f, 27))
        put_code_block("M89");
    if (bit(f, 16))
        put_code_block("M00");
    if (bit(f, 18))
        put_code_block("M01");
}

void pt43_plasma_rapid() {
    double x = 0.0, y = 0.0;
    endPoint(x, y);
    straightMove("G00", 0, x, y);
}

void pt44_plasma_line() {
    double x = 0.0, y = 0.0;
    endPoint(x, y);
    straightMove("G01", 1, x, y);
}

void pt45_plasma_line_by_angle() {
    const GenJob& job = gen_job();
    const double length = item_length(src_item(47));
    // Item 60 is in thousandths of a degree: 90000 becomes 90 degrees. A length of 10 from (5, 5)
    // then ends at (5, 15), and only Y is written.
    const double angle = src_item(60).value * 0.001 * 3.14159265358979323846 / 180.0;
    straightMove("G01", 1, job.curX + length * std::cos(angle),
                 job.curY + length * std::sin(angle));
}

void pt47_plasma_arc() {
    GenJob& job = gen_job();
    const SrcItem flags = src_item(201);
    statementStart(flags);
    double x = 0.0, y = 0.0;
    endPoint(x, y);
    x = thousandths(x);
    y = thousandths(y);
    const char direction = item_letter(src_item(54));
    if (direction == 'C')
        put_text("G02");
    else if (direction == 'A')
        put_text("G03");
    lengthWord("X", x);
    lengthWord("Y", y);
    // The chord in whole thousandths: at least 0.2 inch or 5.08 mm takes the radius. Squared in
    // floating point: the ends come from the file and may lie far apart.
    const double dx = static_cast<double>(milli(x)) - static_cast<double>(milli(job.curX));
    const double dy = static_cast<double>(milli(y)) - static_cast<double>(milli(job.curY));
    const double least = job.metric ? 5080.0 : 200.0;
    if (dx * dx + dy * dy >= least * least) {
        const SrcItem large = src_item(64);
        const double radius = item_length(src_item(50));
        // By the usual G-code rule a negative R asks for the arc of more than 180 degrees.
        if (large.value == 0)
            lengthWord("R", radius);
        else if (large.value == 1)
            lengthWord("R", -radius);
    } else {
        lengthWord("I", item_length(src_item(48)) - job.curX);
        lengthWord("J", item_length(src_item(49)) - job.curY);
    }
    compensationWords();
    put_block_c();
    if (flags.found)
        plasma_mcodes_after(flags.value);
    job.curX = static_cast<float>(x);
    job.curY = static_cast<float>(y);
    job.lastKind = direction == 'C' ? 2 : 3;
}

void pt48_head_switch() {
    GenJob& job = gen_job();
    const SrcItem head = src_item(62);
    if (!head.found)
        return;
    if (head.value == 0) {
        put_code_block("M79");
        job.plasmaMode = false;
        // With the position at zero, the next move leaves out an axis only if its target is zero
        // too.
        job.curX = 0.0f;
        job.curY = 0.0f;
        return;
    }
    // Set before M78 is written, so with post-only output the block writer already drops that
    // block.
    job.plasmaMode = true;
    put_code_block("M78");
    job.curX = 0.0f;
    job.curY = 0.0f;
    const char type = job.machine.type_letter;
    if ((type != 'Y' && type != 'P') || job.plasmaPostOnly)
        return;
    const float t = job.thickness;
    // Each upper limit belongs to the next code, except 0.5, which still takes M77: 0.09 gives
    // M73. Below 0.04 or above 0.5 a comment block goes out instead.
    const char* code = t < 0.04f   ? nullptr
                       : t < 0.09f ? "M72"
                       : t < 0.15f ? "M73"
                       : t < 0.21f ? "M74"
                       : t < 0.25f ? "M75"
                       : t < 0.32f ? "M76"
                       : t <= 0.5f ? "M77"
                                   : nullptr;
    if (code) {
        put_code_block(code);
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "(THICKNESS %f, UNABLE TO WRITE CORRECT MCODE)",
                  static_cast<double>(t));
    put_code_block(text);
}

void pt09_turret_mcode() {
    GenJob& job = gen_job();
    const SrcItem code = src_item(31);
    if (!code.found)
        return;
    // Outside plasma mode only M78 changes the mode; inside it, M70 and M71 update the torch flag
    // so that later statements neither light nor put out the torch twice. The M word itself is
    // written in both cases.
    if (!job.plasmaMode) {
        follow_mcode(code.value, 0);
        if (code.value == 78)
            job.plasmaMode = true;
    } else if (code.value == 70) {
        job.torch = true;
    } else if (code.value == 71) {
        job.torch = false;
    } else if (code.value == 79) {
        job.plasmaMode = false;
        if (job.compSide != 'C')
            put_code_block("G40");
    }
    put_word_c("M", code.value, 0, 0.0, 1, kWordRaw);
    put_block_c();
}

// Reads no items, so it writes no S, F, M-codes or compensation words. With both axes unchanged a
// bare G00 still goes out.
void plasma_rapid_to(float x, float y) {
    GenJob& job = gen_job();
    const double tx = thousandths(x);
    const double ty = thousandths(y);
    put_text("G00");
    if (milli(tx) != milli(job.curX))
        lengthWord("X", tx);
    if (milli(ty) != milli(job.curY))
        lengthWord("Y", ty);
    put_block_c();
    job.plasmaPositioned = true;
    job.curX = static_cast<float>(tx);
    job.curY = static_cast<float>(ty);
    job.lastKind = 0;
}
