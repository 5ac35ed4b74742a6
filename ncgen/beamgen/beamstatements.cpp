// BeamGen's dispatch and laser statements.
#include "ncgen/beamgen/beamstatements.h"

#include "ncgen/beamgen/beamjob.h"
#include "ncgen/beamgen/beamwords.h"
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/laserwords.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/positioning.h"
#include "ncgen/core/source.h"
#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using F = LaserWordForm;
using R = LaserWordRule;

template <std::size_t N> constexpr LaserWordTable beamWords(const LaserWord (&words)[N]) {
    return {words, static_cast<int>(N)};
}

// The words of the shape and hole statements: every word goes out when its item is present (no
// zero test on K); J of the round shapes only when it differs from I (of the arc slots, from the
// length the controller makes of I's degrees); the lead Q not when it is the source's "no value"
// (the controller would take it for a lead of that length). A shape's A is the part program's A
// (item 349); item 306 holds its Q as a whole number.
// The hole circle's and arc's K is the number of shapes as it stands; the hole line's and
// grid's counts go out as steps (the source counts shapes, the controller the further ones).
const LaserWord kBeamG111[] = {
    {307, "X", F::Length, R::Present},        {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present},        {310, "J", F::Length, R::DiffersFromI},
    {312, "Q", F::Length, R::NotNone},        {311, "K", F::Hundredths, R::Present},
    {313, "R", F::CornerOrRound, R::Present}, {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},         {349, "A", F::Integer, R::Present},
    {338, "B", F::Length, R::Present},
};
const LaserWord kBeamG112[] = {
    {307, "X", F::Length, R::Present},  {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present},  {310, "J", F::Length, R::DiffersFromI},
    {312, "Q", F::Length, R::NotNone},  {311, "K", F::Hundredths, R::Present},
    {314, "H", F::Length, R::Present},  {302, "M", F::MCode, R::Present},
    {349, "A", F::Integer, R::Present}, {338, "B", F::Length, R::Present},
};
const LaserWord kBeamG113[] = {
    {307, "X", F::Length, R::Present},  {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present},  {310, "J", F::Length, R::Present},
    {312, "Q", F::Length, R::NotNone},  {311, "K", F::Hundredths, R::Present},
    {314, "H", F::Length, R::Present},  {302, "M", F::MCode, R::Present},
    {349, "A", F::Integer, R::Present}, {338, "B", F::Length, R::Present},
};
const LaserWord kBeamG117[] = {
    {307, "X", F::Length, R::Present}, {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present}, {312, "Q", F::Length, R::NotNone},
    {302, "M", F::MCode, R::Present},  {306, "A", F::Integer, R::Present},
    {338, "B", F::Length, R::Present}, {347, "U", F::Length, R::Present},
    {348, "H", F::Length, R::Present},
};
const LaserWord kBeamG114[] = {
    {307, "X", F::Length, R::Present},        {308, "Y", F::Length, R::Present},
    {309, "I", F::Length, R::Present},        {310, "J", F::Integer, R::Present},
    {312, "Q", F::Length, R::NotNone},        {311, "K", F::Hundredths, R::Present},
    {313, "R", F::CornerOrRound, R::Present}, {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},         {349, "A", F::Integer, R::Present},
    {338, "B", F::Length, R::Present},
};
// The arc slot's angle (item 309, thousandths of a degree) in degrees to 0.01, as G116's: as a
// length it would be a tenth of itself in an inch job.
const LaserWord kBeamG115[] = {
    {307, "X", F::Length, R::Present},     {308, "Y", F::Length, R::Present},
    {309, "I", F::Hundredths, R::Present}, {310, "J", F::Length, R::DiffersFromAngleI},
    {312, "Q", F::Length, R::NotNone},     {311, "K", F::Hundredths, R::Present},
    {315, "R", F::Length, R::Present},     {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},      {349, "A", F::Integer, R::Present},
    {338, "B", F::Length, R::Present},
};
const LaserWord kBeamG116[] = {
    {307, "X", F::Length, R::Present},     {308, "Y", F::Length, R::Present},
    {309, "I", F::Hundredths, R::Present}, {310, "J", F::Length, R::DiffersFromAngleI},
    {312, "Q", F::Length, R::NotNone},     {311, "K", F::Hundredths, R::Present},
    {315, "R", F::Length, R::Present},     {314, "H", F::Length, R::Present},
    {302, "M", F::MCode, R::Present},      {349, "A", F::Integer, R::Present},
    {338, "B", F::Length, R::Present},
};
const LaserWord kBeamG126[] = {
    {330, "X", F::Length, R::Present},  {331, "Y", F::Length, R::Present},
    {315, "I", F::Length, R::Present},  {316, "J", F::Hundredths, R::Present},
    {317, "K", F::Integer, R::Present},
};
const LaserWord kBeamG129[] = {
    {330, "X", F::Length, R::Present},     {331, "Y", F::Length, R::Present},
    {315, "I", F::Length, R::Present},     {316, "J", F::Hundredths, R::Present},
    {318, "P", F::Hundredths, R::Present}, {317, "K", F::Integer, R::Present},
};
const LaserWord kBeamG136[] = {
    {307, "X", F::Length, R::Present},     {308, "Y", F::Length, R::Present},
    {320, "I", F::Length, R::Present},     {321, "J", F::Length, R::Present},
    {317, "P", F::LessOne, R::Present},    {319, "K", F::LessOne, R::Present},
    {311, "Q", F::Hundredths, R::Present},
};
const LaserWord kBeamG128[] = {
    {307, "X", F::Length, R::Present},  {308, "Y", F::Length, R::Present},
    {320, "I", F::Length, R::Present},  {311, "J", F::Hundredths, R::Present},
    {317, "K", F::LessOne, R::Present},
};

