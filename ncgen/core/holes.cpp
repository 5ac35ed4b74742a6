// Single hits (with M-coded tools) and the hole patterns: bolt circle, holes along a line and an
// arc, grids straight ("G36"/"G37") and turned (rows of "G28").
#include "ncgen/core/frame.h"
#include "ncgen/core/handlers.h"
#include "ncgen/core/job.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"
#include "ncgen/core/toolgeom.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A station of 800 or more names an M-coded tool: "M" with station - 800 stands for the hit.
constexpr int kMToolBase = 800;

// The tool turned ahead of a pattern in mode 'F': an auto-index tool with item 15 whose station
// or angle differs from the current one gets its tool words as a block of their own.
void preRotate(const PunchFrame& f, const SrcItem& mode) {
    const GenJob& job = gen_job();
    if (!frame_tool_is_ai() || !f.toolAngle.found || item_letter(mode) != 'F')
        return;
    const bool newStation = f.station.found && f.station.value != job.curStation;
    if (newStation || f.toolAngle.value != job.curAngle) {
        frame_tool_words(f, f.itemAngle());
        put_block_c();
    }
}

// The tool angle of a circle or arc of holes: mode 'R' turns an auto-index tool without item 15
// along the circle, mode 'F' writes no angle (the tool was turned ahead).
ToolAngle circleAngle(const PunchFrame& f, const SrcItem& mode, float startAngle) {
    const char letter = item_letter(mode);
    if (letter == 'R' && frame_tool_is_ai() && !f.toolAngle.found)
        return {true, gen_trunc((startAngle + 90.0f) * 1000.0)};
    if (letter == 'F')
        return {};
    return f.itemAngle();
}

// The first hole of a row: not punched ("G72") in start mode 'N', else punched.
void rowStart(const PunchFrame& f, bool skipStart, float x, float y) {
    if (skipStart) {
        put_g72_from_head(x, y);
    } else {
        put_xy(x, y);
        frame_tool_words(f, f.itemAngle());
    }
    put_block_c();
}

// Rows become columns and columns rows when a grid turns by a right angle.
char swapDirection(char letter) {
    return letter == 'H' ? 'V' : (letter == 'V' ? 'H' : letter);
}

} // namespace

void pt02_hit() {
    GenJob& job = gen_job();
    PunchFrame f = frame_items();
    const SrcItem feed102 = src_item(102);
    if (f.feed.found)
        put_feed_hi(f.feed.value);
    frame_mcodes(f);
    const float x = item_length(f.x, job.curX);
    const float y = item_length(f.y, job.curY);
    if (f.station.value >= kMToolBase) {
        if (job.mTool == 0 || job.mTool != f.station.value) {
            job.block.clear();
            put_word_c("M", f.station.value - kMToolBase, 0, 0.0, 1, kWordRaw);
            put_block_c();
            job.mTool = f.station.value;
        }
        put_xy(x, y);
        put_block_c();
        job.curStation = 0;
    } else {
        if (job.mTool != 0) {
            put_code_block("M110");
            job.mTool = 0;
        }
        frame_point_block(f, 0, false);
        frame_end(f);
    }
    if (job.unloaderMode2 && feed102.found)
        put_feed(feed102.value);
}

void pt06_bolt_circle() {
    PunchFrame f = frame_items();
    const SrcItem radius = src_item(9);
    const SrcItem start = src_item(12);
    const SrcItem count = src_item(16);
    const SrcItem mode = src_item(28);
    frame_begin(f);
    const float r = item_length(radius);
    const float a = item_length(start);
    preRotate(f, mode);
    float x = f.refX, y = f.refY;
    polar_pt(x, y, r, a);
    frame_position(f, x, y, f.itemAngle());
    put_g72_from_head(f.refX, f.refY);
    put_block_c();
    put_g26(r, a, count.value);
    frame_tool_words(f, circleAngle(f, mode, a));
    put_block_c();
    frame_end(f);
}

void pt18_line_holes() {
    PunchFrame f = frame_items();
    const SrcItem endX = src_item(3);
    const SrcItem endY = src_item(4);
    const SrcItem count = src_item(16);
    const SrcItem startMode = src_item(30);
    const SrcItem lineAngle = src_item(11);
    frame_begin(f);
    const float ex = item_length(endX, f.refX);
    const float ey = item_length(endY, f.refY);
    const float length = static_cast<float>(dist2d(f.refX, f.refY, ex, ey));
    // The line's own angle and pitch where the source carries them and they reach the end point
    // within the rounding of both points (a line turned or mirrored since keeps only its end
    // point): those of the rounded points are off by hundredths of a degree (a tenth on a short
    // line) and thousandths of an inch.
    float angle = static_cast<float>(line_angle(f.refX, f.refY, ex, ey));
    const int n = count.value;
    float pitch = n > 0 ? length / static_cast<float>(n) : 0.0f;
    const SrcItem linePitch = src_item(5);
    if (lineAngle.found && n > 0) {
        const float ownPitch = linePitch.found ? item_length(linePitch) : pitch;
        float x = f.refX, y = f.refY;
        polar_pt(x, y, n * static_cast<double>(ownPitch), item_length(lineAngle));
        if (std::fabs(x - ex) <= 0.002 && std::fabs(y - ey) <= 0.002) {
            angle = item_length(lineAngle);
            pitch = ownPitch;
        }
    }
    if (item_letter(startMode) == 'N') {
        if (n > 0) {
            float x = f.refX, y = f.refY;
            polar_pt(x, y, pitch, angle);
            frame_position(f, x, y, f.itemAngle());
        }
        put_g72_from_head(f.refX, f.refY);
    } else {
        frame_position(f, f.refX, f.refY, f.itemAngle());
        put_xy(f.refX, f.refY);
        frame_tool_words(f, f.itemAngle());
    }
    put_block_c();
    if (n > 0) {
        put_g28(pitch, angle, n);
        frame_tool_words(f, f.itemAngle());
        put_block_c();
    }
    frame_end(f);
}

