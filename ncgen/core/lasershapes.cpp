// The laser shapes (303-307, 335: "G111" to "G116") and hole patterns (308: "G126"/"G129",
// 309: "G128"/"G136"/"G137") of an FS controller's laser table. The controller cuts a whole
// shape from one block at its reference point, so no rapid move comes first: an open cut is
// ended, the condition is chosen by the shape's size (a hole pattern carries its flag word's
// condition less one), and the block carries the words of the statement's table.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/laserhead.h"
#include "ncgen/core/laserwords.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/source.h"

#include <algorithm>
#include <cstdint>

namespace {

// How a shape's cutting size is taken from its items.
enum class ShapeSize : std::uint8_t {
    LargerOfIJ, // the larger of items 309 and 310
    I,          // item 309
    TwiceI,     // 2 x item 309
    ArcLength,  // item 315 (radius) x item 309 (angle, thousandths of a degree) in radians
};

struct FsShape {
    std::int16_t pattern;
    const char* code;
    int row; // the condition row; -1: 2 with a corner (item 313), else 1
    ShapeSize size;
    const LaserWordTable* words;
};

const FsShape kFsShapes[] = {
    {303, "G111", -1, ShapeSize::LargerOfIJ, &kFsWordsG111},
    {304, "G112", 0, ShapeSize::LargerOfIJ, &kFsWordsG111},
    {305, "G113", 3, ShapeSize::I, &kFsWordsG113},
    {306, "G114", 1, ShapeSize::TwiceI, &kFsWordsG114},
    {307, "G115", 0, ShapeSize::ArcLength, &kFsWordsG115},
    {335, "G116", 0, ShapeSize::ArcLength, &kFsWordsG116},
};

std::int32_t shapeSize(ShapeSize size) {
    const double i = src_item(309).value;
    switch (size) {
    case ShapeSize::LargerOfIJ:
        return std::max(src_item(309).value, src_item(310).value);
    case ShapeSize::I:
        return src_item(309).value;
    case ShapeSize::TwiceI:
        return gen_trunc(2.0 * i);
    case ShapeSize::ArcLength:
        // In a real: a radius of 30 mm over a full turn is 1.08e10 before the scale.
        return gen_trunc(src_item(315).value * i * 0.000017453292522222225);
    }
    return 0;
}

void fsShape(const FsShape& shape) {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    const SrcItem xItem = src_item(307), yItem = src_item(308);
    const std::int32_t x = xItem.found ? xItem.value : to_units_int(job.curX);
    const std::int32_t y = yItem.found ? yItem.value : to_units_int(job.curY);
    // A statement without a point only defines the shape of the patterns after it: the
    // controller cuts nothing there and its beam stays as it was, so a cut that goes on after it
    // is not pierced again.
    if (l.cutting && (xItem.found || yItem.found))
        put_m104();
    if (shape.pattern >= 303 && shape.pattern <= 305 && flags.found)
        laser_flags_before(flags.value);
    if (job.conditionSwitch == 0) {
        const int row = shape.row >= 0 ? shape.row : (src_item(313).found ? 2 : 1);
        find_shape_cond(row, shapeSize(shape.size), !src_item(309).found);
    }
    l.eSuppressed = false;
    put_e_word();
    // The controller records the side in force with the shape (a pattern's shapes take their
    // definition's): the part program's goes out first, in laser mode (after the E word). The
    // value the statement's own item 304 queues waits for the next cut.
    put_part_side_block();
    const SrcItem offset = src_item(304);
    set_comp_state(offset.found, offset.value);
    put_text(shape.code);
    put_laser_words(*shape.words);
    put_block_c();
    if (src_item(327).value == 0)
        l.compActive = false;
    if (flags.found)
        laser_flags_fs(flags.value);
    job.curX = static_cast<float>(src_to_units(x));
    job.curY = static_cast<float>(src_to_units(y));
}

const FsShape& fsShapeOf(int pattern) {
    for (const FsShape& shape : kFsShapes)
        if (shape.pattern == pattern)
            return shape;
    return kFsShapes[0];
}

// A hole pattern's "E" block: the flag word's condition less one (none without a condition). A
// flag word whose condition byte is 0 names none (the converter writes a flag word of 0 on every
// line): the pattern is cut under the condition in force, the one its shape was cut under, not
// under the .TB2's default that a condition outside 1-10 becomes.
void holePatternCondition(const SrcItem& flags) {
    GenLaser& l = gen_job().laser;
    if (flags.found && (static_cast<std::uint32_t>(flags.value) >> 8 & 0xffu) == 0)
        l.condition = 0;
    if (l.condition == 0)
        return;
    l.eSuppressed = false;
    --l.condition;
    put_e_word();
}

} // namespace

void pt303_fs_shape() {
    fsShape(fsShapeOf(current_pattern()));
}

void pt306_g114() {
    fsShape(fsShapeOf(306));
}

void pt307_g115() {
    fsShape(fsShapeOf(307));
}

void pt335_g116() {
    fsShape(fsShapeOf(335));
}

void pt308_hole_circle() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    l.condition = 0;
    if (l.cutting)
        put_m104();
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    holePatternCondition(flags);
    put_part_side_block();
    const bool circle = laser_hole_circle();
    put_text(circle ? "G126" : "G129");
    put_laser_words(circle ? kFsWordsG126 : kFsWordsG129);
    put_block_c();
    if (flags.found)
        laser_flags_fs(flags.value != 0 ? flags.value : 1 << 24);
    job.curX = static_cast<float>(src_to_units(src_item(330).value));
    job.curY = static_cast<float>(src_to_units(src_item(331).value));
    l.headAfterPattern = true;
}

void pt309_hole_line() {
    GenJob& job = gen_job();
    GenLaser& l = job.laser;
    l.condition = 0;
    const bool grid = src_item(319).value > 1 || src_item(363).value != 0;
    const SrcItem flags = src_item(336);
    if (flags.found)
        set_cond_from_flags(flags.value);
    if (l.cutting)
        put_m104();
    holePatternCondition(flags);
    put_part_side_block();
    put_text(grid ? (src_item(334).value != 0 ? "G137" : "G136") : "G128");
    put_laser_words(grid ? kFsWordsG136 : kFsWordsG128);
    put_block_c();
    if (flags.found)
        laser_flags_fs(flags.value);
    job.curX = static_cast<float>(src_to_units(src_item(307).value));
    job.curY = static_cast<float>(src_to_units(src_item(308).value));
    l.headAfterPattern = true;
}
