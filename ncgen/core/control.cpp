// Statements without a punched outline: program start and end, M codes, dwell, clamp and
// repositioning statements, moves without punching, the plain G00/G01/G02/G03 moves of converted
// programs and a few fixed statements.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/headers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"
#include "platform/nstsettings/nstsettings.h"

#include <cmath>
#include <cstdlib>

namespace {

// Turns statements that punch no outline into NC blocks. A handler reads numbered items of the
// current source line, adds words to the open block and closes it with put_block_c. Where the
// short frame is used, shortFrameStart writes the feed and the M-codes before, and the frame it
// returns goes to shortFrameEnd for the M-codes after. The handlers share gen_job(): the current
// position, the clamps, the M-code states and lastKind, which lets a following rapid leave out a
// G00 already in force. Old values must be read before the step that replaces them.
constexpr double kTwoPi = 2.0 * 3.141592654;

// The short frame: the feed block of item 103 and the M-codes before.
PunchFrame shortFrameStart() {
    PunchFrame f = frame_items();
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    return f;
}

// The M-codes after a short-frame statement: item 101 alone.
void shortFrameEnd(const PunchFrame& f) {
    // The dwell is passed as absent, so a dwell in item 75 is not handed on here as it is in
    // frame_end.
    put_mcodes_after_c(f.flags.value, false, 0);
}

void mWord(std::int32_t code) {
    put_word_c("M", code, 0, 0.0, 1, kWordRaw);
}

// The value is in job units, not thousandths: callers scale an item first, so 12500 arrives as
// 12.5.
void lengthWord(const char* letter, double value) {
    put_word_c(letter, 0, 0, value, 0, kWordLength);
}

// "G74" on VESK machines when item 44 is 'Y', else "G70".
bool vesk74(const SrcItem& mode) {
    return item_letter(mode) == 'Y' && gen_job().vesk;
}

// The end point words of a plain move; the end becomes the current position.
void endWords(const SrcItem& x, const SrcItem& y) {
    GenJob& job = gen_job();
    // An absent coordinate writes no word and keeps its old position. A caller that needs the
    // start point must read it before this call.
    if (x.found) {
        lengthWord("X", x.value * 0.001);
        job.curX = static_cast<float>(x.value * 0.001);
    }
    if (y.found) {
        lengthWord("Y", y.value * 0.001);
        job.curY = static_cast<float>(y.value * 0.001);
    }
}

void feedWord(const SrcItem& feed) {
    // This feed item counts in hundredths, so 1250 becomes 12.5; an absent feed writes no F word.
    if (feed.found)
        put_word_c("F", 0, 0, feed.value * 0.01, 0, kWordHundred);
}

// The current position in thousandths, as the plain moves count.
double currentMilli(float value) {
    // The position is a float, so 12.345 times 1000 gives about 12345.0003. Rounding brings back
    // 12345, without which the exact start and end comparison in pt202_arc_move could miss a full
    // circle.
    return std::round(static_cast<double>(value) * 1000.0);
}

// The angle of a point seen from the centre, in radians from 0 up to one turn. atan2 returns
// negative angles below the centre, so a point straight down comes as -90 degrees and leaves as
// 270.
double direction(double x, double y, double cx, double cy) {
    double a = std::atan2(y - cy, x - cx);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

} // namespace

// Records the state only and writes nothing; the caller writes the M word itself. A code outside
// these cases changes no state.
void follow_mcode(std::int32_t code, int toolMCodeOff) {
    GenJob& job = gen_job();
    if (code == 8) {
        job.s1 = 1;
    } else if (code == 9) {
        job.s1 = 0;
    } else if (code == 12) {
        job.s4 = 1;
    } else if (code == 13) {
        job.s4 = 0;
        // M13 also replaces the tool M code: pt09_mcode passes 0, while pt29_end_statement passes
        // the variant's own value.
        job.toolMCode = toolMCodeOff;
    } else if (code >= 681 && code <= 685) {
        job.indexStep = code - 680;
    } else if (code >= 500 && code <= 599) {
        // M512 stores 12. M500 stores 0, which end_tool_mcode takes as no tool M code set.
        job.toolMCode = code - 500;
    } else if (code == 690) {
        job.autoIndex = 1;
    } else if (code == 691) {
        job.autoIndex = 0;
    }
}

void pt05_g16() {
    GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem i = src_item(3);
    const SrcItem j = src_item(4);
    const SrcItem p = src_item(21);
    const SrcItem m = src_item(31);
    const SrcItem feed88 = src_item(88);
    // A CRVXJ machine ignores item 103 here and takes its feed from item 88, after the G16 words.
    if (!job.crvxj && f.feed.found)
        put_feed_hi(f.feed.value);
    put_mcodes(f.flags.value, false, 0, false, 0);
    const float x = item_length(f.x, job.curX);
    const float y = item_length(f.y, job.curY);
    put_position_punch(x, y, false, 0, false, 0);
    // The P value is handed on as given only for a CRVXJ machine, even when item 21 is present.
    put_g16(x, y, i.found, i.value, j.found, j.value, p.found && job.crvxj, p.value, m.found,
            m.value);
    // On CRVXJ machines the feed of the statement stands in its own block.
    if (job.crvxj && feed88.found)
        put_feed(feed88.value);
    put_block_c();
    shortFrameEnd(f);
}

void pt08_reposition() {
    GenJob& job = gen_job();
    const GenVariant& variant = *job.variant;
    PunchFrame f = frame_items();
    // An absent item has the value 0, so a variant that always writes this feed passes 0 when the
    // line gives none.
    if (f.feed.found || variant.repositionFeedAlways)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    if (variant.repositionEndsAutoIndex)
        put_auto_index_off();
    const SrcItem distance = src_item(26);
    const SrcItem mode = src_item(44);
    const SrcItem letter85 = src_item(85);
    const float x = item_length(f.x, job.curX);
    float y = item_length(f.y, job.curY);
    // The positioning uses the statement's own Y. A HOLD_DOWN setting replaces Y only afterwards,
    // in job units, and so affects just the move block below.
    put_position_punch(x, y, false, 0, false, 0);
    if (const auto holdDown = NstRegi_getenv("HOLD_DOWN"))
        y = static_cast<float>(std::strtod(holdDown->c_str(), nullptr));
    if (variant.endM56 && (job.setup.unloader == 4 || job.setup.unloader == 5) &&
        job.fnconf.kz_type == 2)
        put_code_block("M56");
    if (job.plasmaMode && variant.plasmaRapid) {
        variant.plasmaRapid(x, y);
    } else {
        if (vesk74(mode))
            put_g74(x, y);
        else
            put_g70(x, y);
        put_block_c();
    }
    const float d = item_length(distance);
    // Two letters act separately: item 44 chose the code of the move above, and item 85 chooses
    // between G27 and G25 for the travel.
    if (item_letter(letter85) == 'Y')
        put_g27(d);
    else
        put_g25(d);
    put_block_c();
    shortFrameEnd(f);
    // The sheet has moved against the clamps: the clamps, the X ranges of the machine and the
    // travel total move with it.
    for (std::int32_t& clamp : job.clamps)
        if (clamp != 0)
            clamp = add_milli(clamp, distance.value);
    // A clamp of 0 stays 0, but these ranges move whatever their value. With a travel of 500000, a
    // clamp at 300000 goes to 800000 and a range limit of 0 to 500000.
    for (int k = 0; k < 15; ++k) {
        job.machine.x_high[k] = add_milli(job.machine.x_high[k], distance.value);
        job.machine.x_low[k] = add_milli(job.machine.x_low[k], distance.value);
    }
    job.repositionTravel = add_milli(job.repositionTravel, distance.value);
}

void pt09_mcode() {
    GenJob& job = gen_job();
    const SrcItem code = src_item(31);
    const PunchFrame f = frame_items();
    // These M-codes go out while the skip state of the line still holds; it is cleared only
    // afterwards, for the M block and what follows.
    frame_mcodes(f);
    if (code.found)
        follow_mcode(code.value, 0);
    // The M statement is never skipped.
    job.skip = false;
    mWord(code.value);
    put_block_c();
    shortFrameEnd(f);
}

void pt11_g05() {
    GenJob& job = gen_job();
    const PunchFrame f = shortFrameStart();
    const SrcItem second = src_item(3);
    const SrcItem k = src_item(87);
    put_text("G05");
    lengthWord("I", f.x.value * 0.001);
    lengthWord("J", second.value * 0.001);
    if (k.found)
        lengthWord("K", k.value * 0.001);
    put_block_c();
    // The clamps are set in thousandths, replacing whatever earlier repositioning added up. An
    // absent item stores 0, and pt08_reposition then leaves that clamp unmoved.
    job.clamps[0] = f.x.value;
    job.clamps[1] = second.value;
    shortFrameEnd(f);
}

void pt15_move() {
    GenJob& job = gen_job();
    const PunchFrame f = shortFrameStart();
    const SrcItem mode = src_item(44);
    // In the laser head's section the point is the laser build's length.
    const auto length = [&job](const SrcItem& item, float fallback) {
        if (!job.laserSection)
            return item_length(item, fallback);
        return item.found ? static_cast<float>(src_to_units(item.value)) : fallback;
    };
    const float x = length(f.x, job.curX);
    const float y = length(f.y, job.curY);
    // The tool is selected before the positioning, which is given the same station.
    tool_select(f.station.found, f.station.value);
    frame_position(f, x, y, f.itemAngle());
    // A pattern of shapes left the controller's head elsewhere than its point, where the
    // generator counts it: both words go out.
    if (job.laser.headAfterPattern) {
        job.laser.headAfterPattern = false;
        job.lastKind = 0;
    }
    if (vesk74(mode)) {
        put_g74(x, y);
    } else {
        put_g70(x, y);
        // The tool words carry a fixed angle of 0 instead of item 15. They are left out on VESK
        // machines and when item 44 is 'Y'.
        if (item_letter(mode) != 'Y' && !job.vesk)
            frame_tool_words(f, {true, 0});
    }
    put_block_c();
    shortFrameEnd(f);
}

void pt27_program_start() {
    const GenJob& job = gen_job();
    const PunchFrame f = shortFrameStart();
    put_g92_c(f.x.found, f.x.value, f.y.found, f.y.value);
    put_block_c();
    shortFrameEnd(f);
    if (job.variant->headerAfterProgramStart && job.setup.wkt_tool_change == 0 &&
        job.setup.nest_type == 1 && job.setup.legacy_flags == 1)
        put_header_comments();
}

void pt28_program_end() {
    const GenJob& job = gen_job();
    if (job.variant->endsCloseFeedAndIndex) {
        put_feed(1);
        put_auto_index_off();
    }
    put_g50();
    put_block_c();
    // The percent sign is left out only when the variant hands it to the setup sheet and the bit
    // of value 2 in outFlags is set; either one alone still writes it.
    if (!(job.variant->setupSheetTakesPercent && (job.outFlags & 2)))
        put_bare_block("%");
}

void pt29_end_statement() {
    const GenJob& job = gen_job();
    if (job.variant->endsCloseFeedAndIndex) {
        put_feed(1);
        put_auto_index_off();
    }
    const SrcItem x = src_item(26);
    const SrcItem code = src_item(31);
    put_program_end(x.found, x.value);
    // The M word joins the program end words in one block, and its state is recorded first.
    if (code.found) {
        follow_mcode(code.value, job.variant->endToolMCode);
        mWord(code.value);
    }
    put_block_c();
}

void pt33_g15() {
    const PunchFrame f = frame_items();
    const SrcItem x = src_item(26);
    const SrcItem m = src_item(31);
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    put_mcodes(f.flags.value, false, 0, false, 0);
    put_g15(x.found, x.value, m.found, m.value);
    put_block_c();
    shortFrameEnd(f);
}

void pt34_dwell() {
    const PunchFrame f = shortFrameStart();
    put_g04(src_item(27).value);
    shortFrameEnd(f);
}

void pt170_g170() {
    const SrcItem selector = src_item(354);
    // An absent selector reads as 0 and gives G170; values other than 0 and 1 give G172.
    put_bare_block(selector.value == 0 ? "G170" : (selector.value == 1 ? "G171" : "G172"));
}

void pt192_m692() {
    put_bare_block("M692");
    put_bare_block("M693");
}

void pt200_rapid() {
    const PunchFrame f = shortFrameStart();
    // A changed tool angle or station sets the kind to -1, which forces G00 to be written again.
    // With the same tool and a kind of 0, the point goes out without it.
    frame_point_block(f, -1, true);
    gen_job().lastKind = 0;
}

void pt201_g01() {
    GenJob& job = gen_job();
    const SrcItem feed103 = src_item(103);
    const SrcItem feed = src_item(305);
    if (feed103.found)
        put_feed_hi(feed103.value);
    put_text("G01");
    endWords(src_item(328), src_item(329));
    feedWord(feed);
    put_block_c();
    job.lastKind = 1;
}

void pt202_arc_move() {
    GenJob& job = gen_job();
    const SrcItem feed103 = src_item(103);
    const SrcItem feed = src_item(305);
    const SrcItem startX = src_item(307);
    const SrcItem startY = src_item(308);
    const SrcItem endX = src_item(328);
    const SrcItem endY = src_item(329);
    const SrcItem centreX = src_item(330);
    const SrcItem centreY = src_item(331);
    const SrcItem ccwItem = src_item(332);
    const SrcItem fullItem = src_item(355);
    if (feed103.found)
        put_feed_hi(feed103.value);
    // Points in thousandths; the start defaults to the current position, the end to the start.
    const double sx = startX.found ? startX.value : currentMilli(job.curX);
    const double sy = startY.found ? startY.value : currentMilli(job.curY);
    const double ex = endX.found ? endX.value : sx;
    const double ey = endY.found ? endY.value : sy;
    const double cx = centreX.value;
    const double cy = centreY.value;
    // The mean of the two distances to the centre, rounded to whole thousandths with halves going
    // up: 10000 and 10001 give 20002 / 2 = 10001.
    double radius = std::trunc((dist2d(ex, ey, cx, cy) + dist2d(sx, sy, cx, cy) + 1.0) / 2.0);
    const bool ccw = ccwItem.value != 0;
    double start = direction(sx, sy, cx, cy);
    double end = direction(ex, ey, cx, cy);
    double sweep = 0.0;
    // The angle that must be larger gets a full turn, so the sweep is positive. Counterclockwise
    // from 270 to 90 degrees, the end becomes 450 and the sweep 180. Equal angles give a whole
    // turn, not zero.
    if (ccw) {
        if (start >= end)
            end += kTwoPi;
        sweep = end - start;
    } else {
        if (start <= end)
            start += kTwoPi;
        sweep = start - end;
    }
    // An arc of more than half a turn is written with a negative radius.
    if (sweep > kTwoPi / 2.0)
        radius = -radius;
    put_text(ccw ? "G03" : "G02");
    endWords(endX, endY);
    // A radius cannot define a circle whose start and end coincide, so the centre is given as
    // offsets from the start: start X 10000 and centre X 15000 give I 5. Item 355 equal to 1
    // forces this form.
    if ((sx == ex && sy == ey) || (fullItem.found && fullItem.value == 1)) {
        if (centreX.found)
            lengthWord("I", (centreX.value - sx) * 0.001);
        if (centreY.found)
            lengthWord("J", (centreY.value - sy) * 0.001);
    } else {
        lengthWord("R", radius * 0.001);
    }
    feedWord(feed);
    put_block_c();
    // Leaving a kind other than 0 makes the next rapid write its G00.
    job.lastKind = ccw ? 3 : 2;
}

void pt203_g00() {
    put_bare_block("G00");
    gen_job().lastKind = 0;
}
