// Straight cut lines: a few single hits, a nibbling line ("G69"), a punching line ("G79", a row
// of "G28" hits on controllers of family 3000) or a shear-proof cut ("G66") with a square or
// rectangle tool; and the slot cut of Kalder slot tools, in pieces from the slot tables.
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"
#include "ncgen/core/tools.h"

#include <cstring>

namespace {

// One line as the line handler cuts it.
struct Line {
    // Points at the PunchFrame local of pt16_line or lineOfPattern3, so a Line must not outlive
    // the handler that filled it.
    const PunchFrame* frame = nullptr;
    // The line as given (pattern 16, and the shear-proof cut of pattern 3 on family 6).
    float sx = 0, sy = 0;
    float length = 0;
    // The line as punched: extended at both ends by item 39 in pattern 3.
    float px = 0, py = 0, ex = 0, ey = 0;
    // Equals length in pattern 16, where item 39 leaves the points alone.
    float punchedLength = 0;
    float angle = 0; // A, degrees
    char side = 0;   // 'L', 'R', else on the line
    // Item 39. Pattern 3 has already worked it into px to ey. In pattern 16 it reaches the block
    // just as the D word of the shear-proof cut.
    SrcItem extension;
    bool pattern3 = false;
    ToolAngle defaultAngle; // pattern 16: item 15, else the line's own angle (item 11)
};

// A shear tool passes this test too, because pt03_line has set its shape to "RE" for the length of
// the call.
bool squareOrRectangle() {
    const _tools& tool = frame_tool();
    return tool_shape_is(tool, "SQ") || tool_shape_is(tool, "RE");
}

// Moves a point half a size to the side of the line ('L' left, 'R' right).
void toSide(float& x, float& y, double half, double angle, char side) {
    if (side == 'L')
        polar_pt(x, y, half, angle + 90.0);
    else if (side == 'R')
        polar_pt(x, y, half, angle - 90.0);
}

// The first hit goes through the frame's positioning; a later one writes just its coordinates and
// tool words in a block of its own.
void hit(const Line& l, float x, float y, ToolAngle angle, bool first) {
    if (first)
        frame_position(*l.frame, x, y, angle);
    put_xy(x, y);
    frame_tool_words(*l.frame, angle);
    put_block_c();
}

// A square or rectangle tool is pulled in by half its size at both ends, so that its edges and not
// its centre meet the line ends. With along 10 and a length of 14 the centres lie at 5 and 9, and
// the hits cover 0 to 14. Other tools hit with their centres on the ends.
void singleHits(const Line& l, float along, float across, bool sqre) {
    const ToolAngle angle = l.pattern3 ? l.frame->patternAngle(l.angle) : l.defaultAngle;
    const float length = l.pattern3 ? l.punchedLength : l.length;
    // A line of no length takes no side offset in pattern 3.
    const bool offset = !l.pattern3 || length >= 0.001f;
    float x = l.px, y = l.py;
    if (sqre)
        polar_pt(x, y, along / 2.0, l.angle);
    if (offset)
        toSide(x, y, across / 2.0, l.angle, l.side);
    hit(l, x, y, angle, true);
    // A square tool at least as long as the line has covered it with the first hit. In pattern 3
    // another shape takes the second hit from a length of 0.001 on, even where the hits overlap.
    const bool second = l.pattern3 ? (!sqre && length >= 0.001f) || length > along : length > along;
    if (!second)
        return;
    x = l.ex;
    y = l.ey;
    if (sqre)
        polar_pt(x, y, along / 2.0, l.angle + 180.0);
    if (offset)
        toSide(x, y, across / 2.0, l.angle, l.side);
    hit(l, x, y, angle, false);
}

// p and q carry the tool size with the side as their sign: left gives +along and +across, right
// negates both, and on the line q stays 0.
void shearProofCut(const Line& l, float along, float across) {
    const GenJob& job = gen_job();
    float p = along, q = 0.0f;
    if (l.side == 'L') {
        q = across;
    } else if (l.side == 'R') {
        p = -along;
        q = -across;
    }
    // Families 200 and 3000 cut the extended line of pattern 3 and write no D word.
    const bool extended = l.pattern3 && job.family != 6 && !job.variant->shearProofUnextended;
    const float sx = extended ? l.px : l.sx;
    const float sy = extended ? l.py : l.sy;
    const float length = extended ? l.punchedLength : l.length;
    // The extended length already holds item 39, so passing it on as D as well would count it
    // twice.
    const SrcItem d = extended ? SrcItem{} : l.extension;
    float x = sx, y = sy;
    calc_g66_end(x, y, length, l.angle, p, q, d.found ? d.value * 0.001 : 0.0);
    const ToolAngle angle =
        l.pattern3 ? l.frame->patternAngle(l.angle)
                   : ToolAngle{frame_tool_is_ai() && l.defaultAngle.given, l.defaultAngle.angle};
    frame_position(*l.frame, x, y, angle);
    // G72 takes the start of the cut, while the positioning above used the point worked out by
    // calc_g66_end. Hence the separate x, y.
    put_g72_from_head(sx, sy);
    put_block_c();
    put_g66(length, l.angle, p, q, d.found, d.value);
    frame_tool_words(*l.frame, angle);
    put_block_c();
}

void nibbleOrPunch(const Line& l, float across, float pitch) {
    const GenJob& job = gen_job();
    // The signed full tool width, left positive. The start and end hits of family 3000 below go
    // through toSide with half of it instead.
    const float offset = l.side == 'L' ? across : (l.side == 'R' ? -across : 0.0f);
    const ToolAngle angle = l.pattern3 ? l.frame->itemAngle() : l.defaultAngle;
    const float length = l.punchedLength;
    // Nibbling needs a pitch from the sheet thickness up to maxPitch, and a sheet no thicker than
    // unitStep. With thickness 2, maxPitch 8 and unitStep 3, a pitch of 5 nibbles, while 1 or 9
    // punches.
    const bool nibbling =
        pitch <= job.maxPitch && pitch >= job.thickness && job.thickness <= job.unitStep;
    if (nibbling || job.family != 3000) {
        float x = l.px, y = l.py;
        calc_perp_pt(x, y, length, l.angle, offset);
        frame_position(*l.frame, x, y, angle);
        put_g72_from_head(l.px, l.py);
        put_block_c();
        if (nibbling)
            put_g69(length, l.angle, offset, pitch);
        else
            put_g79(length, l.angle, offset, pitch, job.thickness);
        frame_tool_words(*l.frame, angle);
        put_block_c();
        return;
    }
    // Family 3000 punches the line as a start hit, a row of hits and an end hit.
    float x = l.px, y = l.py;
    toSide(x, y, across / 2.0, l.angle, l.side);
    hit(l, x, y, angle, true);
    // The count leaves out the start hit, and the end hit makes up the remainder: length 25 at
    // pitch 10 gives 2 hits, at 10 and 20, then the end at 25. A pitch of 0 gives a count of 0
    // instead of a division by zero.
    put_g28(pitch, l.angle, pitch != 0.0f ? gen_trunc(length / pitch) : 0);
    frame_tool_words(*l.frame, angle);
    put_block_c();
    x = l.ex;
    y = l.ey;
    toSide(x, y, across / 2.0, l.angle, l.side);
    hit(l, x, y, angle, false);
}

// The line handler of patterns 3 and 16 (frame steps 2-5 done).
void cutLine(Line& l, const SrcItem& pitchItem) {
    const GenJob& job = gen_job();
    float along = 0.0f, across = 0.0f;
    tool_size_dir(frame_tool_orientation(*l.frame), l.angle, l.frame->toolAngle.found, along,
                  across);
    const float pitch = tool_clearance(pitchItem.found, pitchItem.value, along, across);
    const bool sqre = squareOrRectangle();
    bool single = false;
    if (!l.pattern3) {
        // With along 10 a square tool makes single hits up to just under 15; from 15 on the line
        // becomes a shear-proof cut.
        single = sqre ? 1.5f * along > l.length : l.length < pitch;
    } else if (sqre) {
        // Given length 14, extended 16, along 10: with jq set 16 is tested and the line is cut
        // shear-proof, without it 14 is tested and single hits result. Outside family 6 the
        // extended length must reach 1.5 times along as well.
        const float tested = job.jq ? l.punchedLength : l.length;
        single = 1.5f * along > tested || (job.family != 6 && l.punchedLength < 1.5f * along);
    } else {
        single = l.punchedLength < pitch;
    }
    if (single)
        singleHits(l, along, across, sqre);
    else if (sqre)
        shearProofCut(l, along, across);
    else
        nibbleOrPunch(l, across, pitch);
}

} // namespace