// How a shape's cutting size comes from its items.
enum class BeamSize : std::uint8_t {
    LargerOfIJ,   // the larger of 309 and 310
    I,            // 309
    TwiceI,       // 2 x 309
    ArcOfTenths,  // (309 div 10) x 315 in radians
    ArcOfDegrees, // 309 x 315 in radians
};

struct BeamShape {
    std::int16_t pattern;
    const char* code;
    int row;   // the condition row; -1: 2 with a corner (item 313), else 1
    bool move; // the rapid move (which for shapes only stores the point)
    BeamSize size;
    LaserWordTable words;
};

const BeamShape kBeamShapes[] = {
    {303, "G111", -1, true, BeamSize::LargerOfIJ, beamWords(kBeamG111)},
    {304, "G112", 0, true, BeamSize::LargerOfIJ, beamWords(kBeamG112)},
    {305, "G113", 3, true, BeamSize::I, beamWords(kBeamG113)},
    {339, "G117", 0, true, BeamSize::I, beamWords(kBeamG117)},
    {306, "G114", 1, false, BeamSize::TwiceI, beamWords(kBeamG114)},
    {307, "G115", 0, false, BeamSize::ArcOfTenths, beamWords(kBeamG115)},
    {335, "G116", 0, false, BeamSize::ArcOfDegrees, beamWords(kBeamG116)},
};

constexpr double kBeamRadiansPerMilliDegree = 0.000017453292522222225;

std::int32_t beamShapeSize(BeamSize size) {
    const std::int32_t i = src_item(309).value;
    switch (size) {
    case BeamSize::LargerOfIJ:
        return std::max(i, src_item(310).value);
    case BeamSize::I:
        return i;
    case BeamSize::TwiceI:
        return gen_trunc(2.0 * i);
    case BeamSize::ArcOfTenths:
        return gen_trunc(static_cast<double>(i / 10) * src_item(315).value *
                         kBeamRadiansPerMilliDegree);
    case BeamSize::ArcOfDegrees:
        return gen_trunc(static_cast<double>(i) * src_item(315).value * kBeamRadiansPerMilliDegree);
    }
    return 0;
}

// The start of every statement with a flag word (item 336): the condition from it, the point
// (a missing coordinate is the current position), the move when the statement has one, the
// M-code step before.
struct BeamFrame {
    SrcItem flags;
    std::int32_t x = 0, y = 0; // source units
};

BeamFrame beamFrameBegin(int xItem, int yItem, bool move) {
    const GenJob& job = gen_job();
    BeamFrame frame;
    frame.flags = src_item(336);
    if (frame.flags.found)
        set_cond_from_flags(frame.flags.value);
    const SrcItem x = src_item(xItem), y = src_item(yItem);
    frame.x = x.found ? x.value : to_units_int(job.curX);
    frame.y = y.found ? y.value : to_units_int(job.curY);
    if (move)
        beam_rapid(frame.x, frame.y);
    if (frame.flags.found)
        beam_mcodes_before(frame.flags.value);
    return frame;
}

void beamFrameEnd(const BeamFrame& frame) {
    if (frame.flags.found)
        beam_mcodes_after(frame.flags.value);
}

