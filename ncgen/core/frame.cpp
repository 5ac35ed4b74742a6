// The punching handler frame.
#include "ncgen/core/frame.h"

#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"

#include <cmath>
#include <limits>

// Reads items of the current source line and supplies the steps that punching handlers share.
// frame_items fills a PunchFrame, and frame_begin writes the feed and M-codes, sets the reference
// point and selects the tool. The handler then positions and writes its own words, and frame_end
// adds the dwell and the closing M-codes. The tool, position, skip state and open block live in
// gen_job(), so helpers that ask about the current tool belong after tool_select.
SrcItem src_item(int code) {
    SrcItem item;
    src_get_item(code, item.value, item.found);
    return item;
}

SrcItem pitch_item(int code) {
    SrcItem item = src_item(code);
    if (item.value == 0)
        item.found = false;
    return item;
}

float item_length(const SrcItem& item, float fallback) {
    // Angle items pass through here too: 90000 becomes 90 degrees.
    return item.found ? static_cast<float>(item.value * 0.001) : fallback;
}

char item_letter(const SrcItem& item) {
    // An absent item yields the null character, so a test for 'Y' fails without a separate check
    // of found.
    return static_cast<char>(item.value & 0xff);
}

std::int32_t gen_trunc(double value) {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Converting a NaN to an integer is undefined in C++, so it is caught before the range tests,
    // which it would pass through.
    if (std::isnan(value))
        return 0;
    if (value >= kMax)
        return std::numeric_limits<std::int32_t>::max();
    // The lower end is -2147483647, so the result can be negated without overflow.
    if (value <= -kMax)
        return -std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::int32_t add_milli(std::int32_t value, std::int32_t amount) {
    // Signed overflow is undefined in C++, while unsigned addition wraps, hence the casts.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(amount));
}

ToolAngle PunchFrame::patternAngle(double degrees) const {
    // Item 15 wins even when the tool is not auto-index. Otherwise an auto-index tool turns a
    // pattern angle of 90.5 into 90500.
    if (toolAngle.found)
        return {true, toolAngle.value};
    if (frame_tool_is_ai())
        return {true, gen_trunc(degrees * 1000.0)};
    return {};
}

PunchFrame frame_items() {
    PunchFrame f;
    f.x = src_item(1);
    f.y = src_item(2);
    f.toolAngle = src_item(15);
    f.station = src_item(37);
    f.dwell = src_item(75);
    f.flags = src_item(101);
    f.feed = src_item(103);
    f.turret211 = src_item(211);
    f.turret212 = src_item(212);
    return f;
}

void frame_mcodes(const PunchFrame& f) {
    put_mcodes(f.flags.value, f.turret211.found, f.turret211.value, f.turret212.found,
               f.turret212.value);
}

void frame_begin(PunchFrame& f) {
    const GenJob& job = gen_job();
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    // refX and refY stay 0 until this step, so a handler that skips frame_begin must work out its
    // own point.
    f.refX = item_length(f.x, job.curX);
    f.refY = item_length(f.y, job.curY);
    tool_select(f.station.found, f.station.value);
}

void frame_end(const PunchFrame& f) {
    if (f.dwell.found && ((static_cast<std::uint32_t>(f.flags.value) >> 25) & 1u) == 0)
        put_g04(f.dwell.value);
    put_mcodes_after_c(f.flags.value, f.dwell.found, f.dwell.value);
}

void frame_position(const PunchFrame& f, double x, double y, ToolAngle angle) {
    put_position_punch(x, y, f.station.found, f.station.value, angle.given, angle.angle);
}

void frame_tool_words(const PunchFrame& f, ToolAngle angle) {
    put_tool_words(f.station.found, f.station.value, angle.given, angle.angle);
}

const _tools& frame_tool() {
    const GenJob& job = gen_job();
    return job.tools[job.curTool];
}

bool frame_tool_is_ai() {
    return gen_job().curToolAi == 'A';
}

double frame_tool_orientation(const PunchFrame& f) {
    double angle = frame_tool().angle * 0.001;
    if (f.toolAngle.found)
        angle += f.toolAngle.value * 0.001;
    // The sum is not brought back into one turn: 350 plus 30 gives 380.
    return angle;
}

void put_bare_block(const char* text) {
    GenJob& job = gen_job();
    const bool skip = job.skip;
    job.skip = false;
    put_code_block(text);
    // Restoring the flag keeps the skip mark for later blocks of the same line.
    job.skip = skip;
}

void end_tool_mcode() {
    GenJob& job = gen_job();
    // Without a tool M code nothing is written and s4 is left alone, so a second call has no
    // effect.
    if (job.toolMCode == 0)
        return;
    put_code_block("M13");
    job.toolMCode = 0;
    job.s4 = 0;
}

void put_feed_mode_g01(std::int32_t feed) {
    const GenJob& job = gen_job();
    put_text("G01");
    put_word_c("F", 0, 0, feed * 0.001, 0, job.kalder && !job.metric ? kWordLength : kWordRaw);
    put_block_c();
}

bool axis_angle(double degrees) {
    // The match is exact: 360, -90 and 89.999 all count as slanted.
    return degrees == 0.0 || degrees == 90.0 || degrees == 180.0 || degrees == 270.0;
}

void frame_point_block(const PunchFrame& f, int changedKind, bool rapid) {
    GenJob& job = gen_job();
    if (f.x.found || f.y.found) {
        const float x = item_length(f.x, job.curX);
        const float y = item_length(f.y, job.curY);
        // The comparison comes before the tool is selected, while the job still holds the previous
        // angle and station.
        if ((f.toolAngle.found && f.toolAngle.value != job.curAngle) ||
            (f.station.found && f.station.value != job.curStation))
            job.lastKind = changedKind;
        tool_select(f.station.found, f.station.value);
        frame_position(f, x, y, f.itemAngle());
        if (rapid && job.lastKind != 0)
            put_text("G00");
        put_xy(x, y);
    } else if (f.station.found) {
        // Forgetting the current station makes the tool words below treat the given one as new.
        job.curStation = 0;
    }
    // The tool words must come last, since the test below looks only at the first character of the
    // block: a leading C means that no G00 or X/Y word stands before the angle.
    frame_tool_words(f, f.itemAngle());
    // A tool angle alone is neither a hit nor a move.
    if (!job.block.empty() && job.block[0] == 'C')
        job.block.clear();
    else
        put_block_c();
}