void pt16_line() {
    PunchFrame f = frame_items();
    const SrcItem lengthItem = src_item(5);
    const SrcItem angleItem = src_item(11);
    const SrcItem pitchItem = pitch_item(19);
    const SrcItem side = src_item(36);
    Line l;
    l.frame = &f;
    l.extension = src_item(39);
    frame_begin(f);
    l.sx = l.px = f.refX;
    l.sy = l.py = f.refY;
    l.length = l.punchedLength = item_length(lengthItem);
    l.angle = item_length(angleItem);
    l.ex = l.sx;
    l.ey = l.sy;
    polar_pt(l.ex, l.ey, l.length, l.angle);
    l.side = item_letter(side);
    // ToolAngle counts thousandths of a degree, as pt03_slotcut shows, so the raw item value goes
    // in and not l.angle, which is in degrees.
    l.defaultAngle = {true, f.toolAngle.found ? f.toolAngle.value : angleItem.value};
    cutLine(l, pitchItem);
    frame_end(f);
}

namespace {

void lineOfPattern3() {
    PunchFrame f = frame_items();
    const SrcItem endX = src_item(3);
    const SrcItem endY = src_item(4);
    const SrcItem pitchItem = pitch_item(19);
    const SrcItem side = src_item(36);
    Line l;
    l.frame = &f;
    l.pattern3 = true;
    l.extension = src_item(39);
    frame_begin(f);
    l.sx = l.px = f.refX;
    l.sy = l.py = f.refY;
    // A missing end coordinate falls back to the start's, so a line with just one of them runs
    // parallel to an axis.
    l.ex = item_length(endX, f.refX);
    l.ey = item_length(endY, f.refY);
    l.length = static_cast<float>(dist2d(l.sx, l.sy, l.ex, l.ey));
    l.angle = static_cast<float>(line_angle(l.sx, l.sy, l.ex, l.ey));
    // Moves px, py, ex and ey in place, so the given length and angle have to be taken before it.
    // Afterwards just sx, sy still hold a given point.
    l.punchedLength =
        extend_line(l.extension.found, l.extension.value, l.angle, l.px, l.py, l.ex, l.ey);
    l.side = item_letter(side);
    cutLine(l, pitchItem);
    frame_end(f);
}

} // namespace

