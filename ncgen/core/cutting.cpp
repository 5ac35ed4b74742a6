// Whole cutting statements of the punch head: the shear-proof cut ("G66"), the nibbling line
// ("G69"), the punching line ("G79", a row of hits on controllers of family 3000), the
// repositioning ("G25"/"G27") and the line of hits with an exact last step ("G28").
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The line of a nibbling or punching line statement and its tool.
struct ToolLine {
    float length = 0;
    float angle = 0;
    float pitch = 0; // the nibbling pitch
    float p = 0;     // the tool's width along the line
};

ToolLine toolLine(const PunchFrame& f) {
    const SrcItem length = src_item(5);
    const SrcItem angle = src_item(11);
    const SrcItem pitch = pitch_item(19);
    const SrcItem width = src_item(84);
    ToolLine l;
    l.length = item_length(length);
    l.angle = item_length(angle);
    float along = 0.0f, across = 0.0f;
    tool_size_dir(frame_tool_orientation(f), l.angle, f.toolAngle.found, along, across);
    l.pitch = pitch.found ? item_length(pitch) : tool_clearance(false, 0, along, across);
    l.p = item_length(width, along);
    return l;
}

// The first hit of a nibbling or punching line, positioned, and its "G72" origin block.
void lineOrigin(const PunchFrame& f, const ToolLine& l) {
    float x = f.refX, y = f.refY;
    calc_perp_pt(x, y, l.length, l.angle, l.p);
    frame_position(f, x, y, f.itemAngle());
    put_g72_from_head(f.refX, f.refY);
    put_block_c();
}

void hitAt(const PunchFrame& f, float x, float y, bool first) {
    if (first)
        frame_position(f, x, y, f.itemAngle());
    put_xy(x, y);
    frame_tool_words(f, f.itemAngle());
    put_block_c();
}

} // namespace

void pt80_shear_proof() {
    PunchFrame f = frame_items();
    const SrcItem length = src_item(5);
    const SrcItem offset = src_item(6);
    const SrcItem angleItem = src_item(11);
    SrcItem d = src_item(39);
    const SrcItem pItem = src_item(81);
    const SrcItem qItem = src_item(82);
    frame_begin(f);
    float l = item_length(length);
    const float a = item_length(angleItem);
    const float p = item_length(pItem);
    const float q = item_length(qItem);
    float k = item_length(offset);
    // Families 200 and 3000 of a build that folds the extension of item 39 into the cut: a
    // longer cut from a start moved back by it, and no D word; a negative length is the plain
    // form.
    const bool folds = gen_job().variant->shearProofFoldsExtension && gen_job().family != 6;
    if (folds && d.found) {
        const float e = static_cast<float>(d.value * 0.001);
        const bool negative = length.value < 0;
        l = std::fabs(2.0f * e) + std::fabs(l);
        if (negative)
            l = -l;
        const double direction = (negative ? a : a + 180.0) * kDegree;
        f.refX += static_cast<float>(std::fabs(e) * std::cos(direction));
        f.refY += static_cast<float>(std::fabs(e) * std::sin(direction));
        if (offset.value == 1)
            k = 2.0f * e + 0.001f;
        d = SrcItem{};
    }
    float x = f.refX, y = f.refY;
    if (k == 0.0f || (folds && length.value < 0)) {
        calc_g66_end(x, y, l, a, p, q, d.found ? d.value * 0.001 : 0.0);
        frame_position(f, x, y, f.itemAngle());
        put_g72_from_head(f.refX, f.refY);
        put_block_c();
        put_g66(l, a, p, q, d.found, d.value);
    } else {
        calc_rect_corner(x, y, l, a, p, q);
        frame_position(f, x, y, f.itemAngle());
        put_g72(f.refX, f.refY);
        put_block_c();
        put_g66_offset(l, a, p, q, k);
    }
    frame_tool_words(f, f.itemAngle());
    if (k < 0.0f)
        put_text("(ERR: pattern#=80, K value is not positive)");
    put_block_c();
    frame_end(f);
}

void pt81_nibbling_line() {
    PunchFrame f = frame_items();
    frame_begin(f);
    const ToolLine l = toolLine(f);
    lineOrigin(f, l);
    put_g69(l.length, l.angle, l.p, l.pitch);
    frame_tool_words(f, f.itemAngle());
    put_block_c();
    frame_end(f);
}

void pt82_punching_line() {
    const GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem dItem = src_item(83);
    frame_begin(f);
    const ToolLine l = toolLine(f);
    if (job.family == 3000) {
        // A row of hits: first hit, "G28" steps and the last hit.
        float x = f.refX, y = f.refY;
        polar_pt(x, y, l.p / 2.0, l.p >= 0.0f ? l.angle + 90.0 : l.angle - 90.0);
        hitAt(f, x, y, true);
        const double run = l.length >= 0.0f ? l.angle : l.angle + 180.0;
        const double runLength = std::fabs(l.length);
        put_g28(l.pitch, run, l.pitch != 0.0f ? gen_trunc(runLength / l.pitch) : 0);
        frame_tool_words(f, f.itemAngle());
        put_block_c();
        polar_pt(x, y, runLength, run);
        hitAt(f, x, y, false);
    } else {
        lineOrigin(f, l);
        put_g79(l.length, l.angle, l.p, l.pitch, item_length(dItem, job.thickness));
        frame_tool_words(f, f.itemAngle());
        put_block_c();
    }
    frame_end(f);
}

void pt83_reposition() {
    GenJob& job = gen_job();
    const PunchFrame f = frame_items();
    const SrcItem travel = src_item(26);
    const SrcItem mode = src_item(44);
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    if (travel.value != 0) {
        if (item_letter(mode) == 'Y')
            put_g27(item_length(travel));
        else
            put_g25(item_length(travel));
        put_block_c();
    }
    put_mcodes_after_c(f.flags.value, false, 0);
    for (std::int32_t& clamp : job.clamps)
        if (clamp != 0)
            clamp = add_milli(clamp, travel.value);
    job.repositionTravel = add_milli(job.repositionTravel, travel.value);
}

void pt92_hit_line() {
    PunchFrame f = frame_items();
    const SrcItem lengthItem = src_item(5);
    const SrcItem angleItem = src_item(11);
    const SrcItem pitchItem = src_item(19);
    const SrcItem feed = src_item(92);
    frame_begin(f);
    hitAt(f, f.refX, f.refY, true);
    const float length = item_length(lengthItem);
    const float angle = item_length(angleItem);
    const float pitch = item_length(pitchItem);
    if (pitch == 0.0f) {
        // No pitch, no rows: the line ends at its first hit.
        put_code_block("(ERR: pattern#=92, pitch value is zero)");
        put_mcodes_after_c(f.flags.value, false, 0);
        return;
    }
    const int n = length > 0.0f ? gen_trunc(length / pitch) : 0;
    const bool slanted = !axis_angle(angle);
    if (slanted && feed.found && feed.value != 0)
        put_feed_mode_g01(feed.value);
    const int m = length - n * static_cast<double>(pitch) < 0.0005 ? n - 1 : n;
    if (n > 0 && m >= 1) {
        put_g28(pitch, angle, m);
        put_block_c();
    }
    end_tool_mcode();
    const int u = n > 0 ? m : 0;
    put_g28(length - u * static_cast<double>(pitch), angle, 1);
    put_block_c();
    if (slanted && angle != -90.0f)
        put_code_block("G00");
    put_mcodes_after_c(f.flags.value, false, 0);
}