// The condition of a line or arc: by its size, or none with explicit conditions.
void beamConditionBySize(int row, std::int32_t size) {
    GenJob& job = gen_job();
    if (job.conditionSwitch == 0)
        find_cond_by_size(row, size);
    else
        job.laser.condition = 0;
}

void beamLength(const char* letter, std::int32_t value) {
    put_word_c(letter, 0, 0, value, 0, kWordSource);
}

// X and Y of an end point: each when present and, with the omit-unchanged switch, only when it
// differs from the start (or a shape came before, whose statement leaves the head elsewhere).
void beamEndWords(const SrcItem& x, const SrcItem& y, std::int32_t fromX, std::int32_t fromY) {
    GenJob& job = gen_job();
    const BeamState& b = beam_state();
    const bool omit = b.omitUnchanged && !beam_is_shape(b.lastCutting);
    if (x.found) {
        if (!(omit && x.value == fromX))
            beamLength("X", x.value);
        job.curX = static_cast<float>(beam_length(x.value));
    }
    if (y.found) {
        if (!(omit && y.value == fromY))
            beamLength("Y", y.value);
        job.curY = static_cast<float>(beam_length(y.value));
    }
}

// The condition a line or arc gives inline (item 362), when it is not the last one written.
void beamInlineE() {
    GenLaser& l = gen_job().laser;
    const SrcItem e = src_item(362);
    if (!e.found || e.value == l.lastE + 1)
        return;
    put_word_c("E", 0, 0, e.value, 0, kWordRaw);
    l.lastE = e.value - 1;
}

// With the source's conditions, a line's or arc's feed (item 305, hundredths) as the part program
// gave it, with its point: the controller reads a feed without one in hundredths.
void beamFeed() {
    const SrcItem feed = src_item(305);
    if (gen_job().conditionSwitch != 1 || !feed.found)
        return;
    const long long n = round_half_away(feed.value * 0.01, 0.005, 100.0);
    std::string text = printed("%.2f", static_cast<double>(n < 0 ? -n : n) / 100.0);
    while (text.back() == '0')
        text.pop_back();
    put_text(("F" + std::string(n < 0 ? "-" : "") + text).c_str());
}

void beamLine() {
    const SrcItem ex = src_item(328), ey = src_item(329);
    const BeamFrame frame = beamFrameBegin(307, 308, true);
    const std::int32_t x1 = ex.found ? ex.value : frame.x;
    const std::int32_t y1 = ey.found ? ey.value : frame.y;
    const double dx = static_cast<double>(x1) - frame.x;
    const double dy = static_cast<double>(y1) - frame.y;
    beamConditionBySize(4, gen_trunc(std::sqrt(dx * dx + dy * dy)));
    beam_e_word();
    put_text("G01");
    beamEndWords(ex, ey, frame.x, frame.y);
    beamFeed();
    beamInlineE();
    put_block_c();
    beamFrameEnd(frame);
}

void beamArc() {
    const GenJob& job = gen_job();
    const SrcItem ex = src_item(328), ey = src_item(329);
    const SrcItem cx = src_item(330), cy = src_item(331);
    const bool ccw = src_item(332).value != 0;
    const BeamFrame frame = beamFrameBegin(307, 308, true);
    const std::int32_t x1 = ex.found ? ex.value : frame.x;
    const std::int32_t y1 = ey.found ? ey.value : frame.y;
    const double xe = static_cast<double>(x1) - cx.value, ye = static_cast<double>(y1) - cy.value;
    const double xs = static_cast<double>(frame.x) - cx.value;
    const double ys = static_cast<double>(frame.y) - cy.value;
    src_check_arc_radii(std::sqrt(xs * xs + ys * ys), std::sqrt(xe * xe + ye * ye));
    const double r = (std::sqrt(xe * xe + ye * ye) + std::sqrt(xs * xs + ys * ys) + 1.0) * 0.5;
    const double twoPi = 2.0 * 3.141592653589793;
    auto angle = [twoPi](double y, double x) {
        if (x == 0.0 && y == 0.0)
            return 0.0;
        const double a = std::atan2(y, x);
        return a < 0.0 ? a + twoPi : a;
    };
    const double g = angle(ye, xe), w = angle(ys, xs);
    const double swept = ccw ? (g > w ? g : g + twoPi) - w : (w > g ? w : w + twoPi) - g;
    const std::int32_t radius = gen_trunc(r);
    beamConditionBySize(5, radius);
    beam_e_word();
    put_text(ccw ? "G03" : "G02");
    beamEndWords(ex, ey, frame.x, frame.y);
    // Ends within one unit of the start make a full circle: the controller needs its centre; so
    // does an arc whose radius as written gives it another centre than the line's.
    const std::int32_t signedRadius = swept > 3.141592654 ? -radius : radius;
    if ((std::abs(static_cast<std::int64_t>(x1) - frame.x) <= 1 &&
         std::abs(static_cast<std::int64_t>(y1) - frame.y) <= 1) ||
        job.cuttingSwitch == 1 ||
        (cx.found && cy.found &&
         !radius_gives_centre(frame.x, frame.y, x1, y1, cx.value, cy.value, signedRadius, ccw))) {
        if (cx.found)
            put_word_c("I", 0, 0, static_cast<double>(cx.value) - frame.x, 0, kWordSource);
        if (cy.found)
            put_word_c("J", 0, 0, static_cast<double>(cy.value) - frame.y, 0, kWordSource);
    } else {
        beamLength("R", signedRadius);
    }
    beamFeed();
    beamInlineE();
    put_block_c();
    beamFrameEnd(frame);
}