void pt03_line() {
    GenJob& job = gen_job();
    const SrcItem station = src_item(37);
    // Without item 37 the line belongs to the tool already in use. A number of 0 or less skips the
    // table lookup and is cut as a plain line.
    const int number = station.found ? station.value : job.curStation;
    const int index = number > 0 ? tool_index(job.tools, number, kGenToolTable) : -1;
    if (index >= 0 && tool_shape_is(job.tools[index], "SP")) {
        _tools& tool = job.tools[index];
        if (job.kalder && tool_sp_name_is(tool, "KAL")) {
            pt03_slotcut();
            return;
        }
        // A shear tool cuts as a rectangle tool.
        if (tool_sp_name_is(tool, "SHR")) {
            // This changes the shared tool table, so the shape must be put back before leaving, or
            // later lines would take the tool for a rectangle. Two characters are copied, without
            // a terminator.
            std::memcpy(tool.shape, "RE", 2);
            lineOfPattern3();
            std::memcpy(job.tools[index].shape, "SP", 2);
            return;
        }
    }
    lineOfPattern3();
}

void pt03_slotcut() {
    GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem endX = src_item(3);
    const SrcItem endY = src_item(4);
    const SrcItem side = src_item(36);
    const SrcItem extension = src_item(39);
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    put_mcodes(f.flags.value, false, 0, false, 0);
    // Kept for the loop below, which writes the code again between pieces and puts it back into
    // the job.
    const int toolMCode = job.toolMCode;
    float sx = item_length(f.x, job.curX);
    float sy = item_length(f.y, job.curY);
    tool_select(f.station.found, f.station.value);
    float ex = item_length(endX, sx);
    float ey = item_length(endY, sy);
    const float angle = static_cast<float>(line_angle(sx, sy, ex, ey));
    const float length = extend_line(extension.found, extension.value, angle, sx, sy, ex, ey);
    const _tools& tool = frame_tool();
    const float width = static_cast<float>(tool.size_y * 0.001);
    // In thousandths of a degree, relative to the tool's own slot angle: a line at 30 degrees with
    // slot_angle 90000 gives -60000. The side angle is then added for 'R' and subtracted for 'L'.
    double slotAngle = static_cast<double>(gen_trunc(angle * 1000.0)) - tool.slot_angle;
    const char letter = item_letter(side);
    if (letter == 'R') {
        slotAngle += job.machine.slot_side_angle;
        polar_pt(sx, sy, width / 2.0, angle - 90.0);
    } else if (letter == 'L') {
        slotAngle -= job.machine.slot_side_angle;
        polar_pt(sx, sy, width / 2.0, angle + 90.0);
    }
    const ToolAngle toolAngle{true, gen_trunc(slotAngle)};
    frame_position(f, sx, sy, toolAngle);
    put_xy(sx, sy);
    frame_tool_words(f, toolAngle);
    put_block_c();
    float pitch = 0.0f, maxLength = 0.0f;
    read_slot_kal(pitch, maxLength);
    // A pitch of 0 would divide by zero below, and a maximum length of 0 would keep rest from
    // shrinking, so the loop would not end. The start hit is already written by now, and the frame
    // is still closed.
    if (!(pitch > 0.0f) || !(maxLength > 0.0f)) {
        put_code_block("(ERR: pt03_slotcut ... pitch or max length <= 0)");
        frame_end(f);
        return;
    }
    // A line off the axes runs under G01 with its own F word; the G00 after the loop ends that
    // mode, so the two must stay paired.
    const bool slanted = !axis_angle(angle);
    if (slanted) {
        const int speed = read_pitch_kal(pitch);
        put_text("G01");
        put_word_c("F", speed, 0, speed, job.kalder && !job.metric ? 0 : 1,
                   job.kalder && !job.metric ? kWordLength : kWordRaw);
        put_block_c();
    }
    // The slot is cut in pieces of at most the table's length; each ends in a last step that
    // reaches its end exactly.
    double rest = length;
    // Length 25 with maxLength 10 and pitch 3 gives pieces of 10, 10 and 5. A piece of 10 is 3
    // steps of 3 and a last step of 1.
    while (rest > 0.0) {
        double piece = rest;
        if (rest > maxLength) {
            piece = maxLength;
            rest -= maxLength;
        } else {
            rest = 0.0;
        }
        int n = gen_trunc(piece / pitch);
        // When the pitch divides the piece evenly, one full step is held back as the last one: a
        // piece of 9 at pitch 3 becomes 2 steps and a last step of 3, not a last step of 0.
        if (n > 0 && piece - n * static_cast<double>(pitch) < 0.0005)
            --n;
        if (n > 0) {
            put_g28(pitch, angle, n);
            put_block_c();
        }
        // Has to come before the last step, which is why that step is split from the row even when
        // it is a full pitch long.
        end_tool_mcode();
        put_g28(piece - n * static_cast<double>(pitch), angle, 1);
        put_block_c();
        // After the final piece rest is 0, so nothing is switched on again; the same holds for a
        // remainder shorter than one pitch. A saved code of 12 is written as 512.
        if (toolMCode != 0 && rest >= pitch) {
            put_word_c("M", toolMCode + 500, 0, 0.0, 1, kWordRaw);
            put_block_c();
            job.toolMCode = toolMCode;
        }
    }
    if (slanted)
        put_code_block("G00");
    frame_end(f);
}