void pt19_arc_holes() {
    PunchFrame f = frame_items();
    const SrcItem radius = src_item(9);
    const SrcItem start = src_item(12);
    const SrcItem step = src_item(14);
    const SrcItem count = src_item(16);
    const SrcItem mode = src_item(28);
    frame_begin(f);
    preRotate(f, mode);
    const float r = item_length(radius);
    const float a = item_length(start);
    if (count.value > 0) {
        float x = f.refX, y = f.refY;
        polar_pt(x, y, r, a);
        frame_position(f, x, y, f.itemAngle());
    }
    put_g72_from_head(f.refX, f.refY);
    put_block_c();
    if (count.value > 0) {
        put_g29(r, a, item_length(step), count.value);
        frame_tool_words(f, circleAngle(f, mode, a));
        put_block_c();
    }
    frame_end(f);
}

void pt31_grid() {
    PunchFrame f = frame_items();
    const SrcItem angleItem = src_item(11);
    const SrcItem countX = src_item(17);
    const SrcItem countY = src_item(18);
    const SrcItem pitchXItem = src_item(21);
    const SrcItem pitchYItem = src_item(22);
    const SrcItem startMode = src_item(30);
    const SrcItem direction = src_item(34);
    float pitchX = item_length(pitchXItem);
    float pitchY = item_length(pitchYItem);
    // Steps between the holes of a row and of a column.
    std::int64_t a = static_cast<std::int64_t>(countX.value) - 1;
    std::int64_t b = static_cast<std::int64_t>(countY.value) - 1;
    if (a <= 0 || pitchX == 0.0f)
        a = 0;
    if (b <= 0 || pitchY == 0.0f)
        b = 0;
    if (a == 0 && b == 0)
        return;
    frame_begin(f);
    frame_position(f, f.refX, f.refY, f.itemAngle());
    char letter = item_letter(direction);
    float g = item_length(angleItem);
    while (!(g > -89.996f))
        g += 360.0f;
    // Right angles turn into the pitches, so that the grid stays axis-parallel.
    if (g >= 89.996f && g <= 90.004f) {
        g -= 90.0f;
        const float px = -pitchY;
        pitchY = pitchX;
        pitchX = px;
        std::swap(a, b);
        letter = swapDirection(letter);
    } else if (g >= 179.996f && g <= 180.004f) {
        g -= 180.0f;
        pitchX = -pitchX;
        pitchY = -pitchY;
    } else if (g >= 269.996f && g <= 270.004f) {
        g -= 270.0f;
        const float px = pitchY;
        pitchY = -pitchX;
        pitchX = px;
        std::swap(a, b);
        letter = swapDirection(letter);
    }
    const bool skipStart = item_letter(startMode) == 'N';
    if (a == 0) {
        letter = 'V';
    } else if (b != 0 && std::fabs(g) <= 0.004f) {
        rowStart(f, skipStart, f.refX, f.refY);
        put_g36_g37(letter, pitchX, static_cast<int>(a), pitchY, static_cast<int>(b));
        frame_tool_words(f, f.itemAngle());
        put_block_c();
        frame_end(f);
        return;
    }
    if (b == 0)
        letter = 'H';
    const bool rows = letter == 'H';
    // Rows (or columns) run back and forth; each starts where the last one ended, one pitch on,
    // found in the unturned grid and turned by the grid angle about the first hole.
    const float step = rows ? pitchX : pitchY;
    const std::int64_t perRow = rows ? a : b;
    const std::int64_t rowCount = (rows ? b : a) + 1;
    const float firstAngle =
        rows ? (pitchX >= 0.0f ? g : g + 180.0f) : (pitchY >= 0.0f ? g + 90.0f : g - 90.0f);
    for (std::int64_t row = 0; row < rowCount; ++row) {
        const float along = (row % 2 == 1) ? static_cast<float>(perRow) * step : 0.0f;
        const float across = static_cast<float>(row) * (rows ? pitchY : pitchX);
        const float u = rows ? along : across;
        const float v = rows ? across : along;
        float x = f.refX, y = f.refY;
        if (row > 0)
            polar_pt(x, y, dist2d(0.0, 0.0, u, v), line_angle(0.0, 0.0, u, v) + g);
        rowStart(f, skipStart, x, y);
        put_g28(std::fabs(step), row % 2 == 0 ? firstAngle : firstAngle + 180.0f,
                static_cast<int>(perRow));
        frame_tool_words(f, f.itemAngle());
        put_block_c();
    }
    frame_end(f);
}