void beamShape(const BeamShape& shape) {
    GenJob& job = gen_job();
    const BeamFrame frame = beamFrameBegin(307, 308, shape.move);
    if (job.conditionSwitch == 0) {
        const int row = shape.row >= 0 ? shape.row : (src_item(313).found ? 2 : 1);
        find_shape_cond(row, beamShapeSize(shape.size), !src_item(309).found);
    }
    beam_e_word();
    put_text(shape.code);
    put_laser_words(shape.words);
    put_block_c();
    job.curX = static_cast<float>(beam_length(frame.x));
    job.curY = static_cast<float>(beam_length(frame.y));
    beamFrameEnd(frame);
}

// Hole patterns carry no condition of their own: no size lookup and no "E" step.
void beamHoleCircle() {
    GenJob& job = gen_job();
    const BeamFrame frame = beamFrameBegin(330, 331, false);
    const bool circle = laser_hole_circle();
    put_text(circle ? "G126" : "G129");
    put_laser_words(circle ? beamWords(kBeamG126) : beamWords(kBeamG129));
    put_block_c();
    job.curX = static_cast<float>(beam_length(frame.x));
    job.curY = static_cast<float>(beam_length(frame.y));
    beam_state().headAfterPattern = true;
    beamFrameEnd(frame);
}

void beamHoleLine() {
    GenJob& job = gen_job();
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    // A grid is asked for by its selector, or by more than one row (the laser converter writes
    // a part program's grid with its row count and no selector).
    const bool grid = src_item(363).value != 0 || src_item(319).value > 1;
    put_text(grid ? (src_item(334).value != 0 ? "G137" : "G136") : "G128");
    put_laser_words(grid ? beamWords(kBeamG136) : beamWords(kBeamG128));
    put_block_c();
    job.curX = static_cast<float>(beam_length(frame.x));
    job.curY = static_cast<float>(beam_length(frame.y));
    beam_state().headAfterPattern = true;
    beamFrameEnd(frame);
}

// The side a block of the laser scanner's words turns on raises that side alone: from one side
// straight to the other the controller would keep the first. The program leaves it off first.
void beamSideOff() {
    BeamState& b = beam_state();
    if ((b.pendingComp == 41 || b.pendingComp == 42) && b.sideWritten != 0 &&
        b.sideWritten != b.pendingComp) {
        put_text("G00G40");
        put_block_c();
        b.sideWritten = 0;
    }
}

// The pending compensation code with the part program's D word, into the block being built.
void beamCompWords() {
    BeamState& b = beam_state();
    put_text(("G" + std::to_string(b.pendingComp)).c_str());
    if (b.pendingD > 0 && b.pendingComp != 40)
        put_word_c("D", b.pendingD, 0, 0.0, 1, kWordRaw);
    b.sideWritten = b.pendingComp == 40 ? 0 : b.pendingComp;
    b.pendingComp = 0;
    b.pendingD = 0;
}

// A feed the part program gives off its lines and arcs (a rapid line with the feed alone): with
// the source's conditions it goes out in a block of its own, for the controller to cut what
// follows under it.
bool beamFeedLine() {
    if (current_pattern() != 300 || src_item(307).found || src_item(308).found ||
        !src_item(305).found)
        return false;
    beamFeed();
    put_block_c();
    return true;
}

void beamRapid() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    const SrcItem x = src_item(307), y = src_item(308), z = src_item(337);
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    if (b.clampAvoidance)
        laser_rapid_detour(frame.x, frame.y);
    beamSideOff();
    put_text("G00");
    if (b.pendingComp != 0)
        beamCompWords();
    if (b.headAfterPattern) {
        beamLength("X", frame.x);
        beamLength("Y", frame.y);
        job.curX = static_cast<float>(beam_length(frame.x));
        job.curY = static_cast<float>(beam_length(frame.y));
        b.headAfterPattern = false;
    } else {
        beamEndWords(x, y, to_units_int(job.curX), to_units_int(job.curY));
    }
    if (z.found)
        beamLength("Z", z.value);
    if (job.block == "G00")
        job.block.clear();
    else
        put_block_c();
    beamFrameEnd(frame);
}

// A named setting's number in source units (inch ten-thousandths, metric thousandths), rounded.
bool beamSettingLength(const char* name, std::int32_t& out) {
    const std::optional<std::string> text = NstRegi_getenv(name);
    if (!text)
        return false;
    const double scale = gen_job().metric ? 1000.0 : 10000.0;
    out = gen_trunc(std::round(std::strtod(text->c_str(), nullptr) * scale));
    return true;
}

void beamHoldDown() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    BeamFrame frame = beamFrameBegin(307, 308, false);
    beamSettingLength("HOLD_DOWN", frame.y);
    beamSettingLength("HOLD_DOWN_X", frame.x);
    beam_rapid(frame.x, frame.y);
    put_text(src_item(363).value != 0 ? "G27" : "G25");
    const SrcItem shift = src_item(322);
    if (shift.found) {
        beamLength("X", shift.value);
        // The travel counts in thousandths of the job unit.
        b.holdDownTravel = job.metric ? add_milli(b.holdDownTravel, shift.value)
                                      : gen_trunc(b.holdDownTravel + shift.value * 0.1);
    }
    put_block_c();
    beamFrameEnd(frame);
}

// The dwell counts in ten-thousandths of a second, as the converter writes it and ComboGen reads
// it; it goes out to the thousandth, with its point: 10000 is "G04X1.".
void beamDwell() {
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    const SrcItem dwell = src_item(323);
    if (dwell.found) {
        const long long n = round_half_away(dwell.value * 0.0001, 0.0005, 1000.0);
        std::string seconds = printed("%.3f", static_cast<double>(n < 0 ? -n : n) / 1000.0);
        while (seconds.back() == '0')
            seconds.pop_back();
        put_text(("G04X" + std::string(n < 0 ? "-" : "") + seconds).c_str());
        put_block_c();
    }
    beamFrameEnd(frame);
}

void beamG72() {
    GenJob& job = gen_job();
    const SrcItem x = src_item(307), y = src_item(308), z = src_item(337);
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    put_text("G72");
    if (x.found) {
        beamLength("X", x.value);
        job.curX = static_cast<float>(beam_length(x.value));
    }
    if (y.found) {
        beamLength("Y", y.value);
        job.curY = static_cast<float>(beam_length(y.value));
    }
    if (z.found)
        beamLength("Z", z.value);
    put_block_c();
    beamFrameEnd(frame);
}

void beamConditionWord();

// X, Y and an M code, no G code. The laser converter writes a part program's E word on this
// pattern (item 362): it goes out as the explicit condition does, in a block of its own first.
void beamMoveWithM() {
    GenJob& job = gen_job();
    const SrcItem x = src_item(307), y = src_item(308), m = src_item(301);
    if (src_item(362).found)
        beamConditionWord();
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    if (x.found) {
        beamLength("X", x.value);
        job.curX = static_cast<float>(beam_length(x.value));
    }
    if (y.found) {
        beamLength("Y", y.value);
        job.curY = static_cast<float>(beam_length(y.value));
    }
    if (m.found)
        put_word_c("M", m.value, 0, 0.0, 1, kWordRaw);
    put_block_c();
    beamFrameEnd(frame);
}

void beamMWord(std::int32_t value) {
    put_word_c(value < 10 ? "M0" : "M", value, 0, 0.0, 1, kWordRaw);
}

// The laser head's own codes (100, 101) are the program frame's.
void beamMCode() {
    const SrcItem m = src_item(301);
    if (!m.found || m.value == 100 || m.value == 101)
        return;
    beamMWord(m.value);
    put_block_c();
}

void beamRetract() {
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    const SrcItem z = src_item(337);
    if (z.found) {
        put_text("G00");
        beamLength("Z", z.value);
        put_block_c();
    }
    beamFrameEnd(frame);
}

// The converter's "G24" (a line of pattern 330 without a condition number): the laser set-up as
// the part program gave it, S P Q integers, R from thousandths to the hundredth, and L; each word
// when present. Read as the explicit condition its missing number would be "E0", which the
// controller refuses.
void beamSetUp() {
    const BeamFrame frame = beamFrameBegin(307, 308, false);
    put_text("G24");
    static const int kItems[4] = {303, 350, 351, 323}; // S P Q R
    static const char* const kLetters[4] = {"S", "P", "Q", "R"};
    for (int i = 0; i < 4; ++i) {
        const SrcItem item = src_item(kItems[i]);
        if (!item.found)
            continue;
        if (i == 3)
            put_word_c(kLetters[i], 0, 0, item.value, 0, kWordMilli2);
        else
            put_word_c(kLetters[i], item.value, 0, 0.0, 1, kWordRaw);
    }
    if (const SrcItem l = src_item(349); l.found)
        put_word_c("L", l.value, 0, 0.0, 1, kWordRaw);
    put_block_c();
    beamFrameEnd(frame);
}

void beamConditionWord() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    if (!src_item(362).found)
        return beamSetUp();
    const std::int32_t n = src_item(362).value;
    if ((job.conditionSwitch == 1 || n > 100) && n != l.lastE + 1) {
        put_word_c("E", n, 0, 0.0, 1, kWordRaw);
        put_block_c();
        l.lastE = n - 1;
    }
}

void beamBeamOn() {
    const SrcItem code = src_item(301), a = src_item(306), bValue = src_item(338);
    if (code.found)
        put_word_c("M", code.value, 0, 0.0, 1, kWordRaw);
    else
        put_text("M103");
    if (a.found)
        put_word_c("A", a.value, 0, 0.0, 1, kWordRaw);
    if (bValue.found)
        beamLength("B", bValue.value);
    put_block_c();
}

void beamBeamOff() {
    const SrcItem code = src_item(301), z = src_item(338);
    put_text("M104");
    if (code.found)
        beamMWord(code.value);
    if (z.found)
        beamLength("Z", z.value);
    put_block_c();
}

// "M105" with a point that the head does not move to.
void beamM105() {
    const SrcItem x = src_item(307), y = src_item(308);
    put_text("M105");
    if (x.found)
        beamLength("X", x.value);
    if (y.found)
        beamLength("Y", y.value);
    put_block_c();
}

} // namespace

bool beam_is_cutting(int pattern) {
    if (pattern == 300)
        return src_item(307).found || src_item(308).found;
    return (pattern >= 301 && pattern <= 309) || pattern == 335 || pattern == 339;
}

void beam_statement(int pattern) {
    for (const BeamShape& shape : kBeamShapes)
        if (shape.pattern == pattern)
            return beamShape(shape);
    switch (pattern) {
    case 300:
        return beamRapid();
    case 301:
        return beamLine();
    case 302:
        return beamArc();
    case 308:
        return beamHoleCircle();
    case 309:
        return beamHoleLine();
    case 312:
        return beamHoldDown();
    case 313:
        return beamDwell();
    case 314:
        return beamG72();
    case 315:
        return beamMoveWithM();
    case 316:
        return beamMCode();
    case 318: {
        BeamState& b = beam_state();
        b.pendingComp = src_item(324).value;
        const SrcItem d = src_item(304);
        b.pendingD = d.found ? d.value : 0;
        return;
    }
    case 321:
        return beamRetract();
    case 330:
        return beamConditionWord();
    case 333:
        return beamBeamOn();
    case 334:
        return beamBeamOff();
    case 337:
        return beamM105();
    case 338:
        return pt338_g32_g33();
    default:
        return;
    }
}

int beam_dispatch() {
    GenJob& job = gen_job();
    BeamState& b = beam_state();
    const int pattern = current_pattern();
    // A feed line stands between the statements as if it were not there.
    if (beamFeedLine())
        return pattern;
    // A compensation code goes out with the next rapid move, or in a block of its own.
    if (job.previousPattern == 318 && pattern != 300) {
        beamSideOff();
        put_text("G00");
        beamCompWords();
        put_block_c();
    }
    if (const PatRow* row = find_row(job.variant->tableA, pattern))
        run_handler(row->handler);
    job.previousPattern = pattern;
    if (beam_is_cutting(pattern))
        b.lastCutting = pattern;
    return pattern;
}
